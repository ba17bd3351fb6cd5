/*
 * Defines the goods receipt-and-issue summary: sp_store_hz fills temp_store_hz2, whose start, in
 * and out quantities and amounts are read with goods names, and each row's closing pair is
 * computed on the client. The columns fall into four bands, each with its own footer sums.
 */
#include "uReporGoodsStoreHZ.h"

#include "StockReportParts.h"
#include "data/udm.h"

namespace {

// formatFloat(kind, start + in - out); empty values count as 0.
CalculatedField closing(const QString &name, const QString &measure, int kind)
{
    return {.name = name,
            .inputs = {QStringLiteral("start_") + measure, QStringLiteral("in_") + measure,
                       QStringLiteral("out_") + measure},
            .value = [kind](std::span<const QVariant> v) -> QVariant {
                // The inputs arrive in the order listed, so v[0] is start, v[1] in and v[2] out;
                // e.g. 10 + 5 − 3 gives 12 before formatting.
                return TfrmDM::instance().formatFloat(v[0].toDouble() + v[1].toDouble() - v[2].toDouble(), kind);
            }};
}

// The result table's own closing columns are not read: the client computes its own.
QString summaryResult()
{
    QStringList numbers;
    // This gives six numbers: start_quantity, start_amount, in_quantity, in_amount, out_quantity
    // and out_amount.
    for (const char *side : {"start", "in", "out"})
        numbers << QString::fromLatin1(side) + QStringLiteral("_quantity")
                << QString::fromLatin1(side) + QStringLiteral("_amount");
    return withGoods(
        QStringLiteral("temp_store_hz2"),
        {QStringLiteral("id"), QStringLiteral("goods_id"), QStringLiteral("store_id"), QStringLiteral("sign")},
        numbers);
}

ReportDefinition storeSummary()
{
    ReportDefinition d{.caption = QStringLiteral("货品收发汇总表"),
                       .formName = QStringLiteral("frmReportGoodsStoreHZ"),
                       .filters = stockFilters(true),
                       .call = {.procedure = QStringLiteral("sp_store_hz"), .resultSql = summaryResult()},
                       // A row per goods and warehouse with stock: a hundred thousand in a large shop.
                       .pagedBy = QStringLiteral("id"),
                       .bands = true,
                       .groupBox = true};
    d.columns = goodsColumns(QStringLiteral("货品"));
    d.columns << storeColumn(QStringLiteral("仓库"));
    const QList<std::pair<QString, QString>> bands = {{QStringLiteral("start"), QStringLiteral("期初")},
                                                      {QStringLiteral("in"), QStringLiteral("入库")},
                                                      {QStringLiteral("out"), QStringLiteral("出库")},
                                                      {QStringLiteral("end"), QStringLiteral("结存")}};
    // The bands go start, in, out, end, each with quantity before amount.
    for (const auto &[prefix, band] : bands) {
        d.columns << numberColumn(prefix + QStringLiteral("_quantity"), QStringLiteral("数量"), band)
                  << numberColumn(prefix + QStringLiteral("_amount"), QStringLiteral("金额"), band);
        // end_ gets sums too, taken over the client-computed closing fields.
        d.sums.insert(quantityAndAmountSums(prefix + QLatin1Char('_')));
    }
    // Kinds 1 and 3 match those quantityAndAmountSums gives to quantity and amount.
    d.calculated = {closing(QStringLiteral("end_quantity"), QStringLiteral("quantity"), 1),
                    closing(QStringLiteral("end_amount"), QStringLiteral("amount"), 3)};
    return d;
}

} // namespace

TfrmReportGoodsStoreHZ::TfrmReportGoodsStoreHZ(QWidget *parent) : TfrmBaseReport(storeSummary(), parent) {}
