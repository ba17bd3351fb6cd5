// Times a backup and a restore of a generated history as "数据备份" and
// "数据恢复" make them, next to the server's own tools on the same tables in
// the same run: mariadb-dump (one consistent snapshot, binary data as hex)
// into a file, and the mariadb client loading that file into a database of
// its own (so that a history kept in CK_BENCH_DB_DIR stays whole for --reuse).
// The server's slow log (statements inside routines too) names the restore's
// slow steps; the restore's time is split into loading the scratch tables and
// the swap with the balances. It is timed over the same data, over a few
// changed lines (posted by the triggers), over every line changed in a column
// the stock does not follow (updated in place) and in its quantity (deleted
// and inserted, the balances rebuilt), and into a new, empty database (the
// first restore on a new machine).
//
// --backup-only stops after the backup and its baseline (the restores take minutes).
//
//   bench/run bench_backup [--lines N] [--bills N] [--goods N] [--stores N] [--reuse] [--backup-only]
#include "BenchHistory.h"
#include "BenchTiming.h"
#include "data/Backup.h"
#include "data/DbError.h"
#include "data/UserLogin.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Runs one of the server's command-line tools as the bench's account.
void runTool(const ConnectionSettings &s, const QString &program, const QStringList &args, const QString &in,
             const QString &outFile)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), s.password);
    p.setProcessEnvironment(env);
    if (!in.isEmpty())
        p.setStandardInputFile(in);
    if (!outFile.isEmpty())
        p.setStandardOutputFile(outFile);
    p.start(program, QStringList{QStringLiteral("--no-defaults"), QStringLiteral("-h"), s.host, QStringLiteral("-P"),
                                 QString::number(s.port), QStringLiteral("-u"), s.user,
                                 QStringLiteral("--default-character-set=utf8mb4")} +
                         args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        throw DbError(program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError()));
}

// Runs statements as the server's administrator on bench/run's local socket.
void asAdministrator(const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("mariadb"),
            {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + qEnvironmentVariable("CK_BENCH_SOCKET"),
             QStringLiteral("-e"), sql});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        throw DbError(QStringLiteral("mariadb failed: ") + QString::fromUtf8(p.readAllStandardError()), sql);
}

const QString kLoadDatabase = QStringLiteral("ck_bench_load");

void line(const QString &what, double seconds, qint64 bytes)
{
    out() << QStringLiteral("%1 | %2 s | %3 MB")
                 .arg(what, -52)
                 .arg(seconds, 6, 'f', 1)
                 .arg(double(bytes) / 1e6, 7, 'f', 1)
          << Qt::endl;
}

// The first restore on a new machine: a business database as the program
// creates it (scripts/migrate; not timed), then the backup restored into it
// by its administrator, as the baseline's mariadb loads into an empty one.
double restoreIntoNewDatabase(const ConnectionSettings &s, const QString &file)
{
    const QString fresh = QStringLiteral("ck_bench_new");
    asAdministrator(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(fresh));
    QProcess migrate;
    migrate.start(QStringLiteral("scripts/migrate"),
                  {fresh, QStringLiteral("--"), QStringLiteral("--no-defaults"),
                   QStringLiteral("--socket=") + qEnvironmentVariable("CK_BENCH_SOCKET")});
    if (!migrate.waitForFinished(-1) || migrate.exitCode() != 0)
        throw DbError(QStringLiteral("scripts/migrate failed: ") + QString::fromUtf8(migrate.readAllStandardError()));
    ConnectionSettings settings = s;
    settings.database = fresh;
    double seconds = 0;
    {
        DbConnection db(QStringLiteral("bench_new"));
        db.configure(settings);
        db.open();
        if (!UserLogin::withPassword(db, QStringLiteral("管理员"), QStringLiteral("888888"), false))
            throw DbError(QStringLiteral("the administrator cannot log in to the new database"));
        Backup::Manifest manifest;
        seconds = secondsOf([&] { manifest = Backup::restore(db, file, 0); });
        if (scalar(db, QStringLiteral("SELECT COUNT(*) FROM tb_in_out_detail")).toLongLong() !=
            manifest.table(QStringLiteral("tb_in_out_detail"))->rows)
            throw DbError(QStringLiteral("the new database lacks lines after the restore"));
    }
    asAdministrator(QStringLiteral("DROP DATABASE %1").arg(fresh));
    return seconds;
}

