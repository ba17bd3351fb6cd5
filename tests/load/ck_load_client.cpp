// One clerk of the load runs, in a process of its own: saves bills for some
// seconds (or reserves bill numbers) on the database given, and writes a line
// per bill to its standard output for the checker.
//   ck_load_client --port P --database D [--host H] [--seconds S] [--lines L] [--seed N] [--numbers COUNT]
#include "LoadRun.h"
#include "ScriptedInteraction.h"
#include "data/DbError.h"
#include "data/udm.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("server"), QStringLiteral("host"),
                                  QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("port"), QStringLiteral("port"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("database"), QStringLiteral("name"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("run time"), QStringLiteral("s"),
                                     QStringLiteral("5"));
    const QCommandLineOption lines(QStringLiteral("lines"), QStringLiteral("lines per bill"), QStringLiteral("n"),
                                   QStringLiteral("5"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("random seed"), QStringLiteral("n"),
                                  QStringLiteral("1"));
    const QCommandLineOption numbers(QStringLiteral("numbers"), QStringLiteral("only reserve numbers"),
                                     QStringLiteral("count"));
    parser.addOptions({host, port, database, seconds, lines, seed, numbers});
    parser.process(app);

    setInteraction(std::make_unique<ScriptedInteraction>());
    ConnectionSettings settings = ConnectionSettings::fixed();
    settings.host = parser.value(host);
    settings.port = parser.value(port).toInt();
    settings.database = parser.value(database);
    TfrmDM dm(settings);
    QTextStream out(stdout);
    try {
        if (parser.isSet(numbers))
            reserveNumbers(dm, parser.value(numbers).toInt(), out);
        else
            runLoadClient(dm,
                          {.seconds = parser.value(seconds).toInt(),
                           .lines = parser.value(lines).toInt(),
                           .seed = parser.value(seed).toUInt()},
                          out);
    } catch (const DbError &e) {
        out << "stopped " << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
