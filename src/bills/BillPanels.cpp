/*
 * Builds the widgets and column lists that bill editors share: the header panel bound to the
 * header dataset, the goods-entry bar, the line grid's column sets, and the header fields a
 * printed bill shows. The header panel and the printed header both read the kind's labels, and an
 * empty label leaves that field out of both. The entry bar's boxes are public for the editor to
 * connect; the bar itself only lays them out, switches them between barcode and goods-number
 * entry, and places a kind's extra boxes before 确定. Each column function returns a new list by
 * value, so a caller may change what it gets.
 */
#include "BillPanels.h"

#include "data/BillKinds.h"
#include "frames/ButtonEdit.h"
#include "frames/DateParts.h"
#include "frames/EntryNumberBox.h"
#include "frames/FieldBinding.h"
#include "printing/PrintColumns.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// --- header ------------------------------------------------------------------------------

BillHeaderPanel::BillHeaderPanel(const BillKind &kind, Dataset &header, QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 2, 8, 2);
    grid->setHorizontalSpacing(6);
    m_binding = new FieldBinding(header, this);

    cxDBDateEdit1 = new QDateEdit(this);
    cxDBDateEdit1->setCalendarPopup(true);
    cxDBDateEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    cxDBDateEdit1->setMinimumDate(QDate(1900, 1, 1));
    // Qt shows the special text while the date sits at its minimum, so a header at 1900-01-01
    // shows blank instead of a date.
    cxDBDateEdit1->setSpecialValueText(QStringLiteral(" ")); // no bill: no date
    // A typed date counts when it is complete (Enter or leaving the box), so that
    // typing it digit by digit does not renumber the bill at every digit.
    cxDBDateEdit1->setKeyboardTracking(false);
    typeOverDateParts(cxDBDateEdit1);
    // The bill number and the maker are shown but cannot be typed into.
    auto readOnly = [this] {
        auto *edit = new QLineEdit(this);
        edit->setReadOnly(true);
        return edit;
    };
    edBillNo = readOnly();
    edMaker = readOnly();
    edOriginalBillNo = new QLineEdit(this);
    edMemo = new QLineEdit(this);

    // Department, employee, the stores (issuing first where both show) and partner,
    // each only where the kind has a label for it.
    QList<QPair<QString, QWidget *>> fields{{QStringLiteral("日期："), cxDBDateEdit1},
                                            {QStringLiteral("单号："), edBillNo},
                                            {QStringLiteral("原单号："), edOriginalBillNo},
                                            {QStringLiteral("制单："), edMaker}};
    // A field whose kind label is empty is still created and bound, but it is hidden and left out
    // of the grid.
    const auto add = [&](const QString &label, QWidget *box) {
        if (label.isEmpty())
            box->hide();
        else
            fields.append({label, box});
    };
    const auto picker = [this](const QString &label) {
        auto *box = new ButtonEdit(this);
        box->setProperty("caption", label);
        return box;
    };
    // Every picker is made, even for a kind without that field, so none of the five member
    // pointers stays null.
    cxDBButtonEdit1 = picker(kind.departLabel);
    cxDBButtonEdit2 = picker(kind.employeeLabel);
    cxDBButtonEdit3 = picker(kind.inStoreLabel);
    cxDBButtonEdit4 = picker(kind.outStoreLabel);
    edCustomer = picker(kind.partnerLabel);
    add(kind.departLabel, cxDBButtonEdit1);
    add(kind.employeeLabel, cxDBButtonEdit2);
    // The issuing store is added before the receiving one, though the receiving picker was made
    // first.
    add(kind.outStoreLabel, cxDBButtonEdit4);
    add(kind.inStoreLabel, cxDBButtonEdit3);
    add(kind.partnerLabel, edCustomer);

    constexpr int kPerRow = 4;
    // Each field takes a label column and a box column, four fields to a grid row. For example,
    // the seventh field (i = 6) goes to row 1, with its label in column 4 and its box in column 5.
    for (int i = 0; i < fields.size(); ++i) {
        auto *label = new QLabel(fields[i].first, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(fields[i].second);
        grid->addWidget(label, i / kPerRow, (i % kPerRow) * 2);
        grid->addWidget(fields[i].second, i / kPerRow, (i % kPerRow) * 2 + 1);
    }
    // The remark takes the row after the last one used, rounding up: 9 fields fill rows 0 to 2 and
    // give memoRow 3, while 8 fields give 2.
    const int memoRow = (int(fields.size()) + kPerRow - 1) / kPerRow;
    auto *memoLabel = new QLabel(QStringLiteral("备注："), this);
    memoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(memoLabel, memoRow, 0);
    // The remark box spans the seven columns from column 1, the width of all four pairs less its
    // own label.
    grid->addWidget(edMemo, memoRow, 1, 1, kPerRow * 2 - 1);
    // Only the box columns stretch; the label columns keep their natural width.
    for (int c = 0; c < kPerRow; ++c)
        grid->setColumnStretch(c * 2 + 1, 1);

    m_binding->bind(cxDBDateEdit1, QStringLiteral("create_date"));
    m_binding->bind(edBillNo, QStringLiteral("bill_no"), QStringLiteral("单号"));
    m_binding->bind(edOriginalBillNo, QStringLiteral("original_bill_no"), QStringLiteral("原单号"));
    m_binding->bind(edMaker, QStringLiteral("制单"), QStringLiteral("制单"));
    m_binding->bind(edMemo, QStringLiteral("memo"), QStringLiteral("备注"));
    // A picker binds its inner line edit with the kind's label, which is empty for a hidden
    // picker.
    m_binding->bind(cxDBButtonEdit1->lineEdit(), QStringLiteral("部门"), kind.departLabel);
    m_binding->bind(cxDBButtonEdit2->lineEdit(), QStringLiteral("经办人"), kind.employeeLabel);
    m_binding->bind(cxDBButtonEdit3->lineEdit(), QStringLiteral("进仓"), kind.inStoreLabel);
    m_binding->bind(cxDBButtonEdit4->lineEdit(), QStringLiteral("出仓"), kind.outStoreLabel);
    m_binding->bind(edCustomer->lineEdit(), QStringLiteral("往来单位"), kind.partnerLabel);
}

