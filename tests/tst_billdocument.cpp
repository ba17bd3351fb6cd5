// The bill as a document, without any widget: which bill is shown and how
// stepping moves, numbering, the checks before saving, the stock question as
// data, saving (again, and against another client), cancelling, deleting,
// the line arithmetic, entry by kind (the stock count) and lines added by code.
#include "BillFixture.h"
#include "StockHistory.h"
#include "bills/BillDocument.h"
#include "bills/BillLinePosting.h"
#include "data/BillKinds.h"
#include "data/DbError.h"
#include "data/SaveTogether.h"
#include "data/StatementObserver.h"
#include "data/udm.h"

#include <QtTest>

using Kind = ScriptedInteraction::Kind;
using Step = BillDocument::Step;

namespace {

const QString kBarcode = QStringLiteral("barcode");

} // namespace

class TestBillDocument : public BillTestCase
{
    Q_OBJECT

    BillGoods goods(const QString &barcode, BillDocument &bill)
    {
        const auto found = bill.findGoods(BillDocument::GoodsKey::Barcode, barcode);
        return found ? *found : BillGoods{};
    }

    // A new bill of the kind with its stores set, and the goods of the bar codes entered.
    std::unique_ptr<BillDocument> newBill(int sign, int inStore, int outStore, const QStringList &codes = {},
                                          double quantity = 1)
    {
        auto bill = std::make_unique<BillDocument>(sign, fx->db());
        bill->newBill();
        setStore(*bill, QStringLiteral("in_store_id"), QStringLiteral("进仓"), inStore);
        setStore(*bill, QStringLiteral("out_store_id"), QStringLiteral("出仓"), outStore);
        for (const QString &code : codes)
            bill->enterGoods(goods(code, *bill), {.quantity = quantity});
        return bill;
    }
    // A store into the header as its picker puts it there: id and name.
    void setStore(BillDocument &bill, const QString &idField, const QString &nameField, int store)
    {
        if (store == 0)
            return;
        bill.header().setValue(idField, store);
        bill.header().setValue(nameField, store == data.storeA ? QStringLiteral("一号库") : QStringLiteral("二号库"));
    }
    int count(const QString &table) { return fx->scalar(QStringLiteral("select count(*) from ") + table).toInt(); }
    QString shortagesText(BillDocument &bill)
    {
        QStringList out;
        for (const BillShortage &s : bill.shortages())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(s.line)
                       .arg(s.goodsName)
                       .arg(s.storeName)
                       .arg(s.onHand)
                       .arg(s.asked);
        return out.join(QLatin1Char('|'));
    }

protected:
    void prepare() override
    {
        addOpeningStock(*fx, data.storeA, data.screw, 5, 2);
        addOpeningStock(*fx, data.storeB, data.nut, 50, 1);
    }

private slots:

    // --- checks ----------------------------------------------------------------------------

