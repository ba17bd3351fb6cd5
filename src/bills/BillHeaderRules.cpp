/*
 * Applies a bill header dataset's own rules: a new bill's defaults, renumbering on a new date, a
 * status text per row, and writing a picker's choice as an id plus the name shown beside it.
 * fillNew raises m_defaulting around its writes, so fieldChanged, which is called after a header
 * field changes, leaves the reserved number alone. The picker setters all go through setPicked,
 * which stops when the dataset refuses the id.
 */
#include "BillHeaderRules.h"

#include "data/Dataset.h"
#include "data/udm.h"

#include <QDateTime>

BillHeaderRules::BillHeaderRules(int sign, Dataset &header) : m_sign(sign), m_header(header) {}

void BillHeaderRules::fillNew(const QString &guid, const QString &billNo)
{
    // While the flag is up, a fieldChanged call for create_date leaves bill_no to the reserved
    // billNo written below.
    m_defaulting = true;
    const TUser &user = *TfrmDM::instance().user;
    m_header.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime());
    m_header.setValue(QStringLiteral("is_stop"), false);
    m_header.setValue(QStringLiteral("crater_id"), user.emp_id);
    m_header.setValue(QStringLiteral("制单"), user.name);
    m_header.setValue(QStringLiteral("guid"), guid);
    m_header.setValue(QStringLiteral("sign"), m_sign);
    m_header.setValue(QStringLiteral("bill_no"), billNo);
    m_defaulting = false;
}

void BillHeaderRules::fieldChanged(const QString &field)
{
    // Every new bill date renumbers the bill; the number reserved before stays reserved.
    if (field == QLatin1String("create_date") && !m_defaulting)
        m_header.setValue(
            QStringLiteral("bill_no"),
            TfrmDM::instance().getBillNo(m_sign, m_header.value(QStringLiteral("create_date")).toDateTime()));
}

QString BillHeaderRules::statusText(int row) const
{
    // The dataset's pending state maps to a word; Unmodified falls through to the edit check
    // below.
    switch (m_header.updateStatus(row)) {
    case Dataset::UpdateStatus::Modified:
        return QStringLiteral("Modified");
    case Dataset::UpdateStatus::Inserted:
        return QStringLiteral("Inserted");
    case Dataset::UpdateStatus::Deleted:
        return QStringLiteral("Deleted");
    case Dataset::UpdateStatus::Unmodified:
        break;
    }
    // A row the dataset holds as unmodified still reads "Modified" while it is the current record
    // being edited.
    return m_header.isEditing() && m_header.recNo() == row ? QStringLiteral("Modified") : QStringLiteral("Unmodified");
}

bool BillHeaderRules::setPicked(const QString &idField, int id, const QString &nameField, const QVariant &name)
{
    // A refused id leaves the name untouched and answers false.
    if (!m_header.setValue(idField, id))
        return false;
    m_header.setValue(nameField, name);
    return true;
}

bool BillHeaderRules::setDepartment(int id, const QVariant &name)
{
    // The same department again keeps the employee.
    if (id == m_header.value(QStringLiteral("depart_id")).toInt() ||
        !setPicked(QStringLiteral("depart_id"), id, QStringLiteral("部门"), name))
        return false;
    return setPicked(QStringLiteral("emp_id"), 0, QStringLiteral("经办人"), QString());
}

bool BillHeaderRules::setEmployee(int id, const QVariant &name, int departId, const QVariant &departName)
{
    // Read before anything is written. With depart_id 0 the employee's department is written too;
    // with a department set, it is kept even if the employee belongs to another one.
    const bool withoutDepartment = m_header.value(QStringLiteral("depart_id")).toInt() == 0;
    if (!setPicked(QStringLiteral("emp_id"), id, QStringLiteral("经办人"), name))
        return false;
    return !withoutDepartment || setPicked(QStringLiteral("depart_id"), departId, QStringLiteral("部门"), departName);
}

bool BillHeaderRules::setStore(const QString &field, int id, const QVariant &name)
{
    // Any field other than in_store_id puts the name into 出仓.
    return setPicked(field, id, field == QLatin1String("in_store_id") ? QStringLiteral("进仓") : QStringLiteral("出仓"),
                     name);
}

bool BillHeaderRules::setPartner(int id, const QVariant &name)
{
    // The same partner again counts as no change and answers false.
    return id != m_header.value(QStringLiteral("customer_id")).toInt() &&
           setPicked(QStringLiteral("customer_id"), id, QStringLiteral("往来单位"), name);
}
