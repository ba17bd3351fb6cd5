// The balances kept by triggers (tb_stock_balance, tb_stock_month and the quarterly cards
// tb_stock_start) under every way a bill or opening stock is written, edited and deleted, and
// the stock routines that read them, checked against a full rebuild and against plain
// aggregates of the raw rows written here independently of the routines.
#include "StockHistory.h"
#include "TestFixture.h"
#include "data/DbConnection.h"
#include "data/DbError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Months whose start balances a movement summary computed before the history was
// edited: before every bill, within it, and after it; and the quarters whose cards
// that computed.
const QStringList kStartMonths = {"2023-12-01", "2024-03-01", "2024-09-01", "2025-02-01", "2025-06-01"};
// Each month in kStartMonths maps to the quarter start listed at the same index, for example
// 2023-12-01 gives 2023-10-01 and 2025-02-01 gives 2025-01-01. initTestCase compares the
// checkpoint rows with this whole list, so the order and count here must match what kCheckpoints
// returns after those five summaries.
const QStringList kQuarters = {"2023-10-01", "2024-01-01", "2024-07-01", "2025-01-01", "2025-04-01"};

} // namespace

// The stock history is written once in initTestCase and never restored. Qt Test runs the slots in
// declaration order, so each later test sees every edit that editsKeepBalances made. Tests that
// add rows of their own delete them again and end with a rebuild check, which keeps that shared
// state consistent for the next test.
class TestStockBalances : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // The routine leaves its result in a table that the read query then selects, so the call must
    // run first. The rows are read on the fixture's connection, because the query must see what
    // the call left.
    QStringList afterCall(const QString &call, const QString &read)
    {
        fx->dm().execSQL(call);
        return TestFixture::rows(fx->db(), read);
    }

    // The balances as the triggers left them must equal a rebuild from scratch.
    void verifyBalancesMatchRebuild()
    {
        // The trigger-kept figures are captured before the rebuild, which overwrites the same
        // tables; taken afterwards they would only compare the rebuild with itself.
        const QStringList balances = TestFixture::rows(fx->db(), kBalanceRows);
        const QStringList months = TestFixture::rows(fx->db(), kMonthRows);
        // The borrowing balances are checked beside the stock balances, because the rebuild
        // recomputes them as well.
        const QStringList borrowing = TestFixture::rows(fx->db(), kBorrowBalanceRows);
        // The cards are read only for the quarters a summary created in initTestCase; verifyCards
        // covers any other listed quarter against plain sums.
        QStringList cards;
        for (const QString &quarter : kQuarters)
            cards << TestFixture::rows(fx->db(), startBalanceRows(quarter));
        // The rebuild runs on the admin connection and recomputes every balance, month row and
        // card from the bill lines and opening stock.
        TestFixture::adminExec(QStringLiteral("call sp_rebuild_balances()"));
        QCOMPARE(balances, TestFixture::rows(fx->db(), kBalanceRows));
        QCOMPARE(months, TestFixture::rows(fx->db(), kMonthRows));
        QCOMPARE(borrowing, TestFixture::rows(fx->db(), kBorrowBalanceRows));
        QStringList rebuilt;
        for (const QString &quarter : kQuarters)
            rebuilt << TestFixture::rows(fx->db(), startBalanceRows(quarter));
        // Any difference between the cards the triggers kept and the rebuilt cards fails here,
        // before verifyCards checks the rebuilt set against raw sums.
        QCOMPARE(cards, rebuilt);
        // After the rebuild, this checks that the rebuilt cards themselves equal the plain
        // aggregates, not only the cards that were kept.
        verifyCards();
    }
    // Every listed card holds the plain sums of what came before its quarter;
    // cards exist for listed quarter starts only, and nothing else is among them.
    void verifyCards()
    {
        // The listed checkpoints are the months that have cards; the loops below rely on
        // kCheckpoints returning them in the same form as the kQuarters strings.
        const QStringList listed = TestFixture::rows(fx->db(), kCheckpoints);
        // Edits must never drop a card that a summary created, so each of the five quarters has to
        // stay listed whatever the history now holds.
        for (const QString &quarter : kQuarters)
            QVERIFY2(listed.contains(quarter), qPrintable(quarter));
        // Each listed card, including any added by later summaries, must equal the start balances
        // computed from the raw rows before that quarter.
        for (const QString &quarter : listed)
            QCOMPARE(TestFixture::rows(fx->db(), startBalanceRows(quarter)),
                     TestFixture::rows(fx->db(), expectedStartBalances(quarter)));
        // A card row is counted as a stray when it has a negative goods or store id, or when its
        // month has no checkpoint; the expected count of zero rules out both.
        QCOMPARE(TestFixture::rows(fx->db(),
                                   QStringLiteral("select count(*) from tb_stock_start k where "
                                                  "k.goods_id < 0 or k.store_id < 0 or not exists "
                                                  "(select 1 from tb_stock_checkpoint c where c.month = k.month)")),
                 QStringList{"0"});
        // The expression rebuilds the quarter start of each month: for 2024-08-01 the quarter is
        // 3, so 2024-01-01 plus 6 months gives 2024-07-01, which differs and would be counted.
        // Only months that are quarter starts give zero.
        QCOMPARE(TestFixture::rows(fx->db(), QStringLiteral("select count(*) from tb_stock_checkpoint "
                                                            "where month <> makedate(year(month), 1) + "
                                                            "interval (quarter(month) - 1) * 3 month")),
                 QStringList{"0"});
    }

