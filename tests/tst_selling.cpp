// Selling prices on sales bills: the selling price and amount beside the cost
// at which goods leave the store, the cost taken at save, the default selling
// price (the customer's last price, else the goods' 出库价, else none), the
// same prices for goods picked in a batch, bad selling prices refused by name,
// and gross profit in the sales reports and "销售毛利表".
#include "BillFixture.h"
#include "ReportFixture.h"
#include "bills/BillDocument.h"
#include "bills/uBillKinds.h"
#include "data/StatementObserver.h"
#include "frames/ButtonEdit.h"
#include "frames/GridView.h"
#include "reports/GrossProfit.h"
#include "reports/PairReports.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>

#include <QtTest>

using Kind = ScriptedInteraction::Kind;

namespace {

// A goods found in the entry bar of `bill` the way a clerk finds it: its bar
// code scanned, or its goods number typed and Enter pressed.
void findGoods(TfrmBaseBill &bill, BillEntryBar &bar, bool byBarcode)
{
    if (byBarcode) {
        scan(bill, QStringLiteral("6901"));
        return;
    }
    bar.rbGoodsNo->click();
    bar.edGoodsNo->lineEdit()->setText(QStringLiteral("G01"));
    QTest::keyClick(bar.edGoodsNo->lineEdit(), Qt::Key_Return);
}

} // namespace

class TestSelling : public BillTestCase
{
    Q_OBJECT

