#pragma once

#include "frames/EntryNumberBox.h"
#include "frames/GridColumn.h"
#include "printing/PrintColumns.h"

#include <QWidget>

class ButtonEdit;
class Dataset;
class FieldBinding;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct BillKind;

// The header of a bill: date, number, source number, maker, the department,
// employee, stores and partner the kind names (issuing store before the
// receiving one where both show), and the remark, bound to the header
// dataset. The picker boxes only show; what their "…" does is the editor's.
class BillHeaderPanel : public QWidget
{
    Q_OBJECT
public:
    BillHeaderPanel(const BillKind &kind, Dataset &header, QWidget *parent);

    QDateEdit *cxDBDateEdit1 = nullptr;
    QLineEdit *edBillNo = nullptr;
    QLineEdit *edOriginalBillNo = nullptr;
    QLineEdit *edMaker = nullptr;
    QLineEdit *edMemo = nullptr;
    ButtonEdit *cxDBButtonEdit1 = nullptr; // department
    ButtonEdit *cxDBButtonEdit2 = nullptr; // employee
    ButtonEdit *cxDBButtonEdit3 = nullptr; // receiving store
    ButtonEdit *cxDBButtonEdit4 = nullptr; // issuing store
    ButtonEdit *edCustomer = nullptr;      // partner

private:
    FieldBinding *m_binding = nullptr;
};

// The goods-entry bar: barcode or goods-number entry (the radio buttons), the
// goods found, the quantity and "确定". A kind adds its own boxes before "确定".
class BillEntryBar : public QWidget
{
    Q_OBJECT
public:
    explicit BillEntryBar(QWidget *parent);

    // Barcode or goods-number entry, as the radio buttons say.
    void setInputType();
    // A box placed before "确定", in the tab order where it is shown.
    void addEntryBox(const QString &caption, QWidget *box);
    // What the customer last paid for the goods found, as the tool tip of the
    // boxes it is found by (bar code, goods number) and named in.
    void setSalePriceTip(const QString &tip);

    QRadioButton *rbBarcode = nullptr;
    QRadioButton *rbGoodsNo = nullptr;
    QLineEdit *edBarcode = nullptr;
    ButtonEdit *edGoodsNo = nullptr;
    QLineEdit *edGoodsName = nullptr;
    QLineEdit *edModel = nullptr;
    QLineEdit *edSpecs = nullptr;
    QLabel *lblQuantity = nullptr;
    EntryNumberBox *edQuantity = nullptr;
    QPushButton *btnOK = nullptr;

private:
    QHBoxLayout *m_layout = nullptr;
};

// Columns of a bill's lines: the goods columns every kind's lines start with
// ("货号" … "单位"), the figures of the ordinary kinds (数量, 单价, 金额) and the
// line remark.
QList<GridColumn> billGoodsColumns();
QList<GridColumn> billFigureColumns();
GridColumn billMemoColumn();
// The figures of a sales bill: 数量, the selling price and amount (售价,
// 销售金额, edited) and the cost (成本单价, 成本金额, read-only, never printed).
QList<GridColumn> billSellingColumns();

// The "删除" button of each line, not printed; `remove` gets the line's row.
GridColumn billDeleteColumn(std::function<void(int row)> remove);

// The header as a printed bill lists it: the fields the kind shows, the remark last.
PrintColumns billPrintedHeader(const BillKind &kind);
