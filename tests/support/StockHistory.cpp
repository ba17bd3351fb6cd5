/*
 * Produces the SQL that writes a fixed stock history, and plain queries that work out from the raw
 * bill and opening rows what the stock routines and balance tables should hold. stockHistory emits
 * the master data and then 90 bills drawn from a seeded generator, so every run writes the same
 * rows. stockEffectsAs turns opening stock and bill lines into one signed row per stock effect.
 * The expected* queries filter those rows through stockSelection and group or sum them, while the
 * k*Rows constants read what the server left, in matching columns.
 */
#include "StockHistory.h"

#include "reports/uReportGoodsStoreMX.h"

#include <QDate>

namespace {

// Fixed ids let bills and expected figures refer to goods 1..6 and stores 1..3. Class codes nest
// by prefix, with 000001001 under 000001, and stockSelection's LIKE depends on that.
const char *const kMasterData[] = {
    "insert into tb_goods_class (id, class_no, class_name, parent_id) values "
    "(10,'000001','五金',1),(11,'000001001','螺丝',10),(12,'000002','办公',1)",
    "insert into tb_goods (id, class_id, goods_no, goods_name) values "
    "(1,10,'G1','扳手'),(2,10,'G2','钳子'),(3,11,'G3','螺丝'),(4,11,'G4','螺母'),(5,12,'G5','纸'),(6,12,'G6','笔')",
    "insert into tb_store (id, store_no, store_name) values (1,'01','主仓'),(2,'02','分仓'),(3,'03','门店')",
    "insert into tb_store_begin (store_id, goods_id, quantity, price, amount) values "
    "(1,1,50,10,500),(1,2,20,5,100),(2,3,30,2,60),(3,5,10,7,70),(2,6,5,3,15)",
};

// Fourteen kinds, to match next(14). In the effect table, kinds 0..5 and 20 receive into in_store,
// 10..15 issue from out_store, and 19 does both.
const int kKinds[] = {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 19, 20};

} // namespace

QStringList stagedLineStatements(const QString &guid, const QStringList &valueGroups)
{
    // These must run in this order: stage the lines, look up the header's id by guid into a
    // session variable, then call the procedure with it. The header must already exist, or
    // @ck_header is NULL.
    return {QStringLiteral("insert into temp_bill_lines (guid, goods_id, quantity, price, amount) values ") +
                valueGroups.join(QLatin1Char(',')),
            QStringLiteral("set @ck_header = (select id from tb_in_out_main where guid = '%1')").arg(guid),
            QStringLiteral("call sp_post_bill_lines(@ck_header, @ck_first_line)")};
}

QStringList stockHistory(bool stagedLines)
{
    QStringList sql;
    for (const char *statement : kMasterData)
        sql << QString::fromUtf8(statement);
    quint32 seed = 12345;
    // Linear congruential step from a fixed seed, so every call yields the same bills. (seed >>
    // 16) % n gives 0..n-1 from the higher bits.
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(n));
    };
    // Every draw below uses the generator in a fixed order, so adding, removing or reordering a
    // next() call changes every later bill.
    for (int bill = 1; bill <= 90; ++bill) {
        const int sign = kKinds[next(14)];
        const int inStore = 1 + next(3);
        // A kind-19 bill always gets a different issuing store: inStore % 3 + 1 maps 1 to 2, 2 to
        // 3 and 3 to 1.
        const int outStore = sign == 19 ? 1 + (inStore % 3) : 1 + next(3);
        // Bills advance four days each, plus 0..3 days: bill 1 falls on 5..8 January 2024.
        const QDate day = QDate(2024, 1, 1).addDays(bill * 4 + next(4));
        // in_store_id is set for kinds below 10 and for 19 and 20, out_store_id for kinds 10..19,
        // and the other column is NULL. The hour is drawn from 8..17.
        sql << QStringLiteral(
                   "insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, bill_no, guid) "
                   "values ('%1 %2:00', %3, %4, %5, 'N%6', 'H%6')")
                   .arg(day.toString(Qt::ISODate))
                   .arg(8 + next(10))
                   .arg(sign)
                   .arg(sign < 10 || sign >= 19 ? QString::number(inStore) : QStringLiteral("null"))
                   .arg(sign >= 10 && sign <= 19 ? QString::number(outStore) : QStringLiteral("null"))
                   .arg(bill);
        QStringList lines;
        for (int line = 0, count = 1 + next(4); line < count; ++line) {
            // Only kind 20 can get a negative quantity, on about half of its lines. stockEffectsAs
            // counts such a line as issued (dir -1) while keeping it on the receiving store.
            const int quantity = (1 + next(9)) * (sign == 20 && next(2) == 0 ? -1 : 1);
            const int price = 2 + next(8);
            // Goods 1..6, quantity 1..9, price 2..9; the amount is quantity times price, so 3 at 5
            // gives 15.
            lines << QStringLiteral("('H%1', %2, %3, %4, %5)")
                         .arg(bill)
                         .arg(1 + next(6))
                         .arg(quantity)
                         .arg(price)
                         .arg(quantity * price);
        }
        // With stagedLines, even-numbered bills go through the staging procedure and odd-numbered
        // ones through plain INSERTs, so one history covers both paths.
        if (stagedLines && bill % 2 == 0) {
            sql << stagedLineStatements(QStringLiteral("H%1").arg(bill), lines);
            continue;
        }
        for (const QString &values : std::as_const(lines))
            sql << QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount) values ") +
                       values;
    }
    return sql;
}

