#pragma once

#include "frames/uBaseReport.h"

// "货品收发明细表": every movement of a period with the balance after it
// (sp_store_mx), grouped by goods; movements that issue stock are red.
class TfrmReportGoodsStoreMX : public TfrmBaseReport
{
    Q_OBJECT
public:
    explicit TfrmReportGoodsStoreMX(QWidget *parent = nullptr);
};
