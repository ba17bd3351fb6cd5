// The stock screens and the borrowing queries over small scenarios whose
// figures are worked out by hand: stock on hand with its filters, the
// movement summary with its rounded closing balance, the grouped movement
// detail with its red rows, the warning list (also for goods out of stock,
// agreeing with the home page's tile) and the shared borrowing result.
#include "ReportFixture.h"
#include "StockHistory.h"
#include "TestFixture.h"
#include "app/uDashboard.h"
#include "frames/ButtonEdit.h"
#include "frames/ClassDropDown.h"
#include "masterdata/uListGoods.h"
#include "masterdata/uListStore.h"
#include "reports/uReporGoodsStoreHZ.h"
#include "reports/uReportBorrowIn.h"
#include "reports/uReportBorrowOut.h"
#include "reports/uReportGoodsStore.h"
#include "reports/uReportGoodsStoreMX.h"
#include "reports/uReportGoodsStoreWarn.h"

#include "frames/GroupByBox.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

namespace {

const int kMain = 1, kBranch = 2;                        // warehouses 主仓, 分仓
const int kWrench = 1, kScrew = 2, kPaper = 3, kPen = 4; // goods G1 … G4

const QStringList kListFields = {"goods_no", "goods_name", "unit", "quantity", "amount"};

QColor foreground(const GridView *grid, int shownRow, const QString &field)
{
    const QVariant v = grid->table()->model()->index(shownRow, grid->columnOf(field)).data(Qt::ForegroundRole);
    return v.isValid() ? v.value<QBrush>().color() : QColor();
}

QString shownText(const GridView *grid, int shownRow, const QString &field)
{
    return grid->table()->model()->index(shownRow, grid->columnOf(field)).data().toString();
}

} // namespace

Q_DECLARE_METATYPE(std::function<TfrmBaseReport *()>)

