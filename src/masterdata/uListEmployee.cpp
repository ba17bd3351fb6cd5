#include "uListEmployee.h"

#include "uListDepart.h"

TfrmListEmployee::TfrmListEmployee(QWidget *parent)
    : TfrmBaseList(QStringLiteral("职员"), QStringLiteral("frmListEmployee"),
                   QStringLiteral("select a.*,b.depart_no,b.depart_name from tb_employee a left join tb_depart b on "
                                  "(b.id=a.depart_id) where a.del=0\n"),
                   parent)
{
    FDQuery1.setUpdateTable(QStringLiteral("tb_employee"));
    cxGrid1->setColumns({
        {.field = QStringLiteral("depart_no"),
         .caption = QStringLiteral("部门编号"),
         .kind = EditorKind::Ellipsis,
         .onButton = [this](int) { btnDepartClick(); },
         .onValidate = [this](const QString &text) { return departNoValidate(text); }},
        {.field = QStringLiteral("depart_name"),
         .caption = QStringLiteral("所属部门名称"),
         .kind = EditorKind::ReadOnly},
        {.field = QStringLiteral("emp_no"), .caption = QStringLiteral("职员编号")},
        {.field = QStringLiteral("emp_name"), .caption = QStringLiteral("职员名称")},
        {.field = QStringLiteral("pym"), .caption = QStringLiteral("拼音码"), .kind = EditorKind::ReadOnly},
        {.field = QStringLiteral("create_date"), .caption = QStringLiteral("创建时间"), .kind = EditorKind::ReadOnly},
        {.field = QStringLiteral("is_stop"), .caption = QStringLiteral("停用"), .kind = EditorKind::Check},
    });
    cxGrid1->setGroupBoxVisible(true);
    setNameField(QStringLiteral("emp_name"));
}

void TfrmListEmployee::opendata()
{
    QString sql = mainSql;
    if (selectmode())
        sql += QStringLiteral(" and a.is_stop=0");
    if (FdepartId != 0)
        sql += QStringLiteral(" and a.depart_id=") + QString::number(FdepartId);
    FDQuery1.setSql(sql);
    FDQuery1.open();
}

namespace {
const QStringList kDepartFields = {QStringLiteral("depart_no"), QStringLiteral("depart_name")};
} // namespace

void TfrmListEmployee::btnDepartClick()
{
    if (FDQuery1.recNo() < 0)
        return;
    if (const auto depart = pick<TfrmListDepart>(this, kDepartFields))
        takePicked(*depart, QStringLiteral("depart_id"), kDepartFields);
}

bool TfrmListEmployee::departNoValidate(const QString &departNo)
{
    // Stopped and deleted departments are found too: the number names the department, whatever its state.
    const auto depart = lookupTyped(QStringLiteral("tb_depart"), QStringLiteral("depart_no"), departNo,
                                    QStringLiteral("请输入正确部门编号!"));
    if (depart)
        takePicked(*depart, QStringLiteral("depart_id"), kDepartFields);
    return depart.has_value();
}

void TfrmListEmployee::FDQuery1NewRecord()
{
    TfrmBaseList::FDQuery1NewRecord();
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
    FDQuery1.setValue(QStringLiteral("depart_id"), storeId);
    FDQuery1.setValue(QStringLiteral("depart_no"), storeNo);
    FDQuery1.setValue(QStringLiteral("depart_name"), storeName);
}

bool TfrmListEmployee::FDQuery1BeforePost()
{
    if (refuseEmpty(QStringLiteral("depart_id"), QStringLiteral("请输入所属部门!")))
        return false;
    if (refuseEmpty(QStringLiteral("emp_name"), QStringLiteral("请输入职员名称!")))
        return false;
    updatePinyin(QStringLiteral("emp_name"));
    return true;
}

void TfrmListEmployee::FDQuery1AfterPost()
{
    storeId = FDQuery1.value(QStringLiteral("depart_id")).toInt();
    storeNo = FDQuery1.value(QStringLiteral("depart_no")).toString();
    storeName = FDQuery1.value(QStringLiteral("depart_name")).toString();
}
