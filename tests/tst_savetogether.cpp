// Saving cached datasets together: one transaction with a hook before the
// first write, everything put back when the server refuses a part, the whole
// save run again when another client held the rows, no nested transactions,
// and no silent overwrite of what another client saved meanwhile.
#include "TestFixture.h"
#include "data/DbError.h"
#include "data/SaveTogether.h"

#include <QtTest>

class TestSaveTogether : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;
    // A second client working on the same database.
    std::unique_ptr<DbConnection> other;

    // A bill's header or lines, selected by its guid as a bound value.
    static std::unique_ptr<Dataset> billPart(DbConnection &db, const QString &table, const QString &guid)
    {
        auto ds = std::make_unique<Dataset>(db);
        ds->setSql(QStringLiteral("select * from %1 where guid = ? order by id").arg(table), {guid});
        ds->setUpdateTable(table);
        ds->setCachedUpdates(true);
        ds->open();
        return ds;
    }
    static std::unique_ptr<Dataset> cachedStores(DbConnection &db)
    {
        auto ds = std::make_unique<Dataset>(db);
        ds->setSql(QStringLiteral("select * from tb_store order by id"));
        ds->setUpdateTable(QStringLiteral("tb_store"));
        ds->setCachedUpdates(true);
        ds->open();
        return ds;
    }
    static void addLine(Dataset &lines, const QString &guid, double quantity)
    {
        lines.append();
        lines.setValue(QStringLiteral("guid"), guid);
        lines.setValue(QStringLiteral("goods_id"), 1);
        lines.setValue(QStringLiteral("quantity"), quantity);
        QVERIFY(lines.post());
    }
    static void addHeader(Dataset &header, const QString &guid)
    {
        header.append();
        header.setValue(QStringLiteral("guid"), guid);
        header.setValue(QStringLiteral("sign"), 0);
        header.setValue(QStringLiteral("in_store_id"), 1);
        QVERIFY(header.post());
    }
    int count(const QString &sql) { return fx->scalar(sql).toInt(); }
    // The existing bill G1 with one line of 5 pieces.
    void addSavedBill()
    {
        fx->exec(
            QStringLiteral("insert into tb_in_out_main (guid, sign, in_store_id, memo) values ('G1', 0, 1, '旧')"));
        fx->exec(QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity) values ('G1', 1, 5)"));
    }

