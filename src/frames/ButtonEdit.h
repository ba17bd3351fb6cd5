#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A box with a "…" button beside it, for a field chosen from a picker: the
// box shows the chosen row's name, the button (and, as a screen wishes, a
// click or a double-click in the box) opens the picker. The box is read-only
// unless made typable, as the filter boxes of reports are, whose text may
// also be typed or cleared by hand.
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
    void setTypable();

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
