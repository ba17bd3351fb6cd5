/*
 * Helpers the backup screens call in turn: check for an administrator, build a task on the
 * program's connection settings and the login's session token, then run that task while a 0 to
 * 1000 bar follows it.
 */
#include "BackupRun.h"

#include "data/SlotGuard.h"
#include "data/uFunction.h"
#include "data/udm.h"

#include <QLocale>
#include <QProgressBar>

bool BackupRun::requireAdministrator(QWidget *owner)
{
    const TfrmDM &dm = TfrmDM::instance();
    if (dm.user && dm.user->isSuper)
        return true;
    showWarning(owner, QStringLiteral("权限验证失败"), QStringLiteral("您没有操作此项目的权限！"));
    return false;
}

std::unique_ptr<BackupTask> BackupRun::newTask(BackupTask::Work work)
{
    TfrmDM &dm = TfrmDM::instance();
    return std::make_unique<BackupTask>(dm.settings(), Backup::sessionToken(dm.FDConnection1), std::move(work));
}

QString BackupRun::run(BackupTask &task, QProgressBar *bar)
{
    bar->setRange(0, 1000);
    bar->setValue(0);
    bar->show();
    connectGuarded(&task, &BackupTask::progress, bar, [bar](qint64 done, qint64 total) {
        // Scales the reported bytes to thousandths, so 300 of 1200 done shows 250. A total of 0
        // shows the bar full.
        bar->setValue(total > 0 ? int(qMin<qint64>(1000, done * 1000 / total)) : 1000);
    });
    task.start();
    const QString error = task.wait();
    if (error.isEmpty())
        bar->setValue(1000);
    return error;
}

QString BackupRun::sizeText(qint64 bytes)
{
    return QLocale(QLocale::Chinese, QLocale::China).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}
