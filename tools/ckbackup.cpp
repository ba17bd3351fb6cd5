// ckbackup: the backup of scripts/backup (cron on the database server) and a
// check of a backup file. Connects as an administrative account over the
// server's socket, so it reads the password hashes directly (docs/backups.md).
//   ckbackup backup --socket PATH --user NAME --database DB --folder DIR
//                   [--keep-daily N] [--keep-weekly N]
//   ckbackup verify FILE
#include "data/Backup.h"
#include "data/BackupSchedule.h"
#include "data/DbConnection.h"
#include "data/DbError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

// Runs one automatic backup, then prunes the folder; any Backup::Error or DbError raised on the
// way reaches the handlers in main, which print it and return 1.
int backup(const QCommandLineParser &args)
{
    ConnectionSettings settings;
    settings.socket = args.value(QStringLiteral("socket"));
    settings.user = args.value(QStringLiteral("user"));
    settings.database = args.value(QStringLiteral("database"));
    const QString folder = args.value(QStringLiteral("folder"));
    DbConnection db(QStringLiteral("ckbackup"));
    db.configure(settings);
    db.open();
    // The folder must exist before the new file's path inside it is used.
    Backup::ensureFolder(folder);
    // The file name is built from the folder, the database name, the Automatic kind and the
    // current time, and the Direct passwords mode matches the administrative socket login
    // described in the file header.
    const Backup::Made made = Backup::make(
        db, Backup::newFilePath(folder, settings.database, Backup::Kind::Automatic, QDateTime::currentDateTime()),
        Backup::Passwords::Direct);
    // The backup is logged in the database itself, with "scripts/backup" as the program that made
    // it.
    Backup::record(db, made, Backup::kindText(Backup::Kind::Automatic), QStringLiteral("scripts/backup"));
    // The keep counts default to 7 and 4, and toInt() turns a non-numeric value into 0.
    const QStringList removed = Backup::prune(folder, args.value(QStringLiteral("keep-daily")).toInt(),
                                              args.value(QStringLiteral("keep-weekly")).toInt());
    QTextStream out(stdout);
    out << "backup: " << made.path << " (" << made.size << " bytes, " << made.manifest.totalRows() << " rows)\n";
    // Each file that prune deleted is reported on its own line after the summary.
    for (const QString &file : removed)
        out << "backup: removed " << file << "\n";
    return 0;
}

// Prints the manifest that Backup::verify returns for the file; any error it throws is handled in
// main.
int verify(const QString &path)
{
    const Backup::Manifest m = Backup::verify(path);
    QTextStream out(stdout);
    // The passwords flag only chooses the wording at the end of the header line.
    out << "schema version " << m.schemaVersion << ", made " << m.created.toString(Qt::ISODate) << " by " << m.program
        << (m.passwords ? ", with passwords\n" : ", without passwords\n");
    for (const Backup::Table &t : m.tables)
        out << t.name << " " << t.rows << "\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addPositionalArgument(QStringLiteral("command"), QStringLiteral("backup or verify"));
    // Only database and the keep counts have defaults, so main checks socket, user and folder
    // itself.
    args.addOptions(
        {{QStringLiteral("socket"), QStringLiteral("server socket"), QStringLiteral("path")},
         {QStringLiteral("user"), QStringLiteral("administrative account"), QStringLiteral("name")},
         {QStringLiteral("database"), QStringLiteral("database"), QStringLiteral("name"), QStringLiteral("ck_db")},
         {QStringLiteral("folder"), QStringLiteral("backup folder"), QStringLiteral("path")},
         {QStringLiteral("keep-daily"), QStringLiteral("daily backups kept"), QStringLiteral("n"), QStringLiteral("7")},
         {QStringLiteral("keep-weekly"), QStringLiteral("weekly backups kept"), QStringLiteral("n"),
          QStringLiteral("4")}});
    // An unknown option makes process() print an error and exit before any command runs.
    args.process(app);
    const QStringList positional = args.positionalArguments();
    QTextStream err(stderr);
    try {
        // If socket, user or folder is missing, control falls through to the usage text.
        if (positional.value(0) == QLatin1String("backup") && args.isSet(QStringLiteral("socket")) &&
            args.isSet(QStringLiteral("user")) && args.isSet(QStringLiteral("folder")))
            return backup(args);
        // Takes exactly one file after the command, for example "verify a.bak"; no file or extra
        // arguments get the usage text.
        if (positional.value(0) == QLatin1String("verify") && positional.size() == 2)
            return verify(positional[1]);
    } catch (const Backup::Error &e) {
        err << "backup: " << e.message() << "\n";
        return 1;
    } catch (const DbError &e) {
        err << "backup: " << e.message() << "\n";
        return 1;
    }
    // Exit codes are 0 on success, 1 on a caught error and 2 for bad usage.
    err << "usage: ckbackup backup --socket PATH --user NAME [--database DB] --folder DIR [--keep-daily N] "
           "[--keep-weekly N] | ckbackup verify FILE\n";
    return 2;
}
