/*
 * Constructors of the bill kinds that use the editor unchanged. Each one passes its kSign and an
 * entry-mode memory setting to TfrmBaseBill, then calls init(). Nothing else runs between the base
 * constructor and init(), unlike the stock count, which adds its columns and extra entry box
 * first.
 */
#include "uBillKinds.h"

namespace {
using Memory = TfrmBaseBill::EntryModeMemory;
} // namespace

TfrmBill_CGYK::TfrmBill_CGYK(QWidget *parent) : TfrmBaseBill(kSign, Memory::Kept, parent) { init(); }

// These inbound kinds pass AlwaysBarcode, while CGYK, the outbound kinds and the transfer pass
// Kept.
TfrmBill_XSYK::TfrmBill_XSYK(QWidget *parent) : TfrmBaseBill(kSign, Memory::AlwaysBarcode, parent) { init(); }
TfrmBill_SCYK::TfrmBill_SCYK(QWidget *parent) : TfrmBaseBill(kSign, Memory::AlwaysBarcode, parent) { init(); }
TfrmBill_LLYK::TfrmBill_LLYK(QWidget *parent) : TfrmBaseBill(kSign, Memory::AlwaysBarcode, parent) { init(); }
TfrmBill_JHYK::TfrmBill_JHYK(QWidget *parent) : TfrmBaseBill(kSign, Memory::AlwaysBarcode, parent) { init(); }
TfrmBill_HHYK::TfrmBill_HHYK(QWidget *parent) : TfrmBaseBill(kSign, Memory::AlwaysBarcode, parent) { init(); }
TfrmBill_CGTK::TfrmBill_CGTK(QWidget *parent) : TfrmBaseBill(kSign, Memory::Kept, parent) { init(); }
TfrmBill_XSCK::TfrmBill_XSCK(QWidget *parent) : TfrmBaseBill(kSign, Memory::Kept, parent) { init(); }
TfrmBill_SCCK::TfrmBill_SCCK(QWidget *parent) : TfrmBaseBill(kSign, Memory::Kept, parent) { init(); }
TfrmBill_LLCK::TfrmBill_LLCK(QWidget *parent) : TfrmBaseBill(kSign, Memory::Kept, parent) { init(); }
TfrmBill_HHCK::TfrmBill_HHCK(QWidget *parent) : TfrmBaseBill(kSign, Memory::Kept, parent) { init(); }
TfrmBill_JHCK::TfrmBill_JHCK(QWidget *parent) : TfrmBaseBill(kSign, Memory::Kept, parent) { init(); }
TfrmBill_CKDB::TfrmBill_CKDB(QWidget *parent) : TfrmBaseBill(kSign, Memory::Kept, parent) { init(); }
