/*
 * Wires the header's five picker boxes to the pickers and hands the chosen row to the document's
 * setters. A table of box, handler and click flag connects each box to its "…" button and to
 * either a single click or a double-click. Each handler returns at once when there is no bill. A
 * cancelled picker changes nothing.
 */
#include "BillHeaderEntry.h"

#include "BillDocument.h"
#include "BillPanels.h"
#include "BillPickers.h"
#include "data/SlotGuard.h"
#include "frames/ButtonEdit.h"

#include <functional>
#include <tuple>

BillHeaderEntry::BillHeaderEntry(BillDocument &document, BillHeaderPanel &panel, QWidget &screen)
    : QObject(&panel), m_document(document), m_screen(screen)
{
    // Builds one handler per store field, so the receiving and issuing boxes share pickStore and
    // differ only in the field the chosen store goes into.
    const auto store = [this](const QString &field) { return [this, field] { pickStore(field); }; };
    const QList<std::tuple<ButtonEdit *, std::function<void()>, bool>> boxes{
        {panel.cxDBButtonEdit1, [this] { pickDepartment(); }, false},
        {panel.cxDBButtonEdit2, [this] { pickEmployee(); }, false},
        {panel.cxDBButtonEdit3, store(QStringLiteral("in_store_id")), true},
        {panel.cxDBButtonEdit4, store(QStringLiteral("out_store_id")), true},
        {panel.edCustomer, [this] { pickPartner(); }, true}};
    // An error of a handler is shown over the screen. The boxes were made
    // before this object, a child of the panel too, and go before it.
    for (const auto &[box, handler, singleClick] : boxes) {
        connectGuarded(box, &ButtonEdit::buttonClicked, &m_screen, handler);
        // The flag chooses the second signal: a single click for the stores and the partner, a
        // double-click for the department and the employee.
        connectGuarded(box, singleClick ? &ButtonEdit::boxClicked : &ButtonEdit::boxDoubleClicked, &m_screen, handler);
    }
}

void BillHeaderEntry::pickDepartment()
{
    if (!m_document.hasBill())
        return;
    // Only depart_name is asked for, so that the name is shown beside the id.
    if (const auto depart = billPickers().depart(&m_screen, {QStringLiteral("depart_name")}))
        m_document.setDepartment(depart->id, depart->value(QStringLiteral("depart_name")));
}

void BillHeaderEntry::pickEmployee()
{
    if (!m_document.hasBill())
        return;
    // The list is narrowed to the header's depart_id. The employee's own department id and name
    // are read too and handed to setEmployee.
    const auto employee = billPickers().employee(
        &m_screen, {QStringLiteral("emp_name"), QStringLiteral("depart_id"), QStringLiteral("depart_name")},
        m_document.header().value(QStringLiteral("depart_id")).toInt());
    if (employee)
        m_document.setEmployee(employee->id, employee->value(QStringLiteral("emp_name")),
                               employee->value(QStringLiteral("depart_id")).toInt(),
                               employee->value(QStringLiteral("depart_name")));
}

void BillHeaderEntry::pickStore(const QString &field)
{
    if (!m_document.hasBill())
        return;
    if (const auto store = billPickers().store(&m_screen, {QStringLiteral("store_name")}))
        m_document.setStore(field, store->id, store->value(QStringLiteral("store_name")));
}

void BillHeaderEntry::pickPartner()
{
    if (!m_document.hasBill())
        return;
    if (const auto partner = billPickers().partner(&m_screen, {QStringLiteral("customer_name")}))
        m_document.setPartner(partner->id, partner->value(QStringLiteral("customer_name")));
}
