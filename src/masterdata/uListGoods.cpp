/*
 * Builds the goods screen on the class tree frame and turns it into a multi-select picker. The
 * ListDefinition and ClassTreeDefinition describe the queries, columns, record dialog and
 * spreadsheet import. The constructor adds a client-only boolean "select" field to FDQuery1 and
 * wires Ctrl+A, a context menu and the header click to mark rows. Marking goes through
 * markShownRows, which maps grid rows to dataset rows. showSelectColumn keeps the column, actions
 * and menu in step with select mode whenever the mode changes or the screen is shown, and pickMany
 * runs a modal picker and copies the ticked rows out.
 */
#include "uListGoods.h"

#include "data/Interaction.h"
#include "frames/ListColumns.h"
#include "uEditGoods.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace {

// Name of the client field that holds each row's tick; it is also used to find that field's grid
// column.
const QString kSelect = QStringLiteral("select");
// The classes the tree shows: a removed class is stopped.
const QString kShownClasses = QStringLiteral("is_stop=0 and del=0");

// Import columns, keyed on goods_no. The class column takes a path such as 食品/饮料 and looks it up
// only among shown classes; prices and stock limits must not be negative.
ImportDefinition goodsImport()
{
    return {.columns = {{.field = QStringLiteral("goods_no"),
                         .caption = QStringLiteral("货号"),
                         .synonyms = {QStringLiteral("编码"), QStringLiteral("编号"), QStringLiteral("商品编码"),
                                      QStringLiteral("货品编号"), QStringLiteral("商品编号")},
                         .required = true,
                         .example = QStringLiteral("0001")},
                        {.field = QStringLiteral("goods_name"),
                         .caption = QStringLiteral("品名"),
                         .synonyms = {QStringLiteral("名称"), QStringLiteral("货名"), QStringLiteral("商品名称"),
                                      QStringLiteral("货品名称")},
                         .example = QStringLiteral("矿泉水")},
                        {.field = QStringLiteral("barcode"),
                         .caption = QStringLiteral("条码"),
                         .synonyms = {QStringLiteral("条形码")},
                         .example = QStringLiteral("6901234567892")},
                        {.field = QStringLiteral("class_id"),
                         .caption = QStringLiteral("所属分类"),
                         .synonyms = {QStringLiteral("分类"), QStringLiteral("类别"), QStringLiteral("商品分类"),
                                      QStringLiteral("货品分类")},
                         .kind = ImportKind::ClassPath,
                         .example = QStringLiteral("食品/饮料"),
                         .table = QStringLiteral("tb_goods_class"),
                         .condition = kShownClasses},
                        {.field = QStringLiteral("unit"),
                         .caption = QStringLiteral("单位"),
                         .synonyms = {QStringLiteral("计量单位")},
                         .kind = ImportKind::Unit,
                         .example = QStringLiteral("瓶")},
                        {.field = QStringLiteral("model"),
                         .caption = QStringLiteral("型号"),
                         .synonyms = {QStringLiteral("规格型号")},
                         .example = QStringLiteral("550ml")},
                        {.field = QStringLiteral("specs"),
                         .caption = QStringLiteral("规格"),
                         .example = QStringLiteral("24瓶/箱")},
                        {.field = QStringLiteral("in_price"),
                         .caption = QStringLiteral("入库价"),
                         .synonyms = {QStringLiteral("进价"), QStringLiteral("采购价")},
                         .kind = ImportKind::Number,
                         .notNegative = true,
                         .example = QStringLiteral("1.2")},
                        {.field = QStringLiteral("out_price"),
                         .caption = QStringLiteral("出库价"),
                         .synonyms = {QStringLiteral("售价"), QStringLiteral("销售价")},
                         .kind = ImportKind::Number,
                         .notNegative = true,
                         .example = QStringLiteral("2")},
                        {.field = QStringLiteral("price"),
                         .caption = QStringLiteral("成本价"),
                         .synonyms = {QStringLiteral("成本")},
                         .kind = ImportKind::Number,
                         .notNegative = true,
                         .example = QStringLiteral("1.2")},
                        {.field = QStringLiteral("high_limit"),
                         .caption = QStringLiteral("最高库存"),
                         .kind = ImportKind::Number,
                         .notNegative = true,
                         .example = QStringLiteral("500")},
                        {.field = QStringLiteral("low_limit"),
                         .caption = QStringLiteral("最低库存"),
                         .kind = ImportKind::Number,
                         .notNegative = true,
                         .example = QStringLiteral("20")},
                        {.field = QStringLiteral("memo"), .caption = QStringLiteral("备注")},
                        {.field = QStringLiteral("is_stop"),
                         .caption = QStringLiteral("停用"),
                         .kind = ImportKind::Flag,
                         .example = QStringLiteral("否")}},
            .keyFields = {QStringLiteral("goods_no")},
            .existingCondition = QStringLiteral("del=0")};
}

