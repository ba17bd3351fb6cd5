#pragma once

#include <QString>

class DbConnection;

// Conditions that select the texts beginning with a given prefix, such as
// every class below a class code. The prefix is taken literally: '%', '_'
// and '\' in it match only themselves.

// The LIKE pattern, for binding to a placeholder ("class_no like ?").
QString likePrefixPattern(const QString &prefix);
// "<column> like '<pattern>'", quoted by the connection, for statements composed as text.
QString likePrefixCondition(const DbConnection &db, const QString &column, const QString &prefix);
