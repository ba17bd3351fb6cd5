#pragma once

#include "data/Dataset.h"

class DbConnection;

// A bill's new lines are handed over to the server together from this many
// on: the server inserts them into the bill and posts them to the stock
// figures in a few statements whatever their number, where each line posted
// by itself costs several (docs/stock-balances.md). Fewer lines cost less
// written plainly and posted line by line by the triggers.
constexpr int kBillLinesHandedOverFrom = 20;

// Hands the new lines waiting in the session's staging table (temp_bill_lines)
// to the server, which inserts them into the bill `headerId` and posts them
// together; says where they landed.
Dataset::HandedOver postBillLines(DbConnection &db, const QVariant &headerId);
