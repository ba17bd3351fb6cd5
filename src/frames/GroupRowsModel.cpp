/*
 * Presents a source table as flat rows with a title row before each group. rebuild recomputes
 * everything inside one model reset. m_rows lists the proxy rows as (source row, group), with
 * source row -1 marking a title, and m_sourceToProxy maps each source row back. Structural source
 * changes and changes to the group column rebuild; other data changes are forwarded row by row.
 * Title rows supply their own text, font and background, and can't be selected or edited.
 */
#include "GroupRowsModel.h"

#include "data/SlotGuard.h"

#include <QBrush>
#include <QCollator>
#include <QFont>
#include <QMap>
#include <algorithm>

GroupRowsModel::GroupRowsModel(QObject *parent) : QAbstractProxyModel(parent) {}

void GroupRowsModel::setSourceModel(QAbstractItemModel *source)
{
    // Drops every connection from the old source to this proxy, so it stops triggering rebuilds.
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // Any change of the row set regroups the rows; grouped grids are read-mostly.
        connectGuarded(source, &QAbstractItemModel::modelReset, this, &GroupRowsModel::rebuild);
        connectGuarded(source, &QAbstractItemModel::layoutChanged, this, &GroupRowsModel::rebuild);
        connectGuarded(source, &QAbstractItemModel::rowsInserted, this, &GroupRowsModel::rebuild);
        connectGuarded(source, &QAbstractItemModel::rowsRemoved, this, &GroupRowsModel::rebuild);
        connectGuarded(source, &QAbstractItemModel::rowsMoved, this, &GroupRowsModel::rebuild);
        connectGuarded(source, &QAbstractItemModel::columnsInserted, this, &GroupRowsModel::rebuild);
        connectGuarded(source, &QAbstractItemModel::columnsRemoved, this, &GroupRowsModel::rebuild);
        connectGuarded(source, &QAbstractItemModel::dataChanged, this, &GroupRowsModel::sourceDataChanged);
    }
    // A null source still rebuilds, leaving an empty model.
    rebuild();
}

void GroupRowsModel::setGroupColumn(int sourceColumn)
{
    // Any value is accepted. A negative or out-of-range column gives the ungrouped one-to-one
    // layout in rebuild.
    m_groupColumn = sourceColumn;
    rebuild();
}

void GroupRowsModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                       const QList<int> &roles)
{
    // A change to the group column can move rows between groups or change titles, so only a full
    // rebuild is correct.
    if (m_groupColumn >= topLeft.column() && m_groupColumn <= bottomRight.column()) {
        rebuild();
        return;
    }
    // The layout is unchanged, so each source row is forwarded at its own proxy row. One signal
    // per row is needed because the rows of a source range need not be adjacent once grouped.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const int p = m_sourceToProxy.value(r, -1);
        if (p >= 0)
            emit dataChanged(index(p, topLeft.column()), index(p, bottomRight.column()), roles);
    }
}

void GroupRowsModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    m_groupTitles.clear();
    m_groupCounts.clear();
    QAbstractItemModel *src = sourceModel();
    const int n = src ? src->rowCount() : 0;
    // Every source row starts unmapped; only rows placed below fill in a proxy row.
    m_sourceToProxy = QVector<int>(n, -1);
    if (src && m_groupColumn >= 0 && m_groupColumn < src->columnCount()) {
        QMap<QString, QVector<int>> byValue;
        // Rows are grouped by display text, so rows with equal text share a group and an empty
        // text forms a group of its own. Appending in source order keeps the members in source
        // order.
        for (int r = 0; r < n; ++r)
            byValue[src->index(r, m_groupColumn).data(Qt::DisplayRole).toString()].append(r);
        QStringList values = byValue.keys();
        // QMap orders keys by plain comparison; the numeric collator re-sorts them so that "2"
        // comes before "10".
        QCollator collator;
        collator.setNumericMode(true);
        std::sort(values.begin(), values.end(), collator);
        const QString caption = src->headerData(m_groupColumn, Qt::Horizontal).toString();
        for (const QString &value : std::as_const(values)) {
            const QVector<int> &members = byValue[value];
            const int group = m_groupTitles.size();
            // For example, caption "Size", value "L" and three members give "Size: L (3)".
            m_groupTitles << QStringLiteral("%1: %2 (%3)").arg(caption, value).arg(members.size());
            m_groupCounts << members.size();
            // The title goes first, then its members, each mapped to the proxy row it is about to
            // take. With groups of 2 and 1 rows, the titles are at rows 0 and 3, the members at 1,
            // 2 and 4.
            m_rows.append({-1, group});
            for (int r : members) {
                m_sourceToProxy[r] = m_rows.size();
                m_rows.append({r, group});
            }
        }
    } else {
        // Ungrouped, proxy row equals source row and group is -1.
        for (int r = 0; r < n; ++r) {
            m_sourceToProxy[r] = r;
            m_rows.append({r, -1});
        }
    }
    endResetModel();
}

QList<int> GroupRowsModel::memberRows(int groupRow) const
{
    QList<int> rows;
    if (!isGroupRow(groupRow))
        return rows;
    // The members are the rows after the title, up to the next title or the end.
    for (int r = groupRow + 1; r < m_rows.size() && m_rows[r].sourceRow >= 0; ++r)
        rows << r;
    return rows;
}

// With rows [title, a, b, title, c], c at row 4 in group 1 gives 4 - 1 = 3, and a at row 1 in
// group 0 gives 1.
int GroupRowsModel::rowNumber(int row) const
{
    if (row < 0 || row >= m_rows.size() || isGroupRow(row))
        return 0;
    // Grouped, the row has one group row above it for its own group and each group before.
    return m_rows[row].group < 0 ? row + 1 : row - m_rows[row].group;
}

QModelIndex GroupRowsModel::index(int row, int column, const QModelIndex &parent) const
{
    // The model is flat, so any valid parent has no children; columns are bounded by the source's
    // count.
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GroupRowsModel::parent(const QModelIndex &) const { return {}; }

int GroupRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int GroupRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex GroupRowsModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.row() >= m_rows.size())
        return {};
    const int r = m_rows[proxyIndex.row()].sourceRow;
    // Title rows map to no source index.
    return r < 0 ? QModelIndex() : sourceModel()->index(r, proxyIndex.column());
}

QModelIndex GroupRowsModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int p = m_sourceToProxy.value(sourceIndex.row(), -1);
    // Source rows not placed by rebuild map to an invalid index.
    return p < 0 ? QModelIndex() : index(p, sourceIndex.column());
}

QVariant GroupRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Entry &e = m_rows[index.row()];
    // Member rows go through the base class, which reads the source via mapToSource.
    if (e.sourceRow >= 0)
        return QAbstractProxyModel::data(index, role);
    switch (role) {
    case Qt::DisplayRole:
        // The title shows in column 0 only; the other cells of a title row stay empty.
        return index.column() == 0 ? QVariant(m_groupTitles.value(e.group)) : QVariant();
    case Qt::FontRole: {
        QFont f;
        f.setBold(true);
        return f;
    }
    case Qt::BackgroundRole:
        return QBrush(QColor(0xE4, 0xEA, 0xF2));
    default:
        return {};
    }
}

QVariant GroupRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers are left to the base class.
    if (orientation == Qt::Vertical || !sourceModel())
        return QAbstractProxyModel::headerData(section, orientation, role);
    return sourceModel()->headerData(section, orientation, role);
}

Qt::ItemFlags GroupRowsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Title rows are enabled but neither selectable nor editable.
    if (isGroupRow(index.row()))
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return QAbstractProxyModel::flags(index);
}
