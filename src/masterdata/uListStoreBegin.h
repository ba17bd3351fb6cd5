#pragma once

#include "frames/uBaseList.h"

// Opening stock ("期初库存"): per warehouse and goods item the quantity, unit
// price and amount on hand when the system is taken into use, edited in the
// grid. Warehouse and goods are chosen with their pickers or by typing their
// numbers; a new row starts in the warehouse of the row saved last (or of the
// warehouse number typed last), its price at the goods' purchase price.
// Deleted rows are removed from the table.
class TfrmListStoreBegin : public TfrmBaseList
{
    Q_OBJECT
public:
    explicit TfrmListStoreBegin(QWidget *parent = nullptr);

    // The buttons of the "仓库编号" and "货号" cells of the current row.
    void btnStoreClick() { pickReference(QStringLiteral("store_id")); }
    void btnGoodsClick() { pickReference(QStringLiteral("goods_id")); }
    // Numbers typed into those cells; false when nothing has the number.
    bool storeNoValidate(const QString &typed) { return typeReference(QStringLiteral("store_id"), typed).has_value(); }
    bool goodsNoValidate(const QString &typed) { return typeReference(QStringLiteral("goods_id"), typed).has_value(); }

    Dataset fdQuery;
    // The warehouse given to the next new row.
    int storeID = 0;
    QString storeNo;
    QString storeName;

protected:
    void FDQuery1NewRecord() override;
    bool FDQuery1BeforePost() override;
    // A typed warehouse number becomes the warehouse of the following new rows
    // at once; a goods chosen or typed brings its 入库价 to a row without a price.
    bool takeReference(const ListReference &reference, const PickedRow &chosen, bool typed) override;
    void deleteCurrentRow() override;
    // Quantity × price = amount.
    void FDQuery1FieldChanged(const QString &fieldName) override;

private:
    bool isDuplicate();
    // A goods chosen or typed into the current row; a row without a price
    // of its own starts at the goods' purchase price ("入库价").
    void takeGoods(const PickedRow &goods);
};
