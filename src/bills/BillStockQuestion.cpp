/*
 * Asks whether to go on despite stock shortages, either with one yes/no question per short line or
 * with one question covering them all, with quantities shown to the given decimals.
 */
#include "BillStockQuestion.h"

#include "data/uFunction.h"

namespace {
const QString kCaption = QStringLiteral("库存不足");
// Shortages named one by one in the question of lines brought in at once; more are counted.
constexpr int kShortagesNamed = 10;

QString figure(double quantity, int decimals) { return QString::number(quantity, 'f', decimals); }
} // namespace

bool acceptShortagesOneByOne(QWidget *owner, const QList<BillShortage> &shortages, int decimals)
{
    // Stops at the first No and leaves the later shortages unasked. An empty list asks nothing and
    // gives true.
    for (const BillShortage &s : shortages)
        if (!askYesNo(owner, kCaption,
                      QStringLiteral("【%1】库存不足，是否继续执行？\n仓库：%2\n可用库存：%3\n本单需要：%4")
                          .arg(s.goodsName, s.storeName, figure(s.onHand, decimals), figure(s.asked, decimals))))
            return false;
    return true;
}

bool acceptShortagesAtOnce(QWidget *owner, const QList<BillShortage> &shortages, int decimals)
{
    if (shortages.isEmpty())
        return true;
    // Only the first shortage's store is named, once, above the listed goods.
    QString text = QStringLiteral("以下货品库存不足，是否继续导入？\n仓库：%1").arg(shortages.first().storeName);
    for (int i = 0; i < shortages.size() && i < kShortagesNamed; ++i)
        text += QStringLiteral("\n【%1】可用库存：%2，本单需要：%3")
                    .arg(shortages[i].goodsName, figure(shortages[i].onHand, decimals),
                         figure(shortages[i].asked, decimals));
    // With 13 shortages, ten are named and the closing line counts all 13, not the three left
    // over.
    if (shortages.size() > kShortagesNamed)
        text += QStringLiteral("\n……共 %1 行库存不足").arg(shortages.size());
    return askYesNo(owner, kCaption, text);
}
