/*
 * Imports a spreadsheet into a list screen, or writes a blank template for it. openSheetToImport
 * reads the file and matches its columns against the screen's import definition, starting from the
 * choice kept in the screen's layout, then lets the person confirm the match in a dialog.
 * importIntoList takes that matched sheet and turns it into a plan with checkSheet. It then shows
 * either the problems found or a preview, and only on a write choice hands the plan to writePlan.
 * An unreadable file, a cancelled dialog or any problem found ends the import before writePlan
 * runs.
 */
#include "ListImport.h"

#include "ImportDialogs.h"
#include "ImportTemplate.h"
#include "data/Interaction.h"
#include "data/uFunction.h"
#include "data/udm.h"
#include "frames/uBaseList.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Layout key for the last confirmed column choice; it is read back to pre-match the next file and
// written again after each accepted dialog.
const QString kRememberedColumns = QStringLiteral("importColumns");
const QString kCaption = QStringLiteral("导入");

// Only ImportError is caught and turned into a warning and an empty result; any other exception
// passes through to the caller. The wait cursor is scoped to the read, so it is gone before the
// warning shows.
std::optional<Sheet> readFile(QWidget *owner, const QString &path)
{
    try {
        WaitCursor wait;
        return readSheet(path);
    } catch (const ImportError &e) {
        showWarning(owner, kCaption, e.message());
        return std::nullopt;
    }
}

} // namespace

std::optional<MatchedSheet> openSheetToImport(TfrmBaseList &screen, const QString &path,
                                              const ImportDefinition &definition)
{
    MatchedSheet out;
    // The file name is taken before reading so that the messages and the column dialog can name
    // the file.
    out.fileName = QFileInfo(path).fileName();
    std::optional<Sheet> sheet = readFile(&screen, path);
    if (!sheet)
        return std::nullopt;
    out.match = matchColumns(*sheet, definition, screen.layoutValue(kRememberedColumns).toMap());
    // A caption row must exist and at least one row must follow it. With five rows (0 to 4) and
    // the caption at 4, 4 + 1 >= 5 refuses; with the caption at 3 there is one data row and the
    // import goes on.
    if (out.match.captionRow < 0 || out.match.captionRow + 1 >= sheet->rows.size()) {
        showWarning(&screen, kCaption, QStringLiteral("表格“%1”中没有可导入的数据。").arg(out.fileName));
        return std::nullopt;
    }
    {
        // The dialog is scoped to this block, so it is destroyed before the choice is saved. Its
        // edited match replaces the automatic one only when it is accepted.
        ImportColumnsDialog columns(*sheet, out.match, definition, out.fileName, &screen);
        if (interaction().runModal(&columns) != QDialog::Accepted)
            return std::nullopt;
        out.match = columns.match();
    }
    // Saved only after Accept, so cancelling the dialog leaves the previously remembered choice in
    // place.
    screen.setLayoutValue(kRememberedColumns, rememberedChoice(out.match, definition));
    // The sheet is moved out last: the dialog above was built on *sheet and must not see it moved.
    out.sheet = std::move(*sheet);
    return out;
}

void showImportProblems(QWidget *owner, const QList<ImportProblem> &problems)
{
    ImportProblemsDialog dialog(problems, owner);
    interaction().runModal(&dialog);
}

bool importIntoList(TfrmBaseList &screen, const QString &path)
{
    const ListDefinition &list = screen.listDefinition();
    std::optional<MatchedSheet> sheet = openSheetToImport(screen, path, list.import);
    if (!sheet)
        return false;
    ImportPlan plan;
    {
        WaitCursor wait;
        plan = checkSheet(TfrmDM::instance().FDConnection1, list, sheet->sheet, sheet->match);
        sheet.reset(); // the plan holds what is needed from here on
    }
    if (!plan.problems.isEmpty()) {
        showImportProblems(&screen, plan.problems);
        return false;
    }
    // Starts as Rejected, so anything other than the two write codes returned by the preview,
    // Rejected included, ends without writing.
    int choice = QDialog::Rejected;
    {
        ImportPreviewDialog preview(plan, &screen);
        choice = interaction().runModal(&preview);
    }
    if (choice != ImportPreviewDialog::AddOnly && choice != ImportPreviewDialog::AddAndUpdate)
        return false;
    ImportResult result;
    try {
        WaitCursor wait;
        // The update flag is true only for AddAndUpdate. Any std::exception from writePlan is
        // shown as an error and the import returns false.
        result = writePlan(TfrmDM::instance(), list, plan, choice == ImportPreviewDialog::AddAndUpdate, path);
    } catch (const std::exception &e) {
        showError(&screen, QStringLiteral("导入失败，没有写入任何数据。\n%1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    // The class and unit counts are appended only when non-zero. With added 3, changed 0 and one
    // new class, the message gives both row counts and then the class count.
    QString done = QStringLiteral("导入完成：新增 %1 行，更新 %2 行。").arg(result.added).arg(result.changed);
    if (result.classes > 0)
        done += QStringLiteral("新建分类 %1 个。").arg(result.classes);
    if (result.units > 0)
        done += QStringLiteral("新建计量单位 %1 个。").arg(result.units);
    showInfo(&screen, kCaption, done);
    return true;
}

void saveImportTemplate(TfrmBaseList &screen)
{
    QString path = interaction().getSaveFileName(&screen, QStringLiteral("下载模板"),
                                                 screen.windowTitle() + QStringLiteral("导入模板.xlsx"),
                                                 QStringLiteral("XLSX (*.xlsx)"));
    if (path.isEmpty())
        return;
    // A name without an xlsx suffix gets one, compared case-insensitively: "stock" becomes
    // "stock.xlsx", "stock.XLSX" stays as it is, and "stock.csv" becomes "stock.csv.xlsx".
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    try {
        WaitCursor wait;
        writeImportTemplate(path, TfrmDM::instance().FDConnection1, screen.listDefinition());
    } catch (const std::exception &e) {
        showError(&screen, QString::fromUtf8(e.what()));
        return;
    }
    // The containing folder is opened only when the person picks the offered action.
    if (interaction().offerAction(&screen, QStringLiteral("提示"),
                                  QStringLiteral("模板已保存到 %1").arg(QDir::toNativeSeparators(path)),
                                  QStringLiteral("打开文件夹")))
        interaction().openWithDefaultProgram(QFileInfo(path).absolutePath());
}