class TestStockReports : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    static void setPeriod(TfrmBaseReport &s, const QDate &start, const QDate &end)
    {
        s.cxDateEdit1->setDate(start);
        s.cxDateEdit2->setDate(end);
    }
    void stockOnHandScenario()
    {
        fx->exec(QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity, price, amount) "
                                "values (1, 1, 10, 10, 100)"));
        addBill(*fx, 0, kMain, 0, QStringLiteral("2024-03-01 09:00:00"), {{kWrench, 5, 60}, {kScrew, 3.456, 6.912}});
        addBill(*fx, 11, 0, kMain, QStringLiteral("2024-03-02 09:00:00"), {{kPaper, 2, 10}});
        addBill(*fx, 19, kBranch, kMain, QStringLiteral("2024-03-03 09:00:00"), {{kWrench, 4, 40}});
        addBill(*fx, 0, kMain, 0, QStringLiteral("2024-03-04 09:00:00"), {{kPen, 1, 3}});
        addBill(*fx, 11, 0, kMain, QStringLiteral("2024-03-05 09:00:00"), {{kPen, 1, 3}});
    }
    // Opening 15 of 扳手 in 主仓 at 1 April 2024; in April 2 received at
    // midnight of the 1st, 3.3333 issued on the 15th, and 1 螺钉 received in
    // 分仓 in the last second of the month; the first second of May issues more.
    void movementScenario()
    {
        fx->exec(QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity, price, amount) "
                                "values (1, 1, 10, 10, 100)"));
        addBill(*fx, 0, kMain, 0, QStringLiteral("2024-03-10 10:00:00"),
                {{kWrench, 5, 60, QStringLiteral("采购入库")}});
        addBill(*fx, 0, kMain, 0, QStringLiteral("2024-04-01 00:00:00"),
                {{kWrench, 2, 24.69, QStringLiteral("采购入库")}});
        addBill(*fx, 11, 0, kMain, QStringLiteral("2024-04-15 09:00:00"),
                {{kWrench, 3.3333, 33.333, QStringLiteral("销售出库")}});
        addBill(*fx, 0, kBranch, 0, QStringLiteral("2024-04-30 23:59:59"),
                {{kScrew, 1, 1, QStringLiteral("采购入库")}});
        addBill(*fx, 11, 0, kMain, QStringLiteral("2024-05-01 00:00:00"),
                {{kWrench, 1, 10, QStringLiteral("销售出库")}});
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        fx->reset();
        fx->exec(QStringLiteral("insert into tb_goods_class (id, class_no, class_name, parent_id) values "
                                "(10,'000001','五金',1),(11,'000001001','螺丝',10),(12,'000002','办公',1)"));
        fx->exec(QStringLiteral("insert into tb_goods (id, class_id, goods_no, goods_name, unit) values "
                                "(1,10,'G1','扳手','把'),(2,11,'G2','螺钉','个'),(3,12,'G3','纸','包'),"
                                "(4,12,'G4','笔','支')"));
        fx->exec(
            QStringLiteral("insert into tb_store (id, store_no, store_name) values (1,'01','主仓'),(2,'02','分仓')"));
    }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    void stockOnHand_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QStringList>("expected");
        const QString g1main = QStringLiteral("G1 扳手 把 11 120"), g1branch = QStringLiteral("G1 扳手 把 4 40"),
                      g2 = QStringLiteral("G2 螺钉 个 3.46 6.91"), g3 = QStringLiteral("G3 纸 包 -2 -10");
        QTest::newRow("nothing chosen: every stock but 0, negative too")
            << QString() << QString() << QString() << QStringList{g1main, g1branch, g2, g3};
        QTest::newRow("one warehouse") << "分仓" << QString() << QString() << QStringList{g1branch};
        QTest::newRow("a class and the classes below it")
            << QString() << "五金" << QString() << QStringList{g1main, g1branch, g2};
        QTest::newRow("a class without children") << QString() << "螺丝" << QString() << QStringList{g2};
        QTest::newRow("one goods") << QString() << QString() << "扳手" << QStringList{g1main, g1branch};
        QTest::newRow("warehouse and class") << "主仓"
                                             << "五金" << QString() << QStringList{g1main, g2};
    }
    void stockOnHand()
    {
        QFETCH(QString, store);
        QFETCH(QString, className);
        QFETCH(QString, goods);
        QFETCH(QStringList, expected);
        stockOnHandScenario();
        TfrmReportGoodsStore s;
        s.show();
        if (!store.isEmpty()) {
            pickNext<TfrmListStore>(*fx, QStringLiteral("store_name"), store);
            s.cxButtonEdit2PropertiesButtonClick();
        }
        if (!className.isEmpty())
            chooseClass(s, className);
        if (!goods.isEmpty()) {
            pickNext<TfrmListGoods>(*fx, QStringLiteral("goods_name"), goods);
            s.cxButtonEdit1PropertiesButtonClick();
        }
        s.cxButton1Click();
        QCOMPARE(shownRows(*s.cxGrid1, kListFields), expected);
        // The rounding is only what is shown.
        if (expected.contains(QStringLiteral("G2 螺钉 个 3.46 6.91")))
            QVERIFY(s.FDQuery1.locate(QStringLiteral("goods_no"), QStringLiteral("G2")) &&
                    qFuzzyCompare(s.FDQuery1.value(QStringLiteral("quantity")).toDouble(), 3.456));
    }

    // A picker box's text decides whether it filters; its id is only what was last picked.
    void pickerBoxesAndTheirChoices()
    {
        stockOnHandScenario();
        TfrmReportGoodsStore s;
        s.show();
        QSize storePickerSize, goodsPickerSize;
        pickNext<TfrmListStore>(*fx, QStringLiteral("store_name"), QStringLiteral("分仓"), &storePickerSize);
        s.cxButtonEdit2PropertiesButtonClick();
        QCOMPARE(storePickerSize, QSize(800, 600));
        QCOMPARE(s.storeID, kBranch);
        QCOMPARE(s.edStore->text(), QStringLiteral("分仓"));

        // A cancelled picker changes nothing.
        fx->ui().dialogs.enqueue([](QDialog *) { return int(QDialog::Rejected); });
        s.cxButtonEdit2PropertiesButtonClick();
        QCOMPARE(s.storeID, kBranch);
        QCOMPARE(s.edStore->text(), QStringLiteral("分仓"));

        // Text typed over the choice keeps filtering by the warehouse last picked.
        s.edStore->setText(QStringLiteral("主仓'; drop table tb_store; --"));
        s.cxButton1Click();
        QCOMPARE(shownRows(*s.cxGrid1, kListFields), QStringList{"G1 扳手 把 4 40"});

        // Text typed into a box never used picks nothing: no restriction.
        s.edGoodsName->setText(QStringLiteral("扳手"));
        s.edStore->setText(QString());
        s.cxButton1Click();
        QCOMPARE(s.storeID, 0);
        QCOMPARE(s.goodsId, 0);
        QCOMPARE(s.cxGrid1->shownRowCount(), 4);

        pickNext<TfrmListGoods>(*fx, QStringLiteral("goods_name"), QStringLiteral("纸"), &goodsPickerSize);
        s.cxButtonEdit1PropertiesButtonClick();
        QCOMPARE(goodsPickerSize, QSize(1200, 800));
        s.cxButton1Click();
        QCOMPARE(shownRows(*s.cxGrid1, kListFields), QStringList{"G3 纸 包 -2 -10"});
        // Emptying the box removes the filter at the next query.
        s.edGoodsName->setText(QStringLiteral("  "));
        s.cxButton1Click();
        QCOMPARE(s.goodsId, 0);
        QCOMPARE(s.cxGrid1->shownRowCount(), 4);
    }

    void classDropDownChoosesFromTheCurrentTree()
    {
        stockOnHandScenario();
        TfrmReportGoodsStore s;
        s.show();
        QVERIFY(QTest::qWaitForWindowActive(&s));
        // A class added after the screen opened is there to choose.
        fx->exec(QStringLiteral("insert into tb_goods_class (id, class_no, class_name, parent_id) values "
                                "(13,'000001002','扳手类',10)"));
        fx->exec(QStringLiteral("update tb_goods set class_id = 13 where id = 1"));
        s.edGoodsClassPropertiesButtonClick();
        QVERIFY(s.dxDBTreeView1->isVisible());
        QCOMPARE(s.dxDBTreeView1->width(), s.edGoodsClass->width());
        QCOMPARE(s.dxDBTreeView1->y(), s.edGoodsClass->mapTo(&s, QPoint(0, s.edGoodsClass->height())).y());
        const auto found = s.dxDBTreeView1->findItems(QStringLiteral("扳手类"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        emit s.dxDBTreeView1->itemDoubleClicked(found.first(), 0);
        QVERIFY(!s.dxDBTreeView1->isVisible());
        QCOMPARE(s.classNo, QStringLiteral("000001002"));
        QCOMPARE(s.edGoodsClass->text(), QStringLiteral("扳手类"));
        s.cxButton1Click();
        QCOMPARE(shownRows(*s.cxGrid1, kListFields), QStringList({"G1 扳手 把 11 120", "G1 扳手 把 4 40"}));
        // An emptied class box selects every class again.
        s.edGoodsClass->setText(QString());
        s.cxButton1Click();
        QCOMPARE(s.classNo, QStringLiteral("0"));
        QCOMPARE(s.cxGrid1->shownRowCount(), 4);
    }

    void movementSummary_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("expected");
        // goods store | start q a | in q a | out q a | closing q a (rounded to two places)
        QTest::newRow("April, from midnight of its first day")
            << QDate(2024, 4, 1) << QDate(2024, 4, 30)
            << QStringList{"G1 1 15 160 2 24.69 3.3333 33.333 13.67 151.36", "G2 2 0 0 1 1 0 0 1 1"};
        QTest::newRow("the first day alone")
            << QDate(2024, 4, 1) << QDate(2024, 4, 1) << QStringList{"G1 1 15 160 2 24.69 0 0 17 184.69"};
        QTest::newRow("the last day alone, to its last second")
            << QDate(2024, 4, 30) << QDate(2024, 4, 30)
            << QStringList{"G1 1 13.6667 151.357 0 0 0 0 13.67 151.36", "G2 2 0 0 1 1 0 0 1 1"};
    }
    void movementSummary()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, expected);
        movementScenario();
        TfrmReportGoodsStoreHZ s;
        s.show();
        QCOMPARE(s.cxDateEdit1->date(), QDate::currentDate());
        QCOMPARE(s.cxDateEdit2->date(), QDate::currentDate());
        setPeriod(s, start, end);
        s.cxButton1Click();
        QCOMPARE(shownRows(*s.cxGrid1, {"goods_no", "store_id", "start_quantity", "start_amount", "in_quantity",
                                        "in_amount", "out_quantity", "out_amount", "end_quantity", "end_amount"}),
                 expected);
    }

    void periodStartingAfterItsEndIsRefused()
    {
        movementScenario();
        TfrmReportGoodsStoreHZ s;
        s.show();
        QVERIFY(QTest::qWaitForWindowActive(&s));
        setPeriod(s, QDate(2024, 4, 1), QDate(2024, 4, 30));
        s.cxButton1Click();
        const QStringList april = shownRows(*s.cxGrid1, {"goods_no", "end_quantity"});
        QCOMPARE(april.size(), 2);
        fx->exec(QStringLiteral("update tb_goods set goods_no = 'X1' where id = 1"));
        s.cxDateEdit1->setFocus();
        setPeriod(s, QDate(2024, 5, 1), QDate(2024, 4, 30));
        s.cxButton1Click();
        QCOMPARE(fx->ui().texts(), QStringList{"提示|截止日期不能小于起始日期!"});
        QVERIFY(s.cxDateEdit2->hasFocus());
        // Nothing was asked of the server: the grid still shows April as it was read.
        QCOMPARE(shownRows(*s.cxGrid1, {"goods_no", "end_quantity"}), april);
    }

    void movementDetailGroupedByGoods()
    {
        movementScenario();
        TfrmReportGoodsStoreMX s;
        s.show();
        setPeriod(s, QDate(2024, 4, 1), QDate(2024, 4, 30));
        s.cxButton1Click();
        const QStringList fields = {"reason", "store_name", "in_quantity", "out_quantity", "quantity", "amount"};
        const QStringList expected = {"[货号: G1 (3)]",
                                      "期初结存 主仓 0 0 15 160",
                                      "采购入库 主仓 2 0 17 184.69",
                                      "销售出库 主仓 0 3.3333 13.6667 151.357",
                                      "[货号: G2 (2)]",
                                      "期初结存 分仓 0 0 0 0",
                                      "采购入库 分仓 1 0 1 1"};
        QCOMPARE(shownRows(*s.cxGrid1, fields), expected);
        QVERIFY(s.cxGrid1->table()->isColumnHidden(s.cxGrid1->columnOf(QStringLiteral("goods_no"))));
        // Only the movement that issues stock is red, in every cell.
        const QColor red(255, 0, 0);
        for (int shown = 0; shown < expected.size(); ++shown) {
            const bool issue = expected[shown].startsWith(QStringLiteral("销售出库"));
            QCOMPARE(foreground(s.cxGrid1, shown, QStringLiteral("bill_no")) == red, issue);
            QCOMPARE(foreground(s.cxGrid1, shown, QStringLiteral("amount")) == red, issue);
        }
        // Every query opens all groups again.
        s.cxGrid1->collapseAll();
        QVERIFY(s.cxGrid1->table()->isRowHidden(1));
        s.cxButton1Click();
        for (int shown = 0; shown < expected.size(); ++shown)
            QVERIFY(!s.cxGrid1->table()->isRowHidden(shown));
    }

    // Goods that hold stock but did not move in the period are listed only
    // while "显示无发生货品" is ticked, which it is not at first.
    void movementDetailListsIdleGoodsWhenTicked_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("box off") << false << QStringList{};
        QTest::newRow("box on") << true
                                << QStringList{"[货号: G1 (1)]", "期初结存 主仓 0 0 12.6667 141.357", "[货号: G2 (1)]",
                                               "期初结存 分仓 0 0 1 1"};
    }
    void movementDetailListsIdleGoodsWhenTicked()
    {
        QFETCH(bool, ticked);
        QFETCH(QStringList, expected);
        movementScenario();
        TfrmReportGoodsStoreMX s;
        s.show();
        QVERIFY(s.ckCallFlag);
        QCOMPARE(s.ckCallFlag->text(), QStringLiteral("显示无发生货品"));
        QVERIFY(!s.ckCallFlag->isChecked());
        setPeriod(s, QDate(2024, 5, 2), QDate(2024, 5, 31));
        s.ckCallFlag->setChecked(ticked);
        s.cxButton1Click();
        QCOMPARE(shownRows(*s.cxGrid1, {"reason", "store_name", "in_quantity", "out_quantity", "quantity", "amount"}),
                 expected);
    }

    // A month of a large shop is tens of thousands of rows, here read in pages
    // of two: the grid shows the first page while the rest is read, the
    // footer says "读取中…" instead of a sum of some rows, and adds up every
    // row once all are in; an export asked for meanwhile takes every row.
    void largeResultsFillTheGridPageByPage_data()
    {
        QTest::addColumn<std::function<TfrmBaseReport *()>>("screen");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("inSum");
        QTest::newRow("货品收发汇总表") << std::function<TfrmBaseReport *()>([] { return new TfrmReportGoodsStoreHZ; })
                                        << 8 << "36.00";
        // Per goods and warehouse its opening row and its receipt.
        QTest::newRow("货品收发明细表") << std::function<TfrmBaseReport *()>([] { return new TfrmReportGoodsStoreMX; })
                                        << 16 << "36.00";
    }
    void largeResultsFillTheGridPageByPage()
    {
        QFETCH(std::function<TfrmBaseReport *()>, screen);
        QFETCH(int, rows);
        QFETCH(QString, inSum);
        for (const int store : {kMain, kBranch}) {
            const double first = store == kMain ? 1 : 5;
            addBill(*fx, 0, store, 0, QStringLiteral("2024-03-0%1 09:00:00").arg(store),
                    {{kWrench, first, 1}, {kScrew, first + 1, 1}, {kPaper, first + 2, 1}, {kPen, first + 3, 1}});
        }
        std::unique_ptr<TfrmBaseReport> s(screen());
        QCOMPARE(s->FDQuery1.pagedBy(), QStringLiteral("id"));
        s->FDQuery1.setPagedBy(s->FDQuery1.pagedBy(), 2, 2);
        s->show();
        setPeriod(*s, QDate(2024, 3, 1), QDate(2024, 3, 31));
        GridView *grid = s->cxGrid1;
        s->cxButton1Click();
        QVERIFY(s->FDQuery1.isFetching());
        QCOMPARE(s->FDQuery1.recordCount(), 2);
        QVERIFY(grid->shownRowCount() >= 2);
        QCOMPARE(grid->footerText(QStringLiteral("in_quantity")), QStringLiteral("读取中…"));
        QTRY_VERIFY(!s->FDQuery1.isFetching());
        QCOMPARE(s->FDQuery1.recordCount(), rows);
        QCOMPARE(grid->footerText(QStringLiteral("in_quantity")), inSum);

        s->cxButton1Click();
        QVERIFY(s->FDQuery1.isFetching());
        QCOMPARE(grid->exportTable().rows.size(), rows);
        QCOMPARE(grid->footerText(QStringLiteral("in_quantity")), inSum);
    }

    // The detail's balances are added up by the client as the pages arrive.
    // Over a history of every kind of bill (transfers between two
    // warehouses, counts with a shortfall, borrowing) and a transfer saved
    // last but dated back into the period, read in pages so small that most
    // goods and warehouses have their rows on two pages or more, every row's
    // balance is exactly the plain sum of the opening stock and the signed
    // movements before it; the filters select the same rows as the plain
    // query; sorting the grid by a column keeps each row's balance.
    void detailBalancesMatchTheBillLinesAcrossPages_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("store");
        QTest::addColumn<QString>("classNo");
        QTest::addColumn<int>("goods");
        QTest::addColumn<bool>("idle");
        QTest::addColumn<int>("pageRows");
        QTest::newRow("whole history, a row a page")
            << QDate(2024, 1, 1) << QDate(2025, 2, 28) << 0 << QString() << 0 << false << 1;
        QTest::newRow("a month, idle goods too, pages of 3")
            << QDate(2024, 7, 1) << QDate(2024, 7, 31) << 0 << QString() << 0 << true << 3;
        QTest::newRow("one warehouse, one class, from mid-month, pages of 2")
            << QDate(2024, 5, 17) << QDate(2024, 11, 8) << 1 << QStringLiteral("000001") << 0 << false << 2;
        QTest::newRow("one goods, pages of 4")
            << QDate(2024, 3, 1) << QDate(2024, 12, 31) << 0 << QString() << 3 << true << 4;
    }
    void detailBalancesMatchTheBillLinesAcrossPages()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, last);
        QFETCH(int, store);
        QFETCH(QString, classNo);
        QFETCH(int, goods);
        QFETCH(bool, idle);
        QFETCH(int, pageRows);
        // No layout of an earlier case, whose sorting would come back with it.
        QDir(fx->workPath(QStringLiteral("store"))).removeRecursively();
        fx->reset();
        for (const QString &sql : stockHistory())
            fx->exec(sql);
        addBill(*fx, 19, 2, 1, QStringLiteral("2024-07-10 08:00:00"), {{1, 3, 31.5}, {3, 2, 4.02}});

        TfrmReportGoodsStoreMX s;
        s.FDQuery1.setPagedBy(s.FDQuery1.pagedBy(), pageRows, pageRows);
        s.show();
        setPeriod(s, start, last);
        s.ckCallFlag->setChecked(idle);
        // A box that shows a choice keeps it.
        s.storeID = store;
        s.edStore->setText(store ? QStringLiteral("仓库") : QString());
        s.classNo = classNo.isEmpty() ? QStringLiteral("0") : classNo;
        s.edGoodsClass->setText(classNo.isEmpty() ? QString() : QStringLiteral("分类"));
        s.goodsId = goods;
        s.edGoodsName->setText(goods ? QStringLiteral("货品") : QString());
        s.cxButton1Click();
        QTRY_VERIFY_WITH_TIMEOUT(!s.FDQuery1.isFetching(), 30000);

        const auto number = [](const QVariant &v) { return QString::number(v.toDouble(), 'g', 17); };
        QStringList shown;
        for (int row = 0; row < s.FDQuery1.recordCount(); ++row) {
            QStringList cells;
            for (const char *field : {"goods_id", "store_id", "bill_no"})
                cells << s.FDQuery1.valueAt(row, QString::fromLatin1(field)).toString();
            cells << number(s.FDQuery1.valueAt(row, QStringLiteral("quantity")))
                  << number(s.FDQuery1.valueAt(row, QStringLiteral("amount")));
            shown << cells.join(QLatin1Char(' '));
        }
        QStringList expected;
        QSqlQuery plain = fx->db().read(expectedDetailRows(
            start.toString(Qt::ISODate), last.addDays(1).toString(Qt::ISODate), store, classNo, goods, idle));
        while (plain.next())
            expected << QStringList{plain.value(0).toString(), plain.value(1).toString(), plain.value(2).toString(),
                                    number(plain.value(3)), number(plain.value(4))}
                            .join(QLatin1Char(' '));
        QVERIFY(expected.size() > 2 * pageRows);
        QCOMPARE(shown, expected);

        GridView *grid = s.cxGrid1;
        const auto balances = [grid] {
            QHash<int, QString> byRow;
            for (int row = 0; row < grid->shownRowCount(); ++row)
                if (const int datasetRow = grid->datasetRow(row); datasetRow >= 0)
                    byRow.insert(datasetRow, shownText(grid, row, QStringLiteral("quantity")) + QLatin1Char(' ') +
                                                 shownText(grid, row, QStringLiteral("amount")));
            return byRow;
        };
        const QHash<int, QString> before = balances();
        QCOMPARE(before.size(), expected.size());
        const auto order = [grid] {
            QList<int> rows;
            for (int row = 0; row < grid->shownRowCount(); ++row)
                rows << grid->datasetRow(row);
            return rows;
        };
        const QList<int> loaded = order();
        grid->table()->sortByColumn(grid->columnOf(QStringLiteral("bill_no")), Qt::DescendingOrder);
        QVERIFY(order() != loaded);
        QCOMPARE(balances(), before);
    }

    // A bill with a long remark: the remark is elided at the grid's widest text width, so the
    // balance stays on a 1600-pixel screen; a width set by hand wins at the next query.
    void longRemarkLeavesTheBalanceInSight()
    {
        QDir(fx->workPath(QStringLiteral("store"))).removeRecursively();
        movementScenario();
        const QString remark = QStringLiteral("供货商承诺下月补齐差额并承担全部运费，").repeated(7);
        fx->exec(QStringLiteral("update tb_in_out_main set memo='%1'").arg(remark));
        TfrmReportGoodsStoreMX s;
        s.resize(1600, 900);
        s.show();
        setPeriod(s, QDate(2024, 4, 1), QDate(2024, 4, 30));
        s.cxButton1Click();
        QTableView *table = s.cxGrid1->table();
        QHeaderView *header = table->horizontalHeader();
        const int memo = s.cxGrid1->columnOf(QStringLiteral("memo"));
        QVERIFY(header->sectionSize(memo) < table->fontMetrics().horizontalAdvance(remark) / 4);
        const int balance = s.cxGrid1->columnOf(QStringLiteral("amount"));
        QVERIFY2(header->sectionViewportPosition(balance) + header->sectionSize(balance) <= table->viewport()->width(),
                 qPrintable(QString::number(header->sectionViewportPosition(balance))));

        header->resizeSection(memo, 1500);
        s.cxButton1Click();
        QCOMPARE(header->sectionSize(memo), 1500);
    }

    // Limits high/low; stock per warehouse written through bills. The goods the
    // list must show are marked ↑ (state 0) or ↓ (state 1).
    void warningListAndHomePageAgree()
    {
        struct Case {
            int id;
            const char *high, *low;
            QList<std::pair<int, double>> stock; // warehouse, quantity
            bool stopped = false, deleted = false;
        };
        const QList<Case> cases = {
            {21, "10", "2", {{kMain, 10}}},                   // exactly at the upper limit: absent
            {22, "10", "2", {{kMain, 2}}},                    // exactly at the lower limit: absent
            {23, "10", "2", {{kMain, 12}}},                   // above: ↑
            {24, "10", "2", {{kMain, 1}}},                    // below: ↓
            {25, "1", "5", {{kMain, 3}}},                     // above and below at once: ↓
            {26, "NULL", "3", {}},                            // never moved, out of stock: ↓
            {27, "NULL", "3", {{kMain, 2}, {kMain, -2}}},     // moved to nothing: ↓
            {28, "NULL", "3", {}, true},                      // out of stock but stopped: absent
            {29, "NULL", "3", {}, false, true},               // out of stock but deleted: absent
            {30, "NULL", "NULL", {}},                         // no limits: absent
            {31, "NULL", "0", {}},                            // lower limit 0: absent
            {32, "NULL", "3", {{kMain, 5}, {kBranch, 0}}},    // stock in one warehouse: absent
            {33, "NULL", "0", {{kMain, -1}}},                 // negative stock: ↓
            {34, "10", "NULL", {{kMain, -1}, {kBranch, 11}}}, // one warehouse above its limit: ↑ there only
        };
        for (const Case &c : cases) {
            fx->exec(QStringLiteral("insert into tb_goods (id, class_id, goods_no, goods_name, high_limit, low_limit, "
                                    "is_stop, del) values (%1, 12, 'W%1', '报警%1', %2, %3, %4, %5)")
                         .arg(c.id)
                         .arg(QString::fromLatin1(c.high), QString::fromLatin1(c.low))
                         .arg(c.stopped ? 1 : 0)
                         .arg(c.deleted ? 1 : 0));
            for (const auto &[store, quantity] : c.stock)
                addBill(*fx, 20, store, 0, QStringLiteral("2024-01-01 09:00:00"), {{c.id, quantity, quantity}});
        }
        TfrmReportGoodsStoreWarn s;
        QVERIFY(!s.filterStrip->isVisibleTo(&s));
        s.show(); // queried once it is shown
        // goods, warehouse (none for goods out of stock everywhere), upper limit, quantity, lower limit, state
        const QStringList expected = {"W23 1 10 12 2 0", "W24 1 10 1 2 1", "W25 1 1 3 5 1",  "W26 - - 0 3 1",
                                      "W27 - - 0 3 1",   "W33 1 - -1 0 1", "W34 2 10 11 - 0"};
        const QStringList shown =
            shownRows(*s.cxGrid1, {"goods_no", "store_id", "high_limit", "quantity", "low_limit", "state"});
        QCOMPARE(shown, expected);

        // The crossed limit is red, cell by cell; the arrow follows the state.
        const QColor red(255, 0, 0);
        const GridView *grid = s.cxGrid1;
        auto redCells = [&](int row) {
            QString cells;
            for (const char *field : {"goods_no", "high_limit", "quantity", "low_limit"})
                cells += foreground(grid, row, QString::fromLatin1(field)) == red ? QLatin1Char('R') : QLatin1Char('.');
            return cells;
        };
        const QStringList redByRow = {".R..", "...R", ".R.R", "...R", "...R", "...R", ".R.."};
        for (int row = 0; row < expected.size(); ++row)
            QCOMPARE(redCells(row), redByRow[row]);
        const GridColumn &arrow = grid->columns().last();
        auto pointsUp = [&](int row) {
            const QImage image = arrow.icon(s.FDQuery1, row).pixmap(16, 16).toImage();
            return image.pixelColor(3, 7) == red && image.pixelColor(3, 9).alpha() == 0;
        };
        QVERIFY(pointsUp(0));
        QVERIFY(!pointsUp(1));
        QVERIFY(arrow.icon(s.FDQuery1, 1).pixmap(16, 16).toImage().pixelColor(3, 9) == red);

        // The home page counts exactly the goods the list marks below the lower limit.
        THomeDashboard dash;
        dash.initData();
        QCOMPARE(dash.tileValue(QStringLiteral("LowLimit")), QStringLiteral("5"));
        QCOMPARE(dash.tileValue(QStringLiteral("UpLimit")), QStringLiteral("3"));

        // "刷新" reads what the last stock query of this client left, calling nothing itself.
        addBill(*fx, 20, kMain, 0, QStringLiteral("2024-02-01 09:00:00"), {{21, 1, 1}});
        s.btnRefreshClick();
        QCOMPARE(s.cxGrid1->shownRowCount(), expected.size());
        dash.initData();
        s.btnRefreshClick();
        QCOMPARE(shownRows(*s.cxGrid1, {"goods_no", "quantity", "state"}).first(), QStringLiteral("W21 11 0"));
    }

    void borrowingScreensShareTheirResult()
    {
        addBill(*fx, 4, kMain, 0, QStringLiteral("2024-01-02 09:00:00"), {{kWrench, 5, 10}, {kPaper, 2, 10}});
        addBill(*fx, 14, 0, kMain, QStringLiteral("2024-01-03 09:00:00"), {{kWrench, 2, 4}, {kPaper, 2, 8}});
        addBill(*fx, 15, 0, kMain, QStringLiteral("2024-01-04 09:00:00"), {{kScrew, 4, 12}});
        addBill(*fx, 5, kMain, 0, QStringLiteral("2024-01-05 09:00:00"), {{kScrew, 1, 3}});
        TfrmReportBorrowIn in;
        TfrmReportBorrowOut out;
        in.show();
        out.show();
        const QStringList lentOut = {"G2 螺钉 个 3 9"};
        // Nothing chosen: every warehouse, class and goods.
        out.cxButton1Click();
        QCOMPARE(shownRows(*out.cxGrid1, kListFields), lentOut);
        // Borrowed in: 纸 is given back in full (its amount is not), so it is not listed.
        in.cxButton1Click();
        const QStringList borrowedIn = {"G1 扳手 把 3 6"};
        QCOMPARE(shownRows(*in.cxGrid1, kListFields), borrowedIn);
        // Both read one result table: "刷新" on the other screen shows what was called last.
        out.btnRefreshClick();
        QCOMPARE(shownRows(*out.cxGrid1, kListFields), borrowedIn);
        out.cxButton1Click();
        QCOMPARE(shownRows(*out.cxGrid1, kListFields), lentOut);
    }

    // One goods in two warehouses reads as two rows, each naming its warehouse; the
    // warehouse is among the columns the group-by box offers; the quantities and
    // amounts add up in the footer.
    void everyStockScreenNamesTheWarehouse_data()
    {
        QTest::addColumn<std::function<TfrmBaseReport *()>>("screen");
        QTest::addColumn<QStringList>("expected"); // 品名 仓库 of the rows, in order
        QTest::addColumn<QString>("sumField");
        QTest::addColumn<QString>("sum");
        const QStringList both = {"扳手 主仓", "扳手 分仓"};
        QTest::newRow("货品库存表") << std::function<TfrmBaseReport *()>([] { return new TfrmReportGoodsStore; })
                                    << both << "quantity"
                                    << "5.00";
        QTest::newRow("货品收发汇总表") << std::function<TfrmBaseReport *()>([] { return new TfrmReportGoodsStoreHZ; })
                                        << both << "in_quantity"
                                        << "6.00";
        QTest::newRow("货品收发明细表") << std::function<TfrmBaseReport *()>([] {
            return new TfrmReportGoodsStoreMX;
        }) << QStringList{"[货号: G1 (5)]", "扳手 主仓", "扳手 主仓", "扳手 主仓", "扳手 分仓", "扳手 分仓"}
                                        << "out_quantity"
                                        << "1.00";
        QTest::newRow("货品库存报警表") << std::function<TfrmBaseReport *()>([] {
            return new TfrmReportGoodsStoreWarn;
        }) << both << QString() << QString();
        QTest::newRow("借进货品查询") << std::function<TfrmBaseReport *()>([] { return new TfrmReportBorrowIn; })
                                      << both << "amount"
                                      << "20.00";
    }
    void everyStockScreenNamesTheWarehouse()
    {
        QFETCH(std::function<TfrmBaseReport *()>, screen);
        QFETCH(QStringList, expected);
        QFETCH(QString, sumField);
        QFETCH(QString, sum);
        fx->exec(QStringLiteral("update tb_goods set high_limit=0.5 where id=1"));
        addBill(*fx, 4, kMain, 0, QStringLiteral("2024-03-01 09:00:00"), {{kWrench, 5, 10}});
        addBill(*fx, 4, kBranch, 0, QStringLiteral("2024-03-02 09:00:00"), {{kWrench, 1, 10}});
        addBill(*fx, 11, 0, kMain, QStringLiteral("2024-03-03 09:00:00"), {{kWrench, 1, 2}});
        std::unique_ptr<TfrmBaseReport> s(screen());
        s->show();
        if (s->cxDateEdit1)
            setPeriod(*s, QDate(2024, 3, 1), QDate(2024, 3, 31));
        if (s->filterStrip->isVisible())
            s->cxButton1Click();
        GridView *grid = s->cxGrid1;
        QCOMPARE(shownRows(*grid, {QStringLiteral("goods_name"), QStringLiteral("store_name")}), expected);
        QCOMPARE(grid->table()->model()->headerData(grid->columnOf(QStringLiteral("store_name")), Qt::Horizontal),
                 QVariant(QStringLiteral("仓库")));
        if (!sumField.isEmpty())
            QCOMPARE(grid->footerText(sumField), sum);

        QVERIFY(grid->isGroupBoxVisible());
        std::unique_ptr<QMenu> menu(grid->groupBox()->createMenu());
        QAction *byStore = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == QStringLiteral("按“仓库”分组"))
                byStore = a;
        QVERIFY(byStore);
        byStore->trigger();
        QCOMPARE(grid->groupField(), QStringLiteral("store_name"));
        const QStringList grouped = shownRows(*grid, {QStringLiteral("goods_name")});
        QVERIFY2(grouped.first().startsWith(QStringLiteral("[仓库: ")), qPrintable(grouped.join(u',')));
    }
};

QTEST_MAIN(TestStockReports)
#include "tst_stockreports.moc"
