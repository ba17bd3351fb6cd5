#pragma once

#include "frames/ubaseform.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

// "数据备份": an administrator backs the database up into a folder of his
// choice (a consistent snapshot; others keep working meanwhile) and sets the
// scheduled backups that this desktop makes of its own database
// (docs/backups.md).
class TfrmBackup : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmBackup(QWidget *parent = nullptr);

    // "浏览…": chooses the folder.
    void btnBrowseClick();
    // "立即备份".
    void btnBackupClick();
    // "保存设置": the folder and the scheduled backups.
    void btnSaveSettingsClick();

    QLineEdit *edFolder = nullptr;
    QPushButton *btnBrowse = nullptr;
    QPushButton *btnBackup = nullptr;
    QProgressBar *pbProgress = nullptr;
    QLabel *lblResult = nullptr;
    QCheckBox *cbAutomatic = nullptr;
    QSpinBox *seKeepDaily = nullptr;
    QSpinBox *seKeepWeekly = nullptr;
    QPushButton *btnSaveSettings = nullptr;
    QPushButton *btnClose = nullptr;
    // The path of the last backup this screen made.
    QString lastFile;

protected:
    void reject() override;

private:
    bool m_running = false;
};
