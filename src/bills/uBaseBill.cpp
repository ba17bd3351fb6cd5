// The bill editor: the state of the tool bar and the operations on whole
// bills (navigation, new, change, save, cancel, delete, print, import), each
// the document's, turned into messages and focus here. The editors of the
// kinds are in BillEditors.cpp.
#include "uBaseBill.h"

#include "BillLineImport.h"
#include "BillStockQuestion.h"
#include "data/BillKinds.h"
#include "data/DbError.h"
#include "data/Interaction.h"
#include "data/uFunction.h"
#include "data/udm.h"
#include "frames/ButtonEdit.h"
#include "frames/EntryNumberBox.h"
#include "frames/FieldLimits.h"
#include "frames/GridView.h"
#include "printing/PrintEntry.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kEntryMode = QStringLiteral("entryMode");
} // namespace

bool TfrmBaseBill::showBill(const QString &guid, int id)
{
    if (m_document.isEditing()) {
        if (!confirmCancel())
            return false;
        cancelBill();
    }
    m_document.show(guid, id);
    return true;
}

// --- the screen ------------------------------------------------------------------------------

TfrmBaseBill::TfrmBaseBill(int billSign, EntryModeMemory memory, QWidget *parent)
    : TfrmBaseList(findBillKind(billSign)->title, findBillKind(billSign)->formName(), QString(), parent),
      m_document(billSign, dm().FDConnection1), m_memory(memory)
{
    connectGuarded(&m_document, &BillDocument::editingChanged, [this] { setButton(); });
    connectGuarded(&m_document, &BillDocument::opened, [this] { setButton(); });

    lblTitle = new QLabel(kind().title, this);
    QFont heading = lblTitle->font();
    heading.setPixelSize(26);
    heading.setBold(true);
    lblTitle->setFont(heading);
    lblTitle->setAlignment(Qt::AlignCenter);
    pnlHeader = new BillHeaderPanel(kind(), header(), this);
    pnlEntry = new BillEntryBar(this);
    m_headerEntry = new BillHeaderEntry(m_document, *pnlHeader, *this);
    buildEntry();
    buildLines();
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->insertWidget(1, lblTitle);
    column->insertWidget(2, pnlHeader);
    column->insertWidget(3, pnlEntry);

    const Dataset &company = dm().fdCompany;
    const QString decimals = QStringLiteral("quantity_size");
    pnlEntry->edQuantity->setDecimals(company.isActive() && company.hasField(decimals) ? company.value(decimals).toInt()
                                                                                       : 2);
    // A key that would make the quantity anything but a number is refused with a note naming it.
    limitToColumn(pnlEntry->edQuantity, &lines(), billrules::lineQuantityField(m_document.sign()));
    btnImport->setText(QStringLiteral("导入明细"));
    btnImport->setVisible(true);
    setButton();
}

TfrmBaseBill::~TfrmBaseBill()
{
    // The lines go before the grid that shows them: a cell still being edited writes nothing on the way.
    cxGrid1->discardEditor();
}

void TfrmBaseBill::setButton()
{
    // first/previous, next/last, 新增, 修改 删除 打印 导出, 保存 取消, 关闭 刷新
    bool back = true, forward = true, add = true, change = true, save = false, leave = true;
    if (m_document.isEditing()) {
        back = forward = add = change = leave = false;
        save = true;
    } else if (m_document.isEmpty()) {
        back = forward = change = false;
    } else if (m_document.isFirst()) {
        back = false;
    } else if (m_document.isLast()) {
        forward = false;
    }
    btnFirst->setEnabled(back);
    btnPrior->setEnabled(back);
    btnNext->setEnabled(forward);
    btnLast->setEnabled(forward);
    btnNew->setEnabled(add);
    for (QAction *a : {btnEdit, btnDel, btnPrint, btnexport})
        a->setEnabled(change);
    btnSave->setEnabled(save);
    btnCancel->setEnabled(save);
    btnclose->setEnabled(leave);
    btnRefresh->setEnabled(leave);
    btnImport->setEnabled(m_document.hasBill());
    // Without a bill there is nothing to fill in.
    pnlHeader->setEnabled(m_document.hasBill());
    pnlEntry->setEnabled(m_document.hasBill());
}

