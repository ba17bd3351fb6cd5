#pragma once

#include "GridExport.h"

#include <functional>

class QWidget;

// "导出" of a table: the save dialog with its three formats (the chosen filter
// decides, else the name's extension, else XLS), the extension added when
// missing, the table built and written under a wait cursor, a failure shown
// under "错误", and on success "已导出到 …" with "打开文件夹".
void saveExportAs(QWidget *owner, const std::function<ExportTable()> &table);
