// The bill editor's goods entry: the grid of lines, the keys and buttons of
// the entry bar (barcode, goods number, the goods picker, quantity and
// "确定"), the pickers of the header, and deleting a line. What a goods found
// or picked becomes is the document's (its kind's entry policy).
#include "uBaseBill.h"

#include "BillPickers.h"
#include "data/BillKinds.h"
#include "data/SlotGuard.h"
#include "data/uFunction.h"
#include "frames/ButtonEdit.h"
#include "frames/EntryNumberBox.h"
#include "frames/GridView.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

namespace {

// Carries over only the id and the picked fields, so the goods picker's rows become goods the
// document can enter.
BillGoods billGoods(const PickedRow &row) { return {.id = row.id, .fields = row.fields}; }

} // namespace

// --- building -------------------------------------------------------------------------------

void TfrmBaseBill::buildLines()
{
    cxGrid1->setDataset(&lines());
    // Bills that sell to a customer show selling columns in place of the plain figure columns.
    // Goods columns come first, and the memo and delete columns come last.
    const QList<GridColumn> figures =
        billrules::sellsToCustomer(m_document.sign()) ? billSellingColumns() : billFigureColumns();
    cxGrid1->setColumns(billGoodsColumns() + figures << billMemoColumn()
                                                     << billDeleteColumn([this](int row) { deleteLine(row); }));
    cxGrid1->setFooterVisible(true);
    cxGrid1->setFindPanelVisible(false);
    // The grid's own keys: Ctrl+Delete asks to delete the line; Insert adds nothing
    // (a line always starts from a goods).
    disconnect(cxGrid1, &GridView::insertRequested, this, nullptr);
    // Every earlier connection from this signal to this screen is dropped before the guarded one
    // is made, so one Ctrl+Delete asks only once.
    disconnect(cxGrid1, &GridView::deleteRequested, this, nullptr);
    connectGuarded(cxGrid1, &GridView::deleteRequested, [this] {
        // recNo is negative when there is no current line, and then the key does nothing.
        if (lines().recNo() >= 0)
            deleteLine(lines().recNo());
    });
}

// Wires the five header boxes to their pickers. Each box opens its picker from its button and also
// from a click or a double-click on the box, as the third value of its entry says.
void TfrmBaseBill::connectHeader()
{
    // A department or employee opens its list on a double-click, a store or partner on a click.
    const QList<std::tuple<ButtonEdit *, void (TfrmBaseBill::*)(), bool>> boxes{
        {pnlHeader->cxDBButtonEdit1, &TfrmBaseBill::cxDBButtonEdit1Click, false},
        {pnlHeader->cxDBButtonEdit2, &TfrmBaseBill::cxDBButtonEdit2Click, false},
        {pnlHeader->cxDBButtonEdit3, &TfrmBaseBill::cxDBButtonEdit3Click, true},
        {pnlHeader->cxDBButtonEdit4, &TfrmBaseBill::cxDBButtonEdit4Click, true},
        {pnlHeader->edCustomer, &TfrmBaseBill::edCustomerClick, true}};
    for (const auto &[box, handler, singleClick] : boxes) {
        connectGuarded(box, &ButtonEdit::buttonClicked, [this, handler] { (this->*handler)(); });
        connectGuarded(box, singleClick ? &ButtonEdit::boxClicked : &ButtonEdit::boxDoubleClicked,
                       [this, handler] { (this->*handler)(); });
    }
}

void TfrmBaseBill::connectEntryBar()
{
    for (QRadioButton *mode : {pnlEntry->rbBarcode, pnlEntry->rbGoodsNo})
        connectGuarded(mode, &QRadioButton::clicked, [this] {
            pnlEntry->setInputType();
            rememberEntryMode();
        });
    // These three boxes get their Enter through this screen's event filter. The goods-number box
    // is filtered through its inner line edit, because that is where the key arrives.
    for (QWidget *box :
         {static_cast<QWidget *>(pnlEntry->edBarcode), static_cast<QWidget *>(pnlEntry->edGoodsNo->lineEdit()),
          static_cast<QWidget *>(pnlEntry->edQuantity)})
        box->installEventFilter(this);
    connectGuarded(pnlEntry->btnOK, &QPushButton::clicked, [this] { btnOKClick(); });
    connectGuarded(pnlEntry->edGoodsNo, &ButtonEdit::buttonClicked, [this] { edGoodsNoPick(); });
    connectGuarded(pnlEntry->edGoodsNo, &ButtonEdit::boxDoubleClicked, [this] { edGoodsNoPick(); });
}

