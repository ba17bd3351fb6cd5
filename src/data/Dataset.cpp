#include "Dataset.h"

#include "DbConnection.h"
#include "DbError.h"
#include "SlotGuard.h"
#include "uFunction.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

const QString kChangedByOthers = QStringLiteral("这条记录已被其他用户修改或删除，请刷新后重新操作!");

// The column named in a server refusal such as "Data too long for column 'store_name' at row 1"
// or "Incorrect decimal value: 'x' for column `ck`.`tb_goods`.`out_price` at row 1".
QString refusedColumn(const QString &message)
{
    static const QRegularExpression re(QStringLiteral("for column\\s+(\\S+)"));
    const QRegularExpressionMatch m = re.match(message);
    if (!m.hasMatch())
        return {};
    QString name = m.captured(1).split(QLatin1Char('.')).last();
    name.remove(QLatin1Char('`'));
    name.remove(QLatin1Char('\''));
    name.remove(QLatin1Char('"'));
    return name;
}

QMetaType::Type normalisedType(const QSqlField &f, bool &isBoolean)
{
    const auto t = static_cast<QMetaType::Type>(f.metaType().id());
    isBoolean = false;
    switch (t) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // tinyint(1) holds our 0/1 flags.
        isBoolean = f.length() == 1;
        return isBoolean ? QMetaType::Bool : QMetaType::Int;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return QMetaType::Int;
    case QMetaType::ULongLong:
        return QMetaType::LongLong;
    case QMetaType::Float:
        return QMetaType::Double;
    default:
        return t;
    }
}

// Writes n as `digits` decimal digits, zero-padded.
char *putDigits(char *out, int n, int digits)
{
    for (int i = digits - 1; i >= 0; --i, n /= 10)
        out[i] = char('0' + n % 10);
    return out + digits;
}

// "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss", written directly for the years of
// four digits: grids and the find panel show every date of a result, and a
// format string is read anew on every call. Other years go the long way.
QString dateText(const QDate &d)
{
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    char text[10];
    char *p = putDigits(text, d.year(), 4);
    *p++ = '-';
    p = putDigits(p, d.month(), 2);
    *p++ = '-';
    putDigits(p, d.day(), 2);
    return QString::fromLatin1(text, sizeof text);
}

QString dateTimeText(const QDateTime &dt)
{
    const QDate d = dt.date();
    if (!dt.isValid() || d.year() < 1 || d.year() > 9999)
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QTime t = dt.time();
    char text[19];
    char *p = putDigits(text, d.year(), 4);
    *p++ = '-';
    p = putDigits(p, d.month(), 2);
    *p++ = '-';
    p = putDigits(p, d.day(), 2);
    *p++ = ' ';
    p = putDigits(p, t.hour(), 2);
    *p++ = ':';
    p = putDigits(p, t.minute(), 2);
    *p++ = ':';
    putDigits(p, t.second(), 2);
    return QString::fromLatin1(text, sizeof text);
}

// A field's position by name. Grids and the find panel ask for one field of
// many rows in turn, so the field found last is tried first (checked by its
// name, so it can never answer for another field) before the hash.
int positionOf(const QVector<Dataset::Field> &fields, const QHash<QString, int> &index, const QString &name)
{
    thread_local int last = -1;
    if (last >= 0 && last < fields.size() && fields[last].name == name)
        return last;
    const int c = index.value(name, -1);
    if (c >= 0)
        last = c;
    return c;
}

} // namespace

Dataset::Dataset(DbConnection &db, QObject *parent) : QObject(parent), m_db(db)
{
    m_pageTimer.setSingleShot(true);
    m_pageTimer.setInterval(0);
    connectGuarded(&m_pageTimer, &QTimer::timeout, this, &Dataset::fetchNextPage);
}

Dataset::~Dataset() = default;

void Dataset::addClientField(const QString &name, QMetaType::Type type, const QVariant &defaultValue)
{
    Field f;
    f.name = name;
    f.type = type;
    f.isBoolean = type == QMetaType::Bool;
    f.clientOnly = true;
    f.defaultValue = defaultValue;
    m_clientFields.append(f);
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const Field &f : m_fields)
        names << f.name;
    return names;
}

