#include "uListStore.h"

#include "frames/ListColumns.h"

namespace {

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
            .pinyinOf = QStringLiteral("store_name")};
}

} // namespace

TfrmListStore::TfrmListStore(QWidget *parent) : TfrmBaseList(storeList(), parent) {}
