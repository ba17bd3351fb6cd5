/*
 * Builds the main window: one QAction per row of screenTable, plus menus, tool bars and navigation
 * groups that all trigger runAction with the row's action name. runAction dispatches by the row's
 * OpensAs value to an embedded tab, a modal dialog or a member command. m_tabs maps action names
 * to tab pages and loses an entry when that tab's screen is destroyed. The first show defers login
 * to firstShow through a zero timer. runLogin fills the status panels, enables actions by the
 * user's rights and starts the scheduled backup. The open navigation group is saved in
 * store/frmMain under the working directory.
 */
#include "uMain.h"

#include "app/QtTranslations.h"
#include "app/uDashboard.h"
#include "app/uFrmAbout.h"
#include "bills/BillEditors.h"
#include "bills/uBaseBill.h"
#include "data/BillKinds.h"
#include "data/Interaction.h"
#include "data/SlotGuard.h"
#include "data/uFunction.h"
#include "data/udm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolBox>
#include <QVBoxLayout>

// Resources live in the static core library; naming them here keeps the linker from dropping them.
static void initResources() { Q_INIT_RESOURCE(app); }

namespace {
// The property name under which each embedded screen carries its action name.
const char *const kActionProperty = "ckAction";
const QString kNavGroupKey = QStringLiteral("dxNavBar1/ActiveGroup");
// The modal action after which the screens may show data that is gone.
const QString kClearData = QStringLiteral("act清除数据");

// Looks only at direct children, where runTabAction places the screen. The home dashboard has
// none, so this gives null for it.
TfrmBaseList *screenOf(QWidget *page) { return page->findChild<TfrmBaseList *>(QString(), Qt::FindDirectChildrenOnly); }
} // namespace

TfrmMain::TfrmMain(ScreenRegistry screens, QWidget *parent) : QMainWindow(parent), m_screens(std::move(screens))
{
    initResources();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("岑柚库管-普及版"));
    setWindowIcon(QPixmap(productLogo(64)));
    loadTranslation();
    // Created before the dashboard so that the backedUp signal can be connected to it below.
    scheduledBackup = new ScheduledBackup(this);
    createActions();
    createMenu();
    // createActions must come first, because menus, tool bars and navigation all look their
    // actions up in m_actions by name.
    createToolBars();

    cxPageControl1 = new QTabWidget;
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxPageControl1->setTabsClosable(false);
    cxPageControl1->setDocumentMode(true);
    cxTabSheet1 = new THomeDashboard;
    cxPageControl1->addTab(cxTabSheet1, QStringLiteral("首页"));
    connectGuarded(scheduledBackup, &ScheduledBackup::backedUp, cxTabSheet1, &THomeDashboard::showBackupNotice);

    auto *split = new QSplitter;
    split->addWidget(createNavigation());
    split->addWidget(cxPageControl1);
    // Only the tab side grows when the window widens, and it cannot be collapsed away.
    split->setStretchFactor(1, 1);
    split->setCollapsible(1, false);
    setCentralWidget(split);
    createStatusBar();

    Timer1.setInterval(1000);
    connectGuarded(&Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    Timer1.start();
    // Called once right away so that the clock panel is not empty for the first second.
    Timer1Timer();

    // Enter moves the focus in every screen embedded in this window, so the
    // window watches key presses before its controls do.
    qApp->installEventFilter(this);
    // Lets other code open a bill editor by its sign through this window.
    setOpenBillEditorLookup(this, [this](int sign) { return openBillEditor(sign); });
}

TfrmMain::~TfrmMain()
{
    // Removed first, so no key press reaches a window that is being torn down.
    qApp->removeEventFilter(this);
    // Saved while dxNavBar1 still exists, before the tabs go.
    saveLayout();
    // Screens leave while the window's bookkeeping still exists.
    const auto tabs = m_tabs.values();
    // A QPointer whose tab is already gone yields null, and deleting null does nothing.
    for (const QPointer<QWidget> &tab : tabs)
        delete tab.data();
}

void TfrmMain::loadTranslation() { installQtTranslations(this); }

