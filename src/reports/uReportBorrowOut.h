#pragma once

#include "frames/uBaseReport.h"

// "借出货品查询": goods still lent to partners, from sp_get_borrow_out. It
// reads the same result table as "借进货品查询": "刷新" shows whichever of the
// two queries ran last.
class TfrmReportBorrowOut : public TfrmBaseReport
{
    Q_OBJECT
public:
    explicit TfrmReportBorrowOut(QWidget *parent = nullptr);
};
