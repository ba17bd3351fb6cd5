// Comma-separated text: UTF-8 (with or without byte-order mark) or GBK, told
// apart by whether the bytes are well-formed UTF-8; fields as RFC 4180 quotes
// them. Every cell is text: the columns' kinds read numbers and dates.
#include "SheetReaders.h"

#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <iconv.h>

namespace {

// GBK text (read as GB18030, which contains it) in UTF-8; throws on bytes
// that are no GB18030 either, which no text file holds.
QString fromGbk(const QByteArray &bytes)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw ImportError(QStringLiteral("无法转换 GBK 编码。"));
    QByteArray in = bytes;
    char *inPtr = in.data();
    size_t inLeft = size_t(in.size());
    QByteArray out;
    std::array<char, 65536> buffer{};
    bool failed = false;
    while (inLeft > 0 && !failed) {
        char *outPtr = buffer.data();
        size_t outLeft = buffer.size();
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), qsizetype(buffer.size() - outLeft));
        failed = rc == size_t(-1) && errno != E2BIG;
    }
    iconv_close(cd);
    if (failed)
        throw ImportError(QStringLiteral("文件既不是 UTF-8 也不是 GBK 编码的文本。"));
    return QString::fromUtf8(out);
}

QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromGbk(bytes);
}

// A comma, unless the first line separates by tabs or semicolons alone.
QChar separatorOf(const QString &text)
{
    const QStringView firstLine = QStringView(text).left(text.indexOf(QLatin1Char('\n')));
    if (firstLine.contains(QLatin1Char(',')))
        return QLatin1Char(',');
    if (firstLine.contains(QLatin1Char('\t')))
        return QLatin1Char('\t');
    if (firstLine.contains(QLatin1Char(';')))
        return QLatin1Char(';');
    return QLatin1Char(',');
}

QVariant cellOf(const QString &field) { return field.isEmpty() ? QVariant() : QVariant(field); }

} // namespace

Sheet readCsv(const QByteArray &bytes)
{
    const QString text = decodeText(bytes);
    const QChar separator = separatorOf(text);
    Sheet sheet;
    SheetRow row;
    row.number = 1;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    const auto endField = [&] {
        row.cells << (wasQuoted ? QVariant(field) : cellOf(field));
        field.clear();
        wasQuoted = false;
    };
    const auto endRow = [&] {
        endField();
        const int next = row.number + 1;
        addUnlessBlank(sheet, std::move(row));
        row = SheetRow{};
        row.number = next;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != QLatin1Char('"'))
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                field += text[++i];
            else
                quoted = false;
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = wasQuoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endRow();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.cells.isEmpty() || wasQuoted)
        endRow();
    return sheet;
}