private slots:
    // The fixture is created once for the whole class, and the history is loaded into it before
    // any test runs.
    void initTestCase()
    {
        fx = std::make_unique<TestFixture>();
        // The history statements go through fx->exec, which throws on a database error
        // (failedHandOverLeavesNothing relies on this), so a broken history stops the run here.
        for (const QString &sql : stockHistory(true))
            fx->exec(sql);
        // More than 30 month rows show that the history spreads over enough months for the
        // month-based paths of the summaries to be exercised.
        QVERIFY(fx->scalar(QStringLiteral("select count(*) from tb_stock_month")).toInt() > 30);
        // No checkpoint exists straight after loading, so every card checked later was created by
        // a summary call below or by a later test.
        QCOMPARE(TestFixture::rows(fx->db(), kCheckpoints), QStringList{});
        // Each summary runs with start and end on the same month start; as the check that follows
        // shows, this is enough to list the quarter card of that month.
        for (const QString &month : kStartMonths)
            fx->dm().execSQL(QStringLiteral("call sp_store_hz('%1','%1',0,0,0)").arg(month));
        // The five summaries must leave exactly the five quarters of kQuarters, in that order, and
        // no card for any other quarter.
        QCOMPARE(TestFixture::rows(fx->db(), kCheckpoints), kQuarters);
    }
    // Resetting the fixture closes its connection at the end of the class.
    void cleanupTestCase() { fx.reset(); }

    // Each step builds on the previous ones; after each, the balances equal a
    // rebuild and the stock on hand and open borrowing equal the plain aggregates.
    void editsKeepBalances_data()
    {
        // Each row is a list of statements applied on top of every earlier row, because the data
        // is never restored between rows.
        QTest::addColumn<QStringList>("statements");
        // The first row changes nothing and checks the history as the triggers built it.
        QTest::newRow("history as saved") << QStringList{};
        QTest::newRow("quantity and amount of a line changed")
            << QStringList{"update tb_in_out_detail set quantity = quantity + 7, amount = amount + 70 "
                           "where id in (3, 17, 40)"};
        QTest::newRow("goods of a line changed")
            << QStringList{"update tb_in_out_detail set goods_id = 6 where id = 5"};
        // Only memo columns change, so every figure must stay as it was; a trigger that reposts on
        // any update would still have to end up equal to the rebuild.
        QTest::newRow("memo only changed") << QStringList{"update tb_in_out_detail set memo = '备注' where id = 6",
                                                          "update tb_in_out_main set memo = '备注' where guid = 'H7'"};
        // The mapping 1 + store mod 3 turns store 1 into 2, 2 into 3 and 3 into 1. Headers without
        // a receiving store are left out, so no store is invented for them.
        QTest::newRow("receiving store of a header changed") << QStringList{
            "update tb_in_out_main set in_store_id = 1 + in_store_id mod 3 where in_store_id is not null "
            "and guid in ('H2', 'H9', 'H30')"};
        // The same rotation is applied to the issuing store of four headers, moving their issues
        // between the stores' balances.
        QTest::newRow("issuing store of a header changed") << QStringList{
            "update tb_in_out_main set out_store_id = 1 + out_store_id mod 3 where out_store_id is not null "
            "and guid in ('H4', 'H11', 'H31', 'H50')"};
        // H12 and H13 move one month later, and H60 moves to the last second of 2023, inside the
        // quarter of the 2023-10-01 card, which changes every later card.
        QTest::newRow("date moved across a month end")
            << QStringList{"update tb_in_out_main set create_date = date_add(create_date, interval 1 month) "
                           "where guid in ('H12', 'H13')",
                           "update tb_in_out_main set create_date = '2023-12-31 23:59:59' where guid = 'H60'"};
        // The kind and both store columns change in one update, so the triggers must undo the old
        // effect under the old stores and post the new one under the new stores.
        QTest::newRow("kind of a header changed") << QStringList{
            "update tb_in_out_main set sign = 11, out_store_id = 2, in_store_id = null where guid = 'H20'",
            "update tb_in_out_main set sign = 19, in_store_id = 3, out_store_id = 1 where guid = 'H21'"};
        // The last two updates each take the lowest-id header of a given kind; H22 is excluded
        // because the first statement has just given it that kind.
        QTest::newRow("kind of a header changed into, between and out of borrowing") << QStringList{
            "update tb_in_out_main set sign = 4, in_store_id = 2, out_store_id = null where guid = 'H22'",
            "update tb_in_out_main set sign = 15, out_store_id = 3, in_store_id = null where guid = 'H23'",
            "update tb_in_out_main set sign = 14, out_store_id = 1, in_store_id = null where sign = 4 "
            "and guid <> 'H22' order by id limit 1",
            "update tb_in_out_main set sign = 10, out_store_id = 2, in_store_id = null where sign = 5 "
            "order by id limit 1"};
        QTest::newRow("lines deleted") << QStringList{"delete from tb_in_out_detail where id in (8, 9, 33)"};
        // The lines go first, so the header is deleted while it has no lines left.
        QTest::newRow("bill deleted, lines first") << QStringList{"delete from tb_in_out_detail where guid='H15'",
                                                                  "delete from tb_in_out_main where guid='H15'"};
        // The header goes while its lines remain; the check in editsKeepBalances then expects
        // those lines to name no header.
        QTest::newRow("header deleted before its lines") << QStringList{"delete from tb_in_out_main where guid='H16'"};
        // L1's lines are written before any header with that guid exists; inserting the header
        // later must join them to it and post them in store 2.
        QTest::newRow("lines saved before their header")
            << QStringList{"insert into tb_in_out_detail (guid, goods_id, quantity, price, amount) values "
                           "('L1', 2, 4, 5, 20), ('L1', 3, 1, 2, 2)",
                           "insert into tb_in_out_main (create_date, sign, in_store_id, bill_no, guid) "
                           "values ('2024-09-14 10:00', 0, 2, 'L1', 'L1')"};
        QTest::newRow("line moved to another bill, another to a guid of no bill")
            << QStringList{"update tb_in_out_detail set guid = 'H3' where id = 7",
                           "update tb_in_out_detail set guid = 'NOBILL' where id = 10"};
        // U1 has no date, the row name calls X1 a kind without stock, and the line added to H40
        // has no amount; the expectations and the rebuild decide each figure.
        QTest::newRow("undated bill, kind without stock, line without amount") << QStringList{
            "insert into tb_in_out_main (sign, in_store_id, bill_no, guid) values (0, 3, 'U1', 'U1')",
            "insert into tb_in_out_detail (guid, goods_id, quantity, amount) values ('U1', 5, 2, 14)",
            "insert into tb_in_out_main (create_date, sign, in_store_id, bill_no, guid) "
            "values ('2024-10-01', 30, 1, 'X1', 'X1')",
            "insert into tb_in_out_detail (guid, goods_id, quantity, amount) values ('X1', 1, 99, 990)",
            "insert into tb_in_out_detail (guid, goods_id, quantity, amount) values ('H40', 1, 1, null)"};
        // The quantity and amount of one opening row change, then goods 3's opening row moves to
        // store 3.
        QTest::newRow("opening stock changed")
            << QStringList{"update tb_store_begin set quantity = 60, amount = 600 where goods_id = 1 and store_id = 1",
                           "update tb_store_begin set store_id = 3 where goods_id = 3"};
        // The rows are marked deleted first and then removed, so both the update and the delete of
        // opening stock go through the triggers.
        QTest::newRow("opening stock deleted as the screen does") << QStringList{
            "update tb_store_begin set del = 1 where goods_id in (2, 6)", "delete from tb_store_begin where del=1"};
        // A new opening row for goods 4 in store 2 is added: 12 at a price of 3, with an amount of
        // 36.
        QTest::newRow("opening stock added") << QStringList{"insert into tb_store_begin (store_id, goods_id, quantity, "
                                                            "price, amount) values (2, 4, 12, 3, 36)"};
        // Every line of goods 4 is deleted, leaving only its opening stock to count.
        QTest::newRow("every line of a goods deleted")
            << QStringList{"delete from tb_in_out_detail where goods_id = 4"};
        // Back-dated before every listed card, a transfer (two stores), a
        // count, one goods on several lines, a deleted goods and a line
        // without goods; then one of those bills edited line by line.
        QTest::newRow("bills whose lines are saved together")
            << QStringList{"insert into tb_in_out_main (create_date, sign, in_store_id, bill_no, guid) "
                           "values ('2023-09-20 09:00', 0, 2, 'S1', 'S1')"} +
                   stagedLineStatements("S1", {"('S1', 1, 4, 5, 20)", "('S1', 1, 6, 5, 30)", "('S1', 99, 2, 3, 6)",
                                               "('S1', null, 1, 1, 1)", "('S1', 3, 2, null, null)"}) +
                   QStringList{"insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, bill_no, "
                               "guid) values ('2024-08-30 16:00', 19, 3, 1, 'S2', 'S2')"} +
                   stagedLineStatements("S2", {"('S2', 1, 3, 10, 30)", "('S2', 2, 5, 5, 25)", "('S2', 1, 1, 10, 10)"}) +
                   QStringList{"insert into tb_in_out_main (create_date, sign, in_store_id, bill_no, guid) "
                               "values ('2024-12-31 23:00', 20, 1, 'S3', 'S3')"} +
                   stagedLineStatements("S3", {"('S3', 1, -2, 10, -20)", "('S3', 5, 3, 7, 21)"}) +
                   QStringList{
                       "update tb_in_out_detail set quantity = 9, amount = 90 where guid = 'S2' and goods_id = 2",
                       "delete from tb_in_out_detail where guid = 'S3' and quantity < 0"} +
                   QStringList{"insert into tb_in_out_main (create_date, sign, in_store_id, bill_no, guid) "
                               "values ('2024-02-10 11:00', 4, 2, 'S4', 'S4')"} +
                   stagedLineStatements("S4", {"('S4', 3, 5, 2, 10)", "('S4', 3, 1, 2, 2)", "('S4', 6, 4, 1, 4)"}) +
                   QStringList{"insert into tb_in_out_main (create_date, sign, out_store_id, bill_no, guid) "
                               "values ('2024-05-10 11:00', 15, 3, 'S5', 'S5')"} +
                   stagedLineStatements("S5", {"('S5', 1, 2, 9, 18)", "('S5', null, 1, 1, 1)"}) +
                   QStringList{
                       "update tb_in_out_detail set quantity = 2, amount = 4 where guid = 'S4' and goods_id = 6",
                       "delete from tb_in_out_detail where guid = 'S5' and goods_id is null"};
        // Only the statements after the first are run, so the hand-over for H5 runs with nothing
        // staged, as stagedLinesKeepEveryColumn does after staging by hand; no figure may change.
        QTest::newRow("nothing staged") << stagedLineStatements("H5", {}).mid(1);
    }
    // The statements of each row are applied, and then every balance and routine is checked
    // against independent sums.
    void editsKeepBalances()
    {
        QFETCH(QStringList, statements);
        // fx->exec throws on a database error, so any statement a trigger refuses fails the row.
        for (const QString &sql : statements)
            fx->exec(sql);
        // Every line names the header of its guid by id, however it was written
        // (a line whose header is gone names none).
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail d "
                                           "left join tb_in_out_main h on h.id = d.main_id where not (h.id <=> "
                                           "(select min(m.id) from tb_in_out_main m where m.guid = d.guid))"))
                     .toInt(),
                 0);
        // Every dated bill lies within an id block kept for its day: the bill
        // finder takes a period's id bounds from those blocks.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_main m where m.create_date is not null "
                                           "and not exists (select 1 from tb_bill_day b where b.day = "
                                           "date(m.create_date) and m.id between b.first_id and b.last_id)"))
                     .toInt(),
                 0);
        // The cards are checked against raw sums while they are still as the triggers left them,
        // before the rebuild overwrites them.
        verifyCards();
        // The balances, months, borrowing and cards kept by the triggers must equal a full
        // rebuild.
        verifyBalancesMatchRebuild();
        // Stock on hand for all stores, classes and goods from the routine must match the plain
        // aggregate of the raw rows.
        QCOMPARE(afterCall(QStringLiteral("call sp_store_goods(0,0,0)"), kStoreGoodsRows),
                 TestFixture::rows(fx->db(), expectedStock(0, QString(), 0)));
        // The borrowed-in list must not be empty, so that the comparison with the expectation is
        // not two empty lists agreeing.
        const QStringList borrowedIn = afterCall(QStringLiteral("call sp_get_borrow_in(0,0,0)"), kBorrowRows);
        QVERIFY(!borrowedIn.isEmpty());
        // expectedBorrow takes 1 for the routine that lists borrowing in and -1 for the one that
        // lists borrowing out.
        QCOMPARE(borrowedIn, TestFixture::rows(fx->db(), expectedBorrow(1)));
        QCOMPARE(afterCall(QStringLiteral("call sp_get_borrow_out(0,0,0)"), kBorrowRows),
                 TestFixture::rows(fx->db(), expectedBorrow(-1)));
    }

    // A bill rolled back takes its balance changes with it.
    void rolledBackBillLeavesNoTrace()
    {
        // The balance and month rows are captured before the guarded insert so they can be
        // compared after the rollback.
        const QStringList before = TestFixture::rows(fx->db(), kBalanceRows);
        const QStringList months = TestFixture::rows(fx->db(), kMonthRows);
        {
            // The guard leaves scope without a commit, and the comparisons after the block expect
            // both inserts to be undone.
            TransactionGuard tx(fx->db());
            fx->exec(QStringLiteral("insert into tb_in_out_main (create_date, sign, out_store_id, bill_no, guid) "
                                    "values ('2024-11-02', 11, 1, 'R1', 'R1')"));
            fx->exec(QStringLiteral(
                "insert into tb_in_out_detail (guid, goods_id, quantity, amount) values ('R1', 1, 3, 30)"));
            // Inside the transaction the balances must already differ, which proves the later
            // equality comes from the rollback and not from inserts that never posted.
            QVERIFY(TestFixture::rows(fx->db(), kBalanceRows) != before);
        }
        // After the rollback, the balance and month rows must match the captured ones exactly.
        QCOMPARE(TestFixture::rows(fx->db(), kBalanceRows), before);
        QCOMPARE(TestFixture::rows(fx->db(), kMonthRows), months);
        // The cards must still equal raw sums, since a card updated inside the transaction has to
        // be rolled back as well.
        verifyCards();
    }

    // Two clients saving bills of the same day at the same moment: the
    // second's note of the day's ids does not wait for the first to commit.
    void sameDayNotesDoNotQueue()
    {
        // Two separate admin connections stand for two clients, so one can hold a transaction open
        // while the other writes.
        QSqlDatabase first = TestFixture::adminConnection(QStringLiteral("tst_day_first"));
        QSqlDatabase second = TestFixture::adminConnection(QStringLiteral("tst_day_second"));
        // The note ids are block * 1024 + n, which gives 921601, 921602 and 921603 for the three
        // notes.
        const int block = 900;
        // The first note is committed outside any transaction, so the day already has its row
        // before the two overlapping notes; the comment on newBillsDoNotQueue says the first two
        // bills of a day do wait.
        QVERIFY(first.exec(QStringLiteral("call sp_bill_day_note('2031-03-04', %1)").arg(block * 1024 + 1))
                    .lastError()
                    .text()
                    .isEmpty());
        // The first client keeps its transaction, and its second note, open while the other client
        // writes.
        QVERIFY(first.transaction());
        QVERIFY(first.exec(QStringLiteral("call sp_bill_day_note('2031-03-04 10:00', %1)").arg(block * 1024 + 2))
                    .lastError()
                    .text()
                    .isEmpty());
        // A one-second lock wait turns any queueing into an error text instead of a hang.
        second.exec(QStringLiteral("set session innodb_lock_wait_timeout = 1"));
        // The error text of the second note is captured at once, and an empty text means it did
        // not wait on the first client.
        const QString refused =
            second.exec(QStringLiteral("call sp_bill_day_note('2031-03-04 10:01', %1)").arg(block * 1024 + 3))
                .lastError()
                .text();
        // The rollback and the deletion of the day row come before the comparison, so a failing
        // compare leaves no open transaction or stray day row behind.
        first.rollback();
        // The far-off day 2031-03-04 lies outside the history, so deleting its row touches nothing
        // else.
        second.exec(QStringLiteral("delete from tb_bill_day where day = '2031-03-04'"));
        QCOMPARE(refused, QString());
    }

    // Two clients saving new bills at the same moment, each its header and
    // then its lines carrying the header's id, as the bill editor writes
    // them: the second does not wait for the first to commit, whatever the
    // order of their guids and while lines written before their header lie
    // in the table. Such a line still joins its header when it arrives.
    // (Bills of the same goods and store, or the first two bills of a day,
    // do wait: they write the same balance or day row.)
    void newBillsDoNotQueue_data()
    {
        // Each row gives the guids of the two concurrent bills, so different orderings between
        // them, and relative to the rest of the table, are exercised.
        QTest::addColumn<QString>("firstGuid");
        QTest::addColumn<QString>("secondGuid");
        QTest::newRow("neighbouring guids") << "Q1"
                                            << "Q2";
        QTest::newRow("the second's guid before the first's") << "Q4"
                                                              << "Q3";
        QTest::newRow("guids after every other") << "ZZ1"
                                                 << "ZZ2";
    }
    // Both bills are written on admin connections in the order the bill editor uses: the header
    // first, then lines carrying its id.
    void newBillsDoNotQueue()
    {
        QFETCH(QString, firstGuid);
        QFETCH(QString, secondGuid);
        // The EARLY lines have no header while the two bills are saved, so lines written before
        // their header lie in the table during the race.
        fx->exec(QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, amount) "
                                "values ('EARLY', 2, 3, 30), ('EARLY', 4, 1, 5)"));
        // A receipt into `store` of goods `goods` and `goods` + 2, dated the
        // 21st or 22nd by its store: each bill on a day of its own.
        const auto saveBill = [](QSqlDatabase &db, const QString &guid, int store, int goods) {
            // The %1 fills both the day digit and the store, so store 1 is dated 2024-10-21 and
            // store 2 is dated 2024-10-22, and each bill falls on a day of its own. The lines take
            // last_insert_id(), the header id just inserted on the same connection. The lambda
            // returns an empty string on success, or the text of the first error.
            QSqlQuery q(db);
            return q.exec(QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, bill_no, guid) "
                                         "values ('2024-10-2%1 10:00', 0, %1, '%2', '%2')")
                              .arg(store)
                              .arg(guid)) &&
                           q.exec(QStringLiteral("insert into tb_in_out_detail (main_id, guid, goods_id, quantity, "
                                                 "amount) values (last_insert_id(), '%1', %2, 2, 20), "
                                                 "(last_insert_id(), '%1', %3, 1, 4)")
                                      .arg(guid)
                                      .arg(goods)
                                      .arg(goods + 2))
                       ? QString()
                       : q.lastError().text();
        };
        // The two connections are named apart, so each keeps its own session and transaction.
        QSqlDatabase first = TestFixture::adminConnection(QStringLiteral("tst_bill_first"));
        QSqlDatabase second = TestFixture::adminConnection(QStringLiteral("tst_bill_second"));
        // The first bill's transaction stays open while the second saves, holding every row lock
        // the first took.
        QVERIFY(first.transaction());
        // The first bill uses store 1 with goods 1 and 3, and the second uses store 2 with goods 2
        // and 4, so they share no balance row and no day.
        const QString firstRefused = saveBill(first, firstGuid, 1, 1);
        // With a one-second lock wait, a second save that queued behind the first shows up as an
        // error text.
        QSqlQuery(second).exec(QStringLiteral("set session innodb_lock_wait_timeout = 1"));
        const QString secondRefused = saveBill(second, secondGuid, 2, 2);
        // The first bill commits before the comparisons, so its locks are released whatever they
        // show.
        first.commit();
        QCOMPARE(firstRefused, QString());
        QCOMPARE(secondRefused, QString());
        // The EARLY header arrives after both saves, dated the same day as the first bill, and
        // must join the two lines written before it.
        fx->exec(QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, bill_no, guid) "
                                "values ('2024-10-21 10:00', 0, 3, 'EARLY', 'EARLY')"));
        // Six lines must join their headers by id: two for EARLY and two for each of the two
        // concurrent bills.
        QCOMPARE(fx->rows(QStringLiteral("select count(*) from tb_in_out_detail d join tb_in_out_main m "
                                         "on m.id = d.main_id where m.guid in ('EARLY', '%1', '%2') "
                                         "and d.guid = m.guid")
                              .arg(firstGuid, secondGuid)),
                 QStringList{"6"});
        // The triggers must have posted all three bills exactly as a rebuild does.
        verifyBalancesMatchRebuild();
        // The lines are deleted before the headers for all three guids, so later tests see the
        // history as it was before this test.
        for (const QString &table : {QStringLiteral("tb_in_out_detail"), QStringLiteral("tb_in_out_main")})
            fx->exec(
                QStringLiteral("delete from %1 where guid in ('EARLY', '%2', '%3')").arg(table, firstGuid, secondGuid));
    }

    // A hand-over that fails midway, by the client's fault or the server's,
    // leaves nothing of it, even for a caller that commits all the same: no
    // line, no posting, the staged lines still staged, the triggers' switch
    // off again.
    void failedHandOverLeavesNothing_data()
    {
        // An empty refusal means the failure comes from the client's own lines; otherwise it names
        // the table whose inserts a test trigger refuses.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("lines");
        // The H3 line is staged among F1's lines, so the hand-over for F1 meets a line of another
        // bill.
        QTest::newRow("a staged line of another bill")
            << QString() << QStringList{"('F1', 1, 2, 3, 6)", "('H3', 2, 1, 1, 1)", "('F1', 4, 1, 1, 1)"};
        // Both lines reach the balances before the cards refuse their rows, so the balance changes
        // already made have to be undone.
        QTest::newRow("the cards refuse a row after the balances took theirs")
            << "tb_stock_start" << QStringList{"('F1', 1, 2, 3, 6)", "('F1', 4, 1, 1, 1)"};
        // The balances refuse the only line, so the failure comes at the first posting.
        QTest::newRow("the balances refuse a row") << "tb_stock_balance" << QStringList{"('F1', 1, 2, 3, 6)"};
    }
    // The three cases share one flow: a header for F1, its lines staged, then a hand-over that
    // throws, after which nothing of it may remain.
    void failedHandOverLeavesNothing()
    {
        QFETCH(QString, refusal);
        QFETCH(QStringList, lines);
        // The snapshot takes the balance rows, the month rows and the card of the last listed
        // quarter, whose card holds the May 2024 bill.
        const QStringList figures = TestFixture::rows(fx->db(), kBalanceRows) +
                                    TestFixture::rows(fx->db(), kMonthRows) +
                                    TestFixture::rows(fx->db(), startBalanceRows(kQuarters.last()));
        // The line count is captured before anything is written, so the comparison after the
        // failure can show that no line was added.
        const QString lineCount = fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail")).toString();
        // The refusing trigger is created on the admin connection and signals an error on each row
        // inserted into the named table.
        if (!refusal.isEmpty())
            TestFixture::adminExec(QStringLiteral("create trigger tr_test_refuse before insert on %1 for each row "
                                                  "signal sqlstate '45000' set message_text = 'refused'")
                                       .arg(refusal));
        // The session variable holds a value of its own before the hand-over, and the check after
        // the failure expects it to be the same again.
        fx->exec(QStringLiteral("set @ck_clearing_bills = 'mine'"));
        // The whole attempt runs in one transaction, which is committed below despite the failure.
        fx->db().beginTransaction();
        fx->exec(QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, bill_no, guid) "
                                "values ('2024-05-06', 0, 1, 'F1', 'F1')"));
        const QStringList statements = stagedLineStatements(QStringLiteral("F1"), lines);
        // The first two statements run without error, and the check after the failure shows that
        // every line is staged by then.
        for (const QString &sql : statements.mid(0, 2))
            fx->exec(sql);
        // The last statement is the hand-over, and it must throw DbError in each case.
        QVERIFY_THROWS_EXCEPTION(DbError, fx->exec(statements.last()));
        // The commit after the failure is the case the test guards: a caller that commits anyway
        // must still find nothing posted.
        fx->db().commit();
        // The trigger is dropped before any comparison, so a failing compare cannot leave inserts
        // refused for later tests.
        TestFixture::adminExec(QStringLiteral("drop trigger if exists tr_test_refuse"));
        // No line of F1 may have reached the bill lines table.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail")).toString(), lineCount);
        // The staged lines are still all staged, one per entry in lines.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from temp_bill_lines")).toInt(), lines.size());
        // The session variable must be back to the value set before the hand-over.
        QCOMPARE(fx->scalar(QStringLiteral("select @ck_clearing_bills")).toString(), QStringLiteral("mine"));
        // The clearing table must be empty as seen from another connection, with nothing left
        // behind after the commit.
        QCOMPARE(TestFixture::adminRows(QStringLiteral("select count(*) from tb_bill_clearing")), QStringList{"0"});
        // No balance, month or card figure may differ from the snapshot.
        QCOMPARE(TestFixture::rows(fx->db(), kBalanceRows) + TestFixture::rows(fx->db(), kMonthRows) +
                     TestFixture::rows(fx->db(), startBalanceRows(kQuarters.last())),
                 figures);
        // The session variable, the staged lines and the committed F1 header are cleared, so later
        // tests start clean.
        fx->exec(QStringLiteral("set @ck_clearing_bills = null"));
        fx->exec(QStringLiteral("delete from temp_bill_lines"));
        fx->exec(QStringLiteral("delete from tb_in_out_main where guid = 'F1'"));
        // The history must still equal a rebuild once F1 is gone.
        verifyBalancesMatchRebuild();
    }

    // Every column of a staged line arrives in the bill, those a migration
    // adds later included: the hand-over names its columns.
    void stagedLinesKeepEveryColumn()
    {
        // The columns and their test values are built in parallel lists, and each index pairs one
        // column with the value staged for it.
        QStringList columns, values;
        // The columns are read from the live schema, so any column a migration adds is covered;
        // id, main_id, guid and goods_id are set by the test or the hand-over itself.
        for (const QString &row : TestFixture::adminRows(
                 QStringLiteral("select column_name, data_type from information_schema.columns where table_schema = "
                                "database() and table_name = 'tb_in_out_detail' and column_name not in ('id', "
                                "'main_id', 'guid', 'goods_id') order by ordinal_position"))) {
            // Each row comes back as name and type separated by a space, and the type is
            // everything after the first space.
            const QString type = row.section(QLatin1Char(' '), 1);
            columns << row.section(QLatin1Char(' '), 0, 0);
            // A value is picked by type: dates get '2024-05-06', decimals 1.5, character types
            // 'x', and anything else 1.
            values << (type == QLatin1String("datetime") || type == QLatin1String("date")
                           ? QStringLiteral("'2024-05-06'")
                       : type == QLatin1String("decimal")     ? QStringLiteral("1.5")
                       : type.contains(QLatin1String("char")) ? QStringLiteral("'x'")
                                                              : QStringLiteral("1"));
        }
        // More than ten columns guard against a schema query that found nothing and would pass
        // with an empty list.
        QVERIFY(columns.size() > 10);
        // The C1 header comes first, so the handed-over line joins an existing bill.
        fx->exec(QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, bill_no, guid) "
                                "values ('2024-05-06', 0, 1, 'C1', 'C1')"));
        // The line is staged by hand with every column given a value, which replaces the first
        // statement of stagedLineStatements.
        fx->exec(QStringLiteral("insert into temp_bill_lines (guid, goods_id, %1) values ('C1', 1, %2)")
                     .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
        // Only the hand-over statements run, moving the staged line into the bill.
        for (const QString &sql : stagedLineStatements(QStringLiteral("C1"), {}).mid(1))
            fx->exec(sql);
        // Each column is checked alone, so a failure names exactly the columns that did not
        // arrive.
        QStringList missed;
        for (int i = 0; i < columns.size(); ++i)
            if (fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail where guid = 'C1' and %1 = %2")
                               .arg(columns[i], values[i]))
                    .toInt() != 1)
                missed << columns[i];
        // An empty list means every staged column arrived with its value.
        QCOMPARE(missed, QStringList());
        // The line is deleted before its header, and the rebuild check confirms the history is
        // back as it was.
        fx->exec(QStringLiteral("delete from tb_in_out_detail where guid = 'C1'"));
        fx->exec(QStringLiteral("delete from tb_in_out_main where guid = 'C1'"));
        verifyBalancesMatchRebuild();
    }

    // The routine takes "0" as its class argument for all classes, while the expectation takes an
    // empty class number for the same case.
    void stockOnHand_data()
    {
        // A store or goods of 0 means all stores or all goods in both the call and the
        // expectation.
        QTest::addColumn<int>("store");
        QTest::addColumn<QString>("classArg");
        QTest::addColumn<QString>("classNo");
        QTest::addColumn<int>("goods");
        QTest::newRow("everything") << 0 << "0"
                                    << "" << 0;
        QTest::newRow("one store") << 2 << "0"
                                   << "" << 0;
        QTest::newRow("class and descendants") << 0 << "000001"
                                               << "000001" << 0;
        QTest::newRow("subclass in one store") << 1 << "000001001"
                                               << "000001001" << 0;
        // Store 3 with goods 1 asks for the stock of one goods in one store, the case named bill
        // line check.
        QTest::newRow("bill line check") << 3 << "0"
                                         << "" << 1;
        QTest::newRow("one goods, all stores") << 0 << "0"
                                               << "" << 5;
        // Goods 1 asked within class 000002 checks how the routine treats a goods that lies
        // outside the requested class.
        QTest::newRow("goods outside the class") << 0 << "000002"
                                                 << "000002" << 1;
    }
    // Stock on hand from the routine must match the plain aggregate for the same store, class and
    // goods.
    void stockOnHand()
    {
        QFETCH(int, store);
        QFETCH(QString, classArg);
        QFETCH(QString, classNo);
        QFETCH(int, goods);
        // The store, class and goods are filled into the call one at a time, so the class text
        // goes in exactly as it is given.
        QCOMPARE(afterCall(QStringLiteral("call sp_store_goods(%1,%2,%3)").arg(store).arg(classArg).arg(goods),
                           kStoreGoodsRows),
                 TestFixture::rows(fx->db(), expectedStock(store, classNo, goods)));
    }

    // Every goods in every store, all stores, and a goods that never moved.
    void goodsStoreOfEveryPair()
    {
        // Goods 1 to 7 and stores 0 to 3 cover every pair, where store 0 is all stores, and
        // include a goods that never moved.
        for (int goods = 1; goods <= 7; ++goods) {
            for (int store = 0; store <= 3; ++store) {
                // The outputs start at -1, so a call that leaves them unset cannot pass by chance
                // against a zero sum.
                double quantity = -1;
                double amount = -1;
                // getGoodsStore returns the quantity and amount through its reference arguments.
                fx->dm().getGoodsStore(store, goods, quantity, amount);
                // Missing effects count as 0 inside the sum, and a selection with no rows gives 0
                // through the outer coalesce.
                const QVariant expectedQ =
                    fx->scalar(QStringLiteral("select coalesce(sum(coalesce(q, 0)), 0) from %1%2")
                                   .arg(kStockEffects, stockSelection(store, QString(), goods)));
                const QVariant expectedA =
                    fx->scalar(QStringLiteral("select coalesce(sum(coalesce(a, 0)), 0) from %1%2")
                                   .arg(kStockEffects, stockSelection(store, QString(), goods)));
                // Both sums are computed with the same stock-effects source and selection as
                // expectedStock uses.
                QCOMPARE(quantity, expectedQ.toDouble());
                QCOMPARE(amount, expectedA.toDouble());
            }
        }
    }

    // The rows cover periods that start at a month start, mid-month, within a month, across
    // quarters, outside the history and backwards.
    void summary_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("store");
        QTest::addColumn<QString>("classArg");
        QTest::addColumn<QString>("classNo");
        QTest::addColumn<int>("goods");
        // February 2024 lies early in the history, the case the row name calls counted forward.
        QTest::newRow("early month, counted forward") << "2024-02-01"
                                                      << "2024-03-01" << 0 << "0"
                                                      << "" << 0;
        // January 2025 lies late in the history, the case the row name calls counted back.
        QTest::newRow("late month, counted back") << "2025-01-01"
                                                  << "2025-02-01" << 0 << "0"
                                                  << "" << 0;
        QTest::newRow("quarter") << "2024-04-01"
                                 << "2024-07-01" << 0 << "0"
                                 << "" << 0;
        QTest::newRow("mid-month to mid-month") << "2024-05-17"
                                                << "2024-08-09" << 0 << "0"
                                                << "" << 0;
        QTest::newRow("within one month") << "2024-06-03"
                                          << "2024-06-20" << 0 << "0"
                                          << "" << 0;
        QTest::newRow("late, partial months") << "2024-11-15"
                                              << "2025-01-10" << 0 << "0"
                                              << "" << 0;
        QTest::newRow("whole history") << "2023-12-01"
                                       << "2025-04-01" << 0 << "0"
                                       << "" << 0;
        QTest::newRow("one store, one class") << "2024-09-01"
                                              << "2024-10-01" << 2 << "000001"
                                              << "000001" << 0;
        QTest::newRow("one goods") << "2024-10-10"
                                   << "2024-12-01" << 0 << "0"
                                   << "" << 3;
        QTest::newRow("before every bill") << "2023-01-01"
                                           << "2023-02-01" << 0 << "0"
                                           << "" << 0;
        QTest::newRow("after every bill") << "2026-01-01"
                                          << "2026-02-01" << 0 << "0"
                                          << "" << 0;
        // The third month of a quarter starts from the next quarter's card
        // less its own month once a rebuild listed every card, from its own
        // quarter's card plus two months where the next one has none.
        QTest::newRow("third month, the next card listed") << "2024-12-01"
                                                           << "2025-01-01" << 0 << "0"
                                                           << "" << 0;
        // December 2099 is the third month of a quarter with no next card, so its start comes from
        // its own quarter's card plus two months.
        QTest::newRow("third month, mid-month, no next card") << "2099-12-10"
                                                              << "2100-01-01" << 0 << "0"
                                                              << "" << 0;
        // An end before the start is given to both the routine and the expectation unchanged.
        QTest::newRow("end before start") << "2024-08-15"
                                          << "2024-06-10" << 0 << "0"
                                          << "" << 0;
    }
    // The summary from the routine must match the plain aggregate for the same period, store,
    // class and goods.
    void summary()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, store);
        QFETCH(QString, classArg);
        QFETCH(QString, classNo);
        QFETCH(int, goods);
        // The expectation is computed from the raw rows before the routine is called.
        const QStringList expected = TestFixture::rows(fx->db(), expectedSummary(start, end, store, classNo, goods));
        // The dates go in quoted, while the store, class and goods are filled in bare one at a
        // time.
        QCOMPARE(afterCall(QStringLiteral("call sp_store_hz('%1','%2',%3,%4,%5)")
                               .arg(start, end)
                               .arg(store)
                               .arg(classArg)
                               .arg(goods),
                           kSummaryRows),
                 expected);
    }

    // The detail's opening balances come from the start balances of the start's
    // month and the lines of that month before the start.
    void detailOpenings_data()
    {
        // The idle flag decides whether goods with no movement in the period are listed too, and
        // it goes to the routine as 0 or 1.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("store");
        QTest::addColumn<QString>("classArg");
        QTest::addColumn<QString>("classNo");
        QTest::addColumn<bool>("idle");
        // A start of 2024-06-17 takes the June start balances plus the June lines dated before the
        // 17th.
        QTest::newRow("mid-month start") << "2024-06-17"
                                         << "2024-08-05" << 0 << "0"
                                         << "" << false;
        QTest::newRow("mid-month start, idle goods too") << "2024-06-17"
                                                         << "2024-08-05" << 0 << "0"
                                                         << "" << true;
        // A month start needs no lines before it within the month.
        QTest::newRow("month start") << "2024-10-01"
                                     << "2024-11-01" << 0 << "0"
                                     << "" << false;
        QTest::newRow("quarter start, idle goods too") << "2024-10-01"
                                                       << "2024-11-01" << 0 << "0"
                                                       << "" << true;
        QTest::newRow("one store, one class, late") << "2025-01-20"
                                                    << "2025-03-01" << 3 << "000001"
                                                    << "000001" << true;
        // June 2023 lies before every bill, so the openings come from opening stock alone.
        QTest::newRow("before every bill") << "2023-06-01"
                                           << "2023-07-01" << 0 << "0"
                                           << "" << true;
    }
    // Goods is fixed at 0 in both the call and the expectation, so only store and class narrow the
    // list.
    void detailOpenings()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, store);
        QFETCH(QString, classArg);
        QFETCH(QString, classNo);
        QFETCH(bool, idle);
        // The detail opening rows from the routine must match the expected openings for the same
        // arguments.
        QCOMPARE(afterCall(QStringLiteral("call sp_store_mx('%1','%2',%3,%4,0,%5)")
                               .arg(start, end)
                               .arg(store)
                               .arg(classArg)
                               .arg(int(idle)),
                           kDetailOpeningRows),
                 TestFixture::rows(fx->db(), expectedDetailOpenings(start, end, store, classNo, 0, idle)));
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order, which the
// shared state of this class depends on.
QTEST_MAIN(TestStockBalances)
#include "tst_stock_balances.moc"
