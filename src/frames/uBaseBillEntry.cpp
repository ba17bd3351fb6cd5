// The bill editor's goods entry: the entry bar (barcode, goods number, the
// goods picker, quantity and "确定"), the pickers of the header, the line
// arithmetic, deleting a line and the stock check before saving.
#include "uBaseBill.h"

#include "ButtonEdit.h"
#include "EntryNumberBox.h"
#include "FieldLimits.h"
#include "GridView.h"
#include "data/BillKinds.h"
#include "data/uFunction.h"
#include "data/udm.h"
#include "masterdata/uListCustomer.h"
#include "masterdata/uListDepart.h"
#include "masterdata/uListEmployee.h"
#include "masterdata/uListGoods.h"
#include "masterdata/uListStore.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const QString kEntryMode = QStringLiteral("entryMode");
const QString kQuantity = QStringLiteral("quantity");
const QString kPrice = QStringLiteral("price");
const QString kAmount = QStringLiteral("amount");
const QString kGoodsId = QStringLiteral("goods_id");
} // namespace

// The entry bar starts in bar-code mode; the mode buttons, the Enter keys of the three boxes and
// the goods picker are all connected here.
void TfrmBaseBill::buildEntryBar()
{
    pnlEntry = new QWidget(this);
    m_entryLayout = new QHBoxLayout(pnlEntry);
    m_entryLayout->setContentsMargins(8, 2, 8, 2);
    rbBarcode = new QRadioButton(QStringLiteral("条码录入"), pnlEntry);
    rbGoodsNo = new QRadioButton(QStringLiteral("货号录入"), pnlEntry);
    rbBarcode->setChecked(true);
    edBarcode = new QLineEdit(pnlEntry);
    edGoodsNo = new ButtonEdit(pnlEntry);
    // The goods number can be typed as well as picked; Enter in it runs edGoodsNoEnter through
    // eventFilter.
    edGoodsNo->lineEdit()->setReadOnly(false);
    edGoodsName = new QLineEdit(pnlEntry);
    edModel = new QLineEdit(pnlEntry);
    edSpecs = new QLineEdit(pnlEntry);
    for (QLineEdit *echo : {edGoodsName, edModel, edSpecs})
        echo->setReadOnly(true);
    // Room for what the boxes hold, however many boxes a kind adds to the bar:
    // a 13-digit bar code, a goods number of a dozen characters, a model or a
    // 规格 of a few words.
    const QFontMetrics metrics(pnlEntry->font());
    // Width of the sample text in the bar's font plus 12 pixels of padding for the frame of the
    // box.
    const auto room = [&metrics](const QString &sample) { return metrics.horizontalAdvance(sample) + 12; };
    edBarcode->setMinimumWidth(room(QString(13, QLatin1Char('0'))));
    edGoodsNo->lineEdit()->setMinimumWidth(room(QStringLiteral("G00000000000")));
    for (QLineEdit *words : {edModel, edSpecs})
        words->setMinimumWidth(room(QString(6, QChar(0x578B))));
    edQuantity = new EntryNumberBox(1, pnlEntry);
    edQuantity->setMinimumWidth(90);
    lblQuantity = new QLabel(QStringLiteral("数量"), pnlEntry);
    btnOK = new QPushButton(QStringLiteral("确定"), pnlEntry);
    // Enter in a box of the bar is that box's own action, never "确定" as a dialog's default.
    btnOK->setAutoDefault(false);

    m_entryLayout->addWidget(rbBarcode);
    m_entryLayout->addWidget(rbGoodsNo);
    // Each box gets a caption label as its buddy, and the stretch gives the text boxes the room
    // the bar has left.
    const auto add = [this](const QString &caption, QWidget *box, int stretch) {
        auto *label = new QLabel(caption, pnlEntry);
        label->setBuddy(box);
        m_entryLayout->addWidget(label);
        m_entryLayout->addWidget(box, stretch);
    };
    add(QStringLiteral("条码："), edBarcode, 2);
    add(QStringLiteral("货号"), edGoodsNo, 2);
    add(QStringLiteral("品名"), edGoodsName, 2);
    add(QStringLiteral("型号"), edModel, 1);
    add(QStringLiteral("规格"), edSpecs, 1);
    lblQuantity->setBuddy(edQuantity);
    m_entryLayout->addWidget(lblQuantity);
    m_entryLayout->addWidget(edQuantity);
    m_entryLayout->addWidget(btnOK);

    for (QRadioButton *mode : {rbBarcode, rbGoodsNo})
        connectGuarded(mode, &QRadioButton::clicked, [this] {
            setInputType();
            rememberEntryMode();
        });
    // These three boxes are watched so that eventFilter can turn Enter into their own action.
    for (QWidget *box : {static_cast<QWidget *>(edBarcode), static_cast<QWidget *>(edGoodsNo->lineEdit()),
                         static_cast<QWidget *>(edQuantity)})
        box->installEventFilter(this);
    connectGuarded(btnOK, &QPushButton::clicked, [this] { btnOKClick(); });
    connectGuarded(edGoodsNo, &ButtonEdit::buttonClicked, [this] { edGoodsNoPick(); });
    connectGuarded(edGoodsNo, &ButtonEdit::boxDoubleClicked, [this] { edGoodsNoPick(); });
}

