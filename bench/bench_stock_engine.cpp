// Times the stock routines on a generated history, each next to a plain
// statement over the same rows measured in the same run.
//
//   bench/run [--lines N] [--bills N] [--goods N] [--stores N] [--repeat N] [--only parts]
//
// bench/run starts a throw-away server and loads an empty database; this
// program connects to it (--port, --database), generates the data on the
// server and prints one line per routine. With --reuse it times a database
// it generated before (the sizes must be given again).
#include "BenchHistory.h"
#include "BenchTiming.h"
#include "data/DbError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>

namespace {

void measure(DbConnection &db, const Scale &s, int repeat, const QStringList &only)
{
    int serial = 0;
    const QString bareAggregate =
        QStringLiteral("SELECT d.goods_id, m.in_store_id, SUM(d.quantity), SUM(d.amount) FROM tb_in_out_detail d "
                       "JOIN tb_in_out_main m ON m.id = d.main_id GROUP BY d.goods_id, m.in_store_id");
    const auto wanted = [&only](const QString &part) { return only.isEmpty() || only.contains(part); };
    // The client creates these on its connection at start-up.
    db.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS temp_store_goods (id int NOT NULL AUTO_INCREMENT, "
        "goods_id int, store_id int, quantity decimal(20,10), amount decimal(20,10), PRIMARY KEY (id))"));
    const int goods = s.goods / 2 + 1;
    const int store = 1 + (goods % s.stores);
    const auto [from, to] = monthBefore(db, 2);
    const QString period = QStringLiteral("'%1','%2'").arg(from, to);
    out() << QStringLiteral("median of %1 runs; goods %2, store %3, month %4 .. %5")
                 .arg(repeat)
                 .arg(goods)
                 .arg(store)
                 .arg(from, to)
          << Qt::endl;
    out() << QStringLiteral("%1 | routine    | %2 | baseline   | ratio | target")
                 .arg(QStringLiteral("routine"), -36)
                 .arg(QStringLiteral("baseline"), -34)
          << Qt::endl;

    // A routine called, then the result it left read to its last row.
    const auto callAndRead = [&db](int times, const QString &call, const QString &read) {
        return medianMs(times, [&] {
            db.exec(call);
            drain(db, read);
        });
    };

    if (wanted(QStringLiteral("stock"))) {
        report(QStringLiteral("sp_store_goods(0,0,0) + read"),
               callAndRead(repeat, QStringLiteral("call sp_store_goods(0,0,0)"),
                           QStringLiteral("select * from temp_store_goods")),
               QStringLiteral("aggregate of all lines x headers"), medianMs(repeat, [&] { drain(db, bareAggregate); }),
               QStringLiteral("<= 1.5x baseline"));

        const QString oneGoods = QStringLiteral("SELECT SUM(d.quantity), SUM(d.amount) FROM tb_in_out_detail d "
                                                "JOIN tb_in_out_main m ON m.id = d.main_id WHERE d.goods_id = %1")
                                     .arg(goods);
        const double oneGoodsMs = medianMs(repeat * 5, [&] { drain(db, oneGoods); });
        report(QStringLiteral("sp_store_goods(store,0,goods) + row"),
               callAndRead(repeat * 5, QStringLiteral("call sp_store_goods(%1,0,%2)").arg(store).arg(goods),
                           QStringLiteral("select * from  temp_store_goods where store_id=%1 and goods_id=%2")
                               .arg(store)
                               .arg(goods)),
               QStringLiteral("sum of one goods' lines"), oneGoodsMs, QStringLiteral("< 5 ms"));
        report(QStringLiteral("sp_get_goods_store + select"),
               callAndRead(repeat * 5, QStringLiteral("call sp_get_goods_store(%1, %2, @q, @a)").arg(store).arg(goods),
                           QStringLiteral("select @q, @a")),
               QStringLiteral("sum of one goods' lines"), oneGoodsMs, QStringLiteral("< 5 ms"));
    }

