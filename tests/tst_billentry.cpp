// Goods entry on bills: bar codes (bound, repeated, scanned fast), goods
// numbers with "确定", the goods picker, default prices, the line arithmetic,
// deleting a line, the header pickers, and texts or figures that do not fit
// their columns.
#include "BillFixture.h"
#include "app/ScreenRegistry.h"
#include "bills/BillEditors.h"
#include "bills/uBillKinds.h"
#include "data/BillKinds.h"
#include "frames/ButtonEdit.h"
#include "masterdata/uListEmployee.h"
#include "masterdata/uListGoods.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using Kind = ScriptedInteraction::Kind;

// Each private slot is one case run by Qt Test; the fixture object fx holds the database and the
// scripted interaction, whose dialogs queue answers modal pickers in order and whose messages
// record every text shown.
class TestBillEntry : public BillTestCase
{
    Q_OBJECT

    // The bill's lines as "goods_no quantity price amount".
    static QStringList lines(const TfrmBaseBill &bill)
    {
        // Reads every record by index through valueAt and joins four fields; numbers print without
        // trailing zeros, so a quantity of 3.0 reads "3" and 7.5 reads "7.5", which is how the
        // expected strings below are written.
        QStringList out;
        for (int r = 0; r < bill.lines().recordCount(); ++r)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(bill.lines().valueAt(r, QStringLiteral("goods_no")).toString())
                       .arg(bill.lines().valueAt(r, QStringLiteral("quantity")).toDouble())
                       .arg(bill.lines().valueAt(r, QStringLiteral("price")).toDouble())
                       .arg(bill.lines().valueAt(r, QStringLiteral("amount")).toDouble());
        return out;
    }

private slots:

    void aRepeatedScanAddsToItsLine()
    {
        // A purchase bill; its lines take the inbound reason checked further down.
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        // The quantity box starts at 1, so the first scan adds G01 1 × 1.5.
        scan(*bill, QStringLiteral("6901"));
        // The same code again adds to the existing line instead of making a second one: 2 × 1.5 =
        // 3.
        scan(*bill, QStringLiteral("6901"));
        QCOMPARE(lines(*bill), QStringList(QStringLiteral("G01 2 1.5 3")));
        // After each scan the barcode box is emptied and keeps the focus, so the next code can
        // follow straight away.
        QVERIFY(bill->pnlEntry->edBarcode->text().isEmpty());
        QCOMPARE(bill->focusWidget(), bill->pnlEntry->edBarcode);
        // The quantity box keeps its value from one scan to the next.
        bill->pnlEntry->edQuantity->setValue(3);
        // With the box at 3, G02 gets a new line of 3 × 0.8 = 2.4, placed after G01.
        scan(*bill, QStringLiteral("6902"));
        // G01 grows from 2 to 5 and its amount is recomputed as 5 × 1.5 = 7.5; the line keeps its
        // first place.
        scan(*bill, QStringLiteral("6901"));
        QCOMPARE(lines(*bill), QStringList({QStringLiteral("G01 5 1.5 7.5"), QStringLiteral("G02 3 0.8 2.4")}));
        QCOMPARE(bill->pnlEntry->edQuantity->value(), 3.0);
        // The reason on the line comes from the bill's kind, not from anything typed.
        const QString reason = bill->lines().valueAt(0, QStringLiteral("in_reason")).toString();
        QCOMPARE(reason, QStringLiteral("采购入库"));
        // Lines are tied to their header by the document's guid.
        QCOMPARE(bill->lines().valueAt(0, QStringLiteral("guid")).toString(), bill->document().guid());
        QVERIFY(fx->ui().messages.isEmpty());
    }

