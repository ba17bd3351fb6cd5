// Times the stock screens on a generated history: from the query button to a
// painted grid, next to the routine call and the read of its result measured
// alone in the same run; the summary's rows opening in the grid, the movement
// detail grouping its rows, and the warning list opening.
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

// A screen whose result can be opened without calling its routine.
template <class Screen>
struct Opened : Screen {
    using TfrmBaseReport::openResult;
};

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
    {
        Opened<TfrmReportGoodsStoreHZ> screen;
        showScreen(screen);
        setPeriod(screen, from, to);
        const QString call = QStringLiteral("call sp_store_hz('%1','%2',0,0,0)").arg(from, to);
        int rows = 0;
        const double alone = medianMs(repeat, [&] {
            db.exec(call, DbConnection::Kind::Read);
            rows = fetchAll(db, screen.definition().call.resultSql);
        });
        const double onScreen = medianMs(repeat, [&] {
            screen.cxButton1Click();
            paint(screen);
        });
        report(QStringLiteral("货品收发汇总表: query to painted grid (%1 rows)").arg(rows), onScreen,
               QStringLiteral("call + read alone"), alone, QStringLiteral("<= 1.3x"));
        const double opening = medianMs(
            repeat,
            [&] {
                screen.openResult(screen.definition().call.resultSql);
                paint(screen);
            },
            [&] { db.exec(call, DbConnection::Kind::Read); });
        const double read = medianMs(repeat, [&] { fetchAll(db, screen.definition().call.resultSql); });
        report(QStringLiteral("货品收发汇总表: result into the painted grid"), opening, QStringLiteral("read alone"),
               read, QStringLiteral("< 1 s"));
    }
    {
        TfrmReportGoodsStoreMX screen;
        showScreen(screen);
        setPeriod(screen, from, to);
        int rows = 0;
        const double alone = medianMs(repeat, [&] {
            db.exec(QStringLiteral("call sp_store_mx('%1','%2',0,0,0,0)").arg(from, to), DbConnection::Kind::Read);
            rows = fetchAll(db, screen.definition().call.resultSql);
        });
        const double onScreen = medianMs(repeat, [&] {
            screen.cxButton1Click();
            paint(screen);
        });
        report(QStringLiteral("货品收发明细表: query to painted grid (%1 rows)").arg(rows), onScreen,
               QStringLiteral("call + read alone"), alone, QStringLiteral("<= 1.3x"));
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
