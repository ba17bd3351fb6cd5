// Times the bill finder and the operation log viewer on a generated history:
// from the query button to a painted grid, next to the same rows read alone
// in the same run; the log's day also next to the same read without the time
// index.
//
//   bench/run bench_finder --lines 1000000 --bills 200000 --log-rows 1000000 [--repeat N] [--reuse]
#include "BenchScreens.h"
#include "BenchTiming.h"
#include "frames/ButtonEdit.h"
#include "reports/uReporFindBill.h"
#include "reports/uReporLog.h"

#include <QComboBox>

namespace {

// The bill headers of a period read alone: no joins, no grid.
const QString kHeadersAlone =
    QStringLiteral("select id, guid, create_date, bill_no, sign, crater_id, depart_id, customer_id, in_store_id, "
                   "out_store_id from tb_in_out_main where create_date >= ? and create_date <= ? order by id");

QString explainKey(DbConnection &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = db.read(QStringLiteral("EXPLAIN ") + sql, binds);
    return q.next() ? q.value(QStringLiteral("key")).toString() : QString();
}

void measureFinder(DbConnection &db, int repeat, const QString &from, const QString &to, const QString &what)
{
    TfrmReportFindBill finder;
    showScreen(finder);
    setPeriod(finder, from, to);
    int rows = 0;
    const double onScreen = medianMs(repeat, [&] {
        finder.cxButton1Click();
        paint(finder);
        rows = finder.FDQuery1.recordCount();
    });
    const double alone = medianMs(repeat, [&] { fetchAll(db, kHeadersAlone, {from, to}); });
    report(QStringLiteral("单据查询 %1: query to painted grid (%2 rows)").arg(what).arg(rows), onScreen,
           QStringLiteral("headers read alone"), alone,
           what.startsWith(QLatin1String("one month")) ? QStringLiteral("< 300 ms") : QStringLiteral("< 2 s"));
}

void measureLog(DbConnection &db, int repeat, const QString &day, const QString &user, const QString &module)
{
    TfrmReportLog log;
    showScreen(log);
    const QString next = QDate::fromString(day, Qt::ISODate).addDays(1).toString(Qt::ISODate);
    setPeriod(log, day, next);
    log.edStore->setText(user);
    log.cboModule->setEditText(module);
    int rows = 0;
    const double onScreen = medianMs(repeat, [&] {
        log.cxButton1Click();
        paint(log);
        rows = log.FDQuery1.recordCount();
    });
    QString where = QStringLiteral("where a_time >= ? and a_time < ?");
    QVariantList binds{day, next};
    if (!user.isEmpty()) {
        where += QStringLiteral(" and user_name = ?");
        binds << user;
    }
    if (!module.isEmpty()) {
        where += QStringLiteral(" and module = ?");
        binds << module;
    }
    const QString read = QStringLiteral("select * from tb_user_log ") + where + QStringLiteral(" order by a_time, id");
    const QString scan = QStringLiteral("select * from tb_user_log ignore index (ix_user_log_time) ") + where +
                         QStringLiteral(" order by a_time, id");
    const QString what = user.isEmpty() ? QStringLiteral("one day") : QStringLiteral("one day, user and module");
    report(QStringLiteral("操作日志 %1: query to painted grid (%2 rows)").arg(what).arg(rows), onScreen,
           QStringLiteral("same rows read alone"), medianMs(repeat, [&] { fetchAll(db, read, binds); }),
           QStringLiteral("< 300 ms"));
    report(QStringLiteral("操作日志 %1: read by the time index (%2)").arg(what, explainKey(db, read, binds)),
           medianMs(repeat, [&] { fetchAll(db, read, binds); }), QStringLiteral("same read, whole table scanned"),
           medianMs(repeat, [&] { fetchAll(db, scan, binds); }), QStringLiteral("-"));
}

void measure(DbConnection &db, int repeat)
{
    const auto [from, to] = monthBefore(db, 2);
    out() << QStringLiteral("median of %1 runs; month %2 .. %3; screens 1280 x 720").arg(repeat).arg(from, to)
          << Qt::endl;
    measureFinder(db, repeat, from, to, QStringLiteral("one month"));
    QSqlQuery span = db.read(QStringLiteral("select date(min(create_date)), date(max(create_date)) + interval 1 day "
                                            "from tb_in_out_main"));
    span.next();
    measureFinder(db, repeat, span.value(0).toDate().toString(Qt::ISODate),
                  span.value(1).toDate().toString(Qt::ISODate), QStringLiteral("all years"));
    {
        TfrmReportFindBill finder;
        showScreen(finder);
        setPeriod(finder, from, to);
        finder.edStore->setText(QStringLiteral("仓库3"));
        int rows = 0;
        const double onScreen = medianMs(repeat, [&] {
            finder.cxButton1Click();
            paint(finder);
            rows = finder.FDQuery1.recordCount();
        });
        report(QStringLiteral("单据查询 one month, one warehouse (%1 rows)").arg(rows), onScreen, QStringLiteral("-"),
               0, QStringLiteral("< 300 ms"));
    }
    measureLog(db, repeat, from, {}, {});
    measureLog(db, repeat, from, QStringLiteral("职员3"), QStringLiteral("货品"));
}

} // namespace

int main(int argc, char **argv) { return runScreenBench(argc, argv, 3, std::make_unique<Agreeing>(), measure); }
