// Times the bill finder and the operation log viewer on a generated history:
// from the query button to a painted grid, next to the same rows read alone
// in the same run; the log's day also next to the same read without the time
// index. For the finder over three years also the memory its result holds per
// row (heap in use with the result, less the heap before the query), next to
// the same statement's rows kept as one QVariant per cell.
//
//   bench/run bench_finder --lines 1000000 --bills 200000 --log-rows 1000000 [--years N] [--repeat N] [--reuse]
#include "BenchScreens.h"
#include "BenchTiming.h"
#include "frames/ButtonEdit.h"
#include "reports/uReporFindBill.h"
#include "reports/uReporLog.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

// The bill headers of a period read alone: no joins, no grid.
const QString kHeadersAlone =
    QStringLiteral("select id, guid, create_date, bill_no, sign, crater_id, depart_id, customer_id, in_store_id, "
                   "out_store_id from tb_in_out_main where create_date >= ? and create_date <= ? order by id");

// Bytes of heap in use now.
double heapInUse()
{
    malloc_trim(0);
    return double(mallinfo2().uordblks);
}

// The other layout weighed for result rows: each column in one typed array
// (numbers and times in eight bytes, texts in one UTF-16 buffer per column
// with an offset per row), filled as the rows are read. No row can be
// changed, inserted or removed in place, which the datasets' cached updates need.
struct ColumnArrays {
    QList<std::vector<qint64>> numbers;
    QList<std::u16string> texts;
    QList<std::vector<quint32>> offsets;

    explicit ColumnArrays(QSqlQuery &q)
    {
        const QSqlRecord rec = q.record();
        QList<bool> isText;
        for (int c = 0; c < rec.count(); ++c) {
            const int type = rec.field(c).metaType().id();
            isText << (type == QMetaType::QString || type == QMetaType::QByteArray);
            numbers.append(std::vector<qint64>());
            texts.append(std::u16string());
            offsets.append(std::vector<quint32>());
        }
        while (q.next())
            for (int c = 0; c < rec.count(); ++c) {
                const QVariant v = q.value(c);
                if (!isText[c]) {
                    numbers[c].push_back(v.typeId() == QMetaType::QDateTime ? v.toDateTime().toMSecsSinceEpoch()
                                                                            : v.toLongLong());
                    continue;
                }
                const QString t = v.toString();
                texts[c].append(reinterpret_cast<const char16_t *>(t.constData()), size_t(t.size()));
                offsets[c].push_back(quint32(texts[c].size()));
            }
        for (int c = 0; c < rec.count(); ++c) {
            numbers[c].shrink_to_fit();
            texts[c].shrink_to_fit();
            offsets[c].shrink_to_fit();
        }
    }
};

// What the finder's whole result holds in memory per row, next to the same
// statement's rows kept as a list of QVariants per row (as datasets kept
// them before their rows were packed).
void measureMemory(DbConnection &db, const QString &from, const QString &to)
{
    double perRow = 0;
    int rows = 0;
    QString statement;
    {
        TfrmReportFindBill finder;
        showScreen(finder);
        setPeriod(finder, from, to);
        const double before = heapInUse();
        finder.cxButton1Click();
        finder.FDQuery1.fetchAll();
        paint(finder);
        rows = finder.FDQuery1.recordCount();
        perRow = (heapInUse() - before) / std::max(1, rows);
        statement = finder.FDQuery1.sql();
    }
    // The statement's values as the finder binds them: the period and the
    // period's first and last bill id, which keep the read inside it (left
    // unbound, they are null and the statement reads no row).
    QVariantMap period{{QStringLiteral("start"), from}, {QStringLiteral("end"), to}};
    {
        QSqlQuery bounds = db.read(QStringLiteral("select min(id), max(id) from tb_in_out_main "
                                                  "where create_date>=:start and create_date<=:end"),
                                   {}, period);
        bounds.next();
        period.insert(QStringLiteral("firstId"), bounds.value(0));
        period.insert(QStringLiteral("lastId"), bounds.value(1));
    }
    const double before = heapInUse();
    double variantsPerRow = 0;
    qsizetype variantRows = 0;
    {
        const QList<QVariantList> kept = readAll(db, statement, {}, period);
        variantRows = kept.size();
        variantsPerRow = (heapInUse() - before) / std::max<qsizetype>(1, variantRows);
    }
    double columnsPerRow = 0;
    {
        const double start = heapInUse();
        QSqlQuery q = db.read(statement, {}, period);
        const ColumnArrays columns(q);
        q = QSqlQuery();
        columnsPerRow = (heapInUse() - start) / std::max(1, rows);
    }
    out() << QStringLiteral("单据查询 three years: memory per result row (%1 rows) | %2 bytes | the same "
                            "statement's rows as QVariants (%5 rows) | %3 bytes | target <= 400 bytes; in typed column "
                            "arrays: %4 bytes")
                 .arg(rows)
                 .arg(perRow, 0, 'f', 0)
                 .arg(variantsPerRow, 0, 'f', 0)
                 .arg(columnsPerRow, 0, 'f', 0)
                 .arg(variantRows)
          << Qt::endl;
}

