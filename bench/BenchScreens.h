#pragma once

// What the benchmarks of screens share: the person at the screen, the start
// of such a benchmark on a generated history, and for report screens: the
// screen shown at a fixed size, its grid painted, a period set, and the
// baseline of reading a statement's rows into memory as a dataset keeps them.

#include "BenchHistory.h"
#include "BenchTiming.h"
#include "data/DbError.h"
#include "data/Interaction.h"
#include "data/udm.h"
#include "frames/GridView.h"
#include "frames/uBaseReport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <cstdio>
#include <functional>
#include <memory>

// Says yes to every question (the stock question included), lets every
// notice pass and closes every dialog; a benchmark that needs a dialog played
// overrides runModal.

class Agreeing : public Interaction
{
public:
    void showWarning(QWidget *, const QString &caption, const QString &message) override { said(caption, message); }
    void showInfo(QWidget *, const QString &caption, const QString &message) override { said(caption, message); }
    bool askYesNo(QWidget *, const QString &, const QString &) override { return true; }
    void notify(QWidget *, const QString &, const QString &) override {}
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString getExistingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    bool openWithDefaultProgram(const QString &) override { return false; }
    int runModal(QDialog *) override { return 0; }
    void beginBusy() override {}
    void endBusy() override {}

private:
    // A message means the step did not do what is timed: say so.
    static void said(const QString &caption, const QString &message)
    {
        out() << QStringLiteral("  (message %1: %2)").arg(caption, message) << Qt::endl;
    }
};

// Runs a benchmark of screens (offscreen, logged in as an administrator) on
// the history generated on the server that bench/run started, or, with
// --reuse, on one generated before; `measure` gets the connection and the
// number of runs per timing (--repeat).
inline int runScreenBench(int argc, char **argv, int defaultRepeat, std::unique_ptr<Interaction> person,
                          const std::function<void(DbConnection &, int repeat)> &measure)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const HistoryOptions history(parser);
    const RunOptions run(parser, defaultRepeat);
    parser.process(app);
    setInteraction(std::move(person));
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

// Every row and column of a statement fetched into memory, one QVariant per cell.
inline QList<QVariantList> readAll(DbConnection &db, const QString &sql, const QVariantList &binds = {},
                                   const QVariantMap &named = {})
{
    QSqlQuery q = db.read(sql, binds, named);
    const int columns = q.record().count();
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows << row;
    }
    return rows;
}

// The same, rows counted and dropped: the baseline of reading a result as a client does.
inline int fetchAll(DbConnection &db, const QString &sql, const QVariantList &binds = {})
{
    return int(readAll(db, sql, binds).size());
}

// Medians of the query button until the first page is painted and until every
// row is painted (a result read page by page shows its first page before the
// rest arrives, the window answering between pages), in milliseconds. The
// first page is painted from the posted events alone: letting the event loop
// run would also read the next page, which the person sees only later.
struct QueryTimes {
    double firstPage = 0;
    double everyRow = 0;
};
inline QueryTimes queryToPaintedRows(TfrmBaseReport &screen, int repeat)
{
    std::vector<double> firstPage, everyRow;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer t;
        t.start();
        screen.cxButton1Click();
        QCoreApplication::sendPostedEvents();
        screen.cxGrid1->table()->viewport()->repaint();
        firstPage.push_back(double(t.nsecsElapsed()) / 1e6);
        while (screen.FDQuery1.isFetching())
            QCoreApplication::processEvents();
        paint(screen);
        everyRow.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return {medianOf(std::move(firstPage)), medianOf(std::move(everyRow))};
}
