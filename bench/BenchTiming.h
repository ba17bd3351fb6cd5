#pragma once

// Timing helpers shared by the benchmarks.

#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <vector>

inline QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// The middle one of a run's times.
inline double medianOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Median time of `work` in milliseconds, each run after an untimed `prepare`.
inline double medianMs(
    int repeat, const std::function<void()> &work, const std::function<void()> &prepare = [] {})
{
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return medianOf(std::move(times));
}

// Seconds `work` takes, run once.
inline double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}