void TfrmBaseBill::showEvent(QShowEvent *event)
{
    TfrmBaseList::showEvent(event);
    if (m_entryModeShown)
        return;
    m_entryModeShown = true;
    const bool goodsNo = m_memory == EntryModeMemory::Kept && layoutValue(kEntryMode).toInt() == 1;
    (goodsNo ? pnlEntry->rbGoodsNo : pnlEntry->rbBarcode)->setChecked(true);
    pnlEntry->setInputType();
}

void TfrmBaseBill::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on to the next control. In a tab the main window does so
    // before the control sees the key; a bill opened on its own does it here.
    if (isWindow() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        showFocusMark(this);
        focusNextChild();
        return;
    }
    TfrmBaseList::keyPressEvent(event);
}

void TfrmBaseBill::rememberEntryMode()
{
    if (m_memory == EntryModeMemory::Kept)
        setLayoutValue(kEntryMode, pnlEntry->rbGoodsNo->isChecked() ? 1 : 0);
}

void TfrmBaseBill::buildEntry()
{
    m_goodsEntry = new BillGoodsEntry(m_document, *pnlEntry, *cxGrid1, *this,
                                      {.figures = [this] { return entryFigures(); },
                                       .quantityEntered = [this] { edQuantityEnter(); },
                                       .focusProblem = [this](const BillProblem &p) { focusProblem(p); }});
    for (QRadioButton *mode : {pnlEntry->rbBarcode, pnlEntry->rbGoodsNo})
        connectGuarded(mode, &QRadioButton::clicked, [this] {
            pnlEntry->setInputType();
            rememberEntryMode();
        });
}

EntryFigures TfrmBaseBill::entryFigures() { return {.quantity = pnlEntry->edQuantity->figure()}; }

void TfrmBaseBill::buildLines()
{
    cxGrid1->setDataset(&lines());
    const QList<GridColumn> figures =
        billrules::sellsToCustomer(m_document.sign()) ? billSellingColumns() : billFigureColumns();
    cxGrid1->setColumns(billGoodsColumns() + figures << billMemoColumn()
                                                     << billDeleteColumn([this](int row) { deleteLine(row); }));
    cxGrid1->setFooterVisible(true);
    cxGrid1->setFindPanelVisible(false);
    // The grid's own keys: Ctrl+Delete asks to delete the line; Insert adds nothing
    // (a line always starts from a goods).
    disconnect(cxGrid1, &GridView::insertRequested, this, nullptr);
    disconnect(cxGrid1, &GridView::deleteRequested, this, nullptr);
    connectGuarded(cxGrid1, &GridView::deleteRequested, [this] {
        if (lines().recNo() >= 0)
            deleteLine(lines().recNo());
    });
}

void TfrmBaseBill::deleteLine(int row)
{
    if (row < 0 || row >= lines().recordCount() || !m_document.mayChange())
        return;
    const QString name = lines().valueAt(row, QStringLiteral("goods_name")).toString();
    if (askYesNo(this, QStringLiteral("删除"), QStringLiteral("确定要删除【") + name + QStringLiteral("】吗？")))
        m_document.deleteLine(row);
}

// --- opening and stepping --------------------------------------------------------------------

void TfrmBaseBill::init() { m_document.takeLatest(); }

void TfrmBaseBill::opendata() { m_document.open(); }

void TfrmBaseBill::btnFirstClick() { m_document.step(BillDocument::Step::First); }
void TfrmBaseBill::btnPriorClick() { m_document.step(BillDocument::Step::Prior); }
void TfrmBaseBill::btnNextClick() { m_document.step(BillDocument::Step::Next); }
void TfrmBaseBill::btnLastClick() { m_document.step(BillDocument::Step::Last); }
void TfrmBaseBill::btnRefreshClick() { m_document.refresh(); }

