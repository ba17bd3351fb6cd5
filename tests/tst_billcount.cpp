// Stock counts: book figures beside counted ones, the differences computed
// before every line is stored (whichever path made it), a second count of a
// goods, the entry paths and their warnings, the goods picker, the grid, and
// what a saved count does to the book stock.
#include "BillFixture.h"
#include "bills/uBill_KCPD.h"
#include "frames/ButtonEdit.h"
#include "frames/GridView.h"
#include "masterdata/uListGoods.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

class TestBillCount : public BillTestCase
{
    Q_OBJECT

    // Book 10 screws worth 50 and 4 bolts worth 9 in the first store; no nuts.
    void prepare() override
    {
        addOpeningStock(*fx, data.storeA, data.screw, 10, 5);
        addOpeningStock(*fx, data.storeA, data.bolt, 4, 2.25);
    }

    // The count's lines as "goods_no book_q book_a real_q real_a diff_q diff_a".
    static QStringList lines(const TfrmBaseBill &bill)
    {
        QStringList out;
        for (int r = 0; r < bill.lines().recordCount(); ++r) {
            QStringList cells{bill.lines().valueAt(r, QStringLiteral("goods_no")).toString()};
            for (const char *f :
                 {"page_quantity", "page_amount", "real_quantity", "real_amount", "quantity", "amount"}) {
                const QVariant v = bill.lines().valueAt(r, QString::fromLatin1(f));
                cells << (v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble()));
            }
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }

    // Counted figures in the entry boxes.
    static void counted(TfrmBill_KCPD &bill, double quantity, double amount)
    {
        bill.pnlEntry->edQuantity->setValue(quantity);
        bill.edRealAmount->setValue(amount);
    }

    // The goods picker with these goods ticked.
    void pickGoods(TfrmBill_KCPD &bill, const QStringList &names)
    {
        fx->ui().dialogs.enqueue([names](QDialog *d) {
            auto *picker = qobject_cast<TfrmListGoods *>(d);
            picker->show();
            for (const QString &name : names) {
                picker->FDQuery1.locate(QStringLiteral("goods_name"), name);
                picker->FDQuery1.setClientValue(picker->FDQuery1.recNo(), QStringLiteral("select"), true);
            }
            picker->btnSelectClick();
            return picker->result();
        });
        bill.edGoodsNoPick();
    }

private slots:

    void theScreenShowsTheCountStoreAndTheCountGrid()
    {
        auto bill = openBill<TfrmBill_KCPD>();
        bill->btnNewClick();
        QVERIFY(bill->pnlHeader->cxDBButtonEdit3->isVisibleTo(bill.get()));
        QCOMPARE(bill->pnlHeader->cxDBButtonEdit3->property("caption").toString(), QStringLiteral("盘点仓："));
        for (QWidget *hidden : {static_cast<QWidget *>(bill->pnlHeader->cxDBButtonEdit1),
                                static_cast<QWidget *>(bill->pnlHeader->cxDBButtonEdit2),
                                static_cast<QWidget *>(bill->pnlHeader->cxDBButtonEdit4),
                                static_cast<QWidget *>(bill->pnlHeader->edCustomer)})
            QVERIFY(!hidden->isVisibleTo(bill.get()));
        QStringList shown, hidden;
        const QTableView *table = bill->cxGrid1->table();
        for (const GridColumn &c : bill->cxGrid1->columns()) {
            const bool isHidden = !c.field.isEmpty() && table->isColumnHidden(bill->cxGrid1->columnOf(c.field));
            (isHidden ? hidden : shown) << c.caption;
        }
        QCOMPARE(shown, QStringList({"货号", "品名", "规格", "型号", "单位", "帐面数量", "帐面金额", "实际数量",
                                     "实际金额", "备注", "删除"}));
        QCOMPARE(hidden, QStringList({"盈亏数量", "盈亏金额", "单价"}));
        QCOMPARE(bill->pnlEntry->lblQuantity->text(), QStringLiteral("实际数量"));
        QCOMPARE(bill->edRealAmount->value(), 1.0);

        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        counted(*bill, 8, 40);
        scan(*bill, QStringLiteral("6901"));
        counted(*bill, 3, 1.5);
        scan(*bill, QStringLiteral("6902"));
        QCOMPARE(bill->cxGrid1->footerText(QStringLiteral("goods_no")), QStringLiteral("总共2笔"));
        QCOMPARE(bill->cxGrid1->footerText(QStringLiteral("page_quantity")), QStringLiteral("10.00"));
        QCOMPARE(bill->cxGrid1->footerText(QStringLiteral("page_amount")), QStringLiteral("50.00"));
        QCOMPARE(bill->cxGrid1->footerText(QStringLiteral("real_quantity")), QStringLiteral("11.00"));
        QCOMPARE(bill->cxGrid1->footerText(QStringLiteral("real_amount")), QStringLiteral("41.50"));
        // Both boxes keep their values for the next goods.
        QCOMPARE(bill->pnlEntry->edQuantity->value(), 3.0);
        QCOMPARE(bill->edRealAmount->value(), 1.5);
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
    }

