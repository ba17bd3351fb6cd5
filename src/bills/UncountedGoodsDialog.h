#pragma once

#include "BillEntryPolicy.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// After counted quantities came in from a sheet: the goods the counted store
// holds that the sheet did not count ("未盘点"). The person leaves them out
// of the count ("不计入", also on closing) or counts them as zero ("计为零").
class UncountedGoodsDialog : public QDialog
{
    Q_OBJECT
public:
    enum Choice { CountAsZero = 10 }; // result code beside Rejected (left out)
    // The book quantities shown with `decimals` places.
    UncountedGoodsDialog(const QList<BillGoods> &goods, int decimals, QWidget *parent = nullptr);

    QLabel *lblSummary = nullptr;
    QTableWidget *cxGrid1 = nullptr;
    QPushButton *btnZero = nullptr;
    QPushButton *btnLeaveOut = nullptr;
};
