#pragma once

#include "SlotGuard.h"

#include <QDialog>
#include <type_traits>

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

    // Connects a signal to a handler through runGuarded: an error in the
    // handler is shown under "错误" here instead of reaching Qt. The handler
    // takes the signal's arguments or none.
    template <class Sender, class Signal, class Handler>
    QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, Handler handler)
    {
        return connect(sender, signal, this, [this, handler](auto &&...args) {
            runGuarded(this, [&] {
                if constexpr (std::is_invocable_v<const Handler &, decltype(args)...>)
                    handler(args...);
                else
                    handler();
            });
        });
    }

protected:
    // A screen embedded in a tab is not closed by Esc (a dialog's default).
    void keyPressEvent(QKeyEvent *event) override;
};
