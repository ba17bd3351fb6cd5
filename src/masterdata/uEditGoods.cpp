/*
 * Configures the goods record dialog on tb_goods joined with tb_goods_class, with goods_name
 * required and five groups of rows 440 px wide. Besides the row and the classes it opens FDUnit
 * over tb_unit, and openData hands every unit_name to the drop-down of the "unit" row.
 */
#include "uEditGoods.h"

// FDUnit shares FDQuery1's connection, as FDClass does in the base constructor.
TfrmEditGoods::TfrmEditGoods(QWidget *parent) : TfrmRecordEdit(parent), FDUnit(FDQuery1.connection())
{
    mainSql = QStringLiteral("select  a.*,b.class_name from tb_goods a\n"
                             "LEFT JOIN tb_goods_class b on (b.id=a.class_id)\n"
                             "where 1=1");
    FDQuery1.setUpdateTable(QStringLiteral("tb_goods"));
    FDClass.setSql(QStringLiteral("select * from tb_goods_class"));
    FDUnit.setSql(QStringLiteral("select * from tb_unit"));
    setNameRule(QStringLiteral("goods_name"), QStringLiteral("请输入货品名称!"));
    // The three prices share decimalsKind 2 and the two stock limits share decimalsKind 1, so each
    // group changes together with the handling of its kind in the grid.
    setRows(
        {
            {QStringLiteral("基本资料"),
             {{.field = QStringLiteral("goods_no"), .caption = QStringLiteral("货号")},
              {.field = QStringLiteral("goods_name"), .caption = QStringLiteral("货名")},
              classRow(),
              {.field = QStringLiteral("barcode"), .caption = QStringLiteral("条码")},
              {.field = QStringLiteral("unit"), .caption = QStringLiteral("单位"), .kind = EditorKind::DropDown},
              {.field = QStringLiteral("memo"), .caption = QStringLiteral("备注")}}},
            {QStringLiteral("价格"),
             {{.field = QStringLiteral("in_price"),
               .caption = QStringLiteral("入库价"),
               .kind = EditorKind::Number,
               .decimalsKind = 2},
              {.field = QStringLiteral("out_price"),
               .caption = QStringLiteral("出库价"),
               .kind = EditorKind::Number,
               .decimalsKind = 2},
              {.field = QStringLiteral("price"),
               .caption = QStringLiteral("成本价"),
               .kind = EditorKind::Number,
               .decimalsKind = 2}}},
            {QStringLiteral("型号规格"),
             {{.field = QStringLiteral("model"), .caption = QStringLiteral("型号")},
              {.field = QStringLiteral("specs"), .caption = QStringLiteral("规格")}}},
            {QStringLiteral("库存控制"),
             {{.field = QStringLiteral("high_limit"),
               .caption = QStringLiteral("最高库存"),
               .kind = EditorKind::Number,
               .decimalsKind = 1},
              {.field = QStringLiteral("low_limit"),
               .caption = QStringLiteral("最低库存"),
               .kind = EditorKind::Number,
               .decimalsKind = 1}}},
            {QStringLiteral("系统"),
             {{.field = QStringLiteral("create_date"),
               .caption = QStringLiteral("创建时间"),
               .kind = EditorKind::DateTime},
              {.field = QStringLiteral("is_stop"), .caption = QStringLiteral("停用"), .kind = EditorKind::Check},
              {.field = QStringLiteral("pym"), .caption = QStringLiteral("拼音码"), .kind = EditorKind::ReadOnly}}},
        },
        440);
}

void TfrmEditGoods::openData()
{
    // The base opens the row and the classes before the unit names are gathered.
    TfrmRecordEdit::openData();
    FDUnit.open();
    QStringList units;
    // Names are read by row index in query order; an empty tb_unit gives an empty list, and the
    // unit can still be typed.
    for (int row = 0; row < FDUnit.recordCount(); ++row)
        units << FDUnit.valueAt(row, QStringLiteral("unit_name")).toString();
    // Items are set by field name, so "unit" must match the row laid out in setRows.
    cxDBVerticalGrid1->setItems(QStringLiteral("unit"), units);
}
