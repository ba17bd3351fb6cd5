/*
 * Declares every function of the main window as one static table of ScreenRow values, and derives
 * from it the menu-bar order, the navigation groups, the tool bars, the lookup by action and the
 * screen registry. Menus, groups and tool bars are file-scope constants that rows point to, so a
 * row's place is identified by address, not by caption. Helper builders (bill, report, tab) fill
 * the fields each family shares, and designated initializers give the remaining rows only the
 * fields that differ from ScreenRow's defaults. standardScreens also installs the bill pickers,
 * the bill viewer and one editor factory per bill row.
 */
#include "ScreenTable.h"

#include "admin/uBackup.h"
#include "admin/uChangePassword.h"
#include "admin/uClearData.h"
#include "admin/uListRole.h"
#include "admin/uListUser.h"
#include "admin/uRestore.h"
#include "app/uFrmAbout.h"
#include "app/uMain.h"
#include "bills/BillEditors.h"
#include "bills/BillPickers.h"
#include "bills/uBillKinds.h"
#include "bills/uBill_KCPD.h"
#include "data/BillKinds.h"
#include "frames/BillViewer.h"
#include "masterdata/uCompany.h"
#include "masterdata/uListCustomer.h"
#include "masterdata/uListDepart.h"
#include "masterdata/uListEmployee.h"
#include "masterdata/uListGoods.h"
#include "masterdata/uListPosition.h"
#include "masterdata/uListStore.h"
#include "masterdata/uListStoreBegin.h"
#include "masterdata/uListUnit.h"
#include "reports/PairReports.h"
#include "reports/uReporFindBill.h"
#include "reports/uReporGoodsStoreHZ.h"
#include "reports/uReporLog.h"
#include "reports/uReportBorrowIn.h"
#include "reports/uReportBorrowOut.h"
#include "reports/uReportGoodsStore.h"
#include "reports/uReportGoodsStoreMX.h"
#include "reports/uReportGoodsStoreWarn.h"