void TfrmBaseBill::addEntryBox(const QString &caption, QWidget *box)
{
    // New boxes always land just before "确定": the widget before it is at first the quantity box,
    // then the last box added.
    const int at = m_entryLayout->indexOf(btnOK);
    // Read before the inserts, since afterwards the item before "确定" is the new box.
    QWidget *before = m_entryLayout->itemAt(at - 1)->widget();
    auto *label = new QLabel(caption, pnlEntry);
    label->setBuddy(box);
    m_entryLayout->insertWidget(at, label);
    m_entryLayout->insertWidget(at + 1, box);
    // Tab and Enter reach the box where it is shown, not after everything made before it.
    QWidget::setTabOrder(before, box);
    QWidget::setTabOrder(box, btnOK);
}

bool TfrmBaseBill::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both the main Return and the keypad Enter count.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The box's own action; the key goes no further.
            if (watched == edBarcode)
                runGuarded(this, [this] { edBarcodeEnter(); });
            else if (watched == edGoodsNo->lineEdit())
                runGuarded(this, [this] { edGoodsNoEnter(); });
            else if (watched == edQuantity)
                runGuarded(this, [this] { edQuantityEnter(); });
            else
                return TfrmBaseList::eventFilter(watched, event);
            // Handled keys are consumed so no other widget acts on the same Enter.
            return true;
        }
    }
    return TfrmBaseList::eventFilter(watched, event);
}

void TfrmBaseBill::setInputType()
{
    const bool barcode = rbBarcode->isChecked();
    edBarcode->setEnabled(barcode);
    // In bar-code mode only the bar-code box takes input; in goods-number mode the number box and
    // its read-only echo boxes are enabled instead.
    for (QWidget *box : {static_cast<QWidget *>(edGoodsNo), static_cast<QWidget *>(edGoodsName),
                         static_cast<QWidget *>(edModel), static_cast<QWidget *>(edSpecs)})
        box->setEnabled(!barcode);
}

void TfrmBaseBill::rememberEntryMode()
{
    // The setting holds 1 for goods-number entry and 0 for bar-code entry, and is only kept when
    // the kind keeps the mode.
    if (m_memory == EntryModeMemory::Kept)
        setLayoutValue(kEntryMode, rbGoodsNo->isChecked() ? 1 : 0);
}

// --- finding goods ---------------------------------------------------------------------

std::optional<PickedRow> TfrmBaseBill::findGoods(const QString &column, const QString &text, bool liveOnly)
{
    // The typed or scanned text is bound: whatever it holds, it is only compared.
    QSqlQuery q = dm().FDConnection1.read(QStringLiteral("select * from tb_goods where %1%2=? order by id limit 1")
                                              .arg(liveOnly ? QStringLiteral("del=0 and ") : QString(), column),
                                          {text});
    // No row found gives nullopt; of several matches the lowest id is taken.
    if (!q.next())
        return std::nullopt;
    PickedRow goods;
    const QSqlRecord record = q.record();
    // Every column of tb_goods goes into the row, so any field pickedFields later names is at
    // hand.
    for (int i = 0; i < record.count(); ++i)
        goods.fields.insert(record.fieldName(i), q.value(i));
    goods.id = goods.value(QStringLiteral("id")).toInt();
    return goods;
}

