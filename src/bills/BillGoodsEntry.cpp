/*
 * Turns Enter keys and button clicks of the entry bar into goods lookups and entries on the
 * document, and ends each step with a message and the focus where the person goes on. A barcode
 * scan looks up the goods and enters them in one step. A goods-number Enter only looks up: it
 * fills the name, model and specs boxes and moves the focus to the quantity box, and "确定" later
 * enters the goods kept in m_found. The picker enters all ticked goods inside one grid batch. The
 * barcode and "确定" paths check the store and the quantity before goods reach the bill; the picker
 * checks the quantity, and the store too where the kind asks for it.
 */
#include "BillGoodsEntry.h"

#include "BillPanels.h"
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
#include <QScopeGuard>

namespace {
const QString kCaption = QStringLiteral("添加货品");
} // namespace

BillGoodsEntry::BillGoodsEntry(BillDocument &document, BillEntryBar &bar, GridView &grid, QWidget &screen, Hooks hooks)
    : QObject(&bar), m_document(document), m_bar(bar), m_grid(grid), m_screen(screen), m_hooks(std::move(hooks))
{
    // Key presses in these three boxes pass through eventFilter first, so Enter there runs this
    // object's handler instead of the box's own behaviour.
    for (QWidget *box : {static_cast<QWidget *>(m_bar.edBarcode), static_cast<QWidget *>(m_bar.edGoodsNo->lineEdit()),
                         static_cast<QWidget *>(m_bar.edQuantity)})
        box->installEventFilter(this);
    // An error of a handler is shown over the screen. The bar's buttons were
    // made before this object, a child of the bar too, and go before it.
    connectGuarded(m_bar.btnOK, &QPushButton::clicked, &m_screen, [this] { confirm(); });
    // The "…" button and a double-click in the goods-number box both open the picker.
    connectGuarded(m_bar.edGoodsNo, &ButtonEdit::buttonClicked, &m_screen, [this] { pick(); });
    connectGuarded(m_bar.edGoodsNo, &ButtonEdit::boxDoubleClicked, &m_screen, [this] { pick(); });
}

bool BillGoodsEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and the keypad Enter count the same.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The box's own action; the key goes no further.
            if (watched == m_bar.edBarcode)
                runGuarded(&m_screen, [this] { barcodeEntered(); });
            else if (watched == m_bar.edGoodsNo->lineEdit())
                runGuarded(&m_screen, [this] { goodsNoEntered(); });
            else if (watched == m_bar.edQuantity)
                runGuarded(&m_screen, [this] { m_hooks.quantityEntered(); });
            else
                return QObject::eventFilter(watched, event);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// A problem that names a header field sends the focus to that field through the editor's hook. A
// problem with no field clears the barcode box and focuses it. Either way the answer is false
// after the warning.
bool BillGoodsEntry::storeChosen()
{
    const std::optional<BillProblem> problem = m_document.entryStoreProblem();
    if (!problem)
        return true;
    showWarning(&m_screen, problem->caption, problem->message);
    if (!problem->field.isEmpty()) {
        m_hooks.focusProblem(*problem);
        return false;
    }
    m_bar.edBarcode->clear();
    m_bar.edBarcode->setFocus();
    return false;
}

bool BillGoodsEntry::quantityAccepted()
{
    // The document judges the figure; an empty refusal text means the quantity is accepted.
    const QString refusal = m_document.quantityRefusal(m_bar.edQuantity->figure());
    if (refusal.isEmpty())
        return true;
    showWarning(&m_screen, kCaption, refusal);
    m_bar.edQuantity->setFocus();
    m_bar.edQuantity->selectAll();
    return false;
}

