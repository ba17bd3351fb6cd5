#pragma once

#include <QString>
#include <QStringList>

// A deterministic stock history and the figures it must give, for the tests
// of the stock routines and of upgrades: stores 1..3, goods 1..6 in classes
// 000001 (1, 2), 000001001 (3, 4) and 000002 (5, 6), opening stock, and 90
// bills of every kind over 14 months (January 2024 to February 2025).

// The statements that write it, master data first, each bill as the bill
// editor writes it: the header, then its lines. Plain: each line by an INSERT
// of its own; `stagedLines`: every other bill's lines as the editor saves
// them, together through temp_bill_lines and sp_post_bill_lines.
QStringList stockHistory(bool stagedLines = false);

// The statements that save the lines ("guid, goods_id, quantity, price,
// amount" value groups) of the bill with that guid together, as the bill
// editor does.
QStringList stagedLineStatements(const QString &guid, const QStringList &valueGroups);

// Every stock effect of the raw rows, written out per kind without the
// server's rule table, as a derived table `e`: goods_id, store_id, dt (null
// for opening stock), q, a, dir (1 received, -1 issued), line (0 for opening
// stock), lid (the bill line's id), side (1 the receiving warehouse's, -1 the
// issuing one's, 0 opening stock) and bill (its number).
extern const QString kStockEffects;
// The same derived table under another name.
QString stockEffectsAs(const QString &alias);
// Condition on e.goods_id / e.store_id for the arguments store, class code
// (empty: every class) and goods.
QString stockSelection(int store, const QString &classNo, int goods);

// What sp_store_goods and sp_store_hz must leave, as plain queries of the raw
// rows, and the queries that read what they left, in the same columns.
QString expectedStock(int store, const QString &classNo, int goods);
QString expectedSummary(const QString &start, const QString &end, int store, const QString &classNo, int goods);
extern const QString kStoreGoodsRows;
extern const QString kSummaryRows;
// What sp_get_borrow_in (direction 1: kind 4 less kind 14) and
// sp_get_borrow_out (-1: kind 15 less kind 5) must leave for the whole
// history, as a plain query of the raw rows, and the query that reads it.
QString expectedBorrow(int direction);
extern const QString kBorrowRows;
// tb_borrow_balance without rows whose lines have all been taken out again.
extern const QString kBorrowBalanceRows;

// The balance tables kept by the triggers, without rows whose entries have
// all been taken out again (a rebuild drops those), in key order.
extern const QString kBalanceRows;
extern const QString kMonthRows;

// The stock at the start of a month ('yyyy-MM-dd', its first day) per goods and
// store, other than 0, as a plain query of the raw rows and as tb_stock_start holds it.
QString expectedStartBalances(const QString &month);
// The opening rows ("期初结存") sp_store_mx must write for [start, end): every
// goods and store with a movement in the period and, with `idle`, those with a
// balance at the start too.
QString expectedDetailOpenings(const QString &start, const QString &end, int store, const QString &classNo, int goods,
                               bool idle);
extern const QString kDetailOpeningRows;
// Every row the movement detail must show for [start, end) in its order, as a
// plain query of the raw rows: goods, store, bill number (null for the
// opening row) and the balance of quantity and amount after the row, as
// DOUBLE.
QString expectedDetailRows(const QString &start, const QString &end, int store, const QString &classNo, int goods,
                           bool idle);
// `columns` of the movement detail's rows as its screen reads them after
// sp_store_mx, with `quantity` and `amount` the balance after each row,
// summed here by the server in the rows' order: the figures the screen adds up
// as the rows arrive. `condition` (when given) selects rows.
QString detailRows(const QString &columns, const QString &condition = {}, const QString &order = QStringLiteral("id"));
// The card of a quarter (its first day), rows other than 0, and the quarters listed as having one.
QString startBalanceRows(const QString &quarter);
extern const QString kCheckpoints;
