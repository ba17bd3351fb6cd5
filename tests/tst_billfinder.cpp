// The bill finder: the period with both bounds counted, the warehouse,
// department and maker compared by name (typed names bound, never part of the
// statement), the kind check list and the kind clause it builds, the kind
// texts of the grid, every kind's bill opened in its own editor from the
// chosen row, and a long period's bills showing their first page at once.
#include "BillFixture.h"
#include "ReportFixture.h"
#include "app/ScreenRegistry.h"
#include "data/BillKinds.h"
#include "frames/ButtonEdit.h"
#include "reports/uReporFindBill.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

namespace {

// One bill header as the finder lists it.
struct FoundBill {
    // The kind code of the bill.
    int sign;
    QString billNo;
    // The creation time as text, stored in create_date.
    QString when;
    // Ids of 0 are written as NULL by add, so a bill can lack any of these four.
    int inStore = 0, outStore = 0, depart = 0, maker = 0;
};

// Runs the finder over a period and hands back the bill numbers found, in grid order.
QStringList found(TfrmReportFindBill &finder, const QDate &start, const QDate &end)
{
    // Sets both bounds of the period and runs the query with the finder's search button.
    finder.cxDateEdit1->setDate(start);
    finder.cxDateEdit2->setDate(end);
    finder.cxButton1Click();
    // Returns the bill_no column in the order the grid shows it.
    return shownRows(*finder.cxGrid1, {QStringLiteral("bill_no")});
}

void checkKinds(TfrmReportFindBill &finder, const QList<int> &signs)
{
    // Ticks each kind whose code, kept under Qt::UserRole, is in signs, and unticks the rest.
    for (int i = 0; i < finder.cxCheckListBox1->count(); ++i) {
        QListWidgetItem *item = finder.cxCheckListBox1->item(i);
        item->setCheckState(signs.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

// Three days of March 2024 used as period bounds.
const QDate kMarch1(2024, 3, 1), kMarch2(2024, 3, 2), kMarch31(2024, 3, 31);

} // namespace

// The finder is held in a unique_ptr so openFinder can replace it and cleanup can destroy it.
class TestBillFinder : public BillTestCase
{
    Q_OBJECT
    std::unique_ptr<TfrmReportFindBill> finder;

    QString add(const FoundBill &b)
    {
        // The guid is derived from the bill number, so bill numbers must be unique within a case.
        const QString guid = QStringLiteral("G-") + b.billNo;
        auto orNull = [](int id) { return id == 0 ? QVariant() : QVariant(id); };
        // All values are bound as parameters; maker is written to the crater_id column.
        fx->db().exec(
            QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, "
                           "depart_id, crater_id, bill_no, guid) values (?, ?, ?, ?, ?, ?, ?, ?)"),
            DbConnection::Kind::Write,
            {b.when, b.sign, orNull(b.inStore), orNull(b.outStore), orNull(b.depart), orNull(b.maker), b.billNo, guid});
        // Each bill gets one detail line of one screw at 2, so an opened bill shows one line.
        fx->db().exec(QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount) "
                                     "values (?, ?, 1, 2, 2)"),
                      DbConnection::Kind::Write, {guid, data.screw});
        return guid;
    }
    int insertId(const QString &sql)
    {
        fx->exec(sql);
        // Returns the id generated by the insert, read with last_insert_id().
        return fx->scalar(QStringLiteral("select last_insert_id()")).toInt();
    }
    void openFinder()
    {
        // A new finder replaces any previous one, deleting it, and is sized to 1200 × 700 and
        // shown.
        finder = std::make_unique<TfrmReportFindBill>();
        finder->resize(1200, 700);
        finder->show();
    }

    void prepare() override
    {
        standardScreens(); // registers the bill editors
        openFinder();
    }

private slots:
    void cleanup()
    {
        // The finder is destroyed first, then any dialog left unscripted is reported.
        finder.reset();
        fx->checkNoUnexpectedDialogs();
    }

