#pragma once

#include "BillDocument.h"
#include "BillGoodsEntry.h"
#include "BillHeaderEntry.h"
#include "BillPanels.h"
#include "frames/uBaseList.h"

class QLabel;

// The screen of one stock bill at a time, a view over a BillDocument: a
// header (date, number, stores, partner, department, employee, maker, source
// number, remark) over a goods-entry bar and the grid of lines. It builds and
// binds the widgets and turns the document's answers into messages, focus
// and the state of the tool bar (editing, isFirst, isLast, isEmpty); what a
// bill is, how it is numbered, checked, saved, cancelled and deleted, is the
// document's. Its goods entry is a BillGoodsEntry, its header pickers a
// BillHeaderEntry, its "导入明细" a BillLineImport. Every kind of bill is this
// editor with its own code; a kind with other entry rules (the stock count)
// adds its boxes and columns.
class TfrmBaseBill : public TfrmBaseList
{
    Q_OBJECT
public:
    // Whether the screen keeps the chosen entry mode in its saved layout or
    // always opens in barcode entry.
    enum class EntryModeMemory { Kept, AlwaysBarcode };

    TfrmBaseBill(int sign, EntryModeMemory memory, QWidget *parent = nullptr);
    ~TfrmBaseBill() override;

    // Shows another bill of the kind; unsaved work goes only after the
    // person agrees to give it up (false: kept, nothing shown).
    bool showBill(const QString &guid, int id);
    // The bill shown when the screen opens (before it is shown).
    void setBill(const QString &guid, int id) { m_document.setBill(guid, id); }

    BillDocument &document() { return m_document; }
    const BillKind &kind() const { return m_document.kind(); }
    Dataset &header() { return m_document.header(); }
    const Dataset &header() const { return m_document.header(); }
    Dataset &lines() { return m_document.lines(); }
    const Dataset &lines() const { return m_document.lines(); }

    bool editing() const { return m_document.isEditing(); }
    bool isFirst() const { return m_document.isFirst(); }
    bool isLast() const { return m_document.isLast(); }
    bool isEmpty() const { return m_document.isEmpty(); }

    // Chooses the bill shown at opening: the kind's latest (highest id).
    void init();
    // Loads the header and lines of the bill chosen; isEmpty when there is none.
    void opendata() override;
    // The checks of "保存" ("数据验证" warnings), the focus on what to put right.
    bool verification();
    // The stock question of "保存": asks line by line, in order, whether to
    // go on where a line takes more than the issuing store holds; false at the first No.
    bool checkStore();
    // Tool bar from the document's state.
    void setButton();

    void btnFirstClick() override;
    void btnPriorClick() override;
    void btnNextClick() override;
    void btnLastClick() override;
    void btnNewClick() override;
    void btnEditClick() override;
    void btnDelClick() override;
    void btnSaveClick() override;
    void btnCancelClick() override;
    void btnPrintClick() override;
    void btnRefreshClick() override;
    // "导入明细": lines (a count's counted quantities) from a sheet into the bill, which is edited.
    void btnImportClick() override;

    // Goods entry (BillGoodsEntry).
    void edBarcodeEnter() { m_goodsEntry->barcodeEntered(); }
    void edGoodsNoEnter() { m_goodsEntry->goodsNoEntered(); }
    void btnOKClick() { m_goodsEntry->confirm(); }
    // Enter in the quantity box: "确定" (a kind may go on to a box of its own).
    virtual void edQuantityEnter() { btnOKClick(); }
    // The goods picker: every ticked goods not yet on the bill becomes a line.
    void edGoodsNoPick() { m_goodsEntry->pick(); }
    // The "删除" button of a line.
    void deleteLine(int row);

    // Header pickers (BillHeaderEntry): department, employee, receiving store, issuing store, partner.
    void cxDBButtonEdit1Click() { m_headerEntry->pickDepartment(); }
    void cxDBButtonEdit2Click() { m_headerEntry->pickEmployee(); }
    void cxDBButtonEdit3Click() { m_headerEntry->pickStore(QStringLiteral("in_store_id")); }
    void cxDBButtonEdit4Click() { m_headerEntry->pickStore(QStringLiteral("out_store_id")); }
    void edCustomerClick() { m_headerEntry->pickPartner(); }

    QLabel *lblTitle = nullptr;
    BillHeaderPanel *pnlHeader = nullptr;
    BillEntryBar *pnlEntry = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    void updateToolBar() override { setButton(); }
    bool hasUnsavedChanges() const override { return m_document.isEditing(); }
    // Closing with unsaved work after "确定要退出吗？": as "取消".
    void discardChanges() override;

    // The figures entry gives the next goods: the quantity box; a kind with
    // other entry rules (the stock count) adds its own.
    virtual EntryFigures entryFigures();

private:
    void buildEntry();
    void buildLines();
    // Puts the focus where a problem of the document is put right.
    void focusProblem(const BillProblem &problem);
    // Drops the pending changes and shows the bill as last saved.
    void cancelBill();
    // "数据已经修改过，确定要取消吗？"
    bool confirmCancel();
    void rememberEntryMode();

    BillDocument m_document;
    EntryModeMemory m_memory;
    bool m_entryModeShown = false;
    BillHeaderEntry *m_headerEntry = nullptr;
    BillGoodsEntry *m_goodsEntry = nullptr;
};