    // Every row must be refused the same way: codes holding quote, comment, wildcard or backslash
    // characters, and the code of goods marked deleted.
    void aBarcodeIsOnlyEverCompared_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("quote trick") << "1' or '1'='1";
        QTest::newRow("comment") << "6901' -- ";
        QTest::newRow("wildcard") << "69%";
        QTest::newRow("backslash") << "6901\\";
        QTest::newRow("deleted goods") << "6999";
    }
    void aBarcodeIsOnlyEverCompared()
    {
        QFETCH(QString, code);
        // Goods G99 carries the barcode 6999 but has del set to 1, so scanning 6999 must not find
        // it.
        fx->exec(QStringLiteral("insert into tb_goods (class_id, goods_no, goods_name, barcode, del) "
                                "values (1, 'G99', '作废', '6999', 1)"));
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        scan(*bill, code);
        // Exactly one message, titled "添加货品", for whichever row ran.
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("添加货品|请输入正确的条码号!")));
        QCOMPARE(bill->lines().recordCount(), 0);
        QCOMPARE(bill->pnlEntry->edBarcode->text(), code); // left for the person to correct
        // The table still holds its rows plus G99, so no typed text changed what the lookup
        // statement did.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_goods")).toInt(), 4);
    }

    void anEmptyScanAddsNothing()
    {
        // An empty code is dropped silently: no line and no message.
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        scan(*bill, QString());
        QCOMPARE(bill->lines().recordCount(), 0);
        QVERIFY(fx->ui().messages.isEmpty());
    }

    // A keyboard-wedge scanner types its codes faster than they are handled:
    // the keys wait in the event queue, and every code still makes its line.
    void fastScansLoseNothing()
    {
        // A sales issue bill, so the line quantities below come from scans of goods leaving the
        // store.
        auto bill = openBill<TfrmBill_XSCK>();
        // Gives the screw stock in store A before the bill is opened.
        addOpeningStock(*fx, data.storeA, data.screw, 500, 1);
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        bill->pnlEntry->edBarcode->setFocus();
        const QStringList codes{QStringLiteral("6901"), QStringLiteral("6902"), QStringLiteral("6903")};
        // Posts 100 codes cycling 6901, 6902, 6903 by i % 3: 6901 gets i = 0, 3, …, 99, which is
        // 34 scans, the other two 33 each.
        for (int i = 0; i < 100; ++i) {
            // Each character goes as a KeyPress carrying its text with Key_unknown, then a Return
            // ends the code; nothing is handled until processEvents runs.
            for (QChar c : codes[i % 3])
                QCoreApplication::postEvent(bill->pnlEntry->edBarcode,
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c));
            QCoreApplication::postEvent(bill->pnlEntry->edBarcode,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        }
        // All 500 queued key events are dispatched here in the order they were posted.
        QCoreApplication::processEvents();
        QCOMPARE(lines(*bill).size(), 3);
        QCOMPARE(bill->lines().valueAt(0, QStringLiteral("quantity")).toDouble(), 34.0);
        QCOMPARE(bill->lines().valueAt(1, QStringLiteral("quantity")).toDouble(), 33.0);
        QCOMPARE(bill->lines().valueAt(2, QStringLiteral("quantity")).toDouble(), 33.0);
        // The footer sums the quantity column with two decimals: 34 + 33 + 33 = 100.
        QCOMPARE(bill->cxGrid1->footerText(QStringLiteral("quantity")), QStringLiteral("100.00"));
        QVERIFY(bill->pnlEntry->edBarcode->text().isEmpty());
    }

    void goodsNumberAndConfirm()
    {
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        // Switches the entry from barcode to goods number.
        bill->pnlEntry->rbGoodsNo->click();
        QLineEdit *number = bill->pnlEntry->edGoodsNo->lineEdit();
        number->setFocus();
        TestFixture::typeText(number, QStringLiteral("G02"));
        // Return in the number box only looks the goods up and fills its name, model and specs;
        // the line is added later from the quantity box.
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(bill->pnlEntry->edGoodsName->text(), QStringLiteral("螺母"));
        QCOMPARE(bill->pnlEntry->edModel->text(), QStringLiteral("M-G02"));
        QCOMPARE(bill->pnlEntry->edSpecs->text(), QStringLiteral("S-G02"));
        QCOMPARE(bill->focusWidget(), bill->pnlEntry->edQuantity);
        QCOMPARE(bill->lines().recordCount(), 0);
        bill->pnlEntry->edQuantity->setValue(4);
        // Return in the quantity box adds the line: 4 × 0.8 = 3.2.
        QTest::keyClick(bill->pnlEntry->edQuantity, Qt::Key_Return);
        QCOMPARE(lines(*bill), QStringList(QStringLiteral("G02 4 0.8 3.2")));
        // All four goods boxes are cleared and the focus goes back to the number box for the next
        // goods.
        for (QLineEdit *box : {number, bill->pnlEntry->edGoodsName, bill->pnlEntry->edModel, bill->pnlEntry->edSpecs})
            QVERIFY(box->text().isEmpty());
        QCOMPARE(bill->focusWidget(), number);
        // With the number box empty, "确定" does not add the goods again.
        bill->btnOKClick();
        QCOMPARE(bill->lines().recordCount(), 1);

        // A number that names no goods, whatever it holds.
        for (const QString &typed : {QStringLiteral("G09"), QStringLiteral("G01' or '1'='1")}) {
            number->setText(typed);
            QTest::keyClick(number, Qt::Key_Return);
            bill->btnOKClick();
        }
        QCOMPARE(fx->ui().texts(), QStringList(2, QStringLiteral("添加货品|请输入正确的货号!")));
        QCOMPARE(bill->lines().recordCount(), 1);
    }

    void entryNeedsAStore()
    {
        // A sales issue opened without choosing its issuing store.
        auto bill = openBill<TfrmBill_XSCK>();
        bill->btnNewClick();
        // A scan, a goods number with Return and the "确定" button are all tried without a store;
        // these three tries give the two messages compared below.
        bill->pnlEntry->edBarcode->setText(QStringLiteral("6901"));
        QTest::keyClick(bill->pnlEntry->edBarcode, Qt::Key_Return);
        bill->pnlEntry->rbGoodsNo->click();
        bill->pnlEntry->edGoodsNo->lineEdit()->setText(QStringLiteral("G01"));
        QTest::keyClick(bill->pnlEntry->edGoodsNo->lineEdit(), Qt::Key_Return);
        bill->btnOKClick();
        QCOMPARE(fx->ui().texts(), QStringList(2, QStringLiteral("提示|请输入仓库")));
        // Unlike an unknown code, a scan refused for want of a store leaves the barcode box empty.
        QVERIFY(bill->pnlEntry->edBarcode->text().isEmpty());
        QCOMPARE(bill->lines().recordCount(), 0);
        // Cancelling asks for confirmation; the queued true answers it so the unsaved bill is
        // dropped.
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
    }

    void thePickerAddsTickedGoodsOnce()
    {
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        scan(*bill, QStringLiteral("6901"));
        // The picked goods that are new to the bill take this quantity of 5.
        bill->pnlEntry->edQuantity->setValue(5);
        QSize size;
        // Runs when the bill opens the goods picker modally; it records the picker's size before
        // showing it, ticks two goods by their select column and confirms.
        fx->ui().dialogs.enqueue([&](QDialog *d) {
            auto *picker = qobject_cast<TfrmListGoods *>(d);
            size = picker->size();
            picker->show();
            for (const QString &name : {QStringLiteral("螺丝"), QStringLiteral("螺栓")}) {
                // locate moves the current record to the goods by name, and recNo then gives the
                // row to tick.
                picker->FDQuery1.locate(QStringLiteral("goods_name"), name);
                picker->FDQuery1.setClientValue(picker->FDQuery1.recNo(), QStringLiteral("select"), true);
            }
            picker->btnSelectClick();
            return picker->result();
        });
        // The picker is opened from the goods number box's button.
        bill->edGoodsNoPick();
        QCOMPARE(size, QSize(1200, 800));
        // 螺丝 is already on the bill as G01 and keeps its 1; only 螺栓, G03, is added, with 5 × 2.25
        // = 11.25.
        QCOMPARE(lines(*bill), QStringList({QStringLiteral("G01 1 1.5 1.5"), QStringLiteral("G03 5 2.25 11.25")}));
        QCOMPARE(bill->lines().valueAt(1, QStringLiteral("goods_name")).toString(), QStringLiteral("螺栓"));
        QCOMPARE(bill->lines().valueAt(1, QStringLiteral("unit")).toString(), QStringLiteral("个"));
    }

    // A line moves a quantity above 0 (the other direction is a return, a kind
    // of its own): zero and below are refused by name whichever way the goods
    // comes, before anything is looked up or picked. A count takes a counted
    // quantity of 0, never less.
    void aLineQuantityIsAboveZero_data()
    {
        // The kind code handed to createBillEditor; the row names tell which kind each code is.
        QTest::addColumn<int>("sign");
        QTest::addColumn<QString>("way"); // scan, number or picker
        QTest::addColumn<QString>("typed");
        // An empty refusal means the line is accepted; the picker way still adds nothing because
        // its dialog is rejected.
        QTest::addColumn<QString>("refusal"); // empty: the line is added
        QTest::newRow("sales issue, scanned") << 11 << "scan"
                                              << "-5"
                                              << "添加货品|数量必须大于 0";
        QTest::newRow("purchase, scanned") << 0 << "scan"
                                           << "0"
                                           << "添加货品|数量必须大于 0";
        QTest::newRow("sales return, goods number") << 1 << "number"
                                                    << "-1"
                                                    << "添加货品|数量必须大于 0";
        QTest::newRow("transfer, picker") << 19 << "picker"
                                          << "0"
                                          << "添加货品|数量必须大于 0";
        // A count accepts 0, unlike every other kind, but has its own message for a negative
        // figure.
        QTest::newRow("count of nothing on the shelf") << 20 << "scan"
                                                       << "0"
                                                       << "";
        QTest::newRow("count below nothing") << 20 << "scan"
                                             << "-1"
                                             << "添加货品|实际数量不能小于 0";
        // Fractions are allowed: only the sign of the quantity is checked.
        QTest::newRow("purchase of a half") << 0 << "number"
                                            << "0.5"
                                            << "";
    }
    void aLineQuantityIsAboveZero()
    {
        QFETCH(int, sign);
        QFETCH(QString, way);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        standardScreens(); // registers the bill editors
        // Builds the editor for the row's kind code; the unique_ptr owns it and deletes it at the
        // end of the case.
        std::unique_ptr<TfrmBaseBill> bill(createBillEditor(sign, nullptr));
        bill->show();
        // Gives the screw stock in the first store, so a refusal here comes from the quantity and
        // not from missing stock.
        addOpeningStock(*fx, data.storeA, data.screw, 10, 1);
        bill->btnNewClick();
        // Goods leave the first store, come into the second; a count counts the first.
        const bool issues = !bill->kind().outStoreLabel.isEmpty();
        if (issues) {
            fx->ui().dialogs.enqueue(chooseRow(QStringLiteral("store_name"), QStringLiteral("一号库")));
            // The button edit numbered 4 picks the out store; the one numbered 3 below picks the
            // in store.
            bill->cxDBButtonEdit4Click();
        }
        if (!bill->kind().inStoreLabel.isEmpty()) {
            fx->ui().dialogs.enqueue(
                chooseRow(QStringLiteral("store_name"), issues ? QStringLiteral("二号库") : QStringLiteral("一号库")));
            bill->cxDBButtonEdit3Click();
        }
        // The figure is typed into the spin box's own line edit after selecting its text, as a
        // person would, rather than set through setValue.
        auto *box = bill->pnlEntry->edQuantity->findChild<QLineEdit *>();
        box->selectAll();
        TestFixture::typeText(box, typed);
        if (way == QLatin1String("scan")) {
            scan(*bill, QStringLiteral("6901"));
        } else if (way == QLatin1String("number")) {
            bill->pnlEntry->rbGoodsNo->click();
            bill->pnlEntry->edGoodsNo->lineEdit()->setText(QStringLiteral("G01"));
            QTest::keyClick(bill->pnlEntry->edGoodsNo->lineEdit(), Qt::Key_Return);
            bill->btnOKClick();
        } else {
            // The rejecting handler only matters when the quantity passes; then the picker opens
            // and consumes it.
            fx->ui().dialogs.enqueue([](QDialog *) { return int(QDialog::Rejected); });
            bill->edGoodsNoPick();
            // A refused quantity leaves the handler unused in the queue, which proves the check
            // ran before the picker was shown.
            QCOMPARE(fx->ui().dialogs.size(), refusal.isEmpty() ? 0 : 1); // refused before the picker opens
            // The queue is emptied so a leftover handler cannot answer a later dialog.
            fx->ui().dialogs.clear();
        }
        QCOMPARE(fx->ui().texts(), refusal.isEmpty() ? QStringList() : QStringList(refusal));
        QCOMPARE(bill->lines().recordCount(), refusal.isEmpty() && way != QLatin1String("picker") ? 1 : 0);
        // After a refusal the focus is put back on the quantity box for correction.
        if (!refusal.isEmpty())
            QCOMPARE(bill->focusWidget(), bill->pnlEntry->edQuantity);
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
    }

    void defaultPrices()
    {
        // Inbound: the price of an earlier line of the goods, else its purchase price.
        fx->exec(QStringLiteral("insert into tb_in_out_main (sign, in_store_id, guid) values (0, %1, 'OLD')")
                     .arg(data.storeA));
        fx->exec(QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount) "
                                "values ('OLD', %1, 1, 1.75, 1.75)")
                     .arg(data.nut));
        auto purchase = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *purchase, QStringLiteral("二号库"));
        // The nut takes 1.75 from that earlier line; the bolt has none, so it falls back to its
        // purchase price of 2.25.
        scan(*purchase, QStringLiteral("6902"));
        scan(*purchase, QStringLiteral("6903"));
        QCOMPARE(lines(*purchase), QStringList({QStringLiteral("G02 1 1.75 1.75"), QStringLiteral("G03 1 2.25 2.25")}));

        // Outbound: the average cost in the issuing store, 0 without stock there.
        addOpeningStock(*fx, data.storeB, data.screw, 3, 10.0 / 3);
        auto sale = openBill<TfrmBill_XSCK>();
        newBillInStore(*fx, *sale, QStringLiteral("二号库"));
        sale->pnlEntry->edQuantity->setValue(2);
        scan(*sale, QStringLiteral("6901"));
        scan(*sale, QStringLiteral("6903"));
        // The average is rounded to 3.33 first and the amount is 2 × 3.33 = 6.66, not 6.67; G03
        // has no stock in store B, so its price is 0.
        QCOMPARE(lines(*sale), QStringList({QStringLiteral("G01 2 3.33 6.66"), QStringLiteral("G03 2 0 0")}));
        QCOMPARE(sale->lines().valueAt(0, QStringLiteral("out_reason")).toString(), QStringLiteral("销售出库"));
        // An outbound line carries an out reason and leaves the in reason null.
        QVERIFY(sale->lines().valueAt(0, QStringLiteral("in_reason")).isNull());
    }

    void lineArithmetic_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        // Each row starts from one G03 line of 3 × 2.25 = 6.75 and changes one field.
        QTest::addColumn<QString>("line"); // quantity price amount after the change, from 3 × 2.25
        QTest::newRow("quantity") << "quantity" << 4.0 << "4 2.25 9";
        QTest::newRow("price") << "price" << 1.1 << "3 1.1 3.3";
        // Changing the amount keeps the quantity and derives the price: 10 / 3 = 3.333… shown as
        // 3.33, while the amount stays 10.
        QTest::newRow("amount gives the price") << "amount" << 10.0 << "3 3.33 10";
        // A quantity of 1.006 is rounded to 1.01, then 1.01 × 2.25 = 2.2725 gives an amount of
        // 2.27.
        QTest::newRow("quantity rounded") << "quantity" << 1.006 << "1.01 2.25 2.27";
        // The grid takes a negative quantity and carries the sign into the amount: −2 × 2.25 =
        // −4.5.
        QTest::newRow("negative quantity") << "quantity" << -2.0 << "-2 2.25 -4.5";
    }
    void lineArithmetic()
    {
        QFETCH(QString, field);
        QFETCH(double, value);
        QFETCH(QString, line);
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        bill->pnlEntry->edQuantity->setValue(3);
        scan(*bill, QStringLiteral("6903"));
        // Typed into the grid cell, as the person does.
        QAbstractItemModel *model = bill->cxGrid1->table()->model();
        const int column = bill->cxGrid1->columnOf(field);
        QVERIFY(model->setData(model->index(0, column), value));
        QCOMPARE(lines(*bill), QStringList(QStringLiteral("G03 ") + line));
    }

    void anAmountOnAZeroQuantityLeavesThePrice()
    {
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        scan(*bill, QStringLiteral("6903"));
        // A line is stored only with a quantity above 0; while it is being changed it may hold 0.
        bill->lines().setValue(QStringLiteral("quantity"), 0.0);
        bill->lines().setValue(QStringLiteral("amount"), 10.0);
        // With a quantity of 0 the price is not derived from the amount; it stays 2.25 and the
        // amount keeps the 10 as given.
        QCOMPARE(lines(*bill), QStringList(QStringLiteral("G03 0 2.25 10")));
    }

    void deletingALine()
    {
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        scan(*bill, QStringLiteral("6901"));
        scan(*bill, QStringLiteral("6902"));
        // Saved first, so the database holds both lines and the bill has left editing.
        bill->btnSaveClick();
        // Forgets the messages of the save, leaving only those of the deletion to compare.
        fx->ui().clear();
        // The last grid column is a button column whose callback deletes the line of the row it is
        // given.
        const GridColumn &button = bill->cxGrid1->columns().last();
        QCOMPARE(button.caption, QStringLiteral("删除"));
        QCOMPARE(button.buttonText, QStringLiteral("删除"));
        bill->lines().setRecNo(1);
        // The first confirmation is answered no and the second yes.
        fx->ui().answers << false << true;
        button.onButton(1);
        // Declined: both lines stay and the bill does not enter editing.
        QCOMPARE(bill->lines().recordCount(), 2);
        QVERIFY(!bill->editing());
        // Confirmed: the line of row 1, 螺母, is removed and the bill enters editing.
        button.onButton(1);
        QCOMPARE(fx->ui().texts(), QStringList(2, QStringLiteral("删除|确定要删除【螺母】吗？")));
        QCOMPARE(lines(*bill), QStringList(QStringLiteral("G01 1 1.5 1.5")));
        QVERIFY(bill->editing());
        // Deleting works on the open bill only; the saved rows change when it is saved again.
        QCOMPARE(savedLines(*fx, bill->document().guid()).size(), 2); // until saved
        bill->btnSaveClick();
        // Only the screw's line remains saved, listed with the goods id.
        QCOMPARE(savedLines(*fx, bill->document().guid()), QStringList(QStringLiteral("%1 1 1.5 1.5").arg(data.screw)));
    }

    void headerPickers()
    {
        auto bill = openBill<TfrmBill_XSCK>();
        bill->btnNewClick();
        QStringList offered;
        // Builds a dialog handler that records the names the employee picker offers, sorted, and
        // then chooses the named employee; offered is captured by reference, so each run
        // overwrites what the previous one recorded.
        auto chooseEmployee = [&offered](const QString &name) {
            return [&offered, name](QDialog *d) {
                auto *picker = qobject_cast<TfrmListEmployee *>(d);
                picker->show();
                offered.clear();
                for (int r = 0; r < picker->FDQuery1.recordCount(); ++r)
                    offered << picker->FDQuery1.valueAt(r, QStringLiteral("emp_name")).toString();
                offered.sort();
                return chooseRow(QStringLiteral("emp_name"), name)(d);
            };
        };
        // No department yet: every employee is offered, and the one chosen
        // brings the department along.
        fx->ui().dialogs.enqueue(chooseEmployee(QStringLiteral("李四")));
        bill->cxDBButtonEdit2Click();
        QVERIFY2(offered.contains(QStringLiteral("张三")) && offered.contains(QStringLiteral("李四")),
                 qPrintable(offered.join(QLatin1Char(' '))));
        // Choosing 李四 sets the employee and also the department he belongs to.
        QCOMPARE(bill->header().value(QStringLiteral("emp_id")).toInt(), data.buyer);
        QCOMPARE(bill->header().value(QStringLiteral("depart_id")).toInt(), data.purchase);
        QCOMPARE(bill->pnlHeader->cxDBButtonEdit1->text(), QStringLiteral("采购部"));
        QCOMPARE(bill->pnlHeader->cxDBButtonEdit2->text(), QStringLiteral("李四"));

        fx->ui().dialogs.enqueue(chooseRow(QStringLiteral("depart_name"), QStringLiteral("销售部")));
        bill->cxDBButtonEdit1Click();
        // With 销售部 chosen, the employee picker offers only its member 张三.
        fx->ui().dialogs.enqueue(chooseEmployee(QStringLiteral("张三")));
        bill->cxDBButtonEdit2Click();
        QCOMPARE(offered, QStringList(QStringLiteral("张三")));
        QCOMPARE(bill->pnlHeader->cxDBButtonEdit1->text(), QStringLiteral("销售部"));
        QCOMPARE(bill->pnlHeader->cxDBButtonEdit2->text(), QStringLiteral("张三"));
        QCOMPARE(bill->header().value(QStringLiteral("emp_id")).toInt(), data.salesman);

        // The same department again keeps the employee; another one clears it.
        fx->ui().dialogs.enqueue(chooseRow(QStringLiteral("depart_name"), QStringLiteral("销售部")));
        bill->cxDBButtonEdit1Click();
        QCOMPARE(bill->header().value(QStringLiteral("emp_id")).toInt(), data.salesman);
        fx->ui().dialogs.enqueue(chooseRow(QStringLiteral("depart_name"), QStringLiteral("采购部")));
        // A different department empties the employee: its id becomes 0 and its box is cleared.
        bill->cxDBButtonEdit1Click();
        QCOMPARE(bill->header().value(QStringLiteral("depart_id")).toInt(), data.purchase);
        QCOMPARE(bill->header().value(QStringLiteral("emp_id")).toInt(), 0);
        QVERIFY(bill->pnlHeader->cxDBButtonEdit2->text().isEmpty());

        QSize size;
        // Records the customer picker's size before choosing a customer.
        fx->ui().dialogs.enqueue([&size](QDialog *d) {
            size = d->size();
            return chooseRow(QStringLiteral("customer_name"), QStringLiteral("华东商贸"))(d);
        });
        bill->edCustomerClick();
        QCOMPARE(size, QSize(1200, 800));
        QCOMPARE(bill->pnlHeader->edCustomer->text(), QStringLiteral("华东商贸"));
        fx->ui().dialogs.enqueue(chooseRow(QStringLiteral("store_name"), QStringLiteral("二号库")));
        bill->cxDBButtonEdit4Click();
        QCOMPARE(bill->pnlHeader->cxDBButtonEdit4->text(), QStringLiteral("二号库"));
        // A picker closed without choosing changes nothing.
        fx->ui().dialogs.enqueue([](QDialog *) { return int(QDialog::Rejected); });
        bill->cxDBButtonEdit4Click();
        QCOMPARE(bill->header().value(QStringLiteral("out_store_id")).toInt(), data.storeB);

        // Store B needs screw stock before the scan.
        addOpeningStock(*fx, data.storeB, data.screw, 5, 1);
        scan(*bill, QStringLiteral("6901"));
        bill->btnSaveClick();
        // One saved header: store B, the chosen customer, 采购部, and an employee id of 0 after the
        // clearing above.
        QCOMPARE(fx->rows(QStringLiteral("select out_store_id, customer_id, depart_id, emp_id from tb_in_out_main")),
                 QStringList(QStringLiteral("%1 %2 %3 0").arg(data.storeB).arg(data.customer).arg(data.purchase)));
    }

    // Texts and figures too large for their columns are refused before
    // anything is written, naming the field.
    void whatDoesNotFitIsRefused_data()
    {
        // True targets the lines dataset, false the header.
        QTest::addColumn<bool>("line");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        // Each row is one character or digit past its limit: 51 against 50, 256 against 255, 31
        // against 30, and 1e11 outside the quantity range.
        QTest::newRow("line remark") << true << "memo" << QVariant(QString(51, QChar(0x6587))) << "备注最多 50 个字";
        QTest::newRow("header remark") << false << "memo" << QVariant(QString(256, QLatin1Char('m')))
                                       << "备注最多 255 个字";
        QTest::newRow("source number") << false << "original_bill_no" << QVariant(QString(31, QLatin1Char('7')))
                                       << "原单号最多 30 个字";
        QTest::newRow("huge quantity") << true << "quantity" << QVariant(1e11)
                                       << "数量超出范围，只能在 -9999999999.99 到 9999999999.99 之间";
    }
    void whatDoesNotFitIsRefused()
    {
        QFETCH(bool, line);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        scan(*bill, QStringLiteral("6901"));
        // The value is written into the dataset directly, past the length limits of the widgets,
        // so only the save's own checks can stop it.
        Dataset &ds = line ? bill->lines() : bill->header();
        ds.setValue(field, value);
        // The save is refused with one "数据验证" message, no header row is written and the bill stays
        // in editing.
        bill->btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("数据验证|") + message));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt(), 0);
        QVERIFY(bill->editing());
        // A refused header value takes the person to its box.
        const QMap<QString, QWidget *> headerBoxes{
            {QStringLiteral("memo"), bill->pnlHeader->edMemo},
            {QStringLiteral("original_bill_no"), bill->pnlHeader->edOriginalBillNo}};
        // Only header fields are checked for focus; a line value has no box in this map.
        if (!line)
            QCOMPARE(bill->focusWidget(), headerBoxes.value(field));
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
    }

    void aScanThatWouldOverflowTheAmountAddsNothing()
    {
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        // 9999999999 × 1.5 for G01 gives an amount of 14999999998.5.
        bill->pnlEntry->edQuantity->setValue(9999999999.0);
        scan(*bill, QStringLiteral("6901"));
        // The scan is stopped with one warning that names the amount, and no line is added.
        QCOMPARE(fx->ui().ofKind(Kind::Warning).size(), 1);
        QVERIFY(fx->ui().messages.first().text.startsWith(QStringLiteral("金额超出范围")));
        QCOMPARE(bill->lines().recordCount(), 0);
        // The header text boxes take no more than their columns hold.
        QCOMPARE(TestFixture::longestAccepted(bill->pnlHeader->edMemo), 255);
        QCOMPARE(TestFixture::longestAccepted(bill->pnlHeader->edOriginalBillNo), 30);
    }
};

// Creates the application and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestBillEntry)
#include "tst_billentry.moc"
