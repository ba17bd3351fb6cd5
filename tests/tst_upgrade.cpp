// A database as the first commit of this repository created it (its
// schema.sql and seed.sql, read from git), filled with a year of bills and
// with passwords of every kind, then upgraded with the current files
// (scripts/migrate): a backup of it as it was comes first, every row stays,
// every user logs in with his password, every stock figure equals the plain
// sums of the raw rows, and the database ends as one created new: its
// structure, its seed and rights rows and the client account's rights on it.
#include "StockHistory.h"
#include "TestFixture.h"
#include "data/DbConnection.h"
#include "data/UserLogin.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kOld = QStringLiteral("ck_t_upgrade_old");

// Runs a program in the source folder and gives its output; a failure ends the test program.
QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess p;
    p.setWorkingDirectory(QStringLiteral(CK_SOURCE_DIR));
    p.start(program, arguments);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        qFatal("%s failed: %s%s", qPrintable(program), p.readAllStandardError().constData(),
               p.readAllStandardOutput().constData());
    return p.readAllStandardOutput();
}

// A file of database/ as the first commit that had that folder held it.
QByteArray firstCommitFile(const QString &file)
{
    const QString first =
        QString::fromUtf8(run(QStringLiteral("git"),
                              {QStringLiteral("log"), QStringLiteral("--reverse"), QStringLiteral("--format=%H"),
                               QStringLiteral("--"), QStringLiteral("database")}))
            .section(QLatin1Char('\n'), 0, 0);
    if (first.isEmpty())
        qFatal("no commit with database files: the test needs the repository's history");
    return run(QStringLiteral("git"), {QStringLiteral("show"), first + QStringLiteral(":database/") + file});
}

const QString kCards = QStringLiteral("ck_t_upgrade_cards");

// routines.sql as it was before the stock cards became quarterly: monthly
// cards, each month marked by a row of goods and store -1.
QByteArray monthlyCardRoutines()
{
    const QString added =
        QString::fromUtf8(run(QStringLiteral("git"),
                              {QStringLiteral("log"), QStringLiteral("--follow"), QStringLiteral("--format=%H"),
                               QStringLiteral("--diff-filter=A"), QStringLiteral("--"),
                               QStringLiteral("database/migrations/0042_quarter_stock_cards.sql")}))
            .trimmed()
            .section(QLatin1Char('\n'), -1);
    if (added.isEmpty())
        qFatal("no commit adding the quarterly cards: the test needs the repository's history");
    return run(QStringLiteral("git"), {QStringLiteral("show"), added + QStringLiteral("^:database/routines.sql")});
}

void migrate(const QStringList &arguments)
{
    run(QStringLiteral(CK_SOURCE_DIR "/scripts/migrate"),
        arguments + QStringList{QStringLiteral("--")} + TestFixture::adminClientOptions());
}

// The rows of a table, without the columns that two copies made at different
// times hold differently (times, salts and hashes of passwords).
QStringList seedRows(const QString &table, const QString &database)
{
    QStringList columns;
    for (const QString &c : TestFixture::adminRows(
             QStringLiteral("select column_name from information_schema.columns where table_schema = '%1' and "
                            "table_name = '%2' and column_name not in ('create_date', 'applied_at', 'changed_at', "
                            "'salt', 'hash') order by ordinal_position")
                 .arg(database, table),
             database))
        columns << QStringLiteral("`%1`").arg(c);
    return TestFixture::adminRows(
        QStringLiteral("select %1 from `%2` order by %1").arg(columns.join(QLatin1Char(',')), table), database);
}

// What the client account may do on a database.
QStringList clientRights(const QString &database)
{
    return TestFixture::adminRows(
        QStringLiteral("select table_name, privilege_type from information_schema.table_privileges "
                       "where grantee = '''ck_client''@''''' and table_schema = '%1' "
                       "union all select routine_name, proc_priv from mysql.procs_priv "
                       "where user = 'ck_client' and db = '%1' order by 1, 2")
            .arg(database),
        database);
}

