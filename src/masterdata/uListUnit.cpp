/*
 * Describes the units-of-measure list to the shared list form. Rows not marked deleted are read
 * from tb_unit and saved back to it, and a unit name is required and feeds the pinyin column. An
 * import finds the name column in a sheet by its caption or any synonym, reads the stop flag, and
 * matches existing undeleted rows by unit name.
 */
#include "uListUnit.h"

#include "frames/ListColumns.h"

namespace {

ListDefinition unitList()
{
    return {.caption = QStringLiteral("计量单位"),
            .formName = QStringLiteral("frmListUnit"),
            .designedSql = QStringLiteral("select * from tb_unit where 1=1"),
            .updateTable = QStringLiteral("tb_unit"),
            .openSql = QStringLiteral("select * from tb_unit where del=0"), // the same in select mode
            .columns = {textColumn("unit_name", "计量单位名称"), pinyinColumn(), createdColumn(), stoppedColumn()},
            .nameField = QStringLiteral("unit_name"),
            .required = {{QStringLiteral("unit_name"), QStringLiteral("请输入计量单位名称!")}},
            .pinyinOf = QStringLiteral("unit_name"),
            .import = {.columns = {{.field = QStringLiteral("unit_name"),
                                    .caption = QStringLiteral("计量单位名称"),
                                    .synonyms = {QStringLiteral("单位"), QStringLiteral("名称"),
                                                 QStringLiteral("计量单位"), QStringLiteral("单位名称")},
                                    .example = QStringLiteral("箱")},
                                   {.field = QStringLiteral("is_stop"),
                                    .caption = QStringLiteral("停用"),
                                    .kind = ImportKind::Flag,
                                    .example = QStringLiteral("否")}},
                       .keyFields = {QStringLiteral("unit_name")},
                       .existingCondition = QStringLiteral("del=0")}};
}

} // namespace

// All behaviour comes from the definition; the constructor adds nothing of its own.
TfrmListUnit::TfrmListUnit(QWidget *parent) : TfrmBaseList(unitList(), parent) {}