namespace {

// Builds a Qt resource path from a bare name: icon("go-down") gives ":/icons/go-down.png".
QString icon(const char *file) { return QStringLiteral(":/icons/") + QLatin1String(file) + QStringLiteral(".png"); }

// The menu bar, its sub-menus, the navigation groups and the tool bars.
const MenuPlace kSystemMenu{QStringLiteral("系统设置")};
const MenuPlace kMasterMenu{QStringLiteral("基础资料")};
const MenuPlace kInMenu{QStringLiteral("入库登记")};
const MenuPlace kOutMenu{QStringLiteral("出库登记")};
const MenuPlace kStockMenu{QStringLiteral("仓库管理")};
const MenuPlace kReportMenu{QStringLiteral("报表查询")};
const MenuPlace kHelpMenu{QStringLiteral("帮助 ")};
// A second initializer makes a sub-menu: these five store the report menu's address as their
// parent, so they sit under it by pointer, whatever its caption.
const MenuPlace kBorrowMenu{QStringLiteral("借进借出"), &kReportMenu};
const MenuPlace kStockReportMenu{QStringLiteral("仓库报表"), &kReportMenu};
const MenuPlace kPurchaseMenu{QStringLiteral("采购报表"), &kReportMenu};
const MenuPlace kSalesMenu{QStringLiteral("销售报表"), &kReportMenu};
const MenuPlace kProductionMenu{QStringLiteral("产品报表"), &kReportMenu};
const MenuPlace kRequisitionMenu{QStringLiteral("领料报表"), &kReportMenu};

// A group's icon is also the picture of each of its entries whose own icon is empty.
const NavigationGroup kInGroup{QStringLiteral("入库登记"), icon("go-down")};
const NavigationGroup kOutGroup{QStringLiteral("出库登记"), icon("go-up")};
const NavigationGroup kStockGroup{QStringLiteral("仓库管理"), icon("package-x-generic")};
const NavigationGroup kReportGroup{QStringLiteral("报表查询"), icon("x-office-spreadsheet")};
const NavigationGroup kMasterGroup{QStringLiteral("基础资料"), icon("x-office-address-book")};
const NavigationGroup kSystemGroup{QStringLiteral("系统设置"), icon("preferences-system")};

// These are tool-bar object names, not captions; rows point at these constants to choose their
// bar.
const ToolBarPlace kBillBar{QStringLiteral("toolbar")};
const ToolBarPlace kReportBar{QStringLiteral("tbReport")};
const ToolBarPlace kProgramBar{QStringLiteral("Custom 1")};

template <class Screen>
ScreenFactory create()
{
    // The lambda captures nothing, so the factory holds no state and each call constructs a new
    // Screen owned by owner.
    return [](QWidget *owner) -> QDialog * { return new Screen(owner); };
}

// The editor of a bill kind, named and captioned by the kind.
template <class Bill>
ScreenRow bill(const MenuPlace &menu, const NavigationGroup &group, const QString &picture = {},
               const ToolBarPlace *bar = nullptr)
{
    // Dereferenced without a check, so each Bill used here needs a kSign the kind table knows.
    // Action name and caption both come from the kind, so one kind entry decides both.
    const BillKind &kind = *findBillKind(Bill::kSign);
    // Only this builder sets billSign; every other row keeps the default -1, which is what keeps
    // it out of the editor registration in standardScreens.
    return {.action = kind.actionName(),
            .caption = kind.title,
            .icon = picture,
            .menu = &menu,
            .navigation = &group,
            .toolBar = bar,
            .factory = create<Bill>(),
            .billSign = Bill::kSign};
}

// A report that is nothing but its definition: the frame over it.
ScreenFactory definedReport(std::function<ReportDefinition()> define)
{
    // define runs on each call of the factory, not when the table is built, so each opened report
    // gets its own freshly made definition.
    return [define](QWidget *owner) -> QDialog * { return new TfrmBaseReport(define(), owner); };
}

ScreenFactory pairReport(PairReport report)
{
    // The enum is captured by value, so the factory stays usable after this call returns.
    return definedReport([report] { return pairReportDefinition(report); });
}

// A report in a tab: in a sub-menu of "报表查询" and in the group "报表查询".
ScreenRow report(const char *action, const char *caption, const MenuPlace &menu, ScreenFactory factory,
                 bool separatorBefore = false)
{
    // Rows from report never get an icon or a tool bar and always sit in the report navigation
    // group; separatorBefore adds a line above the entry in its sub-menu.
    return {.action = QString::fromUtf8(action),
            .caption = QString::fromUtf8(caption),
            .menu = &menu,
            .separatorBefore = separatorBefore,
            .navigation = &kReportGroup,
            .factory = std::move(factory)};
}

// Any other screen in a tab.
template <class Screen>
ScreenRow tab(const char *action, const char *caption, const MenuPlace *menu, const NavigationGroup *group,
              const QString &picture = {})
{
    // Either place may be null: a null menu keeps the row off the menu bar and a null group keeps
    // it out of the navigation pane, as for positions below.
    return {.action = QString::fromUtf8(action),
            .caption = QString::fromUtf8(caption),
            .icon = picture,
            .menu = menu,
            .navigation = group,
            .factory = create<Screen>()};
}

// Row order is layout: menu, group and tool-bar entries appear in this order, and a sub-menu
// appears where its first entry is, so moving one row can move a whole sub-menu.
QVector<ScreenRow> buildTable()
{
    return {
        bill<TfrmBill_CGYK>(kInMenu, kInGroup, icon("list-add"), &kBillBar),
        bill<TfrmBill_XSYK>(kInMenu, kInGroup),
        bill<TfrmBill_SCYK>(kInMenu, kInGroup, icon("system-installer"), &kBillBar),
        bill<TfrmBill_LLYK>(kInMenu, kInGroup),
        bill<TfrmBill_JHYK>(kInMenu, kInGroup),
        bill<TfrmBill_HHYK>(kInMenu, kInGroup),
        bill<TfrmBill_CGTK>(kOutMenu, kOutGroup),
        bill<TfrmBill_XSCK>(kOutMenu, kOutGroup, icon("list-remove"), &kBillBar),
        bill<TfrmBill_SCCK>(kOutMenu, kOutGroup),
        bill<TfrmBill_LLCK>(kOutMenu, kOutGroup, icon("go-jump"), &kBillBar),
        bill<TfrmBill_HHCK>(kOutMenu, kOutGroup),
        bill<TfrmBill_JHCK>(kOutMenu, kOutGroup),
        bill<TfrmBill_KCPD>(kStockMenu, kStockGroup, icon("accessories-calculator"), &kBillBar),
        bill<TfrmBill_CKDB>(kStockMenu, kStockGroup, icon("view-refresh"), &kBillBar),

        // The finder's own rights (print, export) and log rows are "单据查询"'s.
        {.action = QStringLiteral("act查找单据"),
         .caption = QStringLiteral("查找单据"),
         .icon = icon("system-search"),
         .menu = &kReportMenu,
         .navigation = &kReportGroup,
         .toolBar = &kReportBar,
         .screenModule = QStringLiteral("单据查询"),
         .factory = create<TfrmReportFindBill>()},
        report("act借进货品查询", "借进货品查询", kBorrowMenu, create<TfrmReportBorrowIn>()),
        report("act借出货品查询", "借出货品查询", kBorrowMenu, create<TfrmReportBorrowOut>()),
        {.action = QStringLiteral("act货品库存"),
         .caption = QStringLiteral("货品库存表"),
         .icon = icon("x-office-spreadsheet"),
         .menu = &kStockReportMenu,
         .navigation = &kReportGroup,
         .toolBar = &kReportBar,
         .factory = create<TfrmReportGoodsStore>()},
        {.action = QStringLiteral("actRPStoreHZ"),
         .caption = QStringLiteral("货品收发汇总表"),
         .icon = icon("utilities-system-monitor"),
         .menu = &kStockReportMenu,
         .navigation = &kReportGroup,
         .toolBar = &kReportBar,
         .factory = create<TfrmReportGoodsStoreHZ>()},
        {.action = QStringLiteral("actRPStoreMX"),
         .caption = QStringLiteral("货品收发明细表"),
         .icon = icon("x-office-document"),
         .menu = &kStockReportMenu,
         .navigation = &kReportGroup,
         .toolBar = &kReportBar,
         .factory = create<TfrmReportGoodsStoreMX>()},
        report("actRPGYSHZ", "供应商采购汇总表", kPurchaseMenu, pairReport(PairReport::SupplierSummary)),
        report("actRPGYSMX", "供应商采购明细表", kPurchaseMenu, pairReport(PairReport::SupplierDetail)),
        report("actRPCGHPHZ", "货品采购汇总表", kPurchaseMenu, pairReport(PairReport::PurchaseSummary), true),
        report("actRPCGHPMX", "货品采购明细表", kPurchaseMenu, pairReport(PairReport::PurchaseDetail)),
        report("actRPKHXSHZ", "客户销售汇总表", kSalesMenu, pairReport(PairReport::CustomerSummary)),
        report("actRPKHXSMX", "客户销售明细表", kSalesMenu, pairReport(PairReport::CustomerDetail)),
        report("actRPHPXSHZ", "货品销售汇总表", kSalesMenu, pairReport(PairReport::SalesSummary), true),
        report("actRPXSHPMX", "货品销售明细表", kSalesMenu, pairReport(PairReport::SalesDetail)),
        report("actRPDepartHZ", "部门生产汇总表", kProductionMenu, pairReport(PairReport::DepartSummary)),
        report("actRPDepartMX", "部门生产明细表", kProductionMenu, pairReport(PairReport::DepartDetail)),
        report("act生产产品汇总表", "产品入库汇总表", kProductionMenu, pairReport(PairReport::ProductSummary), true),
        report("act生产产品明细表", "产品入库明细表", kProductionMenu, pairReport(PairReport::ProductDetail)),
        report("act部门领料汇总表", "部门领料汇总表", kRequisitionMenu, pairReport(PairReport::IssueSummary)),
        report("act部门领料明细表", "部门领料明细表", kRequisitionMenu, pairReport(PairReport::IssueDetail)),
        report("act货品领用汇总表", "货品领用汇总表", kRequisitionMenu, pairReport(PairReport::GoodsIssueSummary),
               true),
        report("act货品领用明细表", "货品领用明细表", kRequisitionMenu, pairReport(PairReport::GoodsIssueDetail)),
        {.action = QStringLiteral("act货品库存报警"),
         .caption = QStringLiteral("货品库存报警表"),
         .icon = icon("dialog-warning"),
         .menu = &kStockReportMenu,
         .navigation = &kReportGroup,
         .toolBar = &kReportBar,
         .buttonCaption = QStringLiteral("库存报警"),
         .factory = create<TfrmReportGoodsStoreWarn>()},

        tab<TfrmListStore>("actStore", "仓库", &kMasterMenu, &kMasterGroup),
        // Positions are opened from the warehouse screens only.
        tab<TfrmListPosition>("actPosition", "货位", nullptr, nullptr),
        tab<TfrmListDepart>("actDepart", "部门", &kMasterMenu, &kMasterGroup),
        tab<TfrmListEmployee>("actEmployee", "职员", &kMasterMenu, &kMasterGroup),
        tab<TfrmListUnit>("actUnit", "计量单位", &kMasterMenu, &kMasterGroup),
        tab<TfrmListCustomer>("actCompanyClass", "往来单位", &kMasterMenu, &kMasterGroup),
        tab<TfrmListGoods>("actGoods", "货品", &kMasterMenu, &kMasterGroup),
        tab<TfrmListStoreBegin>("actStoreBegin", "期初库存", &kMasterMenu, &kMasterGroup),

        {.action = QStringLiteral("actCompany"),
         .caption = QStringLiteral("公司信息"),
         .icon = icon("applications-office"),
         .menu = &kSystemMenu,
         .navigation = &kSystemGroup,
         .opens = OpensAs::Modal,
         .factory = create<TfrmCompany>()},
        tab<TfrmListRole>("actRole", "用户角色", &kSystemMenu, &kSystemGroup),
        tab<TfrmListUser>("actUser", "用户", &kSystemMenu, &kSystemGroup, icon("system-users")),
        tab<TfrmReportLog>("act操作日志", "操作日志", nullptr, &kSystemGroup),
        // Every logged-in user may change his own password.
        {.action = QStringLiteral("actChangePassword"),
         .caption = QStringLiteral("修改密码"),
         .menu = &kSystemMenu,
         .opens = OpensAs::Modal,
         .checksRead = false,
         .isModule = false,
         .factory = create<TfrmChangePassword>()},
        // Administrators only: no module of rights; each screen checks the role where it runs.
        {.action = QStringLiteral("act数据备份"),
         .caption = QStringLiteral("数据备份"),
         .menu = &kSystemMenu,
         .navigation = &kSystemGroup,
         .opens = OpensAs::Modal,
         .checksRead = false,
         .administratorsOnly = true,
         .isModule = false,
         .factory = create<TfrmBackup>()},
        {.action = QStringLiteral("act数据恢复"),
         .caption = QStringLiteral("数据恢复"),
         .menu = &kSystemMenu,
         .navigation = &kSystemGroup,
         .opens = OpensAs::Modal,
         .checksRead = false,
         .administratorsOnly = true,
         .isModule = false,
         .factory = create<TfrmRestore>()},
        {.action = QStringLiteral("act清除数据"),
         .caption = QStringLiteral("清除数据"),
         .menu = &kSystemMenu,
         .navigation = &kSystemGroup,
         .opens = OpensAs::Modal,
         .factory = create<TfrmClearData>()},

        {.action = QStringLiteral("act关于"),
         .caption = QStringLiteral("关于本系统"),
         .icon = icon("help-browser"),
         .menu = &kHelpMenu,
         .toolBar = &kProgramBar,
         .opens = OpensAs::Modal,
         .checksRead = false,
         .factory = create<TfrmAbout>()},
        {.action = QStringLiteral("act作者网站"),
         .caption = QStringLiteral("访问作者网站"),
         .icon = icon("internet-web-browser"),
         .menu = &kHelpMenu,
         .opens = OpensAs::Command,
         .checksRead = false,
         .command = &TfrmMain::openMakerWebsite},
        {.action = QStringLiteral("actChangeUser"),
         .caption = QStringLiteral("更换用户"),
         .icon = icon("system-users"),
         .toolBar = &kProgramBar,
         .opens = OpensAs::Command,
         .checksRead = false,
         .isModule = false,
         .command = &TfrmMain::changeUser},
        {.action = QStringLiteral("actExit"),
         .caption = QStringLiteral("退出系统"),
         .icon = icon("system-log-out"),
         .toolBar = &kProgramBar,
         .opens = OpensAs::Command,
         .checksRead = false,
         .isModule = false,
         .command = &TfrmMain::actExitExecute},
    };
}

} // namespace

