/*
 * Builds the table of stock bill kinds on the first call to billKinds and answers lookups by code
 * from it, while the billrules functions decide by code range. ordinary fills the twelve one-store
 * kinds from their direction. The transfer (19) and the stock count (20) are spelled out field by
 * field. Action and layout names come from the editor class, not the prefix.
 */
#include "BillKinds.h"

namespace {

// Partner labels shared by several kinds.
const char *const kSupplier = "供应商：";
const char *const kCustomer = "客户：";
const char *const kBorrower = "借货单位：";
const char *const kNone = "";

// A kind that moves goods into (codes below 10) or out of one store, with a
// partner, department and employee of its own naming. (Plain literals here:
// the table may be built while other files' constants are still being set up.)
BillKind ordinary(int sign, const char *prefix, const char *letters, const char *title, const char *partner,
                  const char *depart, const char *employee, const char *reason)
{
    // The direction picks the group, the store label and the reason. Code 11 gets outStoreLabel
    // and outReason and leaves inStoreLabel and inReason empty.
    const bool in = sign < 10;
    BillKind kind;
    kind.sign = sign;
    kind.prefix = QString::fromLatin1(prefix);
    kind.screenClass = QStringLiteral("TfrmBill_") + QLatin1String(letters);
    kind.title = QString::fromUtf8(title);
    kind.group = in ? QStringLiteral("入库登记") : QStringLiteral("出库登记");
    (in ? kind.inStoreLabel : kind.outStoreLabel) = in ? QStringLiteral("进货仓：") : QStringLiteral("出货仓：");
    kind.partnerLabel = QString::fromUtf8(partner);
    kind.departLabel = QString::fromUtf8(depart);
    kind.employeeLabel = QString::fromUtf8(employee);
    (in ? kind.inReason : kind.outReason) = QString::fromUtf8(reason);
    return kind;
}

QVector<BillKind> buildKinds()
{
    const QString stockGroup = QStringLiteral("仓库管理");
    // The braced kinds list the fields in declaration order. The transfer (19) fills both store
    // labels and both reasons but no partner, department or employee. The count (20) fills only
    // the counted store and its reason.
    return {
        ordinary(0, "CGYK", "CGYK", "采购入库", kSupplier, "采购部门：", "采购人：", "采购入库"),
        ordinary(1, "XSTK", "XSYK", "销售退货", kCustomer, "销售部门：", "业务员：", "销售退货"),
        ordinary(2, "SCYK", "SCYK", "生产入库", kNone, "生产部门：", "生产员工：", "生产入库"),
        ordinary(3, "TLYK", "LLYK", "退料入库", kNone, "退料部门：", "退料人：", "退料入库"),
        ordinary(4, "JHYK", "JHYK", "借货入库", kBorrower, "借货部门：", "借货人：", "借货入库"),
        ordinary(5, "HHYK", "HHYK", "借出还入", kBorrower, "借货部门：", "借货人：", "还货入库"),
        ordinary(10, "CGTK", "CGTK", "采购退货", kSupplier, "采购部门：", "采购人：", "采购退货"),
        ordinary(11, "XSCK", "XSCK", "销售出库", kCustomer, "销售部门：", "业务员：", "销售出库"),
        ordinary(12, "SCCK", "SCCK", "生产出库", kNone, "生产部门：", "生产员工：", "生产退库"),
        ordinary(13, "LLCK", "LLCK", "领料出库", kNone, "领料部门：", "领料人：", "领料出库"),
        ordinary(14, "JHTK", "HHCK", "借入还出", kBorrower, "借货部门：", "借货人：", "借入还出"),
        ordinary(15, "JHCK", "JHCK", "借货出库", kBorrower, "借货部门：", "借货人：", "借货出库"),
        {19,
         QStringLiteral("CKDB"),
         QStringLiteral("TfrmBill_CKDB"),
         QStringLiteral("仓库调拨"),
         stockGroup,
         QStringLiteral("调入仓："),
         QStringLiteral("调出仓："),
         {},
         {},
         {},
         QStringLiteral("调拨入库"),
         QStringLiteral("调拨出库")},
        {20,
         QStringLiteral("KCPD"),
         QStringLiteral("TfrmBill_KCPD"),
         QStringLiteral("库存盘点"),
         stockGroup,
         QStringLiteral("盘点仓："),
         {},
         {},
         {},
         {},
         QStringLiteral("库存盘点"),
         {}},
    };
}

// For code 1 the prefix is XSTK but the letters are XSYK, so its action is actXSYK and its layout
// frmBill_XSYK.
QString letters(const BillKind &kind) { return kind.screenClass.mid(QStringLiteral("TfrmBill_").size()); }

} // namespace

QString BillKind::actionName() const { return QStringLiteral("act") + letters(*this); }

QString BillKind::listName() const { return sign == 5 ? inReason : title; }

QString BillKind::formName() const { return QStringLiteral("frmBill_") + letters(*this); }

const QVector<BillKind> &billKinds()
{
    // Built on the first call and never changed afterwards, so pointers findBillKind returns into
    // it stay valid.
    static const QVector<BillKind> kinds = buildKinds();
    return kinds;
}

const BillKind *findBillKind(int sign)
{
    for (const BillKind &kind : billKinds())
        if (kind.sign == sign)
            return &kind;
    return nullptr;
}

QString billPrefix(int sign)
{
    const BillKind *kind = findBillKind(sign);
    return kind ? kind->prefix : QString();
}

namespace billrules {

RequiredStores requiredStores(int sign)
{
    // Codes that name no kind still get an answer: 17 is Issuing, and 25, like any code above 20,
    // is Counted.
    if (sign <= 9)
        return RequiredStores::Receiving;
    if (sign <= 18)
        return RequiredStores::Issuing;
    if (sign == 19)
        return RequiredStores::Both;
    return RequiredStores::Counted;
}

// Codes 17 and 18 issue goods without the stock check, while the transfer, though it names both
// stores, is checked.
bool checksStock(int sign) { return (sign >= 10 && sign <= 16) || sign == 19; }

bool pricesFromIssuingStore(int sign) { return sign >= 10 && sign <= 19; }

namespace {
bool countsStock(int sign) { return sign >= 20; }
} // namespace

QString lineQuantityField(int sign)
{
    return countsStock(sign) ? QStringLiteral("real_quantity") : QStringLiteral("quantity");
}

QString quantityRefusal(int sign, double quantity)
{
    // On a count 0 passes and -1 is refused; on any other kind 0 is refused and 0.5 passes.
    if (countsStock(sign))
        return quantity < 0 ? QStringLiteral("实际数量不能小于 0") : QString();
    return quantity > 0 ? QString() : QStringLiteral("数量必须大于 0");
}

} // namespace billrules
