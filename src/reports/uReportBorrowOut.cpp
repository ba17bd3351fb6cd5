/*
 * Lent-out goods: sp_get_borrow_out fills tb_borrow_goods, the same table the borrowed-in screen
 * reads.
 */
#include "uReportBorrowOut.h"

#include "StockReportParts.h"

TfrmReportBorrowOut::TfrmReportBorrowOut(QWidget *parent)
    : TfrmBaseReport(goodsQuantityList(QStringLiteral("借出货品查询"), QStringLiteral("frmReportBorrowOut"),
                                       QStringLiteral("sp_get_borrow_out"), QStringLiteral("tb_borrow_goods")),
                     parent)
{}
