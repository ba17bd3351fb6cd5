#pragma once

#include "ColumnInfo.h"
#include "PackedRow.h"

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVector>
#include <functional>

class DbConnection;

// A client-side result set: runs one SELECT, keeps its rows in memory with a
// current row, and writes changes back to one update table, either at once on
// each post or, in cached mode, all together through applyUpdates() inside the
// caller's transaction (saveTogether() does the whole save). Only columns that
// exist in the update table are written; columns from joins and client-only
// fields never are. A value that does not fit its column is refused when the
// row is posted, with a message naming the field by its caption.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

private:
    // A row's values are packed (PackedRow); `original` shares them until the row changes.
    struct Row {
        PackedRow values;
        PackedRow original;
        UpdateStatus status = UpdateStatus::Unmodified;
    };

public:
    struct Field {
        QString name;
        QMetaType::Type type = QMetaType::QString;
        bool isBoolean = false;
        bool clientOnly = false;
        QVariant defaultValue; // for client-only fields
    };

    explicit Dataset(DbConnection &db, QObject *parent = nullptr);
    ~Dataset() override;

    DbConnection &connection() const { return m_db; }

    // The statement, with placeholders for the values it depends on: '?' (values
    // in order) or ':name'. Setting a statement clears the values of the last one.
    void setSql(const QString &sql, const QVariantList &params = {})
    {
        m_sql = sql;
        m_params = params;
        m_namedParams.clear();
    }
    const QString &sql() const { return m_sql; }
    // Values bound to the placeholders whenever the statement runs (open, refresh).
    void setParams(const QVariantList &params) { m_params = params; }
    const QVariantList &params() const { return m_params; }
    void setParam(const QString &name, const QVariant &value) { m_namedParams.insert(name, value); }

    // Empty: the dataset writes nothing.
    void setUpdateTable(const QString &table) { m_updateTable = table; }
    const QString &updateTable() const { return m_updateTable; }
    void setCachedUpdates(bool on) { m_cached = on; }
    bool cachedUpdates() const { return m_cached; }
    // Where rows handed over to the update table landed: a condition on that
    // table, with its values, that selects exactly them, their ids in the
    // order the rows were written.
    struct HandedOver {
        QString where;
        QVariantList binds;
    };
    // New rows of a cached save, when there are at least `fromRows` of them,
    // are written into `stagingTable` instead (a table of this connection
    // with the update table's columns), and `handOver` then moves them into
    // the update table, inside the save's transaction, and says where they
    // are. Fewer rows go into the update table directly.
    void setInsertVia(const QString &stagingTable, int fromRows, std::function<HandedOver()> handOver)
    {
        m_stagingTable = stagingTable;
        m_handOverFrom = fromRows;
        m_handOver = std::move(handOver);
    }
    // A field that lives only in the client (selection marks, calculated values).
    // Named like a column of the statement, it takes that column's place: the
    // column is not read.
    void addClientField(const QString &name, QMetaType::Type type, const QVariant &defaultValue = {});

    // Large results: the rows come a page at a time in the order of
    // `keyField`, a unique, never null, numeric field of the result (the
    // statement's rows are read from it as from a table, ordered by that
    // field, so it should select from tables without grouping). open()
    // returns with the first page; the other pages are read while the event
    // loop runs, each announced by rowsAppended(), so the window stays
    // responsive and the first rows show at once. A page read later sees the
    // rows as they are then. Empty: the whole result at once.
    void setPagedBy(const QString &keyField, int firstPageRows = 500, int pageRows = 10000);
    const QString &pagedBy() const { return m_pageKey; }
    // Pages still to come.
    bool isFetching() const { return m_fetching; }
    // Reads every page still to come now. Code that walks every row calls it
    // first; appending a row does so itself, and locate() reads pages until it
    // finds the row.
    void fetchAll();

    void open();
    void close();
    // Runs the statement again and keeps the current row on the same id when it still exists.
    void refresh();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    int fieldCount() const { return m_fields.size(); }
    const QVector<Field> &fields() const { return m_fields; }
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const { return m_fieldIndex.value(name, -1); }
    bool hasField(const QString &name) const { return m_fieldIndex.contains(name); }
    const Field &field(const QString &name) const;

    int recordCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // Current row index, -1 when there is none.
    int recNo() const { return m_current; }
    // Moves to a row; an edited row is posted first (and the move is abandoned when posting is refused).
    bool setRecNo(int row);
    void first() { setRecNo(0); }
    void last() { setRecNo(m_rows.size() - 1); }
    void next() { setRecNo(m_current + 1); }
    void prior() { setRecNo(m_current - 1); }
    bool bof() const { return m_current <= 0; }
    bool eof() const { return m_current < 0 || m_current >= m_rows.size() - 1; }
    bool locate(const QString &fieldName, const QVariant &value);

    QVariant value(const QString &name) const { return valueAt(m_current, name); }
    QVariant valueAt(int row, const QString &name) const;
    // Changes a field of the current row, entering edit state first when needed.
    // False when the row may not be edited.
    bool setValue(const QString &name, const QVariant &value);
    // Sets a client-only field of any row without entering edit state.
    void setClientValue(int row, const QString &name, const QVariant &value);
    // The same by field position (fieldIndex()), for work on every row of a large result.
    QVariant fieldValue(int row, int field) const;
    void setClientFieldValue(int row, int field, const QVariant &value);
    QString displayText(int row, const QString &name) const;

    // How a person knows a field ("仓库名称"); grids and dialogs that show the
    // field say so. Without one, the field's name.
    void setFieldCaption(const QString &name, const QString &caption) { m_captions.insert(name, caption); }
    QString fieldCaption(const QString &name) const { return m_captions.value(name, name); }
    // The decimals a field is shown and typed with, so that a refusal states its
    // range as the person can type it; unknown: the column's own scale.
    void setFieldDecimals(const QString &name, int decimals) { m_decimals.insert(name, decimals); }
    int fieldDecimals(const QString &name) const { return m_decimals.value(name, -1); }
    // The definition of the update-table column a field is written to; null for
    // fields that are never written.
    const ColumnInfo *columnInfo(const QString &name);

    void append();
    bool edit();
    // False when the before-post hook refused: nothing written, state kept.
    // A value that does not fit its column is refused with its message, and
    // fieldRefused names the field.
    bool post();
    // A check of the current row refused this field's value (and said why):
    // whoever shows the field puts the focus on it (fieldRefused).
    void markRefused(const QString &fieldName) { emit fieldRefused(fieldName); }
    void cancel();
    bool deleteRecord();

    // Cached mode.
    void applyUpdates();
    // Gives every new row not yet written this value of a field.
    void setNewRowsValue(const QString &name, const QVariant &value);
    void commitUpdates();
    void cancelUpdates();
    bool hasPendingUpdates() const;
    UpdateStatus updateStatus(int row) const;
    // The rows with their pending changes, kept aside so that a save the
    // server rolled back can put them back as they were (new rows without
    // the ids the rollback discarded).
    class Snapshot
    {
        friend class Dataset;
        QVector<Row> rows;
        QVector<QPair<int, Row>> deleted;
    };
    Snapshot pendingSnapshot() const;
    void restorePending(const Snapshot &snapshot);

    // Hooks.
    std::function<void(Dataset &)> onNewRecord;
    std::function<bool(Dataset &)> beforeEdit;
    std::function<bool(Dataset &)> beforePost;
    std::function<void(Dataset &)> afterPost;
    std::function<bool(Dataset &)> beforeDelete;
    // Cached mode: runs inside applyUpdates before any row is written, so
    // that new rows can take a value known only once an earlier dataset of
    // the same save was written (setNewRowsValue); a save that fails puts
    // the rows back as they were before it.
    std::function<void(Dataset &)> beforeApply;
    std::function<void(Dataset &, int row)> onCalcFields;
    std::function<void(Dataset &, const QString &fieldName)> onFieldChanged;
    // Display text of a value; a null QString falls back to the default text.
    std::function<QString(const Dataset &, int row, const QString &fieldName, const QVariant &value)> onDisplayText;

