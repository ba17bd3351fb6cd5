#pragma once

#include "frames/uBaseReport.h"

// "货品库存报警表": goods whose stock lies above their upper or below their
// lower limit, and goods with a lower limit that are out of stock altogether.
// It has no filters; it is read once when it is first shown, and "刷新"
// re-reads what the last stock query of this client left.
class TfrmReportGoodsStoreWarn : public TfrmBaseReport
{
    Q_OBJECT
public:
    explicit TfrmReportGoodsStoreWarn(QWidget *parent = nullptr);

    void opendata() override;
};
