#include "uListUser.h"

#include "Administrators.h"
#include "data/UserLogin.h"
#include "data/uFunction.h"
#include "data/udm.h"
#include "masterdata/uListEmployee.h"
#include "uListRole.h"

namespace {
const QStringList kRoleFields = {QStringLiteral("role_no"), QStringLiteral("role_name")};
const QStringList kEmpFields = {QStringLiteral("emp_no"), QStringLiteral("emp_name")};
const QString kPassword = QStringLiteral("password");
} // namespace

TfrmListUser::TfrmListUser(QWidget *parent)
    : TfrmBaseList(QStringLiteral("用户"), QStringLiteral("frmListUser"),
                   QStringLiteral("select a.*,b.role_no,b.role_name,c.emp_no,c.emp_name from tb_user a LEFT JOIN "
                                  "tb_role b on (a.role_id=b.id)\n"
                                  "left join tb_employee c on (a.emp_id=c.id)\n"
                                  "where a.del = 0"),
                   parent)
{
    FDQuery1.setUpdateTable(QStringLiteral("tb_user"));
    // The stored password is a hash the client cannot read: the column takes a
    // new password, which the server stores once the row is saved.
    FDQuery1.addClientField(kPassword, QMetaType::QString, QString());
    cxGrid1->setColumns({
        {.field = QStringLiteral("role_no"),
         .caption = QStringLiteral("角色编号"),
         .kind = EditorKind::Ellipsis,
         .onButton = [this](int) { btnRoleClick(); },
         .onValidate = [this](const QString &text) { return roleNoValidate(text); }},
        {.field = QStringLiteral("role_name"), .caption = QStringLiteral("角色名称"), .kind = EditorKind::ReadOnly},
        {.field = QStringLiteral("emp_no"),
         .caption = QStringLiteral("职员编号"),
         .kind = EditorKind::Ellipsis,
         .onButton = [this](int) { btnEmpClick(); },
         .onValidate = [this](const QString &text) { return empNoValidate(text); }},
        {.field = QStringLiteral("emp_name"), .caption = QStringLiteral("职员名称"), .kind = EditorKind::ReadOnly},
        {.field = kPassword, .caption = QStringLiteral("密码"), .kind = EditorKind::Masked},
        {.field = QStringLiteral("create_date"), .caption = QStringLiteral("创建时间"), .kind = EditorKind::ReadOnly},
        {.field = QStringLiteral("is_stop"), .caption = QStringLiteral("停用"), .kind = EditorKind::Check},
    });
    setNameField(QStringLiteral("emp_name"));
}

void TfrmListUser::opendata()
{
    // Stopped users too, in both modes: the finder and the log look for whoever made a bill or a log row.
    FDQuery1.setSql(mainSql);
    FDQuery1.open();
}

void TfrmListUser::btnRoleClick()
{
    if (FDQuery1.recNo() < 0)
        return;
    if (const auto role = pick<TfrmListRole>(this, kRoleFields))
        takePicked(*role, QStringLiteral("role_id"), kRoleFields);
}

bool TfrmListUser::roleNoValidate(const QString &roleNo)
{
    // Stopped and deleted roles are found too: the number names the role, whatever its state.
    const auto role = lookupTyped(QStringLiteral("tb_role"), QStringLiteral("role_no"), roleNo,
                                  QStringLiteral("请输入正确角色编号!"));
    if (role)
        takePicked(*role, QStringLiteral("role_id"), kRoleFields);
    return role.has_value();
}

void TfrmListUser::btnEmpClick()
{
    if (FDQuery1.recNo() < 0)
        return;
    if (const auto emp = pick<TfrmListEmployee>(this, kEmpFields))
        takePicked(*emp, QStringLiteral("emp_id"), kEmpFields);
}

bool TfrmListUser::empNoValidate(const QString &empNo)
{
    const auto emp = lookupTyped(QStringLiteral("tb_employee"), QStringLiteral("emp_no"), empNo,
                                 QStringLiteral("请输入正确职员编号!"));
    if (emp)
        takePicked(*emp, QStringLiteral("emp_id"), kEmpFields);
    return emp.has_value();
}

bool TfrmListUser::FDQuery1BeforePost()
{
    m_newPassword.reset();
    // A user being deleted needs no role or employee: one whose employee was cleared must still go.
    if (FDQuery1.value(QStringLiteral("del")).toBool())
        return keepsAnAdministrator();
    if (refuseEmpty(QStringLiteral("role_id"), QStringLiteral("请输入用户角色!")))
        return false;
    if (refuseEmpty(QStringLiteral("emp_name"), QStringLiteral("请输入职员名称!")))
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
