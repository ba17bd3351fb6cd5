#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "data/DbConnection.h"

// How the cells of an imported sheet become values, shared by every import.

// Either a value or the reason it cannot be one.
struct Converted {
    QVariant value;
    QString problem;
};

// A cell as text: numbers without a needless fraction, flags as 是/否, dates in ISO form.
Converted toText(const QVariant &cell);
// A decimal number; digits stored as text (with blanks, thousands separators
// or a currency sign) read too.
Converted toNumber(const QVariant &cell, bool notNegative);
// 是/否, 1/0, true/false, yes/no.
Converted toFlag(const QVariant &cell);
// Nothing, or only blanks.
bool isEmptyCell(const QVariant &cell);
// Keys compare as the server compares them: case and trailing blanks do not count.
QString keyText(const QVariant &value);
// The spreadsheet text of a value or a cell, as the problem list and the preview show it.
QString cellText(const QVariant &value);

// Values bound in one statement: well below the server's limit of placeholders.
constexpr int kLookupChunk = 1000;

// Runs `sql`, whose "%1" becomes "?,…", over the values a chunk at a time.
template <class OnRow>
void readIn(DbConnection &db, const QString &sql, const QVariantList &values, OnRow onRow)
{
    for (qsizetype from = 0; from < values.size(); from += kLookupChunk) {
        const QVariantList chunk = values.mid(from, kLookupChunk);
        QStringList marks(chunk.size(), QStringLiteral("?"));
        QSqlQuery q = db.read(sql.arg(marks.join(QLatin1Char(','))), chunk);
        while (q.next())
            onRow(q);
    }
}
