// Times clearing every bill of a generated history the way the clearing
// dialog does it, next to two figures measured in the same run: deleting the
// same rows from copies of the bill tables that have no triggers, and the
// plain deletes with the balance triggers firing for every header and line,
// measured on a slice of the bills and scaled to all of them.
//
//   bench/run bench_clear_data [--lines N] [--bills N] [--goods N] [--stores N] [--reuse]
//
// The clearing empties the bill tables, so a run generates its history anew;
// with --reuse it times the clearing on the history kept by an earlier run
// in a transaction that is rolled back afterwards, which leaves it as it was.
#include "BenchHistory.h"
#include "BenchTiming.h"
#include "admin/ClearData.h"
#include "data/DbConnection.h"
#include "data/DbError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

namespace {

// The balance tables as one checksum, to compare them with a rebuild.
QString balances(DbConnection &db)
{
    return scalar(db, QStringLiteral("SELECT CONCAT(COUNT(*), '/', COALESCE(SUM(CRC32(CONCAT_WS(',', goods_id, "
                                     "store_id, entries, quantity, amount))), 0)) FROM tb_stock_balance "
                                     "WHERE entries <> 0 OR quantity <> 0 OR amount <> 0")) +
           QLatin1Char(' ') + scalar(db, QStringLiteral("SELECT COUNT(*) FROM tb_stock_month WHERE moves <> 0"));
}

void measure(DbConnection &db, const Scale &s, bool keepHistory)
{
    const int lines = scalar(db, QStringLiteral("SELECT COUNT(*) FROM tb_in_out_detail")).toInt();
    const int bills = scalar(db, QStringLiteral("SELECT COUNT(*) FROM tb_in_out_main")).toInt();
    out() << QStringLiteral("clearing %1 bills with %2 lines").arg(bills).arg(lines) << Qt::endl;

    // The plain deletes with a trigger call per header and per line, on the
    // first hundredth of the bills (their lines follow from the generator's
    // guids), rolled back.
    const int slice = std::max(1, s.bills / 100);
    const QString lastGuid = QStringLiteral("G%1").arg(slice, 31, 10, QLatin1Char('0'));
    int sliceLines = 0;
    const double sliceSeconds = secondsOf([&] {
        db.beginTransaction();
        db.exec(QStringLiteral("DELETE FROM tb_in_out_main WHERE id <= %1").arg(slice));
        sliceLines = db.exec(QStringLiteral("DELETE FROM tb_in_out_detail WHERE guid <= ?"), DbConnection::Kind::Write,
                             {lastGuid})
                         .numRowsAffected();
        db.rollback();
    });
    const double triggeredSeconds = sliceSeconds * double(lines) / std::max(1, sliceLines);

    // The same rows in tables without triggers.
    timed(QStringLiteral("copying the bill tables"), [&] {
        for (const char *table : {"tb_in_out_main", "tb_in_out_detail"}) {
            const QString copy = QStringLiteral("bench_copy_") + QLatin1String(table);
            db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(copy));
            db.exec(QStringLiteral("CREATE TABLE %1 LIKE %2").arg(copy, QLatin1String(table)));
            db.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(copy, QLatin1String(table)));
        }
    });
    const double bareSeconds = secondsOf([&] {
        TransactionGuard transaction(db);
        db.exec(QStringLiteral("DELETE FROM bench_copy_tb_in_out_main"));
        db.exec(QStringLiteral("DELETE FROM bench_copy_tb_in_out_detail"));
        transaction.commit();
    });

    double clearSeconds = 0;
    if (keepHistory) {
        db.beginTransaction();
        clearSeconds = secondsOf([&] { db.exec(QStringLiteral("call sp_clear_bills()")); });
    } else {
        clearSeconds = secondsOf([&] { ClearData::run(db, {QStringLiteral("出入库单据")}); });
    }

    out() << QStringLiteral("%1 | %2 s")
                 .arg(QStringLiteral("clearing the bills (one transaction)"), -58)
                 .arg(clearSeconds, 7, 'f', 1)
          << Qt::endl;
    out() << QStringLiteral("%1 | %2 s")
                 .arg(QStringLiteral("baseline: same deletes, tables without triggers"), -58)
                 .arg(bareSeconds, 7, 'f', 1)
          << Qt::endl;
    out() << QStringLiteral("%1 | %2 s  (%3 lines in %4 s)")
                 .arg(QStringLiteral("plain deletes, a trigger per header and line (scaled)"), -58)
                 .arg(triggeredSeconds, 7, 'f', 1)
                 .arg(sliceLines)
                 .arg(sliceSeconds, 0, 'f', 2)
          << Qt::endl;

    const QString left = scalar(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM tb_in_out_main) + "
                                                   "(SELECT COUNT(*) FROM tb_in_out_detail)"));
    const QString kept = balances(db);
    db.exec(QStringLiteral("CALL sp_rebuild_balances()"));
    out() << QStringLiteral("bill rows left: %1; balances %2, after a rebuild %3").arg(left, kept, balances(db))
          << Qt::endl;
    if (keepHistory)
        db.rollback();
    for (const char *table : {"tb_in_out_main", "tb_in_out_detail"})
        db.exec(QStringLiteral("DROP TABLE IF EXISTS bench_copy_") + QLatin1String(table));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const HistoryOptions history(parser);
    const RunOptions run(parser, 1);
    parser.process(app);
    const Scale s = history.scale();

    try {
        DbConnection db(QStringLiteral("bench"));
        // Clearing (and copying, and rolling back) a ten-year history takes
        // longer than the program's connection waits for an answer: the
        // benchmark waits as long as the clearing dialog's own connection.
        db.configure(ClearData::connectionSettings(history.settings()));
        db.open();
        if (!run.reuse())
            generate(db, s);
        measure(db, s, run.reuse());
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench failed: %s\n  in: %s\n", qPrintable(e.message()), qPrintable(e.where()));
        return 1;
    }
    return 0;
}
