/*
 * Builds the pieces the stock screens share: the warehouse and goods pickers, the three-box
 * filter, the goods columns, the footer sums, and the statement that joins goods, class and
 * warehouse names onto a result table. goodsQuantityList puts them together into a whole report
 * that first runs a routine and then reads the table it filled through withGoods.
 */
#include "StockReportParts.h"

#include "masterdata/uListGoods.h"
#include "masterdata/uListStore.h"

ReportPicker storePicker()
{
    // The pick lambda opens the warehouse list under `owner` and asks it for store_name, the same
    // field the box shows as its text.
    return {.caption = QStringLiteral("仓库"), .textField = QStringLiteral("store_name"), .pick = [](QWidget *owner) {
                return TfrmBaseList::pick<TfrmListStore>(owner, {QStringLiteral("store_name")});
            }};
}

ReportPicker goodsPicker()
{
    return {.caption = QStringLiteral("货品"), .textField = QStringLiteral("goods_name"), .pick = [](QWidget *owner) {
                // Unlike the warehouse list, the goods list opens at TfrmListGoods::pickerSize().
                return TfrmBaseList::pick<TfrmListGoods>(owner, {QStringLiteral("goods_name")},
                                                         TfrmListGoods::pickerSize());
            }};
}

ReportFilters stockFilters(bool period)
{
    // goodsQuantityList passes false, so its lists have no period; the receipt-and-issue summary
    // passes true.
    return {.period = period, .first = storePicker(), .classes = ClassTree::Goods, .second = goodsPicker()};
}

QString withGoods(const QString &table, const QStringList &columns, const QStringList &numbers,
                  const QStringList &expressions)
{
    QStringList selected;
    // Plain columns keep their names and only gain the result table's alias a.
    for (const QString &c : columns)
        selected << QStringLiteral("a.") + c;
    for (const QString &n : numbers)
        selected << QStringLiteral("CAST(a.%1 AS DOUBLE) AS %1").arg(n);
    // Expressions go in as written, after the numbers, so they carry their own aliases and depend
    // on joins the caller appends.
    selected << expressions;
    // The goods, class and warehouse joins are LEFT joins, so a row whose goods or warehouse has
    // no match still shows, with empty names.
    return QStringLiteral("SELECT %1,b.goods_no,b.goods_name,b.model,b.specs,b.unit,c.class_no,c.class_name,"
                          "s.store_name from %2 a\n"
                          "LEFT JOIN tb_goods b on (b.id=a.goods_id)\n"
                          "left JOIN tb_goods_class c on (c.id=b.class_id)\n"
                          "left JOIN tb_store s on (s.id=a.store_id)")
        .arg(selected.join(QLatin1Char(',')), table);
}

QList<GridColumn> goodsColumns(const QString &band)
{
    return {
        {.field = QStringLiteral("goods_no"), .caption = QStringLiteral("货号"), .band = band},
        {.field = QStringLiteral("goods_name"), .caption = QStringLiteral("品名"), .band = band},
        {.field = QStringLiteral("model"), .caption = QStringLiteral("型号"), .band = band},
        {.field = QStringLiteral("specs"), .caption = QStringLiteral("规格"), .band = band},
        {.field = QStringLiteral("unit"), .caption = QStringLiteral("单位"), .band = band},
    };
}

GridColumn storeColumn(const QString &band)
{
    return {.field = QStringLiteral("store_name"), .caption = QStringLiteral("仓库"), .band = band};
}

QHash<QString, int> quantityAndAmountSums(const QString &prefix)
{
    // Quantity gets kind 1 and amount kind 3; a prefix such as in_ gives in_quantity and
    // in_amount.
    return {{prefix + QStringLiteral("quantity"), 1}, {prefix + QStringLiteral("amount"), 3}};
}

ReportDefinition goodsQuantityList(const QString &caption, const QString &formName, const QString &procedure,
                                   const QString &table)
{
    ReportDefinition d{.caption = caption, .formName = formName, .filters = stockFilters(false)};
    // The where clause drops rows whose quantity is exactly 0, even when their amount is not.
    d.call = {.procedure = procedure,
              .resultSql =
                  withGoods(table, {QStringLiteral("id"), QStringLiteral("goods_id"), QStringLiteral("store_id")},
                            {QStringLiteral("quantity"), QStringLiteral("amount")}) +
                  QStringLiteral("\nwhere a.quantity <> 0")};
    // No band is named, so the goods, warehouse, quantity and amount columns stand side by side.
    d.columns = goodsColumns();
    d.columns << storeColumn() << numberColumn(QStringLiteral("quantity"), QStringLiteral("数量"))
              << numberColumn(QStringLiteral("amount"), QStringLiteral("金额"));
    // The same two fields are both rounded and summed in the footer.
    d.rounded = quantityAndAmountSums();
    d.sums = quantityAndAmountSums();
    d.groupBox = true;
    return d;
}
