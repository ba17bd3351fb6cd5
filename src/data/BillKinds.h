#pragma once

#include <QString>
#include <QVector>

// The fourteen kinds of stock bills: the one place that names them. The code
// `sign` is stored in every bill header and number reservation; the rest of
// the program (the bill editor and its kind screens, the main window, the
// numbering, the reports and the bill finder) reads what a kind is called and
// what it carries from here.
struct BillKind {
    int sign = 0;
    QString prefix;      // of the bill number
    QString screenClass; // the editor class, "TfrmBill_" and the kind's letters
    QString title;       // heading, window caption, navigation entry, module of rights and log
    QString group;       // navigation group
    // Labels of the header fields the kind shows; an empty label: the field is hidden.
    QString inStoreLabel;
    QString outStoreLabel;
    QString partnerLabel;
    QString departLabel;
    QString employeeLabel;
    // Business type written into every line of the kind (empty: none).
    QString inReason;
    QString outReason;

    // The main window's action, "act" and the kind's letters.
    QString actionName() const;
    // Name of the editor's saved layout, "frmBill_" and the kind's letters.
    QString formName() const;
    // What a list of bills of every kind (the bill finder) calls a bill of the
    // kind: its title, except the lent goods given back (5), listed by their
    // line reason "还货入库".
    QString listName() const;
};

// The kinds in code order.
const QVector<BillKind> &billKinds();
// The kind of a code, or nullptr for a code that names no kind.
const BillKind *findBillKind(int sign);
// Bill number prefix; empty for a code that names no kind.
QString billPrefix(int sign);

// Rules by code range. The editor and the lookups test ranges, not single
// codes: the ranges are the rules and the table above is what they give for
// the fourteen kinds.
namespace billrules {

// Which stores a bill must name before it is saved.
enum class RequiredStores {
    Receiving, // up to 9: in_store_id
    Issuing,   // 10 to 18: out_store_id
    Both,      // 19: both, and they differ
    Counted,   // 20 and above: in_store_id, the store counted
};
RequiredStores requiredStores(int sign);

// Whether saving checks every line against the stock of the issuing store (10 to 16, and 19).
bool checksStock(int sign);

// Whether a new line's default price is looked up in the issuing store (10 to
// 19) rather than the receiving one.
bool pricesFromIssuingStore(int sign);

// The figure of a line that entry and saving check: the quantity moved, which
// is above 0 (the other direction is a kind of its own, a return), except on
// a stock count (20 and above), whose lines hold the counted quantity (0 or
// more) beside differences that may be negative.
QString lineQuantityField(int sign);
// Why a line may not hold this quantity (of lineQuantityField), naming the
// figure ("数量必须大于 0"); empty when it may.
QString quantityRefusal(int sign, double quantity);

} // namespace billrules