QString stockEffectsAs(const QString &alias)
{
    return QStringLiteral(
               "(select goods_id, store_id, null as dt, quantity as q, amount as a, 1 as dir, 0 as line, "
               "   null as lid, 0 as side, null as bill "
               "   from tb_store_begin where del = 0 "
               " union all "
               " select d.goods_id, m.in_store_id, m.create_date, d.quantity, d.amount, "
               "   case when m.sign = 20 and d.quantity < 0 then -1 else 1 end, 1, d.id, 1, m.bill_no "
               "   from tb_in_out_detail d join tb_in_out_main m on m.guid = d.guid "
               "  where m.sign in (0, 1, 2, 3, 4, 5, 19, 20) "
               " union all "
               " select d.goods_id, m.out_store_id, m.create_date, -d.quantity, -d.amount, -1, 1, d.id, -1, m.bill_no "
               "   from tb_in_out_detail d join tb_in_out_main m on m.guid = d.guid "
               "  where m.sign in (10, 11, 12, 13, 14, 15, 19)) ") +
           alias;
}

// Built once during static initialisation under the alias e, the name that stockSelection's
// conditions use.
const QString kStockEffects = stockEffectsAs(QStringLiteral("e"));

QString stockSelection(int store, const QString &classNo, int goods)
{
    // Starts with 1 = 1 so that each filter can be appended with " and ". A store or goods of 0
    // and an empty class code add no filter.
    QString where = QStringLiteral(" where 1 = 1");
    if (store != 0)
        where += QStringLiteral(" and e.store_id = %1").arg(store);
    if (goods != 0)
        where += QStringLiteral(" and e.goods_id = %1").arg(goods);
    // The trailing % matches the class and every class below it: '000001' covers 000001 and
    // 000001001, so goods 1..4.
    if (!classNo.isEmpty())
        where += QStringLiteral(" and e.goods_id in (select g.id from tb_goods g join tb_goods_class c "
                                "on c.id = g.class_id where c.class_no like '%1%')")
                     .arg(classNo);
    return where;
}

QString expectedStock(int store, const QString &classNo, int goods)
{
    // coalesce inside sum makes a group whose figures are all NULL read 0 instead of NULL.
    return QStringLiteral("select goods_id, store_id, sum(coalesce(q, 0)), sum(coalesce(a, 0)) from %1%2 "
                          "group by goods_id, store_id order by goods_id, store_id")
        .arg(kStockEffects, stockSelection(store, classNo, goods));
}

