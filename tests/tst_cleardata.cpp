// Clearing business data: the dialog, each group emptying exactly its rows,
// all or nothing when a statement fails, the stock balances kept by the
// server equal to a rebuild afterwards, and an administrator always left.
#include "StockHistory.h"
#include "TestFixture.h"
#include "admin/ClearData.h"
#include "admin/uClearData.h"
#include "data/DbError.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <thread>

namespace {

// Tables left out of the row-count comparison of eachGroupClearsExactlyItsRows; their contents are
// checked instead by verifyBalancesMatchRebuild, against what a rebuild from the remaining rows
// gives.
const QStringList kBalanceTables = {QStringLiteral("tb_stock_balance"), QStringLiteral("tb_stock_month")};

// A delete trigger of the test's own on a table, removed again at the end of the scope.
class DeleteTrigger
{
public:
    // Created through the administrative account as a before-delete trigger with the fixed name
    // tr_test_delete, so only one such object may live at a time: a second create would clash on
    // the name. The body is spliced in as it stands and runs once per deleted row, on whichever
    // session does the delete.
    DeleteTrigger(const QString &table, const QString &body)
    {
        TestFixture::adminExec(
            QStringLiteral("create trigger tr_test_delete before delete on %1 for each row %2").arg(table, body));
    }
    // Drops by name alone, so no table is needed; the drop is DDL and waits for any transaction
    // still holding the table, which is why code holding such an object ends its transaction
    // first.
    ~DeleteTrigger() { TestFixture::adminExec(QStringLiteral("drop trigger if exists tr_test_delete")); }
};

// Makes every delete from a table fail.
class RefusedDeletes : public DeleteTrigger
{
public:
    // SQLSTATE 45000 raises a user-defined error; since the trigger runs before the delete, the
    // row stays and the whole statement fails with this message text, which failureClearsNothing
    // then looks for in the dialog's warning.
    explicit RefusedDeletes(const QString &table)
        : DeleteTrigger(table, QStringLiteral("signal sqlstate '45000' set message_text = '测试：不许删除'"))
    {}
};

} // namespace

