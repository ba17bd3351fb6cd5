/*
 * Builds the 销售毛利表 definition and the gross-profit parts that other sales reports reuse. The
 * database sums each row's sales and cost over sales issue lines (sign 11) less sales return lines
 * (sign 1). The client then derives profit and rate through the calculated fields that addTo
 * registers, and rounds and totals the money columns. reportDefinition turns the drop-down's index
 * into a groupingTable row, and groupings lists the same table's captions, so index and row stay
 * in step.
 */
#include "GrossProfit.h"

#include "data/udm.h"

namespace grossprofit {

namespace {

// A grouping: the chosen item, the line's key and where its name is.
struct Grouping {
    QString caption;
    QString key;   // on the line (d.) or its bill (m.)
    QString table; // its rows' name: "name" selected from it by id
    // The SQL expression over the joined name row n that the grid shows as group_name.
    QString name;
};

// Built once on first use; its order is the drop-down's order, so a choice index picks its row.
const QList<Grouping> &groupingTable()
{
    static const QList<Grouping> table = {
        {QStringLiteral("按货品"), QStringLiteral("d.goods_id"), QStringLiteral("tb_goods"),
         QStringLiteral("concat(n.goods_no, ' ', n.goods_name)")},
        {QStringLiteral("按客户"), QStringLiteral("m.customer_id"), QStringLiteral("tb_customer"),
         QStringLiteral("n.customer_name")},
        {QStringLiteral("按业务员"), QStringLiteral("m.emp_id"), QStringLiteral("tb_employee"),
         QStringLiteral("n.emp_name")},
        {QStringLiteral("按部门"), QStringLiteral("m.depart_id"), QStringLiteral("tb_depart"),
         QStringLiteral("n.depart_name")},
    };
    return table;
}

// Sums of sales and cost: the cost like the sales, the returns' subtracted.
QString sums() { return salesSum({}) + QStringLiteral(",sum(IF(sign=11, amount, -amount)) AS %1").arg(kCost); }

// One grouped pass over the period's sales lines, then the names of the groups.
QString statement(const ReportClauses &c)
{
    // A negative choice, when nothing is selected, falls back to the first grouping, by goods.
    const Grouping &g = groupingTable().value(std::max<qsizetype>(c.choice, 0));
    // The inner query sums each key over the period's issue and return lines in one pass. The
    // outer LEFT JOIN only fetches names, so a key with no row in the name table still shows, with
    // a NULL name. c.date is spliced in right after the sign test.
    return QStringLiteral("SELECT t.group_key, %1 AS group_name, t.quantity, t.%2, t.%3 FROM "
                          "(SELECT %4 AS group_key, sum(IF(sign=11, d.quantity, -d.quantity)) AS quantity, %5 "
                          "FROM tb_in_out_main m JOIN tb_in_out_detail d ON d.main_id=m.id "
                          "WHERE m.sign IN (11,1)%6 GROUP BY %4) t "
                          "LEFT JOIN %7 n ON n.id=t.group_key ORDER BY group_name, t.group_key")
        .arg(g.name, kSales, kCost, g.key, sums(), c.date, g.table);
}

} // namespace

QStringList groupings()
{
    QStringList out;
    for (const Grouping &g : groupingTable())
        out << g.caption;
    return out;
}

ReportDefinition reportDefinition()
{
    // Rows show 名称 and 数量, then the four gross-profit columns; the quantity counts returns as
    // negative, like the money.
    ReportDefinition d{
        .caption = QStringLiteral("销售毛利表"),
        .formName = QStringLiteral("frmReportXSML"),
        .filters = {.period = true, .choice = QStringLiteral("分组"), .choiceItems = groupings()},
        .statement = {.dateColumn = QStringLiteral("m.create_date"), .compose = statement},
        .columns = QList<GridColumn>{{.field = QStringLiteral("group_name"), .caption = QStringLiteral("名称")},
                                     numberColumn(QStringLiteral("quantity"), QStringLiteral("数量"))} +
                   columns(),
    };
    // With footer on, sales, cost and profit are rounded and totalled; quantity gets the same
    // treatment just below, with kind 1.
    addTo(d, true);
    d.rounded.insert(QStringLiteral("quantity"), 1);
    d.sums.insert(QStringLiteral("quantity"), 1);
    return d;
}

QString salesSum(const QString &table)
{
    // table is a prefix such as "a." so the sum works over an aliased view; empty leaves the
    // columns bare. E.g. a sale of 100 and a return of 20 give 80.
    return QStringLiteral("sum(IF(%1sign=11, %1sale_amount, -%1sale_amount)) AS %2").arg(table, kSales);
}

QList<GridColumn> columns(const QString &band)
{
    return {numberColumn(kSales, QStringLiteral("销售金额"), band), numberColumn(kCost, QStringLiteral("成本"), band),
            numberColumn(kProfit, QStringLiteral("毛利"), band),
            numberColumn(kRate, QStringLiteral("毛利率(%)"), band)};
}

void addTo(ReportDefinition &definition, bool footer)
{
    definition.calculated << CalculatedField{.name = kProfit,
                                             .inputs = {kSales, kCost},
                                             .value = [](std::span<const QVariant> v) -> QVariant {
                                                 // The inputs arrive in the order listed, so v[0] is
                                                 // sales and v[1] cost: 80 − 48 gives 32, passed
                                                 // through formatFloat with kind 3.
                                                 return TfrmDM::instance().formatFloat(
                                                     v[0].toDouble() - v[1].toDouble(), 3);
                                             }}
                          << CalculatedField{.name = kRate,
                                             .inputs = {kSales, kCost},
                                             .value = [](std::span<const QVariant> v) -> QVariant {
                                                 const double sales = v[0].toDouble();
                                                 // Without sales the rate is an empty value, which
                                                 // also avoids dividing by zero. Otherwise the ratio
                                                 // is scaled by 10000, rounded and divided by 100,
                                                 // giving a percentage with two decimals. E.g. sales
                                                 // 3 and cost 2 give 3333.33…, rounded to 3333, shown
                                                 // as 33.33.
                                                 if (sales == 0)
                                                     return {};
                                                 return qRound64((sales - v[1].toDouble()) / sales * 10000) / 100.0;
                                             }};
    // The rate is left out here, so it is neither rounded to the company's decimals nor added up
    // in the footer.
    for (const QString &field : {kSales, kCost, kProfit}) {
        definition.rounded.insert(field, 3);
        if (footer)
            definition.sums.insert(field, 3);
    }
}

} // namespace grossprofit
