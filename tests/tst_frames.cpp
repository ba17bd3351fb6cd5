// What the list frame offers to screens that are not plain lists: hooks a
// screen extends, a tool bar state it replaces, a grid on another dataset or
// read-only for good, button columns that carry their row, footer formats,
// pictures and masked texts in cells, the shared picker and typed-number
// lookup, the class drop-down, errors stopped where the frame connects a
// button, and every registered screen named after its module.
#include "TestFixture.h"
#include "app/ScreenRegistry.h"
#include "app/ScreenTable.h"
#include "bills/uBillKinds.h"
#include "data/DatasetModel.h"
#include "data/uFunction.h"
#include "frames/ClassDropDown.h"
#include "frames/GridParts.h"
#include "frames/uBaseList.h"
#include "masterdata/uEditGoods.h"
#include "masterdata/uListDepart.h"
#include "masterdata/uListEmployee.h"
#include "reports/uReporLog.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

using Kind = ScriptedInteraction::Kind;

namespace {

// A screen over the warehouses that takes part in every hook of FDQuery1 and
// records what ran, calling the frame's version first.
class HookedScreen : public TfrmBaseList
{
public:
    explicit HookedScreen(QWidget *owner = nullptr)
        : TfrmBaseList(QStringLiteral("仓库"), QStringLiteral("frmHooked"),
                       QStringLiteral("select * from tb_store where del=0"), owner)
    {
        FDQuery1.setUpdateTable(QStringLiteral("tb_store"));
        FDQuery1.addClientField(QStringLiteral("label"), QMetaType::QString);
        cxGrid1->setColumns({{.field = QStringLiteral("store_name"), .caption = QStringLiteral("仓库名称")},
                             {.field = QStringLiteral("label"), .caption = QStringLiteral("标签")}});
    }
    void opendata() override { FDQuery1.open(); }

    QStringList ran;
    bool refuseEdit = false;
    bool refusePost = false;

protected:
    void FDQuery1NewRecord() override
    {
        TfrmBaseList::FDQuery1NewRecord();
        FDQuery1.setValue(QStringLiteral("store_no"), QStringLiteral("NEW"));
        ran << QStringLiteral("new");
    }
    bool FDQuery1BeforeEdit() override
    {
        if (!TfrmBaseList::FDQuery1BeforeEdit())
            return false;
        ran << QStringLiteral("edit");
        return !refuseEdit;
    }
    bool FDQuery1BeforePost() override
    {
        ran << QStringLiteral("post");
        if (refusePost)
            showWarning(this, QStringLiteral("保存"), QStringLiteral("不行!"));
        return !refusePost;
    }
    void FDQuery1AfterPost() override { ran << QStringLiteral("posted"); }
    void FDQuery1CalcFields(int row) override
    {
        FDQuery1.setClientValue(
            row, QStringLiteral("label"),
            QStringLiteral("<%1>").arg(FDQuery1.valueAt(row, QStringLiteral("store_no")).toString()));
    }
    void FDQuery1FieldChanged(const QString &field) override { ran << QStringLiteral("changed:") + field; }
    QString FDQuery1GetText(int, const QString &field, const QVariant &value) const override
    {
        return field == QStringLiteral("store_name") ? QStringLiteral("仓:") + value.toString() : QString();
    }
};

// A bill-like screen: its tool bar follows one flag of its own, not the query state.
class FlagScreen : public HookedScreen
{
public:
    bool editing = false;

protected:
    void updateToolBar() override
    {
        btnNew->setEnabled(!editing);
        btnSave->setEnabled(editing);
        btnCancel->setEnabled(editing);
        btnclose->setEnabled(!editing);
    }
};

QIcon solidIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// A real click of the mouse on a character of a box's text (its index).
void clickOnCharacter(QLineEdit *edit, int index)
{
    for (int x = 0; x < edit->width(); ++x) {
        const QPoint at(x, edit->height() / 2);
        if (edit->cursorPositionAt(at) == index) {
            QWidget *window = edit->window();
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, edit->mapTo(window, at + QPoint(2, 0)));
            return;
        }
    }
    QFAIL("no such character");
}

// A window shown and made the active one.
bool activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Reads what the delegate makes of a cell for painting.
struct DelegateProbe : GridDelegate {
    using GridDelegate::initStyleOption;
};

} // namespace

