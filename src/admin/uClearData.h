#pragma once

#include "frames/uBaseEdit.h"

#include <QList>

class QCheckBox;
class QGroupBox;
class QProgressBar;

// Clearing of business data ("系统初始化"): boxes choose groups of tables,
// "确定" empties them after a question, all of them or none, for a user with
// the delete right of "清除数据" (the administrator role has every right).
// The clearing runs on a connection of its own in a thread of its own, so
// that a long one neither freezes the window nor outlasts the program's wait
// for the server; the dialog shows it busy and stays open until it ends.
class TfrmClearData : public TfrmBaseEdit
{
    Q_OBJECT
public:
    explicit TfrmClearData(QWidget *parent = nullptr);

    // "确定".
    void btnsaveClick() override;

    QGroupBox *grpChoice = nullptr;
    // One box per group, in the order of ClearData::groups().
    QList<QCheckBox *> checkBoxes;
    // The box with this caption.
    QCheckBox *checkBox(const QString &caption) const;
    // Moves while a clearing runs, hidden otherwise.
    QProgressBar *pbBusy = nullptr;
    bool isRunning() const { return m_running; }

    // No way of closing closes the dialog while a clearing runs.
    void done(int result) override;

protected:
    // Both buttons stay enabled while no clearing runs: the dialog edits no row.
    void updateButtons() override;

private:
    // The clearing of these groups on a connection of its own; the error's text, empty after success.
    QString clear(const QStringList &captions);
    void setRunning(bool running);

    bool m_running = false;
};