bool TfrmBaseBill::entryStoreChosen()
{
    // Either store of the header is enough, since a bill of one direction has only the in or the
    // out store.
    if (hasStore(QStringLiteral("in_store_id")) || hasStore(QStringLiteral("out_store_id")))
        return true;
    showWarning(this, QStringLiteral("提示"), QStringLiteral("请输入仓库"));
    // The scanned code is dropped so the person scans again after choosing the store.
    edBarcode->clear();
    edBarcode->setFocus();
    return false;
}

void TfrmBaseBill::edBarcodeEnter()
{
    // Without the store the check put the focus where the person goes on.
    if (!entryStoreChosen())
        return;
    // Checked before the scope guard is set, so a refused quantity keeps the focus in the quantity
    // box.
    const QString code = edBarcode->text();
    // A quantity no line may take: the person puts it right, the code stays for the next Enter.
    if (!code.isEmpty() && !entryQuantityAccepted())
        return;
    // Whatever becomes of the code, the box is ready for the next scan or the correction.
    const auto refocus = qScopeGuard([this] { edBarcode->setFocus(); });
    if (code.isEmpty())
        return;
    // barcodeFindsDeletedGoods decides whether goods marked deleted are found by their bar code
    // too.
    foundGoods = findGoods(QStringLiteral("barcode"), code, !barcodeFindsDeletedGoods);
    if (!foundGoods) {
        showWarning(this, QStringLiteral("添加货品"), QStringLiteral("请输入正确的条码号!"));
        return;
    }
    addGoods(*foundGoods);
    // Cleared whatever addGoods did, including when the right to change lines was refused.
    edBarcode->clear();
}

void TfrmBaseBill::edGoodsNoEnter()
{
    // Other than a bar code, a goods number only fills the echo boxes; the line is added by "确定"
    // with the quantity the person then sets.
    foundGoods = findGoods(QStringLiteral("goods_no"), edGoodsNo->text());
    if (!foundGoods) {
        showWarning(this, QStringLiteral("添加货品"), QStringLiteral("请输入正确的货号!"));
        edGoodsNo->setFocus();
        return;
    }
    edGoodsName->setText(foundGoods->text(QStringLiteral("goods_name")));
    edModel->setText(foundGoods->text(QStringLiteral("model")));
    edSpecs->setText(foundGoods->text(QStringLiteral("specs")));
    // The quantity box is next, with its text selected so that typing replaces it.
    edQuantity->setFocus();
    edQuantity->selectAll();
}

void TfrmBaseBill::btnOKClick()
{
    // An empty goods-number box is what keeps a second "确定" from adding the goods again.
    if ((confirmNeedsGoodsNumber && edGoodsNo->text().isEmpty()) || !foundGoods)
        return;
    // The store and quantity are only checked when a goods is ready, so a second "确定" on empty
    // boxes shows no warnings.
    if (!entryStoreChosen() || !entryQuantityAccepted())
        return;
    addGoods(*foundGoods);
    for (QLineEdit *box : {edGoodsNo->lineEdit(), edGoodsName, edModel, edSpecs})
        box->clear();
    edGoodsNo->setFocus();
}

void TfrmBaseBill::edGoodsNoPick()
{
    // Needs a header row, the right to change lines and an acceptable quantity before the picker
    // opens.
    if (FDQuery1.recNo() < 0 || !mayChangeLines() || !entryQuantityAccepted())
        return;
    const QList<PickedRow> picked = TfrmListGoods::pickMany(this);
    // A goods already on the bill keeps its line as it is.
    QSet<int> onBill;
    for (int row = 0; row < fdDetail.recordCount(); ++row)
        onBill.insert(fdDetail.valueAt(row, kGoodsId).toInt());
    QList<PickedRow> added;
    for (const PickedRow &goods : picked) {
        if (onBill.contains(goods.id))
            continue;
        // Also added to the set, so the same goods picked twice gives only one line.
        onBill.insert(goods.id);
        added << goods;
    }
    if (added.isEmpty())
        return;
    // The batch lasts until the function returns, across all the appended lines.
    const GridView::Batch batch(*cxGrid1);
    appendPicked(added);
}

void TfrmBaseBill::appendPicked(const QList<PickedRow> &goods)
{
    for (const PickedRow &one : goods) {
        // Every new line gets the quantity of the box and the price of the bill's price store.
        appendLine(one, edQuantity->figure());
        // The first refused line stops the rest; lines already posted stay on the bill.
        if (!postLine())
            return;
    }
}

