/*
 * Edits opening stock: one row per warehouse and goods item, with quantity, price and amount. The
 * warehouse and goods number cells are references that store ids, and the goods picker also
 * returns the purchase price that seeds a new row's price. The amount follows quantity times price
 * whenever either changes. Before a post the row is checked for another row with the same
 * warehouse and goods and then rounded; the last saved or typed warehouse seeds the next new row,
 * and deleting purges marked rows from the table.
 */
#include "uListStoreBegin.h"

#include "data/uFunction.h"
#include "data/udm.h"
#include "frames/ListColumns.h"
#include "uListGoods.h"
#include "uListStore.h"

#include <QDateTime>

namespace {

// Extra picker field, read back in takeReference as the default price.
const QString kInPrice = QStringLiteral("in_price");

// The goods picker, handing back the purchase price a new row starts at as well.
PickerCall goodsPickerWithPrice()
{
    // Appends in_price to whatever fields the caller asks for, so the base reference handling
    // still gets its own fields.
    PickerCall pick = TfrmBaseList::pickerOf<TfrmListGoods>(TfrmListGoods::pickerSize());
    return [pick](QWidget *owner, const QStringList &fields) { return pick(owner, fields + QStringList{kInPrice}); };
}

// Rounded as a saved row is: quantity and price to the company's places, the
// amount worked out from the rounded values.
void completeStoreBegin(const QStringList &fields, QVariantList &values)
{
    // Each field is looked up by name, so the three fields are assumed present in the list. The
    // amount is worked out from the already rounded quantity and price: if they round to 3 and
    // 1.25, the amount is 3.75 before its own rounding.
    const TfrmDM &module = TfrmDM::instance();
    const qsizetype quantity = fields.indexOf(QStringLiteral("quantity"));
    const qsizetype price = fields.indexOf(QStringLiteral("price"));
    const qsizetype amount = fields.indexOf(QStringLiteral("amount"));
    values[quantity] = module.formatFloat(values[quantity].toDouble(), 1);
    values[price] = module.formatFloat(values[price].toDouble(), 2);
    values[amount] = module.formatFloat(values[quantity].toDouble() * values[price].toDouble(), 3);
}

// Rows are matched on the warehouse and goods pair. The amount is not an import column; it is
// listed among the completed fields that completeStoreBegin fills.
ImportDefinition storeBeginImport()
{
    return {.columns = {{.field = QStringLiteral("store_id"),
                         .caption = QStringLiteral("仓库编号"),
                         .synonyms = {QStringLiteral("仓库")},
                         .kind = ImportKind::Reference,
                         .example = QStringLiteral("01"),
                         .table = QStringLiteral("tb_store"),
                         .keyColumn = QStringLiteral("store_no"),
                         .names = QStringLiteral("仓库")},
                        {.field = QStringLiteral("goods_id"),
                         .caption = QStringLiteral("货号"),
                         .synonyms = {QStringLiteral("编码"), QStringLiteral("编号"), QStringLiteral("商品编码"),
                                      QStringLiteral("货品编号")},
                         .kind = ImportKind::Reference,
                         .example = QStringLiteral("0001"),
                         .table = QStringLiteral("tb_goods"),
                         .keyColumn = QStringLiteral("goods_no"),
                         .names = QStringLiteral("货品")},
                        {.field = QStringLiteral("quantity"),
                         .caption = QStringLiteral("数量"),
                         .synonyms = {QStringLiteral("期初数量"), QStringLiteral("库存数量")},
                         .kind = ImportKind::Number,
                         .required = true,
                         .notNegative = true,
                         .example = QStringLiteral("100")},
                        {.field = QStringLiteral("price"),
                         .caption = QStringLiteral("单价"),
                         .synonyms = {QStringLiteral("成本价"), QStringLiteral("期初单价")},
                         .kind = ImportKind::Number,
                         .required = true,
                         .notNegative = true,
                         .example = QStringLiteral("1.2")}},
            .keyFields = {QStringLiteral("store_id"), QStringLiteral("goods_id")},
            .existingCondition = QStringLiteral("del=0"),
            .complete = completeStoreBegin,
            .completedFields = {QStringLiteral("amount")}};
}

ListDefinition storeBeginList()
{
    // Left joins keep a row listed even when its warehouse or goods row is missing. The query has
    // no del filter, and "where 1=1" lets further conditions be appended with "and".
    const QString sql =
        QStringLiteral("select a.*, b.store_no,b.store_name,c.goods_no,c.goods_name,c.model,c.specs,c.unit,c.pym from "
                       "tb_store_begin a \n"
                       "left join tb_store b on (b.id=a.store_id)\n"
                       "left join tb_goods c on (c.id=a.goods_id)\n"
                       "where 1=1");
    return {
        .caption = QStringLiteral("期初库存"),
        .formName = QStringLiteral("frmListStoreBegin"),
        .designedSql = sql,
        .updateTable = QStringLiteral("tb_store_begin"),
        .openSql = sql,
        .columns = {textColumn("store_no", "仓库编号", EditorKind::Ellipsis),
                    labelColumn("store_name", "仓库名称"),
                    textColumn("goods_no", "货号", EditorKind::Ellipsis),
                    labelColumn("goods_name", "品名"),
                    labelColumn("model", "型号"),
                    labelColumn("specs", "规格"),
                    labelColumn("unit", "单位"),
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
                    createdColumn(EditorKind::DateTime)},
        .nameField = QStringLiteral("goods_name"),
        .required = {{QStringLiteral("store_id"), QStringLiteral("请输入仓库!")},
                     {QStringLiteral("goods_id"), QStringLiteral("请输入货品!")}},
        .references = {numberedReference(QStringLiteral("store"), QStringLiteral("tb_store"),
                                         TfrmBaseList::pickerOf<TfrmListStore>(),
                                         QStringLiteral("请输入正确仓库编号!")),
                       // Of several goods with one number the first is taken.
                       numberedReference(QStringLiteral("goods"), QStringLiteral("tb_goods"), goodsPickerWithPrice(),
                                         QStringLiteral("请输入正确货物编号!"),
                                         {QStringLiteral("model"), QStringLiteral("specs"), QStringLiteral("unit")})},
        .import = storeBeginImport()};
}

} // namespace

