// The bill editor's "导入明细": lines, or a count's counted quantities, from a
// sheet. The sheet is read and matched as every import is (frames/import),
// checked as a whole before any line is touched, and taken into the bill
// being edited through the document; saving the bill writes it.
#include "BillLineSheet.h"
#include "UncountedGoodsDialog.h"
#include "uBaseBill.h"

#include "data/BillKinds.h"
#include "data/Interaction.h"
#include "data/uFunction.h"
#include "frames/EntryNumberBox.h"
#include "frames/GridView.h"
#include "frames/import/ListImport.h"

#include <QAction>

namespace {
const QString kCaption = QStringLiteral("导入明细");
// Shortages named one by one in the question; more are counted.
constexpr int kShortagesNamed = 10;
} // namespace

void TfrmBaseBill::btnImportClick()
{
    if (!checkRight(QStringLiteral("can_edit")) || !m_document.hasBill() || !entryStoreChosen())
        return;
    const QString path = interaction().getOpenFileName(this, kCaption, QString(),
                                                       QStringLiteral("表格文件 (*.xlsx *.xls *.csv);;所有文件 (*)"));
    if (!path.isEmpty())
        importLines(path);
}

void TfrmBaseBill::importLines(const QString &path)
{
    std::optional<MatchedSheet> sheet = openSheetToImport(*this, path, billLineColumns(m_document.sign()));
    if (!sheet)
        return;
    BillLineSheet checked;
    {
        WaitCursor wait;
        checked = checkBillLineSheet(m_document, sheet->sheet, sheet->match);
        sheet.reset(); // the lines hold what is needed from here on
    }
    if (!checked.problems.isEmpty()) {
        showImportProblems(this, checked.problems);
        return;
    }
    cxGrid1->discardEditor();
    if ((!m_document.isEditing() && !m_document.edit()) || !m_document.postEdits())
        return;
    const int before = lines().recordCount();
    int taken = 0;
    {
        WaitCursor wait;
        const GridView::Batch batch(*cxGrid1);
        taken = m_document.takeLines(checked.lines);
    }
    if (taken < checked.lines.size()) {
        // The line refused was said; those before it stay, to be kept or cancelled with the bill.
        showWarning(this, kCaption,
                    QStringLiteral("已导入 %1 行，其余 %2 行未导入。").arg(taken).arg(checked.lines.size() - taken));
        return;
    }
    QString done = QStringLiteral("已导入 %1 行明细，保存单据后生效。").arg(taken);
    if (billrules::requiredStores(m_document.sign()) == billrules::RequiredStores::Counted)
        done += takeUncounted();
    else if (!acceptShortages(before)) {
        for (int row = lines().recordCount() - 1; row >= before; --row)
            m_document.deleteLine(row);
        return;
    }
    showInfo(this, kCaption, done);
}

QString TfrmBaseBill::takeUncounted()
{
    QList<BillGoods> uncounted;
    {
        WaitCursor wait;
        uncounted = m_document.uncountedGoods();
    }
    if (uncounted.isEmpty())
        return {};
    UncountedGoodsDialog dialog(uncounted, pnlEntry->edQuantity->decimals(), this);
    if (interaction().runModal(&dialog) != UncountedGoodsDialog::CountAsZero)
        return QStringLiteral("\n未盘点的 %1 种货品未计入本次盘点。").arg(uncounted.size());
    QList<NewBillLine> zero;
    for (const BillGoods &goods : uncounted)
        zero << NewBillLine{.goods = goods, .quantity = 0, .amount = 0.0};
    WaitCursor wait;
    const GridView::Batch batch(*cxGrid1);
    const int taken = m_document.takeLines(zero);
    return QStringLiteral("\n未盘点的 %1 种货品按 0 盘点。").arg(taken);
}

bool TfrmBaseBill::acceptShortages(int firstNewLine)
{
    QList<BillShortage> shortages;
    for (const BillShortage &s : m_document.shortages())
        if (s.line >= firstNewLine)
            shortages << s;
    if (shortages.isEmpty())
        return true;
    const auto figure = [this](double quantity) {
        return QString::number(quantity, 'f', pnlEntry->edQuantity->decimals());
    };
    QString text = QStringLiteral("以下货品库存不足，是否继续导入？\n仓库：%1").arg(shortages.first().storeName);
    for (int i = 0; i < shortages.size() && i < kShortagesNamed; ++i)
        text += QStringLiteral("\n【%1】可用库存：%2，本单需要：%3")
                    .arg(shortages[i].goodsName, figure(shortages[i].onHand), figure(shortages[i].asked));
    if (shortages.size() > kShortagesNamed)
        text += QStringLiteral("\n……共 %1 行库存不足").arg(shortages.size());
    return askYesNo(this, QStringLiteral("库存不足"), text);
}