    void checks_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<bool>("in");
        QTest::addColumn<bool>("out");
        QTest::addColumn<bool>("sameStore");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const QString in = QStringLiteral("in_store_id");
        const QString out = QStringLiteral("out_store_id");
        QTest::newRow("receipt without store")
            << 0 << false << false << false << true << QStringLiteral("请输入进货仓库!") << in;
        QTest::newRow("receipt without lines")
            << 0 << true << false << false << false << QStringLiteral("请输入货品!") << QString();
        QTest::newRow("receipt complete") << 0 << true << false << false << true << QString() << QString();
        QTest::newRow("issue without store")
            << 11 << true << false << false << true << QStringLiteral("请输入出货仓库!") << out;
        QTest::newRow("transfer: receiving first")
            << 19 << false << false << false << false << QStringLiteral("请输入调入仓库!") << in;
        QTest::newRow("transfer: then issuing")
            << 19 << true << false << false << true << QStringLiteral("请输入调出仓库!") << out;
        QTest::newRow("transfer: the same store")
            << 19 << true << true << true << true << QStringLiteral("调出仓库不能与调入仓库相同!") << out;
        QTest::newRow("transfer: then lines")
            << 19 << true << true << false << false << QStringLiteral("请输入货品!") << QString();
        QTest::newRow("count without store")
            << 20 << false << true << false << true << QStringLiteral("请输入盘点仓库!") << in;
    }
    void checks()
    {
        QFETCH(int, sign);
        QFETCH(bool, in);
        QFETCH(bool, out);
        QFETCH(bool, sameStore);
        QFETCH(bool, lines);
        QFETCH(QString, message);
        QFETCH(QString, field);
        auto bill = newBill(sign, in ? data.storeA : 0, out ? (sameStore ? data.storeA : data.storeB) : 0);
        if (lines)
            QVERIFY(bill->appendLine(goods(QStringLiteral("6902"), *bill), 1, 1.0));
        const std::optional<BillProblem> problem = bill->check();
        QCOMPARE(problem ? problem->message : QString(), message);
        QCOMPARE(problem ? problem->field : QString(), field);
        QVERIFY(fx->ui().texts().isEmpty()); // the document only answers
        bill->cancel();
    }

    // --- the stock question ------------------------------------------------------------------

    void shortages_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("expected");
        // 螺丝 (6901): 5 in store A. 螺母 (6902): only in store B. 螺栓 (6903): never stocked.
        const QStringList all{QStringLiteral("6901"), QStringLiteral("6902"), QStringLiteral("6903")};
        QTest::newRow("an issue within the stock") << 11 << QStringList{QStringLiteral("6901")} << 5.0 << QString();
        QTest::newRow("an issue, two short lines in order")
            << 11 << all << 3.0 << QStringLiteral("1 螺母 一号库 0 3|2 螺栓 一号库 0 3");
        QTest::newRow("a transfer is checked")
            << 19 << QStringList{QStringLiteral("6901")} << 6.0 << QStringLiteral("0 螺丝 一号库 5 6");
        QTest::newRow("a receipt is never checked") << 0 << all << 9.0 << QString();
        QTest::newRow("a return to the supplier is")
            << 10 << QStringList{QStringLiteral("6903")} << 1.0 << QStringLiteral("0 螺栓 一号库 0 1");
    }
    void shortages()
    {
        QFETCH(int, sign);
        QFETCH(QStringList, codes);
        QFETCH(double, quantity);
        QFETCH(QString, expected);
        const bool issuing = billrules::pricesFromIssuingStore(sign);
        auto bill = newBill(sign, issuing ? (sign == 19 ? data.storeB : 0) : data.storeA, issuing ? data.storeA : 0,
                            codes, quantity);
        QCOMPARE(shortagesText(*bill), expected);
        bill->cancel();
    }

    void linesOfOneGoodsDrawOnTheSameStock()
    {
        auto bill = newBill(11, 0, data.storeA, {QStringLiteral("6901")}, 3);
        // A second line of the same goods, as lines from elsewhere may come.
        QVERIFY(bill->appendLines({{.goods = goods(QStringLiteral("6901"), *bill), .quantity = 3}}) == 1);
        QCOMPARE(bill->lines().recordCount(), 2);
        QCOMPARE(shortagesText(*bill), QStringLiteral("1 螺丝 一号库 5 6"));
        bill->cancel();
    }

    void savingAnIssueAgainCountsItsOwnQuantities()
    {
        auto bill = newBill(11, 0, data.storeA, {QStringLiteral("6901")}, 5);
        QVERIFY(bill->shortages().isEmpty());
        QVERIFY(bill->save());
        // Store A is empty now, all of it taken by this bill: saving it again asks nothing.
        QVERIFY(bill->edit());
        bill->header().setValue(QStringLiteral("memo"), QStringLiteral("再次保存"));
        QVERIFY(bill->shortages().isEmpty());
        QVERIFY(bill->save());
        // One more than the store had before the bill is short.
        bill->lines().setValue(QStringLiteral("quantity"), 6.0);
        QCOMPARE(shortagesText(*bill), QStringLiteral("0 螺丝 一号库 5 6"));
        // In another store the bill's own quantities do not help.
        bill->lines().setValue(QStringLiteral("quantity"), 5.0);
        setStore(*bill, QStringLiteral("out_store_id"), QStringLiteral("出仓"), data.storeB);
        QCOMPARE(shortagesText(*bill), QStringLiteral("0 螺丝 二号库 0 5"));
        bill->cancel();
    }

    // --- saving, cancelling, deleting --------------------------------------------------------

    void saveWritesHeaderAndLinesTogether()
    {
        auto bill = newBill(0, data.storeA, 0, {QStringLiteral("6901"), QStringLiteral("6902")}, 2);
        QVERIFY(bill->isEditing());
        QCOMPARE(count(QStringLiteral("tb_in_out_main")), 0); // nothing before save
        QVERIFY(bill->save());
        QVERIFY(!bill->isEditing());
        QVERIFY(bill->id() > 0);
        QCOMPARE(savedLines(*fx, bill->guid()), QStringList({QStringLiteral("%1 2 1.5 3").arg(data.screw),
                                                             QStringLiteral("%1 2 0.8 1.6").arg(data.nut)}));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail where in_reason='采购入库'")).toInt(),
                 2);
    }

    // A bill's new lines go in plainly, posted by the triggers, while they are
    // few, and are handed over together from kBillLinesHandedOverFrom on
    // (the hand-over leaves the first new line's id in @ck_first_line).
    // Either way the lines are written with their header's id (the server
    // need not look the header up by guid, a read that would hold up other
    // clients' new bills), the document holds every line's id and header as
    // stored, in order, and the stock figures equal a rebuild.
    void newLinesAreSavedWhicheverWayTheyGo_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("a bill of five lines") << 5 << false;
        QTest::newRow("one line fewer than are handed over") << kBillLinesHandedOverFrom - 1 << false;
        QTest::newRow("as many as are handed over") << kBillLinesHandedOverFrom << true;
        QTest::newRow("many more") << kBillLinesHandedOverFrom * 3 + 1 << true;
    }
    void newLinesAreSavedWhicheverWayTheyGo()
    {
        QFETCH(int, lines);
        QFETCH(bool, handedOver);
        auto bill = newBill(0, data.storeA, 0);
        const BillGoods both[] = {goods(QStringLiteral("6901"), *bill), goods(QStringLiteral("6902"), *bill)};
        for (int n = 0; n < lines; ++n)
            QVERIFY(bill->appendLine(both[n % 2], n + 1, 2));
        fx->exec(QStringLiteral("set @ck_first_line = null"));
        QStringList lineWrites;
        observeStatements([&lineWrites](const QString &sql) {
            if (sql.startsWith(QStringLiteral("INSERT INTO tb_in_out_detail")) ||
                sql.startsWith(QStringLiteral("INSERT INTO temp_bill_lines")))
                lineWrites << sql;
        });
        const auto stopObserving = qScopeGuard([] { observeStatements({}); });
        QVERIFY(bill->save());
        QVERIFY(!lineWrites.isEmpty());
        for (const QString &sql : std::as_const(lineWrites))
            QVERIFY2(sql.contains(QStringLiteral("`main_id`")), qPrintable(sql));
        QCOMPARE(!fx->scalar(QStringLiteral("select @ck_first_line")).isNull(), handedOver);
        QStringList held;
        for (int row = 0; row < bill->lines().recordCount(); ++row)
            held << QStringLiteral("%1 %2 %3")
                        .arg(bill->lines().valueAt(row, QStringLiteral("id")).toInt())
                        .arg(bill->lines().valueAt(row, QStringLiteral("main_id")).toInt())
                        .arg(bill->lines().valueAt(row, QStringLiteral("goods_id")).toInt());
        QCOMPARE(held, fx->rows(QStringLiteral("select id, main_id, goods_id from tb_in_out_detail where main_id = %1 "
                                               "order by id")
                                    .arg(bill->id())));
        QCOMPARE(held.size(), lines);
        const QStringList figures = TestFixture::rows(fx->db(), kBalanceRows) + TestFixture::rows(fx->db(), kMonthRows);
        TestFixture::adminExec(QStringLiteral("call sp_rebuild_balances()"));
        QCOMPARE(TestFixture::rows(fx->db(), kBalanceRows) + TestFixture::rows(fx->db(), kMonthRows), figures);
    }

    // Another client changed the same bill meanwhile: a value both changed is
    // refused with every change still pending; changes to different parts both stay.
    void anotherClientChangedTheBill_data()
    {
        QTest::addColumn<bool>("rivalOnHeader");
        QTest::addColumn<bool>("oursOnHeader");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the same line") << false << false << true;
        QTest::newRow("the header's remark") << true << true << true;
        QTest::newRow("different parts") << true << false << false;
    }
    void anotherClientChangedTheBill()
    {
        QFETCH(bool, rivalOnHeader);
        QFETCH(bool, oursOnHeader);
        QFETCH(bool, refused);
        auto bill = newBill(0, data.storeA, 0, {QStringLiteral("6901")});
        QVERIFY(bill->save());

        DbConnection rivalDb(QStringLiteral("rival"));
        rivalDb.configure(TestFixture::settings());
        rivalDb.open();
        BillDocument rival(0, rivalDb);
        rival.setBill(bill->guid(), bill->id());
        rival.open();
        if (rivalOnHeader)
            rival.header().setValue(QStringLiteral("memo"), QStringLiteral("对方"));
        else
            rival.lines().setValue(QStringLiteral("quantity"), 7.0);
        QVERIFY(rival.save());

        if (oursOnHeader)
            bill->header().setValue(QStringLiteral("memo"), QStringLiteral("我方"));
        else
            bill->lines().setValue(QStringLiteral("quantity"), 9.0);
        bool threw = false;
        try {
            bill->save();
        } catch (const DbError &e) {
            threw = true;
            QCOMPARE(e.message(), QStringLiteral("这条记录已被其他用户修改或删除，请刷新后重新操作!"));
        }
        QCOMPARE(threw, refused);
        QCOMPARE(bill->isEditing(), refused);
        const double screw =
            fx->scalar(QStringLiteral("select quantity from tb_in_out_detail where goods_id=%1").arg(data.screw))
                .toDouble();
        QCOMPARE(screw, refused && !rivalOnHeader ? 7.0 : (refused ? 1.0 : 9.0));
        if (refused)
            bill->cancel();
    }

    void aBillDeletedElsewhereIsNotSavedInto()
    {
        auto bill = newBill(0, data.storeA, 0, {QStringLiteral("6901")});
        QVERIFY(bill->save());
        fx->exec(QStringLiteral("delete from tb_in_out_detail"));
        fx->exec(QStringLiteral("delete from tb_in_out_main"));
        QVERIFY(bill->enterGoods(goods(QStringLiteral("6902"), *bill), {}));
        QVERIFY_THROWS_EXCEPTION(DbError, bill->save());
        QCOMPARE(count(QStringLiteral("tb_in_out_detail")), 0);
        QVERIFY(bill->isEditing());
        bill->cancel();
        QVERIFY(bill->isEmpty());
    }

    void newThenCancelReleasesTheNumberAndShowsTheBillBefore()
    {
        auto saved = newBill(0, data.storeA, 0, {QStringLiteral("6901")});
        QVERIFY(saved->save());
        const QString savedNo = saved->header().value(QStringLiteral("bill_no")).toString();

        BillDocument bill(0, fx->db());
        bill.takeLatest();
        bill.open();
        QCOMPARE(bill.guid(), saved->guid());
        bill.newBill();
        const QString reserved = bill.header().value(QStringLiteral("bill_no")).toString();
        QCOMPARE(reserved.left(12), QStringLiteral("CGYK") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        QVERIFY(reserved != savedNo);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_bill_no where bill_no='%1'").arg(reserved)).toInt(),
                 1);
        // One log row "新增" for each new bill, under the kind's title.
        QCOMPARE(
            fx->scalar(QStringLiteral("select count(*) from tb_user_log where action='新增' and module='采购入库'"))
                .toInt(),
            2);
        // A new date renumbers the bill, the number reserved first stays
        // reserved; cancelling releases the one no saved bill carries.
        bill.header().setValue(QStringLiteral("create_date"), QDateTime(QDate(2024, 2, 29), QTime(9, 0)));
        QCOMPARE(bill.header().value(QStringLiteral("bill_no")).toString(), QStringLiteral("CGYK202402290001"));
        QCOMPARE(bill.cancel(), QString());
        QCOMPARE(fx->rows(QStringLiteral("select bill_no from tb_bill_no order by id")),
                 QStringList({savedNo, reserved}));
        QCOMPARE(bill.guid(), saved->guid());
        QVERIFY(!bill.isEditing());
    }

    void deleting_data()
    {
        QTest::addColumn<int>("deleted"); // of three bills
        QTest::addColumn<int>("shown");   // -1: none
        QTest::newRow("the first: the next") << 0 << 1;
        QTest::newRow("the last: the one before") << 2 << 1;
    }
    void deleting()
    {
        QFETCH(int, deleted);
        QFETCH(int, shown);
        QStringList guids;
        for (int i = 0; i < 3; ++i) {
            auto one = newBill(11, 0, data.storeA, {QStringLiteral("6901")});
            QVERIFY(one->save());
            guids << one->guid();
        }
        BillDocument bill(11, fx->db());
        bill.setBill(guids[deleted], 0);
        bill.open();
        bill.setBill(guids[deleted], bill.header().value(QStringLiteral("id")).toInt());
        bill.remove();
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_in_out_detail where guid='%1'").arg(guids[deleted]))
                     .toInt(),
                 0);
        QCOMPARE(count(QStringLiteral("tb_in_out_main")), 2);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_user_log where action='删除' and module='%1'")
                                .arg(findBillKind(11)->title))
                     .toInt(),
                 1);
        QCOMPARE(bill.guid(), shown < 0 ? QString() : guids[shown]);
        // The only one left, deleted too: none.
        bill.remove();
        bill.remove();
        QVERIFY(bill.isEmpty());
        QCOMPARE(bill.guid(), QString());
    }

    void stepping()
    {
        QStringList guids;
        for (int i = 0; i < 3; ++i) {
            auto one = newBill(0, data.storeA, 0, {QStringLiteral("6901")});
            QVERIFY(one->save());
            guids << one->guid();
        }
        newBill(11, 0, data.storeA, {QStringLiteral("6901")})->save(); // another kind is never stepped to
        BillDocument bill(0, fx->db());
        bill.takeLatest();
        bill.open();
        QCOMPARE(bill.guid(), guids[2]);
        const auto where = [&bill, &guids] {
            return QStringLiteral("%1 %2%3").arg(guids.indexOf(bill.guid())).arg(bill.isFirst()).arg(bill.isLast());
        };
        const QList<std::pair<Step, QString>> steps{
            {Step::Next, QStringLiteral("2 01")},  {Step::Prior, QStringLiteral("1 00")},
            {Step::Prior, QStringLiteral("0 00")}, {Step::Prior, QStringLiteral("0 10")},
            {Step::Last, QStringLiteral("2 01")},  {Step::First, QStringLiteral("0 10")},
        };
        for (const auto &[step, expected] : steps) {
            bill.step(step);
            QCOMPARE(where(), expected);
        }
    }

    // --- lines ---------------------------------------------------------------------------------

    // Quantity or price give the amount; a typed amount gives the price and
    // stays as typed; each is held with the company's decimals.
    void lineArithmetic_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected"); // quantity price amount
        QTest::newRow("quantity") << QStringLiteral("quantity") << 4.0 << QStringLiteral("4 1.5 6");
        QTest::newRow("price, rounded") << QStringLiteral("price") << 1.23456 << QStringLiteral("2 1.23 2.46");
        QTest::newRow("amount gives the price") << QStringLiteral("amount") << 5.0 << QStringLiteral("2 2.5 5");
        QTest::newRow("amount rounded, price follows")
            << QStringLiteral("amount") << 1.006 << QStringLiteral("2 0.51 1.01");
    }
    void lineArithmetic()
    {
        QFETCH(QString, field);
        QFETCH(double, value);
        QFETCH(QString, expected);
        auto bill = newBill(0, data.storeA, 0, {QStringLiteral("6901")}, 2);
        bill->lines().setValue(field, value);
        QVERIFY(bill->postLine());
        QStringList figures;
        for (const char *f : {"quantity", "price", "amount"})
            figures << QString::number(bill->lines().value(QLatin1String(f)).toDouble());
        QCOMPARE(figures.join(QLatin1Char(' ')), expected);
        bill->cancel();
    }

    void anAmountOnAZeroQuantityLeavesThePrice()
    {
        auto bill = newBill(0, data.storeA, 0, {QStringLiteral("6901")});
        // While a line is being changed it may hold 0.
        bill->lines().setValue(QStringLiteral("quantity"), 0.0);
        bill->lines().setValue(QStringLiteral("amount"), 8.0);
        QCOMPARE(bill->lines().value(QStringLiteral("price")).toDouble(), 1.5);
        bill->cancel();
    }

    // What the header's pickers choose: another department clears the
    // employee and the same one keeps it; an employee chosen without a
    // department brings the employee's; the partner already on the bill is no
    // change; a store goes in beside its name.
    void headerPicks()
    {
        auto bill = newBill(11, 0, data.storeA);
        const auto people = [&bill] {
            const Dataset &h = bill->header();
            return QStringLiteral("%1 %2 %3 %4")
                .arg(h.value(QStringLiteral("depart_id")).toInt())
                .arg(h.value(QStringLiteral("部门")).toString())
                .arg(h.value(QStringLiteral("emp_id")).toInt())
                .arg(h.value(QStringLiteral("经办人")).toString());
        };
        QVERIFY(bill->setEmployee(data.salesman, QStringLiteral("张三"), data.sales, QStringLiteral("销售部")));
        const QString salesman = QStringLiteral("%1 销售部 %2 张三").arg(data.sales).arg(data.salesman);
        QCOMPARE(people(), salesman);
        QVERIFY(!bill->setDepartment(data.sales, QStringLiteral("销售部")));
        QCOMPARE(people(), salesman);
        QVERIFY(bill->setDepartment(data.purchase, QStringLiteral("采购部")));
        QCOMPARE(people(), QStringLiteral("%1 采购部 0 ").arg(data.purchase));
        QVERIFY(bill->setEmployee(data.buyer, QStringLiteral("李四"), data.purchase, QStringLiteral("采购部")));
        QCOMPARE(people(), QStringLiteral("%1 采购部 %2 李四").arg(data.purchase).arg(data.buyer));

        QVERIFY(bill->setPartner(data.customer, QStringLiteral("华东商贸")));
        QVERIFY(!bill->setPartner(data.customer, QStringLiteral("华东商贸")));
        QCOMPARE(bill->header().value(QStringLiteral("往来单位")).toString(), QStringLiteral("华东商贸"));
        QVERIFY(bill->setStore(QStringLiteral("out_store_id"), data.storeB, QStringLiteral("二号库")));
        QCOMPARE(bill->storeOf(QStringLiteral("out_store_id")), data.storeB);
        QCOMPARE(bill->header().value(QStringLiteral("出仓")).toString(), QStringLiteral("二号库"));
        bill->cancel();
    }

    // A scan adds to its goods' line; a pick appends only goods not on the
    // bill; lines added by code take a given price or the kind's default one.
    void addingGoods()
    {
        auto bill = newBill(0, data.storeA, 0, {QStringLiteral("6901"), QStringLiteral("6901")}, 2);
        QCOMPARE(bill->lines().recordCount(), 1);
        QCOMPARE(bill->lines().value(QStringLiteral("quantity")).toDouble(), 4.0);
        QCOMPARE(bill->enterPicked({goods(QStringLiteral("6901"), *bill), goods(QStringLiteral("6902"), *bill),
                                    goods(QStringLiteral("6902"), *bill)},
                                   {.quantity = 3}),
                 1);
        QCOMPARE(bill->appendLines({{.goods = goods(QStringLiteral("6903"), *bill), .quantity = 2, .price = 9.5},
                                    {.goods = goods(QStringLiteral("6903"), *bill), .quantity = 1}}),
                 2);
        QVERIFY(bill->save());
        QCOMPARE(savedLines(*fx, bill->guid()),
                 QStringList(
                     {QStringLiteral("%1 4 1.5 6").arg(data.screw), QStringLiteral("%1 3 0.8 2.4").arg(data.nut),
                      QStringLiteral("%1 2 9.5 19").arg(data.bolt), QStringLiteral("%1 1 2.25 2.25").arg(data.bolt)}));
    }

    void goodsAreFoundByBoundValues_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("found");
        QTest::newRow("a plain code") << 11 << QStringLiteral("6901") << true;
        QTest::newRow("a quote") << 11 << QStringLiteral("6901' or '1'='1") << false;
        QTest::newRow("a wildcard") << 11 << QStringLiteral("69%") << false;
        QTest::newRow("deleted goods, an issue") << 11 << QStringLiteral("6909") << false;
        QTest::newRow("deleted goods, a count") << 20 << QStringLiteral("6909") << true;
    }
    void goodsAreFoundByBoundValues()
    {
        QFETCH(int, sign);
        QFETCH(QString, code);
        QFETCH(bool, found);
        fx->exec(QStringLiteral("insert into tb_goods (class_id, goods_no, goods_name, barcode, del, is_stop) "
                                "values (1, 'G09', '旧货', '6909', 1, 0)"));
        BillDocument bill(sign, fx->db());
        QCOMPARE(bill.findGoods(BillDocument::GoodsKey::Barcode, code).has_value(), found);
        // By goods number, deleted goods are never found.
        QCOMPARE(bill.findGoods(BillDocument::GoodsKey::GoodsNo, QStringLiteral("G09")).has_value(), false);
    }

    void entryNeedsTheKindsStore_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<int>("store"); // 0: none, 1: receiving, 2: issuing
        QTest::addColumn<QString>("message");
        QTest::newRow("receipt, none") << 0 << 0 << QStringLiteral("提示|请输入仓库|");
        QTest::newRow("transfer, issuing only") << 19 << 2 << QString();
        QTest::newRow("count, none") << 20 << 0 << QStringLiteral("添加货品|请录入要盘点的仓库!|in_store_id");
        QTest::newRow("count, an issuing store is no count store")
            << 20 << 2 << QStringLiteral("添加货品|请录入要盘点的仓库!|in_store_id");
        QTest::newRow("count, its store") << 20 << 1 << QString();
    }
    void entryNeedsTheKindsStore()
    {
        QFETCH(int, sign);
        QFETCH(int, store);
        QFETCH(QString, message);
        auto bill = newBill(sign, store == 1 ? data.storeA : 0, store == 2 ? data.storeA : 0);
        const auto problem = bill->entryStoreProblem();
        const QString said =
            problem ? QStringList({problem->caption, problem->message, problem->field}).join(QLatin1Char('|'))
                    : QString();
        QCOMPARE(said, message);
        bill->cancel();
    }

    // --- the stock count -----------------------------------------------------------------------

    // Each line holds the book figures of its goods when counted and the
    // counted ones; quantity and amount are the differences.
    void aCountHoldsBookFiguresAndDifferences()
    {
        auto bill = newBill(20, data.storeA, 0);
        const BillGoods screw = goods(QStringLiteral("6901"), *bill);
        QVERIFY(bill->enterGoods(screw, {.quantity = 3, .amount = 7}));
        const auto line = [&bill] {
            QStringList figures;
            for (const char *f : {"page_quantity", "page_amount", "real_quantity", "real_amount", "quantity", "amount"})
                figures << QString::number(bill->lines().value(QLatin1String(f)).toDouble());
            return figures.join(QLatin1Char(' '));
        };
        QCOMPARE(line(), QStringLiteral("5 10 3 7 -2 -3"));
        // Counted again: the new count replaces the old one against fresh book figures.
        fx->exec(QStringLiteral("update tb_store_begin set quantity=6, amount=12 where goods_id=%1").arg(screw.id));
        QVERIFY(bill->enterGoods(screw, {.quantity = 8, .amount = 20}));
        QCOMPARE(bill->lines().recordCount(), 1);
        QCOMPARE(line(), QStringLiteral("6 12 8 20 2 8"));
        // Figures changed in the line recompute with the book figures it holds.
        bill->lines().setValue(QStringLiteral("real_quantity"), 1.0);
        QVERIFY(bill->postLine());
        QCOMPARE(line(), QStringLiteral("6 12 1 20 -5 8"));
        // Picked goods come with their book figures and no counted ones.
        QCOMPARE(bill->enterPicked({screw, goods(QStringLiteral("6902"), *bill)}, {.quantity = 4, .amount = 4}), 1);
        QCOMPARE(line(), QStringLiteral("0 0 0 0 0 0"));
        QVERIFY(bill->shortages().isEmpty()); // a count is never checked against stock
        QVERIFY(bill->save());
        // The book stock becomes the count: the screw as counted, the nut (picked, never counted) none.
        QCOMPARE(bookStock(*fx, data.storeA),
                 QStringList({QStringLiteral("%1 1 20").arg(screw.id), QStringLiteral("%1 0 0").arg(data.nut)}));
    }
};

QTEST_MAIN(TestBillDocument)
#include "tst_billdocument.moc"