TfrmListStoreBegin::TfrmListStoreBegin(QWidget *parent)
    : TfrmBaseList(storeBeginList(), parent), fdQuery(FDQuery1.connection())
{
    cxGrid1->setAutoWidth(true);
}

void TfrmListStoreBegin::FDQuery1NewRecord()
{
    // The base defaults are overwritten: a new row starts not stopped, stamped with the current
    // time, and in the last warehouse saved or typed.
    TfrmBaseList::FDQuery1NewRecord();
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
    FDQuery1.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime());
    FDQuery1.setValue(QStringLiteral("store_id"), storeID);
    FDQuery1.setValue(QStringLiteral("store_no"), storeNo);
    FDQuery1.setValue(QStringLiteral("store_name"), storeName);
}

void TfrmListStoreBegin::FDQuery1FieldChanged(const QString &fieldName)
{
    // Only quantity and price drive the amount; a change to any other field, amount included,
    // returns here.
    if (fieldName != QLatin1String("quantity") && fieldName != QLatin1String("price"))
        return;
    const double amount =
        FDQuery1.value(QStringLiteral("price")).toDouble() * FDQuery1.value(QStringLiteral("quantity")).toDouble();
    const QVariant present = FDQuery1.value(QStringLiteral("amount"));
    // Written only when the amount is missing or differs. Example: quantity 10 and price 1.5 give
    // 15.
    if (present.isNull() || present.toDouble() != amount)
        FDQuery1.setValue(QStringLiteral("amount"), amount);
}

bool TfrmListStoreBegin::takeReference(const ListReference &reference, const PickedRow &chosen, bool typed)
{
    // The following new rows start here, even when this row is cancelled.
    if (typed && reference.idField == QLatin1String("store_id")) {
        storeID = chosen.id;
        storeNo = chosen.text(QStringLiteral("store_no"));
        storeName = chosen.text(QStringLiteral("store_name"));
    }
    // When the base rejects the reference, nothing more is done, but the warehouse remembered
    // above stays.
    if (!TfrmBaseList::takeReference(reference, chosen, typed))
        return false;
    // A row without a price of its own starts at the goods' purchase price.
    const QVariant price = FDQuery1.value(QStringLiteral("price"));
    // A price of 0 counts as no price, so it is replaced by the goods' in_price.
    if (reference.idField == QLatin1String("goods_id") && (price.isNull() || price.toDouble() == 0))
        FDQuery1.setValue(QStringLiteral("price"), chosen.value(kInPrice));
    return true;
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
    // Closed at once; fdQuery serves only as a scratch query.
    fdQuery.close();
    return found;
}

bool TfrmListStoreBegin::FDQuery1BeforePost()
{
    // The base checks run first; if one fails, the row is refused before any query is sent.
    if (!TfrmBaseList::FDQuery1BeforePost())
        return false;
    if (isDuplicate()) {
        // Returning false keeps the row from being posted.
        showWarning(this, QStringLiteral("保存"), QStringLiteral("请不要重复输入货品!"));
        return false;
    }
    const TfrmDM &module = dm();
    // Rounding the quantity and the price works the amount out again from the rounded values.
    FDQuery1.setValue(QStringLiteral("quantity"),
                      module.formatFloat(FDQuery1.value(QStringLiteral("quantity")).toDouble(), 1));
    FDQuery1.setValue(QStringLiteral("price"),
                      module.formatFloat(FDQuery1.value(QStringLiteral("price")).toDouble(), 2));
    // Reads the amount recomputed from the rounded quantity and price, then rounds it as well.
    FDQuery1.setValue(QStringLiteral("amount"),
                      module.formatFloat(FDQuery1.value(QStringLiteral("amount")).toDouble(), 3));
    // The warehouse is remembered only after every check passes, so a refused row does not seed
    // the next one.
    storeID = FDQuery1.value(QStringLiteral("store_id")).toInt();
    storeNo = FDQuery1.value(QStringLiteral("store_no")).toString();
    storeName = FDQuery1.value(QStringLiteral("store_name")).toString();
    return true;
}

void TfrmListStoreBegin::deleteCurrentRow()
{
    // The base handles the row first. Then every row marked del=1 in the whole table is removed,
    // not only this one, and the list is reloaded.
    TfrmBaseList::deleteCurrentRow();
    // Opening stock keeps no deleted rows: whatever is marked leaves the table.
    dm().execSQL(QStringLiteral("delete from tb_store_begin where del=1"));
    FDQuery1.refresh();
}
