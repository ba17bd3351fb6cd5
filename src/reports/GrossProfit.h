#pragma once

#include "frames/uBaseReport.h"

// Gross profit of sales, as every sales report shows it: 销售金额 (what the
// customers pay, sales issues less sales returns), 成本 (the cost at which
// the goods left the store, less that of the goods returned), 毛利 (their
// difference) and 毛利率 (毛利 ÷ 销售金额, in per cent; empty without sales).
namespace grossprofit {

// The fields a statement delivers (sales and cost) and the client computes (profit, rate).
inline const QString kSales = QStringLiteral("gp_sales");
inline const QString kCost = QStringLiteral("gp_cost");
inline const QString kProfit = QStringLiteral("gp_profit");
inline const QString kRate = QStringLiteral("gp_rate");

// The sum of sales over sales lines (columns sale_amount and sign behind
// `table`, "a." or empty): the sales issue's lines add, the sales return's
// lines subtract.
QString salesSum(const QString &table);
// The columns under `band`, and what a report adds to show them: the
// computed profit and rate, the company's decimals and, where its rows
// add up, the footer's totals.
QList<GridColumn> columns(const QString &band = {});
void addTo(ReportDefinition &definition, bool footer);

// "销售毛利表": the sales of a period grouped by goods, by customer, by
// salesman (the bill's 经办人) or by department, as chosen in the drop-down,
// with quantity sold less returned, 销售金额, 成本, 毛利 and 毛利率, and totals.
ReportDefinition reportDefinition();
// The groupings, in the order the drop-down lists them.
QStringList groupings();

} // namespace grossprofit
