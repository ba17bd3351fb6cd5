#include "uBill_KCPD.h"

#include "data/uFunction.h"
#include "data/udm.h"
#include "frames/ButtonEdit.h"
#include "frames/EntryNumberBox.h"
#include "frames/FieldLimits.h"
#include "frames/GridView.h"
#include "frames/SlotGuard.h"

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
    // A count takes what is on the shelf, even a goods since marked deleted,
    // and "确定" counts the goods of the last lookup however it was found.
    barcodeFindsDeletedGoods = true;
    confirmNeedsGoodsNumber = false;

    QList<GridColumn> columns = goodsColumns();
    columns << figure(kPageQuantity, QStringLiteral("帐面数量"), 1, Shown::ReadOnly)
            << figure(kPageAmount, QStringLiteral("帐面金额"), 3, Shown::ReadOnly)
            << figure(kRealQuantity, QStringLiteral("实际数量"), 1, Shown::Editable)
            << figure(kRealAmount, QStringLiteral("实际金额"), 3, Shown::Editable)
            << figure(kQuantity, QStringLiteral("盈亏数量"), 1, Shown::Hidden)
            << figure(kAmount, QStringLiteral("盈亏金额"), 3, Shown::Hidden)
            << figure(kPrice, QStringLiteral("单价"), 2, Shown::Hidden) << memoColumn() << deleteColumn();
    cxGrid1->setColumns(columns);

    lblQuantity->setText(QStringLiteral("实际数量"));
    edRealAmount = new EntryNumberBox(1, pnlEntry);
    edRealAmount->setMinimumWidth(edQuantity->minimumWidth());
    edRealAmount->setDecimals(dm().fdCompany.isActive() && dm().fdCompany.hasField(QStringLiteral("amount_size"))
                                  ? dm().fdCompany.value(QStringLiteral("amount_size")).toInt()
                                  : 2);
    limitToColumn(edRealAmount, &fdDetail, kRealAmount);
    edRealAmount->installEventFilter(this);
    addEntryBox(QStringLiteral("实际金额"), edRealAmount);
    init();
}

bool TfrmBill_KCPD::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edRealAmount && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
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

int TfrmBill_KCPD::countStore() const { return FDQuery1.value(QStringLiteral("in_store_id")).toInt(); }

bool TfrmBill_KCPD::fdDetailBeforePost()
{
    // Whatever made or changed the line: the differences follow the figures it
    // holds (empty counts as 0). The quantity goes first, so that the line
    // arithmetic leaves the amount as computed and the price as their quotient.
    const auto held = [this](const QString &field) { return fdDetail.value(field).toDouble(); };
    fdDetail.setValue(kQuantity, dm().formatFloat(held(kRealQuantity) - held(kPageQuantity), 1));
    fdDetail.setValue(kAmount, dm().formatFloat(held(kRealAmount) - held(kPageAmount), 3));
    return TfrmBaseBill::fdDetailBeforePost();
}

bool TfrmBill_KCPD::entryStoreChosen()
{
    if (hasStore(QStringLiteral("in_store_id")))
        return true;
    showWarning(this, QStringLiteral("添加货品"), QStringLiteral("请录入要盘点的仓库!"));
    cxDBButtonEdit3->setFocus();
    return false;
}

void TfrmBill_KCPD::appendCounted(const PickedRow &goods, double bookQuantity, double bookAmount)
{
    appendLine(goods, 0, dm().averagePrice(bookQuantity, bookAmount));
    fdDetail.setValue(kPageQuantity, bookQuantity);
    fdDetail.setValue(kPageAmount, bookAmount);
}

void TfrmBill_KCPD::addGoods(const PickedRow &goods)
{
    if (!mayChangeLines())
        return;
    double bookQuantity = 0;
    double bookAmount = 0;
    dm().getGoodsStore(countStore(), goods.id, bookQuantity, bookAmount);
    // Counted again: the new count replaces the earlier one, against fresh book figures.
    const int row = lineOfGoods(goods.id);
    if (row < 0) {
        appendCounted(goods, bookQuantity, bookAmount);
    } else {
        if (!fdDetail.setRecNo(row))
            return;
        fdDetail.setValue(kPageQuantity, bookQuantity);
        fdDetail.setValue(kPageAmount, bookAmount);
    }
    fdDetail.setValue(kRealQuantity, edQuantity->figure());
    fdDetail.setValue(kRealAmount, edRealAmount->figure());
    postLine();
}

void TfrmBill_KCPD::edGoodsNoPick()
{
    // The book figures of picked goods are those of the count store.
    if (FDQuery1.recNo() >= 0 && entryStoreChosen())
        TfrmBaseBill::edGoodsNoPick();
}

void TfrmBill_KCPD::appendPicked(const QList<PickedRow> &goods)
{
    // Lines from the picker get their book figures too, all read at once;
    // their counted figures are typed into the grid.
    const QHash<int, TfrmDM::GoodsStock> book = dm().getGoodsStores(countStore());
    for (const PickedRow &one : goods) {
        const TfrmDM::GoodsStock stock = book.value(one.id);
        appendCounted(one, stock.quantity, stock.amount);
        if (!postLine())
            return;
    }
}