void measure(DbConnection &db, const ConnectionSettings &s, bool backupOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.ckbak"));
    const QString dump = dir.filePath(QStringLiteral("bench.sql"));
    if (!UserLogin::withPassword(db, QStringLiteral("管理员"), QStringLiteral("888888"), false))
        throw DbError(QStringLiteral("the administrator cannot log in"));
    const QString lines = scalar(db, QStringLiteral("SELECT COUNT(*) FROM tb_in_out_detail"));
    out() << QStringLiteral("history of %1 bill lines, %2 bills")
                 .arg(lines, scalar(db, QStringLiteral("SELECT COUNT(*) FROM tb_in_out_main")))
          << Qt::endl;

    Backup::Made made;
    QStringList tables;
    const auto backUp = [&] { return secondsOf([&] { made = Backup::make(db, file, Backup::Passwords::Session); }); };
    const auto dumpTables = [&] {
        return secondsOf([&] {
            runTool(s, QStringLiteral("mariadb-dump"),
                    QStringList{QStringLiteral("--single-transaction"), QStringLiteral("--hex-blob"),
                                QStringLiteral("--skip-triggers"), s.database} +
                        tables,
                    {}, dump);
        });
    };
    // Each is timed twice, by turns, and the faster run counts: whichever
    // reads the tables first after the server started reads them from the disk.
    double backupSeconds = backUp();
    for (const Backup::Table &t : made.manifest.tables)
        tables << t.name;
    double dumpSeconds = dumpTables();
    backupSeconds = std::min(backupSeconds, backUp());
    dumpSeconds = std::min(dumpSeconds, dumpTables());
    line(QStringLiteral("backup (数据备份, compressed file)"), backupSeconds, made.size);
    line(QStringLiteral("baseline: mariadb-dump of the same tables"), dumpSeconds, QFileInfo(dump).size());
    if (backupOnly) {
        out() << QStringLiteral("ratio: backup %1×").arg(backupSeconds / dumpSeconds, 0, 'f', 2) << Qt::endl;
        return;
    }

    const QString before = scalar(db, QStringLiteral("SELECT SUM(quantity) FROM tb_stock_balance"));
    const QString slowLog = dir.filePath(QStringLiteral("slow.log"));
    asAdministrator(QStringLiteral("SET GLOBAL slow_query_log_file = '%1', slow_query_log = 1").arg(slowLog));
    // Both are taken per connection: the bench's own was opened before.
    db.exec(QStringLiteral("SET SESSION long_query_time = 1, log_slow_disabled_statements = ''"));
    const auto timedRestore = [&](const QString &what) {
        QElapsedTimer clock;
        double loadedAt = 0;
        const double seconds = secondsOf([&] {
            clock.start();
            Backup::restore(db, file, 0, [&](qint64, qint64) { loadedAt = double(clock.nsecsElapsed()) / 1e9; });
        });
        line(what, seconds, made.size);
        line(QStringLiteral("  of which loading the scratch tables"), loadedAt, made.size);
        line(QStringLiteral("  of which the swap and the balances"), seconds - loadedAt, 0);
        return seconds;
    };
    const double restoreSeconds = timedRestore(QStringLiteral("restore over the same data (数据恢复)"));
    // An undone mistake in a few bills: the triggers post the 2,000 changed
    // lines back (their rows as they are now deleted, the backup's inserted).
    asAdministrator(
        QStringLiteral("UPDATE %1.tb_in_out_detail SET quantity = quantity + 1 WHERE id % 500 = 0").arg(s.database));
    if (!UserLogin::withPassword(db, QStringLiteral("管理员"), QStringLiteral("888888"), false))
        throw DbError(QStringLiteral("the administrator cannot log in after the restore"));
    timedRestore(QStringLiteral("restore over 2,000 changed lines (数据恢复)"));
    // The worst case: every bill line differs from the backup's, so the swap
    // deletes and inserts each of them (with their triggers).
    asAdministrator(QStringLiteral("UPDATE %1.tb_in_out_detail SET is_stop = 1 - is_stop").arg(s.database));
    if (!UserLogin::withPassword(db, QStringLiteral("管理员"), QStringLiteral("888888"), false))
        throw DbError(QStringLiteral("the administrator cannot log in after the restore"));
    const double changedSeconds = timedRestore(QStringLiteral("restore over changed lines (数据恢复)"));
    // Every line's quantity differs from the backup's: the stock follows the
    // column, so the swap deletes and inserts each line and the balances are
    // rebuilt. Changed with the balances standing aside, as a restore or a
    // clearing sets them aside: posting a million lines one by one would take
    // longer than the restore, whose rebuild puts the balances right again.
    asAdministrator(QStringLiteral("USE %1; INSERT INTO tb_bill_clearing (token) VALUES ('bench'); "
                                   "SET @ck_clearing_bills = 'bench'; "
                                   "UPDATE tb_in_out_detail SET quantity = quantity + 1; "
                                   "SET @ck_clearing_bills = NULL; DELETE FROM tb_bill_clearing WHERE token = 'bench'")
                        .arg(s.database));
    if (!UserLogin::withPassword(db, QStringLiteral("管理员"), QStringLiteral("888888"), false))
        throw DbError(QStringLiteral("the administrator cannot log in after the restore"));
    const double quantitySeconds = timedRestore(QStringLiteral("restore over every quantity changed (数据恢复)"));
    asAdministrator(QStringLiteral("SET GLOBAL slow_query_log = 0"));
    const QString after = scalar(db, QStringLiteral("SELECT SUM(quantity) FROM tb_stock_balance"));
    asAdministrator(QStringLiteral("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1; "
                                   "GRANT ALL PRIVILEGES ON %1.* TO 'pc_client'@'127.0.0.1'")
                        .arg(kLoadDatabase));
    const double loadSeconds = secondsOf([&] { runTool(s, QStringLiteral("mariadb"), {kLoadDatabase}, dump, {}); });
    asAdministrator(QStringLiteral("DROP DATABASE %1").arg(kLoadDatabase));
    line(QStringLiteral("baseline: mariadb loading the dump"), loadSeconds, QFileInfo(dump).size());
    const double freshSeconds = restoreIntoNewDatabase(s, file);
    line(QStringLiteral("restore into a new, empty database (数据恢复)"), freshSeconds, made.size);
    out() << QStringLiteral("ratios: backup %1×, restore %2× (over changed lines %3×, over changed quantities %4×, "
                            "into a new database %5×); stock before %6, after the restores %7, lines %8")
                 .arg(backupSeconds / dumpSeconds, 0, 'f', 2)
                 .arg(restoreSeconds / loadSeconds, 0, 'f', 2)
                 .arg(changedSeconds / loadSeconds, 0, 'f', 2)
                 .arg(quantitySeconds / loadSeconds, 0, 'f', 2)
                 .arg(freshSeconds / loadSeconds, 0, 'f', 2)
                 .arg(before, after, scalar(db, QStringLiteral("SELECT COUNT(*) FROM tb_in_out_detail")))
          << Qt::endl;
    QFile log(slowLog);
    if (log.open(QIODevice::ReadOnly)) {
        out() << QStringLiteral("statements of the restore that took over a second (slow log):") << Qt::endl;
        for (const QByteArray &l : log.readAll().split('\n'))
            if (l.startsWith("# Query_time") || (!l.startsWith('#') && !l.startsWith("SET timestamp") && !l.isEmpty()))
                out() << QString::fromUtf8(l.left(160)) << Qt::endl;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const HistoryOptions history(parser);
    const RunOptions run(parser, 1);
    const QCommandLineOption backupOnly(QStringLiteral("backup-only"),
                                        QStringLiteral("Time only the backup and mariadb-dump."));
    parser.addOption(backupOnly);
    parser.process(app);
    try {
        DbConnection db(QStringLiteral("bench"));
        db.configure(history.settings());
        db.open();
        if (!run.reuse())
            generate(db, history.scale());
        measure(db, history.settings(), parser.isSet(backupOnly));
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench failed: %s\n  in: %s\n", qPrintable(e.message()), qPrintable(e.where()));
        return 1;
    } catch (const Backup::Error &e) {
        std::fprintf(stderr, "bench failed: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
