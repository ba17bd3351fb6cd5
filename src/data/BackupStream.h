#pragma once

#include <QByteArray>
#include <QString>

class DbConnection;
struct st_mysql;
struct st_mysql_res;

namespace Backup {

// The rows of one statement as the server sends them, read through the
// client library beneath Qt's driver on the same connection (so inside the
// same snapshot). Qt's driver stores a whole result before it hands over the
// first row, and makes a QVariant of every field; here the server goes on
// producing rows while the program writes the ones it has, and a field is
// the bytes the server sent. Nothing else may use the connection until the
// stream is destroyed.
class RowStream
{
public:
    RowStream(DbConnection &db, const QString &sql);
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    // Moves to the next row: false after the last one (DbError when the
    // server failed on the way).
    bool next();
    int columns() const { return m_columns; }
    // A field of the current row; null for NULL.
    const char *data(int column) const { return m_row[column]; }
    qsizetype size(int column) const { return qsizetype(m_lengths[column]); }

private:
    [[noreturn]] void fail() const;

    st_mysql *m_mysql = nullptr;
    st_mysql_res *m_result = nullptr;
    int m_columns = 0;
    char **m_row = nullptr;
    unsigned long *m_lengths = nullptr;
    QString m_sql;
};

} // namespace Backup