// The base tables of a database, each with the statement that reads all its
// rows in its present columns; the balance tables are left out, being derived,
// and so are the plain passwords that the upgrade replaces by hashes, the
// roles' rights, which it mends, and the modules, to which it adds new
// screens (both compared with a new database's below), and the lines' header
// ids, which it fills (checked below).
QMap<QString, QString> rowQueries(const QString &database)
{
    QMap<QString, QString> out;
    for (const QString &row : TestFixture::adminRows(
             QStringLiteral("select t.table_name, group_concat(concat('`', c.column_name, '`') "
                            "  order by c.ordinal_position) "
                            "from information_schema.tables t join information_schema.columns c "
                            "  on c.table_schema = t.table_schema and c.table_name = t.table_name "
                            "where t.table_schema = '%1' and t.table_type = 'BASE TABLE' "
                            "  and t.table_name not in ('tb_stock_balance', 'tb_stock_month', 'tb_schema_version', "
                            "    'tb_role_rights', 'tb_module') "
                            "  and c.column_name <> 'password' "
                            "  and not (t.table_name = 'tb_in_out_detail' and c.column_name = 'main_id') "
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
    QTemporaryDir backups;

private slots:
    void initTestCase()
    {
        fx = std::make_unique<TestFixture>();
        TestFixture::adminExec(QStringLiteral("drop database if exists ") + kOld);
        TestFixture::adminExec(
            QStringLiteral("create database %1 default character set utf8mb4 collate utf8mb4_general_ci").arg(kOld));
        for (const QString &file : {QStringLiteral("schema.sql"), QStringLiteral("seed.sql")})
            run(QStringLiteral("mariadb"),
                TestFixture::adminClientOptions() +
                    QStringList{QStringLiteral("--default-character-set=utf8mb4"), kOld},
                firstCommitFile(file));
    }
    void cleanupTestCase()
    {
        TestFixture::adminExec(QStringLiteral("drop database if exists ") + kOld);
        TestFixture::adminExec(QStringLiteral("drop database if exists ") + kCards);
        fx.reset();
    }

    void upgradeKeepsRowsPasswordsAndStockFigures()
    {
        // The office's own data, and passwords of every kind, as the first release kept them.
        const QStringList history = stockHistory();
        for (const QString &sql : history)
            TestFixture::adminExec(sql, kOld);
        TestFixture::adminExec(
            QStringLiteral(
                "insert into tb_employee (id, emp_no, emp_name) values (10, 'e10', '王五'), (11, 'e11', '赵六')"),
            kOld);
        TestFixture::adminExec(QStringLiteral("insert into tb_user (id, role_id, emp_id, password) values "
                                              "(10, 2, 10, 'it''s 密码\\\\'), (11, 2, 11, NULL)"),
                               kOld);
        const QMap<QString, QString> reads = rowQueries(kOld);
        QMap<QString, QStringList> before;
        for (auto it = reads.cbegin(); it != reads.cend(); ++it)
            before[it.key()] = TestFixture::adminRows(it.value(), kOld);
        QCOMPARE(before.value(QStringLiteral("tb_in_out_detail")).size(),
                 history.filter(QStringLiteral("insert into tb_in_out_detail")).size());

        migrate({QStringLiteral("--backup-dir"), backups.path(), kOld});

        // The backup holds the database as it was, before anything was applied
        // to it, and only its owner may read it.
        const QFileInfoList dumps =
            QDir(backups.path()).entryInfoList({kOld + QStringLiteral("-unversioned-*.sql")}, QDir::Files);
        QCOMPARE(dumps.size(), 1);
        QCOMPARE(dumps.first().permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QFile dump(dumps.first().filePath());
        QVERIFY(dump.open(QIODevice::ReadOnly));
        const QByteArray dumped = dump.readAll();
        QVERIFY(dumped.contains("`password` varchar(50)"));
        QVERIFY(!dumped.contains("tb_schema_version"));
        QVERIFY(!dumped.contains("tb_stock_rule"));

        // The same columns read again (the plain passwords excepted): later migrations may add others.
        for (auto it = reads.cbegin(); it != reads.cend(); ++it)
            QCOMPARE(TestFixture::adminRows(it.value(), kOld), before.value(it.key()));

        DbConnection old(QStringLiteral("old"));
        old.configure(TestFixture::settings(kOld));
        old.open();
        const QList<std::pair<QString, QString>> logins = {{QStringLiteral("管理员"), QStringLiteral("888888")},
                                                           {QStringLiteral("测试用户"), QStringLiteral("123456")},
                                                           {QStringLiteral("王五"), QStringLiteral("it's 密码\\")},
                                                           {QStringLiteral("赵六"), QString()}};
        for (const auto &[name, password] : logins) {
            QVERIFY2(UserLogin::withPassword(old, name, password, false), qPrintable(name));
            QVERIFY(!UserLogin::withPassword(old, name, password + QLatin1Char('x'), false));
        }

        // Sales lines saved with one price sell at it: their selling figures are
        // their cost, so the sales reports' gross profit of old bills is 0; no other kind sells.
        QCOMPARE(TestFixture::rows(old, QStringLiteral("select sign in (1,11), count(*), "
                                                       "sum(sale_price<=>price and sale_amount<=>amount), "
                                                       "sum(sale_price is null and sale_amount is null) "
                                                       "from v_in_out_detail group by 1 order by 1")),
                 TestFixture::rows(old, QStringLiteral("select sign in (1,11), count(*), sum(sign in (1,11)), "
                                                       "sum(sign not in (1,11)) from v_in_out_detail "
                                                       "group by 1 order by 1")));

        QCOMPARE(
            TestFixture::rows(old, QStringLiteral("select count(*) from tb_in_out_detail d where not (main_id <=> "
                                                  "(select min(m.id) from tb_in_out_main m where m.guid = d.guid))")),
            QStringList{"0"});
        old.exec(QStringLiteral("call sp_store_goods(0,0,0)"));
        QCOMPARE(TestFixture::rows(old, kStoreGoodsRows), TestFixture::rows(old, expectedStock(0, QString(), 0)));
        old.exec(QStringLiteral("call sp_store_goods(2,000001,0)"));
        QCOMPARE(TestFixture::rows(old, kStoreGoodsRows),
                 TestFixture::rows(old, expectedStock(2, QStringLiteral("000001"), 0)));
        old.exec(QStringLiteral("call sp_store_hz('2024-05-17','2024-11-09',0,0,0)"));
        QCOMPARE(TestFixture::rows(old, kSummaryRows),
                 TestFixture::rows(old, expectedSummary(QStringLiteral("2024-05-17"), QStringLiteral("2024-11-09"), 0,
                                                        QString(), 0)));
    }

    // A database with the monthly stock cards of the earlier routines and a
    // history whose every month has its card, upgraded: the cards become
    // quarterly, hold the plain sums of the raw rows and carry no marker rows;
    // every line names its header by id; the reports give the plain figures.
    void upgradeConvertsMonthlyStockCards()
    {
        TestFixture::adminExec(QStringLiteral("drop database if exists ") + kCards);
        migrate({QStringLiteral("--target"), QStringLiteral("6"), kCards});
        run(QStringLiteral("mariadb"),
            TestFixture::adminClientOptions() + QStringList{QStringLiteral("--default-character-set=utf8mb4"), kCards},
            monthlyCardRoutines());
        for (const QString &sql : stockHistory())
            TestFixture::adminExec(sql, kCards);
        TestFixture::adminExec(QStringLiteral("call sp_rebuild_balances()"), kCards);
        QVERIFY(
            TestFixture::adminRows(QStringLiteral("select count(*) from tb_stock_start where goods_id = -1"), kCards)
                .value(0)
                .toInt() > 12);

        migrate({kCards});

        DbConnection db(QStringLiteral("cards"));
        db.configure(TestFixture::settings(kCards));
        db.open();
        QCOMPARE(
            TestFixture::rows(db, QStringLiteral("select count(*) from tb_in_out_detail d where not (main_id <=> "
                                                 "(select min(m.id) from tb_in_out_main m where m.guid = d.guid))")),
            QStringList{"0"});
        QCOMPARE(TestFixture::rows(db, QStringLiteral("select count(*) from tb_stock_start where goods_id < 0 or "
                                                      "store_id < 0 or (quantity = 0 and amount = 0)")),
                 QStringList{"0"});
        const QStringList quarters = TestFixture::rows(db, kCheckpoints);
        QVERIFY(quarters.contains(QStringLiteral("2024-01-01")));
        QVERIFY(quarters.contains(QStringLiteral("2025-01-01")));
        QCOMPARE(TestFixture::rows(db, QStringLiteral("select count(distinct month) from tb_stock_start where month "
                                                      "not in (select month from tb_stock_checkpoint)")),
                 QStringList{"0"});
        for (const QString &quarter : quarters)
            QCOMPARE(TestFixture::rows(db, startBalanceRows(quarter)),
                     TestFixture::rows(db, expectedStartBalances(quarter)));
        db.exec(QStringLiteral("call sp_store_hz('2024-05-17','2024-11-09',0,0,0)"));
        QCOMPARE(TestFixture::rows(db, kSummaryRows),
                 TestFixture::rows(
                     db, expectedSummary(QStringLiteral("2024-05-17"), QStringLiteral("2024-11-09"), 0, QString(), 0)));
        db.exec(QStringLiteral("call sp_store_mx('2024-06-17','2024-08-05',0,0,0,0)"));
        QCOMPARE(TestFixture::rows(db, kDetailOpeningRows),
                 TestFixture::rows(db, expectedDetailOpenings(QStringLiteral("2024-06-17"),
                                                              QStringLiteral("2024-08-05"), 0, QString(), 0, false)));
    }

    // Run after the upgrade above: the upgraded database and the fixture's,
    // created new from the same files, are alike.
    void upgradedDatabaseHasTheStructureOfANewOne()
    {
        QCOMPARE(structure(kOld), structure(TestFixture::databaseName()));
    }

    // The rows a new database starts with, the roles' rights among them, are
    // those of the upgraded one in every table the office's data left alone;
    // the client account may do the same on both.
    void upgradedDatabaseHasTheSeedAndRightsOfANewOne()
    {
        const QStringList tables = TestFixture::adminRows(
            QStringLiteral("select table_name from information_schema.tables where table_schema = database() "
                           "and table_type = 'BASE TABLE' and table_name not in ('tb_goods', 'tb_goods_class', "
                           "'tb_store', 'tb_store_begin', 'tb_in_out_main', 'tb_in_out_detail', 'tb_employee', "
                           "'tb_user', 'tb_user_password', 'tb_stock_balance', 'tb_stock_month', 'tb_stock_start', "
                           "'tb_stock_checkpoint', 'tb_borrow_balance', 'tb_bill_day', "
                           "'tb_login_session')"));
        QVERIFY(tables.contains(QStringLiteral("tb_role_rights")));
        for (const QString &table : tables)
            QCOMPARE(seedRows(table, kOld), seedRows(table, TestFixture::databaseName()));
        // The seed's employees and users, beside the office's own.
        for (const QString &table :
             {QStringLiteral("tb_employee"), QStringLiteral("tb_user"), QStringLiteral("tb_user_password")})
            QCOMPARE(seedRows(table, kOld).mid(0, 2), seedRows(table, TestFixture::databaseName()));
        QCOMPARE(clientRights(kOld), clientRights(TestFixture::databaseName()));
    }
};

QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
