/*
 * Builds the stock count screen on the bill editor. It replaces the grid's columns with book,
 * counted, difference and price figures, and adds a counted-value box after the quantity box. That
 * box catches Enter so that it can run "确定". entryFigures then reads both boxes. init() runs last,
 * once the columns and the box exist.
 */
#include "uBill_KCPD.h"

#include "data/SlotGuard.h"
#include "data/udm.h"
#include "frames/EntryNumberBox.h"
#include "frames/FieldLimits.h"
#include "frames/GridView.h"

#include <QKeyEvent>
#include <QLabel>

namespace {
const QString kPageQuantity = QStringLiteral("page_quantity");
const QString kPageAmount = QStringLiteral("page_amount");
const QString kRealQuantity = QStringLiteral("real_quantity");
const QString kRealAmount = QStringLiteral("real_amount");
const QString kQuantity = QStringLiteral("quantity");
const QString kAmount = QStringLiteral("amount");
const QString kPrice = QStringLiteral("price");

// A figure of the count; the differences and the price are read-only and hidden.
enum class Shown { Editable, ReadOnly, Hidden };
// Every figure column sums in the footer and is 100 wide. Anything not Editable is read-only, and
// only Hidden hides it.
GridColumn figure(const QString &field, const QString &caption, int decimalsKind, Shown shown)
{
    return {.field = field,
            .caption = caption,
            .kind = EditorKind::Number,
            .decimalsKind = decimalsKind,
            .summary = Summary::Sum,
            .width = 100,
            .readOnly = shown != Shown::Editable,
            .hidden = shown == Shown::Hidden};
}
} // namespace

TfrmBill_KCPD::TfrmBill_KCPD(QWidget *parent) : TfrmBaseBill(kSign, EntryModeMemory::Kept, parent)
{
    QList<GridColumn> columns = billGoodsColumns();
    // The hidden difference and price columns stay in the grid, so their fields are still columns
    // of the lines.
    columns << figure(kPageQuantity, QStringLiteral("帐面数量"), 1, Shown::ReadOnly)
            << figure(kPageAmount, QStringLiteral("帐面金额"), 3, Shown::ReadOnly)
            << figure(kRealQuantity, QStringLiteral("实际数量"), 1, Shown::Editable)
            << figure(kRealAmount, QStringLiteral("实际金额"), 3, Shown::Editable)
            << figure(kQuantity, QStringLiteral("盈亏数量"), 1, Shown::Hidden)
            << figure(kAmount, QStringLiteral("盈亏金额"), 3, Shown::Hidden)
            << figure(kPrice, QStringLiteral("单价"), 2, Shown::Hidden) << billMemoColumn()
            << billDeleteColumn([this](int row) { deleteLine(row); });
    cxGrid1->setColumns(columns);

    pnlEntry->lblQuantity->setText(QStringLiteral("实际数量"));
    edRealAmount = new EntryNumberBox(1, pnlEntry);
    edRealAmount->setMinimumWidth(pnlEntry->edQuantity->minimumWidth());
    // The amount decimals come from the company's amount_size only when that data set is open and
    // has the field. Otherwise the box uses 2.
    edRealAmount->setDecimals(dm().fdCompany.isActive() && dm().fdCompany.hasField(QStringLiteral("amount_size"))
                                  ? dm().fdCompany.value(QStringLiteral("amount_size")).toInt()
                                  : 2);
    limitToColumn(edRealAmount, &lines(), kRealAmount);
    // Installing the filter is what lets eventFilter see Enter in this box.
    edRealAmount->installEventFilter(this);
    pnlEntry->addEntryBox(QStringLiteral("实际金额"), edRealAmount);
    init();
}

bool TfrmBill_KCPD::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edRealAmount && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key is consumed after btnOKClick, so the box itself never handles this Enter.
            runGuarded(this, [this] { btnOKClick(); });
            return true;
        }
    }
    return TfrmBaseBill::eventFilter(watched, event);
}

void TfrmBill_KCPD::edQuantityEnter()
{
    edRealAmount->setFocus(Qt::TabFocusReason);
    edRealAmount->selectAll();
}

EntryFigures TfrmBill_KCPD::entryFigures()
{
    // For example, typing 5 in "实际数量" and 12.50 in "实际金额" gives a quantity of 5 and an amount of
    // 12.5.
    return {.quantity = pnlEntry->edQuantity->figure(), .amount = edRealAmount->figure()};
}
