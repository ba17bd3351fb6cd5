/*
 * Turns imported cells into typed values. Each to* function returns either a value or a reason in
 * Converted. keyText and cellText give the folded key and the display text the checks use. Text
 * read as a number is NFKC-normalized first, so full-width digits parse.
 */
#include "ImportCells.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

// Trims both ends and case-folds, so " AB01 " and "ab01" give the same key.
QString keyText(const QVariant &value) { return value.toString().trimmed().toCaseFolded(); }

namespace {

QString numberText(double v)
{
    // Whole numbers below 1e15 print through qint64 without a fraction (12.0 gives "12"), and the
    // bound keeps the cast in range. Others use 15 significant digits.
    if (std::floor(v) == v && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

} // namespace

Converted toText(const QVariant &cell)
{
    switch (cell.typeId()) {
    case QMetaType::Double:
        return {numberText(cell.toDouble()), {}};
    case QMetaType::Bool:
        return {cell.toBool() ? QStringLiteral("是") : QStringLiteral("否"), {}};
    case QMetaType::QDate:
        return {cell.toDate().toString(Qt::ISODate), {}};
    case QMetaType::QDateTime:
        return {cell.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), {}};
    default:
        return {cell.toString().trimmed(), {}};
    }
}

Converted toNumber(const QVariant &cell, bool notNegative)
{
    double v = 0;
    if (cell.typeId() == QMetaType::Double) {
        v = cell.toDouble();
    } else {
        static const QRegularExpression decoration(QStringLiteral("[\\s,，¥￥]"));
        // NFKC turns full-width digits and commas into ASCII first. Blanks, both comma forms and
        // both yen signs are then removed, so "１，２００" reads as 1200.
        const QString text = cell.toString().normalized(QString::NormalizationForm_KC).remove(decoration);
        bool ok = false;
        v = text.toDouble(&ok);
        // An infinite or NaN result counts as not a number too.
        if (!ok || !std::isfinite(v))
            return {{}, QStringLiteral("不是数字")};
    }
    if (notNegative && v < 0)
        return {{}, QStringLiteral("不能为负数")};
    return {v, {}};
}

Converted toFlag(const QVariant &cell)
{
    if (cell.typeId() == QMetaType::Bool)
        return {cell.toBool(), {}};
    // A numeric cell is a flag only when it is exactly 0 or 1. A 2 falls through to the text
    // lists, matches neither and gets the problem text.
    if (cell.typeId() == QMetaType::Double && (cell.toDouble() == 0 || cell.toDouble() == 1))
        return {cell.toDouble() == 1, {}};
    static const QStringList yes{QStringLiteral("是"), QStringLiteral("1"),   QStringLiteral("true"),
                                 QStringLiteral("y"),  QStringLiteral("yes"), QStringLiteral("√")};
    static const QStringList no{QStringLiteral("否"), QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("n"),
                                QStringLiteral("no")};
    // Lower-cased, so "YES" and "True" match the lists.
    const QString text = cell.toString().trimmed().toLower();
    if (yes.contains(text))
        return {true, {}};
    if (no.contains(text))
        return {false, {}};
    return {{}, QStringLiteral("应填“是”或“否”（也可填 1 或 0）")};
}

bool isEmptyCell(const QVariant &cell)
{
    // A number 0 or a false flag is not empty; only null and blank strings are.
    return cell.isNull() || (cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty());
}

QString cellText(const QVariant &value)
{
    // A null value gives empty text instead of toText's conversion.
    if (value.isNull())
        return {};
    return toText(value).value.toString();
}
