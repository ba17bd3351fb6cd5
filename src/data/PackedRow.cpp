/*
 * Packs a row's values into one QByteArray and reads them back. The constructor runs each value
 * through describe, which picks a tag and either fills the eight-byte slot directly or keeps a
 * text part. It then sums the text sizes, allocates the block once, and writes the tags, slots and
 * texts with writeText. at decodes a slot by its tag. set overwrites a slot in place, appending
 * any new text at the end, and rebuilds the whole block through toList once dead text space grows
 * too large.
 */
#include "PackedRow.h"

#include "DbError.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QTime>
#include <QVarLengthArray>
#include <cstring>
#include <limits>

// Block layout: cell count (2 bytes), one tag byte per cell, padding to eight
// bytes, one eight-byte slot per cell, then the texts. A text's slot holds its
// offset in the block (low half) and its length (high half: characters for
// UTF-16, bytes otherwise). A null's slot holds its type, so a typed null
// comes back typed.

namespace {

// The tag byte stored for each cell; since these values are written into the block, the order of
// the names fixes how stored rows are read.
enum Tag : quint8 {
    Null,
    Bool,
    Int,
    LongLong,
    Double,
    Date,        // Julian day
    DateTime,    // local time: milliseconds since the epoch (read back without the C library's
                 // mktime, which looks at the time zone file on every call)
    DateTimeUtc, // the same in UTC
    Time,        // milliseconds of the day
    Latin1,
    Utf16,
    Bytes,
    Serialised, // any other value, written by QDataStream
};

constexpr int kSlotSize = 8;
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// Slots start at the first multiple of eight after the count and tags: for 3 cells (2+3+7)&~7 = 8,
// for 10 cells 19&~7 = 16, so texts then begin at 16+80 = 96.
int slotsStart(int cells) { return (2 + cells + 7) & ~7; }
int textsStart(int cells) { return slotsStart(cells) + cells * kSlotSize; }

bool fitsLatin1(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

// One value, ready to be written: its tag, its slot and the bytes of its text part.
struct Cell {
    Tag tag = Null;
    quint64 bits = 0;
    QString text;     // Latin1, Utf16
    QByteArray bytes; // Bytes, Serialised
    // The bytes this cell adds after the slots; the constructor sums these to size the block
    // before any text is written.
    qsizetype textBytes() const
    {
        switch (tag) {
        case Latin1:
            return text.size();
        case Utf16:
            return text.size() * 2 + 1; // one byte to keep the characters two-byte aligned
        case Bytes:
        case Serialised:
            return bytes.size();
        default:
            return 0;
        }
    }
};

// Keeps any value as its QDataStream bytes; a type the stream cannot write throws DbError naming
// the type, instead of storing a broken cell.
Cell serialised(const QVariant &v)
{
    Cell c;
    c.tag = Serialised;
    QDataStream s(&c.bytes, QIODevice::WriteOnly);
    s.setVersion(kStreamVersion);
    s << v;
    if (s.status() != QDataStream::Ok)
        throw DbError(QStringLiteral("数据集不能保存这种类型的值：%1").arg(QString::fromLatin1(v.typeName())),
                      QString());
    return c;
}

Cell describe(const QVariant &v)
{
    Cell c;
    // A null keeps its meta type id in the slot under the Null tag, so at rebuilds a typed null;
    // an invalid QVariant gives id 0, which at turns back into an invalid QVariant.
    if (v.isNull()) {
        c.bits = quint32(v.metaType().id());
        return c;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        c.tag = Bool;
        c.bits = v.toBool();
        return c;
    case QMetaType::Int:
        c.tag = Int;
        // Sign-extended through qint64, so at can cut it back with int(qint64(bits)); -1 is stored
        // as all ones.
        c.bits = quint64(qint64(v.toInt()));
        return c;
    case QMetaType::LongLong:
        c.tag = LongLong;
        c.bits = quint64(v.toLongLong());
        return c;
    case QMetaType::Double: {
        c.tag = Double;
        const double d = v.toDouble();
        std::memcpy(&c.bits, &d, sizeof d);
        return c;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        // Invalid dates, times and date-times leave the switch and are kept in the serialised
        // form.
        if (!d.isValid())
            break;
        c.tag = Date;
        c.bits = quint64(d.toJulianDay());
        return c;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Only local time and UTC fit the slot; a date-time with an offset or a time zone is
        // serialised so its spec is kept.
        if (!dt.isValid() || (dt.timeSpec() != Qt::LocalTime && dt.timeSpec() != Qt::UTC))
            break;
        c.tag = dt.timeSpec() == Qt::UTC ? DateTimeUtc : DateTime;
        c.bits = quint64(dt.toMSecsSinceEpoch());
        return c;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        if (!t.isValid())
            break;
        c.tag = Time;
        c.bits = quint64(t.msecsSinceStartOfDay());
        return c;
    }
    case QMetaType::QString: {
        c.text = v.toString();
        // A null text is serialised, as is a text too long for its UTF-16 byte count to fit a
        // qint32.
        if (c.text.isNull() || c.text.size() > std::numeric_limits<qint32>::max() / 2)
            break;
        c.tag = fitsLatin1(c.text) ? Latin1 : Utf16;
        return c;
    }
    case QMetaType::QByteArray:
        c.bytes = v.toByteArray();
        if (c.bytes.isNull())
            break;
        c.tag = Bytes;
        return c;
    default:
        break;
    }
    return serialised(v);
}

// Writes a cell's text part at `at` and returns its slot.
quint64 writeText(char *block, qsizetype at, const Cell &c)
{
    switch (c.tag) {
    // One byte per character, which fitsLatin1 has checked; the slot's length counts characters.
    case Latin1: {
        char *out = block + at;
        for (QChar ch : c.text)
            *out++ = char(ch.unicode());
        return quint64(at) | (quint64(c.text.size()) << 32);
    }
    case Utf16: {
        // An odd offset moves up by one into the spare byte textBytes reserved: at 101 the
        // characters go at 102, and the slot records 102.
        const qsizetype aligned = at + (at & 1);
        std::memcpy(block + aligned, c.text.constData(), size_t(c.text.size()) * 2);
        return quint64(aligned) | (quint64(c.text.size()) << 32);
    }
    default:
        std::memcpy(block + at, c.bytes.constData(), size_t(c.bytes.size()));
        return quint64(at) | (quint64(c.bytes.size()) << 32);
    }
}

bool hasText(Tag t) { return t == Latin1 || t == Utf16 || t == Bytes || t == Serialised; }

} // namespace

PackedRow::PackedRow(const QVariantList &values)
{
    const int n = int(values.size());
    // Two passes: every value is described and the block size totalled first, so the QByteArray is
    // allocated only once.
    QVarLengthArray<Cell, 32> cells;
    cells.reserve(n);
    qsizetype size = textsStart(n);
    for (const QVariant &v : values) {
        cells.append(describe(v));
        size += cells.last().textBytes();
    }
    m_data = QByteArray(size, Qt::Uninitialized);
    char *block = m_data.data();
    std::memset(block, 0, size_t(textsStart(n)));
    const quint16 count = quint16(n);
    std::memcpy(block, &count, sizeof count);
    qsizetype at = textsStart(n);
    for (int i = 0; i < n; ++i) {
        const Cell &c = cells[i];
        block[2 + i] = char(c.tag);
        quint64 bits = c.bits;
        if (hasText(c.tag)) {
            bits = writeText(block, at, c);
            at += c.textBytes();
        }
        std::memcpy(block + slotsStart(n) + i * kSlotSize, &bits, kSlotSize);
    }
}

int PackedRow::size() const
{
    // A default-constructed row has no block and reports zero cells; a row built from an empty
    // list has an eight-byte block whose count is 0.
    if (m_data.isEmpty())
        return 0;
    quint16 n;
    std::memcpy(&n, m_data.constData(), sizeof n);
    return n;
}

bool PackedRow::isNull(int cell) const
{
    // Out-of-range cells count as null, matching the invalid QVariant that at returns for them.
    if (cell < 0 || cell >= size())
        return true;
    return Tag(m_data.constData()[2 + cell]) == Null;
}

QVariant PackedRow::at(int cell) const
{
    const int n = size();
    if (cell < 0 || cell >= n)
        return {};
    const char *block = m_data.constData();
    const Tag tag = Tag(block[2 + cell]);
    quint64 bits;
    std::memcpy(&bits, block + slotsStart(n) + cell * kSlotSize, kSlotSize);
    const qsizetype offset = qsizetype(bits & 0xffffffffu);
    const qsizetype length = qsizetype(bits >> 32);
    switch (tag) {
    case Null:
        return bits ? QVariant(QMetaType(int(bits))) : QVariant();
    case Bool:
        return bool(bits);
    case Int:
        return int(qint64(bits));
    case LongLong:
        return qlonglong(bits);
    case Double: {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case Date:
        return QDate::fromJulianDay(qint64(bits));
    case DateTime:
    case DateTimeUtc:
        return QDateTime::fromMSecsSinceEpoch(qint64(bits), tag == DateTimeUtc ? Qt::UTC : Qt::LocalTime);
    case Time:
        return QTime::fromMSecsSinceStartOfDay(int(bits));
    case Latin1:
        return QString::fromLatin1(block + offset, length);
    case Utf16: {
        // The UTF-16 units are copied straight from the aligned offset that writeText recorded.
        QString text(length, Qt::Uninitialized);
        std::memcpy(text.data(), block + offset, size_t(length) * 2);
        return text;
    }
    case Bytes:
        return QByteArray(block + offset, length);
    case Serialised: {
        QDataStream s(QByteArray::fromRawData(block + offset, length));
        s.setVersion(kStreamVersion);
        QVariant v;
        s >> v;
        return v;
    }
    }
    return {};
}

void PackedRow::set(int cell, const QVariant &value)
{
    const int n = size();
    if (cell < 0 || cell >= n)
        return;
    const Cell c = describe(value);
    // Fixed-size values go straight into the cell's slot; only the text tags need room in the
    // block.
    quint64 bits = c.bits;
    if (hasText(c.tag)) {
        // The new text goes after the others; the block is written afresh once
        // replaced texts would take more room than the live ones.
        qsizetype live = 0;
        const char *block = m_data.constData();
        for (int i = 0; i < n; ++i) {
            if (i == cell || !hasText(Tag(block[2 + i])))
                continue;
            quint64 other;
            std::memcpy(&other, block + slotsStart(n) + i * kSlotSize, kSlotSize);
            // Sums the other live texts' bytes plus one per text; the replaced cell is left out,
            // as its old text becomes dead space.
            live += qsizetype(other >> 32) * (Tag(block[2 + i]) == Utf16 ? 2 : 1) + 1;
        }
        // Rebuild when the text area exceeds twice the live bytes plus 64: with live 100 and a
        // text area of 300 (more than 264), the row is rewritten from toList with the new value,
        // dropping all dead texts.
        if (m_data.size() - textsStart(n) > 2 * live + 64) {
            QVariantList values = toList();
            values[cell] = value;
            *this = PackedRow(values);
            return;
        }
        // Otherwise the new text is appended at the current end; resize and data() detach a block
        // still shared with copies, so the copies keep their values.
        const qsizetype at = m_data.size();
        m_data.resize(at + c.textBytes());
        bits = writeText(m_data.data(), at, c);
    }
    char *block = m_data.data();
    block[2 + cell] = char(c.tag);
    std::memcpy(block + slotsStart(n) + cell * kSlotSize, &bits, kSlotSize);
}

QVariantList PackedRow::toList() const
{
    QVariantList values;
    const int n = size();
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values.append(at(i));
    return values;
}

bool PackedRow::operator==(const PackedRow &other) const
{
    // Copies that still share one block are equal without decoding; otherwise every cell is
    // decoded and compared.
    if (m_data.constData() == other.m_data.constData())
        return true;
    const int n = size();
    if (n != other.size())
        return false;
    for (int i = 0; i < n; ++i)
        if (at(i) != other.at(i))
            return false;
    return true;
}
