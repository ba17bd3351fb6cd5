#include "uListStoreBegin.h"

#include "data/uFunction.h"
#include "data/udm.h"
#include "uListGoods.h"
#include "uListStore.h"

#include <QDateTime>

namespace {
const QString kDesignedSql = QStringLiteral(
    "select a.*, b.store_no,b.store_name,c.goods_no,c.goods_name,c.model,c.specs,c.unit,c.pym from tb_store_begin a \n"
    "left join tb_store b on (b.id=a.store_id)\n"
    "left join tb_goods c on (c.id=a.goods_id)\n"
    "where 1=1");
const QStringList kStoreFields = {QStringLiteral("store_no"), QStringLiteral("store_name")};
const QStringList kGoodsFields = {QStringLiteral("goods_no"), QStringLiteral("goods_name"), QStringLiteral("model"),
                                  QStringLiteral("specs"), QStringLiteral("unit")};
const QString kInPrice = QStringLiteral("in_price");
} // namespace

TfrmListStoreBegin::TfrmListStoreBegin(QWidget *parent)
    : TfrmBaseList(QStringLiteral("期初库存"), QStringLiteral("frmListStoreBegin"), kDesignedSql, parent),
      fdQuery(FDQuery1.connection())
{
    FDQuery1.setUpdateTable(QStringLiteral("tb_store_begin"));
    auto label = [](const char *field, const char *caption) {
        return GridColumn{
            .field = QString::fromLatin1(field), .caption = QString::fromUtf8(caption), .kind = EditorKind::ReadOnly};
    };
    cxGrid1->setColumns({
        {.field = QStringLiteral("store_no"),
         .caption = QStringLiteral("仓库编号"),
         .kind = EditorKind::Ellipsis,
         .onButton = [this](int) { btnStoreClick(); },
         .onValidate = [this](const QString &text) { return storeNoValidate(text); }},
        label("store_name", "仓库名称"),
        {.field = QStringLiteral("goods_no"),
         .caption = QStringLiteral("货号"),
         .kind = EditorKind::Ellipsis,
         .onButton = [this](int) { btnGoodsClick(); },
         .onValidate = [this](const QString &text) { return goodsNoValidate(text); }},
        label("goods_name", "品名"),
        label("model", "型号"),
        label("specs", "规格"),
        label("unit", "单位"),
        {.field = QStringLiteral("quantity"),
         .caption = QStringLiteral("数量"),
         .kind = EditorKind::Number,
         .decimalsKind = 1},
        {.field = QStringLiteral("price"),
         .caption = QStringLiteral("单价"),
         .kind = EditorKind::Number,
         .decimalsKind = 2},
        {.field = QStringLiteral("amount"),
         .caption = QStringLiteral("金额"),
         .kind = EditorKind::Number,
         .decimalsKind = 3,
         .readOnly = true},
        {.field = QStringLiteral("create_date"), .caption = QStringLiteral("创建时间"), .kind = EditorKind::DateTime},
    });
    cxGrid1->setAutoWidth(true);
    setNameField(QStringLiteral("goods_name"));
}

void TfrmListStoreBegin::opendata()
{
    FDQuery1.setSql(mainSql);
    FDQuery1.open();
}

void TfrmListStoreBegin::FDQuery1NewRecord()
{
    TfrmBaseList::FDQuery1NewRecord();
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
    FDQuery1.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime());
    FDQuery1.setValue(QStringLiteral("store_id"), storeID);
    FDQuery1.setValue(QStringLiteral("store_no"), storeNo);
    FDQuery1.setValue(QStringLiteral("store_name"), storeName);
}

void TfrmListStoreBegin::FDQuery1FieldChanged(const QString &fieldName)
{
    if (fieldName != QLatin1String("quantity") && fieldName != QLatin1String("price"))
        return;
    const double amount =
        FDQuery1.value(QStringLiteral("price")).toDouble() * FDQuery1.value(QStringLiteral("quantity")).toDouble();
    const QVariant present = FDQuery1.value(QStringLiteral("amount"));
    if (present.isNull() || present.toDouble() != amount)
        FDQuery1.setValue(QStringLiteral("amount"), amount);
}

