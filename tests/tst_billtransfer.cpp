// Warehouse transfers: the two stores and their checks in order, both
// reasons on every line, the issuing store's average cost as price, the
// stock question against the issuing store, and the stock moved on save.
#include "BillFixture.h"
#include "bills/uBillKinds.h"
#include "frames/ButtonEdit.h"

#include <QDoubleSpinBox>
#include <QtTest>

// Each test opens a transfer bill through openBill and drives it by its button handlers, while fx
// and data come from BillTestCase. Dialogs and answers are queued on fx->ui() before the click
// that consumes them, and afterwards the tests read what was shown and what was written.
class TestBillTransfer : public BillTestCase
{
    Q_OBJECT

    // 10 screws worth 20 in the first store.
    void prepare() override { addOpeningStock(*fx, data.storeA, data.screw, 10, 2); }

    // A new transfer from the first store to the second, with its lines scanned.
    std::unique_ptr<TfrmBill_CKDB> newTransfer(const QList<QPair<QString, double>> &scans)
    {
        // The bill is left in editing with 一号库 as the issuing store and 二号库 as the receiving
        // store. Callers go straight on to save or inspect the lines.
        auto bill = openBill<TfrmBill_CKDB>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        // The chooser script has to be queued before cxDBButtonEdit3Click, because that click
        // opens the store chooser and takes the next queued dialog.
        fx->ui().dialogs.enqueue(chooseRow(QStringLiteral("store_name"), QStringLiteral("二号库")));
        bill->cxDBButtonEdit3Click();
        for (const auto &[barcode, quantity] : scans) {
            // The quantity is set before each scan, so the scanned line takes it: {"6901", 4}
            // gives a line of 4.
            bill->pnlEntry->edQuantity->setValue(quantity);
            scan(*bill, barcode);
        }
        return bill;
    }

private slots:

    // In header layout, cxDBButtonEdit4 is the issuing store and cxDBButtonEdit3 the receiving
    // one. They sit on the same row with the issuing store to the left, and the other party
    // pickers are hidden.
    void theIssuingStoreComesFirst()
    {
        auto bill = openBill<TfrmBill_CKDB>();
        bill->btnNewClick();
        QCOMPARE(bill->pnlHeader->cxDBButtonEdit4->property("caption").toString(), QStringLiteral("调出仓："));
        QCOMPARE(bill->pnlHeader->cxDBButtonEdit3->property("caption").toString(), QStringLiteral("调入仓："));
        QVERIFY(bill->pnlHeader->cxDBButtonEdit4->isVisibleTo(bill.get()) &&
                bill->pnlHeader->cxDBButtonEdit3->isVisibleTo(bill.get()));
        QVERIFY(bill->pnlHeader->cxDBButtonEdit4->y() == bill->pnlHeader->cxDBButtonEdit3->y() &&
                bill->pnlHeader->cxDBButtonEdit4->x() < bill->pnlHeader->cxDBButtonEdit3->x());
        for (QWidget *hidden : {static_cast<QWidget *>(bill->pnlHeader->cxDBButtonEdit1),
                                static_cast<QWidget *>(bill->pnlHeader->cxDBButtonEdit2),
                                static_cast<QWidget *>(bill->pnlHeader->edCustomer)})
            QVERIFY(!hidden->isVisibleTo(bill.get()));
        // This answers the cancel confirmation in advance, so the new bill is dropped rather than
        // left in editing.
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
    }

