#pragma once

#include "frames/uBaseEdit.h"

#include <QList>

class QCheckBox;
class QGroupBox;

// Clearing of business data ("系统初始化"): boxes choose groups of tables,
// "确定" empties them after a question, all of them or none, for a user with
// the delete right of "清除数据" (the administrator role has every right).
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

protected:
    // Both buttons stay enabled: the dialog edits no row.
    void updateButtons() override;
};
