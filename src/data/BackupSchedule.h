#pragma once

#include "Backup.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct ConnectionSettings;
class DbConnection;

// Where backups go and which of them are kept (docs/backups.md). The
// settings are the desktop's own, in backup.ini beside login.ini.
namespace Backup {

// Why a backup file was made; its name says so ("ck_db-auto-20250131-083000.ckbak").
enum class Kind { Manual, Automatic, BeforeRestore };

struct Settings {
    QString folder;
    // Scheduled backups: one at the first start of each day.
    bool automatic = true;
    int keepDaily = 7;
    int keepWeekly = 4;

    static Settings load();
    void save() const;
};

// A folder under the person's documents.
QString defaultFolder();
// Creates the folder when missing, readable by its owner only; Error when it cannot.
void ensureFolder(const QString &folder);
// A new file's path in the folder.
QString newFilePath(const QString &folder, const QString &database, Kind kind, const QDateTime &at);
// The kind's word in the record of backups.
QString kindText(Kind kind);

// Whether the program's database is the desktop's own server (the embedded
// default), for which the program makes the scheduled backups.
bool isLocalServer(const ConnectionSettings &settings);
// Whether the folder holds no scheduled backup of that day yet.
bool dueOn(const QString &folder, const QDate &day);
// Of scheduled backups made at these times, the ones kept: the newest of each
// of the last `daily` days with a backup and of each of the last `weekly`
// weeks with one. Indexes into `times`.
QList<int> kept(const QList<QDateTime> &times, int daily, int weekly);
// Deletes the scheduled backups of the folder that are not kept; the names deleted.
QStringList prune(const QString &folder, int daily, int weekly);

} // namespace Backup

namespace Backup {

// What the home page tells an administrator about the last backup (an
// invalid time: there has been none); a warning after three days without one.
struct Notice {
    QString text;
    bool warning = false;
};
Notice lastBackupNotice(const QDateTime &last, const QDate &today);
// The time of the last backup recorded in the database (invalid when none).
QDateTime lastBackup(DbConnection &db);

} // namespace Backup
