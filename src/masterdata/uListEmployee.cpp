/*
 * Builds the employee screen on TfrmBaseList. Its ListDefinition joins each employee to its
 * department, makes the department number cell a reference that stores depart_id, and describes a
 * spreadsheet import keyed on the employee number. opendata narrows the query by select mode and
 * by an optional department. The new-record and after-post hooks carry the last saved employee's
 * department into the next new row through the public store fields.
 */
#include "uListEmployee.h"

#include "frames/ListColumns.h"
#include "uListDepart.h"

namespace {

// The required checks name depart_id, not depart_no, so a row passes only once the typed or picked
// department has been turned into an id. The import looks the department column up in tb_depart by
// depart_no.
ListDefinition employeeList()
{
    return {
        .caption = QStringLiteral("职员"),
        .formName = QStringLiteral("frmListEmployee"),
        .designedSql = QStringLiteral("select a.*,b.depart_no,b.depart_name from tb_employee a left join tb_depart b "
                                      "on (b.id=a.depart_id) where a.del=0\n"),
        .updateTable = QStringLiteral("tb_employee"),
        .columns = {textColumn("depart_no", "部门编号", EditorKind::Ellipsis),
                    labelColumn("depart_name", "所属部门名称"), textColumn("emp_no", "职员编号"),
                    textColumn("emp_name", "职员名称"), pinyinColumn(), createdColumn(), stoppedColumn()},
        .groupBox = true,
        .nameField = QStringLiteral("emp_name"),
        .required = {{QStringLiteral("depart_id"), QStringLiteral("请输入所属部门!")},
                     {QStringLiteral("emp_name"), QStringLiteral("请输入职员名称!")}},
        .pinyinOf = QStringLiteral("emp_name"),
        // The join's department number and name are shown, never written: the row keeps depart_id.
        .references = {numberedReference(QStringLiteral("depart"), QStringLiteral("tb_depart"),
                                         TfrmBaseList::pickerOf<TfrmListDepart>(),
                                         QStringLiteral("请输入正确部门编号!"))},
        .import = {.columns = {{.field = QStringLiteral("depart_id"),
                                .caption = QStringLiteral("部门编号"),
                                .synonyms = {QStringLiteral("部门")},
                                .kind = ImportKind::Reference,
                                .example = QStringLiteral("01"),
                                .table = QStringLiteral("tb_depart"),
                                .keyColumn = QStringLiteral("depart_no"),
                                .names = QStringLiteral("部门")},
                               {.field = QStringLiteral("emp_no"),
                                .caption = QStringLiteral("职员编号"),
                                .synonyms = {QStringLiteral("编号"), QStringLiteral("工号")},
                                .required = true,
                                .example = QStringLiteral("0101")},
                               {.field = QStringLiteral("emp_name"),
                                .caption = QStringLiteral("职员名称"),
                                .synonyms = {QStringLiteral("姓名"), QStringLiteral("名称"), QStringLiteral("职员")},
                                .example = QStringLiteral("王小明")},
                               {.field = QStringLiteral("is_stop"),
                                .caption = QStringLiteral("停用"),
                                .kind = ImportKind::Flag,
                                .example = QStringLiteral("否")}},
                   .keyFields = {QStringLiteral("emp_no")},
                   .existingCondition = QStringLiteral("del=0")}};
}

} // namespace

TfrmListEmployee::TfrmListEmployee(QWidget *parent) : TfrmBaseList(employeeList(), parent) {}

void TfrmListEmployee::opendata()
{
    // Clauses are appended with "and", so mainSql must end in a where condition. Example: in
    // select mode with FdepartId 3 the query gains " and a.is_stop=0 and a.depart_id=3".
    QString sql = mainSql;
    if (selectmode())
        sql += QStringLiteral(" and a.is_stop=0");
    if (FdepartId != 0)
        sql += QStringLiteral(" and a.depart_id=") + QString::number(FdepartId);
    FDQuery1.setSql(sql);
    FDQuery1.open();
}

void TfrmListEmployee::FDQuery1NewRecord()
{
    // The base hook runs first so its defaults are in place, and the department values then
    // overwrite them. Before any row has been saved, storeId is 0 and both names are empty.
    TfrmBaseList::FDQuery1NewRecord();
    FDQuery1.setValue(QStringLiteral("depart_id"), storeId);
    FDQuery1.setValue(QStringLiteral("depart_no"), storeNo);
    FDQuery1.setValue(QStringLiteral("depart_name"), storeName);
}

void TfrmListEmployee::FDQuery1AfterPost()
{
    // Runs after every successful post, whether the row is new or edited, so the last saved row
    // decides the department of the next new one.
    storeId = FDQuery1.value(QStringLiteral("depart_id")).toInt();
    storeNo = FDQuery1.value(QStringLiteral("depart_no")).toString();
    storeName = FDQuery1.value(QStringLiteral("depart_name")).toString();
}
