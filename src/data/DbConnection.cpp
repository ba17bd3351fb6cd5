#include "DbConnection.h"

#include "DbError.h"
#include "Interaction.h"
#include "StatementObserver.h"
#include "dbconfig.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QStringDecoder>
#include <limits>

namespace {

std::function<void(const QString &)> &statementObserver()
{
    static std::function<void(const QString &)> observer;
    return observer;
}

// Client error numbers that mean the server connection is gone.
bool isConnectionLost(const QSqlError &error)
{
    static const QStringList codes{QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2055"),
                                   QStringLiteral("1927"), QStringLiteral("4031")};
    return codes.contains(error.nativeErrorCode());
}

// Qt's driver reads the server's message about a prepared statement (one
// with bound values) as Latin-1, though the server sends UTF-8: a message of
// a routine in Chinese would come out garbled. Text that is all Latin-1 and
// whose bytes are UTF-8 of more than ASCII is read again as UTF-8.
QString utf8Repaired(const QString &text)
{
    bool wide = false;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return text;
        wide = wide || c.unicode() > 0x7F;
    }
    if (!wide)
        return text;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString repaired = utf8.decode(text.toLatin1());
    return utf8.hasError() ? text : repaired;
}

QString errorText(const QSqlError &error)
{
    // Another client held the rows the statement needed: said in the person's
    // words, not the server's English.
    if (error.nativeErrorCode() == QLatin1String("1213"))
        return QStringLiteral("其他用户正在同时保存相关的数据，本次操作没有完成，请再操作一次。");
    if (error.nativeErrorCode() == QLatin1String("1205"))
        return QStringLiteral("其他用户正在修改相关的数据，等待超时，本次操作没有完成，请稍后再操作。");
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    return utf8Repaired(text);
}

bool startsTransaction(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(START\\s+TRANSACTION|BEGIN(\\s+WORK)?\\s*;?\\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

bool endsTransaction(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(COMMIT|ROLLBACK)\\b(?!\\s+(WORK\\s+)?TO\\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

void setIntegerRange(ColumnInfo &c, const QString &type)
{
    struct Range {
        const char *type;
        qint64 minimum;
        qint64 maximum;
        quint64 unsignedMaximum;
    };
    static const Range ranges[] = {
        {"tinyint", -128, 127, 255},
        {"smallint", -32768, 32767, 65535},
        {"mediumint", -8388608, 8388607, 16777215},
        {"int", -2147483648LL, 2147483647, 4294967295ULL},
        {"integer", -2147483648LL, 2147483647, 4294967295ULL},
        {"bigint", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
         std::numeric_limits<quint64>::max()},
    };
    for (const Range &r : ranges) {
        if (type != QLatin1String(r.type))
            continue;
        c.kind = ColumnInfo::Kind::Integer;
        c.intMinimum = c.isUnsigned ? 0 : r.minimum;
        c.intMaximum = c.isUnsigned ? r.unsignedMaximum : quint64(r.maximum);
        return;
    }
}

ColumnInfo columnFromDefinition(const QSqlQuery &q)
{
    ColumnInfo c;
    c.name = q.value(0).toString();
    const QString type = q.value(1).toString().toLower();
    c.isUnsigned = q.value(2).toString().contains(QLatin1String("unsigned"), Qt::CaseInsensitive);
    if (type == QLatin1String("char") || type == QLatin1String("varchar")) {
        c.kind = ColumnInfo::Kind::Text;
        c.maxChars = q.value(3).toInt();
    } else if (type == QLatin1String("decimal") || type == QLatin1String("numeric")) {
        c.kind = ColumnInfo::Kind::Decimal;
        c.precision = q.value(4).toInt();
        c.scale = q.value(5).toInt();
    } else {
        setIntegerRange(c, type);
    }
    return c;
}

} // namespace

ConnectionSettings ConnectionSettings::fixed()
{
    ConnectionSettings s;
    s.host = QString::fromLatin1(ck::config::kDbHost);
    s.port = ck::config::kDbPort;
    s.user = QStringLiteral("pc_client");
    s.password = QString::fromLatin1(ck::config::kDbPassword);
    s.database = QStringLiteral("ck_db");
    return s;
}

DbConnection::DbConnection(const QString &connectionName) : m_name(connectionName)
{
    // Every local date and time the driver reads, and every one a dataset
    // hands out, asks the C library for the time zone; with TZ unset it looks
    // at the zone file again on each call (a system call per value). Naming
    // the same file in TZ lets it read the file once: same zone, same times.
    static const bool zoneNamed = [] {
        if (!qEnvironmentVariableIsSet("TZ"))
            qputenv("TZ", ":/etc/localtime");
        return true;
    }();
    Q_UNUSED(zoneNamed);
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
}

DbConnection::~DbConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void DbConnection::configure(const ConnectionSettings &s)
{
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
    m_columns.clear(); // perhaps another database
    m_insertStep = -1;
    db.setConnectOptions();
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setDatabaseName(s.database);
    // utf8mb4 is the full Unicode form of the "utf8" character set; timeouts keep
    // a dead server from freezing the window for long. With found rows an
    // update that changes nothing still counts the row it matched, so a count
    // of 0 means the row is gone or was changed by someone else.
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_READ_TIMEOUT=%1;"
                                        "MYSQL_OPT_WRITE_TIMEOUT=600;CLIENT_FOUND_ROWS")
                             .arg(s.readTimeout) +
                         (s.socket.isEmpty() ? QString() : QStringLiteral(";UNIX_SOCKET=") + s.socket));
}

QSqlDatabase DbConnection::database() const { return QSqlDatabase::database(m_name, false); }

bool DbConnection::isOpen() const { return database().isOpen(); }

void DbConnection::open()
{
    QSqlDatabase db = database();
    if (!db.open())
        throw DbError(errorText(db.lastError()), QStringLiteral("connect"), db.lastError().nativeErrorCode());
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SET NAMES utf8mb4")))
        fail(q.lastError(), QStringLiteral("SET NAMES utf8mb4"));
    m_inTransaction = false;
    m_lost = false;
}

void DbConnection::close()
{
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
    m_inTransaction = false;
    m_lost = false;
}

void DbConnection::fail(const QSqlError &error, const QString &where) const
{
    throw DbError(errorText(error), where, error.nativeErrorCode());
}

QSqlQuery DbConnection::run(const QString &sql, const QVariantList &binds, const QVariantMap &named,
                            bool &lostConnection)
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    bool ok;
    if (binds.isEmpty() && named.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant &v : binds)
                q.addBindValue(v);
            for (auto it = named.cbegin(); it != named.cend(); ++it)
                q.bindValue(QLatin1Char(':') + it.key(), it.value());
            ok = q.exec();
        }
    }
    lostConnection = !ok && isConnectionLost(q.lastError());
    if (!ok && !lostConnection)
        fail(q.lastError(), sql);
    return q;
}

