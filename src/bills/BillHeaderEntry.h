#pragma once

#include <QObject>

class BillDocument;
class BillHeaderPanel;
class QWidget;

// The picker boxes of the bill editor's header: department, employee,
// receiving and issuing store, partner. A box opens its list (through
// BillPickers) on its "…" button, a department or employee box also on a
// double-click, a store or partner box on a click; the row chosen goes to the
// document, whose rules fill in the rest of the header.
class BillHeaderEntry : public QObject
{
    Q_OBJECT
public:
    // Lives with the header panel; the lists are shown over `screen`.
    BillHeaderEntry(BillDocument &document, BillHeaderPanel &panel, QWidget &screen);

    void pickDepartment();
    // The employees of the bill's department; without one, every employee.
    void pickEmployee();
    // The store list into the receiving ("in_store_id") or issuing store.
    void pickStore(const QString &field);
    void pickPartner();

private:
    BillDocument &m_document;
    QWidget &m_screen;
};
