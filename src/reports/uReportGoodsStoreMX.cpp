#include "uReportGoodsStoreMX.h"

#include "StockReportParts.h"

namespace {

GridColumn billColumn(const char *field, const QString &caption)
{
    return {.field = QString::fromLatin1(field), .caption = caption, .band = QStringLiteral("单据")};
}

QString detailResult()
{
    QStringList columns, numbers;
    for (const char *c : {"id", "goods_id", "store_id", "reason", "create_date", "bill_no", "original_bill_no",
                          "customer", "depart", "emp_name", "creator", "memo", "detail_memo", "sign"})
        columns << QString::fromLatin1(c);
    for (const char *n : {"in_quantity", "in_amount", "out_quantity", "out_amount", "quantity", "amount"})
        numbers << QString::fromLatin1(n);
    return withGoods(QStringLiteral("tb_store_mx"), columns, numbers);
}

ReportDefinition storeDetail()
{
    ReportDefinition d{.caption = QStringLiteral("货品收发明细表"),
                       .formName = QStringLiteral("frmReportGoodsStoreMX"),
                       .filters = stockFilters(true),
                       // Goods that did not move in the period only on request.
                       .call = {.procedure = QStringLiteral("sp_store_mx"),
                                .resultSql = detailResult(),
                                .flag = QStringLiteral("显示无发生货品")},
                       // A month of a large history is tens of thousands of rows,
                       // shown in the routine's order.
                       .pagedBy = QStringLiteral("id"),
                       .bands = true,
                       .groupField = QStringLiteral("goods_no"),
                       .groupBox = true};
    d.columns = goodsColumns(QStringLiteral("货品"));
    // The goods number only names the groups.
    GridColumn groupKey = d.columns.takeFirst();
    groupKey.hidden = true;
    d.columns << billColumn("reason", QStringLiteral("业务类型"))
              << billColumn("create_date", QStringLiteral("开单日期")) << billColumn("bill_no", QStringLiteral("单号"))
              << billColumn("customer", QStringLiteral("对方单位")) << billColumn("creator", QStringLiteral("开单"))
              << billColumn("store_name", QStringLiteral("仓库"))
              << billColumn("original_bill_no", QStringLiteral("原单号")) << billColumn("memo", QStringLiteral("备注"))
              << billColumn("emp_name", QStringLiteral("经办人")) << billColumn("depart", QStringLiteral("部门"));
    const QList<std::pair<QString, QString>> bands = {{QStringLiteral("in_"), QStringLiteral("入库")},
                                                      {QStringLiteral("out_"), QStringLiteral("出库")},
                                                      {{}, QStringLiteral("结存")}};
    for (const auto &[prefix, band] : bands) {
        d.columns << numberColumn(prefix + QStringLiteral("quantity"), QStringLiteral("数量"), band)
                  << numberColumn(prefix + QStringLiteral("amount"), QStringLiteral("金额"), band);
    }
    d.columns << groupKey;
    d.sums = quantityAndAmountSums(QStringLiteral("in_"));
    d.sums.insert(quantityAndAmountSums(QStringLiteral("out_")));
    // Movements that take stock out.
    d.red = [](const Dataset &ds, int row, const QString &) {
        return ds.valueAt(row, QStringLiteral("out_quantity")).toDouble() > 0 ||
               ds.valueAt(row, QStringLiteral("out_amount")).toDouble() > 0;
    };
    return d;
}

} // namespace

TfrmReportGoodsStoreMX::TfrmReportGoodsStoreMX(QWidget *parent) : TfrmBaseReport(storeDetail(), parent) {}