// --- lines ---------------------------------------------------------------------------------

bool TfrmBaseBill::mayChangeLines() { return checkRight(QStringLiteral("can_edit")); }

bool TfrmBaseBill::entryQuantityAccepted()
{
    // An empty refusal text means the quantity is allowed for a bill of this sign.
    const QString refusal = billrules::quantityRefusal(sign, edQuantity->figure());
    if (refusal.isEmpty())
        return true;
    showWarning(this, QStringLiteral("添加货品"), refusal);
    edQuantity->setFocus();
    edQuantity->selectAll();
    return false;
}

int TfrmBaseBill::lineOfGoods(int goodsId) const
{
    // The first line of that goods, or -1 when it is not on the bill.
    for (int row = 0; row < fdDetail.recordCount(); ++row)
        if (fdDetail.valueAt(row, kGoodsId).toInt() == goodsId)
            return row;
    return -1;
}

void TfrmBaseBill::addGoods(const PickedRow &goods)
{
    if (!mayChangeLines())
        return;
    const double quantity = edQuantity->figure();
    const int row = lineOfGoods(goods.id);
    // Goods already on the bill add to their line: a line of 2 scanned again with 3 in the box
    // becomes 5.
    if (row < 0) {
        appendLine(goods, quantity);
    } else {
        // A line that cannot be made current is left unposted and unchanged.
        if (!fdDetail.setRecNo(row))
            return;
        fdDetail.setValue(kQuantity, fdDetail.value(kQuantity).toDouble() + quantity);
    }
    postLine();
}

int TfrmBaseBill::priceStore() const
{
    // The bill's sign decides whether prices come from the issuing (out) store or from the
    // receiving (in) store.
    return FDQuery1
        .value(billrules::pricesFromIssuingStore(sign) ? QStringLiteral("out_store_id") : QStringLiteral("in_store_id"))
        .toInt();
}

void TfrmBaseBill::appendLine(const PickedRow &goods, double quantity)
{
    appendLine(goods, quantity, dm().getPrice(sign, priceStore(), goods.id));
}

void TfrmBaseBill::appendLine(const PickedRow &goods, double quantity, double price)
{
    fdDetail.append();
    fdDetail.setValue(kGoodsId, goods.id);
    // Only the fields the goods picker names are copied from the goods row.
    for (const QString &field : TfrmListGoods::pickedFields())
        fdDetail.setValue(field, goods.value(field));
    fdDetail.setValue(kQuantity, quantity);
    fdDetail.setValue(kPrice, price);
}

bool TfrmBaseBill::postLine()
{
    if (fdDetail.post())
        return true;
    // Refused (a figure too large for its column, say, and said so): the line stays as it was.
    fdDetail.cancel();
    return false;
}

void TfrmBaseBill::fdDetailNewRecord()
{
    // Every new line carries the bill's guid and the in or out reason of its kind, when the kind
    // has one.
    fdDetail.setValue(QStringLiteral("guid"), billGUID);
    if (!m_kind.inReason.isEmpty())
        fdDetail.setValue(QStringLiteral("in_reason"), m_kind.inReason);
    if (!m_kind.outReason.isEmpty())
        fdDetail.setValue(QStringLiteral("out_reason"), m_kind.outReason);
}

// Lines can only be edited with the right to change them.
bool TfrmBaseBill::fdDetailBeforeEdit() { return mayChangeLines(); }

bool TfrmBaseBill::fdDetailBeforePost()
{
    // The sign decides which field holds the line's quantity to be checked.
    const QString field = billrules::lineQuantityField(sign);
    const QString refusal = billrules::quantityRefusal(sign, fdDetail.value(field).toDouble());
    if (refusal.isEmpty())
        return true;
    showWarning(this, QStringLiteral("数据验证"), refusal);
    // The field is marked so that the person sees which value was refused.
    fdDetail.markRefused(field);
    return false;
}

