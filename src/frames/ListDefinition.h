#pragma once

#include "GridColumn.h"
#include "import/ImportDefinition.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <functional>
#include <optional>

class Dataset;
class QWidget;
class TfrmRecordEdit;

// What a picker or a typed-number lookup hands back: the chosen row's id and
// the fields asked for.
struct PickedRow {
    int id = 0;
    QVariantHash fields;

    QVariant value(const QString &field) const { return fields.value(field); }
    QString text(const QString &field) const { return fields.value(field).toString(); }
    // The id and the named fields of one row of a dataset.
    static PickedRow fromRow(const Dataset &ds, int row, const QStringList &fieldNames);
};

// Runs a list screen as a picker owned by `owner`: the chosen row's id and the
// named fields, or nothing when the person did not choose (TfrmBaseList::pick).
using PickerCall = std::function<std::optional<PickedRow>(QWidget *owner, const QStringList &fields)>;

// A column that names a row of another table: its "…" runs that table's list
// as a picker, and a number typed into it is looked up in that table; either
// way the row's link and the copied fields take the chosen row's values.
struct ListReference {
    // The Ellipsis column (its field) that carries the reference; the number
    // typed there is compared with the column of the same name in `table`.
    // Empty: the list's Button column carries it, and nothing can be typed.
    QString column;
    QString idField;    // the link the row stores ("depart_id")
    QStringList fields; // copied from the chosen row into the row's fields of the same names
    PickerCall pick;
    QString table;          // where a typed number is looked up, stopped and deleted rows too
    QString unknownMessage; // shown under "错误" when no row has the typed number
};

// The usual reference by number to rows of `table` whose columns start with
// `prefix`: the number typed is <prefix>_no, the row stores <prefix>_id and
// takes <prefix>_no, <prefix>_name and `moreFields` from the chosen row.
ListReference numberedReference(const QString &prefix, const QString &table, PickerCall pick,
                                const QString &unknownMessage, const QStringList &moreFields = {});

// A field a row cannot be saved without.
struct RequiredField {
    QString field;
    QString message; // the "保存" warning when the field is empty (an id of 0 is empty)
};

// Everything a list screen states about itself; the list frame (TfrmBaseList)
// does the rest. A screen with rules of its own extends the frame's hooks.
struct ListDefinition {
    QString caption;     // also the module of rights, log rows and print templates
    QString formName;    // names the layout file under store/
    QString designedSql; // the screen's statement as designed, kept as mainSql
    QString updateTable; // the table a post writes
    QString openSql;     // what opendata opens; empty: nothing is read when the screen opens
    QString pickerSql;   // what opendata opens in select mode; empty: openSql
    QList<GridColumn> columns;
    bool groupBox = false;         // the grid's group-by box shown
    QString nameField;             // the row's name in the save notice
    QList<RequiredField> required; // checked in this order before every post
    QString pinyinOf;              // the field whose pinyin initials go to "pym" on every save; empty: none
    QList<ListReference> references;
    // The record dialog that adds (forNewRow) or changes rows, its caption
    // set; null: rows are added and changed in the grid.
    std::function<TfrmRecordEdit *(QWidget *owner, bool forNewRow)> recordDialog;
    // The columns a sheet can bring in ("导入", "下载模板"); none: no import.
    ImportDefinition import;
};

// A record dialog of a list, `Dialog` under the caption for adding or for changing a row.
template <class Dialog>
std::function<TfrmRecordEdit *(QWidget *owner, bool forNewRow)> recordDialogOf(const QString &addCaption,
                                                                               const QString &changeCaption)
{
    return [addCaption, changeCaption](QWidget *owner, bool forNewRow) -> TfrmRecordEdit * {
        auto *dialog = new Dialog(owner);
        dialog->setWindowTitle(forNewRow ? addCaption : changeCaption);
        return dialog;
    };
}
