#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// What one table column can hold, taken from the server's column definitions.
// Editors limit their input with it and datasets refuse a value that does not
// fit before the server would, with a message a person understands.
struct ColumnInfo {
    enum class Kind {
        Text,    // char and varchar: a number of characters
        Integer, // tinyint … bigint (tinyint(1) flags included)
        Decimal, // fixed point: precision and scale
        Other,   // dates, floating point, blobs …: not checked here
    };

    QString name;
    Kind kind = Kind::Other;
    int maxChars = 0;  // Text
    int precision = 0; // Decimal: digits in all
    int scale = 0;     // Decimal: digits after the point
    bool isUnsigned = false;
    // Integer: the range of the type.
    qint64 intMinimum = 0;
    quint64 intMaximum = 0;

    bool isNumber() const { return kind == Kind::Integer || kind == Kind::Decimal; }
    // The extremes the column holds (Integer and Decimal).
    double minimum() const;
    double maximum() const;
    // The same extremes for messages, with as many decimals as the field is
    // shown with (`decimals` < 0: all the column's own): "999999.99" rather
    // than "999999.9999" for a field typed with two. Both lie inside the range.
    QString minimumText(int decimals = -1) const;
    QString maximumText(int decimals = -1) const;

    // Why `value` cannot be stored in the column, naming the field by `caption`
    // ("仓库名称最多 30 个字") and stating its range in `decimals`; empty when it fits.
    QString refusal(const QVariant &value, const QString &caption, int decimals = -1) const;
    // The message for a value the server refused as too long or out of range.
    QString tooLongText(const QString &caption) const;
    QString outOfRangeText(const QString &caption, int decimals = -1) const;
};

// Characters as the server counts them: a character outside the basic plane
// (four bytes in UTF-8, two UTF-16 units) is one character.
int characterCount(const QString &text);
// The first `count` characters of a text, counted the same way.
QString leftCharacters(const QString &text, int count);

// The columns of one table, in table order.
class TableColumns
{
public:
    TableColumns() = default;
    explicit TableColumns(QList<ColumnInfo> columns);

    bool isEmpty() const { return m_columns.isEmpty(); }
    bool contains(const QString &name) const { return m_index.contains(name); }
    // Null when the table has no such column.
    const ColumnInfo *find(const QString &name) const;
    QStringList names() const;

private:
    QList<ColumnInfo> m_columns;
    QHash<QString, int> m_index;
};
