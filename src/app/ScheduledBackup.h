#pragma once

#include "data/BackupTask.h"

#include <QDate>
#include <QObject>
#include <memory>

class TfrmDM;

// The day's scheduled backup of the desktop's own database (the embedded
// default): after the first login of a day it writes a backup into the
// backup folder in the background, records it and deletes the scheduled
// backups no longer kept (docs/backups.md). The password hashes are in it when
// an administrator logged in. A site server's backups are scripts/backup's.
class ScheduledBackup : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts the backup when it is due: the database is on this desktop,
    // scheduled backups are on and the folder holds none of `today` yet.
    // Whether it started.
    bool startIfDue(TfrmDM &dm, const QDate &today = QDate::currentDate());
    // The running or last backup (null before the first).
    BackupTask *task() const { return m_task.get(); }

signals:
    // A scheduled backup was written and recorded (the home page's notice follows it).
    void backedUp();

private:
    std::unique_ptr<BackupTask> m_task;
};
