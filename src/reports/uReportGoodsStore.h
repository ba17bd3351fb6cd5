#pragma once

#include "frames/uBaseReport.h"

// "货品库存表": stock on hand per goods and warehouse, from sp_store_goods.
class TfrmReportGoodsStore : public TfrmBaseReport
{
    Q_OBJECT
public:
    explicit TfrmReportGoodsStore(QWidget *parent = nullptr);
};
