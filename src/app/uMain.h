#pragma once

#include "app/ScheduledBackup.h"
#include "app/ScreenRegistry.h"
#include "app/ScreenTable.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class QAction;
class QDateTime;
class QLabel;
class QListWidget;
class QTabWidget;
class QToolBox;
class TfrmBaseBill;
class THomeDashboard;

// The program's main window: actions, menu, tool bars and navigation pane
// built from the screen table, the tabbed work area with the home dashboard as its first
// tab, and the status bar with the user, the clock and the role.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(ScreenRegistry screens = standardScreens(), QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The login step: at first show and on "更换用户". Closes the window when
    // nobody is logged in; otherwise the menus follow the user's rights.
    void runLogin();
    // "更换用户": the screens of the user leaving close first, then the login step.
    void changeUser();
    // "退出系统": asks, then closes the window.
    void actExitExecute();
    // "访问作者网站": the maker's web page in the default browser.
    void openMakerWebsite();
    // Fills the home dashboard.
    void initData();
    // Runs an action as a click on its menu entry, tool bar button or navigation item does;
    // an error is shown under "错误" and goes no further.
    void runAction(const QString &actionName);

    QAction *action(const QString &actionName) const { return m_actions.value(actionName); }
    // The tab page an action opened, or nullptr.
    QWidget *actionTab(const QString &actionName) const { return m_tabs.value(actionName); }
    // Text of a status bar panel, 1 to 4.
    QString statusText(int panel) const;
    // The navigation group that is open.
    QString currentNavigationGroup() const;
    void setCurrentNavigationGroup(const QString &caption);

    // Layout file of the navigation pane: store/frmMain under the working folder.
    static QString storeFile();
    void restoreLayout();
    void saveLayout() const;

    static QString clockText(const QDateTime &time);

    QTabWidget *cxPageControl1;
    THomeDashboard *cxTabSheet1;
    QToolBox *dxNavBar1;
    QTimer Timer1;
    // The day's backup of the desktop's own database, started after a login.
    ScheduledBackup *scheduledBackup;

protected:
    void showEvent(QShowEvent *event) override;
    // Leaving the program (close box or "退出系统") asks in every tab with
    // unsaved work, as the tab's own "关闭" does; a No keeps the program open.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadTranslation();
    void createActions();
    void createMenu();
    void createToolBars();
    QWidget *createNavigation();
    void createStatusBar();
    void firstShow();
    bool mayRead(const ScreenRow &row);
    // Asks in a tab whose screen holds unsaved work, shown while it asks;
    // false: the person keeps the work.
    bool mayLeave(QWidget *page);
    // Closes the screen of every tab, asking first where work is unsaved;
    // false when the person keeps one, which stays open with those after it.
    bool closeScreens();
    // Actions whose module the user may not read are disabled in the menu,
    // on the tool bars and in the navigation pane.
    void applyRights();
    // The editor of a bill kind open in a tab, brought to the front.
    TfrmBaseBill *openBillEditor(int sign);
    void runTabAction(const ScreenRow &row);
    void runModalAction(const ScreenRow &row);
    void Timer1Timer();

    ScreenRegistry m_screens;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QPointer<QWidget>> m_tabs;
    QLabel *m_panels[4] = {};
    bool m_shown = false;
};
