#pragma once

#include <QHash>
#include <QList>
#include <optional>

class Dataset;
class DbConnection;

// The selling prices of a goods on a sales bill, for the bill's customer.
// The default is the price of the customer's last sales line of the goods,
// else the goods' 出库价, else none (the clerk types it).
struct BillSalePrices {
    std::optional<double> last;   // the customer's last sales line of the goods
    std::optional<double> listed; // the goods' 出库价 (0 counts as none)
    std::optional<double> proposed() const { return last ? last : listed; }
};

// The prices a bill's new lines take, read for many goods at once: the
// kind's default price (from the store the kind prices from), the selling
// prices for the bill's customer, and the average cost in a store that a
// sales issue's lines take when the bill is saved.
class BillLinePrices
{
public:
    BillLinePrices(int sign, DbConnection &db, const Dataset &header);

    // The kind's price for a new line of the goods: from the store the kind prices from.
    double defaultPrice(int goodsId) const;
    QHash<int, double> defaultPrices(const QList<int> &goodsIds) const;
    // For every goods in one read.
    QHash<int, BillSalePrices> salePrices(const QList<int> &goodsIds) const;
    // For one goods, read now and kept for its next line: an entry that shows
    // the customer's last price and then adds the line asks the server once.
    BillSalePrices salePricesOf(int goodsId) const;
    // What salePricesOf() kept for this goods and the bill's present
    // customer (else read now), given once: the next line reads afresh.
    BillSalePrices takeSalePricesOf(int goodsId);
    // A saved bill may have changed a customer's last prices: nothing kept is used.
    void forgetSalePrices() { m_kept.reset(); }
    // The average cost of each goods in the store (every store: 0), from the
    // kept balances in one read; a goods that never moved there has none.
    QHash<int, double> averageCosts(int storeId, const QList<int> &goodsIds) const;
    // A sales issue's lines not saved yet take the issuing store's average
    // cost (false: a line was refused, said why); other kinds keep their prices.
    bool takeCostsOfNewLines(Dataset &lines) const;

private:
    // The store the kind's default prices come from.
    int pricingStore() const;
    // The bill's customer (0: none chosen yet).
    int customer() const;

    const int m_sign;
    DbConnection &m_db;
    const Dataset &m_header;
    // The prices of the last salePricesOf(), for the goods and customer they were read for.
    struct KeptSalePrices {
        int goodsId;
        int customerId;
        BillSalePrices prices;
    };
    mutable std::optional<KeptSalePrices> m_kept;
};
