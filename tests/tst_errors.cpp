// The general error display. An error raised by a handler the person set off
// stops at the slot: it is shown in one "错误" box with its message, the
// handler's work is abandoned and the widget that called it goes on. What
// still reaches the event loop is shown the same way, with the error icon.
#include "TestFixture.h"
#include "app/CkApplication.h"
#include "app/uDashboard.h"
#include "app/uMain.h"
#include "data/DbError.h"
#include "data/SlotGuard.h"
#include "frames/DbTreeView.h"
#include "frames/FieldBinding.h"
#include "frames/PropertyGrid.h"
#include "frames/QtInteraction.h"

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

class TestErrors : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;
    const QStringList serverAway{QStringLiteral("错误|没有连接到数据库服务器。")};

    // Runs a step of the person while the server is out of reach, so that
    // every statement its handlers run fails; an error escaping the step fails
    // the test. Returns what was shown.
    QStringList withServerAway(const std::function<void()> &step)
    {
        // Clearing first makes the returned list hold only what this step showed, so a message
        // shown twice or left over from earlier gives a different list.
        fx->ui().clear();
        // With the connection closed before the step, every statement a handler runs during it
        // fails.
        fx->db().close();
        step();
        // The connection is reopened before returning, so the rest of the calling test, and the
        // same action repeated there, runs against a working server.
        fx->db().open();
        fx->dm().initStoreGoods();
        return fx->ui().texts();
    }

    // A rule that asks the server, as the screens' checks before a change do.
    std::function<bool(Dataset &)> askServer()
    {
        // The dataset argument is ignored; the rule holds only when the query returns 1. While the
        // connection is closed the query fails, and that failure is the error the widgets under
        // test must stop.
        return [this](Dataset &) { return fx->scalar(QStringLiteral("select 1")).toInt() == 1; };
    }

    std::unique_ptr<Dataset> employees()
    {
        // Built on the fixture's connection. parent_id is a constant null, so every employee
        // becomes a top-level tree item; the tree test relies on this to count two of them.
        auto ds = std::make_unique<Dataset>(fx->db());
        ds->setSql(QStringLiteral("select id, emp_name, null as parent_id from tb_employee order by id"));
        // Naming the update table lets a posted change reach tb_employee, which the tree test
        // reads back with a query.
        ds->setUpdateTable(QStringLiteral("tb_employee"));
        ds->open();
        return ds;
    }

