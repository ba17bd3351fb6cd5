/*
 * Pairs a read-only line edit with a "…" button. The button's click is relayed as buttonClicked,
 * and an event filter on the edit turns left clicks and double-clicks into boxClicked and
 * boxDoubleClicked.
 */
#include "ButtonEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

ButtonEdit::ButtonEdit(QWidget *parent) : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    m_edit->setReadOnly(true);
    m_edit->installEventFilter(this);
    m_button->setText(QStringLiteral("…"));
    // The button takes no focus, so clicking it leaves the focus in the box.
    m_button->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    // Focus given to the widget passes on to the edit.
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, &ButtonEdit::buttonClicked);
}

QString ButtonEdit::text() const { return m_edit->text(); }

void ButtonEdit::setText(const QString &text) { m_edit->setText(text); }

bool ButtonEdit::isBlank() const { return m_edit->text().trimmed().isEmpty(); }

bool ButtonEdit::eventFilter(QObject *watched, QEvent *event)
{
    // A disabled widget emits neither signal.
    if (watched == m_edit && isEnabled()) {
        // The cast is only read after the type check has shown a mouse event.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            emit boxClicked();
        else if (event->type() == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton)
            emit boxDoubleClicked();
    }
    // The event is not swallowed, so the edit still handles the click itself.
    return QWidget::eventFilter(watched, event);
}
