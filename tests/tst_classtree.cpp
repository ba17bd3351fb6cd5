// The record dialog frame and the class-tree frame, through the class-node
// dialog and a small tree screen over the goods classes.
#include "TestFixture.h"
#include "frames/DbTreeView.h"
#include "frames/uListTree.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// The first settings block is the goods list, and the second is the class tree over
// tb_goods_class, whose selected class filters the list. The caption 商品 is the same text as the
// module given in the rights rows of classChangesNeedTheScreensRights.
class GoodsClassTree : public TfrmListTree
{
public:
    GoodsClassTree()
        : TfrmListTree({.caption = QStringLiteral("商品"),
                        .formName = QStringLiteral("frmTestTree"),
                        .designedSql = QStringLiteral("select * from tb_goods where del=0"),
                        .updateTable = QStringLiteral("tb_goods"),
                        .openSql = QStringLiteral("select * from tb_goods where del=0"),
                        .columns = {{.field = QStringLiteral("goods_name"), .caption = QStringLiteral("商品名称")}}},
                       {.table = QStringLiteral("tb_goods_class"),
                        .sql = QStringLiteral("select * from tb_goods_class where is_stop=0 and del=0"),
                        .listSql = QStringLiteral("select * from tb_goods where del=0"),
                        .addCaption = QStringLiteral("商品分类")})
    {}
};

// Plays the class-node dialog: types a name and presses "保存".
std::function<int(QDialog *)> saveClass(const QString &name)
{
    // The lambda is a scripted dialog: when the screen opens a dialog it takes the next queued
    // function, and that function's return value serves as the dialog's result. The cast assumes
    // the dialog opened is the class-node dialog.
    return [name](QDialog *d) {
        auto *dialog = static_cast<TfrmEditCustomerClass *>(d);
        dialog->cxTextEdit2->setText(name);
        dialog->btnsaveClick();
        return dialog->result();
    };
}
} // namespace

