#pragma once

#include "Backup.h"
#include "DbConnection.h"

#include <QObject>
#include <QString>
#include <functional>

class QThread;

// A backup, a restore or a clearing of business data on a connection of its
// own in a thread of its own, so that the window stays responsive (and a
// scheduled backup never holds up the login). The connection is given the
// login session of the program's connection, for what only an administrator
// may do.
class BackupTask : public QObject
{
    Q_OBJECT
public:
    using Work = std::function<void(DbConnection &db, const Backup::Progress &progress)>;

    BackupTask(const ConnectionSettings &settings, const QString &sessionToken, Work work, QObject *parent = nullptr);
    // Waits for the thread: a file being written is finished or left out whole.
    ~BackupTask() override;

    void start();
    bool isRunning() const;
    // Runs the event loop until the work has finished; the error's text, empty after success.
    QString wait();
    const QString &error() const { return m_error; }

signals:
    void progress(qint64 done, qint64 total);
    void finished(const QString &error);

private:
    void run();

    ConnectionSettings m_settings;
    QString m_token;
    Work m_work;
    QThread *m_thread = nullptr;
    QString m_error;
    bool m_done = false;
};