// A function-local static is built once, on first call, and lives until the program ends, so the
// row pointers findScreenRow hands out stay valid.
const QVector<ScreenRow> &screenTable()
{
    static const QVector<ScreenRow> table = buildTable();
    return table;
}

// Linear search through all rows; the first match wins, so a later row with a duplicate action
// would never be found. Returns nullptr when no row has the action.
const ScreenRow *findScreenRow(const QString &action)
{
    for (const ScreenRow &row : screenTable())
        if (row.action == action)
            return &row;
    return nullptr;
}

// Top-level menus only, in menu-bar order; the sub-menus are not listed here but reach their place
// through their parent pointer.
const QVector<const MenuPlace *> &menuBarMenus()
{
    static const QVector<const MenuPlace *> menus = {&kSystemMenu, &kMasterMenu, &kInMenu,  &kOutMenu,
                                                     &kStockMenu,  &kReportMenu, &kHelpMenu};
    return menus;
}

// Navigation groups in pane order, independent of the order of the rows that use them.
const QVector<const NavigationGroup *> &navigationGroups()
{
    static const QVector<const NavigationGroup *> groups = {&kInGroup,     &kOutGroup,    &kStockGroup,
                                                            &kReportGroup, &kMasterGroup, &kSystemGroup};
    return groups;
}

