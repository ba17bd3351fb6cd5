/*
 * Imports bill lines from a sheet file. The file is chosen, the sheet is opened and matched
 * against the kind's columns, and the whole sheet is checked. The lines are then taken into the
 * bill in edit mode. A partial take keeps the lines taken and reports the counts. A full take on a
 * count then offers to count left-out goods as zero. On other kinds it asks the stock question for
 * the new lines, and a refusal deletes all of them.
 */
#include "BillLineImport.h"

#include "BillDocument.h"
#include "BillLineSheet.h"
#include "BillStockQuestion.h"
#include "UncountedGoodsDialog.h"
#include "data/BillKinds.h"
#include "data/Interaction.h"
#include "data/uFunction.h"
#include "frames/GridView.h"
#include "frames/import/ListImport.h"
#include "frames/uBaseList.h"

namespace {
const QString kCaption = QStringLiteral("导入明细");
} // namespace

BillLineImport::BillLineImport(BillDocument &document, GridView &grid, TfrmBaseList &screen, int decimals)
    : m_document(document), m_grid(grid), m_screen(screen), m_decimals(decimals)
{}

void BillLineImport::run()
{
    const QString path = interaction().getOpenFileName(&m_screen, kCaption, QString(),
                                                       QStringLiteral("表格文件 (*.xlsx *.xls *.csv);;所有文件 (*)"));
    if (!path.isEmpty())
        importFile(path);
}

void BillLineImport::importFile(const QString &path)
{
    std::optional<MatchedSheet> sheet = openSheetToImport(m_screen, path, billLineColumns(m_document.sign()));
    if (!sheet)
        return;
    BillLineSheet checked;
    {
        WaitCursor wait;
        checked = checkBillLineSheet(m_document, sheet->sheet, sheet->match);
        sheet.reset(); // the lines hold what is needed from here on
    }
    // Any problem stops the import before the bill is touched.
    if (!checked.problems.isEmpty()) {
        showImportProblems(&m_screen, checked.problems);
        return;
    }
    // The open grid editor is dropped and pending edits are posted before lines are added. A bill
    // that cannot enter edit mode, or edits that cannot be posted, end the import.
    m_grid.discardEditor();
    if ((!m_document.isEditing() && !m_document.edit()) || !m_document.postEdits())
        return;
    // Rows from this index on are treated as the imported lines, both for the shortage question
    // and for deletion on refusal.
    const int before = m_document.lines().recordCount();
    int taken = 0;
    {
        WaitCursor wait;
        const GridView::Batch batch(m_grid);
        taken = m_document.takeLines(checked.lines);
    }
    // For example, 50 lines with 30 taken reports 30 imported and 20 left out.
    if (taken < checked.lines.size()) {
        // The line refused was said; those before it stay, to be kept or cancelled with the bill.
        showWarning(&m_screen, kCaption,
                    QStringLiteral("已导入 %1 行，其余 %2 行未导入。").arg(taken).arg(checked.lines.size() - taken));
        return;
    }
    QString done = QStringLiteral("已导入 %1 行明细，保存单据后生效。").arg(taken);
    if (billrules::requiredStores(m_document.sign()) == billrules::RequiredStores::Counted)
        done += takeUncounted();
    else if (!acceptShortages(before)) {
        // Deleting from the last row backward keeps the lower row indexes valid.
        for (int row = m_document.lines().recordCount() - 1; row >= before; --row)
            m_document.deleteLine(row);
        return;
    }
    showInfo(&m_screen, kCaption, done);
}

QString BillLineImport::takeUncounted()
{
    QList<BillGoods> uncounted;
    {
        WaitCursor wait;
        uncounted = m_document.uncountedGoods();
    }
    if (uncounted.isEmpty())
        return {};
    UncountedGoodsDialog dialog(uncounted, m_decimals, &m_screen);
    // Any answer other than CountAsZero leaves those goods out, and only their number is noted.
    if (interaction().runModal(&dialog) != UncountedGoodsDialog::CountAsZero)
        return QStringLiteral("\n未盘点的 %1 种货品未计入本次盘点。").arg(uncounted.size());
    QList<NewBillLine> zero;
    for (const BillGoods &goods : uncounted)
        zero << NewBillLine{.goods = goods, .quantity = 0, .amount = 0.0};
    WaitCursor wait;
    const GridView::Batch batch(m_grid);
    const int taken = m_document.takeLines(zero);
    // The note uses the number actually taken, which is lower if a line was refused.
    return QStringLiteral("\n未盘点的 %1 种货品按 0 盘点。").arg(taken);
}

bool BillLineImport::acceptShortages(int firstNewLine)
{
    QList<BillShortage> shortages;
    // Only shortages of the new lines are asked about; lines already on the bill are not asked
    // again.
    for (const BillShortage &s : m_document.shortages())
        if (s.line >= firstNewLine)
            shortages << s;
    return acceptShortagesAtOnce(&m_screen, shortages, m_decimals);
}