    if (wanted(QStringLiteral("summary"))) {
        // The summary of a recent month and of one halfway through the history
        // (the furthest from both ends of it), each against the sum of two
        // baselines: the bare aggregate of that month's lines and a plain read of
        // the current balances (about one row per goods and warehouse, as the
        // summary lists).
        const double balanceRead =
            medianMs(repeat, [&] { drain(db, QStringLiteral("SELECT * FROM tb_stock_balance")); });
        for (const int monthsBack : {2, s.years * 6 + 1}) {
            const auto [monthFrom, monthTo] = monthBefore(db, monthsBack);
            const double routine =
                callAndRead(repeat, QStringLiteral("call sp_store_hz('%1','%2',0,0,0)").arg(monthFrom, monthTo),
                            QStringLiteral("select * from temp_store_hz2"));
            const double aggregate = medianMs(repeat, [&] {
                drain(db, QStringLiteral("SELECT d.goods_id, m.in_store_id, SUM(d.quantity), SUM(d.amount) "
                                         "FROM tb_in_out_main m JOIN tb_in_out_detail d ON d.main_id = m.id "
                                         "WHERE m.create_date >= '%1' AND m.create_date < '%2' "
                                         "GROUP BY d.goods_id, m.in_store_id")
                              .arg(monthFrom, monthTo));
            });
            report(QStringLiteral("sp_store_hz(%1,0,0,0) + read").arg(monthFrom.left(7)), routine,
                   QStringLiteral("month %1 + balances %2").arg(aggregate, 0, 'f', 0).arg(balanceRead, 0, 'f', 0),
                   aggregate + balanceRead, QStringLiteral("<= 3x baseline"));
        }
    }

    if (wanted(QStringLiteral("detail"))) {
        report(QStringLiteral("sp_store_mx(one month,0,0,goods) + read"),
               callAndRead(repeat * 3, QStringLiteral("call sp_store_mx(%1,0,0,%2,0)").arg(period).arg(goods),
                           QStringLiteral("select * from tb_store_mx")),
               QStringLiteral("all lines of the goods"),
               medianMs(repeat * 3,
                        [&] {
                            drain(db,
                                  QStringLiteral("SELECT d.*, m.bill_no FROM tb_in_out_detail d JOIN tb_in_out_main m "
                                                 "ON m.id = d.main_id WHERE d.goods_id = %1")
                                      .arg(goods));
                        }),
               QStringLiteral("well under 1 s"));

        const double borrowedIn = callAndRead(repeat, QStringLiteral("call sp_get_borrow_in(0,0,0)"),
                                              QStringLiteral("select * from tb_borrow_goods"));
        report(QStringLiteral("sp_get_borrow_in(0,0,0) + read"), borrowedIn,
               QStringLiteral("aggregate of all lines x headers"), medianMs(repeat, [&] { drain(db, bareAggregate); }),
               QStringLiteral("-"));
        // What the routine added up before open borrowing was kept: every
        // line of the two kinds, per goods and warehouse.
        report(QStringLiteral("sp_get_borrow_in(0,0,0) + read"), borrowedIn,
               QStringLiteral("the borrowing lines added up"),
               medianMs(repeat,
                        [&] {
                            drain(db, QStringLiteral("SELECT goods_id, store_id, SUM(q), SUM(a) FROM v_stock_moves "
                                                     "WHERE sign IN (4, 14) GROUP BY goods_id, store_id "
                                                     "ORDER BY goods_id, store_id"));
                        }),
               QStringLiteral("< 500 ms"));
    }

