// A database as the first release with a schema version left it, filled with
// bills through the client's account, then upgraded with the current files
// (scripts/migrate): every row stays, every stock figure equals the plain sums
// of the raw rows, and the database ends with the structure of one created new.
#include "StockHistory.h"
#include "TestFixture.h"
#include "data/DbConnection.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The schema version of the first release that recorded one.
constexpr int kFirstRelease = 0;

const QString kOld = QStringLiteral("ck_t_upgrade_old");

void migrate(const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(CK_SOURCE_DIR "/scripts/migrate"),
            arguments + QStringList{QStringLiteral("--")} + TestFixture::adminClientOptions());
    QVERIFY2(p.waitForFinished(300000) && p.exitCode() == 0, p.readAll().constData());
}

// The base tables of a database, each with the statement that reads all its
// rows in its present columns; the balance tables are left out, being derived.
QMap<QString, QString> rowQueries(const QString &database)
{
    QMap<QString, QString> out;
    for (const QString &row : TestFixture::adminRows(
             QStringLiteral("select t.table_name, group_concat(concat('`', c.column_name, '`') "
                            "  order by c.ordinal_position) "
                            "from information_schema.tables t join information_schema.columns c "
                            "  on c.table_schema = t.table_schema and c.table_name = t.table_name "
                            "where t.table_schema = '%1' and t.table_type = 'BASE TABLE' "
                            "  and t.table_name not in ('tb_stock_balance', 'tb_stock_month', 'tb_schema_version') "
                            "group by t.table_name")
                 .arg(database),
             database)) {
        const QString table = row.section(QLatin1Char(' '), 0, 0);
        const QString columns = row.section(QLatin1Char(' '), 1);
        out[table] = QStringLiteral("select %1 from %2 order by %1").arg(columns, table);
    }
    return out;
}

// Tables, views, routines, triggers and recorded versions of a database, as
// text without the database's name and the tables' counters.
QStringList structure(const QString &database)
{
    QStringList out;
    const auto show = [&](const QString &what, const QString &name, const char *column) {
        QSqlQuery q = TestFixture::adminQuery(QStringLiteral("show create %1 `%2`").arg(what, name), database);
        q.next();
        QString text = q.value(column).toString();
        text.remove(QRegularExpression(QStringLiteral(" AUTO_INCREMENT=\\d+")));
        text.replace(database, QStringLiteral("<db>"));
        out << what + QLatin1Char(' ') + name + QLatin1String(": ") + text;
    };
    for (QSqlQuery q = TestFixture::adminQuery(QStringLiteral("show full tables"), database); q.next();) {
        if (q.value(1).toString() == QLatin1String("VIEW"))
            show(QStringLiteral("view"), q.value(0).toString(), "Create View");
        else
            show(QStringLiteral("table"), q.value(0).toString(), "Create Table");
    }
    for (QSqlQuery q = TestFixture::adminQuery(
             QStringLiteral("select routine_type, routine_name from information_schema.routines "
                            "where routine_schema = '%1' order by routine_type, routine_name")
                 .arg(database),
             database);
         q.next();) {
        const bool procedure = q.value(0).toString() == QLatin1String("PROCEDURE");
        show(procedure ? QStringLiteral("procedure") : QStringLiteral("function"), q.value(1).toString(),
             procedure ? "Create Procedure" : "Create Function");
    }
    out << TestFixture::adminRows(
        QStringLiteral("select trigger_name, action_timing, event_manipulation, event_object_table, action_order, "
                       "action_statement from information_schema.triggers where trigger_schema = '%1' "
                       "order by trigger_name")
            .arg(database),
        database);
    out << TestFixture::adminRows(
        QStringLiteral("select script, coalesce(version, '-'), checksum from tb_schema_version order by script"),
        database);
    return out;
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;
    std::unique_ptr<DbConnection> old;

private slots:
    void initTestCase()
    {
        fx = std::make_unique<TestFixture>();
        TestFixture::adminExec(QStringLiteral("drop database if exists ") + kOld);
        migrate({QStringLiteral("--target"), QString::number(kFirstRelease), kOld});
        old = std::make_unique<DbConnection>(QStringLiteral("old"));
        old->configure(TestFixture::settings(kOld));
        old->open();
    }
    void cleanupTestCase()
    {
        old.reset();
        TestFixture::adminExec(QStringLiteral("drop database if exists ") + kOld);
        fx.reset();
    }

    void upgradeKeepsRowsAndStockFigures()
    {
        const QStringList history = stockHistory();
        for (const QString &sql : history)
            old->exec(sql);
        const QMap<QString, QString> reads = rowQueries(kOld);
        QMap<QString, QStringList> before;
        for (auto it = reads.cbegin(); it != reads.cend(); ++it)
            before[it.key()] = TestFixture::rows(*old, it.value());
        QCOMPARE(before.value(QStringLiteral("tb_in_out_detail")).size(),
                 history.filter(QStringLiteral("insert into tb_in_out_detail")).size());

        migrate({kOld});

        // The same columns read again: later migrations may add others.
        for (auto it = reads.cbegin(); it != reads.cend(); ++it)
            QCOMPARE(TestFixture::rows(*old, it.value()), before.value(it.key()));

        old->exec(QStringLiteral("call sp_store_goods(0,0,0)"));
        QCOMPARE(TestFixture::rows(*old, kStoreGoodsRows), TestFixture::rows(*old, expectedStock(0, QString(), 0)));
        old->exec(QStringLiteral("call sp_store_goods(2,000001,0)"));
        QCOMPARE(TestFixture::rows(*old, kStoreGoodsRows),
                 TestFixture::rows(*old, expectedStock(2, QStringLiteral("000001"), 0)));
        old->exec(QStringLiteral("call sp_store_hz('2024-05-17','2024-11-09',0,0,0)"));
        QCOMPARE(TestFixture::rows(*old, kSummaryRows),
                 TestFixture::rows(*old, expectedSummary(QStringLiteral("2024-05-17"), QStringLiteral("2024-11-09"), 0,
                                                         QString(), 0)));
    }

    // Run after the upgrade above: the upgraded database and the fixture's,
    // created new from the same files, are alike.
    void upgradedDatabaseHasTheStructureOfANewOne()
    {
        QCOMPARE(structure(kOld), structure(TestFixture::databaseName()));
    }
};

QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
