/*
 * Caches lower-cased cell texts in one flat row-major vector that is as wide as the number of
 * searched columns. start sizes the vector to rowCount times that width, fill writes a range of
 * rows, and m_prepared counts the leading rows already filled. prepareAll fills the rest at once,
 * while prepareWhenIdle lets a zero-interval timer fill kSliceRows rows per tick. The row insert,
 * remove and change handlers keep slots aligned with the model's rows. setModel, setColumns and
 * drop discard everything, so the next start sizes the vector anew.
 */
#include "FindTexts.h"

#include "data/SlotGuard.h"

#include <QAbstractItemModel>

namespace {
// Rows prepared per turn of the event loop: a few milliseconds of work, so typing stays smooth.
constexpr int kSliceRows = 4000;
} // namespace

FindTexts::FindTexts(QObject *parent) : QObject(parent)
{
    // A zero interval makes the timer fire each time the event loop has nothing else pending.
    m_idle.setInterval(0);
    connectGuarded(&m_idle, &QTimer::timeout, this, &FindTexts::prepareSlice);
}

void FindTexts::setModel(const QAbstractItemModel *model)
{
    m_model = model;
    drop();
}

void FindTexts::setColumns(const QList<int> &columns)
{
    m_columns = columns;
    drop();
}

void FindTexts::drop()
{
    m_idle.stop();
    m_texts.clear();
    m_started = false;
    m_prepared = 0;
}

void FindTexts::start()
{
    if (m_started || !m_model)
        return;
    // Runs once per drop. Slots past m_prepared hold empty strings until a later fill reaches
    // them.
    m_texts = QVector<QString>(qsizetype(m_model->rowCount()) * m_columns.size());
    m_prepared = 0;
    m_started = true;
}

void FindTexts::fill(int firstRow, int lastRow)
{
    const int width = m_columns.size();
    for (int k = 0; k < width; ++k) {
        const int column = m_columns[k];
        const QAbstractItemModel *model = m_model;
        // columnTexts is asked once per column per fill, and the function it returns is then
        // called for each row of the range.
        const auto text = columnTexts ? columnTexts(column) : [model, column](int r) {
            return model->index(r, column).data(Qt::DisplayRole).toString();
        };
        for (int r = firstRow; r <= lastRow; ++r)
            m_texts[qsizetype(r) * width + k] = text(r).toLower();
    }
}

void FindTexts::prepareAll()
{
    start();
    if (!m_started)
        return;
    const int rows = m_model->rowCount();
    if (m_prepared < rows)
        fill(m_prepared, rows - 1);
    m_prepared = rows;
    m_idle.stop();
}

void FindTexts::prepareWhenIdle()
{
    start();
    if (m_started && m_prepared < m_model->rowCount())
        m_idle.start();
}

void FindTexts::prepareSlice()
{
    const int rows = m_model ? m_model->rowCount() : 0;
    if (!m_started || m_prepared >= rows) {
        m_idle.stop();
        return;
    }
    // Example: 10000 rows and m_prepared at 8000 gives last = min(10000, 12000) - 1 = 9999. The
    // final slice fills 2000 rows, and the next tick stops the timer.
    const int last = qMin(rows, m_prepared + kSliceRows) - 1;
    fill(m_prepared, last);
    m_prepared = last + 1;
}

void FindTexts::rowsInserted(int first, int last)
{
    if (!m_started)
        return;
    const int count = last - first + 1;
    // Empty slots are opened for the new rows so that every later row stays at index row times
    // width.
    m_texts.insert(qsizetype(first) * m_columns.size(), qsizetype(count) * m_columns.size(), QString());
    // Rows inside the prepared part are prepared at once; rows after it wait their turn.
    if (first <= m_prepared) {
        m_prepared += count;
        fill(first, last);
    }
}

void FindTexts::rowsRemoved(int first, int last)
{
    if (!m_started)
        return;
    m_texts.remove(qsizetype(first) * m_columns.size(), qsizetype(last - first + 1) * m_columns.size());
    // Example: with 100 rows prepared, removing 90..109 subtracts min(110, 100) - 90 = 10, leaving
    // 90. Removing 120..130 gives a negative count, clamped to 0.
    m_prepared -= qMax(0, qMin(last + 1, m_prepared) - first);
}

void FindTexts::rowsChanged(int first, int last)
{
    // Only prepared rows are refilled. When first is at or past m_prepared the fill range is
    // empty, and those rows get their text when their turn comes.
    if (m_started && first >= 0)
        fill(first, qMin(last, m_prepared - 1));
}
