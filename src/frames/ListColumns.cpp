/*
 * Builds GridColumn values from a field name and a caption, reading the field as Latin-1 and the
 * caption as UTF-8. The other helpers fix field, caption and kind for columns many lists share.
 */
#include "ListColumns.h"

GridColumn textColumn(const char *field, const char *caption, EditorKind kind)
{
    // Members not named here keep their GridColumn defaults.
    return {.field = QString::fromLatin1(field), .caption = QString::fromUtf8(caption), .kind = kind};
}

GridColumn labelColumn(const char *field, const char *caption)
{
    return textColumn(field, caption, EditorKind::ReadOnly);
}

GridColumn pinyinColumn(EditorKind kind) { return textColumn("pym", "拼音码", kind); }

GridColumn createdColumn(EditorKind kind, const char *caption) { return textColumn("create_date", caption, kind); }

GridColumn stoppedColumn() { return textColumn("is_stop", "停用", EditorKind::Check); }
