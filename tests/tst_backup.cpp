// Backups and restores: a backup read in one snapshot comes back row for row
// with the passwords and the balances a rebuild gives; every file that cannot
// be restored is refused with its reason and changes nothing; a backup taken
// while clerks save bills restores whole bills only; files are private; the
// scheduled backups keep what they promise; the screens do it for an
// administrator alone.
#include "LoadRun.h"
#include "StockHistory.h"
#include "TestFixture.h"
#include "admin/uBackup.h"
#include "admin/uRestore.h"
#include "app/ScheduledBackup.h"
#include "data/Backup.h"
#include "data/BackupSchedule.h"
#include "data/BackupTask.h"
#include "data/DbError.h"
#include "data/UserLogin.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <unistd.h>

namespace {

// The tables a backup holds, as the administrative account sees them.
QStringList backedUpTables()
{
    QStringList tables = TestFixture::adminRows(QStringLiteral(
        "select concat('tb_', substring(table_name, 12)) from information_schema.tables "
        "where table_schema = database() and table_name like 'tb\\_restore\\_%' and table_name <> 'tb_restore_run' "
        "order by 1"));
    return tables;
}

// Every backed-up table's row count and checksum, the passwords included.
QStringList contents()
{
    QStringList out;
    for (const QString &table : backedUpTables())
        out << table + QLatin1Char(' ') +
                   TestFixture::adminRows(QStringLiteral("select count(*) from ") + table).join(QString()) +
                   QLatin1Char(' ') +
                   TestFixture::adminRows(QStringLiteral("checksum table ") + table).join(QString()).section(' ', 1);
    return out;
}

// The balances and the months' movements, without the rows whose entries
// have all been taken out again (a rebuild drops those).
QStringList stock() { return TestFixture::adminRows(kBalanceRows) + TestFixture::adminRows(kMonthRows); }

// The stock as it is equals what a rebuild from the rows makes of it: the
// balances, the months and the cards of the quarters computed so far (a
// rebuild computes every quarter's).
void checkStockAsRebuilt()
{
    const QStringList quarters = TestFixture::adminRows(kCheckpoints);
    const auto read = [&] {
        QStringList rows = stock();
        for (const QString &quarter : quarters)
            rows << quarter << TestFixture::adminRows(startBalanceRows(quarter));
        return rows;
    };
    const QStringList kept = read();
    TestFixture::adminExec(QStringLiteral("call sp_rebuild_balances()"));
    QCOMPARE(read(), kept);
}

QStringList scratchRows()
{
    QStringList out;
    for (const QString &table : backedUpTables())
        out +=
            TestFixture::adminRows(QStringLiteral("select '%1', count(*) from tb_restore_%2").arg(table, table.mid(3)));
    return out;
}

// A day's history with the values a file must carry exactly: texts with tabs,
// line breaks, backslashes, quotes and characters beyond the basic plane,
// NULLs, decimals with ten places, dates, and binary data with every byte.
void writeHistory(TestFixture &fx)
{
    fx.exec(QStringLiteral("insert into tb_store (id, store_no, store_name) values (1, '01', '主仓'), "
                           "(2, '02', 'O''Neil\\\\仓\\t库')"));
    fx.exec(QStringLiteral("insert into tb_goods (id, class_id, goods_no, goods_name, memo, in_price) values "
                           "(1, 1, 'G1', '扳手', '第一行\\n第二行\\r\\n😀', 12.3456789012), "
                           "(2, 1, 'G2', '螺丝', null, null)"));
    fx.exec(QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity, price, amount) values "
                           "(1, 1, 10, 2.5, 25), (2, 2, 3.3333333333, 1, 3.3333333333)"));
    for (int i = 1; i <= 30; ++i) {
        const QString guid = QStringLiteral("G%1").arg(i);
        fx.exec(QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, bill_no, "
                               "guid, memo) values (now() - interval %1 day, %2, %3, %4, 'B%1', '%5', 'a\\tb')")
                    .arg(i)
                    .arg(i % 3 == 0 ? 11 : 0)
                    .arg(i % 3 == 0 ? 0 : 1)
                    .arg(i % 3 == 0 ? 1 : 0)
                    .arg(guid));
        fx.exec(QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount) values "
                               "('%1', 1, %2, 2, %2 * 2), ('%1', 2, 0.0000000001, 1, 0.0000000001)")
                    .arg(guid)
                    .arg(i));
    }
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every += char(b);
    fx.db().exec(QStringLiteral("insert into tb_report (formtype, report_name, report_file) values ('x', '模板', ?)"),
                 DbConnection::Kind::Write, {every + every});
}

