#pragma once

#include "GridView.h"
#include "ListDefinition.h"
#include "QueryHooks.h"
#include "data/Dataset.h"
#include "ubaseform.h"

#include <QVariantHash>
#include <functional>
#include <optional>

class QAction;
class QToolBar;
class TfrmDM;

// Frame of every list screen: a tool bar over one grid showing the screen's
// own query, with navigation, new, change, save, cancel, soft delete, export,
// print, refresh and automatic width, rights checks and log rows, a layout
// kept per screen, and a select mode in which the screen serves as a picker.
// The window caption is the module name of rights and log rows.
//
// Screens that are not lists build on it too: every tool bar handler is
// virtual, the tool bar's state is one virtual operation (updateToolBar), the
// grid may show another dataset than FDQuery1 (cxGrid1->setDataset) and may be
// made read-only for good (cxGrid1->setReadOnly). A click on a tool bar button
// first commits the open cell editor (except "取消" and "关闭", which ask), and
// an error raised by a handler is shown under "错误" where the frame connects
// the button; screens connect their own buttons the same way (connectGuarded).
//
// A list screen states itself in a ListDefinition: statement, columns,
// required fields, reference columns ("pick or type a number") and record
// dialog; the frame opens, checks and fills rows from it.
class TfrmBaseList : public TfrmBaseForm, protected QueryHooks
{
    Q_OBJECT
public:
    explicit TfrmBaseList(ListDefinition definition, QWidget *parent = nullptr);
    // A screen that states no more than this: formName names the layout file
    // (for example "frmBill_CGYK"); designedSql is the screen's query text, kept as mainSql.
    TfrmBaseList(const QString &caption, const QString &formName, const QString &designedSql,
                 QWidget *parent = nullptr);
    ~TfrmBaseList() override;

    bool selectmode() const { return Fselectmode; }
    virtual void setselectmode(bool on);
    int selectId() const { return FselectId; }
    const QString &nameField() const { return FnameField; }
    void setNameField(const QString &field) { FnameField = field; }

    const ListDefinition &listDefinition() const { return m_list; }

    // Opens the screen's data; called when the screen is first shown. The
    // frame opens the definition's statement (pickerSql in select mode).
    virtual void opendata();

    // Runs a screen as a picker: select mode on (at `size` when given), shown
    // modally; true when the person chose a row (selectId and the current row
    // then describe it).
    static bool runAsPicker(TfrmBaseList &picker, QSize size = {});
    // The same, handing back the chosen row's id and the named fields, or
    // nothing when the person did not choose.
    static std::optional<PickedRow> runPicker(TfrmBaseList &picker, const QStringList &fields, QSize size = {});
    // Creates a list screen owned by `owner`, lets `prepare` set it up (a
    // filter, say), and runs it as a picker (see runPicker).
    template <class Screen>
    static std::optional<PickedRow> pick(QWidget *owner, const QStringList &fields, QSize size = {},
                                         const std::function<void(Screen &)> &prepare = {})
    {
        Screen picker(owner);
        if (prepare)
            prepare(picker);
        return runPicker(picker, fields, size);
    }

    // A list screen as the picker of a reference column.
    template <class Screen>
    static PickerCall pickerOf(QSize size = {})
    {
        return [size](QWidget *owner, const QStringList &fields) { return pick<Screen>(owner, fields, size); };
    }

    // Asks before the screen goes while its data holds unsaved changes
    // ("关闭确认"); on Yes the changes are dropped. False: the person stays.
    virtual bool queryClose();
    // Whether closing now would lose something.
    virtual bool hasUnsavedChanges() const { return FDQuery1.isEditing(); }
    // Every way of closing (关闭, Esc, the close box) asks first; choosing in a picker does not.
    void done(int result) override;

    // Folder of the saved layouts: "store" under the working directory.
    static QString layoutFolder();
    QString layoutFile() const;
    // Settings of the screen's own kept in its layout file beside the grid's
    // (a bill's entry mode): read when the screen is first shown, written when
    // it goes.
    QVariant layoutValue(const QString &key, const QVariant &defaultValue = {}) const
    {
        return m_layoutValues.value(key, defaultValue);
    }
    void setLayoutValue(const QString &key, const QVariant &value) { m_layoutValues.insert(key, value); }

