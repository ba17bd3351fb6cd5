// The bill editor on whole bills: what it shows at opening, new bills and
// their numbers, the bill date, saving header and lines together, the checks
// before saving, cancelling, deleting, stepping between bills, the tool bar
// that follows the four flags, printing with the lines, and the entry mode
// kept by some kinds.
#include "BillFixture.h"
#include "bills/uBillKinds.h"
#include "frames/ButtonEdit.h"
#include "printing/uFrmPrint.h"

#include <QAction>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QtTest>

using Kind = ScriptedInteraction::Kind;

namespace {

// The tool bar as "on" buttons, in the order first previous next last 新增 修改 删除 打印 导出 保存 取消 关闭 刷新.
QString toolBar(const TfrmBaseBill &b)
{
    QStringList on;
    const QList<QPair<QAction *, const char *>> buttons{
        {b.btnFirst, "first"}, {b.btnPrior, "prior"}, {b.btnNext, "next"},   {b.btnLast, "last"},   {b.btnNew, "新增"},
        {b.btnEdit, "修改"},   {b.btnDel, "删除"},    {b.btnPrint, "打印"},  {b.btnexport, "导出"}, {b.btnSave, "保存"},
        {b.btnCancel, "取消"}, {b.btnclose, "关闭"},  {b.btnRefresh, "刷新"}};
    for (const auto &[action, name] : buttons)
        if (action->isEnabled())
            on << QString::fromUtf8(name);
    return on.join(QLatin1Char(' '));
}

// Expected tool bar while a saved bill is shown and no edit is open: every button except 保存 and
// 取消.
const QString kBrowse = QStringLiteral("first prior next last 新增 修改 删除 打印 导出 关闭 刷新");
// Expected tool bar while a bill is being edited: only 保存 and 取消 are on, so stepping, deleting and
// printing are off until the edit ends.
const QString kEditing = QStringLiteral("保存 取消");
// Expected tool bar when the kind has no bill to show: only 新增, 关闭 and 刷新 remain.
const QString kEmpty = QStringLiteral("新增 关闭 刷新");

} // namespace

// Each slot runs on the fixture `fx` and the seeded `data` of BillTestCase; several slots queue
// answers in `fx->ui()` before a call that asks a question, and those answers are taken in order.
class TestBillEditor : public BillTestCase
{
    Q_OBJECT

    // A saved bill of a kind with one line; its guid.
    QString addBill(int sign, const QString &billNo, int lines = 1)
    {
        // The guid is derived from the number, so "XSCK-OLD" gives "G-XSCK-OLD"; later slots
        // compare against it.
        const QString guid = QStringLiteral("G-") + billNo;
        // A sign below 10 fills in_store_id with store A and leaves out_store_id null; 10 and
        // above do the reverse. For example, sign 11 gives an outbound bill from store A.
        fx->db().exec(
            QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, "
                           "bill_no, guid) values (now(), ?, ?, ?, ?, ?)"),
            DbConnection::Kind::Write,
            {sign, sign < 10 ? QVariant(data.storeA) : QVariant(), sign < 10 ? QVariant() : data.storeA, billNo, guid});
        // Every line is one screw at price 2 with amount 2, so a bill with three lines totals
        // quantity 3 and amount 6 in the grid footer.
        for (int i = 0; i < lines; ++i)
            fx->db().exec(QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount) "
                                         "values (?, ?, 1, 2, 2)"),
                          DbConnection::Kind::Write, {guid, data.screw});
        return guid;
    }
    // Counts the reservations of a number in tb_bill_no; 1 means it is held and 0 means it was
    // released or never taken.
    int reservations(const QString &billNo)
    {
        return fx
            ->scalar(QStringLiteral("select count(*) from tb_bill_no where bill_no=%1").arg(fx->db().quote(billNo)))
            .toInt();
    }
    // Counts user log rows for a window title and action; the editor writes them on 新增, 修改 and 删除.
    int logRows(const QString &module, const QString &action)
    {
        return fx
            ->scalar(QStringLiteral("select count(*) from tb_user_log where module=%1 and action=%2")
                         .arg(fx->db().quote(module), fx->db().quote(action)))
            .toInt();
    }

