#pragma once

#include "data/DbConnection.h"

#include <QHash>
#include <QString>
#include <memory>

// Puts the test database back into the state it had right after it was loaded
// from database/*.sql, without loading the files again: the tables whose rows
// or auto-increment counters changed are emptied and refilled from a copy of
// the freshly loaded rows. The balance tables that the stock triggers keep end
// as the triggers leave them after the refill. tb_schema_version is never
// touched. Works over an administrative connection (the operating-system user
// on the server's local socket), because emptying tables needs rights that the
// client account does not have.
class DatabaseReset
{
public:
    // Loads the database from the files the first time a test program asks for it.
    explicit DatabaseReset(const QString &database);
    ~DatabaseReset();

    void reset();
    DbConnection &admin() { return *m_admin; }

    static ConnectionSettings adminSettings(const QString &database);

private:
    void rememberFreshState();
    QHash<QString, QString> fingerprints();

    QString m_database;
    std::unique_ptr<DbConnection> m_admin;
};
