#pragma once

#include "data/SlotGuard.h"

#include <QDialog>

// Root of every window of the program: fixes the common font. A dialog, so
// that one screen can live embedded in a tab or run modally as a picker.
class TfrmBaseForm : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBaseForm(QWidget *parent = nullptr);

    // "微软雅黑" 14 px, falling back to the CJK fonts found on Linux desktops.
    static QFont defaultFont();

    // Whether a key event is an Enter pressed in the focused control that
    // should move the focus on: not in a grid or its cell editor, where Enter
    // commits the cell and goes to the next one.
    static bool isEnterForNextControl(QObject *watched, QEvent *event);
    // Enter moves the focus as Tab does, so the control it reaches shows its
    // focus mark (a button too): called before moving the focus on.
    static void showFocusMark(QWidget *widget);

    // connectGuarded with this form as context: an error in the handler is
    // shown under "错误" over this form instead of reaching Qt.
    template <class Sender, class Signal, class Handler>
    QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, Handler handler)
    {
        return ::connectGuarded(sender, signal, this, std::move(handler));
    }

protected:
    // A screen embedded in a tab is not closed by Esc (a dialog's default).
    void keyPressEvent(QKeyEvent *event) override;
};
