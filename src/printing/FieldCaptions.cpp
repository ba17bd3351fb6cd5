/*
 * Builds, per template dataset, the captions a person sees for its fields. On a bill the header
 * fields name the master's fields and the grid's columns name the detail's; otherwise the grid's
 * columns name the master's. The company dataset uses its own fixed labels, and a shared table
 * covers columns every master table has. caption() tries the asked dataset, then the other one,
 * then the shared table, while shownFields() keeps the screen's order. missingFieldMessage turns a
 * caption into the text shown when a template field is absent.
 */
#include "FieldCaptions.h"

#include "ReportTemplate.h"

namespace {

// The columns every master table has.
QString commonCaption(const QString &field)
{
    // Built once on first call; value() gives an empty string for any field it does not hold.
    static const QHash<QString, QString> captions{
        {QStringLiteral("id"), QStringLiteral("内部编号")},
        {QStringLiteral("create_date"), QStringLiteral("创建时间")},
        {QStringLiteral("crater_id"), QStringLiteral("创建人")},
        {QStringLiteral("is_stop"), QStringLiteral("停用")},
        {QStringLiteral("del"), QStringLiteral("删除标记")},
        {QStringLiteral("pym"), QStringLiteral("拼音码")},
    };
    return captions.value(field);
}

// The company information (企业信息), as the company screen labels it.
QString companyCaption(const QString &field)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("company_name"), QStringLiteral("公司名称")},
        {QStringLiteral("contact"), QStringLiteral("联系人")},
        {QStringLiteral("address"), QStringLiteral("地址")},
        {QStringLiteral("tel"), QStringLiteral("电话")},
        {QStringLiteral("fax"), QStringLiteral("传真")},
        {QStringLiteral("website"), QStringLiteral("网站")},
        {QStringLiteral("email"), QStringLiteral("邮箱")},
        {QStringLiteral("quantity_size"), QStringLiteral("数量小数位")},
        {QStringLiteral("price_size"), QStringLiteral("单价小数位")},
        {QStringLiteral("amount_size"), QStringLiteral("金额小数位")},
    };
    return captions.value(field);
}

} // namespace

FieldCaptions::FieldCaptions(const PrintColumns &columns, const PrintColumns &headerFields)
{
    // Copies each printable named column once: columns with an empty field name or the no-print
    // tag are skipped, and for a repeated field the first caption and position win.
    const auto take = [](Names &names, const PrintColumns &from) {
        for (const PrintColumn &c : from)
            if (!c.fieldName.isEmpty() && c.tag != kNoPrintColumnTag && !names.captions.contains(c.fieldName)) {
                names.captions.insert(c.fieldName, c.caption);
                names.order << c.fieldName;
            }
    };
    // On a bill screen the grid shows the lines (子表) and the header fields belong to 主表.
    const bool bill = !headerFields.isEmpty();
    // Example: a list screen passes no header fields, so its grid columns fill the master names
    // and the detail names stay empty.
    take(m_master, bill ? headerFields : columns);
    if (bill)
        take(m_detail, columns);
}

const FieldCaptions::Names *FieldCaptions::namesOf(const QString &dataset) const
{
    if (dataset == report::masterName())
        return &m_master;
    if (dataset == report::detailName())
        return &m_detail;
    return nullptr;
}

QString FieldCaptions::caption(const QString &dataset, const QString &field) const
{
    if (dataset == report::companyName())
        return companyCaption(field);
    const Names *names = namesOf(dataset);
    if (!names)
        return {};
    // A field put under the wrong dataset still goes by the name the screen shows it with.
    const Names &other = names == &m_master ? m_detail : m_master;
    // Only a field missing from the asked dataset falls back to the other one; a field present
    // there with an empty caption yields empty and goes on to the shared table below.
    const QString shown = names->captions.value(field, other.captions.value(field));
    return shown.isEmpty() ? commonCaption(field) : shown;
}

QStringList FieldCaptions::shownFields(const QString &dataset) const
{
    const Names *names = namesOf(dataset);
    return names ? names->order : QStringList();
}

QString missingFieldMessage(const QString &templateName, const QString &dataset, const QString &caption)
{
    const QString field = caption.isEmpty() ? QStringLiteral("一个字段") : QStringLiteral("字段“%1”").arg(caption);
    return QStringLiteral("报表“%1”中的%2在%3中没有，无法打印。\n请用“修改”打开这个报表，删除或更换这个字段。")
        .arg(templateName, field, dataset);
}