void TfrmBaseBill::fdDetailFieldChanged(const QString &fieldName)
{
    // Flag 1, 2 and 3 are also the kinds passed to formatFloat for the decimals of quantity, price
    // and amount.
    const int flag = fieldName == kQuantity ? 1 : fieldName == kPrice ? 2 : fieldName == kAmount ? 3 : 0;
    // While the arithmetic runs, the values it sets do not start it again.
    if (flag == 0 || m_calculating)
        return;
    m_calculating = true;
    // Each figure is held with the company's decimals for its kind.
    const double value = dm().formatFloat(fdDetail.value(fieldName).toDouble(), flag);
    fdDetail.setValue(fieldName, value);
    const double quantity = fdDetail.value(kQuantity).toDouble();
    // Quantity or price changed: amount = quantity × price, so 3 at 2.5 gives 7.5.
    if (flag != 3) {
        fdDetail.setValue(kAmount, dm().formatFloat(quantity * fdDetail.value(kPrice).toDouble(), 3));
    } else if (quantity != 0) {
        // The amount stays as typed; the price follows it.
        const double price = dm().formatFloat(value / quantity, 2);
        // The price is only set when it differs, so an unchanged price leaves the line as it is.
        if (price != fdDetail.value(kPrice).toDouble())
            fdDetail.setValue(kPrice, price);
    }
    m_calculating = false;
}

void TfrmBaseBill::deleteLine(int row)
{
    // Rows outside the bill and a missing right do nothing, before the question is asked.
    if (row < 0 || row >= fdDetail.recordCount() || !mayChangeLines())
        return;
    const QString name = fdDetail.valueAt(row, QStringLiteral("goods_name")).toString();
    if (!askYesNo(this, QStringLiteral("删除"), QStringLiteral("确定要删除【") + name + QStringLiteral("】吗？")))
        return;
    // The current row is moved only when it is not already the one to delete.
    if (fdDetail.recNo() != row && !fdDetail.setRecNo(row))
        return;
    fdDetail.deleteRecord();
    // The bill counts as changed after a deleted line.
    setEditing(true);
}

// --- header pickers -----------------------------------------------------------------------------

bool TfrmBaseBill::takeIntoHeader(const std::optional<PickedRow> &picked, const QString &idField,
                                  const QString &displayField, const QString &nameField)
{
    // Nothing picked, or an id the header refuses, leaves the display field as it was.
    if (!picked || !FDQuery1.setValue(idField, picked->id))
        return false;
    FDQuery1.setValue(displayField, picked->value(nameField));
    return true;
}

void TfrmBaseBill::cxDBButtonEdit1Click()
{
    if (FDQuery1.recNo() < 0)
        return;
    const auto depart = pick<TfrmListDepart>(this, {QStringLiteral("depart_name")});
    // The same department again keeps the employee.
    if (!depart || depart->id == FDQuery1.value(QStringLiteral("depart_id")).toInt())
        return;
    if (takeIntoHeader(depart, QStringLiteral("depart_id"), QStringLiteral("部门"), QStringLiteral("depart_name"))) {
        // Another department drops the employee, who may not belong to it.
        FDQuery1.setValue(QStringLiteral("emp_id"), 0);
        FDQuery1.setValue(QStringLiteral("经办人"), QString());
    }
}

void TfrmBaseBill::cxDBButtonEdit2Click()
{
    if (FDQuery1.recNo() < 0)
        return;
    // The employees of the bill's department; without one, every employee,
    // and the one chosen brings the department along.
    const int depart = FDQuery1.value(QStringLiteral("depart_id")).toInt();
    const auto employee = pick<TfrmListEmployee>(
        this, {QStringLiteral("emp_name"), QStringLiteral("depart_id"), QStringLiteral("depart_name")}, {},
        [depart](TfrmListEmployee &picker) { picker.setDepartId(depart); });
    if (!takeIntoHeader(employee, QStringLiteral("emp_id"), QStringLiteral("经办人"), QStringLiteral("emp_name")))
        return;
    // Only a bill without a department takes the employee's department; with one, the picker only
    // offered its employees.
    if (depart == 0) {
        FDQuery1.setValue(QStringLiteral("depart_id"), employee->value(QStringLiteral("depart_id")));
        FDQuery1.setValue(QStringLiteral("部门"), employee->value(QStringLiteral("depart_name")));
    }
}

void TfrmBaseBill::cxDBButtonEdit3Click()
{
    // Needs a header row; the picked store goes into the in-store id with its name shown in "进仓".
    if (FDQuery1.recNo() >= 0)
        takeIntoHeader(pick<TfrmListStore>(this, {QStringLiteral("store_name")}), QStringLiteral("in_store_id"),
                       QStringLiteral("进仓"), QStringLiteral("store_name"));
}

