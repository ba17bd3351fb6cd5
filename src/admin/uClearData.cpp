/*
 * Lays out one check box per clearing group. On 确定 it checks the delete right, asks for
 * confirmation, collects the ticked captions and hands them to ClearData::run inside a BackupTask
 * on a separate connection. setRunning ties the flag, the disabled boxes, the busy bar and the
 * buttons together for the length of the wait, and done refuses to close the dialog meanwhile.
 */
#include "uClearData.h"

#include "ClearData.h"
#include "data/BackupTask.h"
#include "data/uFunction.h"
#include "data/udm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("清除数据");
} // namespace

TfrmClearData::TfrmClearData(QWidget *parent) : TfrmBaseEdit(parent)
{
    setWindowTitle(QStringLiteral("系统初始化"));
    btnsave->setText(QStringLiteral("确定"));
    btnSaveNew->hide();

    grpChoice = new QGroupBox(QStringLiteral("选择要清除的数据"), Panel2);
    auto *grid = new QGridLayout(grpChoice);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(12);
    const auto &groups = ClearData::groups();
    for (int i = 0; i < groups.size(); ++i) {
        auto *box = new QCheckBox(groups[i].caption, grpChoice);
        checkBoxes << box;
        // Three boxes per row in group order, so the fourth group (i=3) lands at row 1, column 0.
        grid->addWidget(box, i / 3, i % 3);
    }
    auto *layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grpChoice);
    pbBusy = new QProgressBar(Panel2);
    // A range of 0 to 0 makes the bar move without showing a fraction, since the clearing reports
    // no progress.
    pbBusy->setRange(0, 0);
    pbBusy->setFormat(QStringLiteral("正在清除数据…"));
    pbBusy->setTextVisible(true);
    pbBusy->hide();
    layout->addWidget(pbBusy);
    updateButtons();
}

QCheckBox *TfrmClearData::checkBox(const QString &caption) const
{
    for (QCheckBox *box : checkBoxes)
        if (box->text() == caption)
            return box;
    return nullptr;
}

void TfrmClearData::updateButtons()
{
    btnsave->setEnabled(!m_running);
    btncancel->setEnabled(!m_running);
}

void TfrmClearData::done(int result)
{
    if (!m_running)
        TfrmBaseEdit::done(result);
}

void TfrmClearData::setRunning(bool running)
{
    m_running = running;
    grpChoice->setEnabled(!running);
    pbBusy->setVisible(running);
    updateButtons();
}

QString TfrmClearData::clear(const QStringList &captions)
{
    // The clearing's own settings wait a day for the server, and the progress callback is ignored.
    BackupTask task(ClearData::connectionSettings(dm().settings()), Backup::sessionToken(dm().FDConnection1),
                    [captions](DbConnection &db, const Backup::Progress &) { ClearData::run(db, captions); });
    setRunning(true);
    task.start();
    const QString error = task.wait();
    setRunning(false);
    return error;
}

void TfrmClearData::btnsaveClick()
{
    if (m_running)
        return;
    // Opening the dialog needs the read right only; emptying tables needs the delete right.
    if (!dm().requireUserRight(this, kCaption, QStringLiteral("can_del")))
        return;
    if (!askYesNo(this, kCaption, QStringLiteral("确定要执行清除数据吗？")))
        return;
    QStringList chosen;
    for (QCheckBox *box : std::as_const(checkBoxes))
        if (box->isChecked())
            chosen << box->text();
    const QString error = clear(chosen);
    if (!error.isEmpty()) {
        showError(this, QStringLiteral("清除数据没有完成，所有数据保持原样。\n") + error);
        return;
    }
    showInfo(this, kCaption, QStringLiteral("清除数据执行成功!"));
    accept();
}
