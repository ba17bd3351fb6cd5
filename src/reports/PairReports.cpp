/*
 * Describes sixteen in-and-out report screens from one table. Each row names a family (a movement
 * and its reverse, such as sales and sales returns), says whether rows are per party or per goods,
 * and says whether it lists lines or sums them. pairReportDefinition turns a row into filters, a
 * statement composer, columns, rounding, footer sums and client-side totals. Summaries sum both
 * sides in one grouped pass over v_in_out_detail, and details join the two sides' lines with
 * UNION. Sales rows add the grossprofit fields, and the composers keep references into the
 * function-local static table.
 */
#include "PairReports.h"

#include "GrossProfit.h"
#include "StockReportParts.h"
#include "data/udm.h"
#include "masterdata/uListCustomer.h"
#include "masterdata/uListDepart.h"
#include "masterdata/uListGoods.h"

namespace {

// The counterpart a family's bills name: a partner or a department.
struct Party {
    QString caption;     // "供应商", "客户", "部门"
    QString name;        // customer_name or depart_name
    QString id;          // customer_id or depart_id
    ClassTree classes;   // partners have classes, departments none
    ReportPicker picker; // the list screen that picks one
};

// A kind of movement and its reverse, on bills naming the same kind of party.
struct Family {
    // Each side holds a bill sign, a column prefix and a band caption. A summary's totals are plus
    // less minus, and a detail shows minus-side lines in red.
    PairSide plus;
    PairSide minus;
    Party party;
    // Sales: the lines carry a selling price beside their cost, and the
    // reports show gross profit (the amounts are the cost).
    bool selling = false;
};

// Party rows group by the family's counterpart; Goods rows group by goods_id.
enum class Basis { Party, Goods };

// One screen: its family, what its rows are, and how a summary names its totals.
struct Row {
    PairReport report;
    QString caption;
    QString formName;
    const Family *family;
    Basis basis;
    // Set when the screen lists each line of both sides instead of summing them.
    bool detail;
    // Goods summaries name their sum columns on their own (sale_, th_) and
    // compute the totals in the client, rounded or not.
    std::optional<std::pair<QString, QString>> prefixes = {};
    // Party summaries get hj_ totals from SQL. Goods summaries compute <totals>_quantity and
    // _amount in the client, rounded only where roundedTotals is set (the three rows given HJ).
    QString totals = QStringLiteral("hj");
    bool roundedTotals = false;
};

// Wraps the list screen Screen as a filter picker; the lambda keeps its own copy of textField.
template <class Screen>
ReportPicker listPicker(const QString &caption, const QString &textField)
{
    return {.caption = caption, .textField = textField, .pick = [textField](QWidget *owner) {
                return TfrmBaseList::pick<Screen>(owner, {textField});
            }};
}

// Suppliers and customers both come from the customer list and use its columns and class tree;
// only the caption differs.
Party partner(const QString &caption)
{
    return {caption, QStringLiteral("customer_name"), QStringLiteral("customer_id"), ClassTree::Customer,
            listPicker<TfrmListCustomer>(caption, QStringLiteral("customer_name"))};
}

Party department()
{
    const QString caption = QStringLiteral("部门");
    return {caption, QStringLiteral("depart_name"), QStringLiteral("depart_id"), ClassTree::None,
            listPicker<TfrmListDepart>(caption, QStringLiteral("depart_name"))};
}

const Family &purchases()
{
    // Signs under 10 are inbound bills (see detailPart): here 0 is the plus side with band 入库, and
    // 10 is the minus side with band 出库.
    static const Family f{{0, QStringLiteral("in"), QStringLiteral("入库")},
                          {10, QStringLiteral("out"), QStringLiteral("出库")},
                          partner(QStringLiteral("供应商"))};
    return f;
}

const Family &sales()
{
    // Marked as selling, so its reports add sale_amount and the gross-profit columns.
    static const Family f{{11, QStringLiteral("out"), QStringLiteral("销售")},
                          {1, QStringLiteral("in"), QStringLiteral("退货")},
                          partner(QStringLiteral("客户")),
                          true};
    return f;
}

const Family &production()
{
    static const Family f{{2, QStringLiteral("in"), QStringLiteral("入库")},
                          {12, QStringLiteral("out"), QStringLiteral("出库")},
                          department()};
    return f;
}

const Family &requisition()
{
    static const Family f{{13, QStringLiteral("out"), QStringLiteral("领料")},
                          {3, QStringLiteral("in"), QStringLiteral("退料")},
                          department()};
    return f;
}

// The table of the sixteen screens.
const QList<Row> &rows()
{
    using P = PairReport;
    const QString HJ = QStringLiteral("HJ");
    // The order must follow PairReport's values, because row() indexes this list by the enum's
    // integer.
    static const QList<Row> table = {
        {P::SupplierSummary, QStringLiteral("供应商采购汇总表"), QStringLiteral("frmReportGYSHZ"), &purchases(),
         Basis::Party, false},
        {P::SupplierDetail, QStringLiteral("供应商采购明细表"), QStringLiteral("frmReportGYSMX"), &purchases(),
         Basis::Party, true},
        {P::PurchaseSummary, QStringLiteral("货品采购汇总表"), QStringLiteral("frmReportCGHPHZ"), &purchases(),
         Basis::Goods, false},
        {P::PurchaseDetail, QStringLiteral("货品采购明细表"), QStringLiteral("frmReportCGHPMX"), &purchases(),
         Basis::Goods, true},
        {P::CustomerSummary, QStringLiteral("客户销售汇总表"), QStringLiteral("frmReportKHHZ"), &sales(), Basis::Party,
         false},
        {P::CustomerDetail, QStringLiteral("客户销售明细表"), QStringLiteral("frmReportKHMX"), &sales(), Basis::Party,
         true},
        {P::SalesSummary, QStringLiteral("货品销售汇总表"), QStringLiteral("frmReportXSHPHZ"), &sales(), Basis::Goods,
         false, std::pair{QStringLiteral("sale"), QStringLiteral("th")}, HJ, true},
        {P::SalesDetail, QStringLiteral("货品销售明细表"), QStringLiteral("frmReportXSHPMX"), &sales(), Basis::Goods,
         true},
        {P::DepartSummary, QStringLiteral("部门生产汇总表"), QStringLiteral("frmReportDepartHZ"), &production(),
         Basis::Party, false},
        {P::DepartDetail, QStringLiteral("部门生产明细表"), QStringLiteral("frmReportDepartMX"), &production(),
         Basis::Party, true},
        {P::ProductSummary, QStringLiteral("产品入库汇总表"), QStringLiteral("frmReportSCHPHZ"), &production(),
         Basis::Goods, false, std::nullopt, HJ, true},
        {P::ProductDetail, QStringLiteral("产品入库明细表"), QStringLiteral("frmReportSCHPMX"), &production(),
         Basis::Goods, true},
        {P::IssueSummary, QStringLiteral("部门领料汇总表"), QStringLiteral("frmReportDepartLYHZ"), &requisition(),
         Basis::Party, false},
        {P::IssueDetail, QStringLiteral("部门领料明细表"), QStringLiteral("frmReportDepartLYMX"), &requisition(),
         Basis::Party, true},
        {P::GoodsIssueSummary, QStringLiteral("货品领用汇总表"), QStringLiteral("frmReportLYHPHZ"), &requisition(),
         Basis::Goods, false, std::nullopt, HJ, true},
        {P::GoodsIssueDetail, QStringLiteral("货品领用明细表"), QStringLiteral("frmReportLYHPMX"), &requisition(),
         Basis::Goods, true},
    };
    return table;
}

// Looks up by position, so report must be one of the sixteen values in the table.
const Row &row(PairReport report) { return rows()[int(report)]; }

// The sum columns' prefixes of a summary: plus side first.
std::pair<QString, QString> prefixes(const Row &r)
{
    // Only the sales-by-goods summary overrides the prefixes, with sale and th. Every other row
    // uses its family's own prefixes; e.g. sales gives (out, in), the plus side first.
    return r.prefixes.value_or(std::pair{r.family->plus.prefix, r.family->minus.prefix});
}

QString sumColumns(const QString &prefix, int sign, const QString &table)
{
    // Each side sums only its own sign's lines. NULL for the others leaves a side's sum empty, not
    // 0, when a key has no line of that side. E.g. out, 11 and "a." give sum(IF(a.sign=11,
    // a.quantity, NULL)) AS out_quantity.
    return QStringLiteral("sum(IF(%3sign=%2, %3quantity, NULL)) AS %1_quantity,"
                          "sum(IF(%3sign=%2, %3amount, NULL)) AS %1_amount")
        .arg(prefix)
        .arg(sign)
        .arg(table);
}

// A sales summary's gross profit: the sales summed per row key; the cost is
// the sales' cost less the returns', which the sides' sums hold already (a
// third sum of the same amounts would add half again to the time).
QString profitSums(const Row &r, const QString &table)
{
    // Only sales rows get this extra sum; the leading comma appends it to the side sums.
    return r.family->selling ? QLatin1Char(',') + grossprofit::salesSum(table) : QString();
}
QString profitFields(const Row &r, const QString &table)
{
    if (!r.family->selling)
        return {};
    // Cost comes from the two sides' amounts, each empty side taken as 0. E.g. for a party sales
    // summary, out_amount 60 and in_amount 12 give 48.
    const auto [plus, minus] = prefixes(r);
    return QStringLiteral(",%1%2,ifnull(%1%3_amount, 0)-ifnull(%1%4_amount, 0) AS %5")
        .arg(table, grossprofit::kSales, plus, minus, grossprofit::kCost);
}

// Both sides summed in one pass over the period's lines of either kind, per
// row key; a side without lines stays empty. The same rows and sums as
// joining one grouped sub-select per side to the distinct keys, in a fraction
// of the time over a long period.
QString summarySql(const Row &r, const ReportClauses &c)
{
    const auto [plus, minus] = prefixes(r);
    const int plusSign = r.family->plus.sign;
    const int minusSign = r.family->minus.sign;
    // The period, class and picked clauses follow the sign test in both branches.
    const QString filter = c.date + c.classes + c.picked;
    if (r.basis == Basis::Goods) {
        // Sums per goods_id inside, then joins tb_goods for its number, name, model, specs and
        // unit. The LEFT JOIN keeps goods that have no tb_goods row, and goods_id breaks ties in
        // the order.
        return QStringLiteral("SELECT t.goods_id,d.goods_no,d.goods_name,d.model,d.specs,d.unit,"
                              "t.%1_quantity,t.%1_amount,t.%2_quantity,t.%2_amount%8 FROM "
                              "(SELECT a.goods_id,%3,%4%9 FROM v_in_out_detail a WHERE a.sign IN (%5,%6)%7 "
                              "GROUP BY a.goods_id) t "
                              "LEFT JOIN tb_goods d ON (d.id=t.goods_id) ORDER BY d.goods_no,t.goods_id")
            .arg(plus, minus, sumColumns(plus, plusSign, QStringLiteral("a.")),
                 sumColumns(minus, minusSign, QStringLiteral("a.")))
            .arg(plusSign)
            .arg(minusSign)
            .arg(filter, profitFields(r, QStringLiteral("t.")), profitSums(r, QStringLiteral("a.")));
    }
    // Party rows group by the party's name column and compute the hj_ totals in SQL, which matches
    // these rows' default totals prefix.
    const QString name = r.family->party.name;
    return QStringLiteral("SELECT %1,in_quantity,in_amount,out_quantity,out_amount,"
                          "ifnull(%2_quantity, 0)-ifnull(%3_quantity, 0) AS hj_quantity,"
                          "ifnull(%2_amount, 0)-ifnull(%3_amount, 0) AS hj_amount%9 FROM "
                          "(SELECT %1,%4,%5%10 FROM v_in_out_detail WHERE sign IN (%6,%7)%8 GROUP BY %1) t "
                          "ORDER BY %1")
        .arg(name, plus, minus, sumColumns(plus, plusSign, {}), sumColumns(minus, minusSign, {}))
        .arg(plusSign)
        .arg(minusSign)
        .arg(filter, profitFields(r, {}), profitSums(r, {}));
}

// One part of the detail: the lines of one bill kind in the period, their
// business type from the line's inbound or outbound reason.
QString detailPart(const Row &r, int sign, const ReportClauses &c)
{
    const Party &p = r.family->party;
    // Inbound bills, with signs under 10, take their business type from in_reason; the others take
    // it from out_reason.
    const QString reason = sign < 10 ? QStringLiteral("in_reason") : QStringLiteral("out_reason");
    // A sales line's own selling amount and cost.
    const QString profit = r.family->selling
                               ? QStringLiteral("v_in_out_detail.sale_price,sale_amount AS %1,amount AS %2,")
                                     .arg(grossprofit::kSales, grossprofit::kCost)
                               : QString();
    // Both parts of the UNION get the same profit fields, either both or neither, so their columns
    // line up. The sign column is fetched so that the grid can tell the sides apart.
    return QStringLiteral("SELECT %1, v_in_out_detail.id,%2,bill_no,v_in_out_detail.create_date,%3 as reason,"
                          " tb_goods.goods_no,tb_goods.goods_name,tb_goods.model,tb_goods.specs,tb_goods.unit,quantity,"
                          "v_in_out_detail.price, amount,%5v_in_out_detail.memo,sign from v_in_out_detail "
                          " left JOIN tb_goods on (tb_goods.id=v_in_out_detail.goods_id)  where sign=%4 ")
               .arg(p.id, p.name, reason)
               .arg(sign)
               .arg(profit) +
           c.date + c.picked + c.classes;
}

QString detailSql(const Row &r, const ReportClauses &c)
{
    // ORDER BY applies to the whole union, so both sides' lines come in id order.
    return detailPart(r, r.family->plus.sign, c) + QStringLiteral(" UNION ") + detailPart(r, r.family->minus.sign, c) +
           QStringLiteral(" ORDER BY id");
}

ReportFilters filters(const Row &r)
{
    const Party &p = r.family->party;
    // Every screen filters by period.
    ReportFilters f{.period = true};
    if (r.basis == Basis::Goods) {
        f.first = listPicker<TfrmListGoods>(QStringLiteral("货品"), QStringLiteral("goods_name"));
        f.classes = ClassTree::Goods;
    } else {
        f.first = p.picker;
        // The department details carry a partner class box that selects nothing.
        f.classes = p.classes != ClassTree::None || !r.detail ? p.classes : ClassTree::Customer;
    }
    return f;
}

ReportStatement statement(const Row &r)
{
    const Party &p = r.family->party;
    if (r.detail) {
        // Details filter picked and class on goods_id or on the party's id. A department detail by
        // party gets no class column.
        const QString id = r.basis == Basis::Goods ? QStringLiteral("goods_id") : p.id;
        return {.dateColumn = QStringLiteral("v_in_out_detail.create_date"),
                .pickedColumn = id,
                .classColumn = p.classes == ClassTree::None && r.basis == Basis::Party ? QString() : id,
                .compose = [&r](const ReportClauses &c) { return detailSql(r, c); }};
    }
    // Goods summaries filter on the view alias a, which summarySql's inner select uses.
    if (r.basis == Basis::Goods)
        return {.dateColumn = QStringLiteral("a.create_date"),
                .pickedColumn = QStringLiteral("a.goods_id"),
                .classColumn = QStringLiteral("a.goods_id"),
                .compose = [&r](const ReportClauses &c) { return summarySql(r, c); }};
    // Party summaries filter on bare columns, like summarySql's inner select.
    return {.dateColumn = QStringLiteral("create_date"),
            .pickedColumn = p.id,
            .classColumn = p.classes == ClassTree::None ? QString() : p.id,
            .compose = [&r](const ReportClauses &c) { return summarySql(r, c); }};
}

GridColumn column(const QString &field, const QString &caption) { return {.field = field, .caption = caption}; }

// The amounts of the sales reports are the cost.
QString amountCaption(const Row &r) { return r.family->selling ? QStringLiteral("成本金额") : QStringLiteral("金额"); }

QList<GridColumn> detailColumns(const Row &r)
{
    const Party &p = r.family->party;
    const QList<GridColumn> bill = {column(QStringLiteral("bill_no"), QStringLiteral("单号")),
                                    column(QStringLiteral("create_date"), QStringLiteral("开单日期")),
                                    column(QStringLiteral("reason"), QStringLiteral("业务类型"))};
    QList<GridColumn> goods = goodsColumns();
    QList<GridColumn> columns;
    if (r.basis == Basis::Goods) {
        // Goods details move the unit column behind the party and bill columns.
        const GridColumn unit = goods.takeLast();
        columns << goods << column(p.name, p.caption) << bill << unit;
    } else {
        columns << column(p.name, p.caption) << bill << goods;
    }
    const bool selling = r.family->selling;
    // Sales details caption price and amount as cost, then add the selling price and the
    // gross-profit columns that detailPart's per-line gp_sales and gp_cost feed.
    columns << numberColumn(QStringLiteral("quantity"), QStringLiteral("数量"))
            << numberColumn(QStringLiteral("price"), selling ? QStringLiteral("成本单价") : QStringLiteral("单价"))
            << numberColumn(QStringLiteral("amount"), amountCaption(r));
    if (selling)
        columns << numberColumn(QStringLiteral("sale_price"), QStringLiteral("售价")) << grossprofit::columns();
    // sign is fetched but hidden; the red rule reads it.
    columns << column(QStringLiteral("memo"), QStringLiteral("备注"))
            << GridColumn{.field = QStringLiteral("sign"), .hidden = true};
    return columns;
}

QList<GridColumn> summaryColumns(const Row &r)
{
    const auto [plus, minus] = prefixes(r);
    QList<GridColumn> columns;
    if (r.basis == Basis::Goods)
        columns = goodsColumns(QStringLiteral("货品"));
    else
        columns << column(r.family->party.name, r.family->party.caption);
    // Three bands (plus side, minus side and totals), each with <prefix>_quantity and
    // <prefix>_amount, named as summarySql or total() produce them.
    const QList<std::pair<QString, QString>> bands = {
        {plus, r.family->plus.band}, {minus, r.family->minus.band}, {r.totals, QStringLiteral("合计")}};
    for (const auto &[prefix, band] : bands) {
        columns << numberColumn(prefix + QStringLiteral("_quantity"), QStringLiteral("数量"), band)
                << numberColumn(prefix + QStringLiteral("_amount"), amountCaption(r), band);
    }
    // Sales summaries add the four gross-profit columns under the 毛利 band.
    if (r.family->selling)
        columns << grossprofit::columns(QStringLiteral("毛利"));
    return columns;
}

// plus − minus of one measure, empty values as 0, rounded with formatFloat(kind) when asked.
CalculatedField total(const Row &r, const QString &measure, int kind)
{
    const auto [plus, minus] = prefixes(r);
    const bool rounded = r.roundedTotals;
    return {.name = r.totals + QLatin1Char('_') + measure,
            .inputs = {plus + QLatin1Char('_') + measure, minus + QLatin1Char('_') + measure},
            .value = [rounded, kind](std::span<const QVariant> v) -> QVariant {
                const double difference = v[0].toDouble() - v[1].toDouble();
                // The value goes through formatFloat only when roundedTotals is set; otherwise the
                // raw difference is kept.
                return rounded ? TfrmDM::instance().formatFloat(difference, kind) : difference;
            }};
}

} // namespace

