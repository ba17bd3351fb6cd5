// Saving bills against what the database holds: the stock question before an
// outbound bill is saved (and saved again), two clients changing the same
// bill, a bill deleted by another client, and the whole way of a sales issue
// from the main window to the reduced stock.
#include "BillFixture.h"
#include "StockHistory.h"
#include "app/ScreenRegistry.h"
#include "app/uMain.h"
#include "bills/uBillKinds.h"
#include "data/SaveTogether.h"
#include "frames/ButtonEdit.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <atomic>
#include <thread>

using Kind = ScriptedInteraction::Kind;

namespace {

// Another client on its own connection, changing a bill as its bill editor
// would: header and lines loaded, changed, and saved together.
struct RivalClient {
    DbConnection db{QStringLiteral("rival")};
    Dataset header{db};
    Dataset lines{db};

    explicit RivalClient(const QString &guid)
    {
        db.configure(TestFixture::settings());
        db.open();
        header.setSql(QStringLiteral("select * from tb_in_out_main where guid=?"), {guid});
        lines.setSql(QStringLiteral("select * from tb_in_out_detail where guid=? order by id"), {guid});
        for (Dataset *ds : {&header, &lines}) {
            ds->setCachedUpdates(true);
            ds->open();
        }
        header.setUpdateTable(QStringLiteral("tb_in_out_main"));
        lines.setUpdateTable(QStringLiteral("tb_in_out_detail"));
    }
    void save() { saveTogether(db, {&header, &lines}); }
};

} // namespace

class TestBillSave : public BillTestCase
{
    Q_OBJECT

    // A sales issue from store A with the given bar codes scanned, not yet saved.
    std::unique_ptr<TfrmBill_XSCK> salesIssue(const QStringList &codes, double quantity = 1)
    {
        auto bill = openBill<TfrmBill_XSCK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        bill->pnlEntry->edQuantity->setValue(quantity);
        for (const QString &code : codes)
            scan(*bill, code);
        return bill;
    }
    QStringList questions() const
    {
        QStringList asked;
        for (const auto &m : fx->ui().ofKind(Kind::Question))
            asked << m.text;
        return asked;
    }
    int bills() { return fx->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt(); }

protected:
    void prepare() override
    {
        addOpeningStock(*fx, data.storeA, data.screw, 5, 2);
        addOpeningStock(*fx, data.storeB, data.nut, 50, 1);
    }

private slots:

    void theStockQuestionLineByLine_data()
    {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("saved");
        QTest::newRow("no at the first short line stops at once") << QList<bool>{false} << 1 << false;
        QTest::newRow("yes, then no") << QList<bool>{true, false} << 2 << false;
        QTest::newRow("yes to every short line") << QList<bool>{true, true} << 2 << true;
    }
    void theStockQuestionLineByLine()
    {
        QFETCH(QList<bool>, answers);
        QFETCH(int, asked);
        QFETCH(bool, saved);
        // 螺丝: 5 in store A, enough for 3. 螺母: only in store B. 螺栓: never stocked.
        auto bill = salesIssue({QStringLiteral("6901"), QStringLiteral("6902"), QStringLiteral("6903")}, 3);
        for (bool answer : answers)
            fx->ui().answers << answer;
        bill->btnSaveClick();
        const QString store = QStringLiteral("一号库");
        QCOMPARE(questions(), QStringList({stockQuestion(QStringLiteral("螺母"), store, "0.00", "3.00"),
                                           stockQuestion(QStringLiteral("螺栓"), store, "0.00", "3.00")})
                                  .mid(0, asked));
        QCOMPARE(fx->ui().ofKind(Kind::Question).first().caption, QStringLiteral("库存不足"));
        QCOMPARE(bills(), saved ? 1 : 0);
        QCOMPARE(bill->editing(), !saved);
    }