    BillGoods goods(BillDocument &bill, const QString &barcode)
    {
        const auto found = bill.findGoods(BillDocument::GoodsKey::Barcode, barcode);
        return found ? *found : BillGoods{};
    }
    // A new bill of the kind in store A (issuing or receiving, as the kind takes it) for the partner.
    std::unique_ptr<BillDocument> newBill(int sign, int partner)
    {
        auto bill = std::make_unique<BillDocument>(sign, fx->db());
        bill->newBill();
        bill->header().setValue(sign >= 10 ? QStringLiteral("out_store_id") : QStringLiteral("in_store_id"),
                                data.storeA);
        bill->header().setValue(QStringLiteral("customer_id"), partner);
        return bill;
    }
    // A sale of the goods at the selling price, saved.
    void sell(int customer, const QString &barcode, double quantity, double salePrice, int sign = 11)
    {
        auto bill = newBill(sign, customer);
        QVERIFY(bill->appendLine(goods(*bill, barcode), quantity, salePrice));
        QVERIFY(bill->save());
    }
    // "quantity price amount sale_price sale_amount" of every line of the bill as saved.
    QStringList savedFigures(const QString &guid)
    {
        return fx->rows(QStringLiteral("select quantity, price, amount, sale_price, sale_amount "
                                       "from tb_in_out_detail where guid='%1' order by id")
                            .arg(guid));
    }
    // A saved sales bill to the customer, by the salesman of the department, of (goods, quantity, selling price, cost).
    void saleBill(int sign, int customer, int salesman, int depart,
                  const QList<std::tuple<QString, double, double, std::optional<double>>> &lines)
    {
        auto bill = newBill(sign, customer);
        bill->header().setValue(QStringLiteral("emp_id"), salesman);
        bill->header().setValue(QStringLiteral("depart_id"), depart);
        for (const auto &[code, quantity, salePrice, cost] : lines) {
            QVERIFY(bill->appendLine(goods(*bill, code), quantity, salePrice));
            if (cost) {
                bill->lines().setValue(QStringLiteral("price"), *cost);
                QVERIFY(bill->postLine());
            }
        }
        QVERIFY(bill->save());
    }
    // The hand-computed scenario: two purchases of screws (10 at 2, 10 at 4:
    // average cost 3) after the opening stock of nuts (10 at 1); 张三 sells
    // to 华东商贸 for 销售部 4 screws at 5 and 2 nuts at 0.5 (below cost), and to
    // 精工五金 for 采购部 2 screws at 6; 李四 takes back 1 screw at 5 (cost 3)
    // from 华东商贸 for 销售部.
    void writeSalesScenario()
    {
        for (const double price : {2.0, 4.0}) {
            auto purchase = newBill(0, data.supplier);
            QVERIFY(purchase->appendLine(goods(*purchase, QStringLiteral("6901")), 10, price));
            QVERIFY(purchase->save());
        }
        saleBill(11, data.customer, data.salesman, data.sales,
                 {{QStringLiteral("6901"), 4, 5, {}}, {QStringLiteral("6902"), 2, 0.5, {}}});
        saleBill(11, data.supplier, data.salesman, data.purchase, {{QStringLiteral("6901"), 2, 6, {}}});
        saleBill(1, data.customer, data.buyer, data.sales, {{QStringLiteral("6901"), 1, 5, 3.0}});
    }
    QStringList reportRows(const ReportDefinition &definition, const QStringList &fields, int choice = -1)
    {
        TfrmBaseReport report(definition);
        report.show();
        if (choice >= 0)
            report.cboChoice->setCurrentIndex(choice);
        report.cxButton1Click();
        return shownRows(*report.cxGrid1, fields);
    }
    QString salePriceOf(const Dataset &lines, int row)
    {
        const QVariant price = lines.valueAt(row, QStringLiteral("sale_price"));
        return price.isNull() ? QStringLiteral("none") : QString::number(price.toDouble());
    }

protected:
    void prepare() override
    {
        if (QByteArray(QTest::currentTestFunction()) == "grossProfit")
            return addOpeningStock(*fx, data.storeA, data.nut, 10, 1);
        addOpeningStock(*fx, data.storeA, data.screw, 10, 2);
        addOpeningStock(*fx, data.storeA, data.nut, 10, 1);
        addOpeningStock(*fx, data.storeA, data.bolt, 10, 3);
        fx->exec(QStringLiteral("update tb_goods set out_price=3.5 where id=%1").arg(data.screw));
        fx->exec(QStringLiteral("update tb_goods set out_price=4 where id=%1").arg(data.bolt));
    }

private slots:
    // The clerk types the selling price; the cost is the issuing store's
    // average cost when the bill is saved, and only the cost leaves the store.
    void theSellingPriceIsKeptApartFromTheCost()
    {
        auto bill = newBill(11, data.customer);
        QVERIFY(bill->appendLine(goods(*bill, QStringLiteral("6901")), 2));
        Dataset &lines = bill->lines();
        QCOMPARE(salePriceOf(lines, 0), QStringLiteral("3.5"));
        QCOMPARE(lines.value(QStringLiteral("price")).toDouble(), 2.0);
        lines.setValue(QStringLiteral("sale_price"), 5.0);
        QVERIFY(bill->postLine());
        QCOMPARE(lines.value(QStringLiteral("sale_amount")).toDouble(), 10.0);
        // A typed selling amount gives the selling price; the cost stays.
        lines.setValue(QStringLiteral("sale_amount"), 9.0);
        QVERIFY(bill->postLine());
        QCOMPARE(salePriceOf(lines, 0), QStringLiteral("4.5"));
        lines.setValue(QStringLiteral("quantity"), 4.0);
        QVERIFY(bill->postLine());
        QCOMPARE(lines.value(QStringLiteral("sale_amount")).toDouble(), 18.0);
        QCOMPARE(lines.value(QStringLiteral("amount")).toDouble(), 8.0);

        // Meanwhile a dearer purchase arrives: the average cost is 30 / 10 … (20 + 40) / 20 = 3.
        auto purchase = newBill(0, data.supplier);
        QVERIFY(purchase->appendLine(goods(*purchase, QStringLiteral("6901")), 10, 4.0));
        QVERIFY(purchase->save());
        QVERIFY(bill->save());
        QCOMPARE(savedFigures(bill->guid()), QStringList{QStringLiteral("4 3 12 4.5 18")});
        QCOMPARE(bookStock(*fx, data.storeA).filter(QStringLiteral("%1 ").arg(data.screw)),
                 QStringList{QStringLiteral("%1 16 48").arg(data.screw)});

        // Saved again, the line keeps the cost it left the store at.
        purchase->edit();
        purchase->lines().setValue(QStringLiteral("price"), 10.0);
        QVERIFY(purchase->save());
        bill->edit();
        bill->header().setValue(QStringLiteral("memo"), QStringLiteral("改备注"));
        QVERIFY(bill->save());
        QCOMPARE(savedFigures(bill->guid()), QStringList{QStringLiteral("4 3 12 4.5 18")});
    }

