// The property grid of the record dialogs: rows under headings, keys that
// move between rows and wrap, editors that write to the dataset's current row
// and follow it.
#include "TestFixture.h"
#include "frames/PropertyGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

// Each test gets a fresh grid over a freshly opened dataset, both built in init() and torn down in
// cleanup(), so a test never sees another test's edits or focus.
class TestPropertyGrid : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;
    // The dataset the grid is bound to; it is reset after the window in cleanup().
    std::unique_ptr<Dataset> ds;
    std::unique_ptr<QWidget> window;
    // The window is the grid's Qt parent, so the grid is deleted with the window and this pointer
    // must not be used after cleanup().
    PropertyGrid *grid = nullptr;
    // Counts calls of the goods_name row's button action; set back to zero in each init().
    int buttonPresses = 0;

private slots:
    // One fixture serves every test; init() resets it rather than rebuilding it.
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        // Reset first, then two known goods rows are inserted: G1 with price 2.5 and is_stop 0, G2
        // with a NULL price and is_stop 1.
        fx->reset();
        fx->exec(QStringLiteral("insert into tb_goods (goods_no, goods_name, unit, in_price, is_stop) values "
                                "('G1','甲','个',2.5,0),('G2','乙','箱',NULL,1)"));
        ds = std::make_unique<Dataset>(fx->db());
        // Ordering by id makes record 0 the G1 row and lets next() reach G2.
        ds->setSql(QStringLiteral("select * from tb_goods order by id"));
        // The update table lets edits made through the grid be posted.
        ds->setUpdateTable(QStringLiteral("tb_goods"));
        ds->open();
        window = std::make_unique<QWidget>();
        grid = new PropertyGrid(window.get());
        buttonPresses = 0;
        // The order of fields across both headings is what fields() returns and what the key tests
        // step through: goods_no, unit, goods_name, in_price, is_stop, so is_stop is last and
        // goods_no is first.
        grid->setCategories({
            {QStringLiteral("一"),
             {{.field = QStringLiteral("goods_no"), .caption = QStringLiteral("货号")},
              {.field = QStringLiteral("unit"),
               .caption = QStringLiteral("单位"),
               .kind = EditorKind::DropDown,
               .items = {QStringLiteral("个"), QStringLiteral("箱")}},
              {.field = QStringLiteral("goods_name"),
               .caption = QStringLiteral("货名"),
               .kind = EditorKind::Ellipsis,
               .onButton = [this] { ++buttonPresses; }}}},
            {QStringLiteral("二"),
             {{.field = QStringLiteral("in_price"), .caption = QStringLiteral("入库价"), .kind = EditorKind::Number},
              {.field = QStringLiteral("is_stop"), .caption = QStringLiteral("停用"), .kind = EditorKind::Check}}},
        });
        // Bound after the rows are declared; the editors then show record 0.
        grid->setDataset(ds.get());
        // The window must be shown for the isVisible() checks and for keyboard focus to work.
        window->show();
    }
    void cleanup()
    {
        window.reset();
        ds.reset();
    }

    void rowsUnderHeadingsFollowTheCurrentRecord()
    {
        QCOMPARE(grid->headings(), QStringList({QStringLiteral("一"), QStringLiteral("二")}));
        QCOMPARE(grid->fields(), QStringList({"goods_no", "unit", "goods_name", "in_price", "is_stop"}));
        QCOMPARE(grid->captionOf(QStringLiteral("in_price")), QStringLiteral("入库价"));
        for (const QString &f : grid->fields())
            QVERIFY2(grid->editor(f)->isVisible(), qPrintable(f));
        QCOMPARE(grid->shownText(QStringLiteral("in_price")), QStringLiteral("2.5"));
        QCOMPARE(grid->shownText(QStringLiteral("unit")), QStringLiteral("个"));
        QCOMPARE(grid->shownText(QStringLiteral("is_stop")), QStringLiteral("否"));
        ds->next();
        QCOMPARE(grid->shownText(QStringLiteral("goods_no")), QStringLiteral("G2"));
        // A NULL price shows an empty string, not 0.
        QCOMPARE(grid->shownText(QStringLiteral("in_price")), QString());
        QCOMPARE(grid->shownText(QStringLiteral("is_stop")), QStringLiteral("是"));
    }

    // Each row names the key pressed, the row that has focus before it and the row expected to
    // have focus after it; the wrap rows go from the last field to the first and back.
    void keysMoveToTheNextRowAndWrap_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("Enter") << int(Qt::Key_Return) << "goods_no"
                               << "unit";
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "unit"
                                      << "goods_name";
        QTest::newRow("Tab") << int(Qt::Key_Tab) << "goods_name"
                             << "in_price";
        QTest::newRow("Enter wraps") << int(Qt::Key_Return) << "is_stop"
                                     << "goods_no";
        QTest::newRow("Tab wraps") << int(Qt::Key_Tab) << "is_stop"
                                   << "goods_no";
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << "in_price"
                                   << "goods_name";
        QTest::newRow("Shift+Tab wraps") << int(Qt::Key_Backtab) << "goods_no"
                                         << "is_stop";
    }
    void keysMoveToTheNextRowAndWrap()
    {
        QFETCH(int, key);
        QFETCH(QString, from);
        QFETCH(QString, to);
        grid->focusRow(from);
        QCOMPARE(grid->focusedField(), from);
        QWidget *target = grid->editor(from);
        // The unit editor is a combo box, so the key is sent to its line edit.
        if (auto *combo = qobject_cast<QComboBox *>(target))
            target = combo->lineEdit();
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(grid->focusedField(), to);
        // Moving between rows must not change the record number or leave Browse state.
        QCOMPARE(ds->recNo(), 0); // the grid never moves to another record
        QCOMPARE(ds->state(), Dataset::State::Browse);
    }

    void typingWritesTheCurrentRow()
    {
        auto *no = qobject_cast<QLineEdit *>(grid->editor(QStringLiteral("goods_no")));
        grid->focusRow(QStringLiteral("goods_no"));
        no->selectAll();
        QTest::keyClicks(no, QStringLiteral("X9"));
        // The first keystroke puts the dataset in Edit state, and each keystroke is written to the
        // current row at once.
        QCOMPARE(ds->state(), Dataset::State::Edit);
        QCOMPARE(ds->value(QStringLiteral("goods_no")).toString(), QStringLiteral("X9"));
        QCOMPARE(no->text(), QStringLiteral("X9"));

        auto *price = qobject_cast<QLineEdit *>(grid->editor(QStringLiteral("in_price")));
        price->selectAll();
        // The number editor refuses letters, so the stored 2.5 is untouched.
        QTest::keyClicks(price, QStringLiteral("abc")); // refused by the editor
        QCOMPARE(ds->value(QStringLiteral("in_price")).toDouble(), 2.5);
        price->selectAll();
        QTest::keyClick(price, Qt::Key_Delete); // emptied: no value
        // Empty text is stored as NULL, not as 0.
        QVERIFY(ds->value(QStringLiteral("in_price")).isNull());
        QTest::keyClicks(price, QStringLiteral("7.25"));
        QCOMPARE(ds->value(QStringLiteral("in_price")).toDouble(), 7.25);

        // A unit not in the list is kept as typed.
        auto *unit = qobject_cast<QComboBox *>(grid->editor(QStringLiteral("unit")));
        unit->lineEdit()->selectAll();
        QTest::keyClicks(unit->lineEdit(), QStringLiteral("kg"));
        QCOMPARE(ds->value(QStringLiteral("unit")).toString(), QStringLiteral("kg"));

        // Clicking turns is_stop from 0 to true.
        qobject_cast<QCheckBox *>(grid->editor(QStringLiteral("is_stop")))->click();
        QCOMPARE(ds->value(QStringLiteral("is_stop")).toBool(), true);

        // The button row shows its text read-only and runs its action.
        auto *name = qobject_cast<QLineEdit *>(grid->editor(QStringLiteral("goods_name")));
        QVERIFY(name->isReadOnly());
        // The button is found as a child of the line edit's parent widget.
        name->parentWidget()->findChild<QAbstractButton *>()->click();
        QCOMPARE(buttonPresses, 1);

        QVERIFY(ds->post());
        // concat_ws joins the four posted columns, so one string checks all the edits made above.
        QCOMPARE(fx->scalar(QStringLiteral("select concat_ws('|', goods_no, unit, cast(in_price as double), is_stop) "
                                           "from tb_goods where goods_name='甲'"))
                     .toString(),
                 QStringLiteral("X9|kg|7.25|1"));
        ds->cancel();
    }

    // goods_no is varchar(20), in_price decimal(20,10): the editors take what the
    // columns hold and no more, and the dataset names the fields by the row captions.
    void editorsTakeWhatTheColumnsHold()
    {
        auto *no = qobject_cast<QLineEdit *>(grid->editor(QStringLiteral("goods_no")));
        no->selectAll();
        // 22 letters are typed and only the first 20 are kept, matching varchar(20).
        QTest::keyClicks(no, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV"));
        QCOMPARE(no->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        // Each of these is one character but two UTF-16 units and four UTF-8 bytes. Keeping all 20
        // and dropping the 21st shows that the limit counts characters.
        const QString wide = QString::fromUcs4(U"𠀀").repeated(20); // 20 characters of 4 bytes each
        no->selectAll();
        TestFixture::typeText(no, wide + QString::fromUcs4(U"𠀀"));
        QCOMPARE(no->text(), wide);
        QCOMPARE(ds->value(QStringLiteral("goods_no")).toString(), wide);

        // A number past the column is not shortened while typed: it stays, and posting refuses it by name.
        auto *price = qobject_cast<QLineEdit *>(grid->editor(QStringLiteral("in_price")));
        price->selectAll();
        // Twelve integer digits are more than decimal(20,10) allows, since it has 10 digits before
        // the point. The editor keeps them anyway.
        QTest::keyClicks(price, QStringLiteral("123456789012"));
        QCOMPARE(price->text(), QStringLiteral("123456789012"));
        QCOMPARE(ds->fieldCaption(QStringLiteral("in_price")), QStringLiteral("入库价"));
        // Posting fails, and the message names the field by its row caption 入库价.
        QVERIFY(!ds->post());
        QCOMPARE(fx->ui().texts(),
                 QStringList(QStringLiteral(
                     "数据验证|入库价超出范围，只能在 -9999999999.9999999999 到 9999999999.9999999999 之间")));
        price->selectAll();
        // Ten integer digits fit, so this post succeeds.
        QTest::keyClicks(price, QStringLiteral("1234567890"));
        QVERIFY(ds->post());
        QCOMPARE(fx->scalar(QStringLiteral("select concat(goods_no, '|', cast(in_price as double)) from tb_goods "
                                           "where goods_name='甲'"))
                     .toString(),
                 wide + QStringLiteral("|1234567890"));
    }

    void cancelShowsTheStoredValuesAgain()
    {
        auto *no = qobject_cast<QLineEdit *>(grid->editor(QStringLiteral("goods_no")));
        no->selectAll();
        QTest::keyClicks(no, QStringLiteral("ZZ"));
        ds->cancel();
        // Cancel puts the stored G1 back into the editor that showed ZZ.
        QCOMPARE(no->text(), QStringLiteral("G1"));
    }
};

QTEST_MAIN(TestPropertyGrid)
#include "tst_propertygrid.moc"