const Dataset::Field &Dataset::field(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("字段不存在：%1").arg(name), m_sql);
    return m_fields[i];
}

QVariant Dataset::normalised(const QVariant &v, const Field &f) const
{
    if (v.isNull())
        return QVariant();
    if (f.isBoolean)
        return v.toBool();
    switch (f.type) {
    case QMetaType::Int: {
        // A number too large for an int stays as it is, so that saving refuses it
        // instead of writing a wrapped-around value.
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (ok && n != qlonglong(int(n)))
            return n;
        return v.toInt();
    }
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return v.toDouble();
    default:
        return v;
    }
}

void Dataset::setPagedBy(const QString &keyField, int firstPageRows, int pageRows)
{
    m_pageKey = keyField;
    m_firstPageRows = qMax(1, firstPageRows);
    m_pageRows = qMax(1, pageRows);
}

// The statement read as a table in the order of the page key, from after the
// last key read. The key is the screen's field name, never a person's text.
QSqlQuery Dataset::pageQuery(int limit)
{
    QString key = m_pageKey;
    key.replace(QLatin1Char('`'), QStringLiteral("``"));
    key = QStringLiteral("ck_page.`%1`").arg(key);
    QString sql = QStringLiteral("SELECT * FROM (%1) ck_page").arg(m_sql);
    QVariantList params = m_params;
    QVariantMap named = m_namedParams;
    if (m_lastKey.isValid()) {
        // The statement's own placeholders come first; the key's takes their kind.
        if (m_params.isEmpty()) {
            sql += QStringLiteral(" WHERE %1 > :ck_page_after").arg(key);
            named.insert(QStringLiteral("ck_page_after"), m_lastKey);
        } else {
            sql += QStringLiteral(" WHERE %1 > ?").arg(key);
            params << m_lastKey;
        }
    }
    sql += QStringLiteral(" ORDER BY %1 LIMIT %2").arg(key).arg(limit);
    return m_db.read(sql, params, named);
}

int Dataset::readRows(QSqlQuery &q, QVector<Row> &rows)
{
    QVariantList cells(m_fields.size());
    int read = 0;
    while (q.next()) {
        for (int c = 0; c < m_fields.size(); ++c) {
            const Field &f = m_fields[c];
            cells[c] = f.clientOnly ? f.defaultValue : normalised(q.value(m_sourceColumn[c]), f);
        }
        rows.append(Row{PackedRow(cells), {}, UpdateStatus::Unmodified});
        ++read;
    }
    if (read > 0 && !m_pageKey.isEmpty())
        m_lastKey = cells[fieldIndex(m_pageKey)];
    return read;
}

void Dataset::completeRows(int first)
{
    // Calculated first, so that a row's values are not copied apart from what was read.
    for (int i = first; i < m_rows.size(); ++i) {
        calc(i);
        m_rows[i].original = m_rows[i].values;
    }
}