// A number editor whose decimal places follow setting kind 2, the kind shared by the price
// columns.
GridColumn priceColumn(const char *field, const char *caption)
{
    GridColumn column = textColumn(field, caption, EditorKind::Number);
    column.decimalsKind = 2;
    return column;
}

// Few need it: out of sight until the person shows it with the column chooser.
GridColumn hiddenColumn(GridColumn column)
{
    column.hidden = true;
    return column;
}

// The list and open queries are the same and leave out stopped goods. class_name is a label column
// also named among the tree's lookups, and the barcode and two price columns start hidden.
ListDefinition goodsList()
{
    const QString sql = QStringLiteral("select * from tb_goods where is_stop=0 and del=0");
    return {.caption = QStringLiteral("货品"),
            .formName = QStringLiteral("frmListGoods"),
            .designedSql = sql,
            .updateTable = QStringLiteral("tb_goods"),
            .openSql = sql,
            .columns = {textColumn("select", "选择", EditorKind::Check), textColumn("goods_no", "货号"),
                        textColumn("goods_name", "品名"), pinyinColumn(EditorKind::Text), textColumn("unit", "单位"),
                        textColumn("model", "型号"), textColumn("specs", "规格"), labelColumn("class_name", "所属分类"),
                        hiddenColumn(textColumn("barcode", "条码")), hiddenColumn(priceColumn("in_price", "入库价")),
                        hiddenColumn(priceColumn("out_price", "出库价")),
                        createdColumn(EditorKind::ReadOnly, "创建日期"), stoppedColumn()},
            .nameField = QStringLiteral("goods_name"),
            .required = {{QStringLiteral("goods_name"), QStringLiteral("请输入货品名称!")}},
            .pinyinOf = QStringLiteral("goods_name"),
            .recordDialog = recordDialogOf<TfrmEditGoods>(QStringLiteral("新增货品"), QStringLiteral("修改货品")),
            .import = goodsImport()};
}

// Classes are filtered by the same condition the import uses for class paths, so the tree and the
// import agree on which classes exist.
ClassTreeDefinition goodsClasses()
{
    return {.table = QStringLiteral("tb_goods_class"),
            .sql = QStringLiteral("select * from tb_goods_class where ") + kShownClasses,
            .listSql = QStringLiteral("select * from tb_goods where is_stop=0 and del=0"),
            .addCaption = QStringLiteral("新增商品分类"),
            .renameCaption = QStringLiteral("修改货品分类"),
            .lookups = {QStringLiteral("class_name")}};
}

} // namespace

TfrmListGoods::TfrmListGoods(QWidget *parent) : TfrmListTree(goodsList(), goodsClasses(), parent)
{
    // The mark lives in the screen's rows only and starts off.
    FDQuery1.addClientField(kSelect, QMetaType::Bool, false);
    // The picker ticks every goods shown at once: Ctrl+A, the grid's context menu
    // or a click on the "选择" header.
    actMarkAll = new QAction(QStringLiteral("全选"), this);
    // WidgetWithChildrenShortcut limits Ctrl+A to this screen and its children.
    actMarkAll->setShortcut(QKeySequence::SelectAll);
    actMarkAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actUnmarkAll = new QAction(QStringLiteral("全部取消"), this);
    // Both actions go through markShownRows, so a filtered grid marks only the rows it shows.
    connectGuarded(actMarkAll, &QAction::triggered, [this] { markShownRows(true); });
    connectGuarded(actUnmarkAll, &QAction::triggered, [this] { markShownRows(false); });
    // The actions appear as the table's menu only under ActionsContextMenu, which showSelectColumn
    // sets in select mode alone.
    cxGrid1->table()->addActions({actMarkAll, actUnmarkAll});
    // The filter catches Ctrl+A before the table uses it to select cells; see eventFilter.
    cxGrid1->table()->installEventFilter(this);
    connectGuarded(cxGrid1->table()->horizontalHeader(), &QHeaderView::sectionClicked, [this](int column) {
        // A header click toggles only in the picker and only on the select column; clicks on other
        // sections are ignored here.
        if (selectmode() && column == cxGrid1->columnOf(kSelect))
            toggleShownRows();
    });
    // Sets the column and actions for the starting mode, before any setselectmode call.
    showSelectColumn();
}

