/*
 * Streams a statement's rows straight from the MariaDB client library beneath Qt's driver.
 * handleOf takes the MYSQL handle out of the driver. The constructor sends the statement and opens
 * an unbuffered result. next fetches one row with its field lengths, and the destructor frees the
 * result. Every failure goes through fail, which throws DbError.
 */
#include "BackupStream.h"

#include "DbConnection.h"
#include "DbError.h"

#include <QSqlDriver>
#include <mysql.h>

namespace Backup {

namespace {

MYSQL *handleOf(DbConnection &db)
{
    const QVariant handle = db.database().driver()->handle();
    // Qt names the type as the client library's header spells it.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        throw DbError(QStringLiteral("the connection is not one of the MariaDB driver"));
    // The variant holds the MYSQL pointer itself, and constData points at that pointer.
    return *static_cast<MYSQL *const *>(handle.constData());
}

} // namespace

RowStream::RowStream(DbConnection &db, const QString &sql) : m_mysql(handleOf(db)), m_sql(sql)
{
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m_mysql, text.constData(), text.size()) != 0)
        fail();
    m_result = mysql_use_result(m_mysql);
    if (!m_result)
        fail();
    m_columns = int(mysql_num_fields(m_result));
}

RowStream::~RowStream()
{
    if (m_result)
        mysql_free_result(m_result); // reads and drops the rows left, so the connection is free again
}

bool RowStream::next()
{
    m_row = mysql_fetch_row(m_result);
    if (!m_row) {
        // A null row means either the end or a failed read; only the error number tells them
        // apart.
        if (mysql_errno(m_mysql) != 0)
            fail();
        return false;
    }
    // Lengths are kept because a field's bytes may contain zeros.
    m_lengths = mysql_fetch_lengths(m_result);
    return true;
}

void RowStream::fail() const
{
    throw DbError(QString::fromUtf8(mysql_error(m_mysql)), m_sql, QString::number(mysql_errno(m_mysql)));
}

} // namespace Backup
