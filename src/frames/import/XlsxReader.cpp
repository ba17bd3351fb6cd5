// The first worksheet of an Office Open XML workbook: the zip container
// through libzip, its XML parts through Qt's stream reader, never held whole.
#include "SheetReaders.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QXmlStreamReader>

#include <zip.h>

namespace {

QString brokenWorkbook(const QString &path, const QString &detail)
{
    return QStringLiteral("文件“%1”不是有效的 Excel 工作簿（%2），无法导入。").arg(QFileInfo(path).fileName(), detail);
}

// The parts are walked token by token: readNextStartElement() past the root's
// end would report the document as cut short.

// One entry of the archive as a device read as the parser asks, never held whole.
class ZipEntry final : public QIODevice
{
public:
    // When the entry is missing, has no known size or cannot be opened, the device stays closed
    // and exists() returns false.
    ZipEntry(zip_t *archive, const QString &name)
    {
        const QByteArray entry = name.toUtf8();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(archive, entry.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return;
        m_file = zip_fopen(archive, entry.constData(), 0);
        if (!m_file)
            return;
        // The size is set only once the entry has opened, so a failed entry reports size 0.
        m_size = qint64(stat.size);
        open(QIODevice::ReadOnly);
    }
    ~ZipEntry() override
    {
        if (m_file)
            zip_fclose(m_file);
    }
    bool exists() const { return m_file != nullptr; }
    // Its length is known, so the parser can tell the end of the part from a pause in it.
    qint64 size() const override { return m_size; }

protected:
    // Reads go straight to zip_fread, so its -1 on error becomes this device's read error.
    qint64 readData(char *data, qint64 maxSize) override { return zip_fread(m_file, data, zip_uint64_t(maxSize)); }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_file = nullptr;
    qint64 m_size = 0;
};

// Owns the opened archive.
class Archive
{
public:
    explicit Archive(const QString &path) : m_path(path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        // Every zip_open failure becomes one ImportError naming the file.
        if (!m_zip)
            throw ImportError(brokenWorkbook(path, QStringLiteral("无法打开压缩内容")));
    }
    // zip_discard closes the archive without writing anything back, which fits the read-only open.
    ~Archive() { zip_discard(m_zip); }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;
    zip_t *get() const { return m_zip; }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    zip_t *m_zip = nullptr;
};

// Puts the part name and Qt's parser message into the workbook error, so the message says which
// part could not be parsed.
void failOnXmlError(const QXmlStreamReader &xml, const Archive &archive, const QString &part)
{
    if (xml.hasError())
        throw ImportError(brokenWorkbook(archive.path(), QStringLiteral("%1：%2").arg(part, xml.errorString())));
}

// part is the archive path of the first worksheet; system1904 comes from the workbook's date1904
// flag.
struct FirstSheet {
    QString part; // "xl/worksheets/sheet1.xml"
    bool system1904 = false;
};

// Works in two passes. workbook.xml gives the date system and the relationship id of the first
// sheet element, then workbook.xml.rels maps that id to the worksheet's path.
FirstSheet findFirstSheet(const Archive &archive)
{
    FirstSheet found;
    QString relationId;
    {
        ZipEntry entry(archive.get(), QStringLiteral("xl/workbook.xml"));
        if (!entry.exists())
            throw ImportError(brokenWorkbook(archive.path(), QStringLiteral("缺少工作簿内容")));
        QXmlStreamReader xml(&entry);
        // The loop stops at the first sheet that gives an id. In the schema's order workbookPr
        // comes before the sheets, so the date system has already been read by then.
        while (!xml.atEnd() && relationId.isEmpty()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("workbookPr"))
                found.system1904 = xml.attributes().value(QLatin1String("date1904")) == QLatin1String("1") ||
                                   xml.attributes().value(QLatin1String("date1904")) == QLatin1String("true");
            else if (xml.name() == QLatin1String("sheet"))
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        relationId = a.value().toString();
        }
        failOnXmlError(xml, archive, QStringLiteral("workbook.xml"));
    }
    if (relationId.isEmpty())
        throw ImportError(brokenWorkbook(archive.path(), QStringLiteral("没有工作表")));
    ZipEntry rels(archive.get(), QStringLiteral("xl/_rels/workbook.xml.rels"));
    QXmlStreamReader xml(&rels);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
            continue;
        if (xml.attributes().value(QLatin1String("Id")) != relationId)
            continue;
        const QString target = xml.attributes().value(QLatin1String("Target")).toString();
        // A Target is relative to xl/ unless it starts with '/', which means the archive root. So
        // "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both give
        // "xl/worksheets/sheet1.xml".
        found.part = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        return found;
    }
    // Reaching this point means no Relationship matched the id. A parse error is reported first,
    // otherwise the sheet is reported as not found.
    failOnXmlError(xml, archive, QStringLiteral("workbook.xml.rels"));
    throw ImportError(brokenWorkbook(archive.path(), QStringLiteral("找不到第一个工作表")));
}