void DbConnection::reconnect()
{
    QSqlDatabase db = database();
    db.close();
    m_inTransaction = false;
    m_lost = true;
    if (!db.open())
        throw DbError(QStringLiteral("与数据库服务器的连接已断开，重新连接失败：%1").arg(errorText(db.lastError())),
                      QStringLiteral("reconnect"), db.lastError().nativeErrorCode());
    m_lost = false;
    m_insertStep = -1;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET NAMES utf8mb4"));
    if (m_onReconnect)
        m_onReconnect();
}

void observeStatements(std::function<void(const QString &sql)> observer) { statementObserver() = std::move(observer); }

QSqlQuery DbConnection::exec(const QString &sql, Kind kind, const QVariantList &binds, const QVariantMap &named)
{
    WaitCursor busy;
    if (m_inTransaction && startsTransaction(sql))
        throw DbError(QStringLiteral("上一个数据库事务还没有结束，不能在其中再开始一个事务。"), sql);
    if (!isOpen()) {
        if (!m_lost)
            throw DbError(QStringLiteral("没有连接到数据库服务器。"), sql);
        reconnect();
    }
    if (statementObserver())
        statementObserver()(sql);
    bool lost = false;
    QSqlQuery q = run(sql, binds, named, lost);
    if (!lost) {
        followTransaction(sql);
        return q;
    }

    // The statement did not run to an answer: never repeat a write, and never
    // continue a transaction the server has already rolled back.
    const bool wasInTransaction = m_inTransaction;
    reconnect();
    if (kind == Kind::Read && !wasInTransaction) {
        q = run(sql, binds, named, lost);
        if (!lost)
            return q;
    }
    throw DbError(QStringLiteral("与数据库服务器的连接曾中断，已重新连接；本次操作没有完成，请重新操作。"), sql);
}

void DbConnection::followTransaction(const QString &sql)
{
    if (startsTransaction(sql))
        m_inTransaction = true;
    else if (endsTransaction(sql))
        m_inTransaction = false;
}

void DbConnection::beginTransaction() { exec(QStringLiteral("START TRANSACTION")); }

void DbConnection::commit() { exec(QStringLiteral("COMMIT")); }

void DbConnection::rollback()
{
    // A rollback on a connection that was lost has nothing left to undo (and a
    // connection that could not be opened again takes no statement at all).
    m_inTransaction = false;
    if (!isOpen())
        return;
    QSqlQuery q(database());
    q.exec(QStringLiteral("ROLLBACK"));
}

QString DbConnection::quote(const QString &text) const
{
    QSqlField field(QStringLiteral("v"), QMetaType(QMetaType::QString));
    field.setValue(text);
    return database().driver()->formatValue(field);
}

int DbConnection::consecutiveInsertStep()
{
    if (m_insertStep < 0) {
        QSqlQuery q = read(QStringLiteral("SELECT @@innodb_autoinc_lock_mode, @@auto_increment_increment"));
        // Modes 0 ("traditional") and 1 ("consecutive") give a multi-row
        // INSERT of known size one run of ids; mode 2 may interleave them
        // with other clients' rows.
        m_insertStep = q.next() && q.value(0).toInt() <= 1 ? qMax(1, q.value(1).toInt()) : 0;
    }
    return m_insertStep;
}

int DbConnection::serverConnectionId()
{
    QSqlQuery q = read(QStringLiteral("SELECT CONNECTION_ID()"));
    return q.next() ? q.value(0).toInt() : 0;
}

const TableColumns &DbConnection::columns(const QString &table)
{
    const auto kept = m_columns.constFind(table);
    if (kept != m_columns.constEnd())
        return *kept;
    QSqlQuery q = read(QStringLiteral("SELECT column_name, data_type, column_type, character_maximum_length, "
                                      "numeric_precision, numeric_scale FROM information_schema.columns "
                                      "WHERE table_schema = DATABASE() AND table_name = ? ORDER BY ordinal_position"),
                       {table});
    QList<ColumnInfo> columns;
    while (q.next())
        columns << columnFromDefinition(q);
    return *m_columns.insert(table, TableColumns(std::move(columns)));
}

TransactionGuard::~TransactionGuard()
{
    if (!m_done)
        m_db.rollback();
}

void TransactionGuard::commit()
{
    m_db.commit();
    m_done = true;
}
