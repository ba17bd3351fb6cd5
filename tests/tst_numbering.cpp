// Bill numbers, class codes, default line prices and the single-goods stock lookup.
#include "TestFixture.h"
#include "data/DbError.h"

#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

namespace {

// The date part 2024-05-06 appears as 20240506 in every expected number, and next-day numbers use
// 20240507; the time of day never shows up in an expected number.
const QDateTime kDay(QDate(2024, 5, 6), QTime(15, 30));

// Another client that reserves a number inside an open transaction, so that
// our client's insert of the same number waits for it and then collides.
class RivalClient : public QThread
{
public:
    // The number and date are kept as text because run() places them straight into the insert
    // statement for the reservation table.
    RivalClient(QString billNo, QString billDate) : m_billNo(std::move(billNo)), m_billDate(std::move(billDate)) {}
    // Released exactly once on each path through run(): after the insert, or after a failed open.
    // The main thread's acquire() therefore can never wait forever, and the release makes the
    // write to error visible before the main thread reads it.
    QSemaphore reserved;
    // Empty means the rival opened its connection and inserted its row. Otherwise it holds the
    // driver's message, which the test prints.
    QString error;

protected:
    // Opens its own connection on this thread, because a Qt database connection may only be used
    // from the thread that created it. It then holds an uncommitted reservation long enough for
    // the main thread's getBillNo to run into it.
    void run() override
    {
        const QString name = QStringLiteral("rival");
        {
            // The inner block ends the lifetime of db and q before removeDatabase. Removing a
            // connection that is still referenced makes Qt warn that it is in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            // Uses the fixture's settings, so both clients work on the same database and the same
            // tb_bill_no table.
            const ConnectionSettings s = TestFixture::settings();
            db.setHostName(s.host);
            db.setPort(s.port);
            db.setUserName(s.user);
            db.setPassword(s.password);
            db.setDatabaseName(s.database);
            if (!db.open()) {
                error = db.lastError().text();
                reserved.release();
                return;
            }
            QSqlQuery q(db);
            // The transaction keeps the inserted row locked and invisible to other clients until
            // COMMIT, which lets the two inserts meet.
            q.exec(QStringLiteral("START TRANSACTION"));
            if (!q.exec(QStringLiteral("insert into tb_bill_no (sign, bill_date, bill_no) values (0, '%1', '%2')")
                            .arg(m_billDate, m_billNo)))
                error = q.lastError().text();
            // Signals after the insert whether it worked or not; the main thread checks error
            // before relying on the reservation.
            reserved.release();
            // Holds the lock so that our client's insert of the same number reaches the row while
            // it is still uncommitted, waits on it, and only sees the duplicate once COMMIT lands.
            QThread::msleep(400);
            // Committing makes 0001 permanent, so the waiting insert of the same number fails and
            // getBillNo moves on to 0002.
            q.exec(QStringLiteral("COMMIT"));
            db.close();
        }
        // Runs outside the block, after the last handle to the connection has been destroyed.
        QSqlDatabase::removeDatabase(name);
    }

private:
    QString m_billNo;
    QString m_billDate;
};

} // namespace

class TestNumbering : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // Reads the first column of the first row. A null or non-numeric result turns into 0 through
    // toInt().
    int count(const QString &sql) { return fx->scalar(sql).toInt(); }