    // Each row fills in just enough to reach the next check. So "no store" showing the
    // receiving-store message proves that the receiving store is checked first, and the stores are
    // checked before the lines.
    void saveChecksInOrder_data()
    {
        QTest::addColumn<QString>("issuing");
        QTest::addColumn<QString>("receiving");
        QTest::addColumn<bool>("withLine");
        QTest::addColumn<QString>("message");
        QTest::newRow("no store") << ""
                                  << "" << true << "请输入调入仓库!";
        QTest::newRow("only the issuing store") << "一号库"
                                                << "" << true << "请输入调入仓库!";
        QTest::newRow("only the receiving store") << ""
                                                  << "二号库" << true << "请输入调出仓库!";
        QTest::newRow("the same store") << "一号库"
                                        << "一号库" << true << "调出仓库不能与调入仓库相同!";
        QTest::newRow("no line") << "一号库"
                                 << "二号库" << false << "请输入货品!";
    }
    void saveChecksInOrder()
    {
        QFETCH(QString, issuing);
        QFETCH(QString, receiving);
        QFETCH(bool, withLine);
        QFETCH(QString, message);
        auto bill = openBill<TfrmBill_CKDB>();
        bill->btnNewClick();
        // An empty name leaves that store unchosen, and no chooser script is queued, since no
        // click will take it.
        if (!issuing.isEmpty()) {
            fx->ui().dialogs.enqueue(chooseRow(QStringLiteral("store_name"), issuing));
            bill->cxDBButtonEdit4Click();
        }
        if (!receiving.isEmpty()) {
            fx->ui().dialogs.enqueue(chooseRow(QStringLiteral("store_name"), receiving));
            bill->cxDBButtonEdit3Click();
        }
        if (withLine) // either store lets goods in
            scan(*bill, QStringLiteral("6901"));
        // Only what save itself shows remains recorded, so texts() must hold exactly one
        // "title|text" entry.
        fx->ui().clear();
        bill->btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("数据验证|") + message));
        // A refused save stays in editing and writes no tb_in_out_main row.
        QVERIFY(bill->editing());
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt(), 0);
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
    }

    void aSavedTransferMovesTheStock()
    {
        auto bill = newTransfer({{QStringLiteral("6901"), 4}, {QStringLiteral("6902"), 1}});
        // Priced at the issuing store's average cost; nothing there: 0.
        QCOMPARE(bill->lines().valueAt(0, QStringLiteral("price")).toDouble(), 2.0);
        QCOMPARE(bill->lines().valueAt(1, QStringLiteral("price")).toDouble(), 0.0);
        // No nuts in the issuing store: asked, and Yes goes on.
        fx->ui().answers.enqueue(true);
        bill->btnSaveClick();
        // Only one question comes, for the nuts, because 4 screws are within the 10 on hand.
        // stockQuestion takes the goods, the store, the amount on hand and the amount wanted.
        QCOMPARE(fx->ui().ofKind(ScriptedInteraction::Kind::Question).size(), 1);
        QCOMPARE(fx->ui().ofKind(ScriptedInteraction::Kind::Question).first().text,
                 stockQuestion(QStringLiteral("螺母"), QStringLiteral("一号库"), "0.00", "1.00"));
        QVERIFY(!bill->editing());
        // Every detail row carries both reasons, and its main row both store ids, out first.
        QCOMPARE(
            fx->rows(QStringLiteral("select d.goods_id, d.in_reason, d.out_reason, m.out_store_id, m.in_store_id "
                                    "from tb_in_out_detail d join tb_in_out_main m on m.guid=d.guid order by d.id")),
            QStringList(
                {QStringLiteral("%1 调拨入库 调拨出库 %2 %3").arg(data.screw).arg(data.storeA).arg(data.storeB),
                 QStringLiteral("%1 调拨入库 调拨出库 %2 %3").arg(data.nut).arg(data.storeA).arg(data.storeB)}));
        // bookStock rows read "goods quantity value". Store A keeps 10 - 4 = 6 screws worth 6 × 2
        // = 12 and goes to -1 nuts at value 0. Store B gets 4 × 2 = 8 for the screws and 0 for the
        // nut priced at 0.
        QCOMPARE(bookStock(*fx, data.storeA),
                 QStringList({QStringLiteral("%1 6 12").arg(data.screw), QStringLiteral("%1 -1 0").arg(data.nut)}));
        QCOMPARE(bookStock(*fx, data.storeB),
                 QStringList({QStringLiteral("%1 4 8").arg(data.screw), QStringLiteral("%1 1 0").arg(data.nut)}));
    }

    void noToTheStockQuestionKeepsEditing()
    {
        // Asking for 11 screws against 10 on hand makes save ask the stock question.
        auto bill = newTransfer({{QStringLiteral("6901"), 11}});
        fx->ui().answers.enqueue(false);
        bill->btnSaveClick();
        QCOMPARE(fx->ui().texts(),
                 QStringList(QStringLiteral("库存不足|") +
                             stockQuestion(QStringLiteral("螺丝"), QStringLiteral("一号库"), "10.00", "11.00")));
        // Answering No keeps the bill in editing with save still enabled, and nothing is written.
        QVERIFY(bill->editing());
        QVERIFY(bill->btnSave->isEnabled());
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt(), 0);
        // Ten are there to move.
        QVERIFY(bill->lines().setRecNo(0));
        // Once the quantity is 10 it fits the stock, so the second save needs no answer. It then
        // leaves store A with 0 screws worth 0.
        bill->lines().setValue(QStringLiteral("quantity"), 10);
        QVERIFY(bill->lines().post());
        bill->btnSaveClick();
        QVERIFY(!bill->editing());
        QCOMPARE(bookStock(*fx, data.storeA), QStringList(QStringLiteral("%1 0 0").arg(data.screw)));
    }
};

QTEST_MAIN(TestBillTransfer)
#include "tst_billtransfer.moc"
