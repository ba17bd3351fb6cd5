#pragma once

#include "ScriptedInteraction.h"
#include "data/DbConnection.h"
#include "data/udm.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class QLineEdit;
class QWidget;

// Shared set-up of every test program: a database of its own (named after the
// program) loaded from database/*.sql on the server that scripts/test started
// and brought back to that state for every reset, a data module connected to
// it as the client account, the scripted conversation service and a logged-in
// administrator. While it lives, the current directory is a
// temporary folder of its own, so layout files (store/) stay out of the tree.
class TestFixture
{
public:
    // Settings of the test server for the given database.
    static ConnectionSettings settings(const QString &database = databaseName());
    static QString databaseName();
    // Drops and recreates a database from the project's SQL files.
    static void loadDatabase(const QString &database = databaseName());

    // Loads a fresh database, builds the data module and logs the administrator in.
    TestFixture();
    ~TestFixture();

    // Database as freshly loaded, new data module, same conversation service
    // (cleared); the running test function fails on any unexpected Qt warning.
    void reset();
    // Fails the running test function on every Qt warning it did not announce
    // with QTest::ignoreMessage (a test program's init() calls it, or reset()).
    static void failOnWarnings();
    // Logs in as the user linked to the employee with this name, as the login dialog does.
    void loginAs(const QString &employeeName);

    TfrmDM &dm() { return *m_dm; }
    DbConnection &db() { return m_dm->FDConnection1; }
    ScriptedInteraction &ui() { return *m_ui; }

    // First column of the first row of a statement run on the data module's connection.
    QVariant scalar(const QString &sql);
    void exec(const QString &sql) { db().exec(sql); }
    // Runs a statement on the test database as the administrative account
    // (over the test server's socket), for what the client account may not
    // do: changing tables, routines or triggers.
    static void adminExec(const QString &sql, const QString &database = databaseName());
    // rows() of a statement run as the administrative account.
    static QStringList adminRows(const QString &sql, const QString &database = databaseName());
    static QSqlQuery adminQuery(const QString &sql, const QString &database = databaseName());
    // A connection of its own as the administrative account, under the given
    // name, for a thread of its own (another client holding locks while the
    // test's thread is blocked in a save).
    static QSqlDatabase adminConnection(const QString &name, const QString &database = databaseName());
    // Waits until another session of the database has been running one
    // statement for a while, as one waiting for a lock does (true), asking
    // through `q`, or gives up after the time-out.
    static bool waitForBlockedSession(QSqlQuery &q, int timeoutMs = 30000);
    // Options of the mariadb command-line tools for the administrative account.
    static QStringList adminClientOptions();

    // Every row of a result as one line "v1 v2 …": numbers (also numeric texts)
    // in their shortest form up to 15 digits, NULL as "-".
    static QStringList rows(DbConnection &db, const QString &sql);
    QStringList rows(const QString &sql) { return rows(db(), sql); }

    // Types a text into a widget one character at a time, as a keyboard or an
    // input method would (QTest::keyClicks takes Latin-1 only).
    static void typeText(QWidget *widget, const QString &text);
    // The most characters a text box takes (Chinese ones, up to 1000).
    static int longestAccepted(const QLineEdit *edit);

    // A path in the temporary working folder.
    QString workPath(const QString &relative = {}) const { return m_workDir.filePath(relative); }
    // Fails the running test when a question, file dialog or modal dialog came unscripted.
    void checkNoUnexpectedDialogs() const;

private:
    static QStringList rows(QSqlQuery &q);
    static QString adminUser();

    QTemporaryDir m_workDir;
    QString m_previousDir;
    ScriptedInteraction *m_ui = nullptr;
    std::unique_ptr<TfrmDM> m_dm;
};
