// The grid's group-by box through the position screen: grouping by a header
// dragged onto the box, the chip that ungroups and folds, grouping kept in the
// layout file, and which screens show the box at all.
#include "TestFixture.h"
#include "frames/GridView.h"
#include "frames/GroupByBox.h"
#include "frames/GroupRowsModel.h"
#include "masterdata/uListEmployee.h"
#include "masterdata/uListPosition.h"
#include "masterdata/uListStore.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

class TestGroupBox : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // Two warehouses: 总仓 with, 乙库 with B-01.
    std::unique_ptr<TfrmListPosition> openPositions()
    {
        // Each call builds a fresh screen and hands it back as a unique_ptr. A test can open one
        // inside a block and have it gone at the closing brace, before the next instance reads the
        // saved layout.
        auto p = std::make_unique<TfrmListPosition>();
        // The fixed size gives the header sections real widths, so the drag points land inside
        // them. show() makes the isVisible() checks on the box, hint and chip meaningful.
        p->resize(900, 500);
        p->show();
        return p;
    }
    static QStringList groupTitles(GridView *grid)
    {
        QStringList titles;
        // When the table's model is not a GroupRowsModel, the cast gives null and the loop
        // condition stops at once, so the list comes back empty. A group row's title is its
        // column-0 text, such as "所属仓库名称: 乙库 (1)".
        auto *groups = qobject_cast<GroupRowsModel *>(grid->table()->model());
        for (int r = 0; groups && r < groups->rowCount(); ++r)
            if (groups->isGroupRow(r))
                titles << groups->index(r, 0).data().toString();
        return titles;
    }
    static QString chipText(GridView *grid)
    {
        // The box must hold a frame named groupChip with a label inside. A hidden chip yields a
        // null QString, so comparing it with a caption fails whenever no grouping is shown.
        QFrame *chip = grid->groupBox()->findChild<QFrame *>(QStringLiteral("groupChip"));
        return chip->isVisible() ? chip->findChild<QLabel *>()->text() : QString();
    }
    static bool hintShown(GridView *grid)
    {
        return grid->groupBox()->findChild<QLabel *>(QStringLiteral("groupHint"))->isVisible();
    }
    static QPoint sectionCenter(QHeaderView *h, int column)
    {
        // The point is in header-viewport coordinates, which is where the mouse events go. For
        // example, a section at viewport x 100 and 80 wide, in a header 24 high, gives (140, 12).
        return {h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2};
    }
    static QPoint centerIn(QWidget *from, QWidget *to)
    {
        // Maps the centre of `from` through global coordinates into `to`, so a drag that starts in
        // the header viewport can be aimed at another widget. The find edit and the box sit above
        // the table, so the result there has a negative y.
        return to->mapFromGlobal(from->mapToGlobal(from->rect().center()));
    }
    static QList<int> visualOrder(QHeaderView *h)
    {
        QList<int> order;
        // Lists the logical index at each visual position, left to right. Comparing the lists
        // before and after a drag shows whether any column moved.
        for (int v = 0; v < h->count(); ++v)
            order << h->logicalIndex(v);
        return order;
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        // The saved layouts under the work folder's store directory are also deleted. Without
        // this, a grouping saved by one test would appear on the screen the next test opens.
        fx->reset();
        QDir(fx->workPath(QStringLiteral("store"))).removeRecursively();
        fx->exec(QStringLiteral("insert into tb_store (id, create_date, store_no, store_name, is_stop, del) "
                                "values (1, now(), '01', '总仓', 0, 0), (2, now(), '02', '乙库', 0, 0)"));
        // Two positions belong to warehouse 1 and one to warehouse 2. This gives the group counts
        // (2) and (1) and the three rows the tests expect.
        fx->exec(QStringLiteral("insert into tb_store_position (store_id, position_no, position_name) values "
                                "(1, 'A-01', '一号架'), (2, 'B-01', '乙一架'), (1, 'A-02', '二号架')"));
    }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    void onlyTheGroupingScreensShowTheBox()
    {
        // The store list is the screen without a box: the grid reports it hidden, and the widget
        // is not visible even though the screen is shown.
        TfrmListStore stores;
        stores.show();
        QVERIFY(!stores.cxGrid1->isGroupBoxVisible());
        QVERIFY(!stores.cxGrid1->groupBox()->isVisible());

        auto p = openPositions();
        QVERIFY(p->cxGrid1->groupBox()->isVisible());
        QVERIFY(hintShown(p->cxGrid1));
        QCOMPARE(p->cxGrid1->groupBox()->findChild<QLabel *>(QStringLiteral("groupHint"))->text(),
                 QStringLiteral("拖动列标题到此处，按该列分组"));
        // Between the find panel and the column headers.
        GridView *grid = p->cxGrid1;
        QVERIFY(grid->groupBox()->geometry().top() >= grid->findEdit()->geometry().bottom());
        QVERIFY(grid->groupBox()->geometry().bottom() <= grid->table()->geometry().top());

        // The employee list shows the box too, so showing it is not special to the position
        // screen.
        TfrmListEmployee employees;
        employees.show();
        QVERIFY(employees.cxGrid1->groupBox()->isVisible());
    }

    void droppedColumnGroupsTheRows()
    {
        auto p = openPositions();
        GridView *grid = p->cxGrid1;
        QVERIFY(grid->groupByColumn(grid->columnOf(QStringLiteral("store_name"))));
        QCOMPARE(grid->groupField(), QStringLiteral("store_name"));
        QCOMPARE(chipText(grid), QStringLiteral("所属仓库名称"));
        QVERIFY(!hintShown(grid));
        // Each title holds the caption, the value and the row count of its group: 乙库 has one
        // position and 总仓 has two.
        QCOMPARE(groupTitles(grid),
                 QStringList({QStringLiteral("所属仓库名称: 乙库 (1)"), QStringLiteral("所属仓库名称: 总仓 (2)")}));
        // The row numbers count the positions only.
        auto *groups = qobject_cast<GroupRowsModel *>(grid->table()->model());
        // rowNumber gives 0 to group rows and numbers position rows straight across the groups.
        // The sequence group, position, group, position, position gives 0, 1, 0, 2, 3.
        QList<int> numbers;
        for (int r = 0; r < groups->rowCount(); ++r)
            numbers << groups->rowNumber(r);
        QCOMPARE(numbers, QList<int>({0, 1, 0, 2, 3}));
        // The column headers keep their captions over the group rows.
        QCOMPARE(grid->table()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("货位名称"));

        // Another column replaces the grouping; the picture column has nothing to group by.
        QVERIFY(grid->groupByColumn(grid->columnOf(QStringLiteral("position_no"))));
        QCOMPARE(chipText(grid), QStringLiteral("货位编号"));
        // Column 1 is the picture column and -1 names no column. Both calls return false and leave
        // the position_no grouping in place.
        QVERIFY(!grid->groupByColumn(1));
        QVERIFY(!grid->groupByColumn(-1));
        QCOMPARE(grid->groupField(), QStringLiteral("position_no"));
        QCOMPARE(groupTitles(grid).size(), 3);
    }

    void headerDraggedOntoTheBox_data()
    {
        // column is the dragged section, ontoBox picks the box or the find edit as the drop point,
        // and grouped is the field expected afterwards (empty when nothing should be grouped).
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ontoBox");
        QTest::addColumn<QString>("grouped");
        QTest::newRow("warehouse onto the box") << 0 << true << QStringLiteral("store_name");
        QTest::newRow("name onto the box") << 3 << true << QStringLiteral("position_name");
        QTest::newRow("released on the find panel") << 3 << false << QString();
        QTest::newRow("picture column") << 1 << true << QString();
    }
    void headerDraggedOntoTheBox()
    {
        QFETCH(int, column);
        QFETCH(bool, ontoBox);
        QFETCH(QString, grouped);
        auto p = openPositions();
        GridView *grid = p->cxGrid1;
        QHeaderView *h = grid->table()->horizontalHeader();
        QWidget *vp = h->viewport();
        const QList<int> order = visualOrder(h);
        const int sortSection = h->sortIndicatorSection();

        const QPoint start = sectionCenter(h, column);
        // The cast gives both arms of the conditional the same pointer type.
        const QPoint target = centerIn(ontoBox ? static_cast<QWidget *>(grid->groupBox()) : grid->findEdit(), vp);
        QTest::mousePress(vp, Qt::LeftButton, {}, start);
        QTest::mouseMove(vp, start + QPoint(25, 0)); // the header starts moving the column
        // Going up to y -30 takes the pointer out of the header before it heads for the target. A
        // drag that stays inside the header remains a column move, as the next test shows.
        QTest::mouseMove(vp, QPoint(start.x(), -30));
        QTest::mouseMove(vp, target);
        // Over the box, the highlight is on only when the box would take this column. Over the
        // find edit, or with the picture column, it stays off.
        QCOMPARE(grid->groupBox()->dropHighlight(), ontoBox && !grouped.isEmpty());
        QTest::mouseRelease(vp, Qt::LeftButton, {}, target);

        QCOMPARE(grid->groupField(), grouped);
        QVERIFY(!grid->groupBox()->dropHighlight());
        // Neither moved nor sorted by the way.
        QCOMPARE(visualOrder(h), order);
        QCOMPARE(h->sortIndicatorSection(), sortSection);
        // The label that followed the mouse is gone.
        for (QLabel *l : p->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY(l->text() != grid->columns()[column].caption);
    }

    void sidewaysDragStillMovesTheColumn()
    {
        auto p = openPositions();
        QHeaderView *h = p->cxGrid1->table()->horizontalHeader();
        QWidget *vp = h->viewport();
        // The drag goes from the middle of section 3 to a third of the way into section 4 without
        // leaving the header. Afterwards logical column 3 sits at visual position 4 and nothing is
        // grouped.
        const QPoint start = sectionCenter(h, 3);
        const QPoint end = sectionCenter(h, 4) + QPoint(h->sectionSize(4) / 3, 0);
        QTest::mousePress(vp, Qt::LeftButton, {}, start);
        QTest::mouseMove(vp, start + QPoint(10, 0));
        QTest::mouseMove(vp, end);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, end);
        QCOMPARE(h->visualIndex(3), 4);
        QVERIFY(p->cxGrid1->groupField().isEmpty());
    }

    void chipUngroupsAndFolds()
    {
        auto p = openPositions();
        GridView *grid = p->cxGrid1;
        grid->setGroupField(QStringLiteral("store_name"));
        QFrame *chip = grid->groupBox()->findChild<QFrame *>(QStringLiteral("groupChip"));
        QAction *expand = nullptr, *collapse = nullptr;
        // The fold actions are found by their text. With ActionsContextMenu, the chip's actions
        // make up its right-click menu.
        for (QAction *a : chip->actions()) {
            if (a->text() == QStringLiteral("全部展开"))
                expand = a;
            else if (a->text() == QStringLiteral("全部折叠"))
                collapse = a;
        }
        QVERIFY(expand && collapse);
        QCOMPARE(chip->contextMenuPolicy(), Qt::ActionsContextMenu);

        QTableView *t = grid->table();
        auto hiddenRows = [&] {
            int n = 0;
            for (int r = 0; r < grid->shownRowCount(); ++r)
                n += t->isRowHidden(r) ? 1 : 0;
            return n;
        };
        // Folding hides the three position rows, two under 总仓 and one under 乙库. Unfolding shows
        // them again.
        collapse->trigger();
        QCOMPARE(hiddenRows(), 3);
        expand->trigger();
        QCOMPARE(hiddenRows(), 0);

        // The chip's close button ends the grouping: group rows vanish, the three positions remain
        // as plain rows and the hint returns.
        QTest::mouseClick(chip->findChild<QToolButton *>(QStringLiteral("groupChipClose")), Qt::LeftButton);
        QVERIFY(grid->groupField().isEmpty());
        QVERIFY(groupTitles(grid).isEmpty());
        QCOMPARE(grid->shownRowCount(), 3);
        QVERIFY(hintShown(grid));
    }

    void layoutKeepsTheGrouping()
    {
        {
            auto p = openPositions();
            p->cxGrid1->groupByColumn(0);
        }
        {
            // A new instance restores the grouping from the saved layout, with its chip and two
            // groups. Clearing it here must be saved as well.
            auto p = openPositions();
            QCOMPARE(p->cxGrid1->groupField(), QStringLiteral("store_name"));
            QCOMPARE(chipText(p->cxGrid1), QStringLiteral("所属仓库名称"));
            QCOMPARE(groupTitles(p->cxGrid1).size(), 2);
            p->cxGrid1->setGroupField(QString());
        }
        auto p = openPositions();
        QVERIFY(p->cxGrid1->groupField().isEmpty());
        QVERIFY(hintShown(p->cxGrid1));
    }

    void unknownGroupFieldInLayoutLeavesGridUngrouped()
    {
        {
            auto p = openPositions();
            p->cxGrid1->groupByColumn(0);
        }
        const QString file = fx->workPath(QStringLiteral("store/frmListPosition"));
        {
            // QSettings is scoped so its destructor writes the changed value to the file before
            // the next screen loads the layout.
            QSettings s(file, QSettings::IniFormat);
            QCOMPARE(s.value(QStringLiteral("view/groupField")).toString(), QStringLiteral("store_name"));
            s.setValue(QStringLiteral("view/groupField"), QStringLiteral("no_such_field"));
        }
        // A group field that names no column is ignored: no grouping, the hint is shown, and the
        // three positions appear as plain rows.
        auto p = openPositions();
        QVERIFY(p->cxGrid1->groupField().isEmpty());
        QVERIFY(hintShown(p->cxGrid1));
        QCOMPARE(p->cxGrid1->shownRowCount(), 3);
    }
};

// QTEST_MAIN supplies main() and runs each private slot. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestGroupBox)
#include "tst_groupbox.moc"
