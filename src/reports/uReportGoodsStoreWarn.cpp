/*
 * Builds the definition of the stock warning report and hands it to the base report, whose data
 * load only runs the procedure. The definition names sp_store_goods with stockWarningSql as the
 * statement that reads what the procedure left. Its columns are the goods columns, the store, the
 * upper limit, the quantity, the lower limit and a narrow icon column. A calculated state field,
 * computed from the quantity and both limits, picks the arrow in the icon column. The red callback
 * marks only the limit cells, through crosses, and reads a limit on its own.
 */
#include "uReportGoodsStoreWarn.h"

#include "StockReportParts.h"
#include "data/StockWarnings.h"

#include <QPainter>

namespace {

// state: 0 above the upper limit, 1 below the lower one (which wins when both
// hold); an empty limit counts as 0.
const QString kState = QStringLiteral("state");
// These are the values the calculated field stores. The icon column tests only for Below, so any
// other non-null value draws the up arrow.
enum { Above = 0, Below = 1 };

// Whether a limit is set and crossed; an empty limit is never crossed.
bool crosses(const Dataset &ds, int row, const QString &field)
{
    const QVariant limit = ds.valueAt(row, field);
    // A limit that is not set returns false before the quantity is read.
    if (limit.isNull())
        return false;
    const double quantity = ds.valueAt(row, QStringLiteral("quantity")).toDouble();
    // The field name picks the direction: high_limit is crossed when the quantity exceeds it, and
    // any other field when the quantity falls short. For example, quantity 12 against high_limit
    // 10 gives true.
    return field == QLatin1String("high_limit") ? quantity > limit.toDouble() : quantity < limit.toDouble();
}

// A red arrow pointing up or down.
QIcon arrow(bool up)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    // The shape points up, with its tip at (8,1), shoulders at y=8 and a shaft from x=5.5 to 10.5
    // down to y=15.
    QPolygonF shape({{8, 1}, {15, 8}, {10.5, 8}, {10.5, 15}, {5.5, 15}, {5.5, 8}, {1, 8}});
    if (!up)
        shape = QTransform(1, 0, 0, -1, 0, 16).map(shape);
    p.drawPolygon(shape);
    return QIcon(pixmap);
}

ReportDefinition stockWarnings()
{
    ReportDefinition d{.caption = QStringLiteral("货品库存报警表"),
                       .formName = QStringLiteral("frmReportGoodsStoreWarn"),
                       .filters = {.shown = false},
                       .call = {.procedure = QStringLiteral("sp_store_goods"), .resultSql = stockWarningSql()},
                       .groupBox = true};
    d.columns = goodsColumns();
    d.columns << storeColumn();
    d.columns << numberColumn(QStringLiteral("high_limit"), QStringLiteral("库存上限"))
              << numberColumn(QStringLiteral("quantity"), QStringLiteral("数量"))
              << numberColumn(QStringLiteral("low_limit"), QStringLiteral("库存下限"))
              << GridColumn{.width = 28, .icon = [](const Dataset &ds, int row) {
                                // Both icons are painted once, on first use, and shared by every
                                // row.
                                static const QIcon up = arrow(true), down = arrow(false);
                                const QVariant state = ds.valueAt(row, kState);
                                // A null state has no icon, Below shows the down arrow, and
                                // anything else shows the up arrow.
                                return state.isNull() ? QIcon() : state.toInt() == Below ? down : up;
                            }};
    d.calculated = {{.name = kState,
                     .type = QMetaType::Int,
                     .inputs = {QStringLiteral("quantity"), QStringLiteral("high_limit"), QStringLiteral("low_limit")},
                     .value = [](std::span<const QVariant> v) -> QVariant {
                         // The inputs arrive in the order listed, so v[0] is quantity, v[1]
                         // high_limit and v[2] low_limit.
                         const double quantity = v[0].toDouble();
                         QVariant state;
                         if (quantity > v[1].toDouble())
                             state = int(Above);
                         // Below is tested last, so it replaces Above. Quantity 5 with limits 10
                         // and 8 gives Below (1), and quantity 5 with both limits empty gives
                         // Above. When neither test holds, the state stays null.
                         if (quantity < v[2].toDouble())
                             state = int(Below);
                         return state;
                     }}};
    // The limit that is crossed, cell by cell.
    d.red = [](const Dataset &ds, int row, const QString &field) {
        // Only the two limit columns can turn red.
        return (field == QLatin1String("high_limit") || field == QLatin1String("low_limit")) && crosses(ds, row, field);
    };
    return d;
}

} // namespace

// Each window builds its own definition.
TfrmReportGoodsStoreWarn::TfrmReportGoodsStoreWarn(QWidget *parent) : TfrmBaseReport(stockWarnings(), parent) {}

// Loading data does nothing more than call the procedure; the report has no filters to collect.
void TfrmReportGoodsStoreWarn::opendata() { callProcedure(); }
