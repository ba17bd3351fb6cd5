/*
 * Starts an automatic backup when one is due. This requires automatic backups to be on, a
 * logged-in user, a local server and Backup::dueOn for the folder. The task makes, records and
 * prunes backups and emits backedUp if it finishes without error. While a task is still running,
 * the call returns false.
 */
#include "ScheduledBackup.h"

#include "data/BackupSchedule.h"
#include "data/SlotGuard.h"
#include "data/udm.h"

bool ScheduledBackup::startIfDue(TfrmDM &dm, const QDate &today)
{
    const Backup::Settings settings = Backup::Settings::load();
    if ((m_task && m_task->isRunning()) || !dm.user || !settings.automatic || !Backup::isLocalServer(dm.settings()) ||
        !Backup::dueOn(settings.folder, today))
        return false;
    // Passwords go into the backup only when the logged-in user is super; otherwise none are
    // stored.
    const Backup::Passwords passwords = dm.user->isSuper ? Backup::Passwords::Session : Backup::Passwords::None;
    const QString database = dm.settings().database;
    const QString madeBy = dm.user->name;
    m_task = std::make_unique<BackupTask>(
        dm.settings(), Backup::sessionToken(dm.FDConnection1),
        [settings, passwords, database, madeBy](DbConnection &db, const Backup::Progress &progress) {
            Backup::ensureFolder(settings.folder);
            const QString path =
                Backup::newFilePath(settings.folder, database, Backup::Kind::Automatic, QDateTime::currentDateTime());
            const Backup::Made made = Backup::make(db, path, passwords, progress);
            Backup::record(db, made, Backup::kindText(Backup::Kind::Automatic), madeBy);
            Backup::prune(settings.folder, settings.keepDaily, settings.keepWeekly);
        });
    // An error string from the task is dropped here; backedUp fires only on success.
    connectGuarded(m_task.get(), &BackupTask::finished, this, [this](const QString &error) {
        if (error.isEmpty())
            emit backedUp();
    });
    m_task->start();
    return true;
}
