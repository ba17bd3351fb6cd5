#pragma once

#include "app/ScreenRegistry.h"

#include <QString>
#include <QVector>

class TfrmMain;

// Every function of the main window as one row: how it is called, where it
// sits, how it opens, what right it needs and what screen it creates. The
// window's actions, menu bar, tool bars and navigation pane are built from
// these rows, the screen registry takes their factories, and the module rows
// of the database (tb_module) are the rows' captions (a test compares them).
// Adding a screen is adding a row.

enum class OpensAs {
    Tab,     // in a tab of the work area, one tab per action
    Modal,   // as a modal dialog, released when it closes
    Command, // a function of the main window itself
};

// A menu of the menu bar, or a sub-menu of another menu.
struct MenuPlace {
    QString caption;
    const MenuPlace *parent = nullptr;
};

// A group of the navigation pane.
struct NavigationGroup {
    QString caption;
    QString icon; // the group's picture, also that of its entries without one of their own
};

// A tool bar, named by its object name.
struct ToolBarPlace {
    QString name;
};

using WindowCommand = void (TfrmMain::*)();

struct ScreenRow {
    QString action;  // object name of the action, "actStore"
    QString caption; // text of its menu entry and navigation item, tab title, module of its read right
    QString icon;    // resource path of its picture; empty: its navigation group's
    // Where it sits; null: not there. Entries of a menu, of a group and of a
    // tool bar come in the order of the rows; sub-menus where their first entry is.
    const MenuPlace *menu = nullptr;
    bool separatorBefore = false; // a separator line above its menu entry
    const NavigationGroup *navigation = nullptr;
    const ToolBarPlace *toolBar = nullptr;
    QString buttonCaption; // on its tool bar button, when shorter than the caption
    OpensAs opens = OpensAs::Tab;
    bool checksRead = true;          // can_read under the caption is tested before it opens
    bool administratorsOnly = false; // offered to the administrator role only (the screen checks it too)
    bool isModule = true;            // the caption is a module of rights (a row of tb_module)
    QString screenModule;            // the module the screen itself checks and logs under, when not the caption
    ScreenFactory factory;           // Tab and Modal: creates the screen
    WindowCommand command{nullptr};  // Command: the window's function it runs
    int billSign = -1;               // the bill kind whose editor the screen is; -1: none
};

// The rows in the order of the navigation pane.
const QVector<ScreenRow> &screenTable();
// The row of an action, or nullptr.
const ScreenRow *findScreenRow(const QString &action);

// The menus of the menu bar, the navigation groups and the tool bars, each in order.
const QVector<const MenuPlace *> &menuBarMenus();
const QVector<const NavigationGroup *> &navigationGroups();
const QVector<const ToolBarPlace *> &toolBars();
// The group open when no saved layout exists.
const NavigationGroup &defaultNavigationGroup();