void TfrmMain::createActions()
{
    for (const ScreenRow &row : screenTable()) {
        auto *act = new QAction(row.caption, this);
        act->setObjectName(row.action);
        if (!row.buttonCaption.isEmpty())
            act->setIconText(row.buttonCaption);
        if (!row.icon.isEmpty())
            act->setIcon(QIcon(row.icon));
        // A screen not built shows its action disabled.
        act->setEnabled(row.opens == OpensAs::Command || m_screens.contains(row.action));
        const QString name = row.action;
        // The name is captured by value, since row is only a loop reference.
        connectGuarded(act, &QAction::triggered, this, [this, name] { runAction(name); });
        m_actions.insert(row.action, act);
    }
}

void TfrmMain::createMenu()
{
    // Top-level menus are created first in menuBarMenus order, so the menu bar does not follow the
    // table's order.
    QHash<const MenuPlace *, QMenu *> menus;
    for (const MenuPlace *place : menuBarMenus())
        menus.insert(place, menuBar()->addMenu(place->caption));
    // A sub-menu appears where its first entry is.
    std::function<QMenu *(const MenuPlace *)> menuOf = [&](const MenuPlace *place) {
        // Parents are created before children through recursion. A parentless place missing from
        // menuBarMenus is appended at the end of the menu bar.
        if (QMenu *known = menus.value(place))
            return known;
        QMenu *menu =
            place->parent ? menuOf(place->parent)->addMenu(place->caption) : menuBar()->addMenu(place->caption);
        menus.insert(place, menu);
        return menu;
    };
    for (const ScreenRow &row : screenTable()) {
        if (!row.menu)
            continue;
        QMenu *menu = menuOf(row.menu);
        if (row.separatorBefore)
            menu->addSeparator();
        menu->addAction(m_actions.value(row.action));
    }
}

void TfrmMain::createToolBars()
{
    for (const ToolBarPlace *place : toolBars()) {
        QToolBar *tb = addToolBar(place->name);
        tb->setObjectName(place->name);
        tb->setMovable(false);
        tb->setFloatable(false);
        tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tb->setIconSize(QSize(32, 32));
        // Disabled so that no bar can be hidden through its toggle action.
        tb->toggleViewAction()->setEnabled(false);
        for (const ScreenRow &row : screenTable())
            if (row.toolBar == place)
                tb->addAction(m_actions.value(row.action));
    }
    setContextMenuPolicy(Qt::NoContextMenu); // the bars cannot be switched off or rearranged
}

QWidget *TfrmMain::createNavigation()
{
    dxNavBar1 = new QToolBox;
    dxNavBar1->setObjectName(QStringLiteral("dxNavBar1"));
    dxNavBar1->setMinimumWidth(180);
    for (const NavigationGroup *group : navigationGroups()) {
        auto *list = new QListWidget;
        list->setIconSize(QSize(24, 24));
        list->setFrameShape(QFrame::NoFrame);
        list->setSpacing(2);
        for (const ScreenRow &row : screenTable()) {
            if (row.navigation != group)
                continue;
            QAction *act = m_actions.value(row.action);
            auto *item =
                new QListWidgetItem(act->icon().isNull() ? QIcon(group->icon) : act->icon(), row.caption, list);
            item->setData(Qt::UserRole, row.action);
            // The first state comes from createActions; applyRights refreshes it after each login.
            if (!act->isEnabled())
                item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        }
        connectGuarded(list, &QListWidget::itemClicked, this,
                       [this](QListWidgetItem *item) { runAction(item->data(Qt::UserRole).toString()); });
        dxNavBar1->addItem(list, QIcon(group->icon), group->caption);
    }
    // restoreLayout may override this default after the first show.
    setCurrentNavigationGroup(defaultNavigationGroup().caption);
    return dxNavBar1;
}

void TfrmMain::createStatusBar()
{
    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("sb"));
    sb->setSizeGripEnabled(false);
    // Minimum widths are 200 for the user, 120 for the clock and 200 for the role. The last panel
    // has no minimum but takes the remaining width through stretch 1.
    const int widths[4] = {200, 120, 200, 0};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(sb);
        m_panels[i]->setMinimumWidth(widths[i]);
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        sb->addPermanentWidget(m_panels[i], i == 3 ? 1 : 0);
    }
}

// Panels are counted from 1, so statusText(2) is the clock.
QString TfrmMain::statusText(int panel) const { return m_panels[panel - 1]->text(); }

QString TfrmMain::currentNavigationGroup() const { return dxNavBar1->itemText(dxNavBar1->currentIndex()); }

// No match leaves the current group. With duplicate captions the last match wins.
void TfrmMain::setCurrentNavigationGroup(const QString &caption)
{
    for (int i = 0; i < dxNavBar1->count(); ++i)
        if (dxNavBar1->itemText(i) == caption)
            dxNavBar1->setCurrentIndex(i);
}

