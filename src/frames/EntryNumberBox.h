#pragma once

#include <QDoubleSpinBox>

// A figure typed into an entry bar (a bill's quantity): a plain number only,
// where a key that would make it anything else is refused (a screen says why
// with limitToColumn), and an empty box counts as its starting figure.
class EntryNumberBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    EntryNumberBox(double startingFigure, QWidget *parent = nullptr);

    // What the box holds, the text being typed included; empty: the starting figure.
    double figure();

protected:
    void fixup(QString &input) const override;

private:
    double m_startingFigure;
};
