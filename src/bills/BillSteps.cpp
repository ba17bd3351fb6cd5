/*
 * Finds neighbouring bills of one kind, the tb_in_out_main rows with a given sign, by id order.
 * Each step adds its condition and order to one select and takes the first row, or nothing when no
 * row matches.
 */
#include "BillSteps.h"

BillSteps::BillSteps(int sign, DbConnection &db) : m_sign(sign), m_query(db) {}

std::optional<BillRef> BillSteps::find(const QString &condition)
{
    // The condition is appended directly after the sign, so it must begin with a space. For
    // example, after(42) reads "sign=N and id>42 order by id asc limit 1".
    m_query.setSql(QStringLiteral("select id,guid from tb_in_out_main  where sign=") + QString::number(m_sign) +
                   condition);
    m_query.open();
    if (m_query.isEmpty())
        return std::nullopt;
    return BillRef{.guid = m_query.value(QStringLiteral("guid")).toString(),
                   .id = m_query.value(QStringLiteral("id")).toInt()};
}

std::optional<BillRef> BillSteps::first() { return find(QStringLiteral(" order by id asc limit 1")); }

std::optional<BillRef> BillSteps::last() { return find(QStringLiteral(" order by id desc limit 1")); }

std::optional<BillRef> BillSteps::after(int id)
{
    return find(QStringLiteral(" and id>%1 order by id asc limit 1").arg(id));
}

std::optional<BillRef> BillSteps::before(int id)
{
    return find(QStringLiteral(" and id<%1 order by id desc limit 1").arg(id));
}
