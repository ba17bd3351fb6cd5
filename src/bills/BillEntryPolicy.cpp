#include "BillEntryPolicy.h"

#include "BillDocument.h"
#include "data/BillKinds.h"
#include "data/uFunction.h"
#include "data/udm.h"

namespace {
const QString kQuantity = QStringLiteral("quantity");
const QString kAmount = QStringLiteral("amount");
const QString kPageQuantity = QStringLiteral("page_quantity");
const QString kPageAmount = QStringLiteral("page_amount");
const QString kRealQuantity = QStringLiteral("real_quantity");
const QString kRealAmount = QStringLiteral("real_amount");
const QString kInStore = QStringLiteral("in_store_id");
} // namespace

std::unique_ptr<BillEntryPolicy> BillEntryPolicy::forKind(int sign)
{
    if (billrules::requiredStores(sign) == billrules::RequiredStores::Counted)
        return std::make_unique<BillCountPolicy>();
    return std::make_unique<BillEntryPolicy>();
}

// --- the ordinary kinds ------------------------------------------------------------------

std::optional<BillProblem> BillEntryPolicy::entryStoreProblem(const BillDocument &bill) const
{
    if (bill.storeOf(kInStore) != 0 || bill.storeOf(QStringLiteral("out_store_id")) != 0)
        return std::nullopt;
    return BillProblem{.message = QStringLiteral("请输入仓库"), .caption = QStringLiteral("提示")};
}

bool BillEntryPolicy::enterGoods(BillDocument &bill, const BillGoods &goods, const EntryFigures &figures) const
{
    if (!bill.mayChange())
        return false;
    const int row = bill.lineOfGoods(goods.id);
    if (row < 0)
        return bill.appendLine(goods, figures.quantity);
    Dataset &lines = bill.lines();
    if (!lines.setRecNo(row))
        return false;
    lines.setValue(kQuantity, lines.value(kQuantity).toDouble() + figures.quantity);
    return bill.postLine();
}

int BillEntryPolicy::enterPicked(BillDocument &bill, const QList<BillGoods> &goods, const EntryFigures &figures) const
{
    QList<NewBillLine> lines;
    for (const BillGoods &one : goods)
        lines << NewBillLine{.goods = one, .quantity = figures.quantity};
    return bill.appendLines(lines);
}

int BillEntryPolicy::takeLines(BillDocument &bill, const QList<NewBillLine> &lines) const
{
    // A sales bill's given price is its selling price, and a line without one
    // takes the proposed selling price (the customer's last, the goods' 出库价),
    // never the cost the other kinds propose.
    if (billrules::sellsToCustomer(bill.sign()))
        return bill.appendLines(lines);
    QList<int> unpriced;
    for (const NewBillLine &line : lines)
        if (!line.price)
            unpriced << line.goods.id;
    const QHash<int, double> prices = unpriced.isEmpty() ? QHash<int, double>() : bill.defaultPrices(unpriced);
    int added = 0;
    for (const NewBillLine &line : lines) {
        if (!bill.appendLine(line.goods, line.quantity, line.price ? *line.price : prices.value(line.goods.id)))
            break;
        ++added;
    }
    return added;
}

bool BillEntryPolicy::beforeLinePost(BillDocument &bill) const
{
    // The quantity moved (the counted one on a count) is one a line may hold.
    QString field = billrules::lineQuantityField(bill.sign());
    QString refusal = bill.quantityRefusal(bill.lines().value(field).toDouble());
    // So is the selling price of a sales bill, when there is one.
    if (refusal.isEmpty() && billrules::sellsToCustomer(bill.sign())) {
        field = QStringLiteral("sale_price");
        refusal = billrules::salePriceRefusal(bill.lines().value(field).toDouble());
    }
    if (refusal.isEmpty())
        return true;
    showWarning(nullptr, QStringLiteral("数据验证"), refusal);
    bill.lines().markRefused(field);
    return false;
}

// --- the stock count ------------------------------------------------------------------------

std::optional<BillProblem> BillCountPolicy::entryStoreProblem(const BillDocument &bill) const
{
    if (bill.storeOf(kInStore) != 0)
        return std::nullopt;
    return BillProblem{
        .message = QStringLiteral("请录入要盘点的仓库!"), .field = kInStore, .caption = QStringLiteral("添加货品")};
}

