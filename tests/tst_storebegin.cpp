// Opening stock: required warehouse and goods in their order, the duplicate
// check within one warehouse, amount = price × quantity while editing and the
// rounding on save (also after the company's decimals changed), typed numbers
// and pickers, the warehouse carried to the next row, and physical deletion.
#include "TestFixture.h"
#include "app/uMain.h"
#include "masterdata/uCompany.h"
#include "masterdata/uListGoods.h"
#include "masterdata/uListStore.h"
#include "masterdata/uListStoreBegin.h"

#include <QSpinBox>
#include <QTableView>
#include <QtTest>

using Kind = ScriptedInteraction::Kind;

// Each test drives the opening-stock screen by calling its click and validate methods directly,
// then checks the screen's dataset and the tb_store_begin rows. init() resets the database before
// every test and seeds four warehouses and four goods, so ids and counts start the same each time.
class TestStoreBegin : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;
    // Warehouse ids are refilled by init() after each reset. The stopped and the deleted warehouse
    // exist to show that a typed number still finds them.
    int storeA = 0, storeB = 0, stoppedStore = 0, deletedStore = 0;
    // Goods ids are seeded the same way as the warehouse ids: two in use, one stopped, one
    // deleted.
    int screw = 0, nut = 0, stoppedGoods = 0, deletedGoods = 0;

    // Inserts a warehouse with its number and name quoted and the two flags as 0 or 1. It returns
    // the new row's id by reading max(id), which holds only while each insert gets a larger id
    // than those before.
    int addStore(const QString &no, const QString &name, bool stopped = false, bool deleted = false)
    {
        fx->exec(QStringLiteral("insert into tb_store (store_no, store_name, is_stop, del) values (%1, %2, %3, %4)")
                     .arg(fx->db().quote(no), fx->db().quote(name))
                     .arg(stopped ? 1 : 0)
                     .arg(deleted ? 1 : 0));
        return fx->scalar(QStringLiteral("select max(id) from tb_store")).toInt();
    }
    // Every goods gets class 1, unit 个, and a model and specs made from its number. For example,
    // G02 gets M-G02 and S-G02, which typedGoodsNumber and pickersFillTheRow expect to see copied
    // into the row.
    int addGoods(const QString &no, const QString &name, bool stopped = false, bool deleted = false)
    {
        fx->exec(
            QStringLiteral("insert into tb_goods (class_id, goods_no, goods_name, unit, model, specs, is_stop, del) "
                           "values (1, %1, %2, '个', 'M-%3', 'S-%3', %4, %5)")
                .arg(fx->db().quote(no), fx->db().quote(name), no)
                .arg(stopped ? 1 : 0)
                .arg(deleted ? 1 : 0));
        return fx->scalar(QStringLiteral("select max(id) from tb_goods")).toInt();
    }
    // Writes an opening-stock row straight to the table with amount = quantity × price and no
    // rounding, so it never passes through the screen's checks. The defaults 1 and 1 give an
    // amount of 1.
    void addBegin(int store, int goods, double quantity = 1, double price = 1)
    {
        fx->exec(QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity, price, amount) "
                                "values (%1, %2, %3, %4, %5)")
                     .arg(store)
                     .arg(goods)
                     .arg(quantity)
                     .arg(price)
                     .arg(quantity * price));
    }
    // The caller owns the shown screen, and it is destroyed when the test that opened it returns.
    std::unique_ptr<TfrmListStoreBegin> openScreen()
    {
        auto s = std::make_unique<TfrmListStoreBegin>();
        s->show();
        return s;
    }
    // A new row with this warehouse and goods, both typed as numbers.
    static void newRow(TfrmListStoreBegin &s, const QString &storeNo, const QString &goodsNo)
    {
        s.btnNewClick();
        // An empty number skips the validate call and leaves that field as the new row set it.
        // This is how the required-field cases leave the warehouse or the goods blank.
        if (!storeNo.isEmpty())
            s.storeNoValidate(storeNo);
        if (!goodsNo.isEmpty())
            s.goodsNoValidate(goodsNo);
    }
    // Counts tb_store_begin rows matching a raw SQL condition that is pasted in unquoted. The
    // default 1=1 counts all rows.
    int rows(const QString &where = QStringLiteral("1=1"))
    {
        return fx->scalar(QStringLiteral("select count(*) from tb_store_begin where ") + where).toInt();
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        fx->reset();
        storeA = addStore(QStringLiteral("A1"), QStringLiteral("一号库"));
        storeB = addStore(QStringLiteral("B2"), QStringLiteral("二号库"));
        stoppedStore = addStore(QStringLiteral("T9"), QStringLiteral("停用库"), true);
        deletedStore = addStore(QStringLiteral("D9"), QStringLiteral("删除库"), false, true);
        screw = addGoods(QStringLiteral("G01"), QStringLiteral("螺丝"));
        nut = addGoods(QStringLiteral("G02"), QStringLiteral("螺母"));
        stoppedGoods = addGoods(QStringLiteral("G08"), QStringLiteral("停用货"), true);
        deletedGoods = addGoods(QStringLiteral("G09"), QStringLiteral("删除货"), false, true);
    }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    // Messages are compared as "title|text" strings from ui().texts(). The warehouse is checked
    // before the goods, so a row with goods only still gets the warehouse message, and only a row
    // with both saves.
    void requiredInOrder_data()
    {
        QTest::addColumn<QString>("storeNo");
        QTest::addColumn<QString>("goodsNo");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing: the warehouse first") << ""
                                                      << ""
                                                      << "保存|请输入仓库!";
        QTest::newRow("goods only") << ""
                                    << "G01"
                                    << "保存|请输入仓库!";
        QTest::newRow("warehouse only") << "A1"
                                        << ""
                                        << "保存|请输入货品!";
        QTest::newRow("both") << "A1"
                              << "G01"
                              << "提示|期初库存【螺丝】保存成功!";
    }
    void requiredInOrder()
    {
        QFETCH(QString, storeNo);
        QFETCH(QString, goodsNo);
        QFETCH(QString, message);
        auto s = openScreen();
        newRow(*s, storeNo, goodsNo);
        // Before anything is saved, a new row already starts not stopped and with a valid creation
        // time.
        QCOMPARE(s->FDQuery1.value(QStringLiteral("is_stop")).toBool(), false);
        QVERIFY(s->FDQuery1.value(QStringLiteral("create_date")).toDateTime().isValid());
        s->btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(message));
        const bool saved = message.startsWith(QStringLiteral("提示"));
        // A refused save leaves the dataset in Insert so the row can still be completed. Only a
        // successful save returns it to Browse and writes a row.
        QCOMPARE(s->FDQuery1.state(), saved ? Dataset::State::Browse : Dataset::State::Insert);
        QCOMPARE(rows(), saved ? 1 : 0);
    }

    // An A1/G01 row already exists. Only the exact same pair is refused; the same goods in B2, or
    // other goods in A1, are accepted.
    void duplicateWithinOneWarehouseOnly_data()
    {
        QTest::addColumn<QString>("storeNo");
        QTest::addColumn<QString>("goodsNo");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same warehouse, same goods") << "A1"
                                                    << "G01" << true;
        QTest::newRow("other warehouse, same goods") << "B2"
                                                     << "G01" << false;
        QTest::newRow("same warehouse, other goods") << "A1"
                                                     << "G02" << false;
    }
    void duplicateWithinOneWarehouseOnly()
    {
        QFETCH(QString, storeNo);
        QFETCH(QString, goodsNo);
        QFETCH(bool, refused);
        addBegin(storeA, screw);
        auto s = openScreen();
        newRow(*s, storeNo, goodsNo);
        s->btnSaveClick();
        if (refused) {
            QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|请不要重复输入货品!")));
            // Exactly one message is a warning: the refusal itself.
            QCOMPARE(fx->ui().ofKind(Kind::Warning).size(), 1);
            QCOMPARE(s->FDQuery1.state(), Dataset::State::Insert);
        }
        // A refused save leaves only the seeded row, and an accepted one adds a second.
        QCOMPARE(rows(), refused ? 1 : 2);
    }

    // Editing a saved row without changing its warehouse or goods must not count the row as a
    // duplicate of itself. A creation time set by hand is kept on save.
    void aSavedRowIsNotItsOwnDuplicate()
    {
        addBegin(storeA, screw, 4, 2);
        auto s = openScreen();
        s->btnEditClick();
        // Quantity is set to its existing value 4 so the edit saves with only the creation time
        // changed.
        s->FDQuery1.setValue(QStringLiteral("quantity"), 4.0);
        s->FDQuery1.setValue(QStringLiteral("create_date"), QDateTime(QDate(2026, 1, 2), QTime(8, 0)));
        s->btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("提示|期初库存【螺丝】保存成功!")));
        QCOMPARE(fx->scalar(QStringLiteral("select date(create_date) from tb_store_begin")).toDate(),
                 QDate(2026, 1, 2));
        // Moved onto a row that exists, it is refused.
        addBegin(storeB, screw);
        // Clears the first save's message so the comparison below sees only the refusal.
        fx->ui().clear();
        s->btnEditClick();
        // Switching the edited row to B2 makes it B2/screw, the pair just inserted, so the save is
        // refused.
        s->storeNoValidate(QStringLiteral("B2"));
        s->btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|请不要重复输入货品!")));
    }

    // amountSize is the company's amount decimals. editingAmount is the unrounded product shown
    // while editing, and the saved values are what reaches the table. For example, 3 × 2.5 = 7.5
    // is stored as 7.5 with 2 decimals and as 8 with 0 decimals. With 0 decimals, −3 × 2.5 = −7.5
    // is stored as −8, rounding half away from zero. Quantity and price are rounded too: 1.004
    // becomes 1.00 and 2.3456 becomes 2.35, giving an amount of 2.35.
    void amountWorkedOutAndRounded_data()
    {
        QTest::addColumn<int>("amountSize");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("editingAmount");
        QTest::addColumn<double>("savedQuantity");
        QTest::addColumn<double>("savedPrice");
        QTest::addColumn<double>("savedAmount");
        QTest::newRow("3 x 2.5") << 2 << 3.0 << 2.5 << 7.5 << 3.0 << 2.5 << 7.5;
        QTest::newRow("3 x 2.5, whole amounts") << 0 << 3.0 << 2.5 << 7.5 << 3.0 << 2.5 << 8.0;
        QTest::newRow("rounded quantity and price") << 2 << 1.004 << 2.3456 << 1.004 * 2.3456 << 1.0 << 2.35 << 2.35;
        QTest::newRow("negative half away from zero") << 0 << -3.0 << 2.5 << -7.5 << -3.0 << 2.5 << -8.0;
    }
    void amountWorkedOutAndRounded()
    {
        QFETCH(int, amountSize);
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(double, editingAmount);
        QFETCH(double, savedQuantity);
        QFETCH(double, savedPrice);
        QFETCH(double, savedAmount);
        // Changes the decimals in the table, then reloads the company settings into the data
        // module so the screen opened next works with the new value.
        fx->exec(QStringLiteral("update tb_company set amount_size=%1").arg(amountSize));
        fx->dm().getCompanyInfo();
        auto s = openScreen();
        newRow(*s, QStringLiteral("A1"), QStringLiteral("G01"));
        s->FDQuery1.setValue(QStringLiteral("quantity"), quantity);
        QCOMPARE(s->FDQuery1.value(QStringLiteral("amount")).toDouble(), 0.0); // no price yet
        s->FDQuery1.setValue(QStringLiteral("price"), price);
        QCOMPARE(s->FDQuery1.value(QStringLiteral("amount")).toDouble(), editingAmount);
        s->btnSaveClick();
        // Save must succeed for every case, so the dataset returns to Browse before the stored
        // numbers are read.
        QCOMPARE(s->FDQuery1.state(), Dataset::State::Browse);
        QCOMPARE(fx->scalar(QStringLiteral("select quantity from tb_store_begin")).toDouble(), savedQuantity);
        QCOMPARE(fx->scalar(QStringLiteral("select price from tb_store_begin")).toDouble(), savedPrice);
        QCOMPARE(fx->scalar(QStringLiteral("select amount from tb_store_begin")).toDouble(), savedAmount);
    }

    // The amount cell is read-only and the quantity cell editable. Writing quantity 6 through the
    // grid's model recalculates the amount from the seeded price 1, giving 6.
    void amountIsNotTypedInTheGrid()
    {
        addBegin(storeA, screw);
        auto s = openScreen();
        QAbstractItemModel *m = s->cxGrid1->table()->model();
        QVERIFY(!(m->index(0, s->cxGrid1->columnOf(QStringLiteral("amount"))).flags() & Qt::ItemIsEditable));
        QVERIFY(m->index(0, s->cxGrid1->columnOf(QStringLiteral("quantity"))).flags() & Qt::ItemIsEditable);
        // Through the grid the amount follows the quantity.
        QVERIFY(m->setData(m->index(0, s->cxGrid1->columnOf(QStringLiteral("quantity"))), 6.0));
        QCOMPARE(s->FDQuery1.value(QStringLiteral("amount")).toDouble(), 6.0);
    }

    // Here the decimals are changed through the company dialog, which the inner block destroys
    // before the screen opens. The test makes no reload call of its own, so an amount of 8 shows
    // the dialog's save alone brought 0 decimals into effect: 3 × 2.5 = 7.5 rounds to 8.
    void companyDecimalsApplyWithoutRestart()
    {
        {
            TfrmCompany company;
            company.show();
            company.edAmountSize->setValue(0);
            company.btnsaveClick();
            QCOMPARE(company.result(), int(QDialog::Accepted));
        }
        auto s = openScreen();
        newRow(*s, QStringLiteral("A1"), QStringLiteral("G01"));
        s->FDQuery1.setValue(QStringLiteral("quantity"), 3.0);
        s->FDQuery1.setValue(QStringLiteral("price"), 2.5);
        s->btnSaveClick();
        QCOMPARE(fx->scalar(QStringLiteral("select amount from tb_store_begin")).toDouble(), 8.0);
    }

    // Stopped and deleted warehouses are still found by their number. An unknown number, and text
    // containing quote characters, find nothing.
    void typedWarehouseNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("storeName"); // empty: not found
        QTest::newRow("in use") << "B2"
                                << "二号库";
        QTest::newRow("stopped") << "T9"
                                 << "停用库";
        QTest::newRow("deleted") << "D9"
                                 << "删除库";
        QTest::newRow("unknown") << "Z0"
                                 << "";
        // The quotes must be matched as plain text, so no warehouse has this number.
        QTest::newRow("injection") << "' or '1'='1"
                                   << "";
    }
    void typedWarehouseNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, storeName);
        auto s = openScreen();
        newRow(*s, QStringLiteral("A1"), QString());
        s->storeNoValidate(typed);
        // On a miss an info message titled 错误 is shown. The row keeps its earlier warehouse A1,
        // both in the dataset and in storeID.
        if (storeName.isEmpty()) {
            QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("错误|请输入正确仓库编号!")));
            QCOMPARE(fx->ui().messages.first().kind, Kind::Info);
            QCOMPARE(s->FDQuery1.value(QStringLiteral("store_id")).toInt(), storeA);
            QCOMPARE(s->storeID, storeA);
            return;
        }
        QVERIFY(fx->ui().texts().isEmpty());
        QCOMPARE(s->FDQuery1.value(QStringLiteral("store_no")).toString(), typed);
        QCOMPARE(s->FDQuery1.value(QStringLiteral("store_name")).toString(), storeName);
        // The following new rows start there, even though this one is dropped.
        fx->ui().answers.enqueue(true);
        s->btnCancelClick();
        // The next new row starts with the last typed warehouse even though its row was cancelled.
        // Its id must match the one tb_store holds for that number.
        s->btnNewClick();
        QCOMPARE(s->FDQuery1.value(QStringLiteral("store_name")).toString(), storeName);
        QCOMPARE(s->storeNo, typed);
        QCOMPARE(
            s->FDQuery1.value(QStringLiteral("store_id")).toInt(),
            fx->scalar(QStringLiteral("select id from tb_store where store_no=%1").arg(fx->db().quote(typed))).toInt());
    }

    // Stopped and deleted goods are found by number like warehouses are. The unknown case's empty
    // name marks a miss.
    void typedGoodsNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("goodsName"); // empty: not found
        QTest::newRow("in use") << "G02"
                                << "螺母";
        QTest::newRow("stopped") << "G08"
                                 << "停用货";
        QTest::newRow("deleted") << "G09"
                                 << "删除货";
        QTest::newRow("unknown") << "X"
                                 << "";
    }
    void typedGoodsNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, goodsName);
        auto s = openScreen();
        newRow(*s, QStringLiteral("A1"), QStringLiteral("G01"));
        s->goodsNoValidate(typed);
        // On a miss the row keeps G01 (screw) as both its id and its name.
        if (goodsName.isEmpty()) {
            QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("错误|请输入正确货物编号!")));
            QCOMPARE(s->FDQuery1.value(QStringLiteral("goods_id")).toInt(), screw);
            QCOMPARE(s->FDQuery1.value(QStringLiteral("goods_name")).toString(), QStringLiteral("螺丝"));
            return;
        }
        // Unit, model and specs come along with the goods, so they equal addGoods' values for the
        // typed number.
        QCOMPARE(s->FDQuery1.value(QStringLiteral("goods_name")).toString(), goodsName);
        QCOMPARE(s->FDQuery1.value(QStringLiteral("unit")).toString(), QStringLiteral("个"));
        QCOMPARE(s->FDQuery1.value(QStringLiteral("model")).toString(), QStringLiteral("M-") + typed);
        QCOMPARE(s->FDQuery1.value(QStringLiteral("specs")).toString(), QStringLiteral("S-") + typed);
        // Saving stores the goods id, which is checked by joining back to tb_goods for its name.
        s->btnSaveClick();
        QCOMPARE(
            fx->scalar(QStringLiteral("select c.goods_name from tb_store_begin a join tb_goods c on c.id=a.goods_id"))
                .toString(),
            goodsName);
    }

    // Each handler queued on ui().dialogs receives the next dialog the screen opens, in order. It
    // returns that dialog's result as if it had been run.
    void pickersFillTheRow()
    {
        auto s = openScreen();
        s->btnNewClick();
        // Filled in by the goods handler, which captures it by reference, and compared after
        // btnGoodsClick returns.
        QSize pickerSize;
        fx->ui().dialogs.enqueue([](QDialog *d) {
            auto *picker = qobject_cast<TfrmListStore *>(d);
            picker->show();
            // The handler moves the picker to the wanted warehouse and selects it, and the
            // picker's result tells the screen a choice was made.
            picker->FDQuery1.locate(QStringLiteral("store_name"), QStringLiteral("二号库"));
            picker->btnSelectClick();
            return picker->result();
        });
        s->btnStoreClick();
        QCOMPARE(s->FDQuery1.value(QStringLiteral("store_id")).toInt(), storeB);
        QCOMPARE(s->FDQuery1.value(QStringLiteral("store_no")).toString(), QStringLiteral("B2"));
        QCOMPARE(s->FDQuery1.value(QStringLiteral("store_name")).toString(), QStringLiteral("二号库"));

        fx->ui().dialogs.enqueue([&pickerSize](QDialog *d) {
            auto *picker = qobject_cast<TfrmListGoods *>(d);
            pickerSize = picker->size();
            picker->show();
            picker->FDQuery1.locate(QStringLiteral("goods_name"), QStringLiteral("螺母"));
            picker->btnSelectClick();
            return picker->result();
        });
        s->btnGoodsClick();
        // The goods picker is expected to open at 1200 × 800.
        QCOMPARE(pickerSize, QSize(1200, 800));
        QCOMPARE(s->FDQuery1.value(QStringLiteral("goods_id")).toInt(), nut);
        QCOMPARE(s->FDQuery1.value(QStringLiteral("goods_no")).toString(), QStringLiteral("G02"));
        QCOMPARE(s->FDQuery1.value(QStringLiteral("goods_name")).toString(), QStringLiteral("螺母"));
        QCOMPARE(s->FDQuery1.value(QStringLiteral("unit")).toString(), QStringLiteral("个"));
        QCOMPARE(s->FDQuery1.value(QStringLiteral("model")).toString(), QStringLiteral("M-G02"));
        QCOMPARE(s->FDQuery1.value(QStringLiteral("specs")).toString(), QStringLiteral("S-G02"));

        // Pickers closed without a choice change nothing.
        fx->ui().dialogs.enqueue([](QDialog *) { return int(QDialog::Rejected); });
        // Two handlers, used in order: the first for the warehouse picker, the second for the
        // goods picker.
        fx->ui().dialogs.enqueue([](QDialog *) { return int(QDialog::Rejected); });
        s->btnStoreClick();
        s->btnGoodsClick();
        QCOMPARE(s->FDQuery1.value(QStringLiteral("store_id")).toInt(), storeB);
        QCOMPARE(s->FDQuery1.value(QStringLiteral("goods_id")).toInt(), nut);
        s->btnSaveClick();
        QCOMPARE(rows(QStringLiteral("store_id=%1 and goods_id=%2").arg(storeB).arg(nut)), 1);
        // The picker's choice does not become the next row's warehouse until the row is saved.
        QCOMPARE(s->storeID, storeB);
    }

    // A goods chosen or typed brings its purchase price ("入库价") as the
    // row's price, unless the row has a price of its own.
    void aGoodsBringsItsPurchasePrice_data()
    {
        // price is the price the row should end with. It is in_price 3.5 unless the row already
        // had 7 of its own.
        QTest::addColumn<bool>("picked");
        QTest::addColumn<double>("ownPrice"); // 0: none
        QTest::addColumn<double>("price");
        QTest::newRow("typed") << false << 0.0 << 3.5;
        QTest::newRow("picked") << true << 0.0 << 3.5;
        QTest::newRow("typed, own price") << false << 7.0 << 7.0;
        QTest::newRow("picked, own price") << true << 7.0 << 7.0;
    }
    void aGoodsBringsItsPurchasePrice()
    {
        QFETCH(bool, picked);
        QFETCH(double, ownPrice);
        QFETCH(double, price);
        // nut gets a purchase price of 3.5 and a different out_price of 9, so a row price of 3.5
        // shows which one was taken.
        fx->exec(QStringLiteral("update tb_goods set in_price=3.5, out_price=9 where id=%1").arg(nut));
        auto s = openScreen();
        newRow(*s, QStringLiteral("A1"), QString());
        // Any own price is set before the goods arrives, so it is already present when the goods
        // would bring its purchase price.
        if (ownPrice != 0)
            s->FDQuery1.setValue(QStringLiteral("price"), ownPrice);
        // With quantity 2 the amount is 2 × 3.5 = 7 without an own price, or 2 × 7 = 14 with one.
        s->FDQuery1.setValue(QStringLiteral("quantity"), 2);
        if (picked) {
            fx->ui().dialogs.enqueue([](QDialog *d) {
                auto *picker = qobject_cast<TfrmListGoods *>(d);
                picker->show();
                picker->FDQuery1.locate(QStringLiteral("goods_name"), QStringLiteral("螺母"));
                picker->btnSelectClick();
                return picker->result();
            });
            s->btnGoodsClick();
        } else {
            s->goodsNoValidate(QStringLiteral("G02"));
        }
        QCOMPARE(s->FDQuery1.value(QStringLiteral("goods_id")).toInt(), nut);
        QCOMPARE(s->FDQuery1.value(QStringLiteral("price")).toDouble(), price);
        QCOMPARE(s->FDQuery1.value(QStringLiteral("amount")).toDouble(), 2 * price);
        s->btnSaveClick();
        QCOMPARE(fx->scalar(QStringLiteral("select price from tb_store_begin")).toDouble(), price);
    }

    // On a fresh screen the first new row has no warehouse. Its save is refused, then the
    // warehouse is filled in and the row saved. The next new row starts in B2 with its number and
    // name.
    void warehouseCarriedToTheNextRow()
    {
        auto s = openScreen();
        s->btnNewClick();
        QCOMPARE(s->FDQuery1.value(QStringLiteral("store_id")).toInt(), 0);
        s->goodsNoValidate(QStringLiteral("G01"));
        s->btnSaveClick();
        // The refusal leaves the row in Insert, which lets the same row be completed and saved
        // below.
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|请输入仓库!")));
        s->storeNoValidate(QStringLiteral("B2"));
        s->btnSaveClick();
        s->btnNewClick();
        QCOMPARE(s->FDQuery1.value(QStringLiteral("store_id")).toInt(), storeB);
        QCOMPARE(s->FDQuery1.value(QStringLiteral("store_no")).toString(), QStringLiteral("B2"));
        QCOMPARE(s->FDQuery1.value(QStringLiteral("store_name")).toString(), QStringLiteral("二号库"));
        s->goodsNoValidate(QStringLiteral("G02"));
        // Clears the earlier messages so only the second row's confirmation is compared.
        fx->ui().clear();
        s->btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("提示|期初库存【螺母】保存成功!")));
        // Both saved rows are in B2: the first one filled in after its refusal, and the carried
        // one.
        QCOMPARE(rows(QStringLiteral("store_id=%1").arg(storeB)), 2);
    }

    // The first confirmation is answered no and removes nothing. The second is answered yes and
    // removes the current row from the table entirely, since no row is left marked del=1. The row
    // left is nut, so screw was the current row.
    void deleteRemovesTheRow()
    {
        addBegin(storeA, screw);
        addBegin(storeA, nut);
        auto s = openScreen();
        fx->ui().answers.enqueue(false);
        s->btnDelClick();
        QCOMPARE(rows(), 2);
        fx->ui().answers.enqueue(true);
        s->btnDelClick();
        QCOMPARE(fx->ui().texts(),
                 QStringList({QStringLiteral("删除|确定要删除吗？"), QStringLiteral("删除|确定要删除吗？")}));
        QCOMPARE(rows(), 1);
        QCOMPARE(rows(QStringLiteral("del=1")), 0);
        QCOMPARE(s->FDQuery1.recordCount(), 1);
        QCOMPARE(s->FDQuery1.value(QStringLiteral("goods_name")).toString(), QStringLiteral("螺母"));
    }

    // Running the action opens a tab for it. The screen is found among that tab's children and
    // carries the title 期初库存.
    void mainWindowOpensTheScreen()
    {
        TfrmMain w;
        w.runAction(QStringLiteral("actStoreBegin"));
        QWidget *tab = w.actionTab(QStringLiteral("actStoreBegin"));
        QVERIFY(tab);
        auto *screen = tab->findChild<TfrmListStoreBegin *>();
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QStringLiteral("期初库存"));
    }
};

QTEST_MAIN(TestStoreBegin)
#include "tst_storebegin.moc"
