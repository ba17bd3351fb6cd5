#include "Backup.h"

#include "BackupStream.h"
#include "DbConnection.h"
#include "DbError.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Backup {

namespace {

// Rows per chunk of the file: a few megabytes.
constexpr int kChunkRows = 20000;
// A restore sends its rows in statements of about this size.
constexpr qsizetype kStatementBytes = 4 << 20;

const QString kScratchPrefix = QStringLiteral("tb_restore_");

QString scratchOf(const QString &table) { return kScratchPrefix + table.mid(3); }

QString quoted(const QString &name) { return QLatin1Char('`') + name + QLatin1Char('`'); }

bool isBinaryType(const QString &type)
{
    static const QStringList binary = {QStringLiteral("binary"),     QStringLiteral("varbinary"),
                                       QStringLiteral("tinyblob"),   QStringLiteral("blob"),
                                       QStringLiteral("mediumblob"), QStringLiteral("longblob")};
    return binary.contains(type.toLower());
}

// The tables a backup holds: those with a scratch table of a restore, in name order.
QStringList backedUpTables(DbConnection &db)
{
    QSqlQuery q = db.read(QStringLiteral(
        "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
        "AND TABLE_NAME LIKE 'tb\\_restore\\_%' AND TABLE_NAME NOT IN ('tb_restore_run', 'tb_restore_user_password') "
        "ORDER BY TABLE_NAME"));
    QStringList tables;
    while (q.next())
        tables << QStringLiteral("tb_") + q.value(0).toString().mid(kScratchPrefix.size());
    return tables;
}

// A table's columns in order, the binary ones marked.
Table describe(DbConnection &db, const QString &table, QStringList &types)
{
    QSqlQuery q =
        db.read(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS "
                               "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"),
                {table});
    Table t{table, {}, {}, 0};
    types.clear();
    while (q.next()) {
        t.columns << q.value(0).toString();
        types << q.value(1).toString();
        if (isBinaryType(types.last()))
            t.hexColumns << t.columns.last();
    }
    return t;
}

// The columns of a table as the backup reads them: binary data as
// hexadecimal digits, everything else as the server sends it (numbers and
// dates as their exact text).
QString selectList(const Table &t, const QStringList &types)
{
    QStringList fields;
    for (int i = 0; i < t.columns.size(); ++i)
        fields << (isBinaryType(types[i]) ? QStringLiteral("HEX(%1)").arg(quoted(t.columns[i])) : quoted(t.columns[i]));
    return fields.join(QStringLiteral(", "));
}

QByteArray rowOf(const QSqlQuery &q, int columns)
{
    QList<std::optional<QByteArray>> fields;
    fields.reserve(columns);
    for (int i = 0; i < columns; ++i) {
        const QVariant v = q.value(i);
        fields << (v.isNull() ? std::nullopt : std::optional<QByteArray>(v.toString().toUtf8()));
    }
    return encodeRow(fields);
}

// Writes a table's rows in chunks, by ascending id where it has one. The
// whole table is one statement whose rows are written as they arrive
// (RowStream): the server goes on reading while the program builds the
// lines, hashes and compresses them, and each field is taken as the bytes
// the server sent.
void copyRows(DbConnection &db, Writer &writer, const Table &t, const QStringList &types,
              const std::function<void(qint64)> &rowsDone)
{
    RowStream rows(db,
                   QStringLiteral("SELECT %1 FROM %2%3")
                       .arg(selectList(t, types), quoted(t.name),
                            t.columns.contains(QStringLiteral("id")) ? QStringLiteral(" ORDER BY `id`") : QString()));
    QByteArray lines;
    qint64 n = 0;
    const auto flush = [&] {
        writer.addRows(t.name, lines);
        rowsDone(n);
        lines.resize(0);
        n = 0;
    };
    while (rows.next()) {
        for (int i = 0; i < rows.columns(); ++i) {
            if (i)
                lines += '\t';
            appendField(lines, rows.data(i), rows.size(i));
        }
        lines += '\n';
        if (++n == kChunkRows)
            flush();
    }
    if (n > 0)
        flush();
}

// The password rows, read as `passwords` says: the manifest's table and its lines.
QByteArray passwordRows(DbConnection &db, Passwords passwords, Table &table)
{
    QSqlQuery q = db.read(passwords == Passwords::Session
                              ? QStringLiteral("CALL sp_backup_passwords()")
                              : QStringLiteral("SELECT CAST(user_id AS CHAR) AS user_id, HEX(salt) AS salt, "
                                               "CAST(iterations AS CHAR) AS iterations, hash, "
                                               "CAST(changed_at AS CHAR) AS changed_at "
                                               "FROM tb_user_password ORDER BY user_id"));
    const QSqlRecord record = q.record();
    table = Table{QString::fromLatin1(kPasswordTable), {}, {QStringLiteral("salt")}, 0};
    for (int i = 0; i < record.count(); ++i)
        table.columns << record.fieldName(i);
    QByteArray lines;
    while (q.next()) {
        lines += rowOf(q, int(table.columns.size()));
        ++table.rows;
    }
    return lines;
}

