#pragma once

#include "data/DbConnection.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Clearing business data: the groups of tables that can be emptied, and the
// clearing itself, all chosen groups in one transaction.
namespace ClearData {

struct Group {
    QString caption;        // the box that chooses it
    QStringList statements; // run in this order
};

// Every group, in the order in which they are cleared.
const QVector<Group> &groups();

// Clears the groups with these captions, in the order of groups(), all in one
// transaction: everything or, when the server refuses a statement, nothing
// (the DbError goes on to the caller). Refused as a whole, with a DbError,
// when clearing the employees would leave no administrator who can log in.
void run(DbConnection &db, const QStringList &captions);

// How long a clearing waits for the server's answer, in seconds: clearing
// every bill of a ten-year history took ten minutes on a busy machine, as
// long as the program's connection waits, so the clearing runs on a
// connection of its own that waits a day.
constexpr int kReadTimeout = 24 * 3600;

// The connection settings of a clearing: the program's, waiting kReadTimeout.
ConnectionSettings connectionSettings(const ConnectionSettings &program);

} // namespace ClearData
