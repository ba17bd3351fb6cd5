#include "BillLinePosting.h"

#include "data/DbConnection.h"

#include <QSqlQuery>

QVector<int> postBillLines(DbConnection &db, const QVariant &headerId)
{
    db.exec(QStringLiteral("call sp_post_bill_lines(?, @ck_first_line)"), DbConnection::Kind::Write, {headerId});
    QSqlQuery q =
        db.read(QStringLiteral("select id from tb_in_out_detail where main_id=? and id>=@ck_first_line order by id"),
                {headerId});
    QVector<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}