private slots:
    void initTestCase()
    {
        fx = std::make_unique<TestFixture>();
        other = std::make_unique<DbConnection>(QStringLiteral("tst_other_client"));
        other->configure(TestFixture::settings());
    }
    void cleanupTestCase()
    {
        other.reset();
        fx.reset();
    }
    void init()
    {
        other->close();
        fx->reset();
        other->open();
        fx->exec(QStringLiteral("insert into tb_store (id, store_no, store_name) values (1, '01', '总仓')"));
        fx->exec(QStringLiteral("insert into tb_goods (id, goods_no, goods_name) values (1, 'G-1', '螺丝')"));
    }

    void headerAndLinesAreSavedInOneTransaction()
    {
        auto header = billPart(fx->db(), QStringLiteral("tb_in_out_main"), QStringLiteral("N1"));
        auto lines = billPart(fx->db(), QStringLiteral("tb_in_out_detail"), QStringLiteral("N1"));
        addHeader(*header, QStringLiteral("N1"));
        addLine(*lines, QStringLiteral("N1"), 2);
        addLine(*lines, QStringLiteral("N1"), 3);
        lines->setValue(QStringLiteral("memo"), QStringLiteral("还在编辑")); // posted by the save
        int hookRuns = 0;
        const bool saved = saveTogether(fx->db(), {header.get(), lines.get()}, [&] {
            ++hookRuns;
            QVERIFY(fx->db().inTransaction());
            QCOMPARE(count(QStringLiteral("select count(*) from tb_in_out_main")), 0); // before the first write
        });
        QVERIFY(saved);
        QCOMPARE(hookRuns, 1);
        QVERIFY(!fx->db().inTransaction());
        QVERIFY(!header->hasPendingUpdates() && !lines->hasPendingUpdates());
        QVERIFY(header->value(QStringLiteral("id")).toInt() > 0);
        QCOMPARE(fx->rows(QStringLiteral("select guid, quantity, memo from tb_in_out_detail order by id")),
                 QStringList({QStringLiteral("N1 2 -"), QStringLiteral("N1 3 还在编辑")}));
        // The stock the triggers keep follows the committed lines.
        QCOMPARE(fx->scalar(QStringLiteral("select quantity from tb_stock_balance where goods_id=1 and store_id=1"))
                     .toDouble(),
                 5.0);
        lines->refresh(); // the bound guid is bound again
        QCOMPARE(lines->recordCount(), 2);
    }

    // The header is written first, then a line fails because another client
    // changed it meanwhile: nothing of the save stays, and both datasets are
    // pending as before, the new header again without an id.
    void aRefusedPartRollsBackAndRestoresEveryDataset()
    {
        addSavedBill();
        auto header = billPart(fx->db(), QStringLiteral("tb_in_out_main"), QStringLiteral("N2"));
        auto lines = billPart(fx->db(), QStringLiteral("tb_in_out_detail"), QStringLiteral("G1"));
        addHeader(*header, QStringLiteral("N2"));
        lines->setValue(QStringLiteral("guid"), QStringLiteral("N2")); // the line moves to the new bill
        lines->setValue(QStringLiteral("quantity"), 6.0);
        QVERIFY(lines->post());
        addLine(*lines, QStringLiteral("N2"), 1);
        other->exec(QStringLiteral("update tb_in_out_detail set quantity=7 where guid='G1'"));

        bool refused = false;
        try {
            saveTogether(fx->db(), {header.get(), lines.get()});
        } catch (const DbError &e) {
            refused = true;
            QCOMPARE(e.message(), QStringLiteral("这条记录已被其他用户修改或删除，请刷新后重新操作!"));
        }
        QVERIFY(refused);
        QVERIFY(!fx->db().inTransaction());
        QCOMPARE(count(QStringLiteral("select count(*) from tb_in_out_main")), 1);
        QCOMPARE(fx->rows(QStringLiteral("select guid, quantity from tb_in_out_detail")),
                 QStringList(QStringLiteral("G1 7")));
        QCOMPARE(header->updateStatus(0), Dataset::UpdateStatus::Inserted);
        QVERIFY(header->value(QStringLiteral("id")).isNull());
        QCOMPARE(lines->updateStatus(0), Dataset::UpdateStatus::Modified);
        QCOMPARE(lines->valueAt(0, QStringLiteral("quantity")).toDouble(), 6.0);
        QCOMPARE(lines->updateStatus(1), Dataset::UpdateStatus::Inserted);
        QVERIFY(lines->valueAt(1, QStringLiteral("id")).isNull());
    }

    // Another client holds a line (lock-wait time-out) or the server picks this
    // save as the victim of a deadlock: the whole save runs again, each time
    // from the pending state, and gives up after three more tries.
    void blockedSavesAreRunAgain_data()
    {
        QTest::addColumn<int>("releasedOnAttempt"); // 0: the other client never lets go
        QTest::addColumn<bool>("deadlockFirst");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("saved");
        QTest::newRow("lock released before the third try") << 3 << false << 3 << true;
        QTest::newRow("lock held throughout") << 0 << false << 4 << false;
        QTest::newRow("deadlock on the first try") << 1 << true << 2 << true;
    }
    void blockedSavesAreRunAgain()
    {
        QFETCH(int, releasedOnAttempt);
        QFETCH(bool, deadlockFirst);
        QFETCH(int, attempts);
        QFETCH(bool, saved);
        addSavedBill();
        fx->exec(QStringLiteral("set session innodb_lock_wait_timeout = 1"));
        other->beginTransaction();
        other->exec(QStringLiteral("update tb_in_out_detail set memo='占用' where guid='G1'"));

        auto header = billPart(fx->db(), QStringLiteral("tb_in_out_main"), QStringLiteral("G1"));
        auto lines = billPart(fx->db(), QStringLiteral("tb_in_out_detail"), QStringLiteral("G1"));
        header->setValue(QStringLiteral("memo"), QStringLiteral("新"));
        QVERIFY(header->post());
        lines->setValue(QStringLiteral("quantity"), 8.0);
        QVERIFY(lines->post());
        addLine(*lines, QStringLiteral("G1"), 2);

        int attempt = 0;
        const auto hook = [&] {
            ++attempt;
            // Every try starts from the pending state: the new line has no id from an earlier try.
            QVERIFY(lines->valueAt(1, QStringLiteral("id")).isNull());
            QCOMPARE(lines->updateStatus(1), Dataset::UpdateStatus::Inserted);
            if (attempt == releasedOnAttempt)
                other->rollback();
            if (deadlockFirst && attempt == 1)
                fx->exec(QStringLiteral("SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, "
                                        "MESSAGE_TEXT = 'Deadlock found when trying to get lock'"));
        };
        QString error, message;
        try {
            QVERIFY(saveTogether(fx->db(), {header.get(), lines.get()}, hook));
        } catch (const DbError &e) {
            error = e.nativeCode();
            message = e.message();
        }
        if (other->inTransaction())
            other->rollback();
        QCOMPARE(attempt, attempts);
        QCOMPARE(error.isEmpty(), saved);
        if (saved) {
            QCOMPARE(fx->rows(QStringLiteral("select quantity, memo from tb_in_out_detail order by id")),
                     QStringList({QStringLiteral("8 -"), QStringLiteral("2 -")}));
            QCOMPARE(fx->scalar(QStringLiteral("select memo from tb_in_out_main")).toString(), QStringLiteral("新"));
            QVERIFY(!lines->hasPendingUpdates());
        } else {
            QCOMPARE(error, QStringLiteral("1205"));
            // In the person's words, not the server's English.
            QCOMPARE(message, QStringLiteral("其他用户正在修改相关的数据，等待超时，本次操作没有完成，请稍后再操作。"));
            QCOMPARE(fx->rows(QStringLiteral("select quantity from tb_in_out_detail")),
                     QStringList(QStringLiteral("5")));
            QCOMPARE(fx->scalar(QStringLiteral("select memo from tb_in_out_main")).toString(), QStringLiteral("旧"));
            QCOMPARE(header->updateStatus(0), Dataset::UpdateStatus::Modified);
            QVERIFY(lines->valueAt(1, QStringLiteral("id")).isNull());
        }
    }

    // A second START TRANSACTION would make the server commit the first one.
    void transactionsDoNotNest()
    {
        fx->db().beginTransaction();
        fx->exec(QStringLiteral("insert into tb_unit (unit_name) values ('箱')"));
        QVERIFY_THROWS_EXCEPTION(DbError, fx->db().beginTransaction());
        QVERIFY_THROWS_EXCEPTION(DbError, fx->exec(QStringLiteral("start transaction")));
        auto stores = cachedStores(fx->db());
        stores->setValue(QStringLiteral("store_name"), QStringLiteral("分仓"));
        QVERIFY(stores->post());
        QVERIFY_THROWS_EXCEPTION(DbError, saveTogether(fx->db(), {stores.get()}));
        QCOMPARE(stores->updateStatus(0), Dataset::UpdateStatus::Modified);
        QVERIFY(fx->db().inTransaction());
        fx->db().rollback();
        // The outer work was never committed behind the caller's back.
        QCOMPARE(count(QStringLiteral("select count(*) from tb_unit")), 0);
        QCOMPARE(fx->scalar(QStringLiteral("select store_name from tb_store")).toString(), QStringLiteral("总仓"));
        // Afterwards a transaction starts as usual.
        QVERIFY(saveTogether(fx->db(), {stores.get()}));
        QCOMPARE(fx->scalar(QStringLiteral("select store_name from tb_store")).toString(), QStringLiteral("分仓"));
    }

    // Two clients load the same warehouse. The columns one of them changes are
    // written only while they still hold what it loaded.
    void changesOfAnotherClientAreNeverOverwritten()
    {
        auto mine = cachedStores(fx->db());
        auto theirs = cachedStores(*other);
        theirs->setValue(QStringLiteral("store_name"), QStringLiteral("他们的名字"));
        QVERIFY(saveTogether(*other, {theirs.get()}));

        mine->setValue(QStringLiteral("store_name"), QStringLiteral("我的名字"));
        QVERIFY(mine->post());
        QVERIFY_THROWS_EXCEPTION(DbError, saveTogether(fx->db(), {mine.get()}));
        QCOMPARE(fx->scalar(QStringLiteral("select store_name from tb_store")).toString(),
                 QStringLiteral("他们的名字"));
        QVERIFY(mine->hasPendingUpdates());

        // A column they did not touch is saved, and their name stays.
        mine->cancelUpdates();
        mine->setValue(QStringLiteral("store_no"), QStringLiteral("99"));
        QVERIFY(mine->post());
        QVERIFY(saveTogether(fx->db(), {mine.get()}));
        QCOMPARE(fx->rows(QStringLiteral("select store_no, store_name from tb_store")),
                 QStringList(QStringLiteral("99 他们的名字")));
    }

    void rowsDeletedByAnotherClientAreReported_data()
    {
        QTest::addColumn<bool>("deleteToo");
        QTest::newRow("changing it") << false;
        QTest::newRow("deleting it") << true;
    }
    void rowsDeletedByAnotherClientAreReported()
    {
        QFETCH(bool, deleteToo);
        auto mine = cachedStores(fx->db());
        other->exec(QStringLiteral("delete from tb_store"));
        if (deleteToo)
            QVERIFY(mine->deleteRecord());
        else
            mine->setValue(QStringLiteral("store_name"), QStringLiteral("改名"));
        QVERIFY(mine->post());
        try {
            saveTogether(fx->db(), {mine.get()});
            QFAIL("the save of a vanished row went through");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("已被其他用户修改或删除")), qPrintable(e.message()));
        }
        QVERIFY(mine->hasPendingUpdates());
        QCOMPARE(count(QStringLiteral("select count(*) from tb_store")), 0);
    }

    // 1.5 and 1.50000000000001 are the same decimal(20,10): the server matches the
    // row but changes nothing, which is a saved row, not a conflict.
    void aChangeTheColumnRoundsAwayIsNoConflict()
    {
        fx->exec(QStringLiteral("update tb_goods set in_price=1.5"));
        Dataset goods(fx->db());
        goods.setSql(QStringLiteral("select * from tb_goods"));
        goods.setUpdateTable(QStringLiteral("tb_goods"));
        goods.setCachedUpdates(true);
        goods.open();
        goods.setValue(QStringLiteral("in_price"), 1.50000000000001);
        QVERIFY(goods.post());
        QVERIFY(saveTogether(fx->db(), {&goods}));
        QVERIFY(!goods.hasPendingUpdates());
    }
};

QTEST_MAIN(TestSaveTogether)
#include "tst_savetogether.moc"
