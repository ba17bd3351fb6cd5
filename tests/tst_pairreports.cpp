// The purchase, sales, production and requisition reports, all sixteen from
// one scenario whose figures are worked out by hand: every family has the
// same bills, once with its movement and once with its reverse, so one table
// of expected rows serves each summary and detail.
#include "ReportFixture.h"
#include "TestFixture.h"
#include "frames/ButtonEdit.h"
#include "frames/ClassDropDown.h"
#include "masterdata/uListCustomer.h"
#include "masterdata/uListDepart.h"
#include "masterdata/uListGoods.h"
#include "reports/PairReports.h"

#include <QDateEdit>
#include <QFile>
#include <QTableView>
#include <QtTest>

// Lets PairReport serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(PairReport)

namespace {

const int kStore = 1;
// These ids match the goods rows init() inserts, and bills refer to goods by id.
const int kWrench = 1, kScrew = 2, kRope = 3; // goods G1 (五金), G2 (螺丝 below 五金), G3 (杂项)

// The numbers of a value as the tests write them: up to 12 significant digits, empty as "-".
QString number(const QVariant &v) { return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'g', 12); }

// True for summaries keyed by goods_id and for screens whose first filter picks goods. Those
// screens read goods columns and filter classes through tb_goods.
bool isGoodsReport(const PairReportFacts &f, const ReportDefinition &d)
{
    return f.key == QLatin1String("goods_id") || d.filters.first.caption == QStringLiteral("货品");
}

