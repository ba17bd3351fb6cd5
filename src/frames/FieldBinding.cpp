/*
 * Keeps plain editors in step with the current row of a Dataset. Each bind call records a reader
 * that copies the field into its editor, and connects the editor's change signal so the new value
 * is written back through setValue. refresh runs every reader and is triggered by the dataset's
 * row, current-row and reset signals. When the dataset refuses a write, refresh shows the row as
 * it stands, which throws the typed value away. A field the row refuses while it is being edited
 * takes the focus into its box.
 */
#include "FieldBinding.h"

#include "FieldLimits.h"
#include "data/Dataset.h"
#include "data/SlotGuard.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>

FieldBinding::FieldBinding(Dataset &dataset, QObject *parent) : QObject(parent), m_ds(dataset)
{
    // A change to any row other than recNo() leaves the editors alone, since they only ever show
    // the current row.
    connectGuarded(&m_ds, &Dataset::rowChanged, this, [this](int row) {
        if (row == m_ds.recNo())
            refresh();
    });
    connectGuarded(&m_ds, &Dataset::currentRowChanged, this, &FieldBinding::refresh);
    connectGuarded(&m_ds, &Dataset::rowsReset, this, &FieldBinding::refresh);
    connectGuarded(&m_ds, &Dataset::fieldRefused, this, [this](const QString &field) {
        // m_boxes holds the last editor bound under each field name. A refused field that has no
        // box moves no focus, and neither does a refusal outside edit state.
        if (QWidget *box = m_boxes.value(field); box && m_ds.isEditing()) {
            box->setFocus(Qt::OtherFocusReason);
            if (auto *edit = qobject_cast<QLineEdit *>(box))
                edit->selectAll();
        }
    });
}

void FieldBinding::refresh()
{
    // The readers' setValue and setDate calls fire valueChanged and dateChanged. The flag lets
    // those handlers tell such echoes from a person's change, so loading a row never writes it
    // back.
    m_loading = true;
    for (const auto &read : std::as_const(m_readers))
        read();
    m_loading = false;
}

void FieldBinding::bind(QLineEdit *edit, const QString &field, const QString &caption)
{
    m_ds.setFieldCaption(field, caption);
    m_boxes.insert(field, edit);
    edit->setProperty(kFieldProperty, field);
    limitToColumn(edit, &m_ds, field);
    m_readers.append([this, edit, field] {
        // With no current row (recNo() below zero) or a field the dataset lacks, the box is
        // emptied.
        const QString text = m_ds.recNo() >= 0 && m_ds.hasField(field) ? m_ds.value(field).toString() : QString();
        // Only a real difference is shown, so the caret stays where the person is typing.
        if (edit->text() != text)
            edit->setText(text);
    });
    // textEdited fires only for typing, never for setText, so the reader's writes never come back
    // here and no m_loading check is needed.
    connectGuarded(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) {
        if (!m_ds.setValue(field, text))
            refresh(); // the row may not change: show it as it is
    });
    // Runs every reader, not just the new one, so the box shows the current value as soon as it is
    // bound.
    refresh();
}

void FieldBinding::bind(QSpinBox *spin, const QString &field)
{
    m_boxes.insert(field, spin);
    m_readers.append([this, spin, field] {
        // With no current row the spin box keeps whatever it last showed, whereas the text box is
        // cleared.
        if (m_ds.recNo() >= 0 && m_ds.hasField(field))
            spin->setValue(m_ds.value(field).toInt());
    });
    connectGuarded(spin, &QSpinBox::valueChanged, this, [this, field](int value) {
        if (m_loading)
            return;
        if (!m_ds.setValue(field, value))
            refresh();
    });
    refresh();
}

void FieldBinding::bind(QDateEdit *date, const QString &field)
{
    m_boxes.insert(field, date);
    m_readers.append([this, date, field] {
        const QDateTime shown =
            m_ds.recNo() >= 0 && m_ds.hasField(field) ? m_ds.value(field).toDateTime() : QDateTime();
        // A null or invalid date-time shows the box's minimumDate. The dateChanged echo of that
        // write is dropped by the m_loading check.
        date->setDate(shown.isValid() ? shown.date() : date->minimumDate());
    });
    connectGuarded(date, &QDateEdit::dateChanged, this, [this, field](QDate day) {
        if (m_loading || m_ds.recNo() < 0)
            return;
        // Picking the day already stored does nothing, so a stored value with a time of day (say
        // 14:30) is not reset to midnight.
        if (m_ds.value(field).toDateTime().date() == day)
            return;
        // startOfDay stores local midnight of the picked day.
        if (!m_ds.setValue(field, day.startOfDay()))
            refresh();
    });
    refresh();
}
