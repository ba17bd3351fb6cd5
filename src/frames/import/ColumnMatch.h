#pragma once

#include "ImportDefinition.h"
#include "Sheet.h"

#include <QVariantMap>

// Which column of a sheet fills which column of a list.
struct ColumnMatch {
    int captionRow = -1;       // index in Sheet::rows of the row of captions; -1: the sheet is empty
    QStringList sheetCaptions; // the sheet's columns by their captions ("第3列" when a caption is empty)
    QList<int> sheetColumn;    // per ImportColumn: its column in the sheet, -1 when none

    // The sheet column that fills the list's `field`, -1 when none.
    int columnOfField(const ImportDefinition &definition, const QString &field) const;
};

// A caption as it is compared: without blanks, "*" marks and case.
QString comparableCaption(const QString &caption);

// Finds the row of captions among the first rows (a merged title row above
// it is passed over) and matches its captions with the list's captions, field
// names and synonyms. `remembered` (comparable sheet caption → field, "" for
// skipped) is what the person chose for this screen before, and wins.
ColumnMatch matchColumns(const Sheet &sheet, const ImportDefinition &definition, const QVariantMap &remembered);

// The person's choice to remember for the next sheet of this screen.
QVariantMap rememberedChoice(const ColumnMatch &match, const ImportDefinition &definition);