// --- entry bar ------------------------------------------------------------------------------

BillEntryBar::BillEntryBar(QWidget *parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(8, 2, 8, 2);
    rbBarcode = new QRadioButton(QStringLiteral("条码录入"), this);
    rbGoodsNo = new QRadioButton(QStringLiteral("货号录入"), this);
    // Barcode entry starts checked, but no box is enabled or disabled until setInputType() runs.
    rbBarcode->setChecked(true);
    edBarcode = new QLineEdit(this);
    edGoodsNo = new ButtonEdit(this);
    // The goods number is typed in goods-number entry, so its line edit is made editable.
    edGoodsNo->lineEdit()->setReadOnly(false);
    edGoodsName = new QLineEdit(this);
    edModel = new QLineEdit(this);
    edSpecs = new QLineEdit(this);
    // Name, model and specs only echo the goods that was found.
    for (QLineEdit *echo : {edGoodsName, edModel, edSpecs})
        echo->setReadOnly(true);
    // Room for what the boxes hold, however many boxes a kind adds to the bar:
    // a 13-digit bar code, a goods number of a dozen characters, a model or a
    // 规格 of a few words.
    const QFontMetrics metrics(this->font());
    // Each width is the sample's text width in the bar's font plus 12 pixels, so the widths follow
    // the font size.
    const auto room = [&metrics](const QString &sample) { return metrics.horizontalAdvance(sample) + 12; };
    edBarcode->setMinimumWidth(room(QString(13, QLatin1Char('0'))));
    edGoodsNo->lineEdit()->setMinimumWidth(room(QStringLiteral("G00000000000")));
    for (QLineEdit *words : {edModel, edSpecs})
        words->setMinimumWidth(room(QString(6, QChar(0x578B))));
    edQuantity = new EntryNumberBox(1, this);
    edQuantity->setMinimumWidth(90);
    lblQuantity = new QLabel(QStringLiteral("数量"), this);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    // Enter in a box of the bar is that box's own action, never "确定" as a dialog's default.
    btnOK->setAutoDefault(false);

    m_layout->addWidget(rbBarcode);
    m_layout->addWidget(rbGoodsNo);
    // The stretches share spare width 2:2:2:1:1 among barcode, number, name, model and specs; the
    // quantity box and 确定 do not stretch.
    const auto add = [this](const QString &caption, QWidget *box, int stretch) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(box);
        m_layout->addWidget(label);
        m_layout->addWidget(box, stretch);
    };
    add(QStringLiteral("条码："), edBarcode, 2);
    add(QStringLiteral("货号"), edGoodsNo, 2);
    add(QStringLiteral("品名"), edGoodsName, 2);
    add(QStringLiteral("型号"), edModel, 1);
    add(QStringLiteral("规格"), edSpecs, 1);
    lblQuantity->setBuddy(edQuantity);
    m_layout->addWidget(lblQuantity);
    m_layout->addWidget(edQuantity);
    m_layout->addWidget(btnOK);
}

