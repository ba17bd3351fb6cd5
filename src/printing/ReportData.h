#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "ReportTemplate.h"
#include <functional>

class Dataset;

namespace report {

// The datasets a template prints from, under the names templates use.
struct ReportData {
    Dataset *master = nullptr;  // 主表
    bool masterAllRows = true;  // false: only the current row of 主表
    Dataset *detail = nullptr;  // 子表
    Dataset *company = nullptr; // 企业信息 (its current row)
};

// The rows a report prints: what its sums add up.
struct PrintedRows {
    QList<int> master;
    // The detail rows printed under a master row.
    std::function<QList<int>(int masterRow)> detailOf;
};

// Where the text of one object is expanded: the rows in print.
struct ExpandContext {
    const ReportData *data = nullptr;
    int masterRow = -1;
    int detailRow = -1;
    const PrintedRows *printed = nullptr; // null: every row of a dataset counts
};

// A template names a field that its dataset does not have.
class MissingFieldError : public TemplateError
{
public:
    MissingFieldError(const QString &dataset, const QString &field);
    const QString &dataset() const { return m_dataset; }
    const QString &field() const { return m_field; }

private:
    QString m_dataset;
    QString m_field;
};

// Stand-ins for the page numbers until the page count is known.
inline constexpr QChar kPageMark = QChar(0xE000);
inline constexpr QChar kTotalPagesMark = QChar(0xE001);

// Replaces every [dataset."field"], [SUM(dataset."field")],
// [COUNT(dataset."field")], [Date] and [Time] in text; [Page#] and
// [TotalPages#] become kPageMark / kTotalPagesMark. A value is shown in
// `format` when one is given. A sum or count covers the rows printed: within a
// master row its own row or its detail rows, elsewhere every row printed.
// Throws TemplateError for an unknown dataset or expression or a dataset that
// is not bound, MissingFieldError for a field its dataset does not have.
QString expandText(const QString &text, const ExpandContext &ctx, const QString &format);

// Fills in the page numbers.
QString resolvePageMarks(QString text, int page, int pageCount);

// A value shown in a display format: numbers "0", "0.00", "#,##0.00";
// dates and times with Qt patterns ("yyyy-MM-dd HH:mm").
QString formatValue(const QVariant &value, const QString &format);

} // namespace report
