#pragma once

#include "frames/uBaseReport.h"

// What the stock and borrowing screens share: their pickers, the goods
// columns and the way their statements add the goods to a result table.

// "仓库": the warehouse list, box showing the warehouse's name.
ReportPicker storePicker();
// "货品": the goods list at 1200 × 800, box showing the goods' name.
ReportPicker goodsPicker();
// The three filter boxes of the stock screens: 仓库, 分类 (goods classes), 货品.
ReportFilters stockFilters(bool period);

// "SELECT <columns of a>, <expressions>, <goods, class and warehouse columns>
// from <table> a" with the goods, their classes (c) and the warehouse (s,
// store_name) joined, lines joined by line breaks; further joins may follow.
// The result table's `numbers` are read as DOUBLE: the client holds them as
// such anyway, and reading a decimal's text costs twice as much.
QString withGoods(const QString &table, const QStringList &columns, const QStringList &numbers,
                  const QStringList &expressions = {});

// 货号, 品名, 型号, 规格, 单位, in one band when one is named.
QList<GridColumn> goodsColumns(const QString &band = {});
// "仓库": the warehouse of the row, so that one goods in two warehouses reads as two.
GridColumn storeColumn(const QString &band = {});
// The quantity and amount fields added up in the footer.
QHash<QString, int> quantityAndAmountSums(const QString &prefix = {});

// A list of goods with a quantity and an amount read after a routine that
// fills `table` (stock on hand, borrowed goods): 货号 … 单位, 数量, 金额, both
// shown rounded to the company's decimals, rows with quantity 0 left out.
ReportDefinition goodsQuantityList(const QString &caption, const QString &formName, const QString &procedure,
                                   const QString &table);
