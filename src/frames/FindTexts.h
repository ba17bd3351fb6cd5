#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>
#include <functional>

class QAbstractItemModel;

// The texts the find panel searches: one lower-case text per searched column
// and row of the source model, prepared once per load and then followed as
// rows are added, removed or changed, so that filtering scans plain strings.
// They are prepared when a search needs them, or beforehand a slice at a time
// while the event loop is idle (during the find panel's pause).
class FindTexts : public QObject
{
public:
    explicit FindTexts(QObject *parent = nullptr);

    // What a source column shows, row by row; without it the model's display texts are used.
    std::function<std::function<QString(int row)>(int column)> columnTexts;

    void setModel(const QAbstractItemModel *model);
    // The searched source columns, in order; texts are prepared anew.
    void setColumns(const QList<int> &columns);
    const QList<int> &columns() const { return m_columns; }

    // Forgets every text (the rows were reloaded).
    void drop();
    // Prepares every text that is not ready yet.
    void prepareAll();
    // Prepares the texts a slice at a time on the event loop.
    void prepareWhenIdle();
    // The row's texts, one per searched column; prepareAll() first.
    const QString *row(int sourceRow) const { return m_texts.constData() + qsizetype(sourceRow) * m_columns.size(); }

    // Row changes of the source model.
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsChanged(int first, int last);

private:
    void start();
    void fill(int firstRow, int lastRow);
    void prepareSlice();

    const QAbstractItemModel *m_model = nullptr;
    QList<int> m_columns;
    QVector<QString> m_texts; // row-major
    bool m_started = false;
    int m_prepared = 0; // rows [0, m_prepared) hold their texts
    QTimer m_idle;
};
