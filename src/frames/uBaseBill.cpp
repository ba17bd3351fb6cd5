// The bill editor: building the screen, the state of its tool bar, and the
// operations on whole bills (navigation, new, change, save, cancel, delete).
// Goods entry, pickers, line arithmetic and the stock check are in
// uBaseBillEntry.cpp.
#include "uBaseBill.h"

#include "ButtonEdit.h"
#include "DateParts.h"
#include "EntryNumberBox.h"
#include "FieldBinding.h"
#include "FieldLimits.h"
#include "data/BillKinds.h"
#include "data/DbError.h"
#include "data/Interaction.h"
#include "data/SaveTogether.h"
#include "data/uFunction.h"
#include "data/udm.h"
#include "printing/PrintEntry.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// The joins bring in the names of the maker, stores, partner, department and employee under the
// aliases the header boxes bind to. The "where 1=1" lets callers append conditions that start with
// " and".
const QString kMainSql = QStringLiteral(
    "SELECT a.*,b.emp_name as 制单,c.store_name as 进仓,d.store_name as 出仓,e.customer_name as 往来单位,\n"
    "f.depart_name as 部门,g.emp_name as 经办人 from tb_in_out_main a \n"
    "left JOIN tb_employee b on (a.crater_id=b.id)\n"
    "left join tb_store c on (c.id=a.in_store_id)\n"
    "left join tb_store d on (d.id=a.out_store_id)\n"
    "left join tb_customer e on (e.id=a.customer_id)\n"
    "left join tb_depart f on (f.id=a.depart_id)\n"
    "left join tb_employee g on (g.id=a.emp_id)\n"
    "where 1=1");
// Joins each line to its goods for the read-only goods columns; callers append " and" conditions
// here too.
const QString kDetailSql = QStringLiteral("select a.*,b.goods_no,b.goods_name,b.model,b.specs,b.unit from "
                                          "tb_in_out_detail a \nleft join tb_goods b on (a.goods_id=b.id)\nwhere 1=1");
// The start of every navigation statement.
const QString kStepSql = QStringLiteral("select id,guid from tb_in_out_main  where sign=");
// Layout key for the entry mode; a stored 1 selects entry by goods number.
const QString kEntryMode = QStringLiteral("entryMode");
// Name of the header's client-side field that FDQuery1GetText fills with the pending update state.
const QString kStatus = QStringLiteral("status");

// The header as a printed bill lists it: the fields the kind shows, the remark last.
PrintColumns printedHeader(const BillKind &kind)
{
    // Fields that take their label from the kind are printed only when the kind has one. The
    // full-width colon is stripped from each label, so "进仓：" prints as "进仓".
    const QList<std::pair<QString, QString>> fields{{QStringLiteral("bill_no"), QStringLiteral("单号")},
                                                    {QStringLiteral("create_date"), QStringLiteral("日期")},
                                                    {QStringLiteral("出仓"), kind.outStoreLabel},
                                                    {QStringLiteral("进仓"), kind.inStoreLabel},
                                                    {QStringLiteral("往来单位"), kind.partnerLabel},
                                                    {QStringLiteral("部门"), kind.departLabel},
                                                    {QStringLiteral("经办人"), kind.employeeLabel},
                                                    {QStringLiteral("original_bill_no"), QStringLiteral("原单号")},
                                                    {QStringLiteral("制单"), QStringLiteral("制单")},
                                                    {QStringLiteral("memo"), QStringLiteral("备注")}};
    PrintColumns out;
    for (const auto &[field, label] : fields)
        if (!label.isEmpty())
            out << PrintColumn{.fieldName = field,
                               .caption = QString(label).remove(QStringLiteral("：")),
                               .format =
                                   field == QLatin1String("create_date") ? QStringLiteral("yyyy-MM-dd") : QString()};
    return out;
}

// Function-local static, so the registry exists on first use from any registerEditor or
// createEditor call.
QHash<int, TfrmBaseBill::EditorFactory> &editors()
{
    static QHash<int, TfrmBaseBill::EditorFactory> factories;
    return factories;
}

// owner is a QPointer, so once the owner is destroyed the lookup is no longer called.
struct OpenEditors {
    QPointer<QObject> owner;
    TfrmBaseBill::OpenEditorLookup lookup;
};
OpenEditors &openEditors()
{
    static OpenEditors editors;
    return editors;
}

} // namespace

// QHash::insert replaces any factory already registered for the same sign.
void TfrmBaseBill::registerEditor(int sign, EditorFactory factory) { editors().insert(sign, std::move(factory)); }

