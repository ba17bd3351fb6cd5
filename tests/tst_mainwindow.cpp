// The main window: actions with their read right, one tab per action, screens
// that release their tab, the login step, leaving the program, the clock, the
// saved navigation group and Enter moving the focus.
#include "LoginScript.h"
#include "TestFixture.h"
#include "admin/uClearData.h"
#include "app/uDashboard.h"
#include "app/uFrmAbout.h"
#include "app/uLogin.h"
#include "app/uMain.h"
#include "bills/uBaseBill.h"
#include "reports/uReporFindBill.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Stands in for a list screen: two edit boxes and a way to close itself.
class FakeScreen : public QDialog
{
public:
    // The screen is parented to the window that asks for it, so it goes when that widget goes. Its
    // two edit boxes let the Enter test see the focus pass from one to the next. Each construction
    // is counted in created, so tests can tell whether the window built a new screen or reused
    // one.
    explicit FakeScreen(QWidget *owner) : QDialog(owner)
    {
        auto *layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        layout->addWidget(first);
        layout->addWidget(second);
        ++created;
    }
    QLineEdit *first;
    QLineEdit *second;
    // Shared by every test in the process and never reset, so tests compare it with a value read
    // just before they act, not with a fixed number.
    static int created;
};
int FakeScreen::created = 0;

// Starts from the standard catalogue and registers FakeScreen under actGoods and actStore, so
// those two actions open the light screen. Every other action keeps its entry from
// standardScreens().
ScreenRegistry testScreens()
{
    ScreenRegistry screens = standardScreens();
    screens.add<FakeScreen>(QStringLiteral("actGoods"));
    screens.add<FakeScreen>(QStringLiteral("actStore"));
    return screens;
}

// The window puts the screen inside the tab rather than using it as the tab, so the FakeScreen is
// searched for among the tab's descendants. A null tab gives null, so the result of actionTab can
// be passed in unchecked.
FakeScreen *screenOf(QWidget *tab) { return tab ? tab->findChild<FakeScreen *>() : nullptr; }

} // namespace