    if (wanted(QStringLiteral("save"))) {
        // What the balance upkeep adds to saving a bill of 5 to 80 lines: the
        // header and lines written the two ways the bill editor knows (the
        // lines staged in one statement, handed over to sp_post_bill_lines and
        // their ids read back; or one INSERT of the lines posted by the row
        // triggers) against the same rows into copies of the bill tables
        // without triggers, the lines in one statement (for 5 lines also in one
        // statement each). Where the two ways cross is where the editor starts
        // handing lines over (kBillLinesHandedOverFrom). The lines carry their
        // header's id, as the editor writes them; for 5 lines also without it,
        // each line's header then found by its guid, as the editor wrote them
        // before. Last, as it adds bills.
        db.exec(QStringLiteral("CALL sp_create_session_tables()"));
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS bench_main LIKE tb_in_out_main"));
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS bench_detail LIKE tb_in_out_detail"));
        enum class Lines { HandedOver, Triggers, BareTogether, BareSingle, TriggersByGuid };
        auto saveBill = [&](Lines way, int lines) {
            const bool bare = way == Lines::BareTogether || way == Lines::BareSingle;
            // Unique across runs on a reused database: bills sharing a guid would share their lines.
            const QString guid = QStringLiteral("BENCH%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++serial);
            TransactionGuard tx(db);
            const QVariant header =
                db.exec(QStringLiteral("INSERT INTO %1 (create_date, sign, out_store_id, bill_no, guid) VALUES "
                                       "(NOW(), 11, %2, ?, ?)")
                            .arg(bare ? QStringLiteral("bench_main") : QStringLiteral("tb_in_out_main"))
                            .arg(store),
                        DbConnection::Kind::Write, {guid, guid})
                    .lastInsertId();
            const QString table = way == Lines::HandedOver ? QStringLiteral("temp_bill_lines")
                                  : bare                   ? QStringLiteral("bench_detail")
                                                           : QStringLiteral("tb_in_out_detail");
            const QVariant mainId = way == Lines::TriggersByGuid ? QVariant() : header;
            const QString insert =
                QStringLiteral("INSERT INTO %1 (main_id, guid, goods_id, quantity, price, amount) VALUES ").arg(table);
            if (way == Lines::BareSingle) {
                for (int line = 0; line < lines; ++line)
                    db.exec(insert + QStringLiteral("(?, ?, ?, 1, 10, 10)"), DbConnection::Kind::Write,
                            {mainId, guid, goods + line});
            } else {
                QStringList groups;
                QVariantList binds;
                for (int line = 0; line < lines; ++line) {
                    groups << QStringLiteral("(?, ?, ?, 1, 10, 10)");
                    binds << mainId << guid << goods + line;
                }
                db.exec(insert + groups.join(QLatin1Char(',')), DbConnection::Kind::Write, binds);
            }
            if (way == Lines::HandedOver) {
                db.exec(QStringLiteral("CALL sp_post_bill_lines(?, @ck_first_line)"), DbConnection::Kind::Write,
                        {header});
                drain(db, QStringLiteral("SELECT id FROM tb_in_out_detail WHERE main_id = %1 AND id >= "
                                         "@ck_first_line ORDER BY id")
                              .arg(header.toInt()));
            }
            tx.commit();
        };
        // In turns, so that a change of load meets every way alike; the mean
        // of the middle half, as single saves take whole ticks of the clock.
        auto middleMean = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            const size_t quarter = v.size() / 4;
            double sum = 0;
            for (size_t i = quarter; i < v.size() - quarter; ++i)
                sum += v[i];
            return sum / double(v.size() - 2 * quarter);
        };
        const std::vector<Lines> ways{Lines::HandedOver, Lines::Triggers, Lines::BareTogether, Lines::BareSingle,
                                      Lines::TriggersByGuid};
        const auto wayName = [](Lines way) {
            return way == Lines::HandedOver       ? QStringLiteral("handed over")
                   : way == Lines::TriggersByGuid ? QStringLiteral("row triggers, header by guid")
                                                  : QStringLiteral("row triggers");
        };
        for (const int lines : {5, 10, 20, 40, 80}) {
            std::vector<double> times[5];
            for (int round = 0; round < repeat * 20; ++round)
                for (const Lines way : ways)
                    if (lines == 5 || !(way == Lines::BareSingle || way == Lines::TriggersByGuid))
                        times[int(way)].push_back(medianMs(1, [&] { saveBill(way, lines); }));
            const double together = middleMean(times[int(Lines::BareTogether)]);
            for (const Lines way : {Lines::HandedOver, Lines::Triggers, Lines::TriggersByGuid}) {
                if (times[int(way)].empty())
                    continue;
                const QString name = QStringLiteral("bill of %1 lines, %2").arg(lines).arg(wayName(way));
                const double ms = middleMean(times[int(way)]);
                report(name, ms, QStringLiteral("no triggers, lines in one INSERT"), together,
                       QStringLiteral("<= 1.5x baseline"));
                if (lines == 5)
                    report(name, ms, QStringLiteral("no triggers, one INSERT per line"),
                           middleMean(times[int(Lines::BareSingle)]), QStringLiteral("<= 1.5x baseline"));
            }
        }
    }

