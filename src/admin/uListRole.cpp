#include "uListRole.h"

#include "data/Interaction.h"
#include "data/uFunction.h"
#include "data/udm.h"
#include "uEditRoleRight.h"

#include <QAction>
#include <QDateTime>

namespace {
const QString kRightsCaption = QStringLiteral("分配权限");
} // namespace

TfrmListRole::TfrmListRole(QWidget *parent)
    : TfrmBaseList(QStringLiteral("用户角色"), QStringLiteral("frmListRole"), QStringLiteral("select * from tb_role"),
                   parent)
{
    FDQuery1.setUpdateTable(QStringLiteral("tb_role"));
    cxGrid1->setColumns({
        {.field = QStringLiteral("role_no"), .caption = QStringLiteral("角色编号")},
        {.field = QStringLiteral("role_name"), .caption = QStringLiteral("角色名称")},
        {.caption = QStringLiteral("权限分配"),
         .kind = EditorKind::Button,
         .onButton = [this](int) { btnRightClick(); },
         .tag = 999},
        {.field = QStringLiteral("create_date"), .caption = QStringLiteral("创建时间"), .kind = EditorKind::ReadOnly},
        {.field = QStringLiteral("is_stop"), .caption = QStringLiteral("停用"), .kind = EditorKind::Check},
    });
    // Roles are neither exported nor fitted: the tool bar has no place for either.
    btnexport->setVisible(false);
    btnAutoWidth->setVisible(false);
    setNameField(QStringLiteral("role_name"));
}

void TfrmListRole::opendata()
{
    // Deleted roles stay in the list and in the picker; the picker leaves out stopped ones.
    FDQuery1.setSql(selectmode() ? QStringLiteral("select * from tb_role where is_stop=0") : mainSql);
    FDQuery1.open();
}

bool TfrmListRole::FDQuery1BeforePost()
{
    if (FDQuery1.value(QStringLiteral("id")).toInt() == 1) {
        showWarning(this, QStringLiteral("保存"), QStringLiteral("管理员不能被修改!"));
        FDQuery1.cancel();
        return false;
    }
    return !refuseEmpty(QStringLiteral("role_name"), QStringLiteral("请输入角色名称!"));
}

void TfrmListRole::FDQuery1AfterPost() { createRoleRights(); }

void TfrmListRole::createRoleRights()
{
    const int roleId = FDQuery1.value(QStringLiteral("id")).toInt();
    // One statement: a role that has rights rows keeps them as they are, even
    // when modules were added later.
    dm().FDConnection1.exec(
        QStringLiteral("insert into tb_role_rights (role_id, module, create_date, is_stop, can_read, can_edit, "
                       "can_del, can_print, can_export) "
                       "select ?, module_name, ?, 0, 0, 0, 0, 0, 0 from tb_module "
                       "where not exists (select 1 from tb_role_rights where role_id=?) order by id"),
        DbConnection::Kind::Write, {roleId, QDateTime::currentDateTime(), roleId});
}

void TfrmListRole::btnRightClick()
{
    if (FDQuery1.recNo() < 0)
        return;
    const int roleId = FDQuery1.value(QStringLiteral("id")).toInt();
    if (roleId == 1) {
        showWarning(this, kRightsCaption, QStringLiteral("管理员已分配所有权限!"));
        return;
    }
    if (FDQuery1.isEditing() || roleId == 0) {
        showWarning(this, kRightsCaption, QStringLiteral("请先保存角色!"));
        return;
    }
    // Rights decide what everybody may do: changing them is changing roles.
    if (!checkRight(QStringLiteral("can_edit")))
        return;
    createRoleRights();
    TfrmEditRoleRight dialog(this);
    dialog.openRole(roleId, FDQuery1.value(QStringLiteral("role_name")).toString());
    interaction().runModal(&dialog);
}
