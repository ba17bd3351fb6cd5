// The database server killed (SIGKILL) while a bill of 200 lines is being
// saved: afterwards the bill is either whole or absent and every stock figure
// is what a rebuild from the lines gives; the editor says "保存失败", keeps the
// bill pending, and saves it once the server is back (reconnected, its
// temporary tables made again). The test runs a server of its own (own data
// folder and port), so the shared test server is never disturbed.
#include "BillFixture.h"
#include "StockHistory.h"
#include "bills/uBillKinds.h"

#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr *>(&a), size);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &size);
    ::close(s);
    return ntohs(a.sin_port);
}

// A server of this test's own, run by scripts/db.
class OwnServer
{
public:
    OwnServer() : m_port(freePort()) {}
    QString dataDir() const { return m_dir.filePath(QStringLiteral("db")); }
    int port() const { return m_port; }
    bool run(const QString &command)
    {
        QProcess db;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CK_DB_DIR"), dataDir());
        env.insert(QStringLiteral("CK_DB_PORT"), QString::number(m_port));
        db.setProcessEnvironment(env);
        db.setProcessChannelMode(QProcess::ForwardedChannels);
        db.start(QStringLiteral(CK_SOURCE_DIR "/scripts/db"), {command});
        return db.waitForFinished(180000) && db.exitCode() == 0;
    }
    void kill()
    {
        QFile pidFile(dataDir() + QStringLiteral("/mysqld.pid"));
        if (pidFile.open(QIODevice::ReadOnly))
            ::kill(QString::fromLatin1(pidFile.readAll()).trimmed().toInt(), SIGKILL);
    }

private:
    QTemporaryDir m_dir;
    int m_port;
};

} // namespace

class TestServerKill : public QObject
{
    Q_OBJECT
    OwnServer server;
    std::unique_ptr<TestFixture> fx;
    BillData data;

    // The bill's rows as "headers lines".
    QString billRows(const QString &guid)
    {
        const QString g = fx->db().quote(guid);
        return TestFixture::adminRows(QStringLiteral("select (select count(*) from tb_in_out_main where guid=%1), "
                                                     "(select count(*) from tb_in_out_detail where guid=%1)")
                                          .arg(g))
            .value(0);
    }
    // Stock figures kept by the server, and the same after a rebuild from the lines.
    QPair<QStringList, QStringList> keptAndRebuilt()
    {
        const QStringList kept = TestFixture::adminRows(kBalanceRows) + TestFixture::adminRows(kMonthRows);
        TestFixture::adminExec(QStringLiteral("call sp_rebuild_balances()"));
        return {kept, TestFixture::adminRows(kBalanceRows) + TestFixture::adminRows(kMonthRows)};
    }

    // A new bill of 200 lines, 66 of them 螺栓, saved while the server is killed, then saved again.
    void killMidSave(TfrmBill_CGYK *bill, int kill)
    {
        fx->ui().clear();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        const int goods[] = {data.screw, data.nut, data.bolt};
        for (int i = 0; i < 200; ++i) {
            bill->lines().append();
            bill->lines().setValue(QStringLiteral("goods_id"), goods[i % 3]);
            bill->lines().setValue(QStringLiteral("quantity"), 1.0);
            bill->lines().setValue(QStringLiteral("price"), 2.0);
            bill->lines().setValue(QStringLiteral("amount"), 2.0);
            QVERIFY(bill->lines().post());
        }
        const QString billNo = bill->pnlHeader->edBillNo->text();

        // Another session holds the stock row of 螺栓, so the save stops inside
        // its transaction, header and some lines written; then the server dies.
        std::atomic<bool> holding = false, killed = false;
        std::thread holder([&] {
            {
                QSqlQuery q(TestFixture::adminConnection(QStringLiteral("holder")));
                q.exec(QStringLiteral("start transaction"));
                q.exec(
                    QStringLiteral("select quantity from tb_stock_balance where goods_id=%1 and store_id=%2 for update")
                        .arg(data.bolt)
                        .arg(data.storeA));
                holding = true;
                TestFixture::waitForBlockedSession(q);
                server.kill();
                killed = true;
            }
            QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        });
        while (!holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        bill->btnSaveClick();
        holder.join();
        QVERIFY(killed);

        const QStringList said = fx->ui().texts();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().startsWith(QStringLiteral("保存失败|与数据库服务器的连接")), qPrintable(said.first()));
        QVERIFY(bill->editing());
        QCOMPARE(bill->lines().recordCount(), 200);
        QVERIFY(bill->lines().hasPendingUpdates());

        QVERIFY(server.run(QStringLiteral("start")));
        const QString after = billRows(bill->document().guid());
        QVERIFY2(after == QLatin1String("0 0") || after == QLatin1String("1 200"), qPrintable(after));
        auto [kept, rebuilt] = keptAndRebuilt();
        QCOMPARE(kept, rebuilt);

        fx->ui().clear();
        bill->btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("提示|采购入库\n【%1】\n保存成功!").arg(billNo)));
        QCOMPARE(billRows(bill->document().guid()), QStringLiteral("1 200"));
        std::tie(kept, rebuilt) = keptAndRebuilt();
        QCOMPARE(kept, rebuilt);
        // The connection's temporary tables are there again.
        fx->dm().execSQL(QStringLiteral("call sp_store_goods(0,0,0)"));
        QCOMPARE(fx->scalar(QStringLiteral("select quantity from temp_store_goods where goods_id=%1 and store_id=%2")
                                .arg(data.bolt)
                                .arg(data.storeA))
                     .toDouble(),
                 10.0 + 66 * kill);
    }
private slots:
    void initTestCase()
    {
        QVERIFY(server.run(QStringLiteral("start")));
        qputenv("CK_TEST_HOST", "127.0.0.1");
        qputenv("CK_TEST_PORT", QByteArray::number(server.port()));
        qputenv("CK_TEST_DB_DIR", server.dataDir().toUtf8());
        fx = std::make_unique<TestFixture>();
    }
    void cleanupTestCase()
    {
        fx.reset();
        server.run(QStringLiteral("stop"));
    }

    // Once in the test suite; CK_SERVER_KILLS=20 runs it as often (the long run).
    void aKillMidSaveLeavesTheBillWholeOrAbsent()
    {
        fx->reset();
        data = BillData::write(*fx);
        addOpeningStock(*fx, data.storeA, data.bolt, 10, 1);
        auto bill = openBill<TfrmBill_CGYK>();
        const int kills = qMax(1, qEnvironmentVariableIntValue("CK_SERVER_KILLS"));
        for (int kill = 1; kill <= kills; ++kill) {
            killMidSave(bill.get(), kill);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(TestServerKill)
#include "tst_serverkill.moc"
