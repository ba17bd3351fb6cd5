/*
 * A spin box without arrows. fixup turns empty text into the starting figure, and figure() commits
 * the typed text before reading the value.
 */
#include "EntryNumberBox.h"

EntryNumberBox::EntryNumberBox(double startingFigure, QWidget *parent)
    : QDoubleSpinBox(parent), m_startingFigure(startingFigure)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setValue(startingFigure);
    setToolTip(QStringLiteral("只能输入数字；留空按 %1 计").arg(startingFigure));
}

double EntryNumberBox::figure()
{
    // This makes the text still being typed count.
    interpretText();
    return value();
}

void EntryNumberBox::fixup(QString &input) const
{
    if (input.trimmed().isEmpty())
        input = textFromValue(m_startingFigure);
    else
        QDoubleSpinBox::fixup(input);
}
