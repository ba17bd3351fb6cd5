/*
 * Calls a stored procedure that leaves the first new line's id in the session variable
 * @ck_first_line, and returns a filter selecting the header's lines from that id on.
 */
#include "BillLinePosting.h"

#include "data/DbConnection.h"

Dataset::HandedOver postBillLines(DbConnection &db, const QVariant &headerId)
{
    db.exec(QStringLiteral("call sp_post_bill_lines(?, @ck_first_line)"), DbConnection::Kind::Write, {headerId});
    return {QStringLiteral("main_id=? and id>=@ck_first_line"), {headerId}};
}
