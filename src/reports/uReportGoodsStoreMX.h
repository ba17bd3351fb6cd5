#pragma once

#include "frames/uBaseReport.h"

// "货品收发明细表": every movement of a period with the balance after it
// (sp_store_mx), grouped by goods; movements that issue stock are red.
// The statement that reads what sp_store_mx left, with the goods', the
// bill's and the line's texts joined; each row's change of quantity and
// amount (change_quantity, change_amount) as decimal text.
QString storeDetailStatement();

class TfrmReportGoodsStoreMX : public TfrmBaseReport
{
    Q_OBJECT
public:
    explicit TfrmReportGoodsStoreMX(QWidget *parent = nullptr);
};
