#pragma once

// The generated history the benchmarks run on: goods in classes, stores,
// opening stock and bills of every kind over some years, written on the
// server by a few statements.

#include "data/DbConnection.h"

#include <QCommandLineOption>
#include <QString>
#include <functional>

class QCommandLineParser;

// Sizes of the generated history.
struct Scale {
    int goods = 5000;
    int stores = 20;
    int bills = 40000;
    int lines = 200000;
    int years = 3;
};

// Runs a statement and reads every row it returns, as a client would.
void drain(DbConnection &db, const QString &sql);

// One line of a benchmark's table: what was timed and its time, the baseline
// measured in the same run and its time, their ratio, and the target.
void report(const QString &what, double ms, const QString &baseline, double baselineMs, const QString &target);

// Runs one step and prints how long it took.
void timed(const QString &what, const std::function<void()> &step);

// Classes: 50 top classes with 10 subclasses each; goods spread over the
// subclasses; opening stock for every goods in two stores; bills over
// `years` years ending today, most of them purchases and sales.
void generate(DbConnection &db, const Scale &s);

// The options of a benchmark on a generated history: --port and --database
// of the server that bench/run started, and the sizes of the history.
class HistoryOptions
{
public:
    // Adds the options to the parser.
    explicit HistoryOptions(QCommandLineParser &parser);
    // After the parser processed the command line.
    ConnectionSettings settings() const;
    Scale scale() const;

private:
    QCommandLineParser &m_parser;
    QCommandLineOption m_port, m_database, m_lines, m_bills, m_goods, m_stores;
};