TfrmBaseBill *TfrmBaseBill::createEditor(int sign, QWidget *owner)
{
    // An unregistered sign yields an empty factory and so nullptr.
    const EditorFactory factory = editors().value(sign);
    return factory ? factory(owner) : nullptr;
}

void TfrmBaseBill::setOpenEditorLookup(QObject *owner, OpenEditorLookup lookup)
{
    // Replaces any earlier owner and lookup.
    openEditors() = {owner, std::move(lookup)};
}

TfrmBaseBill *TfrmBaseBill::openEditor(int sign)
{
    const OpenEditors &open = openEditors();
    // Null when no lookup has been set or its owner has been destroyed.
    return open.owner && open.lookup ? open.lookup(sign) : nullptr;
}

// A bill that is being edited is cancelled first, but only when the person agrees; otherwise the
// edit stays and false is returned. Both end flags are reset because the position of the bill
// being shown is not known.
bool TfrmBaseBill::showBill(const QString &guid, int id)
{
    if (Fediting) {
        if (!confirmCancel())
            return false;
        cancelBill();
    }
    billGUID = guid;
    billID = id;
    FisFirst = FisLast = false;
    opendata();
    return true;
}

TfrmBaseBill::TfrmBaseBill(int billSign, EntryModeMemory memory, QWidget *parent)
    : TfrmBaseList(findBillKind(billSign)->title, findBillKind(billSign)->formName(), kMainSql, parent),
      fdDetail(TfrmDM::instance().FDConnection1), fdMain(TfrmDM::instance().FDConnection1),
      m_kind(*findBillKind(billSign)), m_memory(memory)
{
    sign = billSign;
    detailSql = kDetailSql;
    FDQuery1.setUpdateTable(QStringLiteral("tb_in_out_main"));
    // With cached updates, header and line changes stay in the datasets until saveTogether writes
    // them or cancelUpdates drops them.
    FDQuery1.setCachedUpdates(true);
    // Pending state of the header, for print templates.
    FDQuery1.addClientField(kStatus, QMetaType::QString);
    fdDetail.setUpdateTable(QStringLiteral("tb_in_out_detail"));
    fdDetail.setCachedUpdates(true);
    // The line dataset's events are routed to the screen's line handlers.
    fdDetail.onNewRecord = [this](Dataset &) { fdDetailNewRecord(); };
    fdDetail.beforeEdit = [this](Dataset &) { return fdDetailBeforeEdit(); };
    fdDetail.beforePost = [this](Dataset &) { return fdDetailBeforePost(); };
    fdDetail.onFieldChanged = [this](Dataset &, const QString &field) { fdDetailFieldChanged(field); };
    // Either dataset entering Edit or Insert puts the screen into editing, so typing in any header
    // box or grid cell locks the tool bar. Only this switch turns editing on; it is turned off by
    // save and cancel.
    for (Dataset *ds : {&FDQuery1, &fdDetail})
        connect(ds, &Dataset::stateChanged, this, [this](Dataset::State state) {
            if (state == Dataset::State::Edit || state == Dataset::State::Insert)
                setEditing(true);
        });

    lblTitle = new QLabel(m_kind.title, this);
    QFont heading = lblTitle->font();
    heading.setPixelSize(26);
    heading.setBold(true);
    lblTitle->setFont(heading);
    lblTitle->setAlignment(Qt::AlignCenter);
    buildHeader();
    buildEntryBar();
    buildLines();
    // Indexes 1 to 3 place the title, header and entry bar, in that order, right after the first
    // item in the base list's column.
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->insertWidget(1, lblTitle);
    column->insertWidget(2, pnlHeader);
    column->insertWidget(3, pnlEntry);

    getCompanyInfo();
    // A key that would make the quantity anything but a number is refused with a note naming it.
    limitToColumn(edQuantity, &fdDetail, billrules::lineQuantityField(sign));
    // setButton enables or disables pnlHeader and pnlEntry, so it must run only after those panels
    // exist.
    setButton();
}

TfrmBaseBill::~TfrmBaseBill()
{
    // The lines go before the grid that shows them: a cell still being edited writes nothing on the way.
    cxGrid1->discardEditor();
}

