#pragma once

#include <QString>
#include <functional>

// Sees the text of every statement a DbConnection runs, before it runs: how a
// test learns what one action asks of the server. An empty function (the
// default) observes nothing.
void observeStatements(std::function<void(const QString &sql)> observer);