// A summary's rows: key, then the plus side, the minus side and the totals (quantity, amount).
QStringList summaryRows(const TfrmBaseReport &s, const PairReportFacts &f, bool totals = true)
{
    // Goods summaries are keyed by goods_id but shown by goods_no, the code the expected rows use.
    const bool goods = f.key == QLatin1String("goods_id");
    // Each side gives a quantity and an amount. The purchase summary, for example, reads
    // in_quantity, in_amount, out_quantity and out_amount.
    QStringList fields = {f.plus.prefix + QStringLiteral("_quantity"), f.plus.prefix + QStringLiteral("_amount"),
                          f.minus.prefix + QStringLiteral("_quantity"), f.minus.prefix + QStringLiteral("_amount")};
    // The filters test leaves the totals out and keeps only the quantities of both sides.
    if (totals)
        fields << f.totals + QStringLiteral("_quantity") << f.totals + QStringLiteral("_amount");
    QStringList out;
    for (int row = 0; row < s.FDQuery1.recordCount(); ++row) {
        QStringList cells{s.FDQuery1.valueAt(row, goods ? QStringLiteral("goods_no") : f.key).toString()};
        for (const QString &field : fields)
            cells << number(s.FDQuery1.valueAt(row, field));
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

// The column captions of a screen, each under its band when it has one; hidden ones in brackets.
QString captions(const ReportDefinition &d)
{
    QStringList out;
    for (const GridColumn &c : d.columns) {
        // Hidden columns are written by field name in brackets, for example "(sign)" in the
        // details.
        const QString caption = c.hidden ? QLatin1Char('(') + c.field + QLatin1Char(')') : c.caption;
        out << (c.band.isEmpty() ? caption : c.band + QLatin1Char('/') + caption);
    }
    return out.join(QLatin1Char(' '));
}

// The given statements of the summaries, assembled from their pieces with the
// filter text F: one grouped sub-select per side joined to the distinct keys.
QString givenSummary(PairReport report, const QString &F)
{
    using P = PairReport;
    const QString tab = QStringLiteral("\t");
    // p1 opens the outer select and the first side's sub-select, stopping at its sign condition. F
    // completes that WHERE and GROUP BY closes it. p5 does the same for the second side, and p9 is
    // the outer WHERE, which F completes as well, so every part gets the same filter.
    auto partner = [&](const QString &p1, const QString &p5, const QString &p9) {
        return p1 + F + " GROUP BY customer_name" + ") b on (b.customer_name = a.customer_name) " + p5 + F +
               " GROUP BY customer_name" + ") c on (c.customer_name = a.customer_name) " + p9 + F;
    };
    auto depart = [&](const QString &d1, const QString &d5, const QString &d9) {
        return d1 + F + " GROUP BY depart_name" + ") b on (b.depart_name = a.depart_name) " + d5 + F +
               " GROUP BY depart_name" + ") c on (c.depart_name = a.depart_name) " + d9 + F;
    };
    // Also joins tb_goods as d, which supplies goods_no, name, model, specs and unit for each
    // goods_id.
    auto goods = [&](const QString &g1, const QString &g4, const QString &g8) {
        return g1 + F + " GROUP BY goods_id) b on (b.goods_id=a.goods_id) " + g4 + F +
               " GROUP BY goods_id) c on (c.goods_id=a.goods_id) " + " left join tb_goods d on (d.id=a.goods_id) " +
               g8 + F;
    };
    // The plus side's columns come unqualified from sub-select b with sign plusSign, while the
    // minus side's come from c.
    auto goodsSelect = [](const QString &plus, const QString &minus, int plusSign) {
        return QStringLiteral("SELECT DISTINCT a.goods_id,d.goods_no,d.goods_name,d.model,d.specs,d.unit,%1_quantity,"
                              "%1_amount,c.%2_quantity,c.%2_amount from v_in_out_detail a  LEFT JOIN (SELECT goods_id,"
                              "sum(quantity) as %1_quantity,sum(amount) as %1_amount from v_in_out_detail a where "
                              "sign=%3 ")
            .arg(plus, minus)
            .arg(plusSign);
    };
    auto goodsMinus = [](const QString &minus, int sign) {
        return QStringLiteral(" LEFT JOIN (SELECT goods_id,sum(quantity) as %1_quantity,sum(amount) as %1_amount from "
                              "v_in_out_detail a where sign=%2 ")
            .arg(minus)
            .arg(sign);
    };
    switch (report) {
    // b sums sign 10 as out and c sums sign 0 as in, with the total hj = in - out.
    case P::SupplierSummary:
        return partner("SELECT DISTINCT a.customer_name,c.in_quantity,c.in_amount,b.out_quantity,b.out_amount,"
                       "ifnull(c.in_quantity, 0) - ifnull(b.out_quantity, 0) as hj_quantity,ifnull(c.in_amount,0) - "
                       "ifnull(b.out_amount, 0) as hj_amount FROM" +
                           tab +
                           "v_in_out_detail a left JOIN (SELECT customer_name, sum(quantity) as out_quantity,"
                           "sum(amount) as out_amount from v_in_out_detail where sign=10",
                       " LEFT JOIN (SELECT" + tab +
                           "customer_name,sum(quantity) AS in_quantity,sum(amount) AS in_amount FROM v_in_out_detail "
                           "WHERE sign = 0 ",
                       "where (a.sign=0 or a.sign=10) ");
    // b sums sign 11 as out and c sums sign 1 as in; here the total is out - in.
    case P::CustomerSummary:
        return partner("SELECT DISTINCT a.customer_name,c.in_quantity,c.in_amount,b.out_quantity,b.out_amount, "
                       "ifnull(b.out_quantity, 0)-ifnull(c.in_quantity, 0) as hj_quantity,ifnull(b.out_amount, 0)-"
                       "ifnull(c.in_amount,0) as hj_amount FROM" +
                           tab +
                           "v_in_out_detail a left JOIN (SELECT customer_name, sum(quantity) as out_quantity,"
                           "sum(amount) as out_amount from v_in_out_detail where sign=11",
                       " LEFT JOIN (SELECT" + tab +
                           "customer_name,sum(quantity) AS in_quantity,sum(amount) AS in_amount FROM v_in_out_detail "
                           "WHERE sign = 1 ",
                       "where (a.sign=1 or a.sign=11) ");
    // b sums sign 2 as in and c sums sign 12 as out, with hj = in - out.
    case P::DepartSummary:
        return depart("SELECT DISTINCT a.depart_name,b.in_quantity,b.in_amount,c.out_quantity,c.out_amount, "
                      "ifnull(b.in_quantity, 0)-ifnull(c.out_quantity, 0) as hj_quantity,ifnull(b.in_amount, 0)-"
                      "ifnull(c.out_amount,0) as hj_amount FROM" +
                          tab +
                          "v_in_out_detail a left JOIN (SELECT depart_name, sum(quantity) as in_quantity,sum(amount) "
                          "as in_amount from v_in_out_detail where sign=2",
                      " LEFT JOIN (SELECT" + tab +
                          "depart_name,sum(quantity) AS out_quantity,sum(amount) AS out_amount FROM v_in_out_detail "
                          "WHERE sign = 12 ",
                      "where (a.sign=2 or a.sign=12) ");
    // b sums sign 3 as in and c sums sign 13 as out, with hj = out - in.
    case P::IssueSummary:
        return depart("SELECT DISTINCT a.depart_name,b.in_quantity,b.in_amount,c.out_quantity,c.out_amount, "
                      "ifnull(c.out_quantity, 0)-ifnull(b.in_quantity, 0) as hj_quantity,ifnull(c.out_amount, 0)-"
                      "ifnull(b.in_amount,0) as hj_amount FROM" +
                          tab +
                          "v_in_out_detail a left JOIN (SELECT depart_name, sum(quantity) as in_quantity,sum(amount) "
                          "as in_amount from v_in_out_detail where sign=3",
                      " LEFT JOIN (SELECT" + tab +
                          "depart_name,sum(quantity) AS out_quantity,sum(amount) AS out_amount FROM v_in_out_detail "
                          "WHERE sign = 13 ",
                      "where (a.sign=3 or a.sign=13) ");
    case P::PurchaseSummary:
        // The goods statements compute no totals, so the comparison below reads no hj columns for
        // them.
        return goods(goodsSelect("in", "out", 0), goodsMinus("out", 10), " where (a.sign=0 or a.sign =10) ");
    case P::SalesSummary:
        return goods(goodsSelect("sale", "th", 11), goodsMinus("th", 1), " where (a.sign=1 or a.sign =11) ");
    case P::ProductSummary:
        return goods(goodsSelect("in", "out", 2), goodsMinus("out", 12), " where (a.sign=2 or a.sign =12) ");
    case P::GoodsIssueSummary:
        return goods(goodsSelect("in", "out", 3), goodsMinus("out", 13), " where (a.sign=3 or a.sign =13) ");
    // Details have no given statement; their empty text is never used because detail reports are
    // skipped.
    default:
        return {};
    }
}

} // namespace

class TestPairReports : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // April 1 to April 30, which keeps the bills at 03-31 23:59:59 and 05-01 00:00:00 outside the
    // period.
    static void april(TfrmBaseReport &s)
    {
        s.cxDateEdit1->setDate(QDate(2024, 4, 1));
        s.cxDateEdit2->setDate(QDate(2024, 4, 30));
    }
    static void addColumns()
    {
        QTest::addColumn<PairReport>("report");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QStringList>("expected");
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    // Every family: a partner or department 1 and 3 of the same name (11 and 13), 2 with
    // only reverse movements in April, 4 with bills just outside it.
    void init()
    {
        fx->reset();
        // 螺丝 (000001001) lies below 五金 (000001), so a 五金 class filter takes G1 and G2. G3 sits in
        // 杂项, code 000010, which is not under 000001.
        fx->exec(QStringLiteral("insert into tb_goods_class (id, class_no, class_name, parent_id) values "
                                "(10,'000001','五金',1),(11,'000001001','螺丝',10),(13,'000010','杂项',1)"));
        fx->exec(QStringLiteral("insert into tb_goods (id, class_id, goods_no, goods_name) values "
                                "(1,10,'G1','扳手'),(2,11,'G2','螺钉'),(3,13,'G3','绳')"));
        fx->exec(QStringLiteral("insert into tb_customer_class (id, class_no, class_name, parent_id) values "
                                "(20,'000001','批发',1),(21,'000001001','华东',20),(22,'000002','零售',1)"));
        // C1 and C3 share the name 甲商店, so summaries by name merge them. C2 lies in 华东, below 批发,
        // and C3 and C4 are in 零售.
        fx->exec(QStringLiteral("insert into tb_customer (id, class_id, customer_no, customer_name) values "
                                "(1,20,'C1','甲商店'),(2,21,'C2','乙商店'),(3,22,'C3','甲商店'),(4,22,'C4','丙商店')"));
        // Departments 11 and 13 share a name, just as customers 1 and 3 do.
        fx->exec(QStringLiteral("insert into tb_depart (id, depart_no, depart_name) values "
                                "(11,'11','一车间'),(12,'12','二车间'),(13,'13','一车间'),(14,'14','三车间')"));
        fx->exec(QStringLiteral("insert into tb_store (id, store_no, store_name) values (1,'01','主仓')"));
        // Pairs of plus sign and minus sign. For sales and issues the plus side is the outbound
        // kind.
        const QList<std::pair<int, int>> families = {{0, 10}, {11, 1}, {2, 12}, {13, 3}};
        for (const auto &[plus, minus] : families) {
            // The production and issue families pass departments, mapping party 1 to department
            // 11. The others pass partners.
            const bool departs = plus == 2 || plus == 13;
            auto bill = [&](int sign, const char *when, const QList<BillLine> &lines, int party) {
                // Signs below 10 move goods into the store, the others out of it.
                const bool in = sign < 10;
                addBill(*fx, sign, in ? kStore : 0, in ? 0 : kStore, QString::fromLatin1(when), lines,
                        departs ? 0 : party, departs ? 10 + party : 0);
            };
            const QString in = QStringLiteral("收"), out = QStringLiteral("发");
            // Party 1's plus side brings 10 wrenches worth 100 and 5.257 screws worth 55.556;
            // party 3 adds 4 ropes worth 40 below. Under their shared name this gives 19.257 worth
            // 195.556.
            bill(plus, "2024-04-01 00:00:00", {{kWrench, 10, 100, in, out}, {kScrew, 5.257, 55.556, in, out}}, 1);
            bill(minus, "2024-04-10 10:00:00", {{kWrench, 2, 20, in, out}}, 1);
            bill(plus, "2024-04-15 12:00:00", {{kRope, 4, 40, in, out}}, 3);
            // Party 2 has only this reverse line, so its plus side stays empty.
            bill(minus, "2024-04-30 23:59:59", {{kScrew, 1, 11.1, in, out}}, 2);
            // Party 4's two bills lie one second on either side of April.
            bill(plus, "2024-03-31 23:59:59", {{kWrench, 7, 70, in, out}}, 4);
            bill(minus, "2024-05-01 00:00:00", {{kWrench, 7, 70, in, out}}, 4);
        }
    }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    // Per partner name, department name or goods: each side's sums, an empty
    // side left empty but counted as 0 in the totals; the goods totals
    // rounded to the company's two decimals except on the purchase summary.
    void summaries_data()
    {
        addColumns();
        using P = PairReport;
        // 乙商店 has only the minus side: 1 worth 11.1. Its totals count the empty side as 0, giving
        // -1 and -11.1.
        const QStringList partners = {"乙商店 - - 1 11.1 -1 -11.1", "甲商店 19.257 195.556 2 20 17.257 175.556"};
        const QStringList departs = {"一车间 19.257 195.556 2 20 17.257 175.556", "二车间 - - 1 11.1 -1 -11.1"};
        // G2's total is 5.257 - 1 = 4.257 worth 55.556 - 11.1 = 44.456. The rounded list shows
        // these as 4.26 and 44.46.
        const QStringList goodsExact = {"G1 10 100 2 20 8 80", "G2 5.257 55.556 1 11.1 4.257 44.456",
                                        "G3 4 40 - - 4 40"};
        const QStringList goodsRounded = {"G1 10 100 2 20 8 80", "G2 5.257 55.556 1 11.1 4.26 44.46",
                                          "G3 4 40 - - 4 40"};
        // Goods columns sit under one band, followed by one band per side and one for the totals.
        const QString goodsBand = QStringLiteral("货品/货号 货品/品名 货品/型号 货品/规格 货品/单位 ");
        auto bands = [](const char *plus, const char *minus) {
            return QStringLiteral("%1/数量 %1/金额 %2/数量 %2/金额 合计/数量 合计/金额")
                .arg(QString::fromUtf8(plus), QString::fromUtf8(minus));
        };
        QTest::newRow("供应商采购汇总表") << P::SupplierSummary << "供应商 " + bands("入库", "出库") << partners;
        QTest::newRow("货品采购汇总表") << P::PurchaseSummary << goodsBand + bands("入库", "出库") << goodsExact;
        QTest::newRow("客户销售汇总表") << P::CustomerSummary << "客户 " + bands("销售", "退货") << partners;
        QTest::newRow("货品销售汇总表") << P::SalesSummary << goodsBand + bands("销售", "退货") << goodsRounded;
        QTest::newRow("部门生产汇总表") << P::DepartSummary << "部门 " + bands("入库", "出库") << departs;
        QTest::newRow("产品入库汇总表") << P::ProductSummary << goodsBand + bands("入库", "出库") << goodsRounded;
        QTest::newRow("部门领料汇总表") << P::IssueSummary << "部门 " + bands("领料", "退料") << departs;
        QTest::newRow("货品领用汇总表") << P::GoodsIssueSummary << goodsBand + bands("领料", "退料") << goodsRounded;
    }
    void summaries()
    {
        QFETCH(PairReport, report);
        QFETCH(QString, columns);
        QFETCH(QStringList, expected);
        TfrmBaseReport s(pairReportDefinition(report));
        s.show();
        // Checks the caption of each column and its band before any query runs.
        QCOMPARE(captions(s.definition()), columns);
        QVERIFY(s.definition().bands);
        april(s);
        s.cxButton1Click();
        QCOMPARE(summaryRows(s, pairReportFacts(report)), expected);
    }

    // One row per bill line of either kind in April, in line order; the
    // business type from the side the line moves; the reverse movements red.
    void details_data()
    {
        addColumns();
        using P = PairReport;
        // The five April lines in order: the first party's two plus lines, its reverse line, the
        // rope line under the same name, and the second party's reverse line. The quantity 5.257
        // appears as 5.26 in the expected rows. The last cell is the business type of the side the
        // line moves.
        auto lines = [](const char *party1, const char *party2, const char *plus, const char *minus) {
            const QString a = QString::fromUtf8(party1), b = QString::fromUtf8(party2), p = QString::fromUtf8(plus),
                          m = QString::fromUtf8(minus);
            return QStringList{a + " G1 10 " + p, a + " G2 5.26 " + p, a + " G1 2 " + m + " 红", a + " G3 4 " + p,
                               b + " G2 1 " + m + " 红"};
        };
        const QString bill = QStringLiteral("单号 开单日期 业务类型");
        const QString goods = QStringLiteral("货号 品名 型号 规格");
        const QString numbers = QStringLiteral("数量 单价 金额 备注 (sign)");
        auto byParty = [&](const char *party) {
            return QString::fromUtf8(party) + ' ' + bill + ' ' + goods + " 单位 " + numbers;
        };
        auto byGoods = [&](const char *party) {
            return goods + ' ' + QString::fromUtf8(party) + ' ' + bill + " 单位 " + numbers;
        };
        QTest::newRow("供应商采购明细表")
            << P::SupplierDetail << byParty("供应商") << lines("甲商店", "乙商店", "收", "发");
        QTest::newRow("货品采购明细表") << P::PurchaseDetail << byGoods("供应商")
                                        << lines("甲商店", "乙商店", "收", "发");
        QTest::newRow("客户销售明细表") << P::CustomerDetail << byParty("客户")
                                        << lines("甲商店", "乙商店", "发", "收");
        QTest::newRow("货品销售明细表") << P::SalesDetail << byGoods("客户") << lines("甲商店", "乙商店", "发", "收");
        QTest::newRow("部门生产明细表") << P::DepartDetail << byParty("部门") << lines("一车间", "二车间", "收", "发");
        QTest::newRow("产品入库明细表") << P::ProductDetail << byGoods("部门") << lines("一车间", "二车间", "收", "发");
        QTest::newRow("部门领料明细表") << P::IssueDetail << byParty("部门") << lines("一车间", "二车间", "发", "收");
        QTest::newRow("货品领用明细表") << P::GoodsIssueDetail << byGoods("部门")
                                        << lines("一车间", "二车间", "发", "收");
    }
    void details()
    {
        QFETCH(PairReport, report);
        QFETCH(QString, columns);
        QFETCH(QStringList, expected);
        TfrmBaseReport s(pairReportDefinition(report));
        s.show();
        QCOMPARE(captions(s.definition()), columns);
        QVERIFY(!s.definition().bands);
        april(s);
        s.cxButton1Click();
        const PairReportFacts f = pairReportFacts(report);
        // The party column, goods code, quantity and business type of each shown row.
        QStringList rows = shownRows(*s.cxGrid1, {f.party, "goods_no", "quantity", "reason"});
        QAbstractItemModel *model = s.cxGrid1->table()->model();
        for (int shown = 0; shown < rows.size(); ++shown) {
            // Compares the first and last cells' colour, so a red line must be red across the
            // whole row.
            const QVariant first = model->index(shown, 0).data(Qt::ForegroundRole);
            const QVariant last = model->index(shown, model->columnCount() - 1).data(Qt::ForegroundRole);
            QCOMPARE(first, last); // the whole row
            // Marks rows shown in pure red, which the expected rows give as 红.
            if (first.isValid() && first.value<QBrush>().color() == QColor(255, 0, 0))
                rows[shown] += QStringLiteral(" 红");
        }
        QCOMPARE(rows, expected);
    }

    // The picker of each screen restricts to the row picked, the class box to
    // the class chosen and those below it (the department details' class box
    // selects nothing), and an emptied box no longer restricts.
    void filters_data()
    {
        QTest::addColumn<PairReport>("report");
        // A summary row here is cut to key, plus quantity and minus quantity.
        QTest::addColumn<QString>("pick");       // the text the person picks in the first box's list
        QTest::addColumn<QStringList>("picked"); // rows with the picked item
        QTest::addColumn<QString>("className");  // empty: no class box
        QTest::addColumn<QStringList>("ofClass");
        QTest::addColumn<QStringList>("all");
        using P = PairReport;
        const QStringList partnerAll = {"乙商店 - 1", "甲商店 19.257 2"};
        const QStringList departAll = {"一车间 19.257 2", "二车间 - 1"};
        const QStringList goodsAll = {"G1 10 2", "G2 5.257 1", "G3 4 -"};
        const QStringList linesAll = {"G1", "G2", "G1", "G3", "G2"};
        const QStringList linesOfClass = {"G1", "G2", "G1", "G2"};
        // Picking 乙商店 (C2) leaves its row. The 批发 class includes C2 below it but not C3, so 甲商店
        // loses the 4 ropes: 19.257 - 4 = 15.257.
        for (auto [summary, detail, party] : {std::tuple{P::SupplierSummary, P::SupplierDetail, "乙商店"},
                                              std::tuple{P::CustomerSummary, P::CustomerDetail, "乙商店"}}) {
            QTest::newRow(qPrintable(pairReportDefinition(summary).caption))
                << summary << party << QStringList{"乙商店 - 1"} << "批发"
                << QStringList{"乙商店 - 1", "甲商店 15.257 2"} << partnerAll;
            QTest::newRow(qPrintable(pairReportDefinition(detail).caption))
                << detail << party << QStringList{"G2"} << "批发" << linesOfClass << linesAll;
        }
        for (auto [summary, detail] :
             {std::pair{P::DepartSummary, P::DepartDetail}, std::pair{P::IssueSummary, P::IssueDetail}}) {
            // Department summaries have no class box. Their details have one, but choosing 批发
            // keeps every line.
            QTest::newRow(qPrintable(pairReportDefinition(summary).caption))
                << summary << "二车间" << QStringList{"二车间 - 1"} << QString() << QStringList() << departAll;
            QTest::newRow(qPrintable(pairReportDefinition(detail).caption))
                << detail << "二车间" << QStringList{"G2"} << "批发" << linesAll << linesAll;
        }
        for (auto [summary, detail] :
             {std::pair{P::PurchaseSummary, P::PurchaseDetail}, std::pair{P::SalesSummary, P::SalesDetail},
              std::pair{P::ProductSummary, P::ProductDetail}, std::pair{P::GoodsIssueSummary, P::GoodsIssueDetail}}) {
            // Picking 绳 leaves G3 alone, and the 五金 class keeps G1 and G2 together with their
            // lines.
            QTest::newRow(qPrintable(pairReportDefinition(summary).caption))
                << summary << "绳" << QStringList{"G3 4 -"} << "五金" << QStringList{"G1 10 2", "G2 5.257 1"}
                << goodsAll;
            QTest::newRow(qPrintable(pairReportDefinition(detail).caption))
                << detail << "绳" << QStringList{"G3"} << "五金" << linesOfClass << linesAll;
        }
    }
    void filters()
    {
        QFETCH(PairReport, report);
        QFETCH(QString, pick);
        QFETCH(QStringList, picked);
        QFETCH(QString, className);
        QFETCH(QStringList, ofClass);
        QFETCH(QStringList, all);
        TfrmBaseReport s(pairReportDefinition(report));
        s.show();
        april(s);
        const PairReportFacts f = pairReportFacts(report);
        // Details are compared by goods code. Summaries are compared by key and each side's
        // quantity.
        auto shown = [&] {
            if (f.detail)
                return shownRows(*s.cxGrid1, {"goods_no"});
            QStringList rows;
            for (const QString &row : summaryRows(s, f, false)) {
                const QStringList cells = row.split(QLatin1Char(' '));
                rows << QStringList{cells[0], cells[1], cells[3]}.join(QLatin1Char(' '));
            }
            return rows;
        };

        // pickNext records the size of the picker it answered, which must be 800 by 600.
        QSize pickerSize;
        const QString caption = s.definition().filters.first.caption;
        // The first filter's caption decides which list opens, and with it the field the picked
        // text is located in.
        if (caption == QStringLiteral("货品"))
            pickNext<TfrmListGoods>(*fx, QStringLiteral("goods_name"), pick, &pickerSize);
        else if (caption == QStringLiteral("部门"))
            pickNext<TfrmListDepart>(*fx, QStringLiteral("depart_name"), pick, &pickerSize);
        else
            pickNext<TfrmListCustomer>(*fx, QStringLiteral("customer_name"), pick, &pickerSize);
        s.cxButtonEdit2PropertiesButtonClick();
        QCOMPARE(s.edStore->text(), pick);
        QCOMPARE(pickerSize, QSize(800, 600));
        s.cxButton1Click();
        QCOMPARE(shown(), picked);

        // Cleared before the class is chosen, so the class box is checked on its own.
        s.edStore->setText(QString());
        // A class box exists exactly where the row names a class.
        QCOMPARE(s.edGoodsClass != nullptr, !className.isEmpty());
        if (s.edGoodsClass) {
            chooseClass(s, className);
            s.cxButton1Click();
            QCOMPARE(shown(), ofClass);
            s.edGoodsClass->setText(QString());
        }
        // With both boxes emptied the full result comes back.
        s.cxButton1Click();
        QCOMPARE(shown(), all);
    }

    // The summaries replace the given statements, which join one grouped
    // sub-select per side to the distinct keys of the period's lines, by one
    // grouped pass: every row and value the same, for every filter.
    void summariesReturnTheRowsOfTheGivenStatements()
    {
        // A second month with its own figures, and a goods without a class.
        addBill(*fx, 0, kStore, 0, QStringLiteral("2024-05-02 08:00:00"), {{kWrench, 3, 33.3}, {kRope, 1, 1}}, 2);
        // May figures, so the wider periods differ from April, plus a sale to party 4. The next
        // line issues goods to department 14 with no partner.
        addBill(*fx, 11, 0, kStore, QStringLiteral("2024-05-03 08:00:00"), {{kScrew, 9, 0.9}}, 4);
        addBill(*fx, 12, 0, kStore, QStringLiteral("2024-05-04 08:00:00"), {{kRope, 2, 2}}, 0, 14);
        for (PairReport report : pairReports()) {
            const PairReportFacts f = pairReportFacts(report);
            // Only summaries have a given statement.
            if (f.detail)
                continue;
            const ReportDefinition d = pairReportDefinition(report);
            const ReportStatement &st = d.statement;
            const QString classTable = isGoodsReport(f, d) ? QStringLiteral("tb_goods") : QStringLiteral("tb_customer");
            // Three filters: April only, the whole of 2024, and April to May with a picked row and
            // a class. The picked id is department 12 for department summaries and 2 otherwise,
            // meaning C2 or G2. The class clause matches code 000001 and everything below it; it
            // is empty where the screen has no class column.
            const QList<ReportClauses> filters = {
                {QStringLiteral(" and %1 >= '2024-04-01' and %1 < '2024-05-01'").arg(st.dateColumn), {}, {}},
                {QStringLiteral(" and %1 >= '2024-01-01' and %1 < '2025-01-01'").arg(st.dateColumn), {}, {}},
                {QStringLiteral(" and %1 >= '2024-04-01' and %1 < '2024-06-01'").arg(st.dateColumn),
                 QStringLiteral(" and %1=%2")
                     .arg(st.pickedColumn)
                     .arg(f.party == QLatin1String("depart_name") && !isGoodsReport(f, d) ? 12 : 2),
                 st.classColumn.isEmpty() ? QString()
                                          : QStringLiteral(" and %1 in (select id from %2 where class_id in(SELECT id "
                                                           "from %2_class where class_no like '000001%'))")
                                                .arg(st.classColumn, classTable)},
            };
            // Both read with the same columns in the same order.
            QStringList columns = isGoodsReport(f, d)
                                      ? QStringList{"goods_id", "goods_no", "goods_name", "model", "specs", "unit"}
                                      : QStringList{f.key};
            for (const PairSide &side : {f.plus, f.minus})
                columns << side.prefix + QStringLiteral("_quantity") << side.prefix + QStringLiteral("_amount");
            // The given goods statements compute no totals, so the totals are read only for
            // partner and department summaries.
            if (!isGoodsReport(f, d))
                columns << QStringLiteral("hj_quantity") << QStringLiteral("hj_amount");
            auto read = [&](const QString &sql) {
                // Wrapping both statements in the same outer select fixes the column order, and
                // sorting takes row order out of the comparison.
                QStringList rows = fx->rows(QStringLiteral("SELECT %1 FROM (%2) q").arg(columns.join(','), sql));
                rows.sort();
                return rows;
            };
            for (const ReportClauses &c : filters) {
                const QStringList ours = read(st.compose(c));
                // A non-empty result keeps the comparison from passing on two empty lists.
                QVERIFY2(!ours.isEmpty(), qPrintable(d.caption));
                // The given pieces take the filter in date, class, picked order.
                QCOMPARE(ours, read(givenSummary(report, c.date + c.classes + c.picked)));
            }
        }
    }

    // A report opens empty, its columns fitted to their captions; its first
    // result fits them to what they show, later ones keep the widths set.
    void firstResultFitsTheColumns()
    {
        // A name much wider than its column's caption.
        fx->exec(QStringLiteral("update tb_customer set customer_name = '甲商店有限责任公司华东分公司' where id = 1"));
        TfrmBaseReport s(pairReportDefinition(PairReport::SupplierDetail));
        QFile::remove(s.layoutFile()); // left by the screens of the tests before
        s.resize(1600, 900);           // room for every column: a narrow view would make long texts give way
        s.show();
        QTableView *table = s.cxGrid1->table();
        const int column = s.cxGrid1->columnOf(QStringLiteral("customer_name"));
        // The width fitted to the caption alone, since no query has run yet.
        const int captionWidth = table->columnWidth(column);
        april(s);
        s.cxButton1Click();
        // The first result widens the column to the long name.
        QVERIFY2(table->columnWidth(column) > 2 * captionWidth,
                 qPrintable(QString::number(table->columnWidth(column))));
        // A width set by hand must survive the next search.
        table->setColumnWidth(column, 90);
        s.cxButton1Click();
        QCOMPARE(table->columnWidth(column), 90);
    }

    // Lines of bills without a partner or department are summed under an
    // empty name instead of showing a row without figures.
    void linesWithoutPartyAreSummed()
    {
        // These bills are given no partner or department.
        addBill(*fx, 0, kStore, 0, QStringLiteral("2024-04-05 08:00:00"), {{kWrench, 6, 60}});
        addBill(*fx, 2, kStore, 0, QStringLiteral("2024-04-05 08:00:00"), {{kWrench, 8, 80}});
        for (PairReport report : {PairReport::SupplierSummary, PairReport::DepartSummary}) {
            TfrmBaseReport s(pairReportDefinition(report));
            s.show();
            april(s);
            s.cxButton1Click();
            // The row for the empty name begins with a space. The supplier summary sums the sign 0
            // line (6 worth 60), and the department summary the sign 2 line (8 worth 80).
            QCOMPARE(summaryRows(s, pairReportFacts(report)).first(),
                     report == PairReport::SupplierSummary ? " 6 60 - - 6 60" : " 8 80 - - 8 80");
        }
    }
};

QTEST_MAIN(TestPairReports)
#include "tst_pairreports.moc"
