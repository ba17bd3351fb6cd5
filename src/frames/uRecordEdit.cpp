/*
 * Runs the record dialogs of the class tree screens. The constructor puts a property grid in
 * Panel2 and a class drop-down over FDClass. openData loads the one row ID from mainSql, and the
 * descendant's setRows and setNameRule calls shape the grid and the save check. Picking a class
 * writes it into the row, and new rows get defaults and the class set in classID and className.
 */
#include "uRecordEdit.h"

#include "data/UnitConverionPy.h"
#include "data/uFunction.h"

#include <QDateTime>
#include <QVBoxLayout>

TfrmRecordEdit::TfrmRecordEdit(QWidget *parent) : TfrmBaseEdit(parent), FDClass(FDQuery1.connection())
{
    // The grid moves to the next row on Enter by itself.
    setKeyPreview(false);
    cxDBVerticalGrid1 = new PropertyGrid(Panel2);
    auto *layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxDBVerticalGrid1);

    dxDBTreeView1 = new ClassDropDown(this);
    dxDBTreeView1->setDataset(&FDClass);
    // The drop-down reports the chosen id through connectGuarded, so an error while writing the
    // class into the row is shown over this form.
    connectGuarded(dxDBTreeView1, &ClassDropDown::chosen, [this](int id) { pickClass(id); });
}

void TfrmRecordEdit::openData()
{
    // mainSql ends in "where 1=1", so the id condition is appended directly: with ID 7 the
    // statement ends "where 1=1 and a.id=7".
    FDQuery1.setSql(mainSql + QStringLiteral(" and a.id=") + QString::number(ID));
    FDQuery1.open();
    FDClass.open();
}

PropertyRow TfrmRecordEdit::classRow(const QString &caption)
{
    return {.field = QStringLiteral("class_name"),
            .caption = caption,
            .kind = EditorKind::Ellipsis,
            .onButton = [this] { showClassPicker(); }};
}

void TfrmRecordEdit::setRows(const QList<PropertyCategory> &categories, int width)
{
    cxDBVerticalGrid1->setCategories(categories);
    cxDBVerticalGrid1->setDataset(&FDQuery1);
    setFixedSize(width, sizeHint().height()); // every row in sight, no scrolling
}

void TfrmRecordEdit::setNameRule(const QString &field, const QString &message)
{
    m_nameField = field;
    m_nameMessage = message;
}

void TfrmRecordEdit::showEvent(QShowEvent *event)
{
    TfrmBaseEdit::showEvent(event);
    focusFirstRow();
}

void TfrmRecordEdit::btnSaveNewClick()
{
    // The count is taken before the base save; only when it grew, meaning a row was saved, does
    // the focus go back to the first row.
    const int saved = changeCount();
    TfrmBaseEdit::btnSaveNewClick();
    // The next record is typed from the top, as the first one was.
    if (changeCount() > saved)
        focusFirstRow();
}

void TfrmRecordEdit::focusFirstRow()
{
    const QStringList fields = cxDBVerticalGrid1->fields();
    if (!fields.isEmpty())
        cxDBVerticalGrid1->focusRow(fields.first());
}

void TfrmRecordEdit::showClassPicker()
{
    // The drop-down is anchored under the class_name editor's box, so the grid needs a class_name
    // row (classRow) before this runs.
    QWidget *box = cxDBVerticalGrid1->editor(QStringLiteral("class_name"))->parentWidget();
    dxDBTreeView1->dropDownBelow(box, FDQuery1.value(QStringLiteral("class_id")).toInt());
}

void TfrmRecordEdit::pickClass(int classId)
{
    // An id not among the loaded classes leaves the row unchanged; a found one also moves FDClass
    // onto that class, where class_name is read from.
    if (!FDClass.locate(QStringLiteral("id"), classId))
        return;
    FDQuery1.setValue(QStringLiteral("class_id"), classId);
    if (FDQuery1.hasField(QStringLiteral("class_name")))
        FDQuery1.setValue(QStringLiteral("class_name"), FDClass.value(QStringLiteral("class_name")));
}

void TfrmRecordEdit::FDQuery1NewRecord()
{
    FDQuery1.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime());
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
    FDQuery1.setValue(QStringLiteral("del"), false);
    // classID and className are whatever the caller set before opening.
    FDQuery1.setValue(QStringLiteral("class_id"), classID);
    if (FDQuery1.hasField(QStringLiteral("class_name")))
        FDQuery1.setValue(QStringLiteral("class_name"), className);
}

bool TfrmRecordEdit::FDQuery1BeforePost()
{
    // A dialog that never called setNameRule saves without a check.
    if (m_nameField.isEmpty())
        return true;
    const QString name = FDQuery1.value(m_nameField).toString();
    if (name.isEmpty()) {
        showWarning(this, QStringLiteral("保存"), m_nameMessage);
        FDQuery1.markRefused(m_nameField);
        return false;
    }
    // pym is recomputed from the name on every post, so it follows renames.
    FDQuery1.setValue(QStringLiteral("pym"), getPinyinCode(name));
    return true;
}
