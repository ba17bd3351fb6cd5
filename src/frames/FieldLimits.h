#pragma once

#include <QString>

class Dataset;
class QWidget;

// Fits an editor of a dataset field to the field's column: a text box takes as
// many characters as the column has room for (a character outside the basic
// plane counts as one, as on the server), a number box any number with at most
// the column's decimal places. A number past the column's range stays as
// typed, to be refused by name when the row is saved, never cut short. A
// refused keystroke or paste shows a note naming the field under the box (a
// label of the box's, named kRejectionNoteName) for a few seconds. Editors of
// fields that are never written (joined display columns) stay as they are.
// Works on a line edit, an editable drop-down, a number spin box, or a
// composite editor holding a line edit.
void limitToColumn(QWidget *editor, Dataset *dataset, const QString &field);
inline constexpr char kRejectionNoteName[] = "rejectionNote";