bool BillCountPolicy::enterGoods(BillDocument &bill, const BillGoods &goods, const EntryFigures &figures) const
{
    if (!bill.mayChange())
        return false;
    double bookQuantity = 0;
    double bookAmount = 0;
    TfrmDM::instance().getGoodsStore(bill.storeOf(kInStore), goods.id, bookQuantity, bookAmount);
    Dataset &lines = bill.lines();
    // Counted again: the new count replaces the earlier one, against fresh book figures.
    const int row = bill.lineOfGoods(goods.id);
    if (row < 0)
        bill.startLine(goods, 0, TfrmDM::instance().averagePrice(bookQuantity, bookAmount));
    else if (!lines.setRecNo(row))
        return false;
    lines.setValue(kPageQuantity, bookQuantity);
    lines.setValue(kPageAmount, bookAmount);
    lines.setValue(kRealQuantity, figures.quantity);
    lines.setValue(kRealAmount, figures.amount);
    return bill.postLine();
}

int BillCountPolicy::enterPicked(BillDocument &bill, const QList<BillGoods> &goods, const EntryFigures &) const
{
    // Lines from the picker get their book figures, all read at once, and no
    // counted figures: those are typed into the lines.
    const QHash<int, TfrmDM::GoodsStock> book = TfrmDM::instance().getGoodsStores(bill.storeOf(kInStore));
    Dataset &lines = bill.lines();
    int added = 0;
    for (const BillGoods &one : goods) {
        const TfrmDM::GoodsStock stock = book.value(one.id);
        bill.startLine(one, 0, TfrmDM::instance().averagePrice(stock.quantity, stock.amount));
        lines.setValue(kPageQuantity, stock.quantity);
        lines.setValue(kPageAmount, stock.amount);
        if (!bill.postLine())
            break;
        ++added;
    }
    return added;
}

int BillCountPolicy::takeLines(BillDocument &bill, const QList<NewBillLine> &lines) const
{
    const QHash<int, TfrmDM::GoodsStock> book = TfrmDM::instance().getGoodsStores(bill.storeOf(kInStore));
    Dataset &dataset = bill.lines();
    QHash<int, int> lineOf;
    for (int row = 0; row < dataset.recordCount(); ++row)
        lineOf.insert(dataset.valueAt(row, QStringLiteral("goods_id")).toInt(), row);
    int taken = 0;
    for (const NewBillLine &line : lines) {
        const TfrmDM::GoodsStock stock = book.value(line.goods.id);
        const double price = TfrmDM::instance().averagePrice(stock.quantity, stock.amount);
        if (const int row = lineOf.value(line.goods.id, -1); row < 0) {
            bill.startLine(line.goods, 0, price);
            lineOf.insert(line.goods.id, dataset.recordCount() - 1);
        } else if (!dataset.setRecNo(row)) {
            break;
        }
        dataset.setValue(kPageQuantity, stock.quantity);
        dataset.setValue(kPageAmount, stock.amount);
        dataset.setValue(kRealQuantity, line.quantity);
        dataset.setValue(kRealAmount,
                         line.amount ? *line.amount : TfrmDM::instance().formatFloat(line.quantity * price, 3));
        if (!bill.postLine())
            break;
        ++taken;
    }
    return taken;
}

bool BillCountPolicy::beforeLinePost(BillDocument &bill) const
{
    // Whatever made or changed the line: the differences follow the figures it
    // holds (empty counts as 0). The quantity goes first, so that the line
    // arithmetic leaves the amount as computed and the price as their quotient.
    Dataset &lines = bill.lines();
    const auto held = [&lines](const QString &field) { return lines.value(field).toDouble(); };
    lines.setValue(kQuantity, TfrmDM::instance().formatFloat(held(kRealQuantity) - held(kPageQuantity), 1));
    lines.setValue(kAmount, TfrmDM::instance().formatFloat(held(kRealAmount) - held(kPageAmount), 3));
    return BillEntryPolicy::beforeLinePost(bill);
}