// Depends on the current working directory, not on the program's folder.
QString TfrmMain::storeFile() { return QDir::currentPath() + QStringLiteral("/store/frmMain"); }

void TfrmMain::restoreLayout()
{
    const QSettings store(storeFile(), QSettings::IniFormat);
    const QString group = store.value(kNavGroupKey).toString();
    if (!group.isEmpty())
        setCurrentNavigationGroup(group);
}

void TfrmMain::saveLayout() const
{
    // The store folder is created first so that QSettings can write the file.
    QDir().mkpath(QFileInfo(storeFile()).absolutePath());
    QSettings store(storeFile(), QSettings::IniFormat);
    store.setValue(kNavGroupKey, currentNavigationGroup());
}

QString TfrmMain::clockText(const QDateTime &time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The clock is the second panel.
void TfrmMain::Timer1Timer() { m_panels[1]->setText(clockText(QDateTime::currentDateTime())); }

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // showEvent comes again after minimising and restoring, but only the first one leads to login.
    if (m_shown)
        return;
    m_shown = true;
    // After the window is on the screen, so that the login dialog appears above it.
    QTimer::singleShot(0, this, guarded(this, &TfrmMain::firstShow));
}

// True when the page has no screen or nothing unsaved; otherwise the screen's queryClose answer
// decides.
bool TfrmMain::mayLeave(QWidget *page)
{
    TfrmBaseList *screen = screenOf(page);
    if (!screen || !screen->hasUnsavedChanges())
        return true;
    cxPageControl1->setCurrentWidget(page); // the person sees what would be lost
    return screen->queryClose();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Stops at the first screen that refuses. Pages asked before it stay open.
    for (int i = 0; i < cxPageControl1->count(); ++i) {
        if (!mayLeave(cxPageControl1->widget(i))) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

bool TfrmMain::closeScreens()
{
    QList<QWidget *> pages;
    // The home tab is never closed.
    for (int i = 0; i < cxPageControl1->count(); ++i)
        if (cxPageControl1->widget(i) != cxTabSheet1)
            pages << cxPageControl1->widget(i);
    // The pages are collected first because each deletion changes the tab indexes. The screen's
    // destroyed handler removes its tab and its m_tabs entry.
    for (QWidget *page : std::as_const(pages)) {
        if (!mayLeave(page))
            return false;
        delete page; // its screen writes its closing log row now, under the user leaving
    }
    return true;
}

void TfrmMain::firstShow()
{
    restoreLayout();
    runLogin();
    // runLogin closes the window when nobody logged in, so data is loaded only for a user.
    if (TfrmDM::instance().user)
        initData();
}

void TfrmMain::runLogin()
{
    TfrmDM &dm = TfrmDM::instance();
    dm.doLogin();
    if (!dm.user) {
        close();
        return;
    }
    // Status panels 1 and 3 show the user's name and role.
    m_panels[0]->setText(QStringLiteral("当前用户:") + dm.user->name);
    m_panels[2]->setText(QStringLiteral("用户角色:") + dm.user->role_name);
    applyRights();
    scheduledBackup->startIfDue(dm);
}

void TfrmMain::changeUser()
{
    // A new login runs only after every screen has agreed to close.
    if (closeScreens())
        runLogin();
}

void TfrmMain::applyRights()
{
    // Command actions keep their state. A screen action is enabled only when its screen is built,
    // its read right holds where the row checks it, and, for administrator-only rows, the current
    // user is a super user.
    for (const ScreenRow &row : screenTable())
        if (row.opens != OpensAs::Command)
            m_actions.value(row.action)
                ->setEnabled(
                    m_screens.contains(row.action) &&
                    (!row.checksRead || TfrmDM::instance().checkUserRight(row.caption, QStringLiteral("can_read"))) &&
                    (!row.administratorsOnly || (TfrmDM::instance().user && TfrmDM::instance().user->isSuper)));
    for (int group = 0; group < dxNavBar1->count(); ++group) {
        // Each page of dxNavBar1 is a QListWidget made by createNavigation, and its items mirror
        // their actions' state.
        auto *list = static_cast<QListWidget *>(dxNavBar1->widget(group));
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem *item = list->item(row);
            const bool on = m_actions.value(item->data(Qt::UserRole).toString())->isEnabled();
            item->setFlags(on ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
        }
    }
}

TfrmBaseBill *TfrmMain::openBillEditor(int sign)
{
    const BillKind *kind = findBillKind(sign);
    // Null when the sign matches no bill kind or actionTab gives no page.
    QWidget *page = kind ? actionTab(kind->actionName()) : nullptr;
    if (!page)
        return nullptr;
    cxPageControl1->setCurrentWidget(page);
    // Searches all descendants of the page, not only its direct children.
    return page->findChild<TfrmBaseBill *>();
}

void TfrmMain::initData() { cxTabSheet1->initData(); }

void TfrmMain::runAction(const QString &actionName)
{
    const ScreenRow *row = findScreenRow(actionName);
    if (!row)
        return;
    // Called by tests and other code as well as by the action's click: an
    // error ends here in either case.
    runGuarded(this, [&] {
        switch (row->opens) {
        case OpensAs::Tab:
            runTabAction(*row);
            break;
        case OpensAs::Modal:
            runModalAction(*row);
            break;
        case OpensAs::Command:
            (this->*row->command)();
            break;
        }
    });
}

bool TfrmMain::mayRead(const ScreenRow &row)
{
    // Rows without a read check always pass.
    return !row.checksRead || TfrmDM::instance().requireUserRight(this, row.caption, QStringLiteral("can_read"));
}

void TfrmMain::runTabAction(const ScreenRow &row)
{
    const ScreenFactory factory = m_screens.find(row.action);
    if (!factory || !mayRead(row))
        return;
    // operator[] inserts a null entry for a new action, which is filled below.
    QPointer<QWidget> &tab = m_tabs[row.action];
    if (!tab) {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        cxPageControl1->addTab(page, row.caption);
        tab = page;
        QDialog *screen = nullptr;
        // A screen that fails to open (its first query, say) leaves no empty tab behind.
        if (!runGuarded(this, [&] { screen = factory(this); })) {
            // Drops the entry that operator[] inserted above.
            m_tabs.remove(row.action);
            delete page;
            return;
        }
        // Borderless inside the tab; a screen that closes itself is
        // released, and its tab with it (see docs/application-shell.md).
        screen->setParent(page, Qt::Widget);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->setProperty(kActionProperty, row.action);
        const QString name = row.action;
        // Removes the tab and the m_tabs entry once the screen is gone, whether it closed itself
        // or was deleted.
        connectGuarded(screen, &QObject::destroyed, page, [this, name, page] {
            m_tabs.remove(name);
            cxPageControl1->removeTab(cxPageControl1->indexOf(page));
            page->deleteLater();
        });
        layout->addWidget(screen);
        screen->show();
    }
    // An existing tab is only brought to the front.
    cxPageControl1->setCurrentWidget(tab);
}

void TfrmMain::runModalAction(const ScreenRow &row)
{
    const ScreenFactory factory = m_screens.find(row.action);
    if (!factory || !mayRead(row))
        return;
    // The dialog is owned here and destroyed before the follow-up steps.
    std::unique_ptr<QDialog> dialog(factory(this));
    const int result = interaction().runModal(dialog.get());
    // Read before reset, because the dialog is gone afterwards.
    const bool needsLogin = dialog->property("ckNeedsLogin").toBool();
    dialog.reset();
    // Cleared data: no screen goes on showing (and saving into) what is gone.
    if (row.action == kClearData && result == QDialog::Accepted) {
        closeScreens();
        initData();
    }
    // A restore replaced every row and ended every login session: the
    // screens close and everybody logs in again.
    if (needsLogin) {
        closeScreens();
        runLogin();
        if (TfrmDM::instance().user)
            initData();
    }
}

void TfrmMain::openMakerWebsite() { interaction().openWithDefaultProgram(maker::website); }

void TfrmMain::actExitExecute()
{
    // Closing goes through closeEvent, so unsaved screens can still stop it.
    if (askYesNo(this, QStringLiteral("退出"), QStringLiteral("确定要退出系统吗？")))
        close();
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Only the first delivery (to the focused control) moves the focus; the
    // press itself goes on to that control.
    if (TfrmBaseForm::isEnterForNextControl(watched, event) && isAncestorOf(static_cast<QWidget *>(watched))) {
        TfrmBaseForm::showFocusMark(this);
        focusNextChild();
    }
    // The event always goes on; this filter never consumes it.
    return QMainWindow::eventFilter(watched, event);
}