    if (wanted(QStringLiteral("count"))) {
        // A stock count of every goods (one header, a line per goods) dated today
        // and 30 months back: its lines saved together as the bill editor saves
        // them (staged, then sp_post_bill_lines), each posted by its row trigger
        // (a plain INSERT), and into the copies without triggers; each is deleted
        // again untimed, so a reused history stays as it was.
        db.exec(QStringLiteral("CALL sp_create_session_tables()"));
        auto postTogether = [&](int monthsBack) {
            const QString guid =
                QStringLiteral("BENCHCOUNT%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++serial);
            TransactionGuard tx(db);
            const QVariant header =
                db.exec(QStringLiteral("INSERT INTO tb_in_out_main (create_date, sign, in_store_id, bill_no, guid) "
                                       "VALUES (DATE_SUB(NOW(), INTERVAL %1 MONTH), 20, %2, ?, ?)")
                            .arg(monthsBack)
                            .arg(store),
                        DbConnection::Kind::Write, {guid, guid})
                    .lastInsertId();
            db.exec(QStringLiteral("INSERT INTO temp_bill_lines (main_id, guid, goods_id, quantity, price, amount) "
                                   "SELECT ?, ?, id, 1, 10, 10 FROM tb_goods"),
                    DbConnection::Kind::Write, {header, guid});
            db.exec(QStringLiteral("CALL sp_post_bill_lines(?, @ck_first_line)"), DbConnection::Kind::Write, {header});
            tx.commit();
            return guid;
        };
        auto postCount = [&](const QString &mainTable, const QString &detailTable, int monthsBack) {
            const QString guid =
                QStringLiteral("BENCHCOUNT%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++serial);
            TransactionGuard tx(db);
            db.exec(QStringLiteral("INSERT INTO %1 (create_date, sign, in_store_id, bill_no, guid) "
                                   "VALUES (DATE_SUB(NOW(), INTERVAL %2 MONTH), 20, %3, ?, ?)")
                        .arg(mainTable)
                        .arg(monthsBack)
                        .arg(store),
                    DbConnection::Kind::Write, {guid, guid});
            db.exec(QStringLiteral("INSERT INTO %1 (guid, goods_id, quantity, price, amount) "
                                   "SELECT ?, id, 1, 10, 10 FROM tb_goods")
                        .arg(detailTable),
                    DbConnection::Kind::Write, {guid});
            tx.commit();
            return guid;
        };
        auto dropCount = [&](const QString &mainTable, const QString &detailTable, const QString &guid) {
            TransactionGuard tx(db);
            db.exec(QStringLiteral("DELETE FROM %1 WHERE guid = ?").arg(detailTable), DbConnection::Kind::Write,
                    {guid});
            db.exec(QStringLiteral("DELETE FROM %1 WHERE guid = ?").arg(mainTable), DbConnection::Kind::Write, {guid});
            tx.commit();
        };
        for (const int monthsBack : {0, 30}) {
            QString guid;
            const double together = medianMs(
                repeat, [&] { guid = postTogether(monthsBack); },
                [&] {
                    if (!guid.isEmpty())
                        dropCount(QStringLiteral("tb_in_out_main"), QStringLiteral("tb_in_out_detail"), guid);
                });
            dropCount(QStringLiteral("tb_in_out_main"), QStringLiteral("tb_in_out_detail"), guid);
            guid.clear();
            const double posted = medianMs(
                repeat,
                [&] {
                    guid = postCount(QStringLiteral("tb_in_out_main"), QStringLiteral("tb_in_out_detail"), monthsBack);
                },
                [&] {
                    if (!guid.isEmpty())
                        dropCount(QStringLiteral("tb_in_out_main"), QStringLiteral("tb_in_out_detail"), guid);
                });
            dropCount(QStringLiteral("tb_in_out_main"), QStringLiteral("tb_in_out_detail"), guid);
            guid.clear();
            const double bare = medianMs(repeat, [&] {
                guid = postCount(QStringLiteral("bench_main"), QStringLiteral("bench_detail"), monthsBack);
            });
            report(
                QStringLiteral("count of %1 lines, dated %2 months back, saved together").arg(s.goods).arg(monthsBack),
                together, QStringLiteral("same into tables without triggers"), bare,
                monthsBack == 0 ? QStringLiteral("< 1 s") : QStringLiteral("< 2 s"));
            report(QStringLiteral("count of %1 lines, dated %2 months back, line by line").arg(s.goods).arg(monthsBack),
                   posted, QStringLiteral("same into tables without triggers"), bare, QStringLiteral("-"));
        }
    }

    if (wanted(QStringLiteral("size"))) {
        // The stock cards beside the bill tables, data and indexes.
        db.exec(QStringLiteral("ANALYZE TABLE tb_stock_start, tb_stock_month, tb_stock_checkpoint, tb_in_out_main, "
                               "tb_in_out_detail"));
        auto megabytes = [&](const QString &tables) {
            QSqlQuery q = db.read(QStringLiteral("SELECT SUM(data_length + index_length) / 1048576, SUM(table_rows) "
                                                 "FROM information_schema.tables WHERE table_schema = DATABASE() "
                                                 "AND table_name IN (%1)")
                                      .arg(tables));
            q.next();
            return std::make_pair(q.value(0).toDouble(), q.value(1).toLongLong());
        };
        const auto [cardMb, cardRows] = megabytes(QStringLiteral("'tb_stock_start', 'tb_stock_checkpoint'"));
        const auto [monthMb, monthRows] = megabytes(QStringLiteral("'tb_stock_month'"));
        const auto [billMb, billRows] = megabytes(QStringLiteral("'tb_in_out_main', 'tb_in_out_detail'"));
        out() << QStringLiteral("stock cards: %1 MB, about %2 rows; monthly movements: %3 MB, about %4 rows; "
                                "bill tables: %5 MB, about %6 rows; cards / bill tables = %7 (target <= 0.5)")
                     .arg(cardMb, 0, 'f', 1)
                     .arg(cardRows)
                     .arg(monthMb, 0, 'f', 1)
                     .arg(monthRows)
                     .arg(billMb, 0, 'f', 1)
                     .arg(billRows)
                     .arg(cardMb / billMb, 0, 'f', 2)
              << Qt::endl;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const HistoryOptions history(parser);
    const RunOptions run(parser, 3);
    const QCommandLineOption only(QStringLiteral("only"),
                                  QStringLiteral("Times only these parts (stock, summary, detail, save, count, size)."),
                                  QStringLiteral("parts"));
    parser.addOption(only);
    parser.process(app);
    try {
        DbConnection db(QStringLiteral("bench"));
        db.configure(history.settings());
        db.open();
        if (!run.reuse())
            generate(db, history.scale());
        measure(db, history.scale(), run.repeat(), parser.value(only).split(QLatin1Char(','), Qt::SkipEmptyParts));
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench failed: %s\n  in: %s\n", qPrintable(e.message()), qPrintable(e.where()));
        return 1;
    }
    return 0;
}
