// The login dialog: finding the user, checking the password, the rights that
// come with the role, remembering the login and the demo account.
#include "TestFixture.h"
#include "admin/uChangePassword.h"
#include "app/uLogin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

// Qt Test suite that drives TfrmLogin against the database of a shared TestFixture and reads back
// login.ini. Every test function, and every data row, starts from a reset fixture and with no
// settings file, so tests never see each other's logins or remembered tokens.
class TestLogin : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // QFile::remove just returns false when the file is absent, so this is harmless before the
    // first test writes anything.
    void removeSettings() { QFile::remove(TfrmLogin::settingsFile()); }
    // What login.ini holds now under a key of section "login".
    static QVariant saved(const QString &key)
    {
        // A fresh QSettings on each call reads the file as it is now, so it sees what a dialog
        // wrote before that dialog was destroyed; an absent key gives a null QVariant.
        return QSettings(TfrmLogin::settingsFile(), QSettings::IniFormat).value(QStringLiteral("login/") + key);
    }

private slots:
    // One fixture for the whole run; init() brings it back to its starting rows before each test.
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase()
    {
        // The fixture goes first, then the file, so nothing can write the file again afterwards.
        fx.reset();
        removeSettings();
    }
    void init()
    {
        // Runs before every data row too, so each row's setup SQL starts from the same seeded
        // users: user 1 is the administrator with role 1, and user 2 is the demo user with role 2.
        fx->reset();
        removeSettings();
    }

    void verifyLogin_data()
    {
        // setup is SQL joined with ';' and run before the dialog opens. roleId is the role of the
        // fixture's user after the click, which stays 1 whenever the login fails.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("roleId");

        // The administrator logs in with the built-in password, so verifyLogin also expects the
        // question about changing it.
        QTest::newRow("administrator") << QString() << "管理员"
                                       << "888888" << true << 1;
        QTest::newRow("demo user") << QString() << "测试用户"
                                   << "123456" << true << 2;
        QTest::newRow("wrong password") << QString() << "管理员"
                                        << "888889" << false << 1;
        QTest::newRow("unknown name") << QString() << "张三"
                                      << "888888" << false << 1;
        // The stored name is "Alice" and "alice" is typed, so names are matched case-sensitively.
        QTest::newRow("name differs in letter case")
            << "insert into tb_employee (id, emp_no, emp_name) values (3, 'e3', 'Alice');"
               "insert into tb_user (id, role_id, emp_id, del) values (3, 2, 3, 0);"
               "call sp_set_user_password(3, 'pw1234')"
            << "alice"
            << "pw1234" << false << 1;
        // The name is not trimmed, unlike the password in the row below.
        QTest::newRow("name with a trailing blank") << QString() << "管理员 "
                                                    << "888888" << false << 1;
        // After setup the stored password is "Secret" and "secret" is typed, so passwords are
        // matched case-sensitively.
        QTest::newRow("password differs in letter case") << "call sp_set_user_password(2, 'Secret')"
                                                         << "测试用户"
                                                         << "secret" << false << 1;
        // The typed password is trimmed, so "  888888 " matches.
        QTest::newRow("typed password is trimmed") << QString() << "管理员"
                                                   << "  888888 " << true << 1;
        // The stored password keeps its leading blank, but the typed " 888888" is trimmed to
        // "888888", so the two can never be equal.
        QTest::newRow("stored password with a blank never matches") << "call sp_set_user_password(1, ' 888888')"
                                                                    << "管理员"
                                                                    << " 888888" << false << 1;
        QTest::newRow("stopped user cannot log in") << "update tb_user set is_stop=1 where id=2"
                                                    << "测试用户"
                                                    << "123456" << false << 1;
        QTest::newRow("deleted user cannot log in") << "update tb_user set del=1 where id=2"
                                                    << "测试用户"
                                                    << "123456" << false << 1;
        // User 3 gets no sp_set_user_password call, and an empty typed password still does not
        // match.
        QTest::newRow("user without a password cannot log in")
            << "insert into tb_employee (id, emp_no, emp_name) values (3, 'e3', '王五');"
               "insert into tb_user (id, role_id, emp_id, del) values (3, 2, 3, 0)"
            << "王五"
            << "" << false << 1;
        // User 3 shares the administrator's name but has its own password, other1. The login
        // fails, so only the first matching row, user 1, is checked against the password.
        QTest::newRow("duplicate names take the first row")
            << "insert into tb_employee (id, emp_no, emp_name) values (3, 'e3', '管理员');"
               "insert into tb_user (id, role_id, emp_id, del) values (3, 2, 3, 0);"
               "call sp_set_user_password(3, 'other1')"
            << "管理员"
            << "other1" << false << 1;
        // Quote characters in both boxes must be treated as text and still fail.
        QTest::newRow("quotes that would end a spliced text") << QString() << "管理员' or '1'='1"
                                                              << "' or '1'='1" << false << 1;
    }
    void verifyLogin()
    {
        QFETCH(QString, setup);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QFETCH(int, roleId);
        // Each ';'-separated statement goes to exec on its own, and SkipEmptyParts drops the empty
        // string of rows with no setup. Setup SQL must therefore keep ';' out of its literals.
        for (const QString &sql : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            fx->exec(sql);
        // Whoever logs in with the administrator's built-in password is asked to change it.
        const bool asked = accepted && password.trimmed() == QLatin1String("888888");
        // One "no" is queued for the change question, so the login goes on without opening the
        // change dialog; messages must then hold exactly that one question.
        if (asked)
            fx->ui().answers.enqueue(false);

        // The dialog is built after setup, so it is built over the rows that setup has changed.
        TfrmLogin dialog;
        dialog.cbUserList->setEditText(name);
        dialog.edPassWord->setText(password);
        dialog.btnOkClick();

        // Compared as a bool because a rejected dialog only has to be not Accepted.
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(dialog.statusText(),
                 accepted ? QStringLiteral("用户验证成功!") : QStringLiteral("用户名与密码验证失败，请重新输入!"));
        // A failed login leaves the administrator of the fixture in place.
        QVERIFY(fx->dm().user);
        // On failure the role, name and isSuper must all still be the administrator's, which shows
        // a failed login does not half-replace the user.
        QCOMPARE(fx->dm().user->role_id, roleId);
        QCOMPARE(fx->dm().user->name, accepted ? name : QStringLiteral("管理员"));
        // isSuper follows role 1 here, for the administrator as for nobody else in these rows.
        QCOMPARE(fx->dm().user->isSuper, roleId == 1);
        QCOMPARE(fx->ui().messages.size(), asked ? 1 : 0);
        QVERIFY(fx->ui().unexpected.isEmpty());
    }

    void listHoldsLiveUsersInServerOrder()
    {
        // User 3 is marked deleted (del=1) and user 4 is live, so only 赵六 should join the list.
        fx->exec(QStringLiteral(
            "insert into tb_employee (id, emp_no, emp_name) values (3, 'e3', '王五'), (4, 'e4', '赵六')"));
        fx->exec(QStringLiteral("insert into tb_user (id, role_id, emp_id, del) values (3, 2, 3, 1), (4, 2, 4, 0)"));
        // With no settings file the dialog starts empty and shows its prompt, as the last checks
        // show.
        TfrmLogin dialog;
        // The dialog reads the names, nothing else of the users.
        QCOMPARE(dialog.FDUser.fieldNames(), QStringList(QStringLiteral("emp_name")));
        // The items are read one by one to check both which users appear and their order.
        QStringList names;
        for (int i = 0; i < dialog.cbUserList->count(); ++i)
            names << dialog.cbUserList->itemText(i);
        QCOMPARE(names, QStringList({QStringLiteral("管理员"), QStringLiteral("测试用户"), QStringLiteral("赵六")}));
        QCOMPARE(dialog.cbUserList->currentText(), QString());
        QCOMPARE(dialog.statusText(), QStringLiteral("请输入用户名与密码登录系统"));
    }

    void loginLoadsTheRightsOfTheRole()
    {
        // Takes read access to module 货品 away from role 2 only; module 仓库 keeps read access and
        // has no edit access.
        fx->exec(QStringLiteral("update tb_role_rights set can_read=0 where role_id=2 and module='货品'"));
        TfrmLogin dialog;
        // verifyLogin is called directly, so this checks the rights it loads without the button's
        // status text or settings.
        QVERIFY(dialog.verifyLogin(QStringLiteral("测试用户"), QStringLiteral("123456")));
        QVERIFY(!fx->dm().checkUserRight(QStringLiteral("货品"), QStringLiteral("can_read")));
        QVERIFY(fx->dm().checkUserRight(QStringLiteral("仓库"), QStringLiteral("can_read")));
        QVERIFY(!fx->dm().checkUserRight(QStringLiteral("仓库"), QStringLiteral("can_edit")));

        // Back to the administrator, whose role has no rights rows at all.
        fx->exec(QStringLiteral("delete from tb_role_rights where role_id=1"));
        // Logging in again replaces the rights loaded for the demo user.
        QVERIFY(dialog.verifyLogin(QStringLiteral("管理员"), QStringLiteral("888888")));
        // The administrator passes even with no rights rows left for role 1, so this check cannot
        // come from rows.
        QVERIFY(fx->dm().checkUserRight(QStringLiteral("货品"), QStringLiteral("can_del")));
    }

    // The remembered login keeps the name and a token, never the password, in
    // a file only its owner may read; the next dialog logs in with the token.
    void rememberedLoginFillsTheNextDialog()
    {
        {
            // The inner scope destroys the dialog before the file is read back.
            TfrmLogin dialog;
            dialog.cbUserList->setEditText(QStringLiteral("测试用户"));
            // The leading blank is trimmed before checking, and the test then confirms that the
            // digits never reach the file.
            dialog.edPassWord->setText(QStringLiteral(" 123456"));
            dialog.cb->setChecked(true);
            dialog.btnOkClick();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        const QString token = saved(QStringLiteral("token")).toString();
        QCOMPARE(saved(QStringLiteral("username")).toString(), QStringLiteral("测试用户"));
        QCOMPARE(saved(QStringLiteral("remember")).toString(), QStringLiteral("1"));
        // The token must be exactly 64 lowercase hex characters.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(token).hasMatch());
        QFile file(TfrmLogin::settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("123456"));
        // The User bits are masked out because they can repeat the owner bits for the current
        // user. What is left must be exactly owner read/write, with no group or other bits.
        QCOMPARE(file.permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);

        // Switches the fixture back to the administrator, so the next login's effect on the user
        // can be seen.
        fx->loginAs(QStringLiteral("管理员"));
        TfrmLogin next;
        QCOMPARE(next.cbUserList->currentText(), QStringLiteral("测试用户"));
        // The password box is filled with something, while the file is known not to hold the
        // password.
        QVERIFY(!next.edPassWord->text().isEmpty());
        QVERIFY(next.cb->isChecked());
        next.btnOkClick();
        QCOMPARE(next.result(), int(QDialog::Accepted));
        QCOMPARE(fx->dm().user->name, QStringLiteral("测试用户"));
        // A login by token leaves the stored token as it was.
        QCOMPARE(saved(QStringLiteral("token")).toString(), token);
    }

    // A remembered login ends with what it stood for.
    void rememberedLoginEnds_data()
    {
        QTest::addColumn<QString>("setup");
        // How the token in the file is tampered with before the next dialog opens.
        QTest::addColumn<QString>("fileToken"); // "kept", "changed", "another user's"
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as remembered") << QString() << "kept" << true;
        // The password changes after the token was issued; this row expects the token to stop
        // working.
        QTest::newRow("password changed since") << "call sp_set_user_password(2, 'other1')"
                                                << "kept" << false;
        QTest::newRow("user stopped since") << "update tb_user set is_stop=1 where id=2"
                                            << "kept" << false;
        // One hex digit is flipped, so the token is well-formed but was never issued.
        QTest::newRow("token changed in the file") << QString() << "changed" << false;
        // A token issued for 王五 is written under the demo user's name.
        QTest::newRow("token of another user") << QString() << "another user's" << false;
    }
    void rememberedLoginEnds()
    {
        QFETCH(QString, setup);
        QFETCH(QString, fileToken);
        QFETCH(bool, accepted);
        // Logs in with remember checked and returns the token written for that login. Each call
        // overwrites the previous entry in the file.
        const auto remember = [](const QString &name, const QString &password) {
            TfrmLogin dialog;
            dialog.cbUserList->setEditText(name);
            dialog.edPassWord->setText(password);
            dialog.cb->setChecked(true);
            dialog.btnOkClick();
            return saved(QStringLiteral("token")).toString();
        };
        fx->exec(QStringLiteral("insert into tb_employee (id, emp_no, emp_name) values (3, 'e3', '王五')"));
        fx->exec(QStringLiteral("insert into tb_user (id, role_id, emp_id) values (3, 2, 3)"));
        fx->exec(QStringLiteral("call sp_set_user_password(3, 'pw3')"));
        // 王五's token is taken first; the demo user's login then overwrites the file, leaving 王五's
        // token only in this variable.
        const QString other = remember(QStringLiteral("王五"), QStringLiteral("pw3"));
        QString token = remember(QStringLiteral("测试用户"), QStringLiteral("123456"));
        // '0' becomes '1' and any other first character becomes '0', so the token always differs
        // in exactly one place.
        if (fileToken == QLatin1String("changed"))
            token[0] = token[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        else if (fileToken == QLatin1String("another user's"))
            token = other;
        {
            // The scope ends the QSettings, so the value is written before the next dialog reads
            // the file.
            QSettings ini(TfrmLogin::settingsFile(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("login/token"), token);
        }
        // Setup runs after the token was issued, so each change happens "since" the remembered
        // login.
        for (const QString &sql : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            fx->exec(sql);

        fx->loginAs(QStringLiteral("管理员"));
        TfrmLogin next;
        // Nothing is typed; the click relies only on what the dialog loaded from the file.
        next.btnOkClick();
        QCOMPARE(next.result() == QDialog::Accepted, accepted);
        // A refused token must leave the administrator logged in.
        QCOMPARE(fx->dm().user->name, accepted ? QStringLiteral("测试用户") : QStringLiteral("管理员"));
    }

    // Typing over the remembered login logs in with what is typed; the old
    // token is then of no use any more.
    void typedPasswordReplacesTheRememberedLogin()
    {
        {
            TfrmLogin dialog;
            dialog.cbUserList->setEditText(QStringLiteral("测试用户"));
            dialog.edPassWord->setText(QStringLiteral("123456"));
            dialog.cb->setChecked(true);
            dialog.btnOkClick();
        }
        const QString first = saved(QStringLiteral("token")).toString();
        {
            // This dialog opens filled from the remembered login of the first one.
            TfrmLogin dialog;
            dialog.edPassWord->clear();
            // The password is typed as keystrokes rather than set, so the dialog sees a typed
            // password in place of the remembered one.
            TestFixture::typeText(dialog.edPassWord, QStringLiteral("wrong1"));
            dialog.btnOkClick();
            // A wrong typed password must fail and must not fall back to the token.
            QVERIFY(dialog.result() != QDialog::Accepted);
            dialog.edPassWord->clear();
            TestFixture::typeText(dialog.edPassWord, QStringLiteral("123456"));
            dialog.btnOkClick();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        const QString second = saved(QStringLiteral("token")).toString();
        QVERIFY(!second.isEmpty());
        // A successful typed login issues a new token.
        QVERIFY(second != first);
        // Asks the server directly whether the first token still resolves to a user; a null @u
        // means it does not.
        fx->exec(QStringLiteral("call sp_login_remembered('测试用户', '%1', @u)").arg(first));
        QVERIFY(fx->scalar(QStringLiteral("select @u")).isNull());
    }

    // A password that an earlier version remembered in plain text fills the
    // box once and leaves the file at once.
    void passwordOfAnEarlierVersionLeavesTheFile()
    {
        {
            // Writes the keys in the earlier plain-text layout, including a password key.
            QSettings ini(TfrmLogin::settingsFile(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("login/username"), QStringLiteral("测试用户"));
            ini.setValue(QStringLiteral("login/password"), QStringLiteral("123456"));
            ini.setValue(QStringLiteral("login/remember"), 1);
        }
        TfrmLogin dialog;
        // The old password fills the box while the dialog is being built.
        QCOMPARE(dialog.edPassWord->text(), QStringLiteral("123456"));
        // By the time the constructor returns, the password key is already gone from the file.
        QVERIFY(saved(QStringLiteral("password")).isNull());
        QCOMPARE(saved(QStringLiteral("username")).toString(), QStringLiteral("测试用户"));
        dialog.btnOkClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Logging in with the migrated password issues a token as usual.
        QVERIFY(!saved(QStringLiteral("token")).toString().isEmpty());
    }

    void uncheckedRememberKeepsOldValuesButShowsNothing()
    {
        {
            TfrmLogin dialog;
            dialog.cbUserList->setEditText(QStringLiteral("测试用户"));
            dialog.edPassWord->setText(QStringLiteral("123456"));
            dialog.cb->setChecked(true);
            dialog.btnOkClick();
        }
        const QString token = saved(QStringLiteral("token")).toString();
        {
            TfrmLogin dialog;
            // remember=1 from the first login restores the checkbox.
            QVERIFY(dialog.cb->isChecked());
            dialog.cbUserList->setEditText(QStringLiteral("管理员"));
            dialog.edPassWord->setText(QStringLiteral("888888"));
            // Unchecked just before a successful login of another user.
            dialog.cb->setChecked(false);
            // A "no" is queued because the administrator's built-in password triggers the
            // question.
            fx->ui().answers.enqueue(false); // the question about the built-in password
            dialog.btnOkClick();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        // remember is written as "0". username still names the earlier user, not the
        // administrator, so unchecking does not write the new name.
        QCOMPARE(saved(QStringLiteral("remember")).toString(), QStringLiteral("0"));
        QCOMPARE(saved(QStringLiteral("username")).toString(), QStringLiteral("测试用户"));
        // The remembered login is over, in the file and on the server.
        QVERIFY(saved(QStringLiteral("token")).isNull());
        fx->exec(QStringLiteral("call sp_login_remembered('测试用户', '%1', @u)").arg(token));
        QVERIFY(fx->scalar(QStringLiteral("select @u")).isNull());

        // Although the file still names a user, remember=0 makes the next dialog show nothing.
        TfrmLogin next;
        QCOMPARE(next.cbUserList->currentText(), QString());
        QCOMPARE(next.edPassWord->text(), QString());
        QVERIFY(!next.cb->isChecked());
    }

    // The built-in administrator password: "是" leads to "修改密码", where the
    // person gives a new one; another password brings no question.
    void builtInPasswordAsksForANewOne()
    {
        // "Yes" to the question, so the change-password dialog opens.
        fx->ui().answers.enqueue(true);
        // Handles the next dialog the fixture shows: it fills in the old password and a matching
        // new one, saves, and returns that dialog's result.
        fx->ui().dialogs.enqueue([](QDialog *d) {
            auto *change = qobject_cast<TfrmChangePassword *>(d);
            change->edOldPassword->setText(QStringLiteral("888888"));
            change->edNewPassword->setText(QStringLiteral("Neu-7788"));
            change->edConfirm->setText(QStringLiteral("Neu-7788"));
            change->btnsaveClick();
            return change->result();
        });
        {
            TfrmLogin dialog;
            dialog.cbUserList->setEditText(QStringLiteral("管理员"));
            dialog.edPassWord->setText(QStringLiteral("888888"));
            dialog.btnOkClick();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        // texts() pairs each title and message with '|'. Expected are the question, then the
        // change dialog's success message, and nothing else.
        QCOMPARE(fx->ui().texts(),
                 QStringList({QStringLiteral("修改密码|您的密码还是初始密码 888888，谁都知道它。现在修改密码吗？\n"
                                             "（以后也可以在“系统设置”菜单的“修改密码”中修改。）"),
                              QStringLiteral("修改密码|密码修改成功!")}));
        QVERIFY(fx->ui().unexpected.isEmpty());
        // Cleared so the final messages check covers only the logins below.
        fx->ui().clear();
        TfrmLogin again;
        // After the change the built-in password no longer works.
        QVERIFY(!again.verifyLogin(QStringLiteral("管理员"), QStringLiteral("888888")));
        QVERIFY(again.verifyLogin(QStringLiteral("管理员"), QStringLiteral("Neu-7788")));
        again.cbUserList->setEditText(QStringLiteral("管理员"));
        again.edPassWord->setText(QStringLiteral("Neu-7788"));
        again.btnOkClick();
        QCOMPARE(again.result(), int(QDialog::Accepted));
        // With the new password, no question about the built-in one is asked.
        QVERIFY(fx->ui().messages.isEmpty());
    }

    // The login fails even though remember is checked, and no settings file may be created.
    void failedLoginWritesNoSettings()
    {
        TfrmLogin dialog;
        dialog.cbUserList->setEditText(QStringLiteral("管理员"));
        dialog.edPassWord->setText(QStringLiteral("wrong"));
        dialog.cb->setChecked(true);
        dialog.btnOkClick();
        QVERIFY(!QFile::exists(TfrmLogin::settingsFile()));
    }

    void demoButtonLogsInTheDemoUser()
    {
        TfrmLogin dialog;
        // Logs in the demo user without anything typed, and puts the name into the user box.
        dialog.cxButton1Click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.cbUserList->currentText(), QStringLiteral("测试用户"));
        QCOMPARE(fx->dm().user->name, QStringLiteral("测试用户"));
        // The demo user's role name comes with the login.
        QCOMPARE(fx->dm().user->role_name, QStringLiteral("体验用户"));
    }

    void demoButtonFailsWithoutTheDemoAccount()
    {
        // Giving user 2 another password makes the demo button fail, so the button depends on the
        // demo account keeping its seeded password.
        fx->exec(QStringLiteral("call sp_set_user_password(2, '654321')"));
        TfrmLogin dialog;
        dialog.cxButton1Click();
        QVERIFY(dialog.result() != QDialog::Accepted);
        // The failed demo login keeps the fixture's administrator.
        QCOMPARE(fx->dm().user->name, QStringLiteral("管理员"));
    }

    void enterAndEscapeAreOkAndCancel()
    {
        TfrmLogin dialog;
        // btnOk being the default button is what makes Enter mean OK.
        QVERIFY(dialog.btnOk->isDefault());
        dialog.show();
        // Escape rejects the dialog and hides it.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    // Enter in either box is "确定"; a name that fails stays out of the user list.
    void enterInTheBoxesIsOk()
    {
        TfrmLogin dialog;
        dialog.show();
        // Waits until the window is shown, so key events reach the widgets.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const int users = dialog.cbUserList->count();

        dialog.cbUserList->setFocus();
        QTest::keyClicks(dialog.cbUserList, QStringLiteral("nobody"));
        // Return in the editable combo box submits the login; the failed name "nobody" must not be
        // added as an item.
        QTest::keyClick(dialog.cbUserList, Qt::Key_Return);
        QCOMPARE(dialog.statusText(), QStringLiteral("用户名与密码验证失败，请重新输入!"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.cbUserList->count(), users);

        dialog.cbUserList->setEditText(QStringLiteral("管理员"));
        dialog.edPassWord->setFocus();
        QTest::keyClicks(dialog.edPassWord, QStringLiteral("888888"));
        // Queued before Return, because the question comes during the Return handling.
        fx->ui().answers.enqueue(false); // the question about the built-in password
        QTest::keyClick(dialog.edPassWord, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.statusText(), QStringLiteral("用户验证成功!"));
    }
};

// QTEST_MAIN builds the application and runs every private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