// One fixture serves the whole run. Each test starts from reset data and a new window built with
// the test catalogue.
class TestMainWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;
    // Tests that need another catalogue assign a new window here. The new window is built before
    // the one it replaces is destroyed.
    std::unique_ptr<TfrmMain> w;

    // The window on the screen, its first login (the administrator's) done.
    void showAsAdministrator()
    {
        // Both the scripted login and the "no" answer are queued before show(), because showing
        // the window runs the login step and then the question about the built-in password.
        fx->ui().dialogs.enqueue(typeLogin(QStringLiteral("管理员"), QStringLiteral("888888")));
        fx->ui().answers.enqueue(false); // keep the built-in password
        w->show();
        // The login runs after show() returns, so the check is retried through the event loop
        // until status field 1 names the user.
        QTRY_COMPARE(w->statusText(1), QStringLiteral("当前用户:管理员"));
        // Drops what the login recorded, so later texts() comparisons in the test see only their
        // own dialogs.
        fx->ui().clear();
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase()
    {
        // The fixture goes first, then the login settings file, so no file written during the run
        // is left behind.
        fx.reset();
        QFile::remove(TfrmLogin::settingsFile());
    }
    void init()
    {
        fx->reset();
        // The runner is installed before the window exists. It reads w only when it is called, so
        // it always logs in over whichever window is current, including ones tests build later.
        fx->dm().setLoginRunner([this] { return TfrmLogin::execute(w.get()); });
        w = std::make_unique<TfrmMain>(testScreens());
    }
    void cleanup()
    {
        // The window is destroyed before the dialog check, so anything its destruction asks is
        // counted as well.
        w.reset();
        fx->checkNoUnexpectedDialogs();
    }

    void actionsWithoutScreenAreDisabled()
    {
        // A bill kind and a report taken out of the catalogue stand for actions whose screen is not there.
        ScreenRegistry screens = testScreens();
        // Taking the entries out of the catalogue is what makes these two actions screenless; the
        // window gets this registry at construction.
        screens.remove(QStringLiteral("actCGYK"));
        screens.remove(QStringLiteral("act货品库存"));
        w = std::make_unique<TfrmMain>(screens);
        QVERIFY(!w->action(QStringLiteral("actCGYK"))->isEnabled());
        QVERIFY(!w->action(QStringLiteral("act货品库存"))->isEnabled());
        QVERIFY(w->action(QStringLiteral("actGoods"))->isEnabled());
        // Actions that open no screen, such as about and exit, stay enabled without a catalogue
        // entry.
        QVERIFY(w->action(QStringLiteral("act关于"))->isEnabled());
        QVERIFY(w->action(QStringLiteral("actExit"))->isEnabled());

        // Running a disabled action by name must still open nothing and show no message; one tab
        // is the home page alone.
        w->runAction(QStringLiteral("actCGYK"));
        QCOMPARE(w->cxPageControl1->count(), 1);
        QVERIFY(fx->ui().messages.isEmpty());
    }

    void menusAndToolBarsFollowTheTable()
    {
        QStringList titles;
        for (QAction *a : w->menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles,
                 QStringList({"系统设置", "基础资料", "入库登记", "出库登记", "仓库管理", "报表查询", "帮助 "}));

        // Index 5 is the sixth top-level menu in the order checked just above.
        QMenu *reports = w->menuBar()->actions().at(5)->menu();
        QMenu *purchase = reports->actions().at(3)->menu();
        QVERIFY(purchase);
        QCOMPARE(reports->actions().at(3)->text(), QStringLiteral("采购报表"));
        // Five entries: two, a separator, then two more.
        QCOMPARE(purchase->actions().size(), 5);
        QVERIFY(purchase->actions().at(2)->isSeparator());

        auto *bar = w->findChild<QToolBar *>(QStringLiteral("tbReport"));
        QVERIFY(bar);
        // The tool button shows a shorter caption than its action's text, so the button's own text
        // is checked apart from the action's.
        auto *alarm = qobject_cast<QToolButton *>(bar->widgetForAction(bar->actions().last()));
        QCOMPARE(alarm->text(), QStringLiteral("库存报警"));
        QCOMPARE(alarm->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QCOMPARE(bar->actions().last()->text(), QStringLiteral("货品库存报警表"));
    }

    // The whole menu, every tool bar and every navigation group, in order, as
    // the person sees them ("|" a separator, "name>" a sub-menu).
    void menuToolBarsAndNavigationInOrder()
    {
        // A std::function is used because a lambda cannot call itself. A separator becomes "|" and
        // a sub-menu becomes its title, ">" and its comma-joined entries; for example, entries A,
        // a separator and B under X give "X>A,|,B".
        std::function<QStringList(QMenu *)> entries = [&](QMenu *menu) {
            QStringList out;
            for (QAction *a : menu->actions())
                out << (a->isSeparator() ? QStringLiteral("|")
                        : a->menu()      ? a->text() + QLatin1Char('>') + entries(a->menu()).join(QLatin1Char(','))
                                         : a->text());
            return out;
        };
        QStringList menu;
        // Top-level entries are joined by ';' and sub-menu entries by ',', so the two levels stay
        // apart in one string.
        for (QAction *a : w->menuBar()->actions())
            menu << a->text() + QLatin1Char(':') + entries(a->menu()).join(QLatin1Char(';'));
        QCOMPARE(menu, QStringList({
                           "系统设置:公司信息;用户角色;用户;修改密码;数据备份;数据恢复;清除数据",
                           "基础资料:仓库;部门;职员;计量单位;往来单位;货品;期初库存",
                           "入库登记:采购入库;销售退货;生产入库;退料入库;借货入库;借出还入",
                           "出库登记:采购退货;销售出库;生产出库;领料出库;借入还出;借货出库",
                           "仓库管理:库存盘点;仓库调拨",
                           "报表查询:查找单据;借进借出>借进货品查询,借出货品查询;"
                           "仓库报表>货品库存表,货品收发汇总表,货品收发明细表,货品库存报警表;"
                           "采购报表>供应商采购汇总表,供应商采购明细表,|,货品采购汇总表,货品采购明细表;"
                           "销售报表>客户销售汇总表,客户销售明细表,|,货品销售汇总表,货品销售明细表;"
                           "产品报表>部门生产汇总表,部门生产明细表,|,产品入库汇总表,产品入库明细表;"
                           "领料报表>部门领料汇总表,部门领料明细表,|,货品领用汇总表,货品领用明细表",
                           "帮助 :关于本系统;访问作者网站",
                       }));

        QStringList bars;
        // The bars are compared in the order findChildren returns them, which follows the window's
        // child list.
        for (QToolBar *bar : w->findChildren<QToolBar *>()) {
            QStringList buttons;
            for (QAction *a : bar->actions())
                buttons << qobject_cast<QToolButton *>(bar->widgetForAction(a))->text();
            bars << bar->objectName() + QLatin1Char(':') + buttons.join(QLatin1Char(','));
        }
        QCOMPARE(bars, QStringList({"toolbar:采购入库,生产入库,销售出库,领料出库,库存盘点,仓库调拨",
                                    "tbReport:查找单据,货品库存表,货品收发汇总表,货品收发明细表,库存报警",
                                    "Custom 1:关于本系统,更换用户,退出系统"}));

        QStringList groups;
        // The navigation groups are compared in their own order, which differs from the menu order
        // above.
        for (int i = 0; i < w->dxNavBar1->count(); ++i) {
            auto *list = qobject_cast<QListWidget *>(w->dxNavBar1->widget(i));
            QStringList items;
            for (int row = 0; row < list->count(); ++row)
                items << list->item(row)->text();
            groups << w->dxNavBar1->itemText(i) + QLatin1Char(':') + items.join(QLatin1Char(','));
        }
        QCOMPARE(groups, QStringList({"入库登记:采购入库,销售退货,生产入库,退料入库,借货入库,借出还入",
                                      "出库登记:采购退货,销售出库,生产出库,领料出库,借入还出,借货出库",
                                      "仓库管理:库存盘点,仓库调拨",
                                      "报表查询:查找单据,借进货品查询,借出货品查询,货品库存表,货品收发汇总表,"
                                      "货品收发明细表,供应商采购汇总表,供应商采购明细表,货品采购汇总表,货品采购明细表,"
                                      "客户销售汇总表,客户销售明细表,货品销售汇总表,货品销售明细表,部门生产汇总表,"
                                      "部门生产明细表,产品入库汇总表,产品入库明细表,部门领料汇总表,部门领料明细表,"
                                      "货品领用汇总表,货品领用明细表,货品库存报警表",
                                      "基础资料:仓库,部门,职员,计量单位,往来单位,货品,期初库存",
                                      "系统设置:公司信息,用户角色,用户,操作日志,数据备份,数据恢复,清除数据"}));
        // "货位" is opened from the warehouse screens only.
        QVERIFY(!menu.join(QString()).contains(QStringLiteral("货位")));
        // The joined texts of the whole menu and of every group are searched, so the entry appears
        // nowhere, whatever its position.
        QVERIFY(!groups.join(QString()).contains(QStringLiteral("货位")));
    }

    void runningAnActionTwiceKeepsOneTab()
    {
        // Read first, as created also counts screens built by earlier tests.
        const int before = FakeScreen::created;
        w->runAction(QStringLiteral("actStore"));
        QWidget *tab = w->actionTab(QStringLiteral("actStore"));
        QVERIFY(tab);
        QCOMPARE(w->cxPageControl1->tabText(w->cxPageControl1->indexOf(tab)), QStringLiteral("仓库"));
        // The window tags each screen it opens with the name of its action.
        QCOMPARE(screenOf(tab)->property("ckAction").toString(), QStringLiteral("actStore"));

        // Going to the home page first means the second run must bring the existing tab back to
        // the front.
        w->cxPageControl1->setCurrentIndex(0);
        w->runAction(QStringLiteral("actStore"));
        QCOMPARE(w->cxPageControl1->count(), 2);
        QCOMPARE(w->cxPageControl1->currentWidget(), tab);
        // Exactly one screen was built across both runs; the second run reused the tab.
        QCOMPARE(FakeScreen::created, before + 1);
    }

    void screenThatClosesReleasesItsTab()
    {
        w->runAction(QStringLiteral("actStore"));
        FakeScreen *first = screenOf(w->actionTab(QStringLiteral("actStore")));
        // QPointer becomes null when the screen is deleted, so it can be watched without touching
        // freed memory.
        QPointer<FakeScreen> watch(first);
        first->close();
        // Waits through the event loop, as the screen may be deleted some time after close()
        // returns.
        QTRY_VERIFY(!watch);
        QCOMPARE(w->cxPageControl1->count(), 1);
        QVERIFY(!w->actionTab(QStringLiteral("actStore")));

        // Once the tab is released, the same action builds a new screen in a new tab.
        w->runAction(QStringLiteral("actStore"));
        QCOMPARE(w->cxPageControl1->count(), 2);
        QVERIFY(screenOf(w->actionTab(QStringLiteral("actStore"))));
    }

    void listScreenInATabClosesWithItsButtonOnly()
    {
        // actPosition is not overridden by testScreens, so this opens the real list screen.
        w->runAction(QStringLiteral("actPosition"));
        QWidget *tab = w->actionTab(QStringLiteral("actPosition"));
        QVERIFY(tab);
        QPointer<TfrmBaseList> screen(tab->findChild<TfrmBaseList *>());
        QVERIFY(screen);
        // Escape would close a plain QDialog; the test expects this screen to ignore it.
        QTest::keyClick(screen, Qt::Key_Escape);
        // Lets any deferred close happen before the screen is checked.
        QCoreApplication::processEvents();
        QVERIFY(screen);
        QCOMPARE(w->cxPageControl1->count(), 2);

        screen->btnCloseClick();
        QTRY_VERIFY(!screen);
        QCOMPARE(w->cxPageControl1->count(), 1);
        // The log rows, in insertion order, are one for opening and one for closing; no row is
        // expected for the ignored Escape.
        QCOMPARE(fx->scalar(QStringLiteral("select group_concat(action order by id) from tb_user_log "
                                           "where module='货位'"))
                     .toString(),
                 QStringLiteral("浏览,关闭"));
    }

    // Both rows run the same two updates below; the employee chosen decides which of them applies.
    void refusedReadRightOpensNoTab_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<bool>("opens");
        QTest::newRow("demo role without can_read") << "测试用户" << false;
        // With all of role 1's rights rows gone, its user is still expected to open the screen.
        QTest::newRow("role 1 without any rights rows") << "管理员" << true;
    }
    void refusedReadRightOpensNoTab()
    {
        QFETCH(QString, employee);
        QFETCH(bool, opens);
        fx->exec(QStringLiteral("update tb_role_rights set can_read=0 where module='货品'"));
        fx->exec(QStringLiteral("delete from tb_role_rights where role_id=1"));
        fx->loginAs(employee);

        w->runAction(QStringLiteral("actGoods"));
        QCOMPARE(w->actionTab(QStringLiteral("actGoods")) != nullptr, opens);
        QCOMPARE(w->cxPageControl1->count(), opens ? 2 : 1);
        // texts() gives each message as "title|text".
        QCOMPARE(fx->ui().texts(), opens ? QStringList() : QStringList({"权限验证失败|您没有操作此项目的权限！"}));
    }

    void aboutAndWebsiteNeedNoRight()
    {
        // Takes the read right from every module of role 2, so anything that still opens needs no
        // right.
        fx->exec(QStringLiteral("update tb_role_rights set can_read=0 where role_id=2"));
        fx->loginAs(QStringLiteral("测试用户"));
        QString caption, copyright;
        // The script receives the dialog, records what it shows, clicks OK and returns the result
        // that exec() would give.
        fx->ui().dialogs.enqueue([&](QDialog *d) {
            auto *about = qobject_cast<TfrmAbout *>(d);
            caption = about->windowTitle();
            copyright = about->lblCopyright->text();
            about->btnOk->click();
            return about->result();
        });
        w->runAction(QStringLiteral("act关于"));
        QCOMPARE(caption, QStringLiteral("关于"));
        // The year is read at run time, so the check holds in any year.
        QVERIFY(copyright.contains(QString::number(QDate::currentDate().year())));

        w->runAction(QStringLiteral("act作者网站"));
        // The fixture records the addresses opened instead of starting a browser.
        QCOMPARE(fx->ui().opened, QStringList({maker::website}));
        QVERIFY(fx->ui().messages.isEmpty());
    }

    void exitAsksFirst()
    {
        w->show();
        // The answer is queued before the action, because the question is asked while the action
        // runs.
        fx->ui().answers.enqueue(false);
        w->runAction(QStringLiteral("actExit"));
        QVERIFY(w->isVisible());
        QCOMPARE(fx->ui().texts(), QStringList({"退出|确定要退出系统吗？"}));

        // With "yes" queued, the second run of the same action hides the window.
        fx->ui().answers.enqueue(true);
        w->runAction(QStringLiteral("actExit"));
        QVERIFY(!w->isVisible());
    }

    void loginSetsTheStatusBar()
    {
        fx->ui().dialogs.enqueue(typeLogin(QStringLiteral("测试用户"), QStringLiteral("123456")));
        w->runAction(QStringLiteral("actChangeUser"));
        QCOMPARE(w->statusText(1), QStringLiteral("当前用户:测试用户"));
        // Field 3 shows the role; field 4 is expected to be empty for this user.
        QCOMPARE(w->statusText(3), QStringLiteral("用户角色:体验用户"));
        QCOMPARE(w->statusText(4), QString());
    }

    void cancelledChangeOfUserKeepsThePreviousUser()
    {
        // Role 2 loses only the read right on one module, so that module's rights can later tell
        // the two users apart.
        fx->exec(QStringLiteral("update tb_role_rights set can_read=0 where role_id=2 and module='货品'"));
        fx->ui().dialogs.enqueue(typeLogin(QStringLiteral("测试用户"), QStringLiteral("123456")));
        // Logs in directly, without the change-user action, so the user is set before a screen is
        // opened.
        w->runLogin();
        w->runAction(QStringLiteral("actStore"));

        w->show();
        // A wrong password makes the change fail. The window, the user and that user's rights are
        // all expected to stay.
        fx->ui().dialogs.enqueue(typeLogin(QStringLiteral("管理员"), QStringLiteral("wrong")));
        w->runAction(QStringLiteral("actChangeUser"));
        QVERIFY(w->isVisible());
        QCOMPARE(fx->dm().user->name, QStringLiteral("测试用户"));
        QCOMPARE(w->statusText(1), QStringLiteral("当前用户:测试用户"));
        QCOMPARE(w->statusText(3), QStringLiteral("用户角色:体验用户"));
        QVERIFY(!fx->dm().checkUserRight(QStringLiteral("货品"), QStringLiteral("can_read")));

        // A successful change uses the new rights. The built-in administrator
        // password brings a question, answered "no".
        fx->ui().dialogs.enqueue(typeLogin(QStringLiteral("管理员"), QStringLiteral("888888")));
        fx->ui().answers.enqueue(false);
        w->runAction(QStringLiteral("actChangeUser"));
        QCOMPARE(w->statusText(1), QStringLiteral("当前用户:管理员"));
        // The administrator's rights apply at once, so the screen denied before now opens.
        w->runAction(QStringLiteral("actGoods"));
        QVERIFY(w->actionTab(QStringLiteral("actGoods")));
    }

    // Changing user closes every screen of the user leaving, asking about
    // unsaved work first (No changes nothing), and the menus, tool bars and
    // navigation pane follow the new user's rights.
    void changingUserClosesEveryScreen()
    {
        // The comparison gives 1 for the one module and 0 for every other, so role 2 keeps a
        // single read right.
        fx->exec(QStringLiteral("update tb_role_rights set can_read=(module='销售出库') where role_id=2"));
        // The real catalogue is needed, as only real bill screens ask about unsaved work.
        w = std::make_unique<TfrmMain>(standardScreens());
        showAsAdministrator();
        // Four tabs plus the home page make the five counted below.
        for (const char *action : {"actUser", "actRole", "act操作日志", "actXSCK"})
            w->runAction(QString::fromUtf8(action));
        auto *bill = w->actionTab(QStringLiteral("actXSCK"))->findChild<TfrmBaseBill *>();
        // A new bill takes a number, kept here to check later that it is given back.
        bill->btnNewClick(); // unsaved work
        const QString number = bill->pnlHeader->edBillNo->text();
        QCOMPARE(w->cxPageControl1->count(), 5);

        // Refusing stops the whole change: the bill's tab is brought to the front, it stays in
        // editing and the administrator stays logged in.
        fx->ui().answers << false;
        w->runAction(QStringLiteral("actChangeUser"));
        QCOMPARE(fx->ui().texts(), QStringList({"关闭确认|数据已修改，尚未保存，确定要退出吗？"}));
        QCOMPARE(w->cxPageControl1->currentWidget(), w->actionTab(QStringLiteral("actXSCK")));
        QVERIFY(bill->editing());
        QCOMPARE(fx->dm().user->name, QStringLiteral("管理员"));

        fx->ui().answers << true;
        fx->ui().dialogs.enqueue(typeLogin(QStringLiteral("测试用户"), QStringLiteral("123456")));
        w->runAction(QStringLiteral("actChangeUser"));
        QCOMPARE(fx->dm().user->name, QStringLiteral("测试用户"));
        QCOMPARE(w->cxPageControl1->count(), 1);
        // Giving up the new bill leaves no row for its number in tb_bill_no.
        QCOMPARE(
            fx->scalar(QStringLiteral("select count(*) from tb_bill_no where bill_no=%1").arg(fx->db().quote(number)))
                .toInt(),
            0);
        // What the new user may not read is disabled wherever it is offered.
        for (const char *action : {"actUser", "actRole", "act操作日志", "actGoods", "actCGYK", "act清除数据"})
            QVERIFY2(!w->action(QString::fromUtf8(action))->isEnabled(), action);
        for (const char *action : {"actXSCK", "act关于", "actChangeUser", "actExit"})
            QVERIFY2(w->action(QString::fromUtf8(action))->isEnabled(), action);
        QStringList offered;
        // Only enabled items count, so a disabled entry in any group is not listed as offered.
        for (QListWidget *list : w->dxNavBar1->findChildren<QListWidget *>())
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->flags() & Qt::ItemIsEnabled)
                    offered << list->item(row)->text();
        QCOMPARE(offered, QStringList({"销售出库"}));
        // Triggering the disabled action is expected to open nothing.
        w->action(QStringLiteral("actUser"))->trigger();
        QCOMPARE(w->cxPageControl1->count(), 1);
    }

    // After the business data is cleared no screen goes on showing it: the
    // open tabs close (the home page is filled again); a clearing given up
    // leaves them.
    void clearingTheDataClosesTheScreens()
    {
        // One bill row gives the clearing something to remove.
        fx->exec(QStringLiteral("insert into tb_in_out_main (sign, guid, bill_no) values (11, 'G1', 'XSCK1')"));
        w = std::make_unique<TfrmMain>(standardScreens());
        showAsAdministrator();
        for (const char *action : {"actXSCK", "act货品库存", "actGoods"})
            w->runAction(QString::fromUtf8(action));
        // Rejecting the clearing dialog leaves all four tabs: home plus three screens.
        fx->ui().dialogs.enqueue([](QDialog *) { return int(QDialog::Rejected); });
        w->runAction(QStringLiteral("act清除数据"));
        QCOMPARE(w->cxPageControl1->count(), 4);

        // The script ticks one kind of data and saves. The confirmation is answered from the queue
        // below, and the success message follows it.
        fx->ui().dialogs.enqueue([](QDialog *d) {
            auto *clearing = qobject_cast<TfrmClearData *>(d);
            clearing->checkBox(QStringLiteral("出入库单据"))->setChecked(true);
            clearing->btnsaveClick();
            return clearing->result();
        });
        fx->ui().answers << true;
        w->runAction(QStringLiteral("act清除数据"));
        QCOMPARE(fx->ui().texts(), QStringList({"清除数据|确定要执行清除数据吗？", "清除数据|清除数据执行成功!"}));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_main")).toInt(), 0);
        // Only the home page is left after a clearing that was carried out.
        QCOMPARE(w->cxPageControl1->count(), 1);
        QVERIFY(!w->actionTab(QStringLiteral("actXSCK")));
    }

    // A bill chosen in the finder while its kind's screen is open shows in
    // that tab (its unsaved work given up only when the person agrees), not
    // in a second editor over the whole window.
    void aBillFromTheFinderShowsInItsKindsTab()
    {
        // Both bills are dated today, so a search over today finds both; the screen is expected to
        // open on XSCK-NEW.
        for (const QString &no : {QStringLiteral("XSCK-OLD"), QStringLiteral("XSCK-NEW")})
            fx->exec(QStringLiteral("insert into tb_in_out_main (create_date, sign, guid, bill_no) "
                                    "values (now(), 11, %1, %2)")
                         .arg(fx->db().quote(QStringLiteral("G-") + no), fx->db().quote(no)));
        w = std::make_unique<TfrmMain>(standardScreens());
        showAsAdministrator();
        w->runAction(QStringLiteral("actXSCK"));
        auto *bill = w->actionTab(QStringLiteral("actXSCK"))->findChild<TfrmBaseBill *>();
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("XSCK-NEW"));
        bill->btnEditClick(); // unsaved work
        w->runAction(QStringLiteral("act查找单据"));
        auto *finder = w->actionTab(QStringLiteral("act查找单据"))->findChild<TfrmReportFindBill *>();
        // From and to are both today, covering both rows.
        finder->cxDateEdit1->setDate(QDate::currentDate());
        finder->cxDateEdit2->setDate(QDate::currentDate());
        finder->cxButton1Click();
        // Moves the finder's current row to the older bill, which the view-detail button then
        // uses.
        QVERIFY(finder->FDQuery1.locate(QStringLiteral("bill_no"), QStringLiteral("XSCK-OLD")));

        // Refusing to give up the edit leaves the bill screen as it was, in front and still
        // editing.
        fx->ui().answers << false;
        finder->btnViewDetailClick();
        QCOMPARE(fx->ui().texts(), QStringList({"取消编辑|数据已经修改过，确定要取消吗？"}));
        QCOMPARE(w->cxPageControl1->currentWidget(), w->actionTab(QStringLiteral("actXSCK")));
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("XSCK-NEW"));
        QVERIFY(bill->editing());

        // Agreeing loads the chosen bill into the same tab and leaves editing.
        fx->ui().answers << true;
        finder->btnViewDetailClick();
        QCOMPARE(bill->pnlHeader->edBillNo->text(), QStringLiteral("XSCK-OLD"));
        QVERIFY(!bill->editing());
        QCOMPARE(w->cxPageControl1->currentWidget(), w->actionTab(QStringLiteral("actXSCK")));
        QVERIFY(fx->ui().unexpected.isEmpty()); // no second editor was run
    }

    void nobodyLoggedInClosesTheWindow()
    {
        // With no user set, the failing login below leaves nobody logged in.
        fx->dm().user.reset();
        w->show();
        fx->ui().dialogs.enqueue(typeLogin(QStringLiteral("管理员"), QStringLiteral("wrong")));
        w->runLogin();
        QVERIFY(!fx->dm().user);
        QVERIFY(!w->isVisible());
    }

    void clockText()
    {
        // Month, day, hour, minute and second are zero-padded to two digits.
        QCOMPARE(TfrmMain::clockText(QDateTime(QDate(2024, 5, 1), QTime(9, 5, 7))),
                 QStringLiteral("2024-05-01 09:05:07"));
        QCOMPARE(TfrmMain::clockText(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))),
                 QStringLiteral("2023-12-31 23:59:59"));
        // The live status field 2 is checked by shape only, as its value depends on the moment.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(w->statusText(2))
                    .hasMatch());
    }

    void navigationGroupIsSavedAndRestored()
    {
        // Removing the file gives a known start; without it, restoring keeps the designed group.
        QFile::remove(TfrmMain::storeFile());
        QCOMPARE(w->currentNavigationGroup(), QStringLiteral("报表查询"));
        w->restoreLayout(); // no file: the designed state stays
        QCOMPARE(w->currentNavigationGroup(), QStringLiteral("报表查询"));

        w->setCurrentNavigationGroup(QStringLiteral("基础资料"));
        // Destroying the window writes the store file.
        w.reset();
        QVERIFY(QFile::exists(QDir::currentPath() + QStringLiteral("/store/frmMain")));

        // A new window starts on the designed group; only restoreLayout() reads the saved one.
        w = std::make_unique<TfrmMain>(testScreens());
        QCOMPARE(w->currentNavigationGroup(), QStringLiteral("报表查询"));
        w->restoreLayout();
        QCOMPARE(w->currentNavigationGroup(), QStringLiteral("基础资料"));
    }

    void firstShowLogsInAndFillsTheDashboard()
    {
        // With no user set, showing the window runs the login first.
        fx->dm().user.reset();
        fx->ui().dialogs.enqueue(typeLogin(QStringLiteral("测试用户"), QStringLiteral("123456")));
        w->show();
        QTRY_COMPARE(w->statusText(1), QStringLiteral("当前用户:测试用户"));
        // The dashboard tile is read only after the status bar shows that the login is done.
        QCOMPARE(w->cxTabSheet1->tileValue(QStringLiteral("UpLimit")), QStringLiteral("0"));
        QCOMPARE(w->cxPageControl1->tabText(0), QStringLiteral("首页"));
        QVERIFY(w->isVisible());
    }

    void enterMovesTheFocusAndStillReachesTheControl()
    {
        fx->ui().dialogs.enqueue(typeLogin(QStringLiteral("管理员"), QStringLiteral("888888")));
        fx->ui().answers.enqueue(false); // keep the built-in password
        w->show();
        // Waits for the window to become active so that setFocus can take effect.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTRY_COMPARE(w->statusText(1), QStringLiteral("当前用户:管理员"));
        w->runAction(QStringLiteral("actStore"));
        FakeScreen *screen = screenOf(w->actionTab(QStringLiteral("actStore")));
        screen->first->setFocus();
        QTRY_VERIFY(screen->first->hasFocus());
        // The spy shows the line edit still gets Return, even though the focus moves on.
        QSignalSpy returned(screen->first, &QLineEdit::returnPressed);
        QTest::keyClick(screen->first, Qt::Key_Return);
        QVERIFY(screen->second->hasFocus());
        QCOMPARE(returned.count(), 1);
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
