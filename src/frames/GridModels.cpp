/*
 * Turns the find panel's text into terms and filters the grid's rows by matching those terms
 * against the FindTexts cache. setFindText parses the text, matchTermsToColumns resolves each term
 * to positions within a cached row, and invalidateFilter then calls filterAcceptsRow for each
 * source row. filterAcceptsRow fills the cache on demand before reading it. Source signals keep
 * the cache aligned or drop it. data adds row colours from a screen's rule and from the is_stop
 * field.
 */
#include "GridModels.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/SlotGuard.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

QList<FindTerm> parseFindText(const QString &text)
{
    QList<FindTerm> terms;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        if (i >= n)
            break;
        FindTerm t;
        // A sign counts only at the start of a term, so "a-b" keeps its hyphen as part of the
        // word.
        if (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')) {
            t.mode = text[i] == QLatin1Char('+') ? FindTerm::Mode::Required : FindTerm::Mode::Excluded;
            ++i;
        }
        QString word;
        bool quoted = false;
        // A quote toggles quoted mode and is itself dropped; blanks inside quotes stay in the
        // word. Example: +"Red Car" gives a Required term "red car". A quote never closed runs to
        // the end of the text.
        while (i < n && (quoted || !text[i].isSpace())) {
            if (text[i] == QLatin1Char('"'))
                quoted = !quoted;
            else
                word += text[i];
            ++i;
        }
        const int colon = word.indexOf(QLatin1Char(':'));
        // The colon must have text on both sides. Example: "名称:ABC" gives column 名称 and text
        // "abc", while ":abc" and "abc:" stay plain words with their colon.
        if (colon > 0 && colon < word.size() - 1) {
            t.column = word.left(colon);
            word = word.mid(colon + 1);
        }
        t.text = word.toLower();
        // A lone "+" or "-", or a pair of empty quotes, gives no term.
        if (!t.text.isEmpty())
            terms << t;
    }
    return terms;
}

GridFilterModel::GridFilterModel(QObject *parent) : QSortFilterProxyModel(parent), m_texts(new FindTexts(this))
{
    // Sorting compares the values the model gives for editing rather than their display texts.
    setSortRole(Qt::EditRole);
    setSortLocaleAware(true);
    // A row being edited stays where it is, even when its new values no longer match the
    // search or would sort it elsewhere; the next search or sort places it anew.
    setDynamicSortFilter(false);
}

void GridFilterModel::setSourceModel(QAbstractItemModel *source)
{
    // Connections to the previous source are cut so that its signals no longer reach the cache.
    for (const QMetaObject::Connection &c : std::as_const(m_sourceConnections))
        disconnect(c);
    m_sourceConnections.clear();
    m_texts->setModel(source);
    // Connected before the base class connects, so the texts are current by
    // the time the base class filters a new or changed row.
    if (source) {
        // Layout changes, moved rows and column changes shift the positions the cache is indexed
        // by, so it is discarded and rebuilt when next needed.
        const auto drop = [this] { m_texts->drop(); };
        m_sourceConnections
            << connectGuarded(source, &QAbstractItemModel::modelReset, this,
                              [this] {
                                  m_texts->drop();
                                  // After a reset the header captions may differ, so
                                  // "caption:word" terms are matched to columns again.
                                  matchTermsToColumns();
                              })
            << connectGuarded(source, &QAbstractItemModel::layoutChanged, this, drop)
            << connectGuarded(source, &QAbstractItemModel::rowsMoved, this, drop)
            << connectGuarded(source, &QAbstractItemModel::columnsInserted, this, drop)
            << connectGuarded(source, &QAbstractItemModel::columnsRemoved, this, drop)
            << connectGuarded(source, &QAbstractItemModel::rowsInserted, this,
                              [this](const QModelIndex &, int first, int last) { m_texts->rowsInserted(first, last); })
            << connectGuarded(source, &QAbstractItemModel::rowsRemoved, this,
                              [this](const QModelIndex &, int first, int last) { m_texts->rowsRemoved(first, last); })
            << connectGuarded(source, &QAbstractItemModel::dataChanged, this,
                              [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                  m_texts->rowsChanged(topLeft.row(), bottomRight.row());
                              });
    }
    QSortFilterProxyModel::setSourceModel(source);
    matchTermsToColumns();
}

