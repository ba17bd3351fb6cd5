#pragma once

#include "BillEntryPolicy.h"
#include "frames/import/ImportPlan.h"

class BillDocument;

// The columns a sheet of bill lines may have: 货号 or 条码, the quantity
// (实际数量 on a count) and optionally 单价 (实际金额 on a count).
ImportDefinition billLineColumns(int sign);

// A sheet of bill lines, checked: the lines it gives in sheet order, or
// every problem with its row.
struct BillLineSheet {
    QList<NewBillLine> lines;
    QList<ImportProblem> problems;
};

// Reads every row of the sheet under the rules of goods entry: a goods
// found by its 货号 (a live goods) or, when that is empty, its 条码 (on a count
// a deleted goods too); a quantity the line may hold; a price not below 0;
// each figure fitting its column. On a count a goods may be counted once.
// Looks the goods up with a few statements for the whole sheet; changes nothing.
BillLineSheet checkBillLineSheet(const BillDocument &bill, const Sheet &sheet, const ColumnMatch &match);
