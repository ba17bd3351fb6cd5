// Departments and employees: required fields in their order, search codes,
// the department of an employee by picker or typed number, the department
// carried over to the next employee, and the employee picker of one department.
#include "TestFixture.h"
#include "app/uMain.h"
#include "masterdata/uListDepart.h"
#include "masterdata/uListEmployee.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// Drives the department and employee screens through their button handlers. fx->ui() records each
// message as two texts joined by "|", and answers each dialog with the next function queued on
// dialogs.
class TestDepartEmployee : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // Values are quoted through db().quote. The returned id is the table's highest id right after
    // the insert.
    int addDepart(const QString &no, const QString &name, bool stopped = false, bool deleted = false)
    {
        fx->exec(QStringLiteral("insert into tb_depart (create_date, depart_no, depart_name, is_stop, del) "
                                "values (now(), %1, %2, %3, %4)")
                     .arg(fx->db().quote(no), fx->db().quote(name))
                     .arg(stopped ? 1 : 0)
                     .arg(deleted ? 1 : 0));
        return fx->scalar(QStringLiteral("select max(id) from tb_depart")).toInt();
    }
    // Built like addDepart. The department id is written as given, so a deleted department can
    // still be referenced.
    int addEmployee(const QString &name, int departId, bool stopped = false, bool deleted = false)
    {
        fx->exec(QStringLiteral("insert into tb_employee (create_date, emp_name, depart_id, is_stop, del) "
                                "values (now(), %1, %2, %3, %4)")
                     .arg(fx->db().quote(name))
                     .arg(departId)
                     .arg(stopped ? 1 : 0)
                     .arg(deleted ? 1 : 0));
        return fx->scalar(QStringLiteral("select max(id) from tb_employee")).toInt();
    }
    // Reads every row as text, for comparing a result against a list of names.
    static QStringList column(const Dataset &ds, const QString &field)
    {
        QStringList values;
        for (int r = 0; r < ds.recordCount(); ++r)
            values << ds.valueAt(r, field).toString();
        return values;
    }
    // Opens the cell's editor as a keystroke would and returns its text box.
    static QLineEdit *openEditor(QTableView *table, const QModelIndex &cell)
    {
        // Deferred deletes are flushed so that findChild below cannot return an editor closed
        // earlier but not yet deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // editors closed before
        table->setFocus();
        table->setCurrentIndex(cell);
        table->edit(cell);
        // Returns null when no editor opened; callers check with QVERIFY.
        return table->viewport()->findChild<QLineEdit *>();
    }
    // Plays the person in a department picker: chooses the department with this name.
    static std::function<int(QDialog *)> chooseDepart(const QString &name)
    {
        // Rejects when the dialog is not a department list or the name is not offered, so a test
        // expecting a choice sees none. Otherwise it selects the current row and returns the
        // picker's own result.
        return [name](QDialog *d) {
            auto *picker = qobject_cast<TfrmListDepart *>(d);
            if (!picker)
                return int(QDialog::Rejected);
            // show() comes before locate, as in every test here that reads FDQuery1.
            picker->show();
            if (!picker->FDQuery1.locate(QStringLiteral("depart_name"), name))
                return int(QDialog::Rejected);
            picker->btnSelectClick();
            return picker->result();
        };
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        // Employees are deleted before departments; employee rows refer to departments by
        // depart_id.
        fx->reset();
        // Each case builds its own departments and employees; the logged-in administrator stays logged in.
        fx->exec(QStringLiteral("delete from tb_employee"));
        fx->exec(QStringLiteral("delete from tb_depart"));
    }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    void departRequiredFields_data()
    {
        QTest::addColumn<QString>("departNo");
        QTest::addColumn<QString>("departName");
        QTest::addColumn<QString>("message");
        // The number is checked before the name, so a row missing both reports the number.
        QTest::newRow("nothing: the number first") << ""
                                                   << ""
                                                   << "保存|请输入部门编号!";
        QTest::newRow("name only") << ""
                                   << "生产部"
                                   << "保存|请输入部门编号!";
        QTest::newRow("number only") << "01"
                                     << ""
                                     << "保存|请输入部门名称!";
        QTest::newRow("both") << "01"
                              << "生产部"
                              << "提示|部门【生产部】保存成功!";
    }
    void departRequiredFields()
    {
        QFETCH(QString, departNo);
        QFETCH(QString, departName);
        QFETCH(QString, message);
        TfrmListDepart s;
        s.show();
        s.btnNewClick();
        s.FDQuery1.setValue(QStringLiteral("depart_no"), departNo);
        s.FDQuery1.setValue(QStringLiteral("depart_name"), departName);
        s.btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(message));
        const bool saved = message.startsWith(QStringLiteral("提示"));
        // A refused save keeps the row in Insert, so the user can correct it.
        QCOMPARE(s.FDQuery1.state(), saved ? Dataset::State::Browse : Dataset::State::Insert);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_depart")).toInt(), saved ? 1 : 0);
    }

    void departSearchCodeFollowsTheName()
    {
        TfrmListDepart s;
        s.show();
        s.btnNewClick();
        // A new department starts with is_stop false.
        QCOMPARE(s.FDQuery1.value(QStringLiteral("is_stop")).toBool(), false);
        s.FDQuery1.setValue(QStringLiteral("depart_no"), QStringLiteral("01"));
        s.FDQuery1.setValue(QStringLiteral("depart_name"), QStringLiteral("生产部"));
        s.FDQuery1.setValue(QStringLiteral("pym"), QStringLiteral("XXX")); // typed, then overwritten
        s.btnSaveClick();
        // The search code is rebuilt from the name on save, overwriting what was typed: 生产部 gives
        // SCB.
        QCOMPARE(fx->scalar(QStringLiteral("select pym from tb_depart")).toString(), QStringLiteral("SCB"));
        s.btnEditClick();
        s.FDQuery1.setValue(QStringLiteral("depart_name"), QStringLiteral("销售部"));
        s.btnSaveClick();
        // Renaming and saving again rebuilds the code: 销售部 gives XSB.
        QCOMPARE(fx->scalar(QStringLiteral("select pym from tb_depart")).toString(), QStringLiteral("XSB"));
    }

    void departListAndPicker()
    {
        addDepart(QStringLiteral("01"), QStringLiteral("在用部"));
        addDepart(QStringLiteral("02"), QStringLiteral("停用部"), true);
        addDepart(QStringLiteral("03"), QStringLiteral("删除部"), false, true);
        TfrmListDepart list;
        list.show();
        // The list hides the deleted department but keeps the stopped one.
        QCOMPARE(column(list.FDQuery1, QStringLiteral("depart_name")),
                 QStringList({QStringLiteral("在用部"), QStringLiteral("停用部")}));
        QStringList offered;
        // This handler answers the picker opened by pick below and records the names it offered.
        fx->ui().dialogs.enqueue([&offered](QDialog *d) {
            auto *picker = qobject_cast<TfrmListDepart *>(d);
            picker->show();
            offered = column(picker->FDQuery1, QStringLiteral("depart_name"));
            picker->btnSelectClick();
            return picker->result();
        });
        const auto choice =
            TfrmBaseList::pick<TfrmListDepart>(nullptr, {QStringLiteral("depart_no"), QStringLiteral("depart_name")});
        // The picker offers only departments in use. The stopped one shown in the list is left
        // out.
        QCOMPARE(offered, QStringList(QStringLiteral("在用部")));
        QVERIFY(choice);
        QCOMPARE(choice->id, fx->scalar(QStringLiteral("select id from tb_depart where depart_no='01'")).toInt());
        // The choice carries the id and the text of each field named in the pick call.
        QCOMPARE(choice->text(QStringLiteral("depart_no")), QStringLiteral("01"));
        QCOMPARE(choice->text(QStringLiteral("depart_name")), QStringLiteral("在用部"));
    }

    void employeeRequiredFields_data()
    {
        QTest::addColumn<bool>("withDepart");
        QTest::addColumn<QString>("empName");
        QTest::addColumn<QString>("message");
        // The department is checked before the name, so a row missing both reports the department.
        QTest::newRow("nothing: the department first") << false << ""
                                                       << "保存|请输入所属部门!";
        QTest::newRow("name only") << false << "张三"
                                   << "保存|请输入所属部门!";
        QTest::newRow("department only") << true << ""
                                         << "保存|请输入职员名称!";
        QTest::newRow("both") << true << "张三"
                              << "提示|职员【张三】保存成功!";
    }
    void employeeRequiredFields()
    {
        QFETCH(bool, withDepart);
        QFETCH(QString, empName);
        QFETCH(QString, message);
        const int depart = addDepart(QStringLiteral("01"), QStringLiteral("生产部"));
        TfrmListEmployee s;
        s.show();
        s.btnNewClick();
        if (withDepart)
            s.FDQuery1.setValue(QStringLiteral("depart_id"), depart);
        s.FDQuery1.setValue(QStringLiteral("emp_name"), empName);
        s.btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(message));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_employee where emp_name='张三'")).toInt(),
                 message.startsWith(QStringLiteral("提示")) ? 1 : 0);
    }

    void employeeSearchCodeAndJoinNeverWritten()
    {
        const int depart = addDepart(QStringLiteral("01"), QStringLiteral("生产部"));
        const int before = fx->scalar(QStringLiteral("select count(*) from tb_employee")).toInt();
        TfrmListEmployee s;
        s.show();
        s.btnNewClick();
        // The typed number 01 fills the row's department just as a picker choice would.
        s.departNoValidate(QStringLiteral("01"));
        s.FDQuery1.setValue(QStringLiteral("emp_name"), QStringLiteral("张三"));
        s.btnSaveClick();
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_employee")).toInt(), before + 1);
        QCOMPARE(fx->scalar(QStringLiteral("select pym from tb_employee where depart_id=%1").arg(depart)).toString(),
                 QStringLiteral("ZS"));
        s.btnEditClick();
        s.FDQuery1.setValue(QStringLiteral("emp_name"), QStringLiteral("李四"));
        s.btnSaveClick();
        QCOMPARE(fx->scalar(QStringLiteral("select pym from tb_employee where depart_id=%1").arg(depart)).toString(),
                 QStringLiteral("LS"));
        // The department's own row is untouched by saving an employee.
        QCOMPARE(fx->scalar(QStringLiteral("select depart_name from tb_depart where id=%1").arg(depart)).toString(),
                 QStringLiteral("生产部"));
    }

    void typedDepartmentNumber_data()
    {
        QTest::addColumn<QString>("typed");
        // Stopped and deleted departments are still accepted when their number is typed, unlike in
        // the picker. A number with a quote matches as a plain value.
        QTest::addColumn<QString>("departName"); // empty: not found
        QTest::newRow("in use") << "01"
                                << "生产部";
        QTest::newRow("stopped") << "02"
                                 << "停用部";
        QTest::newRow("deleted") << "03"
                                 << "删除部";
        QTest::newRow("quote in the number") << "O'1"
                                             << "引号部";
        QTest::newRow("unknown") << "99"
                                 << "";
        // Text shaped like a condition finds no department.
        QTest::newRow("injection") << "' or '1'='1"
                                   << "";
    }
    void typedDepartmentNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, departName);
        const int first = addDepart(QStringLiteral("01"), QStringLiteral("生产部"));
        addDepart(QStringLiteral("02"), QStringLiteral("停用部"), true);
        addDepart(QStringLiteral("03"), QStringLiteral("删除部"), false, true);
        addDepart(QStringLiteral("O'1"), QStringLiteral("引号部"));
        // The employee gives the screen a current row whose department can be replaced.
        addEmployee(QStringLiteral("张三"), first);
        TfrmListEmployee s;
        s.show();
        s.departNoValidate(typed);
        if (departName.isEmpty()) {
            // A number that matches nothing shows this error, recorded with kind Info. The row
            // keeps its first department.
            QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("错误|请输入正确部门编号!")));
            QCOMPARE(fx->ui().messages.first().kind, ScriptedInteraction::Kind::Info);
            QCOMPARE(s.FDQuery1.value(QStringLiteral("depart_id")).toInt(), first);
            QCOMPARE(s.FDQuery1.value(QStringLiteral("depart_name")).toString(), QStringLiteral("生产部"));
            return;
        }
        QVERIFY(fx->ui().texts().isEmpty());
        // A match puts the row in Edit with the typed number and the department's name.
        QCOMPARE(s.FDQuery1.state(), Dataset::State::Edit);
        QCOMPARE(s.FDQuery1.value(QStringLiteral("depart_no")).toString(), typed);
        QCOMPARE(s.FDQuery1.value(QStringLiteral("depart_name")).toString(), departName);
        s.btnSaveClick();
        // The saved employee joins to the chosen department, whether that department is in use,
        // stopped or deleted.
        QCOMPARE(
            fx->scalar(QStringLiteral("select b.depart_name from tb_employee a join tb_depart b on b.id=a.depart_id "
                                      "where a.emp_name='张三'"))
                .toString(),
            departName);
    }

    void typedNumberThroughTheGridCell()
    {
        const int first = addDepart(QStringLiteral("01"), QStringLiteral("生产部"));
        addDepart(QStringLiteral("02"), QStringLiteral("销售部"));
        addEmployee(QStringLiteral("张三"), first);
        TfrmListEmployee s;
        s.show();
        QTableView *table = s.cxGrid1->table();
        // columnOf gives the grid column that shows depart_no.
        const QModelIndex cell = table->model()->index(0, s.cxGrid1->columnOf(QStringLiteral("depart_no")));
        QLineEdit *edit = openEditor(table, cell);
        QVERIFY(edit);
        edit->setText(QStringLiteral("02"));
        // Return ends editing; the commit itself arrives through the event loop call below.
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits through a queued call
        QCOMPARE(s.FDQuery1.value(QStringLiteral("depart_name")).toString(), QStringLiteral("销售部"));
        // The cell shows the new number, and the row shows the matching name.
        QCOMPARE(cell.data().toString(), QStringLiteral("02"));

        // An unknown number is refused and the cell shows the department the row still has.
        edit = openEditor(table, cell);
        QVERIFY(edit);
        edit->setText(QStringLiteral("77"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("错误|请输入正确部门编号!")));
        // After the refusal, the cell shows 02 again, the department the row still has.
        QCOMPARE(cell.data().toString(), QStringLiteral("02"));
    }

    void cellButtonChoiceSurvivesClosingTheEditor()
    {
        const int first = addDepart(QStringLiteral("01"), QStringLiteral("生产部"));
        addDepart(QStringLiteral("02"), QStringLiteral("销售部"));
        addEmployee(QStringLiteral("张三"), first);
        TfrmListEmployee s;
        s.show();
        QTableView *table = s.cxGrid1->table();
        const QModelIndex cell = table->model()->index(0, s.cxGrid1->columnOf(QStringLiteral("depart_no")));
        QLineEdit *edit = openEditor(table, cell);
        // The cell editor comes with a button that opens the department picker.
        auto *button = table->viewport()->findChild<QToolButton *>();
        QVERIFY(button);
        fx->ui().dialogs.enqueue(chooseDepart(QStringLiteral("销售部")));
        button->click();
        // The picked department's number is written into the editor before it closes.
        QCOMPARE(edit->text(), QStringLiteral("02")); // the editor shows the choice
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        // Deleted editors are flushed so that the check below sees only live ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(table->viewport()->findChildren<QLineEdit *>().isEmpty()); // the editor closed
        QCOMPARE(s.FDQuery1.value(QStringLiteral("depart_name")).toString(), QStringLiteral("销售部"));
        // Committing the number chosen through the button shows no error.
        QVERIFY(fx->ui().texts().isEmpty());
    }

    void departmentButtonAndCarryOver()
    {
        addDepart(QStringLiteral("01"), QStringLiteral("生产部"));
        const int sales = addDepart(QStringLiteral("02"), QStringLiteral("销售部"));
        TfrmListEmployee s;
        s.show();
        s.btnNewClick();
        // With no department saved before, a new employee starts with depart_id 0.
        QCOMPARE(s.FDQuery1.value(QStringLiteral("depart_id")).toInt(), 0);
        fx->ui().dialogs.enqueue(chooseDepart(QStringLiteral("销售部")));
        s.btnDepartClick();
        QCOMPARE(s.FDQuery1.value(QStringLiteral("depart_id")).toInt(), sales);
        QCOMPARE(s.FDQuery1.value(QStringLiteral("depart_no")).toString(), QStringLiteral("02"));
        QCOMPARE(s.FDQuery1.value(QStringLiteral("depart_name")).toString(), QStringLiteral("销售部"));
        s.FDQuery1.setValue(QStringLiteral("emp_name"), QStringLiteral("张三"));
        s.btnSaveClick();
        // After a save, storeId holds the department of the saved employee.
        QCOMPARE(s.storeId, sales);

        s.btnNewClick();
        // The next new employee starts in that department, with its number and name already shown.
        QCOMPARE(s.FDQuery1.value(QStringLiteral("depart_id")).toInt(), sales);
        // The new row shows the department it starts in.
        const QModelIndex departName =
            s.cxGrid1->table()->model()->index(s.FDQuery1.recNo(), s.cxGrid1->columnOf(QStringLiteral("depart_name")));
        QCOMPARE(departName.data().toString(), QStringLiteral("销售部"));
        QCOMPARE(s.FDQuery1.value(QStringLiteral("depart_no")).toString(), QStringLiteral("02"));
        // A picker closed without a choice changes nothing.
        fx->ui().dialogs.enqueue([](QDialog *) { return int(QDialog::Rejected); });
        s.btnDepartClick();
        QCOMPARE(s.FDQuery1.value(QStringLiteral("depart_id")).toInt(), sales);
        s.FDQuery1.setValue(QStringLiteral("emp_name"), QStringLiteral("李四"));
        s.btnSaveClick();
        // Both employees are saved under 销售部.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_employee where depart_id=%1").arg(sales)).toInt(),
                 2);
    }

    void pickerOfOneDepartment_data()
    {
        QTest::addColumn<bool>("oneDepartment");
        QTest::addColumn<QStringList>("offered");
        // 停 (stopped) and 删 (deleted) are not offered in either case.
        QTest::newRow("one department") << true << QStringList({"甲", "乙"});
        QTest::newRow("every department") << false << QStringList({"甲", "乙", "丙"});
    }
    void pickerOfOneDepartment()
    {
        QFETCH(bool, oneDepartment);
        QFETCH(QStringList, offered);
        const int prod = addDepart(QStringLiteral("01"), QStringLiteral("生产部"));
        const int sales = addDepart(QStringLiteral("02"), QStringLiteral("销售部"));
        addEmployee(QStringLiteral("甲"), prod);
        addEmployee(QStringLiteral("乙"), prod);
        addEmployee(QStringLiteral("停"), prod, true);
        addEmployee(QStringLiteral("删"), prod, false, true);
        addEmployee(QStringLiteral("丙"), sales);
        QStringList seen;
        fx->ui().dialogs.enqueue([&seen](QDialog *d) {
            auto *picker = qobject_cast<TfrmListEmployee *>(d);
            picker->show();
            seen = column(picker->FDQuery1, QStringLiteral("emp_name"));
            picker->FDQuery1.locate(QStringLiteral("emp_name"), QStringLiteral("乙"));
            picker->btnSelectClick();
            return picker->result();
        });
        // The last argument runs on the picker before it is shown. setDepartId with 0 offers
        // employees of every department, as the data rows show.
        const auto choice = TfrmBaseList::pick<TfrmListEmployee>(
            nullptr, {QStringLiteral("emp_name")}, {},
            [&](TfrmListEmployee &picker) { picker.setDepartId(oneDepartment ? prod : 0); });
        QCOMPARE(seen, offered);
        QVERIFY(choice);
        QCOMPARE(choice->id, fx->scalar(QStringLiteral("select id from tb_employee where emp_name='乙'")).toInt());
        QCOMPARE(choice->text(QStringLiteral("emp_name")), QStringLiteral("乙"));
    }

    void employeeListShowsStoppedAndDeletedDepartments()
    {
        const int gone = addDepart(QStringLiteral("09"), QStringLiteral("撤销部"), false, true);
        addEmployee(QStringLiteral("甲"), gone);
        addEmployee(QStringLiteral("停用"), gone, true);
        addEmployee(QStringLiteral("删除"), gone, false, true);
        TfrmListEmployee s;
        s.show();
        // A stopped employee is listed but a deleted one is not, and the deleted department still
        // supplies its name through the join.
        QCOMPARE(column(s.FDQuery1, QStringLiteral("emp_name")),
                 QStringList({QStringLiteral("甲"), QStringLiteral("停用")}));
        QCOMPARE(s.FDQuery1.value(QStringLiteral("depart_name")).toString(), QStringLiteral("撤销部"));
    }

    void mainWindowOpensBothScreens()
    {
        TfrmMain w;
        // Each action opens a tab holding a list screen whose window title is the caption paired
        // with it.
        for (const auto &[action, caption] : {std::pair{"actDepart", "部门"}, std::pair{"actEmployee", "职员"}}) {
            w.runAction(QString::fromLatin1(action));
            QWidget *tab = w.actionTab(QString::fromLatin1(action));
            QVERIFY(tab);
            auto *screen = tab->findChild<TfrmBaseList *>();
            QVERIFY(screen);
            QCOMPARE(screen->windowTitle(), QString::fromUtf8(caption));
        }
        // Each tab holds its own screen type, not just some list screen.
        QVERIFY(w.actionTab(QStringLiteral("actDepart"))->findChild<TfrmListDepart *>());
        QVERIFY(w.actionTab(QStringLiteral("actEmployee"))->findChild<TfrmListEmployee *>());
    }
};

QTEST_MAIN(TestDepartEmployee)
#include "tst_departemployee.moc"
