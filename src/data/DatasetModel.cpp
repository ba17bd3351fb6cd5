/*
 * Adapts a Dataset to a flat Qt table: each row is a record and each column is a field name from
 * m_columns. The constructor forwards the dataset's reset, insert, append, remove and change
 * signals to the matching begin and end notifications, so views stay in step with the dataset.
 * Columns follow the dataset's fields until setColumns fixes them. Boolean fields show as check
 * boxes instead of text, and an edit first makes its record current with setRecNo, then writes
 * with setValue.
 */
#include "DatasetModel.h"

#include "SlotGuard.h"

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent) : QAbstractTableModel(parent), m_ds(dataset)
{
    syncColumnsWithFields();
    connectGuarded(m_ds, &Dataset::aboutToReset, this, [this] { beginResetModel(); });
    // Fields may differ after a reset, so columns are read again between the begin and the end of
    // the reset.
    connectGuarded(m_ds, &Dataset::rowsReset, this, [this] {
        syncColumnsWithFields();
        endResetModel();
    });
    connectGuarded(m_ds, &Dataset::rowAboutToBeInserted, this, [this](int row) { beginInsertRows({}, row, row); });
    connectGuarded(m_ds, &Dataset::rowInserted, this, [this] { endInsertRows(); });
    connectGuarded(m_ds, &Dataset::rowsAboutToBeAppended, this,
                   [this](int first, int last) { beginInsertRows({}, first, last); });
    connectGuarded(m_ds, &Dataset::rowsAppended, this, [this] { endInsertRows(); });
    connectGuarded(m_ds, &Dataset::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connectGuarded(m_ds, &Dataset::rowRemoved, this, [this] { endRemoveRows(); });
    connectGuarded(m_ds, &Dataset::rowChanged, this, [this](int row) {
        // A row outside the model, or a model with no columns, would give invalid indexes, so
        // nothing is emitted then.
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void DatasetModel::syncColumnsWithFields()
{
    // Once setColumns has run, a dataset reset keeps the chosen columns instead of following the
    // fields.
    if (!m_explicitColumns) {
        m_columns = m_ds->fieldNames();
        m_captions = m_columns;
    }
}

void DatasetModel::setColumns(const QStringList &fieldNames, const QStringList &captions)
{
    beginResetModel();
    m_explicitColumns = true;
    m_columns = fieldNames;
    // Captions whose count differs from the fields are ignored. With two fields and one caption,
    // the headers are the field names.
    m_captions = captions.size() == fieldNames.size() ? captions : fieldNames;
    endResetModel();
}

void DatasetModel::setColumnReadOnly(const QString &fieldName, bool on)
{
    // Only flags() reads this set, so views see the change on their next query. No signal is
    // emitted.
    if (on)
        m_readOnlyColumns.insert(fieldName);
    else
        m_readOnlyColumns.remove(fieldName);
}

int DatasetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_ds->recordCount(); }

int DatasetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columns.size(); }

bool DatasetModel::isBoolean(int column) const
{
    // value() gives an empty name for a column out of range instead of indexing past the list.
    const QString &name = m_columns.value(column);
    return m_ds->hasField(name) && m_ds->field(name).isBoolean;
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ds->recordCount() || index.column() >= m_columns.size())
        return {};
    const QString &name = m_columns[index.column()];
    if (!m_ds->hasField(name))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Boolean cells show no text; their state comes through CheckStateRole.
        return isBoolean(index.column()) ? QVariant() : QVariant(m_ds->displayText(index.row(), name));
    case Qt::EditRole:
        return m_ds->valueAt(index.row(), name);
    case Qt::CheckStateRole:
        if (isBoolean(index.column()))
            return m_ds->valueAt(index.row(), name).toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // flags() already refuses a read-only model or column, and names the dataset does not have.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const QString &name = m_columns[index.column()];
    QVariant v = value;
    if (role == Qt::CheckStateRole) {
        if (!isBoolean(index.column()))
            return false;
        // A check box sends a Qt::CheckState as an int. Only Qt::Checked becomes true; Unchecked
        // and PartiallyChecked become false.
        v = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole) {
        return false;
    }
    // The dataset writes to its current record, so the row is made current first. A failed move
    // leaves the value unwritten.
    if (!m_ds->setRecNo(index.row()))
        return false;
    return m_ds->setValue(name, v);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const QString &name = m_columns.value(index.column());
    // Read-only cells stay selectable and enabled, just without edit or check flags.
    if (m_readOnly || m_readOnlyColumns.contains(name) || !m_ds->hasField(name))
        return f;
    if (isBoolean(index.column()))
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_captions.value(section);
    // Rows are numbered from 1, so section 0 shows 1.
    return section + 1;
}
