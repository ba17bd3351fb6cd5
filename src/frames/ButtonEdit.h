#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A text box with a "…" button beside it, as the filter boxes of reports
// have: the button opens a picker or a drop-down; the text may also be
// typed or cleared by hand.
class ButtonEdit : public QWidget
{
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // Empty, or nothing but blanks.
    bool isBlank() const;

    QLineEdit *edit() const { return m_edit; }
    QToolButton *button() const { return m_button; }

signals:
    void buttonClicked();

private:
    QLineEdit *m_edit;
    QToolButton *m_button;
};
