// Goods screen: the record dialog with its property grid, in-grid editing,
// class filtering, deletion and stopping, and the goods picker in its
// one-row and ticked-rows forms.
#include "TestFixture.h"
#include "frames/DbTreeView.h"
#include "frames/PropertyGrid.h"
#include "masterdata/uEditGoods.h"
#include "masterdata/uListGoods.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using Kind = ScriptedInteraction::Kind;

// Each private slot is one case, run in declaration order. initTestCase builds the fixture once,
// init resets its data before every case, and cleanup fails the case if a dialog appeared that no
// queued handler expected. Dialogs are driven by lambdas pushed onto fx->ui().dialogs before the
// call that runs them. Each lambda returns the dialog's result code, which the code under test
// receives as the dialog's answer.
class TestGoods : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    int classId(const QString &name)
    {
        // The name is placed between quotes as it stands. A name with no row gives an invalid
        // QVariant, and its toInt() is 0.
        return fx->scalar(QStringLiteral("select id from tb_goods_class where class_name='%1'").arg(name)).toInt();
    }
    // Classes A (000001) with A1 below it, and B (000002).
    void addClasses()
    {
        // A and B must exist before the second insert, because A1's parent_id is A's id, which is
        // looked up by name.
        fx->exec(QStringLiteral("insert into tb_goods_class (class_no, class_name, parent_id) values "
                                "('000001','A',1),('000002','B',1)"));
        fx->exec(QStringLiteral("insert into tb_goods_class (class_no, class_name, parent_id) values "
                                "('000001001','A1',%1)")
                     .arg(classId(QStringLiteral("A"))));
    }
    void addGoods(const QString &no, const QString &name, const QString &className, int stopped = 0, int deleted = 0)
    {
        // QString::arg always fills the lowest placeholder left. The first call fills %1 and %2,
        // so every %1 takes the number. For number G2, model becomes 'M-G2' and specs 'S-G2',
        // which pickOneRow expects. The next three calls then fill %3, %4 and %5 in turn with the
        // class id, the stop flag and the delete flag.
        fx->exec(
            QStringLiteral("insert into tb_goods (create_date, goods_no, goods_name, unit, model, specs, class_id, "
                           "is_stop, del) values (now(), '%1', '%2', '个', 'M-%1', 'S-%1', %3, %4, %5)")
                .arg(no, name)
                .arg(classId(className))
                .arg(stopped)
                .arg(deleted));
    }
    static QStringList listed(const TfrmListGoods &s)
    {
        // This reads the rows loaded in FDQuery1, not the rows the grid shows, so a find filter on
        // the grid does not change it.
        QStringList names;
        for (int row = 0; row < s.FDQuery1.recordCount(); ++row)
            names << s.FDQuery1.valueAt(row, QStringLiteral("goods_name")).toString();
        // Sorting makes the comparisons independent of the order of the query.
        names.sort();
        return names;
    }
    // Moving the current row of FDQuery2, the tree's dataset, is what refilters FDQuery1. The
    // later cases check the goods list right after this call. A failed QVERIFY here only returns
    // from the helper; the case is still marked failed.
    static void selectClass(TfrmListGoods &s, int id) { QVERIFY(s.FDQuery2.locate(QStringLiteral("id"), id)); }
    static void type(PropertyGrid *grid, const QString &field, const QString &text)
    {
        // The row is focused first so that the editor exists and the text goes to the field being
        // tested.
        grid->focusRow(field);
        QWidget *w = grid->editor(field);
        // An editable combo box takes its text through its own line edit, so the key event must go
        // there.
        if (auto *combo = qobject_cast<QComboBox *>(w))
            w = combo->lineEdit();
        auto *edit = qobject_cast<QLineEdit *>(w);
        QVERIFY(edit);
        // Selecting everything makes the sent text replace the current value instead of being
        // inserted beside it.
        edit->selectAll();
        // One key press that carries the whole text, as an input method commits Chinese text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
    }
    std::unique_ptr<TfrmListGoods> openGoods(bool selectMode = false)
    {
        auto s = std::make_unique<TfrmListGoods>();
        // The select mode is set before show, because the picker's columns and layout depend on it
        // when the screen opens.
        s->setselectmode(selectMode);
        s->show();
        // Destroying the returned screen writes its grid layout, which selectColumnOnlyInThePicker
        // relies on.
        return s;
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    // Every case starts from the reset data, so the classes and goods a case needs are added
    // inside that case.
    void init() { fx->reset(); }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    // The units are 个 (active), 箱 (stopped) and 袋 (deleted). The check below expects all three in
    // the unit box. A unit typed outside the table is still stored.
    void recordDialogSavesANewGoodsItem()
    {
        addClasses();
        fx->exec(
            QStringLiteral("insert into tb_unit (unit_name, is_stop, del) values ('个',0,0),('箱',1,0),('袋',0,1)"));
        auto s = openGoods();
        selectClass(*s, classId(QStringLiteral("A1")));
        QStringList seenUnits;
        QString caption, className;
        QStringList headings;
        // If the dialog does not open with the focus on goods_no, the lambda rejects it. Nothing
        // is then saved, and the final row comparison fails.
        fx->ui().dialogs << [&](QDialog *d) {
            auto *e = qobject_cast<TfrmEditGoods *>(d);
            e->show();
            caption = e->windowTitle();
            headings = e->cxDBVerticalGrid1->headings();
            className = e->cxDBVerticalGrid1->shownText(QStringLiteral("class_name"));
            auto *units = qobject_cast<QComboBox *>(e->cxDBVerticalGrid1->editor(QStringLiteral("unit")));
            for (int i = 0; i < units->count(); ++i)
                seenUnits << units->itemText(i);
            if (e->cxDBVerticalGrid1->focusedField() != QStringLiteral("goods_no"))
                return int(QDialog::Rejected);
            type(e->cxDBVerticalGrid1, QStringLiteral("goods_no"), QStringLiteral("G001"));
            type(e->cxDBVerticalGrid1, QStringLiteral("goods_name"), QStringLiteral("螺丝刀"));
            type(e->cxDBVerticalGrid1, QStringLiteral("unit"), QStringLiteral("把")); // not a unit of the table
            type(e->cxDBVerticalGrid1, QStringLiteral("in_price"), QStringLiteral("12.5"));
            e->btnsaveClick();
            return e->result();
        };
        s->btnNewClick();
        QCOMPARE(caption, QStringLiteral("新增货品"));
        QCOMPARE(headings, QStringList({QStringLiteral("基本资料"), QStringLiteral("价格"), QStringLiteral("型号规格"),
                                        QStringLiteral("库存控制"), QStringLiteral("系统")}));
        QCOMPARE(className, QStringLiteral("A1"));
        QCOMPARE(seenUnits, QStringList({QStringLiteral("个"), QStringLiteral("箱"), QStringLiteral("袋")}));
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|保存成功!")));
        // concat_ws joins the stored fields into one string. The cast makes in_price print as
        // 12.5, and the date test gives 1 when a creation date was filled. The pym value LSD is
        // the code the save derived from the typed name.
        QCOMPARE(fx->scalar(QStringLiteral("select concat_ws('|', goods_no, pym, unit, class_id, is_stop, del, "
                                           "cast(in_price as double), create_date is not null) from tb_goods"))
                     .toString(),
                 QStringLiteral("G001|LSD|把|%1|0|0|12.5|1").arg(classId(QStringLiteral("A1"))));
        // The list was reloaded and shows the class looked up from the tree's classes.
        QCOMPARE(listed(*s), QStringList(QStringLiteral("螺丝刀")));
        QCOMPARE(s->FDQuery1.value(QStringLiteral("class_name")).toString(), QStringLiteral("A1"));
    }

    // "保存并新增" saves and starts the next goods with the focus on "货号",
    // where the person's next keys go.
    void saveAndNewStartsAgainAtTheGoodsNumber()
    {
        addClasses();
        // The dialog is driven directly rather than through the list. It must be the active
        // window, because the keys at the end go to QApplication::focusWidget().
        TfrmEditGoods dialog;
        dialog.openData();
        dialog.FDQuery1.append();
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        type(dialog.cxDBVerticalGrid1, QStringLiteral("goods_no"), QStringLiteral("G001"));
        type(dialog.cxDBVerticalGrid1, QStringLiteral("goods_name"), QStringLiteral("扳手"));
        QTest::mouseClick(dialog.btnSaveNew, Qt::LeftButton);
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|保存成功!")));
        QCOMPARE(dialog.cxDBVerticalGrid1->focusedField(), QStringLiteral("goods_no"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("G002"));
        QCOMPARE(dialog.FDQuery1.value(QStringLiteral("goods_no")).toString(), QStringLiteral("G002"));
        // Cancelling asks for confirmation, so a yes is queued first; without it the fixture has
        // no answer to give.
        fx->ui().answers.enqueue(true);
        dialog.btncancelClick();
    }

    void recordDialogRenamesAndReplacesPinyin()
    {
        addClasses();
        addGoods(QStringLiteral("G1"), QStringLiteral("扳手"), QStringLiteral("B"));
        auto s = openGoods();
        QString caption, shownName;
        // The lambda reads the caption and the name before typing, to show that the edit dialog
        // opens on the current goods row.
        fx->ui().dialogs << [&](QDialog *d) {
            auto *e = qobject_cast<TfrmEditGoods *>(d);
            e->show();
            caption = e->windowTitle();
            shownName = e->cxDBVerticalGrid1->shownText(QStringLiteral("goods_name"));
            type(e->cxDBVerticalGrid1, QStringLiteral("goods_name"), QStringLiteral("钳子"));
            e->btnsaveClick();
            return e->result();
        };
        s->btnEditClick();
        QCOMPARE(caption, QStringLiteral("修改货品"));
        QCOMPARE(shownName, QStringLiteral("扳手"));
        QCOMPARE(fx->scalar(QStringLiteral("select concat(goods_name, pym) from tb_goods")).toString(),
                 QStringLiteral("钳子QZ"));
        QCOMPARE(s->FDQuery1.value(QStringLiteral("goods_name")).toString(), QStringLiteral("钳子"));
    }

    void recordDialogRequiresAName()
    {
        auto s = openGoods();
        // The values -1 and Inactive stay if the lambda never ran, so the comparisons below would
        // fail.
        int changes = -1;
        QString focused;
        Dataset::State state = Dataset::State::Inactive;
        fx->ui().dialogs << [&](QDialog *d) {
            auto *e = qobject_cast<TfrmEditGoods *>(d);
            e->show();
            type(e->cxDBVerticalGrid1, QStringLiteral("goods_no"), QStringLiteral("G9"));
            e->btnsaveClick();
            focused = e->cxDBVerticalGrid1->focusedField();
            state = e->FDQuery1.state();
            changes = e->changeCount();
            // The answer is queued inside the lambda, just before the cancel that asks for it, so
            // it is not consumed by an earlier question.
            fx->ui().answers.enqueue(true); // leave without saving
            e->btncancelClick();
            return e->result();
        };
        s->btnNewClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|请输入货品名称!")));
        QCOMPARE(focused, QStringLiteral("goods_name"));
        // A refused save leaves the new row in Insert state, with focus on the missing field and
        // no change counted.
        QCOMPARE(state, Dataset::State::Insert);
        QCOMPARE(changes, 0);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_goods")).toInt(), 0);
    }

    void classPickerInTheDialog()
    {
        addClasses();
        addGoods(QStringLiteral("G1"), QStringLiteral("扳手"), QStringLiteral("B"));
        // A stopped class can still be given: the picker lists every class.
        fx->exec(QStringLiteral("update tb_goods_class set is_stop=1 where class_name='A1'"));
        auto s = openGoods();
        fx->ui().dialogs << [&](QDialog *d) {
            auto *e = qobject_cast<TfrmEditGoods *>(d);
            e->show();
            auto *tree = e->dxDBTreeView1;
            if (tree->isVisible())
                return int(QDialog::Rejected);
            // The class editor sits inside a box with a button; the button's click opens the tree.
            auto *box = e->cxDBVerticalGrid1->editor(QStringLiteral("class_name"))->parentWidget();
            box->findChild<QAbstractButton *>()->click();
            // Each failed step rejects the dialog, so the goods keep class B and the final
            // class_id comparison fails.
            if (!tree->isVisible())
                return int(QDialog::Rejected);
            const auto items = tree->findItems(QStringLiteral("A1"), Qt::MatchExactly | Qt::MatchRecursive);
            if (items.size() != 1)
                return int(QDialog::Rejected);
            emit tree->itemDoubleClicked(items.first(), 0);
            if (tree->isVisible() ||
                e->cxDBVerticalGrid1->shownText(QStringLiteral("class_name")) != QStringLiteral("A1"))
                return int(QDialog::Rejected);
            e->btnsaveClick();
            return e->result();
        };
        s->btnEditClick();
        QCOMPARE(fx->scalar(QStringLiteral("select class_id from tb_goods")).toInt(), classId(QStringLiteral("A1")));
    }

    void inGridEditing()
    {
        addClasses();
        addGoods(QStringLiteral("G1"), QStringLiteral("扳手"), QStringLiteral("B"));
        auto s = openGoods();
        selectClass(*s, classId(QStringLiteral("B")));
        // A row started in the grid itself takes the class selected in the tree.
        s->FDQuery1.append();
        QCOMPARE(s->FDQuery1.value(QStringLiteral("class_id")).toInt(), classId(QStringLiteral("B")));
        QCOMPARE(s->FDQuery1.value(QStringLiteral("is_stop")).toBool(), false);
        QCOMPARE(s->FDQuery1.value(QStringLiteral("del")).toBool(), false);
        s->btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|请输入货品名称!")));
        // After the refused save, the row stays in insert mode so the name can still be given.
        QCOMPARE(s->FDQuery1.state(), Dataset::State::Insert);
        s->FDQuery1.setValue(QStringLiteral("goods_name"), QStringLiteral("锤子"));
        s->btnSaveClick();
        QCOMPARE(
            fx->scalar(QStringLiteral("select concat(pym, class_id) from tb_goods where goods_name='锤子'")).toString(),
            QStringLiteral("CZ%1").arg(classId(QStringLiteral("B"))));

        // Renaming in the grid replaces the pinyin code.
        QVERIFY(s->FDQuery1.locate(QStringLiteral("goods_name"), QStringLiteral("扳手")));
        // The grid edit goes through the same save path as the dialog, so the pym code is replaced
        // from the new name (QZ).
        s->FDQuery1.setValue(QStringLiteral("goods_name"), QStringLiteral("钳子"));
        s->btnSaveClick();
        QCOMPARE(fx->scalar(QStringLiteral("select pym from tb_goods where goods_name='钳子'")).toString(),
                 QStringLiteral("QZ"));
    }

    void classFilteringAndWhatTheListOmits()
    {
        addClasses();
        addGoods(QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("A"));
        addGoods(QStringLiteral("2"), QStringLiteral("a1"), QStringLiteral("A1"));
        addGoods(QStringLiteral("3"), QStringLiteral("b"), QStringLiteral("B"));
        // A stopped goods item (4) and a deleted one (5) are added; neither appears in any listing
        // below.
        addGoods(QStringLiteral("4"), QStringLiteral("stopped"), QStringLiteral("A"), 1, 0);
        addGoods(QStringLiteral("5"), QStringLiteral("deleted"), QStringLiteral("A"), 0, 1);
        // A goods item whose class was deleted is still listed under "全部".
        fx->exec(QStringLiteral("insert into tb_goods_class (class_no, class_name, parent_id, is_stop) "
                                "values ('000003','C',1,1)"));
        addGoods(QStringLiteral("6"), QStringLiteral("c"), QStringLiteral("C"));
        auto s = openGoods();
        QCOMPARE(listed(*s), QStringList({"a", "a1", "b", "c"}));
        QVERIFY(s->dxDBTreeView1->findItems(QStringLiteral("C"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        // The first top-level tree item starts expanded.
        QVERIFY(s->dxDBTreeView1->topLevelItem(0)->isExpanded());
        selectClass(*s, classId(QStringLiteral("A")));
        // Choosing A also lists a1 from its child class A1, so the filter includes the classes
        // below the chosen one.
        QCOMPARE(listed(*s), QStringList({"a", "a1"}));
        QCOMPARE(s->FDQuery1.value(QStringLiteral("class_name")).toString(), QStringLiteral("A"));
        selectClass(*s, classId(QStringLiteral("A1")));
        QCOMPARE(listed(*s), QStringList({"a1"}));
        // 全部 is a class row of its own, found by name like the others, and choosing it lists every
        // goods item again.
        selectClass(*s, classId(QStringLiteral("全部")));
        QCOMPARE(listed(*s), QStringList({"a", "a1", "b", "c"}));

        // Deleting leaves both the full list and the class list.
        QVERIFY(s->FDQuery1.locate(QStringLiteral("goods_name"), QStringLiteral("a1")));
        // The delete asks for confirmation; the queued yes lets it proceed.
        fx->ui().answers.enqueue(true);
        s->btnDelClick();
        QCOMPARE(listed(*s), QStringList({"a", "b", "c"}));
        selectClass(*s, classId(QStringLiteral("A")));
        QCOMPARE(listed(*s), QStringList({"a"}));

        // Stopping in the grid: gone at the next reload.
        s->FDQuery1.setValue(QStringLiteral("is_stop"), true);
        s->btnSaveClick();
        s->btnRefreshClick();
        QCOMPARE(listed(*s), QStringList());
    }

    void classDialogCaptionsAndStoppedClasses()
    {
        addClasses();
        auto s = openGoods();
        QStringList captions;
        // The same handler is queued twice, one for each class dialog opened by N2Click and
        // N3Click. It records the caption and cancels.
        auto cancel = [&captions](QDialog *d) {
            captions << d->windowTitle();
            static_cast<TfrmBaseEdit *>(d)->btncancelClick();
            return d->result();
        };
        selectClass(*s, classId(QStringLiteral("A")));
        fx->ui().dialogs << cancel << cancel;
        s->N2Click();
        s->N3Click();
        QCOMPARE(captions, QStringList({QStringLiteral("新增商品分类"), QStringLiteral("修改货品分类")}));

        // A deleted class leaves the goods tree; its child is still shown (at the top level).
        fx->ui().answers.enqueue(true);
        // N4Click deletes the class chosen in the tree (A) after the queued confirmation. The
        // check below finds A1 still listed, at any depth.
        s->N4Click();
        QVERIFY(s->dxDBTreeView1->findItems(QStringLiteral("A"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        QCOMPARE(s->dxDBTreeView1->findItems(QStringLiteral("A1"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
    }

    void newGoodsUnderAllGetsTheRootClass()
    {
        auto s = openGoods();
        // The dialog is never shown here; setting the name and saving is enough to store the row
        // with the class of the tree's current node.
        fx->ui().dialogs << [&](QDialog *d) {
            auto *e = qobject_cast<TfrmEditGoods *>(d);
            e->cxDBVerticalGrid1->focusRow(QStringLiteral("goods_name"));
            e->FDQuery1.setValue(QStringLiteral("goods_name"), QStringLiteral("杂项"));
            e->btnsaveClick();
            return e->result();
        };
        s->btnNewClick();
        // No class was chosen after opening, so the new goods item gets the id of the 全部 class.
        QCOMPARE(fx->scalar(QStringLiteral("select class_id from tb_goods")).toInt(), classId(QStringLiteral("全部")));
    }

    void selectColumnOnlyInThePicker()
    {
        auto tab = openGoods();
        // The column index from the ordinary list is reused for the picker and the reopened list,
        // so the three screens must have the same column order.
        const int column = tab->cxGrid1->columnOf(QStringLiteral("select"));
        QVERIFY(tab->cxGrid1->table()->isColumnHidden(column));
        // Destroying the list saves its layout. The picker then opens with the column shown, and
        // its own layout must not make the column appear in the next ordinary list.
        tab.reset(); // saves its layout with the column hidden
        auto picker = openGoods(true);
        QVERIFY(!picker->cxGrid1->table()->isColumnHidden(column));
        picker.reset();
        tab = openGoods();
        QVERIFY(tab->cxGrid1->table()->isColumnHidden(column));
    }

    void pickOneRow()
    {
        addClasses();
        addGoods(QStringLiteral("G1"), QStringLiteral("扳手"), QStringLiteral("A"));
        addGoods(QStringLiteral("G2"), QStringLiteral("钳子"), QStringLiteral("B"));
        QSize size;
        fx->ui().dialogs << [&size](QDialog *d) {
            auto *p = qobject_cast<TfrmListGoods *>(d);
            p->show();
            size = p->size();
            p->FDQuery1.locate(QStringLiteral("goods_name"), QStringLiteral("钳子"));
            p->btnSelectClick();
            return p->result();
        };
        const auto choice =
            TfrmBaseList::pick<TfrmListGoods>(nullptr, TfrmListGoods::pickedFields(), TfrmListGoods::pickerSize());
        QCOMPARE(size, QSize(1200, 800));
        QVERIFY(choice.has_value());
        QCOMPARE(choice->id, fx->scalar(QStringLiteral("select id from tb_goods where goods_no='G2'")).toInt());
        QCOMPARE(QStringList({choice->text(QStringLiteral("goods_no")), choice->text(QStringLiteral("goods_name")),
                              choice->text(QStringLiteral("unit")), choice->text(QStringLiteral("model")),
                              choice->text(QStringLiteral("specs"))}),
                 QStringList({"G2", "钳子", "个", "M-G2", "S-G2"}));

        // The second pick is closed with no selection, so pick returns an empty optional.
        fx->ui().dialogs << [](QDialog *d) {
            auto *p = qobject_cast<TfrmListGoods *>(d);
            p->show();
            p->btnCloseClick();
            return p->result();
        };
        QVERIFY(!TfrmBaseList::pick<TfrmListGoods>(nullptr, TfrmListGoods::pickedFields()).has_value());
    }

    void recordDialogNeedsTheEditRight()
    {
        addClasses();
        addGoods(QStringLiteral("G1"), QStringLiteral("扳手"), QStringLiteral("A"));
        // The role's rights on 货品 are replaced with read only, and the user logged in afterwards
        // is refused new and edit.
        fx->exec(QStringLiteral("delete from tb_role_rights where role_id=2 and module='货品'"));
        fx->exec(QStringLiteral("insert into tb_role_rights (role_id, module, can_read, can_edit, can_del, can_print, "
                                "can_export) values (2, '货品', 1, 0, 0, 0, 0)"));
        fx->loginAs(QStringLiteral("测试用户"));
        auto s = openGoods();
        s->btnNewClick();
        s->btnEditClick();
        const QString refusal = QStringLiteral("权限验证失败|您没有操作此项目的权限！");
        QCOMPARE(fx->ui().texts(), QStringList({refusal, refusal}));
        // An empty unexpected list shows that no record dialog was run; each refusal is only a
        // message.
        QVERIFY(fx->ui().unexpected.isEmpty()); // no record dialog was run
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_goods")).toInt(), 1);
    }

    void pickTickedRowsByDoubleClick()
    {
        addClasses();
        addGoods(QStringLiteral("G1"), QStringLiteral("扳手"), QStringLiteral("A"));
        addGoods(QStringLiteral("G2"), QStringLiteral("钳子"), QStringLiteral("B"));
        addGoods(QStringLiteral("G3"), QStringLiteral("锤子"), QStringLiteral("B"));
        // Ticking needs no right on the goods screen: nothing is stored.
        fx->exec(QStringLiteral("delete from tb_role_rights where role_id=2 and module='货品'"));
        fx->exec(QStringLiteral("insert into tb_role_rights (role_id, module, can_read, can_edit, can_del, can_print, "
                                "can_export) values (2, '货品', 1, 0, 0, 0, 0)"));
        fx->loginAs(QStringLiteral("测试用户"));
        bool stayedOpen = false;
        bool browsing = false;
        fx->ui().dialogs << [&](QDialog *d) {
            auto *p = qobject_cast<TfrmListGoods *>(d);
            p->show();
            QTableView *table = p->cxGrid1->table();
            // A click followed by a double-click on column 2 toggles the row's tick. Clicking row
            // 1 twice leaves it unticked.
            auto dclick = [table](int shownRow) {
                const QRect cell = table->visualRect(table->model()->index(shownRow, 2));
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            };
            dclick(0);
            dclick(2);
            dclick(1);
            dclick(1); // ticked and unticked again
            // Double-clicks in the picker only tick rows; they neither accept the dialog nor put
            // the dataset into edit state.
            stayedOpen = p->isVisible() && p->result() != QDialog::Accepted;
            browsing = p->FDQuery1.state() == Dataset::State::Browse;
            p->btnSelectClick();
            return p->result();
        };
        QStringList picked;
        for (const auto &c : TfrmListGoods::pickMany(nullptr))
            picked << c.text(QStringLiteral("goods_no"));
        QVERIFY(stayedOpen);
        QVERIFY(browsing);
        // The result holds G1 and G3 only, in this order; row 1 was ticked and then unticked.
        QCOMPARE(picked, QStringList({"G1", "G3"}));
        QVERIFY(fx->ui().ofKind(Kind::Warning).isEmpty());
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_user_log where module='货品' and action='修改'"))
                     .toInt(),
                 0);

        // Cancelled: nothing, whatever was ticked.
        fx->ui().dialogs << [](QDialog *d) {
            auto *p = qobject_cast<TfrmListGoods *>(d);
            p->show();
            // Row 0 is ticked directly in the client field, then the picker is closed. Closing
            // discards the ticks.
            p->FDQuery1.setClientValue(0, QStringLiteral("select"), true);
            p->btnCloseClick();
            return p->result();
        };
        QVERIFY(TfrmListGoods::pickMany(nullptr).isEmpty());
    }

    // Every goods the picker shows (the find filter applied) is ticked at once by Ctrl+A,
    // the context menu or a click on the "选择" header, and unticked the same ways.
    // The list offers "条码", "入库价" and "出库价", hidden at first: the
    // column chooser on the headers shows them, and the layout keeps them so.
    void pricesAndBarcodeFromTheColumnChooser()
    {
        addClasses();
        addGoods(QStringLiteral("G1"), QStringLiteral("扳手"), QStringLiteral("A"));
        fx->exec(QStringLiteral("update tb_goods set barcode='6901', in_price=3.5, out_price=9"));
        const QList<std::pair<QString, QString>> extra{{QStringLiteral("barcode"), QStringLiteral("条码")},
                                                       {QStringLiteral("in_price"), QStringLiteral("入库价")},
                                                       {QStringLiteral("out_price"), QStringLiteral("出库价")}};
        // A column counts as shown only if it exists and is not hidden in the table.
        auto shown = [](TfrmListGoods &s, const QString &field) {
            const int column = s.cxGrid1->columnOf(field);
            return column >= 0 && !s.cxGrid1->table()->isColumnHidden(column);
        };
        {
            auto s = openGoods();
            // The menu is created without a parent, so the unique_ptr owns and deletes it.
            std::unique_ptr<QMenu> menu(s->cxGrid1->columnMenu(nullptr));
            for (const auto &[field, caption] : extra) {
                QVERIFY2(!shown(*s, field), qPrintable(field));
                QAction *choice = nullptr;
                for (QAction *a : menu->actions())
                    if (a->text() == caption)
                        choice = a;
                QVERIFY2(choice && !choice->isChecked(), qPrintable(caption));
                // Triggering the menu entry shows the column; the loop checks each of the three
                // before and after.
                choice->trigger();
                QVERIFY2(shown(*s, field), qPrintable(field));
            }
            const QAbstractItemModel *model = s->cxGrid1->table()->model();
            QCOMPARE(model->index(0, s->cxGrid1->columnOf(QStringLiteral("barcode"))).data().toString(),
                     QStringLiteral("6901"));
            QCOMPARE(model->index(0, s->cxGrid1->columnOf(QStringLiteral("in_price"))).data().toDouble(), 3.5);
        }
        auto again = openGoods();
        for (const auto &[field, caption] : extra)
            QVERIFY2(shown(*again, field), qPrintable(field));
    }

    void pickerTicksEveryShownRow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+A, then 全部取消") << "keys";
        QTest::newRow("context menu") << "menu";
        QTest::newRow("header click") << "header";
    }
    void pickerTicksEveryShownRow()
    {
        QFETCH(QString, how);
        QStringList values;
        // With 300 goods, every i divisible by 3 gets 垫圈 (3, 6 … 300), which makes 100 rows; the
        // other 200 get 螺丝. All are in class 1, not stopped and not deleted.
        for (int i = 1; i <= 300; ++i)
            values << QStringLiteral("(1, 'P%1', '%2%1', 0, 0)")
                          .arg(i)
                          .arg(i % 3 ? QStringLiteral("螺丝") : QStringLiteral("垫圈"));
        fx->exec(QStringLiteral("insert into tb_goods (class_id, goods_no, goods_name, del, is_stop) values ") +
                 values.join(u','));
        auto p = openGoods(true);
        GridView *grid = p->cxGrid1;
        // The find text leaves 100 shown rows. Ticking all must reach only those, not the 200
        // hidden ones.
        grid->setFindText(QStringLiteral("垫圈"));
        QCOMPARE(grid->shownRowCount(), 100);
        QTableView *table = grid->table();
        const auto act = [&](bool on) {
            // In the keys row, only ticking uses Ctrl+A. Unticking falls to the last branch and
            // triggers 全部取消, as the row's name says.
            if (how == QLatin1String("keys") && on) {
                table->setFocus();
                QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
            } else if (how == QLatin1String("header")) {
                QHeaderView *h = table->horizontalHeader();
                const int column = grid->columnOf(QStringLiteral("select"));
                // The point is the middle of the select header section, 5 pixels down. A click
                // there toggles all shown rows both ways.
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                                  QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, 5));
            } else {
                QCOMPARE(table->contextMenuPolicy(), Qt::ActionsContextMenu);
                for (QAction *a : table->actions())
                    if (a->text() == (on ? QStringLiteral("全选") : QStringLiteral("全部取消")))
                        a->trigger();
            }
        };
        act(true);
        QCOMPARE(p->checkedRows().size(), 100);
        // Every ticked row is checked to be a 垫圈 item, so no row hidden by the find filter was
        // ticked.
        for (int row : p->checkedRows())
            QVERIFY(
                p->FDQuery1.valueAt(row, QStringLiteral("goods_name")).toString().startsWith(QStringLiteral("垫圈")));
        act(false);
        QVERIFY(p->checkedRows().isEmpty());
    }
};

// QTEST_MAIN supplies main and the application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestGoods)
#include "tst_goods.moc"
