/*
 * Turns a sheet of bill lines into new lines, or into a list of problems with their rows, under
 * the rules of the bill's kind. checkBillLineSheet builds a one-shot LineCheck. Its run() first
 * picks which fields hold the quantity and the price or amount, and checks that the needed columns
 * were matched. It then reads every row below the caption row and looks every goods up in at most
 * two statements, one for goods numbers and one for barcodes. All rows are read before any lookup,
 * so each distinct key is sent once. A sheet with any problem gives no lines at all.
 */
#include "BillLineSheet.h"

#include "BillDocument.h"
#include "data/BillKinds.h"
#include "data/DbConnection.h"
#include "data/udm.h"

namespace {

const QString kGoodsNo = QStringLiteral("goods_no");
const QString kBarcode = QStringLiteral("barcode");

// A count is the kind whose stores are Counted: it takes 实际数量 and 实际金额 instead of 数量 and 单价, and
// lets each goods appear only once.
bool isCount(int sign) { return billrules::requiredStores(sign) == billrules::RequiredStores::Counted; }

// One row read, before its goods is looked up.
struct ReadRow {
    // The sheet's own row number, which every problem about the row carries.
    int number = 0;
    // True when the goods-number cell was empty and key holds the barcode; findGoods sends each
    // kind of key in its own statement.
    bool byBarcode = false;
    QString key;
    NewBillLine line;
};

// Holds the state of one check: m_out gathers lines and problems step by step, and run() moves it
// out, so each LineCheck gives its result once.
class LineCheck
{
public:
    LineCheck(const BillDocument &bill, const Sheet &sheet, const ColumnMatch &match)
        : m_bill(bill), m_sign(bill.sign()), m_definition(billLineColumns(m_sign)), m_sheet(sheet), m_match(match)
    {}

    BillLineSheet run();

private:
    // Index of the sheet column matched to the field, negative when the sheet has none.
    int column(const QString &field) const { return m_match.columnOfField(m_definition, field); }
    const QString &caption(const QString &field) const;
    // A problem names the column by the caption the user sees rather than the database field, and
    // shows the cell as text.
    void problem(int row, const QString &field, const QVariant &cell, const QString &reason)
    {
        m_out.problems.append({row, caption(field), cellText(cell), reason});
    }
    bool checkColumns();
    // A figure of a row: empty (nullopt, not a problem unless required) or a number that fits.
    std::optional<double> figure(const SheetRow &row, const QString &field, bool required, bool &bad);
    void readRow(const SheetRow &row);
    QHash<QString, BillGoods> findGoods(const QString &field, bool liveOnly);
    void resolveGoods();

