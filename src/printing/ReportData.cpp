/*
 * Turns a template object's text into printed text. expandText copies the text and replaces each
 * bracketed token with a page mark, the current date or time, a field value at the context's row,
 * or a SUM or COUNT over the rows the context marks as printed; resolvePageMarks later puts
 * numbers in place of the marks. formatValue applies an object's display format to numbers and
 * dates. Unknown tokens, unbound or inactive datasets and absent fields throw, absent fields as
 * MissingFieldError.
 */
#include "ReportData.h"

#include "ReportTemplate.h"
#include "data/Dataset.h"
#include "data/uFunction.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace report {

namespace {

// Matches number patterns like "0", "0.00" or "#,##0.00" but not date patterns; an empty format is
// refused.
bool isNumberFormat(const QString &format)
{
    static const QRegularExpression shape(QStringLiteral("^[#,]*0*(\\.0*#*)?$"));
    return !format.isEmpty() && shape.match(format).hasMatch();
}

QString formatNumber(double value, const QString &format)
{
    // Decimals are the characters after the dot: in "#,##0.00" the dot is at 5 of 8, giving 2, so
    // 1234.5 prints as "1,234.50"; grouping is switched on only when the format has a comma.
    const int dot = format.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : static_cast<int>(format.size()) - dot - 1;
    QLocale c = QLocale::c();
    c.setNumberOptions(format.contains(QLatin1Char(',')) ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    // The program's rounding (half away from zero), as amounts are rounded everywhere else.
    return c.toString(roundFloat(decimals, value), 'f', decimals);
}

Dataset *boundDataset(const ExpandContext &ctx, const QString &name, int &row)
{
    const ReportData &d = *ctx.data;
    if (name == masterName()) {
        // An explicit row in the context wins; otherwise the dataset's current record, or -1 when
        // nothing is bound.
        row = ctx.masterRow >= 0 ? ctx.masterRow : (d.master ? d.master->recNo() : -1);
        return d.master;
    }
    if (name == detailName()) {
        row = ctx.detailRow >= 0 ? ctx.detailRow : (d.detail ? d.detail->recNo() : -1);
        return d.detail;
    }
    if (name == companyName()) {
        row = d.company ? d.company->recNo() : -1;
        return d.company;
    }
    throw TemplateError(QStringLiteral("报表使用了不存在的数据集：%1").arg(name));
}

Dataset *datasetWithField(const ExpandContext &ctx, const QString &datasetName, const QString &fieldName, int &row)
{
    Dataset *ds = boundDataset(ctx, datasetName, row);
    if (!ds || !ds->isActive())
        throw TemplateError(QStringLiteral("报表使用的数据集 %1 没有提供数据。").arg(datasetName));
    if (!ds->hasField(fieldName))
        throw MissingFieldError(datasetName, fieldName);
    return ds;
}

QList<int> allRows(const Dataset &ds)
{
    QList<int> rows;
    for (int i = 0; i < ds.recordCount(); ++i)
        rows << i;
    return rows;
}

// The rows a sum or count in this place covers.
QList<int> aggregatedRows(const ExpandContext &ctx, const QString &datasetName, const Dataset &ds)
{
    const PrintedRows *printed = ctx.printed;
    if (datasetName == masterName()) {
        if (ctx.masterRow >= 0)
            return {ctx.masterRow};
        return printed ? printed->master : allRows(ds);
    }
    if (datasetName == detailName() && printed && printed->detailOf) {
        if (ctx.masterRow >= 0)
            return printed->detailOf(ctx.masterRow);
        QList<int> rows;
        for (int m : printed->master)
            rows << printed->detailOf(m);
        return rows;
    }
    return allRows(ds);
}

QString aggregateText(const ExpandContext &ctx, const QString &function, const QString &datasetName,
                      const QString &fieldName, const QString &format)
{
    int row = -1;
    const Dataset *ds = datasetWithField(ctx, datasetName, fieldName, row);
    const QList<int> rows = aggregatedRows(ctx, datasetName, *ds);
    // COUNT ignores the field's values and the format, though the field still has to exist.
    if (function.compare(QLatin1String("COUNT"), Qt::CaseInsensitive) == 0)
        return QString::number(rows.size());
    double sum = 0;
    for (int r : rows)
        sum += ds->valueAt(r, fieldName).toDouble();
    // Ten places, as the server keeps figures: a sum of binary fractions shows no stray last digits.
    sum = roundFloat(10, sum) + 0.0;
    const QString shown = formatValue(sum, format);
    // With no format, or one that does not apply to a number, the sum prints in shortest form: 0.1
    // + 0.2 rounded to ten places shows as "0.3".
    return shown.isNull() ? QLocale::c().toString(sum, 'f', QLocale::FloatingPointShortest) : shown;
}

QString fieldText(const ExpandContext &ctx, const QString &datasetName, const QString &fieldName, const QString &format)
{
    int row = -1;
    Dataset *ds = datasetWithField(ctx, datasetName, fieldName, row);
    if (row < 0)
        return {};
    const QVariant v = ds->valueAt(row, fieldName);
    // A format that cannot apply (a null value, or a date format on a number) gives a null string,
    // and the value falls through to the default display below.
    if (!format.isEmpty()) {
        const QString shown = formatValue(v, format);
        if (!shown.isNull())
            return shown;
    }
    // Flags read as words on paper, where the grid shows a check box.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    return ds->displayText(row, fieldName);
}

} // namespace

MissingFieldError::MissingFieldError(const QString &dataset, const QString &field)
    : TemplateError(QStringLiteral("数据集 %1 中没有报表所用的字段。").arg(dataset)), m_dataset(dataset), m_field(field)
{}

QString formatValue(const QVariant &value, const QString &format)
{
    if (value.isNull() || format.isEmpty())
        return {};
    if (isNumberFormat(format)) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? formatNumber(v, format) : QString();
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        return QLocale::c().toString(value.toDate(), format);
    case QMetaType::QDateTime:
        return QLocale::c().toString(value.toDateTime(), format);
    case QMetaType::QTime:
        return QLocale::c().toString(value.toTime(), format);
    default:
        return {};
    }
}

