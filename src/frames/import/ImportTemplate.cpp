/*
 * Builds the two sheets of a list's import template from its import definition. One sheet holds
 * the importable columns' captions and a single example row. The other gives one row per column:
 * whether it must be filled, its length limit read from the update table's columns, and a note.
 * Each note is put together from the column's kind, whether it is a key field, and the column's
 * own note.
 */
#include "ImportTemplate.h"

#include "data/DbConnection.h"
#include "frames/GridExport.h"
#include "frames/ListDefinition.h"

#include <QSet>

namespace {

// Gives the kind-specific start of a column's note; the key and extra notes are appended after it.
QString kindNote(const ImportColumn &column)
{
    switch (column.kind) {
    case ImportKind::Number:
        return column.notNegative ? QStringLiteral("数字，不能为负数") : QStringLiteral("数字");
    case ImportKind::Flag:
        return QStringLiteral("填“是”或“否”（也可填 1 或 0），空白为“否”");
    case ImportKind::ClassPath:
        return QStringLiteral("分类名称，或从一级分类写起的路径“一级/二级”；没有的分类会自动新建；空白为“全部”");
    case ImportKind::Unit:
        return QStringLiteral("单位名称；没有的单位会自动新建");
    case ImportKind::Reference:
        return QStringLiteral("填写已有%1的编号").arg(column.names);
    case ImportKind::Text:
        break;
    }
    return QStringLiteral("文字；以 0 开头的编码请把单元格设为文本格式");
}

} // namespace

void writeImportTemplate(const QString &path, DbConnection &db, const ListDefinition &list)
{
    const ImportDefinition &definition = list.import;
    QSet<QString> required;
    for (const RequiredField &r : list.required)
        required.insert(r.field);
    const TableColumns &table = db.columns(list.updateTable);

    ExportTable data;
    QVariantList example;
    ExportTable notes;
    notes.captions = QStringList{QStringLiteral("列名"), QStringLiteral("必填"), QStringLiteral("最多字数"),
                                 QStringLiteral("填写说明")};
    for (const ImportColumn &column : definition.columns) {
        data.captions << column.caption;
        example << (column.kind == ImportKind::Number ? QVariant(column.example.toDouble()) : QVariant(column.example));
        // Lengths are looked up only for Text and Unit columns, whose cell text is stored as is.
        // The other kinds store numbers, flags or ids.
        const ColumnInfo *info =
            column.kind == ImportKind::Text || column.kind == ImportKind::Unit ? table.find(column.field) : nullptr;
        // A column counts as required if its own flag says so or the list's required fields
        // include it.
        const bool mustFill = column.required || required.contains(column.field);
        QString note = kindNote(column);
        if (definition.keyFields.contains(column.field))
            note += QStringLiteral("；表格中不能重复，与已有记录相同时按它更新");
        if (!column.note.isEmpty())
            note += QStringLiteral("；") + column.note;
        // The length cell stays empty when the table has no such column or maxChars is not
        // positive.
        notes.rows << QVariantList{column.caption, mustFill ? QStringLiteral("是") : QStringLiteral("否"),
                                   info && info->maxChars > 0 ? QVariant(info->maxChars) : QVariant(), note};
    }
    data.rows << example;
    GridExport::writeXlsxSheets(path, {{QStringLiteral("导入数据"), data}, {QStringLiteral("填写说明"), notes}});
}