bool TfrmListGoods::eventFilter(QObject *watched, QEvent *event)
{
    // Only a key press on the table that matches select-all while in select mode is consumed.
    // Everything else, including Ctrl+A outside the picker, goes on to the base filter.
    if (watched == cxGrid1->table() && selectmode() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::SelectAll)) {
        markShownRows(true);
        return true;
    }
    return TfrmListTree::eventFilter(watched, event);
}

void TfrmListGoods::markShownRows(bool on)
{
    // Walks shown rows, not dataset rows. A shown row that maps to a negative dataset row is
    // skipped.
    for (int shown = 0; shown < cxGrid1->shownRowCount(); ++shown)
        if (const int row = cxGrid1->datasetRow(shown); row >= 0)
            FDQuery1.setClientValue(row, kSelect, on);
}

void TfrmListGoods::toggleShownRows()
{
    // Stops at the first unticked shown row. Example: shown rows ticked, ticked, unticked give all
    // false, so every shown row gets ticked; if all three were ticked, all are cleared. With no
    // shown rows, nothing is marked.
    bool all = true;
    for (int shown = 0; shown < cxGrid1->shownRowCount() && all; ++shown)
        if (const int row = cxGrid1->datasetRow(shown); row >= 0)
            all = FDQuery1.valueAt(row, kSelect).toBool();
    markShownRows(!all);
}

void TfrmListGoods::setselectmode(bool on)
{
    // The base changes the mode first so showSelectColumn reads the new value.
    TfrmListTree::setselectmode(on);
    showSelectColumn();
}

void TfrmListGoods::showSelectColumn()
{
    // Outside select mode the column is hidden and the default context menu returns, so the mark
    // actions are reachable only in the picker.
    cxGrid1->table()->setColumnHidden(cxGrid1->columnOf(kSelect), !selectmode());
    actMarkAll->setEnabled(selectmode());
    actUnmarkAll->setEnabled(selectmode());
    cxGrid1->table()->setContextMenuPolicy(selectmode() ? Qt::ActionsContextMenu : Qt::DefaultContextMenu);
}

void TfrmListGoods::showEvent(QShowEvent *event)
{
    TfrmListTree::showEvent(event);
    // A saved layout must not show the marks outside the picker, nor hide them in it.
    showSelectColumn();
}

void TfrmListGoods::cxGrid1DblClick(int row)
{
    // In the picker a double-click ticks or unticks the row; it needs no right, since nothing is stored.
    if (selectmode())
        FDQuery1.setClientValue(row, kSelect, !FDQuery1.valueAt(row, kSelect).toBool());
}

QList<int> TfrmListGoods::checkedRows() const
{
    // Scans every dataset row, not just the shown ones, so rows ticked before a filter was applied
    // are still returned.
    QList<int> rows;
    for (int row = 0; row < FDQuery1.recordCount(); ++row)
        if (FDQuery1.valueAt(row, kSelect).toBool())
            rows << row;
    return rows;
}

QStringList TfrmListGoods::pickedFields()
{
    return {QStringLiteral("goods_no"), QStringLiteral("goods_name"), QStringLiteral("unit"), QStringLiteral("model"),
            QStringLiteral("specs")};
}

QList<PickedRow> TfrmListGoods::pickMany(QWidget *owner)
{
    // The picker is a local object that lives only for the modal run, so the rows are copied out
    // before it goes away.
    TfrmListGoods picker(owner);
    picker.setselectmode(true);
    picker.resize(pickerSize());
    QList<PickedRow> chosen;
    // Anything but Accepted returns an empty list, even when rows were ticked.
    if (interaction().runModal(&picker) != QDialog::Accepted)
        return chosen;
    for (int row : picker.checkedRows())
        chosen << PickedRow::fromRow(picker.FDQuery1, row, pickedFields());
    return chosen;
}
