// Office Open XML workbook through libxlsxwriter. The library writes into a
// private temporary folder; the finished file then replaces the target in one
// step, like the other formats.
#include "frames/GridExport.h"
#include "frames/export/ExportCell.h"
#include "frames/export/ExportFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <utility>

#include <xlsxwriter.h>

namespace {

// Excel's sheet limits; the row count includes the caption row.
constexpr qsizetype kMaxXlsxRows = 1048576;
constexpr int kMaxXlsxColumns = 16384;

[[noreturn]] void libraryFailure(lxw_error error)
{
    refuseExport(QStringLiteral("生成 Excel 文件失败：%1。").arg(QString::fromUtf8(lxw_strerror(error))));
}

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        libraryFailure(error);
}

// Owns the open workbook; closing (which also frees it) happens exactly once.
class Workbook
{
public:
    // The folder name stays in the object, so the pointer handed to the library stays valid while
    // the workbook is open.
    Workbook(const QByteArray &file, QByteArray tmpdir) : m_tmpdir(std::move(tmpdir))
    {
        lxw_workbook_options options{};
        options.tmpdir = m_tmpdir.data();
        m_book = workbook_new_opt(file.constData(), &options);
        if (!m_book)
            refuseExport(QStringLiteral("生成 Excel 文件失败：无法创建工作簿。"));
    }
    ~Workbook()
    {
        // Closes a workbook that close() never reached, such as when filling a sheet throws; the
        // result is ignored here.
        if (m_book)
            workbook_close(m_book);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_workbook *get() const { return m_book; }
    void close()
    {
        // The pointer is cleared before closing, so the destructor never closes a second time,
        // even when check throws.
        lxw_workbook *book = std::exchange(m_book, nullptr);
        check(workbook_close(book));
    }

private:
    QByteArray m_tmpdir;
    lxw_workbook *m_book = nullptr;
};

struct Formats {
    lxw_format *caption;
    lxw_format *date;
    lxw_format *dateTime;
};

Formats addFormats(lxw_workbook *book)
{
    // A bold caption format and the two date formats, matching those of the .xls writer.
    Formats f{workbook_add_format(book), workbook_add_format(book), workbook_add_format(book)};
    format_set_bold(f.caption);
    format_set_num_format(f.date, "yyyy-mm-dd");
    format_set_num_format(f.dateTime, "yyyy-mm-dd hh:mm:ss");
    return f;
}

void writeCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const ExportCell &cell, const Formats &formats)
{
    switch (cell.kind) {
    case ExportCell::Kind::Empty:
        return;
    case ExportCell::Kind::Text:
        // The UTF-8 temporary lives until the end of the full expression, so it outlasts the call.
        check(worksheet_write_string(sheet, row, col, cell.text.toUtf8().constData(), nullptr));
        return;
    case ExportCell::Kind::Number:
        check(worksheet_write_number(sheet, row, col, cell.number, nullptr));
        return;
    case ExportCell::Kind::Boolean:
        // Any nonzero number is written as true.
        check(worksheet_write_boolean(sheet, row, col, cell.number != 0, nullptr));
        return;
    case ExportCell::Kind::Date:
        check(worksheet_write_number(sheet, row, col, cell.number, formats.date));
        return;
    case ExportCell::Kind::DateTime:
        check(worksheet_write_number(sheet, row, col, cell.number, formats.dateTime));
        return;
    }
}

void fillSheet(lxw_workbook *book, const QString &name, const ExportTable &table, const Formats &formats)
{
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.toUtf8().constData());
    if (!sheet)
        refuseExport(QStringLiteral("生成 Excel 文件失败：无法创建工作表。"));

    const QList<int> widths = exportColumnWidths(table);
    // Widths are in characters, as exportColumnWidths gives them.
    for (int c = 0; c < widths.size(); ++c)
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr));
    // Captions go on row 0 in bold; data starts on row 1.
    for (int c = 0; c < table.captions.size(); ++c)
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), table.captions[c].toUtf8().constData(), formats.caption));
    for (qsizetype r = 0; r < table.rows.size(); ++r)
        for (qsizetype c = 0; c < table.rows[r].size(); ++c)
            writeCell(sheet, lxw_row_t(r + 1), lxw_col_t(c), ExportCell::from(table.rows[r][c]), formats);
}

void checkLimits(const ExportTable &table)
{
    if (table.rows.size() + 1 > kMaxXlsxRows)
        refuseExport(
            QStringLiteral("共有 %1 行数据，超过了 Excel 工作表最多 %2 行（含标题行）的限制。请改为导出 .csv 文件。")
                .arg(table.rows.size())
                .arg(kMaxXlsxRows));
    if (exportColumnCount(table) > kMaxXlsxColumns)
        refuseExport(QStringLiteral("共有 %1 列，超过了 Excel 工作表最多 %2 列的限制。")
                         .arg(exportColumnCount(table))
                         .arg(kMaxXlsxColumns));
    checkWorkbookTextLengths(table);
}

QByteArray readBack(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuseExport(QStringLiteral("生成 Excel 文件失败：无法读取临时文件（%1）。").arg(file.errorString()));
    return file.readAll();
}

} // namespace

void GridExport::writeXlsx(const QString &path, const ExportTable &table)
{
    writeXlsxSheets(path, {{QStringLiteral("Sheet1"), table}});
}

void GridExport::writeXlsxSheets(const QString &path, const QList<NamedTable> &sheets)
{
    // Every sheet is checked before any file is made, so a refused table leaves nothing behind.
    for (const NamedTable &sheet : sheets)
        checkLimits(sheet.table);
    // The folder is declared before the workbook, so it is removed only after the workbook is
    // destroyed.
    QTemporaryDir work;
    if (!work.isValid())
        refuseExport(QStringLiteral("生成 Excel 文件失败：无法创建临时文件夹（%1）。").arg(work.errorString()));
    const QString built = work.filePath(QStringLiteral("export.xlsx"));

    Workbook book(QFile::encodeName(built), QFile::encodeName(work.path()));
    const Formats formats = addFormats(book.get());
    for (const NamedTable &sheet : sheets)
        fillSheet(book.get(), sheet.name, sheet.table, formats);
    // Closing writes the file, so it must come before reading it back.
    book.close();

    ExportFile file(path);
    // The finished file passes through ExportFile, so the target is replaced only on commit.
    file.write(readBack(built));
    file.commit();
}