// The text of an <si> or <is> element: its <t>, or the <t> of its runs;
// phonetic guides (<rPh>) are not part of the text.
QString inlineText(QXmlStreamReader &xml)
{
    // The element's own name is kept so that the loop ends at its matching end tag, with <t>
    // elements nested in runs read on the way.
    const QString element = xml.name().toString();
    QString text;
    // Phonetic nesting depth: a <t> inside any <rPh> is skipped.
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == element)
                break;
        }
    }
    return text;
}

// Each <si> becomes one entry, so a list index equals the number an "s" cell holds. Without the
// part the list is empty and every "s" cell reads as null.
QStringList sharedStrings(const Archive &archive)
{
    QStringList strings;
    ZipEntry entry(archive.get(), QStringLiteral("xl/sharedStrings.xml"));
    if (!entry.exists())
        return strings;
    QXmlStreamReader xml(&entry);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings << inlineText(xml);
    failOnXmlError(xml, archive, QStringLiteral("sharedStrings.xml"));
    return strings;
}

// Whether a number format shows a date: the built-in date formats, or a
// format code with day, month or year outside quotes and brackets.
bool isDateFormat(int id, const QString &code)
{
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    // A custom id with no numFmt entry arrives here with an empty code.
    if (code.isEmpty())
        return false;
    bool quoted = false;
    int bracket = 0;
    // "yyyy-mm-dd" is a date at its first y. "[Red]0.00" is not, because the letters are inside
    // brackets. "\"Day\" 0" is not either, because the letters are quoted.
    for (const QChar c : code) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('['))
            ++bracket;
        else if (!quoted && c == QLatin1Char(']'))
            --bracket;
        else if (!quoted && bracket == 0 && QStringLiteral("ymdYMD").contains(c))
            return true;
    }
    return false;
}

// For each cell style (the "s" of a cell), whether it shows a date.
QList<bool> dateStyles(const Archive &archive)
{
    // Each entry sits at the position of its xf inside cellXfs, which is the number a cell's "s"
    // attribute holds.
    QList<bool> styles;
    ZipEntry entry(archive.get(), QStringLiteral("xl/styles.xml"));
    if (!entry.exists())
        return styles;
    // In the schema's order numFmts comes before cellXfs, so every custom code is known when the
    // xf elements that use it are read.
    QHash<int, QString> codes;
    bool inCellXfs = false;
    QXmlStreamReader xml(&entry);
    while (!xml.atEnd()) {
        xml.readNext();
        // Clearing the flag at the end of cellXfs keeps xf elements elsewhere, such as
        // cellStyleXfs, out of the list.
        if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("numFmt"))
            codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        else if (xml.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (inCellXfs && xml.name() == QLatin1String("xf")) {
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            styles << isDateFormat(id, codes.value(id));
        }
    }
    failOnXmlError(xml, archive, QStringLiteral("styles.xml"));
    return styles;
}

// "BC12" → 1 (columns from 0), -1 when the reference has no letters.
int columnOfReference(QStringView reference)
{
    // Letters count in base 26 from 1: "C5" gives 3 - 1 = 2, and "AA1" gives 26 + 1 = 27, so 26.
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        // The first character that is not an uppercase ASCII letter ends the column part, so a
        // lowercase reference counts as having no letters.
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        column = column * 26 + (c.unicode() - 'A' + 1);
        ++letters;
    }
    return letters == 0 ? -1 : column - 1;
}

