/*
 * Turns a column's definition into limits and messages. characterCount and leftCharacters count
 * text as the server does, and minimum and maximum give the numeric extremes. The text functions
 * word these for people, and refusal checks one value the way the server would round and store it.
 * TableColumns keeps a table's columns in order, with a name index for find and contains.
 */
#include "ColumnInfo.h"

#include <cmath>

int characterCount(const QString &text)
{
    int count = 0;
    // A surrogate pair counts once, so "😀a" (three UTF-16 units) gives 2; a lone surrogate counts
    // as one.
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return count;
}

QString leftCharacters(const QString &text, int count)
{
    qsizetype end = 0;
    // A count of 0 gives an empty text; a count beyond the text's characters gives all of it.
    for (int taken = 0; end < text.size() && taken < count; ++taken, ++end)
        if (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate())
            ++end;
    return text.left(end);
}

double ColumnInfo::minimum() const
{
    if (kind == Kind::Integer)
        return double(intMinimum);
    // A signed decimal is symmetric: precision 5, scale 2 runs from -999.99 to 999.99.
    return isUnsigned ? 0.0 : -maximum();
}

double ColumnInfo::maximum() const
{
    if (kind == Kind::Integer)
        return double(intMaximum);
    // With many digits the step of the last place is below what a double can
    // tell apart from the limit: then the largest double below it.
    const double limit = std::pow(10.0, precision - scale);
    const double largest = limit - std::pow(10.0, -scale);
    // For precision 20, scale 4 the limit is 1e16, and subtracting 0.0001 gives 1e16 again. The
    // result is then 1e16 - 2, the next double down.
    return largest < limit ? largest : std::nextafter(limit, 0.0);
}

QString ColumnInfo::maximumText(int decimals) const
{
    if (kind == Kind::Integer)
        return QString::number(intMaximum);
    QString text = precision > scale ? QString(precision - scale, QLatin1Char('9')) : QStringLiteral("0");
    // Precision 8, scale 2 gives 999999.99, or 999999 with decimals 0; precision 2, scale 2 gives
    // 0.99.
    const int shown = decimals < 0 ? scale : qMin(decimals, scale);
    if (shown > 0)
        text += QLatin1Char('.') + QString(shown, QLatin1Char('9'));
    return text;
}

QString ColumnInfo::minimumText(int decimals) const
{
    if (kind == Kind::Integer)
        return QString::number(intMinimum);
    return isUnsigned ? QStringLiteral("0") : QLatin1Char('-') + maximumText(decimals);
}

QString ColumnInfo::tooLongText(const QString &caption) const
{
    if (kind == Kind::Text && maxChars > 0)
        return QStringLiteral("%1最多 %2 个字").arg(caption).arg(maxChars);
    return QStringLiteral("%1太长了").arg(caption);
}

QString ColumnInfo::outOfRangeText(const QString &caption, int decimals) const
{
    if (isNumber())
        return QStringLiteral("%1超出范围，只能在 %2 到 %3 之间")
            .arg(caption, minimumText(decimals), maximumText(decimals));
    return QStringLiteral("%1超出范围").arg(caption);
}

QString ColumnInfo::refusal(const QVariant &value, const QString &caption, int decimals) const
{
    if (value.isNull())
        return {};
    switch (kind) {
    case Kind::Text:
        return maxChars > 0 && characterCount(value.toString()) > maxChars ? tooLongText(caption) : QString();
    case Kind::Integer: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            return {}; // not a number at all: the server's refusal says so
        // Rounded half away from zero as stored: against a maximum of 127, 127.4 fits and 127.5 is
        // refused.
        const double stored = std::round(v);
        return stored < minimum() || stored > maximum() ? outOfRangeText(caption, decimals) : QString();
    }
    case Kind::Decimal: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            return {};
        // The server first rounds to the scale, half away from zero, then checks the range.
        const double limit = std::pow(10.0, precision - scale);
        const double half = 0.5 * std::pow(10.0, -scale);
        // Precision 5, scale 2 gives limit 1000 and half 0.005. So 999.994 fits (stored as
        // 999.99), while 999.996 is refused because it would round to 1000.00.
        const bool tooLarge = v >= limit - half;
        const bool tooSmall = isUnsigned ? v <= -half : v <= -(limit - half);
        return tooLarge || tooSmall ? outOfRangeText(caption, decimals) : QString();
    }
    case Kind::Other:
        break;
    }
    return {};
}

TableColumns::TableColumns(QList<ColumnInfo> columns) : m_columns(std::move(columns))
{
    // A repeated name maps to its last position.
    for (int i = 0; i < m_columns.size(); ++i)
        m_index.insert(m_columns[i].name, i);
}

const ColumnInfo *TableColumns::find(const QString &name) const
{
    const auto it = m_index.constFind(name);
    return it == m_index.constEnd() ? nullptr : &m_columns[*it];
}

QStringList TableColumns::names() const
{
    QStringList out;
    for (const ColumnInfo &c : m_columns)
        out << c.name;
    return out;
}
