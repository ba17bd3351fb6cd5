/*
 * Stock on hand: sp_store_goods fills temp_store_goods, and goodsQuantityList shows its nonzero
 * rows.
 */
#include "uReportGoodsStore.h"

#include "StockReportParts.h"

TfrmReportGoodsStore::TfrmReportGoodsStore(QWidget *parent)
    : TfrmBaseReport(goodsQuantityList(QStringLiteral("货品库存表"), QStringLiteral("frmReportGoodsStore"),
                                       QStringLiteral("sp_store_goods"), QStringLiteral("temp_store_goods")),
                     parent)
{}
