/*
 * Borrowed-in goods: sp_get_borrow_in fills tb_borrow_goods, and goodsQuantityList then shows its
 * nonzero rows.
 */
#include "uReportBorrowIn.h"

#include "StockReportParts.h"

TfrmReportBorrowIn::TfrmReportBorrowIn(QWidget *parent)
    : TfrmBaseReport(goodsQuantityList(QStringLiteral("借进货品查询"), QStringLiteral("frmReportBorrowIn"),
                                       QStringLiteral("sp_get_borrow_in"), QStringLiteral("tb_borrow_goods")),
                     parent)
{}
