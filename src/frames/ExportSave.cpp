#include "ExportSave.h"

#include "data/Interaction.h"
#include "data/uFunction.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct ExportFormat {
    QString filter;
    QString suffix;
    void (*write)(const QString &path, const ExportTable &table);
};

const QList<ExportFormat> &exportFormats()
{
    static const QList<ExportFormat> formats{
        {QStringLiteral("XLS (*.xls)"), QStringLiteral("xls"), &GridExport::writeXls},
        {QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"), &GridExport::writeCsv},
        {QStringLiteral("XLSX (*.xlsx)"), QStringLiteral("xlsx"), &GridExport::writeXlsx},
    };
    return formats;
}

// The filter the person chose decides the format; when the dialog tells none, the
// name's extension does, and a name without a known one is written as XLS.
const ExportFormat &chosenFormat(const QString &filter, const QString &fileName)
{
    const QList<ExportFormat> &formats = exportFormats();
    for (const ExportFormat &f : formats)
        if (f.filter == filter)
            return f;
    const QString suffix = QFileInfo(fileName).suffix();
    for (const ExportFormat &f : formats)
        if (suffix.compare(f.suffix, Qt::CaseInsensitive) == 0)
            return f;
    return formats.first();
}

} // namespace

void saveExportAs(QWidget *owner, const std::function<ExportTable()> &table)
{
    QStringList filters;
    for (const ExportFormat &f : exportFormats())
        filters << f.filter;
    QString filter;
    QString fileName = interaction().getSaveFileNameAndFilter(owner, QStringLiteral("导出"), QString(),
                                                              filters.join(QStringLiteral(";;")), &filter);
    if (fileName.isEmpty())
        return;
    const ExportFormat &format = chosenFormat(filter, fileName);
    // The file carries the extension of what it holds.
    if (QFileInfo(fileName).suffix().compare(format.suffix, Qt::CaseInsensitive) != 0)
        fileName += QLatin1Char('.') + format.suffix;
    try {
        WaitCursor wait;
        format.write(fileName, table());
    } catch (const std::exception &e) {
        // A failed write leaves no file worth showing.
        showError(owner, QString::fromUtf8(e.what()));
        return;
    }
    const QString shown = QDir::toNativeSeparators(fileName);
    if (interaction().offerAction(owner, QStringLiteral("提示"), QStringLiteral("已导出到 %1").arg(shown),
                                  QStringLiteral("打开文件夹")))
        interaction().openWithDefaultProgram(QFileInfo(fileName).absolutePath());
}