    // The default selling price: the customer's last sales price of the
    // goods (not another customer's, not a return's), else its 出库价, else
    // none; the same for goods entered one by one and for a picked batch.
    void theDefaultSellingPriceIsTheCustomersLastPrice()
    {
        sell(data.customer, QStringLiteral("6901"), 1, 5.0);
        sell(data.customer, QStringLiteral("6901"), 1, 6.0);
        sell(data.customer, QStringLiteral("6902"), 1, 1.2);
        sell(data.supplier, QStringLiteral("6901"), 1, 7.0);
        sell(data.customer, QStringLiteral("6901"), 1, 9.0, 1);
        const QStringList codes{QStringLiteral("6901"), QStringLiteral("6902"), QStringLiteral("6903")};
        const QList<std::pair<int, QString>> cases{
            {data.customer, QStringLiteral("6 1.2 4")},  // last prices; the bolt was never sold to him
            {data.supplier, QStringLiteral("7 none 4")}, // his own last price; the nut has no 出库价
            {0, QStringLiteral("3.5 none 4")},           // no customer yet: the 出库价
        };
        for (const auto &[customer, expected] : cases) {
            auto oneByOne = newBill(11, customer);
            for (const QString &code : codes)
                oneByOne->enterGoods(goods(*oneByOne, code), {.quantity = 1});
            auto picked = newBill(11, customer);
            QList<BillGoods> batch;
            for (const QString &code : codes)
                batch << goods(*picked, code);
            QCOMPARE(picked->enterPicked(batch, {.quantity = 1}), 3);
            for (BillDocument *bill : {oneByOne.get(), picked.get()}) {
                QStringList prices;
                for (int row = 0; row < bill->lines().recordCount(); ++row)
                    prices << salePriceOf(bill->lines(), row);
                QCOMPARE(prices.join(QLatin1Char(' ')), expected);
            }
            // A picked batch is costed like a single line.
            QCOMPARE(picked->lines().valueAt(2, QStringLiteral("price")).toDouble(), 3.0);
            oneByOne->cancel();
            picked->cancel();
        }
    }

