#include "ColumnWidth.h"

#include <QFontMetrics>

namespace {
// Room around a cell's text: the view's margins on both sides and a little air.
constexpr int kTextPadding = 12;
// The widest a text column is fitted, in characters of Chinese text.
constexpr int kWidestTextCharacters = 20;
// The narrowest a text column is made to bring other columns into sight.
constexpr int kNarrowTextCharacters = 8;

bool mayElide(const GridColumn &column)
{
    switch (column.kind) {
    case EditorKind::Text:
    case EditorKind::ReadOnly:
    case EditorKind::Ellipsis:
    case EditorKind::DropDown:
    case EditorKind::Masked:
        return true;
    default:
        return false;
    }
}

int ruledFloor(const GridColumn &column, const ColumnContent &content, const QFontMetrics &font)
{
    int narrowest = qMax(content.caption, column.width);
    if (!content.longestValue.isEmpty())
        narrowest = qMax(narrowest, font.horizontalAdvance(content.longestValue) + kTextPadding);
    return narrowest;
}

} // namespace

int ruledColumnWidth(const GridColumn &column, const ColumnContent &content, const QFontMetrics &font)
{
    const int narrowest = ruledFloor(column, content, font);
    int width = qMax(narrowest, content.wanted);
    if (mayElide(column))
        width = qMin(width, qMax(narrowest, font.horizontalAdvance(QChar(0x6C49)) * kWidestTextCharacters));
    return width;
}

int narrowestTextWidth(const GridColumn &column, const ColumnContent &content, const QFontMetrics &font)
{
    if (!mayElide(column))
        return -1;
    return qMax(ruledFloor(column, content, font), font.horizontalAdvance(QChar(0x6C49)) * kNarrowTextCharacters);
}

QList<int> fitTextColumnsToRoom(QList<int> widths, const QList<int> &narrowest, int room)
{
    int excess = -room;
    for (int w : widths)
        excess += w;
    if (excess <= 0)
        return widths;
    // Lower a common ceiling over the text columns until what they give up covers the excess.
    auto givenUp = [&](int ceiling) {
        int saved = 0;
        for (int i = 0; i < widths.size(); ++i)
            if (narrowest[i] >= 0)
                saved += qMax(0, widths[i] - qMax(ceiling, narrowest[i]));
        return saved;
    };
    int ceiling = 0;
    for (int i = 0; i < widths.size(); ++i)
        if (narrowest[i] >= 0)
            ceiling = qMax(ceiling, widths[i]);
    while (ceiling > 0 && givenUp(ceiling) < excess)
        --ceiling;
    for (int i = 0; i < widths.size(); ++i)
        if (narrowest[i] >= 0)
            widths[i] = qMin(widths[i], qMax(ceiling, narrowest[i]));
    return widths;
}
