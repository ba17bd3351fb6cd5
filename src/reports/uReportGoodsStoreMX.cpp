#include "uReportGoodsStoreMX.h"

#include "StockReportParts.h"

namespace {

GridColumn billColumn(const char *field, const QString &caption)
{
    return {.field = QString::fromLatin1(field), .caption = caption, .band = QStringLiteral("单据")};
}

} // namespace

// The routine leaves numbers only; the bill's and the line's texts are
// joined here, a page at a time. Each row's change is read as decimal text,
// so that the balances add up exactly.
QString storeDetailStatement()
{
    QStringList columns, numbers;
    for (const char *c : {"id", "goods_id", "store_id", "create_date"})
        columns << QString::fromLatin1(c);
    for (const char *n : {"in_quantity", "in_amount", "out_quantity", "out_amount"})
        numbers << QString::fromLatin1(n);
    const QStringList expressions = {
        QStringLiteral("IF(a.line_id IS NULL, '期初结存', IF(a.side = 1, d.in_reason, d.out_reason)) AS reason"),
        QStringLiteral("m.bill_no"),
        QStringLiteral("m.original_bill_no"),
        QStringLiteral("cu.customer_name AS customer"),
        QStringLiteral("dp.depart_name AS depart"),
        QStringLiteral("e.emp_name"),
        QStringLiteral("cr.emp_name AS creator"),
        QStringLiteral("m.memo"),
        QStringLiteral("d.memo AS detail_memo"),
        QStringLiteral("m.sign"),
        QStringLiteral("CAST(a.change_quantity AS CHAR) AS change_quantity"),
        QStringLiteral("CAST(a.change_amount AS CHAR) AS change_amount")};
    return withGoods(QStringLiteral("tb_store_mx"), columns, numbers, expressions) +
           QStringLiteral("\nLEFT JOIN tb_in_out_detail d ON d.id = a.line_id"
                          "\nLEFT JOIN tb_in_out_main m ON m.id = d.main_id"
                          "\nLEFT JOIN tb_customer cu ON cu.id = m.customer_id"
                          "\nLEFT JOIN tb_depart dp ON dp.id = m.depart_id"
                          "\nLEFT JOIN tb_employee e ON e.id = m.emp_id"
                          "\nLEFT JOIN tb_employee cr ON cr.id = m.crater_id");
}

namespace {

ReportDefinition storeDetail()
{
    ReportDefinition d{.caption = QStringLiteral("货品收发明细表"),
                       .formName = QStringLiteral("frmReportGoodsStoreMX"),
                       .filters = stockFilters(true),
                       // Goods that did not move in the period only on request.
                       .call = {.procedure = QStringLiteral("sp_store_mx"),
                                .resultSql = storeDetailStatement(),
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
    // The balance after each row: its goods and warehouse's opening balance
    // plus every change up to it, added up by the client as the rows arrive.
    d.running = {{.name = QStringLiteral("quantity"),
                  .change = QStringLiteral("change_quantity"),
                  .group = {QStringLiteral("goods_id"), QStringLiteral("store_id")}},
                 {.name = QStringLiteral("amount"),
                  .change = QStringLiteral("change_amount"),
                  .group = {QStringLiteral("goods_id"), QStringLiteral("store_id")}}};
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