// The administrator logs in as the login dialog does, which gives the
// connection the session that backups and restores ask for.
void logInAdministrator(TestFixture &fx, const QString &password = QStringLiteral("888888"))
{
    QVERIFY(UserLogin::withPassword(fx.db(), QStringLiteral("管理员"), password, false));
}

// Runs backup work on a connection of its own with the login's session; the error text.
QString runTask(TestFixture &fx, BackupTask::Work work)
{
    BackupTask task(TestFixture::settings(), Backup::sessionToken(fx.db()), std::move(work));
    task.start();
    return task.wait();
}

Backup::Made makeBackup(TestFixture &fx, const QString &path)
{
    Backup::Made made;
    const QString error = runTask(fx, [&](DbConnection &db, const Backup::Progress &progress) {
        made = Backup::make(db, path, Backup::Passwords::Session, progress);
    });
    if (!error.isEmpty())
        qFatal("backup failed: %s", qPrintable(error));
    return made;
}

QString restore(TestFixture &fx, const QString &path)
{
    const int keep = fx.db().serverConnectionId();
    return runTask(
        fx, [&](DbConnection &db, const Backup::Progress &progress) { Backup::restore(db, path, keep, progress); });
}

// A backup file written by hand: its manifest as given, the rows as given.
void writeFile(const QString &path, const Backup::Manifest &manifest, const QList<std::pair<QString, QByteArray>> &rows)
{
    Backup::Writer writer(path);
    writer.addManifest(manifest);
    for (const auto &[table, lines] : rows)
        writer.addRows(table, lines);
    writer.finish();
}

// A copy of a backup with one table's columns and values changed as `change`
// says (the checksums are those of the changed rows).
using RowChange = std::function<void(QStringList &columns, QList<std::optional<QByteArray>> &fields)>;
void rewrite(const QString &from, const QString &to, const QString &table, const RowChange &change)
{
    Backup::Reader reader(from);
    Backup::Manifest manifest = reader.manifest();
    QStringList original;
    for (Backup::Table &t : manifest.tables) {
        if (t.name != table)
            continue;
        original = t.columns;
        QList<std::optional<QByteArray>> probe(original.size());
        change(t.columns, probe);
    }
    Backup::Writer writer(to);
    writer.addManifest(manifest);
    QString name;
    QByteArray lines;
    while (reader.nextRows(name, lines)) {
        if (name == table) {
            QByteArray changed;
            for (const QByteArray &line : lines.split('\n')) {
                if (line.isEmpty())
                    continue;
                QStringList columns = original;
                auto fields = Backup::decodeRow(line, int(original.size()));
                change(columns, fields);
                changed += Backup::encodeRow(fields);
            }
            lines = changed;
        }
        writer.addRows(name, lines);
    }
    writer.finish();
}

Backup::Manifest unitsManifest(int schemaVersion, qint64 rows)
{
    Backup::Manifest m;
    m.schemaVersion = schemaVersion;
    m.created = QDateTime::currentDateTime();
    m.program = QStringLiteral("1.0");
    m.database = QStringLiteral("ck_db");
    m.tables << Backup::Table{QStringLiteral("tb_unit"), {QStringLiteral("id"), QStringLiteral("unit_name")}, {}, rows};
    return m;
}

// 14,641 lines of bill G6, more than the triggers would post in a restore.
QString manyLines()
{
    const QString numbers = QStringLiteral("(select 0 i union all select 1 union all select 2 union all select 3 union "
                                           "all select 4 union all select 5 union all select 6 union all select 7 "
                                           "union all select 8 union all select 9 union all select 10)");
    return QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount) "
                          "select 'G6', 1 + a.i % 2, a.i + 10 * b.i + 100 * c.i + 1000 * d.i, 1, a.i "
                          "from %1 a, %1 b, %1 c, %1 d")
        .arg(numbers);
}

