/*
 * Builds a one-column tree from a dataset's rows and keeps it in step both ways. Picking a node
 * moves the dataset to that row and emits selectionChangedTo. Resets, browse-state row changes and
 * cursor moves of the dataset rebuild or reselect the tree. m_building mutes the selection handler
 * while the tree itself changes items, and the m_disabled counter stops all of this between
 * disableControls and enableControls.
 */
#include "DbTreeView.h"

#include "data/Dataset.h"
#include "data/SlotGuard.h"

#include <QHash>

DbTreeView::DbTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connectGuarded(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // While rebuilding or reselecting programmatically, the handler must not move the dataset
        // back.
        if (m_building || m_disabled || !m_ds || !item)
            return;
        const int id = item->data(0, Qt::UserRole).toInt();
        m_ds->locate(m_key, id);
        emit selectionChangedTo(id);
    });
}

void DbTreeView::setDataset(Dataset *ds, const QString &keyField, const QString &parentField, const QString &textField)
{
    m_ds = ds;
    m_key = keyField;
    m_parent = parentField;
    m_text = textField;
    connectGuarded(ds, &Dataset::rowsReset, this, [this] {
        if (!m_disabled)
            rebuild();
    });
    connectGuarded(ds, &Dataset::rowChanged, this, [this] {
        // Only a row change in Browse state rebuilds, so a row being edited does not rebuild the
        // tree at every field change.
        if (!m_disabled && m_ds->state() == Dataset::State::Browse)
            rebuild();
    });
    connectGuarded(ds, &Dataset::currentRowChanged, this, [this] {
        if (!m_disabled)
            followDataset();
    });
    rebuild();
}

// Disabling is counted: two disableControls calls need two enableControls calls before the tree
// works again.
void DbTreeView::disableControls() { ++m_disabled; }

void DbTreeView::enableControls()
{
    // Only the call that brings the count back to zero rebuilds the tree, catching up on what it
    // missed while disabled.
    if (m_disabled > 0 && --m_disabled == 0)
        rebuild();
}

void DbTreeView::rebuild()
{
    // clear() changes the current item, and the flag keeps that change from moving the dataset.
    m_building = true;
    clear();
    if (m_ds && m_ds->isActive()) {
        QHash<int, QTreeWidgetItem *> items;
        // All items are created first, so that a child row listed before its parent still finds
        // the parent in the second pass.
        for (int row = 0; row < m_ds->recordCount(); ++row) {
            auto *item = new QTreeWidgetItem(QStringList(m_ds->valueAt(row, m_text).toString()));
            const int id = m_ds->valueAt(row, m_key).toInt();
            item->setData(0, Qt::UserRole, id);
            item->setToolTip(0, item->text(0));
            // A tree that keeps stopped classes shows them greyed.
            if (m_ds->hasField(QStringLiteral("is_stop")) && m_ds->valueAt(row, QStringLiteral("is_stop")).toBool()) {
                item->setForeground(0, QBrush(Qt::gray));
                item->setToolTip(0, item->text(0) + QStringLiteral("（已停用）"));
            }
            items.insert(id, item);
        }
        for (int row = 0; row < m_ds->recordCount(); ++row) {
            QTreeWidgetItem *item = items.value(m_ds->valueAt(row, m_key).toInt());
            const QVariant parentId = m_ds->valueAt(row, m_parent);
            QTreeWidgetItem *parentItem = parentId.isNull() ? nullptr : items.value(parentId.toInt());
            // A row that names itself as its parent becomes top-level instead of its own child.
            if (parentItem && parentItem != item)
                parentItem->addChild(item);
            else
                addTopLevelItem(item); // a root, or a class whose parent is not listed
        }
    }
    m_building = false;
    followDataset();
}

void DbTreeView::followDataset()
{
    // With no current row in the dataset, the selection stays as it is.
    if (!m_ds || m_ds->recNo() < 0)
        return;
    const int id = m_ds->value(m_key).toInt();
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == id) {
            if (currentItem() != *it) {
                // The flag stops the selection handler from relocating the dataset, and the signal
                // is then emitted once here. If no node has the row's id, nothing changes.
                m_building = true;
                setCurrentItem(*it);
                m_building = false;
                emit selectionChangedTo(id);
            }
            return;
        }
    }
}

int DbTreeView::currentId() const { return currentItem() ? currentItem()->data(0, Qt::UserRole).toInt() : 0; }

QString DbTreeView::currentText() const { return currentItem() ? currentItem()->text(0) : QString(); }