    void countingByBarcodeStoresTheDifferences()
    {
        auto bill = openBill<TfrmBill_KCPD>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        counted(*bill, 8, 40);
        scan(*bill, QStringLiteral("6901"));
        QCOMPARE(lines(*bill), QStringList(QStringLiteral("G01 10 50 8 40 -2 -10")));
        QCOMPARE(bill->lines().valueAt(0, QStringLiteral("in_reason")).toString(), QStringLiteral("库存盘点"));
        QVERIFY(bill->pnlEntry->edBarcode->text().isEmpty());
        QCOMPARE(bill->focusWidget(), bill->pnlEntry->edBarcode);

        // Two more come in meanwhile; counted again as 9: the count replaces the
        // first one, against the book figures of now.
        addOpeningStock(*fx, data.storeA, data.screw, 2, 5);
        counted(*bill, 9, 45);
        scan(*bill, QStringLiteral("6901"));
        QCOMPARE(lines(*bill), QStringList(QStringLiteral("G01 12 60 9 45 -3 -15")));

        // Nothing on the book: the differences are the counted figures.
        counted(*bill, 3, 2.4);
        scan(*bill, QStringLiteral("6902"));
        QCOMPARE(lines(*bill).last(), QStringLiteral("G02 0 0 3 2.4 3 2.4"));
        QVERIFY(fx->ui().messages.isEmpty());
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
    }

    // Whatever the path, a line is stored with differences that follow its
    // figures, rounded to the company's decimals; the book figures a line
    // holds are not read again when the counted ones are changed in the grid.
    void gridEditsRecomputeWithTheHeldBookFigures()
    {
        auto bill = openBill<TfrmBill_KCPD>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        counted(*bill, 8, 40);
        scan(*bill, QStringLiteral("6901"));
        addOpeningStock(*fx, data.storeA, data.screw, 100, 5);
        QVERIFY(bill->lines().setRecNo(0));
        bill->lines().setValue(QStringLiteral("real_quantity"), 7.456);
        bill->lines().setValue(QStringLiteral("real_amount"), QVariant()); // emptied: counts as 0
        QVERIFY(bill->lines().post());
        QCOMPARE(lines(*bill), QStringList(QStringLiteral("G01 10 50 7.456 - -2.54 -50")));
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
    }

    void countingByGoodsNumberAndConfirm()
    {
        auto bill = openBill<TfrmBill_KCPD>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        bill->pnlEntry->rbGoodsNo->click();
        // No lookup yet: "确定" does nothing.
        bill->btnOKClick();
        QCOMPARE(bill->lines().recordCount(), 0);

        QLineEdit *number = bill->pnlEntry->edGoodsNo->lineEdit();
        number->setFocus();
        TestFixture::typeText(number, QStringLiteral("G03"));
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(bill->focusWidget(), bill->pnlEntry->edQuantity);
        bill->pnlEntry->edQuantity->setValue(5);
        // Enter in "实际数量" counts nothing yet.
        QTest::keyClick(bill->pnlEntry->edQuantity, Qt::Key_Return);
        QCOMPARE(bill->lines().recordCount(), 0);
        // An emptied goods-number box does not stop "确定", nor Enter in "实际金额".
        number->clear();
        bill->edRealAmount->setValue(11.25);
        QTest::keyClick(bill->edRealAmount, Qt::Key_Return);
        QCOMPARE(lines(*bill), QStringList(QStringLiteral("G03 4 9 5 11.25 1 2.25")));
        for (QLineEdit *box : {number, bill->pnlEntry->edGoodsName, bill->pnlEntry->edModel, bill->pnlEntry->edSpecs})
            QVERIFY(box->text().isEmpty());
        QCOMPARE(bill->focusWidget(), number);
        // "确定" again counts the same goods again: its line is replaced, not added to.
        bill->pnlEntry->edQuantity->setValue(6);
        bill->btnOKClick();
        QCOMPARE(lines(*bill), QStringList(QStringLiteral("G03 4 9 6 11.25 2 2.25")));
        QVERIFY(fx->ui().messages.isEmpty());
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
    }