// Enter in one of the three entry boxes runs that box's action under runGuarded and is consumed.
// Every other event, and Enter anywhere else, goes to the base filter.
bool TfrmBaseBill::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The box's own action; the key goes no further.
            if (watched == pnlEntry->edBarcode)
                runGuarded(this, [this] { edBarcodeEnter(); });
            else if (watched == pnlEntry->edGoodsNo->lineEdit())
                runGuarded(this, [this] { edGoodsNoEnter(); });
            else if (watched == pnlEntry->edQuantity)
                runGuarded(this, [this] { edQuantityEnter(); });
            else
                return TfrmBaseList::eventFilter(watched, event);
            // Returning true keeps the key from the box and from the screen's own Enter handling,
            // which would move the focus to the next control.
            return true;
        }
    }
    return TfrmBaseList::eventFilter(watched, event);
}

// --- goods entry ------------------------------------------------------------------------

EntryFigures TfrmBaseBill::entryFigures() { return {.quantity = pnlEntry->edQuantity->figure()}; }

// Gives true when the document sees no store problem for entry. Otherwise it warns and moves the
// focus: to the problem's field when it names one, or else to an emptied barcode box.
bool TfrmBaseBill::entryStoreChosen()
{
    const std::optional<BillProblem> problem = m_document.entryStoreProblem();
    if (!problem)
        return true;
    showWarning(this, problem->caption, problem->message);
    if (!problem->field.isEmpty()) {
        focusProblem(*problem);
        return false;
    }
    // With no field to point at, the barcode is cleared so that a scan made before the store was
    // chosen waits for a new one.
    pnlEntry->edBarcode->clear();
    pnlEntry->edBarcode->setFocus();
    return false;
}

// Asks the document whether the quantity box's figure may go on a line, and an empty refusal means
// yes. On a refusal the figure is selected so that typing replaces it.
bool TfrmBaseBill::entryQuantityAccepted()
{
    const QString refusal = m_document.quantityRefusal(pnlEntry->edQuantity->figure());
    if (refusal.isEmpty())
        return true;
    showWarning(this, QStringLiteral("添加货品"), refusal);
    pnlEntry->edQuantity->setFocus();
    pnlEntry->edQuantity->selectAll();
    return false;
}

void TfrmBaseBill::edBarcodeEnter()
{
    // Without the store the check put the focus where the person goes on.
    if (!entryStoreChosen())
        return;
    // The code is read before the quantity check because an empty code skips that check. Enter in
    // an empty box with a bad quantity therefore only refocuses.
    const QString code = pnlEntry->edBarcode->text();
    // A quantity no line may take: the person puts it right, the code stays for the next Enter.
    if (!code.isEmpty() && !entryQuantityAccepted())
        return;
    // Whatever becomes of the code, the box is ready for the next scan or the correction.
    const auto refocus = qScopeGuard([this] { pnlEntry->edBarcode->setFocus(); });
    // The guard is already armed, so even an empty Enter puts the focus back in the barcode box.
    if (code.isEmpty())
        return;
    // m_found outlives this call because btnOKClick and showLastSalePrice read it. An unknown code
    // therefore also empties what 确定 could add.
    m_found = m_document.findGoods(BillDocument::GoodsKey::Barcode, code);
    if (!m_found) {
        showWarning(this, QStringLiteral("添加货品"), QStringLiteral("请输入正确的条码号!"));
        return;
    }
    showLastSalePrice();
    // A barcode adds the line at once with the current figures. The box is cleared only after
    // that, so an unknown code stays in the box to be corrected.
    m_document.enterGoods(*m_found, entryFigures());
    pnlEntry->edBarcode->clear();
}

void TfrmBaseBill::edGoodsNoEnter()
{
    // Goods-number entry takes two steps. Enter only looks the goods up and fills in its name,
    // model and specs; the line is added later by 确定 or by Enter in the quantity box.
    m_found = m_document.findGoods(BillDocument::GoodsKey::GoodsNo, pnlEntry->edGoodsNo->text());
    if (!m_found) {
        showWarning(this, QStringLiteral("添加货品"), QStringLiteral("请输入正确的货号!"));
        pnlEntry->edGoodsNo->setFocus();
        return;
    }
    pnlEntry->edGoodsName->setText(m_found->value(QStringLiteral("goods_name")).toString());
    pnlEntry->edModel->setText(m_found->value(QStringLiteral("model")).toString());
    pnlEntry->edSpecs->setText(m_found->value(QStringLiteral("specs")).toString());
    showLastSalePrice();
    // The focus moves on to the quantity with its text selected, so the next keys replace it.
    pnlEntry->edQuantity->setFocus();
    pnlEntry->edQuantity->selectAll();
}

