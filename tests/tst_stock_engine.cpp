// The stock routines on the server, checked against figures computed by hand
// for a small history that uses every bill kind and opening stock.
#include "StockHistory.h"
#include "TestFixture.h"
#include "data/DbError.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Classes 000001 > 000001001, 000002 and 000010 (whose number 10 must not be
// mistaken for a part of 000001...). Stores 1 主仓 and 2 分仓.
// Goods 1 (000001001), 2 (000002), 3 (000001), 4 (000002, never moved), 5 (000010).
const char *const kScenario[] = {
    "insert into tb_goods_class (id, class_no, class_name, parent_id) values "
    "(10,'000001','五金',1),(11,'000001001','螺丝',10),(12,'000002','办公',1),(13,'000010','杂项',1)",
    "insert into tb_goods (id, class_id, goods_no, goods_name) values "
    "(1,11,'G1','螺丝'),(2,12,'G2','纸'),(3,10,'G3','扳手'),(4,12,'G4','笔'),(5,13,'G5','绳')",
    "insert into tb_store (id, store_no, store_name) values (1,'01','主仓'),(2,'02','分仓')",
    "insert into tb_customer (id, customer_no, customer_name) values (1,'C1','O''Neil 商店')",
    "insert into tb_store_begin (store_id, goods_id, quantity, price, amount) values (1,1,10,10,100),(1,5,1,5,5)",
    "insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, customer_id, depart_id, emp_id, "
    "crater_id, bill_no, original_bill_no, memo, guid) values "
    "('2024-03-10 09:00',0,1,null,1,1,1,2,'CGYK1','ORIG1','三月进货','B1'),"
    "('2024-04-02 10:00',11,null,1,1,1,1,2,'XSCK1',null,'销售','B2'),"
    "('2024-04-05 11:00',19,2,1,null,null,null,2,'CKDB1',null,null,'B3'),"
    "('2024-04-08 12:00',20,2,null,null,null,null,2,'KCPD1',null,null,'B4'),"
    "('2024-04-09 13:00',1,2,null,1,1,1,2,'XSTK1',null,null,'B5'),"
    "('2024-04-10 08:00',2,1,null,null,1,1,2,'SCYK1',null,null,'B6'),"
    "('2024-04-11 08:00',3,1,null,null,1,1,2,'TLYK1',null,null,'B7'),"
    "('2024-04-12 08:00',10,null,1,1,1,1,2,'CGTK1',null,null,'B8'),"
    "('2024-04-13 08:00',12,null,1,null,1,1,2,'SCCK1',null,null,'B9'),"
    "('2024-04-14 08:00',13,null,1,null,1,1,2,'LLCK1',null,null,'B10'),"
    "('2024-04-15 08:00',4,2,null,1,1,1,2,'JHYK1',null,null,'B11'),"
    "('2024-04-16 08:00',14,null,2,1,1,1,2,'JHTK1',null,null,'B12'),"
    "('2024-04-17 08:00',15,null,1,1,1,1,2,'JHCK1',null,null,'B13'),"
    "('2024-04-18 08:00',5,1,null,1,1,1,2,'HHYK1',null,null,'B14'),"
    "('2024-05-03 08:00',0,1,null,1,1,1,2,'CGYK2',null,null,'B15')",
    "insert into tb_in_out_detail (guid, goods_id, quantity, price, amount, memo, in_reason, out_reason) values "
    "('B1',1,10,12,120,'第一批','采购入库',null),"
    "('B2',1,5,11,55,null,null,'销售出库'),"
    "('B3',1,4,11,44,null,'调拨入库','调拨出库'),"
    "('B4',1,-1,11,-11,null,'库存盘点',null),"
    "('B5',1,2,11,22,null,'销售退货',null),"
    "('B6',2,8,10,80,null,'生产入库',null),"
    "('B7',2,1,10,10,null,'退料入库',null),"
    "('B8',2,2,10,20,null,null,'采购退货'),"
    "('B9',2,1,10,10,null,null,'生产退库'),"
    "('B10',2,1,10,10,null,null,'领料出库'),"
    "('B11',3,6,5,30,null,'借货入库',null),"
    "('B12',3,2,5,10,null,null,'借入还出'),"
    "('B13',2,3,10,30,null,null,'借货出库'),"
    "('B14',2,1,10,10,null,'还货入库',null),"
    "('B15',1,1,12,12,null,'采购入库',null)",
};

