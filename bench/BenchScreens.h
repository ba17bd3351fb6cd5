#pragma once

// What the benchmarks of screens share: the person at the screen, and the
// start of such a benchmark on a generated history.

#include "BenchHistory.h"
#include "BenchTiming.h"
#include "data/DbError.h"
#include "data/Interaction.h"
#include "data/udm.h"

#include <QApplication>
#include <QCommandLineParser>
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