private slots:

    void aKindWithoutBillsOpensEmpty()
    {
        // Sign 10 is a different kind from purchase receipts (sign 0), so the editor must filter
        // by kind and still open empty.
        addBill(10, QStringLiteral("CGTK1")); // another kind's bill is not shown
        auto bill = openBill<TfrmBill_CGYK>();
        QVERIFY(bill->isEmpty());
        QCOMPARE(toolBar(*bill), kEmpty);
        QVERIFY(bill->pnlHeader->edBillNo->text().isEmpty());
        // With nothing loaded, the header panel is disabled so no field can start an edit.
        QVERIFY(!bill->pnlHeader->isEnabled());
        QCOMPARE(bill->lines().recordCount(), 0);
    }

    void opensTheLatestBillOfItsKind()
    {
        addBill(0, QStringLiteral("CGYK1"));
        // CGYK2 is added after CGYK1 and has three lines; the bill the editor opens on must be
        // this one, with its own lines.
        addBill(0, QStringLiteral("CGYK2"), 3);
        addBill(10, QStringLiteral("CGTK1"));
        auto bill = openBill<TfrmBill_CGYK>();
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("CGYK2"));
        QCOMPARE(bill->lines().recordCount(), 3);
        // The footer of goods_no counts lines: three lines give "总共3笔".
        QCOMPARE(bill->cxGrid1->footerText(QStringLiteral("goods_no")), QStringLiteral("总共3笔"));
        QCOMPARE(bill->cxGrid1->footerText(QStringLiteral("quantity")), QStringLiteral("3.00"));
        QCOMPARE(bill->cxGrid1->footerText(QStringLiteral("amount")), QStringLiteral("6.00"));
        // The store field shows the store's name rather than the in_store_id written by addBill.
        QCOMPARE(bill->pnlHeader->cxDBButtonEdit3->text(), QStringLiteral("一号库"));
        QCOMPARE(toolBar(*bill), kBrowse);
        QVERIFY(!bill->cxGrid1->findEdit()->isVisible());
    }

    void newThenCancelReleasesTheNumber()
    {
        addBill(11, QStringLiteral("XSCK-OLD"));
        auto bill = openBill<TfrmBill_XSCK>();
        bill->btnNewClick();
        const QString number = bill->pnlHeader->edBillNo->text();
        // The number is the kind's prefix, today's date and a four-digit counter; XSCK-OLD does
        // not take a counter value, so on 2024-02-29 this would be XSCK202402290001.
        QCOMPARE(number, QStringLiteral("XSCK") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                             QStringLiteral("0001"));
        QCOMPARE(reservations(number), 1);
        QCOMPARE(logRows(QStringLiteral("销售出库"), QStringLiteral("新增")), 1);
        QVERIFY(bill->editing());
        QCOMPARE(toolBar(*bill), kEditing);
        QCOMPARE(bill->lines().recordCount(), 0);
        QCOMPARE(bill->pnlHeader->edMaker->text(), QStringLiteral("管理员"));
        // A new document gets a 32-character guid, unlike the "G-" guids of seeded bills.
        QCOMPARE(bill->document().guid().size(), 32);
        // A new bill's create_date carries the current time of day; compare the date picker below,
        // which sets midnight.
        QVERIFY(bill->header().value(QStringLiteral("create_date")).toDateTime().time() != QTime(0, 0));
        // Scanning before a store is chosen is refused with one notice and adds no line.
        scan(*bill, QStringLiteral("6901")); // refused: no store yet
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("提示|请输入仓库")));

        // The queued answer is taken by the confirmation that 取消 shows.
        fx->ui().answers.enqueue(true); // "确定要取消吗？"

        bill->btnCancelClick();
        // Cancelling a new bill releases its reserved number, reloads the bill shown before, and
        // writes no header row.
        QCOMPARE(reservations(number), 0);
        QVERIFY(!bill->editing());
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("XSCK-OLD"));
        QCOMPARE(bill->document().guid(), QStringLiteral("G-XSCK-OLD"));
        QCOMPARE(bill->lines().recordCount(), 1);
        QCOMPARE(toolBar(*bill), kBrowse);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt(), 1);
        // The number released is handed out again.
        bill->btnNewClick();
        // Because the reservation was released, the next 新增 gets the same number again.
        QCOMPARE(bill->pnlHeader->edBillNo->text(), number);
        // This second new bill is cancelled as well, so the slot ends with nothing reserved.
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
    }

    // "取消" throws no work away without asking first; No keeps everything.
    void cancellingAsksFirst()
    {
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        scan(*bill, QStringLiteral("6901"));
        // Clicking the tool bar button itself goes through the same action a user triggers, not
        // only the slot.
        QWidget *cancel = bill->dxBarManager1Bar1->widgetForAction(bill->btnCancel);
        // The first answer is No: the question is asked and the header, store and scanned line are
        // all kept.
        fx->ui().answers << false;
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("取消编辑|数据已经修改过，确定要取消吗？")));
        QVERIFY(bill->editing());
        QCOMPARE(bill->lines().recordCount(), 1);
        QCOMPARE(bill->pnlHeader->cxDBButtonEdit3->text(), QStringLiteral("一号库"));

        // The second answer is Yes: the kind has no saved bill, so the editor goes back to the
        // empty state.
        fx->ui().answers << true;
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!bill->editing());
        QVERIFY(bill->isEmpty());
        QCOMPARE(bill->lines().recordCount(), 0);
    }

    void aNewBillDateRenumbersTheBill()
    {
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        const QString today = bill->pnlHeader->edBillNo->text();
        // A leap day gives a date that cannot be mistaken for today.
        const QDate day(2024, 2, 29);
        bill->pnlHeader->cxDBDateEdit1->setDate(day);
        // Changing the date renumbers the bill in that day's sequence: 2024-02-29 gives
        // CGYK202402290001.
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("CGYK202402290001"));
        // A date picked in the editor is stored at midnight of that day.
        QCOMPARE(bill->header().value(QStringLiteral("create_date")).toDateTime(), day.startOfDay());
        scan(*bill, QStringLiteral("6901"));
        bill->btnSaveClick();
        QCOMPARE(
            fx->rows(QStringLiteral("select bill_no, date_format(create_date, '%Y-%m-%d %T') from tb_in_out_main")),
            QStringList(QStringLiteral("CGYK202402290001 2024-02-29 00:00:00")));
        // The first reservation stays where it was.
        QCOMPARE(reservations(today), 1);
        QCOMPARE(reservations(QStringLiteral("CGYK202402290001")), 1);

        // A saved bill given another date and cancelled: the new number goes, the old one shows again.
        bill->pnlHeader->cxDBDateEdit1->setDate(day.addDays(1));
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("CGYK202403010001"));
        QVERIFY(bill->editing());
        QCOMPARE(logRows(QStringLiteral("采购入库"), QStringLiteral("修改")), 1);
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
        // Cancelling releases only the number taken during this edit; the saved bill keeps its
        // reservation, number and date.
        QCOMPARE(reservations(QStringLiteral("CGYK202403010001")), 0);
        QCOMPARE(reservations(QStringLiteral("CGYK202402290001")), 1);
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("CGYK202402290001"));
        QCOMPARE(bill->pnlHeader->cxDBDateEdit1->date(), day);
    }

    void saveWritesHeaderAndLinesInOneGo()
    {
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        // The original bill number includes quote characters, so the saved value checks that they
        // reach the row unchanged.
        bill->pnlHeader->edOriginalBillNo->setFocus();
        TestFixture::typeText(bill->pnlHeader->edOriginalBillNo, QStringLiteral("PO-'7'"));
        scan(*bill, QStringLiteral("6901"));
        scan(*bill, QStringLiteral("6902"));
        const QString number = bill->pnlHeader->edBillNo->text();
        bill->btnSaveClick();
        // The only message after saving is the success notice, with the kind and the number.
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("提示|采购入库\n【%1】\n保存成功!").arg(number)));
        QVERIFY(!bill->editing());
        QVERIFY(!bill->isEmpty());
        QCOMPARE(toolBar(*bill), kBrowse);
        const QString guid = bill->document().guid();
        // The header row carries the new id, sign 0, the number, store A, crater_id 1 (the
        // logged-in user in this fixture), the typed text, and is_stop 0.
        QCOMPARE(fx->rows(QStringLiteral("select id, sign, bill_no, in_store_id, crater_id, original_bill_no, is_stop "
                                         "from tb_in_out_main where guid=%1")
                              .arg(fx->db().quote(guid))),
                 QStringList(
                     QStringLiteral("%1 0 %2 %3 1 PO-'7' 0").arg(bill->document().id()).arg(number).arg(data.storeA)));
        // Each saved line is goods id, quantity, price and amount; the prices 1.5 and 0.8 come
        // from the seeded goods.
        QCOMPARE(savedLines(*fx, guid), QStringList({QStringLiteral("%1 1 1.5 1.5").arg(data.screw),
                                                     QStringLiteral("%1 1 0.8 0.8").arg(data.nut)}));
        // The lines know their ids now: a change of one is written to that line.
        QVERIFY(bill->lines().value(QStringLiteral("id")).toInt() > 0);
        bill->lines().first();
        // Setting quantity 4 on the first line at price 1.5 should save amount 6 (4 × 1.5).
        bill->lines().setValue(QStringLiteral("quantity"), 4.0);
        bill->btnSaveClick();
        QCOMPARE(savedLines(*fx, guid).first(), QStringLiteral("%1 4 1.5 6").arg(data.screw));
        // Still two detail rows: a saved line with an id is updated in place, not inserted again.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail")).toInt(), 2);
        // Saving writes no log row.
        QCOMPARE(logRows(QStringLiteral("采购入库"), QStringLiteral("保存")), 0);
    }

    void aLineTheServerRefusesLeavesNothing()
    {
        // A test trigger makes the server reject any detail insert whose memo is 'refuse'; the
        // error text is "line refused".
        TestFixture::adminExec(
            QStringLiteral("CREATE TRIGGER tst_refuse_line BEFORE INSERT ON tb_in_out_detail FOR EACH ROW "
                           "BEGIN IF NEW.memo = 'refuse' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'line "
                           "refused'; END IF; END"));
        auto bill = openBill<TfrmBill_XSCK>();
        // Store A gets ten screws and ten nuts before the sales bill takes them out.
        addOpeningStock(*fx, data.storeA, data.screw, 10, 1);
        addOpeningStock(*fx, data.storeA, data.nut, 10, 1);
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        scan(*bill, QStringLiteral("6901"));
        scan(*bill, QStringLiteral("6902"));
        // The memo is set on the current line of the lines dataset, so one of the two inserts
        // fails.
        bill->lines().setValue(QStringLiteral("memo"), QStringLiteral("refuse"));
        bill->btnSaveClick();
        // The trigger is dropped right after the failed save so that the retry below and later
        // slots are not refused.
        TestFixture::adminExec(QStringLiteral("DROP TRIGGER tst_refuse_line"));
        QCOMPARE(fx->ui().ofKind(Kind::Warning).size(), 1);
        QCOMPARE(fx->ui().messages.last().caption, QStringLiteral("保存失败"));
        QVERIFY(fx->ui().messages.last().text.contains(QStringLiteral("line refused")));
        // No header and no line remain, so the header insert that went before the failing line was
        // undone with it.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt(), 0);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail")).toInt(), 0);
        // Nothing of the work is lost: it can be put right and saved.
        QVERIFY(bill->editing());
        QCOMPARE(toolBar(*bill), kEditing);
        QCOMPARE(bill->lines().recordCount(), 2);
        // With the memo changed, the same edit saves both lines and one header, followed by a
        // Notice.
        bill->lines().setValue(QStringLiteral("memo"), QStringLiteral("ok"));
        bill->btnSaveClick();
        QCOMPARE(fx->ui().messages.last().kind, Kind::Notice);
        QCOMPARE(savedLines(*fx, bill->document().guid()).size(), 2);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt(), 1);
    }

    void checksBeforeSaving_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<bool>("store");
        // Every data row here sets line to false; the case with a line is covered by the save
        // slots above.
        QTest::addColumn<bool>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("inbound without store") << 0 << false << false << "请输入进货仓库!";
        QTest::newRow("outbound without store") << 11 << false << false << "请输入出货仓库!";
        // The store check runs first; these rows have a store, so the missing lines are reported.
        QTest::newRow("inbound without lines") << 2 << true << false << "请输入货品!";
        QTest::newRow("outbound without lines") << 13 << true << false << "请输入货品!";
    }
    void checksBeforeSaving()
    {
        QFETCH(int, sign);
        QFETCH(bool, store);
        QFETCH(QString, message);
        // The sign chooses the kind: 0 purchase receipt, 11 sales issue, 2 SCYK, and any other,
        // here 13, LLCK; the unique_ptr owns the editor.
        std::unique_ptr<TfrmBaseBill> bill(sign == 0    ? static_cast<TfrmBaseBill *>(new TfrmBill_CGYK)
                                           : sign == 11 ? static_cast<TfrmBaseBill *>(new TfrmBill_XSCK)
                                           : sign == 2  ? static_cast<TfrmBaseBill *>(new TfrmBill_SCYK)
                                                        : static_cast<TfrmBaseBill *>(new TfrmBill_LLCK));
        bill->show();
        // Without a store only 新增 is pressed, so the header has no store when 保存 is pressed.
        if (store)
            newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        else
            bill->btnNewClick();
        bill->btnSaveClick();
        // A failed check shows one message under the caption 数据验证, leaves the edit open and writes
        // no header row.
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("数据验证|") + message));
        QVERIFY(bill->editing());
        QCOMPARE(toolBar(*bill), kEditing);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt(), 0);
        // The open edit is cancelled so that the new bill's number is released.
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
    }

    void steppingBetweenBills()
    {
        addBill(11, QStringLiteral("X1"));
        // C1 is a purchase receipt between the sales bills and must be skipped when stepping.
        addBill(0, QStringLiteral("C1"));
        addBill(11, QStringLiteral("X2"));
        addBill(11, QStringLiteral("X3"));
        auto bill = openBill<TfrmBill_XSCK>();
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("X3"));
        QCOMPARE(toolBar(*bill), kBrowse);
        // Beyond the last bill: next and last go off, the bill stays.
        bill->btnNextClick();
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("X3"));
        QCOMPARE(toolBar(*bill), QStringLiteral("first prior 新增 修改 删除 打印 导出 关闭 刷新"));
        // Stepping back from there turns next and last on again.
        bill->btnPriorClick();
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("X2"));
        QCOMPARE(toolBar(*bill), kBrowse);
        bill->btnPriorClick();
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("X1")); // the purchase receipt between is skipped
        bill->btnPriorClick();
        // 'prior' on the first bill keeps it shown and turns off first and prior.
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("X1"));
        QVERIFY(bill->isFirst());
        QCOMPARE(toolBar(*bill), QStringLiteral("next last 新增 修改 删除 打印 导出 关闭 刷新"));
        bill->btnLastClick();
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("X3"));
        QVERIFY(bill->isLast() && !bill->isFirst());
        bill->btnFirstClick();
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("X1"));
        QVERIFY(bill->isFirst() && !bill->isLast());
        bill->btnNextClick();
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("X2"));
        QCOMPARE(toolBar(*bill), kBrowse);
        // Stepping also loads the lines of the bill it lands on: X2 has one.
        QCOMPARE(bill->lines().recordCount(), 1);
    }

    void changingABillMakesItEditing()
    {
        addBill(11, QStringLiteral("X1"));
        auto bill = openBill<TfrmBill_XSCK>();
        // 修改 starts editing and writes one 修改 log row.
        bill->btnEditClick();
        QVERIFY(bill->editing());
        QCOMPARE(toolBar(*bill), kEditing);
        QCOMPARE(logRows(QStringLiteral("销售出库"), QStringLiteral("修改")), 1);
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
        QCOMPARE(toolBar(*bill), kBrowse);
        // Typing in the header starts editing by itself, with the right check and log row.
        bill->pnlHeader->edMemo->setFocus();
        // Typing in the memo starts an edit without pressing 修改; the log count goes from 1 to 2.
        TestFixture::typeText(bill->pnlHeader->edMemo, QStringLiteral("急"));
        QVERIFY(bill->editing());
        QCOMPARE(logRows(QStringLiteral("销售出库"), QStringLiteral("修改")), 2);
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
        // Cancelling puts the memo back to its saved empty value.
        QCOMPARE(bill->pnlHeader->edMemo->text(), QString());
        // So does a line.
        bill->lines().setValue(QStringLiteral("memo"), QStringLiteral("x"));
        QVERIFY(bill->editing());
        fx->ui().answers.enqueue(true); // "确定要取消吗？"
        bill->btnCancelClick();
        // Neither the table nor the lines dataset keeps the cancelled memo.
        QVERIFY(fx->scalar(QStringLiteral("select memo from tb_in_out_detail")).isNull());
        QVERIFY(bill->lines().value(QStringLiteral("memo")).isNull());
    }

    void withoutTheEditRightNothingChanges()
    {
        addBill(11, QStringLiteral("X1"));
        // The fixture logs in as a user without the edit right for this kind.
        fx->loginAs(QStringLiteral("测试用户"));
        auto bill = openBill<TfrmBill_XSCK>();
        bill->btnNewClick();
        bill->btnEditClick();
        bill->lines().setValue(QStringLiteral("memo"), QStringLiteral("x"));
        // Three refusals: one each for 新增, 修改 and the line change, and none of them starts an
        // edit.
        QCOMPARE(fx->ui().texts(), QStringList(3, QStringLiteral("权限验证失败|您没有操作此项目的权限！")));
        QVERIFY(!bill->editing());
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("X1"));
        // The refused 新增 reserved no number.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_bill_no")).toInt(), 0);
        fx->ui().clear();
        // 删除 is refused the same way and the bill stays in the table.
        bill->btnDelClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("权限验证失败|您没有操作此项目的权限！")));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt(), 1);
    }

    // After "删除" the screen shows the next bill of the kind, else the one
    // before it, else an empty editor ready for "新增"; the purchase receipt
    // too. "刷新" on an empty editor shows the kind's latest bill.
    void deletingABill_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<int>("bills");
        QTest::addColumn<int>("doomed"); // which one, from 1
        QTest::addColumn<QString>("shownAfter");
        // Three bills with B2 deleted: B3 follows it, so B3 is shown.
        QTest::newRow("the next one") << 11 << 3 << 2 << "B3";
        QTest::newRow("the one before when none follows") << 11 << 3 << 3 << "B2";
        QTest::newRow("purchase receipt moves on too") << 0 << 2 << 1 << "B2";
        // The only bill is deleted, so the editor is left empty with no number shown.
        QTest::newRow("none left") << 0 << 1 << 1 << "";
    }
    void deletingABill()
    {
        QFETCH(int, sign);
        QFETCH(int, bills);
        QFETCH(int, doomed);
        QFETCH(QString, shownAfter);
        QString doomedGuid;
        // Bills B1 to Bn are added in order, each with two lines, and the guid of the one to
        // delete is kept.
        for (int n = 1; n <= bills; ++n) {
            const QString guid = addBill(sign, QStringLiteral("B%1").arg(n), 2);
            if (n == doomed)
                doomedGuid = guid;
        }
        std::unique_ptr<TfrmBaseBill> bill(sign == 0 ? static_cast<TfrmBaseBill *>(new TfrmBill_CGYK)
                                                     : static_cast<TfrmBaseBill *>(new TfrmBill_XSCK));
        bill->show();
        // The editor opens on the last bill, Bn, so it steps back bills − doomed times; for
        // example, three bills with the second doomed take one step.
        for (int n = bills; n > doomed; --n)
            bill->btnPriorClick();
        QCOMPARE(bill->document().guid(), doomedGuid);
        // The first answer is No and nothing is deleted; the second, Yes, deletes.
        fx->ui().answers << false;
        bill->btnDelClick();
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt(), bills);
        fx->ui().answers << true;
        bill->btnDelClick();
        // Both presses of 删除 asked the same question.
        QCOMPARE(fx->ui().texts(), QStringList(2, QStringLiteral("删除|确定要删除吗?")));
        QCOMPARE(
            fx->scalar(
                  QStringLiteral("select count(*) from tb_in_out_main where guid=%1").arg(fx->db().quote(doomedGuid)))
                .toInt(),
            0);
        QCOMPARE(savedLines(*fx, doomedGuid), QStringList());
        // Only the doomed bill's two lines go: three bills leave 2 × 2 = 4 detail rows.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail")).toInt(), 2 * (bills - 1));
        QCOMPARE(logRows(bill->windowTitle(), QStringLiteral("删除")), 1); // the deletion, not the question
        QCOMPARE(bill->pnlHeader->edBillNo->text(), shownAfter);
        QCOMPARE(bill->lines().recordCount(), shownAfter.isEmpty() ? 0 : 2);
        QCOMPARE(bill->isEmpty(), shownAfter.isEmpty());
        QCOMPARE(toolBar(*bill), shownAfter.isEmpty() ? kEmpty : kBrowse);
        // Only the "none left" row goes on to test 刷新 on an empty editor.
        if (!shownAfter.isEmpty())
            return;
        addBill(sign, QStringLiteral("B9"));
        bill->btnRefreshClick();
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("B9"));
        QCOMPARE(toolBar(*bill), kBrowse);
    }

    void printHandsOverHeaderAndLines()
    {
        addBill(11, QStringLiteral("X1"), 2);
        auto bill = openBill<TfrmBill_XSCK>();
        Dataset *master = nullptr, *detail = nullptr;
        QString module;
        // The queued handler receives the print dialog, records what it was given, and rejects it
        // so nothing is printed.
        fx->ui().dialogs.enqueue([&](QDialog *d) {
            auto *print = qobject_cast<TfrmPrint *>(d);
            master = print->dataset();
            detail = print->datasetDetail();
            module = print->ModularName();
            return int(QDialog::Rejected);
        });
        bill->btnPrintClick();
        // Pointers are compared, so the dialog is given the editor's own header and lines
        // datasets.
        QCOMPARE(master, &bill->header());
        QCOMPARE(detail, &bill->lines());
        QCOMPARE(module, QStringLiteral("销售出库"));
        // The header is still Unmodified after printing.
        QCOMPARE(bill->header().displayText(0, QStringLiteral("status")), QStringLiteral("Unmodified"));
        // The delete buttons are left out of a generated template.
        QCOMPARE(bill->cxGrid1->printColumns().last().tag, 999);
    }

    void entryModeKeptByTheKindsThatKeepIt()
    {
        addBill(0, QStringLiteral("C1"));
        addBill(1, QStringLiteral("S1"));
        {
            auto purchase = openBill<TfrmBill_CGYK>();
            // A purchase receipt opens in barcode mode: the barcode field is on and the goods
            // number field is off.
            QVERIFY(purchase->pnlEntry->rbBarcode->isChecked());
            QVERIFY(purchase->pnlEntry->edBarcode->isEnabled() && !purchase->pnlEntry->edGoodsNo->isEnabled());
            purchase->pnlEntry->rbGoodsNo->click();
            QVERIFY(!purchase->pnlEntry->edBarcode->isEnabled() && purchase->pnlEntry->edGoodsNo->isEnabled());
            QVERIFY(purchase->pnlEntry->edGoodsName->isEnabled() && purchase->pnlEntry->edQuantity->isEnabled() &&
                    purchase->pnlEntry->btnOK->isEnabled());
            auto salesReturn = openBill<TfrmBill_XSYK>();
            // The sales return is switched to goods number mode too, to test whether that kind
            // keeps it.
            salesReturn->pnlEntry->rbGoodsNo->click();
        }
        auto purchase = openBill<TfrmBill_CGYK>();
        // The reopened purchase receipt remembers goods number mode.
        QVERIFY(purchase->pnlEntry->rbGoodsNo->isChecked());
        QVERIFY(purchase->pnlEntry->edGoodsNo->isEnabled());
        auto salesReturn = openBill<TfrmBill_XSYK>();
        // The sales return opens in barcode mode again; its earlier choice was not kept.
        QVERIFY(salesReturn->pnlEntry->rbBarcode->isChecked());
    }
};

// QTEST_MAIN creates the application object and runs each private slot, and each data row of the
// _data slots, in turn.
QTEST_MAIN(TestBillEditor)
#include "tst_billeditor.moc"