void Dataset::open()
{
    if (isActive())
        close();
    m_lastKey = QVariant();
    const bool paged = !m_pageKey.isEmpty();
    QSqlQuery q = paged ? pageQuery(m_firstPageRows) : m_db.read(m_sql, m_params, m_namedParams);
    const QSqlRecord rec = q.record();
    if (paged && rec.indexOf(m_pageKey) < 0)
        throw DbError(QStringLiteral("字段不存在：%1").arg(m_pageKey), m_sql);
    emit aboutToReset();
    m_fields.clear();
    m_fieldIndex.clear();
    for (int i = 0; i < rec.count(); ++i) {
        Field f;
        f.name = rec.fieldName(i);
        f.type = normalisedType(rec.field(i), f.isBoolean);
        if (m_fieldIndex.contains(f.name))
            continue; // "select a.*, b.id" style duplicates: the first wins, as in lookups by name
        if (std::any_of(m_clientFields.cbegin(), m_clientFields.cend(),
                        [&f](const Field &c) { return c.name == f.name; }))
            continue; // a client field of the same name takes the column's place
        m_fieldIndex.insert(f.name, m_fields.size());
        m_fields.append(f);
    }
    for (const Field &f : m_clientFields) {
        if (m_fieldIndex.contains(f.name))
            continue;
        m_fieldIndex.insert(f.name, m_fields.size());
        m_fields.append(f);
    }
    m_sourceColumn = QVector<int>(m_fields.size(), -1);
    for (int i = 0; i < rec.count(); ++i) {
        const int target = m_fieldIndex.value(rec.fieldName(i), -1);
        if (target >= 0 && m_sourceColumn[target] < 0)
            m_sourceColumn[target] = i;
    }

    m_rows.clear();
    m_deleted.clear();
    if (q.size() > 0)
        m_rows.reserve(q.size());
    const int read = readRows(q, m_rows);
    m_fetching = paged && read == m_firstPageRows;
    m_state = State::Browse;
    m_current = m_rows.isEmpty() ? -1 : 0;
    completeRows(0);
    emit rowsReset();
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
    if (m_fetching)
        m_pageTimer.start();
}

void Dataset::fetchNextPage()
{
    m_pageTimer.stop();
    if (!m_fetching)
        return;
    // A page that fails ends the reading: the rows so far stay.
    m_fetching = false;
    QSqlQuery q = pageQuery(m_pageRows);
    QVector<Row> page;
    page.reserve(m_pageRows);
    const int read = readRows(q, page);
    if (read > 0) {
        const int first = m_rows.size();
        emit rowsAboutToBeAppended(first, first + read - 1);
        m_rows.append(std::move(page));
        completeRows(first);
        emit rowsAppended(first, first + read - 1);
    }
    m_fetching = read == m_pageRows;
    if (m_fetching)
        m_pageTimer.start();
    else
        emit fetchFinished();
}

void Dataset::fetchAll()
{
    while (m_fetching)
        fetchNextPage();
}

void Dataset::close()
{
    m_fetching = false;
    m_pageTimer.stop();
    emit aboutToReset();
    m_rows.clear();
    m_deleted.clear();
    m_current = -1;
    m_state = State::Inactive;
    emit rowsReset();
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
}

void Dataset::refresh()
{
    const QVariant id = hasField(QStringLiteral("id")) ? value(QStringLiteral("id")) : QVariant();
    const int oldRow = m_current;
    open();
    if (id.isValid() && !id.isNull() && locate(QStringLiteral("id"), id))
        return;
    if (oldRow >= 0 && !m_rows.isEmpty())
        setCurrent(qMin(oldRow, m_rows.size() - 1));
}