void TfrmBaseBill::buildLines()
{
    // The grid shows fdDetail, so the lines and their totals follow that dataset.
    cxGrid1->setDataset(&fdDetail);
    QList<GridColumn> columns = goodsColumns();
    columns << GridColumn{.field = QStringLiteral("quantity"),
                          .caption = QStringLiteral("数量"),
                          .kind = EditorKind::Number,
                          .decimalsKind = 1,
                          .summary = Summary::Sum,
                          .width = 100}
            << GridColumn{.field = QStringLiteral("price"),
                          .caption = QStringLiteral("单价"),
                          .kind = EditorKind::Number,
                          .decimalsKind = 2,
                          .width = 100}
            << GridColumn{.field = QStringLiteral("amount"),
                          .caption = QStringLiteral("金额"),
                          .kind = EditorKind::Number,
                          .decimalsKind = 3,
                          .summary = Summary::Sum,
                          .width = 110}
            << memoColumn() << deleteColumn();
    cxGrid1->setColumns(columns);
    cxGrid1->setFooterVisible(true);
    cxGrid1->setFindPanelVisible(false);
    // The grid's own keys: Ctrl+Delete asks to delete the line; Insert adds nothing
    // (a line always starts from a goods).
    disconnect(cxGrid1, &GridView::insertRequested, this, nullptr);
    disconnect(cxGrid1, &GridView::deleteRequested, this, nullptr);
    connectGuarded(cxGrid1, &GridView::deleteRequested, [this] {
        // recNo() is negative when no line is current, and then nothing is deleted.
        if (fdDetail.recNo() >= 0)
            deleteLine(fdDetail.recNo());
    });
}

QList<GridColumn> TfrmBaseBill::goodsColumns() const
{
    // The goods columns are read-only; they show fields of the joined goods row, and the first
    // one's footer counts the lines.
    return {
        {.field = QStringLiteral("goods_no"),
         .caption = QStringLiteral("货号"),
         .kind = EditorKind::ReadOnly,
         .summary = Summary::Count,
         .width = 110,
         .footerFormat = QStringLiteral("总共%1笔")},
        {.field = QStringLiteral("goods_name"),
         .caption = QStringLiteral("品名"),
         .kind = EditorKind::ReadOnly,
         .width = 180},
        {.field = QStringLiteral("specs"),
         .caption = QStringLiteral("规格"),
         .kind = EditorKind::ReadOnly,
         .width = 100},
        {.field = QStringLiteral("model"),
         .caption = QStringLiteral("型号"),
         .kind = EditorKind::ReadOnly,
         .width = 100},
        {.field = QStringLiteral("unit"), .caption = QStringLiteral("单位"), .kind = EditorKind::ReadOnly, .width = 60},
    };
}

GridColumn TfrmBaseBill::memoColumn() const
{
    return {.field = QStringLiteral("memo"), .caption = QStringLiteral("备注"), .width = 220};
}

// The button deletes the row it sits on; its tag is kNoPrintColumnTag.
GridColumn TfrmBaseBill::deleteColumn()
{
    return {.caption = QStringLiteral("删除"),
            .kind = EditorKind::Button,
            .onButton = [this](int row) { deleteLine(row); },
            .width = 56,
            .tag = kNoPrintColumnTag,
            .buttonText = QStringLiteral("删除")};
}

// --- header -------------------------------------------------------------------------

QWidget *TfrmBaseBill::labelled(ButtonEdit *&box, const QString &label, void (TfrmBaseBill::*handler)(),
                                bool singleClick)
{
    // The new box is stored through the reference into the member the caller names. Both its
    // button and a click on the box call the handler; singleClick chooses single or double click,
    // which the calls below give to the stores and partner.
    box = new ButtonEdit(pnlHeader);
    box->setProperty("caption", label);
    connectGuarded(box, &ButtonEdit::buttonClicked, [this, handler] { (this->*handler)(); });
    connectGuarded(box, singleClick ? &ButtonEdit::boxClicked : &ButtonEdit::boxDoubleClicked,
                   [this, handler] { (this->*handler)(); });
    return box;
}