private slots:
    // One fixture, and so one connection and one data set, serves every test function; only init()
    // clears state between rows.
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        // Drops whatever the previous row recorded of the user interface, then empties the
        // reservations so each row's numbering starts at 0001.
        fx->ui().clear();
        fx->exec(QStringLiteral("delete from tb_bill_no"));
    }

    // One row per bill kind, on an empty reservation table. For example, sign 11 expects "XSCK" +
    // "20240506" + "0001". Sign 7 expects no prefix at all, only the date and the serial.
    void prefixes_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<QString>("expected");
        const QList<QPair<int, QString>> kinds{{0, "CGYK"},  {1, "XSTK"},  {2, "SCYK"},  {3, "TLYK"},  {4, "JHYK"},
                                               {5, "HHYK"},  {10, "CGTK"}, {11, "XSCK"}, {12, "SCCK"}, {13, "LLCK"},
                                               {14, "JHTK"}, {15, "JHCK"}, {19, "CKDB"}, {20, "KCPD"}, {7, ""}};
        for (const auto &[sign, prefix] : kinds)
            QTest::addRow("kind %d", sign) << sign << prefix + QStringLiteral("202405060001");
    }
    void prefixes()
    {
        QFETCH(int, sign);
        QFETCH(QString, expected);
        // Since init() emptied tb_bill_no, every kind gets serial 0001 on this day.
        QCOMPARE(fx->dm().getBillNo(sign, kDay), expected);
    }

    void consecutiveCallsReserveConsecutiveNumbers()
    {
        // Each call stores what it hands out, so the second call sees the first one's row and
        // continues with 0002.
        QCOMPARE(fx->dm().getBillNo(0, kDay), QStringLiteral("CGYK202405060001"));
        QCOMPARE(fx->dm().getBillNo(0, kDay), QStringLiteral("CGYK202405060002"));
        // Both numbers are stored under sign 0 and the bill's date, not the current date.
        QCOMPARE(count(QStringLiteral("select count(*) from tb_bill_no where sign=0 and bill_date='2024-05-06' and "
                                      "bill_no in ('CGYK202405060001','CGYK202405060002')")),
                 2);
        // Other kinds and other days start afresh.
        QCOMPARE(fx->dm().getBillNo(10, kDay), QStringLiteral("CGTK202405060001"));
        // A new day under the same kind restarts at 0001.
        QCOMPARE(fx->dm().getBillNo(0, kDay.addDays(1)), QStringLiteral("CGYK202405070001"));
        // Back on the first day, sign 0 carries on at 0003. The sign 10 and next-day reservations
        // in between left its serial alone.
        QCOMPARE(fx->dm().getBillNo(0, kDay), QStringLiteral("CGYK202405060003"));
    }

    void collisionTakesNextSerial()
    {
        // The latest reservation says 0001, but 0002 is already taken.
        fx->exec(QStringLiteral(
            "insert into tb_bill_no (sign,bill_date,bill_no) values (0,'2024-05-06','CGYK202405060002')"));
        // Inserted after 0002, so it is the latest row and getBillNo proposes 0002 as the next
        // serial. That insert collides, and the next free serial, 0003, is handed out.
        fx->exec(QStringLiteral(
            "insert into tb_bill_no (sign,bill_date,bill_no) values (0,'2024-05-06','CGYK202405060001')"));
        QCOMPARE(fx->dm().getBillNo(0, kDay), QStringLiteral("CGYK202405060003"));
    }

    void racingClientsGetDifferentNumbers()
    {
        RivalClient rival(QStringLiteral("CGYK202405060001"), QStringLiteral("2024-05-06"));
        rival.start();
        // Blocks until the rival's row exists inside its open transaction; from then on our insert
        // of 0001 has to wait for it.
        rival.reserved.acquire();
        QVERIFY2(rival.error.isEmpty(), qPrintable(rival.error));
        // The rival's reservation is not committed yet: we read no latest row and
        // try 0001 too, wait for the rival, lose and take the next serial.
        const QString ours = fx->dm().getBillNo(0, kDay);
        // Joins the thread before `rival` goes out of scope, since destroying a QThread that is
        // still running aborts the program.
        rival.wait();
        QCOMPARE(ours, QStringLiteral("CGYK202405060002"));
        // Exactly two distinct numbers exist for the day: the rival's 0001 and ours, 0002.
        QCOMPARE(count(QStringLiteral("select count(distinct bill_no) from tb_bill_no where bill_date='2024-05-06'")),
                 2);
    }

    // 9999 is the last four-digit serial. The next one would need a fifth digit, so getBillNo must
    // throw a DbError whose message names 9999.
    void serialLimitIsRefused()
    {
        fx->exec(QStringLiteral(
            "insert into tb_bill_no (sign,bill_date,bill_no) values (11,'2024-05-06','XSCK202405069999')"));
        try {
            fx->dm().getBillNo(11, kDay);
            QFAIL("the 10000th number was handed out");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("9999")), qPrintable(e.message()));
        }
        // Only the seeded row remains: the refused call reserved nothing.
        QCOMPARE(count(QStringLiteral("select count(*) from tb_bill_no")), 1);
    }

    void classCodes_data()
    {
        // A VALUES list appended to an insert into tb_goods_class; empty means no rows besides the
        // kept one.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("parentId");
        QTest::addColumn<QString>("parentCode");
        QTest::addColumn<QString>("expected");
        // A child code is the parent code followed by a three-digit serial: 000 + 001.
        QTest::newRow("first child") << QString() << 1 << QStringLiteral("000") << QStringLiteral("000001");
        QTest::newRow("empty parent code") << QString() << 1 << QString() << QStringLiteral("001");
        QTest::newRow("after two children")
            << QStringLiteral("(1,'000001'),(1,'000002')") << 1 << QStringLiteral("000") << QStringLiteral("000003");
        // 000001 was deleted: the count says 2, but 000002 is in use.
        QTest::newRow("gap after delete")
            << QStringLiteral("(1,'000002'),(1,'000003')") << 1 << QStringLiteral("000") << QStringLiteral("000004");
        // Parent 50 with code 000001 already has 000001001, so 000001002 follows. The row 000001
        // under parent 1 is not a child of 50 and does not count.
        QTest::newRow("second level") << QStringLiteral("(1,'000001'),(50,'000001001')") << 50
                                      << QStringLiteral("000001") << QStringLiteral("000001002");
    }
    void classCodes()
    {
        QFETCH(QString, setup);
        QFETCH(int, parentId);
        QFETCH(QString, parentCode);
        QFETCH(QString, expected);
        // Keeps only the row coded 000, so every data row starts from the same table before its
        // own setup.
        fx->exec(QStringLiteral("delete from tb_goods_class where class_no <> '000'"));
        // Skipped when setup is empty, since an insert with an empty VALUES list is invalid SQL.
        if (!setup.isEmpty())
            fx->exec(QStringLiteral("insert into tb_goods_class (parent_id, class_no) values ") + setup);
        QCOMPARE(fx->dm().getMaxCode(parentId, parentCode, QStringLiteral("tb_goods_class")), expected);
    }

    void classCodeRefusals_data()
    {
        QTest::addColumn<QString>("parentCode");
        QTest::addColumn<QString>("table");
        QTest::newRow("code longer than 10") << QStringLiteral("000001001") << QStringLiteral("tb_goods_class");
        // A table name carrying a second statement must be refused, not run.
        QTest::newRow("not a class table") << QStringLiteral("000") << QStringLiteral("tb_goods; drop table tb_goods");
    }
    void classCodeRefusals()
    {
        QFETCH(QString, parentCode);
        QFETCH(QString, table);
        try {
            const QString code = fx->dm().getMaxCode(1, parentCode, table);
            QFAIL(qPrintable(QStringLiteral("handed out ") + code));
        } catch (const DbError &e) {
            // Only a non-empty message is required; the wording is not checked.
            QVERIFY(!e.message().isEmpty());
        }
        // tb_goods still answers a count, so the drop in the table name never ran.
        QVERIFY(fx->scalar(QStringLiteral("select count(*) from tb_goods")).isValid());
    }

    void fullLevelIsRefused()
    {
        fx->exec(QStringLiteral("delete from tb_customer_class where class_no <> '000'"));
        // Cross-joins three digit tables, giving seq = a*100 + b*10 + c + 1 from 1 to 1000, and
        // keeps seq <= 999. lpad pads each to three digits, so the children run from 000001 to
        // 000999.
        fx->exec(QStringLiteral("insert into tb_customer_class (parent_id, class_no) select 1, concat('000', "
                                "lpad(seq, 3, '0')) from (select a.n * 100 + b.n * 10 + c.n + 1 as seq from "
                                "(select 0 n union all select 1 union all select 2 union all select 3 union all "
                                "select 4 union all select 5 union all select 6 union all select 7 union all select 8 "
                                "union all select 9) a, (select 0 n union all select 1 union all select 2 union all "
                                "select 3 union all select 4 union all select 5 union all select 6 union all select 7 "
                                "union all select 8 union all select 9) b, (select 0 n union all select 1 union all "
                                "select 2 union all select 3 union all select 4 union all select 5 union all select 6 "
                                "union all select 7 union all select 8 union all select 9) c) s where seq <= 999"));
        QCOMPARE(count(QStringLiteral("select count(*) from tb_customer_class where parent_id=1")), 999);
        // Every three-digit serial under 000 is taken, so no code can be handed out.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 fx->dm().getMaxCode(1, QStringLiteral("000"), QStringLiteral("tb_customer_class")));
        // Freeing 000500 leaves one gap, and the next code must fill that gap.
        fx->exec(QStringLiteral("delete from tb_customer_class where class_no = '000500'"));
        QCOMPARE(fx->dm().getMaxCode(1, QStringLiteral("000"), QStringLiteral("tb_customer_class")),
                 QStringLiteral("000500"));
    }

    // Worked against the rows written in prices(). Outbound and stock-count prices come from store
    // 1's stock: goods 1 has 3 units worth 10, and 10 / 3 gives 3.33 to two decimals, while goods
    // 2 has none, so 0. An inbound price takes the latest inbound bill line (4) ahead of the
    // goods' in_price (9). It falls back to in_price (7.5) when no line exists, and to 0 for goods
    // that are not in tb_goods.
    void prices_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<int>("goodsId");
        QTest::addColumn<double>("expected");
        QTest::newRow("outbound, no stock") << 11 << 2 << 0.0;
        QTest::newRow("outbound, 3 worth 10") << 11 << 1 << 3.33;
        QTest::newRow("stock count, average cost") << 20 << 1 << 3.33;
        QTest::newRow("inbound, from a bill line") << 0 << 1 << 4.0;
        QTest::newRow("inbound, purchase price") << 0 << 2 << 7.5;
        QTest::newRow("inbound, unknown goods") << 0 << 999 << 0.0;
    }
    void prices()
    {
        QFETCH(int, sign);
        QFETCH(int, goodsId);
        QFETCH(double, expected);
        // Every data row starts from the same goods, opening stock and bills.
        fx->exec(QStringLiteral("delete from tb_goods"));
        fx->exec(QStringLiteral("delete from tb_store_begin"));
        fx->exec(QStringLiteral("delete from tb_in_out_detail"));
        fx->exec(QStringLiteral("delete from tb_in_out_main"));
        fx->exec(QStringLiteral("insert into tb_goods (id, goods_name, in_price) values (1, 'a', 9), (2, 'b', 7.5)"));
        fx->exec(QStringLiteral(
            "insert into tb_store_begin (store_id, goods_id, quantity, price, amount) values (1, 1, 3, 3.3333, 10)"));
        // An inbound line into another store: it sets the proposed purchase
        // price but leaves store 1 at 3 units worth 10.
        fx->exec(QStringLiteral(
            "insert into tb_in_out_main (sign, in_store_id, guid, create_date) values (0, 2, 'P1', now())"));
        fx->exec(QStringLiteral(
            "insert into tb_in_out_detail (guid, goods_id, quantity, price, amount) values ('P1', 1, 2, 4, 8)"));
        // Asks for store 1, whose only stock is the opening row. The bill moves goods into store
        // 2.
        QCOMPARE(fx->dm().getPrice(sign, 1, goodsId), expected);
    }

    void goodsStoreOfUnmovedGoodsIsZero()
    {
        // Preset to -1 so that a call which left the outputs alone would fail the comparisons.
        double quantity = -1;
        double amount = -1;
        fx->dm().getGoodsStore(1, 424242, quantity, amount);
        QCOMPARE(quantity, 0.0);
        QCOMPARE(amount, 0.0);
        // Calls the stored procedure directly as well: goods with no movements must come back with
        // non-null outputs.
        fx->exec(QStringLiteral("call sp_get_goods_store(1, 424242, @q, @a)"));
        QVERIFY(!fx->scalar(QStringLiteral("select @q")).isNull());
        QVERIFY(!fx->scalar(QStringLiteral("select @a")).isNull());
    }
};

// Creates the application object and runs every private slot in order, each data row separately.
QTEST_MAIN(TestNumbering)
#include "tst_numbering.moc"