signals:
    void stateChanged(Dataset::State state);
    void currentRowChanged(int row);
    void rowChanged(int row);
    // Structural changes come in pairs, so item models can follow them.
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void aboutToReset();
    void rowsReset();
    // The value of this field of the current row was refused.
    void fieldRefused(const QString &fieldName);
    // A page of a large result added rows [first, last] at the end.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended(int first, int last);
    // The last page of a large result has been read.
    void fetchFinished();

private:
    QSqlQuery pageQuery(int limit);
    // Reads the query's rows into `rows`; the number read.
    int readRows(QSqlQuery &q, QVector<Row> &rows);
    // Calculated fields of the rows from `first` on, then their loaded values kept as original.
    void completeRows(int first);
    void fetchNextPage();
    void setState(State s);
    void setCurrent(int row);
    void calc(int row);
    const TableColumns &tableColumns();
    bool isWritten(const Field &f);
    // The first changed value of the row that its column cannot hold, as a
    // message, and its field.
    QString refusalOf(const Row &row, QString *fieldName);
    QVariant normalised(const QVariant &v, const Field &f) const;
    QSqlQuery write(const QString &sql, const QVariantList &binds);
    void writeRow(Row &row);
    void insertRow(Row &row);
    void insertRows(const QVector<int> &rows);
    void insertBatch(const QVector<int> &rows, int idStep);
    QSqlQuery writeBatch(const QVector<int> &rows, const QString &table);
    int rowsPerStatement() const;
    void insertStaged(const QVector<int> &rows);
    void reloadWrittenRows(const QVector<Row *> &rows);
    QStringList completedColumns(const QVector<Row *> &rows);
    void takeCompleted(Row &row, const QSqlQuery &q, const QStringList &names) const;
    void updateRow(Row &row);
    void deleteRow(const Row &row);
    int idOf(const Row &row) const;

    DbConnection &m_db;
    QString m_sql;
    QVariantList m_params;
    QVariantMap m_namedParams;
    QHash<QString, QString> m_captions;
    QHash<QString, int> m_decimals;
    QString m_updateTable;
    QString m_stagingTable;
    int m_handOverFrom = 0;
    std::function<HandedOver()> m_handOver;
    bool m_cached = false;
    bool m_calculating = false;
    State m_state = State::Inactive;
    QVector<Field> m_fields;
    QVector<Field> m_clientFields;
    QHash<QString, int> m_fieldIndex;
    QVector<int> m_sourceColumn; // per field: its column in the statement's result, -1 for client fields
    QString m_pageKey;
    int m_firstPageRows = 0;
    int m_pageRows = 0;
    QVariant m_lastKey; // key of the last row read; invalid before the first page
    bool m_fetching = false;
    QTimer m_pageTimer;
    QVector<Row> m_rows;
    QVector<QPair<int, Row>> m_deleted;
    int m_current = -1;
    Row m_backup;
};
