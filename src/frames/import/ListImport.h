#pragma once

#include "ColumnMatch.h"
#include "ImportPlan.h"

#include <QString>
#include <optional>

class QWidget;
class TfrmBaseList;

// A sheet read for import with its columns matched.
struct MatchedSheet {
    Sheet sheet;
    ColumnMatch match;
    QString fileName;
};

// The first steps of every import into a screen: the file read, its columns
// matched by caption and then by the person in the column dialog (the choice
// kept in the screen's layout for the next file). Nothing when the file
// cannot be read or holds no rows (both said), or the person cancelled.
std::optional<MatchedSheet> openSheetToImport(TfrmBaseList &screen, const QString &path,
                                              const ImportDefinition &definition);

// The list of every problem found; nothing was written.
void showImportProblems(QWidget *owner, const QList<ImportProblem> &problems);

// The import of a list screen from a file, after its right was checked: the
// sheet read, the columns matched in a dialog (the choice kept in the
// screen's layout), every row checked, then either the list of problems or
// the preview, and on the person's choice everything written at once. True
// when rows were written.
bool importIntoList(TfrmBaseList &screen, const QString &path);

// "下载模板": asks where to save the screen's template and writes it.
void saveImportTemplate(TfrmBaseList &screen);
