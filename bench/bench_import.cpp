// Times the import of goods from a spreadsheet: reading and checking a sheet
// with classes, units and bar codes up to the preview, and writing it; and
// the memory a large sheet takes.
//
//   bench/run bench_import [--rows 10000] [--memory-rows 50000] [--repeat 3]
//
// Baselines, measured in the same run: reading the same sheet's cells alone
// for the check, and inserting the same rows with one multi-row statement per
// 1,000 rows for the write. Memory is the process's peak resident size
// before and after a sheet of --memory-rows rows is read and checked.
#include "BenchTiming.h"
#include "data/DbConnection.h"
#include "data/UnitConverionPy.h"
#include "data/udm.h"
#include "frames/GridExport.h"
#include "frames/import/ImportDialogs.h"
#include "masterdata/uListGoods.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTemporaryDir>

namespace {

void row(const QString &what, double ms, const QString &baseline, double baseMs, const QString &target)
{
    out() << QStringLiteral("%1 | %2 ms | %3 | %4 ms | %5")
                 .arg(what, QString::number(ms, 'f', 0), baseline, QString::number(baseMs, 'f', 0), target)
          << Qt::endl;
}

// Starts the peak resident size afresh from the present size, so that what
// was held before (the sheet just written) does not count.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The peak resident size of this process since resetPeak(), in MB.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// A shop's goods list: 50 classes of 10 subclasses each as paths, 20 units, bar codes and prices.
void writeGoodsSheet(const QString &path, int rows)
{
    ExportTable t;
    t.captions = {"货号", "品名", "所属分类", "单位", "条码", "型号", "规格", "入库价", "出库价"};
    t.rows.reserve(rows);
    for (int i = 1; i <= rows; ++i)
        t.rows << QVariantList{QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                               QStringLiteral("货品%1号矿泉水").arg(i),
                               QStringLiteral("大类%1/小类%2").arg(i % 50).arg(i % 10),
                               QStringLiteral("单位%1").arg(i % 20),
                               QString::number(6900000000000LL + i),
                               QStringLiteral("M%1").arg(i % 100),
                               QStringLiteral("%1ml").arg(i % 1000),
                               1.25 + i % 100,
                               2.5 + i % 100};
    GridExport::writeXlsx(path, t);
}

ImportPlan checkFile(DbConnection &db, const ListDefinition &list, const QString &path)
{
    const Sheet sheet = readSheet(path);
    const ColumnMatch match = matchColumns(sheet, list.import, {});
    return checkSheet(db, list, sheet, match);
}

void clearGoods(DbConnection &db)
{
    db.exec(QStringLiteral("delete from tb_goods"));
    db.exec(QStringLiteral("delete from tb_unit"));
    db.exec(QStringLiteral("delete from tb_goods_class where class_no<>'000'"));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addOptions({{"port", "server port", "n"},
                  {"database", "database", "name"},
                  {"rows", "goods rows timed", "n", "10000"},
                  {"memory-rows", "rows of the sheet whose memory is measured", "n", "50000"},
                  {"repeat", "repetitions", "n", "3"}});
    p.process(app);
    ConnectionSettings s = ConnectionSettings::fixed();
    s.port = p.value("port").toInt();
    s.database = p.value("database");
    const int rows = p.value("rows").toInt();
    const int memoryRows = p.value("memory-rows").toInt();
    const int repeat = p.value("repeat").toInt();

    TfrmDM dm(s);
    TUser admin;
    admin.role_id = 1;
    admin.isSuper = true;
    admin.name = QStringLiteral("bench");
    dm.user = admin;
    DbConnection &db = dm.FDConnection1;
    QTemporaryDir dir;
    TfrmListGoods goods;
    const ListDefinition &list = goods.listDefinition();
    clearGoods(db);

    // Memory first, while the process is fresh.
    const QString large = dir.filePath(QStringLiteral("large.xlsx"));
    writeGoodsSheet(large, memoryRows);
    resetPeak();
    const double before = peakMegabytes();
    {
        const ImportPlan plan = checkFile(db, list, large);
        out() << "memory: " << memoryRows << " rows read and checked, " << plan.problems.size() << " problems"
              << Qt::endl;
    }
    const double after = peakMegabytes();
    out() << QStringLiteral("peak memory, %1-row sheet read and checked | %2 MB | resident before reading | %3 MB | "
                            "< 300 MB")
                 .arg(memoryRows)
                 .arg(after, 0, 'f', 0)
                 .arg(before, 0, 'f', 0)
          << Qt::endl;

    const QString sheet = dir.filePath(QStringLiteral("goods.xlsx"));
    writeGoodsSheet(sheet, rows);
    out() << "import of " << rows << " goods, median of " << repeat << Qt::endl;

    const double readOnlyMs = medianMs(repeat, [&] { readSheet(sheet); });
    ImportPlan plan;
    const double checkMs = medianMs(repeat, [&] {
        plan = checkFile(db, list, sheet);
        ImportPreviewDialog preview(plan);
        preview.show();
        QCoreApplication::processEvents();
    });
    row(QStringLiteral("read, match, check and preview"), checkMs, QStringLiteral("reading the sheet's cells alone"),
        readOnlyMs, QStringLiteral("< 5 s"));
    if (!plan.problems.isEmpty())
        out() << "  (the sheet had problems: " << plan.problems.first().reason << ")" << Qt::endl;

    const double writeMs = medianMs(
        repeat, [&] { writePlan(dm, list, plan, false, sheet); },
        [&] {
            clearGoods(db);
            plan = checkFile(db, list, sheet);
        });

    // The same rows with their pinyin codes, as prepared values, by one multi-row INSERT per 1,000 rows.
    QList<QVariantList> values;
    values.reserve(rows);
    for (int i = 1; i <= rows; ++i)
        values << QVariantList{QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                               QStringLiteral("货品%1号矿泉水").arg(i),
                               getPinyinCode(QStringLiteral("货品%1号矿泉水").arg(i)),
                               1,
                               QStringLiteral("单位%1").arg(i % 20),
                               QString::number(6900000000000LL + i),
                               QStringLiteral("M%1").arg(i % 100),
                               QStringLiteral("%1ml").arg(i % 1000),
                               1.25 + i % 100,
                               2.5 + i % 100};
    const double bareMs = medianMs(
        repeat,
        [&] {
            TransactionGuard tx(db);
            for (int from = 0; from < values.size(); from += 1000) {
                const int count = std::min<int>(1000, int(values.size()) - from);
                QVariantList binds;
                for (int r = from; r < from + count; ++r)
                    binds << values[r];
                db.exec(QStringLiteral("insert into tb_goods (goods_no, goods_name, pym, class_id, unit, barcode, "
                                       "model, specs, in_price, out_price) values ") +
                            QStringList(count, QStringLiteral("(?,?,?,?,?,?,?,?,?,?)")).join(QLatin1Char(',')),
                        DbConnection::Kind::Write, binds);
            }
            tx.commit();
        },
        [&] { clearGoods(db); });
    row(QStringLiteral("write (classes, units, goods, log row)"), writeMs,
        QStringLiteral("same goods, one INSERT per 1,000 rows"), bareMs, QStringLiteral("< 10 s"));
    clearGoods(db);
    return 0;
}
