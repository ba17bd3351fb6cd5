/*
 * Matches a sheet's columns to an import definition's columns. matchColumns first picks the
 * caption row: among the first ten rows, it takes the one whose cells name the most list columns
 * or remembered captions. It then maps each caption to a list column by caption, field name or
 * synonym, and a remembered choice overrides that. Every comparison goes through
 * comparableCaption, so blanks, asterisk marks and case never count. rememberedChoice turns a
 * finished match back into the map that matchColumns takes next time, and columnOfField looks a
 * match up by field name.
 */
#include "ColumnMatch.h"

#include <QRegularExpression>

namespace {

// Captions are looked for among the first rows only: a title or a note may stand above them.
constexpr int kCaptionSearchRows = 10;

QStringList namesOf(const ImportColumn &column)
{
    // The list's own caption and its field name count as names beside the synonyms, all in
    // comparable form.
    QStringList names{comparableCaption(column.caption), comparableCaption(column.field)};
    for (const QString &synonym : column.synonyms)
        names << comparableCaption(synonym);
    return names;
}

// The import column a caption names, -1 when none.
int columnNamed(const QString &caption, const ImportDefinition &definition)
{
    const QString wanted = comparableCaption(caption);
    // A caption that is blank or only "*" marks names nothing, even a column whose own caption
    // would also compare empty.
    if (wanted.isEmpty())
        return -1;
    // The screen's own captions first: "品名" is a caption of one list and a synonym in another.
    for (int i = 0; i < definition.columns.size(); ++i)
        if (comparableCaption(definition.columns[i].caption) == wanted)
            return i;
    for (int i = 0; i < definition.columns.size(); ++i)
        if (namesOf(definition.columns[i]).contains(wanted))
            return i;
    return -1;
}

QString cellCaption(const QVariant &cell, int column)
{
    const QString text = cell.toString().trimmed();
    // An empty caption cell gets a one-based label instead, so index 2 becomes "第3列". The labels
    // differ per column, which keeps the keys distinct in rememberedChoice.
    return text.isEmpty() ? QStringLiteral("第%1列").arg(column + 1) : text;
}

int fieldIndex(const ImportDefinition &definition, const QString &field)
{
    for (int i = 0; i < definition.columns.size(); ++i)
        if (definition.columns[i].field == field)
            return i;
    return -1;
}

} // namespace

QString comparableCaption(const QString &caption)
{
    // Whitespace and both the ASCII and the full-width asterisk are dropped before lower-casing,
    // so "* 品名" and "品名" compare equal.
    static const QRegularExpression ignored(QStringLiteral("[\\s*＊]"));
    return QString(caption).remove(ignored).toLower();
}

int ColumnMatch::columnOfField(const ImportDefinition &definition, const QString &field) const
{
    const int index = fieldIndex(definition, field);
    // An unknown field and a list column left unmatched both give -1.
    return index < 0 ? -1 : sheetColumn.value(index, -1);
}

ColumnMatch matchColumns(const Sheet &sheet, const ImportDefinition &definition, const QVariantMap &remembered)
{
    ColumnMatch match;
    // Sized before the empty check, so even an empty sheet's match has one -1 per list column;
    // captionRow then stays -1.
    match.sheetColumn = QList<int>(definition.columns.size(), -1);
    if (sheet.rows.isEmpty())
        return match;
    int bestMatches = 0;
    // When no row scores above zero, row 0 is taken. On a tie the earlier row stays, because only
    // a strictly higher count replaces it.
    match.captionRow = 0;
    for (int r = 0; r < std::min<qsizetype>(kCaptionSearchRows, sheet.rows.size()); ++r) {
        int matches = 0;
        for (const QVariant &cell : sheet.rows[r].cells)
            if (columnNamed(cell.toString(), definition) >= 0 ||
                remembered.contains(comparableCaption(cell.toString())))
                ++matches;
        if (matches > bestMatches) {
            bestMatches = matches;
            match.captionRow = r;
        }
    }
    const QVariantList &captions = sheet.rows[match.captionRow].cells;
    for (int c = 0; c < captions.size(); ++c) {
        const QString caption = cellCaption(captions[c], c);
        match.sheetCaptions << caption;
        int target = columnNamed(caption, definition);
        const QString key = comparableCaption(caption);
        // A remembered key overrides the caption match. A remembered "" (skipped) gives fieldIndex
        // -1, so that sheet column stays unmapped even when its caption names a list column.
        if (remembered.contains(key))
            target = fieldIndex(definition, remembered.value(key).toString());
        // Of two sheet columns for one list column the first counts.
        if (target >= 0 && match.sheetColumn[target] < 0)
            match.sheetColumn[target] = c;
    }
    return match;
}

QVariantMap rememberedChoice(const ColumnMatch &match, const ImportDefinition &definition)
{
    QVariantMap choice;
    for (int c = 0; c < match.sheetCaptions.size(); ++c)
        choice.insert(comparableCaption(match.sheetCaptions[c]), QString());
    for (int i = 0; i < match.sheetColumn.size(); ++i)
        if (match.sheetColumn[i] >= 0)
            choice.insert(comparableCaption(match.sheetCaptions[match.sheetColumn[i]]), definition.columns[i].field);
    return choice;
}