// Lists the reports in table order.
QList<PairReport> pairReports()
{
    QList<PairReport> all;
    for (const Row &r : rows())
        all << r.report;
    return all;
}

PairReportFacts pairReportFacts(PairReport report)
{
    const Row &r = row(report);
    const auto [plus, minus] = prefixes(r);
    // key is what a row is keyed by: goods_id for goods screens, the party's name column for party
    // screens. Details have no totals prefix.
    PairReportFacts facts{.plus = r.family->plus,
                          .minus = r.family->minus,
                          .key = r.basis == Basis::Goods ? QStringLiteral("goods_id") : r.family->party.name,
                          .party = r.family->party.name,
                          .detail = r.detail,
                          .totals = r.detail ? QString() : r.totals};
    // The effective prefixes replace the family's own, so sales by goods reports sale and th.
    facts.plus.prefix = plus;
    facts.minus.prefix = minus;
    return facts;
}

ReportDefinition pairReportDefinition(PairReport report)
{
    const Row &r = row(report);
    ReportDefinition d{.caption = r.caption,
                       .formName = r.formName,
                       .filters = filters(r),
                       .statement = statement(r),
                       .bands = !r.detail};
    // Numbers show the company's decimals; their values stay as delivered.
    for (const char *measure : {"quantity", "amount"}) {
        // Quantities take kind 1 and amounts kind 3. A detail rounds its bare columns; a summary
        // rounds each side's columns and the totals' columns.
        const int kind = QLatin1String(measure) == QLatin1String("quantity") ? 1 : 3;
        if (r.detail) {
            d.rounded.insert(QString::fromLatin1(measure), kind);
            continue;
        }
        const auto [plus, minus] = prefixes(r);
        for (const QString &prefix : {plus, minus, r.totals})
            d.rounded.insert(prefix + QLatin1Char('_') + QString::fromLatin1(measure), kind);
    }
    // A summary's footer adds up each side and the totals; a detail mixes both sides' lines.
    if (!r.detail)
        d.sums = d.rounded;
    // Runs after sums was copied from rounded, so sale_price, inserted here, is rounded but never
    // summed. addTo adds the profit sums only for summaries.
    if (r.family->selling) {
        grossprofit::addTo(d, !r.detail);
        d.rounded.insert(QStringLiteral("sale_price"), 2);
    }
    if (r.detail) {
        d.rounded.insert(QStringLiteral("price"), 2);
        d.columns = detailColumns(r);
        // The column argument is ignored, so every column of a reverse-side line (e.g. sign 1, a
        // sales return) is red.
        const int reverse = r.family->minus.sign;
        d.red = [reverse](const Dataset &ds, int row, const QString &) {
            return ds.valueAt(row, QStringLiteral("sign")).toInt() == reverse;
        };
    } else {
        d.columns = summaryColumns(r);
        // Only goods summaries need client-side totals; party summaries get hj_ from SQL.
        if (r.basis == Basis::Goods)
            d.calculated << total(r, QStringLiteral("quantity"), 1) << total(r, QStringLiteral("amount"), 3);
    }
    return d;
}