    const BillDocument &m_bill;
    const int m_sign;
    const ImportDefinition m_definition;
    const Sheet &m_sheet;
    const ColumnMatch &m_match;
    // Set by run() before any row is read; figure() compares against it to tell the quantity from
    // the price or amount.
    QString m_quantityField;
    QString m_valueField; // 单价, or 实际金额 on a count
    QList<ReadRow> m_rows;
    BillLineSheet m_out;
};

const QString &LineCheck::caption(const QString &field) const
{
    for (const ImportColumn &c : m_definition.columns)
        if (c.field == field)
            return c.caption;
    // A field missing from the definition is shown under its own name.
    return field;
}

bool LineCheck::checkColumns()
{
    // Missing columns are problems of row 0, found before any row is read. Either identifier
    // column is enough, but the quantity column is always needed.
    if (column(kGoodsNo) < 0 && column(kBarcode) < 0)
        m_out.problems.append({0, caption(kGoodsNo), {}, QStringLiteral("表格中没有“货号”或“条码”列，至少要有一列")});
    if (column(m_quantityField) < 0)
        m_out.problems.append({0, caption(m_quantityField), {}, QStringLiteral("表格中没有这一列，它是必填的")});
    // Any missing column makes run() stop before reading rows.
    return m_out.problems.isEmpty();
}

std::optional<double> LineCheck::figure(const SheetRow &row, const QString &field, bool required, bool &bad)
{
    const int at = column(field);
    // A field with no matched column reads as an empty cell, so a sheet without a price column
    // simply gives lines without a price.
    const QVariant cell = at < 0 ? QVariant() : row.cells.value(at);
    if (isEmptyCell(cell)) {
        if (required) {
            problem(row.number, field, cell, QStringLiteral("不能为空"));
            bad = true;
        }
        return std::nullopt;
    }
    // A number then passes up to two more tests in turn: the kind's quantity rule, for the
    // quantity only, then the detail table's limits for the column. Each test runs only if the one
    // before found nothing.
    Converted number = toNumber(cell, field != m_quantityField);
    if (number.problem.isEmpty() && field == m_quantityField)
        number.problem = billrules::quantityRefusal(m_sign, number.value.toDouble());
    if (number.problem.isEmpty())
        if (const ColumnInfo *info =
                TfrmDM::instance().FDConnection1.columns(QStringLiteral("tb_in_out_detail")).find(field))
            number.problem = info->refusal(number.value, caption(field));
    // A bad figure returns nullopt and sets bad, which makes readRow drop the row.
    if (!number.problem.isEmpty()) {
        problem(row.number, field, cell, number.problem);
        bad = true;
        return std::nullopt;
    }
    return number.value.toDouble();
}

void LineCheck::readRow(const SheetRow &row)
{
    ReadRow read;
    read.number = row.number;
    bool bad = false;
    const QVariant goodsNo = column(kGoodsNo) < 0 ? QVariant() : row.cells.value(column(kGoodsNo));
    const QVariant barcode = column(kBarcode) < 0 ? QVariant() : row.cells.value(column(kBarcode));
    // The goods number wins when both it and the barcode are filled.
    if (!isEmptyCell(goodsNo)) {
        read.key = toText(goodsNo).value.toString();
    } else if (!isEmptyCell(barcode)) {
        read.key = toText(barcode).value.toString();
        read.byBarcode = true;
    } else {
        // The problem is filed under 货号 when that column exists, else under 条码.
        problem(row.number, column(kGoodsNo) >= 0 ? kGoodsNo : kBarcode, {}, QStringLiteral("货号和条码不能都为空"));
        bad = true;
    }
    // Both figures are read even after the key failed, so one pass reports every problem of a row.
    const std::optional<double> quantity = figure(row, m_quantityField, true, bad);
    const std::optional<double> value = figure(row, m_valueField, false, bad);
    if (bad)
        return;
    // The quantity is required, so with bad still false it holds a value.
    read.line.quantity = *quantity;
    (isCount(m_sign) ? read.line.amount : read.line.price) = value;
    m_rows << read;
}

QHash<QString, BillGoods> LineCheck::findGoods(const QString &field, bool liveOnly)
{
    QVariantList keys;
    QSet<QString> seen;
    // Keys are compared through keyText, as the query's results are, so a key repeated in other
    // rows is sent only once; the text as read is what gets sent.
    for (const ReadRow &row : m_rows)
        if (row.byBarcode == (field == kBarcode) && !seen.contains(keyText(row.key))) {
            seen.insert(keyText(row.key));
            keys << row.key;
        }
    // As a typed number or a scan finds goods: the live one first, then the lowest id.
    QHash<QString, BillGoods> found;
    // The multi-argument arg() fills %1, %2 and %3 in one pass and leaves a literal %1 inside in()
    // for readIn to fill with the keys. For example, live goods numbers give "select * from
    // tb_goods where del=0 and goods_no in (%1) order by del, id".
    readIn(TfrmDM::instance().FDConnection1,
           QStringLiteral("select * from tb_goods where %1%2 in (%3) order by del, id")
               .arg(liveOnly ? QStringLiteral("del=0 and ") : QString(), field, QStringLiteral("%1")),
           keys, [&found, &field](QSqlQuery &q) {
               const QString key = keyText(q.value(field));
               // Rows arrive with live goods first (del ascending), then by lowest id, so the
               // first row kept for a key is the goods the entry bar would find.
               if (!found.contains(key))
                   found.insert(key, goodsOf(q));
           });
    return found;
}

void LineCheck::resolveGoods()
{
    const QHash<QString, BillGoods> byNumber = findGoods(kGoodsNo, true);
    // Goods numbers find live goods only; barcodes find deleted goods too when the bill's policy
    // allows it.
    const QHash<QString, BillGoods> byBarcode = findGoods(kBarcode, !m_bill.policy().findsDeletedGoods());
    QHash<int, int> countedOnRow; // a count: goods id → the sheet row that counted it
    for (ReadRow &row : m_rows) {
        const auto goods = (row.byBarcode ? byBarcode : byNumber).constFind(keyText(row.key));
        const QString field = row.byBarcode ? kBarcode : kGoodsNo;
        if (goods == (row.byBarcode ? byBarcode : byNumber).cend()) {
            problem(row.number, field, row.key, QStringLiteral("找不到%1为“%2”的货品").arg(caption(field), row.key));
            continue;
        }
        if (isCount(m_sign)) {
            // value() gives 0 for a goods not counted yet, so a positive row number means an
            // earlier row counted it. For example, goods 12 on rows 3 and 7 makes row 7 report
            // that it repeats row 3.
            if (const int first = countedOnRow.value(goods->id); first > 0) {
                problem(row.number, field, row.key,
                        QStringLiteral("与第 %1 行是同一货品，一种货品只能盘点一次").arg(first));
                continue;
            }
            countedOnRow.insert(goods->id, row.number);
        }
        // Rows are visited in sheet order, so the lines keep that order.
        row.line.goods = *goods;
        m_out.lines << row.line;
    }
}

BillLineSheet LineCheck::run()
{
    m_quantityField = billrules::lineQuantityField(m_sign);
    m_valueField = isCount(m_sign) ? QStringLiteral("real_amount") : QStringLiteral("price");
    if (!checkColumns())
        return std::move(m_out);
    // Data rows start just below the caption row the column match found.
    for (int r = m_match.captionRow + 1; r < m_sheet.rows.size(); ++r)
        readRow(m_sheet.rows[r]);
    resolveGoods();
    // Lookup problems are appended after all read problems, so sorting by row gathers each row's
    // problems together; the stable sort keeps them in the order they were found.
    std::stable_sort(m_out.problems.begin(), m_out.problems.end(),
                     [](const ImportProblem &a, const ImportProblem &b) { return a.row < b.row; });
    // Any problem discards every line, so a sheet is taken whole or not at all.
    if (!m_out.problems.isEmpty())
        m_out.lines.clear();
    else if (m_out.lines.isEmpty())
        m_out.problems.append({0, {}, {}, QStringLiteral("表格中没有可导入的明细")});
    return std::move(m_out);
}

} // namespace

