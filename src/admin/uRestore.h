#pragma once

#include "data/BackupFile.h"
#include "frames/ubaseform.h"

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

// "数据恢复": an administrator chooses a backup file, which is checked whole
// and its manifest shown (date, versions, rows of each table); "恢复" then
// asks, backs the current data up into the backup folder, and replaces all
// the data with the backup's, or changes nothing and says why. Afterwards
// everybody logs in again (docs/backups.md).
class TfrmRestore : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmRestore(QWidget *parent = nullptr);

    // "选择备份文件…".
    void btnChooseClick();
    // Checks the file and shows what it holds; false (with the reason shown) when it cannot be restored.
    bool chooseFile(const QString &path);
    // "恢复".
    void btnRestoreClick();

    QPushButton *btnChoose = nullptr;
    QLabel *lblFile = nullptr;
    QLabel *lblManifest = nullptr;
    QTableWidget *tvTables = nullptr;
    QProgressBar *pbProgress = nullptr;
    QPushButton *btnRestore = nullptr;
    QPushButton *btnClose = nullptr;
    // The backup of the data as it was before the last restore.
    QString beforeRestoreFile;

protected:
    void reject() override;

private:
    void showManifest(const Backup::Manifest &manifest);

    QString m_path;
    std::optional<Backup::Manifest> m_manifest;
    bool m_running = false;
};