    void onlyIssuesAreChecked()
    {
        // A receipt into a store without stock, and an issue within the stock: no question.
        auto receipt = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *receipt, QStringLiteral("一号库"));
        scan(*receipt, QStringLiteral("6903"));
        receipt->btnSaveClick();
        auto issue = salesIssue({QStringLiteral("6901")}, 5);
        issue->btnSaveClick();
        QVERIFY(questions().isEmpty());
        QCOMPARE(bills(), 2);
    }

    // Lines of one goods draw on the same stock.
    void linesOfOneGoodsAddUp()
    {
        auto bill = salesIssue({QStringLiteral("6901")}, 3);
        bill->lines().append();
        bill->lines().setValue(QStringLiteral("goods_id"), data.screw);
        bill->lines().setValue(QStringLiteral("goods_name"), QStringLiteral("螺丝"));
        bill->lines().setValue(QStringLiteral("quantity"), 3.0);
        bill->lines().post();
        fx->ui().answers << false;
        bill->btnSaveClick();
        QCOMPARE(questions(),
                 QStringList(stockQuestion(QStringLiteral("螺丝"), QStringLiteral("一号库"), "5.00", "6.00")));
        QCOMPARE(bills(), 0);
    }

    void savingAnIssueAgainCountsItsOwnQuantities()
    {
        auto bill = salesIssue({QStringLiteral("6901")}, 5);
        bill->btnSaveClick();
        QVERIFY(questions().isEmpty());
        // The stock of store A is now 0, all of it taken by this bill: saving it
        // again unchanged, or with a new remark, asks nothing.
        bill->btnEditClick();
        bill->header().setValue(QStringLiteral("memo"), QStringLiteral("再次保存"));
        bill->btnSaveClick();
        QVERIFY(questions().isEmpty());
        QCOMPARE(fx->scalar(QStringLiteral("select memo from tb_in_out_main")).toString(), QStringLiteral("再次保存"));
        // One more than the store had before the bill is short.
        bill->lines().setValue(QStringLiteral("quantity"), 6.0);
        fx->ui().answers << false;
        bill->btnSaveClick();
        QCOMPARE(questions(),
                 QStringList(stockQuestion(QStringLiteral("螺丝"), QStringLiteral("一号库"), "5.00", "6.00")));
        QCOMPARE(savedLines(*fx, bill->document().guid()), QStringList(QStringLiteral("%1 5 2 10").arg(data.screw)));
        // Moved to the other store, the bill's own quantities in store A do not help.
        fx->ui().clear();
        bill->lines().setValue(QStringLiteral("quantity"), 5.0);
        fx->ui().dialogs.enqueue(chooseRow(QStringLiteral("store_name"), QStringLiteral("二号库")));
        bill->cxDBButtonEdit4Click();
        fx->ui().answers << false;
        bill->btnSaveClick();
        QCOMPARE(questions(),
                 QStringList(stockQuestion(QStringLiteral("螺丝"), QStringLiteral("二号库"), "0.00", "5.00")));
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
    }

    // A line that came from elsewhere (an older client) with a quantity no line
    // may hold: saving the bill says which line and keeps the person on its
    // quantity; nothing is written until it is put right.
    void aLineFromElsewhereIsCheckedOnSaving()
    {
        fx->exec(QStringLiteral("insert into tb_in_out_main (sign, out_store_id, guid, bill_no) "
                                "values (11, %1, 'OLD', 'XSCK202401010001')")
                     .arg(data.storeA));
        fx->exec(QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount) "
                                "values ('OLD', %1, 1, 2, 2), ('OLD', %2, -5, 2, -10)")
                     .arg(data.screw)
                     .arg(data.nut));
        auto bill = openBill<TfrmBill_XSCK>();
        bill->btnEditClick();
        bill->header().setValue(QStringLiteral("memo"), QStringLiteral("改过"));
        bill->btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("数据验证|第2行【螺母】数量必须大于 0")));
        QVERIFY(bill->editing());
        QCOMPARE(bill->lines().recNo(), 1);
        QCOMPARE(bill->cxGrid1->table()->currentIndex().column(), bill->cxGrid1->columnOf(QStringLiteral("quantity")));
        QVERIFY(fx->scalar(QStringLiteral("select memo from tb_in_out_main")).isNull());

        fx->ui().clear();
        bill->lines().setValue(QStringLiteral("quantity"), 5.0);
        fx->ui().answers << true; // the store has no nuts
        bill->btnSaveClick();
        QCOMPARE(fx->scalar(QStringLiteral("select memo from tb_in_out_main")).toString(), QStringLiteral("改过"));
        QCOMPARE(savedLines(*fx, QStringLiteral("OLD")),
                 QStringList({QStringLiteral("%1 1 2 2").arg(data.screw), QStringLiteral("%1 5 2 10").arg(data.nut)}));
    }

    // Two clients change the same bill: the second save of a value the first
    // one changed meanwhile is refused, nothing of it is written, and the work
    // stays on the screen.
    void twoClientsChangeTheSameBill_data()
    {
        QTest::addColumn<bool>("rivalOnHeader");
        QTest::addColumn<bool>("oursOnHeader");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the same line") << false << false << true;
        QTest::newRow("the header's remark") << true << true << true;
        QTest::newRow("different parts") << true << false << false;
    }
    void twoClientsChangeTheSameBill()
    {
        QFETCH(bool, rivalOnHeader);
        QFETCH(bool, oursOnHeader);
        QFETCH(bool, refused);
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        scan(*bill, QStringLiteral("6901"));
        scan(*bill, QStringLiteral("6902"));
        bill->btnSaveClick();
        fx->ui().clear();

        RivalClient rival(bill->document().guid());
        if (rivalOnHeader)
            rival.header.setValue(QStringLiteral("memo"), QStringLiteral("对方"));
        else
            rival.lines.setValue(QStringLiteral("quantity"), 7.0);
        rival.save();

        bill->btnEditClick();
        if (oursOnHeader) {
            bill->header().setValue(QStringLiteral("memo"), QStringLiteral("我方"));
        } else {
            bill->lines().first();
            bill->lines().setValue(QStringLiteral("quantity"), 9.0);
        }
        bill->btnSaveClick();
        const QString screw =
            fx->scalar(QStringLiteral("select quantity from tb_in_out_detail where goods_id=%1").arg(data.screw))
                .toString();
        const QString memo = fx->scalar(QStringLiteral("select memo from tb_in_out_main")).toString();
        if (refused) {
            QCOMPARE(fx->ui().texts(),
                     QStringList(QStringLiteral("保存失败|这条记录已被其他用户修改或删除，请刷新后重新操作!")));
            QVERIFY(bill->editing());
            QCOMPARE(oursOnHeader ? bill->header().value(QStringLiteral("memo")).toString()
                                  : bill->lines().value(QStringLiteral("quantity")).toString(),
                     oursOnHeader ? QStringLiteral("我方") : QStringLiteral("9"));
            QCOMPARE(memo, rivalOnHeader ? QStringLiteral("对方") : QString());
            QCOMPARE(screw.toDouble(), rivalOnHeader ? 1.0 : 7.0);
        } else {
            QCOMPARE(fx->ui().ofKind(Kind::Notice).size(), 1);
            QCOMPARE(memo, QStringLiteral("对方"));
            QCOMPARE(screw.toDouble(), 9.0);
        }
    }

    void aBillDeletedByAnotherClientIsNotSavedInto()
    {
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        scan(*bill, QStringLiteral("6901"));
        bill->btnSaveClick();
        fx->ui().clear();
        {
            RivalClient rival(bill->document().guid());
            rival.db.exec(QStringLiteral("delete from tb_in_out_detail where guid=?"), DbConnection::Kind::Write,
                          {bill->document().guid()});
            rival.header.deleteRecord();
            rival.save();
        }
        scan(*bill, QStringLiteral("6902")); // a new line only: nothing else to compare
        bill->btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存失败|这张单据已被其他用户删除，不能保存!")));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail")).toInt(), 0);
        // Cancelling shows that the bill is gone.
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
        QVERIFY(bill->isEmpty());
    }

    // A saved receipt gets a second line while another client, in one
    // transaction, adds lines of its own and then changes this receipt's
    // header. The save locks its header and waits for the other's lines; the
    // other waits for the header: a deadlock. The server rolls back the
    // lighter transaction, this editor's; its save runs again whole and
    // succeeds, under the number it was given and with each line once.
    void aDeadlockedSaveIsRunAgainWhole()
    {
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        scan(*bill, QStringLiteral("6901"));
        bill->btnSaveClick();
        const QString billNo = bill->pnlHeader->edBillNo->text();
        const int billId = bill->document().id();
        scan(*bill, QStringLiteral("6902"));
        const int reserved = fx->scalar(QStringLiteral("select count(*) from tb_bill_no")).toInt();
        const auto deadlocks = [] {
            return TestFixture::adminRows(QStringLiteral("show global status like 'Innodb_deadlocks'")).value(0);
        };
        const QString deadlocksBefore = deadlocks();

        // The other transaction is the heavier one (many lines); it reaches for
        // the header only once the editor's save waits for a lock.
        QStringList rival{QStringLiteral("start transaction"),
                          QStringLiteral("insert into tb_in_out_main (guid, sign, in_store_id, create_date) "
                                         "values ('RIVAL', 0, %1, now())")
                              .arg(data.storeA)};
        for (int i = 0; i < 40; ++i)
            rival << QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount) "
                                    "values ('RIVAL', %1, 1, 1, 1)")
                         .arg(i % 2 ? data.bolt : data.nut);
        // The other client runs in a thread of its own, as the editor's save blocks this one.
        std::atomic<bool> holding = false;
        bool otherSaved = false;
        std::thread other([&] {
            {
                QSqlQuery q(TestFixture::adminConnection(QStringLiteral("rival")));
                bool ok = true;
                for (const QString &sql : std::as_const(rival))
                    ok = ok && q.exec(sql);
                holding = true;
                ok = ok && TestFixture::waitForBlockedSession(q);
                otherSaved =
                    ok && q.exec(QStringLiteral("update tb_in_out_main set memo = '对方' where id = %1").arg(billId)) &&
                    q.exec(QStringLiteral("commit"));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("rival"));
        });
        while (!holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));

        fx->ui().clear();
        bill->btnSaveClick();
        other.join();
        QVERIFY(otherSaved); // the other client was not the one rolled back
        QVERIFY2(deadlocks() != deadlocksBefore, "no deadlock happened");
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("提示|采购入库\n【%1】\n保存成功!").arg(billNo)));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_bill_no")).toInt(), reserved);
        QCOMPARE(fx->rows(QStringLiteral("select bill_no, memo from tb_in_out_main where guid <> 'RIVAL'")),
                 QStringList(billNo + QStringLiteral(" 对方")));
        QCOMPARE(savedLines(*fx, bill->document().guid()), QStringList({QStringLiteral("%1 1 1.5 1.5").arg(data.screw),
                                                                        QStringLiteral("%1 1 0.8 0.8").arg(data.nut)}));
        const QStringList balances = fx->rows(kBalanceRows) + fx->rows(kMonthRows);
        TestFixture::adminExec(QStringLiteral("call sp_rebuild_balances()"));
        QCOMPARE(fx->rows(kBalanceRows) + fx->rows(kMonthRows), balances);
    }

    // From the navigation click to the reduced stock.
    void aSalesIssueFromStartToStock()
    {
        TfrmMain w(standardScreens());
        w.runAction(QStringLiteral("actXSCK"));
        auto *bill = w.actionTab(QStringLiteral("actXSCK"))->findChild<TfrmBill_XSCK *>();
        QVERIFY(bill);
        QCOMPARE(w.cxPageControl1->tabText(w.cxPageControl1->currentIndex()), QStringLiteral("销售出库"));
        bill->btnNewClick();
        QVERIFY(bill->pnlHeader->edBillNo->text().startsWith(QStringLiteral("XSCK")));
        fx->ui().dialogs << chooseRow(QStringLiteral("store_name"), QStringLiteral("一号库"))
                         << chooseRow(QStringLiteral("customer_name"), QStringLiteral("华东商贸"))
                         << chooseRow(QStringLiteral("depart_name"), QStringLiteral("销售部"))
                         << chooseRow(QStringLiteral("emp_name"), QStringLiteral("张三"));
        bill->cxDBButtonEdit4Click();
        bill->edCustomerClick();
        bill->cxDBButtonEdit1Click();
        bill->cxDBButtonEdit2Click();
        scan(*bill, QStringLiteral("6901"));
        scan(*bill, QStringLiteral("6901"));
        QCOMPARE(bill->lines().valueAt(0, QStringLiteral("price")).toDouble(), 2.0); // the average cost
        bill->btnSaveClick();
        QCOMPARE(
            fx->ui().texts(),
            QStringList(QStringLiteral("提示|销售出库\n【%1】\n保存成功!").arg(bill->pnlHeader->edBillNo->text())));
        QCOMPARE(fx->rows(QStringLiteral("select customer_id, depart_id, emp_id from tb_in_out_main")),
                 QStringList(QStringLiteral("%1 %2 %3").arg(data.customer).arg(data.sales).arg(data.salesman)));
        QCOMPARE(fx->rows(QStringLiteral("select module, action from tb_user_log where module='销售出库' order by id")),
                 QStringList({QStringLiteral("销售出库 浏览"), QStringLiteral("销售出库 新增")}));

        fx->dm().execSQL(QStringLiteral("call sp_store_goods(0,0,0)"));
        QCOMPARE(fx->rows(QStringLiteral("select store_id, quantity, amount from temp_store_goods where goods_id=%1")
                              .arg(data.screw)),
                 QStringList(QStringLiteral("%1 3 6").arg(data.storeA)));
    }
};

QTEST_MAIN(TestBillSave)
#include "tst_billsave.moc"