// Reads the stock-on-hand result that sp_store_goods leaves in temp_store_goods as one "goods
// store quantity amount" string per row, ordered so the expected lists can be written in that
// order.
const QString kStoreGoods =
    QStringLiteral("select goods_id, store_id, quantity, amount from temp_store_goods order by goods_id, store_id");
// Reads the period summary from temp_store_hz2, where each row gives the start, in and out figures
// for one goods in one store; summary() checks the end columns against these separately.
const QString kSummary =
    QStringLiteral("select goods_id, store_id, start_quantity, start_amount, in_quantity, in_amount, "
                   "out_quantity, out_amount from temp_store_hz2 order by goods_id, store_id");
// Detail columns are read through detailRows; here quantity and amount are the running balance
// after each line, while in_quantity and out_quantity are the line's own movement.
const QString kDetail =
    detailRows(QStringLiteral("store_id, reason, bill_no, in_quantity, out_quantity, quantity, amount"));
// Both sp_get_borrow_in and sp_get_borrow_out write to tb_borrow_goods, so each read shows
// whichever of them ran last on that connection.
const QString kBorrow = QStringLiteral("select goods_id, store_id, quantity, amount from tb_borrow_goods order by id");

} // namespace

// Runs the stock routines against the scenario inserted once in initTestCase and compares their
// result tables with hand-worked figures. Each test makes its own routine call first, because a
// result table keeps whatever the previous call left in it.
class TestStockEngine : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // Runs the routine through the fixture's data manager and then reads on fx->db(); both use the
    // same connection, since clientsKeepTheirOwnResults shows each client sees only its own result
    // rows.
    QStringList after(const QString &call, const QString &read)
    {
        fx->dm().execSQL(call);
        return TestFixture::rows(fx->db(), read);
    }

