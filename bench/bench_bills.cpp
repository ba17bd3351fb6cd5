// Times the bill editor on the generated history: opening a bill of 200
// lines, stepping to the next bill, a bar code scan until its line shows,
// saving a 200-line sales issue with its stock check, and a burst of scans
// typed faster than they are handled. Each figure stands next to a baseline
// measured in the same run: the bare statements behind it.
//
//   bench/run bench_bills --lines 1000000 --bills 200000 [--repeat N]
//
// bench/run starts a throw-away server and loads an empty database; this
// program generates the history there (or, with --reuse, times one generated
// before) and prints one line per step.
#include "BenchHistory.h"
#include "BenchScreens.h"
#include "BenchTiming.h"
#include "bills/uBillKinds.h"
#include "data/udm.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr int kStore = 1;
constexpr int kBigLines = 200;

QString barcodeOf(int goods) { return QStringLiteral("69%1").arg(goods, 8, 10, QLatin1Char('0')); }

// Bar codes for every goods, and a sales issue of 200 lines from store 1.
void prepare(DbConnection &db)
{
    db.exec(QStringLiteral("UPDATE tb_goods SET barcode = CONCAT('69', LPAD(id, 8, '0'))"));
    db.exec(QStringLiteral("DELETE FROM tb_in_out_detail WHERE guid = 'BENCH-200'"));
    db.exec(QStringLiteral("DELETE FROM tb_in_out_main WHERE guid = 'BENCH-200'"));
    db.exec(QStringLiteral("INSERT INTO tb_in_out_main (create_date, crater_id, sign, out_store_id, bill_no, guid) "
                           "VALUES (NOW(), 1, 11, %1, 'BENCH-200', 'BENCH-200')")
                .arg(kStore));
    db.exec(QStringLiteral("INSERT INTO tb_in_out_detail (guid, goods_id, quantity, price, amount, out_reason) "
                           "SELECT 'BENCH-200', n, 1, 10, 10, '销售出库' FROM bench_seq WHERE n <= %1")
                .arg(kBigLines));
}

void process() { QCoreApplication::processEvents(); }

void typeAndEnter(QLineEdit *box, const QString &text, bool post)
{
    const auto send = [box, post](QKeyEvent *e) {
        if (post) {
            QCoreApplication::postEvent(box, e);
        } else {
            QCoreApplication::sendEvent(box, e);
            delete e;
        }
    };
    for (QChar c : text)
        send(new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c));
    send(new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
}

// A new sales issue from store 1, shown.
std::unique_ptr<TfrmBill_XSCK> newIssue()
{
    auto bill = std::make_unique<TfrmBill_XSCK>();
    bill->resize(1280, 800);
    bill->show();
    process();
    bill->btnNewClick();
    bill->header().setValue(QStringLiteral("out_store_id"), kStore);
    bill->pnlEntry->edBarcode->setFocus();
    return bill;
}

