#pragma once

#include "ClassDropDown.h"
#include "PropertyGrid.h"
#include "uBaseEdit.h"

// Shape of the record dialogs opened from a class tree screen: the row with
// id ID (0 for a new row) of the descendant's query in a property grid, a
// class given to new rows (classID, className), and a class tree that drops
// down from the grid's class row over the whole class table. Descendants set
// mainSql (ending in "where 1=1", table alias "a") and the statement of
// FDClass, lay out their rows with setRows (classRow() gives the class row)
// and name the field that must not be empty (setNameRule).
class TfrmRecordEdit : public TfrmBaseEdit
{
    Q_OBJECT
public:
    explicit TfrmRecordEdit(QWidget *parent = nullptr);

    int ID = 0;
    int classID = 0;
    QString className;
    QString mainSql;
    Dataset FDClass;

    // Opens the row ID and the class picker's rows; a dialog with more lists extends it.
    virtual void openData();
    // Drops the class tree down below the class row, on the row's own class.
    void showClassPicker();
    // The row takes this class.
    void pickClass(int classId);
    // Saved, the new record starts with the focus on the first row again.
    void btnSaveNewClick() override;

    ClassDropDown *dxDBTreeView1 = nullptr;
    PropertyGrid *cxDBVerticalGrid1 = nullptr;

protected:
    // The "分类" row: the class name with a button that drops the class tree down.
    PropertyRow classRow(const QString &caption = QStringLiteral("分类"));
    // Fills the property grid; the dialog is `width` wide and tall enough for every row.
    void setRows(const QList<PropertyCategory> &categories, int width);
    // The field whose emptiness refuses a save with `message` (caption "保存",
    // the focus on its row); its pinyin initials go to "pym".
    void setNameRule(const QString &field, const QString &message);

    void FDQuery1NewRecord() override;
    bool FDQuery1BeforePost() override;
    void showEvent(QShowEvent *event) override;

private:
    void focusFirstRow();

    QString m_nameField;
    QString m_nameMessage;
};
