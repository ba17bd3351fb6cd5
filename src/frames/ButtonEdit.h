#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A read-only box with a "…" button beside it, for a field chosen from a
// picker: the box shows the chosen row's name, the button (and, as a screen
// wishes, a click or a double-click in the box) opens the picker. A screen
// that lets the text be typed or cleared by hand makes lineEdit() writable.
class ButtonEdit : public QWidget
{
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *button() const { return m_button; }
    QString text() const;
    void setText(const QString &text);
    // Empty, or nothing but blanks.
    bool isBlank() const;

signals:
    void buttonClicked();
    void boxClicked();
    void boxDoubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    QToolButton *m_button;
};
