#pragma once

#include <QString>
#include <QVariant>

class Dataset;

// The rules of a bill's header: a new bill's defaults, the number that
// follows the bill date, the pending state print templates read ("status"),
// and what the header's pickers fill in.
class BillHeaderRules
{
public:
    BillHeaderRules(int sign, Dataset &header);

    // A new header's defaults: today, the user as maker, the guid, the kind
    // and the number reserved for it.
    void fillNew(const QString &guid, const QString &billNo);
    // After a field of the header changed: a new bill date renumbers the bill.
    void fieldChanged(const QString &field);
    // The pending state of a header row, as print templates read it.
    QString statusText(int row) const;

    // The id into its field, the name into the column shown beside it
    // (false: refused, said why, or no change). Another department clears
    // the employee; an employee chosen while the bill has no department
    // brings the employee's department along.
    bool setDepartment(int id, const QVariant &name);
    bool setEmployee(int id, const QVariant &name, int departId, const QVariant &departName);
    // The receiving ("in_store_id") or issuing ("out_store_id") store.
    bool setStore(const QString &field, int id, const QVariant &name);
    bool setPartner(int id, const QVariant &name);

private:
    bool setPicked(const QString &idField, int id, const QString &nameField, const QVariant &name);

    const int m_sign;
    Dataset &m_header;
    // Set while a new bill's defaults are written: its date does not renumber it.
    bool m_defaulting = false;
};
