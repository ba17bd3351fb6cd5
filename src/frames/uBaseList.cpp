/*
 * A list screen over FDQuery1, built from a ListDefinition: a tool bar of actions over a GridView,
 * where every action that commits first finishes the open cell editor and the editing actions ask
 * for the user's right and write a log row. The same screen serves as a picker:
 * setselectmode(true) shows "选择", and a double click or "选择" stores the chosen id and accepts the
 * dialog, which runPicker turns into a PickedRow. Columns that carry a reference get a button that
 * opens a picker and a check that looks up typed numbers. The grid layout and named screen values
 * are restored when first shown and saved on destruction, but only after they were restored.
 */
#include "uBaseList.h"

#include "ExportSave.h"
#include "data/Interaction.h"
#include "data/UnitConverionPy.h"
#include "data/uFunction.h"
#include "data/udm.h"
#include "import/ListImport.h"
#include "printing/PrintEntry.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

TfrmBaseList::TfrmBaseList(ListDefinition definition, QWidget *parent)
    : TfrmBaseForm(parent), FDQuery1(dm().FDConnection1), m_list(std::move(definition))
{
    setWindowTitle(m_list.caption);
    setObjectName(m_list.formName);
    FDQuery1.setSql(m_list.designedSql);
    // mainSql keeps the designed statement even after opendata swaps in the open or picker SQL.
    mainSql = m_list.designedSql;
    if (!m_list.updateTable.isEmpty())
        FDQuery1.setUpdateTable(m_list.updateTable);

    buildToolBar();
    cxGrid1 = new GridView(this);
    cxGrid1->setDataset(&FDQuery1);
    if (!m_list.columns.isEmpty())
        cxGrid1->setColumns(definedColumns());
    if (m_list.groupBox)
        cxGrid1->setGroupBoxVisible(true);
    FnameField = m_list.nameField;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(dxBarManager1Bar1);
    layout->addWidget(cxGrid1, 1);

    attachHooks(FDQuery1);
    connectGuarded(&FDQuery1, &Dataset::rowsReset, [this] { updateToolBar(); });
    connectGuarded(&FDQuery1, &Dataset::rowRemoved, [this] { updateToolBar(); });
    connectGuarded(&FDQuery1, &Dataset::stateChanged, [this] { updateToolBar(); });
    connectGuarded(&FDQuery1, &Dataset::currentRowChanged, [this] { updateToolBar(); });
    // The row index is ignored; selection always takes the current row of FDQuery1.
    connectGuarded(cxGrid1, &GridView::rowDoubleClicked, [this](int row) { cxGrid1DblClick(row); });
    // The grid's own keys take the same way as the buttons, with their rights and log rows.
    connectGuarded(cxGrid1, &GridView::insertRequested, [this] {
        if (!Fselectmode && btnNew->isEnabled())
            btnNewClick();
    });
    connectGuarded(cxGrid1, &GridView::deleteRequested, [this] {
        if (!Fselectmode && btnDel->isEnabled())
            btnDelClick();
    });

    // Hides "选择" and decides whether the import buttons show before the first state of the tool
    // bar is set.
    setselectmode(false);
    updateToolBar();
    dm().writeLog(m_list.caption, QStringLiteral("浏览"));
}

// A screen defined only by its caption, form name and SQL, with no columns, references or required
// fields.
TfrmBaseList::TfrmBaseList(const QString &caption, const QString &formName, const QString &designedSql, QWidget *parent)
    : TfrmBaseList(ListDefinition{.caption = caption, .formName = formName, .designedSql = designedSql}, parent)
{}

TfrmBaseList::~TfrmBaseList()
{
    // Nothing may escape a destructor; a failure here must not lose the layout either.
    try {
        dm().writeLog(windowTitle(), QStringLiteral("关闭"));
    } catch (const std::exception &e) {
        qWarning("could not write the closing log row: %s", e.what());
    }
    // A screen that was never shown never restored its layout, so it does not overwrite the saved
    // file with the grid's default layout.
    if (m_layoutRestored)
        saveLayout();
    FDQuery1.close();
}

TfrmDM &TfrmBaseList::dm() const { return TfrmDM::instance(); }

// Relative to the current working directory, not the program's folder; one file per screen, named
// after its objectName (the form name).
QString TfrmBaseList::layoutFolder() { return QDir::current().absoluteFilePath(QStringLiteral("store")); }

QString TfrmBaseList::layoutFile() const { return layoutFolder() + QLatin1Char('/') + objectName(); }

