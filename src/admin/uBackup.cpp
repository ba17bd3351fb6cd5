/*
 * Builds the backup screen and drives a manual backup. The folder is checked and a new file path
 * chosen, then a task writes the backup on its own connection while the bar moves. Only after
 * success is the backup recorded and the folder kept in the saved settings. The scheduled-backup
 * fields are written only by the save-settings button, which stores them all from the screen.
 * m_running marks a backup in progress, and both the backup button and reject consult it.
 */
#include "uBackup.h"

#include "BackupRun.h"
#include "data/BackupSchedule.h"
#include "data/Interaction.h"
#include "data/uFunction.h"
#include "data/udm.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("数据备份");
} // namespace

TfrmBackup::TfrmBackup(QWidget *parent) : TfrmBaseForm(parent)
{
    setWindowTitle(kCaption);
    // The saved settings fill both groups, so the screen opens on the folder and the schedule last
    // stored.
    const Backup::Settings settings = Backup::Settings::load();

    auto *now = new QGroupBox(QStringLiteral("立即备份"), this);
    edFolder = new QLineEdit(settings.folder, now);
    edFolder->setMinimumWidth(420);
    btnBrowse = new QPushButton(QStringLiteral("浏览…"), now);
    btnBackup = new QPushButton(QStringLiteral("立即备份"), now);
    pbProgress = new QProgressBar(now);
    pbProgress->hide();
    lblResult = new QLabel(now);
    lblResult->setWordWrap(true);
    lblResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(edFolder, 1);
    folderRow->addWidget(btnBrowse);
    auto *nowLayout = new QFormLayout(now);
    nowLayout->addRow(QStringLiteral("保存到文件夹："), folderRow);
    nowLayout->addRow(QString(), btnBackup);
    nowLayout->addRow(QString(), pbProgress);
    nowLayout->addRow(QString(), lblResult);

    auto *scheduled = new QGroupBox(QStringLiteral("自动备份"), this);
    cbAutomatic = new QCheckBox(QStringLiteral("每天第一次启动程序时自动备份（数据库在本机时）"), scheduled);
    cbAutomatic->setChecked(settings.automatic);
    seKeepDaily = new QSpinBox(scheduled);
    // At least one daily backup is always kept, while weekly ones can be turned off with 0.
    seKeepDaily->setRange(1, 366);
    seKeepDaily->setValue(settings.keepDaily);
    seKeepDaily->setSuffix(QStringLiteral(" 天"));
    seKeepWeekly = new QSpinBox(scheduled);
    seKeepWeekly->setRange(0, 520);
    seKeepWeekly->setValue(settings.keepWeekly);
    seKeepWeekly->setSuffix(QStringLiteral(" 周"));
    btnSaveSettings = new QPushButton(QStringLiteral("保存设置"), scheduled);
    auto *scheduledLayout = new QFormLayout(scheduled);
    scheduledLayout->addRow(cbAutomatic);
    scheduledLayout->addRow(QStringLiteral("保留每日备份："), seKeepDaily);
    scheduledLayout->addRow(QStringLiteral("保留每周备份："), seKeepWeekly);
    scheduledLayout->addRow(QString(), btnSaveSettings);

    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(now);
    layout->addWidget(scheduled);
    layout->addLayout(buttons);

    connectGuarded(btnBrowse, &QPushButton::clicked, [this] { btnBrowseClick(); });
    connectGuarded(btnBackup, &QPushButton::clicked, [this] { btnBackupClick(); });
    connectGuarded(btnSaveSettings, &QPushButton::clicked, [this] { btnSaveSettingsClick(); });
    connectGuarded(btnClose, &QPushButton::clicked, [this] { reject(); });
}

void TfrmBackup::btnBrowseClick()
{
    const QString folder =
        interaction().getExistingDirectory(this, QStringLiteral("选择保存备份的文件夹"), edFolder->text());
    if (!folder.isEmpty())
        edFolder->setText(folder);
}

void TfrmBackup::btnBackupClick()
{
    // m_running stops a second backup from starting while the first is still being waited for,
    // because clicks keep arriving during that wait.
    if (m_running || !BackupRun::requireAdministrator(this))
        return;
    const QString folder = edFolder->text().trimmed();
    QString path;
    try {
        // Folder and path problems arrive as Backup::Error and end the click with a warning before
        // any task is made or the flag is set.
        Backup::ensureFolder(folder);
        path = Backup::newFilePath(folder, TfrmDM::instance().FDConnection1.database().databaseName(),
                                   Backup::Kind::Manual, QDateTime::currentDateTime());
    } catch (const Backup::Error &e) {
        showWarning(this, kCaption, e.message());
        return;
    }
    Backup::Made made;
    // The task fills made through the reference capture, and made is read only after run returns
    // without an error.
    const auto task = BackupRun::newTask([&](DbConnection &db, const Backup::Progress &progress) {
        made = Backup::make(db, path, Backup::Passwords::Session, progress);
    });
    // Set before the wait so that reject keeps the window open until the task ends.
    m_running = true;
    btnBackup->setEnabled(false);
    lblResult->setText(QStringLiteral("正在备份…"));
    const QString error = BackupRun::run(*task, pbProgress);
    m_running = false;
    btnBackup->setEnabled(true);
    // A failed backup is neither recorded nor remembered as the folder.
    if (!error.isEmpty()) {
        lblResult->setText(QStringLiteral("备份没有完成。"));
        showWarning(this, kCaption, QStringLiteral("备份没有完成：") + error);
        return;
    }
    // Recorded on the program's own connection under the logged-in user's name.
    Backup::record(TfrmDM::instance().FDConnection1, made, Backup::kindText(Backup::Kind::Manual),
                   TfrmDM::instance().user->name);
    // Reloaded rather than built from the screen, so only the folder changes here and any unsaved
    // edits to the schedule fields are left out.
    Backup::Settings settings = Backup::Settings::load();
    settings.folder = folder;
    settings.save();
    lastFile = made.path;
    const QString done = QStringLiteral("备份完成：%1（%2）").arg(made.path, BackupRun::sizeText(made.size));
    lblResult->setText(done);
    showInfo(this, kCaption, done);
}

void TfrmBackup::btnSaveSettingsClick()
{
    if (!BackupRun::requireAdministrator(this))
        return;
    // A fresh Settings takes all four fields from the screen, so this button stores the schedule
    // exactly as it is shown.
    Backup::Settings settings;
    settings.folder = edFolder->text().trimmed();
    settings.automatic = cbAutomatic->isChecked();
    settings.keepDaily = seKeepDaily->value();
    settings.keepWeekly = seKeepWeekly->value();
    settings.save();
    interaction().notify(this, QStringLiteral("提示"), QStringLiteral("备份设置已保存!"));
}

void TfrmBackup::reject()
{
    // A backup being written finishes first: the window stays until then.
    if (!m_running)
        TfrmBaseForm::reject();
}