// The permission bits of the owner, the group and the others.
constexpr int kOwnerGroupOther = 0x7077;

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        fx->reset();
        writeHistory(*fx);
        logInAdministrator(*fx);
        Backup::Settings settings;
        settings.folder = fx->workPath(QStringLiteral("backups"));
        settings.save();
    }

    // Back up, change and delete, restore: every table as it was, passwords
    // included, the stock balances what a rebuild gives, everybody logged out.
    void restoreBringsBackEveryRow()
    {
        const QStringList before = contents();
        const QStringList stockBefore = stock();
        const Backup::Made made = makeBackup(*fx, fx->workPath(QStringLiteral("a.ckbak")));
        QVERIFY(made.manifest.passwords);
        QCOMPARE(made.manifest.table(QStringLiteral("tb_in_out_detail"))->rows, 60);

        fx->exec(QStringLiteral("delete from tb_in_out_detail where guid in ('G1', 'G2', 'G7')"));
        fx->exec(QStringLiteral("delete from tb_in_out_main where guid in ('G3', 'G7')"));
        fx->exec(QStringLiteral("update tb_goods set goods_name = '改名', memo = null"));
        // Equal to the backup's rows under the tables' collation, but not the same.
        fx->exec(
            QStringLiteral("update tb_store set store_no = concat(store_no, ' '), store_name = upper(store_name)"));
        fx->exec(QStringLiteral("delete from tb_store_begin where store_id = 2"));
        fx->exec(QStringLiteral("delete from tb_report"));
        fx->exec(QStringLiteral("insert into tb_unit (unit_name) values ('个')"));
        UserLogin::setPassword(fx->db(), 1, QStringLiteral("later"));
        QVERIFY(contents() != before);

        QCOMPARE(restore(*fx, made.path), QString());
        QCOMPARE(contents(), before);
        QCOMPARE(stock(), stockBefore);
        checkStockAsRebuilt();
        QCOMPARE(scratchRows().filter(QRegularExpression(QStringLiteral(" [1-9]"))), QStringList());
        // The password of the backup logs in again; every session has ended.
        QVERIFY(!UserLogin::withPassword(fx->db(), QStringLiteral("管理员"), QStringLiteral("later"), false));
        QVERIFY(UserLogin::withPassword(fx->db(), QStringLiteral("管理员"), QStringLiteral("888888"), false));
        QCOMPARE(TestFixture::adminRows(QStringLiteral("select count(*) from tb_login_session")),
                 QStringList(QStringLiteral("1")));
    }

    // A table of several pages (the last one part full, its ids with gaps)
    // comes back whole: each page starts after the last id of the one before.
    void restoreBringsBackTablesOfManyPages()
    {
        const QString digits = QStringLiteral("(select 0 i union all select 1 union all select 2 union all "
                                              "select 3 union all select 4 union all select 5 union all "
                                              "select 6 union all select 7 union all select 8 union all select 9)");
        fx->exec(QStringLiteral("insert into tb_goods (id, class_id, goods_no, goods_name, memo) "
                                "select 10 + 3 * n, 1, concat('N', n), concat('货', n), if(n % 7 = 0, null, 'x\\ty') "
                                "from (select a.i + 10 * b.i + 100 * c.i + 1000 * d.i + 10000 * e.i n "
                                "from %1 a, %1 b, %1 c, %1 d, %1 e where e.i < 5) s")
                     .arg(digits));
        const QStringList before = contents();
        const Backup::Made made = makeBackup(*fx, fx->workPath(QStringLiteral("p.ckbak")));
        QCOMPARE(made.manifest.table(QStringLiteral("tb_goods"))->rows, 50002);

        fx->exec(QStringLiteral("delete from tb_goods where id > 2 and id % 2 = 0"));
        fx->exec(QStringLiteral("update tb_goods set memo = 'changed' where id % 5 = 0"));
        QVERIFY(contents() != before);
        QCOMPARE(restore(*fx, made.path), QString());
        QCOMPARE(contents(), before);
    }

    // A restore writes only the rows that differ: the bill and opening-stock
    // rows among them go through the balance triggers when they are few,
    // around them and a rebuild when they are many; rows whose stock and
    // unique keys stay are updated in place, and a table whose rows are
    // mostly new is emptied and filled again whole. Either way every
    // row is the backup's and the stock is what a rebuild gives, the cards
    // of earlier quarters too. `history` is written before the backup,
    // `changes` after it.
    void restoreKeepsTheStockOfARebuild_data()
    {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("nothing changed") << QStringList() << QStringList();
        QTest::newRow("a few bills changed")
            << QStringList()
            << QStringList{
                   QStringLiteral(
                       "insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, bill_no, guid) "
                       "values (now() - interval 1 year, 0, 2, 0, 'OLD', 'OLD')"),
                   QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount) "
                                  "values ('OLD', 2, 5, 1, 5), ('OLD', 1, 2, 3, 6)"),
                   QStringLiteral(
                       "update tb_in_out_detail set quantity = quantity + 1, amount = amount + 2 where guid = 'G4'"),
                   QStringLiteral("update tb_in_out_detail set goods_id = 2 where guid = 'G9' and goods_id = 1"),
                   QStringLiteral("update tb_in_out_main set in_store_id = 2 where guid = 'G8'"),
                   QStringLiteral(
                       "update tb_in_out_main set create_date = now() - interval 400 day where guid = 'G10'"),
                   QStringLiteral("delete from tb_in_out_main where guid = 'G5'"),
                   QStringLiteral("delete from tb_in_out_detail where guid in ('G5', 'G11')"),
                   QStringLiteral("update tb_store_begin set quantity = 7, amount = 17.5 where store_id = 1"),
                   QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity, price, amount) "
                                  "values (2, 1, 4, 1, 4)")};
        QTest::newRow("more lines than posting them pays for") << QStringList() << QStringList{manyLines()};
        QTest::newRow("most lines of the backup differ")
            << QStringList{manyLines()}
            << QStringList{QStringLiteral("update tb_in_out_detail set quantity = quantity + 1 where id % 10 <> 0"),
                           QStringLiteral("delete from tb_in_out_detail where guid = 'G3'"),
                           QStringLiteral("update tb_in_out_main set out_store_id = 2 where guid = 'G6'")};
        // Updated in place, but for the lines moved to another bill: their
        // update trigger would give them that bill's header.
        QTest::newRow("every line changed where the stock does not look")
            << QStringList{manyLines()}
            << QStringList{QStringLiteral("update tb_in_out_detail set is_stop = 1 - is_stop, memo = 'x'"),
                           QStringLiteral("update tb_in_out_detail set guid = 'G7' where guid = 'G8'"),
                           QStringLiteral("update tb_in_out_main set memo = 'y' where guid = 'G6'")};
        QTest::newRow("two rows swap a unique value")
            << QStringList{QStringLiteral("insert into tb_bill_no (sign, bill_date, bill_no) values (0, curdate(), "
                                          "'N1'), (0, curdate(), 'N2')")}
            << QStringList{QStringLiteral("update tb_bill_no set bill_no = 'N0' where bill_no = 'N1'"),
                           QStringLiteral("update tb_bill_no set bill_no = 'N1' where bill_no = 'N2'"),
                           QStringLiteral("update tb_bill_no set bill_no = 'N2' where bill_no = 'N0'")};
        QTest::newRow("every line of the backup is new")
            << QStringList{manyLines()} << QStringList{QStringLiteral("delete from tb_in_out_detail")};
    }

    void restoreKeepsTheStockOfARebuild()
    {
        QFETCH(QStringList, history);
        QFETCH(QStringList, changes);
        for (const QString &statement : history)
            fx->exec(statement);
        // Every quarter's card from the first bill on, as the history had them.
        TestFixture::adminExec(QStringLiteral("call sp_rebuild_balances()"));
        const QStringList before = contents();
        const QStringList stockBefore = stock();
        const Backup::Made made = makeBackup(*fx, fx->workPath(QStringLiteral("s.ckbak")));
        for (const QString &change : changes)
            fx->exec(change);
        QCOMPARE(contents() != before, !changes.isEmpty());

        QCOMPARE(restore(*fx, made.path), QString());
        QCOMPARE(contents(), before);
        QCOMPARE(stock(), stockBefore);
        checkStockAsRebuilt();
    }

    // A failure half-way through a table that is being replaced whole (here
    // the server refuses one of its rows) takes back what was deleted and
    // inserted: the rows and the stock are as they were before the restore.
    void failureWhileReplacingATableChangesNothing()
    {
        fx->exec(manyLines());
        const Backup::Made made = makeBackup(*fx, fx->workPath(QStringLiteral("f.ckbak")));
        fx->exec(QStringLiteral("update tb_in_out_detail set quantity = quantity * 2"));
        const QStringList before = contents();
        const QStringList stockBefore = stock();
        const QString failAt =
            TestFixture::adminRows(QStringLiteral("select max(id) - 100 from tb_in_out_detail")).value(0);
        TestFixture::adminExec(
            QStringLiteral("create trigger tr_test_refuse before insert on tb_in_out_detail for each "
                           "row follows tr_in_out_detail_bi if new.id = %1 then signal sqlstate "
                           "'45000' set message_text = '磁盘已满'; end if")
                .arg(failAt));
        const QString error = restore(*fx, made.path);
        TestFixture::adminExec(QStringLiteral("drop trigger tr_test_refuse"));
        QVERIFY2(error.contains(QStringLiteral("磁盘已满")), qPrintable(error));
        QCOMPARE(contents(), before);
        QCOMPARE(stock(), stockBefore);
        checkStockAsRebuilt();
        QCOMPARE(scratchRows().filter(QRegularExpression(QStringLiteral(" [1-9]"))), QStringList());
    }

    void refusedFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("truncated") << "truncated"
                                   << "备份文件不完整或已损坏";
        QTest::newRow("text file") << "text"
                                   << "这不是本程序的备份文件";
        QTest::newRow("another program") << "program"
                                         << "这不是本程序的备份文件";
        QTest::newRow("newer database") << "newer schema"
                                        << "这个备份来自更新版本的程序";
        QTest::newRow("newer file layout") << "newer format"
                                           << "这个备份文件是更新版本的程序做的";
        QTest::newRow("rows missing") << "rows missing"
                                      << "备份文件不完整或已损坏（表 tb_unit 的行数不符）";
        QTest::newRow("row damaged") << "row damaged"
                                     << "备份文件已损坏";
        QTest::newRow("a number that is more") << "number damaged"
                                               << "备份文件已损坏：表 tb_unit 有一个值的格式不对";
        QTest::newRow("no administrator could log in") << "no administrator"
                                                       << "备份中没有可以登录的系统管理员";
    }
    void refusedFilesChangeNothing()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        const QString path = fx->workPath(QStringLiteral("bad.ckbak"));
        QFile::remove(path);
        const int current = Backup::schemaVersion(fx->db());
        if (file == QLatin1String("truncated")) {
            const Backup::Made made = makeBackup(*fx, fx->workPath(QStringLiteral("good.ckbak")));
            QFile in(made.path);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(in.read(in.size() * 2 / 3));
        } else if (file == QLatin1String("text")) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("id\tunit_name\n1\t个\n");
        } else if (file == QLatin1String("program")) {
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), path));
        } else if (file == QLatin1String("newer schema")) {
            writeFile(path, unitsManifest(current + 1, 0), {});
        } else if (file == QLatin1String("newer format")) {
            Backup::Manifest m = unitsManifest(current, 0);
            m.formatVersion = Backup::kFormatVersion + 1;
            writeFile(path, m, {});
        } else if (file == QLatin1String("rows missing")) {
            writeFile(path, unitsManifest(current, 2), {{QStringLiteral("tb_unit"), QByteArray("1\t个\n")}});
        } else if (file == QLatin1String("row damaged")) {
            writeFile(path, unitsManifest(current, 1), {{QStringLiteral("tb_unit"), QByteArray("1\t个\t多\n")}});
        } else if (file == QLatin1String("number damaged")) {
            writeFile(path, unitsManifest(current, 1),
                      {{QStringLiteral("tb_unit"), QByteArray("7),(8,_utf8mb4 X'41'\t个\n")}});
        } else {
            const Backup::Made made = makeBackup(*fx, fx->workPath(QStringLiteral("good.ckbak")));
            rewrite(made.path, path, QStringLiteral("tb_user"), [](QStringList &columns, auto &fields) {
                fields[columns.indexOf(QStringLiteral("role_id"))] = QByteArray("2");
            });
        }
        const QStringList before = contents();
        const QString error = restore(*fx, path);
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QCOMPARE(contents(), before);
        QCOMPARE(scratchRows().filter(QRegularExpression(QStringLiteral(" [1-9]"))), QStringList());
        // The session stays: the next restore may begin.
        QVERIFY(!Backup::sessionToken(fx->db()).isEmpty());
        QCOMPARE(TestFixture::adminRows(QStringLiteral("select count(*) from tb_login_session")),
                 QStringList(QStringLiteral("1")));
    }

    // A backup of an older layout of the tables: the columns a table has in
    // both come back, one added since takes its default, one dropped since
    // is left out.
    void olderLayoutRestoresByColumnName()
    {
        fx->exec(QStringLiteral("insert into tb_unit (unit_name, pym) values ('个', 'G'), ('箱', 'X')"));
        const Backup::Made made = makeBackup(*fx, fx->workPath(QStringLiteral("now.ckbak")));
        const QString older = fx->workPath(QStringLiteral("older.ckbak"));
        rewrite(made.path, older, QStringLiteral("tb_unit"), [](QStringList &columns, auto &fields) {
            const qsizetype pym = columns.indexOf(QStringLiteral("pym"));
            columns.removeAt(pym);
            fields.removeAt(pym);
            columns << QStringLiteral("retired");
            fields << QByteArray("1");
        });
        fx->exec(QStringLiteral("delete from tb_unit"));
        QCOMPARE(restore(*fx, older), QString());
        QCOMPARE(fx->rows(QStringLiteral("select unit_name, coalesce(pym, '-') from tb_unit order by id")),
                 QStringList({QStringLiteral("个 -"), QStringLiteral("箱 -")}));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail")).toInt(), 60);
    }

    // A folder the program may not write into: a clear message and no file,
    // not even half of one.
    void folderWithoutWriteRightsIsRefused()
    {
        QString folder = fx->workPath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (geteuid() == 0)
            folder = QStringLiteral("/proc/self/fdinfo"); // the owner's rights do not stop root
        const QStringList before = QDir(folder).entryList(QDir::Files);
        QString error = runTask(*fx, [&](DbConnection &db, const Backup::Progress &) {
            Backup::make(db, folder + QStringLiteral("/x.ckbak"), Backup::Passwords::Session);
        });
        QVERIFY2(error.startsWith(QStringLiteral("不能在文件夹")), qPrintable(error));
        QCOMPARE(QDir(folder).entryList(QDir::Files), before);
    }

    // Files readable by their owner only, in a folder only he may enter; the
    // manifest names no password.
    void filesArePrivate()
    {
        const QString folder = fx->workPath(QStringLiteral("new/backups"));
        Backup::ensureFolder(folder);
        QCOMPARE(QFileInfo(folder).permissions() & kOwnerGroupOther,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const Backup::Made made = makeBackup(*fx, folder + QStringLiteral("/b.ckbak"));
        QCOMPARE(QFileInfo(made.path).permissions() & kOwnerGroupOther,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray manifest = made.manifest.toJson();
        for (const QString &hash : TestFixture::adminRows(QStringLiteral("select hash from tb_user_password")))
            QVERIFY(!manifest.contains(hash.toLatin1()));
        QVERIFY(!manifest.contains("888888"));
    }

    // Four clerks save bills while the backup reads: the backup holds whole
    // bills only, as the snapshot saw them.
    void backupDuringSavesRestoresWholeBills()
    {
        writeLoadMasterData(fx->db(), 8, 3);
        const QString path = fx->workPath(QStringLiteral("busy.ckbak"));
        BackupTask task(TestFixture::settings(), Backup::sessionToken(fx->db()),
                        [&](DbConnection &db, const Backup::Progress &progress) {
                            QThread::msleep(1500); // the clerks are saving by then
                            Backup::make(db, path, Backup::Passwords::Session, progress);
                        });
        task.start();
        QList<QStringList> clients;
        for (int seed = 1; seed <= 4; ++seed)
            clients << QStringList{QStringLiteral("--seconds"), QStringLiteral("4"), QStringLiteral("--seed"),
                                   QString::number(seed)};
        const QStringList lines = runLoadClients(QStringLiteral(CK_LOAD_CLIENT), TestFixture::settings(), clients);
        QCOMPARE(task.wait(), QString());
        QVERIFY(tallyLoad(lines).saved > 0);
        const int saved = fx->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt();

        QCOMPARE(restore(*fx, path), QString());
        const int restored = fx->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt();
        QVERIFY2(restored > 30 && restored < saved, qPrintable(QStringLiteral("%1 of %2").arg(restored).arg(saved)));
        QCOMPARE(fx->rows(QStringLiteral("select count(*) from tb_in_out_main m where not exists "
                                         "(select 1 from tb_in_out_detail d where d.guid = m.guid)")),
                 QStringList(QStringLiteral("0")));
        QCOMPARE(fx->rows(QStringLiteral("select count(*) from tb_in_out_detail d where not exists "
                                         "(select 1 from tb_in_out_main m where m.guid = d.guid)")),
                 QStringList(QStringLiteral("0")));
        checkStockAsRebuilt();
    }

    // A restore replaces what others may be editing: it waits until they have left.
    void restoreRefusesWhileOthersAreConnected()
    {
        const Backup::Made made = makeBackup(*fx, fx->workPath(QStringLiteral("c.ckbak")));
        fx->exec(QStringLiteral("insert into tb_unit (unit_name) values ('个')"));
        const QStringList before = contents();
        {
            DbConnection other(QStringLiteral("other desktop"));
            other.configure(TestFixture::settings());
            other.open();
            const QString error = restore(*fx, made.path);
            QVERIFY2(error.startsWith(QStringLiteral("还有1个其他程序连接着数据库")), qPrintable(error));
            QCOMPARE(contents(), before);
        }
        QCOMPARE(restore(*fx, made.path), QString());
        QVERIFY(contents() != before);
    }

    void whichScheduledBackupsAreKept_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<int>("daily");
        QTest::addColumn<int>("weekly");
        QTest::addColumn<QList<int>>("kept");
        QStringList days;
        for (int d = 0; d < 40; ++d)
            days << QDateTime(QDate(2025, 3, 31).addDays(-d), QTime(8, 0)).toString(Qt::ISODate);
        // Mondays: 31.3., 24.3., 17.3., 10.3., 3.3. (the 40 days reach back to 20.2.)
        QTest::newRow("a file a day for 40 days: 7 days and the newest of 4 weeks")
            << days << 7 << 4 << QList<int>{0, 1, 2, 3, 4, 5, 6, 8, 15};
        QTest::newRow("two files a day: the later of each day")
            << QStringList{"2025-03-31T18:00:00", "2025-03-31T08:00:00", "2025-03-30T09:00:00", "2025-03-30T07:00:00"}
            << 7 << 4 << QList<int>{0, 2};
        QTest::newRow("no weekly ones") << days.mid(0, 10) << 3 << 0 << QList<int>{0, 1, 2};
        QTest::newRow("weeks beyond the days")
            << QStringList{"2025-03-31T08:00:00", "2025-03-20T08:00:00", "2025-03-12T08:00:00",
                           "2025-03-05T08:00:00", "2025-02-26T08:00:00", "2025-02-19T08:00:00"}
            << 1 << 4 << QList<int>{0, 1, 2, 3};
    }
    void whichScheduledBackupsAreKept()
    {
        QFETCH(QStringList, times);
        QFETCH(int, daily);
        QFETCH(int, weekly);
        QFETCH(QList<int>, kept);
        QList<QDateTime> at;
        for (const QString &t : times)
            at << QDateTime::fromString(t, Qt::ISODate);
        QCOMPARE(Backup::kept(at, daily, weekly), kept);
    }

    // The scheduled backup: once a day after a login, in the background; the
    // files past the counts go; the home page's notice follows the record.
    void scheduledBackupRunsOnceADay()
    {
        const QString folder = fx->workPath(QStringLiteral("auto"));
        QVERIFY(QDir().mkpath(folder));
        Backup::Settings settings = Backup::Settings::load();
        settings.folder = folder;
        settings.keepDaily = 2;
        settings.keepWeekly = 0;
        settings.save();
        for (const char *old : {"ck_db-auto-20200101-080000.ckbak", "ck_db-auto-20200102-080000.ckbak",
                                "ck_db-auto-20200103-080000.ckbak", "ck_db-manual-20200101-080000.ckbak"}) {
            QFile f(QDir(folder).filePath(QString::fromLatin1(old)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(Backup::isLocalServer(TestFixture::settings()));
        QCOMPARE(Backup::lastBackupNotice(Backup::lastBackup(fx->db()), QDate::currentDate()).warning, true);

        ScheduledBackup scheduled;
        QSignalSpy backedUp(&scheduled, &ScheduledBackup::backedUp);
        QVERIFY(scheduled.startIfDue(fx->dm()));
        QCOMPARE(scheduled.task()->wait(), QString());
        QCOMPARE(backedUp.count(), 1);
        QVERIFY(!scheduled.startIfDue(fx->dm()));
        QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), 3);
        QCOMPARE(files.filter(QStringLiteral("-auto-2020")),
                 QStringList(QStringLiteral("ck_db-auto-20200103-080000.ckbak")));
        QCOMPARE(files.filter(QStringLiteral("-manual-")).size(), 1);
        const Backup::Manifest m = Backup::verify(
            QDir(folder).filePath(files.filter(QDate::currentDate().toString(QStringLiteral("-auto-yyyyMMdd")))[0]));
        QVERIFY(m.passwords);
        const Backup::Notice notice = Backup::lastBackupNotice(Backup::lastBackup(fx->db()), QDate::currentDate());
        QVERIFY2(!notice.warning && notice.text.startsWith(QStringLiteral("上次备份：")), qPrintable(notice.text));
        // Another day it is due again; a clerk's backup holds no passwords, and
        // of two backups of a day the later one stays.
        fx->loginAs(QStringLiteral("测试用户"));
        QVERIFY(scheduled.startIfDue(fx->dm(), QDate::currentDate().addDays(1)));
        QCOMPARE(scheduled.task()->wait(), QString());
        files =
            QDir(folder).entryList(QDir::Files).filter(QDate::currentDate().toString(QStringLiteral("-auto-yyyyMMdd")));
        QCOMPARE(files.size(), 1);
        QVERIFY(!Backup::verify(QDir(folder).filePath(files[0])).passwords);
    }

    void homePageNotice_data()
    {
        QTest::addColumn<QDateTime>("last");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warning");
        const QDate today(2025, 3, 31);
        QTest::newRow("none") << QDateTime() << "还没有备份过数据，请在“系统设置 → 数据备份”中备份。" << true;
        QTest::newRow("today") << QDateTime(today, QTime(8, 5)) << "上次备份：2025-03-31 08:05" << false;
        QTest::newRow("two days ago") << QDateTime(today.addDays(-2), QTime(23, 59)) << "上次备份：2025-03-29 23:59"
                                      << false;
        QTest::newRow("three days ago")
            << QDateTime(today.addDays(-3), QTime(0, 1))
            << "已经3天没有备份数据了（上次备份：2025-03-28 00:01），请在“系统设置 → 数据备份”中备份。" << true;
    }
    void homePageNotice()
    {
        QFETCH(QDateTime, last);
        QFETCH(QString, text);
        QFETCH(bool, warning);
        const Backup::Notice notice = Backup::lastBackupNotice(last, QDate(2025, 3, 31));
        QCOMPARE(notice.text, text);
        QCOMPARE(notice.warning, warning);
    }

    // The two screens: an administrator backs up and restores; anybody else is refused.
    void screensBackUpAndRestore()
    {
        const QString folder = fx->workPath(QStringLiteral("screen"));
        TfrmBackup backup;
        backup.edFolder->setText(folder);
        backup.btnBackupClick();
        QCOMPARE(fx->ui().messages.size(), 1);
        QVERIFY2(fx->ui().texts()[0].startsWith(QStringLiteral("数据备份|备份完成：") + folder),
                 qPrintable(fx->ui().texts().join('\n')));
        QVERIFY(QFileInfo::exists(backup.lastFile));
        QCOMPARE(fx->rows(QStringLiteral("select kind, made_by, file_name from tb_backup_log")),
                 QStringList(QStringLiteral("手动 管理员 ") + backup.lastFile));
        QCOMPARE(backup.pbProgress->value(), backup.pbProgress->maximum());
        fx->ui().clear();

        fx->exec(QStringLiteral("delete from tb_in_out_main"));
        TfrmRestore screen;
        fx->ui().fileNames.enqueue(backup.lastFile);
        screen.btnChooseClick();
        QVERIFY(screen.btnRestore->isEnabled());
        QCOMPARE(screen.tvTables->item(screen.tvTables->rowCount() - 1, 0)->text(), QStringLiteral("用户密码"));
        fx->ui().answers.enqueue(true);
        screen.btnRestoreClick();
        QVERIFY2(screen.property("ckNeedsLogin").toBool(), qPrintable(fx->ui().texts().join('\n')));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt(), 30);
        QVERIFY(QFileInfo(screen.beforeRestoreFile).fileName().contains(QStringLiteral("-before-restore-")));
        QCOMPARE(fx->rows(QStringLiteral("select kind from tb_backup_log order by id")),
                 QStringList({QStringLiteral("手动"), QStringLiteral("恢复前")}));
        fx->checkNoUnexpectedDialogs();

        fx->ui().clear();
        fx->loginAs(QStringLiteral("测试用户"));
        TfrmBackup refused;
        refused.edFolder->setText(folder);
        refused.btnBackupClick();
        TfrmRestore refusedRestore;
        refusedRestore.btnChooseClick();
        QCOMPARE(fx->ui().texts(), QStringList(2, QStringLiteral("权限验证失败|您没有操作此项目的权限！")));
    }

    // A truncated file chosen in the screen: the reason is shown and "恢复" stays off.
    void screenShowsWhyAFileCannotBeRestored()
    {
        const QString path = fx->workPath(QStringLiteral("cut.ckbak"));
        const Backup::Made made = makeBackup(*fx, fx->workPath(QStringLiteral("whole.ckbak")));
        QFile in(made.path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() / 2));
        out.close();
        TfrmRestore screen;
        QVERIFY(!screen.chooseFile(path));
        QVERIFY(!screen.btnRestore->isEnabled());
        QCOMPARE(fx->ui().messages.size(), 1);
        QVERIFY2(fx->ui().messages[0].text.startsWith(QStringLiteral("备份文件不完整或已损坏")),
                 qPrintable(fx->ui().messages[0].text));
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