void TfrmBaseBill::buildHeader()
{
    pnlHeader = new QWidget(this);
    auto *grid = new QGridLayout(pnlHeader);
    grid->setContentsMargins(8, 2, 8, 2);
    grid->setHorizontalSpacing(6);
    m_binding = new FieldBinding(FDQuery1, this);

    cxDBDateEdit1 = new QDateEdit(pnlHeader);
    cxDBDateEdit1->setCalendarPopup(true);
    cxDBDateEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    cxDBDateEdit1->setMinimumDate(QDate(1900, 1, 1));
    cxDBDateEdit1->setSpecialValueText(QStringLiteral(" ")); // no bill: no date
    // A typed date counts when it is complete (Enter or leaving the box), so that
    // typing it digit by digit does not renumber the bill at every digit.
    cxDBDateEdit1->setKeyboardTracking(false);
    typeOverDateParts(cxDBDateEdit1);
    auto readOnly = [this] {
        auto *edit = new QLineEdit(pnlHeader);
        edit->setReadOnly(true);
        return edit;
    };
    edBillNo = readOnly();
    edMaker = readOnly();
    edOriginalBillNo = new QLineEdit(pnlHeader);
    edMemo = new QLineEdit(pnlHeader);

    // Department, employee, the stores (issuing first where both show) and partner,
    // each only where the kind has a label for it.
    QList<QPair<QString, QWidget *>> fields{{QStringLiteral("日期："), cxDBDateEdit1},
                                            {QStringLiteral("单号："), edBillNo},
                                            {QStringLiteral("原单号："), edOriginalBillNo},
                                            {QStringLiteral("制单："), edMaker}};
    // A box whose label is empty is still built and bound but hidden, so every member pointer
    // stays valid for the code that uses it.
    const auto add = [&](const QString &label, QWidget *box) {
        if (label.isEmpty())
            box->hide();
        else
            fields.append({label, box});
    };
    add(m_kind.departLabel, labelled(cxDBButtonEdit1, m_kind.departLabel, &TfrmBaseBill::cxDBButtonEdit1Click, false));
    add(m_kind.employeeLabel,
        labelled(cxDBButtonEdit2, m_kind.employeeLabel, &TfrmBaseBill::cxDBButtonEdit2Click, false));
    add(m_kind.outStoreLabel,
        labelled(cxDBButtonEdit4, m_kind.outStoreLabel, &TfrmBaseBill::cxDBButtonEdit4Click, true));
    add(m_kind.inStoreLabel, labelled(cxDBButtonEdit3, m_kind.inStoreLabel, &TfrmBaseBill::cxDBButtonEdit3Click, true));
    add(m_kind.partnerLabel, labelled(edCustomer, m_kind.partnerLabel, &TfrmBaseBill::edCustomerClick, true));

    // Fields fill four label/box pairs per row: field i goes to row i / 4 at columns (i % 4) * 2
    // and the next one, so i = 5 sits in row 1, columns 2 and 3. With seven fields, rows 0 and 1
    // are used and the memo goes in row (7 + 3) / 4 = 2.
    constexpr int kPerRow = 4;
    for (int i = 0; i < fields.size(); ++i) {
        auto *label = new QLabel(fields[i].first, pnlHeader);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(fields[i].second);
        grid->addWidget(label, i / kPerRow, (i % kPerRow) * 2);
        grid->addWidget(fields[i].second, i / kPerRow, (i % kPerRow) * 2 + 1);
    }
    const int memoRow = (int(fields.size()) + kPerRow - 1) / kPerRow;
    auto *memoLabel = new QLabel(QStringLiteral("备注："), pnlHeader);
    memoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(memoLabel, memoRow, 0);
    // The memo box spans every column after its label, so 4 * 2 - 1 = 7 columns from column 1.
    grid->addWidget(edMemo, memoRow, 1, 1, kPerRow * 2 - 1);
    // Only the box columns stretch, so the labels keep their width.
    for (int c = 0; c < kPerRow; ++c)
        grid->setColumnStretch(c * 2 + 1, 1);

    m_binding->bind(cxDBDateEdit1, QStringLiteral("create_date"));
    m_binding->bind(edBillNo, QStringLiteral("bill_no"), QStringLiteral("单号"));
    m_binding->bind(edOriginalBillNo, QStringLiteral("original_bill_no"), QStringLiteral("原单号"));
    m_binding->bind(edMaker, QStringLiteral("制单"), QStringLiteral("制单"));
    m_binding->bind(edMemo, QStringLiteral("memo"), QStringLiteral("备注"));
    m_binding->bind(cxDBButtonEdit1->lineEdit(), QStringLiteral("部门"), m_kind.departLabel);
    m_binding->bind(cxDBButtonEdit2->lineEdit(), QStringLiteral("经办人"), m_kind.employeeLabel);
    m_binding->bind(cxDBButtonEdit3->lineEdit(), QStringLiteral("进仓"), m_kind.inStoreLabel);
    m_binding->bind(cxDBButtonEdit4->lineEdit(), QStringLiteral("出仓"), m_kind.outStoreLabel);
    m_binding->bind(edCustomer->lineEdit(), QStringLiteral("往来单位"), m_kind.partnerLabel);
}

