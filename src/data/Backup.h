#pragma once

#include "BackupFile.h"

#include <QString>
#include <functional>

class DbConnection;

// Making a backup of the database and restoring one (docs/backups.md). Both
// run on a connection of their own, so that the window goes on while they
// work; failures come as Backup::Error (the file) or DbError (the server).
namespace Backup {

// The first schema version whose databases make backups: an older one cannot
// be restored (its tables differ in ways only its migrations know).
inline constexpr int kFirstSchemaVersion = 30;

// Rows done and rows in all.
using Progress = std::function<void(qint64 done, qint64 total)>;

// How the password hashes get into the backup.
enum class Passwords {
    None,    // not at all (a scheduled backup at the login of a user who is no administrator)
    Session, // through sp_backup_passwords, in the administrator's session the connection holds
    Direct,  // read from their table by an administrative account (scripts/backup)
};

struct Made {
    QString path;
    qint64 size = 0;
    Manifest manifest;
};

// Gives the connection the login session of the program's own connection
// (its token), for what only an administrator may do.
void useSession(DbConnection &db, const QString &token);
// The session token the login gave `db`, empty when there is none.
QString sessionToken(DbConnection &db);

// Reads every table of the backup in one consistent snapshot (other clients
// go on saving meanwhile) and writes the file `path`.
Made make(DbConnection &db, const QString &path, Passwords passwords, const Progress &progress = {});
// Adds the backup to the record of backups (tb_backup_log) that the home page reads.
void record(DbConnection &db, const Made &made, const QString &kind, const QString &madeBy);

// Replaces the data of the database with the backup's, all or nothing: the
// rows go into the scratch tables first, are checked against the manifest and
// the file's checksums, and then replace every table's rows in one
// transaction, after which the stock balances are rebuilt. `keepConnection`
// is the server id of the program's other connection, which does not count
// as another client. Needs an administrator's session on `db`; ends every
// session (everybody logs in again). Returns the manifest of the backup.
Manifest restore(DbConnection &db, const QString &path, int keepConnection, const Progress &progress = {});

// The schema version of the connected database.
int schemaVersion(DbConnection &db);

} // namespace Backup