class TestFrames : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    void addStore(const QString &no, const QString &name, bool stopped = false)
    {
        fx->exec(QStringLiteral("insert into tb_store (create_date, store_no, store_name, is_stop, del) "
                                "values (now(), %1, %2, %3, 0)")
                     .arg(fx->db().quote(no), fx->db().quote(name))
                     .arg(stopped ? 1 : 0));
    }
    static QString shownText(GridView *grid, int row, const QString &field)
    {
        return grid->table()->model()->index(row, grid->columnOf(field)).data().toString();
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        fx->reset();
        QDir(fx->workPath(QStringLiteral("store"))).removeRecursively(); // layouts of earlier cases
    }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    void screenHooksExtendTheFrame()
    {
        addStore(QStringLiteral("S1"), QStringLiteral("甲库"));
        HookedScreen s;
        s.show();
        // Calculated fields and display texts of the screen reach the grid.
        QCOMPARE(shownText(s.cxGrid1, 0, QStringLiteral("label")), QStringLiteral("<S1>"));
        QCOMPARE(shownText(s.cxGrid1, 0, QStringLiteral("store_name")), QStringLiteral("仓:甲库"));

        // A new row has the frame's defaults and the screen's.
        s.btnNewClick();
        QVERIFY(s.FDQuery1.value(QStringLiteral("create_date")).toDateTime().isValid());
        QCOMPARE(s.FDQuery1.value(QStringLiteral("is_stop")), QVariant(false));
        QCOMPARE(s.FDQuery1.value(QStringLiteral("store_no")).toString(), QStringLiteral("NEW"));
        s.FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("乙库"));
        s.btnSaveClick();
        QCOMPARE(s.ran, QStringList({"changed:create_date", "changed:del", "changed:is_stop", "changed:store_no", "new",
                                     "changed:store_name", "post", "posted"}));
        QCOMPARE(fx->scalar(QStringLiteral("select store_no from tb_store where store_name='乙库'")).toString(),
                 QStringLiteral("NEW"));

        // Before an edit the frame's right check comes first: without can_edit the screen's hook never runs.
        s.ran.clear();
        s.refuseEdit = true;
        QVERIFY(!s.FDQuery1.edit());
        QCOMPARE(s.ran, QStringList(QStringLiteral("edit")));
        fx->exec(QStringLiteral("update tb_role_rights set can_edit=0 where role_id=2 and module='仓库'"));
        fx->loginAs(QStringLiteral("测试用户"));
        s.ran.clear();
        QVERIFY(!s.FDQuery1.edit());
        QVERIFY(s.ran.isEmpty());
        QCOMPARE(fx->ui().texts().last(), QStringLiteral("权限验证失败|您没有操作此项目的权限！"));
    }

    void toolBarStateIsTheScreens()
    {
        FlagScreen s;
        s.show();
        s.editing = true;
        s.btnNewClick(); // the query enters insert state: the frame's table would enable 保存 and 取消 only
        QVERIFY(!s.btnNew->isEnabled());
        QVERIFY(s.btnSave->isEnabled());
        s.FDQuery1.cancel(); // back to browse: the frame's table would enable 新增 and 关闭
        QVERIFY(!s.btnNew->isEnabled());
        QVERIFY(!s.btnclose->isEnabled());
        s.editing = false;
        s.btnRefreshClick();
        QVERIFY(s.btnNew->isEnabled());
        QVERIFY(!s.btnSave->isEnabled());
    }

    void gridOnAnotherDataset()
    {
        addStore(QStringLiteral("S1"), QStringLiteral("甲库"));
        addStore(QStringLiteral("S2"), QStringLiteral("乙库"));
        HookedScreen s;
        s.show();
        Dataset lines(fx->db());
        lines.setSql(QStringLiteral("select * from tb_store order by id"));
        lines.setUpdateTable(QStringLiteral("tb_store"));
        // Bound twice: still one model, and one reaction to each change.
        s.cxGrid1->setDataset(&lines);
        s.cxGrid1->setDataset(&s.FDQuery1);
        s.cxGrid1->setDataset(&lines);
        lines.open();
        QCOMPARE(s.cxGrid1->findChildren<DatasetModel *>().size(), 1);
        QCOMPARE(s.cxGrid1->shownRowCount(), 2);
        QCOMPARE(shownText(s.cxGrid1, 1, QStringLiteral("store_name")), QStringLiteral("乙库"));
        // The dataset the grid left no longer reaches it.
        s.FDQuery1.append();
        QCOMPARE(s.cxGrid1->shownRowCount(), 2);
        s.FDQuery1.cancel();

        // A row the dataset may not leave: choosing another row in the grid asks once, not once per binding.
        int refusals = 0;
        lines.beforePost = [&](Dataset &) {
            ++refusals;
            return false;
        };
        lines.append();
        QTableView *table = s.cxGrid1->table();
        table->setCurrentIndex(table->model()->index(0, 0));
        QCOMPARE(refusals, 1);
        QCOMPARE(lines.recNo(), 2);
        QTRY_COMPARE(table->currentIndex().row(), 2); // the grid comes back to the row being edited
    }

    void readOnlyGridStaysReadOnly()
    {
        addStore(QStringLiteral("S1"), QStringLiteral("甲库"));
        HookedScreen s;
        s.cxGrid1->setReadOnly(true);
        s.show();
        QAbstractItemModel *model = s.cxGrid1->table()->model();
        const QModelIndex cell = model->index(0, s.cxGrid1->columnOf(QStringLiteral("store_name")));
        QVERIFY(!(cell.flags() & Qt::ItemIsEditable));
        // Through edit and back to browse, which switches an ordinary grid's editing on and off.
        s.btnEditClick();
        QVERIFY(!(model->index(0, 0).flags() & Qt::ItemIsEditable));
        s.FDQuery1.cancel();
        s.cxGrid1->setEditable(true);
        QVERIFY(!(model->index(0, 0).flags() & Qt::ItemIsEditable));
        QVERIFY(!s.cxGrid1->isEditable());
        QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("改")));
        QCOMPARE(fx->scalar(QStringLiteral("select store_name from tb_store")).toString(), QStringLiteral("甲库"));
    }

    void buttonColumnCarriesItsRow()
    {
        addStore(QStringLiteral("S1"), QStringLiteral("甲库"));
        addStore(QStringLiteral("S2"), QStringLiteral("乙库"));
        HookedScreen s;
        QList<int> pressed;
        s.cxGrid1->setColumns({{.field = QStringLiteral("store_name"), .caption = QStringLiteral("仓库名称")},
                               {.caption = QStringLiteral("删除"),
                                .kind = EditorKind::Button,
                                .onButton = [&](int row) { pressed << row; }}});
        s.resize(600, 300);
        s.show();
        QTableView *table = s.cxGrid1->table();
        const auto clickButton = [&](int shownRow) {
            const QRect cell = table->visualRect(table->model()->index(shownRow, 1));
            const QPoint at(cell.right() - 4, cell.center().y());
            QTest::mousePress(table->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at);
        };
        clickButton(1);
        QCOMPARE(pressed, QList<int>({1}));
        QCOMPARE(s.FDQuery1.recNo(), 1);

        // The row being edited may not be left: the button of another row does nothing.
        s.btnEditClick();
        s.FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("改"));
        s.refusePost = true;
        clickButton(0);
        QCOMPARE(pressed, QList<int>({1}));
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|不行!")));
        QCOMPARE(s.FDQuery1.recNo(), 1);
    }

    void footerPictureAndMaskedCells()
    {
        addStore(QStringLiteral("1234"), QStringLiteral("甲库"));
        addStore(QStringLiteral("56"), QStringLiteral("乙库"), true);
        addStore(QStringLiteral("7"), QStringLiteral("丙库"));
        HookedScreen s;
        s.cxGrid1->setColumns(
            {{.caption = QString(),
              .width = 24,
              .icon =
                  [](const Dataset &ds, int row) {
                      return ds.valueAt(row, QStringLiteral("is_stop")).toBool() ? solidIcon(Qt::red) : QIcon();
                  }},
             {.field = QStringLiteral("store_no"), .caption = QStringLiteral("口令"), .kind = EditorKind::Masked},
             {.field = QStringLiteral("store_name"),
              .caption = QStringLiteral("仓库名称"),
              .summary = Summary::Count,
              .footerFormat = QStringLiteral("总共%1笔")}});
        s.cxGrid1->setFooterVisible(true);
        s.show();
        QCOMPARE(s.cxGrid1->footerText(QStringLiteral("store_name")), QStringLiteral("总共3笔"));

        // The picture follows each row's own rule.
        DelegateProbe probe;
        const auto *delegate = static_cast<GridDelegate *>(s.cxGrid1->table()->itemDelegate());
        probe.columnAt = delegate->columnAt;
        probe.cellIcon = delegate->cellIcon;
        QAbstractItemModel *model = s.cxGrid1->table()->model();
        const auto optionOf = [&](int row, int column) {
            QStyleOptionViewItem option;
            probe.initStyleOption(&option, model->index(row, column));
            return option;
        };
        QVERIFY(optionOf(0, 0).icon.isNull());
        QCOMPARE(optionOf(1, 0).icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));

        // A masked text shows one "*" per character, is never searched, exported or printed as it is.
        QCOMPARE(optionOf(0, 1).text, QStringLiteral("****"));
        QCOMPARE(optionOf(1, 1).text, QStringLiteral("**"));
        s.cxGrid1->setFindText(QStringLiteral("1234"));
        QCOMPARE(s.cxGrid1->shownRowCount(), 0);
        s.cxGrid1->setFindText(QString());
        QCOMPARE(s.cxGrid1->exportTable().rows.first().at(0).toString(), QStringLiteral("****"));
        QCOMPARE(s.cxGrid1->printColumns().at(1).tag, 999);
        // It is typed masked, and what is typed is stored.
        QTableView *table = s.cxGrid1->table();
        table->setFocus();
        table->setCurrentIndex(model->index(2, 1));
        table->edit(model->index(2, 1));
        auto *edit = table->viewport()->findChild<QLineEdit *>();
        QVERIFY(edit);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        edit->setText(QStringLiteral("secret"));
        QVERIFY(s.cxGrid1->commitEditor());
        s.btnSaveClick();
        QCOMPARE(fx->scalar(QStringLiteral("select store_no from tb_store where store_name='丙库'")).toString(),
                 QStringLiteral("secret"));
    }

    void pickerCallHandsBackTheRow()
    {
        fx->exec(QStringLiteral("insert into tb_depart (create_date, depart_no, depart_name, is_stop, del) values "
                                "(now(), '01', '生产部', 0, 0), (now(), '02', '销售部', 0, 0)"));
        QSize size;
        fx->ui().dialogs << [&size](QDialog *d) {
            auto *picker = qobject_cast<TfrmListDepart *>(d);
            picker->show();
            size = picker->size();
            picker->FDQuery1.locate(QStringLiteral("depart_no"), QStringLiteral("02"));
            picker->btnSelectClick();
            return picker->result();
        };
        const auto chosen =
            TfrmBaseList::pick<TfrmListDepart>(nullptr, {QStringLiteral("depart_name")}, QSize(900, 700));
        QCOMPARE(size, QSize(900, 700));
        QVERIFY(chosen);
        QCOMPARE(chosen->id, fx->scalar(QStringLiteral("select id from tb_depart where depart_no='02'")).toInt());
        QCOMPARE(chosen->fields.keys(), QList<QString>({QStringLiteral("depart_name")}));
        QCOMPARE(chosen->text(QStringLiteral("depart_name")), QStringLiteral("销售部"));

        // Closed without a choice, or with "选择" on no row: nothing.
        fx->ui().dialogs << [](QDialog *d) {
            qobject_cast<TfrmListDepart *>(d)->btnCloseClick();
            return d->result();
        };
        QVERIFY(!TfrmBaseList::pick<TfrmListDepart>(nullptr, {QStringLiteral("depart_name")}));
    }

    void typedNumbersAreLookedUpAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("plain") << "71"
                               << "生产部";
        QTest::newRow("quote and backslash") << "O'\\1"
                                             << "引号部";
        QTest::newRow("wildcard is no pattern") << "0%"
                                                << "";
        QTest::newRow("statement text") << "' or '1'='1"
                                        << "";
    }
    void typedNumbersAreLookedUpAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        fx->exec(QStringLiteral("insert into tb_depart (create_date, depart_no, depart_name, is_stop, del) values "
                                "(now(), '71', '生产部', 0, 0), (now(), 'O''\\\\1', '引号部', 1, 1)"));
        fx->exec(QStringLiteral("insert into tb_employee (create_date, emp_name, depart_id, is_stop, del) "
                                "values (now(), '张三', 0, 0, 0)"));
        TfrmListEmployee s;
        s.show();
        s.FDQuery1.locate(QStringLiteral("emp_name"), QStringLiteral("张三"));
        QCOMPARE(s.departNoValidate(typed), !found.isEmpty());
        QCOMPARE(s.FDQuery1.value(QStringLiteral("depart_name")).toString(), found);
        QCOMPARE(fx->ui().texts(),
                 found.isEmpty() ? QStringList(QStringLiteral("错误|请输入正确部门编号!")) : QStringList());
    }

    void errorsStopWhereTheFrameConnects()
    {
        addStore(QStringLiteral("S1"), QStringLiteral("甲库"));
        HookedScreen s;
        s.show();
        // A tool bar button whose handler fails on the server.
        s.FDQuery1.setSql(QStringLiteral("select * from tb_no_such_table"));
        s.btnRefresh->trigger();
        QCOMPARE(fx->ui().ofKind(Kind::Warning).size(), 1);
        QCOMPARE(fx->ui().ofKind(Kind::Warning).first().caption, QStringLiteral("错误"));
        QVERIFY(fx->ui().ofKind(Kind::Warning).first().text.contains(QStringLiteral("tb_no_such_table")));

        // A grid button whose action fails.
        fx->ui().clear();
        s.FDQuery1.setSql(QStringLiteral("select * from tb_store"));
        s.FDQuery1.open();
        s.cxGrid1->setColumns({{.field = QStringLiteral("store_name"), .caption = QStringLiteral("仓库名称")},
                               {.caption = QString(), .kind = EditorKind::Button, .onButton = [this](int) {
                                    fx->exec(QStringLiteral("update tb_no_such_table set x=1"));
                                }}});
        QTableView *table = s.cxGrid1->table();
        const QRect cell = table->visualRect(table->model()->index(0, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
        QCOMPARE(fx->ui().ofKind(Kind::Warning).size(), 1);
        QCOMPARE(fx->ui().ofKind(Kind::Warning).first().caption, QStringLiteral("错误"));
    }

    void classDropDownBelowABox()
    {
        QWidget area;
        area.resize(400, 400);
        auto *box = new QLineEdit(&area);
        box->setGeometry(20, 20, 200, 24);
        auto *other = new QLineEdit(&area);
        other->setGeometry(20, 360, 200, 24);
        Dataset classes(fx->db());
        classes.setSql(QStringLiteral("select * from tb_goods_class"));
        classes.open();
        auto *tree = new ClassDropDown(&area);
        tree->setDataset(&classes);
        QList<int> chosen;
        connect(tree, &ClassDropDown::chosen, [&chosen](int id) { chosen << id; });
        area.show();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        QVERIFY(!tree->isVisible());
        tree->dropDownBelow(box);
        QVERIFY(tree->isVisible());
        QCOMPARE(tree->geometry().topLeft(), QPoint(20, 44));
        QCOMPARE(tree->width(), 200);
        // Losing the focus hides it without a choice.
        other->setFocus();
        QVERIFY(!tree->isVisible());
        QVERIFY(chosen.isEmpty());
        // A double-click chooses.
        tree->dropDownBelow(box);
        emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
        QVERIFY(!tree->isVisible());
        const int root = fx->scalar(QStringLiteral("select id from tb_goods_class where class_no='000'")).toInt();
        QCOMPARE(chosen, QList<int>({root}));
        QCOMPARE(classes.value(QStringLiteral("id")).toInt(), root);
    }

    // A check that refuses a value takes the person to its cell.
    void aRefusedValueTakesThePersonToItsCell_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refused");
        QTest::newRow("no number") << ""
                                   << "生产部"
                                   << "depart_no";
        QTest::newRow("no name") << "01"
                                 << ""
                                 << "depart_name";
    }
    void aRefusedValueTakesThePersonToItsCell()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, refused);
        TfrmListDepart screen;
        QVERIFY(activate(&screen));
        screen.btnNewClick();
        screen.FDQuery1.setValue(QStringLiteral("depart_no"), number);
        screen.FDQuery1.setValue(QStringLiteral("depart_name"), name);
        screen.btnSave->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(fx->ui().ofKind(Kind::Warning).size(), 1);
        QTableView *table = screen.cxGrid1->table();
        QCOMPARE(table->currentIndex().column(), screen.cxGrid1->columnOf(refused));
        QCOMPARE(table->currentIndex().row(), screen.FDQuery1.recNo());
        QCOMPARE(QApplication::focusWidget(), table);
        fx->ui().answers.enqueue(true);
        screen.btnCancelClick();
    }

    // A click on the day of a date box selects the day: the digits typed
    // replace it, and the arrow keys step it; in every kind of date box.
    void aDatePartIsTypedOver_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("bill date") << "bill";
        QTest::newRow("report period") << "report";
        QTest::newRow("record dialog") << "dialog";
    }
    void aDatePartIsTypedOver()
    {
        QFETCH(QString, box);
        std::unique_ptr<QWidget> screen;
        QDateTimeEdit *date = nullptr;
        if (box == QLatin1String("bill")) {
            auto *bill = new TfrmBill_CGYK;
            screen.reset(bill);
            QVERIFY(activate(bill)); // a bill screen shows the kind's latest bill when shown
            bill->btnNewClick();
            date = bill->pnlHeader->cxDBDateEdit1;
        } else if (box == QLatin1String("report")) {
            auto *report = new TfrmReportLog;
            screen.reset(report);
            date = report->cxDateEdit1;
        } else {
            auto *dialog = new TfrmEditGoods;
            screen.reset(dialog);
            dialog->openData();
            dialog->FDQuery1.append();
            date = qobject_cast<QDateTimeEdit *>(dialog->cxDBVerticalGrid1->editor(QStringLiteral("create_date")));
        }
        QVERIFY(date);
        screen->resize(1200, 760);
        QVERIFY(activate(screen.get()));
        date->setDate(QDate(2024, 3, 13));
        QLineEdit *text = date->findChild<QLineEdit *>();
        clickOnCharacter(text, 9); // between the digits of the day
        QTest::keyClick(screen->windowHandle(), '2');
        QTest::keyClick(screen->windowHandle(), '0');
        QCOMPARE(text->text().left(10), QStringLiteral("2024-03-20"));
        clickOnCharacter(text, 6); // in the month
        QTest::keyClick(screen->windowHandle(), Qt::Key_Up);
        QTest::keyClick(screen->windowHandle(), Qt::Key_Return);
        QCOMPARE(date->date(), QDate(2024, 4, 20));
        if (auto *bill = qobject_cast<TfrmBaseBill *>(screen.get())) {
            fx->ui().answers.enqueue(true);
            bill->btnCancelClick();
        }
    }

    void everyScreenIsNamedAfterItsModule()
    {
        const ScreenRegistry screens = standardScreens();
        const QStringList modules = fx->rows(QStringLiteral("select module_name from tb_module"));
        // Dialogs that check no right beyond their action's read right keep a caption of their own; so
        // does the bill finder, opened under "查找单据", whose print and export rights are "单据查询"'s.
        const QHash<QString, QString> ownCaptions = {{QStringLiteral("清除数据"), QStringLiteral("系统初始化")},
                                                     {QStringLiteral("查找单据"), QStringLiteral("单据查询")}};
        int checked = 0;
        for (const ScreenRow &def : screenTable()) {
            const ScreenFactory factory = screens.find(def.action);
            if (!factory || !def.checksRead)
                continue;
            std::unique_ptr<QDialog> screen(factory(nullptr));
            if (ownCaptions.contains(def.caption)) {
                QCOMPARE(screen->windowTitle(), ownCaptions.value(def.caption));
                QVERIFY(modules.contains(def.caption));
                continue;
            }
            QVERIFY2(modules.contains(screen->windowTitle()), qPrintable(screen->windowTitle()));
            // The action checks can_read on its caption, the screen every other right on its own caption.
            QCOMPARE(screen->windowTitle(), def.caption);
            ++checked;
        }
        QVERIFY(checked > 0);
    }
};

QTEST_MAIN(TestFrames)
#include "tst_frames.moc"
