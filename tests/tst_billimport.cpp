// "导入明细" of the bill editor: lines from a sheet through the bill
// document, every problem at once before any line is touched, the stock
// question for issuing kinds, and a count's counted quantities that set
// rather than add, with the goods the sheet left out listed as "未盘点".
#include "BillFixture.h"
#include "bills/UncountedGoodsDialog.h"
#include "bills/uBillKinds.h"
#include "bills/uBill_KCPD.h"
#include "frames/import/ImportDialogs.h"

#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QtTest>

namespace {

using Kind = ScriptedInteraction::Kind;

void writeCsv(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The lines of a bill as "goods_no f1 f2 …" with the figures named.
QStringList lineFigures(const TfrmBaseBill &bill, const QStringList &fields)
{
    QStringList out;
    for (int r = 0; r < bill.lines().recordCount(); ++r) {
        QStringList cells{bill.lines().valueAt(r, QStringLiteral("goods_no")).toString()};
        for (const QString &f : fields)
            cells << QString::number(bill.lines().valueAt(r, f).toDouble());
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

const QStringList kLineFields{QStringLiteral("quantity"), QStringLiteral("price"), QStringLiteral("amount")};
const QStringList kSaleFields{QStringLiteral("quantity"), QStringLiteral("sale_price"), QStringLiteral("sale_amount")};
const QStringList kCountFields{QStringLiteral("page_quantity"), QStringLiteral("real_quantity"),
                               QStringLiteral("real_amount"), QStringLiteral("quantity"), QStringLiteral("amount")};

} // namespace

class TestBillImport : public BillTestCase
{
    Q_OBJECT

    // Book 10 screws worth 50 and 4 bolts worth 9 in the first store; no nuts.
    void prepare() override
    {
        addOpeningStock(*fx, data.storeA, data.screw, 10, 5);
        addOpeningStock(*fx, data.storeA, data.bolt, 4, 2.25);
    }

    // "导入明细" of a CSV: the column dialog confirmed; the problems, when
    // listed, returned as "row|column|value|reason"; the 未盘点 list of a
    // count answered with `uncounted` (its goods numbers go to `listed`).
    QStringList importCsv(TfrmBaseBill &bill, const QByteArray &csv, int uncounted = QDialog::Rejected,
                          QStringList *listed = nullptr)
    {
        const QString path = fx->workPath(QStringLiteral("明细.csv"));
        writeCsv(path, csv);
        QStringList problems;
        fx->ui().fileNames.enqueue(path);
        fx->ui().dialogs.enqueue([](QDialog *d) {
            d->accept();
            return d->result();
        });
        fx->ui().dialogs.enqueue([&](QDialog *d) {
            if (auto *list = qobject_cast<ImportProblemsDialog *>(d)) {
                for (const QVariantList &row : list->problemTable().rows)
                    problems << QStringLiteral("%1|%2|%3|%4")
                                    .arg(row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString());
                return int(QDialog::Rejected);
            }
            if (auto *dialog = qobject_cast<UncountedGoodsDialog *>(d); dialog && listed)
                for (int r = 0; r < dialog->cxGrid1->rowCount(); ++r)
                    *listed << dialog->cxGrid1->item(r, 0)->text() + QLatin1Char(' ') +
                                   dialog->cxGrid1->item(r, 5)->text();
            return uncounted;
        });
        bill.btnImportClick();
        fx->ui().dialogs.clear();
        return problems;
    }

private slots:

    void linesComeInAtTheirPricesAndAreSavedWithTheBill()
    {
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        QCOMPARE(bill->btnImport->text(), QStringLiteral("导入明细"));
        QVERIFY(bill->btnImport->isVisible() && bill->btnImport->isEnabled());
        // 货号 first, else 条码; no 单价: the kind's default price (the goods' 入库价).
        QCOMPARE(importCsv(*bill, "货号,条码,数量,单价\nG01,,5,2.5\n,6902,3,\ng03,6901,2,\n"), QStringList());
        QCOMPARE(lineFigures(*bill, kLineFields), QStringList({"G01 5 2.5 12.5", "G02 3 0.8 2.4", "G03 2 2.25 4.5"}));
        QCOMPARE(fx->ui().texts().last(), QStringLiteral("导入明细|已导入 3 行明细，保存单据后生效。"));
        QVERIFY(bill->editing());
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail")).toInt(), 0);
        bill->btnSaveClick();
        QCOMPARE(
            savedLines(*fx, bill->header().value(QStringLiteral("guid")).toString()),
            QStringList({QStringLiteral("%1 5 2.5 12.5").arg(data.screw), QStringLiteral("%1 3 0.8 2.4").arg(data.nut),
                         QStringLiteral("%1 2 2.25 4.5").arg(data.bolt)}));

        // A saved bill that is not being edited takes lines too: it is edited.
        QCOMPARE(importCsv(*bill, "条码,数量\n6901,1\n"), QStringList());
        QVERIFY(bill->editing());
        QCOMPARE(bill->lines().recordCount(), 4);
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
    }

    void everyProblemIsListedAndNoLineTouched()
    {
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        scan(*bill, QStringLiteral("6901"));
        fx->exec(QStringLiteral("update tb_goods set del=1 where goods_no='G03'"));
        const QStringList problems = importCsv(*bill, "采购明细,,,\n货号,条码,数量,单价\n"
                                                      "G01,,2,1\n"
                                                      "' or '1'='1,,1,1\n"
                                                      ",,1,1\n"
                                                      "G02,,0,1\n"
                                                      "G02,,abc,1\n"
                                                      "G02,,,1\n"
                                                      "G02,,1,-3\n"
                                                      "G03,,1,1\n"
                                                      ",6909,1,1\n"
                                                      "G02,,123456789012345,1\n\n\n");
        QCOMPARE(problems, QStringList({"4|货号|' or '1'='1|找不到货号为“' or '1'='1”的货品",
                                        "5|货号||货号和条码不能都为空", "6|数量|0|数量必须大于 0",
                                        "7|数量|abc|不是数字", "8|数量||不能为空", "9|单价|-3|不能为负数",
                                        "10|货号|G03|找不到货号为“G03”的货品", "11|条码|6909|找不到条码为“6909”的货品",
                                        "12|数量|123456789012345|数量超出范围，只能在 -9999999999.9999999999 到 "
                                        "9999999999.9999999999 之间"}));
        // The line scanned before is as it was.
        QCOMPARE(lineFigures(*bill, kLineFields), QStringList({"G01 1 1.5 1.5"}));

        // A sheet without a quantity column, and one that is not a spreadsheet.
        QCOMPARE(importCsv(*bill, "货号,单价\nG01,1\n"), QStringList({"全表|数量||表格中没有这一列，它是必填的"}));
        const QString path = fx->workPath(QStringLiteral("坏.xlsx"));
        writeCsv(path, QByteArray("PK\x03\x04 not really a workbook", 30));
        fx->ui().fileNames.enqueue(path);
        bill->btnImportClick();
        QCOMPARE(fx->ui().ofKind(Kind::Warning).last().caption, QStringLiteral("导入"));
        QCOMPARE(bill->lines().recordCount(), 1);
        fx->ui().answers.enqueue(true);
        bill->btnCancelClick();
    }

    void issuingKindsAskTheStockQuestionOnce_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("yes keeps the lines") << true;
        QTest::newRow("no takes them out again") << false;
    }
    void issuingKindsAskTheStockQuestionOnce()
    {
        QFETCH(bool, goOn);
        auto bill = openBill<TfrmBill_XSCK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        scan(*bill, QStringLiteral("6901")); // one screw on the bill already
        fx->exec(QStringLiteral("update tb_goods set out_price=4 where id=%1").arg(data.bolt));
        fx->ui().answers.enqueue(goOn);
        // The 单价 of a sales bill is its selling price; without one, the goods' 出库价.
        QCOMPARE(importCsv(*bill, "货号,数量,单价\nG01,9,3\nG02,2,1\nG03,4,\n"), QStringList());
        const QList<ScriptedInteraction::Message> questions = fx->ui().ofKind(Kind::Question);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.first().caption, QStringLiteral("库存不足"));
        QCOMPARE(questions.first().text, QStringLiteral("以下货品库存不足，是否继续导入？\n仓库：一号库\n"
                                                        "【螺母】可用库存：0.00，本单需要：2.00"));
        QCOMPARE(lineFigures(*bill, kSaleFields).size(), goOn ? 4 : 1);
        if (goOn)
            QCOMPARE(lineFigures(*bill, kSaleFields).mid(1), QStringList({"G01 9 3 27", "G02 2 1 2", "G03 4 4 16"}));
        fx->ui().answers.enqueue(true);
        bill->btnCancelClick();
    }

    void aCountSetsCountedQuantitiesAndListsTheUncounted_data()
    {
        QTest::addColumn<int>("uncounted");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("left out") << int(QDialog::Rejected) << QStringList({"G01 10 8 40 -2 -10", "G02 0 3 1.5 3 1.5"});
        QTest::newRow("counted as zero") << int(UncountedGoodsDialog::CountAsZero)
                                         << QStringList({"G01 10 8 40 -2 -10", "G02 0 3 1.5 3 1.5", "G03 4 0 0 -4 -9"});
    }
    void aCountSetsCountedQuantitiesAndListsTheUncounted()
    {
        QFETCH(int, uncounted);
        QFETCH(QStringList, expected);
        auto bill = openBill<TfrmBill_KCPD>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        // Counted before by hand: 7 screws. The sheet's count replaces it.
        bill->pnlEntry->edQuantity->setValue(7);
        bill->edRealAmount->setValue(35);
        scan(*bill, QStringLiteral("6901"));
        QStringList listed;
        // No 实际金额 for the screws: the counted quantity at the book price (5).
        QCOMPARE(importCsv(*bill, "条码,数量,实际金额\n6901,8,\n6902,3,1.5\n", uncounted, &listed), QStringList());
        QCOMPARE(listed, QStringList({"G03 4.00"}));
        QCOMPARE(lineFigures(*bill, kCountFields), expected);
        QVERIFY(fx->ui().texts().last().startsWith(QStringLiteral("导入明细|已导入 2 行明细")));

        // The same sheet again sets the same counts: nothing adds up, nothing is listed again.
        listed.clear();
        QCOMPARE(importCsv(*bill, "条码,数量,实际金额\n6901,8,\n6902,3,1.5\n", uncounted, &listed), QStringList());
        QCOMPARE(lineFigures(*bill, kCountFields), expected);
        QCOMPARE(listed, uncounted == int(QDialog::Rejected) ? QStringList({"G03 4.00"}) : QStringList());

        // A goods counted twice in one sheet cannot be told which count holds.
        QCOMPARE(importCsv(*bill, "货号,实际数量\nG01,1\nG02,2\ng01,3\n"),
                 QStringList({"4|货号|g01|与第 2 行是同一货品，一种货品只能盘点一次"}));
        QCOMPARE(lineFigures(*bill, kCountFields), expected);
        bill->btnSaveClick();
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail")).toInt(), expected.size());
    }
};

QTEST_MAIN(TestBillImport)
#include "tst_billimport.moc"
