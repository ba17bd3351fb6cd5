#pragma once

#include "frames/uBaseEdit.h"

#include <QList>

class GridView;
class QCheckBox;
class QLabel;

// Rights of one role ("角色权限分配"): a row per module with its five rights
// as check boxes, and a select-all box per right above them. Changes stay
// pending until "保存" writes them together; they apply to a user at that
// user's next login.
class TfrmEditRoleRight : public TfrmBaseEdit
{
    Q_OBJECT
public:
    explicit TfrmEditRoleRight(QWidget *parent = nullptr);

    // Loads the rights rows of a role and sets the select-all boxes.
    void openRole(int roleId, const QString &roleName);
    // Each select-all box is ticked exactly when every row holds its right.
    void checkAllCheck();
    // A select-all box was clicked: its right, as the box shows it, on every row (pending until saved).
    void checkAllClick(QCheckBox *box);
    void btnsaveClick() override;

    QLabel *lblRoleName = nullptr;
    // "浏览", "编辑", "删除", "打印", "导出": tags 1 to 5, one right each.
    QList<QCheckBox *> checkBoxes;
    GridView *cxGrid1 = nullptr;

    // The right of a tag (1 "can_read" … 5 "can_export").
    static QString rightOfTag(int tag);
};
