/*
 * Builds the partner list screen from three definitions handed to TfrmListTree: the list with its
 * columns, statements and record dialog; the spreadsheet import of partners; and the partner class
 * tree. The chosen class narrows listSql, while openSql gives the unfiltered list, and both leave
 * out rows with del set. The import matches sheet columns by caption or synonym and reads the
 * class as a path in tb_customer_class. It recognises existing partners by customer_no among rows
 * with del=0.
 */
#include "uListCustomer.h"

#include "frames/ListColumns.h"
#include "uEditCustomer.h"

namespace {

// The sheet's partners need a name, as in the record dialog; every class counts, as in the tree.
ImportDefinition customerImport()
{
    // required marks the two columns a sheet row cannot do without, and synonyms widen the headers
    // matched, so a column headed "客户编号" fills customer_no. pinyinOf names customer_name, so
    // imported rows get a pinyin code as dialog saves do.
    return {.columns = {{.field = QStringLiteral("customer_no"),
                         .caption = QStringLiteral("往来单位编号"),
                         .synonyms = {QStringLiteral("编号"), QStringLiteral("编码"), QStringLiteral("单位编号"),
                                      QStringLiteral("客户编号"), QStringLiteral("供应商编号")},
                         .required = true,
                         .example = QStringLiteral("C001")},
                        {.field = QStringLiteral("customer_name"),
                         .caption = QStringLiteral("往来单位名称"),
                         .synonyms = {QStringLiteral("名称"), QStringLiteral("单位名称"), QStringLiteral("客户名称"),
                                      QStringLiteral("供应商名称")},
                         .required = true,
                         .example = QStringLiteral("华联超市")},
                        {.field = QStringLiteral("class_id"),
                         .caption = QStringLiteral("所属分类"),
                         .synonyms = {QStringLiteral("分类"), QStringLiteral("类别"), QStringLiteral("客户分类")},
                         .kind = ImportKind::ClassPath,
                         .example = QStringLiteral("客户/超市"),
                         .table = QStringLiteral("tb_customer_class")},
                        {.field = QStringLiteral("contact"),
                         .caption = QStringLiteral("联系人"),
                         .example = QStringLiteral("张三")},
                        {.field = QStringLiteral("tel"),
                         .caption = QStringLiteral("电话"),
                         .synonyms = {QStringLiteral("联系电话")},
                         .example = QStringLiteral("010-12345678")},
                        {.field = QStringLiteral("mobil"),
                         .caption = QStringLiteral("手机"),
                         .synonyms = {QStringLiteral("手机号")},
                         .example = QStringLiteral("13800000000")},
                        {.field = QStringLiteral("fax"), .caption = QStringLiteral("传真")},
                        {.field = QStringLiteral("web_site"), .caption = QStringLiteral("网站")},
                        {.field = QStringLiteral("bank"), .caption = QStringLiteral("开户银行")},
                        {.field = QStringLiteral("bank_num"),
                         .caption = QStringLiteral("开户银行帐号"),
                         .synonyms = {QStringLiteral("银行帐号"), QStringLiteral("银行账号"),
                                      QStringLiteral("开户银行账号"), QStringLiteral("账号")}},
                        {.field = QStringLiteral("tax_num"), .caption = QStringLiteral("税号")},
                        {.field = QStringLiteral("memo"), .caption = QStringLiteral("备注")},
                        {.field = QStringLiteral("is_stop"),
                         .caption = QStringLiteral("停用"),
                         .kind = ImportKind::Flag,
                         .example = QStringLiteral("否")}},
            .keyFields = {QStringLiteral("customer_no")},
            .existingCondition = QStringLiteral("del=0"),
            .pinyinOf = QStringLiteral("customer_name")};
}

// Rows changed in the grid are posted without checks: the name is required in the record dialog only.
ListDefinition customerList()
{
    // designedSql has no del condition, unlike openSql. nameField and recordDialog tie the list to
    // customer_name and TfrmEditCustomer, opened under "新增往来单位" for a new row and "修改往来单位" for a
    // change.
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
                recordDialogOf<TfrmEditCustomer>(QStringLiteral("新增往来单位"), QStringLiteral("修改往来单位")),
            .import = customerImport()};
}

ClassTreeDefinition customerClasses()
{
    // listSql ends in a space so the condition on the chosen class can be appended. renameCaption
    // is set, so renaming shows its own caption. The lookups fill class_name and class_no of each
    // row from the tree's classes by class_id.
    return {.table = QStringLiteral("tb_customer_class"),
            .sql = QStringLiteral("select * from tb_customer_class"),
            .listSql = QStringLiteral("select * from tb_customer where del=0 "),
            .addCaption = QStringLiteral("新增往来单位分类"),
            .renameCaption = QStringLiteral("修改往来单位分类"),
            .lookups = {QStringLiteral("class_name"), QStringLiteral("class_no")}};
}

} // namespace

// All behaviour comes from the three definitions; the screen adds nothing of its own.
TfrmListCustomer::TfrmListCustomer(QWidget *parent) : TfrmListTree(customerList(), customerClasses(), parent) {}
