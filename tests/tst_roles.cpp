// Roles and their rights: the rights rows a role gets once, the rights dialog
// with its select-all boxes and pending changes, the administrator role that
// is never changed, the role picker, and rights taking effect at the next login.
#include "LoginScript.h"
#include "TestFixture.h"
#include "admin/uEditRoleRight.h"
#include "admin/uListRole.h"
#include "app/ScreenRegistry.h"
#include "app/uLogin.h"
#include "app/uMain.h"
#include "frames/GridView.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// Lists one role's modules with their five right flags in row-id order; the tests compare these
// rows as space-joined strings, so a role without any right in module "货品" appears as "货品 0 0 0 0
// 0".
const QString kRightsOfRole =
    QStringLiteral("select module, can_read, can_edit, can_del, can_print, can_export from tb_role_rights "
                   "where role_id=%1 order by id");

// Looks up one of the dialog's select-all boxes by caption and returns nullptr when no caption
// matches.
QCheckBox *boxOf(TfrmEditRoleRight &dialog, const QString &caption)
{
    for (QCheckBox *box : std::as_const(dialog.checkBoxes))
        if (box->text() == caption)
            return box;
    return nullptr;
}

// Ticks or clears one right of one module in the grid, as a click on its check box does.
bool setRightInGrid(TfrmEditRoleRight &dialog, const QString &module, const QString &right, bool on)
{
    // Grid rows are mapped through datasetRow before reading the module, so the search still works
    // when the grid shows rows in a different order than the dataset holds them; the result is
    // false when no module matches or setData refuses.
    QAbstractItemModel *model = dialog.cxGrid1->table()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (dialog.FDQuery1.valueAt(dialog.cxGrid1->datasetRow(row), QStringLiteral("module")).toString() == module)
            return model->setData(model->index(row, dialog.cxGrid1->columnOf(right)), on ? Qt::Checked : Qt::Unchecked,
                                  Qt::CheckStateRole);
    return false;
}

// Clicks the middle of a right's cell, where its check box is drawn.
void clickRightInGrid(TfrmEditRoleRight &dialog, const QString &module, const QString &right)
{
    // Goes through the real view, so this path tests the mouse handling that setRightInGrid
    // bypasses.
    QTableView *table = dialog.cxGrid1->table();
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        if (dialog.FDQuery1.valueAt(dialog.cxGrid1->datasetRow(row), QStringLiteral("module")).toString() != module)
            continue;
        const QModelIndex cell = table->model()->index(row, dialog.cxGrid1->columnOf(right));
        // Scrolling first keeps visualRect inside the viewport; for a cell outside it the click
        // point would not land on the check box.
        table->scrollTo(cell);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
        return;
    }
    // Reached only when the module has no row in the grid, which fails the calling test at once.
    QFAIL("no such module");
}

} // namespace