ImportDefinition billLineColumns(int sign)
{
    // Both kinds start with 货号 and 条码; only the figure columns differ.
    const bool count = isCount(sign);
    ImportDefinition d;
    d.columns << ImportColumn{.field = kGoodsNo,
                              .caption = QStringLiteral("货号"),
                              .synonyms = {QStringLiteral("编号"), QStringLiteral("编码"), QStringLiteral("货品编号"),
                                           QStringLiteral("商品编码"), QStringLiteral("货品编码")},
                              .note = QStringLiteral("货号与条码至少填一个，货号优先")}
              << ImportColumn{.field = kBarcode,
                              .caption = QStringLiteral("条码"),
                              .synonyms = {QStringLiteral("条形码"), QStringLiteral("商品条码")}};
    // A count has no 单价 column; its value column is 实际金额. Both kinds require the quantity and
    // refuse negatives.
    if (count)
        d.columns << ImportColumn{.field = QStringLiteral("real_quantity"),
                                  .caption = QStringLiteral("实际数量"),
                                  .synonyms = {QStringLiteral("数量"), QStringLiteral("盘点数量"),
                                               QStringLiteral("实盘数量")},
                                  .kind = ImportKind::Number,
                                  .required = true,
                                  .notNegative = true}
                  << ImportColumn{.field = QStringLiteral("real_amount"),
                                  .caption = QStringLiteral("实际金额"),
                                  .synonyms = {QStringLiteral("金额"), QStringLiteral("盘点金额")},
                                  .kind = ImportKind::Number,
                                  .notNegative = true};
    else
        d.columns << ImportColumn{.field = QStringLiteral("quantity"),
                                  .caption = QStringLiteral("数量"),
                                  .kind = ImportKind::Number,
                                  .required = true,
                                  .notNegative = true}
                  << ImportColumn{.field = QStringLiteral("price"),
                                  .caption = QStringLiteral("单价"),
                                  .synonyms = {QStringLiteral("价格")},
                                  .kind = ImportKind::Number,
                                  .notNegative = true};
    return d;
}

BillLineSheet checkBillLineSheet(const BillDocument &bill, const Sheet &sheet, const ColumnMatch &match)
{
    return LineCheck(bill, sheet, match).run();
}
