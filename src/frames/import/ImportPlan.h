#pragma once

#include "ColumnMatch.h"
#include "ImportCells.h"
#include "ImportDefinition.h"
#include "Sheet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class DbConnection;
struct ListDefinition;

// A problem of one cell (or of the whole sheet: row 0), in the person's words.
struct ImportProblem {
    int row = 0;     // the sheet's row number; 0: the sheet as a whole
    QString caption; // the list's caption of the column
    QString value;   // the cell as read
    QString reason;
};

// A class a sheet names that does not exist yet; created when the sheet is written.
struct PlannedClass {
    QString name;
    int parentId = 0;     // an existing parent; 0 when the parent is planned too
    int parentIndex = -1; // the planned parent's index
    QString parentCode;   // the existing parent's code
};

// What a checked sheet would do to its table.
struct ImportPlan {
    enum class State { New, Changed, Unchanged };
    struct Row {
        int number = 0; // the sheet's row number
        State state = State::New;
        int id = 0;           // the matched row of the table
        QVariantList values;  // by ImportPlan::fields; a planned class is -(index + 1)
        QVariantList current; // Changed and Unchanged: the table's values by the same fields
    };

    QString table;
    QStringList fields;     // the fields written, in order
    QStringList captions;   // their captions, as the preview shows them
    QList<int> classFields; // indexes in `fields` that hold class ids
    QString classTable;     // where planned classes go
    QList<ImportProblem> problems;
    QList<Row> rows;
    QList<PlannedClass> newClasses;
    QStringList newUnits;

    int count(State state) const;
};

// Reads every row of the sheet under the list's rules: required fields,
// lengths and ranges of the table's columns, numbers, flags, classes, units,
// references, and keys unique within the sheet and against the table. Reads
// the database in a few statements for the whole sheet; writes nothing.
ImportPlan checkSheet(DbConnection &db, const ListDefinition &list, const Sheet &sheet, const ColumnMatch &match);

class TfrmDM;

// What writing a plan did.
struct ImportResult {
    int added = 0;
    int changed = 0;
    int classes = 0;
    int units = 0;
};

// Writes a plan without problems in one transaction: the planned classes and
// units, the new rows and, when `update`, the changed ones, with the pinyin
// codes the screen would give them and one operation-log row naming the file
// and the counts. All or nothing: any failure rolls everything back and is
// thrown on.
ImportResult writePlan(TfrmDM &dm, const ListDefinition &list, const ImportPlan &plan, bool update,
                       const QString &fileName);