bool isHexDigits(const QByteArray &text)
{
    if (text.size() % 2)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// A plain decimal number: an optional minus, digits, optionally a point and digits.
bool isPlainNumber(const QByteArray &text)
{
    const qsizetype from = text.startsWith('-') ? 1 : 0;
    const qsizetype point = text.indexOf('.', from);
    const auto digits = [&](qsizetype begin, qsizetype end) {
        if (begin >= end)
            return false;
        for (qsizetype i = begin; i < end; ++i)
            if (text[i] < '0' || text[i] > '9')
                return false;
        return true;
    };
    return point < 0 ? digits(from, text.size()) : digits(from, point) && digits(point + 1, text.size());
}

bool isNumberType(const QString &type)
{
    static const QStringList numbers = {QStringLiteral("tinyint"),   QStringLiteral("smallint"),
                                        QStringLiteral("mediumint"), QStringLiteral("int"),
                                        QStringLiteral("bigint"),    QStringLiteral("decimal")};
    return numbers.contains(type.toLower());
}

// How a column's values are written into a statement. No form lets the
// file's text change the statement: binary data and text go as hexadecimal
// literals, a number as its digits once they are checked to be nothing else
// (the server reads a plain number faster than a text it must convert; a
// backup writes every number so).
enum class Literal { Text, Binary, Number };

// Where each column of a table in the file goes in its scratch table: the
// columns both have, matched by name (a column a later version added takes
// its default; one it dropped is left out).
struct Target {
    QString scratch;
    QList<int> fileColumns;
    QList<Literal> literals;
    QByteArray insertHead;
};

Target targetOf(DbConnection &db, const Table &t)
{
    Target target{scratchOf(t.name), {}, {}, {}};
    QSqlQuery q =
        db.read(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS "
                               "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"),
                {target.scratch});
    QStringList names;
    while (q.next()) {
        const int at = int(t.columns.indexOf(q.value(0).toString()));
        if (at < 0)
            continue;
        target.fileColumns << at;
        target.literals << (t.hexColumns.contains(t.columns[at])  ? Literal::Binary
                            : isNumberType(q.value(1).toString()) ? Literal::Number
                                                                  : Literal::Text);
        names << quoted(t.columns[at]);
    }
    if (!names.isEmpty())
        target.insertHead =
            QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(quoted(target.scratch), names.join(',')).toUtf8();
    return target;
}

// Adds the chunk's rows to the scratch table, in statements of a few megabytes.
void loadRows(DbConnection &db, const Target &target, const Table &t, const QByteArray &lines)
{
    if (target.insertHead.isEmpty())
        return;
    QByteArray statement;
    statement.reserve(kStatementBytes + (1 << 16));
    const auto flush = [&] {
        if (!statement.isEmpty())
            db.exec(QString::fromUtf8(statement));
        statement.resize(0);
    };
    qsizetype start = 0;
    while (start < lines.size()) {
        const qsizetype end = lines.indexOf('\n', start);
        const auto fields = decodeRow(lines.mid(start, end - start), int(t.columns.size()));
        start = end + 1;
        statement += statement.isEmpty() ? target.insertHead : QByteArrayLiteral(",");
        statement += '(';
        for (qsizetype i = 0; i < target.fileColumns.size(); ++i) {
            if (i)
                statement += ',';
            const auto &field = fields[target.fileColumns[i]];
            if (!field)
                statement += "NULL";
            else if (target.literals[i] == Literal::Text)
                statement += "_utf8mb4 X'" + field->toHex() + '\'';
            else if (target.literals[i] == Literal::Number && isPlainNumber(*field))
                statement += *field;
            else if (target.literals[i] == Literal::Binary && isHexDigits(*field))
                statement += "X'" + *field + '\'';
            else
                throw Error(QStringLiteral("备份文件已损坏：表 %1 有一个值的格式不对。").arg(t.name));
        }
        statement += ')';
        if (statement.size() > kStatementBytes)
            flush();
    }
    flush();
}

