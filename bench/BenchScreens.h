#pragma once

// What the screen benchmarks share: their main(), a report screen shown at a
// fixed size, its grid painted, a period set, and the baseline of reading a
// statement's rows into memory as a dataset keeps them.

#include "BenchHistory.h"
#include "data/DbConnection.h"
#include "data/DbError.h"
#include "data/udm.h"
#include "frames/GridView.h"
#include "frames/uBaseReport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <cstdio>
#include <functional>

inline void showScreen(TfrmBaseReport &screen)
{
    screen.resize(1280, 720);
    screen.show();
    QCoreApplication::processEvents();
}

inline void paint(TfrmBaseReport &screen)
{
    QCoreApplication::processEvents();
    screen.cxGrid1->table()->viewport()->repaint();
}

// The period from `from` up to the day before `to` ('yyyy-MM-dd' each).
inline void setPeriod(TfrmBaseReport &screen, const QString &from, const QString &to)
{
    screen.cxDateEdit1->setDate(QDate::fromString(from, Qt::ISODate));
    screen.cxDateEdit2->setDate(QDate::fromString(to, Qt::ISODate).addDays(-1));
}

// Every row and column of a statement fetched into memory, as a dataset keeps them.
inline int fetchAll(DbConnection &db, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q = db.read(sql, binds);
    const int columns = q.record().count();
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows << row;
    }
    return int(rows.size());
}

// The main() of a screen benchmark: the history's and the run's options, a
// data module logged in as the administrator, the history generated unless
// reused, then `measure` with the runs per timing.
inline int runScreenBenchmark(int argc, char **argv, const std::function<void(DbConnection &, int repeat)> &measure)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const HistoryOptions history(parser);
    const RunOptions run(parser, 3);
    parser.process(app);
    try {
        TfrmDM dm(history.settings());
        logInAsAdministrator(dm);
        if (!run.reuse())
            generate(dm.FDConnection1, history.scale());
        measure(dm.FDConnection1, run.repeat());
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench failed: %s\n  in: %s\n", qPrintable(e.message()), qPrintable(e.where()));
        return 1;
    }
    return 0;
}