namespace {
const QString kScreenGroup = QStringLiteral("screen/");
} // namespace

void TfrmBaseList::saveLayout() const
{
    // The grid writes its file first; the screen values are then added to the same INI file under
    // the screen group.
    cxGrid1->saveLayout(layoutFile());
    if (m_layoutValues.isEmpty())
        return;
    QSettings s(layoutFile(), QSettings::IniFormat);
    for (auto it = m_layoutValues.cbegin(); it != m_layoutValues.cend(); ++it)
        s.setValue(kScreenGroup + it.key(), it.value());
}

bool TfrmBaseList::restoreLayout()
{
    // Screen values are only read when the grid's own layout was found; without it m_layoutValues
    // stays as it is.
    if (!cxGrid1->restoreLayout(layoutFile()))
        return false;
    QSettings s(layoutFile(), QSettings::IniFormat);
    // chopped(1) drops the trailing slash, so the group is "screen" and child keys come back
    // without the prefix saveLayout added.
    s.beginGroup(kScreenGroup.chopped(1));
    for (const QString &key : s.childKeys())
        m_layoutValues.insert(key, s.value(key));
    return true;
}

void TfrmBaseList::buildToolBar()
{
    dxBarManager1Bar1 = new QToolBar(this);
    // Captions only, so that the whole bar fits even an 800-pixel picker; navigation shows pictures.
    dxBarManager1Bar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    dxBarManager1Bar1->setIconSize(QSize(16, 16));
    QStyle *st = style();
    // "取消" and "关闭" ask what becomes of an open cell editor; every other
    // button first commits it and does nothing when its value is refused.
    auto add = [this, st](const QString &name, const QString &text, QStyle::StandardPixmap icon,
                          void (TfrmBaseList::*handler)(), bool commitsEditor = true) {
        QAction *a = dxBarManager1Bar1->addAction(st->standardIcon(icon), text);
        a->setObjectName(name);
        // handler is a member pointer, so every button runs the same commit check before its own
        // method; a refused cell value leaves the button without effect.
        connectGuarded(a, &QAction::triggered, [this, handler, commitsEditor] {
            if (commitsEditor && !cxGrid1->commitEditor())
                return;
            (this->*handler)();
        });
        return a;
    };
    auto picture = [this](QAction *a, const QString &tip) {
        a->setToolTip(tip);
        // Only the four navigation buttons get pictures; the bar as a whole stays text only.
        if (auto *button = qobject_cast<QToolButton *>(dxBarManager1Bar1->widgetForAction(a)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return a;
    };
    btnFirst = picture(add(QStringLiteral("btnFirst"), QStringLiteral("第一条"), QStyle::SP_MediaSkipBackward,
                           &TfrmBaseList::btnFirstClick),
                       QStringLiteral("第一条"));
    btnPrior = picture(add(QStringLiteral("btnPrior"), QStringLiteral("上一条"), QStyle::SP_MediaSeekBackward,
                           &TfrmBaseList::btnPriorClick),
                       QStringLiteral("上一条"));
    btnNext = picture(add(QStringLiteral("btnNext"), QStringLiteral("下一条"), QStyle::SP_MediaSeekForward,
                          &TfrmBaseList::btnNextClick),
                      QStringLiteral("下一条"));
    btnLast = picture(add(QStringLiteral("btnLast"), QStringLiteral("最后一条"), QStyle::SP_MediaSkipForward,
                          &TfrmBaseList::btnLastClick),
                      QStringLiteral("最后一条"));
    dxBarManager1Bar1->addSeparator();
    btnNew = add(QStringLiteral("btnNew"), QStringLiteral("新增"), QStyle::SP_FileIcon, &TfrmBaseList::btnNewClick);
    btnEdit = add(QStringLiteral("btnEdit"), QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView,
                  &TfrmBaseList::btnEditClick);
    btnDel = add(QStringLiteral("btnDel"), QStringLiteral("删除"), QStyle::SP_TrashIcon, &TfrmBaseList::btnDelClick);
    dxBarManager1Bar1->addSeparator();
    btnSave = add(QStringLiteral("btnSave"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton,
                  &TfrmBaseList::btnSaveClick);
    btnCancel = add(QStringLiteral("btnCancel"), QStringLiteral("取消"), QStyle::SP_DialogCancelButton,
                    &TfrmBaseList::btnCancelClick, false);
    dxBarManager1Bar1->addSeparator();
    btnexport =
        add(QStringLiteral("btnexport"), QStringLiteral("导出"), QStyle::SP_DriveFDIcon, &TfrmBaseList::btnexportClick);
    btnImport =
        add(QStringLiteral("btnImport"), QStringLiteral("导入"), QStyle::SP_ArrowDown, &TfrmBaseList::btnImportClick);
    btnTemplate = add(QStringLiteral("btnTemplate"), QStringLiteral("下载模板"), QStyle::SP_FileDialogNewFolder,
                      &TfrmBaseList::btnTemplateClick);
    btnPrint = add(QStringLiteral("btnPrint"), QStringLiteral("打印"), QStyle::SP_FileDialogListView,
                   &TfrmBaseList::btnPrintClick);
    dxBarManager1Bar1->addSeparator();
    btnRefresh = add(QStringLiteral("btnRefresh"), QStringLiteral("刷新"), QStyle::SP_BrowserReload,
                     &TfrmBaseList::btnRefreshClick);
    btnAutoWidth = add(QStringLiteral("btnAutoWidth"), QStringLiteral("自动宽度"),
                       QStyle::SP_ToolBarHorizontalExtensionButton, &TfrmBaseList::btnAutoWidthClick, false);
    dxBarManager1Bar1->addSeparator();
    btnSelect = add(QStringLiteral("btnSelect"), QStringLiteral("选择"), QStyle::SP_DialogApplyButton,
                    &TfrmBaseList::btnSelectClick);
    btnclose = add(QStringLiteral("btnclose"), QStringLiteral("关闭"), QStyle::SP_DialogCloseButton,
                   &TfrmBaseList::btnCloseClick, false);
}

void TfrmBaseList::showEvent(QShowEvent *event)
{
    TfrmBaseForm::showEvent(event);
    // Restoring and opening run only on the first show, not each time a tab or dialog is shown
    // again.
    if (m_shown)
        return;
    m_shown = true;
    // Set before restoring, so the destructor saves the layout even when no saved file existed.
    m_layoutRestored = true;
    // Without a saved layout the grid fits its columns once the rows arrive.
    restoreLayout();
    opendata();
    if (cxGrid1->autoWidth())
        cxGrid1->fitColumns();
    updateAutoWidthButton();
}

void TfrmBaseList::updateAutoWidthButton()
{
    btnAutoWidth->setText(cxGrid1->autoWidth() ? QStringLiteral("取消自动宽度") : QStringLiteral("自动宽度"));
}

bool TfrmBaseList::checkRight(const QString &rightName)
{
    return dm().requireUserRight(this, windowTitle(), rightName);
}

bool TfrmBaseList::runAsPicker(TfrmBaseList &picker, QSize size)
{
    picker.setselectmode(true);
    if (size.isValid())
        picker.resize(size);
    // A dialog accepted without a row (selectId 0) counts as nothing picked.
    return interaction().runModal(&picker) == QDialog::Accepted && picker.selectId() != 0;
}

std::optional<PickedRow> TfrmBaseList::runPicker(TfrmBaseList &picker, const QStringList &fields, QSize size)
{
    if (!runAsPicker(picker, size))
        return std::nullopt;
    // The fields come from the picker's current row; the id is replaced by selectId, the value
    // btnSelectClick stored.
    PickedRow chosen = PickedRow::fromRow(picker.FDQuery1, picker.FDQuery1.recNo(), fields);
    chosen.id = picker.selectId();
    return chosen;
}

bool TfrmBaseList::takePicked(const PickedRow &picked, const QString &idField, const QStringList &fields)
{
    // A refused edit, for instance without the right, leaves FDQuery1 untouched and reports false.
    if (!FDQuery1.edit())
        return false;
    FDQuery1.setValue(idField, picked.id);
    for (const QString &field : fields)
        FDQuery1.setValue(field, picked.value(field));
    return true;
}

PickedRow PickedRow::fromRow(const Dataset &ds, int row, const QStringList &fieldNames)
{
    PickedRow picked;
    picked.id = ds.valueAt(row, QStringLiteral("id")).toInt();
    for (const QString &field : fieldNames)
        picked.fields.insert(field, ds.valueAt(row, field));
    return picked;
}

std::optional<PickedRow> TfrmBaseList::lookupTyped(const QString &table, const QString &column, const QString &text,
                                                   const QString &message)
{
    QSqlQuery q =
        dm().FDConnection1.read(QStringLiteral("select * from %1 where %2=? limit 1").arg(table, column), {text});
    if (!q.next()) {
        showInfo(this, QStringLiteral("错误"), message);
        return std::nullopt;
    }
    PickedRow found;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        found.fields.insert(record.fieldName(i), q.value(i));
    // The id is read from the row's own id column; a table without one gives 0.
    found.id = found.value(QStringLiteral("id")).toInt();
    return found;
}

ListReference numberedReference(const QString &prefix, const QString &table, PickerCall pick,
                                const QString &unknownMessage, const QStringList &moreFields)
{
    // For the prefix "customer" this gives column customer_no, idField customer_id and fields
    // customer_no, customer_name followed by moreFields.
    const QString number = prefix + QStringLiteral("_no");
    return {.column = number,
            .idField = prefix + QStringLiteral("_id"),
            .fields = QStringList{number, prefix + QStringLiteral("_name")} + moreFields,
            .pick = std::move(pick),
            .table = table,
            .unknownMessage = unknownMessage};
}

QList<GridColumn> TfrmBaseList::definedColumns()
{
    QList<GridColumn> columns = m_list.columns;
    for (GridColumn &column : columns)
        for (const ListReference &ref : m_list.references) {
            // A reference without a column goes to every button column that has no field of its
            // own; otherwise only to the column of its number field.
            const bool carries = ref.column.isEmpty() ? column.kind == EditorKind::Button && column.field.isEmpty()
                                                      : column.field == ref.column;
            if (!carries)
                continue;
            const QString idField = ref.idField;
            // Only the id field is captured, so the reference is looked up again when the button
            // is pressed.
            column.onButton = [this, idField](int) { pickReference(idField); };
            if (!ref.table.isEmpty())
                column.onValidate = [this, idField](const QString &text) {
                    return typeReference(idField, text).has_value();
                };
        }
    return columns;
}

const ListReference &TfrmBaseList::reference(const QString &idField) const
{
    for (const ListReference &ref : m_list.references)
        if (ref.idField == idField)
            return ref;
    // Reached only when a column was given a reference id field that the definition does not hold.
    throw std::logic_error("the list has no reference of that id field");
}

void TfrmBaseList::pickReference(const QString &idField)
{
    // Without a current row there is nothing to fill.
    if (FDQuery1.recNo() < 0)
        return;
    const ListReference &ref = reference(idField);
    if (const auto chosen = ref.pick(this, ref.fields))
        takeReference(ref, *chosen, false);
}

std::optional<PickedRow> TfrmBaseList::typeReference(const QString &idField, const QString &text)
{
    const ListReference &ref = reference(idField);
    // Stopped and deleted rows are found too: the number names the row, whatever its state.
    const auto found = lookupTyped(ref.table, ref.column, text, ref.unknownMessage);
    if (found)
        takeReference(ref, *found, true);
    return found;
}

bool TfrmBaseList::takeReference(const ListReference &reference, const PickedRow &chosen, bool)
{
    // The flag that tells typed from picked rows is not used here.
    return takePicked(chosen, reference.idField, reference.fields);
}

bool TfrmBaseList::FDQuery1BeforePost()
{
    // The first empty required field refuses the post and later ones are not checked, so only one
    // warning shows.
    for (const RequiredField &required : m_list.required)
        if (refuseEmpty(required.field, required.message))
            return false;
    if (!m_list.pinyinOf.isEmpty())
        updatePinyin(m_list.pinyinOf);
    return true;
}

void TfrmBaseList::opendata()
{
    // In select mode the picker SQL is used when one is defined; with no SQL at all nothing is
    // opened and FDQuery1 keeps its state.
    const QString sql = selectmode() && !m_list.pickerSql.isEmpty() ? m_list.pickerSql : m_list.openSql;
    if (sql.isEmpty())
        return;
    FDQuery1.setSql(sql);
    FDQuery1.open();
}

bool TfrmBaseList::refuseEmpty(const QString &field, const QString &message)
{
    const QVariant v = FDQuery1.value(field);
    // An integer 0 counts as empty, so an unset id field such as a customer id of 0 is refused
    // like an empty text.
    const bool empty = v.isNull() || v.toString().isEmpty() ||
                       ((v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) && v.toLongLong() == 0);
    if (empty) {
        showWarning(this, QStringLiteral("保存"), message);
        FDQuery1.markRefused(field);
    }
    return empty;
}

void TfrmBaseList::updatePinyin(const QString &nameFieldName)
{
    FDQuery1.setValue(QStringLiteral("pym"), getPinyinCode(FDQuery1.value(nameFieldName).toString()));
}

void TfrmBaseList::setselectmode(bool on)
{
    Fselectmode = on;
    btnSelect->setVisible(on);
    // Import and its template never show in a picker, nor on lists whose definition has no import
    // columns.
    const bool imports = !on && !m_list.import.columns.isEmpty();
    btnImport->setVisible(imports);
    btnTemplate->setVisible(imports);
    // A picker's grid is read-only unless a row is already being edited.
    cxGrid1->setEditable(!on || FDQuery1.isEditing());
    if (on)
        resize(800, 600);
}

// --- state of the tool bar ----------------------------------------------------------

void TfrmBaseList::updateToolBar()
{
    const QList<QAction *> browseOnly = {btnFirst, btnPrior,  btnNext,  btnLast,   btnNew,     btnEdit,
                                         btnDel,   btnexport, btnPrint, btnSelect, btnRefresh, btnclose};
    btnImport->setEnabled(!FDQuery1.isEditing());
    btnTemplate->setEnabled(!FDQuery1.isEditing());
    // While a row is edited only "保存", "取消", import stay off, and every browse button is disabled
    // until the row is posted or cancelled.
    if (FDQuery1.isEditing()) {
        for (QAction *a : browseOnly)
            a->setEnabled(false);
        btnSave->setEnabled(true);
        btnCancel->setEnabled(true);
        cxGrid1->setEditable(true);
        return;
    }
    const bool rows = FDQuery1.isActive() && !FDQuery1.isEmpty();
    for (QAction *a : browseOnly)
        a->setEnabled(rows);
    // "新增" needs only an open query, so an empty list can still take its first row.
    btnNew->setEnabled(FDQuery1.isActive());
    btnclose->setEnabled(true);
    btnSave->setEnabled(false);
    btnCancel->setEnabled(false);
    cxGrid1->setEditable(!Fselectmode);
    if (!rows)
        return;
    // With rows, the navigation buttons follow the position: on the first row "第一条" and "上一条" are
    // off, on the last "下一条" and "最后一条".
    btnFirst->setEnabled(!FDQuery1.bof());
    btnPrior->setEnabled(!FDQuery1.bof());
    btnNext->setEnabled(!FDQuery1.eof());
    btnLast->setEnabled(!FDQuery1.eof());
}

// --- query hooks -----------------------------------------------------------------------

void TfrmBaseList::FDQuery1NewRecord()
{
    if (FDQuery1.hasField(QStringLiteral("create_date")))
        FDQuery1.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime());
    if (FDQuery1.hasField(QStringLiteral("del")))
        FDQuery1.setValue(QStringLiteral("del"), false);
    if (FDQuery1.hasField(QStringLiteral("is_stop")))
        FDQuery1.setValue(QStringLiteral("is_stop"), false);
}

bool TfrmBaseList::FDQuery1BeforeEdit()
{
    // editBySelf sets the flag so the deletion mark is written without a right check or a "修改" log
    // row of its own.
    if (m_selfEdit)
        return true;
    if (!checkRight(QStringLiteral("can_edit")))
        return false;
    dm().writeLog(windowTitle(), QStringLiteral("修改"));
    return true;
}

bool TfrmBaseList::editBySelf()
{
    m_selfEdit = true;
    const bool ok = FDQuery1.edit();
    // Reset whatever edit() returned, so later edits are checked again.
    m_selfEdit = false;
    return ok;
}

// --- buttons ------------------------------------------------------------------------------

void TfrmBaseList::btnFirstClick() { FDQuery1.first(); }
void TfrmBaseList::btnPriorClick() { FDQuery1.prior(); }
void TfrmBaseList::btnNextClick() { FDQuery1.next(); }
void TfrmBaseList::btnLastClick() { FDQuery1.last(); }

void TfrmBaseList::btnNewClick()
{
    if (!checkRight(QStringLiteral("can_edit")))
        return;
    FDQuery1.append();
    if (FDQuery1.state() != Dataset::State::Insert)
        return; // the row being edited could not be posted
    dm().writeLog(windowTitle(), QStringLiteral("新增"));
    cxGrid1->table()->setFocus();
}

void TfrmBaseList::btnEditClick()
{
    if (!checkRight(QStringLiteral("can_edit")))
        return;
    FDQuery1.edit();
}

void TfrmBaseList::btnSaveClick()
{
    if (!checkRight(QStringLiteral("can_edit")))
        return;
    if (!FDQuery1.isEditing() || !FDQuery1.post())
        return;
    // Without a name field the message shows empty brackets.
    const QString name = FnameField.isEmpty() ? QString() : FDQuery1.value(FnameField).toString();
    interaction().notify(this, QStringLiteral("提示"),
                         windowTitle() + QStringLiteral("【") + name + QStringLiteral("】保存成功!"));
    dm().writeLog(windowTitle(), QStringLiteral("保存"));
}

void TfrmBaseList::btnCancelClick()
{
    if (!askYesNo(this, QStringLiteral("取消编辑"), QStringLiteral("数据已经修改过，确定要取消吗？")))
        return;
    // The typed text of an open cell goes with the rest of the row's changes.
    cxGrid1->discardEditor();
    FDQuery1.cancel();
}

void TfrmBaseList::btnDelClick()
{
    if (!checkRight(QStringLiteral("can_del")))
        return;
    if (FDQuery1.recNo() >= 0 && askYesNo(this, QStringLiteral("删除"), QStringLiteral("确定要删除吗？")))
        deleteCurrentRow();
    // The log row is written after the question, whatever the answer was.
    dm().writeLog(windowTitle(), QStringLiteral("删除"));
}

void TfrmBaseList::deleteCurrentRow()
{
    // A new row that was never saved has nothing to mark: it is simply dropped.
    if (FDQuery1.state() == Dataset::State::Insert) {
        FDQuery1.cancel();
        return;
    }
    if (!editBySelf())
        return;
    // Deleting marks the row with del and saves it; the refresh then reloads the list without it
    // when the open SQL leaves out deleted rows.
    FDQuery1.setValue(QStringLiteral("del"), true);
    if (!FDQuery1.post()) {
        FDQuery1.cancel(); // the screen's checks refused the row: leave it as it was
        return;
    }
    FDQuery1.refresh();
}

void TfrmBaseList::btnRefreshClick() { FDQuery1.refresh(); }

void TfrmBaseList::btnAutoWidthClick()
{
    cxGrid1->setAutoWidth(!cxGrid1->autoWidth());
    updateAutoWidthButton();
}

void TfrmBaseList::btnexportClick()
{
    if (!checkRight(QStringLiteral("can_export")))
        return;
    saveExportAs(this, [this] { return cxGrid1->exportTable(); });
}

void TfrmBaseList::btnImportClick()
{
    if (!checkRight(QStringLiteral("can_edit")))
        return;
    const QString path = interaction().getOpenFileName(this, QStringLiteral("导入"), QString(),
                                                       QStringLiteral("表格文件 (*.xlsx *.xls *.csv);;所有文件 (*)"));
    if (!path.isEmpty() && importIntoList(*this, path))
        opendata();
}

void TfrmBaseList::btnTemplateClick() { saveImportTemplate(*this); }

void TfrmBaseList::btnPrintClick()
{
    FDQuery1.fetchAll(); // every row of the result, also of one still arriving
    printDataset(this, windowTitle(), &FDQuery1, cxGrid1->printColumns());
}

void TfrmBaseList::btnSelectClick()
{
    if (!Fselectmode)
        return;
    if (FDQuery1.recNo() < 0) {
        // With no current row the picker stays open and reports nothing chosen.
        FselectId = 0;
        return;
    }
    FselectId = FDQuery1.value(QStringLiteral("id")).toInt();
    accept();
}

void TfrmBaseList::cxGrid1DblClick(int)
{
    if (Fselectmode)
        btnSelectClick();
}

void TfrmBaseList::btnCloseClick()
{
    // Asks first when a row is being edited (done); in a tab the main window
    // releases the screen, and its tab, when it closes.
    reject();
}

bool TfrmBaseList::queryClose()
{
    // Nothing unsaved closes without a question; answering no keeps the screen open.
    if (!hasUnsavedChanges())
        return true;
    if (!askYesNo(this, QStringLiteral("关闭确认"), QStringLiteral("数据已修改，尚未保存，确定要退出吗？")))
        return false;
    discardChanges();
    return true;
}

void TfrmBaseList::discardChanges()
{
    cxGrid1->discardEditor();
    FDQuery1.cancel();
}

void TfrmBaseList::done(int result)
{
    // An accepted picker closes without asking; every other result goes through queryClose.
    if (result != QDialog::Accepted && !queryClose())
        return;
    TfrmBaseForm::done(result);
}