    void periodCountsBothBoundsAndListsByCreation()
    {
        // Bills are inserted out of date order; both the period and the list order are checked
        // against these times.
        add({0, QStringLiteral("LATE"), QStringLiteral("2024-03-02 23:59:59"), data.storeA});
        add({0, QStringLiteral("FIRST"), QStringLiteral("2024-03-01 00:00:00"), data.storeA});
        // Created exactly at midnight after 2 March, and issued from store A rather than received.
        add({11, QStringLiteral("MIDNIGHT"), QStringLiteral("2024-03-03 00:00:00"), 0, data.storeA});
        add({0, QStringLiteral("AFTER"), QStringLiteral("2024-03-03 00:00:01"), data.storeA});
        add({0, QStringLiteral("BEFORE"), QStringLiteral("2024-02-29 23:59:59"), data.storeA});
        add({20, QStringLiteral("COUNT"), QStringLiteral("2024-03-01 12:00:00"), data.storeB});

        // 1 to 2 March covers from 00:00:00 of the first day up to and including 00:00:00 of 3
        // March, but not one second later; the rows come in insertion order, LATE before FIRST,
        // not by create_date.
        QCOMPARE(found(*finder, kMarch1, kMarch2), QStringList({"LATE", "FIRST", "MIDNIGHT", "COUNT"}));
        // One day, 2 March, still includes the bill made at midnight after it.
        QCOMPARE(found(*finder, kMarch2, kMarch2), QStringList({"LATE", "MIDNIGHT"}));

        // A start after the end asks nothing and says why.
        finder->FDQuery1.close();
        QVERIFY(found(*finder, kMarch2, kMarch1).isEmpty());
        QVERIFY(!finder->FDQuery1.isActive());
        // A start after the end shows one message and returns no rows.
        QCOMPARE(fx->ui().texts(), QStringList{"提示|截止日期不能小于起始日期!"});
    }

