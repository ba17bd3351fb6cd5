/*
 * Counts offered administrators with one query each, all built on the shared from/where clause in
 * kOffered. The condition a caller passes to count is appended as raw SQL after an "and".
 */
#include "Administrators.h"

#include "data/DbConnection.h"

#include <QSqlQuery>

namespace {
const QString kOffered =
    QStringLiteral("from tb_user u join tb_employee e on (e.id=u.emp_id) "
                   "where u.role_id=1 and u.del=0 and u.is_stop=0 and coalesce(e.emp_name,'')<>''");
} // namespace

Administrators::Standing Administrators::standingOf(DbConnection &db, int userId)
{
    // Each offered row adds 1 to one sum and 0 to the other, and coalesce turns the null sums of
    // an empty set into 0. So user 5, with two other offered administrators, gives {true, 2}.
    QSqlQuery q = db.read(QStringLiteral("select coalesce(sum(u.id=?),0), coalesce(sum(u.id<>?),0) ") + kOffered,
                          {userId, userId});
    q.next();
    return {q.value(0).toInt() > 0, q.value(1).toInt()};
}

int Administrators::count(DbConnection &db, const QString &condition)
{
    QSqlQuery q = db.read(QStringLiteral("select count(*) ") + kOffered + QStringLiteral(" and ") + condition);
    q.next();
    return q.value(0).toInt();
}