private slots:
    void initTestCase()
    {
        // The fixture and scenario are built once for all tests, and no test writes to the bill
        // tables, so the hand-worked figures hold for every test in any order.
        fx = std::make_unique<TestFixture>();
        // The statements hold Chinese text, so they are decoded as UTF-8. They run in array order,
        // so classes, goods and stores exist before the rows that name their ids.
        for (const char *sql : kScenario)
            fx->exec(QString::fromUtf8(sql));
    }
    void cleanupTestCase() { fx.reset(); }

    void viewHasOneRowPerLineOfEveryKind()
    {
        // Equal counts mean the view's joins neither drop nor repeat a detail line: 15 lines from
        // 15 bills.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from v_in_out_detail")).toInt(),
                 fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail")).toInt());
        // CGYK1 is a purchase whose customer name holds an apostrophe, inserted with a doubled
        // quote. CKDB1 is a transfer with no customer or department, so those columns show "-",
        // the form null takes in these row strings. The department name comes from the fixture,
        // not the scenario.
        QCOMPARE(TestFixture::rows(
                     fx->db(), QStringLiteral("select goods_id, quantity, price, amount, memo, in_reason, out_reason, "
                                              "bill_no, create_date, sign, in_store_id, out_store_id, customer_id, "
                                              "customer_name, depart_id, depart_name from v_in_out_detail "
                                              "where bill_no in ('CGYK1', 'CKDB1') order by id")),
                 QStringList(
                     {QStringLiteral("1 10 12 120 第一批 采购入库 - CGYK1 2024-03-10T09:00:00.000 0 1 - 1 "
                                     "O'Neil 商店 1 管理部"),
                      QStringLiteral("1 4 11 44 - 调拨入库 调拨出库 CKDB1 2024-04-05T11:00:00.000 19 2 1 - - - -")}));
    }

    void stockOnHand_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("expected");
        // Hand totals for goods 1 in store 1 are opening 10 (100), then +10 (120), −5 (55), −4
        // transferred (44) and +1 (12), giving 12 and 133. Goods 4 has no opening and no bill, so
        // it has no row.
        const QStringList all{"1 1 12 133", "1 2 5 55", "2 1 3 30", "3 2 4 20", "5 1 1 5"};
        QTest::newRow("everything") << "call sp_store_goods(0,0,0)" << all;
        // Class 000001 takes its own goods 3 and goods 1 from subclass 000001001, but not goods 5
        // in class 000010. Class codes are written unquoted in the call.
        QTest::newRow("class 000001 and below")
            << "call sp_store_goods(0,000001,0)" << QStringList{"1 1 12 133", "1 2 5 55", "3 2 4 20"};
        QTest::newRow("class 000001001") << "call sp_store_goods(0,000001001,0)"
                                         << QStringList{"1 1 12 133", "1 2 5 55"};
        QTest::newRow("class 000010") << "call sp_store_goods(0,000010,0)" << QStringList{"5 1 1 5"};
        QTest::newRow("class 000002") << "call sp_store_goods(0,000002,0)" << QStringList{"2 1 3 30"};
        QTest::newRow("root class 000") << "call sp_store_goods(0,000,0)" << all;
        QTest::newRow("one store") << "call sp_store_goods(1,0,0)" << QStringList{"1 1 12 133", "2 1 3 30", "5 1 1 5"};
        // The third argument picks one goods. For goods 1 in store 2 that is the transfer in of 4
        // (44), the count of −1 (−11) and the return of +2 (22), giving 5 and 55.
        QTest::newRow("bill line check") << "call sp_store_goods(2,0,1)" << QStringList{"1 2 5 55"};
        QTest::newRow("never moved") << "call sp_store_goods(2,0,4)" << QStringList{};
        // Goods 1 is not in class 000002, so the two filters together leave no row.
        QTest::newRow("goods outside the class") << "call sp_store_goods(1,000002,1)" << QStringList{};
    }
    void stockOnHand()
    {
        QFETCH(QString, call);
        QFETCH(QStringList, expected);
        // Filling temp_store_goods with every row first means an empty expected list proves the
        // tested call cleared the table rather than adding to it.
        fx->dm().execSQL(QStringLiteral("call sp_store_goods(0,0,0)"));
        QCOMPARE(after(call, kStoreGoods), expected);
    }

    void goodsStore_data()
    {
        QTest::addColumn<int>("store");
        QTest::addColumn<int>("goods");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("amount");
        QTest::newRow("in, out, transfer out") << 1 << 1 << 12.0 << 133.0;
        QTest::newRow("transfer in, count, return") << 2 << 1 << 5.0 << 55.0;
        // Store 0 means all stores: 12 + 5 = 17 and 133 + 55 = 188.
        QTest::newRow("all stores") << 0 << 1 << 17.0 << 188.0;
        // For goods 2 in store 1, 8 + 1 + 1 come in and 2 + 1 + 1 + 3 go out, each at price 10,
        // leaving 3 and 30.
        QTest::newRow("every other kind") << 1 << 2 << 3.0 << 30.0;
        // Goods 3 was borrowed in as 6 (30) and 2 (10) went back out, leaving 4 and 20.
        QTest::newRow("borrowed in") << 2 << 3 << 4.0 << 20.0;
        QTest::newRow("opening only") << 1 << 5 << 1.0 << 5.0;
        QTest::newRow("never moved") << 1 << 4 << 0.0 << 0.0;
    }
    void goodsStore()
    {
        QFETCH(int, store);
        QFETCH(int, goods);
        QFETCH(double, quantity);
        QFETCH(double, amount);
        // Both outputs start at −1, so a call that left them unwritten would fail. The "never
        // moved" row proves zero is written for goods without stock.
        double q = -1;
        double a = -1;
        fx->dm().getGoodsStore(store, goods, q, a);
        QCOMPARE(q, quantity);
        QCOMPARE(a, amount);
    }

    void summary_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("expected");
        // March takes goods 1's opening of 10 (100) as its start and CGYK1 as in. Goods 5 appears
        // with only its opening, so the summary lists held stock even without movement.
        QTest::newRow("march") << "call sp_store_hz('2024-03-01','2024-04-01',0,0,0)"
                               << QStringList{"1 1 10 100 10 120 0 0", "5 1 1 5 0 0 0 0"};
        // The April start for goods 1 in store 1 is the opening plus March, 20 (220). Out is the
        // sale of 5 plus the transfer of 4, worth 99. In store 2 the stock count of −1 lands in
        // out as 1 and 11, not as a negative in.
        QTest::newRow("april") << "call sp_store_hz('2024-04-01','2024-05-01',0,0,0)"
                               << QStringList{"1 1 20 220 0 0 9 99", "1 2 0 0 6 66 1 11", "2 1 0 0 10 100 7 70",
                                              "3 2 0 0 6 30 2 10", "5 1 1 5 0 0 0 0"};
        QTest::newRow("april, class 000001, store 2") << "call sp_store_hz('2024-04-01','2024-05-01',2,000001,0)"
                                                      << QStringList{"1 2 0 0 6 66 1 11", "3 2 0 0 6 30 2 10"};
        // In May only CGYK2 moves; each start is the April end for that store, 11 (121) and 5
        // (55).
        QTest::newRow("may, one goods") << "call sp_store_hz('2024-05-01','2024-06-01',0,0,1)"
                                        << QStringList{"1 1 11 121 1 12 0 0", "1 2 5 55 0 0 0 0"};
        // Goods 2 had no opening stock and no bill in 2023, so it gives no row.
        QTest::newRow("before any bill") << "call sp_store_hz('2023-01-01','2023-02-01',0,0,2)" << QStringList{};
    }
    void summary()
    {
        QFETCH(QString, call);
        QFETCH(QStringList, expected);
        // A full-year call fills the table first, so the tested call must replace those rows.
        fx->dm().execSQL(QStringLiteral("call sp_store_hz('2024-01-01','2025-01-01',0,0,0)"));
        QCOMPARE(after(call, kSummary), expected);
        // Every row must balance, with end equal to start plus in minus out, for quantity and for
        // amount.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from temp_store_hz2 where end_quantity <> start_quantity + "
                                           "in_quantity - out_quantity or end_amount <> start_amount + in_amount - "
                                           "out_amount"))
                     .toInt(),
                 0);
    }

    void detailRunsBalanceFromPeriodStart()
    {
        // Balances run per store from the period's opening row. Store 1 goes 20, then 15 after the
        // sale of 5, then 11 after transferring 4. Store 2 goes 0, 4, then 3 after the count of
        // −1, then 5 after the return. The transfer CKDB1 gives one line in each store.
        QCOMPARE(after(QStringLiteral("call sp_store_mx('2024-04-01','2024-05-01',0,0,1,0)"), kDetail),
                 QStringList({"1 期初结存 - 0 0 20 220", "1 销售出库 XSCK1 0 5 15 165", "1 调拨出库 CKDB1 0 4 11 121",
                              "2 期初结存 - 0 0 0 0", "2 调拨入库 CKDB1 4 0 4 44", "2 库存盘点 KCPD1 0 1 3 33",
                              "2 销售退货 XSTK1 2 0 5 55"}));
        // The XSCK1 line joins the store, customer, department, employee and creator names. The
        // null original bill number and line memo show as "-", and the sale's 55 counts as out
        // amount.
        QCOMPARE(TestFixture::rows(fx->db(),
                                   detailRows(QStringLiteral("store_name, create_date, original_bill_no, customer, "
                                                             "depart, emp_name, creator, memo, detail_memo, sign, "
                                                             "in_amount, out_amount"),
                                              QStringLiteral("bill_no = 'XSCK1'"))),
                 QStringList{QStringLiteral(
                     "主仓 2024-04-02T10:00:00.000 - O'Neil 商店 管理部 管理员 测试用户 销售 - 11 0 55")});
        // A class filter over the same month, and a later call replaces the rows.
        QCOMPARE(after(QStringLiteral("call sp_store_mx('2024-03-01','2024-04-01',0,000001,0,0)"), kDetail),
                 QStringList({"1 期初结存 - 0 0 10 100", "1 采购入库 CGYK1 10 0 20 220"}));
    }

    // Goods and warehouses that hold stock but did not move in the period give
    // no rows unless asked for ("显示无发生货品"): goods 5 in 主仓 holds its
    // opening stock all April; goods 4 never held any.
    void detailListsIdleGoodsOnRequest_data()
    {
        QTest::addColumn<int>("idle");
        QTest::addColumn<QStringList>("openings");
        // Goods that moved get an opening row even from zero, as goods 2 and 3 do. Goods 5 appears
        // only when idle goods are asked for.
        QTest::newRow("moved only") << 0 << QStringList{"1 1 20 220", "1 2 0 0", "2 1 0 0", "3 2 0 0"};
        QTest::newRow("idle too") << 1 << QStringList{"1 1 20 220", "1 2 0 0", "2 1 0 0", "3 2 0 0", "5 1 1 5"};
    }
    void detailListsIdleGoodsOnRequest()
    {
        QFETCH(int, idle);
        QFETCH(QStringList, openings);
        QCOMPARE(after(QStringLiteral("call sp_store_mx('2024-04-01','2024-05-01',0,0,0,%1)").arg(idle),
                       detailRows(QStringLiteral("goods_id, store_id, quantity, amount"),
                                  QStringLiteral("reason = '期初结存'"))),
                 openings);
        // There are fourteen April lines with or without idle goods: one each for B2 and B4 to
        // B14, and two for the transfer B3, one per store. Opening rows are not counted here.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_store_mx where line_id is not null")).toInt(), 14);
    }

    void borrowing()
    {
        // Goods 3 was borrowed in as 6 by JHYK1 and 2 went back by JHTK1, leaving 4 and 20 in
        // store 2.
        QCOMPARE(after(QStringLiteral("call sp_get_borrow_in(0,0,0)"), kBorrow), QStringList{"3 2 4 20"});
        // Goods 2 was lent out as 3 by JHCK1 and 1 came back by HHYK1, leaving 2 and 20 in store
        // 1.
        QCOMPARE(after(QStringLiteral("call sp_get_borrow_out(0,0,0)"), kBorrow), QStringList{"2 1 2 20"});
        // Store 2 lent nothing out, so filtering on it leaves no row.
        QCOMPARE(after(QStringLiteral("call sp_get_borrow_out(2,0,0)"), kBorrow), QStringList{});
        // Filtering on class 000001 and goods 3 keeps the borrowed-in row, since goods 3 sits in
        // that class.
        QCOMPARE(after(QStringLiteral("call sp_get_borrow_in(0,000001,3)"), kBorrow), QStringList{"3 2 4 20"});
    }

    // Two clients calling the routines of the shared result tables at once
    // each read their own result; the shared tables themselves stay untouched.
    void clientsKeepTheirOwnResults()
    {
        DbConnection other(QStringLiteral("second client"));
        other.configure(TestFixture::settings());
        other.open();
        // The first client's calls run before the second client's. If the results sat in one
        // shared table, the second client's goods 2 rows would replace the first client's goods 1
        // rows.
        fx->dm().execSQL(QStringLiteral("call sp_store_mx('2024-04-01','2024-05-01',0,0,1,0)"));
        fx->dm().execSQL(QStringLiteral("call sp_get_borrow_in(0,0,0)"));
        other.exec(QStringLiteral("call sp_store_mx('2024-04-01','2024-05-01',0,0,2,0)"));
        other.exec(QStringLiteral("call sp_get_borrow_out(0,0,0)"));

        QCOMPARE(TestFixture::rows(fx->db(), QStringLiteral("select distinct goods_id from tb_store_mx")),
                 QStringList{"1"});
        QCOMPARE(TestFixture::rows(fx->db(), kBorrow), QStringList{"3 2 4 20"});
        QCOMPARE(TestFixture::rows(other, QStringLiteral("select distinct goods_id from tb_store_mx")),
                 QStringList{"2"});
        QCOMPARE(TestFixture::rows(other, kBorrow), QStringList{"2 1 2 20"});

        // A fresh connection counts zero rows, showing that neither client's results reached the
        // tables a new session sees.
        DbConnection third(QStringLiteral("third client"));
        third.configure(TestFixture::settings());
        third.open();
        QCOMPARE(TestFixture::rows(third, QStringLiteral("select count(*) from tb_store_mx")), QStringList{"0"});
        QCOMPARE(TestFixture::rows(third, QStringLiteral("select count(*) from tb_borrow_goods")), QStringList{"0"});
    }

    void periodNeedsBothDates()
    {
        // A null start or end date makes the routine fail, and execSQL raises that failure as
        // DbError.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 fx->dm().execSQL(QStringLiteral("call sp_store_hz(null,'2024-05-01',0,0,0)")));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 fx->dm().execSQL(QStringLiteral("call sp_store_mx('2024-04-01',null,0,0,0,0)")));
    }
};

QTEST_MAIN(TestStockEngine)
#include "tst_stock_engine.moc"
