/*
 * Builds the department screen entirely from a ListDefinition handed to TfrmBaseList; the file
 * adds no behaviour of its own.
 */
#include "uListDepart.h"

#include "frames/ListColumns.h"

namespace {

// The list reads every department not marked deleted, stopped ones included, while the picker
// query also drops rows with is_stop set. Both number and name must be filled before a row is
// saved.
ListDefinition departList()
{
    return {.caption = QStringLiteral("部门"),
            .formName = QStringLiteral("frmListDepart"),
            .designedSql = QStringLiteral("select * from tb_depart where 1=1"),
            .updateTable = QStringLiteral("tb_depart"),
            .openSql = QStringLiteral("select * from tb_depart where del=0"),
            .pickerSql = QStringLiteral("select * from tb_depart where del=0 and is_stop=0"),
            .columns = {textColumn("depart_no", "部门编号"), textColumn("depart_name", "部门名称"), pinyinColumn(),
                        createdColumn(), stoppedColumn()},
            .nameField = QStringLiteral("depart_name"),
            // Numbers are required but not unique.
            .required = {{QStringLiteral("depart_no"), QStringLiteral("请输入部门编号!")},
                         {QStringLiteral("depart_name"), QStringLiteral("请输入部门名称!")}},
            .pinyinOf = QStringLiteral("depart_name")};
}

} // namespace

TfrmListDepart::TfrmListDepart(QWidget *parent) : TfrmBaseList(departList(), parent) {}
