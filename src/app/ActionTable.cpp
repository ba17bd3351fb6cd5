/*
 * Holds the fixed list of the program's actions, plus the menu, toolbars and navigation groups
 * that lay them out. Bill actions take their name and caption from the bill kind of a sign; the
 * other actions are written out here. The layouts name actions by caption only, so each caption
 * must match the table exactly, and findActionByCaption turns it back into the action. Every list
 * is built once, on its first call, into a function-local static, so returned references and
 * element pointers stay valid for the rest of the run.
 */
#include "ActionTable.h"

#include "data/BillKinds.h"

namespace {

// The name is converted from UTF-8 because several names are Chinese. The fourth field is true for
// every tab action.
ActionDef tab(const char *name, const QString &caption, const QString &icon = {})
{
    return {QString::fromUtf8(name), caption, ActionKind::Tab, true, icon};
}

// Resource path of a bundled PNG: icon("list-add") gives ":/icons/list-add.png".
QString icon(const char *file) { return QStringLiteral(":/icons/") + QLatin1String(file) + QStringLiteral(".png"); }

// The action of a bill kind: named and captioned by the kind.
ActionDef bill(int sign, const QString &icon = {})
{
    // The sign must be one that findBillKind knows, since its result is used without a check.
    const BillKind *kind = findBillKind(sign);
    return {kind->actionName(), kind->title, ActionKind::Tab, true, icon};
}

QStringList billTitles(std::initializer_list<int> signs)
{
    // Titles come in the order of the signs given: {20, 19} yields the title of 20 before that of
    // 19.
    QStringList titles;
    for (int sign : signs)
        titles << findBillKind(sign)->title;
    return titles;
}

QVector<ActionDef> buildTable()
{
    // Table order is the search order of findAction and findActionByCaption, which both return the
    // first match.
    QVector<ActionDef> t = {
        // Bills.
        bill(0, icon("list-add")),
        bill(1),
        bill(2, icon("system-installer")),
        bill(3),
        bill(4),
        bill(5),
        bill(10),
        bill(11, icon("list-remove")),
        bill(12),
        bill(13, icon("go-jump")),
        bill(14),
        bill(15),
        bill(20, icon("accessories-calculator")),
        bill(19, icon("view-refresh")),
        // Reports and queries.
        tab("act查找单据", QStringLiteral("查找单据"), icon("system-search")),
        tab("act借进货品查询", QStringLiteral("借进货品查询")),
        tab("act借出货品查询", QStringLiteral("借出货品查询")),
        tab("act货品库存", QStringLiteral("货品库存表"), icon("x-office-spreadsheet")),
        tab("actRPStoreHZ", QStringLiteral("货品收发汇总表"), icon("utilities-system-monitor")),
        tab("actRPStoreMX", QStringLiteral("货品收发明细表"), icon("x-office-document")),
        tab("actRPGYSHZ", QStringLiteral("供应商采购汇总表")),
        tab("actRPGYSMX", QStringLiteral("供应商采购明细表")),
        tab("actRPCGHPHZ", QStringLiteral("货品采购汇总表")),
        tab("actRPCGHPMX", QStringLiteral("货品采购明细表")),
        tab("actRPKHXSHZ", QStringLiteral("客户销售汇总表")),
        tab("actRPKHXSMX", QStringLiteral("客户销售明细表")),
        tab("actRPHPXSHZ", QStringLiteral("货品销售汇总表")),
        tab("actRPXSHPMX", QStringLiteral("货品销售明细表")),
        tab("actRPDepartHZ", QStringLiteral("部门生产汇总表")),
        tab("actRPDepartMX", QStringLiteral("部门生产明细表")),
        tab("act生产产品汇总表", QStringLiteral("产品入库汇总表")),
        tab("act生产产品明细表", QStringLiteral("产品入库明细表")),
        tab("act部门领料汇总表", QStringLiteral("部门领料汇总表")),
        tab("act部门领料明细表", QStringLiteral("部门领料明细表")),
        tab("act货品领用汇总表", QStringLiteral("货品领用汇总表")),
        tab("act货品领用明细表", QStringLiteral("货品领用明细表")),
        tab("act货品库存报警", QStringLiteral("货品库存报警表"), icon("dialog-warning")),
        tab("act操作日志", QStringLiteral("操作日志")),
        // Master data and administration.
        tab("actStore", QStringLiteral("仓库")),
        tab("actPosition", QStringLiteral("货位")),
        tab("actDepart", QStringLiteral("部门")),
        tab("actEmployee", QStringLiteral("职员")),
        tab("actUnit", QStringLiteral("计量单位")),
        tab("actCompanyClass", QStringLiteral("往来单位")),
        tab("actGoods", QStringLiteral("货品")),
        tab("actStoreBegin", QStringLiteral("期初库存")),
        tab("actRole", QStringLiteral("用户角色")),
        tab("actUser", QStringLiteral("用户"), icon("system-users")),
        {QStringLiteral("actCompany"), QStringLiteral("公司信息"), ActionKind::Modal, true,
         icon("applications-office")},
        {QStringLiteral("act清除数据"), QStringLiteral("清除数据"), ActionKind::Modal, true, {}},
        // Administrators only: the screens check it where they run.
        {QStringLiteral("act数据备份"), QStringLiteral("数据备份"), ActionKind::Modal, false, icon("system-installer")},
        {QStringLiteral("act数据恢复"), QStringLiteral("数据恢复"), ActionKind::Modal, false, {}},
        {QStringLiteral("act关于"), QStringLiteral("关于本系统"), ActionKind::Modal, false, icon("help-browser")},
        {QStringLiteral("act作者网站"), QStringLiteral("访问作者网站"), ActionKind::Command, false,
         icon("internet-web-browser")},
        {QStringLiteral("actChangeUser"), QStringLiteral("更换用户"), ActionKind::Command, false, icon("system-users")},
        // Every logged-in user may change his own password.
        {QStringLiteral("actChangePassword"), QStringLiteral("修改密码"), ActionKind::Modal, false, {}},
        {QStringLiteral("actExit"), QStringLiteral("退出系统"), ActionKind::Command, false, icon("system-log-out")},
    };
    // Only the stock-alarm report gets a shorter button caption; the loop finds it by its caption.
    for (ActionDef &d : t)
        if (d.caption == QStringLiteral("货品库存报警表"))
            d.buttonCaption = QStringLiteral("库存报警");
    return t;
}

MenuNode sub(const QString &caption, const QStringList &items)
{
    // Each item becomes a childless node, "-" included, in the order given.
    MenuNode n{caption};
    for (const QString &item : items)
        n.children.append(MenuNode{item});
    return n;
}

// The bill group headings come from bill kinds 0, 10 and 19, so the menu and navigation headings
// follow the bill kind table.
const QString kIn = findBillKind(0)->group;
const QString kOut = findBillKind(10)->group;
const QString kStock = findBillKind(19)->group;
const QString kReports = QStringLiteral("报表查询");
const QString kMaster = QStringLiteral("基础资料");
const QString kSystem = QStringLiteral("系统设置");

const QStringList kInBills = billTitles({0, 1, 2, 3, 4, 5});
const QStringList kOutBills = billTitles({10, 11, 12, 13, 14, 15});
// Same order as in the action table, 20 before 19.
const QStringList kStockBills = billTitles({20, 19});
const QStringList kMasterData = {QStringLiteral("仓库"),     QStringLiteral("部门"),     QStringLiteral("职员"),
                                 QStringLiteral("计量单位"), QStringLiteral("往来单位"), QStringLiteral("货品"),
                                 QStringLiteral("期初库存")};

} // namespace