void BillEntryBar::addEntryBox(const QString &caption, QWidget *box)
{
    // The new box goes between 确定 and whatever widget sits just before it, so boxes added one
    // after another appear in the order they were added; the first call puts its box after the
    // quantity box.
    const int at = m_layout->indexOf(btnOK);
    // before is read before the inserts shift the layout's indices.
    QWidget *before = m_layout->itemAt(at - 1)->widget();
    auto *label = new QLabel(caption, this);
    label->setBuddy(box);
    m_layout->insertWidget(at, label);
    m_layout->insertWidget(at + 1, box);
    // Tab and Enter reach the box where it is shown, not after everything made before it.
    QWidget::setTabOrder(before, box);
    QWidget::setTabOrder(box, btnOK);
}

void BillEntryBar::setInputType()
{
    // In barcode entry only the barcode box takes input; in goods-number entry the barcode box is
    // off and the number, name, model and specs boxes are on.
    const bool barcode = rbBarcode->isChecked();
    edBarcode->setEnabled(barcode);
    for (QWidget *box : {static_cast<QWidget *>(edGoodsNo), static_cast<QWidget *>(edGoodsName),
                         static_cast<QWidget *>(edModel), static_cast<QWidget *>(edSpecs)})
        box->setEnabled(!barcode);
}

void BillEntryBar::setSalePriceTip(const QString &tip)
{
    // The tip goes only on the boxes a goods is found by or named in; the quantity box and the
    // model and specs boxes get none. An empty tip clears it, as Qt tool tips do.
    for (QWidget *box :
         {static_cast<QWidget *>(edBarcode), static_cast<QWidget *>(edGoodsNo), static_cast<QWidget *>(edGoodsName)})
        box->setToolTip(tip);
}

// --- lines ----------------------------------------------------------------------------------

QList<GridColumn> billGoodsColumns()
{
    // All goods columns are read-only; the 货号 footer counts the lines.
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

GridColumn billMemoColumn()
{
    return {.field = QStringLiteral("memo"), .caption = QStringLiteral("备注"), .width = 220};
}

QList<GridColumn> billFigureColumns()
{
    // Quantity and amount are summed in the footer; the unit price is not.
    return {{.field = QStringLiteral("quantity"),
             .caption = QStringLiteral("数量"),
             .kind = EditorKind::Number,
             .decimalsKind = 1,
             .summary = Summary::Sum,
             .width = 100},
            {.field = QStringLiteral("price"),
             .caption = QStringLiteral("单价"),
             .kind = EditorKind::Number,
             .decimalsKind = 2,
             .width = 100},
            {.field = QStringLiteral("amount"),
             .caption = QStringLiteral("金额"),
             .kind = EditorKind::Number,
             .decimalsKind = 3,
             .summary = Summary::Sum,
             .width = 110}};
}

QList<GridColumn> billSellingColumns()
{
    // The selling price is what the clerk types and the customer sees; the
    // cost follows the store's average at save, and no print shows it.
    QList<GridColumn> columns = billFigureColumns();
    GridColumn &price = columns[1];
    GridColumn &amount = columns[2];
    price.caption = QStringLiteral("成本单价");
    amount.caption = QStringLiteral("成本金额");
    for (GridColumn *cost : {&price, &amount}) {
        cost->readOnly = true;
        cost->tag = kNoPrintColumnTag;
    }
    // The sale columns are copied after the cost changes, so they must undo the read-only flag and
    // the no-print tag.
    GridColumn salePrice = price;
    salePrice.field = QStringLiteral("sale_price");
    salePrice.caption = QStringLiteral("售价");
    GridColumn saleAmount = amount;
    saleAmount.field = QStringLiteral("sale_amount");
    saleAmount.caption = QStringLiteral("销售金额");
    for (GridColumn *sale : {&salePrice, &saleAmount}) {
        sale->readOnly = false;
        sale->tag = 0;
    }
    // Inserting at 1 and then 2 gives 数量, 售价, 销售金额, 成本单价, 成本金额. The price and amount references
    // are no longer used once the list changes.
    columns.insert(1, salePrice);
    columns.insert(2, saleAmount);
    return columns;
}

GridColumn billDeleteColumn(std::function<void(int row)> remove)
{
    // The column has no field; a click hands the line's row to remove.
    return {.caption = QStringLiteral("删除"),
            .kind = EditorKind::Button,
            .onButton = std::move(remove),
            .width = 56,
            .tag = kNoPrintColumnTag,
            .buttonText = QStringLiteral("删除")};
}

PrintColumns billPrintedHeader(const BillKind &kind)
{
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
    // A field whose kind label is empty is not printed; the fixed labels always are.
    for (const auto &[field, label] : fields)
        if (!label.isEmpty())
            out << PrintColumn{.fieldName = field,
                               .caption = QString(label).remove(QStringLiteral("：")),
                               .format =
                                   field == QLatin1String("create_date") ? QStringLiteral("yyyy-MM-dd") : QString()};
    return out;
}