private slots:
    // One fixture serves the whole test case; init() resets it before each test function instead
    // of rebuilding it.
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init() { fx->reset(); }

    void databaseErrorFromAClickIsShownOnce()
    {
        QPushButton button;
        // The handler throws as soon as it is reached, so nothing else it does can be what the
        // test observes.
        connect(&button, &QPushButton::clicked, [] {
            throw DbError(QStringLiteral("Table 'ck_db.tb_x' doesn't exist"), QStringLiteral("select * from tb_x"));
        });
        // A queued call makes the click, and so the throw, happen inside the event loop rather
        // than on this test's stack. QTRY_COMPARE spins the loop until it runs.
        QMetaObject::invokeMethod(&button, &QPushButton::click, Qt::QueuedConnection);
        // A list of exactly one entry is what proves the error was shown once and not also by a
        // second catcher.
        QTRY_COMPARE(fx->ui().texts(), QStringList{QStringLiteral("错误|Table 'ck_db.tb_x' doesn't exist")});
        QCOMPARE(fx->ui().messages.first().kind, ScriptedInteraction::Kind::Warning);
    }

    // The real message box of an error, wherever it is caught: the error icon, the
    // caption "错误" and the message.
    void errorBoxesCarryTheErrorIcon_data()
    {
        QTest::addColumn<bool>("guarded");
        QTest::newRow("reaching the event loop") << false;
        QTest::newRow("caught where a frame connects a button") << true;
    }
    void errorBoxesCarryTheErrorIcon()
    {
        QFETCH(bool, guarded);
        // The real QtInteraction replaces the scripted one, which comes back here and is put back
        // after the wait, so later tests see no real boxes.
        std::unique_ptr<Interaction> scripted = setInteraction(std::make_unique<QtInteraction>());
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString caption, text;
        QTimer closer;
        // The box is modal and would block the loop, so a repeating timer polls for it, records
        // icon, caption and text, and closes it with done().
        connect(&closer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                icon = box->icon();
                caption = box->windowTitle();
                text = box->text();
                box->done(QMessageBox::Ok);
            }
        });
        closer.start(20);
        const auto fail = [] { throw DbError(QStringLiteral("服务器拒绝了这一行"), QStringLiteral("insert")); };
        // A zero-delay single shot runs the throw from the event loop. The guarded row wraps it in
        // runGuarded with a null widget; the other lets it escape to the loop.
        if (guarded)
            QTimer::singleShot(0, [&] { runGuarded(nullptr, fail); });
        else
            QTimer::singleShot(0, fail);
        // The text is set only by the closer, so this waits until a box has been seen and closed.
        QTRY_VERIFY(!text.isEmpty());
        setInteraction(std::move(scripted));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(caption, QStringLiteral("错误"));
        QCOMPARE(text, QStringLiteral("服务器拒绝了这一行"));
    }

    void otherErrorsFromTimersAreShownToo()
    {
        // A std::runtime_error, not a DbError: its what() text is expected as the message under
        // the same caption.
        QTimer::singleShot(0, [] { throw std::runtime_error("文件无法写入"); });
        QTRY_COMPARE(fx->ui().texts(), QStringList{QStringLiteral("错误|文件无法写入")});
        // The loop keeps running afterwards.
        bool ran = false;
        // A second timer firing proves the error did not stop the event loop.
        QTimer::singleShot(0, [&] { ran = true; });
        QTRY_VERIFY(ran);
    }

    void boundTextBoxLeavesTheRowAsItWas()
    {
        const auto ds = employees();
        // The check runs before the dataset enters edit mode, so with the server away it fails
        // before any value changes.
        ds->beforeEdit = askServer();
        QLineEdit edit;
        FieldBinding binding(*ds);
        binding.bind(&edit, QStringLiteral("emp_name"), QStringLiteral("职员名称"));
        const QVariant before = ds->value(QStringLiteral("emp_name"));

        // Typing is simulated by emitting textEdited directly; the binding reacts to that signal.
        QCOMPARE(withServerAway([&] { emit edit.textEdited(QStringLiteral("张三")); }), serverAway);
        QCOMPARE(ds->state(), Dataset::State::Browse);
        QCOMPARE(ds->value(QStringLiteral("emp_name")), before);

        // The same edit after reconnecting succeeds, showing the binding still works after the
        // stopped error.
        emit edit.textEdited(QStringLiteral("张三"));
        QCOMPARE(ds->value(QStringLiteral("emp_name")).toString(), QStringLiteral("张三"));
    }

    void propertyGridRowsStopTheError()
    {
        const auto ds = employees();
        ds->beforeEdit = askServer();
        QWidget window;
        auto *grid = new PropertyGrid(&window);
        int picked = 0;
        // Two rows: a plain text editor for emp_name and an ellipsis editor for parent_id. The
        // ellipsis button adds the rule's result to picked, so picked counts only successful runs.
        grid->setCategories({{QStringLiteral("职员"),
                              {{.field = QStringLiteral("emp_name"), .caption = QStringLiteral("职员名称")},
                               {.field = QStringLiteral("parent_id"),
                                .caption = QStringLiteral("部门"),
                                .kind = EditorKind::Ellipsis,
                                .onButton = [&] { picked += askServer()(*ds); }}}}});
        grid->setDataset(ds.get());
        auto *name = qobject_cast<QLineEdit *>(grid->editor(QStringLiteral("emp_name")));
        // The ellipsis button is not returned by editor(); it is found as a QToolButton among the
        // children of the editor's parent widget.
        auto *pick = grid->editor(QStringLiteral("parent_id"))->parentWidget()->findChild<QToolButton *>();
        QVERIFY(name && pick);

        QCOMPARE(withServerAway([&] { emit name->textEdited(QStringLiteral("张三")); }), serverAway);
        QCOMPARE(ds->state(), Dataset::State::Browse);
        QCOMPARE(withServerAway([&] { pick->click(); }), serverAway);
        // picked stays 0 because the rule threw before the addition took place.
        QCOMPARE(picked, 0);

        pick->click();
        QCOMPARE(picked, 1);
        emit name->textEdited(QStringLiteral("张三"));
        QCOMPARE(ds->value(QStringLiteral("emp_name")).toString(), QStringLiteral("张三"));
    }

    void treeKeepsTheRowWhoseChangeCouldNotBeSaved()
    {
        const auto ds = employees();
        // Here the check guards posting rather than editing, so the row can be changed while the
        // move to another row fails.
        ds->beforePost = askServer();
        DbTreeView tree;
        tree.setDataset(ds.get(), QStringLiteral("id"), QStringLiteral("parent_id"), QStringLiteral("emp_name"));
        QCOMPARE(tree.topLevelItemCount(), 2);
        // Leaves row 0 in edit mode with an unposted name.
        ds->setValue(QStringLiteral("emp_name"), QStringLiteral("张三"));

        // Moving to item 1 must post row 0 first. With the server away that post fails, so the
        // dataset stays on row 0 and keeps the edit.
        QCOMPARE(withServerAway([&] { tree.setCurrentItem(tree.topLevelItem(1)); }), serverAway);
        QCOMPARE(ds->recNo(), 0);
        QVERIFY(ds->isEditing());

        // Selecting item 0 first makes the next selection a real change of current item, whatever
        // the tree showed after the failed move.
        tree.setCurrentItem(tree.topLevelItem(0));
        tree.setCurrentItem(tree.topLevelItem(1));
        QCOMPARE(ds->recNo(), 1);
        // The posted name reaching the table shows the kept edit was saved once the server was
        // back.
        QCOMPARE(fx->scalar(QStringLiteral("select emp_name from tb_employee where id=1")).toString(),
                 QStringLiteral("张三"));
    }

    void dashboardRefreshStopsTheError()
    {
        THomeDashboard dash;
        QCOMPARE(withServerAway([&] { dash.btnRefresh->click(); }), serverAway);
        // After the failed refresh the tile is still empty rather than showing a value.
        QCOMPARE(dash.tileValue(QStringLiteral("UpLimit")), QString());

        dash.btnRefresh->click();
        // The refresh with the server back adds no further message.
        QCOMPARE(fx->ui().texts(), serverAway); // nothing more
        QCOMPARE(dash.tileValue(QStringLiteral("UpLimit")), QStringLiteral("0"));
    }

    void mainWindowActionLeavesNoEmptyTab()
    {
        TfrmMain window;
        QAction *stores = window.action(QStringLiteral("actStore"));
        QCOMPARE(withServerAway([&] { stores->trigger(); }), serverAway);
        // The failed action must not leave its tab behind; the page control keeps only the one
        // page it had.
        QVERIFY(!window.actionTab(QStringLiteral("actStore")));
        QCOMPARE(window.cxPageControl1->count(), 1);

        stores->trigger();
        QVERIFY(window.actionTab(QStringLiteral("actStore")));
        QCOMPARE(window.cxPageControl1->count(), 2);
    }
};

int main(int argc, char **argv)
{
    // The program's own application object is built instead of the one from QTest's main macros;
    // the tests where an error reaches the event loop depend on it to show the error.
    CkApplication app(argc, argv);
    TestErrors test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_errors.moc"