// fx is built once for the whole program, but init resets the database and loads the same stock
// history and extra rows before every test function, so each one starts from the same data.
class TestClearData : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // Every table with its row count, "tb_x n", as the administrative account
    // sees them (the client account may not read every table).
    QStringList tableCounts()
    {
        // One count query per table, run by the administrative account; the tables come sorted by
        // name, so two results compare line by line and a before/after pair differs only where a
        // count changed.
        QStringList out;
        for (const QString &table :
             TestFixture::adminRows(QStringLiteral("select table_name from information_schema.tables where "
                                                   "table_schema=database() and table_type='BASE TABLE' "
                                                   "order by table_name")))
            out << table + QLatin1Char(' ') +
                       TestFixture::adminRows(QStringLiteral("select count(*) from %1").arg(table)).value(0);
        return out;
    }
    // The rows of the two balance queries joined in a fixed order, so two snapshots compare equal
    // only when both queries return the same rows in the same order.
    QStringList balances() { return fx->rows(kBalanceRows) + fx->rows(kMonthRows); }
    // Snapshots the balances the server kept up to date while rows changed, rebuilds them from
    // scratch with sp_rebuild_balances through the administrative account (the client account may
    // not call it), then requires the rebuilt rows to equal the snapshot.
    void verifyBalancesMatchRebuild()
    {
        const QStringList kept = balances();
        TestFixture::adminExec(QStringLiteral("call sp_rebuild_balances()"));
        QCOMPARE(kept, balances());
    }
    // Runs the dialog's "确定" with these boxes ticked, answering the question Yes.
    void clear(TfrmClearData &dialog, const QStringList &boxes)
    {
        for (const QString &caption : boxes)
            dialog.checkBox(caption)->setChecked(true);
        // The Yes has to be queued before btnsaveClick, since the confirmation is asked during
        // that call and takes its answer from this queue.
        fx->ui().answers.enqueue(true);
        dialog.btnsaveClick();
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        // The reset comes first; the history and the rows below go in on top of it, in the same
        // order before every test function.
        fx->reset();
        for (const QString &sql : stockHistory())
            fx->exec(sql);
        // Employee "e1", one with a null number and one with an empty number sit beside the ones
        // the reset leaves; since only "admin" and "test" may remain, the clearing of employees
        // has to take rows whose number is null or empty as well.
        for (const char *sql : {
                 "insert into tb_depart (depart_no, depart_name) values ('02', '仓储部')",
                 "insert into tb_employee (emp_no, emp_name, depart_id) values ('e1', '张三', 2), (null, '无编号', 2), "
                 "('', '空编号', 2)",
                 "insert into tb_unit (unit_name) values ('个'), ('箱')",
                 "insert into tb_customer (class_id, customer_no, customer_name) values (1, 'C1', '客户甲')",
                 "insert into tb_store_position (position_no, position_name, store_id) values ('A1', '一号架', 1)",
                 "insert into tb_bill_no (sign, bill_date, bill_no) values (0, '2024-01-05', 'CGYK202401050001')",
                 "insert into tb_report (formtype, report_name) values ('仓库', '仓库清单')",
                 "insert into tb_user_log (a_time, module, action, user_name) values (now(), '仓库', '浏览', '管理员')",
                 // Rows outside the set of bills that one deletion clears (written so by hand) go too.
                 "update tb_in_out_main set bill_set = null where guid = 'H2'",
                 "update tb_in_out_detail set bill_set = null where guid = 'H4'",
             })
            fx->exec(QString::fromUtf8(sql));
        // Empties the record of the setup's messages, so each test's texts() and messages hold
        // only what the test itself caused.
        fx->ui().clear();
    }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    // Checks the boxes in the order of dialog.checkBoxes, all unticked at the start, then both
    // ways out before any clearing: No keeps everything, "取消" closes without asking.
    void dialogOffersNineGroupsInOrder()
    {
        TfrmClearData dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("系统初始化"));
        QCOMPARE(dialog.grpChoice->title(), QStringLiteral("选择要清除的数据"));
        QStringList captions;
        for (QCheckBox *box : std::as_const(dialog.checkBoxes)) {
            captions << box->text();
            QVERIFY(!box->isChecked());
        }
        QCOMPARE(captions, QStringList({"仓库", "部门", "职员", "计量单位", "往来单位", "货品", "期初库存",
                                        "出入库单据", "操作日志"}));
        dialog.show();
        QCOMPARE(dialog.btnsave->text(), QStringLiteral("确定"));
        QVERIFY(dialog.btnsave->isEnabled());
        QVERIFY(dialog.btncancel->isEnabled());
        QVERIFY(!dialog.btnSaveNew->isVisible());

        // No: nothing happens and the dialog stays.
        const QStringList before = tableCounts();
        // One box is enough for the No case: whatever is ticked, a No must leave every table's
        // count as it was and ask exactly this one question.
        dialog.checkBox(QStringLiteral("仓库"))->setChecked(true);
        fx->ui().answers.enqueue(false);
        dialog.btnsaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("清除数据|确定要执行清除数据吗？")));
        QVERIFY(dialog.isVisible());
        QCOMPARE(tableCounts(), before);

        // "取消" closes without a question.
        dialog.btncancelClick();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Still one message, the question of the No case: cancelling added none of its own.
        QCOMPARE(fx->ui().messages.size(), 1);
    }

    void eachGroupClearsExactlyItsRows_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("changed"); // "table rows left"
        QTest::newRow("nothing ticked") << QStringList() << QStringList();
        QTest::newRow("warehouses") << QStringList{"仓库"} << QStringList{"tb_store 0"};
        QTest::newRow("departments") << QStringList{"部门"} << QStringList{"tb_depart 0"};
        // Two employees remain, "admin" and "test", checked by number in
        // eachGroupClearsExactlyItsRows; the three init added all go.
        QTest::newRow("employees") << QStringList{"职员"} << QStringList{"tb_employee 2"};
        QTest::newRow("units") << QStringList{"计量单位"} << QStringList{"tb_unit 0"};
        QTest::newRow("partners") << QStringList{"往来单位"} << QStringList{"tb_customer 0"};
        QTest::newRow("goods") << QStringList{"货品"} << QStringList{"tb_goods 0"};
        QTest::newRow("opening stock") << QStringList{"期初库存"} << QStringList{"tb_store_begin 0"};
        // Clearing the bills empties these four tables together; the balance tables are left to
        // verifyBalancesMatchRebuild.
        QTest::newRow("bills") << QStringList{"出入库单据"}
                               << QStringList{"tb_bill_day 0", "tb_borrow_balance 0", "tb_in_out_detail 0",
                                              "tb_in_out_main 0"};
        QTest::newRow("log") << QStringList{"操作日志"} << QStringList{"tb_user_log 0"};
        QTest::newRow("opening stock and bills")
            << QStringList{"期初库存", "出入库单据"}
            << QStringList{"tb_bill_day 0", "tb_borrow_balance 0", "tb_in_out_detail 0", "tb_in_out_main 0",
                           "tb_store_begin 0"};
        QTest::newRow("everything") << QStringList{"仓库", "部门",     "职员",       "计量单位", "往来单位",
                                                   "货品", "期初库存", "出入库单据", "操作日志"}
                                    << QStringList{"tb_bill_day 0",      "tb_borrow_balance 0", "tb_customer 0",
                                                   "tb_depart 0",        "tb_employee 2",       "tb_goods 0",
                                                   "tb_in_out_detail 0", "tb_in_out_main 0",    "tb_store 0",
                                                   "tb_store_begin 0",   "tb_unit 0",           "tb_user_log 0"};
    }
    // Builds the expected list from the present counts: each table keeps its line unless changed
    // names it, in which case the line from changed replaces it. For the "units" row, "tb_unit 0"
    // replaces the present tb_unit line and every other line is copied. The balance tables are
    // skipped here and after the clearing alike.
    void eachGroupClearsExactlyItsRows()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, changed);
        QStringList expected;
        for (const QString &line : tableCounts()) {
            const QString table = line.section(QLatin1Char(' '), 0, 0);
            if (kBalanceTables.contains(table))
                continue;
            const auto replaced = std::find_if(changed.cbegin(), changed.cend(), [&](const QString &c) {
                return c.section(QLatin1Char(' '), 0, 0) == table;
            });
            expected << (replaced == changed.cend() ? line : *replaced);
        }
        // A listed count equal to the present one would let the row pass without the group
        // removing anything.
        for (const QString &c : changed) // every changed table had rows to clear
            QVERIFY2(!tableCounts().contains(c), qPrintable(c));

        TfrmClearData dialog;
        dialog.show();
        clear(dialog, boxes);
        QCOMPARE(fx->ui().texts(), QStringList({QStringLiteral("清除数据|确定要执行清除数据吗？"),
                                                QStringLiteral("清除数据|清除数据执行成功!")}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());

        QStringList after;
        for (const QString &line : tableCounts())
            if (!kBalanceTables.contains(line.section(QLatin1Char(' '), 0, 0)))
                after << line;
        QCOMPARE(after, expected);
        // The employees kept, ordered by id, must be exactly these two numbers; a third kept
        // employee or a lost one fails.
        if (boxes.contains(QStringLiteral("职员")))
            QCOMPARE(fx->rows(QStringLiteral("select emp_no from tb_employee order by id")),
                     QStringList({QStringLiteral("admin"), QStringLiteral("test")}));
        // The clearing may change the balance tables in any way, as long as they then equal a
        // rebuild from what is left.
        verifyBalancesMatchRebuild();
    }

    // Running a clearing needs the delete right of "清除数据" (the read right opens the dialog only).
    void clearingNeedsTheDeleteRight_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("rights"); // of role 2 on "清除数据"
        QTest::addColumn<bool>("cleared");
        // can_edit=1 beside can_del=0 shows that the edit right is not enough.
        QTest::newRow("read only") << "测试用户"
                                   << "can_read=1, can_edit=1, can_del=0" << false;
        QTest::newRow("read and delete") << "测试用户"
                                         << "can_read=1, can_del=1" << true;
        // An empty rights string skips the update below, so the administrator runs against the
        // rights rows as the reset left them.
        QTest::newRow("administrator, no rights rows") << "管理员" << QString() << true;
    }
    void clearingNeedsTheDeleteRight()
    {
        QFETCH(QString, user);
        QFETCH(QString, rights);
        QFETCH(bool, cleared);
        // The string is spliced in as the SET list for role 2's row of "清除数据".
        if (!rights.isEmpty())
            fx->exec(QStringLiteral("update tb_role_rights set %1 where role_id=2 and module='清除数据'").arg(rights));
        fx->loginAs(user);
        const QStringList before = tableCounts();
        TfrmClearData dialog;
        dialog.show();
        for (const QString &caption : {QStringLiteral("仓库"), QStringLiteral("出入库单据")})
            dialog.checkBox(caption)->setChecked(true);
        // A refused user gets the rights message instead of the question, so no answer is queued
        // for that case.
        if (cleared)
            fx->ui().answers.enqueue(true);
        dialog.btnsaveClick();
        QCOMPARE(fx->ui().texts(), cleared ? QStringList({QStringLiteral("清除数据|确定要执行清除数据吗？"),
                                                          QStringLiteral("清除数据|清除数据执行成功!")})
                                           : QStringList(QStringLiteral("权限验证失败|您没有操作此项目的权限！")));
        // Both ticked groups hold rows from init, so a clearing that ran must change the counts
        // and a refused one must leave them all.
        QCOMPARE(tableCounts() == before, !cleared);
        QCOMPARE(dialog.isVisible(), !cleared);
    }

    // Stock on hand after clearing the bills is the opening stock, whatever the balances held before.
    void stockAfterClearingBillsIsTheOpeningStock()
    {
        // First day of the earliest bill's month, e.g. an earliest bill of 2024-01-05 gives
        // '2024-01-01', and last_day then ends the range at '2024-01-31'.
        const QString month = fx->scalar(QStringLiteral("select date_format(min(create_date), '%Y-%m-01') "
                                                        "from tb_in_out_main"))
                                  .toString();
        fx->exec(QStringLiteral("call sp_store_hz('%1', last_day('%1'), 0, 0, 0)").arg(month)); // its card exists
        TfrmClearData dialog;
        clear(dialog, {QStringLiteral("出入库单据")});
        // The same summary after clearing: every goods and store must start from its undeleted
        // opening stock alone, with no movement in the month (in plus out is 0).
        fx->exec(QStringLiteral("call sp_store_hz('%1', last_day('%1'), 0, 0, 0)").arg(month));
        QCOMPARE(fx->rows(QStringLiteral("select goods_id, store_id, cast(start_quantity as double), "
                                         "cast(start_amount as double), in_quantity + out_quantity "
                                         "from temp_store_hz2 order by goods_id, store_id")),
                 fx->rows(QStringLiteral("select goods_id, store_id, cast(sum(quantity) as double), "
                                         "cast(sum(amount) as double), 0 from tb_store_begin where del=0 "
                                         "group by goods_id, store_id order by goods_id, store_id")));
        // sp_store_goods gives the stock on hand, which must now equal the undeleted opening stock
        // per goods and store; no monthly movement rows remain.
        fx->exec(QStringLiteral("call sp_store_goods(0,0,0)"));
        QCOMPARE(fx->rows(QStringLiteral("select goods_id, store_id, quantity, amount from temp_store_goods "
                                         "order by goods_id, store_id")),
                 fx->rows(QStringLiteral("select goods_id, store_id, sum(quantity), sum(amount) from tb_store_begin "
                                         "where del=0 group by goods_id, store_id order by goods_id, store_id")));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_stock_month")).toInt(), 0);

        // Bills saved afterwards count again, one by one.
        fx->exec(QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, guid) "
                                "values ('2025-03-01 10:00', 0, 1, 'NEW1')"));
        // A line of 4 at 40 on goods 1 in store 1 turns its balance from 50/500 into 54/540, and
        // deleting the line takes it back to 50/500: the balances follow each bill again once the
        // clearing is over.
        fx->exec(QStringLiteral(
            "insert into tb_in_out_detail (guid, goods_id, quantity, amount) values ('NEW1', 1, 4, 40)"));
        QCOMPARE(
            fx->rows(QStringLiteral("select quantity, amount from tb_stock_balance where goods_id=1 and store_id=1")),
            QStringList(QStringLiteral("54 540")));
        fx->exec(QStringLiteral("delete from tb_in_out_detail where guid='NEW1'"));
        QCOMPARE(
            fx->rows(QStringLiteral("select quantity, amount from tb_stock_balance where goods_id=1 and store_id=1")),
            QStringList(QStringLiteral("50 500")));
        verifyBalancesMatchRebuild();
    }

    // Clearing the bills calls no delete trigger for the rows of the set of
    // bills (only for a line written outside it). A bill saved by another
    // client meanwhile waits for the clearing, then is saved onto the
    // balances it rebuilt.
    void theSetGoesWithoutTriggersAndABillSavedMeanwhileIsKept()
    {
        // Lines outside the set come from init's update of H4 and from any others the history
        // holds; the second check makes sure the set has lines too, so both kinds of deletion are
        // exercised.
        const int outside =
            fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail where bill_set is null")).toInt();
        QVERIFY(outside > 0);
        QVERIFY(fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail")).toInt() > outside);
        // Removed at the end, after the clearing's transaction has let go of the table.
        DeleteTrigger counted(QStringLiteral("tb_in_out_detail"),
                              QStringLiteral("set @test_line_deletes = coalesce(@test_line_deletes, 0) + 1"));
        // Declared after the trigger, the guard runs before its destructor: a transaction left
        // open by a failed check is rolled back before the trigger is dropped.
        const auto endTransaction = qScopeGuard([this] {
            if (fx->db().inTransaction())
                fx->db().rollback();
        });
        // The explicit transaction keeps the clearing's locks until the commit below, so the other
        // client's insert has to wait for them.
        fx->db().beginTransaction();
        fx->exec(QStringLiteral("call sp_clear_bills()"));
        // @test_line_deletes is a variable of this session, where the clearing's deletes ran and
        // the trigger counted them; it is read before the commit.
        const int deleteTriggerCalls = fx->scalar(QStringLiteral("select @test_line_deletes")).toInt();
        QString otherError;
        // The other client runs on its own thread and connection with the same settings; its lock
        // wait is raised to 60 seconds so it outlasts the wait here. An exception leaving a
        // jthread's function ends the program, so the error is kept in otherError and compared
        // after join.
        std::jthread other([&] {
            try {
                DbConnection db(QStringLiteral("other client"));
                db.configure(fx->dm().settings());
                db.open();
                db.exec(QStringLiteral("set session innodb_lock_wait_timeout = 60"));
                db.exec(QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, guid) "
                                       "values ('2025-03-01 10:00', 0, 1, 'LATE')"));
                db.exec(QStringLiteral(
                    "insert into tb_in_out_detail (guid, goods_id, quantity, amount) values ('LATE', 1, 4, 40)"));
            } catch (const DbError &e) {
                otherError = e.message();
            }
        });
        // The other session is seen blocked before the commit, which proves its insert waited for
        // the clearing instead of running before it.
        QSqlQuery watcher(TestFixture::adminConnection(QStringLiteral("clearing watcher")));
        QVERIFY(TestFixture::waitForBlockedSession(watcher));
        fx->db().commit();
        other.join();
        // The trigger fired only for the lines outside the set; 54/540 is the opening 50/500 of
        // goods 1 in store 1 plus the late line's 4/40, so LATE was saved onto the rebuilt
        // balances and is the only header left.
        QCOMPARE(deleteTriggerCalls, outside);
        QCOMPARE(otherError, QString());
        QCOMPARE(fx->rows(QStringLiteral("select guid from tb_in_out_main")), QStringList(QStringLiteral("LATE")));
        QCOMPARE(
            fx->rows(QStringLiteral("select quantity, amount from tb_stock_balance where goods_id=1 and store_id=1")),
            QStringList(QStringLiteral("54 540")));
        verifyBalancesMatchRebuild();
    }

    // A statement that fails, before, inside or after the clearing of the bills, leaves every row where it was.
    void failureClearsNothing_data()
    {
        // The four rows place the refusal at different points of one full clearing; each must undo
        // everything.
        QTest::addColumn<QString>("refusingTable");
        QTest::newRow("partners, before the bills") << "tb_customer";
        QTest::newRow("bill lines outside the set, inside the clearing of bills") << "tb_in_out_detail";
        QTest::newRow("monthly movements, after the bills' rows inside their clearing") << "tb_stock_month";
        QTest::newRow("log, after the bills") << "tb_user_log";
    }
    // Runs a full clearing against a table whose deletes fail; the dialog and the trigger live in
    // the inner block, so the comparisons after it run with the trigger gone.
    void failureClearsNothing()
    {
        QFETCH(QString, refusingTable);
        const QStringList tablesBefore = tableCounts();
        const QStringList balancesBefore = balances();
        {
            RefusedDeletes refused(refusingTable);
            TfrmClearData dialog;
            dialog.show();
            clear(dialog,
                  {"仓库", "部门", "职员", "计量单位", "往来单位", "货品", "期初库存", "出入库单据", "操作日志"});
            // Two messages: the question, then the warning, which starts with the fixed notice and
            // carries the trigger's message from the server.
            QCOMPARE(fx->ui().messages.size(), 2);
            const auto error = fx->ui().messages.last();
            QCOMPARE(error.kind, ScriptedInteraction::Kind::Warning);
            QCOMPARE(error.caption, QStringLiteral("错误"));
            QVERIFY2(error.text.startsWith(QStringLiteral("清除数据没有完成，所有数据保持原样。\n")),
                     qPrintable(error.text));
            QVERIFY2(error.text.contains(QStringLiteral("测试：不许删除")), qPrintable(error.text));
            QVERIFY(dialog.isVisible());
            QVERIFY(!fx->db().inTransaction());
        }
        // Counts and balances equal the snapshots from before: the failure undid every earlier
        // delete of the clearing.
        QCOMPARE(tableCounts(), tablesBefore);
        QCOMPARE(balances(), balancesBefore);

        // The balance triggers work again: a bill deleted now leaves the balances right.
        QVERIFY(fx->scalar(QStringLiteral("select @ck_clearing_bills")).isNull());
        fx->exec(QStringLiteral("delete from tb_in_out_main where guid='H3'"));
        fx->exec(QStringLiteral("delete from tb_in_out_detail where guid='H5'"));
        QVERIFY(balances() != balancesBefore);
        verifyBalancesMatchRebuild();
    }

    // A clearing that keeps the server busy longer than the program's
    // connection waits for an answer still ends well: it runs on a connection
    // of its own that waits far longer, while the dialog stays responsive,
    // shows it busy and cannot be closed.
    void aLongClearingOutlastsTheProgramsWait()
    {
        // The clearing's own connection waits at least 12 hours (43200 seconds) for an answer and
        // uses the program's database.
        QVERIFY(ClearData::connectionSettings(fx->dm().settings()).readTimeout >= 12 * 3600);
        QCOMPARE(ClearData::connectionSettings(fx->dm().settings()).database, fx->dm().settings().database);

        // The program's connection waits one second here; a statement of three gets no answer.
        ConnectionSettings impatient = fx->dm().settings();
        // With one second, a statement sleeping three gets no answer in time and exec throws; the
        // connection is opened again before further use.
        impatient.readTimeout = 1;
        fx->db().configure(impatient);
        fx->db().open();
        QVERIFY_THROWS_EXCEPTION(DbError, fx->db().exec(QStringLiteral("do sleep(3)")));
        fx->db().open();

        // Only the row "箱" sleeps three seconds, so clearing the units takes at least three
        // seconds, past the one second the program's connection waits.
        DeleteTrigger slow(QStringLiteral("tb_unit"), QStringLiteral("do sleep(if(old.unit_name = '箱', 3, 0))"));
        TfrmClearData dialog;
        dialog.show();
        QStringList seenWhileRunning;
        // Fires half a second in, while the clearing runs, which it can only do if the dialog
        // keeps the event loop turning. It first tries to close the dialog, then records running,
        // visible, busy bar shown, and both buttons and the group disabled, expected as "1 1 1 0 0
        // 0".
        QTimer::singleShot(500, &dialog, [&] {
            dialog.reject();
            seenWhileRunning << QString::number(dialog.isRunning()) << QString::number(dialog.isVisible())
                             << QString::number(dialog.pbBusy->isVisible())
                             << QString::number(dialog.btnsave->isEnabled())
                             << QString::number(dialog.btncancel->isEnabled())
                             << QString::number(dialog.grpChoice->isEnabled());
        });
        clear(dialog, {QStringLiteral("计量单位")});
        QCOMPARE(fx->ui().texts(), QStringList({QStringLiteral("清除数据|确定要执行清除数据吗？"),
                                                QStringLiteral("清除数据|清除数据执行成功!")}));
        // The reject during the run had no effect: the dialog still ends Accepted, and the busy
        // bar is hidden again.
        QCOMPARE(seenWhileRunning, QStringList({"1", "1", "1", "0", "0", "0"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.pbBusy->isVisible());
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_unit")).toInt(), 0);
    }

    // Clearing the employees keeps "admin" and "test"; it is refused when no
    // administrator who can log in would be left with them.
    void employeesAreNotClearedWithoutAnAdministrator()
    {
        // Ties user 1 to employee "e1", which a clearing of employees removes, leaving no
        // administrator who can log in.
        fx->exec(QStringLiteral("update tb_user set emp_id=(select id from tb_employee where emp_no='e1') where id=1"));
        const QStringList before = tableCounts();
        TfrmClearData dialog;
        dialog.show();
        // The warehouses are ticked too: the refusal stops the whole clearing, so their rows must
        // stay as well.
        clear(dialog, {QStringLiteral("仓库"), QStringLiteral("职员")});
        QCOMPARE(fx->ui().messages.size(), 2);
        QCOMPARE(fx->ui().messages.last().caption, QStringLiteral("错误"));
        QVERIFY2(fx->ui().messages.last().text.contains(QStringLiteral("清除职员后将没有可以登录的管理员用户")),
                 qPrintable(fx->ui().messages.last().text));
        QCOMPARE(tableCounts(), before);
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(TestClearData)
#include "tst_cleardata.moc"
