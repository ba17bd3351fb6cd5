#pragma once

#include "EntryNumberBox.h"
#include "uBaseList.h"

#include <functional>
#include <optional>

class ButtonEdit;
class FieldBinding;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct BillKind;

// Editor of one stock bill at a time: a header (date, number, stores,
// partner, department, employee, maker, source number, remark) over a
// goods-entry bar and the grid of lines. The tool bar of the list frame steps
// from one bill of the kind to the next, starts, changes, saves (header and
// lines in one transaction), cancels, deletes, prints and exports bills; its
// state follows four flags (editing, isFirst, isLast, isEmpty). Header and
// lines are cached datasets linked by guid, so nothing reaches the database
// before "保存". Every kind of bill is this editor with its own code: what
// the kind shows and writes comes from the table of bill kinds
// (data/BillKinds.h); a kind screen adds its choice of the bill shown at
// opening and whether its entry mode is kept.
class TfrmBaseBill : public TfrmBaseList
{
    Q_OBJECT
public:
    // Whether the screen keeps the chosen entry mode in its saved layout or
    // always opens in barcode entry.
    enum class EntryModeMemory { Kept, AlwaysBarcode };

    TfrmBaseBill(int sign, EntryModeMemory memory, QWidget *parent = nullptr);
    ~TfrmBaseBill() override;

    // Which editor opens bills of a kind is registered by the application,
    // one line per kind, so that a screen that opens bills of any kind (the
    // bill finder) needs none of the kind screens.
    using EditorFactory = std::function<TfrmBaseBill *(QWidget *owner)>;
    static void registerEditor(int sign, EditorFactory factory);
    // A new editor for bills of the kind (owned by `owner`), or nullptr for a
    // code without one. Set billGUID and billID before it is shown to open a
    // given bill.
    static TfrmBaseBill *createEditor(int sign, QWidget *owner);
    // Where the editor of a kind already open in the main window is found
    // (and brought to the front), so that a bill opened elsewhere shows
    // there; the application fills it in, for as long as `owner` lives.
    using OpenEditorLookup = std::function<TfrmBaseBill *(int sign)>;
    static void setOpenEditorLookup(QObject *owner, OpenEditorLookup lookup);
    // The kind's editor open in the main window, brought to the front, or nullptr.
    static TfrmBaseBill *openEditor(int sign);
    // Shows another bill of the kind; unsaved work goes only after the
    // person agrees to give it up (false: kept, nothing shown).
    bool showBill(const QString &guid, int id);

    const BillKind &kind() const { return m_kind; }

    bool editing() const { return Fediting; }
    bool isFirst() const { return FisFirst; }
    bool isLast() const { return FisLast; }
    bool isEmpty() const { return FisEmpty; }

    // Chooses the bill shown at opening: the kind's latest (highest id).
    virtual void init();
    // Loads the header and lines of the bill billGUID; isEmpty when there is none.
    void opendata() override;
    // Runs inside the save transaction before anything is written; bills write
    // no stock figures, so it does nothing here.
    virtual void updateStore() {}
    // The checks of "保存" ("数据验证" warnings): the stores the kind needs,
    // lines, and a quantity on every line that a line may hold (lines may
    // come from elsewhere: an older client, another user); false stops the
    // save, the focus on what to put right.
    bool verification();
    // The stock sufficiency check of "保存": asks line by line, in order,
    // whether to go on where a line takes more than the issuing store holds;
    // false at the first No.
    virtual bool checkStore();
    // Tool bar from the four flags.
    void setButton();
    // Barcode or goods-number entry, as the radio buttons say.
    void setInputType();
    // Decimals of quantities from the company settings.
    void getCompanyInfo();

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

    // Goods entry.
    void edBarcodeEnter();
    void edGoodsNoEnter();
    virtual void btnOKClick();
    // Enter in the quantity box: "确定".
    virtual void edQuantityEnter() { btnOKClick(); }
    // The goods picker: every ticked goods not yet on the bill becomes a line.
    virtual void edGoodsNoPick();
    // The "删除" button of a line.
    void deleteLine(int row);

    // Header pickers: department, employee, receiving store, issuing store, partner.
    void cxDBButtonEdit1Click();
    void cxDBButtonEdit2Click();
    void cxDBButtonEdit3Click();
    void cxDBButtonEdit4Click();
    void edCustomerClick();

    int sign = 0;
    QString billGUID;
    int billID = 0;
    QString detailSql;

    // FDQuery1 (inherited) is the header; fdDetail the lines; fdMain finds
    // the bills to step to.
    Dataset fdDetail;
    Dataset fdMain;

    QLabel *lblTitle = nullptr;
    QWidget *pnlHeader = nullptr;
    QDateEdit *cxDBDateEdit1 = nullptr;
    QLineEdit *edBillNo = nullptr;
    QLineEdit *edOriginalBillNo = nullptr;
    QLineEdit *edMaker = nullptr;
    QLineEdit *edMemo = nullptr;
    ButtonEdit *cxDBButtonEdit1 = nullptr; // department
    ButtonEdit *cxDBButtonEdit2 = nullptr; // employee
    ButtonEdit *cxDBButtonEdit3 = nullptr; // receiving store
    ButtonEdit *cxDBButtonEdit4 = nullptr; // issuing store
    ButtonEdit *edCustomer = nullptr;      // partner