QString expandText(const QString &text, const ExpandContext &ctx, const QString &format)
{
    // Tokens are bracketed text without nested brackets; an unmatched bracket is copied as plain
    // text.
    static const QRegularExpression token(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    static const QRegularExpression field(QStringLiteral("^\\s*([^.\"]+)\\.\"([^\"]+)\"\\s*$"));
    static const QRegularExpression aggregate(
        QStringLiteral("^\\s*(SUM|COUNT)\\s*\\(\\s*([^.\"(]+)\\.\"([^\"]+)\"\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    auto it = token.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const QString inner = m.captured(1).trimmed();
        // Page numbers are filled in later by resolvePageMarks, once the page and the page count
        // are known.
        if (inner == QLatin1String("Page#")) {
            out += kPageMark;
        } else if (inner == QLatin1String("TotalPages#")) {
            out += kTotalPagesMark;
        } else if (inner == QLatin1String("Date")) {
            out += QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        } else if (inner == QLatin1String("Time")) {
            out += QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        } else if (const QRegularExpressionMatch a = aggregate.match(inner); a.hasMatch()) {
            out += aggregateText(ctx, a.captured(1), a.captured(2).trimmed(), a.captured(3), format);
        } else if (const QRegularExpressionMatch f = field.match(inner); f.hasMatch()) {
            out += fieldText(ctx, f.captured(1).trimmed(), f.captured(2), format);
        } else {
            throw TemplateError(QStringLiteral("报表中的表达式无法识别：[%1]").arg(inner));
        }
    }
    out += QStringView(text).mid(from);
    return out;
}

// Example: "[Page#]/[TotalPages#]" expanded and then resolved with page 2 of 5 gives "2/5".
QString resolvePageMarks(QString text, int page, int pageCount)
{
    text.replace(kPageMark, QString::number(page));
    text.replace(kTotalPagesMark, QString::number(pageCount));
    return text;
}

} // namespace report
