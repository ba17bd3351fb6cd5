// The fourteen bill kinds: one row per code with everything the rest of the
// program reads of a kind (number prefix, editor, title, navigation group,
// header labels, line reasons, the rules by code range), the module rows the
// rights model needs, and the twelve ordinary kind screens as they open from
// the main window: title, header fields, reasons written into new lines.
#include "BillFixture.h"
#include "app/ScreenRegistry.h"
#include "app/uMain.h"
#include "bills/BillEditors.h"
#include "bills/uBillKinds.h"
#include "data/BillKinds.h"
#include "frames/ButtonEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using Stores = billrules::RequiredStores;
// Registers the rules enum with Qt's meta-type system so that QTest::addColumn<Stores> and
// QFETCH(Stores, ...) can carry it through the data rows.
Q_DECLARE_METATYPE(billrules::RequiredStores)

class TestBillKinds : public BillTestCase
{
    Q_OBJECT

protected:
    void prepare() override
    {
        standardScreens(); // registers the bill editors
    }

private slots:

    // Declares eleven columns; the row lambda below must stream its values in exactly this order
    // and with these types, or QTest rejects the row.
    void everyKind_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("group");
        // in store | out store | partner | department | employee, "-" where hidden
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("inReason");
        QTest::addColumn<QString>("outReason");
        QTest::addColumn<Stores>("required");
        QTest::addColumn<bool>("stockChecked");
        QTest::addColumn<bool>("priceFromIssuing");
        // Converts each C string as UTF-8, because the titles, labels and reasons are Chinese
        // text.
        const auto row = [](int sign, const char *prefix, const char *screen, const char *title, const char *group,
                            const char *labels, const char *in, const char *out, Stores required, bool checked,
                            bool issuing) {
            // Rows are named by code and prefix, e.g. "11 XSCK", so a failure names the kind at
            // once.
            QTest::addRow("%d %s", sign, prefix)
                << sign << QString::fromUtf8(prefix) << QString::fromUtf8(screen) << QString::fromUtf8(title)
                << QString::fromUtf8(group) << QString::fromUtf8(labels) << QString::fromUtf8(in)
                << QString::fromUtf8(out) << required << checked << issuing;
        };
        // Codes 0 to 5 are receipts: they require the receiving store, have no stock check, and
        // take no price from the issuing store. The prefix and the screen suffix are separate
        // columns and need not match, as codes 1, 3 and 14 show.
        row(0, "CGYK", "TfrmBill_CGYK", "采购入库", "入库登记", "进货仓：|-|供应商：|采购部门：|采购人：", "采购入库",
            "", Stores::Receiving, false, false);
        row(1, "XSTK", "TfrmBill_XSYK", "销售退货", "入库登记", "进货仓：|-|客户：|销售部门：|业务员：", "销售退货", "",
            Stores::Receiving, false, false);
        row(2, "SCYK", "TfrmBill_SCYK", "生产入库", "入库登记", "进货仓：|-|-|生产部门：|生产员工：", "生产入库", "",
            Stores::Receiving, false, false);
        row(3, "TLYK", "TfrmBill_LLYK", "退料入库", "入库登记", "进货仓：|-|-|退料部门：|退料人：", "退料入库", "",
            Stores::Receiving, false, false);
        row(4, "JHYK", "TfrmBill_JHYK", "借货入库", "入库登记", "进货仓：|-|借货单位：|借货部门：|借货人：", "借货入库",
            "", Stores::Receiving, false, false);
        row(5, "HHYK", "TfrmBill_HHYK", "借出还入", "入库登记", "进货仓：|-|借货单位：|借货部门：|借货人：", "还货入库",
            "", Stores::Receiving, false, false);
        // Codes 10 to 15 are issues: they require the issuing store, check stock, and price from
        // the issuing store.
        row(10, "CGTK", "TfrmBill_CGTK", "采购退货", "出库登记", "-|出货仓：|供应商：|采购部门：|采购人：", "",
            "采购退货", Stores::Issuing, true, true);
        row(11, "XSCK", "TfrmBill_XSCK", "销售出库", "出库登记", "-|出货仓：|客户：|销售部门：|业务员：", "",
            "销售出库", Stores::Issuing, true, true);
        // This outbound reason differs from its title, so reasons are compared verbatim and never
        // derived from the title.
        row(12, "SCCK", "TfrmBill_SCCK", "生产出库", "出库登记", "-|出货仓：|-|生产部门：|生产员工：", "", "生产退库",
            Stores::Issuing, true, true);
        row(13, "LLCK", "TfrmBill_LLCK", "领料出库", "出库登记", "-|出货仓：|-|领料部门：|领料人：", "", "领料出库",
            Stores::Issuing, true, true);
        row(14, "JHTK", "TfrmBill_HHCK", "借入还出", "出库登记", "-|出货仓：|借货单位：|借货部门：|借货人：", "",
            "借入还出", Stores::Issuing, true, true);
        row(15, "JHCK", "TfrmBill_JHCK", "借货出库", "出库登记", "-|出货仓：|借货单位：|借货部门：|借货人：", "",
            "借货出库", Stores::Issuing, true, true);
        // The transfer is the only row that has both store labels and both reasons, and it
        // requires both stores.
        row(19, "CKDB", "TfrmBill_CKDB", "仓库调拨", "仓库管理", "调入仓：|调出仓：|-|-|-", "调拨入库", "调拨出库",
            Stores::Both, true, true);
        // The stock count requires a counted store and has neither a stock check nor a price from
        // the issuing store.
        row(20, "KCPD", "TfrmBill_KCPD", "库存盘点", "仓库管理", "盘点仓：|-|-|-|-", "库存盘点", "", Stores::Counted,
            false, false);
    }
    void everyKind()
    {
        QFETCH(int, sign);
        QFETCH(QString, prefix);
        QFETCH(QString, screen);
        QFETCH(QString, title);
        QFETCH(QString, group);
        QFETCH(QString, labels);
        QFETCH(QString, inReason);
        QFETCH(QString, outReason);
        QFETCH(Stores, required);
        QFETCH(bool, stockChecked);
        QFETCH(bool, priceFromIssuing);
        const BillKind *kind = findBillKind(sign);
        QVERIFY(kind);
        QCOMPARE(kind->prefix, prefix);
        QCOMPARE(billPrefix(sign), prefix);
        QCOMPARE(kind->screenClass, screen);
        // The action name is "act" followed by the screen class from its tenth character on.
        // "TfrmBill_" is nine characters long, so TfrmBill_CGYK gives actCGYK.
        QCOMPARE(kind->actionName(), QStringLiteral("act") + screen.mid(9));
        QCOMPARE(kind->title, title);
        QCOMPARE(kind->group, group);
        // Maps an empty label to "-" so that hidden fields match the "-" slots of the labels
        // column. The five labels are joined in the column's order: in store, out store, partner,
        // department, employee.
        const auto shown = [](const QString &label) { return label.isEmpty() ? QStringLiteral("-") : label; };
        QCOMPARE(QStringList({shown(kind->inStoreLabel), shown(kind->outStoreLabel), shown(kind->partnerLabel),
                              shown(kind->departLabel), shown(kind->employeeLabel)})
                     .join(QLatin1Char('|')),
                 labels);
        QCOMPARE(kind->inReason, inReason);
        QCOMPARE(kind->outReason, outReason);
        // These three rules are asked of the code itself, not of the kind row, so they hold for
        // codes without a kind as well.
        QCOMPARE(billrules::requiredStores(sign), required);
        QCOMPARE(billrules::checksStock(sign), stockChecked);
        QCOMPARE(billrules::pricesFromIssuingStore(sign), priceFromIssuing);
        // The module of rights and log rows exists under the title.
        QCOMPARE(
            fx->scalar(QStringLiteral("select count(*) from tb_module where module_name=%1").arg(fx->db().quote(title)))
                .toInt(),
            1);
        // A number of the kind carries its prefix.
        QVERIFY(fx->dm().getBillNo(sign, QDateTime::currentDateTime()).startsWith(prefix));
    }

    void rulesFollowCodeRanges()
    {
        // Codes that name no kind still fall under the ranges, and name nothing.
        for (int sign : {6, 7, 8, 9, 16, 17, 18, 21}) {
            // None of these codes has a kind row, and each gives an empty prefix.
            QVERIFY(!findBillKind(sign));
            QVERIFY(billPrefix(sign).isEmpty());
        }
        // These checks pin the ends of each range: 9 still requires the receiving store, 18 the
        // issuing one, and 21 a counted store.
        QCOMPARE(billrules::requiredStores(9), Stores::Receiving);
        QCOMPARE(billrules::requiredStores(18), Stores::Issuing);
        QCOMPARE(billrules::requiredStores(21), Stores::Counted);
        QVERIFY(billrules::checksStock(16));
        // Stock is checked at 16 but not at 17 or 18, although 18 requires the issuing store. The
        // stock check therefore covers a narrower range than requiredStores does.
        QVERIFY(!billrules::checksStock(17) && !billrules::checksStock(18) && !billrules::checksStock(20));
        QVERIFY(billrules::pricesFromIssuingStore(18) && !billrules::pricesFromIssuingStore(9) &&
                !billrules::pricesFromIssuingStore(21));
    }

    // The twelve kind screens open from their actions after the read right, with
    // their title as tab, caption and heading, the header fields of the kind, and
    // the kind's reason in new lines.
    void kindScreensFromTheMainWindow_data()
    {
        // These are exactly the receipt and issue rows of everyKind_data. The transfer (19) and
        // the count (20) are not opened here.
        QTest::addColumn<int>("sign");
        for (int sign : {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15})
            QTest::addRow("%d", sign) << sign;
    }
    void kindScreensFromTheMainWindow()
    {
        QFETCH(int, sign);
        const BillKind &kind = *findBillKind(sign);
        // 100 screws in store A at price 2 are enough for any issue kind's single scanned line, so
        // no stock question interrupts the save.
        addOpeningStock(*fx, data.storeA, data.screw, 100, 2);
        TfrmMain w(standardScreens());
        w.runAction(kind.actionName());
        // The editor is looked up as a child of the tab that the action opened, not as a separate
        // window.
        auto *bill = w.actionTab(kind.actionName())->findChild<TfrmBaseBill *>();
        QVERIFY(bill);
        // The editor's class must be the kind's screen class, e.g. code 1 opens TfrmBill_XSYK.
        QCOMPARE(bill->metaObject()->className(), kind.screenClass.toLatin1());
        QCOMPARE(w.cxPageControl1->tabText(w.cxPageControl1->currentIndex()), kind.title);
        QCOMPARE(bill->windowTitle(), kind.title);
        QCOMPARE(bill->lblTitle->text(), kind.title);
        QCOMPARE(bill->document().sign(), sign);
        // Opening the screen after the read right writes exactly one browse row to the user log,
        // under the kind's title.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_user_log where module=%1 and action='浏览'")
                                .arg(fx->db().quote(kind.title)))
                     .toInt(),
                 1);

        // Header fields: shown with the kind's label, or hidden.
        const QList<QPair<ButtonEdit *, QString>> pickers{{bill->pnlHeader->cxDBButtonEdit1, kind.departLabel},
                                                          {bill->pnlHeader->cxDBButtonEdit2, kind.employeeLabel},
                                                          {bill->pnlHeader->cxDBButtonEdit3, kind.inStoreLabel},
                                                          {bill->pnlHeader->cxDBButtonEdit4, kind.outStoreLabel},
                                                          {bill->pnlHeader->edCustomer, kind.partnerLabel}};
        // Each picker is paired with its kind label; an empty label means the picker must be
        // hidden.
        for (const auto &[box, label] : pickers) {
            // isVisibleTo(bill) judges visibility relative to the bill, so it works whether or not
            // the bill window itself is shown.
            QCOMPARE(box->isVisibleTo(bill), !label.isEmpty());
            if (!label.isEmpty()) {
                QLabel *caption = nullptr;
                // The caption belongs to the label whose buddy is the picker; if several labels
                // point at it, the last one found wins.
                for (QLabel *l : bill->pnlHeader->findChildren<QLabel *>())
                    if (l->buddy() == box)
                        caption = l;
                QVERIFY(caption);
                QCOMPARE(caption->text(), label);
            }
        }

        // A saved bill carries the kind, its store, no partner where the kind has
        // none, and the kind's reason on its lines.
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        // Only kinds with a partner pick one. The dialog answer is queued before the click because
        // the picker's dialog is served from that queue.
        if (!kind.partnerLabel.isEmpty()) {
            fx->ui().dialogs.enqueue(chooseRow(QStringLiteral("customer_name"), QStringLiteral("华东商贸")));
            bill->edCustomerClick();
        }
        scan(*bill, QStringLiteral("6901"));
        bill->btnSaveClick();
        // Exactly one notice means the save succeeded without a stock question or an error
        // message.
        QCOMPARE(fx->ui().ofKind(ScriptedInteraction::Kind::Notice).size(), 1);
        const QString guid = bill->document().guid();
        // The expected row puts the store in in_store_id for codes below 10 and in out_store_id
        // otherwise, with "-" for the empty side. For example, code 11 expects "11 - storeA
        // customer XSCK".
        QCOMPARE(
            fx->rows(QStringLiteral("select sign, in_store_id, out_store_id, customer_id, left(bill_no, 4) "
                                    "from tb_in_out_main where guid=%1")
                         .arg(fx->db().quote(guid))),
            QStringList(QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(sign)
                            .arg(sign < 10 ? QString::number(data.storeA) : QStringLiteral("-"))
                            .arg(sign < 10 ? QStringLiteral("-") : QString::number(data.storeA))
                            .arg(kind.partnerLabel.isEmpty() ? QStringLiteral("-") : QString::number(data.customer))
                            .arg(kind.prefix)));
        // The same dash convention as the header row; it covers kinds with only one reason.
        const auto orDash = [](const QString &t) { return t.isEmpty() ? QStringLiteral("-") : t; };
        QCOMPARE(fx->rows(QStringLiteral("select in_reason, out_reason from tb_in_out_detail where guid=%1")
                              .arg(fx->db().quote(guid))),
                 QStringList(orDash(kind.inReason) + QLatin1Char(' ') + orDash(kind.outReason)));
    }

    // The finder's way in: an editor created for a kind code, given a bill
    // before it is shown, shows that bill and not the latest.
    void editorForAKindOpensTheGivenBill()
    {
        // Code 7 names no kind, so no editor is created for it.
        QVERIFY(!createBillEditor(7, nullptr));
        // Two sales issues plus one receipt. The receipt is there to show that the default bill
        // and the stepping both stay within code 11.
        fx->exec(QStringLiteral("insert into tb_in_out_main (sign, bill_no, guid) values (11, 'XSCK-A', 'GA'), "
                                "(11, 'XSCK-B', 'GB'), (0, 'CGYK-C', 'GC')"));
        // The id is passed together with the guid to setBill.
        const int first = fx->scalar(QStringLiteral("select id from tb_in_out_main where guid='GA'")).toInt();
        std::unique_ptr<TfrmBaseBill> bill(createBillEditor(11, nullptr));
        QVERIFY(qobject_cast<TfrmBill_XSCK *>(bill.get()));
        // Without setBill the editor loads GB, the latest bill of its own code, not GC, which is
        // the newest row overall but of code 0.
        QCOMPARE(bill->document().guid(), QStringLiteral("GB")); // the latest, until told otherwise
        bill->setBill(QStringLiteral("GA"), first);
        bill->show();
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("XSCK-A"));
        // Stepping goes on from the given bill within the kind.
        bill->btnNextClick();
        // Stepping from GA lands on GB. Stepping again stays on GB and reports the last bill, so
        // CGYK-C is never reached.
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("XSCK-B"));
        bill->btnNextClick();
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("XSCK-B"));
        QVERIFY(bill->isLast());
    }
};

// QTEST_MAIN supplies main(). The moc include is required because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestBillKinds)
#include "tst_billkinds.moc"
