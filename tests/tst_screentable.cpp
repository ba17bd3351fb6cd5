// The screen table: its rows are the modules of rights in the database, the
// actions the main window offers (name, caption, how each opens, which needs
// the read right) and the bill kinds with the editors that open their bills.
// The window's menu, tool bars and navigation built from it: tst_mainwindow.
#include "TestFixture.h"
#include "app/ScreenTable.h"
#include "bills/BillEditors.h"
#include "bills/uBaseBill.h"
#include "data/BillKinds.h"

#include <QtTest>
#include <algorithm>

namespace {

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QString opensAs(OpensAs opens)
{
    switch (opens) {
    case OpensAs::Tab:
        return QStringLiteral("tab");
    case OpensAs::Modal:
        return QStringLiteral("modal");
    case OpensAs::Command:
        return QStringLiteral("command");
    }
    return {};
}

} // namespace

class TestScreenTable : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }

    // Every module of rights is the caption of a row (or the module a screen
    // checks its own rights under), and every row a person can open is a module.
    void modulesAreTheRows()
    {
        QStringList fromTable;
        for (const ScreenRow &row : screenTable()) {
            if (row.isModule)
                fromTable << row.caption;
            if (!row.screenModule.isEmpty())
                fromTable << row.screenModule;
        }
        QCOMPARE(sorted(fromTable), sorted(fx->rows(QStringLiteral("select module_name from tb_module"))));
        QCOMPARE(fromTable.removeDuplicates(), 0);
    }

    // Each row: action, caption, how it opens and whether it tests the read
    // right, as the window offers them; and what it runs.
    void rowsAreTheWindowsActions()
    {
        const QStringList expected = {
            "actCGYK|采购入库|tab|read",
            "actXSYK|销售退货|tab|read",
            "actSCYK|生产入库|tab|read",
            "actLLYK|退料入库|tab|read",
            "actJHYK|借货入库|tab|read",
            "actHHYK|借出还入|tab|read",
            "actCGTK|采购退货|tab|read",
            "actXSCK|销售出库|tab|read",
            "actSCCK|生产出库|tab|read",
            "actLLCK|领料出库|tab|read",
            "actHHCK|借入还出|tab|read",
            "actJHCK|借货出库|tab|read",
            "actKCPD|库存盘点|tab|read",
            "actCKDB|仓库调拨|tab|read",
            "act查找单据|查找单据|tab|read",
            "act借进货品查询|借进货品查询|tab|read",
            "act借出货品查询|借出货品查询|tab|read",
            "act货品库存|货品库存表|tab|read",
            "actRPStoreHZ|货品收发汇总表|tab|read",
            "actRPStoreMX|货品收发明细表|tab|read",
            "actRPGYSHZ|供应商采购汇总表|tab|read",
            "actRPGYSMX|供应商采购明细表|tab|read",
            "actRPCGHPHZ|货品采购汇总表|tab|read",
            "actRPCGHPMX|货品采购明细表|tab|read",
            "actRPKHXSHZ|客户销售汇总表|tab|read",
            "actRPKHXSMX|客户销售明细表|tab|read",
            "actRPHPXSHZ|货品销售汇总表|tab|read",
            "actRPXSHPMX|货品销售明细表|tab|read",
            "actRPDepartHZ|部门生产汇总表|tab|read",
            "actRPDepartMX|部门生产明细表|tab|read",
            "act生产产品汇总表|产品入库汇总表|tab|read",
            "act生产产品明细表|产品入库明细表|tab|read",
            "act部门领料汇总表|部门领料汇总表|tab|read",
            "act部门领料明细表|部门领料明细表|tab|read",
            "act货品领用汇总表|货品领用汇总表|tab|read",
            "act货品领用明细表|货品领用明细表|tab|read",
            "act货品库存报警|货品库存报警表|tab|read",
            "act操作日志|操作日志|tab|read",
            "actStore|仓库|tab|read",
            "actPosition|货位|tab|read",
            "actDepart|部门|tab|read",
            "actEmployee|职员|tab|read",
            "actUnit|计量单位|tab|read",
            "actCompanyClass|往来单位|tab|read",
            "actGoods|货品|tab|read",
            "actStoreBegin|期初库存|tab|read",
            "actRole|用户角色|tab|read",
            "actUser|用户|tab|read",
            "actCompany|公司信息|modal|read",
            "actChangePassword|修改密码|modal|-",
            "act数据备份|数据备份|modal|-",
            "act数据恢复|数据恢复|modal|-",
            "act清除数据|清除数据|modal|read",
            "act关于|关于本系统|modal|-",
            "act作者网站|访问作者网站|command|-",
            "actChangeUser|更换用户|command|-",
            "actExit|退出系统|command|-",
        };
        QStringList actual;
        for (const ScreenRow &row : screenTable()) {
            actual << QStringList{row.action, row.caption, opensAs(row.opens),
                                  row.checksRead ? QStringLiteral("read") : QStringLiteral("-")}
                          .join(QLatin1Char('|'));
            // A screen to create, or a function of the window to run: never both, never neither.
            QVERIFY2(static_cast<bool>(row.factory) == (row.opens != OpensAs::Command), qPrintable(row.action));
            QVERIFY2((row.command != nullptr) == (row.opens == OpensAs::Command), qPrintable(row.action));
            QCOMPARE(findScreenRow(row.action), &row);
        }
        QCOMPARE(sorted(actual), sorted(expected));
    }

    // Every place a row names is one of the window's menus, groups or bars.
    void rowsSitInTheWindowsPlaces()
    {
        for (const ScreenRow &row : screenTable()) {
            const MenuPlace *top = row.menu;
            while (top && top->parent)
                top = top->parent;
            QVERIFY2(!top || menuBarMenus().contains(top), qPrintable(row.action));
            QVERIFY2(!row.navigation || navigationGroups().contains(row.navigation), qPrintable(row.action));
            QVERIFY2(!row.toolBar || toolBars().contains(row.toolBar), qPrintable(row.action));
        }
        QVERIFY(navigationGroups().contains(&defaultNavigationGroup()));
    }

    // A bill kind's row is named, captioned and placed by the kind, and its
    // editor is what opens a bill of the kind anywhere else (the bill finder).
    void billKindsHaveTheirRowsAndEditors()
    {
        standardScreens();
        for (const BillKind &kind : billKinds()) {
            const ScreenRow *row = findScreenRow(kind.actionName());
            QVERIFY2(row, qPrintable(kind.title));
            QCOMPARE(row->caption, kind.title);
            QCOMPARE(row->billSign, kind.sign);
            QCOMPARE(row->navigation->caption, kind.group);
            QCOMPARE(row->menu->caption, kind.group);
            std::unique_ptr<TfrmBaseBill> editor(createBillEditor(kind.sign, nullptr));
            QVERIFY2(editor, qPrintable(kind.title));
            QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), kind.screenClass);
            QCOMPARE(editor->document().sign(), kind.sign);
        }
        const int billRows = std::count_if(screenTable().cbegin(), screenTable().cend(),
                                           [](const ScreenRow &row) { return row.billSign >= 0; });
        QCOMPARE(billRows, billKinds().size());
    }
};

QTEST_MAIN(TestScreenTable)
#include "tst_screentable.moc"