void TfrmBaseBill::getCompanyInfo()
{
    const Dataset &company = dm().fdCompany;
    const QString field = QStringLiteral("quantity_size");
    // The quantity decimals come from the company record, or are 2 when that dataset is not open
    // or has no such field.
    const int decimals = company.isActive() && company.hasField(field) ? company.value(field).toInt() : 2;
    edQuantity->setDecimals(decimals);
}

// --- state -----------------------------------------------------------------------------

void TfrmBaseBill::setEditing(bool on)
{
    Fediting = on;
    setButton();
}

void TfrmBaseBill::setButton()
{
    // first/previous, next/last, 新增, 修改 删除 打印 导出, 保存 取消, 关闭 刷新
    bool back = true, forward = true, add = true, change = true, save = false, leave = true;
    if (Fediting) {
        back = forward = add = change = leave = false;
        save = true;
    } else if (FisEmpty) {
        back = forward = change = false;
    } else if (FisFirst) {
        back = false;
    } else if (FisLast) {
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
    // Without a bill there is nothing to fill in.
    const bool bill = FDQuery1.recNo() >= 0;
    pnlHeader->setEnabled(bill);
    pnlEntry->setEnabled(bill);
}

void TfrmBaseBill::showEvent(QShowEvent *event)
{
    TfrmBaseList::showEvent(event);
    // The entry mode is restored only on the first show, so a later show keeps whatever the person
    // chose since.
    if (m_entryModeShown)
        return;
    m_entryModeShown = true;
    // Goods-number entry is chosen only when the memory is Kept and the stored value is 1;
    // anything else starts with barcode entry.
    const bool goodsNo = m_memory == EntryModeMemory::Kept && layoutValue(kEntryMode).toInt() == 1;
    (goodsNo ? rbGoodsNo : rbBarcode)->setChecked(true);
    setInputType();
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

// --- opening and stepping ----------------------------------------------------------------

void TfrmBaseBill::init() { takeLatestBill(); }

void TfrmBaseBill::takeLatestBill()
{
    // Takes the highest id of this kind. When there is none, the guid is emptied and the id set to
    // 0, which opens an empty editor.
    fdMain.setSql(kStepSql + QString::number(sign) + QStringLiteral(" order by id desc limit 1 "));
    fdMain.open();
    billGUID = fdMain.isEmpty() ? QString() : fdMain.value(QStringLiteral("guid")).toString();
    billID = fdMain.isEmpty() ? 0 : fdMain.value(QStringLiteral("id")).toInt();
}

void TfrmBaseBill::openBill()
{
    // Header and lines are loaded by guid. For a fresh guid both come back empty, ready for an
    // append.
    FDQuery1.setSql(mainSql + QStringLiteral(" and a.guid=?"), {billGUID});
    FDQuery1.open();
    // The lines are ordered by id, so they show in the order they were saved.
    fdDetail.setSql(detailSql + QStringLiteral(" and a.guid=? order by a.id"), {billGUID});
    fdDetail.open();
}

void TfrmBaseBill::opendata()
{
    TfrmBaseList::opendata();
    openBill();
    FisEmpty = FDQuery1.isEmpty();
    setButton();
}

// The condition is appended after "sign=<n>". When no row matches, the bill being shown is left as
// it is and false is returned. With billID 40, the previous step asks for " and id<40 order by id
// desc limit 1", which is the largest id below 40.
bool TfrmBaseBill::stepTo(const QString &condition)
{
    fdMain.setSql(kStepSql + QString::number(sign) + condition);
    fdMain.open();
    if (fdMain.isEmpty())
        return false;
    billGUID = fdMain.value(QStringLiteral("guid")).toString();
    billID = fdMain.value(QStringLiteral("id")).toInt();
    opendata();
    return true;
}

void TfrmBaseBill::stepToEnd(bool first)
{
    if (stepTo(first ? QStringLiteral(" order by id asc limit 1") : QStringLiteral(" order by id desc limit 1"))) {
        FisFirst = first;
        FisLast = !first;
    } else {
        // No bill of the kind is left: the one shown is gone too.
        billGUID.clear();
        billID = 0;
        opendata();
    }
    setButton();
}

void TfrmBaseBill::btnFirstClick() { stepToEnd(true); }

void TfrmBaseBill::btnPriorClick()
{
    // When there is no earlier bill, the current one is the first: it stays shown and only the
    // flag changes.
    if (stepTo(QStringLiteral(" and id<%1 order by id desc limit 1").arg(billID))) {
        FisLast = false;
    } else {
        FisFirst = true;
        FisLast = false;
    }
    setButton();
}

void TfrmBaseBill::btnNextClick()
{
    if (stepTo(QStringLiteral(" and id>%1 order by id asc limit 1").arg(billID)))
        FisFirst = false;
    else
        FisLast = true;
    setButton();
}

void TfrmBaseBill::btnLastClick() { stepToEnd(false); }

void TfrmBaseBill::btnRefreshClick()
{
    opendata();
    // The bill shown is gone (deleted elsewhere, or the data cleared), or none was shown: the kind's latest.
    if (FisEmpty) {
        takeLatestBill();
        opendata();
    }
}

// --- new and change ------------------------------------------------------------------------

void TfrmBaseBill::btnNewClick()
{
    if (!checkRight(QStringLiteral("can_edit")))
        return;
    // Reserved first: when numbering fails, the bill shown stays as it was.
    m_newBillNo = dm().getBillNo(sign, QDateTime::currentDateTime());
    // The bill being shown is kept so that cancelling a new bill can return to it.
    m_previousGUID = billGUID;
    m_previousID = billID;
    // FDQuery1NewRecord copies billGUID and m_newBillNo into the new header, so both are set
    // before the append.
    billGUID = newGuidText();
    billID = 0;
    openBill();
    FDQuery1.append();
    dm().writeLog(windowTitle(), QStringLiteral("新增"));
    setEditing(true);
}

void TfrmBaseBill::FDQuery1NewRecord()
{
    // The flag keeps FDQuery1FieldChanged from renumbering while defaults are written, so a
    // default date does not replace the number reserved in btnNewClick.
    m_defaulting = true;
    TfrmBaseList::FDQuery1NewRecord();
    const TUser &user = *dm().user;
    FDQuery1.setValue(QStringLiteral("crater_id"), user.emp_id);
    FDQuery1.setValue(QStringLiteral("制单"), user.name);
    FDQuery1.setValue(QStringLiteral("guid"), billGUID);
    FDQuery1.setValue(QStringLiteral("sign"), sign);
    FDQuery1.setValue(QStringLiteral("bill_no"), m_newBillNo);
    m_defaulting = false;
}

void TfrmBaseBill::FDQuery1FieldChanged(const QString &fieldName)
{
    // Every new bill date renumbers the bill; the number reserved before stays reserved.
    if (fieldName == QLatin1String("create_date") && !m_defaulting)
        FDQuery1.setValue(QStringLiteral("bill_no"),
                          dm().getBillNo(sign, FDQuery1.value(QStringLiteral("create_date")).toDateTime()));
}

QString TfrmBaseBill::FDQuery1GetText(int row, const QString &fieldName, const QVariant &value) const
{
    if (fieldName != kStatus)
        return TfrmBaseList::FDQuery1GetText(row, fieldName, value);
    // The cached update state of the row is read first. A row that is not yet posted but is being
    // edited reads as "Modified".
    switch (FDQuery1.updateStatus(row)) {
    case Dataset::UpdateStatus::Modified:
        return QStringLiteral("Modified");
    case Dataset::UpdateStatus::Inserted:
        return QStringLiteral("Inserted");
    case Dataset::UpdateStatus::Deleted:
        return QStringLiteral("Deleted");
    case Dataset::UpdateStatus::Unmodified:
        break;
    }
    return FDQuery1.isEditing() && FDQuery1.recNo() == row ? QStringLiteral("Modified") : QStringLiteral("Unmodified");
}

void TfrmBaseBill::btnEditClick()
{
    // Editing needs the right and a header record; edit() may still refuse, and then the screen
    // does not enter editing.
    if (!checkRight(QStringLiteral("can_edit")) || FDQuery1.recNo() < 0)
        return;
    if (FDQuery1.edit())
        setEditing(true);
}

// --- save ----------------------------------------------------------------------------------

bool TfrmBaseBill::hasStore(const QString &field) const { return FDQuery1.value(field).toInt() != 0; }

bool TfrmBaseBill::verification()
{
    // The first refusal found wins: the required stores for the kind, then at least one line, then
    // each line's quantity. Focus goes to the box the person has to fill in.
    QString refusal;
    QWidget *refused = nullptr; // where the person puts it right
    switch (billrules::requiredStores(sign)) {
    case billrules::RequiredStores::Receiving:
        if (!hasStore(QStringLiteral("in_store_id")))
            std::tie(refusal, refused) = std::pair{QStringLiteral("请输入进货仓库!"), cxDBButtonEdit3};
        break;
    case billrules::RequiredStores::Issuing:
        if (!hasStore(QStringLiteral("out_store_id")))
            std::tie(refusal, refused) = std::pair{QStringLiteral("请输入出货仓库!"), cxDBButtonEdit4};
        break;
    case billrules::RequiredStores::Both:
        if (!hasStore(QStringLiteral("in_store_id")))
            std::tie(refusal, refused) = std::pair{QStringLiteral("请输入调入仓库!"), cxDBButtonEdit3};
        else if (!hasStore(QStringLiteral("out_store_id")))
            std::tie(refusal, refused) = std::pair{QStringLiteral("请输入调出仓库!"), cxDBButtonEdit4};
        else if (FDQuery1.value(QStringLiteral("in_store_id")) == FDQuery1.value(QStringLiteral("out_store_id")))
            std::tie(refusal, refused) = std::pair{QStringLiteral("调出仓库不能与调入仓库相同!"), cxDBButtonEdit4};
        break;
    case billrules::RequiredStores::Counted:
        if (!hasStore(QStringLiteral("in_store_id")))
            std::tie(refusal, refused) = std::pair{QStringLiteral("请输入盘点仓库!"), cxDBButtonEdit3};
        break;
    }
    if (refusal.isEmpty() && fdDetail.recordCount() == 0) {
        refusal = QStringLiteral("请输入货品!");
        // Focus goes to whichever entry box the current entry mode uses.
        refused = rbBarcode->isChecked() ? static_cast<QWidget *>(edBarcode) : edGoodsNo;
    }
    if (refusal.isEmpty())
        return linesAccepted();
    showWarning(this, QStringLiteral("数据验证"), refusal);
    refused->setFocus();
    return false;
}

bool TfrmBaseBill::linesAccepted()
{
    const QString field = billrules::lineQuantityField(sign);
    for (int row = 0; row < fdDetail.recordCount(); ++row) {
        // The first line whose quantity billrules refuses stops the check. Rows are shown counted
        // from 1, so row 2 is reported as "第3行".
        const QString refusal = billrules::quantityRefusal(sign, fdDetail.valueAt(row, field).toDouble());
        if (refusal.isEmpty())
            continue;
        const QString goods = fdDetail.valueAt(row, QStringLiteral("goods_name")).toString();
        showWarning(this, QStringLiteral("数据验证"),
                    QStringLiteral("第%1行【%2】%3").arg(QString::number(row + 1), goods, refusal));
        // Focus moves to the quantity cell only when that line can be made current.
        if (fdDetail.setRecNo(row))
            cxGrid1->focusField(field);
        return false;
    }
    return true;
}

void TfrmBaseBill::lockSavedHeader()
{
    // A new header has no stored row to lock yet.
    if (FDQuery1.updateStatus(FDQuery1.recNo()) == Dataset::UpdateStatus::Inserted)
        return;
    // Locked until the commit, so that two saves of one bill follow each other.
    QSqlQuery q = dm().FDConnection1.read(QStringLiteral("select id from tb_in_out_main where id=? for update"),
                                          {FDQuery1.value(QStringLiteral("id"))});
    // No row means the bill was deleted elsewhere; the DbError ends saveTogether, so nothing is
    // written.
    if (!q.next())
        throw DbError(QStringLiteral("这张单据已被其他用户删除，不能保存!"), QStringLiteral("tb_in_out_main"));
}

void TfrmBaseBill::btnSaveClick()
{
    if (!checkRight(QStringLiteral("can_edit")) || FDQuery1.recNo() < 0)
        return;
    if (!verification())
        return;
    // A header or line that is still being typed is posted before the stock check and the save. A
    // post that fails stops the save.
    if (FDQuery1.isEditing() && !FDQuery1.post())
        return;
    if (fdDetail.isEditing() && !fdDetail.post())
        return;
    if (!checkStore())
        return;
    try {
        // The lock and the stock update run inside saveTogether together with the writes of both
        // datasets.
        if (!saveTogether(dm().FDConnection1, {&FDQuery1, &fdDetail}, [this] {
                lockSavedHeader();
                updateStore();
            }))
            return;
    } catch (const DbError &e) {
        // Nothing was written and the changes stay pending: the person can put
        // right what was refused and save again, or cancel.
        showWarning(this, QStringLiteral("保存失败"), e.message());
        return;
    }
    // billID is taken from the saved header so that the next previous/next step starts from this
    // bill; for a new bill it was 0 until now.
    billID = FDQuery1.value(QStringLiteral("id")).toInt();
    FisEmpty = false;
    interaction().notify(this, QStringLiteral("提示"),
                         m_kind.title + QStringLiteral("\n【") + FDQuery1.value(QStringLiteral("bill_no")).toString() +
                             QStringLiteral("】\n保存成功!"));
    setEditing(false);
}

// --- cancel and delete -----------------------------------------------------------------------

void TfrmBaseBill::cancelBill()
{
    // With no header record there is no number to release.
    const QString billNo = FDQuery1.recNo() >= 0 ? FDQuery1.value(QStringLiteral("bill_no")).toString() : QString();
    // Read before cancelUpdates, which drops the update status this depends on.
    const bool wasNew = FDQuery1.updateStatus(FDQuery1.recNo()) == Dataset::UpdateStatus::Inserted;
    // The cell editor is discarded first, so a half-typed cell is not written during the cancel.
    cxGrid1->discardEditor();
    DbConnection &db = dm().FDConnection1;
    try {
        TransactionGuard tx(db);
        for (Dataset *ds : {&FDQuery1, &fdDetail})
            ds->cancelUpdates();
        // A number that no saved bill carries was reserved for this work: release it.
        if (!billNo.isEmpty() &&
            !db.read(QStringLiteral("select bill_no from tb_in_out_main where bill_no=?"), {billNo}).next())
            db.exec(QStringLiteral("delete from tb_bill_no where bill_no=?"), DbConnection::Kind::Write, {billNo});
        tx.commit();
    } catch (const DbError &e) {
        // An error is only shown; the screen still leaves editing and reloads below.
        showInfo(this, QStringLiteral("错误"), e.message());
    }
    // A cancelled new bill has no stored row, so the bill shown before 新增 comes back. A changed
    // bill is reloaded under its own guid.
    if (wasNew) {
        billGUID = m_previousGUID;
        billID = m_previousID;
    }
    // Cleared directly rather than through setEditing, because opendata refreshes the tool bar
    // anyway.
    Fediting = false;
    opendata();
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

// Cancels with no question asked.
void TfrmBaseBill::discardChanges() { cancelBill(); }

void TfrmBaseBill::btnDelClick()
{
    if (!checkRight(QStringLiteral("can_del")) || FDQuery1.recNo() < 0)
        return;
    if (!askYesNo(this, QStringLiteral("删除"), QStringLiteral("确定要删除吗?")))
        return;
    // The guid is read before the header is deleted, which leaves no current record to read it
    // from.
    const QString guid = FDQuery1.value(QStringLiteral("guid")).toString();
    DbConnection &db = dm().FDConnection1;
    try {
        FDQuery1.deleteRecord();
        // The header delete and the line delete go through one saveTogether. On a DbError the bill
        // is reloaded as it is stored.
        saveTogether(db, {&FDQuery1}, [&db, &guid] {
            db.exec(QStringLiteral("delete from tb_in_out_detail where guid=?"), DbConnection::Kind::Write, {guid});
        });
        dm().writeLog(windowTitle(), QStringLiteral("删除"));
    } catch (const DbError &e) {
        showInfo(this, QStringLiteral("错误"), e.message());
        opendata(); // the bill as it still is
        return;
    }
    // billID still holds the deleted bill's id, which is where the search for a neighbour starts.
    showNeighbourOf(billID);
}

void TfrmBaseBill::showNeighbourOf(int deletedId)
{
    FisFirst = FisLast = false;
    // The next bill is tried first, then the previous one: deleting 40 from 38, 40, 45 shows 45,
    // and deleting 40 from 38, 40 shows 38.
    if (stepTo(QStringLiteral(" and id>%1 order by id asc limit 1").arg(deletedId)) ||
        stepTo(QStringLiteral(" and id<%1 order by id desc limit 1").arg(deletedId)))
        return;
    // None of the kind is left: an empty editor, ready for "新增".
    billGUID.clear();
    billID = 0;
    opendata();
}

// --- print -------------------------------------------------------------------------------------

void TfrmBaseBill::btnPrintClick()
{
    // Prints the header fields from printedHeader and the lines with the grid's print columns.
    printDataset(this, windowTitle(), &FDQuery1, cxGrid1->printColumns(), &fdDetail, printedHeader(m_kind));
}
