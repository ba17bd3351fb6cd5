#pragma once

#include "GridColumn.h"

class QFontMetrics;

// What the grid knows of a column when it sizes it by itself.
struct ColumnContent {
    int wanted = 0;       // width its caption and shown rows ask for (0: no rows yet)
    int caption = 0;      // width its header needs to show the caption whole
    QString longestValue; // its widest value when known: a date and time written out, a button's caption
};

// The one width rule of every grid, for the widths it chooses itself (a width
// from a saved layout or set by hand is never the grid's to change): a column
// is never narrower than its caption, nor than a date and time written out
// whole, nor than a width its screen gave it; a text column is never wider than
// about twenty characters, so that one long remark does not push every other
// column off the screen: longer texts are elided, and widening the column by
// hand shows them whole.
int ruledColumnWidth(const GridColumn &column, const ColumnContent &content, const QFontMetrics &font);

// The narrowest the grid makes a text column to bring the columns on its right
// into sight: its ruled floor, and never under about eight characters. -1 for a
// column that shows numbers, dates or buttons, which are never elided.
int narrowestTextWidth(const GridColumn &column, const ColumnContent &content, const QFontMetrics &font);

// Takes width from the widest text columns, none below its narrowest, until
// the columns fit in room (or every text column is at its narrowest).
// narrowest[i] < 0 marks a column that keeps its width.
QList<int> fitTextColumnsToRoom(QList<int> widths, const QList<int> &narrowest, int room);
