#include "uListUser.h"

#include "Administrators.h"
#include "data/UserLogin.h"
#include "data/uFunction.h"
#include "data/udm.h"
#include "frames/ListColumns.h"
#include "masterdata/uListEmployee.h"
#include "uListRole.h"

namespace {

const QString kPassword = QStringLiteral("password");

ListDefinition userList()
{
    const QString sql = QStringLiteral("select a.*,b.role_no,b.role_name,c.emp_no,c.emp_name from tb_user a LEFT JOIN "
                                       "tb_role b on (a.role_id=b.id)\n"
                                       "left join tb_employee c on (a.emp_id=c.id)\n"
                                       "where a.del = 0");
    return {.caption = QStringLiteral("用户"),
            .formName = QStringLiteral("frmListUser"),
            .designedSql = sql,
            .updateTable = QStringLiteral("tb_user"),
            // Stopped users too, in both modes: the finder and the log look for whoever made a bill or a log row.
            .openSql = sql,
            .columns = {textColumn("role_no", "角色编号", EditorKind::Ellipsis), labelColumn("role_name", "角色名称"),
                        textColumn("emp_no", "职员编号", EditorKind::Ellipsis), labelColumn("emp_name", "职员名称"),
                        textColumn("password", "密码", EditorKind::Masked), createdColumn(), stoppedColumn()},
            .nameField = QStringLiteral("emp_name"),
            .required = {{QStringLiteral("role_id"), QStringLiteral("请输入用户角色!")},
                         {QStringLiteral("emp_name"), QStringLiteral("请输入职员名称!")}},
            .references = {
                numberedReference(QStringLiteral("role"), QStringLiteral("tb_role"),
                                  TfrmBaseList::pickerOf<TfrmListRole>(), QStringLiteral("请输入正确角色编号!")),
                numberedReference(QStringLiteral("emp"), QStringLiteral("tb_employee"),
                                  TfrmBaseList::pickerOf<TfrmListEmployee>(), QStringLiteral("请输入正确职员编号!"))}};
}

} // namespace

TfrmListUser::TfrmListUser(QWidget *parent) : TfrmBaseList(userList(), parent)
{
    // The stored password is a hash the client cannot read: the column takes a
    // new password, which the server stores once the row is saved.
    FDQuery1.addClientField(kPassword, QMetaType::QString, QString());
}

bool TfrmListUser::FDQuery1BeforePost()
{
    m_newPassword.reset();
    // A user being deleted needs no role or employee: one whose employee was cleared must still go.
    if (FDQuery1.value(QStringLiteral("del")).toBool())
        return keepsAnAdministrator();
    if (!TfrmBaseList::FDQuery1BeforePost())
        return false;
    const QString password = FDQuery1.value(kPassword).toString();
    if (password.size() > UserLogin::kMaxPasswordLength) {
        showWarning(this, QStringLiteral("保存"), QStringLiteral("密码不能超过50个字符!"));
        return false;
    }
    if (!keepsAnAdministrator())
        return false;
    // A new user gets what was typed, an empty password too; an existing one keeps his unless a new one was typed.
    if (FDQuery1.state() == Dataset::State::Insert || !password.isEmpty())
        m_newPassword = password;
    return true;
}

void TfrmListUser::FDQuery1AfterPost()
{
    if (!m_newPassword)
        return;
    const QString password = *m_newPassword;
    m_newPassword.reset();
    FDQuery1.setClientValue(FDQuery1.recNo(), kPassword, QString());
    UserLogin::setPassword(dm().FDConnection1, FDQuery1.value(QStringLiteral("id")).toInt(), password);
}

bool TfrmListUser::keepsAnAdministrator()
{
    const bool deleted = FDQuery1.value(QStringLiteral("del")).toBool();
    const bool stopped = FDQuery1.value(QStringLiteral("is_stop")).toBool();
    const bool staysOne = FDQuery1.value(QStringLiteral("role_id")).toInt() == 1 && !deleted && !stopped &&
                          !FDQuery1.value(QStringLiteral("emp_name")).toString().isEmpty();
    if (staysOne || FDQuery1.state() == Dataset::State::Insert)
        return true;
    const Administrators::Standing standing =
        Administrators::standingOf(dm().FDConnection1, FDQuery1.value(QStringLiteral("id")).toInt());
    if (!standing.isOne || standing.others > 0)
        return true;
    if (deleted)
        showWarning(this, QStringLiteral("删除"), QStringLiteral("不能删除最后一个可以登录的管理员用户!"));
    else if (stopped)
        showWarning(this, QStringLiteral("保存"), QStringLiteral("不能停用最后一个可以登录的管理员用户!"));
    else
        showWarning(this, QStringLiteral("保存"),
                    QStringLiteral("最后一个可以登录的管理员用户不能改为其他角色或没有名称的职员!"));
    return false;
}
