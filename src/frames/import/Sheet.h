#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <stdexcept>

// One row of a sheet read for import, as the spreadsheet numbers it.
struct SheetRow {
    int number = 0; // 1 for the sheet's first row; blank rows in between keep their numbers
    // Cell values by column: QString, double, bool, QDate or QDateTime; a null
    // QVariant is an empty cell. Formula cells hold the value last calculated.
    QVariantList cells;
};

// The first worksheet of a file, without its blank rows.
struct Sheet {
    QList<SheetRow> rows;
};

// A file that cannot be read, with the reason for the person in Chinese.
class ImportError : public std::runtime_error
{
public:
    explicit ImportError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Reads the first worksheet of an .xlsx or .xls workbook or a CSV file
// (UTF-8 with or without byte-order mark, or GBK). The content decides the
// format, not the name: a workbook renamed .csv still reads. Throws
// ImportError for a file that is none of these, a password-protected one, or
// one that cannot be opened.
Sheet readSheet(const QString &path);