void TfrmListStoreBegin::btnStoreClick()
{
    if (FDQuery1.recNo() < 0)
        return;
    if (const auto store = pick<TfrmListStore>(this, kStoreFields))
        takePicked(*store, QStringLiteral("store_id"), kStoreFields);
}

bool TfrmListStoreBegin::storeNoValidate(const QString &typed)
{
    // Stopped and deleted warehouses are found too: the number names the warehouse, whatever its state.
    const auto store = lookupTyped(QStringLiteral("tb_store"), QStringLiteral("store_no"), typed,
                                   QStringLiteral("请输入正确仓库编号!"));
    if (!store)
        return false;
    // The following new rows start here, even when this row is cancelled.
    storeID = store->id;
    storeNo = store->text(QStringLiteral("store_no"));
    storeName = store->text(QStringLiteral("store_name"));
    takePicked(*store, QStringLiteral("store_id"), kStoreFields);
    return true;
}

void TfrmListStoreBegin::btnGoodsClick()
{
    if (FDQuery1.recNo() < 0)
        return;
    if (const auto goods = pick<TfrmListGoods>(this, kGoodsFields + QStringList{kInPrice}, TfrmListGoods::pickerSize()))
        takeGoods(*goods);
}

bool TfrmListStoreBegin::goodsNoValidate(const QString &typed)
{
    // Stopped and deleted goods are found too; of several with one number the first is taken.
    const auto goods = lookupTyped(QStringLiteral("tb_goods"), QStringLiteral("goods_no"), typed,
                                   QStringLiteral("请输入正确货物编号!"));
    if (goods)
        takeGoods(*goods);
    return goods.has_value();
}

void TfrmListStoreBegin::takeGoods(const PickedRow &goods)
{
    if (!takePicked(goods, QStringLiteral("goods_id"), kGoodsFields))
        return;
    const QVariant price = FDQuery1.value(QStringLiteral("price"));
    if (price.isNull() || price.toDouble() == 0)
        FDQuery1.setValue(QStringLiteral("price"), goods.value(kInPrice));
}

bool TfrmListStoreBegin::isDuplicate()
{
    // A saved row is not its own duplicate; a new row has no id yet.
    fdQuery.setSql(QStringLiteral("select * from tb_store_begin where store_id=%1 and goods_id=%2 and id<>%3")
                       .arg(FDQuery1.value(QStringLiteral("store_id")).toInt())
                       .arg(FDQuery1.value(QStringLiteral("goods_id")).toInt())
                       .arg(FDQuery1.value(QStringLiteral("id")).toInt()));
    fdQuery.open();
    const bool found = !fdQuery.isEmpty();
    fdQuery.close();
    return found;
}

bool TfrmListStoreBegin::FDQuery1BeforePost()
{
    if (refuseEmpty(QStringLiteral("store_id"), QStringLiteral("请输入仓库!")))
        return false;
    if (refuseEmpty(QStringLiteral("goods_id"), QStringLiteral("请输入货品!")))
        return false;
    if (isDuplicate()) {
        showWarning(this, QStringLiteral("保存"), QStringLiteral("请不要重复输入货品!"));
        return false;
    }
    const TfrmDM &module = dm();
    // Rounding the quantity and the price works the amount out again from the rounded values.
    FDQuery1.setValue(QStringLiteral("quantity"),
                      module.formatFloat(FDQuery1.value(QStringLiteral("quantity")).toDouble(), 1));
    FDQuery1.setValue(QStringLiteral("price"),
                      module.formatFloat(FDQuery1.value(QStringLiteral("price")).toDouble(), 2));
    FDQuery1.setValue(QStringLiteral("amount"),
                      module.formatFloat(FDQuery1.value(QStringLiteral("amount")).toDouble(), 3));
    storeID = FDQuery1.value(QStringLiteral("store_id")).toInt();
    storeNo = FDQuery1.value(QStringLiteral("store_no")).toString();
    storeName = FDQuery1.value(QStringLiteral("store_name")).toString();
    return true;
}

void TfrmListStoreBegin::deleteCurrentRow()
{
    TfrmBaseList::deleteCurrentRow();
    // Opening stock keeps no deleted rows: whatever is marked leaves the table.
    dm().execSQL(QStringLiteral("delete from tb_store_begin where del=1"));
    FDQuery1.refresh();
}
