#pragma once

#include "GridColumn.h"

// Grid columns that the lists of master data and administration share, for
// their definitions (ListDefinition::columns).

// A column of `field` with its caption, edited as `kind`.
GridColumn textColumn(const char *field, const char *caption, EditorKind kind = EditorKind::Text);
// A read-only label.
GridColumn labelColumn(const char *field, const char *caption);
// "拼音码": the name's pinyin initials, which a save overwrites.
GridColumn pinyinColumn(EditorKind kind = EditorKind::ReadOnly);
// "创建时间" (or another caption) of create_date.
GridColumn createdColumn(EditorKind kind = EditorKind::ReadOnly, const char *caption = "创建时间");
// "停用": the check box of is_stop.
GridColumn stoppedColumn();
