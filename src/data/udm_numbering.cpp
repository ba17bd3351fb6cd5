// Bill numbers, class codes, default line prices and the stock of one goods.
#include "udm.h"

#include "BillKinds.h"
#include "DbError.h"
#include "LikePrefix.h"

#include <QSet>
#include <QSqlQuery>

namespace {

// Bill numbers end in four digits, so one kind can have at most 9999 bills a day, and getBillNo
// throws when they run out.
constexpr int kMaxSerial = 9999;
// Each class level adds three digits to its parent's code, which gives sequences 001 to 999 below
// one parent.
constexpr int kSequenceDigits = 3;
constexpr int kMaxSequence = 999;
constexpr int kClassCodeLength = 10; // width of class_no
// This is the native error code that getBillNo treats as a clash on the unique bill number; it
// rethrows every other database error.
const QString kDuplicateKey = QStringLiteral("1062");

} // namespace

// Works out the next free number and reserves it by inserting it into tb_bill_no. The latest row
// of this kind and day gives the last serial: a last number ending in 0007 makes the first try end
// in 0008. If that insert hits the duplicate key, the loop tries 0009, and so on.
QString TfrmDM::getBillNo(int sign, const QDateTime &adate)
{
    const QDate day = adate.date();
    // getBillNo, getMaxCode and getPrice all use FDQuery1 and close it before setting new SQL, so
    // whatever it held before a call is replaced.
    FDQuery1.close();
    FDQuery1.setSql(QStringLiteral("select * from tb_bill_no where sign=%1 and bill_date='%2' order by id desc limit 1")
                        .arg(sign)
                        .arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
    FDQuery1.open();
    int serial = 0;
    if (!FDQuery1.isEmpty()) {
        const QString lastNo = FDQuery1.value(QStringLiteral("bill_no")).toString();
        bool ok = false;
        // The last four characters of the previous number must be digits; otherwise no next number
        // can be derived, and the method throws.
        serial = lastNo.right(4).toInt(&ok);
        if (!ok)
            throw DbError(QStringLiteral("单据号“%1”的最后四位不是数字，无法生成下一个单据号!").arg(lastNo),
                          QStringLiteral("getBillNo"));
    }

    // The unique key on bill_no settles a race with another client: whoever
    // loses takes the next serial.
    const QString stem = billPrefix(sign) + day.toString(QStringLiteral("yyyyMMdd"));
    // The pre-increment makes the first try one past the last serial, or 0001 when the day has no
    // number yet.
    while (++serial <= kMaxSerial) {
        const QString billNo = stem + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
        try {
            FDConnection1.exec(QStringLiteral("insert into tb_bill_no (sign, bill_date, bill_no) values (?, ?, ?)"),
                               DbConnection::Kind::Write, {sign, day, billNo});
            return billNo;
        } catch (const DbError &e) {
            if (e.nativeCode() != kDuplicateKey)
                throw;
        }
    }
    throw DbError(QStringLiteral("%1 当天的单据号已用完（每天最多 %2 张），不能再新增单据!").arg(stem).arg(kMaxSerial),
                  QStringLiteral("getBillNo"));
}

// For example, a seven-character parent such as 0010020 gives ten-character children and is
// allowed, while an eight-character parent would give eleven and is refused; the empty top-level
// code gives three-character codes.
QString TfrmDM::childClassRefusal(const QString &parentCode)
{
    if (parentCode.size() + kSequenceDigits <= kClassCodeLength)
        return {};
    return QStringLiteral("分类编码最长 %1 位，分类“%2”下不能再增加下级分类!").arg(kClassCodeLength).arg(parentCode);
}

QString TfrmDM::getMaxCode(int parentId, const QString &parentCode, const QString &tableName)
{
    static const QStringList classTables{QStringLiteral("tb_goods_class"), QStringLiteral("tb_customer_class")};
    // The table name is pasted into the SQL text, so only the two class tables are accepted.
    if (!classTables.contains(tableName))
        throw DbError(QStringLiteral("“%1”不是分类表!").arg(tableName), QStringLiteral("getMaxCode"));
    const qsizetype codeLength = parentCode.size() + kSequenceDigits;
    if (const QString refusal = childClassRefusal(parentCode); !refusal.isEmpty())
        throw DbError(refusal, QStringLiteral("getMaxCode"));

    FDQuery1.close();
    FDQuery1.setSql(QStringLiteral("select count(id) from %1 where parent_id = %2").arg(tableName).arg(parentId));
    FDQuery1.open();
    // The child count plus one is the first sequence tried: four children make 005 the first
    // candidate.
    const int first = FDQuery1.valueAt(0, FDQuery1.fields().first().name).toInt() + 1;

    // After a child was deleted the count falls behind the codes in use: take
    // the next sequence that no class carries yet.
    QSet<QString> used;
    // Only codes of exactly the new child's length that start with the parent code are read, so
    // grandchildren, whose codes are longer, are not counted as used.
    QSqlQuery q = FDConnection1.read(
        QStringLiteral("select class_no from %1 where class_no like ? and char_length(class_no) = ?").arg(tableName),
        {likePrefixPattern(parentCode), int(codeLength)});
    while (q.next())
        used.insert(q.value(0).toString());
    for (int step = 0; step < kMaxSequence; ++step) {
        // This tries each of 1 to 999 once, starting at first and wrapping around: with first 7,
        // step 993 gives (6+993)%999+1 = 1.
        const int sequence = (first - 1 + step) % kMaxSequence + 1;
        const QString code = parentCode + QStringLiteral("%1").arg(sequence, kSequenceDigits, 10, QLatin1Char('0'));
        if (!used.contains(code))
            return code;
    }
    throw DbError(QStringLiteral("分类“%1”下已有 %2 个下级分类，不能再增加!").arg(parentCode).arg(kMaxSequence),
                  QStringLiteral("getMaxCode"));
}

double TfrmDM::getPrice(int sign, int storeId, int goodsId)
{
    // Bill kinds with sign 10 or more are priced at the average stock cost in the store. Lower
    // kinds take a price from bill history.
    if (sign >= 10) {
        double quantity = 0;
        double amount = 0;
        getGoodsStore(storeId, goodsId, quantity, amount);
        return averagePrice(quantity, amount);
    }
    FDQuery1.close();
    FDQuery1.setSql(QStringLiteral("SELECT price from v_in_out_detail where goods_id=%1").arg(goodsId));
    FDQuery1.open();
    // This takes the first row the view returns for the goods. Without any line, the goods'
    // in_price is used, and a goods row that is missing too gives 0.
    if (!FDQuery1.isEmpty())
        return FDQuery1.valueAt(0, QStringLiteral("price")).toDouble();
    FDQuery1.close();
    FDQuery1.setSql(QStringLiteral("SELECT in_price from tb_goods where id=%1").arg(goodsId));
    FDQuery1.open();
    return FDQuery1.isEmpty() ? 0.0 : FDQuery1.valueAt(0, QStringLiteral("in_price")).toDouble();
}

QHash<int, double> TfrmDM::getPrices(int sign, int storeId, const QList<int> &goodsIds)
{
    QHash<int, double> prices;
    if (sign >= 10) {
        const QHash<int, GoodsStock> stock = getGoodsStores(storeId);
        // A goods with no stock entry gets a zeroed GoodsStock, so averagePrice gives it 0.
        for (int id : goodsIds)
            prices.insert(id, averagePrice(stock.value(id).quantity, stock.value(id).amount));
        return prices;
    }
    // As getPrice: the goods' first line on any bill (one line per goods, not
    // its whole history), else its 入库价; ids are numbers, a thousand to a statement.
    constexpr int kChunk = 1000;
    // Ids go into the SQL a thousand at a time: 2500 ids make three chunks of 1000, 1000 and 500.
    for (qsizetype from = 0; from < goodsIds.size(); from += kChunk) {
        QStringList ids;
        for (int id : goodsIds.mid(from, kChunk))
            ids << QString::number(id);
        const QString list = ids.join(QLatin1Char(','));
        QSqlQuery lines = FDConnection1.read(
            QStringLiteral("select goods_id, price from v_in_out_detail where id in "
                           "(select min(id) from v_in_out_detail where goods_id in (%1) group by goods_id)")
                .arg(list));
        // The contains check keeps the first price found. tb_goods then fills only ids that have
        // no bill line. An id found in neither has no entry, where getPrice would return 0.
        while (lines.next())
            if (!prices.contains(lines.value(0).toInt()))
                prices.insert(lines.value(0).toInt(), lines.value(1).toDouble());
        QSqlQuery goods =
            FDConnection1.read(QStringLiteral("select id, in_price from tb_goods where id in (%1)").arg(list));
        while (goods.next())
            if (!prices.contains(goods.value(0).toInt()))
                prices.insert(goods.value(0).toInt(), goods.value(1).toDouble());
    }
    return prices;
}

void TfrmDM::getGoodsStore(int storeId, int goodsId, double &quantity, double &amount)
{
    // The driver has no output parameters: the routine writes them into
    // session variables, read right after on the same connection.
    FDConnection1.exec(QStringLiteral("call sp_get_goods_store(?, ?, @ck_total_quantity, @ck_total_amount)"),
                       DbConnection::Kind::Write, {storeId, goodsId});
    // The session variables exist only on this connection, so they are read right after the call,
    // through the same FDConnection1.
    QSqlQuery q = FDConnection1.read(QStringLiteral("select @ck_total_quantity, @ck_total_amount"));
    if (!q.next())
        throw DbError(QStringLiteral("库存查询没有返回结果!"), QStringLiteral("sp_get_goods_store"));
    quantity = q.value(0).toDouble();
    amount = q.value(1).toDouble();
}

QHash<int, TfrmDM::GoodsStock> TfrmDM::getGoodsStores(int storeId)
{
    // The stock routine fills the connection's own result table for the whole
    // store; the same figures sp_get_goods_store gives one goods at a time.
    FDConnection1.exec(QStringLiteral("call sp_store_goods(?,0,0)"), DbConnection::Kind::Write, {storeId});
    // The result table can hold other stores' rows too, so the read keeps only this store's.
    QSqlQuery q = FDConnection1.read(
        QStringLiteral("select goods_id, quantity, amount from temp_store_goods where store_id=?"), {storeId});
    QHash<int, GoodsStock> stock;
    while (q.next())
        stock.insert(q.value(0).toInt(), {q.value(1).toDouble(), q.value(2).toDouble()});
    return stock;
}

double TfrmDM::averagePrice(double quantity, double amount) const
{
    // Zero quantity gives 0 instead of dividing by zero; quantity 3 with value 10 gives 3.333…,
    // passed through formatFloat with flag 2.
    return quantity != 0 ? formatFloat(amount / quantity, 2) : 0.0;
}
