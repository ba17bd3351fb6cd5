/*
 * Builds the warehouse screen entirely from a ListDefinition handed to TfrmBaseList. It covers
 * grid editing, a picker query without stopped or deleted warehouses, and a spreadsheet import
 * keyed on the warehouse number.
 */
#include "uListStore.h"

#include "frames/ListColumns.h"

namespace {

// The list shows stopped warehouses but not deleted ones. Only the name is required in the grid,
// so a number may be left empty there, while the import requires store_no. The created column uses
// a DateTime editor here.
ListDefinition storeList()
{
    return {.caption = QStringLiteral("仓库"),
            .formName = QStringLiteral("frmListStore"),
            .designedSql = QStringLiteral("select * from tb_store where 1=1"),
            .updateTable = QStringLiteral("tb_store"),
            .openSql = QStringLiteral("select * from tb_store where del=0"),
            .pickerSql = QStringLiteral("select * from tb_store where is_stop=0 and del=0"),
            .columns = {textColumn("store_no", "仓库编号"), textColumn("store_name", "仓库名称"), pinyinColumn(),
                        createdColumn(EditorKind::DateTime), stoppedColumn()},
            .nameField = QStringLiteral("store_name"),
            .required = {{QStringLiteral("store_name"), QStringLiteral("请输入仓库名称!")}},
            .pinyinOf = QStringLiteral("store_name"),
            .import = {.columns = {{.field = QStringLiteral("store_no"),
                                    .caption = QStringLiteral("仓库编号"),
                                    .synonyms = {QStringLiteral("编号")},
                                    .required = true,
                                    .example = QStringLiteral("01")},
                                   {.field = QStringLiteral("store_name"),
                                    .caption = QStringLiteral("仓库名称"),
                                    .synonyms = {QStringLiteral("名称"), QStringLiteral("仓库")},
                                    .example = QStringLiteral("总仓")},
                                   {.field = QStringLiteral("is_stop"),
                                    .caption = QStringLiteral("停用"),
                                    .kind = ImportKind::Flag,
                                    .example = QStringLiteral("否")}},
                       .keyFields = {QStringLiteral("store_no")},
                       .existingCondition = QStringLiteral("del=0")}};
}

} // namespace

TfrmListStore::TfrmListStore(QWidget *parent) : TfrmBaseList(storeList(), parent) {}
