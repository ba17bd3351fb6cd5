#pragma once

#include "frames/uBaseReport.h"

// The purchase, sales, production and requisition reports. Each sets a kind
// of movement against its reverse (purchases against purchase returns, sales
// against sales returns, production in against production out, material
// issues against returns) for a period, as a summary (one row per partner,
// department or goods) or as a detail (one row per bill line). The sixteen
// screens differ only in the rows of one table (PairReports.cpp).

enum class PairReport {
    SupplierSummary,   // 供应商采购汇总表
    SupplierDetail,    // 供应商采购明细表
    PurchaseSummary,   // 货品采购汇总表
    PurchaseDetail,    // 货品采购明细表
    CustomerSummary,   // 客户销售汇总表
    CustomerDetail,    // 客户销售明细表
    SalesSummary,      // 货品销售汇总表
    SalesDetail,       // 货品销售明细表
    DepartSummary,     // 部门生产汇总表
    DepartDetail,      // 部门生产明细表
    ProductSummary,    // 产品入库汇总表
    ProductDetail,     // 产品入库明细表
    IssueSummary,      // 部门领料汇总表
    IssueDetail,       // 部门领料明细表
    GoodsIssueSummary, // 货品领用汇总表
    GoodsIssueDetail,  // 货品领用明细表
};

// Every report of the table, in the order above.
QList<PairReport> pairReports();

// One side of a pair: the bill kind (sign), the prefix of its sum columns
// (in_quantity, in_amount) and the caption of their band.
struct PairSide {
    int sign = 0;
    QString prefix;
    QString band;
};

// What a report's rows describe, as far as tests and benchmarks need to know.
struct PairReportFacts {
    PairSide plus;  // counted positive in the total (合计), shown first
    PairSide minus; // the reverse movement: subtracted, its detail rows red
    QString key;    // the summary's row key: customer_name, depart_name or goods_id
    QString party;  // the bills' counterpart: customer_name or depart_name
    bool detail = false;
    QString totals; // summaries: the total columns' prefix (hj or HJ)
};
PairReportFacts pairReportFacts(PairReport report);

ReportDefinition pairReportDefinition(PairReport report);
