#pragma once

// The format readers behind readSheet (Sheet.h); each throws ImportError.

#include "Sheet.h"

#include <QByteArray>

Sheet readXlsx(const QString &path);
Sheet readXls(const QString &path);
Sheet readCsv(const QByteArray &bytes);

// Adds a row unless every cell is empty or blank text.
void addUnlessBlank(Sheet &sheet, SheetRow row);
// The date of a spreadsheet serial number (days since 1899-12-30, with the
// 1900 leap-year quirk below day 61; from 1904-01-01 in the 1904 system); a
// serial with a fraction is a date and time.
QVariant dateOfSerial(double serial, bool system1904 = false);