QString explainKey(DbConnection &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = db.read(QStringLiteral("EXPLAIN ") + sql, binds);
    return q.next() ? q.value(QStringLiteral("key")).toString() : QString();
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The query button to the first page painted and to every row painted, next
// to the headers read alone and, for a period of many pages, the same screen
// reading its whole result at once.
void measureFinder(DbConnection &db, int repeat, const QString &from, const QString &to, const QString &what)
{
    const auto run = [&](TfrmReportFindBill &finder, std::vector<double> &firstPage, std::vector<double> &all) {
        showScreen(finder);
        setPeriod(finder, from, to);
        for (int i = 0; i < repeat; ++i) {
            QElapsedTimer t;
            t.start();
            finder.cxButton1Click();
            paint(finder);
            firstPage.push_back(double(t.nsecsElapsed()) / 1e6);
            while (finder.FDQuery1.isFetching())
                QCoreApplication::processEvents();
            paint(finder);
            all.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        return finder.FDQuery1.recordCount();
    };
    std::vector<double> firstPage, all;
    TfrmReportFindBill finder;
    const int rows = run(finder, firstPage, all);
    const double alone = medianMs(repeat, [&] { fetchAll(db, kHeadersAlone, {from, to}); });
    const bool month = what.startsWith(QLatin1String("one month"));
    report(QStringLiteral("单据查询 %1: query to every row painted (%2 rows)").arg(what).arg(rows), median(all),
           QStringLiteral("headers read alone"), alone, month ? QStringLiteral("< 300 ms") : QStringLiteral("< 2 s"));
    if (month)
        return;
    std::vector<double> wholeFirst, whole;
    TfrmReportFindBill unpaged;
    unpaged.FDQuery1.setPagedBy(QString());
    run(unpaged, wholeFirst, whole);
    report(QStringLiteral("单据查询 %1: query to first page painted").arg(what), median(firstPage),
           QStringLiteral("same screen, whole result at once"), median(whole), QStringLiteral("< 0.5 s"));
    // The period's id bounds that keep the page statements inside it: from the
    // day bounds the server keeps, against the date index of every bill.
    const QVariantList period{from, to};
    report(QStringLiteral("单据查询 %1: the period's id bounds from tb_bill_day").arg(what),
           medianMs(repeat,
                    [&] {
                        fetchAll(db,
                                 QStringLiteral("select min(first_id), max(last_id) from tb_bill_day "
                                                "where day >= date(?) and day <= date(?)"),
                                 period);
                    }),
           QStringLiteral("min(id), max(id) over the date index"),
           medianMs(repeat,
                    [&] {
                        fetchAll(db,
                                 QStringLiteral("select min(id), max(id) from tb_in_out_main "
                                                "where create_date >= ? and create_date <= ?"),
                                 period);
                    }),
           QStringLiteral("-"));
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
    // The last three years (every bill of a three-year history).
    QSqlQuery span = db.read(QStringLiteral("select date(greatest(min(create_date), now() - interval 3 year)), "
                                            "date(max(create_date)) + interval 1 day from tb_in_out_main"));
    span.next();
    const QString first = span.value(0).toDate().toString(Qt::ISODate);
    const QString end = span.value(1).toDate().toString(Qt::ISODate);
    measureFinder(db, repeat, first, end, QStringLiteral("three years"));
    measureMemory(db, first, end);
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
