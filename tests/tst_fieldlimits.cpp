// Values that do not fit their column: the editors of grids, record dialogs
// and property grids take only what the column holds; a value that gets past
// them is refused when the row is saved, with a Chinese message naming the
// field, and the row stays in its edit state; a refusal that still comes from
// the server is told the same way, never in the server's English.
#include "TestFixture.h"
#include "data/DbError.h"
#include "frames/PropertyGrid.h"
#include "masterdata/uEditGoods.h"
#include "masterdata/uListEmployee.h"
#include "masterdata/uListStore.h"
#include "masterdata/uListStoreBegin.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

namespace {

// Picks which of the four screens open() builds; it travels as a test data column, which is why it
// is registered as a metatype below.
enum class Screen { Store, Employee, Goods, StoreBegin };

// One screen with a new row that is ready to save but for the field under test.
struct OpenScreen {
    // Owns the screen; ds, grid, properties and the save lambda all point into it, so they are
    // valid only while this pointer still holds the window.
    std::unique_ptr<QWidget> window;
    // Points at the screen's own FDQuery1 member, so it is the very dataset the screen saves from.
    Dataset *ds = nullptr;
    // Calls the screen's save handler through a raw pointer captured from window, so it may only
    // run while window is alive.
    std::function<void()> save;
    // A from-clause rather than a bare table name: for Employee it carries a where clause, so
    // rowsIn and the read-backs see only the row the test made.
    QString table;
    // Set for the three list screens; open() leaves it null for Goods, and typeInto takes that
    // null to mean the field is edited through properties instead.
    GridView *grid = nullptr;
    // Set only for the Goods record dialog, which edits its row in a property grid rather than a
    // table.
    PropertyGrid *properties = nullptr;
};

// Thirty of these are 120 bytes in UTF-8 yet must fit a 30-character column, so the rows using it
// show that limits count characters, not bytes.
const QString kWide = QString::fromUcs4(U"𠀀"); // one character of four bytes in UTF-8

} // namespace

// Lets addColumn<Screen> and QFETCH carry the enum through QVariant.
Q_DECLARE_METATYPE(Screen)