    // A selling price the line may not hold is refused by name, at entry and
    // when lines from elsewhere are saved; nothing is added or written.
    void aBadSellingPriceIsRefusedByName_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("message");
        QTest::newRow("negative, sale") << 11 << -1.0 << QStringLiteral("售价不能小于 0");
        QTest::newRow("negative, return") << 1 << -0.01 << QStringLiteral("售价不能小于 0");
        QTest::newRow("too large") << 11 << 1e12 << QStringLiteral("售价");
    }
    void aBadSellingPriceIsRefusedByName()
    {
        QFETCH(int, sign);
        QFETCH(double, price);
        QFETCH(QString, message);
        auto bill = newBill(sign, data.customer);
        QVERIFY(!bill->appendLine(goods(*bill, QStringLiteral("6901")), 1, price));
        QCOMPARE(bill->lines().recordCount(), 0);
        const auto warnings = fx->ui().ofKind(Kind::Warning);
        QVERIFY(!warnings.isEmpty());
        QVERIFY2(warnings.last().text.contains(message), qPrintable(warnings.last().text));
        fx->ui().clear();
        bill->cancel();
    }
    void aBadSellingPriceFromElsewhereStopsTheSave()
    {
        sell(data.customer, QStringLiteral("6901"), 1, 5.0);
        const QString guid = fx->scalar(QStringLiteral("select guid from tb_in_out_main where sign=11")).toString();
        fx->exec(QStringLiteral("update tb_in_out_detail set sale_price=-2 where guid='%1'").arg(guid));
        BillDocument bill(11, fx->db());
        bill.takeLatest();
        bill.open();
        const std::optional<BillProblem> problem = bill.check();
        QVERIFY(problem);
        QCOMPARE(problem->message, QStringLiteral("第1行【螺丝】售价不能小于 0"));
        QCOMPARE(problem->field, QStringLiteral("sale_price"));
    }

    // Gross profit of the scenario by every grouping of "销售毛利表", and the
    // same figures in the sales reports: quantity, 销售金额, 成本, 毛利, 毛利率.
    void grossProfit()
    {
        writeSalesScenario();
        const QStringList figures{QStringLiteral("quantity"), grossprofit::kSales, grossprofit::kCost,
                                  grossprofit::kProfit, grossprofit::kRate};
        const QStringList byGoods{QStringLiteral("G01 螺丝 5 27 15 12 44.44"),
                                  QStringLiteral("G02 螺母 2 1 2 -1 -100")};
        const QStringList byCustomer{QStringLiteral("华东商贸 5 16 11 5 31.25"),
                                     QStringLiteral("精工五金 2 12 6 6 50")};
        const QList<QStringList> expected{
            byGoods,
            byCustomer,
            {QStringLiteral("张三 8 33 20 13 39.39"), QStringLiteral("李四 -1 -5 -3 -2 40")},
            {QStringLiteral("采购部 2 12 6 6 50"), QStringLiteral("销售部 5 16 11 5 31.25")},
        };
        QCOMPARE(grossprofit::groupings().size(), expected.size());
        for (int choice = 0; choice < expected.size(); ++choice) {
            QStringList rows = reportRows(grossprofit::reportDefinition(),
                                          QStringList{QStringLiteral("group_name")} + figures, choice);
            rows.sort();
            QStringList want = expected[choice];
            want.sort();
            QCOMPARE(rows, want);
        }

        // The sales summaries: the net figures of the gross profit band.
        const QStringList profit = figures.mid(1);
        QStringList customers = reportRows(pairReportDefinition(PairReport::CustomerSummary),
                                           QStringList{QStringLiteral("customer_name")} + profit);
        customers.sort();
        QCOMPARE(customers,
                 QStringList({QStringLiteral("华东商贸 16 11 5 31.25"), QStringLiteral("精工五金 12 6 6 50")}));
        QCOMPARE(reportRows(pairReportDefinition(PairReport::SalesSummary),
                            QStringList{QStringLiteral("goods_no")} + profit),
                 QStringList({QStringLiteral("G01 27 15 12 44.44"), QStringLiteral("G02 1 2 -1 -100")}));
        // The details: each line's own selling amount and cost, a return's as it was taken back.
        const QStringList lines{QStringLiteral("G01 4 5 20 12 8 40"), QStringLiteral("G02 2 0.5 1 2 -1 -100"),
                                QStringLiteral("G01 2 6 12 6 6 50"), QStringLiteral("G01 1 5 5 3 2 40")};
        for (const PairReport detail : {PairReport::CustomerDetail, PairReport::SalesDetail})
            QCOMPARE(reportRows(pairReportDefinition(detail),
                                QStringList{QStringLiteral("goods_no"), QStringLiteral("quantity"),
                                            QStringLiteral("sale_price")} +
                                    profit),
                     lines);
    }

    // The goods found in the entry bar, by bar code or by goods number, show
    // the customer's last selling price of it in the tool tip of the bar's
    // boxes; a goods the customer never bought says so.
    void theEntryBarShowsTheLastSellingPrice()
    {
        sell(data.customer, QStringLiteral("6901"), 1, 5.0);
        auto bill = openBill<TfrmBill_XSCK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        BillEntryBar &bar = *bill->pnlEntry;
        const QList<std::tuple<int, bool, QString>> cases{
            {data.customer, true, QStringLiteral("上次售价：5.00")},
            {data.supplier, true, QStringLiteral("该客户没有买过此货品")},
            {data.customer, false, QStringLiteral("上次售价：5.00")},
            {data.supplier, false, QStringLiteral("该客户没有买过此货品")},
        };
        for (const auto &[customer, byBarcode, tip] : cases) {
            bar.setSalePriceTip({});
            QVERIFY(bill->document().setPartner(customer, QString()));
            findGoods(*bill, bar, byBarcode);
            for (QWidget *box : {static_cast<QWidget *>(bar.edBarcode), static_cast<QWidget *>(bar.edGoodsNo),
                                 static_cast<QWidget *>(bar.edGoodsName)})
                QCOMPARE(box->toolTip(), tip);
        }
        QCOMPARE(bill->lines().recordCount(), 1); // the scans added to one line
    }

    // A goods found in the entry bar reads the customer's selling prices
    // once: the tip and the line it adds share the read. A line entered after
    // another customer was chosen takes that customer's prices, read anew.
    void anEntryReadsTheSellingPricesOnce()
    {
        sell(data.customer, QStringLiteral("6901"), 1, 5.0);
        auto bill = openBill<TfrmBill_XSCK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        BillEntryBar &bar = *bill->pnlEntry;
        int reads = 0;
        observeStatements([&reads](const QString &sql) { reads += sql.contains(QStringLiteral("sale_price")); });
        const auto stopCounting = qScopeGuard([] { observeStatements({}); });
        // (by bar code, the customer when found, the customer when added, the line's selling price, reads)
        const QList<std::tuple<bool, int, int, QString, int>> cases{
            {true, data.customer, data.customer, QStringLiteral("5"), 1},
            {false, data.customer, data.customer, QStringLiteral("5"), 1},
            {false, data.customer, data.supplier, QStringLiteral("3.5"), 2}, // the goods' 出库价 for him
        };
        // Choosing the customer the bill already has changes nothing (and says false).
        const auto choose = [&bill](int customer) {
            bill->document().setPartner(customer, QString());
            QCOMPARE(bill->header().value(QStringLiteral("customer_id")).toInt(), customer);
        };
        for (const auto &[byBarcode, found, added, price, expectedReads] : cases) {
            choose(found);
            reads = 0;
            findGoods(*bill, bar, byBarcode);
            if (!byBarcode) {
                choose(added);
                bill->btnOKClick();
            }
            QCOMPARE(bill->lines().recordCount(), 1);
            QCOMPARE(salePriceOf(bill->lines(), 0), price);
            QCOMPARE(reads, expectedReads);
            QVERIFY(bill->document().deleteLine(0));
        }
    }

    // The sales editor shows the selling price to edit and the cost read-only;
    // its print leaves the cost out. Other kinds keep their one price.
    void theEditorShowsTheSellingPriceAndPrintsNoCost()
    {
        auto sale = openBill<TfrmBill_XSCK>();
        auto purchase = openBill<TfrmBill_CGYK>();
        const auto figures = [](TfrmBaseBill &bill) {
            QStringList out;
            for (const GridColumn &c : bill.cxGrid1->columns())
                if (c.kind == EditorKind::Number)
                    out << c.caption + (c.readOnly ? QStringLiteral("(只读)") : QString()) +
                               (c.tag == kNoPrintColumnTag ? QStringLiteral("(不打印)") : QString());
            return out.join(QLatin1Char(' '));
        };
        QCOMPARE(figures(*sale), QStringLiteral("数量 售价 销售金额 成本单价(只读)(不打印) 成本金额(只读)(不打印)"));
        QCOMPARE(figures(*purchase), QStringLiteral("数量 单价 金额"));
        QStringList printed;
        for (const PrintColumn &c : sale->cxGrid1->printColumns())
            if (c.tag != kNoPrintColumnTag)
                printed << c.fieldName;
        QVERIFY(printed.contains(QStringLiteral("sale_price")) && printed.contains(QStringLiteral("sale_amount")));
        QVERIFY(!printed.contains(QStringLiteral("price")) && !printed.contains(QStringLiteral("amount")));
    }
};

QTEST_MAIN(TestSelling)
#include "tst_selling.moc"