class TestClassTree : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    QString codeOf(const QString &name)
    {
        // A class that is not found gives an invalid value, so the result is an empty string.
        return fx->scalar(QStringLiteral("select class_no from tb_goods_class where class_name='%1'").arg(name))
            .toString();
    }
    int idOf(const QString &name)
    {
        // Unknown names give 0 here, because an invalid QVariant converts to 0.
        return fx->scalar(QStringLiteral("select id from tb_goods_class where class_name='%1'").arg(name)).toInt();
    }
    void selectClass(GoodsClassTree &t, const QString &name)
    {
        // This makes the named class the current row of FDQuery2, the tree's class dataset, which
        // N1 to N4 act on.
        QVERIFY(t.FDQuery2.locate(QStringLiteral("id"), idOf(name)));
    }
    // A new class dialog below a root class, opened on an empty row as the tree
    // screen does.
    std::unique_ptr<TfrmEditCustomerClass> newClassDialog()
    {
        auto d = std::make_unique<TfrmEditCustomerClass>();
        // The parent is the root 全部, code 000. New codes are built from this code, so the first
        // child of the root becomes 000001.
        d->parentInfo = {idOf(QStringLiteral("全部")), QStringLiteral("000"), QStringLiteral("全部")};
        d->setTableName(QStringLiteral("tb_goods_class"));
        // The "where 1>2" condition opens the table's columns with no rows. Appending then puts
        // the dataset in Insert, so save adds a new class.
        d->FDQuery1.setSql(QStringLiteral("select * from tb_goods_class where 1>2"));
        d->FDQuery1.open();
        d->FDQuery1.append();
        return d;
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init() { fx->reset(); }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    // A plain save shows its message, counts one change, closes as Accepted and disables save.
    void saveClosesAndCounts()
    {
        auto d = newClassDialog();
        d->show();
        QVERIFY(d->btnsave->isEnabled());
        d->cxTextEdit2->setText(QStringLiteral("五金"));
        d->btnsaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|保存成功!")));
        QCOMPARE(d->changeCount(), 1);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(!d->btnsave->isEnabled());
        QCOMPARE(codeOf(QStringLiteral("五金")), QStringLiteral("000001"));
    }

    // The name is all the dialog asks for: Enter in it saves, as "保存" does.
    void enterInTheNameSaves()
    {
        auto d = newClassDialog();
        d->show();
        d->activateWindow();
        // The key is sent to the window handle, so the window must be active first or the Return
        // may not arrive.
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        d->cxTextEdit2->setFocus();
        QTest::keyClicks(d->cxTextEdit2, QStringLiteral("tools"));
        QTest::keyClick(d->windowHandle(), Qt::Key_Return);
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|保存成功!")));
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(codeOf(QStringLiteral("tools")), QStringLiteral("000001"));
    }

    // Save-new saves the row, clears the name and appends a fresh row, so the dataset is back in
    // Insert.
    void saveNewTwiceThenCancel()
    {
        auto d = newClassDialog();
        d->show();
        d->cxTextEdit2->setText(QStringLiteral("甲"));
        d->btnSaveNewClick();
        QVERIFY(d->cxTextEdit2->text().isEmpty());
        d->cxTextEdit2->setText(QStringLiteral("乙"));
        d->btnSaveNewClick();
        QCOMPARE(d->FDQuery1.state(), Dataset::State::Insert);
        // Cancel drops the untouched empty row without asking. The result is Rejected even though
        // two rows were saved. Those two and the root give the count of 3.
        d->btncancelClick();
        QCOMPARE(d->changeCount(), 2);
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_goods_class")).toInt(), 3);
        QCOMPARE(fx->ui().ofKind(ScriptedInteraction::Kind::Question).size(), 0);
    }

    void closeBoxAsksWhileEditing()
    {
        auto d = newClassDialog();
        d->show();
        d->cxTextEdit2->setText(QStringLiteral("甲"));
        // After save-new the dialog holds an appended row in Insert, and that is what makes the
        // close box ask.
        d->btnSaveNewClick();
        fx->ui().clear();
        // Answering No keeps the dialog open. The later Yes closes it without saving, leaving the
        // root plus 甲, 2 rows.
        fx->ui().answers.enqueue(false);
        d->close();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("退出|数据已修改尚未保存，确定要退出吗？")));
        QVERIFY(d->isVisible());
        fx->ui().answers.enqueue(true);
        d->close();
        QVERIFY(!d->isVisible());
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_goods_class")).toInt(), 2);
    }

    void emptyNameRefused()
    {
        // Nothing is typed, so save refuses. The row stays in Insert and no change is counted.
        auto d = newClassDialog();
        d->btnsaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存失败|请输入分类名称!")));
        QCOMPARE(d->changeCount(), 0);
        QCOMPARE(d->FDQuery1.state(), Dataset::State::Insert);
    }

    void classCodes()
    {
        GoodsClassTree t;
        t.show();
        selectClass(t, QStringLiteral("全部"));
        // The root has no level of its own to add a sibling on, so N1 (same level) is disabled.
        QVERIFY(!t.N1->isEnabled());
        // The root is never stopped: no menu entry, and the Delete key asks
        // nothing.
        QVERIFY(!t.N4->isEnabled());
        t.N4Click();
        QVERIFY(fx->ui().messages.isEmpty());
        QCOMPARE(fx->scalar(QStringLiteral("select is_stop from tb_goods_class where class_no='000'")).toInt(), 0);
        // The two scripts are consumed in order by the two N2 clicks. The root is selected again
        // before the second, so both children go under it and get 001 and 002 after 000.
        fx->ui().dialogs << saveClass(QStringLiteral("A")) << saveClass(QStringLiteral("B"));
        t.N2Click();
        selectClass(t, QStringLiteral("全部"));
        t.N2Click();
        QCOMPARE(codeOf(QStringLiteral("A")), QStringLiteral("000001"));
        QCOMPARE(codeOf(QStringLiteral("B")), QStringLiteral("000002"));

        selectClass(t, QStringLiteral("B"));
        QVERIFY(t.N1->isEnabled());
        QVERIFY(t.N4->isEnabled());
        fx->ui().dialogs << saveClass(QStringLiteral("B1")) << saveClass(QStringLiteral("B2"));
        t.N2Click();
        selectClass(t, QStringLiteral("B1"));
        // N1 on B1 adds beside it, under B, so the new class takes B's next sequence: 000002 +
        // 002.
        t.N1Click(); // same level as B1: below B
        QCOMPARE(codeOf(QStringLiteral("B1")), QStringLiteral("000002001"));
        QCOMPARE(codeOf(QStringLiteral("B2")), QStringLiteral("000002002"));

        // A stopped child still counts.
        selectClass(t, QStringLiteral("B2"));
        fx->ui().answers.enqueue(true);
        t.N4Click();
        QCOMPARE(fx->ui().texts().last(), QStringLiteral("删除|确定要删除B2吗？"));
        // After stopping a class, the tree moves to its parent. B2 keeps 000002002, so B3 gets 003
        // rather than reusing 002.
        QCOMPARE(t.FDQuery2.value(QStringLiteral("class_name")).toString(), QStringLiteral("B"));
        fx->ui().dialogs << saveClass(QStringLiteral("B3"));
        t.N2Click();
        QCOMPARE(codeOf(QStringLiteral("B3")), QStringLiteral("000002003"));

        // Renaming keeps the code.
        selectClass(t, QStringLiteral("B1"));
        // The script first checks that the dialog was filled from the current class and its parent
        // code. Otherwise it rejects, and the rename checks below fail.
        fx->ui().dialogs << [](QDialog *d) {
            auto *dialog = static_cast<TfrmEditCustomerClass *>(d);
            if (dialog->cxTextEdit2->text() != QStringLiteral("B1") ||
                dialog->parentInfo.code != QStringLiteral("000002"))
                return int(QDialog::Rejected);
            dialog->cxTextEdit2->setText(QStringLiteral("B1新"));
            dialog->btnsaveClick();
            return dialog->result();
        };
        t.N3Click();
        QCOMPARE(codeOf(QStringLiteral("B1新")), QStringLiteral("000002001"));

        // A third level below the root does not fit: refused with the clear message
        // before a name is typed (no dialog opens), nothing saved; a sibling still
        // fits.
        selectClass(t, QStringLiteral("B1新"));
        // A child of 000002001 would need 9 + 3 = 12 characters, over the limit of 10. A sibling
        // keeps 9, so N1 stays enabled.
        QVERIFY(!t.N2->isEnabled());
        QVERIFY(t.N1->isEnabled());
        // No dialog script is queued: the refusal must come before any dialog opens.
        t.N2Click();
        QCOMPARE(fx->ui().texts().last(), QStringLiteral("商品分类|分类编码最长 10 "
                                                         "位，分类“000002001”下不能再增加下级分类!"));
        QCOMPARE(t.FDQuery2.value(QStringLiteral("class_name")).toString(), QStringLiteral("B1新"));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_goods_class "
                                           "where char_length(class_no) > 9"))
                     .toInt(),
                 0);
    }

    // The classes are shared data: adding and renaming need the screen's
    // can_edit, stopping its can_del, whether from the menu or the tree's Delete
    // key.
    void classChangesNeedTheScreensRights_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("del");
        QTest::newRow("read only") << false << false;
        QTest::newRow("edit, no delete") << true << false;
        QTest::newRow("delete, no edit") << false << true;
    }
    void classChangesNeedTheScreensRights()
    {
        QFETCH(bool, edit);
        QFETCH(bool, del);
        // parent_id 1 is the root row's id. The ids 2, 3 and 4 used in
        // selectingAClassFiltersTheList follow from the same numbering.
        fx->exec(QStringLiteral("insert into tb_goods_class (class_no, class_name, "
                                "parent_id) values ('000001','A',1)"));
        fx->exec(QStringLiteral("insert into tb_role_rights (role_id, module, "
                                "can_read, can_edit, can_del, can_print, "
                                "can_export) values (2, '商品', 1, %1, %2, 1, 1)")
                     .arg(edit ? 1 : 0)
                     .arg(del ? 1 : 0));
        fx->loginAs(QStringLiteral("测试用户"));
        GoodsClassTree t;
        t.show();
        selectClass(t, QStringLiteral("全部"));
        // A script or answer is queued only where the right allows the action, so the empty-queue
        // check below proves that a refused action opened nothing.
        if (edit)
            fx->ui().dialogs << saveClass(QStringLiteral("新类"));
        t.N2->trigger();
        selectClass(t, QStringLiteral("A"));
        if (edit)
            fx->ui().dialogs << saveClass(QStringLiteral("A改"));
        t.N3->trigger();
        if (del)
            fx->ui().answers.enqueue(true);
        // The tree's Delete key takes the same can_del check as the N4 menu entry.
        QTest::keyClick(t.dxDBTreeView1, Qt::Key_Delete);

        QVERIFY(fx->ui().dialogs.isEmpty() && fx->ui().answers.isEmpty());
        const QString refusal = QStringLiteral("权限验证失败|您没有操作此项目的权限！");
        // Without can_edit, N2 and N3 are refused once each, and without can_del the Delete key is
        // refused once. For example, the read-only row expects 2 + 1 = 3 refusals.
        QCOMPARE(fx->ui().texts().count(refusal), (edit ? 0 : 2) + (del ? 0 : 1));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_goods_class where class_name='新类'")).toInt(),
                 edit ? 1 : 0);
        QCOMPARE(fx->scalar(QStringLiteral("select class_name from tb_goods_class "
                                           "where class_no='000001'"))
                     .toString(),
                 edit ? QStringLiteral("A改") : QStringLiteral("A"));
        QCOMPARE(fx->scalar(QStringLiteral("select is_stop from tb_goods_class where class_no='000001'")).toInt(),
                 del ? 1 : 0);
    }

    void renameSaveNewAddsASiblingAndReloadsTheTree()
    {
        fx->exec(QStringLiteral("insert into tb_goods_class (class_no, class_name, "
                                "parent_id) values ('000001','A',1)"));
        fx->exec(QStringLiteral("insert into tb_goods_class (class_no, class_name, "
                                "parent_id) values ('000001001','A1',%1)")
                     .arg(idOf(QStringLiteral("A"))));
        GoodsClassTree t;
        t.show();
        selectClass(t, QStringLiteral("A1"));
        // The first save-new updates A1 in place, keeping 000001001. The second adds A2 under the
        // same parent, with the next sequence, 000001002.
        fx->ui().dialogs << [](QDialog *d) {
            auto *dialog = static_cast<TfrmEditCustomerClass *>(d);
            dialog->cxTextEdit2->setText(QStringLiteral("A1改"));
            dialog->btnSaveNewClick();
            dialog->cxTextEdit2->setText(QStringLiteral("A2"));
            dialog->btnSaveNewClick();
            dialog->btncancelClick(); // the third, empty row is dropped
            return dialog->result();
        };
        t.N3Click();
        QCOMPARE(codeOf(QStringLiteral("A1改")), QStringLiteral("000001001"));
        QCOMPARE(codeOf(QStringLiteral("A2")), QStringLiteral("000001002"));
        // The four rows are root, A, A1改 and A2.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_goods_class")).toInt(), 4);
        // Ended with "取消", yet the tree shows what was saved, and stays on the
        // renamed class.
        QCOMPARE(t.dxDBTreeView1->currentText(), QStringLiteral("A1改"));
        QVERIFY(!t.dxDBTreeView1->findItems(QStringLiteral("A2"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    }

    void treeWaitsWhileARowIsEdited()
    {
        fx->exec(QStringLiteral("insert into tb_goods_class (class_no, class_name, "
                                "parent_id) values ('000001','A',1)"));
        GoodsClassTree t;
        t.show();
        // While FDQuery1 is in Insert or Edit the tree is disabled, and it is enabled again only
        // after save or cancel.
        t.btnNewClick();
        QCOMPARE(t.FDQuery1.state(), Dataset::State::Insert);
        // Choosing a class reloads the list: it must not drop the row being typed.
        QVERIFY(!t.dxDBTreeView1->isEnabled());
        t.FDQuery1.setValue(QStringLiteral("goods_name"), QStringLiteral("扳手"));
        t.btnSaveClick();
        QVERIFY(t.dxDBTreeView1->isEnabled());
        QCOMPARE(fx->scalar(QStringLiteral("select goods_name from tb_goods")).toString(), QStringLiteral("扳手"));
        t.btnEditClick();
        QVERIFY(!t.dxDBTreeView1->isEnabled());
        // The cancel asks for confirmation, and Yes lets it discard the edit.
        fx->ui().answers.enqueue(true);
        t.btnCancelClick();
        QVERIFY(t.dxDBTreeView1->isEnabled());
    }

    void selectingAClassFiltersTheList()
    {
        // The root is id 1, so A, B and B1 get ids 2, 3 and 4. Goods a, b and b1 go into A, B and
        // B1 in turn.
        fx->exec(QStringLiteral("insert into tb_goods_class (class_no, class_name, parent_id) values "
                                "('000001','A',1),('000002','B',1),('000002001','B1',3)"));
        fx->exec(QStringLiteral("insert into tb_goods (class_id, goods_name) "
                                "values (2,'a'),(3,'b'),(4,'b1')"));
        GoodsClassTree t;
        t.show();
        QCOMPARE(t.FDQuery1.recordCount(), 3);
        auto *tree = t.dxDBTreeView1;
        // The root is the single top-level item, with A and B under it, and it starts expanded.
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        tree->setCurrentItem(tree->topLevelItem(0)->child(1)); // B
        // B lists b and also b1 from its child B1, 2 rows in all, so a class shows the goods of
        // its whole subtree. The root shows all 3.
        QCOMPARE(t.FDQuery1.recordCount(), 2);
        tree->setCurrentItem(tree->topLevelItem(0)->child(0)); // A
        QCOMPARE(t.FDQuery1.recordCount(), 1);
        tree->setCurrentItem(tree->topLevelItem(0));
        QCOMPARE(t.FDQuery1.recordCount(), 3);
    }
};

QTEST_MAIN(TestClassTree)
#include "tst_classtree.moc"
