/*
 * Reads the prices a bill's lines need: a goods' default price in the pricing store, a customer's
 * last sale price beside the listed out price, average costs from stock balances, and costs
 * written into new lines at save. The reads take many goods ids in one IN list. salePricesOf keeps
 * its result in m_kept. takeSalePricesOf then uses that result once, for the same goods and
 * customer, and reads afresh otherwise.
 */
#include "BillLinePrices.h"

#include "data/BillKinds.h"
#include "data/Dataset.h"
#include "data/DbConnection.h"
#include "data/udm.h"

#include <QSqlQuery>
#include <QStringList>

namespace {
const QString kGoodsId = QStringLiteral("goods_id");
const QString kPrice = QStringLiteral("price");
const QString kOutStore = QStringLiteral("out_store_id");

// Goods ids as the list of an IN clause (ids read from the database, never typed text).
QString idList(const QList<int> &ids)
{
    // Ids are joined with commas, so {4, 9} becomes "4,9".
    QStringList out;
    for (const int id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}
} // namespace

BillLinePrices::BillLinePrices(int sign, DbConnection &db, const Dataset &header)
    : m_sign(sign), m_db(db), m_header(header)
{}

int BillLinePrices::pricingStore() const
{
    // Kinds that price from the issuing store read out_store_id, the others in_store_id. A store
    // not yet chosen reads as 0.
    const bool issuing = billrules::pricesFromIssuingStore(m_sign);
    return m_header.value(issuing ? kOutStore : QStringLiteral("in_store_id")).toInt();
}

double BillLinePrices::defaultPrice(int goodsId) const
{
    return TfrmDM::instance().getPrice(m_sign, pricingStore(), goodsId);
}

QHash<int, double> BillLinePrices::defaultPrices(const QList<int> &goodsIds) const
{
    return TfrmDM::instance().getPrices(m_sign, pricingStore(), goodsIds);
}

int BillLinePrices::customer() const { return m_header.value(QStringLiteral("customer_id")).toInt(); }

BillSalePrices BillLinePrices::salePricesOf(int goodsId) const
{
    // A one-goods read; a goods not found gives a default BillSalePrices.
    const BillSalePrices prices = salePrices({goodsId}).value(goodsId);
    // The customer at lookup time is kept, so choosing another customer since then makes the take
    // read again.
    m_kept = KeptSalePrices{.goodsId = goodsId, .customerId = customer(), .prices = prices};
    return prices;
}

BillSalePrices BillLinePrices::takeSalePricesOf(int goodsId)
{
    std::optional<KeptSalePrices> kept;
    // The swap empties m_kept whether or not it matches, so a kept result serves at most one take.
    kept.swap(m_kept);
    if (kept && kept->goodsId == goodsId && kept->customerId == customer())
        return kept->prices;
    return salePrices({goodsId}).value(goodsId);
}

QHash<int, BillSalePrices> BillLinePrices::salePrices(const QList<int> &goodsIds) const
{
    QHash<int, BillSalePrices> prices;
    // An empty list returns without a read, since an empty IN list is not valid SQL.
    if (goodsIds.isEmpty())
        return prices;
    // The customer's last sales line of each goods (the newest bill, its last
    // line) beside the goods' 出库价, for every goods in one read.
    QSqlQuery q =
        m_db.read(QStringLiteral("select g.id, l.sale_price, nullif(g.out_price, 0) from tb_goods g left join ("
                                 "select d.goods_id, d.sale_price, row_number() over (partition by d.goods_id "
                                 "order by m.id desc, d.id desc) n from tb_in_out_main m "
                                 "join tb_in_out_detail d on d.guid=m.guid and d.goods_id in (%1) "
                                 "where m.customer_id=? and m.sign=11 and d.sale_price is not null"
                                 ") l on l.goods_id=g.id and l.n=1 where g.id in (%1)")
                      .arg(idList(goodsIds)),
                  {customer()});
    // A null column gives no value; nullif makes an out_price of 0 read as none.
    const auto price = [&q](int column) {
        return q.value(column).isNull() ? std::nullopt : std::optional<double>(q.value(column).toDouble());
    };
    // Each goods id found in tb_goods gets an entry, with an empty `last` when no matching sales
    // line exists.
    while (q.next())
        prices.insert(q.value(0).toInt(), {.last = price(1), .listed = price(2)});
    return prices;
}

QHash<int, double> BillLinePrices::averageCosts(int storeId, const QList<int> &goodsIds) const
{
    QHash<int, double> costs;
    // An empty list returns with no read.
    if (goodsIds.isEmpty())
        return costs;
    // The balances the triggers keep: one indexed read for every goods at once.
    QSqlQuery q = m_db.read(QStringLiteral("select goods_id, sum(quantity), sum(amount) from tb_stock_balance "
                                           "where goods_id in (%1) and (store_id=? or ?=0) group by goods_id")
                                .arg(idList(goodsIds)),
                            {storeId, storeId});
    // The average comes from the summed quantity and amount. A store id of 0 sums every store
    // through the "?=0" clause. Goods without balance rows get no entry.
    while (q.next())
        costs.insert(q.value(0).toInt(), TfrmDM::instance().averagePrice(q.value(1).toDouble(), q.value(2).toDouble()));
    return costs;
}

bool BillLinePrices::takeCostsOfNewLines(Dataset &lines) const
{
    // Kinds that do not cost at save answer true with nothing written.
    if (!billrules::costsAtSave(m_sign))
        return true;
    // Lines saved before keep their cost: saving a bill again (a corrected
    // remark) does not revalue goods that left the store long ago.
    QList<int> rows;
    QList<int> goods;
    for (int row = 0; row < lines.recordCount(); ++row)
        if (lines.updateStatus(row) == Dataset::UpdateStatus::Inserted) {
            rows << row;
            goods << lines.valueAt(row, kGoodsId).toInt();
        }
    // Costs come from the issuing store of the header.
    const QHash<int, double> costs = averageCosts(m_header.value(kOutStore).toInt(), goods);
    const int current = lines.recNo();
    for (const int row : rows) {
        const QVariant held = lines.valueAt(row, kPrice);
        // Goods without a balance cost 0.
        const double cost = costs.value(lines.valueAt(row, kGoodsId).toInt());
        // An equal held price is skipped; a null price is always written.
        if (!held.isNull() && held.toDouble() == cost)
            continue;
        // A failure to move, set or post answers false at once, without moving back to the row the
        // person was on.
        if (!lines.setRecNo(row) || !lines.setValue(kPrice, cost) || !lines.post())
            return false;
    }
    // The person stays on the line they were on.
    lines.setRecNo(current);
    return true;
}
