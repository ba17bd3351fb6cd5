/*
 * Gives the program's windows a common font, keeps Esc from closing forms embedded in another
 * widget, and offers helpers that let Enter act like Tab outside item views.
 */
#include "ubaseform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFont>
#include <QKeyEvent>

TfrmBaseForm::TfrmBaseForm(QWidget *parent) : QDialog(parent) { setFont(defaultFont()); }

QFont TfrmBaseForm::defaultFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei")});
    f.setPixelSize(14);
    return f;
}

void TfrmBaseForm::keyPressEvent(QKeyEvent *event)
{
    // A form that isn't a window of its own ignores Esc, so the event goes to its parent instead
    // of closing it.
    if (event->key() == Qt::Key_Escape && !isWindow()) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmBaseForm::showFocusMark(QWidget *widget) { widget->window()->setAttribute(Qt::WA_KeyboardFocusChange); }

bool TfrmBaseForm::isEnterForNextControl(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget())
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Walks up the parents, so a cell editor inside a grid counts as the grid.
    for (auto *w = static_cast<QWidget *>(watched); w; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView *>(w))
            return false;
    return true;
}