void measure(DbConnection &db, int repeat)
{
    const int bigId = [&db] {
        QSqlQuery q = db.read(QStringLiteral("SELECT id FROM tb_in_out_main WHERE guid = 'BENCH-200'"));
        q.next();
        return q.value(0).toInt();
    }();
    const QString mainSql = QStringLiteral(
        "SELECT a.*,b.emp_name as 制单,c.store_name as 进仓,d.store_name as 出仓,e.customer_name as 往来单位,"
        "f.depart_name as 部门,g.emp_name as 经办人 from tb_in_out_main a left JOIN tb_employee b on "
        "(a.crater_id=b.id) left join tb_store c on (c.id=a.in_store_id) left join tb_store d on "
        "(d.id=a.out_store_id) left join tb_customer e on (e.id=a.customer_id) left join tb_depart f on "
        "(f.id=a.depart_id) left join tb_employee g on (g.id=a.emp_id) where 1=1 and a.guid='%1'");
    const QString detailSql =
        QStringLiteral("select a.*,b.goods_no,b.goods_name,b.model,b.specs,b.unit from tb_in_out_detail a left join "
                       "tb_goods b on (a.goods_id=b.id) where 1=1 and a.guid='%1' order by a.id");
    out() << QStringLiteral("median of %1 runs").arg(repeat) << Qt::endl;
    out() << QStringLiteral("%1 | editor       | %2 | baseline     | ratio | target")
                 .arg(QStringLiteral("step"), -36)
                 .arg(QStringLiteral("baseline"), -34)
          << Qt::endl;

    // Opening: a new screen on the bill, up to its first paint.
    report(QStringLiteral("open a bill of 200 lines"),
           medianMs(repeat,
                    [&] {
                        TfrmBill_XSCK bill;
                        bill.setBill(QStringLiteral("BENCH-200"), bigId);
                        bill.resize(1280, 800);
                        bill.show();
                        process();
                        if (bill.lines().recordCount() != kBigLines)
                            out() << "  (the bill did not open)" << Qt::endl;
                    }),
           QStringLiteral("its header and lines read"),
           medianMs(repeat,
                    [&] {
                        drain(db, mainSql.arg(QStringLiteral("BENCH-200")));
                        drain(db, detailSql.arg(QStringLiteral("BENCH-200")));
                    }),
           QStringLiteral("< 150 ms"));

    // Stepping: from a bill in the middle of the history to the next of its kind.
    {
        TfrmBill_XSCK bill;
        bill.resize(1280, 800);
        bill.show();
        process();
        QSqlQuery middle = db.read(QStringLiteral("SELECT MIN(id) FROM tb_in_out_main WHERE sign = 11 AND id > "
                                                  "(SELECT MAX(id) / 2 FROM tb_in_out_main)"));
        middle.next();
        bill.setBill({}, middle.value(0).toInt());
        bill.btnNextClick();
        QString guid = bill.document().guid();
        const double stepMs = medianMs(repeat * 5, [&] {
            bill.btnNextClick();
            process();
        });
        int id = bill.document().id();
        const double bareMs = medianMs(repeat * 5, [&] {
            QSqlQuery q = db.read(QStringLiteral("select id,guid from tb_in_out_main  where sign=11 and id>%1 order "
                                                 "by id asc limit 1")
                                      .arg(id));
            q.next();
            id = q.value(0).toInt();
            guid = q.value(1).toString();
            drain(db, mainSql.arg(guid));
            drain(db, detailSql.arg(guid));
        });
        report(QStringLiteral("step to the next bill"), stepMs, QStringLiteral("its three statements"), bareMs,
               QStringLiteral("< 50 ms"));
    }

    // Scans: a bar code typed with Enter until its new line is painted, on an
    // issue (average cost from the store's stock) and on a receipt (price of
    // an earlier line of the goods).
    for (const bool issue : {true, false}) {
        std::unique_ptr<TfrmBaseBill> bill;
        if (issue) {
            bill = newIssue();
        } else {
            bill = std::make_unique<TfrmBill_CGYK>();
            bill->show();
            process();
            bill->btnNewClick();
            bill->header().setValue(QStringLiteral("in_store_id"), kStore);
        }
        int goods = 1000;
        const double scanMs = medianMs(repeat * 10, [&] {
            typeAndEnter(bill->pnlEntry->edBarcode, barcodeOf(++goods), false);
            process();
        });
        goods = 2000;
        const double bareMs = medianMs(repeat * 10, [&] {
            ++goods;
            drain(db, QStringLiteral("select * from tb_goods where del=0 and barcode='%1'").arg(barcodeOf(goods)));
            if (issue) {
                db.exec(QStringLiteral("call sp_get_goods_store(%1, %2, @q, @a)").arg(kStore).arg(goods));
                drain(db, QStringLiteral("select @q, @a"));
            } else {
                drain(db, QStringLiteral("SELECT price from v_in_out_detail where goods_id=%1").arg(goods));
            }
        });
        report(issue ? QStringLiteral("scan into a sales issue") : QStringLiteral("scan into a purchase receipt"),
               scanMs, QStringLiteral("goods lookup and default price"), bareMs, QStringLiteral("< 30 ms"));
        bill->btnCancelClick();
    }

    // Saving: a new issue of 200 lines, stock check included, against the same
    // header and lines written with one statement each in a transaction.
    {
        std::unique_ptr<TfrmBill_XSCK> bill;
        const double saveMs = medianMs(
            repeat,
            [&] {
                bill->btnSaveClick();
                if (bill->editing())
                    out() << "  (the bill was not saved)" << Qt::endl;
            },
            [&] {
                bill = newIssue();
                for (int goods = 1; goods <= kBigLines; ++goods) {
                    bill->lines().append();
                    bill->lines().setValue(QStringLiteral("goods_id"), goods);
                    bill->lines().setValue(QStringLiteral("quantity"), 1.0);
                    bill->lines().setValue(QStringLiteral("price"), 10.0);
                    bill->lines().post();
                }
            });
        bill.reset();
        int serial = 0;
        const double bareMs = medianMs(repeat, [&] {
            const QString guid = QStringLiteral("BENCH-BARE-%1").arg(++serial);
            QStringList values;
            for (int goods = 1; goods <= kBigLines; ++goods)
                values << QStringLiteral("('%1', %2, 1, 10, 10, '销售出库')").arg(guid).arg(goods);
            TransactionGuard tx(db);
            db.exec(QStringLiteral("INSERT INTO tb_in_out_main (create_date, crater_id, is_stop, sign, out_store_id, "
                                   "bill_no, guid) VALUES (NOW(), 1, 0, 11, %1, '%2', '%2')")
                        .arg(kStore)
                        .arg(guid));
            db.exec(QStringLiteral("INSERT INTO tb_in_out_detail (guid, goods_id, quantity, price, amount, out_reason) "
                                   "VALUES ") +
                    values.join(QLatin1Char(',')));
            tx.commit();
        });
        report(QStringLiteral("save a sales issue of 200 lines"), saveMs, QStringLiteral("same rows, one INSERT each"),
               bareMs, QStringLiteral("< 500 ms, <= 3x"));
    }

    // A keyboard-wedge scanner: 100 codes with Enter queued at once.
    {
        auto bill = newIssue();
        QElapsedTimer t;
        t.start();
        for (int goods = 3001; goods <= 3100; ++goods)
            typeAndEnter(bill->pnlEntry->edBarcode, barcodeOf(goods), true);
        process();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        out() << QStringLiteral("100 scans queued at once: %1 lines of 100 in %2 ms")
                     .arg(bill->lines().recordCount())
                     .arg(ms, 0, 'f', 0)
              << Qt::endl;
        bill->btnCancelClick();
    }
}

} // namespace

int main(int argc, char **argv)
{
    return runScreenBench(argc, argv, 5, std::make_unique<Agreeing>(), [](DbConnection &db, int repeat) {
        prepare(db);
        measure(db, repeat);
    });
}
