// Users: required role and employee, roles and employees by picker or typed
// number, the password logging in as typed and never shown again, users
// leaving the login list, the last administrator who can log in kept, and the
// user picker.
#include "TestFixture.h"
#include "admin/uChangePassword.h"
#include "admin/uListRole.h"
#include "admin/uListUser.h"
#include "app/uLogin.h"
#include "frames/GridView.h"
#include "masterdata/uListEmployee.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

namespace {

// Builds a new login form each call and reads every entry of its user combo box in order, so the
// list reflects the database as it stands now and not a form built before the change under test.
QStringList loginList()
{
    TfrmLogin login;
    QStringList names;
    for (int i = 0; i < login.cbUserList->count(); ++i)
        names << login.cbUserList->itemText(i);
    return names;
}

// Asks a fresh login form to verify the pair and returns its verdict; the tests check stored
// passwords only this way, never by comparing hashes themselves.
bool logsIn(const QString &name, const QString &password)
{
    TfrmLogin login;
    return login.verifyLogin(name, password);
}

} // namespace

// Qt Test suite over the user list, the own-password dialog, the login form and the user picker.
// The fixture fx holds the database, which init resets before each test, and records messages,
// queued answers and queued dialog callbacks in place of real pop-ups. A test that expects a
// dialog therefore enqueues its handler before the click that opens it.
class TestUsers : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // The number and name are quoted by the connection, so quotes or backslashes in them reach the
    // table as typed. The id returned is max(id), which is the new row only because nothing else
    // inserts between the two statements.
    int addEmployee(const QString &no, const QString &name, bool stopped = false)
    {
        fx->exec(QStringLiteral("insert into tb_employee (create_date, emp_no, emp_name, depart_id, is_stop) "
                                "values (now(), %1, %2, 1, %3)")
                     .arg(fx->db().quote(no), fx->db().quote(name))
                     .arg(stopped ? 1 : 0));
        return fx->scalar(QStringLiteral("select max(id) from tb_employee")).toInt();
    }
    // Writes only the role and employee links, then sets the password through the stored procedure
    // with bound parameters, so the password text never appears in SQL. The id is taken as max(id)
    // before the password call, which needs it.
    int addUser(int roleId, int empId, const QString &password)
    {
        fx->exec(QStringLiteral("insert into tb_user (create_date, role_id, emp_id) values (now(), %1, %2)")
                     .arg(roleId)
                     .arg(empId));
        const int id = fx->scalar(QStringLiteral("select max(id) from tb_user")).toInt();
        fx->db().exec(QStringLiteral("call sp_set_user_password(?, ?)"), DbConnection::Kind::Write, {id, password});
        return id;
    }
    // A new row with a role and an employee, as typed numbers would fill it.
    void newUser(TfrmListUser &s, const QString &roleNo, const QString &empNo, const QString &password)
    {
        // Starts an insert on the dataset. An empty number skips its validation, which leaves that
        // field unset so the required-field checks can be reached.
        s.btnNewClick();
        if (!roleNo.isEmpty())
            QVERIFY(s.roleNoValidate(roleNo));
        if (!empNo.isEmpty())
            QVERIFY(s.empNoValidate(empNo));
        // Sets the password on the dataset field directly, as typing into the grid cell would.
        s.FDQuery1.setValue(QStringLiteral("password"), password);
    }

