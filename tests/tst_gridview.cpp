// The grid of the list screens as the person sees it: the find panel's
// highlights and its prepared texts following every change of the rows, the
// columns fitted when the first rows arrive and the one width rule they follow,
// the columns handed to printing, and a large result filling the grid page by page.
#include "TestFixture.h"
#include "admin/uListRole.h"
#include "data/Dataset.h"
#include "frames/GridView.h"
#include "masterdata/uListGoods.h"
#include "masterdata/uListStore.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QtTest>

namespace {

// Pixels of the find panel's highlight (yellow text on red) inside a rectangle of an image.
int highlightPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    return count;
}

} // namespace

class TestGridView : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    std::unique_ptr<TfrmListStore> openStores()
    {
        auto s = std::make_unique<TfrmListStore>();
        s->resize(900, 400);
        s->show();
        return s;
    }
    // Names of the rows the grid shows, in order.
    static QStringList shownNames(TfrmListStore &s)
    {
        QStringList names;
        for (int r = 0; r < s.cxGrid1->shownRowCount(); ++r)
            names << s.FDQuery1.valueAt(s.cxGrid1->datasetRow(r), QStringLiteral("store_name")).toString();
        return names;
    }
    // What the window last put on the screen (its backing store), not a fresh rendering.
    static QImage onScreen(QWidget *w) { return w->screen()->grabWindow(w->window()->winId()).toImage(); }
    // Whether a column is wide enough to show a text whole.
    static bool showsWhole(TfrmListStore &s, const QString &field, const QString &text)
    {
        QTableView *table = s.cxGrid1->table();
        const int width = table->horizontalHeader()->sectionSize(s.cxGrid1->columnOf(field));
        return width >= table->fontMetrics().horizontalAdvance(text) + 6;
    }
    // A cell's rectangle in the window's coordinates, a little inside its borders.
    static QRect cellRect(TfrmListStore &s, int shownRow, const QString &field)
    {
        QTableView *table = s.cxGrid1->table();
        const QRect r = table->visualRect(table->model()->index(shownRow, s.cxGrid1->columnOf(field)));
        return QRect(table->viewport()->mapTo(&s, r.topLeft()), r.size()).adjusted(1, 1, -1, -1);
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        fx->reset();
        QDir(fx->workPath(QStringLiteral("store"))).removeRecursively();
    }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    // The highlight follows the current search text, also when the rows shown stay the same.
    void highlightFollowsTheSearchText()
    {
        fx->exec(QStringLiteral("insert into tb_store (store_no, store_name, pym) values ('S1', 'A''\\\\%B', 'ZC')"));
        auto s = openStores();
        QVERIFY(QTest::qWaitForWindowExposed(s.get()));
        s->cxGrid1->setFindText(QStringLiteral("'\\%"));
        QCOMPARE(shownNames(*s), QStringList(QStringLiteral("A'\\%B")));
        QTRY_VERIFY(highlightPixels(onScreen(s.get()), cellRect(*s, 0, QStringLiteral("store_name"))) > 0);

        s->cxGrid1->findEdit()->selectAll();
        QTest::keyClicks(s->cxGrid1->findEdit(), QStringLiteral("zc"));
        QTRY_COMPARE_WITH_TIMEOUT(s->cxGrid1->appliedFindText(), QStringLiteral("zc"), 2000);
        QCOMPARE(shownNames(*s), QStringList(QStringLiteral("A'\\%B")));
        QTRY_VERIFY(highlightPixels(onScreen(s.get()), cellRect(*s, 0, QStringLiteral("pym"))) > 0);
        QCOMPARE(highlightPixels(onScreen(s.get()), cellRect(*s, 0, QStringLiteral("store_name"))), 0);
    }

    // Without a saved layout the columns take the width of what they show once the first rows
    // arrive; a saved layout, or a width set by hand before that, is kept.
    void columnsFitTheFirstRows_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("fitted");
        QTest::newRow("opened empty, filled by refresh") << "" << true;
        QTest::newRow("opened empty, a row typed and saved") << "typed" << true;
        QTest::newRow("saved layout") << "layout" << false;
        QTest::newRow("column sized by hand") << "hand" << false;
    }
    void columnsFitTheFirstRows()
    {
        QFETCH(QString, before);
        QFETCH(bool, fitted);
        const QString name = QStringLiteral("十字螺丝刀专用仓库（东区二号楼）");
        if (before == QLatin1String("layout")) {
            auto first = openStores();
            first->cxGrid1->table()->horizontalHeader()->resizeSection(1, 60);
        }
        auto s = openStores();
        QVERIFY(!showsWhole(*s, QStringLiteral("store_name"), name));
        if (before == QLatin1String("hand"))
            s->cxGrid1->table()->horizontalHeader()->resizeSection(1, 70);
        if (before == QLatin1String("typed")) {
            s->btnNewClick();
            s->FDQuery1.setValue(QStringLiteral("store_name"), name);
            QVERIFY(!showsWhole(*s, QStringLiteral("store_name"), name)); // not while it is typed
            s->btnSaveClick();
        } else {
            fx->exec(QStringLiteral("insert into tb_store (store_no, store_name, create_date) values ('S1', '%1', "
                                    "'2026-12-14 10:00:00')")
                         .arg(name));
            s->btnRefreshClick();
        }
        QCOMPARE(showsWhole(*s, QStringLiteral("store_name"), name), fitted);
        // A date and time is never cut, not even in a layout saved while the grid was empty.
        QVERIFY(showsWhole(*s, QStringLiteral("create_date"), QStringLiteral("2026-12-14 10:00:00")));
        // Fitted once: a longer name later keeps the width the person has got used to.
        const int width = s->cxGrid1->table()->horizontalHeader()->sectionSize(1);
        fx->exec(QStringLiteral("update tb_store set store_name=concat(store_name, 'ABCDEFGH')"));
        s->btnRefreshClick();
        QCOMPARE(s->cxGrid1->table()->horizontalHeader()->sectionSize(1), width);
    }

    // The one width rule of every grid, where it showed: a button column's caption, a date and
    // time in an empty grid, a long text that would push the other columns aside (elided at
    // about twenty characters); a width the person set by hand still wins over the rule.
    void widthRule_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("caption"); // of the column looked at
        QTest::addColumn<QString>("text");    // what it holds or is captioned
        QTest::addColumn<bool>("whole");      // shown whole, or elided within the rule's widest
        QTest::newRow("roles: the rights button's caption") << "role"
                                                            << "权限分配"
                                                            << "权限分配" << true;
        QTest::newRow("empty stores: date and time") << "store"
                                                     << "创建时间"
                                                     << "2026-12-14 10:00:00" << true;
        QTest::newRow("stores: a long name is elided") << "store"
                                                       << "仓库名称" << QString(30, QChar(0x4ED3)) << false;
        QTest::newRow("stores: a short name fits") << "store"
                                                   << "仓库名称"
                                                   << "北京东区仓库" << true;
    }
    void widthRule()
    {
        QFETCH(QString, screen);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(bool, whole);
        if (screen == QLatin1String("store") && !text.startsWith(QLatin1String("2026")))
            fx->exec(QStringLiteral("insert into tb_store (store_no, store_name) values ('S1', '%1')").arg(text));
        std::unique_ptr<TfrmBaseList> s;
        if (screen == QLatin1String("role"))
            s = std::make_unique<TfrmListRole>();
        else
            s = std::make_unique<TfrmListStore>();
        s->resize(900, 400);
        s->show();
        QTableView *table = s->cxGrid1->table();
        int column = -1;
        for (int c = 0; c < s->cxGrid1->columns().size(); ++c)
            if (s->cxGrid1->columns()[c].caption == caption)
                column = c;
        QVERIFY(column >= 0);
        const int width = table->horizontalHeader()->sectionSize(column);
        const QFontMetrics font = table->fontMetrics();
        // The header's caption is never cut.
        QVERIFY2(width >= font.horizontalAdvance(caption) + 6, qPrintable(QString::number(width)));
        if (whole) {
            QVERIFY2(width >= font.horizontalAdvance(text) + 6, qPrintable(QString::number(width)));
            return;
        }
        QVERIFY2(width < font.horizontalAdvance(text) && width <= font.horizontalAdvance(QChar(0x6C49)) * 21,
                 qPrintable(QString::number(width)));
        // Widened by hand, the column keeps its width when the rows are read again.
        table->horizontalHeader()->resizeSection(column, font.horizontalAdvance(text) + 20);
        s->btnRefreshClick();
        QCOMPARE(table->horizontalHeader()->sectionSize(column), font.horizontalAdvance(text) + 20);
    }

    // The goods screen (whose marks column is hidden outside the picker) opened before any goods exist.
    void goodsColumnsFitTheFirstGoods()
    {
        TfrmListGoods goods;
        goods.show();
        const QString name = QStringLiteral("十字螺丝刀（加长型，带磁性）");
        fx->exec(QStringLiteral("insert into tb_goods (goods_no, goods_name, class_id, create_date) "
                                "values ('G0001', '%1', 1, now())")
                     .arg(name));
        goods.btnRefreshClick();
        QTableView *table = goods.cxGrid1->table();
        QVERIFY(table->horizontalHeader()->sectionSize(goods.cxGrid1->columnOf(QStringLiteral("goods_name"))) >=
                table->fontMetrics().horizontalAdvance(name) + 6);
    }

    // Columns of the screen's own marks (the goods picker's "选择") that are hidden are not printed;
    // a hidden column of stored data still is.
    void hiddenMarksAreNotPrinted()
    {
        TfrmListGoods goods;
        goods.show();
        goods.cxGrid1->table()->setColumnHidden(goods.cxGrid1->columnOf(QStringLiteral("goods_no")), true);
        const auto printedFields = [&goods] {
            QStringList fields;
            for (const PrintColumn &c : goods.cxGrid1->printColumns())
                fields << c.fieldName;
            return fields;
        };
        QVERIFY(!printedFields().contains(QStringLiteral("select")));
        QVERIFY(printedFields().contains(QStringLiteral("goods_no")));
        goods.setselectmode(true);
        QCOMPARE(printedFields().first(), QStringLiteral("select"));
    }

    // The searched texts are prepared once per load; every later change of the rows reaches them.
    void searchFollowsChangedRows()
    {
        fx->exec(QStringLiteral("insert into tb_store (store_no, store_name, pym) values ('S1', '北京仓库', 'BJCK'), "
                                "('S2', '上海仓库', 'SHCK'), ('S3', '广州仓库', 'GZCK')"));
        auto s = openStores();
        s->cxGrid1->setFindText(QStringLiteral("仓库"));
        QCOMPARE(shownNames(*s).size(), 3);

        // Changed in the grid: found by the new name, no longer by the old one.
        QVERIFY(s->FDQuery1.locate(QStringLiteral("store_name"), QStringLiteral("上海仓库")));
        s->btnEditClick();
        s->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("上海门店"));
        QCOMPARE(shownNames(*s).size(), 3); // the row being edited stays in view
        s->btnSaveClick();
        s->cxGrid1->setFindText(QStringLiteral("门店"));
        QCOMPARE(shownNames(*s), QStringList(QStringLiteral("上海门店")));
        s->cxGrid1->setFindText(QStringLiteral("上海仓库"));
        QCOMPARE(shownNames(*s), QStringList());

        // A new row, and the rows after it, keep their own texts.
        s->cxGrid1->setFindText(QString());
        s->btnNewClick();
        s->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("深圳门店"));
        s->btnSaveClick();
        s->cxGrid1->setFindText(QStringLiteral("门店"));
        QCOMPARE(shownNames(*s), QStringList({QStringLiteral("上海门店"), QStringLiteral("深圳门店")}));
        s->cxGrid1->setFindText(QStringLiteral("gzck"));
        QCOMPARE(shownNames(*s), QStringList(QStringLiteral("广州仓库")));

        // Removed from the middle: gone; the rows behind it are still found by their own texts.
        s->cxGrid1->setFindText(QString());
        QVERIFY(s->FDQuery1.locate(QStringLiteral("store_name"), QStringLiteral("广州仓库")));
        QVERIFY(s->FDQuery1.deleteRecord());
        s->cxGrid1->setFindText(QStringLiteral("州"));
        QCOMPARE(shownNames(*s), QStringList());
        s->cxGrid1->setFindText(QStringLiteral("深圳"));
        QCOMPARE(shownNames(*s), QStringList(QStringLiteral("深圳门店")));

        // Reloaded with rows changed elsewhere: the texts are prepared anew.
        fx->exec(QStringLiteral("update tb_store set store_name='北京总仓' where store_no='S1'"));
        s->btnRefreshClick();
        s->cxGrid1->setFindText(QStringLiteral("总仓"));
        QCOMPARE(shownNames(*s), QStringList(QStringLiteral("北京总仓")));
    }

    // A masked column (passwords) shows stars and is never found by its hidden text.
    void maskedTextIsNotSearched()
    {
        fx->exec(QStringLiteral("insert into tb_store (store_no, store_name, pym) values ('S1', '总仓', 'SECRET')"));
        Dataset rows(fx->db());
        rows.setSql(QStringLiteral("select * from tb_store"));
        GridView grid;
        grid.setDataset(&rows);
        grid.setColumns(
            {{.field = QStringLiteral("store_name"), .caption = QStringLiteral("名称")},
             {.field = QStringLiteral("pym"), .caption = QStringLiteral("口令"), .kind = EditorKind::Masked}});
        rows.open();
        grid.setFindText(QStringLiteral("secret"));
        QCOMPARE(grid.shownRowCount(), 0);
        grid.setFindText(QStringLiteral("总仓"));
        QCOMPARE(grid.shownRowCount(), 1);
    }

    // Typing prepares the texts during the pause; the rows loaded meanwhile are still found right.
    void textsPreparedWhileTypingStayRight()
    {
        QStringList values;
        for (int i = 1; i <= 9000; ++i)
            values << QStringLiteral("('%1', '仓库%1号')").arg(i);
        fx->exec(QStringLiteral("insert into tb_store (store_no, store_name) values ") + values.join(QLatin1Char(',')));
        auto s = openStores();
        QTest::keyClicks(s->cxGrid1->findEdit(), QStringLiteral("8765"));
        QTest::qWait(20); // part of the texts prepared
        fx->exec(QStringLiteral("update tb_store set store_name='改名8765' where store_no='1'"));
        s->btnRefreshClick();
        QTRY_COMPARE_WITH_TIMEOUT(s->cxGrid1->appliedFindText(), QStringLiteral("8765"), 2000);
        QCOMPARE(shownNames(*s), QStringList({QStringLiteral("改名8765"), QStringLiteral("仓库8765号")}));
    }
    // A result read page by page: the first page shows at once, the search
    // applies to the rows that come later, and an export takes every row.
    void pagesFillTheGridAndFollowTheSearch()
    {
        fx->exec(QStringLiteral("delete from tb_store"));
        for (int id = 1; id <= 20; ++id)
            fx->exec(
                QStringLiteral("insert into tb_store (id, store_no, store_name) values (%1, '%1', '仓库%1')").arg(id));
        auto s = std::make_unique<TfrmListStore>();
        s->FDQuery1.setPagedBy(QStringLiteral("id"), 4, 5);
        s->resize(900, 400);
        s->show();
        QCOMPARE(s->cxGrid1->shownRowCount(), 4);
        QVERIFY(s->FDQuery1.isFetching());
        s->cxGrid1->setFindText(QStringLiteral("仓库1"));
        QCOMPARE(shownNames(*s), (QStringList{QStringLiteral("仓库1")}));
        QTRY_VERIFY(!s->FDQuery1.isFetching());
        QStringList expected{QStringLiteral("仓库1")};
        for (int id = 10; id <= 19; ++id)
            expected << QStringLiteral("仓库%1").arg(id);
        QCOMPARE(shownNames(*s), expected);

        s->cxGrid1->setFindText(QString());
        s->FDQuery1.open();
        QCOMPARE(s->cxGrid1->shownRowCount(), 4);
        QCOMPARE(s->cxGrid1->exportTable().rows.size(), 20);
        QCOMPARE(s->cxGrid1->shownRowCount(), 20);

        // Sorted by the person before the rest arrives: every row takes its place once all are there.
        s->FDQuery1.open();
        s->cxGrid1->table()->sortByColumn(s->cxGrid1->columnOf(QStringLiteral("store_no")), Qt::DescendingOrder);
        QTRY_VERIFY(!s->FDQuery1.isFetching());
        QStringList descending;
        for (int id = 20; id >= 1; --id)
            descending << QString::number(id);
        std::sort(descending.begin(), descending.end(), std::greater<>());
        QStringList shown;
        for (int r = 0; r < s->cxGrid1->shownRowCount(); ++r)
            shown << s->FDQuery1.valueAt(s->cxGrid1->datasetRow(r), QStringLiteral("store_no")).toString();
        QCOMPARE(shown, descending);
    }
};

QTEST_MAIN(TestGridView)
#include "tst_gridview.moc"
