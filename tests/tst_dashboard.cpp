// The home dashboard: tiles, pies, week charts and the stock ranking over a
// small database of bills, refresh on demand, failures and the proportions.
#include "TestFixture.h"
#include "app/uDashboard.h"
#include "data/DbError.h"
#include "data/uFunction.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPieSeries>
#include <QPushButton>
#include <QtTest>

namespace {

// Drives the home dashboard THomeDashboard against the fixture database. Each test starts from a
// reset database holding two stores, writes goods and bills through goods() and bill(), calls
// initData, then reads tile texts, pie slices, week-chart points and the ranking bars. Line is one
// detail row of a bill: a goods id, a quantity and optional in and out reasons. bill() prices
// every detail at 2, so each expected amount below is twice the quantity. pieSlices and weekPoints
// turn a chart into strings, so a whole chart is checked by one QCOMPARE.
struct Line {
    int goods;
    double quantity;
    QString inReason = {};
    QString outReason = {};
};

// Slices of a pie chart as "label=value", sorted (the server sets no order).
QStringList pieSlices(QChartView *view)
{
    QStringList out;
    const auto series = view->chart()->series();
    if (series.isEmpty())
        return out;
    // The first series is taken to be a pie. Values print through QString::arg's default double
    // format, so a value of 3.0 reads "3".
    for (QPieSlice *s : static_cast<QPieSeries *>(series.first())->slices())
        out << QStringLiteral("%1=%2").arg(s->label()).arg(s->value());
    out.sort();
    return out;
}

// Points of a week chart as "month-day:quantity".
QStringList weekPoints(QChartView *view)
{
    QStringList out;
    const auto axes = view->chart()->axes(Qt::Horizontal);
    // Day labels come from the first horizontal category axis and quantities from series 0. The
    // i-th point is taken to sit under the i-th label.
    const QStringList days = static_cast<QBarCategoryAxis *>(axes.first())->categories();
    auto *quantity = static_cast<QLineSeries *>(view->chart()->series().at(0));
    for (int i = 0; i < days.size(); ++i)
        out << QStringLiteral("%1:%2").arg(days.at(i)).arg(quantity->at(i).y());
    return out;
}

} // namespace

