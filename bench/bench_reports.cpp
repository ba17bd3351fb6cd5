// Times the stock screens on a generated history: from the query button to a
// painted grid, next to the routine call and the read of its result measured
// alone in the same run; for the movement summary and detail, of a recent
// month and one halfway through the history, to the first page painted and to
// every row painted; the movement detail grouping its rows, and the warning
// list opening.
//
//   bench/run bench_reports [--lines N] [--bills N] [--goods N] [--stores N] [--repeat N] [--reuse]
#include "BenchHistory.h"
#include "BenchScreens.h"
#include "BenchTiming.h"
#include "data/DbError.h"
#include "data/udm.h"
#include "frames/GridView.h"
#include "reports/uReporGoodsStoreHZ.h"
#include "reports/uReportGoodsStore.h"
#include "reports/uReportGoodsStoreMX.h"
#include "reports/uReportGoodsStoreWarn.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateEdit>
#include <QSqlRecord>
#include <QTableView>
#include <cstdio>

namespace {

// A movement report over a month: its routine's call alone, the call and
// the read of its whole result alone, and on the screen the query button to
// the first page painted and to every row painted.
void movementReport(DbConnection &db, int repeat, TfrmBaseReport &screen, const QString &call, const QString &start,
                    const QString &end, const QString &month)
{
    showScreen(screen);
    setPeriod(screen, start, end);
    const QString resultSql = screen.definition().call.resultSql;
    const double called = medianMs(repeat, [&] { db.exec(call, DbConnection::Kind::Read); });
    int rows = 0;
    const double alone = medianMs(repeat, [&] {
        db.exec(call, DbConnection::Kind::Read);
        rows = fetchAll(db, resultSql);
    });
    const QueryTimes onScreen = queryToPaintedRows(screen, repeat);
    const QString caption = screen.definition().caption;
    report(QStringLiteral("%1 %2: query to first page painted").arg(caption, month), onScreen.firstPage,
           QStringLiteral("call alone"), called, QStringLiteral("< 0.5 s"));
    report(QStringLiteral("%1 %2: query to every row painted (%3 rows)").arg(caption, month).arg(rows),
           onScreen.everyRow, QStringLiteral("call + read alone"), alone, QStringLiteral("<= 1.3x"));
}

void measure(DbConnection &db, int repeat)
{
    const auto [from, to] = monthBefore(db, 2);
    out() << QStringLiteral("median of %1 runs; month %2 .. %3; screens 1280 x 720").arg(repeat).arg(from, to)
          << Qt::endl;

    {
        TfrmReportGoodsStore screen;
        showScreen(screen);
        int rows = 0;
        const double alone = medianMs(repeat, [&] {
            db.exec(QStringLiteral("call sp_store_goods(?,?,?)"), DbConnection::Kind::Read,
                    {0, QStringLiteral("0"), 0});
            rows = fetchAll(db, screen.definition().call.resultSql);
        });
        const double onScreen = medianMs(repeat, [&] {
            screen.cxButton1Click();
            paint(screen);
        });
        report(QStringLiteral("货品库存表: query to painted grid (%1 rows)").arg(rows), onScreen,
               QStringLiteral("call + read alone"), alone, QStringLiteral("<= 1.3x"));
    }
    // The two movement reports for a recent month and one halfway through the history.
    for (const int monthsBack : {2, 18}) {
        const auto [start, end] = monthBefore(db, monthsBack);
        const QString month = QStringLiteral("%1 .. %2").arg(start, end);
        {
            TfrmReportGoodsStoreHZ screen;
            movementReport(db, repeat, screen, QStringLiteral("call sp_store_hz('%1','%2',0,0,0)").arg(start, end),
                           start, end, month);
        }
        TfrmReportGoodsStoreMX screen;
        movementReport(db, repeat, screen, QStringLiteral("call sp_store_mx('%1','%2',0,0,0,0)").arg(start, end), start,
                       end, month);
        if (monthsBack != 2)
            continue;
        GridView *grid = screen.cxGrid1;
        const double grouping = medianMs(
            repeat,
            [&] {
                grid->setGroupField(QStringLiteral("goods_no"));
                grid->expandAll();
                paint(screen);
            },
            [&] { grid->setGroupField(QString()); });
        report(QStringLiteral("货品收发明细表: group by goods and open all (%1 groups)")
                   .arg(grid->shownRowCount() - screen.FDQuery1.recordCount()),
               grouping, QStringLiteral("-"), 0, QStringLiteral("< 1 s"));
    }
    {
        // Limits for every other goods, so that the list has rows; taken away afterwards.
        db.exec(QStringLiteral("UPDATE tb_goods SET low_limit = 120, high_limit = 180 WHERE id MOD 2 = 0"));
        int rows = 0;
        const double opening = medianMs(repeat, [&] {
            TfrmReportGoodsStoreWarn screen;
            showScreen(screen);
            paint(screen);
            rows = screen.FDQuery1.recordCount();
        });
        db.exec(QStringLiteral("UPDATE tb_goods SET low_limit = NULL, high_limit = NULL WHERE id MOD 2 = 0"));
        report(QStringLiteral("货品库存报警表: open (%1 rows)").arg(rows), opening, QStringLiteral("-"), 0,
               QStringLiteral("< 1 s"));
    }
}

} // namespace

int main(int argc, char **argv) { return runScreenBench(argc, argv, 3, std::make_unique<Agreeing>(), measure); }
