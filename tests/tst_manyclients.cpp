// Several clerks saving bills into one database at once, each in a process of
// its own driving the bill editor's save: every bill a clerk was told is saved
// is there whole, none is there twice or in part, no number is handed out
// twice, and the stock figures are what a rebuild from the lines gives. The
// long runs with their figures are in bench/ (bench_load).
#include "LoadRun.h"
#include "TestFixture.h"

#include <QtTest>

namespace {
// The balances are rebuilt with the administrative account's rights.
void rebuildAsAdministrator() { TestFixture::adminExec(QStringLiteral("call sp_rebuild_balances()")); }
} // namespace

class TestManyClients : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    QStringList runClients(const QList<QStringList> &arguments)
    {
        return runLoadClients(QStringLiteral(CK_LOAD_CLIENT), TestFixture::settings(), arguments);
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        fx->reset();
        writeLoadMasterData(fx->db(), 8, 3);
    }

    // Few goods and stores, so that the clients keep meeting on the same stock
    // rows, in opposite orders too.
    void clientsSavingAtOnceLoseAndMixNothing()
    {
        QList<QStringList> clients;
        for (int seed = 1; seed <= 4; ++seed)
            clients << QStringList{QStringLiteral("--seconds"), QStringLiteral("4"),      QStringLiteral("--lines"),
                                   QStringLiteral("5"),         QStringLiteral("--seed"), QString::number(seed)};
        const QStringList lines = runClients(clients);
        const LoadTally tally = tallyLoad(lines);
        QVERIFY2(tally.saved > 0, qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(tally.failed, 0);
        const QStringList faults = loadFaults(fx->db(), lines, rebuildAsAdministrator);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt(), tally.saved);
    }

    void twoClientsNeverGetOneNumber()
    {
        const QStringList args{QStringLiteral("--numbers"), QStringLiteral("300")};
        const QStringList lines = runClients({args, args});
        QCOMPARE(lines.size(), 600);
        const QStringList faults = loadFaults(fx->db(), lines, rebuildAsAdministrator);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(fx->scalar(QStringLiteral("select count(distinct bill_no) from tb_bill_no")).toInt(), 600);
    }

    // The check itself finds what it is there to find.
    void theCheckFindsLostHalfAndDoubledBills()
    {
        fx->exec(QStringLiteral("insert into tb_in_out_main (guid, sign, in_store_id, bill_no) "
                                "values ('H1', 0, 1, 'X1'), ('H2', 0, 1, 'X1')"));
        fx->exec(QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity) values ('H2', 1, 3), "
                                "('ORPHAN', 1, 1)"));
        TestFixture::adminExec(QStringLiteral("update tb_stock_balance set quantity = quantity + 1 limit 1"));
        const QStringList faults =
            loadFaults(fx->db(),
                       {QStringLiteral("saved LOST X9 1 1.0000 1"), QStringLiteral("saved H2 X1 2 3.0000 1"),
                        QStringLiteral("failed H1 X1 gone"), QStringLiteral("number N1"), QStringLiteral("number N1")},
                       rebuildAsAdministrator);
        QCOMPARE(
            faults.mid(0, 7),
            QStringList({QStringLiteral("saved bill LOST: found \"0  0 0.0000\", expected \"1 X9 1 1.0000\""),
                         QStringLiteral("saved bill H2: found \"1 X1 1 3.0000\", expected \"1 X1 2 3.0000\""),
                         QStringLiteral("failed bill H1: found \"1 X1 0 0.0000\", expected \"0  0 0.0000\""),
                         QStringLiteral("number N1 handed out twice"), QStringLiteral("bill number X1 saved twice"),
                         QStringLiteral("1 lines without a header"), QStringLiteral("header H1 without lines")}));
        QCOMPARE(faults.size(), 8);
        QVERIFY(faults.last().startsWith(QStringLiteral("stock figures differ from a rebuild")));
    }
};

QTEST_MAIN(TestManyClients)
#include "tst_manyclients.moc"
