// Times the purchase, sales, production and requisition reports on a
// generated history, from the query button to a painted grid: every summary
// for one month and for the whole history next to a bare grouped aggregate of
// the same lines measured in the same run, every detail for one month; then
// "销售毛利表" by each of its groupings, the same way.
//
//   bench/run bench_pair_reports [--lines N] [--bills N] [--goods N] [--stores N] [--repeat N] [--reuse]
#include "BenchHistory.h"
#include "BenchScreens.h"
#include "BenchTiming.h"
#include "frames/GridView.h"
#include "reports/GrossProfit.h"
#include "reports/PairReports.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

namespace {

// Every row of a statement fetched, as the bare baseline of a summary.
double bareAggregate(DbConnection &db, const PairReportFacts &f, const QString &from, const QString &to, int repeat)
{
    const QString key = f.key == QLatin1String("goods_id") ? QStringLiteral("goods_id") : f.party;
    const QString sql = QStringLiteral("SELECT %1, sum(quantity), sum(amount) FROM v_in_out_detail "
                                       "WHERE sign IN (%2, %3) AND create_date >= '%4' AND create_date < '%5' "
                                       "GROUP BY %1")
                            .arg(key)
                            .arg(f.plus.sign)
                            .arg(f.minus.sign)
                            .arg(from, to);
    drain(db, sql); // the same pages in memory as for the screen
    return medianMs(repeat, [&] { drain(db, sql); });
}

// A detail's statement for the period, run and every value fetched, as the baseline of the screen.
double statementAlone(DbConnection &db, const ReportDefinition &d, const QString &from, const QString &to, int repeat)
{
    const ReportClauses c{.date =
                              QStringLiteral(" and %1 >= '%2' and %1 < '%3'").arg(d.statement.dateColumn, from, to)};
    const QString sql = d.statement.compose(c);
    return medianMs(repeat, [&] {
        QSqlQuery q = db.read(sql);
        const int columns = q.record().count();
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            rows << row;
        }
    });
}

// The bare baseline of the gross profit report: the sales lines of the
// period grouped by the same key, quantity and both amounts summed.
double bareSalesAggregate(DbConnection &db, const QString &key, const QString &from, const QString &to, int repeat)
{
    const QString sql = QStringLiteral("SELECT %1, sum(d.quantity), sum(d.sale_amount), sum(d.amount) "
                                       "FROM tb_in_out_main m JOIN tb_in_out_detail d ON d.main_id = m.id "
                                       "WHERE m.sign IN (11, 1) AND m.create_date >= '%2' AND m.create_date < '%3' "
                                       "GROUP BY %1")
                            .arg(key, from, to);
    drain(db, sql);
    return medianMs(repeat, [&] { drain(db, sql); });
}

void measureGrossProfit(DbConnection &db, int repeat, const std::pair<QString, QString> &month,
                        const std::pair<QString, QString> &history)
{
    const QStringList keys{QStringLiteral("d.goods_id"), QStringLiteral("m.customer_id"), QStringLiteral("m.emp_id"),
                           QStringLiteral("m.depart_id")};
    TfrmBaseReport screen(grossprofit::reportDefinition());
    showScreen(screen);
    for (int choice = 0; choice < keys.size(); ++choice) {
        screen.cboChoice->setCurrentIndex(choice);
        const QString caption = screen.definition().caption + QLatin1Char(' ') + screen.cboChoice->currentText();
        for (const auto &[period, target] :
             {std::pair{month, QStringLiteral("< 500 ms")}, std::pair{history, QStringLiteral("<= 2x")}}) {
            screen.cxDateEdit1->setDate(QDate::fromString(period.first, Qt::ISODate));
            screen.cxDateEdit2->setDate(QDate::fromString(period.second, Qt::ISODate).addDays(-1));
            const auto query = [&] {
                screen.cxButton1Click();
                paint(screen);
            };
            query(); // the same pages in memory as for the baseline
            const double ms = medianMs(repeat, query);
            report(QStringLiteral("%1, %2 (%3 rows)")
                       .arg(caption, period == month ? QStringLiteral("month") : QStringLiteral("whole history"))
                       .arg(screen.FDQuery1.recordCount()),
                   ms, QStringLiteral("bare grouped aggregate"),
                   bareSalesAggregate(db, keys[choice], period.first, period.second, repeat), target);
        }
    }
}

void measure(DbConnection &db, int repeat)
{
    const auto [from, to] = monthBefore(db, 2);
    QSqlQuery span = db.read(QStringLiteral("SELECT DATE(MIN(create_date)), DATE(MAX(create_date)) + INTERVAL 1 DAY "
                                            "FROM tb_in_out_main"));
    span.next();
    const QString historyFrom = span.value(0).toString(), historyTo = span.value(1).toString();
    out() << QStringLiteral("median of %1 runs; month %2 .. %3; history %4 .. %5; screens 1280 x 720")
                 .arg(repeat)
                 .arg(from, to, historyFrom, historyTo)
          << Qt::endl;
    for (PairReport pair : pairReports()) {
        const PairReportFacts f = pairReportFacts(pair);
        TfrmBaseReport screen(pairReportDefinition(pair));
        showScreen(screen);
        auto period = [&](const QString &start, const QString &end) {
            screen.cxDateEdit1->setDate(QDate::fromString(start, Qt::ISODate));
            screen.cxDateEdit2->setDate(QDate::fromString(end, Qt::ISODate).addDays(-1));
        };
        auto query = [&] {
            screen.cxButton1Click();
            paint(screen);
        };
        const QString caption = screen.definition().caption;
        period(from, to);
        // The screen's first query also fits the columns to its result.
        const double first = medianMs(1, query);
        const int rows = screen.FDQuery1.recordCount();
        report(QStringLiteral("%1, month, first query (%2 rows)").arg(caption).arg(rows), first, {}, 0,
               QStringLiteral("< 500 ms"));
        const double month = medianMs(repeat, query);
        if (f.detail)
            report(QStringLiteral("%1, month (%2 rows)").arg(caption).arg(rows), month,
                   QStringLiteral("statement fetched alone"), statementAlone(db, screen.definition(), from, to, repeat),
                   QStringLiteral("< 500 ms"));
        else
            report(QStringLiteral("%1, month (%2 rows)").arg(caption).arg(rows), month,
                   QStringLiteral("bare grouped aggregate"), bareAggregate(db, f, from, to, repeat),
                   QStringLiteral("< 500 ms"));
        if (f.detail)
            continue;
        period(historyFrom, historyTo);
        query(); // the same pages in memory as for the baseline
        const double history = medianMs(repeat, query);
        report(QStringLiteral("%1, whole history (%2 rows)").arg(caption).arg(screen.FDQuery1.recordCount()), history,
               QStringLiteral("bare grouped aggregate"), bareAggregate(db, f, historyFrom, historyTo, repeat),
               QStringLiteral("<= 2x"));
    }
    measureGrossProfit(db, repeat, {from, to}, {historyFrom, historyTo});
}

} // namespace

int main(int argc, char **argv) { return runScreenBench(argc, argv, 3, std::make_unique<Agreeing>(), measure); }