    // Tool bar handlers; a screen replaces or extends any of them.
    virtual void btnFirstClick();
    virtual void btnPriorClick();
    virtual void btnNextClick();
    virtual void btnLastClick();
    virtual void btnNewClick();
    virtual void btnEditClick();
    virtual void btnDelClick();
    virtual void btnSaveClick();
    virtual void btnCancelClick();
    virtual void btnexportClick();
    // "导入" (behind the add right) and "下载模板": shown where the definition lists importable columns.
    virtual void btnImportClick();
    virtual void btnTemplateClick();
    virtual void btnPrintClick();
    virtual void btnRefreshClick();
    virtual void btnAutoWidthClick();
    virtual void btnSelectClick();
    virtual void btnCloseClick();

    Dataset FDQuery1;
    QString mainSql;
    GridView *cxGrid1 = nullptr;
    QToolBar *dxBarManager1Bar1 = nullptr;
    QAction *btnFirst = nullptr;
    QAction *btnPrior = nullptr;
    QAction *btnNext = nullptr;
    QAction *btnLast = nullptr;
    QAction *btnNew = nullptr;
    QAction *btnEdit = nullptr;
    QAction *btnDel = nullptr;
    QAction *btnSave = nullptr;
    QAction *btnCancel = nullptr;
    QAction *btnexport = nullptr;
    QAction *btnImport = nullptr;
    QAction *btnTemplate = nullptr;
    QAction *btnPrint = nullptr;
    QAction *btnRefresh = nullptr;
    QAction *btnAutoWidth = nullptr;
    QAction *btnSelect = nullptr;
    QAction *btnclose = nullptr;

protected:
    TfrmDM &dm() const;
    // Shows the refusal and returns false when the user lacks the right ("can_edit" …).
    bool checkRight(const QString &rightName);

    // Enables the tool bar's buttons and switches grid editing for the state
    // of FDQuery1; runs on every state change and row move. A screen with
    // other rules (a bill's four flags) replaces it.
    virtual void updateToolBar();
    // Drops the changes that queryClose found, after the person agreed.
    virtual void discardChanges();

    // The frame's defaults of a new row (create_date, del, is_stop) and its
    // right check before an edit; screens extend them (QueryHooks).
    void FDQuery1NewRecord() override;
    bool FDQuery1BeforeEdit() override;

    // The row of `table` whose `column` holds the typed text (bound, never
    // spliced), with all its fields; when there is none, the "错误" box with
    // `message` and nothing.
    std::optional<PickedRow> lookupTyped(const QString &table, const QString &column, const QString &text,
                                         const QString &message);
    // Puts a picked or looked-up row into the current row: its id into
    // `idField`, the named fields into the fields of the same names. False
    // when the current row may not be edited.
    bool takePicked(const PickedRow &picked, const QString &idField, const QStringList &fields);

    // "…" of a reference column, the reference named by its id field: runs the
    // picker and takes the chosen row into the current row.
    void pickReference(const QString &idField);
    // A number typed into a reference column: the row found (taken into the
    // current row when it may be edited), or nothing after the message.
    std::optional<PickedRow> typeReference(const QString &idField, const QString &text);
    // Takes a row chosen for a reference, picked or typed, into the current
    // row; false when the row may not be edited. A screen that keeps more of
    // the chosen row extends it.
    virtual bool takeReference(const ListReference &reference, const PickedRow &chosen, bool typed);

    // The definition's checks before every post: each required field, then the
    // name's pinyin initials; a screen with more rules extends it.
    bool FDQuery1BeforePost() override;

    // Removes the current row after "确定要删除吗？": marks del and reloads.
    virtual void deleteCurrentRow();
    // A double-click on a grid row; in select mode it chooses the row.
    virtual void cxGrid1DblClick(int row);
    // Before-post checks: shows the "保存" warning, takes the person to the
    // field and returns true when it is empty (no value, an empty text, or 0
    // for an id).
    bool refuseEmpty(const QString &field, const QString &message);
    // Stores the pinyin initials of a name field in "pym".
    void updatePinyin(const QString &nameFieldName);
    // Runs an edit the screen makes itself, without the right check and log row of the person's edits.
    bool editBySelf();

    void showEvent(QShowEvent *event) override;

private:
    void buildToolBar();
    // The definition's columns with their references' buttons and typed lookups.
    QList<GridColumn> definedColumns();
    const ListReference &reference(const QString &idField) const;
    void saveLayout() const;
    bool restoreLayout();
    void updateAutoWidthButton();

    ListDefinition m_list;
    bool Fselectmode = false;
    int FselectId = 0;
    QString FnameField;
    bool m_shown = false;
    bool m_layoutRestored = false;
    bool m_selfEdit = false;
    QVariantHash m_layoutValues;
};