// Works only for bills that sell to a customer. It reads m_found, so the caller must first have
// set m_found to a goods.
void TfrmBaseBill::showLastSalePrice()
{
    if (!billrules::sellsToCustomer(m_document.sign()))
        return;
    const BillDocument::SalePrices prices = m_document.salePricesOf(m_found->id);
    // For example, a last price of 12.5 shows as 上次售价：12.50. With no earlier sale, the tip says
    // that the customer has not bought this goods.
    const QString tip = prices.last ? QStringLiteral("上次售价：%1").arg(*prices.last, 0, 'f', 2)
                                    : QStringLiteral("该客户没有买过此货品");
    pnlEntry->setSalePriceTip(tip);
}

void TfrmBaseBill::btnOKClick()
{
    // An empty goods-number box is what keeps a second "确定" from adding the goods again.
    if ((!m_document.policy().confirmTakesLastLookup() && pnlEntry->edGoodsNo->text().isEmpty()) || !m_found)
        return;
    // The store and the quantity are checked again here, because either may have changed since the
    // goods was looked up.
    if (!entryStoreChosen() || !entryQuantityAccepted())
        return;
    m_document.enterGoods(*m_found, entryFigures());
    // m_found itself is kept; only the boxes are cleared.
    for (QLineEdit *box :
         {pnlEntry->edGoodsNo->lineEdit(), pnlEntry->edGoodsName, pnlEntry->edModel, pnlEntry->edSpecs})
        box->clear();
    pnlEntry->edGoodsNo->setFocus();
}

void TfrmBaseBill::edGoodsNoPick()
{
    // The checks run in order and stop at the first that fails: an open bill, a store when the
    // kind's policy asks for one before picking, a bill that may change, and a quantity lines may
    // take.
    if (!m_document.hasBill() || (m_document.policy().pickingNeedsStore() && !entryStoreChosen()) ||
        !m_document.mayChange() || !entryQuantityAccepted())
        return;
    QList<BillGoods> goods;
    // Every ticked goods the picker returns goes to the document in one call. With no pickers
    // registered, the list is empty.
    for (const PickedRow &row : billPickers().goods(this))
        goods << billGoods(row);
    // The batch lasts for the whole enterPicked call, so the grid follows all the picked lines at
    // once instead of one by one.
    const GridView::Batch batch(*cxGrid1);
    m_document.enterPicked(goods, entryFigures());
}

void TfrmBaseBill::deleteLine(int row)
{
    // Rows out of range, and bills that may not change, are ignored without a message.
    if (row < 0 || row >= lines().recordCount() || !m_document.mayChange())
        return;
    // The goods name is read before asking, so the question names the line about to go.
    const QString name = lines().valueAt(row, QStringLiteral("goods_name")).toString();
    if (askYesNo(this, QStringLiteral("删除"), QStringLiteral("确定要删除【") + name + QStringLiteral("】吗？")))
        m_document.deleteLine(row);
}

// --- header pickers -----------------------------------------------------------------------------

void TfrmBaseBill::cxDBButtonEdit1Click()
{
    // Each header picker does nothing without a bill, and leaves the header as it was when the
    // picker returns no row.
    if (!m_document.hasBill())
        return;
    // The picked row's id becomes the department id, and depart_name is its only requested field.
    if (const auto depart = billPickers().depart(this, {QStringLiteral("depart_name")}))
        m_document.setDepartment(depart->id, depart->value(QStringLiteral("depart_name")));
}

void TfrmBaseBill::cxDBButtonEdit2Click()
{
    if (!m_document.hasBill())
        return;
    // The employees of the bill's department; without one, every employee.
    const auto employee = billPickers().employee(
        this, {QStringLiteral("emp_name"), QStringLiteral("depart_id"), QStringLiteral("depart_name")},
        header().value(QStringLiteral("depart_id")).toInt());
    if (employee)
        m_document.setEmployee(employee->id, employee->value(QStringLiteral("emp_name")),
                               employee->value(QStringLiteral("depart_id")).toInt(),
                               employee->value(QStringLiteral("depart_name")));
}

void TfrmBaseBill::cxDBButtonEdit3Click() { pickStore(QStringLiteral("in_store_id")); }

void TfrmBaseBill::cxDBButtonEdit4Click() { pickStore(QStringLiteral("out_store_id")); }

// Shared by the receiving (in_store_id) and issuing (out_store_id) boxes. The field says which
// header store the picked id and name fill.
void TfrmBaseBill::pickStore(const QString &field)
{
    if (!m_document.hasBill())
        return;
    if (const auto store = billPickers().store(this, {QStringLiteral("store_name")}))
        m_document.setStore(field, store->id, store->value(QStringLiteral("store_name")));
}

void TfrmBaseBill::edCustomerClick()
{
    if (!m_document.hasBill())
        return;
    if (const auto partner = billPickers().partner(this, {QStringLiteral("customer_name")}))
        m_document.setPartner(partner->id, partner->value(QStringLiteral("customer_name")));
}
