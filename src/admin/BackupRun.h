#pragma once

#include "data/BackupTask.h"

#include <memory>

class QLabel;
class QProgressBar;
class QWidget;

// What the two backup screens share: who may use them, and running a backup
// task on its own connection while a progress bar follows it.
namespace BackupRun {

// Backups and restores are for administrators (role 1): refuses anybody
// else with the usual "权限验证失败" warning over `owner`.
bool requireAdministrator(QWidget *owner);

// A task on the program's connection settings with the login's session.
std::unique_ptr<BackupTask> newTask(BackupTask::Work work);

// Starts the task and waits for it, the window going on meanwhile, with the
// bar showing its progress; the error's text, empty after success.
QString run(BackupTask &task, QProgressBar *bar);

// A file size for people: "12.3 MB".
QString sizeText(qint64 bytes);

} // namespace BackupRun
