/*
 * Runs one piece of work on a thread and connection of its own. start creates the thread, and run
 * opens a uniquely named connection, takes over the session and calls the work. run turns a
 * Backup::Error or DbError into m_error. The thread's finished handler sets m_done and emits
 * finished with that text, which wait relies on.
 */
#include "BackupTask.h"

#include "DbError.h"
#include "SlotGuard.h"

#include <QAtomicInt>
#include <QEventLoop>
#include <QThread>

BackupTask::BackupTask(const ConnectionSettings &settings, const QString &sessionToken, Work work, QObject *parent)
    : QObject(parent), m_settings(settings), m_token(sessionToken), m_work(std::move(work))
{}

BackupTask::~BackupTask()
{
    if (m_thread) {
        // The thread uses this object's members, so it must end before they go.
        m_thread->wait();
        delete m_thread;
    }
}

void BackupTask::start()
{
    m_thread = QThread::create([this] { run(); });
    connectGuarded(m_thread, &QThread::finished, this, [this] {
        m_done = true;
        emit finished(m_error);
    });
    m_thread->start();
}

bool BackupTask::isRunning() const { return m_thread && !m_done; }

QString BackupTask::wait()
{
    if (isRunning()) {
        QEventLoop loop;
        connect(this, &BackupTask::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_error;
}

void BackupTask::run()
{
    static QAtomicInt serial;
    // For example backup-0, then backup-1, so tasks running at once never share a connection name.
    const QString name = QStringLiteral("backup-%1").arg(serial.fetchAndAddRelaxed(1));
    try {
        DbConnection db(name);
        db.configure(m_settings);
        db.open();
        Backup::useSession(db, m_token);
        m_work(db, [this](qint64 done, qint64 total) { emit progress(done, total); });
    } catch (const Backup::Error &e) {
        m_error = e.message();
    } catch (const DbError &e) {
        m_error = e.message();
    }
}