// --- new and change --------------------------------------------------------------------------

void TfrmBaseBill::btnNewClick()
{
    if (checkRight(QStringLiteral("can_edit")))
        m_document.newBill();
}

void TfrmBaseBill::btnEditClick()
{
    if (checkRight(QStringLiteral("can_edit")))
        m_document.edit();
}

// --- save ------------------------------------------------------------------------------------

void TfrmBaseBill::focusProblem(const BillProblem &problem)
{
    if (problem.line >= 0) {
        if (lines().setRecNo(problem.line))
            cxGrid1->focusField(problem.field);
        return;
    }
    QWidget *box = problem.field == QLatin1String("in_store_id")    ? pnlHeader->cxDBButtonEdit3
                   : problem.field == QLatin1String("out_store_id") ? pnlHeader->cxDBButtonEdit4
                   : pnlEntry->rbBarcode->isChecked()               ? static_cast<QWidget *>(pnlEntry->edBarcode)
                                                                    : pnlEntry->edGoodsNo;
    box->setFocus();
}

bool TfrmBaseBill::verification()
{
    const std::optional<BillProblem> problem = m_document.check();
    if (!problem)
        return true;
    showWarning(this, problem->caption, problem->message);
    focusProblem(*problem);
    return false;
}

bool TfrmBaseBill::checkStore()
{
    // Figures with the company's quantity decimals, as the quantity box shows them.
    return acceptShortagesOneByOne(this, m_document.shortages(), pnlEntry->edQuantity->decimals());
}

void TfrmBaseBill::btnSaveClick()
{
    if (!checkRight(QStringLiteral("can_edit")) || !m_document.hasBill())
        return;
    if (!verification() || !m_document.postEdits() || !checkStore())
        return;
    try {
        // Taking the costs of new lines changes every one of them: the grid
        // follows and paints once, when the save is done.
        const GridView::Batch batch(*cxGrid1);
        if (!m_document.save())
            return;
    } catch (const DbError &e) {
        // Nothing was written and the changes stay pending: the person can put
        // right what was refused and save again, or cancel.
        showWarning(this, QStringLiteral("保存失败"), e.message());
        return;
    }
    interaction().notify(this, QStringLiteral("提示"),
                         kind().title + QStringLiteral("\n【") + header().value(QStringLiteral("bill_no")).toString() +
                             QStringLiteral("】\n保存成功!"));
}

// --- cancel and delete -------------------------------------------------------------------------

void TfrmBaseBill::cancelBill()
{
    cxGrid1->discardEditor();
    if (const QString refusal = m_document.cancel(); !refusal.isEmpty())
        showInfo(this, QStringLiteral("错误"), refusal);
}

bool TfrmBaseBill::confirmCancel()
{
    return askYesNo(this, QStringLiteral("取消编辑"), QStringLiteral("数据已经修改过，确定要取消吗？"));
}

void TfrmBaseBill::btnCancelClick()
{
    if (confirmCancel())
        cancelBill();
}

void TfrmBaseBill::discardChanges() { cancelBill(); }

void TfrmBaseBill::btnDelClick()
{
    if (!checkRight(QStringLiteral("can_del")) || !m_document.hasBill())
        return;
    if (!askYesNo(this, QStringLiteral("删除"), QStringLiteral("确定要删除吗?")))
        return;
    try {
        m_document.remove();
    } catch (const DbError &e) {
        showInfo(this, QStringLiteral("错误"), e.message());
    }
}

// --- import and print --------------------------------------------------------------------------

void TfrmBaseBill::btnImportClick()
{
    if (checkRight(QStringLiteral("can_edit")) && m_document.hasBill() && m_goodsEntry->storeChosen())
        BillLineImport(m_document, *cxGrid1, *this, pnlEntry->edQuantity->decimals()).run();
}

void TfrmBaseBill::btnPrintClick()
{
    printDataset(this, windowTitle(), &header(), cxGrid1->printColumns(), &lines(), billPrintedHeader(kind()));
}