    QWidget *pnlEntry = nullptr;
    QRadioButton *rbBarcode = nullptr;
    QRadioButton *rbGoodsNo = nullptr;
    QLineEdit *edBarcode = nullptr;
    ButtonEdit *edGoodsNo = nullptr;
    QLineEdit *edGoodsName = nullptr;
    QLineEdit *edModel = nullptr;
    QLineEdit *edSpecs = nullptr;
    QLabel *lblQuantity = nullptr;
    EntryNumberBox *edQuantity = nullptr;
    QPushButton *btnOK = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void updateToolBar() override { setButton(); }
    bool hasUnsavedChanges() const override { return Fediting; }
    // Closing with unsaved work after "确定要退出吗？": as "取消".
    void discardChanges() override;

    // The header's defaults of a new bill; a new bill date renumbers the bill.
    void FDQuery1NewRecord() override;
    void FDQuery1FieldChanged(const QString &fieldName) override;
    QString FDQuery1GetText(int row, const QString &fieldName, const QVariant &value) const override;

    // Hooks of the lines, in the style of the header's (QueryHooks).
    virtual void fdDetailNewRecord();
    virtual bool fdDetailBeforeEdit();
    // Before a line is stored: its quantity (the counted one on a count) is
    // one a line may hold; false keeps it in its edit state (the check said why).
    virtual bool fdDetailBeforePost();
    // quantity × price = amount, and price from amount ÷ quantity.
    virtual void fdDetailFieldChanged(const QString &fieldName);

    // Seams of the kinds with other entry rules (stock counts):
    // a bar code finds goods marked deleted too (a count takes what is on the shelf);
    bool barcodeFindsDeletedGoods = false;
    // "确定" adds the goods of the last lookup only while the goods-number box
    // holds a number (false: whenever a lookup found one);
    bool confirmNeedsGoodsNumber = true;
    // the goods columns that every kind's lines start with ("货号" … "单位"),
    // the line remark and the "删除" button column;
    QList<GridColumn> goodsColumns() const;
    GridColumn memoColumn() const;
    GridColumn deleteColumn();
    // whether the header names a store in the field (in_store_id, out_store_id);
    bool hasStore(const QString &field) const;
    // the store that goods entry needs (false: said why, nothing added);
    virtual bool entryStoreChosen();
    // what becomes of a goods found by barcode or goods number: its line
    // gains the quantity box's value, or a new line is added;
    virtual void addGoods(const PickedRow &goods);
    // the goods ticked in the picker that are not on the bill yet, in order:
    // each a new line with the quantity box's value;
    virtual void appendPicked(const QList<PickedRow> &goods);
    // a new line of the goods with a quantity and the default price, or a given price;
    void appendLine(const PickedRow &goods, double quantity);
    void appendLine(const PickedRow &goods, double quantity, double price);
    // the right to change lines (false: said so);
    bool mayChangeLines();
    // the quantity box's figure, when a line may take it (false: said so and
    // the box has the focus);
    bool entryQuantityAccepted();
    // stores the line being changed, or drops the change when it is refused;
    bool postLine();
    // the line of a goods, or -1;
    int lineOfGoods(int goodsId) const;
    // a box of the entry bar, placed before "确定".
    void addEntryBox(const QString &caption, QWidget *box);

    // The goods found by the last barcode or goods-number lookup.
    std::optional<PickedRow> foundGoods;

private:
    void buildHeader();
    void buildEntryBar();
    void buildLines();
    bool linesAccepted();
    QWidget *labelled(ButtonEdit *&box, const QString &label, void (TfrmBaseBill::*handler)(), bool singleClick);
    void setEditing(bool on);
    // Opens header and lines on billGUID.
    void openBill();
    // Runs a navigation statement; true when it found a bill, which is then shown.
    bool stepTo(const QString &condition);
    // The first or the last bill of the kind.
    void stepToEnd(bool first);
    // Takes the kind's latest bill into billGUID and billID (none: empty guid and 0).
    void takeLatestBill();
    // Discards the pending changes and releases the number a new or renumbered bill reserved.
    void cancelBill();
    // "数据已经修改过，确定要取消吗？"
    bool confirmCancel();
    // After a bill was deleted: the next bill of the kind, else the one before, else none.
    void showNeighbourOf(int deletedId);
    // Inside the save transaction: a bill being changed must still exist.
    void lockSavedHeader();
    // Current stock of the bill's goods in a store, plus what the bill as last
    // saved already takes from that store.
    QHash<int, double> stockBeforeThisBill(int storeId);
    std::optional<PickedRow> findGoods(const QString &column, const QString &text, bool liveOnly = true);
    int priceStore() const;
    // A picked row into the header: its id into idField, its name into the display column.
    bool takeIntoHeader(const std::optional<PickedRow> &picked, const QString &idField, const QString &displayField,
                        const QString &nameField);
    void rememberEntryMode();

    const BillKind &m_kind;
    EntryModeMemory m_memory;
    FieldBinding *m_binding = nullptr;
    QHBoxLayout *m_entryLayout = nullptr;
    bool Fediting = false;
    bool FisFirst = false;
    bool FisLast = false;
    bool FisEmpty = false;
    // Set while a new bill's defaults are written: its date does not renumber it.
    bool m_defaulting = false;
    // Set while the line arithmetic writes its results.
    bool m_calculating = false;
    bool m_entryModeShown = false;
    QString m_newBillNo;
    // The bill shown before "新增", shown again when the new bill is cancelled.
    QString m_previousGUID;
    int m_previousID = 0;
};