void Dataset::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void Dataset::setCurrent(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

bool Dataset::setRecNo(int row)
{
    if (m_rows.isEmpty() || row < 0 || row >= m_rows.size())
        return false;
    if (row == m_current)
        return true;
    if (isEditing() && !post())
        return false;
    setCurrent(row);
    return true;
}

bool Dataset::locate(const QString &fieldName, const QVariant &v)
{
    const int c = fieldIndex(fieldName);
    if (c < 0)
        return false;
    // Pages still to come are read until the row is found.
    for (int i = 0; i < m_rows.size() || m_fetching; ++i) {
        if (i == m_rows.size())
            fetchNextPage();
        if (i >= m_rows.size())
            break;
        const QVariant cell = m_rows[i].values.at(c);
        if (cell.isNull() != v.isNull())
            continue;
        if (cell == v || cell.toString() == v.toString())
            return setRecNo(i);
    }
    return false;
}

QVariant Dataset::valueAt(int row, const QString &name) const
{
    if (row < 0 || row >= m_rows.size())
        return QVariant();
    const int c = positionOf(m_fields, m_fieldIndex, name);
    if (c < 0)
        throw DbError(QStringLiteral("字段不存在：%1").arg(name), m_sql);
    return m_rows[row].values.at(c);
}

bool Dataset::setValue(const QString &name, const QVariant &v)
{
    const int c = fieldIndex(name);
    if (c < 0)
        throw DbError(QStringLiteral("字段不存在：%1").arg(name), m_sql);
    if (m_current < 0)
        return false;
    if (!isEditing() && !edit())
        return false;
    PackedRow &values = m_rows[m_current].values;
    const QVariant cell = values.at(c);
    const QVariant nv = normalised(v, m_fields[c]);
    if (cell == nv && cell.isNull() == nv.isNull())
        return true;
    values.set(c, nv);
    if (onFieldChanged)
        onFieldChanged(*this, name);
    calc(m_current);
    emit rowChanged(m_current);
    return true;
}

void Dataset::setClientValue(int row, const QString &name, const QVariant &v)
{
    field(name); // refuses an unknown name
    setClientFieldValue(row, fieldIndex(name), v);
}

QVariant Dataset::fieldValue(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return QVariant();
    return m_rows[row].values.at(field);
}

void Dataset::setClientFieldValue(int row, int field, const QVariant &v)
{
    if (field < 0 || field >= m_fields.size() || !m_fields[field].clientOnly || row < 0 || row >= m_rows.size())
        return;
    m_rows[row].values.set(field, v);
    // While calculated fields are being filled the row is announced by the caller
    // (or by the reset that follows opening); announcing it here would reach views
    // that do not know the row yet.
    if (!m_calculating)
        emit rowChanged(row);
}

QString Dataset::displayText(int row, const QString &name) const
{
    const QVariant v = valueAt(row, name);
    if (onDisplayText) {
        const QString text = onDisplayText(*this, row, name, v);
        if (!text.isNull())
            return text;
    }
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return dateTimeText(v.toDateTime());
    case QMetaType::QDate:
        return dateText(v.toDate());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

void Dataset::calc(int row)
{
    if (onCalcFields && row >= 0) {
        const bool outer = m_calculating;
        m_calculating = true;
        onCalcFields(*this, row);
        m_calculating = outer;
    }
}

void Dataset::append()
{
    if (!isActive())
        throw DbError(QStringLiteral("数据集没有打开。"), m_sql);
    if (isEditing() && !post())
        return;
    fetchAll(); // a new row goes after every row of the result
    QVariantList values;
    for (const Field &f : std::as_const(m_fields))
        values.append(f.clientOnly ? f.defaultValue : QVariant());
    Row r;
    r.values = PackedRow(values);
    r.original = r.values;
    r.status = UpdateStatus::Inserted;
    const int row = m_rows.size();
    emit rowAboutToBeInserted(row);
    m_rows.append(r);
    emit rowInserted(row);
    setCurrent(row);
    m_backup = Row();
    setState(State::Insert);
    if (onNewRecord)
        onNewRecord(*this);
    calc(row);
    emit rowChanged(row);
}

bool Dataset::edit()
{
    if (isEditing())
        return true;
    if (m_current < 0)
        return false;
    if (beforeEdit && !beforeEdit(*this))
        return false;
    m_backup = m_rows[m_current];
    setState(State::Edit);
    return true;
}

bool Dataset::post()
{
    if (!isEditing())
        return true;
    if (beforePost && !beforePost(*this))
        return false;
    QString refused;
    if (const QString why = refusalOf(m_rows[m_current], &refused); !why.isEmpty()) {
        showWarning(nullptr, QStringLiteral("数据验证"), why);
        markRefused(refused);
        return false;
    }
    Row &r = m_rows[m_current];
    const bool inserting = m_state == State::Insert;
    if (!m_cached) {
        writeRow(r);
    } else if (!inserting && r.status == UpdateStatus::Unmodified && r.values != r.original) {
        r.status = UpdateStatus::Modified;
    }
    setState(State::Browse);
    calc(m_current);
    emit rowChanged(m_current);
    if (afterPost)
        afterPost(*this);
    return true;
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    if (m_state == State::Insert) {
        const int row = m_current;
        // The row leaves in browse state: a view that answers its removal by
        // moving to another row must find nothing left to post.
        m_state = State::Browse;
        emit rowAboutToBeRemoved(row);
        m_rows.removeAt(row);
        m_current = -1;
        emit rowRemoved(row);
        emit stateChanged(m_state);
        setCurrent(m_rows.isEmpty() ? -1 : qMin(row, m_rows.size() - 1));
        return;
    }
    m_rows[m_current] = m_backup;
    setState(State::Browse);
    emit rowChanged(m_current);
}

bool Dataset::deleteRecord()
{
    if (m_current < 0)
        return false;
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_state == State::Edit)
        cancel();
    if (beforeDelete && !beforeDelete(*this))
        return false;
    const int row = m_current;
    Row r = m_rows[row];
    if (!m_cached) {
        deleteRow(r);
    } else if (r.status != UpdateStatus::Inserted) {
        r.status = UpdateStatus::Deleted;
        m_deleted.append({row, r});
    }
    emit rowAboutToBeRemoved(row);
    m_rows.removeAt(row);
    m_current = -1;
    emit rowRemoved(row);
    setCurrent(m_rows.isEmpty() ? -1 : qMin(row, m_rows.size() - 1));
    return true;
}

// --- writing --------------------------------------------------------------------

const TableColumns &Dataset::tableColumns()
{
    const TableColumns &columns = m_db.columns(m_updateTable);
    if (columns.isEmpty())
        throw DbError(QStringLiteral("数据表不存在：%1").arg(m_updateTable), m_updateTable);
    return columns;
}

bool Dataset::isWritten(const Field &f)
{
    return !f.clientOnly && f.name != QLatin1String("id") && tableColumns().contains(f.name);
}

const ColumnInfo *Dataset::columnInfo(const QString &name)
{
    if (m_updateTable.isEmpty())
        return nullptr;
    for (const Field &f : std::as_const(m_clientFields))
        if (f.name == name)
            return nullptr;
    return m_db.columns(m_updateTable).find(name);
}

QString Dataset::refusalOf(const Row &row, QString *fieldName)
{
    if (m_updateTable.isEmpty())
        return {};
    for (int c = 0; c < m_fields.size(); ++c) {
        const Field &f = m_fields[c];
        if (!isWritten(f))
            continue;
        const QVariant now = row.values.at(c);
        const QVariant before = row.original.at(c);
        if (now == before && now.isNull() == before.isNull())
            continue;
        if (const QString why = tableColumns().find(f.name)->refusal(now, fieldCaption(f.name), fieldDecimals(f.name));
            !why.isEmpty()) {
            *fieldName = f.name;
            return why;
        }
    }
    return {};
}

// Runs a statement that writes the update table. A value the server refuses as
// too long or out of range is reported by the field's caption, in Chinese.
QSqlQuery Dataset::write(const QString &sql, const QVariantList &binds)
{
    try {
        return m_db.exec(sql, DbConnection::Kind::Write, binds);
    } catch (const DbError &e) {
        static const QStringList valueRefusals{QStringLiteral("1406"), QStringLiteral("1264"), QStringLiteral("1366"),
                                               QStringLiteral("1265")};
        const QString column = refusedColumn(e.message());
        if (!valueRefusals.contains(e.nativeCode()) || column.isEmpty())
            throw;
        // The definitions kept so far let the value pass: the table has changed since.
        m_db.forgetColumns(m_updateTable);
        const ColumnInfo *known = m_db.columns(m_updateTable).find(column);
        const ColumnInfo info = known ? *known : ColumnInfo{};
        const QString caption = fieldCaption(column);
        QString message;
        if (e.nativeCode() == QLatin1String("1406"))
            message = info.tooLongText(caption);
        else if (e.nativeCode() == QLatin1String("1264"))
            message = info.outOfRangeText(caption, fieldDecimals(column));
        else
            message = QStringLiteral("%1的值不正确").arg(caption);
        throw DbError(message, e.where(), e.nativeCode());
    }
}

int Dataset::idOf(const Row &row) const
{
    const int c = fieldIndex(QStringLiteral("id"));
    return c < 0 ? 0 : row.values.at(c).toInt();
}

void Dataset::writeRow(Row &row)
{
    switch (row.status) {
    case UpdateStatus::Inserted:
        insertRow(row);
        break;
    case UpdateStatus::Unmodified:
    case UpdateStatus::Modified:
        updateRow(row);
        break;
    case UpdateStatus::Deleted:
        deleteRow(row);
        return;
    }
    row.original = row.values;
    row.status = UpdateStatus::Unmodified;
}

void Dataset::insertRow(Row &row)
{
    if (m_updateTable.isEmpty())
        return;
    QStringList names, marks;
    QVariantList binds;
    for (int c = 0; c < m_fields.size(); ++c) {
        const Field &f = m_fields[c];
        if (!isWritten(f))
            continue;
        if (row.values.isNull(c))
            continue; // the column's default applies
        names << QStringLiteral("`%1`").arg(f.name);
        marks << QStringLiteral("?");
        binds << row.values.at(c);
    }
    const QString sql = names.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 () VALUES ()").arg(m_updateTable)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(m_updateTable, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    QSqlQuery q = write(sql, binds);
    const int idColumn = fieldIndex(QStringLiteral("id"));
    if (idColumn >= 0)
        row.values.set(idColumn, q.lastInsertId().toInt());
    reloadWrittenRows({&row});
}

namespace {

// The select list of a read of new rows: the id, then `names`.
QString idAndColumns(const QStringList &names)
{
    QStringList quoted{QStringLiteral("id")};
    for (const QString &n : names)
        quoted << QStringLiteral("`%1`").arg(n);
    return quoted.join(QLatin1Char(','));
}

} // namespace

// New rows of a cached save: several at once where the server hands one
// statement's rows consecutive ids (a bill's lines), else one by one.
void Dataset::insertRows(const QVector<int> &rows)
{
    if (m_handOver && rows.size() >= m_handOverFrom && !rows.isEmpty() && !m_updateTable.isEmpty()) {
        insertStaged(rows);
        return;
    }
    const int step = rows.size() > 1 && !m_updateTable.isEmpty() ? m_db.consecutiveInsertStep() : 0;
    if (step == 0) {
        for (int i : rows)
            insertRow(m_rows[i]);
        return;
    }
    for (int start = 0; start < rows.size(); start += rowsPerStatement())
        insertBatch(rows.mid(start, rowsPerStatement()), step);
}

// Bounded so that a statement stays far below the server's packet and placeholder limits.
int Dataset::rowsPerStatement() const
{
    constexpr int kValuesPerStatement = 8000;
    return qMax(1, kValuesPerStatement / qMax(1, int(m_fields.size())));
}

// The staged rows are handed over, then their ids and the columns the server
// completed are read back in one statement, in the order they were written.
void Dataset::insertStaged(const QVector<int> &rows)
{
    for (int start = 0; start < rows.size(); start += rowsPerStatement())
        writeBatch(rows.mid(start, rowsPerStatement()), m_stagingTable);
    const HandedOver landed = m_handOver();
    QVector<Row *> written;
    for (int i : rows)
        written << &m_rows[i];
    const QStringList names = completedColumns(written);
    QSqlQuery q = m_db.read(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY id").arg(idAndColumns(names), m_updateTable, landed.where),
        landed.binds);
    const int idColumn = fieldIndex(QStringLiteral("id"));
    int found = 0;
    for (; q.next(); ++found) {
        if (found >= written.size())
            continue;
        Row &row = *written[found];
        if (idColumn >= 0)
            row.values.set(idColumn, q.value(0).toInt());
        takeCompleted(row, q, names);
    }
    if (found != rows.size())
        throw DbError(QStringLiteral("新增的记录没有全部写入。"), m_updateTable);
}

void Dataset::insertBatch(const QVector<int> &rows, int idStep)
{
    QSqlQuery q = writeBatch(rows, m_updateTable);
    const int idColumn = fieldIndex(QStringLiteral("id"));
    if (idColumn < 0)
        return;
    const int first = q.lastInsertId().toInt();
    QVector<Row *> written;
    for (int n = 0; n < rows.size(); ++n) {
        m_rows[rows[n]].values.set(idColumn, first + n * idStep);
        written << &m_rows[rows[n]];
    }
    reloadWrittenRows(written);
}

// One INSERT of several rows into `table`, which has the update table's columns.
QSqlQuery Dataset::writeBatch(const QVector<int> &rows, const QString &table)
{
    QVector<int> columns; // written fields with a value in at least one row
    for (int c = 0; c < m_fields.size(); ++c) {
        if (!isWritten(m_fields[c]))
            continue;
        for (int i : rows)
            if (!m_rows[i].values.isNull(c)) {
                columns << c;
                break;
            }
    }
    QStringList names, groups;
    for (int c : std::as_const(columns))
        names << QStringLiteral("`%1`").arg(m_fields[c].name);
    QVariantList binds;
    for (int i : rows) {
        QStringList marks;
        for (int c : std::as_const(columns)) {
            const QVariant v = m_rows[i].values.at(c);
            // A missing value takes the column's default, as in a single insert.
            marks << (v.isNull() ? QStringLiteral("DEFAULT") : QStringLiteral("?"));
            if (!v.isNull())
                binds << v;
        }
        groups << QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                            .arg(table, names.join(QLatin1Char(',')), groups.join(QLatin1Char(',')));
    QSqlQuery q = write(sql, binds);
    if (q.numRowsAffected() != rows.size())
        throw DbError(QStringLiteral("新增的记录没有全部写入。"), m_updateTable);
    return q;
}

// The table's own columns that some of the new `rows` were written without:
// they are read back, so that server defaults (flags, dates) and what the
// server fills in show as stored.
QStringList Dataset::completedColumns(const QVector<Row *> &rows)
{
    QStringList names;
    for (const Field &f : std::as_const(m_fields)) {
        if (!isWritten(f))
            continue;
        const int c = fieldIndex(f.name);
        if (std::any_of(rows.cbegin(), rows.cend(), [c](const Row *r) { return r->values.isNull(c); }))
            names << f.name;
    }
    return names;
}

// The values of `names`, read into the result's columns from the second on,
// where the row has none.
void Dataset::takeCompleted(Row &row, const QSqlQuery &q, const QStringList &names) const
{
    for (int n = 0; n < names.size(); ++n) {
        const int c = fieldIndex(names[n]);
        if (row.values.isNull(c))
            row.values.set(c, normalised(q.value(n + 1), m_fields[c]));
    }
}

void Dataset::reloadWrittenRows(const QVector<Row *> &rows)
{
    const QStringList names = completedColumns(rows);
    QHash<int, Row *> rowOfId;
    QStringList ids;
    for (Row *r : rows) {
        if (idOf(*r) <= 0)
            continue;
        rowOfId.insert(idOf(*r), r);
        ids << QString::number(idOf(*r));
    }
    if (names.isEmpty() || ids.isEmpty())
        return;
    QSqlQuery q = m_db.read(QStringLiteral("SELECT %1 FROM %2 WHERE id IN (%3)")
                                .arg(idAndColumns(names), m_updateTable, ids.join(QLatin1Char(','))));
    while (q.next())
        if (Row *row = rowOfId.value(q.value(0).toInt()))
            takeCompleted(*row, q, names);
}

// In cached mode the row is written only while its changed columns still hold
// what was loaded: a change another client saved meanwhile is never overwritten
// without a word.
void Dataset::updateRow(Row &row)
{
    if (m_updateTable.isEmpty())
        return;
    QStringList sets, conditions{QStringLiteral("id=?")};
    QVariantList binds, conditionBinds{idOf(row)};
    for (int c = 0; c < m_fields.size(); ++c) {
        const Field &f = m_fields[c];
        if (!isWritten(f))
            continue;
        const QVariant now = row.values.at(c);
        const QVariant before = row.original.at(c);
        if (now == before && now.isNull() == before.isNull())
            continue;
        sets << QStringLiteral("`%1`=?").arg(f.name);
        binds << now;
        if (m_cached) {
            conditions << QStringLiteral("`%1`<=>?").arg(f.name);
            conditionBinds << before;
        }
    }
    if (sets.isEmpty())
        return;
    const QSqlQuery q =
        write(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(m_updateTable, sets.join(QLatin1Char(',')), conditions.join(QStringLiteral(" AND "))),
              binds + conditionBinds);
    if (m_cached && q.numRowsAffected() == 0)
        throw DbError(kChangedByOthers, m_updateTable);
}

void Dataset::deleteRow(const Row &row)
{
    if (m_updateTable.isEmpty())
        return;
    const QSqlQuery q = write(QStringLiteral("DELETE FROM %1 WHERE id=?").arg(m_updateTable), {idOf(row)});
    if (m_cached && q.numRowsAffected() == 0)
        throw DbError(kChangedByOthers, m_updateTable);
}

// --- cached updates ---------------------------------------------------------------

bool Dataset::hasPendingUpdates() const
{
    if (!m_deleted.isEmpty())
        return true;
    for (const Row &r : m_rows)
        if (r.status != UpdateStatus::Unmodified)
            return true;
    return false;
}

Dataset::UpdateStatus Dataset::updateStatus(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].status : UpdateStatus::Unmodified;
}

void Dataset::applyUpdates()
{
    if (isEditing() && !post())
        throw DbError(QStringLiteral("当前记录没有保存。"), m_updateTable);
    const Snapshot pending = pendingSnapshot();
    QVector<int> newRows;
    try {
        if (beforeApply)
            beforeApply(*this);
        for (const auto &d : std::as_const(m_deleted))
            deleteRow(d.second);
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].status == UpdateStatus::Modified)
                updateRow(m_rows[i]);
            else if (m_rows[i].status == UpdateStatus::Inserted)
                newRows << i;
        }
        insertRows(newRows);
    } catch (...) {
        // The caller rolls back: rows written so far are undone on the server, so
        // they stay pending as they were (new rows without ids) for the next try.
        restorePending(pending);
        throw;
    }
    for (int i : std::as_const(newRows))
        emit rowChanged(i);
}

