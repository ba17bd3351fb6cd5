#pragma once

#include <QString>

class TfrmBaseList;

// The import of a list screen from a file, after its right was checked: the
// sheet read, the columns matched in a dialog (the choice kept in the
// screen's layout), every row checked, then either the list of problems or
// the preview, and on the person's choice everything written at once. True
// when rows were written.
bool importIntoList(TfrmBaseList &screen, const QString &path);

// "下载模板": asks where to save the screen's template and writes it.
void saveImportTemplate(TfrmBaseList &screen);
