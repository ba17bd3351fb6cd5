#pragma once

#include "uBaseList.h"
#include "uEditCustomerClass.h"

#include <QHash>
#include <memory>

class DbTreeView;
class QMenu;
class QSplitter;
class TfrmRecordEdit;

// The classes of a list with a class tree (goods, partners).
struct ClassTreeDefinition {
    QString table;         // the class table, "tb_goods_class"
    QString sql;           // the classes the tree shows
    QString listSql;       // the list statement the condition on the chosen class is appended to
    QString addCaption;    // the class dialog's caption when adding a class
    QString renameCaption; // … when renaming one; empty: as when adding
    // Client fields of the list (class_name …) looked up by the row's class_id
    // among the tree's classes, kept current when the classes reload.
    QStringList lookups;
};

// A list screen with a tree of classes on its left: selecting a class lists
// the rows of that class and of every class below it; the tree's menu adds,
// renames and stops classes; new and changed rows go through the list's
// record dialog (ListDefinition::recordDialog), rows appended in the grid
// take the chosen class.
class TfrmListTree : public TfrmBaseList
{
    Q_OBJECT
public:
    TfrmListTree(ListDefinition list, ClassTreeDefinition classes, QWidget *parent = nullptr);

    // Opens the classes, then the unfiltered list (the definition's openSql).
    void opendata() override;
    void getDataFromClass();
    void addClass(bool below);
    void N1Click() { addClass(false); }
    void N2Click() { addClass(true); }
    void N3Click();
    void N4Click();
    void btnNewClick() override;
    void btnEditClick() override;

    Dataset FDQuery2;
    QSplitter *cxSplitter1 = nullptr;
    DbTreeView *dxDBTreeView1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;
    QAction *N3 = nullptr;
    QAction *N4 = nullptr;

protected:
    // Fills the class lookups; a screen with calculated fields of its own extends it.
    void FDQuery1CalcFields(int row) override;
    // A row appended in the grid belongs to the chosen class.
    void FDQuery1NewRecord() override;

    void showEvent(QShowEvent *event) override;

private:
    void treeSelectionChanged();
    // The root "全部" (code "000"), which is never stopped.
    bool isRootClass() const;
    // Opens the record dialog on row id (0: a new row of the current class), runs
    // it and reloads the list when it saved anything.
    void runRecordDialog(bool forNewRow, int id);
    // Runs the class-node dialog, already prepared, under the given caption.
    int runClassDialog(TfrmEditCustomerClass &dialog, const QString &caption);
    void indexClasses();
    void lookUpClassFields(int row);

    ClassTreeDefinition m_classes;
    QHash<int, int> m_classRowById;
};
