#pragma once

#include <QString>

// Puts a test database back into the state it had right after it was loaded
// from the project's SQL files, without loading the files again: the tables
// whose rows or auto-increment counters changed are emptied and refilled from
// a copy of the freshly loaded rows. The balance tables that the stock
// triggers keep end as the triggers leave them after the refill, and
// tb_schema_version is never touched. Runs as the administrative account,
// since emptying tables is beyond the client account.

// Loads the database from the files the first time a test program asks for it
// and remembers its fresh state.
void prepareTestDatabase(const QString &database);
// Back to the fresh state.
void resetTestDatabase(const QString &database);
