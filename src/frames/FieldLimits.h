#pragma once

#include <QString>

class Dataset;
class QWidget;

// Makes an editor of a dataset field accept only what the field's column can
// hold: a text box as many characters as the column has room for (a character
// outside the basic plane counts as one, as on the server), a number box the
// column's range and decimal places. Editors of fields that are never written
// (joined display columns) stay as they are. Works on a line edit, an editable
// drop-down, a number spin box, or a composite editor holding a line edit.
void limitToColumn(QWidget *editor, Dataset *dataset, const QString &field);