private slots:
    // One fixture for the whole run; each test gets a clean database from init rather than a new
    // fixture.
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase()
    {
        // The fixture goes first, then the login form's settings file, so a run leaves none of the
        // login state behind.
        fx.reset();
        QFile::remove(TfrmLogin::settingsFile());
    }
    void init()
    {
        // Reset first, then seed employee e1. Every test may rely on it, and the later checks also
        // rely on the reset data holding the administrator user with id 1, a user with id 2, and
        // the two users the login list shows first.
        fx->reset();
        addEmployee(QStringLiteral("e1"), QStringLiteral("张三"));
    }
    // Runs the fixture's dialog check after every test, so a test leaves no dialog that it did not
    // script.
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    // Each row gives the typed role number, the typed employee number and the only message
    // expected on saving. With neither field set, only the role message appears, so the role is
    // checked before the employee.
    void requiredFieldsInTheirOrder_data()
    {
        QTest::addColumn<QString>("roleNo");
        QTest::addColumn<QString>("empNo");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing: the role first") << ""
                                                 << ""
                                                 << "保存|请输入用户角色!";
        QTest::newRow("employee only") << ""
                                       << "e1"
                                       << "保存|请输入用户角色!";
        QTest::newRow("role only") << "002"
                                   << ""
                                   << "保存|请输入职员名称!";
        QTest::newRow("both") << "002"
                              << "e1"
                              << "提示|用户【张三】保存成功!";
    }
    // Saves a new user with a blank password. A refused save keeps the dataset in Insert state and
    // writes nothing. A successful one returns to Browse, writes role 2 for e1 with is_stop and
    // del at 0, and the blank password then logs in.
    void requiredFieldsInTheirOrder()
    {
        QFETCH(QString, roleNo);
        QFETCH(QString, empNo);
        QFETCH(QString, message);
        TfrmListUser s;
        s.show();
        newUser(s, roleNo, empNo, QString());
        s.btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(message));
        // Only the success prompt starts with that caption; every refusal starts with the save
        // caption.
        const bool saved = message.startsWith(QStringLiteral("提示"));
        QCOMPARE(s.FDQuery1.state(), saved ? Dataset::State::Browse : Dataset::State::Insert);
        // Only the stored links are written; an empty password is accepted.
        QCOMPARE(fx->rows(QStringLiteral("select role_id, emp_id, is_stop, del from tb_user "
                                         "where emp_id=(select id from tb_employee where emp_no='e1')")),
                 saved
                     ? QStringList(
                           QStringLiteral("2 %1 0 0")
                               .arg(fx->scalar(QStringLiteral("select id from tb_employee where emp_no='e1'")).toInt()))
                     : QStringList());
        // A refused save creates no user, so the empty password must fail too; this proves nothing
        // was half written.
        QCOMPARE(logsIn(QStringLiteral("张三"), QString()), saved);
    }

    // Rows for typing a number instead of picking. A stopped role is still accepted by number.
    // Numbers holding a quote or a backslash must match their stored text exactly. An unknown
    // number, or one shaped like an SQL condition, is refused.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // role_name or emp_name afterwards; empty: refused
        QTest::newRow("role") << "role"
                              << "002"
                              << "体验用户";
        QTest::newRow("stopped role is found") << "role"
                                               << "s1"
                                               << "停用角色";
        QTest::newRow("role number with a quote") << "role"
                                                  << "r'\\1"
                                                  << "引号角色";
        QTest::newRow("unknown role") << "role"
                                      << "999"
                                      << "";
        QTest::newRow("role number spliced") << "role"
                                             << "' or '1'='1"
                                             << "";
        QTest::newRow("employee") << "emp"
                                  << "e1"
                                  << "张三";
        QTest::newRow("employee number with a backslash") << "emp"
                                                          << "e\\2"
                                                          << "李四";
        QTest::newRow("unknown employee") << "emp"
                                          << "nobody"
                                          << "";
    }
    // Works on the existing user with id 2. A refused number leaves that row in Browse state with
    // its id unchanged. An accepted one shows the name that was looked up, and after saving, a
    // join through the stored id gives that same name.
    void typedNumbers()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // The doubled quote and four backslashes in this literal store the role number r'\1, which
        // is the typed text of the quote row once C++ escaping and the server's backslash escaping
        // are both applied.
        fx->exec(QStringLiteral("insert into tb_role (role_no, role_name, is_stop) values ('s1', '停用角色', 1), "
                                "('r''\\\\1', '引号角色', 0)"));
        // Quoted by addEmployee, so the stored number keeps its single backslash and equals the
        // typed text of the backslash row.
        addEmployee(QStringLiteral("e\\2"), QStringLiteral("李四"));
        TfrmListUser s;
        s.show();
        QVERIFY(s.FDQuery1.locate(QStringLiteral("id"), 2));
        const QString nameField =
            column == QLatin1String("role") ? QStringLiteral("role_name") : QStringLiteral("emp_name");
        const QString idField = column == QLatin1String("role") ? QStringLiteral("role_id") : QStringLiteral("emp_id");
        // Kept so a refused number can be shown to leave the stored link untouched.
        const QVariant idBefore = s.FDQuery1.value(idField);
        // Each validator returns whether the typed number matched a row; true means the row's id
        // and name fields were filled.
        const bool taken = column == QLatin1String("role") ? s.roleNoValidate(typed) : s.empNoValidate(typed);
        QCOMPARE(taken, !shown.isEmpty());
        if (shown.isEmpty()) {
            QCOMPARE(fx->ui().texts(),
                     QStringList(column == QLatin1String("role") ? QStringLiteral("错误|请输入正确角色编号!")
                                                                 : QStringLiteral("错误|请输入正确职员编号!")));
            // A refused number must not leave the row in editing, whereas an accepted one is later
            // saved by btnSaveClick.
            QCOMPARE(s.FDQuery1.state(), Dataset::State::Browse);
            QCOMPARE(s.FDQuery1.value(idField), idBefore);
            return;
        }
        // An accepted number raises no message at all, not even a prompt.
        QVERIFY(fx->ui().messages.isEmpty());
        QCOMPARE(s.FDQuery1.value(nameField).toString(), shown);
        s.btnSaveClick();
        const QString table =
            column == QLatin1String("role") ? QStringLiteral("tb_role") : QStringLiteral("tb_employee");
        // Reads the name back through the id that was saved, so the test checks the stored link
        // and not just the name on screen.
        QCOMPARE(fx->scalar(QStringLiteral("select b.%1 from tb_user a join %2 b on b.id=a.%3 where a.id=2")
                                .arg(nameField, table, idField))
                     .toString(),
                 shown);
    }

    // Pickers are answered by queued callbacks, which receive the opened dialog, record every name
    // it offers, select a row and return the dialog's result. The stopped employee and stopped
    // role inserted here must not be offered, although a stopped role is accepted when typed by
    // number.
    void rolesAndEmployeesByPicker()
    {
        const int stoppedEmp = addEmployee(QStringLiteral("e9"), QStringLiteral("停用职员"), true);
        fx->exec(QStringLiteral("insert into tb_role (role_no, role_name, is_stop) values ('s1', '停用角色', 1)"));
        TfrmListUser s;
        s.show();
        s.btnNewClick();
        QStringList offeredRoles, offeredEmployees;
        // Queued before btnRoleClick, because the callback runs when the click opens the picker.
        fx->ui().dialogs.enqueue([&offeredRoles](QDialog *d) {
            auto *picker = qobject_cast<TfrmListRole *>(d);
            picker->show();
            for (int row = 0; row < picker->FDQuery1.recordCount(); ++row)
                offeredRoles << picker->FDQuery1.valueAt(row, QStringLiteral("role_name")).toString();
            picker->FDQuery1.locate(QStringLiteral("role_no"), QStringLiteral("002"));
            picker->btnSelectClick();
            return picker->result();
        });
        s.btnRoleClick();
        fx->ui().dialogs.enqueue([&offeredEmployees](QDialog *d) {
            auto *picker = qobject_cast<TfrmListEmployee *>(d);
            picker->show();
            for (int row = 0; row < picker->FDQuery1.recordCount(); ++row)
                offeredEmployees << picker->FDQuery1.valueAt(row, QStringLiteral("emp_name")).toString();
            picker->FDQuery1.locate(QStringLiteral("emp_no"), QStringLiteral("e1"));
            picker->btnSelectClick();
            return picker->result();
        });
        s.btnEmpClick();
        // Only the two active roles appear, in this order; the stopped role s1 is left out.
        QCOMPARE(offeredRoles, QStringList({QStringLiteral("系统管理员"), QStringLiteral("体验用户")}));
        QVERIFY(offeredEmployees.contains(QStringLiteral("张三")));
        QVERIFY(!offeredEmployees.contains(QStringLiteral("停用职员")));
        QCOMPARE(s.FDQuery1.value(QStringLiteral("role_name")).toString(), QStringLiteral("体验用户"));
        QCOMPARE(s.FDQuery1.value(QStringLiteral("emp_no")).toString(), QStringLiteral("e1"));

        // A cancelled picker changes nothing.
        fx->ui().dialogs.enqueue([](QDialog *) { return int(QDialog::Rejected); });
        // A rejected picker leaves role_id at 2 from the earlier pick, and the save below still
        // writes that pick.
        s.btnRoleClick();
        QCOMPARE(s.FDQuery1.value(QStringLiteral("role_id")).toInt(), 2);
        s.btnSaveClick();
        // Exactly one user links role 2 to e1, so the picks were saved once.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_user where role_id=2 and emp_id=(select id from "
                                           "tb_employee where emp_no='e1')"))
                     .toInt(),
                 1);
        // Confirms the stopped employee was really inserted, so its absence from the picker means
        // something.
        QVERIFY(stoppedEmp > 0);
    }

    // A password logs in exactly as typed; the server keeps a salted hash of
    // it, the screen shows it as stars while it is typed and never again.
    void passwordsAreKeptAsTypedAndShownAsStars_data()
    {
        // Rows hold text that breaks naive SQL quoting, a trailing comment marker, non-ASCII text,
        // and fifty copies of one non-ASCII character. Fifty is the longest length accepted;
        // passwordChangesOnlyWhenTyped shows 51 refused.
        QTest::addColumn<QString>("password");
        QTest::newRow("quote") << "it's";
        QTest::newRow("backslashes") << "a\\b\\\\c";
        QTest::newRow("quote and comment") << "x'--1";
        QTest::newRow("chinese") << "密码123";
        QTest::newRow("fifty characters") << QString(50, QChar(0x5BC6));
    }
    // Shows the password only as stars while the row is new, then logs in with the exact text. It
    // also checks that neither the stored salt and hash nor any user column holds the password,
    // and that after a refresh nothing reveals it or its length.
    void passwordsAreKeptAsTypedAndShownAsStars()
    {
        QFETCH(QString, password);
        TfrmListUser s;
        s.show();
        newUser(s, QStringLiteral("002"), QStringLiteral("e1"), password);
        // Re-exports the grid on each call, so each check reads the grid as it is at that moment;
        // the column is found by its caption, not its position.
        const auto passwordCells = [&s] {
            const ExportTable shown = s.cxGrid1->exportTable();
            const int column = shown.captions.indexOf(QStringLiteral("密码"));
            QStringList cells;
            for (const QVariantList &row : shown.rows)
                cells << row.at(column).toString();
            return cells;
        };
        // One star per character: "it's" shows as four stars, and a fifty-character password as
        // fifty.
        QVERIFY(passwordCells().contains(QString(password.size(), QLatin1Char('*'))));
        QVERIFY(!passwordCells().contains(password));
        s.btnSaveClick();
        QVERIFY(logsIn(QStringLiteral("张三"), password));
        // For passwords with no letters to change, toUpper leaves them the same and the appended x
        // alone makes them differ.
        QVERIFY(!logsIn(QStringLiteral("张三"), password.toUpper() + QLatin1Char('x')));
        // Dropping the last character must fail too, so the whole text is compared and not a
        // prefix.
        QVERIFY(!logsIn(QStringLiteral("张三"), password.left(password.size() - 1)));

        const int user = fx->scalar(QStringLiteral("select max(id) from tb_user")).toInt();
        // Exactly one stored row for the user. Its salt is shown as hex, so the check also rules
        // out the password appearing as its UTF-8 hex.
        const QStringList kept = TestFixture::adminRows(
            QStringLiteral("select hex(salt), iterations, hash from tb_user_password where user_id=%1").arg(user));
        QCOMPARE(kept.size(), 1);
        QVERIFY2(!kept.first().contains(password) &&
                     !kept.first().contains(QString::fromLatin1(password.toUtf8().toHex())),
                 qPrintable(kept.first()));
        // No column of any user row holds the password text.
        QVERIFY(
            !TestFixture::adminRows(QStringLiteral("select * from tb_user")).join(QLatin1Char(' ')).contains(password));

        // After a reload, the password field is empty and no star string of the old length
        // remains, so even the length is not kept on screen.
        s.btnRefreshClick();
        QVERIFY(s.FDQuery1.locate(QStringLiteral("emp_name"), QStringLiteral("张三")));
        QCOMPARE(s.FDQuery1.value(QStringLiteral("password")).toString(), QString());
        QVERIFY(!passwordCells().contains(QString(password.size(), QLatin1Char('*'))));
        // Searching the grid for the quoted password finds no row, so no hidden cell holds it
        // either.
        s.cxGrid1->setFindText(QStringLiteral("\"") + password + QStringLiteral("\""));
        QCOMPARE(s.cxGrid1->shownRowCount(), 0);
    }

    // An existing user keeps his password unless a new one is typed; one too long is refused.
    void passwordChangesOnlyWhenTyped()
    {
        const int zhang = fx->scalar(QStringLiteral("select id from tb_employee where emp_no='e1'")).toInt();
        // Starts with role 2 and a known password, so a later login shows whether that password
        // survived.
        const int user = addUser(2, zhang, QStringLiteral("old pw"));
        TfrmListUser s;
        s.show();
        QVERIFY(s.FDQuery1.locate(QStringLiteral("id"), user));
        s.btnEditClick();
        // Changes only the role. With no password typed, the save must leave the old password
        // working.
        QVERIFY(s.roleNoValidate(QStringLiteral("001")));
        s.btnSaveClick();
        QVERIFY(logsIn(QStringLiteral("张三"), QStringLiteral("old pw")));
        // The fixture's data module reports role 1 after the role change is saved.
        QCOMPARE(fx->dm().user->role_id, 1);

        // Cleared so the next comparison sees only the length warning.
        fx->ui().clear();
        s.btnEditClick();
        // 51 characters, one over the limit: the save is refused and the row stays in editing, so
        // a shorter password can be typed without starting over.
        s.FDQuery1.setValue(QStringLiteral("password"), QString(51, QLatin1Char('p')));
        s.btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|密码不能超过50个字符!")));
        QVERIFY(s.FDQuery1.isEditing());
        s.FDQuery1.setValue(QStringLiteral("password"), QStringLiteral("new pw"));
        s.btnSaveClick();
        // After a valid save, editing ends; the old password stops working and the new one logs
        // in.
        QVERIFY(!s.FDQuery1.isEditing());
        QVERIFY(!logsIn(QStringLiteral("张三"), QStringLiteral("old pw")));
        QVERIFY(logsIn(QStringLiteral("张三"), QStringLiteral("new pw")));
        // Leaves no recorded messages behind for the cleanup check.
        fx->ui().clear();
    }

    // "修改密码": the logged-in user's own password, the old one checked by the server.
    void changeOwnPassword_data()
    {
        // The old password is trimmed as at a login, but a new one with a space at either end is
        // refused. The administrator's password 888888 is refused as the old one, so only the
        // logged-in user's own password counts.
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("confirmed");
        QTest::addColumn<QString>("message");
        QTest::newRow("changed") << "123456"
                                 << "新的 pw'1"
                                 << "新的 pw'1"
                                 << "修改密码|密码修改成功!";
        QTest::newRow("old password trimmed as at a login") << " 123456 "
                                                            << "abc"
                                                            << "abc"
                                                            << "修改密码|密码修改成功!";
        QTest::newRow("wrong old password") << "654321"
                                            << "abc"
                                            << "abc"
                                            << "修改密码|原密码不正确!";
        QTest::newRow("another user's password") << "888888"
                                                 << "abc"
                                                 << "abc"
                                                 << "修改密码|原密码不正确!";
        QTest::newRow("no new password") << "123456"
                                         << ""
                                         << ""
                                         << "修改密码|请输入新密码!";
        QTest::newRow("typed twice differently") << "123456"
                                                 << "abc"
                                                 << "abd"
                                                 << "修改密码|两次输入的新密码不一致!";
        QTest::newRow("blank at the end") << "123456"
                                          << "abc "
                                          << "abc "
                                          << "修改密码|新密码的开头和结尾不能是空格!";
    }
    // Logged in as the test user, whose password is 123456. On success the dialog is accepted and
    // hidden, 123456 stops working and the new text logs in. On any refusal the dialog stays open
    // and 123456 still works. The administrator's 888888 works in every row, so no other user is
    // touched.
    void changeOwnPassword()
    {
        QFETCH(QString, old);
        QFETCH(QString, typed);
        QFETCH(QString, confirmed);
        QFETCH(QString, message);
        fx->loginAs(QStringLiteral("测试用户"));
        TfrmChangePassword dialog;
        dialog.show();
        dialog.edOldPassword->setText(old);
        dialog.edNewPassword->setText(typed);
        dialog.edConfirm->setText(confirmed);
        dialog.btnsaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(message));
        // Only the success message ends this way; each refusal names its cause instead.
        const bool changed = message.endsWith(QStringLiteral("成功!"));
        QCOMPARE(dialog.result() == QDialog::Accepted, changed);
        QCOMPARE(dialog.isVisible(), !changed);
        QCOMPARE(logsIn(QStringLiteral("测试用户"), QStringLiteral("123456")), !changed);
        if (changed)
            QVERIFY(logsIn(QStringLiteral("测试用户"), typed));
        QVERIFY(logsIn(QStringLiteral("管理员"), QStringLiteral("888888")));
        fx->ui().clear();
    }

    void stoppedAndDeletedUsersLeaveTheLoginList()
    {
        const int emp = addEmployee(QStringLiteral("e2"), QStringLiteral("李四"));
        addUser(2, fx->scalar(QStringLiteral("select id from tb_employee where emp_no='e1'")).toInt(),
                QStringLiteral("pw1"));
        addUser(2, emp, QStringLiteral("pw2"));
        // Both new users join the login list after the two from the reset data, in this order.
        QCOMPARE(loginList(), QStringList({QStringLiteral("管理员"), QStringLiteral("测试用户"), QStringLiteral("张三"),
                                           QStringLiteral("李四")}));
        TfrmListUser s;
        s.show();
        QVERIFY(s.FDQuery1.locate(QStringLiteral("emp_name"), QStringLiteral("张三")));
        s.btnEditClick();
        // Stops the e1 user through the is_stop field and saves it as an ordinary edit.
        s.FDQuery1.setValue(QStringLiteral("is_stop"), true);
        s.btnSaveClick();
        QVERIFY(s.FDQuery1.locate(QStringLiteral("emp_name"), QStringLiteral("李四")));
        // A queued yes answers the delete confirmation that btnDelClick asks.
        fx->ui().answers.enqueue(true);
        s.btnDelClick();

        // Deleting is a flag: the row stays in the table with del set to 1.
        QCOMPARE(fx->scalar(QStringLiteral("select del from tb_user where emp_id=%1").arg(emp)).toInt(), 1);
        QStringList listed;
        for (int row = 0; row < s.FDQuery1.recordCount(); ++row)
            listed << s.FDQuery1.valueAt(row, QStringLiteral("emp_name")).toString();
        // The stopped user stays in the list screen and the deleted one does not, while the login
        // list drops both.
        QCOMPARE(listed, QStringList({QStringLiteral("管理员"), QStringLiteral("测试用户"), QStringLiteral("张三")}));
        QCOMPARE(loginList(), QStringList({QStringLiteral("管理员"), QStringLiteral("测试用户")}));
        // Neither the deleted nor the stopped user can log in, typed by name or not.
        QVERIFY(!logsIn(QStringLiteral("李四"), QStringLiteral("pw2")));
        QVERIFY(!logsIn(QStringLiteral("张三"), QStringLiteral("pw1")));
    }

    // Nobody may take away the last administrator who can log in, by any change.
    void theLastAdministratorStays_data()
    {
        // User 1 holds role 1 and is the only administrator unless "other" adds a second role-1
        // user on e1, stopped or deleted as named. Only a live second administrator lets a stop or
        // delete through; changing the last administrator's password is never blocked.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("other");   // a second user of role 1: "none", "live", "stopped", "deleted"
        QTest::addColumn<QString>("message"); // empty: allowed
        QTest::newRow("stop") << "stop"
                              << "none"
                              << "保存|不能停用最后一个可以登录的管理员用户!";
        QTest::newRow("delete") << "delete"
                                << "none"
                                << "删除|不能删除最后一个可以登录的管理员用户!";
        QTest::newRow("other role") << "role"
                                    << "none"
                                    << "保存|最后一个可以登录的管理员用户不能改为其他角色或没有名称的职员!";
        QTest::newRow("stop with another administrator") << "stop"
                                                         << "live"
                                                         << "";
        QTest::newRow("delete with another administrator") << "delete"
                                                           << "live"
                                                           << "";
        QTest::newRow("a stopped administrator does not count") << "stop"
                                                                << "stopped"
                                                                << "保存|不能停用最后一个可以登录的管理员用户!";
        QTest::newRow("a deleted administrator does not count") << "delete"
                                                                << "deleted"
                                                                << "删除|不能删除最后一个可以登录的管理员用户!";
        QTest::newRow("password of the last one") << "password"
                                                  << "none"
                                                  << "";
    }
    void theLastAdministratorStays()
    {
        QFETCH(QString, change);
        QFETCH(QString, other);
        QFETCH(QString, message);
        const int zhang = fx->scalar(QStringLiteral("select id from tb_employee where emp_no='e1'")).toInt();
        if (other != QLatin1String("none")) {
            // The second administrator shares employee e1; only its role and its stop and delete
            // flags matter here.
            const int second = addUser(1, zhang, QStringLiteral("pw1"));
            fx->exec(QStringLiteral("update tb_user set is_stop=%1, del=%2 where id=%3")
                         .arg(other == QLatin1String("stopped") ? 1 : 0)
                         .arg(other == QLatin1String("deleted") ? 1 : 0)
                         .arg(second));
        }
        // A snapshot of user 1, so the test can tell a refused change from one that was written.
        const QStringList before = fx->rows(QStringLiteral("select * from tb_user where id=1"));
        TfrmListUser s;
        s.show();
        QVERIFY(s.FDQuery1.locate(QStringLiteral("id"), 1));
        if (change == QLatin1String("delete")) {
            fx->ui().answers.enqueue(true);
            s.btnDelClick();
        } else {
            s.btnEditClick();
            if (change == QLatin1String("stop"))
                s.FDQuery1.setValue(QStringLiteral("is_stop"), true);
            else if (change == QLatin1String("role"))
                QVERIFY(s.roleNoValidate(QStringLiteral("002")));
            else
                s.FDQuery1.setValue(QStringLiteral("password"), QStringLiteral("new pw"));
            s.btnSaveClick();
        }
        QStringList warnings;
        // Only warnings are gathered, so the delete confirmation answered above does not count as
        // a refusal.
        for (const auto &m : fx->ui().ofKind(ScriptedInteraction::Kind::Warning))
            warnings << m.caption + QLatin1Char('|') + m.text;
        QCOMPARE(warnings, message.isEmpty() ? QStringList() : QStringList(message));
        if (change == QLatin1String("password"))
            QVERIFY(logsIn(QStringLiteral("管理员"), QStringLiteral("new pw")));
        else
            QCOMPARE(fx->rows(QStringLiteral("select * from tb_user where id=1")) == before, !message.isEmpty());
        if (!message.isEmpty() && change != QLatin1String("delete")) {
            QVERIFY(s.FDQuery1.isEditing()); // left for the person to undo
            // Cancelled here so the refused edit does not remain in editing for the rest of the
            // test.
            s.FDQuery1.cancel();
        }
        if (change == QLatin1String("delete") && !message.isEmpty())
            QCOMPARE(s.FDQuery1.value(QStringLiteral("del")).toBool(), false);
    }

    // A user whose employee is gone cannot log in, and may be deleted although it names no employee.
    void userWithoutEmployeeCanBeDeleted()
    {
        // The user's employee row is removed outright, so the list shows a user that names no
        // employee.
        const int zhang = fx->scalar(QStringLiteral("select id from tb_employee where emp_no='e1'")).toInt();
        const int user = addUser(2, zhang, QStringLiteral("pw1"));
        fx->exec(QStringLiteral("delete from tb_employee where id=%1").arg(zhang));
        TfrmListUser s;
        s.show();
        QVERIFY(s.FDQuery1.locate(QStringLiteral("id"), user));
        fx->ui().answers.enqueue(true);
        s.btnDelClick();
        // Only the confirmation appears; no warning blocks deleting a user with no employee when
        // it is not the last administrator.
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("删除|确定要删除吗？")));
        QCOMPARE(fx->scalar(QStringLiteral("select del from tb_user where id=%1").arg(user)).toInt(), 1);
    }

    // pick opens the user list as a modal dialog at the requested size with a read-only grid, and
    // returns the chosen record's id with the fields asked for. A stopped user can still be picked
    // here, unlike at login.
    void userPickerOfTheReports()
    {
        const int zhang = fx->scalar(QStringLiteral("select id from tb_employee where emp_no='e1'")).toInt();
        const int stopped = addUser(2, zhang, QStringLiteral("pw1"));
        // Stopped directly in the table, so the picker is tested on a user the login list would
        // leave out.
        fx->exec(QStringLiteral("update tb_user set is_stop=1 where id=%1").arg(stopped));
        QSize size;
        bool readOnly = false;
        fx->ui().dialogs.enqueue([&](QDialog *d) {
            auto *picker = qobject_cast<TfrmListUser *>(d);
            picker->show();
            size = picker->size();
            readOnly = !picker->cxGrid1->isEditable();
            picker->FDQuery1.locate(QStringLiteral("id"), stopped);
            picker->btnSelectClick();
            return picker->result();
        });
        // The queued callback above runs inside this call, when pick opens the dialog.
        const auto user = TfrmBaseList::pick<TfrmListUser>(nullptr, {QStringLiteral("emp_name")}, QSize(1200, 800));
        QVERIFY(user);
        QCOMPARE(user->id, stopped);
        QCOMPARE(user->text(QStringLiteral("emp_name")), QStringLiteral("张三"));
        QCOMPARE(size, QSize(1200, 800));
        QVERIFY(readOnly);
    }
};

// Generates main, which creates the application object and runs every private slot as a test; the
// class is declared in this file, so its moc output is included below.
QTEST_MAIN(TestUsers)
#include "tst_users.moc"