const QVector<const ToolBarPlace *> &toolBars()
{
    static const QVector<const ToolBarPlace *> bars = {&kBillBar, &kReportBar, &kProgramBar};
    return bars;
}

// The report group, opened when no saved layout exists.
const NavigationGroup &defaultNavigationGroup() { return kReportGroup; }

namespace {

// The master-data lists the bills pick from.
BillPickers billListPickers()
{
    // Department, warehouse and partner lists use the generic picker (the partner one with a 1200
    // by 800 size); the employee picker differs because it is given the department through the
    // callback that pick passes the list, limiting the choice to that department.
    return {.depart = TfrmBaseList::pickerOf<TfrmListDepart>(),
            .employee =
                [](QWidget *owner, const QStringList &fields, int departId) {
                    return TfrmBaseList::pick<TfrmListEmployee>(
                        owner, fields, {}, [departId](TfrmListEmployee &picker) { picker.setDepartId(departId); });
                },
            .store = TfrmBaseList::pickerOf<TfrmListStore>(),
            .partner = TfrmBaseList::pickerOf<TfrmListCustomer>(QSize(1200, 800)),
            .goods = [](QWidget *owner) { return TfrmListGoods::pickMany(owner); }};
}

} // namespace

// Besides building the registry, this installs the bill pickers and the bill viewer, so each call
// sets them again before the rows are read.
ScreenRegistry standardScreens()
{
    setBillPickers(billListPickers());
    setBillViewer(&showAnyBill);
    ScreenRegistry screens;
    for (const ScreenRow &row : screenTable()) {
        // Command rows have no factory and are skipped, so they never get a registry entry.
        if (!row.factory)
            continue;
        screens.add(row.action, row.factory);
        // Only bill rows have billSign >= 0. The lambda copies the row's factory, so the editor
        // does not depend on the row after this loop.
        if (row.billSign >= 0)
            registerBillEditor(row.billSign, [factory = row.factory](QWidget *owner) {
                // The cast is unchecked: a bill row's factory creates the Bill from bill<Bill>,
                // which has to be a TfrmBaseBill for this to hold.
                return static_cast<TfrmBaseBill *>(factory(owner));
            });
    }
    return screens;
}