class TestDashboard : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // high and low go into the SQL unquoted, so callers pass a number as text or the word NULL for
    // no limit. The goods number is 'G' followed by the id, e.g. 'G3'.
    void goods(int id, const QString &name, const QString &high, const QString &low)
    {
        fx->exec(QStringLiteral("insert into tb_goods (id, goods_no, goods_name, high_limit, low_limit) "
                                "values (%1, 'G%1', '%2', %3, %4)")
                     .arg(id)
                     .arg(name, high, low));
    }
    // One bill; every line is priced at 2.
    void bill(int sign, int inStore, int outStore, const QString &dateExpr, const QList<Line> &lines)
    {
        // The GUID ties the main row to its details, and bill_no is its first 16 characters.
        // dateExpr is spliced in as SQL, so callers pass expressions such as CURDATE() + INTERVAL
        // 1 SECOND. Callers pass 0 for the store side that a sign does not use.
        const QString guid = newGuidText();
        fx->exec(
            QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, guid, bill_no) "
                           "values (%1, %2, %3, %4, '%5', left('%5', 16))")
                .arg(dateExpr)
                .arg(sign)
                .arg(inStore)
                .arg(outStore)
                .arg(guid));
        // Detail values are bound. An empty reason binds as a null QVariant, so the column is NULL
        // rather than empty text. Amount is quantity times 2, e.g. 12 gives 24.
        for (const Line &l : lines)
            fx->db().exec(QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount, "
                                         "in_reason, out_reason) values (?, ?, ?, 2, ?, ?, ?)"),
                          DbConnection::Kind::Write,
                          {guid, l.goods, l.quantity, l.quantity * 2, l.inReason.isEmpty() ? QVariant() : l.inReason,
                           l.outReason.isEmpty() ? QVariant() : l.outReason});
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        fx->reset();
        fx->exec(QStringLiteral("insert into tb_store (id, store_no, store_name) values (1, '01', '总仓'), "
                                "(2, '02', '分仓')"));
    }

    // With no goods or bills, null totals show as empty text and the amount tile keeps only its
    // currency sign. Both limit counts read 0 and the ranking has no bars.
    void emptyStockShowsEmptyFigures()
    {
        THomeDashboard dash;
        dash.initData();
        QCOMPARE(dash.tileValue(QStringLiteral("TotalQuantity")), QString());
        QCOMPARE(dash.tileValue(QStringLiteral("TotalAmount")), QStringLiteral("￥"));
        QCOMPARE(dash.tileValue(QStringLiteral("UpLimit")), QStringLiteral("0"));
        QCOMPARE(dash.tileValue(QStringLiteral("LowLimit")), QStringLiteral("0"));
        QCOMPARE(dash.tileValue(QStringLiteral("TotalYK")), QString());
        QCOMPARE(dash.tileValue(QStringLiteral("TotalCK")), QString());
        auto *ranking = static_cast<QBarSeries *>(dash.cxGrid1->chart()->series().first());
        QCOMPARE(ranking->barSets().first()->count(), 0);
        QCOMPARE(pieSlices(dash.cxGrid5), QStringList());
    }

    void limitsTotalsAndRanking()
    {
        goods(1, QStringLiteral("甲"), QStringLiteral("10"), QStringLiteral("1"));      // at its upper limit
        goods(2, QStringLiteral("乙"), QStringLiteral("NULL"), QStringLiteral("NULL")); // no limits
        goods(3, QStringLiteral("丙"), QStringLiteral("10"), QStringLiteral("1"));      // above
        goods(4, QStringLiteral("丁"), QStringLiteral("10"), QStringLiteral("2"));      // below
        goods(5, QStringLiteral("戊"), QStringLiteral("2"), QStringLiteral("2"));       // exactly at both
        goods(6, QStringLiteral("己"), QStringLiteral("NULL"), QStringLiteral("NULL")); // moved to zero
        goods(7, QStringLiteral("庚"), QStringLiteral("NULL"), QStringLiteral("NULL")); // negative
        const QString longAgo = QStringLiteral("DATE_SUB(NOW(), INTERVAL 30 DAY)");
        // Sign 0 brings the goods into store 1 and sign 11 takes them out of it. Both bills are 30
        // days old, so today's tiles stay empty.
        bill(0, 1, 0, longAgo, {{1, 10}, {2, 3}, {3, 12}, {4, 1}, {5, 2}, {6, 5}});
        bill(11, 0, 1, longAgo, {{6, 5}, {7, 1}});

        THomeDashboard dash;
        dash.initData();
        // Stock per goods is 10, 3, 12, 1, 2, 5 - 5 = 0 and -1, which sums to 27; at price 2 that
        // is 54.
        QCOMPARE(dash.tileValue(QStringLiteral("TotalQuantity")), QStringLiteral("27"));
        QCOMPARE(dash.tileValue(QStringLiteral("TotalAmount")), QStringLiteral("￥54"));
        // Only 丙 (12 above 10) counts over its upper limit, and only 丁 (1 below 2) under its
        // lower. 甲 at 10 and 戊 at 2 sit on a limit and count in neither.
        QCOMPARE(dash.tileValue(QStringLiteral("UpLimit")), QStringLiteral("1"));
        QCOMPARE(dash.tileValue(QStringLiteral("LowLimit")), QStringLiteral("1"));
        QCOMPARE(dash.tileValue(QStringLiteral("TotalYK")), QString());

        const QStringList names =
            static_cast<QBarCategoryAxis *>(dash.cxGrid1->chart()->axes(Qt::Horizontal).first())->categories();
        // Names run by quantity, largest first: 12, 10, 3, 2, 1, -1. 己, with zero stock, has no
        // bar.
        QCOMPARE(names, QStringList({"丙", "甲", "乙", "戊", "丁", "庚"}));
        auto *ranking = static_cast<QBarSeries *>(dash.cxGrid1->chart()->series().first());
        QCOMPARE(ranking->barSets().at(0)->label(), QStringLiteral("数量"));
        QCOMPARE(ranking->barSets().at(0)->at(0), 12.0);
        QCOMPARE(ranking->barSets().at(1)->at(0), 24.0);
        QCOMPARE(ranking->barSets().at(0)->at(5), -1.0);
    }

    void todayLeavesTransfersOutOfTheTilesOnly()
    {
        goods(1, QStringLiteral("甲"), QStringLiteral("NULL"), QStringLiteral("NULL"));
        bill(0, 1, 0, QStringLiteral("DATE_SUB(NOW(), INTERVAL 30 DAY)"), {{1, 100}});
        // Stamps one to three seconds past midnight count as today in the tiles and pies. Sign 19
        // moves 3 from store 1 into store 2 and carries both reasons.
        bill(0, 1, 0, QStringLiteral("CURDATE() + INTERVAL 1 SECOND"), {{1, 5, QStringLiteral("采购入库")}});
        bill(11, 0, 1, QStringLiteral("CURDATE() + INTERVAL 2 SECOND"), {{1, 2, {}, QStringLiteral("销售出库")}});
        bill(19, 2, 1, QStringLiteral("CURDATE() + INTERVAL 3 SECOND"),
             {{1, 3, QStringLiteral("调拨入库"), QStringLiteral("调拨出库")}});
        bill(0, 1, 0, QStringLiteral("CURDATE()"), {{1, 100, QStringLiteral("采购入库")}}); // midnight: not today's
        bill(2, 1, 0, QStringLiteral("DATE_SUB(NOW(), INTERVAL 2 DAY)"), {{1, 7, QStringLiteral("生产入库")}});

        THomeDashboard dash;
        dash.initData();
        // The tiles take only the purchase and the sale, 5 in and 2 out. They leave out both the
        // transfer and the 100 stamped at midnight.
        QCOMPARE(dash.tileValue(QStringLiteral("TotalYK")), QStringLiteral("5"));
        QCOMPARE(dash.tileValue(QStringLiteral("TotalCK")), QStringLiteral("2"));
        // The pies keep the transfer under its reason on each side. Like the tiles, they leave out
        // the midnight bill, so purchases read 5 and not 105.
        QCOMPARE(pieSlices(dash.cxGrid5), QStringList({"调拨入库=3", "采购入库=5"}));
        QCOMPARE(pieSlices(dash.cxGrid4), QStringList({"调拨出库=3", "销售出库=2"}));

        const QString today = fx->scalar(QStringLiteral("select left(now(),10)")).toString();
        const QString twoDaysAgo =
            fx->scalar(QStringLiteral("select left(DATE_SUB(NOW(), INTERVAL 2 DAY),10)")).toString();
        // The in-chart sums by date and does include the midnight bill: today is 100 + 5 + 3 = 108
        // and two days ago is 7. The 30-day-old bill does not appear. mid(5) strips the year and
        // dash from a yyyy-MM-dd date.
        QCOMPARE(weekPoints(dash.cxGrid3), QStringList({twoDaysAgo.mid(5) + ":7", today.mid(5) + ":108"}));
        // One point for today: 2 sold plus 3 transferred out.
        QCOMPARE(weekPoints(dash.cxGrid2), QStringList({today.mid(5) + ":5"}));
        // The goods now lies in two warehouses: two bars, both named after it.
        const QStringList ranked =
            static_cast<QBarCategoryAxis *>(dash.cxGrid1->chart()->axes(Qt::Horizontal).first())->categories();
        QCOMPARE(ranked.size(), 2);
        QCOMPARE(ranked.at(0).left(1), QStringLiteral("甲"));
        QCOMPARE(ranked.at(1).left(1), QStringLiteral("甲"));
        // Store 1 holds 100 + 5 - 2 - 3 + 100 + 7 = 207 and store 2 holds 3, for a total of 210.
        QCOMPARE(dash.tileValue(QStringLiteral("TotalQuantity")), QStringLiteral("210"));
    }

    // Selling amount and gross profit (selling amount less cost) of today and
    // of the month, sales less returns, shown only to those who may read them.
    void salesAndGrossProfitForThoseWhoMayReadThem()
    {
        goods(1, QStringLiteral("甲"), QStringLiteral("NULL"), QStringLiteral("NULL"));
        // Signs below 10 bring the goods into store 1, and signs from 10 up take them out of it.
        // The update then sets sale_amount on the detail row with the highest id, which is the one
        // bill() just wrote.
        const auto sale = [this](int sign, const QString &when, double quantity, double saleAmount) {
            bill(sign, sign < 10 ? 1 : 0, sign < 10 ? 0 : 1, when, {{1, quantity}});
            fx->exec(
                QStringLiteral("update tb_in_out_detail set sale_amount=%1 order by id desc limit 1").arg(saleAmount));
        };
        const QString monthStart = QStringLiteral("DATE_FORMAT(CURDATE(), '%Y-%m-01')");
        sale(11, QStringLiteral("CURDATE() + INTERVAL 1 SECOND"), 2, 10);      // cost 4
        sale(1, QStringLiteral("CURDATE() + INTERVAL 2 SECOND"), 1, 5);        // cost 2 back
        sale(11, monthStart, 1, 7);                                            // cost 2, this month
        sale(11, monthStart + QStringLiteral(" - INTERVAL 1 SECOND"), 1, 100); // last month
        sale(0, QStringLiteral("CURDATE() + INTERVAL 3 SECOND"), 1, 50);       // no sale
        // On the first of the month, monthStart is today's midnight, so the 7 sale also counts for
        // today.
        const bool firstOfMonth = fx->scalar(QStringLiteral("select dayofmonth(curdate())")).toInt() == 1;

        THomeDashboard dash;
        dash.initData();
        // Today's sales are 10 - 5 = 5, with gross profit (10 - 4) - (5 - 2) = 3. On the first of
        // the month the month figures apply instead.
        QCOMPARE(dash.tileValue(QStringLiteral("SalesToday")),
                 firstOfMonth ? QStringLiteral("￥12 / ￥8") : QStringLiteral("￥5 / ￥3"));
        // Month sales are 10 - 5 + 7 = 12, with profit 3 + (7 - 2) = 8. Last month's 100 and the
        // sign-0 bill's 50 stay out.
        QCOMPARE(dash.tileValue(QStringLiteral("SalesMonth")), QStringLiteral("￥12 / ￥8"));
        const auto shown = [&dash](const char *tile) {
            return !dash.findChild<QWidget *>(QString::fromLatin1(tile))->isHidden();
        };
        QVERIFY(shown("SalesToday") && shown("SalesMonth"));

        // Role 2 loses its read right on that module, then the test logs in as 测试用户 and reloads.
        // Both sales tiles are hidden while the stock tiles stay visible.
        fx->exec(QStringLiteral("update tb_role_rights set can_read=0 where role_id=2 and module='销售毛利表'"));
        fx->loginAs(QStringLiteral("测试用户"));
        dash.initData();
        QVERIFY(!shown("SalesToday") && !shown("SalesMonth"));
        QVERIFY(shown("TotalQuantity"));
    }

    void figuresChangeOnlyOnRefresh()
    {
        goods(1, QStringLiteral("甲"), QStringLiteral("NULL"), QStringLiteral("NULL"));
        bill(0, 1, 0, QStringLiteral("DATE_SUB(NOW(), INTERVAL 30 DAY)"), {{1, 4}});
        THomeDashboard dash;
        dash.initData();
        QCOMPARE(dash.tileValue(QStringLiteral("TotalQuantity")), QStringLiteral("4"));

        // A 0.25 added after loading leaves the tile at 4 until the refresh button reloads it.
        bill(0, 1, 0, QStringLiteral("DATE_SUB(NOW(), INTERVAL 30 DAY)"), {{1, 0.25}});
        QCOMPARE(dash.tileValue(QStringLiteral("TotalQuantity")), QStringLiteral("4"));
        dash.btnRefresh->click();
        QCOMPARE(dash.tileValue(QStringLiteral("TotalQuantity")), QStringLiteral("4.25"));
        QCOMPARE(dash.tileValue(QStringLiteral("TotalAmount")), QStringLiteral("￥8.5"));
    }

    void failingStatementKeepsWhatWasShown()
    {
        goods(1, QStringLiteral("甲"), QStringLiteral("NULL"), QStringLiteral("NULL"));
        bill(0, 1, 0, QStringLiteral("DATE_SUB(NOW(), INTERVAL 30 DAY)"), {{1, 4}});
        THomeDashboard dash;
        dash.initData();
        // With sp_store_goods dropped through the admin connection, the next initData throws
        // DbError.
        fx->adminExec(QStringLiteral("drop procedure sp_store_goods"));
        bill(0, 1, 0, QStringLiteral("DATE_SUB(NOW(), INTERVAL 30 DAY)"), {{1, 1}});
        QVERIFY_THROWS_EXCEPTION(DbError, dash.initData());
        // The tile still reads 4, not the 5 now stored, and the ranking keeps its one bar, so a
        // failed load leaves the previous figures in place.
        QCOMPARE(dash.tileValue(QStringLiteral("TotalQuantity")), QStringLiteral("4"));
        QCOMPARE(static_cast<QBarSeries *>(dash.cxGrid1->chart()->series().first())->barSets().first()->count(), 1);
    }

    void valueText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // Null gives empty text. Doubles drop a trailing .0 and print in full without an exponent,
        // e.g. 12345678.5, and an integer count prints as it is.
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("whole decimal") << QVariant(150.0) << "150";
        QTest::newRow("fraction") << QVariant(12.5) << "12.5";
        QTest::newRow("negative") << QVariant(-0.25) << "-0.25";
        QTest::newRow("large") << QVariant(12345678.5) << "12345678.5";
        QTest::newRow("count") << QVariant(qlonglong(3)) << "3";
    }
    void valueText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(THomeDashboard::valueText(value), text);
    }

    void proportionsFollowTheSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768 work area") << QSize(1150, 560);
        QTest::newRow("1920x1080 work area") << QSize(1700, 880);
    }
    void proportionsFollowTheSize()
    {
        QFETCH(QSize, size);
        THomeDashboard dash;
        dash.resize(size);
        dash.show();
        // cxGrid5 and cxGrid2 each take a quarter of the width less 5, by integer division: 1150 /
        // 4 = 287 gives 282, and 1700 / 4 = 425 gives 420.
        QCOMPARE(dash.cxGrid5->width(), size.width() / 4 - 5);
        QCOMPARE(dash.cxGrid2->width(), size.width() / 4 - 5);
        // The grid row and the ranking each take half of what is left below the title and the tile
        // bar, and the ranking still ends inside the widget.
        const int h = (size.height() - dash.pTitle->height() - dash.dxTileControl1->height()) / 2;
        QCOMPARE(dash.pGrids->height(), h);
        QCOMPARE(dash.cxGrid1->height(), h);
        QVERIFY(dash.cxGrid1->geometry().bottom() < size.height());
    }
};

QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
