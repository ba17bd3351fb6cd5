/*
 * Builds the registry that maps main-window action names to screen factories, one add call per
 * screen. Plain screens go in through ScreenRegistry::add<Screen>, which stores a factory that
 * constructs the screen with its owner. Bill editors go through addBill, which also registers the
 * same construction with TfrmBaseBill under the bill's kind sign, so a bill of that kind can be
 * opened without going through its action. Bill action names come from the kind table rather than
 * from literals, so they follow the kinds.
 */
#include "ScreenRegistry.h"

#include "admin/uBackup.h"
#include "admin/uChangePassword.h"
#include "admin/uClearData.h"
#include "admin/uListRole.h"
#include "admin/uListUser.h"
#include "admin/uRestore.h"
#include "app/uFrmAbout.h"
#include "bills/uBillKinds.h"
#include "bills/uBill_KCPD.h"
#include "data/BillKinds.h"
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

// A bill kind's editor: opened by the kind's action and by whatever opens a bill of the kind.
template <class Bill>
void addBill(ScreenRegistry &screens)
{
    // findBillKind is dereferenced without a check, so every Bill passed to addBill needs a kSign
    // that the kind table knows. The action name is read from that kind, so the action and the
    // sign-keyed editor always belong to the same kind.
    screens.add<Bill>(findBillKind(Bill::kSign)->actionName());
    // A second factory with the same construction, keyed by the kind's sign instead of the action
    // name, so code that knows only a bill's sign can create its editor.
    TfrmBaseBill::registerEditor(Bill::kSign, [](QWidget *owner) { return new Bill(owner); });
}

} // namespace

// Connects each screen to its main-window action: one line per screen.
ScreenRegistry standardScreens()
{
    // add inserts into a QHash, so a later add with an action name already used replaces the
    // earlier factory instead of adding a second one.
    ScreenRegistry screens;
    screens.add<TfrmAbout>(QStringLiteral("act关于"));
    screens.add<TfrmListStore>(QStringLiteral("actStore"));
    screens.add<TfrmListPosition>(QStringLiteral("actPosition"));
    screens.add<TfrmListDepart>(QStringLiteral("actDepart"));
    screens.add<TfrmListEmployee>(QStringLiteral("actEmployee"));
    screens.add<TfrmListUnit>(QStringLiteral("actUnit"));
    screens.add<TfrmCompany>(QStringLiteral("actCompany"));
    screens.add<TfrmListGoods>(QStringLiteral("actGoods"));
    screens.add<TfrmListCustomer>(QStringLiteral("actCompanyClass"));
    screens.add<TfrmListStoreBegin>(QStringLiteral("actStoreBegin"));
    screens.add<TfrmListRole>(QStringLiteral("actRole"));
    screens.add<TfrmListUser>(QStringLiteral("actUser"));
    screens.add<TfrmClearData>(QStringLiteral("act清除数据"));
    screens.add<TfrmChangePassword>(QStringLiteral("actChangePassword"));
    screens.add<TfrmBackup>(QStringLiteral("act数据备份"));
    screens.add<TfrmRestore>(QStringLiteral("act数据恢复"));
    // Bills go through addBill, never through add directly, so each also gets its sign-keyed
    // editor and its action name from the kind table.
    addBill<TfrmBill_CGYK>(screens);
    addBill<TfrmBill_XSYK>(screens);
    addBill<TfrmBill_SCYK>(screens);
    addBill<TfrmBill_LLYK>(screens);
    addBill<TfrmBill_JHYK>(screens);
    addBill<TfrmBill_HHYK>(screens);
    addBill<TfrmBill_CGTK>(screens);
    addBill<TfrmBill_XSCK>(screens);
    addBill<TfrmBill_SCCK>(screens);
    addBill<TfrmBill_LLCK>(screens);
    addBill<TfrmBill_HHCK>(screens);
    addBill<TfrmBill_JHCK>(screens);
    addBill<TfrmBill_CKDB>(screens);
    addBill<TfrmBill_KCPD>(screens);
    screens.add<TfrmReportGoodsStore>(QStringLiteral("act货品库存"));
    screens.add<TfrmReportGoodsStoreHZ>(QStringLiteral("actRPStoreHZ"));
    screens.add<TfrmReportGoodsStoreMX>(QStringLiteral("actRPStoreMX"));
    screens.add<TfrmReportGoodsStoreWarn>(QStringLiteral("act货品库存报警"));
    screens.add<TfrmReportBorrowIn>(QStringLiteral("act借进货品查询"));
    screens.add<TfrmReportBorrowOut>(QStringLiteral("act借出货品查询"));
    screens.add<TfrmReportFindBill>(QStringLiteral("act查找单据"));
    screens.add<TfrmReportLog>(QStringLiteral("act操作日志"));
    screens.add<TfrmReportGYSHZ>(QStringLiteral("actRPGYSHZ"));
    screens.add<TfrmReportGYSMX>(QStringLiteral("actRPGYSMX"));
    screens.add<TfrmReportCGHPHZ>(QStringLiteral("actRPCGHPHZ"));
    screens.add<TfrmReportCGHPMX>(QStringLiteral("actRPCGHPMX"));
    screens.add<TfrmReportKHHZ>(QStringLiteral("actRPKHXSHZ"));
    screens.add<TfrmReportKHMX>(QStringLiteral("actRPKHXSMX"));
    screens.add<TfrmReportXSHPHZ>(QStringLiteral("actRPHPXSHZ"));
    screens.add<TfrmReportXSHPMX>(QStringLiteral("actRPXSHPMX"));
    screens.add<TfrmReportDepartHZ>(QStringLiteral("actRPDepartHZ"));
    screens.add<TfrmReportDepartMX>(QStringLiteral("actRPDepartMX"));
    screens.add<TfrmReportSCHPHZ>(QStringLiteral("act生产产品汇总表"));
    screens.add<TfrmReportSCHPMX>(QStringLiteral("act生产产品明细表"));
    screens.add<TfrmReportDepartLYHZ>(QStringLiteral("act部门领料汇总表"));
    screens.add<TfrmReportDepartLYMX>(QStringLiteral("act部门领料明细表"));
    screens.add<TfrmReportLYHPHZ>(QStringLiteral("act货品领用汇总表"));
    screens.add<TfrmReportLYHPMX>(QStringLiteral("act货品领用明细表"));
    // Returned by value: the caller owns the registry and can remove or replace entries afterwards
    // without touching this function's list.
    return screens;
}
