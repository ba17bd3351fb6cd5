#pragma once

#include <QHash>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Creates the screen of one action, owned by `owner`. Screens are dialogs so
// that one class can live in a tab or run modally.
using ScreenFactory = std::function<QDialog *(QWidget *owner)>;

// Which screen each main-window action opens, by action name: the factories
// of the screen table (ScreenTable.h), which a test may replace. An action
// without an entry has no screen and is shown disabled.
class ScreenRegistry
{
public:
    void add(const QString &actionName, ScreenFactory factory) { m_factories.insert(actionName, std::move(factory)); }
    void remove(const QString &actionName) { m_factories.remove(actionName); }
    bool contains(const QString &actionName) const { return m_factories.contains(actionName); }
    // Empty function when the action has no screen.
    ScreenFactory find(const QString &actionName) const { return m_factories.value(actionName); }

    template <class Screen>
    void add(const QString &actionName)
    {
        add(actionName, [](QWidget *owner) -> QDialog * { return new Screen(owner); });
    }

private:
    QHash<QString, ScreenFactory> m_factories;
};

// The factories of every row of the screen table; also registers each bill
// kind's editor for whatever opens a bill of that kind (the bill finder).
ScreenRegistry standardScreens();
