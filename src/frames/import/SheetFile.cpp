// Which reader a file needs, told by its first bytes.
#include "SheetReaders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringView>
#include <cmath>

namespace {

const QByteArray kZipMagic("PK\x03\x04", 4);
const QByteArray kCompoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr qint64 kLargestCsv = qint64(512) * 1024 * 1024;

QString notASpreadsheet(const QString &path)
{
    return QStringLiteral("文件“%1”不是 Excel 表格（.xlsx、.xls）或 CSV 文件，无法导入。")
        .arg(QFileInfo(path).fileName());
}

// Excel keeps a workbook opened with a password as a compound file holding an
// encrypted package; its directory names the stream in UTF-16.
bool isEncryptedPackage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray name = [] {
        const QString text = QStringLiteral("EncryptedPackage");
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }();
    // The directory sits anywhere in the file; read it in overlapping pieces.
    QByteArray tail;
    while (!file.atEnd()) {
        const QByteArray chunk = tail + file.read(1 << 20);
        if (chunk.contains(name))
            return true;
        tail = chunk.right(name.size());
    }
    return false;
}

} // namespace

Sheet readSheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(
            QStringLiteral("无法打开文件“%1”（%2）。").arg(QFileInfo(path).fileName(), file.errorString()));
    const QByteArray head = file.peek(8);
    if (head.startsWith(kZipMagic))
        return readXlsx(path);
    if (head.startsWith(kCompoundMagic)) {
        if (isEncryptedPackage(path))
            throw ImportError(QStringLiteral("文件“%1”设置了打开密码，无法读取。请在 Excel 中取消密码（文件 → 信息 → "
                                             "保护工作簿 → 用密码进行加密，清空密码）并保存后再导入。")
                                  .arg(QFileInfo(path).fileName()));
        return readXls(path);
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("txt"))
        throw ImportError(notASpreadsheet(path));
    if (file.size() > kLargestCsv)
        throw ImportError(QStringLiteral("文件“%1”太大，无法导入。").arg(QFileInfo(path).fileName()));
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        throw ImportError(notASpreadsheet(path));
    try {
        return readCsv(bytes);
    } catch (const ImportError &) {
        throw ImportError(notASpreadsheet(path));
    }
}

void addUnlessBlank(Sheet &sheet, SheetRow row)
{
    for (const QVariant &cell : row.cells)
        if (!cell.isNull() && !(cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty())) {
            sheet.rows.append(std::move(row));
            return;
        }
}

QVariant dateOfSerial(double serial, bool system1904)
{
    double days = std::floor(serial);
    QDate base = system1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The 1900 system counts a 29 February 1900 that never was.
    if (!system1904 && days < 61)
        base = QDate(1899, 12, 31);
    const QDate date = base.addDays(qint64(days));
    const double fraction = serial - days;
    if (fraction <= 0)
        return date;
    // Stored times keep whole seconds; a serial carries them to about a millisecond.
    return QDateTime(date, QTime(0, 0)).addSecs(std::llround(fraction * 86400.0));
}
