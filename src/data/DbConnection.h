#pragma once

#include "ColumnInfo.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>

struct ConnectionSettings {
    QString host;
    int port = 3306;
    QString user;
    QString password;
    QString database;
    // The server's socket on this machine, instead of host and port (the
    // administrative account of scripts/backup); empty: over TCP.
    QString socket;
    // How long the program waits for the server's answer to one statement,
    // in seconds, before it takes the connection for lost. Work known to run
    // longer (clearing every bill of a long history) uses a connection of its
    // own that waits longer.
    int readTimeout = 600;

    // The settings compiled into the program.
    static ConnectionSettings fixed();
};

// Owns the program's one database connection. Every statement of the program
// runs through exec(), which turns failures into DbError and survives a
// dropped connection: it reconnects once, lets the owner restore per-connection
// state (temporary tables), and repeats the statement when it only reads.
// Transactions do not nest: starting one while another is open is refused,
// since the server would silently commit the outer one. An UPDATE reports
// the rows it matched, changed or not (CLIENT_FOUND_ROWS).
class DbConnection
{
public:
    enum class Kind { Read, Write };

    explicit DbConnection(const QString &connectionName);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // Clears whatever was configured before and applies these settings.
    void configure(const ConnectionSettings &settings);
    void open();
    void close();
    bool isOpen() const;
    QSqlDatabase database() const;

    // Runs after a successful reconnect, before a read is repeated.
    void setOnReconnect(std::function<void()> fn) { m_onReconnect = std::move(fn); }

    // Runs one statement. `binds` are positional values for '?' placeholders,
    // `named` the values of ':name' placeholders.
    QSqlQuery exec(const QString &sql, Kind kind = Kind::Write, const QVariantList &binds = {},
                   const QVariantMap &named = {});
    QSqlQuery read(const QString &sql, const QVariantList &binds = {}, const QVariantMap &named = {})
    {
        return exec(sql, Kind::Read, binds, named);
    }

    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // A value typed by a person, written as an SQL literal the server reads
    // back unchanged (quotes and escapes done by the driver).
    QString quote(const QString &text) const;

    int serverConnectionId();

    // The step between the ids that one INSERT of several rows gives them when
    // the server hands them out consecutively (its auto-increment lock mode
    // guarantees it for a plain multi-row INSERT); 0 when it does not, and
    // rows must be inserted one by one to learn their ids. Asked once per
    // connection.
    int consecutiveInsertStep();

    // The column definitions of a table of the connected database, read once
    // and kept; empty when there is no such table.
    const TableColumns &columns(const QString &table);
    // Reads a table's definitions again on the next request (after the server
    // refused a value that the kept definitions allowed).
    void forgetColumns(const QString &table) { m_columns.remove(table); }

private:
    QSqlQuery run(const QString &sql, const QVariantList &binds, const QVariantMap &named, bool &lostConnection);
    void reconnect();
    [[noreturn]] void fail(const QSqlError &error, const QString &where) const;
    void followTransaction(const QString &sql);

    QString m_name;
    bool m_inTransaction = false;
    QHash<QString, TableColumns> m_columns;
    // The connection was lost and could not be reopened yet: the next
    // statement tries again instead of failing for the rest of the run.
    bool m_lost = false;
    int m_insertStep = -1; // not asked yet
    std::function<void()> m_onReconnect;
};

// Rolls back when it leaves scope without commit(), including by an exception.
class TransactionGuard
{
public:
    explicit TransactionGuard(DbConnection &db) : m_db(db) { m_db.beginTransaction(); }
    ~TransactionGuard();
    void commit();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

private:
    DbConnection &m_db;
    bool m_done = false;
};
