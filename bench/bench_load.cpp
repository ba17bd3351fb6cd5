// Many clerks saving at once: N client processes (ck_load_client) each save
// bills of random kinds with random lines of a shared set of goods and stores
// for a fixed time, through the bill editor's save; then the database is
// checked: every bill a client was told is saved is there whole, no number
// twice, no bill in part, stock figures equal to a rebuild. Then two clients
// reserve numbers of one kind and day as fast as they can.
//
//   bench/run bench_load [--clients 8] [--seconds 60] [--bill-lines 5] [--goods 50] [--stores 5] [--numbers 1000]
#include "BenchHistory.h"
#include "LoadRun.h"
#include "ScriptedInteraction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

QStringList runClients(const ConnectionSettings &s, const QList<QStringList> &arguments)
{
    return runLoadClients(QStringLiteral(CK_LOAD_CLIENT), s, arguments);
}

void printFaults(const QStringList &faults)
{
    std::printf("faults: %lld\n", static_cast<long long>(faults.size()));
    for (const QString &f : faults.mid(0, 20))
        std::printf("  %s\n", qPrintable(f));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const HistoryOptions history(parser);
    const QCommandLineOption clients(QStringLiteral("clients"), QStringLiteral("clients"), QStringLiteral("n"),
                                     QStringLiteral("8"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("run time"), QStringLiteral("s"),
                                     QStringLiteral("60"));
    const QCommandLineOption billLines(QStringLiteral("bill-lines"), QStringLiteral("lines per bill"),
                                       QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption goods(QStringLiteral("load-goods"), QStringLiteral("goods shared by the clients"),
                                   QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption stores(QStringLiteral("load-stores"), QStringLiteral("stores shared by the clients"),
                                    QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption numbers(QStringLiteral("numbers"), QStringLiteral("numbers per client"),
                                     QStringLiteral("n"), QStringLiteral("1000"));
    parser.addOptions({clients, seconds, billLines, goods, stores, numbers});
    parser.addHelpOption();
    parser.process(app);
    setInteraction(std::make_unique<ScriptedInteraction>());
    const ConnectionSettings settings = history.settings();
    DbConnection db(QStringLiteral("bench_load"));
    db.configure(settings);
    db.open();
    writeLoadMasterData(db, parser.value(goods).toInt(), parser.value(stores).toInt());

    const int n = parser.value(clients).toInt();
    QList<QStringList> args;
    for (int i = 1; i <= n; ++i)
        args << QStringList{QStringLiteral("--seconds"), parser.value(seconds),    QStringLiteral("--lines"),
                            parser.value(billLines),     QStringLiteral("--seed"), QString::number(i)};
    QElapsedTimer clock;
    clock.start();
    QStringList lines = runClients(settings, args);
    const double elapsed = clock.elapsed() / 1000.0;
    const LoadTally t = tallyLoad(lines);
    std::printf("%d clients x %s s, %s-line bills: %d saved, %d failed, %.1f bills/s, %d saves retried "
                "(%d attempts in all)\n",
                n, qPrintable(parser.value(seconds)), qPrintable(parser.value(billLines)), t.saved, t.failed,
                t.saved / elapsed, t.retried, t.attempts);
    printFaults(loadFaults(db, lines));

    const QStringList reserve{QStringLiteral("--numbers"), parser.value(numbers)};
    lines = runClients(settings, {reserve, reserve});
    std::printf("2 clients x %s numbers of one kind and day: %lld handed out\n", qPrintable(parser.value(numbers)),
                static_cast<long long>(lines.size()));
    printFaults(loadFaults(db, lines));
    return 0;
}
