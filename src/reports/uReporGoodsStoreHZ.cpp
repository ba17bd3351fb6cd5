#include "uReporGoodsStoreHZ.h"

#include "StockReportParts.h"
#include "data/udm.h"

namespace {

// formatFloat(kind, start + in - out); empty values count as 0.
CalculatedField closing(const QString &name, const QString &measure, int kind)
{
    return {.name = name, .value = [measure, kind](const Dataset &ds, int row) -> QVariant {
                auto value = [&](const QString &prefix) { return ds.valueAt(row, prefix + measure).toDouble(); };
                return TfrmDM::instance().formatFloat(value(QStringLiteral("start_")) + value(QStringLiteral("in_")) -
                                                          value(QStringLiteral("out_")),
                                                      kind);
            }};
}

ReportDefinition storeSummary()
{
    ReportDefinition d{
        .caption = QStringLiteral("货品收发汇总表"),
        .formName = QStringLiteral("frmReportGoodsStoreHZ"),
        .filters = stockFilters(true),
        .call = {.procedure = QStringLiteral("sp_store_hz"), .resultSql = withGoods(QStringLiteral("temp_store_hz2"))},
        .bands = true};
    d.columns = goodsColumns(QStringLiteral("货品"));
    const QList<std::pair<QString, QString>> bands = {{QStringLiteral("start"), QStringLiteral("期初")},
                                                      {QStringLiteral("in"), QStringLiteral("入库")},
                                                      {QStringLiteral("out"), QStringLiteral("出库")},
                                                      {QStringLiteral("end"), QStringLiteral("结存")}};
    for (const auto &[prefix, band] : bands) {
        d.columns << numberColumn(prefix + QStringLiteral("_quantity"), QStringLiteral("数量"), band)
                  << numberColumn(prefix + QStringLiteral("_amount"), QStringLiteral("金额"), band);
    }
    // The result table's own closing columns are replaced by the client's.
    d.calculated = {closing(QStringLiteral("end_quantity"), QStringLiteral("quantity"), 1),
                    closing(QStringLiteral("end_amount"), QStringLiteral("amount"), 3)};
    return d;
}

} // namespace

TfrmReportGoodsStoreHZ::TfrmReportGoodsStoreHZ(QWidget *parent) : TfrmBaseReport(storeSummary(), parent) {}
