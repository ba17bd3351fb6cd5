#pragma once

#include <QString>

class DbConnection;
struct ListDefinition;

// Writes the import template of a list: a sheet "导入数据" with the importable
// columns' captions and one example row, and a sheet "填写说明" saying per
// column whether it is required, how long it may be and what it takes.
// Throws std::runtime_error with the person's message when it cannot be written.
void writeImportTemplate(const QString &path, DbConnection &db, const ListDefinition &list);
