/*
 * Edits one role's rows of tb_role_rights in a grid with a check column per right. Above the grid,
 * a select-all box per right writes that right into every row. openRole loads the rows and then
 * sets the boxes from them. Box clicks and grid edits post into the query's cache, and
 * btnsaveClick writes the cache through saveTogether.
 */
#include "uEditRoleRight.h"

#include "data/Interaction.h"
#include "data/SaveTogether.h"
#include "data/udm.h"
#include "frames/GridView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A right's column in tb_role_rights, plus the caption shared by its box and its grid column.
struct RightColumn {
    const char *field;
    const char *caption;
};
// In tag order: the tag of a box is its place here plus one.
const RightColumn kRights[] = {
    {"can_read", "浏览"}, {"can_edit", "编辑"}, {"can_del", "删除"}, {"can_print", "打印"}, {"can_export", "导出"},
};
const char *const kTag = "tag";
} // namespace

TfrmEditRoleRight::TfrmEditRoleRight(QWidget *parent) : TfrmBaseEdit(parent)
{
    setWindowTitle(QStringLiteral("角色权限分配"));
    btnSaveNew->hide();
    FDQuery1.setUpdateTable(QStringLiteral("tb_role_rights"));
    // Cached updates keep every posted row pending in the query until saveTogether writes them.
    FDQuery1.setCachedUpdates(true);

    lblRoleName = new QLabel(Panel2);
    QFont bold = lblRoleName->font();
    bold.setBold(true);
    lblRoleName->setFont(bold);
    auto *top = new QHBoxLayout;
    top->addWidget(lblRoleName);
    top->addStretch(1);
    QList<GridColumn> columns{{.field = QStringLiteral("module"),
                               .caption = QStringLiteral("模块名称"),
                               .kind = EditorKind::ReadOnly,
                               .width = 180}};
    for (int i = 0; i < int(std::size(kRights)); ++i) {
        const QString caption = QString::fromUtf8(kRights[i].caption);
        auto *box = new QCheckBox(caption, Panel2);
        // The tag, not the caption, leads back to the right's field through rightOfTag.
        box->setProperty(kTag, i + 1);
        // clicked, not toggled: the boxes' own initial state writes nothing.
        connectGuarded(box, &QCheckBox::clicked, [this, box] { checkAllClick(box); });
        checkBoxes << box;
        top->addWidget(box);
        columns << GridColumn{
            .field = QString::fromLatin1(kRights[i].field), .caption = caption, .kind = EditorKind::Check, .width = 70};
    }

    cxGrid1 = new GridView(Panel2);
    cxGrid1->setDataset(&FDQuery1);
    cxGrid1->setColumns(columns);
    cxGrid1->setAutoWidth(true);
    auto *layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(cxGrid1, 1);
    resize(640, 760);
    updateButtons();
}

QString TfrmEditRoleRight::rightOfTag(int tag)
{
    // Tags outside 1 to 5 give an empty field name.
    return tag >= 1 && tag <= int(std::size(kRights)) ? QString::fromLatin1(kRights[tag - 1].field) : QString();
}

void TfrmEditRoleRight::openRole(int roleId, const QString &roleName)
{
    lblRoleName->setText(roleName);
    FDQuery1.setSql(QStringLiteral("select * from tb_role_rights where role_id=? order by id"), {roleId});
    FDQuery1.open();
    // Runs after open, so the boxes reflect the rows just loaded.
    checkAllCheck();
}

void TfrmEditRoleRight::checkAllCheck()
{
    // Every box by the same rule, "导出" included.
    for (QCheckBox *box : std::as_const(checkBoxes)) {
        const QString right = rightOfTag(box->property(kTag).toInt());
        bool all = true;
        // Stops at the first row without the right. With no rows at all, the box ends up ticked.
        for (int row = 0; row < FDQuery1.recordCount() && all; ++row)
            all = FDQuery1.valueAt(row, right).toBool();
        box->setChecked(all);
    }
}

void TfrmEditRoleRight::checkAllClick(QCheckBox *box)
{
    const QString right = rightOfTag(box->property(kTag).toInt());
    const bool on = box->isChecked();
    const int current = FDQuery1.recNo();
    for (int row = 0; row < FDQuery1.recordCount(); ++row) {
        // Makes each row current in turn, because setValue and post act on the current record. The
        // loop stops at the first row it cannot reach.
        if (!FDQuery1.setRecNo(row))
            return;
        FDQuery1.setValue(right, on);
        FDQuery1.post();
    }
    // Returns to the row that was current before the loop.
    FDQuery1.setRecNo(current);
}

void TfrmEditRoleRight::btnsaveClick()
{
    // With nothing pending the click does nothing, and a failed save returns before the buttons
    // are updated.
    if (!hasUnsavedChanges() || !saveTogether(dm().FDConnection1, {&FDQuery1}))
        return;
    updateButtons();
    interaction().notify(this, QStringLiteral("提示"),
                         windowTitle() + QStringLiteral("【") + lblRoleName->text() + QStringLiteral("】保存成功!"));
}
