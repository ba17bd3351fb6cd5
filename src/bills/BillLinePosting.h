#pragma once

#include <QVariant>
#include <QVector>

class DbConnection;

// Hands the new lines waiting in the session's staging table (temp_bill_lines)
// to the server, which inserts them into the bill `headerId` and posts them to
// the stock figures together: a few statements whatever their number, where
// posting each line by itself costs several (docs/stock-balances.md). Returns
// the new lines' ids in the order they were written.
QVector<int> postBillLines(DbConnection &db, const QVariant &headerId);
