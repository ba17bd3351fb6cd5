/*
 * Computes running balances into client fields: for each configured balance, a row holds the
 * previous row's sum plus its own change while the group fields match, otherwise its change alone.
 * Changes are parsed from their text into exact integers scaled by ten places, summed without
 * rounding and turned into a double only when stored. Field positions are looked up on the first
 * compute and cached until reset, and each row reads the sum stored for the row before, so rows
 * must be computed in order.
 */
#include "RunningBalance.h"

#include "data/Dataset.h"

#include <QVariant>
#include <charconv>
#include <stdexcept>

namespace {

constexpr int kPlaces = 10;

// "-12.5" -> -125000000000: the decimal text of a change, exactly. An empty
// value counts as 0; more than kPlaces places or anything but a number is
// refused, as it would be silently rounded.
ExactDecimal parseDecimal(const QString &text)
{
    // Characters outside Latin-1 become '?', which the digit check refuses.
    const QByteArray bytes = text.toLatin1();
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    const bool negative = p != end && *p == '-';
    if (negative || (p != end && *p == '+'))
        ++p;
    ExactDecimal value = 0;
    int places = -1; // digits after the point; -1 before it
    bool digits = false;
    for (; p != end; ++p) {
        if (*p == '.' && places < 0) {
            places = 0;
            continue;
        }
        // A second point or an eleventh digit after the point is refused, as are all other
        // characters.
        if (*p < '0' || *p > '9' || places == kPlaces)
            throw std::invalid_argument("结存的变动量不是 10 位以内小数的数字：" + bytes.toStdString());
        value = value * 10 + (*p - '0');
        digits = true;
        if (places >= 0)
            ++places;
    }
    // An empty text counts as 0, but a sign alone, such as "-", is refused.
    if (!digits && !bytes.isEmpty())
        throw std::invalid_argument("结存的变动量不是数字：" + bytes.toStdString());
    // The value is scaled to exactly ten places: "3" gives 3 followed by ten zeros.
    for (int i = std::max(places, 0); i < kPlaces; ++i)
        value *= 10;
    return negative ? -value : value;
}

// The double nearest to an exact value: its decimal text, read with correct rounding.
double toDouble(ExactDecimal value)
{
    char text[64];
    char *end = text + sizeof text;
    char *p = end;
    const bool negative = value < 0;
    auto magnitude = static_cast<unsigned __int128>(negative ? -value : value);
    // At least eleven digits are written, so 5 becomes "0.0000000005" before parsing.
    for (int i = 0; i <= kPlaces || magnitude > 0; ++i) {
        if (i == kPlaces)
            *--p = '.';
        *--p = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    }
    if (negative)
        *--p = '-';
    double result = 0;
    std::from_chars(p, end, result);
    return result;
}

} // namespace

void RunningBalances::reset()
{
    m_positions.clear();
    m_sums.clear();
}

bool RunningBalances::sameRun(const Dataset &ds, const Positions &p, int row, int before) const
{
    for (const int field : p.group)
        if (ds.fieldValue(row, field) != ds.fieldValue(before, field))
            return false;
    return true;
}

void RunningBalances::compute(Dataset &ds, int row)
{
    if (m_positions.isEmpty()) {
        for (const RunningBalance &b : std::as_const(m_balances)) {
            Positions p{.name = ds.fieldIndex(b.name), .change = ds.fieldIndex(b.change)};
            for (const QString &g : b.group)
                p.group << ds.fieldIndex(g);
            m_positions << p;
        }
        m_sums.resize(m_balances.size());
    }
    for (int i = 0; i < m_positions.size(); ++i) {
        const Positions &p = m_positions[i];
        QVector<ExactDecimal> &sums = m_sums[i];
        if (sums.size() <= row)
            sums.resize(row + 1);
        // A row whose group fields differ from the row before starts a new run at its own change.
        const ExactDecimal before = row > 0 && sameRun(ds, p, row, row - 1) ? sums[row - 1] : 0;
        sums[row] = before + parseDecimal(ds.fieldValue(row, p.change).toString());
        ds.setClientFieldValue(row, p.name, toDouble(sums[row]));
    }
}
