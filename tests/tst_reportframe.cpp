// The report frame: what it changes in the list frame, and the composed-
// statement pattern with its period, picker and class conditions, declared
// here by a small report over the purchase lines.
#include "ReportFixture.h"
#include "TestFixture.h"
#include "data/DbError.h"
#include "frames/ButtonEdit.h"
#include "frames/ClassDropDown.h"
#include "frames/uBaseReport.h"
#include "reports/uReporGoodsStoreHZ.h"
#include "reports/uReportGoodsStore.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QtTest>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace {

// The columns shownRows reads for each row, in the order the expected strings list them: date,
// customer id, goods id.
const QStringList kFields = {"create_date", "customer_id", "goods_id"};

} // namespace

// The partner picker and the statement read the two members below, so each test sets them before
// running a report and init() clears them.
class TestReportFrame : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;
    // The picker takes this value with std::exchange, so each prepared pick is handed back once.
    // The next click finds nullopt and behaves as a cancelled picker.
    std::optional<PickedRow> nextPick; // what the partner picker hands back
    // Empty except in the failing-statement test, where it makes the server reject the query.
    QString statementError;            // appended to the statement to make it fail

    // Purchase lines of a period, optionally of one partner and of goods of one class.
    ReportDefinition purchaseLines()
    {
        ReportDefinition d{.caption = QStringLiteral("采购明细"), .formName = QStringLiteral("frmTestLines")};
        // The report has a period, one partner picker that shows customer_name, and a goods class
        // tree.
        d.filters = {.period = true,
                     .first = {.caption = QStringLiteral("供应商"),
                               .textField = QStringLiteral("customer_name"),
                               .pick = [this](QWidget *) { return std::exchange(nextPick, std::nullopt); }},
                     .classes = ClassTree::Goods};
        // The date, partner and class clauses go in order after "where sign = 0", then
        // statementError and the ordering. The columns named here tell the frame which columns
        // those clauses test.
        d.statement = {.dateColumn = QStringLiteral("create_date"),
                       .pickedColumn = QStringLiteral("customer_id"),
                       .classColumn = QStringLiteral("goods_id"),
                       .compose = [this](const ReportClauses &c) {
                           return QStringLiteral("select id, create_date, customer_id, goods_id from v_in_out_detail "
                                                 "where sign = 0") +
                                  c.date + c.picked + c.classes + statementError + QStringLiteral(" order by id");
                       }};
        d.columns = {{.field = QStringLiteral("create_date"), .caption = QStringLiteral("开单日期")}};
        return d;
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        fx->reset();
        nextPick.reset();
        statementError.clear();
        // Class 11 sits below class 10, and class 13 stands apart from both. Goods 1 is in class
        // 10, goods 2 in class 11 and goods 3 in class 13.
        fx->exec(QStringLiteral("insert into tb_goods_class (id, class_no, class_name, parent_id) values "
                                "(10,'000001','五金',1),(11,'000001001','螺丝',10),(13,'000010','杂项',1)"));
        fx->exec(QStringLiteral("insert into tb_goods (id, class_id, goods_no, goods_name) values "
                                "(1,10,'G1','扳手'),(2,11,'G2','螺钉'),(3,13,'G3','绳')"));
        // The doubled quote stores the name O'Neil 商店, which is used as typed text later.
        fx->exec(QStringLiteral("insert into tb_customer (id, customer_no, customer_name) values "
                                "(1,'C1','甲商店'),(2,'C2','O''Neil 商店')"));
        fx->exec(QStringLiteral("insert into tb_store (id, store_no, store_name) values (1,'01','主仓')"));
        // The bills sit on the edges of April 2024: one second before it, its first instant, the
        // middle, its last second and the first instant of May. Each tuple gives the time, the
        // customer and the goods.
        const QList<std::tuple<const char *, int, int>> bills = {{"2024-03-31 23:59:59", 1, 1},
                                                                 {"2024-04-01 00:00:00", 1, 1},
                                                                 {"2024-04-15 12:00:00", 2, 2},
                                                                 {"2024-04-30 23:59:59", 2, 3},
                                                                 {"2024-05-01 00:00:00", 1, 1}};
        for (const auto &[when, customer, goods] : bills)
            addBill(*fx, 0, 1, 0, QString::fromLatin1(when), {{goods, 1, 1}}, customer);
        // Lines of another kind are outside the statement.
        addBill(*fx, 11, 0, 1, QStringLiteral("2024-04-10 00:00:00"), {{1, 1, 1}}, 1);
    }
    // Fails a test that left a dialog nobody expected.
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    void listFrameBecomesAReadOnlyReport()
    {
        TfrmReportGoodsStore s;
        s.show();
        // The editing actions are hidden; the navigation, export, print, refresh, auto-width and
        // close actions stay.
        for (QAction *a : {s.btnNew, s.btnEdit, s.btnDel, s.btnSave, s.btnCancel})
            QVERIFY2(!a->isVisible(), qPrintable(a->text()));
        for (QAction *a : {s.btnFirst, s.btnexport, s.btnPrint, s.btnRefresh, s.btnAutoWidth, s.btnclose})
            QVERIFY2(a->isVisible(), qPrintable(a->text()));
        // No two separators stand side by side once the editing buttons are gone.
        bool previousSeparator = true;
        for (QAction *a : s.dxBarManager1Bar1->actions()) {
            if (!a->isVisible())
                continue;
            QVERIFY(!(a->isSeparator() && previousSeparator));
            previousSeparator = a->isSeparator();
        }
        QVERIFY(s.cxGrid1->isReadOnly());
        QCOMPARE(s.cxGrid1->table()->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(!s.cxGrid1->findEdit()->isVisible());
        QVERIFY(!s.cxGrid1->autoWidth());
        // Nothing is queried when a report opens.
        QVERIFY(!s.FDQuery1.isActive());

        // This runs the query; before it, FDQuery1 is inactive.
        s.cxButton1Click();
        const int rows = s.FDQuery1.recordCount();
        QVERIFY(rows > 0);
        // The grid's own keys add and remove nothing.
        emit s.cxGrid1->insertRequested();
        emit s.cxGrid1->deleteRequested();
        QCOMPARE(s.FDQuery1.recordCount(), rows);
        QCOMPARE(s.FDQuery1.state(), Dataset::State::Browse);
        QVERIFY(
            !s.cxGrid1->table()->model()->flags(s.cxGrid1->table()->model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
    }

    void bandsAndFilterStripFollowTheDefinition()
    {
        TfrmReportGoodsStoreHZ summary;
        summary.show();
        QVERIFY(QTest::qWaitForWindowExposed(&summary));
        // The period above the picker boxes, captions in one column, boxes in the next.
        QVERIFY(summary.cxDateEdit1->y() < summary.edStore->y());
        QCOMPARE(summary.cxDateEdit1->x(), summary.edStore->x());
        QCOMPARE(summary.cxDateEdit2->x(), summary.edGoodsClass->x());
        TfrmReportGoodsStore stock;
        // The stock report has no period, so it has no date boxes, but it still has its three
        // picker boxes.
        QVERIFY(!stock.cxDateEdit1 && !stock.cxDateEdit2);
        QVERIFY(stock.edStore && stock.edGoodsClass && stock.edGoodsName);
    }

    void composedStatement_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("partner");       // 0: none picked
        QTest::addColumn<QString>("className"); // empty: none chosen
        QTest::addColumn<QStringList>("expected");
        // Each expected row reads "date customer goods", in the order of kFields.
        const QString first = QStringLiteral("2024-04-01 00:00:00 1 1"),
                      middle = QStringLiteral("2024-04-15 12:00:00 2 2"),
                      last = QStringLiteral("2024-04-30 23:59:59 2 3");
        // The end date runs to 23:59:59 of its day. The bill at 2024-03-31 23:59:59 is therefore
        // left out, and so is the one at 2024-05-01 00:00:00.
        QTest::newRow("a month, from midnight of its first day to the end of its last")
            << QDate(2024, 4, 1) << QDate(2024, 4, 30) << 0 << QString() << QStringList{first, middle, last};
        QTest::newRow("equal dates: the whole first day")
            << QDate(2024, 4, 1) << QDate(2024, 4, 1) << 0 << QString() << QStringList{first};
        QTest::newRow("equal dates: the whole last day")
            << QDate(2024, 4, 30) << QDate(2024, 4, 30) << 0 << QString() << QStringList{last};
        QTest::newRow("one partner") << QDate(2024, 4, 1) << QDate(2024, 4, 30) << 2 << QString()
                                     << QStringList{middle, last};
        // Choosing 五金 (id 10) also takes goods 2 of class 11, which lies below it. The 2024-04-30
        // row is goods 3, in class 13, and is left out.
        QTest::newRow("a class and those below it, not 000010")
            << QDate(2024, 3, 1) << QDate(2024, 5, 31) << 0 << QStringLiteral("五金")
            << QStringList{"2024-03-31 23:59:59 1 1", first, middle, "2024-05-01 00:00:00 1 1"};
        // Partner 2 has goods 2 and goods 3, and only goods 2 lies in class 螺丝.
        QTest::newRow("partner and class")
            << QDate(2024, 4, 1) << QDate(2024, 4, 30) << 2 << QStringLiteral("螺丝") << QStringList{middle};
    }
    void composedStatement()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(int, partner);
        QFETCH(QString, className);
        QFETCH(QStringList, expected);
        TfrmBaseReport s(purchaseLines());
        s.show();
        s.cxDateEdit1->setDate(start);
        s.cxDateEdit2->setDate(end);
        if (partner) {
            // The picker will return id partner with the text "picked", which must show in the
            // box.
            nextPick = PickedRow{partner, {{QStringLiteral("customer_name"), QStringLiteral("picked")}}};
            s.cxButtonEdit2PropertiesButtonClick();
            QCOMPARE(s.edStore->text(), QStringLiteral("picked"));
        }
        if (!className.isEmpty()) {
            // Opens the class tree. A double-click on the single exact, recursive match then
            // chooses that class.
            s.edGoodsClassPropertiesButtonClick();
            const auto items = s.dxDBTreeView1->findItems(className, Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(items.size(), 1);
            emit s.dxDBTreeView1->itemDoubleClicked(items.first(), 0);
        }
        s.cxButton1Click();
        QCOMPARE(shownRows(*s.cxGrid1, kFields), expected);
    }

    // Box texts never reach the statement: the ids picked last do.
    void typedPickerTextsSelectByTheLastPick()
    {
        TfrmBaseReport s(purchaseLines());
        s.show();
        s.cxDateEdit1->setDate(QDate(2024, 4, 1));
        s.cxDateEdit2->setDate(QDate(2024, 4, 30));
        // Typed without ever picking: the id is 0, which no partner has.
        s.edStore->setText(QStringLiteral("O'Neil 商店' or '1'='1"));
        s.cxButton1Click();
        QVERIFY(s.FDQuery1.isActive());
        QCOMPARE(s.FDQuery1.recordCount(), 0);
        // Picked, then typed over: still the picked partner.
        nextPick = PickedRow{1, {{QStringLiteral("customer_name"), QStringLiteral("甲商店")}}};
        s.cxButtonEdit2PropertiesButtonClick();
        s.edStore->setText(QStringLiteral("O'Neil 商店"));
        s.cxButton1Click();
        // Customer 1 has only the 2024-04-01 bill inside April.
        QCOMPARE(shownRows(*s.cxGrid1, kFields), QStringList{"2024-04-01 00:00:00 1 1"});
        // A cancelled picker keeps box and id.
        s.cxButtonEdit2PropertiesButtonClick();
        QCOMPARE(s.storeID, 1);
        QCOMPARE(s.edStore->text(), QStringLiteral("O'Neil 商店"));
        // Emptied: every partner again.
        s.edStore->setText(QString());
        s.cxButton1Click();
        // Emptying the box sets the id back to 0, so all three April rows return.
        QCOMPARE(s.FDQuery1.recordCount(), 3);
        QCOMPARE(s.storeID, 0);
    }

    // A running balance adds each row's change, read as decimal text, to the
    // balance of the row before it in the same run, exactly: the balance is
    // the double nearest to the exact decimal sum, as the server's decimal
    // arithmetic read as DOUBLE gives it, where adding doubles would drift.
    void runningBalancesAddUpExactly_data()
    {
        // A row such as "1 0.2" gives run 1 and change 0.2.
        QTest::addColumn<QStringList>("rows"); // "<run> <change>", NULL for no change
        QTest::addColumn<QStringList>("balances");
        QTest::newRow("tenths") << QStringList{"1 0.1000000000", "1 0.2", "1 -0.3"} << QStringList{"0.1", "0.3", "0"};
        QTest::newRow("each run from its own first row")
            << QStringList{"1 5", "2 1.5", "2 -0.5", "3 -2", "3 NULL"} << QStringList{"5", "1.5", "1", "-2", "-2"};
        QTest::newRow("twenty digits and ten places")
            << QStringList{"1 12345678901234567890.1234567891", "1 -0.0000000001", "1 -12345678901234567890"}
            << QStringList{"12345678901234567890.1234567891", "12345678901234567890.123456789", "0.123456789"};
        // A change with eleven decimal places must make running the report throw
        // std::invalid_argument.
        QTest::newRow("more than ten places refused") << QStringList{"1 1", "1 0.12345678901"} << QStringList{};
    }
    void runningBalancesAddUpExactly()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, balances);
        QStringList selects;
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList parts = rows[i].split(QLatin1Char(' '));
            const QString change =
                parts[1] == QStringLiteral("NULL") ? parts[1] : QLatin1Char('\'') + parts[1] + QLatin1Char('\'');
            // For example, row 0 "1 0.1000000000" becomes: select 1 id, 1 run, '0.1000000000'
            // change_text.
            selects << QStringLiteral("select %1 id, %2 run, %3 change_text").arg(i + 1).arg(parts[0], change);
        }
        ReportDefinition d{.caption = QStringLiteral("结存"), .formName = QStringLiteral("frmTestRunning")};
        // The statement ignores the filter clauses. The lambda captures selects by reference,
        // which works because s is used only inside this function.
        d.statement = {.compose = [&selects](const ReportClauses &) {
            return selects.join(QStringLiteral(" union all ")) + QStringLiteral(" order by id");
        }};
        d.columns = {numberColumn(QStringLiteral("balance"), QStringLiteral("结存"))};
        // The balance column sums change_text and starts again whenever run changes.
        d.running = {{.name = QStringLiteral("balance"),
                      .change = QStringLiteral("change_text"),
                      .group = {QStringLiteral("run")}}};
        TfrmBaseReport s(d);
        s.show();
        if (balances.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, s.cxButton1Click());
            return;
        }
        s.cxButton1Click();
        QStringList shown, expected;
        for (int row = 0; row < s.FDQuery1.recordCount(); ++row)
            shown << QString::number(s.FDQuery1.valueAt(row, QStringLiteral("balance")).toDouble(), 'g', 17);
        for (const QString &b : std::as_const(balances))
            expected << QString::number(std::strtod(b.toLatin1().constData(), nullptr), 'g', 17);
        QCOMPARE(shown, expected);
    }

    void failingStatementLeavesTheGridEmpty()
    {
        TfrmBaseReport s(purchaseLines());
        s.show();
        s.cxDateEdit1->setDate(QDate(2024, 4, 1));
        s.cxDateEdit2->setDate(QDate(2024, 4, 30));
        s.cxButton1Click();
        QCOMPARE(s.FDQuery1.recordCount(), 3);
        // The unknown column makes the server reject the statement.
        statementError = QStringLiteral(" and no_such_column = 1");
        QVERIFY_THROWS_EXCEPTION(DbError, s.cxButton1Click());
        // After the failure, the query is closed and the grid shows no rows, rather than the three
        // rows of the earlier run.
        QVERIFY(!s.FDQuery1.isActive());
        QCOMPARE(s.cxGrid1->shownRowCount(), 0);
    }
};

QTEST_MAIN(TestReportFrame)
#include "tst_reportframe.moc"