class TestFieldLimits : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // Builds the screen, starts a new row and fills every required field except the one under
    // test, so the only refusal a save can meet is on that field.
    OpenScreen open(Screen screen)
    {
        OpenScreen o;
        switch (screen) {
        case Screen::Store: {
            auto s = std::make_unique<TfrmListStore>();
            s->show();
            // The new row must exist before values are set, since setValue writes into the current
            // row.
            s->btnNewClick();
            o.ds = &s->FDQuery1;
            o.grid = s->cxGrid1;
            o.save = [p = s.get()] { p->btnSaveClick(); };
            o.table = QStringLiteral("tb_store");
            o.window = std::move(s);
            break;
        }
        case Screen::Employee: {
            auto s = std::make_unique<TfrmListEmployee>();
            s->show();
            s->btnNewClick();
            // Employee rows need a department and a name; the name is what the where clause in
            // table matches.
            s->FDQuery1.setValue(QStringLiteral("depart_id"), 1);
            s->FDQuery1.setValue(QStringLiteral("emp_name"), QStringLiteral("张三"));
            o.ds = &s->FDQuery1;
            o.grid = s->cxGrid1;
            o.save = [p = s.get()] { p->btnSaveClick(); };
            o.table = QStringLiteral("tb_employee where emp_name='张三'");
            o.window = std::move(s);
            break;
        }
        case Screen::Goods: {
            auto e = std::make_unique<TfrmEditGoods>();
            // The record dialog loads its data first and then the row is appended on the dataset
            // directly, not through a button.
            e->openData();
            e->FDQuery1.append();
            e->FDQuery1.setValue(QStringLiteral("goods_name"), QStringLiteral("螺丝"));
            e->show();
            o.ds = &e->FDQuery1;
            o.properties = e->cxDBVerticalGrid1;
            o.save = [p = e.get()] { p->btnsaveClick(); };
            o.table = QStringLiteral("tb_goods");
            o.window = std::move(e);
            break;
        }
        case Screen::StoreBegin: {
            // Opening stock refers to a store and a goods item by number, so both rows are
            // inserted before the window opens; the two validate calls below fill the new row from
            // those numbers.
            fx->exec(QStringLiteral("insert into tb_store (store_no, store_name) values ('A1', '一号库')"));
            fx->exec(QStringLiteral("insert into tb_goods (goods_no, goods_name) values ('G1', '螺丝')"));
            auto s = std::make_unique<TfrmListStoreBegin>();
            s->show();
            s->btnNewClick();
            s->storeNoValidate(QStringLiteral("A1"));
            s->goodsNoValidate(QStringLiteral("G1"));
            o.ds = &s->FDQuery1;
            o.grid = s->cxGrid1;
            o.save = [p = s.get()] { p->btnSaveClick(); };
            o.table = QStringLiteral("tb_store_begin");
            o.window = std::move(s);
            break;
        }
        }
        // Drops whatever the opening steps recorded, so later comparisons of texts() see only what
        // the test's own actions produced.
        fx->ui().clear();
        return o;
    }
    // Prefixes the fragment, e.g. "select count(*) from tb_employee where emp_name='张三'".
    int rowsIn(const QString &table) { return fx->scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    // Opens the editor of the new row's cell as a keystroke would.
    static QWidget *openCellEditor(GridView *grid, const QString &field)
    {
        QTableView *table = grid->table();
        // The new row is the current one after btnNewClick, so its row number and the field's
        // column locate the cell.
        const QModelIndex cell = table->model()->index(table->currentIndex().row(), grid->columnOf(field));
        table->setFocus();
        table->setCurrentIndex(cell);
        // edit() opens the delegate's editor as a child of the viewport, where findChild can reach
        // it.
        table->edit(cell);
        // The spin box is looked for first because it holds a QLineEdit of its own; searching for
        // a line edit first would return that inner one and shownText could not strip the number
        // formatting.
        QWidget *editor = table->viewport()->findChild<QDoubleSpinBox *>();
        return editor ? editor : table->viewport()->findChild<QLineEdit *>();
    }

    // Types into the field's editor (a grid cell's or the property grid's) over what it holds.
    static QWidget *typeInto(const OpenScreen &s, const QString &field, const QString &text)
    {
        // The editor may be a line edit or a container such as a spin box; keystrokes must go to
        // the line edit inside it.
        QWidget *editor = s.grid ? openCellEditor(s.grid, field) : s.properties->editor(field);
        auto *edit = editor ? editor->findChild<QLineEdit *>() : nullptr;
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            edit = line;
        // Returns null when no text field is found, which the callers' QVERIFY(editor) turns into
        // a failure.
        if (!edit)
            return nullptr;
        edit->setFocus();
        // Selecting all makes the typing replace whatever the editor already shows rather than add
        // to it.
        edit->selectAll();
        TestFixture::typeText(edit, text);
        return editor;
    }
    // What the editor shows; of a number box the whole part without group separators.
    static QString shownText(QWidget *editor)
    {
        // In a locale using ',' for groups and '.' for decimals, "123,456,789,012.00" becomes
        // "123456789012", comparable with the digits typed.
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor))
            return spin->findChild<QLineEdit *>()
                ->text()
                .section(QLocale().decimalPoint(), 0, 0)
                .remove(QLocale().groupSeparator());
        auto *line = qobject_cast<QLineEdit *>(editor);
        // Takes the inner line edit when the editor is only a container of one.
        return (line ? line : editor->findChild<QLineEdit *>())->text();
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    // Runs before every data row, so each row starts from the fixture's reset state with no rows
    // left by the previous one.
    void init() { fx->reset(); }
    // Runs the fixture's dialog check after every row.
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    // Each row gives a value the column refuses, the expected message, a value that fits and that
    // value's text as read back from the table.
    void tooLongOrTooLargeIsRefusedByName_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariant>("fitting");
        QTest::addColumn<QString>("storedText");
        // One character over the 30 allowed; the fitting value uses 30 four-byte characters to
        // show the count is by characters.
        QTest::newRow("31-character warehouse name")
            << Screen::Store << "store_name" << QVariant(QString(31, QChar(0x4ED3))) << "仓库名称最多 30 个字"
            << QVariant(kWide.repeated(30)) << kWide.repeated(30);
        QTest::newRow("14-character employee number")
            << Screen::Employee << "emp_no" << QVariant(QStringLiteral("E0123456789ABC")) << "职员编号最多 10 个字"
            << QVariant(QStringLiteral("E012345678")) << "E012345678";
        // The fitting value is the upper bound named in the message.
        QTest::newRow("goods out price") << Screen::Goods << "out_price" << QVariant(99999999999999.0)
                                         << "出库价超出范围，只能在 -9999999999.99 到 9999999999.99 之间"
                                         << QVariant(9999999999.99) << "9999999999.99";
        // The message gives the range to two decimals, the typing precision, while 999999.9999
        // still fits and is stored with four.
        QTest::newRow("goods highest stock")
            << Screen::Goods << "high_limit" << QVariant(1000000.0)
            << "最高库存超出范围，只能在 -999999.99 到 999999.99 之间" << QVariant(999999.9999) << "999999.9999";
        QTest::newRow("opening stock quantity")
            << Screen::StoreBegin << "quantity" << QVariant(123456789012.0)
            << "数量超出范围，只能在 -9999999999.99 到 9999999999.99 之间" << QVariant(9999999999.5) << "9999999999.5";
    }
    void tooLongOrTooLargeIsRefusedByName()
    {
        QFETCH(Screen, screen);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        QFETCH(QVariant, fitting);
        QFETCH(QString, storedText);
        OpenScreen s = open(screen);
        const int before = rowsIn(s.table);
        // The dataset takes the value; the refusal must come only when the row is saved.
        QVERIFY(s.ds->setValue(field, value));
        s.save();
        // Exactly one message, and only the validation one: no second error from the server.
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("数据验证|") + message));
        QCOMPARE(rowsIn(s.table), before);
        // Staying in Insert with the window open lets the person correct the value and save again.
        QCOMPARE(s.ds->state(), Dataset::State::Insert);
        QVERIFY(s.window->isVisible());

        // Clears the refusal so the second save's messages are judged on their own.
        fx->ui().clear();
        QVERIFY(s.ds->setValue(field, fitting));
        s.save();
        // On failure, shows every recorded text.
        QVERIFY2(!fx->ui().texts().join(QLatin1Char('\n')).contains(QStringLiteral("数据验证")),
                 qPrintable(fx->ui().texts().join(QLatin1Char('\n'))));
        QCOMPARE(rowsIn(s.table), before + 1);
        // rows() lists the column's values in query order; index before picks the new row on the
        // condition that it comes after the rows counted earlier.
        QCOMPARE(fx->rows(QStringLiteral("select %1 from %2").arg(field, s.table)).value(before), storedText);
    }

    // Typing into the real editors: what does not fit never gets in.
    void editorsTakeOnlyWhatFits_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("warehouse name") << Screen::Store << "store_name" << QString(31, QChar(0x4ED3))
                                        << QString(30, QChar(0x4ED3));
        // 31 four-byte characters are cut to 30, the same as any other character.
        QTest::newRow("four-byte characters count once")
            << Screen::Store << "store_name" << kWide.repeated(31) << kWide.repeated(30);
        QTest::newRow("employee number") << Screen::Employee << "emp_no"
                                         << "E0123456789ABC"
                                         << "E012345678";
    }
    void editorsTakeOnlyWhatFits()
    {
        QFETCH(Screen, screen);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        OpenScreen s = open(screen);
        QWidget *editor = typeInto(s, field, typed);
        QVERIFY(editor);
        QCOMPARE(shownText(editor), kept);
        if (s.grid) {
            // A grid cell reaches the dataset only once the edit is committed, which Return does;
            // QTRY then waits for the write.
            QTest::keyClick(editor, Qt::Key_Return); // the cell is written to the row
            QTRY_COMPARE(s.ds->value(field).toString(), kept);
        }
        s.save();
        // No warning at all: the value typed to the limit saves without complaint.
        QCOMPARE(fx->ui().ofKind(ScriptedInteraction::Kind::Warning).size(), 0);
        // value(0) takes the first row returned, which the test treats as the row it just saved.
        QCOMPARE(fx->rows(QStringLiteral("select %1 from %2").arg(field, s.table)).value(0), kept);
    }

    // A number is never shortened while it is typed (100000000000 must not
    // become 100000): it stays as typed and the save refuses it by name.
    void numbersPastTheColumnAreRefusedNotCut_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The range in the decimals the field is typed with: the company's two for prices and quantities.
        const QString price = QStringLiteral("超出范围，只能在 -9999999999.99 到 9999999999.99 之间");
        // Fourteen digits, four more than the ten whole digits the price allows.
        QTest::newRow("goods out price") << Screen::Goods << "out_price"
                                         << "99999999999999" << QStringLiteral("出库价") + price;
        // 100000000000 is the example from the comment above; a cut editor would show 100000.
        QTest::newRow("goods highest stock") << Screen::Goods << "high_limit"
                                             << "100000000000"
                                             << "最高库存超出范围，只能在 -999999.99 到 999999.99 之间";
        QTest::newRow("opening stock quantity in a grid cell") << Screen::StoreBegin << "quantity"
                                                               << "123456789012" << QStringLiteral("数量") + price;
    }
    void numbersPastTheColumnAreRefusedNotCut()
    {
        QFETCH(Screen, screen);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        OpenScreen s = open(screen);
        const int before = rowsIn(s.table);
        QWidget *editor = typeInto(s, field, typed);
        QVERIFY(editor);
        // The editor shows every typed digit, so nothing was dropped while typing.
        QCOMPARE(shownText(editor), typed);
        if (s.grid)
            QTest::keyClick(editor, Qt::Key_Return);
        // The whole number reached the dataset before the save.
        QTRY_COMPARE(s.ds->value(field).toDouble(), typed.toDouble());
        s.save();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("数据验证|") + message));
        QCOMPARE(rowsIn(s.table), before);
        // After the refusal the number is still there for the person to correct.
        QCOMPARE(s.ds->value(field).toDouble(), typed.toDouble());
    }

    // Limits at their edges, for columns of every kind the screens write.
    void theDatasetChecksEveryKindOfColumn_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message"); // empty: saved, and stored as `stored`
        QTest::addColumn<QString>("stored");
        // The message shows the int limits because the caption set below names the field
        // quantity_size.
        const QString tooMany = QStringLiteral("数量小数位超出范围，只能在 -2147483648 到 2147483647 之间");
        // 2147483647 is 2^31 - 1, the largest value a 32-bit signed int holds; one more is
        // refused.
        QTest::newRow("largest int") << "tb_company"
                                     << "quantity_size" << QVariant(2147483647LL) << QString() << "2147483647";
        QTest::newRow("int overflow") << "tb_company"
                                      << "quantity_size" << QVariant(2147483648LL) << tooMany << QString();
        // -2147483648 is -2^31; one less is refused.
        QTest::newRow("smallest int") << "tb_company"
                                      << "quantity_size" << QVariant(-2147483648LL) << QString() << "-2147483648";
        QTest::newRow("below the smallest int") << "tb_company"
                                                << "quantity_size" << QVariant(-2147483649LL) << tooMany << QString();
        const QString tooHigh = QStringLiteral("最高库存超出范围，只能在 -999999.9999 到 999999.9999 之间");
        // At four decimals 999999.99995 rounds to 1000000.0000, past the limit, so it is refused
        // rather than stored as 999999.9999.
        QTest::newRow("decimal rounding up past the limit")
            << "tb_goods"
            << "high_limit" << QVariant(999999.99995) << tooHigh << QString();
        // 999999.99994 rounds down to exactly the limit and is stored that way.
        QTest::newRow("decimal rounding down to the limit")
            << "tb_goods"
            << "high_limit" << QVariant(999999.99994) << QString() << "999999.9999";
        QTest::newRow("negative decimal") << "tb_goods"
                                          << "high_limit" << QVariant(-1000000.0) << tooHigh << QString();
        QTest::newRow("50 characters") << "tb_goods"
                                       << "goods_name" << QVariant(QString(50, QChar(0x4E2D))) << QString()
                                       << QString(50, QChar(0x4E2D));
        QTest::newRow("51 characters") << "tb_goods"
                                       << "goods_name" << QVariant(QString(51, QChar(0x4E2D)))
                                       << QStringLiteral("货名最多 50 个字") << QString();
    }
    void theDatasetChecksEveryKindOfColumn()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        // A dataset on the fixture's database with no screen, so these rows test the dataset's
        // checks alone.
        Dataset ds(fx->db());
        ds.setSql(QStringLiteral("select * from %1").arg(table));
        ds.setUpdateTable(table);
        // Captions are set for all three fields so each message names its field by caption,
        // whichever row runs.
        ds.setFieldCaption(QStringLiteral("quantity_size"), QStringLiteral("数量小数位"));
        ds.setFieldCaption(QStringLiteral("high_limit"), QStringLiteral("最高库存"));
        ds.setFieldCaption(QStringLiteral("goods_name"), QStringLiteral("货名"));
        ds.open();
        ds.append();
        // The return value is not checked here; the result is judged through post().
        ds.setValue(field, value);
        // post() must succeed exactly when the row expects no message.
        QCOMPARE(ds.post(), message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(fx->ui().texts().isEmpty());
            // Reads the stored value back by the id the dataset holds for the new row after post.
            QCOMPARE(fx->rows(QStringLiteral("select %1 from %2 where id=%3")
                                  .arg(field, table, ds.value(QStringLiteral("id")).toString())),
                     QStringList(stored));
        } else {
            QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("数据验证|") + message));
            QCOMPARE(ds.state(), Dataset::State::Insert);
        }
    }

    // The columns were narrowed on the server after this client had read them:
    // the server refuses, and the person reads the field's caption and the new limit.
    void serverRefusalsAreToldByCaption_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        // The definition the column is narrowed to on the server, while original is what restores
        // it.
        QTest::addColumn<QString>("narrowed");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("too long") << "tb_store"
                                  << "store_name"
                                  << "仓库名称"
                                  << "varchar(5)"
                                  << "varchar(30) DEFAULT NULL" << QVariant(QStringLiteral("甲乙丙丁戊己"))
                                  << "仓库名称最多 5 个字";
        QTest::newRow("out of range") << "tb_goods"
                                      << "high_limit"
                                      << "最高库存"
                                      << "decimal(6,2)"
                                      << "decimal(10,4) DEFAULT NULL" << QVariant(12345.0)
                                      << "最高库存超出范围，只能在 -9999.99 到 9999.99 之间";
        // The column becomes int, so "A1" is no longer a value it can take.
        QTest::newRow("not a value of the column")
            << "tb_store"
            << "store_no"
            << "仓库编号"
            << "int"
            << "varchar(10) DEFAULT NULL" << QVariant(QStringLiteral("A1")) << "仓库编号的值不正确";
    }
    void serverRefusalsAreToldByCaption()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QFETCH(QString, narrowed);
        QFETCH(QString, original);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        Dataset ds(fx->db());
        ds.setSql(QStringLiteral("select * from %1").arg(table));
        ds.setUpdateTable(table);
        ds.setFieldCaption(field, caption);
        ds.open();
        // Reads the column definitions before the alter, so the dataset's own checks still use the
        // wider ones and pass the value on to the server.
        QVERIFY(ds.columnInfo(field)); // the definitions as they were
        fx->adminExec(QStringLiteral("alter table %1 modify %2 %3").arg(table, field, narrowed));
        // Restores the column even when a failed check returns early, so later rows and tests see
        // the original definition.
        const auto widen = qScopeGuard(
            [&] { fx->adminExec(QStringLiteral("alter table %1 modify %2 %3").arg(table, field, original)); });
        ds.append();
        ds.setValue(field, value);
        // A refusal from the server surfaces as a DbError thrown from post().
        try {
            ds.post();
            QFAIL("the server took the value");
        } catch (const DbError &e) {
            // The message must be built from the caption and the narrowed limit, not the server's
            // own text.
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(ds.state(), Dataset::State::Insert);
        // Nothing was written; the count is of the whole table, which the test expects to be
        // empty.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), 0);
    }
};

// Creates the application object the widgets need and runs every private slot; the moc include is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFieldLimits)
#include "tst_fieldlimits.moc"