qint64 countOf(DbConnection &db, const QString &table)
{
    QSqlQuery q = db.read(QStringLiteral("SELECT COUNT(*) FROM ") + quoted(table));
    return q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

void useSession(DbConnection &db, const QString &token)
{
    db.exec(QStringLiteral("SET @ck_login_session = ?"), DbConnection::Kind::Write,
            {token.isEmpty() ? QVariant() : QVariant(token)});
}

QString sessionToken(DbConnection &db)
{
    QSqlQuery q = db.read(QStringLiteral("SELECT @ck_login_session"));
    return q.next() ? q.value(0).toString() : QString();
}

int schemaVersion(DbConnection &db)
{
    QSqlQuery q = db.read(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM tb_schema_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

Made make(DbConnection &db, const QString &path, Passwords passwords, const Progress &progress)
{
    Writer writer(path);
    db.exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    // The rows are streamed: the server waits while the program writes (to a
    // slow disk, say), and gives up after net_write_timeout (a minute at first).
    db.exec(QStringLiteral("SET SESSION net_write_timeout = 600"));
    db.exec(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY"));
    // Read only: ended by a rollback, also when anything fails on the way.
    const struct Snapshot {
        DbConnection &db;
        ~Snapshot() { db.rollback(); }
    } snapshot{db};
    Manifest manifest;
    manifest.schemaVersion = schemaVersion(db);
    manifest.created = QDateTime::currentDateTime();
    manifest.program = QStringLiteral(CK_PROGRAM_VERSION);
    manifest.database = db.database().databaseName();
    QList<QStringList> types;
    for (const QString &table : backedUpTables(db)) {
        types << QStringList();
        Table t = describe(db, table, types.last());
        t.rows = countOf(db, table);
        manifest.tables << t;
    }
    QByteArray passwordLines;
    if (passwords != Passwords::None) {
        Table t;
        passwordLines = passwordRows(db, passwords, t);
        manifest.tables << t;
        manifest.passwords = true;
    }
    writer.addManifest(manifest);
    const qint64 total = manifest.totalRows();
    qint64 done = 0;
    const auto rowsDone = [&](qint64 n) {
        done += n;
        if (progress)
            progress(done, total);
    };
    for (int i = 0; i < types.size(); ++i)
        copyRows(db, writer, manifest.tables[i], types[i], rowsDone);
    if (manifest.passwords) {
        writer.addRows(QString::fromLatin1(kPasswordTable), passwordLines);
        rowsDone(manifest.tables.last().rows);
    }
    writer.finish();
    return Made{path, QFileInfo(path).size(), manifest};
}

void record(DbConnection &db, const Made &made, const QString &kind, const QString &madeBy)
{
    db.exec(QStringLiteral("INSERT INTO tb_backup_log (made_at, file_name, file_size, kind, made_by) "
                           "VALUES (?, ?, ?, ?, ?)"),
            DbConnection::Kind::Write,
            {made.manifest.created, QFileInfo(made.path).absoluteFilePath(), made.size, kind,
             madeBy.isEmpty() ? QVariant() : QVariant(madeBy)});
}

Manifest restore(DbConnection &db, const QString &path, int keepConnection, const Progress &progress)
{
    Reader reader(path);
    const Manifest &manifest = reader.manifest();
    const int current = schemaVersion(db);
    if (manifest.schemaVersion > current)
        throw Error(QStringLiteral("这个备份来自更新版本的程序（数据库版本 %1），现在的数据库是版本 %2。"
                                   "请先把程序和数据库升级到新版本，再恢复数据。")
                        .arg(manifest.schemaVersion)
                        .arg(current));
    if (manifest.schemaVersion < kFirstSchemaVersion)
        throw Error(QStringLiteral("这个备份的数据库版本（%1）太旧，本程序不能恢复它。").arg(manifest.schemaVersion));

    db.exec(QStringLiteral("CALL sp_restore_begin(?)"), DbConnection::Kind::Write, {keepConnection});
    try {
        QHash<QString, Target> targets;
        for (const Table &t : manifest.tables)
            targets.insert(t.name, targetOf(db, t));
        const qint64 total = manifest.totalRows();
        qint64 done = 0;
        QString table;
        QByteArray lines;
        while (reader.nextRows(table, lines)) {
            const Table &t = *manifest.table(table);
            loadRows(db, targets[table], t, lines);
            done += lines.count('\n');
            if (progress)
                progress(done, total);
        }
        for (const Table &t : manifest.tables) {
            if (t.name == QLatin1String(kPasswordTable) || targets[t.name].insertHead.isEmpty())
                continue;
            if (countOf(db, targets[t.name].scratch) != t.rows)
                throw Error(QStringLiteral("表 %1 装入的行数与备份不符，数据没有改变。").arg(t.name));
        }
        const Table *passwordTable = manifest.table(QString::fromLatin1(kPasswordTable));
        TransactionGuard swap(db);
        db.exec(QStringLiteral("CALL sp_restore_finish(?, ?)"), DbConnection::Kind::Write,
                {keepConnection, passwordTable ? QVariant(passwordTable->rows) : QVariant()});
        swap.commit();
    } catch (...) {
        try {
            db.exec(QStringLiteral("CALL sp_restore_clear()"));
        } catch (const DbError &) {
            // The first failure is the one to tell; the next restore makes the scratch tables again.
        }
        throw;
    }
    db.exec(QStringLiteral("CALL sp_restore_clear()"));
    return manifest;
}

} // namespace Backup