void GridFilterModel::setFindText(const QString &text)
{
    m_terms = parseFindText(text);
    matchTermsToColumns();
    invalidateFilter();
}

void GridFilterModel::setSearchColumns(const QSet<int> &columns)
{
    // An unchanged set returns early, which keeps the cache and the current filter.
    if (columns == m_searchColumns)
        return;
    m_searchColumns = columns;
    // Sorting gives the cache a fixed column order, whatever order the QSet iterates in.
    QList<int> ordered = columns.values();
    std::sort(ordered.begin(), ordered.end());
    m_texts->setColumns(ordered);
    matchTermsToColumns();
    invalidateFilter();
}

void GridFilterModel::matchTermsToColumns()
{
    m_termColumns.clear();
    const QAbstractItemModel *src = sourceModel();
    const QList<int> &searched = m_texts->columns();
    for (const FindTerm &term : std::as_const(m_terms)) {
        QList<int> positions;
        // Positions are offsets within a cached row, not source column numbers. A caption naming
        // no searched column leaves the list empty, so that term never hits: as a required term it
        // hides every row, as an excluded term it hides none.
        for (int k = 0; k < searched.size(); ++k)
            if (term.column.isEmpty() ||
                (src && src->headerData(searched[k], Qt::Horizontal).toString() == term.column))
                positions << k;
        m_termColumns << positions;
    }
}

bool GridFilterModel::termMatches(int term, const QString *rowTexts) const
{
    const QString &text = m_terms[term].text;
    for (int k : m_termColumns[term])
        if (rowTexts[k].contains(text))
            return true;
    return false;
}

bool GridFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (m_terms.isEmpty())
        return true;
    // The first filtered row fills the whole cache; after that m_prepared covers every row and the
    // call returns quickly.
    m_texts->prepareAll();
    const QString *rowTexts = m_texts->row(sourceRow);
    bool anyPlain = false;
    bool plainMatched = false;
    for (int t = 0; t < m_terms.size(); ++t) {
        const bool hit = termMatches(t, rowTexts);
        switch (m_terms[t].mode) {
        case FindTerm::Mode::Required:
            if (!hit)
                return false;
            break;
        case FindTerm::Mode::Excluded:
            if (hit)
                return false;
            break;
        case FindTerm::Mode::Any:
            anyPlain = true;
            plainMatched = plainMatched || hit;
            break;
        }
    }
    // Example: for "a b -c", a row containing b and no c passes, and a row containing only c
    // fails. With only + and - terms anyPlain stays false and the plain test is skipped.
    return !anyPlain || plainMatched;
}

QVariant GridFilterModel::data(const QModelIndex &index, int role) const
{
    // Only the style roles are handled here, and only once a dataset is set; every other role goes
    // straight to the base class.
    if (m_ds && index.isValid() && (role == Qt::ForegroundRole || role == Qt::BackgroundRole || role == Qt::FontRole)) {
        const int row = mapToSource(index).row();
        // Once a dataset is set, the source is treated as a DatasetModel for finding the field's
        // name.
        const auto *src = static_cast<const DatasetModel *>(sourceModel());
        const QString field = src->fieldAt(mapToSource(index).column());
        if (cellStyle) {
            // The screen's rule wins. An invalid result falls through to the stopped-row colour
            // and then to the model's own data.
            const QVariant own = cellStyle(*m_ds, row, field, role);
            if (own.isValid())
                return own;
        }
        // Red text for any row whose is_stop field is true, used only when the dataset has that
        // field.
        if (role == Qt::ForegroundRole && m_ds->hasField(QStringLiteral("is_stop")) &&
            m_ds->valueAt(row, QStringLiteral("is_stop")).toBool())
            return QBrush(Qt::red);
    }
    return QSortFilterProxyModel::data(index, role);
}
