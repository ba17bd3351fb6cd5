#include "StockWarnings.h"

namespace {

// Driven by the goods, so that a goods without a row of stock still comes up;
// temp_store_goods is named once, as MySQL cannot open a temporary table
// twice in one statement.
const char *const kWarnings = "SELECT a.id, b.id AS goods_id, a.store_id, COALESCE(a.quantity, 0) AS quantity,\n"
                              " COALESCE(a.amount, 0) AS amount, b.goods_no, b.goods_name, b.model, b.specs, b.unit,\n"
                              " c.class_no, c.class_name, b.high_limit, b.low_limit,\n"
                              " IF(a.id IS NULL, '全部仓库', s.store_name) AS store_name\n"
                              "FROM tb_goods b\n"
                              "LEFT JOIN temp_store_goods a ON (a.goods_id = b.id AND a.quantity <> 0)\n"
                              "LEFT JOIN tb_goods_class c ON (c.id = b.class_id)\n"
                              "LEFT JOIN tb_store s ON (s.id = a.store_id)\n"
                              "WHERE (a.id IS NOT NULL AND (b.high_limit < a.quantity OR b.low_limit > a.quantity))\n"
                              " OR (a.id IS NULL AND b.low_limit > 0 AND b.del = 0 AND b.is_stop = 0)";

} // namespace

QString stockWarningSql() { return QString::fromUtf8(kWarnings) + QStringLiteral("\nORDER BY b.id, a.store_id"); }

QString belowLowerLimitCountSql()
{
    return QStringLiteral("SELECT count(*) AS a FROM (%1) w WHERE w.low_limit > w.quantity")
        .arg(QString::fromUtf8(kWarnings));
}