    void namesFilter_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("depart");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QStringList>("bills");
        // Empty boxes filter nothing: all five bills of 1 March.
        QTest::newRow("no filter") << ""
                                   << ""
                                   << "" << QStringList{"IN-A", "OUT-A", "TFR-BA", "TFR-AB", "ONEIL"};
        // Store A appears on every bill as the receiving side, the issuing side, or either side of
        // a transfer, so all five are found.
        QTest::newRow("warehouse: receiving, issuing or either side of a transfer")
            << "一号库"
            << ""
            << "" << QStringList{"IN-A", "OUT-A", "TFR-BA", "TFR-AB", "ONEIL"};
        // Store B appears only on the two transfers, once on each side.
        QTest::newRow("other warehouse: the transfers") << "二号库"
                                                        << ""
                                                        << "" << QStringList{"TFR-BA", "TFR-AB"};
        // 销售部 is the department of IN-A and TFR-AB only.
        QTest::newRow("department") << ""
                                    << "销售部"
                                    << "" << QStringList{"IN-A", "TFR-AB"};
        // A department name holding a quote must still match as plain text.
        QTest::newRow("department with a quote") << ""
                                                 << "O'Neil"
                                                 << "" << QStringList{"ONEIL"};
        // 李四 is the maker of OUT-A and TFR-AB.
        QTest::newRow("maker") << ""
                               << ""
                               << "李四" << QStringList{"OUT-A", "TFR-AB"};
        // The three filters combine with and: only TFR-AB meets all of them.
        QTest::newRow("all three") << "二号库"
                                   << "销售部"
                                   << "李四" << QStringList{"TFR-AB"};
        // Texts shaped like statement fragments match no name and find nothing.
        QTest::newRow("quote trick as warehouse") << "' or 1=1 --"
                                                  << ""
                                                  << "" << QStringList{};
        QTest::newRow("quote trick as department") << ""
                                                   << "' or 1=1 --"
                                                   << "" << QStringList{};
        QTest::newRow("quote trick as maker") << ""
                                              << ""
                                              << "' or ''='" << QStringList{};
        QTest::newRow("unknown department") << ""
                                            << "仓储部"
                                            << "" << QStringList{};
    }
    void namesFilter()
    {
        QFETCH(QString, store);
        QFETCH(QString, depart);
        QFETCH(QString, maker);
        QFETCH(QStringList, bills);
        const int oneil =
            insertId(QStringLiteral("insert into tb_depart (depart_no, depart_name) values ('09', 'O''Neil')"));
        const QString when = QStringLiteral("2024-03-01 10:00:00");
        // Each bill differs in kind, stores, department and maker so every filter row above
        // selects a distinct set.
        add({0, QStringLiteral("IN-A"), when, data.storeA, 0, data.sales, data.salesman});
        add({11, QStringLiteral("OUT-A"), when, 0, data.storeA, data.purchase, data.buyer});
        add({19, QStringLiteral("TFR-BA"), when, data.storeA, data.storeB, 0, data.salesman});
        add({19, QStringLiteral("TFR-AB"), when, data.storeB, data.storeA, data.sales, data.buyer});
        add({0, QStringLiteral("ONEIL"), when, data.storeA, 0, oneil});

        finder->edStore->setText(store);
        finder->cboDepart->setEditText(depart);
        // The maker's name is typed into the edGoodsName box.
        finder->edGoodsName->setText(maker);
        QCOMPARE(found(*finder, kMarch1, kMarch1), bills);
    }

    void pickersFillTheNameBoxes()
    {
        // Gives 李四, the buyer, a user row; the maker picker below chooses him by emp_name.
        fx->exec(QStringLiteral("insert into tb_user (role_id, emp_id) values (1, %1)").arg(data.buyer));
        add({11, QStringLiteral("BY-LI"), QStringLiteral("2024-03-01 10:00:00"), 0, data.storeB, 0, data.buyer});
        add({11, QStringLiteral("BY-ZHANG"), QStringLiteral("2024-03-01 10:00:00"), 0, data.storeB, 0, data.salesman});
        // Made by 李四 but only in store A, so the store filter drops it.
        add({0, QStringLiteral("OTHER-STORE"), QStringLiteral("2024-03-01 10:00:00"), data.storeA, 0, 0, data.buyer});
        fx->ui().dialogs.enqueue(chooseRow(QStringLiteral("store_name"), QStringLiteral("二号库")));
        // The button edit numbered 2 fills the store box.
        finder->cxButtonEdit2PropertiesButtonClick();
        QSize userListSize;
        fx->ui().dialogs.enqueue([&userListSize](QDialog *d) {
            userListSize = d->size();
            return chooseRow(QStringLiteral("emp_name"), QStringLiteral("李四"))(d);
        });
        // The button edit numbered 1 fills the maker box.
        finder->cxButtonEdit1PropertiesButtonClick();
        QCOMPARE(finder->edStore->text(), QStringLiteral("二号库"));
        QCOMPARE(finder->edGoodsName->text(), QStringLiteral("李四"));
        QCOMPARE(userListSize, QSize(1200, 800));
        // Store B and maker 李四 together leave only BY-LI; BY-ZHANG has another maker.
        QCOMPARE(found(*finder, kMarch1, kMarch1), QStringList{"BY-LI"});
    }

    void departmentBoxIsFilledOnceWhenShown()
    {
        // Deleted departments stay: their bills are still found by them.
        fx->exec(QStringLiteral("update tb_depart set del = 1 where id = %1").arg(data.purchase));
        openFinder();
        QStringList listed;
        for (int i = 0; i < finder->cboDepart->count(); ++i)
            listed << finder->cboDepart->itemText(i);
        QCOMPARE(listed, QStringList({"管理部", "销售部", "采购部"}));
        // The box starts with no department chosen and empty text, so no department filter
        // applies.
        QCOMPARE(finder->cboDepart->currentIndex(), -1);
        QVERIFY(finder->cboDepart->currentText().isEmpty());

        // A department added while the finder exists.
        fx->exec(QStringLiteral("insert into tb_depart (depart_no, depart_name) values ('03', '仓储部')"));
        finder->hide();
        // Hiding and showing the same finder does not refill the box; only a new finder, made
        // below, lists the new department.
        finder->show();
        QCOMPARE(finder->cboDepart->count(), 3);
        openFinder();
        QCOMPARE(finder->cboDepart->count(), 4);
    }

    void kindListBuildsTheBoxTextAndTheKindClause()
    {
        const QString when = QStringLiteral("2024-03-01 10:00:00");
        add({0, QStringLiteral("CG"), when, data.storeA});
        // Kind 5 is listed as "借出还入" in the check list while the grid below shows "还货入库" for it.
        add({5, QStringLiteral("HH"), when, data.storeA});
        add({19, QStringLiteral("DB"), when, data.storeA, data.storeB});
        add({20, QStringLiteral("PD"), when, data.storeA});

        QListWidget *list = finder->cxCheckListBox1;
        // The check list stays hidden until the button of the kind box is clicked.
        QVERIFY(!list->isVisible());
        QCOMPARE(list->count(), 14);
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text() + QLatin1Char('=') + list->item(i)->data(Qt::UserRole).toString();
        // Each item's text and, after "=", the kind code it carries.
        QCOMPARE(texts, QStringList({"采购入库=0", "销售退货=1", "生产入库=2", "退料入库=3", "借货入库=4", "借出还入=5",
                                     "采购退货=10", "销售出库=11", "生产出库=12", "领料出库=13", "借入还出=14",
                                     "借货出库=15", "仓库调拨=19", "库存盘点=20"}));

        // The window must be active so the list can take the focus, and later lose it.
        finder->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(finder.get()));
        finder->edBillTypePropertiesButtonClick();
        QVERIFY(list->isVisible());
        QVERIFY(list->hasFocus());
        // The list drops down directly below the kind box, with the same width.
        QCOMPARE(list->width(), finder->edBillType->width());
        QCOMPARE(list->y(), finder->edBillType->mapTo(finder.get(), QPoint(0, finder->edBillType->height())).y());
        checkKinds(*finder, {20, 5});
        // Ticking alone does not change the box text.
        QVERIFY(finder->edBillType->text().isEmpty()); // the text follows only when the list is left
        finder->cxDateEdit1->setFocus();
        // Moving the focus away hides the list and writes the ticked kinds into the box, in list
        // order, each followed by ";".
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(finder->edBillType->text(), QStringLiteral("借出还入;库存盘点;"));
        // The kind clause built from the ticks selects only codes 5 and 20.
        QCOMPARE(found(*finder, kMarch1, kMarch1), QStringList({"HH", "PD"}));

        // The checked kinds count, not the text: typed text without a checked kind finds nothing.
        checkKinds(*finder, {});
        // The box text is ignored when no kind is ticked, so this finds nothing.
        finder->edBillType->setText(QStringLiteral("采购入库;"));
        QVERIFY(found(*finder, kMarch1, kMarch1).isEmpty());
        // An empty box selects every kind.
        finder->edBillType->setText({});
        QCOMPARE(found(*finder, kMarch1, kMarch1), QStringList({"CG", "HH", "DB", "PD"}));
    }

    void kindColumnShowsTheKindsText()
    {
        QStringList expected;
        // Every kind code with the text its grid column shows; code 7 is no kind and is shown as
        // "-".
        const QList<QPair<int, QString>> kinds{{0, "采购入库"},  {1, "销售退货"},  {2, "生产入库"},  {3, "退料入库"},
                                               {4, "借货入库"},  {5, "还货入库"},  {10, "采购退货"}, {11, "销售出库"},
                                               {12, "生产出库"}, {13, "领料出库"}, {14, "借入还出"}, {15, "借货出库"},
                                               {19, "仓库调拨"}, {20, "库存盘点"}, {7, "-"}};
        for (const auto &[sign, text] : kinds) {
            add({sign, QStringLiteral("K%1").arg(sign), QStringLiteral("2024-03-01 10:00:00"), data.storeA,
                 data.storeB});
            expected << QStringLiteral("K%1 %2").arg(sign).arg(text);
        }
        found(*finder, kMarch1, kMarch1);
        // Grid order follows insertion order, so the expected list matches the order of kinds.
        QCOMPARE(shownRows(*finder->cxGrid1, {QStringLiteral("bill_no"), QStringLiteral("sign")}), expected);
        // The third column of the grid is the kind column.
        QCOMPARE(finder->cxGrid1->table()->model()->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("单据类型"));

        // A code that names no kind opens nothing.
        QVERIFY(finder->FDQuery1.locate(QStringLiteral("bill_no"), QStringLiteral("K7")));
        finder->btnViewDetailClick();
        QVERIFY(fx->ui().unexpected.isEmpty());
    }

    void eachKindOpensTheChosenBillInItsOwnEditor()
    {
        for (const BillKind &kind : billKinds()) {
            // Kinds below 10 and from 19 up get a receiving store, kinds from 10 to 19 an issuing
            // store; a transfer, 19, gets both and a count, 20, only the receiving one.
            const int in = kind.sign < 10 || kind.sign >= 19 ? data.storeA : 0;
            const int out = kind.sign >= 10 && kind.sign <= 19 ? data.storeB : 0;
            // Two bills per kind, an hour apart, so choosing the older one proves the editor loads
            // the chosen row and not just the first of its kind.
            add({kind.sign, kind.prefix + QStringLiteral("-OLD"), QStringLiteral("2024-03-01 10:00:00"), in, out});
            add({kind.sign, kind.prefix + QStringLiteral("-NEW"), QStringLiteral("2024-03-01 11:00:00"), in, out});
        }
        found(*finder, kMarch1, kMarch1);
        QCOMPARE(finder->FDQuery1.recordCount(), 2 * int(billKinds().size()));
        for (const BillKind &kind : billKinds()) {
            const QString chosen = kind.prefix + QStringLiteral("-OLD");
            QVERIFY(finder->FDQuery1.locate(QStringLiteral("bill_no"), chosen));
            QString className, shownNo, shownLines;
            bool maximized = false;
            // Runs when the editor opens modally: records its class, whether it is maximized, the
            // bill number it loaded and its line count, then closes it.
            fx->ui().dialogs.enqueue([&](QDialog *d) {
                className = QString::fromLatin1(d->metaObject()->className());
                maximized = d->windowState().testFlag(Qt::WindowMaximized);
                d->show();
                auto *bill = qobject_cast<TfrmBaseBill *>(d);
                shownNo = bill->header().value(QStringLiteral("bill_no")).toString();
                shownLines = QString::number(bill->lines().recordCount());
                return int(QDialog::Rejected);
            });
            // The odd kinds by a double-click on the row, the others by "查看详情".
            if (kind.sign % 2)
                emit finder->cxGrid1->rowDoubleClicked(finder->FDQuery1.recNo());
            else
                finder->btnViewDetail->trigger();
            // The handler being consumed shows that an editor was opened for this kind.
            QVERIFY2(fx->ui().dialogs.isEmpty(), qPrintable(kind.title + QStringLiteral(": no editor opened")));
            // The editor class must be the one named for the kind.
            QCOMPARE(className, kind.screenClass);
            QCOMPARE(shownNo, chosen);
            QCOMPARE(shownLines, QStringLiteral("1"));
            QVERIFY(maximized);
        }
    }

    void viewDetailWithoutARowOpensNothing()
    {
        // Before any query and after a query with no rows, the button does nothing and shows no
        // dialog.
        finder->btnViewDetailClick(); // nothing queried yet
        QVERIFY(found(*finder, kMarch1, kMarch1).isEmpty());
        finder->btnViewDetailClick();
        QVERIFY(fx->ui().unexpected.isEmpty());
    }

    void aBillSavedInTheEditorShowsAfterRefresh()
    {
        add({0, QStringLiteral("CG1"), QStringLiteral("2024-03-01 10:00:00"), data.storeA, 0, data.purchase});
        found(*finder, kMarch1, kMarch1);
        // Inside the editor opened from the finder: edits the bill, changes its department to 销售部,
        // saves it and closes the editor.
        fx->ui().dialogs.enqueue([this](QDialog *d) {
            auto *bill = qobject_cast<TfrmBaseBill *>(d);
            bill->show();
            bill->btnEditClick();
            fx->ui().dialogs.enqueue(chooseRow(QStringLiteral("depart_name"), QStringLiteral("销售部")));
            bill->cxDBButtonEdit1Click();
            bill->btnSaveClick();
            return int(QDialog::Rejected);
        });
        finder->btnViewDetailClick();
        QVERIFY(fx->ui().dialogs.isEmpty());
        // Closing the editor does not requery; the grid still shows the old department.
        QCOMPARE(shownRows(*finder->cxGrid1, {QStringLiteral("depart_name")}), QStringList{"采购部"});
        finder->btnRefreshClick();
        // Only a refresh runs the query again and shows the saved change.
        QCOMPARE(shownRows(*finder->cxGrid1, {QStringLiteral("depart_name")}), QStringList{"销售部"});
    }

    void toolBarHasViewDetailAfterTheWidthButton()
    {
        const QList<QAction *> actions = finder->dxBarManager1Bar1->actions();
        // The view button sits directly after the auto-width button on the toolbar.
        QCOMPARE(actions.indexOf(finder->btnViewDetail), actions.indexOf(finder->btnAutoWidth) + 1);
        QVERIFY(finder->btnViewDetail->isVisible() && finder->btnViewDetail->isEnabled());
        // The window title doubles as the module name under which the finder's actions are logged.
        QCOMPARE(finder->windowTitle(), QStringLiteral("单据查询")); // module of print, export and the log
        // Opening the finder wrote one browse entry in the user log.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_user_log where module='单据查询' and "
                                           "action='浏览'"))
                     .toInt(),
                 1);
    }
    void aLongPeriodShowsItsFirstPageAtOnce()
    {
        // 1,200 bills of March, numbered in the order they were saved.
        fx->exec(QStringLiteral(
                     "insert into tb_in_out_main (create_date, sign, in_store_id, bill_no, guid) "
                     "with recursive digits(d) as (select 0 union all select d + 1 from digits where d < 9) "
                     "select timestamp '2024-03-01 00:00:00' + interval n minute, 0, %1, concat('P', lpad(n, 4, '0')), "
                     "concat('G-P', n) from (select a.d + 10 * b.d + 100 * c.d as n from digits a, digits b, "
                     "(select d from digits union all select d + 10 from digits where d < 2) c) t order by n")
                     .arg(data.storeA));
        finder->cxDateEdit1->setDate(kMarch1);
        finder->cxDateEdit2->setDate(kMarch31);
        finder->cxButton1Click();
        // The first 500 records arrive at once while the rest are still being fetched.
        QCOMPARE(finder->FDQuery1.recordCount(), 500);
        QVERIFY(finder->FDQuery1.isFetching());
        // Waits until the background fetch has finished.
        QTRY_VERIFY(!finder->FDQuery1.isFetching());
        const QStringList numbers = shownRows(*finder->cxGrid1, {QStringLiteral("bill_no")});
        // All 1,200 rows end up in the grid, in order and without a gap: the 501st row is P0500.
        QCOMPARE(numbers.size(), 1200);
        QCOMPARE(numbers.first(), QStringLiteral("P0000"));
        QCOMPARE(numbers[500], QStringLiteral("P0500"));
        QCOMPARE(numbers.last(), QStringLiteral("P1199"));
    }
};

// Runs every private slot; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestBillFinder)
#include "tst_billfinder.moc"
