// Times a whole-store stock count on the generated history: every goods of a
// store ticked in the goods picker and entered with its book figures, the
// same counts brought in from a sheet ("导入明细"), the counted quantities
// typed, the count saved, and its grid of thousands of lines scrolled and
// edited. Each figure stands next to a baseline measured
// in the same run.
//
//   bench/run bench_count --lines 1000000 --bills 200000 [--repeat N]
//
// bench/run starts a throw-away server and loads an empty database; this
// program generates the history there (or, with --reuse, times one generated
// before) and prints one line per step.
#include "BenchHistory.h"
#include "BenchScreens.h"
#include "BenchTiming.h"
#include "app/ScreenRegistry.h"
#include "bills/uBill_KCPD.h"
#include "data/udm.h"
#include "frames/GridExport.h"
#include "frames/GridView.h"
#include "frames/import/ImportDialogs.h"
#include "frames/import/Sheet.h"
#include "masterdata/uListGoods.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>

namespace {

// The person ticks every goods in the picker, says yes to every question,
// opens the sheet named in `sheet`, takes the column match as found and
// leaves the uncounted goods out.
class TickingEverything final : public Agreeing
{
public:
    inline static QString sheet;
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return sheet; }
    int runModal(QDialog *dialog) override
    {
        if (qobject_cast<ImportColumnsDialog *>(dialog))
            return QDialog::Accepted;
        auto *picker = qobject_cast<TfrmListGoods *>(dialog);
        if (!picker)
            return QDialog::Rejected;
        picker->show();
        for (int row = 0; row < picker->FDQuery1.recordCount(); ++row)
            picker->FDQuery1.setClientValue(row, QStringLiteral("select"), true);
        picker->btnSelectClick();
        return picker->result();
    }
};

constexpr int kStore = 1;

void process() { QCoreApplication::processEvents(); }

// A new count of the store, shown.
std::unique_ptr<TfrmBill_KCPD> newCount()
{
    auto bill = std::make_unique<TfrmBill_KCPD>();
    bill->resize(1280, 800);
    bill->show();
    process();
    bill->btnNewClick();
    bill->header().setValue(QStringLiteral("in_store_id"), kStore);
    return bill;
}

// Counted quantities for every line: the book quantity, one less on every
// third line, never below nothing (after years of generated sales most book
// quantities are negative, and a count cannot find less than nothing); the
// amount at the book's unit cost.
void typeCounts(TfrmBill_KCPD &bill)
{
    for (int row = 0; row < bill.lines().recordCount(); ++row) {
        bill.lines().setRecNo(row);
        const double book = bill.lines().value(QStringLiteral("page_quantity")).toDouble();
        const double bookAmount = bill.lines().value(QStringLiteral("page_amount")).toDouble();
        const double counted = std::max(0.0, row % 3 == 0 ? book - 1 : book);
        bill.lines().setValue(QStringLiteral("real_quantity"), counted);
        bill.lines().setValue(QStringLiteral("real_amount"), counted == book ? bookAmount
                                                             : book > 0      ? counted * bookAmount / book
                                                                             : 0.0);
        bill.lines().post();
    }
}

