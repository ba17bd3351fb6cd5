#include "ColumnWidth.h"

#include <QFontMetrics>

namespace {
// Room around a cell's text: the view's margins on both sides and a little air.
constexpr int kTextPadding = 12;
// The widest a text column is fitted, in characters of Chinese text.
constexpr int kWidestTextCharacters = 20;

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

} // namespace

int ruledColumnWidth(const GridColumn &column, const ColumnContent &content, const QFontMetrics &font)
{
    int narrowest = qMax(content.caption, column.width);
    if (!content.longestValue.isEmpty())
        narrowest = qMax(narrowest, font.horizontalAdvance(content.longestValue) + kTextPadding);
    int width = qMax(narrowest, content.wanted);
    if (mayElide(column))
        width = qMin(width, qMax(narrowest, font.horizontalAdvance(QChar(0x6C49)) * kWidestTextCharacters));
    return width;
}