const QVector<ActionDef> &actionTable()
{
    // Built on first use; later calls return the same vector.
    static const QVector<ActionDef> table = buildTable();
    return table;
}

const ActionDef *findActionByCaption(const QString &caption)
{
    // Linear scan where the first match wins. Returns nullptr when no caption matches, including a
    // mistyped caption in a layout list.
    for (const ActionDef &d : actionTable())
        if (d.caption == caption)
            return &d;
    return nullptr;
}

const ActionDef *findAction(const QString &name)
{
    for (const ActionDef &d : actionTable())
        if (d.name == name)
            return &d;
    return nullptr;
}

const QVector<MenuNode> &mainMenu()
{
    // Items are action captions. 操作日志 appears only in the navigation groups, and 更换用户 and 退出系统
    // appear only on a toolbar, so each layout covers just part of the table.
    static const QVector<MenuNode> menu = {
        sub(kSystem,
            {QStringLiteral("公司信息"), QStringLiteral("用户角色"), QStringLiteral("用户"), QStringLiteral("修改密码"),
             QStringLiteral("数据备份"), QStringLiteral("数据恢复"), QStringLiteral("清除数据")}),
        sub(kMaster, kMasterData),
        sub(kIn, kInBills),
        sub(kOut, kOutBills),
        sub(kStock, kStockBills),
        MenuNode{kReports,
                 {MenuNode{QStringLiteral("查找单据")},
                  sub(QStringLiteral("借进借出"), {QStringLiteral("借进货品查询"), QStringLiteral("借出货品查询")}),
                  sub(QStringLiteral("仓库报表"), {QStringLiteral("货品库存表"), QStringLiteral("货品收发汇总表"),
                                                   QStringLiteral("货品收发明细表"), QStringLiteral("货品库存报警表")}),
                  sub(QStringLiteral("采购报表"),
                      {QStringLiteral("供应商采购汇总表"), QStringLiteral("供应商采购明细表"), QStringLiteral("-"),
                       QStringLiteral("货品采购汇总表"), QStringLiteral("货品采购明细表")}),
                  sub(QStringLiteral("销售报表"),
                      {QStringLiteral("客户销售汇总表"), QStringLiteral("客户销售明细表"), QStringLiteral("-"),
                       QStringLiteral("货品销售汇总表"), QStringLiteral("货品销售明细表")}),
                  sub(QStringLiteral("产品报表"),
                      {QStringLiteral("部门生产汇总表"), QStringLiteral("部门生产明细表"), QStringLiteral("-"),
                       QStringLiteral("产品入库汇总表"), QStringLiteral("产品入库明细表")}),
                  sub(QStringLiteral("领料报表"),
                      {QStringLiteral("部门领料汇总表"), QStringLiteral("部门领料明细表"), QStringLiteral("-"),
                       QStringLiteral("货品领用汇总表"), QStringLiteral("货品领用明细表")})}},
        sub(QStringLiteral("帮助 "), {QStringLiteral("关于本系统"), QStringLiteral("访问作者网站")}),
    };
    return menu;
}

