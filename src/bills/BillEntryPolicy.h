#pragma once

#include <QList>
#include <QString>
#include <QVariantHash>
#include <memory>
#include <optional>

class BillDocument;
struct BillProblem;

// A goods as a bill takes it: its id and the fields read with it from
// tb_goods (goods_no, goods_name, model, specs, unit …).
struct BillGoods {
    int id = 0;
    QVariantHash fields;

    QVariant value(const QString &field) const { return fields.value(field); }
};

// A line to add: its goods and quantity, and a price where the caller has
// one (none: the kind's default price). On a stock count the quantity is the
// counted one and `amount` the counted value (none: the counted quantity at
// the goods' book price).
struct NewBillLine {
    BillGoods goods;
    double quantity = 0;
    std::optional<double> price;
    std::optional<double> amount;
};

// The figures that goods entry gives the next goods: the quantity, and on a
// stock count the counted value beside the counted quantity.
struct EntryFigures {
    double quantity = 1;
    double amount = 0;
};

// How a kind of bill takes goods. The ordinary kinds: a goods found adds the
// entry's quantity to its line, or becomes a new line at the kind's default
// price, and either store lets goods be entered. A kind with other rules (the
// stock count, BillCountPolicy) replaces what differs.
class BillEntryPolicy
{
public:
    virtual ~BillEntryPolicy() = default;

    // The policy of a kind's code.
    static std::unique_ptr<BillEntryPolicy> forKind(int sign);

    // Whether a bar code finds goods marked deleted too.
    virtual bool findsDeletedGoods() const { return false; }
    // Whether "确定" takes the goods of the last lookup even after its goods
    // number was cleared from the box (otherwise an empty box is what keeps a
    // second "确定" from adding the goods again).
    virtual bool confirmTakesLastLookup() const { return false; }
    // The store goods entry needs is chosen; otherwise what to choose.
    virtual std::optional<BillProblem> entryStoreProblem(const BillDocument &bill) const;
    // Whether the goods picker needs that store too (the ordinary kinds price
    // picked goods without one).
    virtual bool pickingNeedsStore() const { return false; }
    // What becomes of a goods found by bar code or goods number.
    virtual bool enterGoods(BillDocument &bill, const BillGoods &goods, const EntryFigures &figures) const;
    // The goods ticked in a picker that are not on the bill yet, in order; the
    // number of lines added.
    virtual int enterPicked(BillDocument &bill, const QList<BillGoods> &goods, const EntryFigures &figures) const;
    // Lines brought in from a sheet, in order: each a new line (prices
    // missing are looked up for all of them at once). Stops at the first
    // refused; the number taken.
    virtual int takeLines(BillDocument &bill, const QList<NewBillLine> &lines) const;
    // Before every line is stored, however it was made or changed; false
    // keeps it in its edit state (the check said why).
    virtual bool beforeLinePost(BillDocument &bill) const;
};

// The stock count: each line keeps the book figures of its goods in the
// counted store when it was counted (page_quantity, page_amount) beside the
// counted ones (real_quantity, real_amount); its quantity and amount are the
// differences, counted − book, computed before every line is stored. A bar
// code finds goods marked deleted too (a count takes what is on the shelf),
// and counting a goods again replaces its counted figures and reads its book
// figures afresh.
class BillCountPolicy final : public BillEntryPolicy
{
public:
    bool findsDeletedGoods() const override { return true; }
    bool confirmTakesLastLookup() const override { return true; }
    std::optional<BillProblem> entryStoreProblem(const BillDocument &bill) const override;
    bool pickingNeedsStore() const override { return true; }
    bool enterGoods(BillDocument &bill, const BillGoods &goods, const EntryFigures &figures) const override;
    int enterPicked(BillDocument &bill, const QList<BillGoods> &goods, const EntryFigures &figures) const override;
    // A counted line sets the counted figures of its goods, never adds: the
    // goods' line is replaced (with fresh book figures) or a new one made.
    int takeLines(BillDocument &bill, const QList<NewBillLine> &lines) const override;
    bool beforeLinePost(BillDocument &bill) const override;
};