void Dataset::setNewRowsValue(const QString &name, const QVariant &value)
{
    const int column = fieldIndex(name);
    if (column < 0)
        return;
    for (Row &row : m_rows)
        if (row.status == UpdateStatus::Inserted)
            row.values.set(column, value);
}

Dataset::Snapshot Dataset::pendingSnapshot() const
{
    Snapshot s;
    s.rows = m_rows;
    s.deleted = m_deleted;
    return s;
}

void Dataset::restorePending(const Snapshot &snapshot)
{
    m_deleted = snapshot.deleted;
    if (snapshot.rows.size() != m_rows.size()) {
        emit aboutToReset();
        m_rows = snapshot.rows;
        m_current = m_rows.isEmpty() ? -1 : qBound(0, m_current, int(m_rows.size()) - 1);
        emit rowsReset();
        emit currentRowChanged(m_current);
        return;
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        const bool changed = m_rows[i].values != snapshot.rows[i].values;
        m_rows[i] = snapshot.rows[i];
        if (changed)
            emit rowChanged(i);
    }
}

void Dataset::commitUpdates()
{
    for (Row &r : m_rows) {
        r.original = r.values;
        r.status = UpdateStatus::Unmodified;
    }
    m_deleted.clear();
}

void Dataset::cancelUpdates()
{
    if (isEditing())
        cancel();
    QVector<Row> kept;
    for (Row &r : m_rows) {
        if (r.status == UpdateStatus::Inserted)
            continue;
        r.values = r.original;
        r.status = UpdateStatus::Unmodified;
        kept.append(r);
    }
    // Deleted rows go back to where they were, latest deletion first.
    for (auto it = m_deleted.crbegin(); it != m_deleted.crend(); ++it) {
        Row r = it->second;
        r.values = r.original;
        r.status = UpdateStatus::Unmodified;
        kept.insert(qBound(0, it->first, static_cast<int>(kept.size())), r);
    }
    m_deleted.clear();
    emit aboutToReset();
    m_rows = kept;
    m_current = m_rows.isEmpty() ? -1 : 0;
    emit rowsReset();
    emit currentRowChanged(m_current);
}