void measure(DbConnection &db, int repeat)
{
    // The bill editor picks goods through the pickers the application registers with its screens.
    standardScreens();
    const int goods = [&db] {
        QSqlQuery q = db.read(QStringLiteral("SELECT COUNT(*) FROM tb_goods WHERE del=0"));
        q.next();
        return q.value(0).toInt();
    }();
    out() << QStringLiteral("%1 goods; median of %2 runs").arg(goods).arg(repeat) << Qt::endl;
    out() << QStringLiteral("%1 | editor       | %2 | baseline     | ratio | target")
                 .arg(QStringLiteral("step"), -36)
                 .arg(QStringLiteral("baseline"), -34)
          << Qt::endl;

    // Entering: the picker with every goods ticked, until the lines are painted.
    std::unique_ptr<TfrmBill_KCPD> bill;
    const double enterMs = medianMs(
        repeat,
        [&] {
            bill->edGoodsNoPick();
            process();
            if (bill->lines().recordCount() != goods)
                out() << QStringLiteral("  (%1 lines entered)").arg(bill->lines().recordCount()) << Qt::endl;
        },
        [&] {
            if (bill)
                bill->btnCancelClick();
            bill = newCount();
        });
    const double bareMs = medianMs(repeat, [&] {
        drain(db, QStringLiteral("select * from tb_goods where del=0"));
        db.exec(QStringLiteral("call sp_store_goods(%1,0,0)").arg(kStore));
        drain(db,
              QStringLiteral("select goods_id, quantity, amount from temp_store_goods where store_id=%1").arg(kStore));
    });
    report(QStringLiteral("enter all goods from the picker"), enterMs,
           QStringLiteral("goods list and book figures read"), bareMs, QStringLiteral("< 3 s"));
    // What one lookup per goods would cost.
    const double perGoodsMs = medianMs(1, [&] {
        for (int g = 1; g <= goods; ++g) {
            db.exec(QStringLiteral("call sp_get_goods_store(%1, %2, @q, @a)").arg(kStore).arg(g));
            drain(db, QStringLiteral("select @q, @a"));
        }
    });
    out() << QStringLiteral("  (book figures one goods at a time instead: %1 ms)").arg(perGoodsMs, 0, 'f', 0)
          << Qt::endl;

    // The same counts from a sheet of every goods number with a counted quantity.
    QTemporaryDir dir;
    TickingEverything::sheet = dir.filePath(QStringLiteral("盘点.xlsx"));
    {
        ExportTable t;
        t.captions = {QStringLiteral("货号"), QStringLiteral("实际数量")};
        QSqlQuery q = db.read(QStringLiteral("SELECT goods_no FROM tb_goods WHERE del=0 ORDER BY id"));
        for (int i = 0; q.next(); ++i)
            t.rows << QVariantList{q.value(0), double(i % 7)};
        GridExport::writeXlsx(TickingEverything::sheet, t);
    }
    std::unique_ptr<TfrmBill_KCPD> imported;
    const double importMs = medianMs(
        repeat,
        [&] {
            imported->btnImportClick();
            process();
            if (imported->lines().recordCount() != goods)
                out() << QStringLiteral("  (%1 lines imported)").arg(imported->lines().recordCount()) << Qt::endl;
        },
        [&] {
            if (imported)
                imported->btnCancelClick();
            imported = newCount();
        });
    imported->btnCancelClick();
    imported.reset();
    report(QStringLiteral("import %1 counted quantities (.xlsx)").arg(goods), importMs,
           QStringLiteral("enter all goods from the picker"), enterMs, QStringLiteral("< 5 s"));
    out() << QStringLiteral("  (reading the sheet alone: %1 ms)")
                 .arg(medianMs(repeat, [&] { readSheet(TickingEverything::sheet); }), 0, 'f', 0)
          << Qt::endl;

    // The grid of every line: paging from top to bottom, and editing a
    // counted quantity in the middle until the line is stored again.
    typeCounts(*bill);
    process();
    QTableView *table = bill->cxGrid1->table();
    QScrollBar *bar = table->verticalScrollBar();
    constexpr int kSteps = 100;
    const double scrollMs = medianMs(repeat, [&] {
        for (int i = 0; i < kSteps; ++i) {
            bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) * i / kSteps);
            table->viewport()->repaint();
        }
    });
    report(QStringLiteral("scroll: one page painted"), scrollMs / kSteps, QStringLiteral("-"), 0,
           QStringLiteral("no visible pause"));
    const int column = bill->cxGrid1->columnOf(QStringLiteral("real_quantity"));
    int row = goods / 2;
    const double editMs = medianMs(repeat * 5, [&] {
        const QModelIndex cell = table->model()->index(++row, column);
        table->setCurrentIndex(cell);
        table->edit(cell);
        process();
        if (auto *box = qobject_cast<QDoubleSpinBox *>(QApplication::focusWidget()))
            box->setValue(box->value() + 1);
        bill->cxGrid1->commitEditor();
        table->setCurrentIndex(table->model()->index(row + 1, column));
        table->viewport()->repaint();
    });
    const double bareEditMs = medianMs(repeat * 5, [&] {
        bill->lines().setRecNo(++row);
        bill->lines().setValue(QStringLiteral("real_quantity"), 1);
        bill->lines().post();
    });
    report(QStringLiteral("edit a counted quantity in the grid"), editMs,
           QStringLiteral("the same change on the lines alone"), bareEditMs, QStringLiteral("no visible pause"));

    // Saving the count, against the same rows written with one statement each.
    const double saveMs = medianMs(
        repeat,
        [&] {
            bill->btnSaveClick();
            if (bill->editing())
                out() << "  (the count was not saved)" << Qt::endl;
        },
        [&] {
            if (!bill || !bill->editing()) {
                bill = newCount();
                bill->edGoodsNoPick();
                typeCounts(*bill);
            }
        });
    bill.reset();
    int serial = 0;
    const double bareSaveMs = medianMs(repeat, [&] {
        // Unique across runs on a reused history: a second header of the same
        // guid would take these lines, which name their header by guid only.
        const QString guid = QStringLiteral("BENCH-COUNT-%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++serial);
        TransactionGuard tx(db);
        db.exec(QStringLiteral("INSERT INTO tb_in_out_main (create_date, crater_id, is_stop, sign, in_store_id, "
                               "bill_no, guid) VALUES (NOW(), 1, 0, 20, %1, '%2', '%2')")
                    .arg(kStore)
                    .arg(guid));
        db.exec(QStringLiteral("INSERT INTO tb_in_out_detail (guid, goods_id, quantity, price, amount, page_quantity, "
                               "page_amount, real_quantity, real_amount, in_reason) "
                               "SELECT '%1', id, 0, 0, 0, 1, 1, 1, 1, '库存盘点' FROM tb_goods WHERE del=0")
                    .arg(guid));
        tx.commit();
    });
    report(QStringLiteral("save the count"), saveMs, QStringLiteral("same rows, one INSERT each"), bareSaveMs,
           QStringLiteral("< 5 s"));
}

} // namespace

int main(int argc, char **argv)
{
    return runScreenBench(argc, argv, 3, std::make_unique<TickingEverything>(),
                          [](DbConnection &db, int repeat) { measure(db, repeat); });
}
