/*
 * Test helpers that write master data and opening stock, answer list pickers, drive a bill's entry
 * panel and read back saved lines and stock. Rows go in through insert, which returns the new
 * row's id. BillData::write relies on it to chain rows: employees take the department ids written
 * just before them. A picker's answer is queued on the fixture's dialog queue and runs when the
 * bill opens its dialog. bookStock calls sp_store_goods and reads the temporary table it fills.
 */
#include "BillFixture.h"

#include "data/BillKinds.h"
#include "frames/uBaseList.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

namespace {

int insert(TestFixture &fx, const QString &table, const QString &columns, const QVariantList &values)
{
    QStringList marks;
    // This makes one placeholder per value, so three values give "?,?,?".
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    fx.db().exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns, marks.join(QLatin1Char(','))),
                 DbConnection::Kind::Write, values);
    // The id is taken as the table's highest id. That matches the inserted row only when ids grow
    // and nothing else writes between the two statements.
    return fx.scalar(QStringLiteral("select max(id) from ") + table).toInt();
}

int addGoods(TestFixture &fx, const QString &no, const QString &name, const QString &barcode, double inPrice)
{
    // Every goods goes into class 1, with a model and specs made from its number; G01 gets "M-G01"
    // and "S-G01".
    return insert(fx, QStringLiteral("tb_goods"),
                  QStringLiteral("class_id, goods_no, goods_name, model, specs, unit, barcode, in_price, del, is_stop"),
                  {1, no, name, QStringLiteral("M-") + no, QStringLiteral("S-") + no, QStringLiteral("个"), barcode,
                   inPrice, 0, 0});
}

} // namespace

BillData BillData::write(TestFixture &fx)
{
    BillData d;
    const QString stores = QStringLiteral("store_no, store_name, del, is_stop");
    d.storeA = insert(fx, QStringLiteral("tb_store"), stores, {QStringLiteral("A1"), QStringLiteral("一号库"), 0, 0});
    d.storeB = insert(fx, QStringLiteral("tb_store"), stores, {QStringLiteral("B2"), QStringLiteral("二号库"), 0, 0});
    d.screw = addGoods(fx, QStringLiteral("G01"), QStringLiteral("螺丝"), QStringLiteral("6901"), 1.5);
    d.nut = addGoods(fx, QStringLiteral("G02"), QStringLiteral("螺母"), QStringLiteral("6902"), 0.8);
    d.bolt = addGoods(fx, QStringLiteral("G03"), QStringLiteral("螺栓"), QStringLiteral("6903"), 2.25);
    const QString partners = QStringLiteral("class_id, customer_no, customer_name, del, is_stop");
    d.customer = insert(fx, QStringLiteral("tb_customer"), partners,
                        {1, QStringLiteral("C01"), QStringLiteral("华东商贸"), 0, 0});
    d.supplier = insert(fx, QStringLiteral("tb_customer"), partners,
                        {1, QStringLiteral("S01"), QStringLiteral("精工五金"), 0, 0});
    const QString departs = QStringLiteral("depart_no, depart_name, del, is_stop");
    d.sales = insert(fx, QStringLiteral("tb_depart"), departs, {QStringLiteral("02"), QStringLiteral("销售部"), 0, 0});
    d.purchase =
        insert(fx, QStringLiteral("tb_depart"), departs, {QStringLiteral("03"), QStringLiteral("采购部"), 0, 0});
    const QString employees = QStringLiteral("emp_no, emp_name, depart_id, del, is_stop");
    // Employees come after the departments because they store d.sales and d.purchase.
    d.salesman = insert(fx, QStringLiteral("tb_employee"), employees,
                        {QStringLiteral("e2"), QStringLiteral("张三"), d.sales, 0, 0});
    d.buyer = insert(fx, QStringLiteral("tb_employee"), employees,
                     {QStringLiteral("e3"), QStringLiteral("李四"), d.purchase, 0, 0});
    return d;
}

void addOpeningStock(TestFixture &fx, int store, int goods, double quantity, double price)
{
    // The amount is quantity times price; 10 at 1.5 gives 15.
    insert(fx, QStringLiteral("tb_store_begin"), QStringLiteral("store_id, goods_id, quantity, price, amount, del"),
           {store, goods, quantity, price, quantity * price, 0});
}

std::function<int(QDialog *)> chooseRow(const QString &field, const QVariant &value)
{
    // The lambda returns a dialog result. It gives Rejected when the dialog is not a list screen
    // or when no row holds the value, so the test sees a cancelled picker rather than a wrong row.
    return [field, value](QDialog *d) {
        auto *picker = qobject_cast<TfrmBaseList *>(d);
        if (!picker)
            return int(QDialog::Rejected);
        picker->show();
        if (!picker->FDQuery1.locate(field, value))
            return int(QDialog::Rejected);
        // The choice goes through the list's own select button, and its result is what the picker
        // reports back.
        picker->btnSelectClick();
        return picker->result();
    };
}

void scan(TfrmBaseBill &bill, const QString &barcode)
{
    if (!bill.pnlEntry->rbBarcode->isChecked()) // the kind may have kept goods-number entry from before
        bill.pnlEntry->rbBarcode->click();
    bill.pnlEntry->edBarcode->setFocus();
    TestFixture::typeText(bill.pnlEntry->edBarcode, barcode);
    // Return is what submits the code, as a scanner's trailing Enter does.
    QTest::keyClick(bill.pnlEntry->edBarcode, Qt::Key_Return);
}

void newBillInStore(TestFixture &fx, TfrmBaseBill &bill, const QString &storeName)
{
    bill.btnNewClick();
    // The answer is queued before the button is clicked, so it is waiting when the picker opens.
    fx.ui().dialogs.enqueue(chooseRow(QStringLiteral("store_name"), storeName));
    // Kinds whose prices come from the issuing store pick through the fourth button edit, and all
    // others through the third.
    if (billrules::pricesFromIssuingStore(bill.document().sign()))
        bill.cxDBButtonEdit4Click();
    else
        bill.cxDBButtonEdit3Click();
}

QString stockQuestion(const QString &goods, const QString &store, const QString &available, const QString &asked)
{
    // The four texts fill the question in order: goods, store, available stock, quantity asked.
    return QStringLiteral("【%1】库存不足，是否继续执行？\n仓库：%2\n可用库存：%3\n本单需要：%4")
        .arg(goods, store, available, asked);
}

QStringList savedLines(TestFixture &fx, const QString &guid)
{
    // The guid is quoted by the connection, and ordering by id keeps the lines in the order they
    // were saved.
    return fx.rows(QStringLiteral("select goods_id, quantity, price, amount from tb_in_out_detail where guid=%1 "
                                  "order by id")
                       .arg(fx.db().quote(guid)));
}

QStringList bookStock(TestFixture &fx, int store)
{
    // The procedure fills temp_store_goods; only this store's rows are read back, ordered by goods
    // id.
    fx.exec(QStringLiteral("call sp_store_goods(%1,0,0)").arg(store));
    return fx.rows(
        QStringLiteral("select goods_id, quantity, amount from temp_store_goods where store_id=%1 order by goods_id")
            .arg(store));
}
