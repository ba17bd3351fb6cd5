/*
 * A list screen with a class tree beside its grid. FDQuery2 holds the classes read by
 * m_classes.sql and feeds the tree, while FDQuery1 lists the rows of the class selected there. The
 * tree's menu and Delete key add sibling or child classes, rename a class in
 * TfrmEditCustomerClass, or stop a class by setting is_stop. Each of these re-opens FDQuery2 and
 * returns to a remembered row. Every reset of FDQuery2 rebuilds an index from class id to row,
 * which fills the lookup client fields of the listed rows from their class's row.
 */
#include "uListTree.h"

#include "DbTreeView.h"
#include "data/Interaction.h"
#include "data/LikePrefix.h"
#include "data/uFunction.h"
#include "data/udm.h"
#include "uRecordEdit.h"

#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <memory>

namespace {
// Keeps the tree detached from its dataset while a caller moves the dataset around.
class ControlsDisabled
{
public:
    // Detaching in the constructor and reattaching in the destructor keeps the tree from following
    // each locate, and it reattaches even on an early return.
    explicit ControlsDisabled(DbTreeView *tree) : m_tree(tree) { m_tree->disableControls(); }
    ~ControlsDisabled() { m_tree->enableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    DbTreeView *m_tree;
};

// The tree's Delete key stops the class like the menu's "删除", never removes its row.
class TreeDeleteKey : public QObject
{
public:
    TreeDeleteKey(QObject *parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the Delete key press is consumed; every other event reaches the tree as usual.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};
} // namespace

TfrmListTree::TfrmListTree(ListDefinition list, ClassTreeDefinition classes, QWidget *parent)
    : TfrmBaseList(std::move(list), parent), FDQuery2(FDQuery1.connection()), m_classes(std::move(classes))
{
    // Each lookup field becomes a client-side text field of the list, which lookUpClassFields
    // fills from the class row.
    for (const QString &field : std::as_const(m_classes.lookups))
        FDQuery1.addClientField(field, QMetaType::QString);
    // The index holds row positions, which a re-open of FDQuery2 changes, so it is rebuilt on
    // every reset of the rows.
    connectGuarded(&FDQuery2, &Dataset::rowsReset, [this] { indexClasses(); });
    cxSplitter1 = new QSplitter(Qt::Horizontal, this);
    dxDBTreeView1 = new DbTreeView(cxSplitter1);
    dxDBTreeView1->setDataset(&FDQuery2);
    // The grid leaves the frame's layout and moves into the splitter, to the right of the tree;
    // stretch factor 1 gives the grid any width the window gains.
    layout()->removeWidget(cxGrid1);
    cxSplitter1->addWidget(dxDBTreeView1);
    cxSplitter1->addWidget(cxGrid1);
    cxSplitter1->setStretchFactor(1, 1);
    cxSplitter1->setSizes({200, 600});
    layout()->addWidget(cxSplitter1);

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("新增同级"));
    N2 = PopupMenu1->addAction(QStringLiteral("新增下级"));
    N3 = PopupMenu1->addAction(QStringLiteral("修改"));
    N4 = PopupMenu1->addAction(QStringLiteral("删除"));
    connectGuarded(N1, &QAction::triggered, [this] { N1Click(); });
    connectGuarded(N2, &QAction::triggered, [this] { N2Click(); });
    connectGuarded(N3, &QAction::triggered, [this] { N3Click(); });
    connectGuarded(N4, &QAction::triggered, [this] { N4Click(); });
    dxDBTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(dxDBTreeView1, &QWidget::customContextMenuRequested,
                   [this](const QPoint &pos) { PopupMenu1->exec(dxDBTreeView1->viewport()->mapToGlobal(pos)); });
    connectGuarded(dxDBTreeView1, &DbTreeView::selectionChangedTo, [this] { treeSelectionChanged(); });
    // Choosing another class reloads the list, which would drop a row still being edited:
    // the tree waits, like the tool bar, until the row is saved or cancelled.
    connectGuarded(&FDQuery1, &Dataset::stateChanged, [this] { dxDBTreeView1->setEnabled(!FDQuery1.isEditing()); });
    // The frame is the filter's parent and so owns it; the action does nothing while no class is
    // current.
    dxDBTreeView1->installEventFilter(new TreeDeleteKey(this, [this] {
        runGuarded(this, [this] {
            if (FDQuery2.recNo() >= 0)
                N4Click();
        });
    }));
}

void TfrmListTree::opendata()
{
    FDQuery2.setSql(m_classes.sql);
    FDQuery2.setUpdateTable(m_classes.table);
    FDQuery2.open();
    TfrmBaseList::opendata();
}

void TfrmListTree::showEvent(QShowEvent *event)
{
    TfrmBaseList::showEvent(event);
    dxDBTreeView1->expandAll();
}

void TfrmListTree::treeSelectionChanged()
{
    // New sibling is off on the row captioned "全部", new child is off whenever childClassRefusal
    // gives a reason for the current code, and delete is off on the root.
    N1->setEnabled(dxDBTreeView1->currentText() != QStringLiteral("全部"));
    N2->setEnabled(TfrmDM::childClassRefusal(FDQuery2.value(QStringLiteral("class_no")).toString()).isEmpty());
    N4->setEnabled(!isRootClass());
    getDataFromClass();
}

void TfrmListTree::getDataFromClass()
{
    // With no class current, the list keeps whatever it shows.
    if (FDQuery2.recNo() < 0)
        return;
    FDQuery1.close();
    QString sql = m_classes.listSql;
    const QString code = FDQuery2.value(QStringLiteral("class_no")).toString();
    // The root "000" lists everything listSql returns. Any other code appends a
    // likePrefixCondition on class_no, so listSql must already end in a where clause for the
    // appended "and" to fit.
    if (code != QStringLiteral("000"))
        sql += QStringLiteral(" and class_id in (select id from %1 where %2)")
                   .arg(m_classes.table, likePrefixCondition(FDQuery1.connection(), QStringLiteral("class_no"), code));
    FDQuery1.setSql(sql);
    FDQuery1.open();
}

int TfrmListTree::runClassDialog(TfrmEditCustomerClass &dialog, const QString &caption)
{
    // The table is set again here, so every caller's dialog updates the tree's table.
    dialog.setWindowTitle(caption);
    dialog.setTableName(m_classes.table);
    return interaction().runModal(&dialog);
}

void TfrmListTree::addClass(bool below)
{
    // Classes are shared by every user: changing them needs the screen's rights, as its rows do.
    if (FDQuery2.recNo() < 0 || !checkRight(QStringLiteral("can_edit")))
        return;
    TfrmEditCustomerClass dialog(this);
    // The current class id is kept so the tree can return to it after the locates and the re-open
    // below.
    const QVariant rememberedId = FDQuery2.value(QStringLiteral("id"));
    {
        ControlsDisabled frozen(dxDBTreeView1);
        // For a sibling, FDQuery2 moves to the current class's parent, which then serves as the
        // new class's parent; for a child, it stays on the current class.
        if (!below && !FDQuery2.locate(QStringLiteral("id"), FDQuery2.value(QStringLiteral("parent_id"))))
            return; // the root has no level of its own to add to
        // A level deeper than the code holds is refused before anything is typed.
        const QString refusal = TfrmDM::childClassRefusal(FDQuery2.value(QStringLiteral("class_no")).toString());
        if (!refusal.isEmpty()) {
            // FDQuery2 goes back to the remembered class before the warning, since for a sibling
            // it stands on the parent.
            FDQuery2.locate(QStringLiteral("id"), rememberedId);
            showWarning(this, m_classes.addCaption, refusal);
            return;
        }
        dialog.parentInfo = {FDQuery2.value(QStringLiteral("id")).toInt(),
                             FDQuery2.value(QStringLiteral("class_no")).toString(),
                             FDQuery2.value(QStringLiteral("class_name")).toString()};
        dialog.setTableName(m_classes.table);
        // The condition 1>2 gives an empty result with the table's columns, so append starts a
        // fresh row, and the dialog's new-record step sets its parent_id.
        dialog.FDQuery1.setSql(QStringLiteral("select * from %1 where 1>2").arg(m_classes.table));
        dialog.FDQuery1.open();
        dialog.FDQuery1.append();
        if (runClassDialog(dialog, m_classes.addCaption) == QDialog::Accepted || dialog.changeCount() > 0)
            FDQuery2.open();
        FDQuery2.locate(QStringLiteral("id"), rememberedId);
    }
    // The tree is reattached when the block ends, so the expansion sees the re-read classes.
    dxDBTreeView1->expandAll();
}

void TfrmListTree::N3Click()
{
    if (FDQuery2.recNo() < 0 || !checkRight(QStringLiteral("can_edit")))
        return;
    TfrmEditCustomerClass dialog(this);
    const QVariant rememberedId = FDQuery2.value(QStringLiteral("id"));
    // The parent is located only to fill parentInfo; if no row has this parent_id, parentInfo
    // keeps id 0 and an empty code and name.
    const QVariant parentId = FDQuery2.value(QStringLiteral("parent_id"));
    const QString name = FDQuery2.value(QStringLiteral("class_name")).toString();
    ControlsDisabled frozen(dxDBTreeView1);
    if (FDQuery2.locate(QStringLiteral("id"), parentId))
        dialog.parentInfo = {FDQuery2.value(QStringLiteral("id")).toInt(),
                             FDQuery2.value(QStringLiteral("class_no")).toString(),
                             FDQuery2.value(QStringLiteral("class_name")).toString()};
    dialog.setTableName(m_classes.table);
    dialog.FDQuery1.setSql(
        QStringLiteral("select * from %1 where id=%2").arg(m_classes.table).arg(rememberedId.toInt()));
    dialog.FDQuery1.open();
    dialog.FDQuery1.edit();
    // The box starts with the current name, because the dialog writes the box's text back into
    // class_name when it posts.
    dialog.cxTextEdit2->setText(name);
    // "保存并新增" may have added siblings even when the dialog ends with "取消".
    if (runClassDialog(dialog, m_classes.renameCaption.isEmpty() ? m_classes.addCaption : m_classes.renameCaption) ==
            QDialog::Accepted ||
        dialog.changeCount() > 0)
        FDQuery2.open();
    // The remembered class is found again whether or not the classes were re-read, since the
    // parent locate moved FDQuery2; the tree reattaches when frozen leaves scope.
    FDQuery2.locate(QStringLiteral("id"), rememberedId);
}

bool TfrmListTree::isRootClass() const
{
    // With no current class, the answer is false.
    return FDQuery2.recNo() >= 0 && FDQuery2.value(QStringLiteral("class_no")).toString() == QStringLiteral("000");
}

void TfrmListTree::N4Click()
{
    // Stopping the root would take every class out of a tree that lists classes in use,
    // and with them any way to add one again.
    if (FDQuery2.recNo() < 0 || isRootClass() || !checkRight(QStringLiteral("can_del")))
        return;
    const QString name = FDQuery2.value(QStringLiteral("class_name")).toString();
    if (!askYesNo(this, QStringLiteral("删除"), QStringLiteral("确定要删除") + name + QStringLiteral("吗？")))
        return;
    // Only the class row itself is marked and posted; rows filed under it and its sub-classes are
    // not changed here.
    FDQuery2.setValue(QStringLiteral("is_stop"), true);
    FDQuery2.post();
    // parent_id is read before the re-open, which loses the current row, so the selection moves to
    // the stopped class's parent.
    const QVariant parentId = FDQuery2.value(QStringLiteral("parent_id"));
    FDQuery2.open();
    dxDBTreeView1->expandAll();
    FDQuery2.locate(QStringLiteral("id"), parentId);
}

void TfrmListTree::runRecordDialog(bool forNewRow, int id)
{
    // The unique_ptr owns the dialog that recordDialog creates and deletes it when the method
    // returns.
    const std::unique_ptr<TfrmRecordEdit> dialog(listDefinition().recordDialog(this, forNewRow));
    dialog->ID = id;
    // The class current in the tree becomes the record's class.
    dialog->classID = FDQuery2.value(QStringLiteral("id")).toInt();
    dialog->className = FDQuery2.value(QStringLiteral("class_name")).toString();
    dialog->openData();
    // An id of 0 means a new row; any other id edits the row the dialog opened.
    if (id == 0)
        dialog->FDQuery1.append();
    else
        dialog->FDQuery1.edit();
    interaction().runModal(dialog.get());
    // The list is refreshed only when the dialog wrote something.
    if (dialog->changeCount() > 0)
        FDQuery1.refresh();
}

void TfrmListTree::btnNewClick()
{
    // Without a record dialog, the frame's own grid editing adds the row.
    if (!listDefinition().recordDialog) {
        TfrmBaseList::btnNewClick();
        return;
    }
    // The record dialog writes the row as surely as the grid does, so it needs the same right.
    if (checkRight(QStringLiteral("can_edit")))
        runRecordDialog(true, 0);
}

void TfrmListTree::btnEditClick()
{
    if (FDQuery1.recNo() < 0)
        return;
    if (!listDefinition().recordDialog) {
        TfrmBaseList::btnEditClick();
        return;
    }
    if (checkRight(QStringLiteral("can_edit")))
        runRecordDialog(false, FDQuery1.value(QStringLiteral("id")).toInt());
}

void TfrmListTree::indexClasses()
{
    m_classRowById.clear();
    // The index maps each class id to its row position in FDQuery2; a duplicate id keeps its last
    // row.
    for (int row = 0; row < FDQuery2.recordCount(); ++row)
        m_classRowById.insert(FDQuery2.valueAt(row, QStringLiteral("id")).toInt(), row);
    // A renamed or stopped class shows at once in the rows already listed.
    for (int row = 0; row < FDQuery1.recordCount(); ++row)
        lookUpClassFields(row);
}

void TfrmListTree::FDQuery1NewRecord()
{
    TfrmBaseList::FDQuery1NewRecord();
    // A new row is filed under the class current in the tree.
    FDQuery1.setValue(QStringLiteral("class_id"), FDQuery2.value(QStringLiteral("id")));
}

void TfrmListTree::FDQuery1CalcFields(int row)
{
    TfrmBaseList::FDQuery1CalcFields(row);
    lookUpClassFields(row);
}

void TfrmListTree::lookUpClassFields(int row)
{
    if (m_classes.lookups.isEmpty())
        return;
    const QVariant classId = FDQuery1.valueAt(row, QStringLiteral("class_id"));
    // A null class_id, or an id with no row in the index, gives -1, and then every lookup field of
    // the row becomes null. For example, a row whose class m_classes.sql did not read shows empty
    // lookups.
    const int classRow = classId.isNull() ? -1 : m_classRowById.value(classId.toInt(), -1);
    for (const QString &field : std::as_const(m_classes.lookups))
        FDQuery1.setClientValue(row, field, classRow < 0 ? QVariant() : FDQuery2.valueAt(classRow, field));
}
