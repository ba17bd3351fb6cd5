// The first worksheet of an Excel 97-2003 workbook, through FreeXL.
#include "SheetReaders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <freexl.h>

namespace {

// Owns the handle FreeXL opened.
class Workbook
{
public:
    // A non-OK return code from FreeXL becomes an ImportError carrying that code. Since the
    // constructor then throws, the destructor only ever runs for a workbook that was opened.
    explicit Workbook(const QString &path)
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK)
            throw ImportError(QStringLiteral("文件“%1”不是有效的 Excel 97-2003 工作簿（错误 %2），无法导入。")
                                  .arg(QFileInfo(path).fileName())
                                  .arg(rc));
    }
    ~Workbook()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;
    // The raw FreeXL handle, valid for the lifetime of this object.
    const void *get() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

// FreeXL integers become doubles, matching the numbers the xlsx reader gives. Time cells stay as
// their text, while date and date-time text is parsed into QDate and QDateTime. Any other type,
// empty cells included, gives a null QVariant, which addUnlessBlank treats as empty.
QVariant cellValue(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return double(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
        return QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate);
    case FREEXL_CELL_DATETIME:
        return QDateTime::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return {};
    }
}

} // namespace

Sheet readXls(const QString &path)
{
    const Workbook book(path);
    unsigned int password = 0;
    if (freexl_get_info(book.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        throw ImportError(QStringLiteral("文件“%1”设置了密码，无法读取。请在 Excel 中取消密码并保存后再导入。")
                              .arg(QFileInfo(path).fileName()));
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Worksheet 0 is the first one. A failure to select it or to read its size is reported as a
    // workbook with no readable sheet.
    if (freexl_select_active_worksheet(book.get(), 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(book.get(), &rows, &columns) != FREEXL_OK)
        throw ImportError(QStringLiteral("文件“%1”中没有可读取的工作表。").arg(QFileInfo(path).fileName()));
    Sheet sheet;
    for (unsigned int r = 0; r < rows; ++r) {
        SheetRow row;
        // FreeXL counts rows from 0, so the first row is numbered 1. Rows dropped as blank leave
        // gaps in the numbering.
        row.number = int(r) + 1;
        // Every row is sized to the full column count so that positions line up across rows. A
        // cell that FreeXL cannot return stays null.
        row.cells.resize(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell{};
            if (freexl_get_cell_value(book.get(), r, c, &cell) == FREEXL_OK)
                row.cells[c] = cellValue(cell);
        }
        addUnlessBlank(sheet, std::move(row));
    }
    return sheet;
}
