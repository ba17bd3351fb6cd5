/*
 * A modal record dialog over FDQuery1: the constructor builds the editor area and the button row,
 * attaches the query hooks and links every state or row signal of FDQuery1 to updateButtons, so
 * the three buttons are only enabled while hasUnsavedChanges() holds. Saving runs verifydata(),
 * then posts, counts the save and either closes or appends a fresh row. Every close, whether by
 * cancel, the window's close button or accept, passes through done(), which asks before unsaved
 * changes are dropped by discardChanges(). An application-wide event filter turns Enter into a
 * move to the next control.
 */
#include "uBaseEdit.h"

#include "data/uFunction.h"
#include "data/udm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBaseEdit::TfrmBaseEdit(QWidget *parent) : TfrmBaseForm(parent), FDQuery1(dm().FDConnection1)
{
    // A fixed-size dialog with only a title and a close button, so the size grip is switched off
    // as well.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    Panel2 = new QWidget(this);
    Panel1 = new QWidget(this);
    btnSaveNew = new QPushButton(QStringLiteral("保存并新增"), Panel1);
    btncancel = new QPushButton(QStringLiteral("取消"), Panel1);
    btnsave = new QPushButton(QStringLiteral("保存"), Panel1);
    for (QPushButton *b : {btnSaveNew, btncancel, btnsave}) {
        b->setAutoDefault(false); // Enter moves on; it never saves by itself
        b->setMinimumWidth(100);
    }
    auto *bar = new QHBoxLayout(Panel1);
    bar->addStretch(1);
    bar->addWidget(btnSaveNew);
    bar->addWidget(btncancel);
    bar->addWidget(btnsave);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel1);

    connectGuarded(btnsave, &QPushButton::clicked, [this] { btnsaveClick(); });
    connectGuarded(btnSaveNew, &QPushButton::clicked, [this] { btnSaveNewClick(); });
    connectGuarded(btncancel, &QPushButton::clicked, [this] { btncancelClick(); });
    // The hooks are attached before the signal links below, so updateButtons sees FDQuery1 in the
    // state the hooks left it in.
    attachHooks(FDQuery1);
    // A descendant with rules of its own applies them at the end of its constructor.
    connectGuarded(&FDQuery1, &Dataset::stateChanged, [this] { updateButtons(); });
    connectGuarded(&FDQuery1, &Dataset::rowChanged, [this] { updateButtons(); });
    connectGuarded(&FDQuery1, &Dataset::rowRemoved, [this] { updateButtons(); });
    connectGuarded(&FDQuery1, &Dataset::rowsReset, [this] { updateButtons(); });
    // Called directly, not virtually: in the constructor the descendant's override is not yet
    // reachable, so the base rule sets the first state and every button starts disabled.
    TfrmBaseEdit::updateButtons();
    // Installed on the application rather than on each editor, so key presses reach eventFilter
    // for every control the descendant adds later; the destructor removes it again.
    qApp->installEventFilter(this);
}

TfrmBaseEdit::~TfrmBaseEdit() { qApp->removeEventFilter(this); }

TfrmDM &TfrmBaseEdit::dm() const { return TfrmDM::instance(); }

bool TfrmBaseEdit::hasUnsavedChanges() const
{
    // A cached FDQuery1 can hold posted rows that are not saved yet, and those count as changes
    // just as the row being edited does.
    return FDQuery1.isEditing() || (FDQuery1.cachedUpdates() && FDQuery1.hasPendingUpdates());
}

void TfrmBaseEdit::updateButtons()
{
    const bool changed = hasUnsavedChanges();
    for (QPushButton *b : {btnSaveNew, btncancel, btnsave})
        b->setEnabled(changed);
}

void TfrmBaseEdit::discardChanges()
{
    // The row being edited goes first; for a cached FDQuery1 the posted but unsaved changes go
    // afterwards.
    FDQuery1.cancel();
    if (FDQuery1.cachedUpdates())
        FDQuery1.cancelUpdates();
}

void TfrmBaseEdit::btnsaveClick()
{
    // A refusal by verifydata or by the post leaves the dialog open with the row still being
    // edited.
    if (!verifydata())
        return;
    if (!FDQuery1.post())
        return;
    showInfo(this, QStringLiteral("保存"), QStringLiteral("保存成功!"));
    // The count rises only after a post that succeeded, so changeCount is zero after a dialog
    // closed without saving.
    ++FchangeCount;
    accept();
}

void TfrmBaseEdit::btnSaveNewClick()
{
    // Unlike "保存", this needs a row being edited; after a save the dialog stays open on a fresh
    // appended row.
    if (!FDQuery1.isEditing() || !verifydata())
        return;
    if (!FDQuery1.post())
        return;
    showInfo(this, QStringLiteral("保存"), QStringLiteral("保存成功!"));
    ++FchangeCount;
    FDQuery1.append();
}

void TfrmBaseEdit::btncancelClick()
{
    // The changes go before done() is called, so done finds nothing unsaved and closes without
    // asking.
    discardChanges();
    done(QDialog::Rejected);
}

void TfrmBaseEdit::done(int result)
{
    if (hasUnsavedChanges()) {
        // Answering no keeps the dialog open and the changes as they are.
        if (!askYesNo(this, QStringLiteral("退出"), QStringLiteral("数据已修改尚未保存，确定要退出吗？")))
            return;
        discardChanges();
    }
    TfrmBaseForm::done(result);
}

bool TfrmBaseEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Because the filter sees the whole application, only events whose widget lies in this
    // dialog's own window move the focus here.
    if (m_keyPreview && isEnterForNextControl(watched, event) && static_cast<QWidget *>(watched)->window() == this) {
        showFocusMark(this);
        focusNextChild(); // the key still reaches the control
    }
    return TfrmBaseForm::eventFilter(watched, event);
}
