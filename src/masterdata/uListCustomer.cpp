#include "uListCustomer.h"

#include "frames/ListColumns.h"
#include "uEditCustomer.h"

namespace {

// Rows changed in the grid are posted without checks: the name is required in the record dialog only.
ListDefinition customerList()
{
    return {.caption = QStringLiteral("往来单位"),
            .formName = QStringLiteral("frmListCustomer"),
            .designedSql = QStringLiteral("select  * from tb_customer where 1=1"),
            .updateTable = QStringLiteral("tb_customer"),
            // The same in the picker: stopped partners are offered too.
            .openSql = QStringLiteral("select * from tb_customer where del=0"),
            .columns = {textColumn("customer_no", "往来单位编号"), textColumn("customer_name", "往来单位名称"),
                        pinyinColumn(EditorKind::Text), labelColumn("class_name", "所属分类"),
                        textColumn("contact", "联系人"), textColumn("tel", "电话"), textColumn("mobil", "手机"),
                        stoppedColumn()},
            .nameField = QStringLiteral("customer_name"),
            .recordDialog =
                recordDialogOf<TfrmEditCustomer>(QStringLiteral("新增往来单位"), QStringLiteral("修改往来单位"))};
}

ClassTreeDefinition customerClasses()
{
    return {.table = QStringLiteral("tb_customer_class"),
            .sql = QStringLiteral("select * from tb_customer_class"),
            .listSql = QStringLiteral("select * from tb_customer where del=0 "),
            .addCaption = QStringLiteral("新增往来单位分类"),
            .renameCaption = QStringLiteral("修改往来单位分类"),
            .lookups = {QStringLiteral("class_name"), QStringLiteral("class_no")}};
}

} // namespace

TfrmListCustomer::TfrmListCustomer(QWidget *parent) : TfrmListTree(customerList(), customerClasses(), parent) {}