void BillGoodsEntry::barcodeEntered()
{
    // Without the store the check put the focus where the person goes on.
    if (!storeChosen())
        return;
    const QString code = m_bar.edBarcode->text();
    // A quantity no line may take: the person puts it right, the code stays for the next Enter.
    if (!code.isEmpty() && !quantityAccepted())
        return;
    // Whatever becomes of the code, the box is ready for the next scan or the correction.
    const auto refocus = qScopeGuard([this] { m_bar.edBarcode->setFocus(); });
    if (code.isEmpty())
        return;
    // The result is kept, so a later "确定" under a policy that takes the last lookup can enter the
    // same goods again.
    m_found = m_document.findGoods(BillDocument::GoodsKey::Barcode, code);
    if (!m_found) {
        showWarning(&m_screen, kCaption, QStringLiteral("请输入正确的条码号!"));
        return;
    }
    showLastSalePrice();
    m_document.enterGoods(*m_found, m_hooks.figures());
    // Reached only when the goods were found and handed to the document. A code that was not found
    // stays in the box to be corrected.
    m_bar.edBarcode->clear();
}

void BillGoodsEntry::goodsNoEntered()
{
    // A failed lookup leaves m_found empty, and that makes a following "确定" do nothing.
    m_found = m_document.findGoods(BillDocument::GoodsKey::GoodsNo, m_bar.edGoodsNo->text());
    if (!m_found) {
        showWarning(&m_screen, kCaption, QStringLiteral("请输入正确的货号!"));
        m_bar.edGoodsNo->setFocus();
        return;
    }
    m_bar.edGoodsName->setText(m_found->value(QStringLiteral("goods_name")).toString());
    m_bar.edModel->setText(m_found->value(QStringLiteral("model")).toString());
    m_bar.edSpecs->setText(m_found->value(QStringLiteral("specs")).toString());
    showLastSalePrice();
    m_bar.edQuantity->setFocus();
    m_bar.edQuantity->selectAll();
}

void BillGoodsEntry::showLastSalePrice()
{
    // Only kinds that sell to a customer get the tip; on other kinds the tip is left as it was.
    if (!billrules::sellsToCustomer(m_document.sign()))
        return;
    // An empty `last` means the customer never bought the goods; a last price of 12.5 shows as
    // "上次售价：12.50".
    const BillDocument::SalePrices prices = m_document.salePricesOf(m_found->id);
    const QString tip = prices.last ? QStringLiteral("上次售价：%1").arg(*prices.last, 0, 'f', 2)
                                    : QStringLiteral("该客户没有买过此货品");
    m_bar.setSalePriceTip(tip);
}

// Nothing is entered without a goods found. Where the policy does not take the last lookup, an
// empty goods-number box stops it too.
void BillGoodsEntry::confirm()
{
    // An empty goods-number box is what keeps a second "确定" from adding the goods again.
    if ((!m_document.policy().confirmTakesLastLookup() && m_bar.edGoodsNo->text().isEmpty()) || !m_found)
        return;
    // The store is checked first, so its warning comes before any quantity refusal.
    if (!storeChosen() || !quantityAccepted())
        return;
    m_document.enterGoods(*m_found, m_hooks.figures());
    // Clearing the goods-number box is what arms the guard for the ordinary kinds; the shown name,
    // model and specs go with it.
    for (QLineEdit *box : {m_bar.edGoodsNo->lineEdit(), m_bar.edGoodsName, m_bar.edModel, m_bar.edSpecs})
        box->clear();
    m_bar.edGoodsNo->setFocus();
}

void BillGoodsEntry::pick()
{
    // The checks short-circuit in order: no bill, a missing store where picking needs one, a bill
    // that may not change, or a refused quantity each end it before the picker opens.
    if (!m_document.hasBill() || (m_document.policy().pickingNeedsStore() && !storeChosen()) ||
        !m_document.mayChange() || !quantityAccepted())
        return;
    QList<BillGoods> goods;
    for (const PickedRow &row : billPickers().goods(&m_screen))
        goods << BillGoods{.id = row.id, .fields = row.fields};
    // The batch lasts to the end of the method, around every line the document adds.
    const GridView::Batch batch(m_grid);
    m_document.enterPicked(goods, m_hooks.figures());
}