    void aBarcodeFindsDeletedGoodsButNotWrongCodes()
    {
        fx->exec(QStringLiteral("insert into tb_goods (class_id, goods_no, goods_name, barcode, del) "
                                "values (1, 'G99', '作废', '6999', 1)"));
        auto bill = openBill<TfrmBill_KCPD>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        counted(*bill, 1, 0);
        scan(*bill, QStringLiteral("6999"));
        QCOMPARE(lines(*bill), QStringList(QStringLiteral("G99 0 0 1 0 1 0")));
        scan(*bill, QStringLiteral("6901' or '1'='1"));
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("添加货品|请输入正确的条码号!")));
        QCOMPARE(bill->lines().recordCount(), 1);
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
    }

    void noCountStoreWarnsAndAddsNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("barcode") << "barcode";
        QTest::newRow("confirm") << "confirm";
        QTest::newRow("picker") << "picker";
    }
    void noCountStoreWarnsAndAddsNothing()
    {
        QFETCH(QString, path);
        auto bill = openBill<TfrmBill_KCPD>();
        bill->btnNewClick();
        if (path == QLatin1String("barcode")) {
            scan(*bill, QStringLiteral("6901"));
        } else if (path == QLatin1String("confirm")) {
            bill->pnlEntry->rbGoodsNo->click();
            bill->pnlEntry->edGoodsNo->lineEdit()->setText(QStringLiteral("G01"));
            bill->edGoodsNoEnter();
            bill->btnOKClick();
        } else {
            bill->edGoodsNoPick(); // no picker opens: an unscripted one would be recorded
        }
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("添加货品|请录入要盘点的仓库!")));
        QCOMPARE(bill->lines().recordCount(), 0);
        QCOMPARE(bill->focusWidget(), bill->pnlHeader->cxDBButtonEdit3->lineEdit());
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
    }

    // Goods taken from the picker get their book figures as scanned ones do;
    // their counted figures are typed into the grid. Saved, the count makes
    // the book stock of every counted goods what was counted, and no stock
    // question is asked, whatever the differences.
    void aSavedCountBringsTheBookStockToTheCount()
    {
        auto bill = openBill<TfrmBill_KCPD>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        counted(*bill, 8, 40); // a loss
        scan(*bill, QStringLiteral("6901"));
        counted(*bill, 3, 2.4); // a gain
        scan(*bill, QStringLiteral("6902"));
        pickGoods(*bill, {QStringLiteral("螺丝"), QStringLiteral("螺栓")});
        QCOMPARE(lines(*bill), QStringList({"G01 10 50 8 40 -2 -10", "G02 0 0 3 2.4 3 2.4", "G03 4 9 - - -4 -9"}));
        QCOMPARE(bill->lines().valueAt(2, QStringLiteral("price")).toDouble(), 2.25);
        QVERIFY(bill->lines().setRecNo(2));
        bill->lines().setValue(QStringLiteral("real_quantity"), 4); // unchanged
        bill->lines().setValue(QStringLiteral("real_amount"), 9);
        QVERIFY(bill->lines().post());
        QCOMPARE(lines(*bill).last(), QStringLiteral("G03 4 9 4 9 0 0"));

        bill->btnSaveClick();
        QCOMPARE(fx->ui().ofKind(ScriptedInteraction::Kind::Question).size(), 0);
        QVERIFY(!bill->editing());
        QCOMPARE(bookStock(*fx, data.storeA),
                 QStringList({QStringLiteral("%1 8 40").arg(data.screw), QStringLiteral("%1 3 2.4").arg(data.nut),
                              QStringLiteral("%1 4 9").arg(data.bolt)}));
        QCOMPARE(
            fx->rows(QStringLiteral("select m.sign, m.in_store_id, d.in_reason, d.quantity, d.amount "
                                    "from tb_in_out_detail d join tb_in_out_main m on m.guid=d.guid order by d.id")),
            QStringList({QStringLiteral("20 %1 库存盘点 -2 -10").arg(data.storeA),
                         QStringLiteral("20 %1 库存盘点 3 2.4").arg(data.storeA),
                         QStringLiteral("20 %1 库存盘点 0 0").arg(data.storeA)}));
    }
};

QTEST_MAIN(TestBillCount)
#include "tst_billcount.moc"
