#pragma once

#include "TestFixture.h"
#include "bills/uBaseBill.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Master data for the bill tests, written into the fixture's database: two
// stores, three goods with bar codes and purchase prices, a customer and a
// supplier, two departments with an employee each. Ids of what was written.
struct BillData {
    int storeA = 0, storeB = 0;       // "一号库", "二号库"
    int screw = 0, nut = 0, bolt = 0; // G01 螺丝 (bar code 6901), G02 螺母 (6902), G03 螺栓 (6903)
    int customer = 0, supplier = 0;   // "华东商贸", "精工五金"
    int sales = 0, purchase = 0;      // departments "销售部", "采购部"
    int salesman = 0, buyer = 0;      // "张三" (销售部), "李四" (采购部)

    static BillData write(TestFixture &fx);
};

// Opening stock of a goods in a store.
void addOpeningStock(TestFixture &fx, int store, int goods, double quantity, double price);

// A kind screen as the main window opens it: created and shown.
template <class Bill>
std::unique_ptr<Bill> openBill()
{
    auto bill = std::make_unique<Bill>();
    bill->resize(1200, 760);
    bill->show();
    return bill;
}

// Plays the person in a list screen run as a picker: chooses the row whose
// field holds the value.
std::function<int(QDialog *)> chooseRow(const QString &field, const QVariant &value);

// A bar code typed into the bar code box and Enter, as a scanner sends it
// (in barcode entry, switched to when needed).
void scan(TfrmBaseBill &bill, const QString &barcode);

// New bill with the store of the kind (issuing or receiving) chosen in its
// picker, by name.
void newBillInStore(TestFixture &fx, TfrmBaseBill &bill, const QString &storeName);

// Book stock of a store as the stock routine gives it, "goods_id quantity amount" by goods.
QStringList bookStock(TestFixture &fx, int store);

// The stock question about a goods short in a store: what it has for the
// bill and what the bill asks of it (as texts with the quantity decimals).
QString stockQuestion(const QString &goods, const QString &store, const QString &available, const QString &asked);

// Lines of the saved bill as "goods_id quantity price amount" rows.
QStringList savedLines(TestFixture &fx, const QString &guid);

// Base of the bill test programs: one fixture for the program, the database
// as freshly loaded with the bill master data for every test function (and
// what `prepare` adds), and no question or dialog left unscripted.
class BillTestCase : public QObject
{
    Q_OBJECT
protected:
    std::unique_ptr<TestFixture> fx;
    BillData data;
    // Rows a test program adds for every test function.
    virtual void prepare() {}

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        fx->reset();
        data = BillData::write(*fx);
        prepare();
    }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }
};
