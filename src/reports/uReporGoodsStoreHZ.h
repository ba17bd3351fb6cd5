#pragma once

#include "frames/uBaseReport.h"

// "货品收发汇总表": per goods and warehouse the balance at the start of a
// period, what came in and went out in it (sp_store_hz), and the closing
// balance, which the client computes and rounds to the company's decimals.
class TfrmReportGoodsStoreHZ : public TfrmBaseReport
{
    Q_OBJECT
public:
    explicit TfrmReportGoodsStoreHZ(QWidget *parent = nullptr);
};