QString expectedSummary(const QString &start, const QString &end, int store, const QString &classNo, int goods)
{
    // Opening stock, plus movements dated before both bounds, make up the start balance. Movements
    // in [start, end) are split by dir into received and issued.
    const QString before = QStringLiteral("(line = 0 or (dt < '%1' and dt < '%2'))").arg(start, end);
    const QString within = QStringLiteral("(line = 1 and dt >= '%1' and dt < '%2')").arg(start, end);
    // Issued figures are negated back to positive, so the end is start + in - out; for example,
    // start 10, in 5 and out 3 give 12. n counts the period's movements, and a row with none and a
    // zero start is dropped.
    return QStringLiteral(
               "select goods_id, store_id, sq, sa, iq, ia, oq, oa, sq + iq - oq, sa + ia - oa from ("
               " select goods_id, store_id,"
               "  sum(if(%1, coalesce(q, 0), 0)) sq, sum(if(%1, coalesce(a, 0), 0)) sa,"
               "  sum(if(%2 and dir = 1, coalesce(q, 0), 0)) iq, sum(if(%2 and dir = 1, coalesce(a, 0), 0)) ia,"
               "  sum(if(%2 and dir = -1, -coalesce(q, 0), 0)) oq, sum(if(%2 and dir = -1, -coalesce(a, 0), 0)) oa,"
               "  sum(%2) n"
               " from %3%4 group by goods_id, store_id) s "
               "where n > 0 or sq <> 0 or sa <> 0 order by goods_id, store_id")
        .arg(before, within, kStockEffects, stockSelection(store, classNo, goods));
}

QString expectedBorrow(int direction)
{
    // Direction 1 pairs opening kind 4 with settling kind 14, and any other direction pairs kind
    // 15 with kind 5. The opening kind adds and the settling kind subtracts. Kinds below 10 book
    // on in_store_id and the rest on out_store_id.
    const auto [opening, settling] = direction == 1 ? std::pair{4, 14} : std::pair{15, 5};
    return QStringLiteral("select goods_id, store_id, sum(q), sum(a) from ("
                          " select d.goods_id, if(m.sign < 10, m.in_store_id, m.out_store_id) store_id,"
                          "  if(m.sign = %1, 1, -1) * coalesce(d.quantity, 0) q,"
                          "  if(m.sign = %1, 1, -1) * coalesce(d.amount, 0) a"
                          " from tb_in_out_detail d join tb_in_out_main m on m.guid = d.guid"
                          " where m.sign in (%1, %2)) b group by goods_id, store_id order by goods_id, store_id")
        .arg(opening)
        .arg(settling);
}

const QString kBorrowRows =
    QStringLiteral("select goods_id, store_id, quantity, amount from tb_borrow_goods order by id");
const QString kBorrowBalanceRows =
    QStringLiteral("select direction, goods_id, store_id, entries, quantity, amount from tb_borrow_balance "
                   "where entries <> 0 or quantity <> 0 or amount <> 0 order by direction, goods_id, store_id");

const QString kStoreGoodsRows =
    QStringLiteral("select goods_id, store_id, quantity, amount from temp_store_goods order by id");
const QString kSummaryRows = QStringLiteral(
    "select goods_id, store_id, start_quantity, start_amount, in_quantity, in_amount, out_quantity, out_amount, "
    "end_quantity, end_amount from temp_store_hz2 order by id");

const QString kBalanceRows =
    QStringLiteral("select goods_id, store_id, entries, quantity, amount from tb_stock_balance "
                   "where entries <> 0 or quantity <> 0 or amount <> 0 order by goods_id, store_id");
const QString kMonthRows = QStringLiteral(
    "select month, goods_id, store_id, moves, in_quantity, in_amount, out_quantity, out_amount from tb_stock_month "
    "where moves <> 0 or in_quantity <> 0 or in_amount <> 0 or out_quantity <> 0 or out_amount <> 0 "
    "order by month, goods_id, store_id");

QString expectedStartBalances(const QString &month)
{
    // A NULL goods or store id is grouped as 0. The having clause drops pairs whose quantity and
    // amount are both 0.
    return QStringLiteral("select coalesce(goods_id, 0) g, coalesce(store_id, 0) s, sum(coalesce(q, 0)) sq, "
                          "sum(coalesce(a, 0)) sa from %1 where line = 0 or dt < '%2' group by g, s "
                          "having sq <> 0 or sa <> 0 order by g, s")
        .arg(kStockEffects, month);
}

QString startBalanceRows(const QString &quarter)
{
    // Zero rows are skipped so that the result matches expectedStartBalances, which drops them
    // too.
    return QStringLiteral("select goods_id, store_id, quantity, amount from tb_stock_start where month = '%1' "
                          "and (quantity <> 0 or amount <> 0) order by goods_id, store_id")
        .arg(quarter);
}

