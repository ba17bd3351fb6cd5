// Cell editors meeting message boxes, as a person meets them in the program:
// a typed number refused while the editor is open, "取消" on a row still being
// typed, "保存" clicked without leaving the cell, and leaving the program with
// unsaved rows. Message boxes here take the focus as real ones do.
#include "TestFixture.h"
#include "app/uMain.h"
#include "masterdata/uListEmployee.h"
#include "masterdata/uListStore.h"
#include "masterdata/uListStoreBegin.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

// Every test slot starts from the state set by init, since the fixture resets the database there.
// The window is made by the first openTab of a test and destroyed in cleanup, so no slot sees
// another slot's tabs or edits.
class TestGridEditing : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;
    // Empty until openTab first runs in a test, and reset in cleanup, so each test builds and
    // shows its own main window.
    std::unique_ptr<TfrmMain> w;

    // Opens the screen of an action in the main window, as a person does.
    template <class Screen>
    Screen *openTab(const QString &actionName)
    {
        // Only the first call in a test creates and shows the window; later calls open more tabs
        // in the same window, which the leaving test relies on to have two tabs.
        if (!w) {
            w = std::make_unique<TfrmMain>();
            w->show();
            // Keyboard and mouse events only reach an active window, so a window that never
            // becomes active yields nullptr and the caller's QVERIFY fails there.
            if (!QTest::qWaitForWindowActive(w.get()))
                return nullptr;
        }
        w->runAction(actionName);
        // Searches the children of that action's tab for the requested screen type; a tab holding
        // no such screen gives nullptr.
        return w->actionTab(actionName)->findChild<Screen *>();
    }
    // The text box of the open cell editor, or nullptr.
    static QLineEdit *cellEditor(TfrmBaseList *s)
    {
        QTableView *table = s->cxGrid1->table();
        // indexWidget returns the editor open on the current cell, or null when no editor is open
        // there.
        QWidget *editor = table->indexWidget(table->currentIndex());
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            return line;
        // A composite editor is not itself a line edit, so its first QLineEdit descendant is used
        // instead.
        return editor ? editor->findChild<QLineEdit *>() : nullptr;
    }
    // Double-clicks a cell of the current row and returns its editor's text box.
    static QLineEdit *openCell(TfrmBaseList *s, const QString &field)
    {
        QTableView *table = s->cxGrid1->table();
        // Keeps the current row and changes only the column, so the edited cell belongs to the row
        // chosen beforehand by btnNewClick, btnNew or locate.
        const QModelIndex cell = table->model()->index(table->currentIndex().row(), s->cxGrid1->columnOf(field));
        table->setFocus();
        table->setCurrentIndex(cell);
        const QPoint at = table->visualRect(cell).center();
        // The single click makes the cell current, as a person's first click does, before the
        // double-click opens its editor.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        return cellEditor(s);
    }
    static bool editorOpen(TfrmBaseList *s) { return cellEditor(s) != nullptr; }
    // Counts every row of the table, including rows flagged del or is_stop, by sending plain SQL
    // through the fixture.
    int count(const QString &table) { return fx->scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        // The reset comes before the inserts, so each test starts with exactly one warehouse, S1,
        // and one department, 71. The cancel tests depend on tb_store holding that single row.
        fx->reset();
        fx->exec(QStringLiteral("insert into tb_store (create_date, store_no, store_name, is_stop, del) values "
                                "(now(), 'S1', '一号库', 0, 0)"));
        fx->exec(QStringLiteral("insert into tb_depart (create_date, depart_no, depart_name, is_stop, del) values "
                                "(now(), '71', '生产部', 0, 0)"));
    }
    void cleanup()
    {
        // The dialog check runs before w.reset(), while the window and its screens still exist.
        fx->checkNoUnexpectedDialogs();
        w.reset();
    }

    void refusedTypedNumberLeavesTheRow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("newRow");
        // Each message is a title and a text joined by '|', the form in which fx->ui().texts()
        // reports a message box.
        QTest::addColumn<QString>("message");
        QTest::newRow("employee's department, new row") << "actEmployee"
                                                        << "depart_no"
                                                        << "99" << true << "错误|请输入正确部门编号!";
        // This row locates the existing employee instead of adding a new one, so the refusal is
        // also checked on a saved record.
        QTest::newRow("employee's department, saved row") << "actEmployee"
                                                          << "depart_no"
                                                          << "99" << false << "错误|请输入正确部门编号!";
        QTest::newRow("opening stock's warehouse") << "actStoreBegin"
                                                   << "store_no"
                                                   << "XX" << true << "错误|请输入正确仓库编号!";
        QTest::newRow("opening stock's goods") << "actStoreBegin"
                                               << "goods_no"
                                               << "NOPE" << true << "错误|请输入正确货物编号!";
    }
    void refusedTypedNumberLeavesTheRow()
    {
        QFETCH(QString, action);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, newRow);
        QFETCH(QString, message);
        // Inserted before the tab opens, so the screen's first load already contains 张三 for the
        // saved-row case to locate.
        fx->exec(QStringLiteral("insert into tb_employee (create_date, emp_name, depart_id, is_stop, del) "
                                "select now(), '张三', id, 0, 0 from tb_depart where depart_no='71'"));
        auto *s = openTab<TfrmBaseList>(action);
        QVERIFY(s);
        if (newRow)
            s->btnNewClick();
        else
            s->FDQuery1.locate(QStringLiteral("emp_name"), QStringLiteral("张三"));
        // Read before anything is typed, so the comparison below shows that the refused text never
        // reached the record.
        const QVariant before = s->FDQuery1.value(field);
        // From here on a message box takes the focus and so pulls it away from the open editor.
        // The test checks that the row survives this.
        fx->ui().messagesTakeFocus = true;
        QLineEdit *edit = openCell(s, field);
        QVERIFY(edit);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        // The editor closes after Return has been processed, not during keyClick itself, so the
        // check retries until it is gone.
        QTRY_VERIFY(!editorOpen(s));
        QCOMPARE(fx->ui().texts(), QStringList(message));
        QCOMPARE(s->FDQuery1.value(field), before);
        QVERIFY(s->FDQuery1.isEditing()); // the row is still there to be finished
    }

    void cancelDropsTheRowBeingTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("named") << "Ghost3";
        // With an empty name only the store number is typed, so the Tab step is skipped and cancel
        // meets a row with a single field filled.
        QTest::newRow("without a name") << "";
    }
    void cancelDropsTheRowBeingTyped()
    {
        QFETCH(QString, name);
        auto *s = openTab<TfrmListStore>(QStringLiteral("actStore"));
        QVERIFY(s);
        s->btnNew->trigger();
        QLineEdit *edit = openCell(s, QStringLiteral("store_no"));
        QVERIFY(edit);
        QTest::keyClicks(edit, QStringLiteral("T3"));
        if (!name.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_Tab); // on to the name, its editor opened
            // The next cell's editor opens later, after Tab is processed. The test waits until an
            // editor other than the first exists before typing into it.
            QTRY_VERIFY(cellEditor(s) && cellEditor(s) != edit);
            QTest::keyClicks(cellEditor(s), name);
        }
        fx->ui().messagesTakeFocus = true;
        // Queues a yes for the confirmation that cancel raises on a changed row.
        fx->ui().answers.enqueue(true);
        s->btnCancel->trigger();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("取消编辑|数据已经修改过，确定要取消吗？")));
        // Only S1 remains, both in the database and in the dataset, because the typed row was
        // never posted.
        QCOMPARE(count(QStringLiteral("tb_store")), 1);
        QCOMPARE(s->FDQuery1.recordCount(), 1);
        QCOMPARE(s->FDQuery1.state(), Dataset::State::Browse);
        // Refresh reads the table again, showing that the cancelled row was not written behind the
        // dataset's back.
        s->btnRefresh->trigger();
        QCOMPARE(s->FDQuery1.recordCount(), 1);
    }

    void cancelRestoresASavedRow()
    {
        auto *s = openTab<TfrmListStore>(QStringLiteral("actStore"));
        QVERIFY(s);
        // Whatever the editor's initial selection, the typed text changes the name, so cancel has
        // something to discard.
        QTest::keyClicks(openCell(s, QStringLiteral("store_name")), QStringLiteral("Renamed"));
        fx->ui().messagesTakeFocus = true;
        fx->ui().answers.enqueue(true);
        s->btnCancel->trigger();
        QVERIFY(!editorOpen(s));
        QCOMPARE(s->FDQuery1.value(QStringLiteral("store_name")).toString(), QStringLiteral("一号库"));
        // The database still holds the original name, so the edit was never posted before cancel.
        QCOMPARE(fx->scalar(QStringLiteral("select store_name from tb_store")).toString(), QStringLiteral("一号库"));
    }

    void saveTakesTheOpenCellFirst()
    {
        auto *s = openTab<TfrmListStore>(QStringLiteral("actStore"));
        QVERIFY(s);
        QLineEdit *edit = openCell(s, QStringLiteral("store_name"));
        QVERIFY(edit);
        // Selecting everything first makes the typed text replace the whole name, so the exact
        // comparison with Hello below holds.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Hello"));
        // Save is triggered while the editor is still open. The database can only hold Hello if
        // the editor's text is committed before the save.
        s->btnSave->trigger();
        QCOMPARE(fx->scalar(QStringLiteral("select store_name from tb_store")).toString(), QStringLiteral("Hello"));
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("提示|仓库【Hello】保存成功!")));
        QVERIFY(!editorOpen(s));
    }

    // The text editor grows to the right as a long text is typed, past its own
    // narrow cell; Enter must still write the text and close it.
    void enterClosesAnEditorGrownPastItsCell()
    {
        auto *s = openTab<TfrmListStore>(QStringLiteral("actStore"));
        QVERIFY(s);
        QTableView *table = s->cxGrid1->table();
        // A 40-pixel column is far narrower than the long name, so the editor can only pass the
        // width check below by growing past its cell.
        table->setColumnWidth(s->cxGrid1->columnOf(QStringLiteral("store_name")), 40);
        QLineEdit *edit = openCell(s, QStringLiteral("store_name"));
        QVERIFY(edit);
        edit->selectAll();
        const QString name = QStringLiteral("华东地区第一中心仓库华东地区第一中心仓库华东地区第一中心仓库");
        // Typed one character at a time, as a keyboard or an input method delivers them.
        for (const QChar ch : name + QStringLiteral("XYZ")) // the last three do not fit
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        // With the 40-pixel column this requires an editor wider than 80 pixels.
        QVERIFY2(edit->width() > 2 * table->columnWidth(s->cxGrid1->columnOf(QStringLiteral("store_name"))),
                 "the editor should have grown past its cell");
        QTest::keyClick(edit, Qt::Key_Return); // the editor commits and closes on the next pass of the loop
        QTRY_VERIFY(!editorOpen(s));
        // The stored value is the name without XYZ, because those three characters did not fit
        // into the editor.
        QCOMPARE(s->FDQuery1.value(QStringLiteral("store_name")).toString(), name);
        s->btnSave->trigger();
        QCOMPARE(fx->scalar(QStringLiteral("select store_name from tb_store")).toString(), name);
    }

    void saveStopsWhenTheOpenCellIsRefused()
    {
        fx->exec(QStringLiteral("insert into tb_employee (create_date, emp_name, depart_id, is_stop, del) "
                                "select now(), '张三', id, 0, 0 from tb_depart where depart_no='71'"));
        auto *s = openTab<TfrmListEmployee>(QStringLiteral("actEmployee"));
        QVERIFY(s);
        s->FDQuery1.locate(QStringLiteral("emp_name"), QStringLiteral("张三"));
        QLineEdit *edit = openCell(s, QStringLiteral("depart_no"));
        QVERIFY(edit);
        edit->selectAll();
        // Only department 71 exists, so 99 matches no department and committing it is refused.
        QTest::keyClicks(edit, QStringLiteral("99"));
        fx->ui().messagesTakeFocus = true;
        // Save is triggered with the refused text still in the open editor.
        s->btnSave->trigger();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("错误|请输入正确部门编号!")));
        // Nothing saved, nothing reported as saved; the typed text waits to be corrected.
        QVERIFY(s->FDQuery1.isEditing());
        QVERIFY(editorOpen(s));
        QCOMPARE(edit->text(), QStringLiteral("99"));
        // No 保存 entry is in the user log, so saving stopped at the refusal.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_user_log where action='保存'")).toInt(), 0);
    }

    void leavingTheProgramAsksForUnsavedRows_data()
    {
        QTest::addColumn<bool>("byExitAction");
        QTest::newRow("close box") << false;
        QTest::newRow("退出系统") << true;
    }
    void leavingTheProgramAsksForUnsavedRows()
    {
        QFETCH(bool, byExitAction);
        auto *stores = openTab<TfrmListStore>(QStringLiteral("actStore"));
        QVERIFY(stores);
        // Opening employees brings that tab to the front, leaving the store tab with the unsaved
        // row behind it.
        openTab<TfrmListEmployee>(QStringLiteral("actEmployee")); // a second tab, in front
        stores->btnNewClick();
        // The value is set on the dataset directly, without an editor, so the row is in insert
        // state with no cell open.
        stores->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("未存"));
        const QString asked = QStringLiteral("关闭确认|数据已修改，尚未保存，确定要退出吗？");
        // Queues the answers, leaves by the chosen route and returns the last message shown. With
        // the exit action the first answer accepts the general exit question, so the second answer
        // decides about the unsaved rows.
        const auto leave = [&](bool answer) {
            if (byExitAction) {
                fx->ui().answers << true << answer; // 确定要退出系统吗？ first
                w->runAction(QStringLiteral("actExit"));
            } else {
                fx->ui().answers << answer;
                w->close();
            }
            return fx->ui().texts().last();
        };
        // After a refusal the window stays open, the store tab holding the unsaved row is brought
        // to the front, and the row stays in insert state.
        QCOMPARE(leave(false), asked);
        QVERIFY(w->isVisible());
        QCOMPARE(w->cxPageControl1->currentWidget(), w->actionTab(QStringLiteral("actStore")));
        QCOMPARE(stores->FDQuery1.state(), Dataset::State::Insert);

        // After a yes the window is gone and the unsaved row was discarded, so tb_store still
        // counts only S1.
        QCOMPARE(leave(true), asked);
        QVERIFY(!w->isVisible());
        QCOMPARE(count(QStringLiteral("tb_store")), 1);
    }
};

// Creates the application object that the widgets need and runs every private slot, calling init
// and cleanup around each one.
QTEST_MAIN(TestGridEditing)
#include "tst_gridediting.moc"