// Each test function and each data row starts on a reset database (init), and cleanup fails the
// test if a dialog appeared that no entry in ui().dialogs was queued to handle, so every dialog a
// test triggers must be scripted beforehand.
class TestRoles : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // Inserts the role with plain SQL rather than through the list screen, so the role starts
    // without rights rows (checked later as 0); its id is taken as max(id), which relies on the
    // new row being the latest.
    int addRole(const QString &no, const QString &name, bool stopped = false, bool deleted = false)
    {
        fx->exec(QStringLiteral("insert into tb_role (role_no, role_name, create_date, is_stop, del) "
                                "values (%1, %2, now(), %3, %4)")
                     .arg(fx->db().quote(no), fx->db().quote(name))
                     .arg(stopped ? 1 : 0)
                     .arg(deleted ? 1 : 0));
        return fx->scalar(QStringLiteral("select max(id) from tb_role")).toInt();
    }
    // Counts the rights rows of one role, whatever their flags.
    int rightsRows(int roleId)
    {
        return fx->scalar(QStringLiteral("select count(*) from tb_role_rights where role_id=%1").arg(roleId)).toInt();
    }
    // Counts modules at the moment of the call, so it changes once a test adds a module.
    int modules() { return fx->scalar(QStringLiteral("select count(*) from tb_module")).toInt(); }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase()
    {
        fx.reset();
        // Removes the login settings file once all tests have run.
        QFile::remove(TfrmLogin::settingsFile());
    }
    // Resets the database before every test function and every data row.
    void init() { fx->reset(); }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    void newRoleGetsOneRightsRowPerModuleOnce()
    {
        TfrmListRole s;
        s.show();
        s.btnNewClick();
        s.FDQuery1.setValue(QStringLiteral("role_no"), QStringLiteral("003"));
        s.FDQuery1.setValue(QStringLiteral("role_name"), QStringLiteral("仓管员"));
        s.btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("提示|用户角色【仓管员】保存成功!")));
        const int id = s.FDQuery1.value(QStringLiteral("id")).toInt();
        // Roles 1 and 2 exist before each test ("系统管理员" and "体验用户"), so a freshly saved role must
        // get a larger id.
        QVERIFY(id > 2);
        QCOMPARE(fx->scalar(QStringLiteral("select is_stop from tb_role where id=%1").arg(id)).toInt(), 0);

        // One row per module, in the modules' order, every right off.
        QStringList expected;
        for (const QString &module : fx->rows(QStringLiteral("select module_name from tb_module order by id")))
            expected << module + QStringLiteral(" 0 0 0 0 0");
        QCOMPARE(fx->rows(kRightsOfRole.arg(id)), expected);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_role_rights where role_id=%1 and is_stop=0 "
                                           "and create_date is not null")
                                .arg(id))
                     .toInt(),
                 modules());

        // Saving again, or after a module was added, makes no further rows.
        TestFixture::adminExec(QStringLiteral("insert into tb_module (module_name) values ('新模块')"));
        s.btnEditClick();
        s.FDQuery1.setValue(QStringLiteral("role_name"), QStringLiteral("仓库管理员"));
        s.btnSaveClick();
        // The module was added after the first save, so modules() is now one more than the rows;
        // with 10 modules before, the role still has 10 rows while modules() returns 11, showing
        // the second save added none.
        QCOMPARE(rightsRows(id), modules() - 1);
        QCOMPARE(fx->scalar(QStringLiteral("select role_name from tb_role where id=%1").arg(id)).toString(),
                 QStringLiteral("仓库管理员"));
    }

    // Texts typed into the grid reach the table and come back unchanged.
    void typedTextsAreSavedUnchanged_data()
    {
        QTest::addColumn<QString>("roleNo");
        QTest::addColumn<QString>("roleName");
        // Each row mixes quotes, backslashes, an SQL comment marker or the LIKE wildcards % and _,
        // and passes only if the text is stored and read back character for character.
        QTest::newRow("quotes") << "O'1"
                                << "O'Neil's \"组\"";
        QTest::newRow("backslashes") << "a\\b"
                                     << "C:\\角色\\";
        QTest::newRow("comment and percent") << "%_"
                                             << "x' -- 1=1";
    }
    void typedTextsAreSavedUnchanged()
    {
        QFETCH(QString, roleNo);
        QFETCH(QString, roleName);
        TfrmListRole s;
        s.show();
        s.btnNewClick();
        s.FDQuery1.setValue(QStringLiteral("role_no"), roleNo);
        s.FDQuery1.setValue(QStringLiteral("role_name"), roleName);
        s.btnSaveClick();
        const int id = s.FDQuery1.value(QStringLiteral("id")).toInt();
        QCOMPARE(fx->rows(QStringLiteral("select role_no, role_name from tb_role where id=%1").arg(id)),
                 QStringList(roleNo + QLatin1Char(' ') + roleName));
        // Reloads the list so the name is read from the database rather than from the values still
        // cached in the dataset.
        s.btnRefreshClick();
        QVERIFY(s.FDQuery1.locate(QStringLiteral("id"), id));
        QCOMPARE(s.FDQuery1.value(QStringLiteral("role_name")).toString(), roleName);
        QCOMPARE(rightsRows(id), modules());
    }

    // "what" names the action tried, and "message" is the expected notice in "title|text" form.
    void refusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("changing role 1") << "rename 1"
                                         << "保存|管理员不能被修改!";
        QTest::newRow("deleting role 1") << "delete 1"
                                         << "保存|管理员不能被修改!";
        QTest::newRow("rights of role 1") << "rights 1"
                                          << "分配权限|管理员已分配所有权限!";
        QTest::newRow("rights of a new role") << "rights new"
                                              << "分配权限|请先保存角色!";
        QTest::newRow("rights of a role being edited") << "rights edited"
                                                       << "分配权限|请先保存角色!";
        QTest::newRow("role without name") << "empty name"
                                           << "保存|请输入角色名称!";
    }
    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        // Snapshots of the roles and the rights row count prove afterwards that a refused action
        // wrote nothing.
        const QStringList rolesBefore = fx->rows(QStringLiteral("select * from tb_role order by id"));
        const int rightsBefore = fx->scalar(QStringLiteral("select count(*) from tb_role_rights")).toInt();
        TfrmListRole s;
        s.show();
        // Cases whose name ends in '1' work on role 1, the administrator; all others work on role
        // 2.
        QVERIFY(s.FDQuery1.locate(QStringLiteral("id"), what.endsWith(QLatin1Char('1')) ? 1 : 2));
        if (what == QLatin1String("rename 1")) {
            s.btnEditClick();
            s.FDQuery1.setValue(QStringLiteral("role_name"), QStringLiteral("新名称"));
            s.btnSaveClick();
        } else if (what == QLatin1String("delete 1")) {
            // Answers the delete confirmation with yes, so the refusal has to come from the
            // administrator check and not from the question being declined.
            fx->ui().answers.enqueue(true);
            s.btnDelClick();
        } else if (what == QLatin1String("rights 1")) {
            s.btnRightClick();
        } else if (what == QLatin1String("rights new")) {
            s.btnNewClick();
            s.FDQuery1.setValue(QStringLiteral("role_name"), QStringLiteral("新角色"));
            s.btnRightClick();
        } else if (what == QLatin1String("rights edited")) {
            s.btnEditClick();
            s.btnRightClick();
        } else {
            s.btnNewClick();
            s.FDQuery1.setValue(QStringLiteral("role_no"), QStringLiteral("009"));
            s.btnSaveClick();
        }
        // Only checks that the expected notice is among those shown, so any further notice does
        // not fail the row.
        QVERIFY(fx->ui().texts().contains(message));
        QCOMPARE(fx->rows(QStringLiteral("select * from tb_role order by id")), rolesBefore);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_role_rights")).toInt(), rightsBefore);
        // A refused change of role 1 is dropped; the other refusals keep the row for correcting.
        if (what.endsWith(QLatin1Char('1'))) {
            QCOMPARE(s.FDQuery1.state(), Dataset::State::Browse);
            QCOMPARE(s.FDQuery1.value(QStringLiteral("role_name")).toString(), QStringLiteral("系统管理员"));
            QCOMPARE(s.FDQuery1.value(QStringLiteral("del")).toBool(), false);
        } else {
            // These refusals leave the record being inserted or edited, and it is cancelled before
            // the screen is destroyed.
            QVERIFY(s.FDQuery1.isEditing());
            s.FDQuery1.cancel();
        }
    }

    void rightsDialogOfARoleWithoutRowsCreatesThem()
    {
        const int id = addRole(QStringLiteral("007"), QStringLiteral("直接建的"));
        QCOMPARE(rightsRows(id), 0);
        TfrmListRole s;
        s.show();
        QVERIFY(s.FDQuery1.locate(QStringLiteral("id"), id));
        int shownRows = -1;
        QString shownName;
        // Runs while the rights dialog is open: it records the row count and the role label,
        // closes the dialog through its cancel button and returns its result as the dialog's exec
        // result.
        fx->ui().dialogs.enqueue([&](QDialog *d) {
            auto *dialog = qobject_cast<TfrmEditRoleRight *>(d);
            shownRows = dialog->FDQuery1.recordCount();
            shownName = dialog->lblRoleName->text();
            dialog->btncancelClick();
            return dialog->result();
        });
        s.btnRightClick();
        QCOMPARE(shownRows, modules());
        QCOMPARE(shownName, QStringLiteral("直接建的"));
        // The rows created on opening remain after the dialog is cancelled, so a later opening
        // finds them.
        QCOMPARE(rightsRows(id), modules());
        QVERIFY(fx->ui().messages.isEmpty());
    }

    // Opening the rights asks for the right to change roles: with them a role could grant itself anything.
    void rightsNeedTheEditRightOfRoles()
    {
        // This user belongs to role 2, which lacks the edit right on roles.
        fx->loginAs(QStringLiteral("测试用户"));
        TfrmListRole s;
        s.show();
        QVERIFY(s.FDQuery1.locate(QStringLiteral("id"), 2));
        s.btnRightClick(); // no dialog is scripted: one would be recorded as unexpected
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("权限验证失败|您没有操作此项目的权限！")));
    }

    void selectAllBoxesStartFromTheRows_data()
    {
        QTest::addColumn<QString>("setup");
        // Captions are joined with commas in the order of dialog.checkBoxes; an empty string means
        // no box starts ticked.
        QTest::addColumn<QString>("ticked"); // captions of the boxes that start ticked
        QTest::newRow("no right anywhere") << ""
                                           << "";
        QTest::newRow("edit on every row") << "update tb_role_rights set can_edit=1 where role_id=%1"
                                           << "编辑";
        // A single row without the right leaves "编辑" unticked: a box starts ticked only when every
        // row of the role holds that right.
        QTest::newRow("edit on every row but one")
            << "update tb_role_rights set can_edit=1 where role_id=%1 and module<>'货品'"
            << "";
        QTest::newRow("export by the same rule") << "update tb_role_rights set can_export=1 where role_id=%1"
                                                 << "导出";
        QTest::newRow("every right on every row")
            << "update tb_role_rights set can_read=1, can_edit=1, can_del=1, can_print=1, can_export=1 "
               "where role_id=%1"
            << "浏览,编辑,删除,打印,导出";
    }
    void selectAllBoxesStartFromTheRows()
    {
        QFETCH(QString, setup);
        QFETCH(QString, ticked);
        const int id = addRole(QStringLiteral("003"), QStringLiteral("仓管员"));
        TfrmListRole s;
        s.show();
        QVERIFY(s.FDQuery1.locate(QStringLiteral("id"), id));
        // addRole created no rights rows, so they are made here before the setup update works on
        // them.
        s.createRoleRights();
        if (!setup.isEmpty())
            fx->exec(setup.arg(id));
        TfrmEditRoleRight dialog;
        dialog.openRole(id, QStringLiteral("仓管员"));
        QStringList shown;
        for (QCheckBox *box : std::as_const(dialog.checkBoxes))
            if (box->isChecked())
                shown << box->text();
        QCOMPARE(shown.join(QLatin1Char(',')), ticked);
        // A freshly opened dialog has nothing pending, so both save and cancel start disabled.
        QVERIFY(!dialog.btnsave->isEnabled());
        QVERIFY(!dialog.btncancel->isEnabled());
    }

    void tickingWritesNothingUntilSave()
    {
        const QStringList before = fx->rows(kRightsOfRole.arg(2));
        TfrmEditRoleRight dialog;
        dialog.openRole(2, QStringLiteral("体验用户"));
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("角色权限分配"));
        QVERIFY(!dialog.btnSaveNew->isVisible());
        QCheckBox *edit = boxOf(dialog, QStringLiteral("编辑"));
        QVERIFY(!edit->isChecked());
        // The select-all box sets can_edit on every row of the dataset, yet only in the cache: the
        // table stays as snapshotted until "保存".
        edit->click();
        for (int row = 0; row < dialog.FDQuery1.recordCount(); ++row)
            QVERIFY(dialog.FDQuery1.valueAt(row, QStringLiteral("can_edit")).toBool());
        QCOMPARE(fx->rows(kRightsOfRole.arg(2)), before);
        QVERIFY(dialog.btnsave->isEnabled());
        QVERIFY(dialog.btncancel->isEnabled());

        // One cell back, then "保存": every change reaches the table together.
        QVERIFY(setRightInGrid(dialog, QStringLiteral("货品"), QStringLiteral("can_edit"), false));
        clickRightInGrid(dialog, QStringLiteral("仓库"), QStringLiteral("can_del"));
        dialog.btnsaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("提示|角色权限分配【体验用户】保存成功!")));
        // Every row holds can_edit except "货品", which was cleared, so the count is one below the
        // number of modules.
        QCOMPARE(
            fx->scalar(QStringLiteral("select count(*) from tb_role_rights where role_id=2 and can_edit=1")).toInt(),
            modules() - 1);
        QCOMPARE(fx->rows(QStringLiteral("select module from tb_role_rights where role_id=2 and "
                                         "(can_edit=0 or can_del=1)")),
                 QStringList({QStringLiteral("仓库"), QStringLiteral("货品")}));
        // Saving leaves the dialog open with nothing pending, so save and cancel are disabled
        // again.
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.btnsave->isEnabled());
        QVERIFY(!dialog.btncancel->isEnabled());

        // Clearing the box takes the right off every row again, still only in the dialog.
        edit->click();
        // The table still holds the saved state, because the box only changes the cached rows.
        QCOMPARE(
            fx->scalar(QStringLiteral("select count(*) from tb_role_rights where role_id=2 and can_edit=1")).toInt(),
            modules() - 1);
        QVERIFY(dialog.btnsave->isEnabled());
    }

    void unsavedRightsAreNeverLostUnasked()
    {
        const QStringList before = fx->rows(kRightsOfRole.arg(2));
        {
            // The dialog lives only in this block, so the final comparison also covers destroying
            // it with nothing saved.
            TfrmEditRoleRight dialog;
            dialog.openRole(2, QStringLiteral("体验用户"));
            boxOf(dialog, QStringLiteral("删除"))->click();
            // The close box asks while changes are pending; No keeps them.
            fx->ui().answers.enqueue(false);
            // Closing with pending changes asks first; the queued answer false keeps the dialog
            // and its changes.
            dialog.reject();
            QVERIFY(dialog.FDQuery1.hasPendingUpdates());
            QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("退出|数据已修改尚未保存，确定要退出吗？")));
            // "取消" drops them without a question.
            fx->ui().messages.clear();
            dialog.btncancelClick();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QVERIFY(fx->ui().messages.isEmpty());
            QVERIFY(!dialog.FDQuery1.hasPendingUpdates());
        }
        QCOMPARE(fx->rows(kRightsOfRole.arg(2)), before);
    }

    void rolePickerOffersTheRolesNotStopped()
    {
        // Adds a stopped role and a role marked deleted, to see which of them the picker and the
        // list show.
        addRole(QStringLiteral("003"), QStringLiteral("停用的"), true);
        addRole(QStringLiteral("004"), QStringLiteral("删除的"), false, true);
        QStringList offered;
        // Runs while the picker is open: it collects the offered names, selects "体验用户" and
        // confirms, returning the picker's result.
        fx->ui().dialogs.enqueue([&offered](QDialog *d) {
            auto *picker = qobject_cast<TfrmListRole *>(d);
            picker->show();
            for (int row = 0; row < picker->FDQuery1.recordCount(); ++row)
                offered << picker->FDQuery1.valueAt(row, QStringLiteral("role_name")).toString();
            picker->FDQuery1.locate(QStringLiteral("role_name"), QStringLiteral("体验用户"));
            picker->btnSelectClick();
            return picker->result();
        });
        const auto role =
            TfrmBaseList::pick<TfrmListRole>(nullptr, {QStringLiteral("role_no"), QStringLiteral("role_name")});
        // The stopped role is left out, while the role marked deleted is still offered.
        QCOMPARE(offered,
                 QStringList({QStringLiteral("系统管理员"), QStringLiteral("体验用户"), QStringLiteral("删除的")}));
        QVERIFY(role);
        QCOMPARE(role->id, 2);
        QCOMPARE(role->text(QStringLiteral("role_no")), QStringLiteral("002"));

        // The list itself shows every role, deleted and stopped ones included.
        TfrmListRole list;
        list.show();
        // Four rows: the two roles every test starts with plus the two added above.
        QCOMPARE(list.FDQuery1.recordCount(), 4);
        QVERIFY(!list.btnexport->isVisible());
        QVERIFY(!list.btnAutoWidth->isVisible());
    }

    // The demo role may not open "公司信息"; granted in the rights dialog, it
    // may from the next login on, not before.
    void rightsApplyAtTheNextLogin()
    {
        // Makes actChangeUser run the real login dialog, so typeLogin can fill it in through the
        // queued dialog handler.
        fx->dm().setLoginRunner([] { return TfrmLogin::execute(nullptr); });
        TfrmMain w(standardScreens());
        fx->ui().dialogs.enqueue(typeLogin(QStringLiteral("测试用户"), QStringLiteral("123456")));
        w.runAction(QStringLiteral("actChangeUser"));
        QCOMPARE(fx->dm().user->role_id, 2);
        // Role 2 starts without the read right on "公司信息", so opening it is refused.
        w.runAction(QStringLiteral("actCompany"));
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("权限验证失败|您没有操作此项目的权限！")));

        {
            TfrmEditRoleRight dialog;
            dialog.openRole(2, QStringLiteral("体验用户"));
            QVERIFY(setRightInGrid(dialog, QStringLiteral("公司信息"), QStringLiteral("can_read"), true));
            dialog.btnsaveClick();
        }
        fx->ui().messages.clear();
        // Still refused after the grant was saved, as the rights the session checks stay as they
        // were at login.
        w.runAction(QStringLiteral("actCompany"));
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("权限验证失败|您没有操作此项目的权限！")));

        fx->ui().dialogs.enqueue(typeLogin(QStringLiteral("测试用户"), QStringLiteral("123456")));
        w.runAction(QStringLiteral("actChangeUser"));
        QString opened;
        // Records the title of the screen that opens and closes it at once with Rejected.
        fx->ui().dialogs.enqueue([&opened](QDialog *d) {
            opened = d->windowTitle();
            return int(QDialog::Rejected);
        });
        fx->ui().messages.clear();
        w.runAction(QStringLiteral("actCompany"));
        QCOMPARE(opened, QStringLiteral("公司信息"));
        // No refusal notice appears, so the new right took effect at this login.
        QVERIFY(fx->ui().messages.isEmpty());
    }
};

QTEST_MAIN(TestRoles)
#include "tst_roles.moc"