const QString kCheckpoints = QStringLiteral("select month from tb_stock_checkpoint order by month");

QString expectedDetailOpenings(const QString &start, const QString &end, int store, const QString &classNo, int goods,
                               bool idle)
{
    // A goods and store gets an opening row when it has a movement in the period, or, with idle,
    // also when its start balance is not zero.
    return QStringLiteral("select g, s, sq, sa from (select coalesce(goods_id, 0) g, coalesce(store_id, 0) s, "
                          "sum(if(line = 0 or dt < '%1', coalesce(q, 0), 0)) sq, "
                          "sum(if(line = 0 or dt < '%1', coalesce(a, 0), 0)) sa, "
                          "sum(line = 1 and dt >= '%1' and dt < '%2') n from %3%4 group by g, s) t "
                          "where n > 0%5 order by g, s")
        .arg(start, end, kStockEffects, stockSelection(store, classNo, goods),
             idle ? QStringLiteral(" or sq <> 0 or sa <> 0") : QString());
}

// The first branch is one opening row per selected goods and store, dated at start with part 0 so
// it sorts first. The second branch is each effect in the period. Each row is joined, with <=> so
// that NULL keys match, to opening stock and to every effect no later in (dt, lid, side) order,
// and the sums give a running balance. For example, an opening of 50 followed by an issue of 5
// gives 50, then 45.
QString expectedDetailRows(const QString &start, const QString &end, int store, const QString &classNo, int goods,
                           bool idle)
{
    // A row's balance: every effect of its goods and store before it, in the
    // detail's order (date, line, side), and itself.
    return QStringLiteral(
               "select r.goods_id, r.store_id, r.bill, cast(sum(coalesce(x.q, 0)) as double), "
               "cast(sum(coalesce(x.a, 0)) as double) from ("
               " select goods_id, store_id, 0 part, cast('%1' as datetime) dt, null lid, 0 side, null bill from %3%4 "
               " group by goods_id, store_id "
               " having sum(line = 1 and dt >= '%1' and dt < '%2') > 0%5 "
               " union all "
               " select goods_id, store_id, 1, dt, lid, side, bill from %3%4 and line = 1 and dt >= '%1' and dt < '%2'"
               ") r left join %6 on x.goods_id <=> r.goods_id and x.store_id <=> r.store_id and (x.line = 0 "
               " or x.dt < r.dt or (x.dt = r.dt and (x.lid < r.lid or (x.lid = r.lid and x.side <= r.side)))) "
               "group by r.goods_id, r.store_id, r.part, r.dt, r.lid, r.side, r.bill "
               "order by r.goods_id, r.store_id, r.part, r.dt, r.lid, r.side")
        .arg(start, end, kStockEffects, stockSelection(store, classNo, goods),
             idle ? QStringLiteral(" or sum(if(line = 0 or dt < '%1', coalesce(q, 0), 0)) <> 0"
                                   " or sum(if(line = 0 or dt < '%1', coalesce(a, 0), 0)) <> 0")
                        .arg(start)
                  : QString(),
             stockEffectsAs(QStringLiteral("x")));
}

QString detailRows(const QString &columns, const QString &condition, const QString &order)
{
    // Window sums over storeDetailStatement()'s rows, per goods and store in id order, give the
    // running balance; the casts make the server add in decimal. The condition is applied after
    // the window, so a selected row still carries the balance of every row before it.
    return QStringLiteral("select %1 from (select r.*, sum(cast(r.change_quantity as decimal(30,10))) over w quantity, "
                          "sum(cast(r.change_amount as decimal(30,10))) over w amount from (%2) r "
                          "window w as (partition by r.goods_id, r.store_id order by r.id)) t%3 order by %4")
        .arg(columns, storeDetailStatement(), condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition,
             order);
}

// The opening rows that sp_store_mx left, in the same g, s, quantity, amount shape as
// expectedDetailOpenings, for comparison with it.
const QString kDetailOpeningRows =
    detailRows(QStringLiteral("coalesce(goods_id, 0) g, coalesce(store_id, 0) s, quantity, amount"),
               QStringLiteral("reason = '期初结存'"), QStringLiteral("g, s"));
