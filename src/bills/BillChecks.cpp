/*
 * Checks a bill's header and lines before it is saved, without changing either. check() looks at
 * the stores the bill kind needs in a fixed order, then requires at least one line, then lets
 * lineProblem() test each line; it returns the first problem found. shortages() works apart from
 * check(): it compares the issuing store's stock with running totals per goods. That stock comes
 * from stockBeforeThisBill(), with the bill's last saved quantities added back. The object keeps
 * references to the connection and both datasets, so these must outlive it.
 */
#include "BillChecks.h"

#include "data/BillKinds.h"
#include "data/Dataset.h"
#include "data/DbConnection.h"
#include "data/udm.h"

#include <QSqlQuery>
#include <QStringList>

namespace {
const QString kGoodsId = QStringLiteral("goods_id");
const QString kGoodsName = QStringLiteral("goods_name");
} // namespace

BillChecks::BillChecks(int sign, DbConnection &db, const Dataset &header, const Dataset &lines)
    : m_sign(sign), m_db(db), m_header(header), m_lines(lines)
{}

int BillChecks::storeOf(const QString &field) const { return m_header.value(field).toInt(); }

std::optional<BillProblem> BillChecks::check() const
{
    // A store id of 0 counts as not filled in; an empty or non-numeric value also reads as 0
    // through toInt(). The problem then points at that header field.
    const auto missing = [this](const QString &field, const QString &message) -> std::optional<BillProblem> {
        if (storeOf(field) != 0)
            return std::nullopt;
        return BillProblem{.message = message, .field = field};
    };
    const QString in = QStringLiteral("in_store_id");
    const QString out = QStringLiteral("out_store_id");
    std::optional<BillProblem> problem;
    switch (billrules::requiredStores(m_sign)) {
    case billrules::RequiredStores::Receiving:
        problem = missing(in, QStringLiteral("请输入进货仓库!"));
        break;
    case billrules::RequiredStores::Issuing:
        problem = missing(out, QStringLiteral("请输入出货仓库!"));
        break;
    // On a transfer the incoming store is asked for before the outgoing one. Only when both are
    // set are their ids compared: in 3 and out 3 is refused, with the outgoing field named.
    case billrules::RequiredStores::Both:
        problem = missing(in, QStringLiteral("请输入调入仓库!"));
        if (!problem)
            problem = missing(out, QStringLiteral("请输入调出仓库!"));
        if (!problem && storeOf(in) == storeOf(out))
            problem = BillProblem{.message = QStringLiteral("调出仓库不能与调入仓库相同!"), .field = out};
        break;
    case billrules::RequiredStores::Counted:
        problem = missing(in, QStringLiteral("请输入盘点仓库!"));
        break;
    }
    if (!problem && m_lines.recordCount() == 0)
        problem = BillProblem{.message = QStringLiteral("请输入货品!")};
    // A header problem or a bill without lines is reported first; the lines are tested only when
    // neither occurs.
    return problem ? problem : lineProblem();
}

std::optional<BillProblem> BillChecks::lineProblem() const
{
    // Lines may come from elsewhere (an older client, another user): each must hold a quantity a line may hold.
    const QString quantityField = billrules::lineQuantityField(m_sign);
    const bool selling = billrules::sellsToCustomer(m_sign);
    // Only the first line at fault is returned. Its quantity is tested before its sale price, so a
    // line wrong in both reports the quantity. Rows are shown counted from 1: row 0 becomes
    // "第1行【goods】refusal".
    for (int row = 0; row < m_lines.recordCount(); ++row) {
        QString field = quantityField;
        QString refusal = quantityRefusal(m_lines.valueAt(row, field).toDouble());
        if (refusal.isEmpty() && selling) {
            field = QStringLiteral("sale_price");
            refusal = billrules::salePriceRefusal(m_lines.valueAt(row, field).toDouble());
        }
        if (refusal.isEmpty())
            continue;
        const QString goods = m_lines.valueAt(row, kGoodsName).toString();
        return BillProblem{.message = QStringLiteral("第%1行【%2】%3").arg(QString::number(row + 1), goods, refusal),
                           .field = field,
                           .line = row};
    }
    return std::nullopt;
}

QString BillChecks::quantityRefusal(double quantity) const { return billrules::quantityRefusal(m_sign, quantity); }

QHash<int, double> BillChecks::stockBeforeThisBill(int storeId, const QString &guid) const
{
    // Goods ids go into the SQL text as numbers, each only once. With no lines, the empty hash
    // returns before any database call.
    QStringList goods;
    for (int row = 0; row < m_lines.recordCount(); ++row)
        goods << QString::number(m_lines.valueAt(row, kGoodsId).toInt());
    goods.removeDuplicates();
    QHash<int, double> stock;
    if (goods.isEmpty())
        return stock;
    const QString store = QString::number(storeId);
    const QString goodsList = goods.join(QLatin1Char(','));
    // Runs through TfrmDM before the read, and that read takes the stock on hand from
    // temp_store_goods.
    TfrmDM::instance().execSQL(QStringLiteral("call sp_store_goods(%1,0,0)").arg(store));
    // The stock on hand already lacks what this bill took from the store when
    // it was last saved: that is added back, so that saving it again is not
    // refused for its own quantities.
    QSqlQuery q = m_db.read(
        QStringLiteral("select goods_id, sum(q) from ("
                       "select goods_id, quantity q from temp_store_goods where store_id=%1 and goods_id in (%2) "
                       "union all "
                       "select d.goods_id, d.quantity from tb_in_out_detail d join tb_in_out_main m on m.id=d.main_id "
                       "where m.guid=? and m.out_store_id=%1 and d.goods_id in (%2)"
                       ") x group by goods_id")
            .arg(store, goodsList),
        {guid});
    // A goods found by neither select gets no entry, so shortages() reads its stock as 0.
    while (q.next())
        stock.insert(q.value(0).toInt(), q.value(1).toDouble());
    return stock;
}

QList<BillShortage> BillChecks::shortages(const QString &guid) const
{
    QList<BillShortage> out;
    const int store = storeOf(QStringLiteral("out_store_id"));
    // The kind is taken from the header's own sign, not m_sign. No issuing store or no stock check
    // gives an empty list.
    if (!billrules::checksStock(m_header.value(QStringLiteral("sign")).toInt()) || store == 0)
        return out;
    const QHash<int, double> stock = stockBeforeThisBill(store, guid);
    // Lines of one goods draw on the same stock, one after the other.
    QHash<int, double> taken;
    for (int row = 0; row < m_lines.recordCount(); ++row) {
        const int goods = m_lines.valueAt(row, kGoodsId).toInt();
        taken[goods] += m_lines.valueAt(row, QStringLiteral("quantity")).toDouble();
        // Example: 10 on hand and two lines of 6 of one goods. Row 0 takes 6 and passes. Row 1
        // brings the total to 12 and is reported with onHand 10 and asked 12. Any later line of
        // that goods is reported too.
        if (TfrmDM::instance().formatFloat(stock.value(goods) - taken[goods], 1) >= 0)
            continue;
        out << BillShortage{.line = row,
                            .goodsId = goods,
                            .goodsName = m_lines.valueAt(row, kGoodsName).toString(),
                            .storeId = store,
                            .storeName = m_header.value(QStringLiteral("出仓")).toString(),
                            .onHand = stock.value(goods),
                            .asked = taken[goods]};
    }
    return out;
}