const QVector<ActionGroup> &toolBars()
{
    static const QVector<ActionGroup> bars = {
        {QStringLiteral("toolbar"), billTitles({0, 2, 11, 13, 20, 19})},
        {QStringLiteral("tbReport"),
         {QStringLiteral("查找单据"), QStringLiteral("货品库存表"), QStringLiteral("货品收发汇总表"),
          QStringLiteral("货品收发明细表"), QStringLiteral("货品库存报警表")}},
        {QStringLiteral("Custom 1"),
         {QStringLiteral("关于本系统"), QStringLiteral("更换用户"), QStringLiteral("退出系统")}},
    };
    return bars;
}

const QVector<ActionGroup> &navigationGroups()
{
    // Each group holds a caption, its action captions and an icon. The reports keep the order of
    // the action table.
    static const QVector<ActionGroup> groups = {
        {kIn, kInBills, icon("go-down")},
        {kOut, kOutBills, icon("go-up")},
        {kStock, kStockBills, icon("package-x-generic")},
        {kReports,
         {QStringLiteral("查找单据"),         QStringLiteral("借进货品查询"),     QStringLiteral("借出货品查询"),
          QStringLiteral("货品库存表"),       QStringLiteral("货品收发汇总表"),   QStringLiteral("货品收发明细表"),
          QStringLiteral("供应商采购汇总表"), QStringLiteral("供应商采购明细表"), QStringLiteral("货品采购汇总表"),
          QStringLiteral("货品采购明细表"),   QStringLiteral("客户销售汇总表"),   QStringLiteral("客户销售明细表"),
          QStringLiteral("货品销售汇总表"),   QStringLiteral("货品销售明细表"),   QStringLiteral("部门生产汇总表"),
          QStringLiteral("部门生产明细表"),   QStringLiteral("产品入库汇总表"),   QStringLiteral("产品入库明细表"),
          QStringLiteral("部门领料汇总表"),   QStringLiteral("部门领料明细表"),   QStringLiteral("货品领用汇总表"),
          QStringLiteral("货品领用明细表"),   QStringLiteral("货品库存报警表")},
         icon("x-office-spreadsheet")},
        {kMaster, kMasterData, icon("x-office-address-book")},
        {kSystem,
         {QStringLiteral("公司信息"), QStringLiteral("用户角色"), QStringLiteral("用户"), QStringLiteral("操作日志"),
          QStringLiteral("数据备份"), QStringLiteral("数据恢复"), QStringLiteral("清除数据")},
         icon("preferences-system")},
    };
    return groups;
}

// The reports group, under the same caption used in navigationGroups.
QString defaultNavigationGroup() { return kReports; }
