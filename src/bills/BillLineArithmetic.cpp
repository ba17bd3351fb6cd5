/*
 * Recomputes a line's price and amount after its quantity, price, amount, or one of the selling
 * pair changes. fieldChanged rounds the changed figure with formatFloat using a decimals flag (1
 * quantity, 2 price, 3 amount), then calculate derives the other member of the pair. m_calculating
 * makes fieldChanged calls that arrive while results are being written return at once.
 */
#include "BillLineArithmetic.h"

#include "data/BillKinds.h"
#include "data/Dataset.h"
#include "data/udm.h"

namespace {
const QString kQuantity = QStringLiteral("quantity");
const QString kPrice = QStringLiteral("price");
const QString kAmount = QStringLiteral("amount");
const QString kSalePrice = QStringLiteral("sale_price");
const QString kSaleAmount = QStringLiteral("sale_amount");
} // namespace

BillLineArithmetic::BillLineArithmetic(int sign, Dataset &lines) : m_sign(sign), m_lines(lines) {}

void BillLineArithmetic::fieldChanged(const QString &field)
{
    const bool selling = field == kSalePrice || field == kSaleAmount;
    // For example, sale_amount gives flag 3 with selling true; a field outside the six gives 0 and
    // nothing happens.
    const int flag = field == kQuantity                         ? 1
                     : field == kPrice || field == kSalePrice   ? 2
                     : field == kAmount || field == kSaleAmount ? 3
                                                                : 0;
    if (flag == 0 || m_calculating)
        return;
    m_calculating = true;
    // Each figure is held with the company's decimals for its kind; an empty selling price stays empty.
    if (const QVariant value = m_lines.value(field); !selling || !value.isNull())
        m_lines.setValue(field, TfrmDM::instance().formatFloat(value.toDouble(), flag));
    // A new quantity recomputes amounts from prices, the cost pair first and then the selling pair
    // on kinds that sell to a customer; a typed amount never drives this branch.
    if (field == kQuantity) {
        calculate(kPrice, kAmount, false);
        if (billrules::sellsToCustomer(m_sign))
            calculate(kSalePrice, kSaleAmount, false);
    } else {
        calculate(selling ? kSalePrice : kPrice, selling ? kSaleAmount : kAmount, flag == 3);
    }
    m_calculating = false;
}

void BillLineArithmetic::calculate(const QString &priceField, const QString &amountField, bool amountTyped)
{
    const double quantity = m_lines.value(kQuantity).toDouble();
    if (!amountTyped) {
        // No selling price yet: no selling amount either, until the clerk types one.
        const QVariant price = m_lines.value(priceField);
        // Quantity 3 at price 2.5 gives an amount of 7.5, rounded with the amount decimals. A null
        // selling price gives a null selling amount.
        m_lines.setValue(amountField, price.isNull() && priceField == kSalePrice
                                          ? QVariant()
                                          : QVariant(TfrmDM::instance().formatFloat(quantity * price.toDouble(), 3)));
    } else if (quantity != 0) {
        // The amount stays as typed; the price follows it.
        const QVariant held = m_lines.value(priceField);
        // An amount of 10 over quantity 3 gives 3.333…, rounded with the price decimals. With
        // quantity 0 the price is left as it was.
        const double price = TfrmDM::instance().formatFloat(m_lines.value(amountField).toDouble() / quantity, 2);
        // The price is written only when it differs or is empty, so an unchanged price does not
        // count as a change.
        if (held.isNull() || price != held.toDouble())
            m_lines.setValue(priceField, price);
    }
}