// Holds references to readXlsx's locals, so it is valid only while that call runs.
struct SheetContext {
    const QStringList &strings;
    const QList<bool> &dateStyle;
    bool system1904;
};

// "s" cells are indexes into the shared strings, and an index that is out of range or not a number
// gives null. "b" is true only for "1". Formula text, error and inline-string cells keep their raw
// text. Anything else is parsed as a number and, when its style shows a date, converted with
// dateOfSerial. So raw "45000" with a date style gives a date, with no "s" attribute (style -1)
// gives the double 45000, and non-numeric raw text is kept as a string.
QVariant cellValue(const QString &type, const QString &raw, int style, const SheetContext &context)
{
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = raw.toInt(&ok);
        return ok && index >= 0 && index < context.strings.size() ? QVariant(context.strings[index]) : QVariant();
    }
    if (type == QLatin1String("b"))
        return raw.trimmed() == QLatin1String("1");
    if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("inlineStr"))
        return raw;
    if (raw.isEmpty())
        return {};
    bool ok = false;
    const double number = raw.toDouble(&ok);
    if (!ok)
        return raw;
    if (style >= 0 && style < context.dateStyle.size() && context.dateStyle[style])
        return dateOfSerial(number, context.system1904);
    return number;
}

// One <c> element; the reader stands on its start.
void readCell(QXmlStreamReader &xml, SheetRow &row, const SheetContext &context)
{
    const QXmlStreamAttributes a = xml.attributes();
    const QString type = a.value(QLatin1String("t")).toString();
    const int style = a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : -1;
    int column = columnOfReference(a.value(QLatin1String("r")));
    // A cell without a reference goes right after the cells read so far: with three cells already,
    // it lands in column 3.
    if (column < 0)
        column = int(row.cells.size());
    QString raw;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("v"))
                raw = xml.readElementText();
            else if (xml.name() == QLatin1String("is"))
                raw = inlineText(xml);
            else
                xml.skipCurrentElement(); // a formula's text: its cached value is in <v>
        } else if (xml.isEndElement() && xml.name() == QLatin1String("c"))
            break;
    }
    const QVariant value = cellValue(type, raw, style, context);
    // Null values do not grow the row, so empty cells at its end add no width.
    if (value.isNull())
        return;
    // Growing the list fills any skipped columns with null values.
    if (row.cells.size() <= column)
        row.cells.resize(column + 1);
    row.cells[column] = value;
}

} // namespace

Sheet readXlsx(const QString &path)
{
    // The workbook, shared strings and styles are read in full before the worksheet, because every
    // cell of the sheet may refer to them.
    const Archive archive(path);
    const FirstSheet first = findFirstSheet(archive);
    const QStringList strings = sharedStrings(archive);
    const QList<bool> dateStyle = dateStyles(archive);
    const SheetContext context{strings, dateStyle, first.system1904};

    ZipEntry entry(archive.get(), first.part);
    if (!entry.exists())
        throw ImportError(brokenWorkbook(path, QStringLiteral("缺少工作表内容")));
    Sheet sheet;
    QXmlStreamReader xml(&entry);
    int lastRow = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("row"))
            continue;
        SheetRow row;
        // The r attribute is used when present; otherwise the row follows the previous one, so
        // rows without r after "r=5" are numbered 6, 7 and so on.
        row.number = xml.attributes().hasAttribute(QLatin1String("r"))
                         ? xml.attributes().value(QLatin1String("r")).toInt()
                         : lastRow + 1;
        lastRow = row.number;
        // readNextStartElement returns false at </row>, so only this row's children are read here.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("c"))
                readCell(xml, row, context);
            else
                xml.skipCurrentElement();
        }
        addUnlessBlank(sheet, std::move(row));
    }
    // A parse error anywhere in the worksheet throws rather than returning the rows read so far.
    failOnXmlError(xml, archive, first.part);
    return sheet;
}
