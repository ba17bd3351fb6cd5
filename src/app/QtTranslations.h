#pragma once

class QObject;

// Qt's own texts (file and print dialogs, message box buttons, context menus of
// text boxes) in Simplified Chinese: the catalogues Qt ships for every module
// that has one, loaded through Qt's "qt" meta catalogue, and Chinese as the
// default locale for the names of months, days and file types.
void installQtTranslations(QObject *owner);