void TfrmBaseBill::cxDBButtonEdit4Click()
{
    // The same for the out store, shown in "出仓".
    if (FDQuery1.recNo() >= 0)
        takeIntoHeader(pick<TfrmListStore>(this, {QStringLiteral("store_name")}), QStringLiteral("out_store_id"),
                       QStringLiteral("出仓"), QStringLiteral("store_name"));
}

void TfrmBaseBill::edCustomerClick()
{
    if (FDQuery1.recNo() < 0)
        return;
    const auto partner = pick<TfrmListCustomer>(this, {QStringLiteral("customer_name")}, QSize(1200, 800));
    // Picking the customer already on the bill changes nothing.
    if (partner && partner->id != FDQuery1.value(QStringLiteral("customer_id")).toInt())
        takeIntoHeader(partner, QStringLiteral("customer_id"), QStringLiteral("往来单位"),
                       QStringLiteral("customer_name"));
}

// --- stock check --------------------------------------------------------------------------------

QHash<int, double> TfrmBaseBill::stockBeforeThisBill(int storeId)
{
    QStringList goods;
    for (int row = 0; row < fdDetail.recordCount(); ++row)
        goods << QString::number(fdDetail.valueAt(row, kGoodsId).toInt());
    // Several lines of one goods ask for its stock once.
    goods.removeDuplicates();
    QHash<int, double> stock;
    if (goods.isEmpty())
        return stock;
    const QString store = QString::number(storeId);
    const QString goodsList = goods.join(QLatin1Char(','));
    // The procedure for this store runs before the select below, which reads temp_store_goods.
    dm().execSQL(QStringLiteral("call sp_store_goods(%1,0,0)").arg(store));
    // The stock on hand already lacks what this bill took from the store when
    // it was last saved: that is added back, so that saving it again is not
    // refused for its own quantities.
    QSqlQuery q = dm().FDConnection1.read(
        QStringLiteral("select goods_id, sum(q) from ("
                       "select goods_id, quantity q from temp_store_goods where store_id=%1 and goods_id in (%2) "
                       "union all "
                       "select d.goods_id, d.quantity from tb_in_out_detail d join tb_in_out_main m on m.id=d.main_id "
                       "where m.guid=? and m.out_store_id=%1 and d.goods_id in (%2)"
                       ") x group by goods_id")
            .arg(store, goodsList),
        {billGUID});
    // Goods the store has no rows for are missing from the hash and count as zero stock.
    while (q.next())
        stock.insert(q.value(0).toInt(), q.value(1).toDouble());
    return stock;
}

bool TfrmBaseBill::checkStore()
{
    // Only bill signs that check stock, and only bills with an out store, are checked.
    if (!billrules::checksStock(FDQuery1.value(QStringLiteral("sign")).toInt()))
        return true;
    const int store = FDQuery1.value(QStringLiteral("out_store_id")).toInt();
    if (store == 0)
        return true;
    const QHash<int, double> stock = stockBeforeThisBill(store);
    // Figures with the company's quantity decimals, as the quantity box shows them.
    const auto figure = [this](double quantity) { return QString::number(quantity, 'f', edQuantity->decimals()); };
    // Lines of one goods draw on the same stock, one after the other.
    QHash<int, double> taken;
    for (int row = 0; row < fdDetail.recordCount(); ++row) {
        const int goods = fdDetail.valueAt(row, kGoodsId).toInt();
        taken[goods] += fdDetail.valueAt(row, kQuantity).toDouble();
        // Rounded with the quantity decimals before the comparison: with a stock of 5 and two
        // lines of 3, the first line leaves 2 and passes, the second leaves -1 and asks.
        if (dm().formatFloat(stock.value(goods) - taken[goods], 1) >= 0)
            continue;
        const QString name = fdDetail.valueAt(row, QStringLiteral("goods_name")).toString();
        // Yes goes on to the next line and may ask again; no refuses the save.
        if (!askYesNo(this, QStringLiteral("库存不足"),
                      QStringLiteral("【%1】库存不足，是否继续执行？\n仓库：%2\n可用库存：%3\n本单需要：%4")
                          .arg(name, FDQuery1.value(QStringLiteral("出仓")).toString(), figure(stock.value(goods)),
                               figure(taken[goods]))))
            return false;
    }
    return true;
}
