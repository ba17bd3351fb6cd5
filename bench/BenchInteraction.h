#pragma once

// The person at the screen during a benchmark: says yes to every question
// (the stock question included), lets every notice pass and closes every
// dialog; a benchmark that needs a dialog played overrides runModal.

#include "BenchTiming.h"
#include "data/Interaction.h"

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
