#pragma once

#include "frames/uBaseReport.h"

// "借进货品查询": goods still borrowed from partners, from sp_get_borrow_in.
class TfrmReportBorrowIn : public TfrmBaseReport
{
    Q_OBJECT
public:
    explicit TfrmReportBorrowIn(QWidget *parent = nullptr);
};
