/*
 * Builds a vertical grid of captioned editors, one per dataset field, grouped under bold headings,
 * and keeps the editors in step with the dataset's current row. setCategories lays out the rows
 * and creates their editors; setDataset subscribes to the dataset so that row, state and reset
 * signals all reload the editors through loadValues. Editor signals reach the dataset through
 * write, which does nothing while m_loading is set by loadValue or setItems, and m_writingField
 * keeps the field being typed into from being reloaded during its own write. Either call order of
 * setDataset and setCategories works, since each ends by fitting the editors and loading values.
 * An event filter on every cell turns Enter, Tab and Backtab into wrap-around moves between rows,
 * and application focus changes repaint the focused row's caption.
 */
#include "PropertyGrid.h"

#include "DateParts.h"
#include "FieldLimits.h"
#include "GridParts.h"
#include "data/Dataset.h"
#include "data/SlotGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
// Colours of, in order, the grid lines, the category headings, the row captions and the caption of
// the focused row.
const QColor kLineColour(0xc8, 0xcc, 0xd2);
const QColor kHeadingColour(0xdc, 0xe4, 0xf0);
const QColor kCaptionColour(0xf4, 0xf5, 0xf7);
const QColor kFocusColour(0xff, 0xe8, 0xa6);
// Headings, captions and cells share this fixed height so the two columns of a row line up.
constexpr int kRowHeight = 26;

// A plain QWidget or QLabel paints no background of its own; setting the Window colour is only
// drawn once auto fill is switched on.
void fill(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Numbers are shown without trailing zeros: 12.5, not 12.5000000000.
QString numberText(const QVariant &v)
{
    // A null value shows as an empty editor, not as 0.
    if (v.isNull())
        return {};
    // 'f' never switches to exponent form, so a large or tiny value still prints as plain digits;
    // anything beyond ten places is rounded here.
    QString text = QString::number(v.toDouble(), 'f', 10);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    // 3.0 prints as "3.0000000000", loses its zeros to "3." and then its point, giving "3".
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // -0.0, or a negative value too small for ten places such as -1e-12, prints as "-0.0000000000"
    // and chops to "-0", which is shown as "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}
} // namespace

PropertyGrid::PropertyGrid(QWidget *parent) : QScrollArea(parent)
{
    // The body follows the viewport's width, so only vertical scrolling is ever needed.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget;
    fill(m_body, kLineColour); // the one-pixel gaps between the cells draw the grid lines
    m_layout = new QGridLayout(m_body);
    // A one-pixel margin with one-pixel spacing lets the line colour show around the outside of
    // the grid as well as between the cells.
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(1);
    // The editor column takes all width the caption column leaves.
    m_layout->setColumnStretch(1, 1);
    setWidget(m_body);
    // Any focus change in the application recolours the captions, including focus moving into a
    // cell by mouse.
    connectGuarded(qApp, &QApplication::focusChanged, this, [this] { highlightFocusedRow(); });
}

PropertyGrid::~PropertyGrid()
{
    // The editors go first, while the grid is whole; no change may reach the dataset on the way.
    disconnect(qApp, nullptr, this, nullptr);
    // With m_loading set, write ignores any signal an editor emits while being destroyed.
    m_loading = true;
    delete takeWidget();
    // The rows' widget pointers dangle once the body is gone, so the list is emptied after the
    // delete.
    m_rows.clear();
}

void PropertyGrid::setDataset(Dataset *ds)
{
    // A replaced dataset must no longer reload this grid or receive its writes through stale
    // connections.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    connectGuarded(ds, &Dataset::currentRowChanged, this, &PropertyGrid::loadValues);
    connectGuarded(ds, &Dataset::rowsReset, this, &PropertyGrid::loadValues);
    connectGuarded(ds, &Dataset::stateChanged, this, &PropertyGrid::loadValues);
    // Changes to other rows leave the editors alone; only the row the dataset stands on is shown.
    connectGuarded(ds, &Dataset::rowChanged, this, [this](int row) {
        if (m_ds && row == m_ds->recNo())
            loadValues();
    });
    connectGuarded(ds, &Dataset::fieldRefused, this, [this](const QString &field) {
        // A refused field with no row in this grid is ignored.
        if (rowOf(field))
            focusRow(field);
    });
    fitEditorsToColumns();
    loadValues();
}

void PropertyGrid::fitEditorsToColumns()
{
    if (!m_ds)
        return;
    for (const Row &row : std::as_const(m_rows)) {
        m_ds->setFieldCaption(row.def.field, row.def.caption);
        // decimalsKind 0 leaves the column's own decimals; a positive kind is turned into a count
        // of decimals by GridDelegate::decimalsOf.
        if (row.def.decimalsKind > 0)
            m_ds->setFieldDecimals(row.def.field, GridDelegate::decimalsOf(row.def.decimalsKind));
        limitToColumn(row.editor, m_ds, row.def.field);
    }
}

void PropertyGrid::setCategories(const QList<PropertyCategory> &categories)
{
    // One running layout row index shared by headings and property rows, so each heading sits
    // directly above its rows.
    int line = 0;
    for (const PropertyCategory &category : categories) {
        auto *heading = new QLabel(category.caption, m_body);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        heading->setFixedHeight(kRowHeight);
        heading->setContentsMargins(6, 0, 6, 0);
        fill(heading, kHeadingColour);
        // The heading spans both the caption and the editor column.
        m_layout->addWidget(heading, line++, 0, 1, 2);
        m_headings << heading;
        for (const PropertyRow &def : category.rows) {
            Row row;
            row.def = def;
            row.label = new QLabel(def.caption, m_body);
            row.label->setFixedHeight(kRowHeight);
            row.label->setContentsMargins(18, 0, 10, 0); // rows sit indented under their heading
            fill(row.label, kCaptionColour);
            row.cell = new QWidget(m_body);
            // The cell takes the palette's Base colour, the colour of input fields, so the editor
            // area stands apart from the caption.
            fill(row.cell, palette().color(QPalette::Base));
            auto *cellLayout = new QHBoxLayout(row.cell);
            cellLayout->setContentsMargins(2, 0, 0, 0);
            cellLayout->setSpacing(0);
            cellLayout->addWidget(createEditor(row));
            row.cell->setFixedHeight(kRowHeight);
            m_layout->addWidget(row.label, line, 0);
            m_layout->addWidget(row.cell, line++, 1);
            m_rows.append(row);
        }
    }
    m_layout->setRowStretch(line, 1);
    // The filler below the last row keeps the grid's own background rather than the lines' colour.
    auto *filler = new QWidget(m_body);
    fill(filler, palette().color(QPalette::Window));
    m_layout->addWidget(filler, line, 0, 1, 2);
    // Filters go onto each cell and every widget inside it at this point, including the inner line
    // edits of combo boxes and date edits; widgets created later inside a cell are not filtered.
    for (Row &row : m_rows)
        watchKeys(row.cell);
    fitEditorsToColumns();
    loadValues();
}

// Returns the widget to place in the row's cell and records in row.editor the widget that takes
// the focus; each lambda captures the field name, not the Row, and looks the row up when it runs.
QWidget *PropertyGrid::createEditor(Row &row)
{
    const PropertyRow &def = row.def;
    const QString field = def.field;
    switch (def.kind) {
    case EditorKind::Ellipsis: {
        auto *box = new QWidget;
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *edit = new QLineEdit(box);
        edit->setFrame(false);
        edit->setReadOnly(true); // the button chooses; a typed text would name nothing
        auto *button = new QToolButton(box);
        button->setText(QStringLiteral("…"));
        // The button takes no focus, so clicking it leaves the focus in the row and Tab never
        // stops on it.
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(edit, 1);
        layout->addWidget(button);
        connectGuarded(button, &QToolButton::clicked, this, [this, field] {
            // The row is focused and highlighted before onButton runs, so focusedField names this
            // row during the callback; rows without onButton ignore the click.
            if (const Row *r = rowOf(field); r && r->def.onButton) {
                focusRow(field);
                r->def.onButton();
            }
        });
        row.editor = edit;
        return box;
    }
    case EditorKind::DropDown: {
        auto *combo = new QComboBox;
        combo->setEditable(true);
        // Typed text is written to the field but never added to the list of choices.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setFrame(false);
        combo->addItems(def.items);
        // currentTextChanged also fires when loadValue or setItems sets the text; write ignores
        // those while m_loading is set.
        connectGuarded(combo, &QComboBox::currentTextChanged, this,
                       [this, field](const QString &text) { write(field, text); });
        row.editor = combo;
        return combo;
    }
    case EditorKind::Number: {
        auto *edit = new QLineEdit;
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *validator = new QDoubleValidator(edit);
        validator->setLocale(QLocale::c());
        validator->setNotation(QDoubleValidator::StandardNotation);
        edit->setValidator(validator);
        connectGuarded(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) {
            bool ok = false;
            // Text that does not convert, such as an empty editor or a lone "-", is written as a
            // null value.
            const double v = text.toDouble(&ok);
            write(field, ok ? QVariant(v) : QVariant());
        });
        row.editor = edit;
        return edit;
    }
    case EditorKind::DateTime:
    case EditorKind::Date: {
        auto *date = new QDateTimeEdit;
        date->setFrame(false);
        date->setCalendarPopup(true);
        // Without spin buttons the date is changed by typing or by the calendar popup.
        date->setButtonSymbols(QAbstractSpinBox::NoButtons);
        date->setDisplayFormat(def.kind == EditorKind::Date ? QStringLiteral("yyyy-MM-dd")
                                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        typeOverDateParts(date);
        connectGuarded(date, &QDateTimeEdit::dateTimeChanged, this, [this, field, date](const QDateTime &dt) {
            // The display format decides the value's type: a Date row writes a QDate, a DateTime
            // row, whose format has hours, a QDateTime.
            write(field, date->displayFormat().contains(QLatin1Char('H')) ? QVariant(dt) : QVariant(dt.date()));
        });
        row.editor = date;
        return date;
    }
    case EditorKind::Check: {
        auto *check = new QCheckBox;
        // clicked fires only on a user's click, not on setChecked from loadValue.
        connectGuarded(check, &QCheckBox::clicked, this, [this, field](bool on) { write(field, on); });
        row.editor = check;
        return check;
    }
    // Text and ReadOnly rows, and any other kind, get a plain line edit; only ReadOnly refuses
    // typing.
    default: {
        auto *edit = new QLineEdit;
        edit->setFrame(false);
        edit->setReadOnly(def.kind == EditorKind::ReadOnly);
        // textEdited fires only for typing, never for setText in loadValue, so loading a value
        // writes nothing back.
        connectGuarded(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) { write(field, text); });
        row.editor = edit;
        return edit;
    }
    }
}

void PropertyGrid::watchKeys(QWidget *w)
{
    w->installEventFilter(this);
    for (QWidget *child : w->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool PropertyGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are taken; every other event goes on to the scroll area's handling.
    if (event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        // A drop-down's or calendar's own popup keeps its keys.
        if (w && w->window() == window() && rowOfWidget(w) >= 0) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab:
                // Returning true consumes the key, so the editor itself never receives Enter or
                // Tab.
                focusNextRow();
                return true;
            case Qt::Key_Backtab:
                focusPriorRow();
                return true;
            default:
                break;
            }
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void PropertyGrid::write(const QString &field, const QVariant &value)
{
    // Nothing is written while editors are being filled from the dataset, nor without an active
    // dataset standing on a row.
    if (m_loading || !m_ds || !m_ds->isActive() || m_ds->recNo() < 0)
        return;
    // The editor being typed into keeps its text and cursor while the row reports the change.
    m_writingField = field;
    // setValue may signal rowChanged or stateChanged back to loadValues, which then reloads every
    // row but this one.
    const bool accepted = m_ds->setValue(field, value);
    m_writingField.clear();
    if (!accepted)
        loadValues(); // the row may not be changed: show what it holds
}

void PropertyGrid::loadValues()
{
    // The field being written is skipped so its editor's text and cursor survive the dataset's
    // echo.
    for (Row &row : m_rows)
        if (row.def.field != m_writingField)
            loadValue(row);
}

void PropertyGrid::loadValue(Row &row)
{
    // Without a dataset, an active row or the field, the value is null and the editor is cleared.
    const bool hasRow = m_ds && m_ds->isActive() && m_ds->recNo() >= 0 && m_ds->hasField(row.def.field);
    const QVariant v = hasRow ? m_ds->value(row.def.field) : QVariant();
    // m_loading stays set while the editor is changed so the change signals of combo boxes and
    // date edits are not written back.
    m_loading = true;
    if (auto *combo = qobject_cast<QComboBox *>(row.editor)) {
        combo->setEditText(v.toString());
    } else if (auto *date = qobject_cast<QDateTimeEdit *>(row.editor)) {
        // A QDate value is shown as the start of its day.
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        // An invalid or null date is set to the minimum, which this special text shows as blank.
        date->setSpecialValueText(QStringLiteral(" "));
        date->setDateTime(dt.isValid() ? dt : date->minimumDateTime());
    } else if (auto *check = qobject_cast<QCheckBox *>(row.editor)) {
        // A null value shows as unchecked.
        check->setChecked(v.toBool());
    } else if (auto *edit = qobject_cast<QLineEdit *>(row.editor)) {
        // Number rows show values through numberText, for example 12.5 rather than 12.5000000000.
        const QString text = row.def.kind == EditorKind::Number ? numberText(v) : v.toString();
        // Setting the same text again would reset the cursor, so the text is replaced only when it
        // differs.
        if (edit->text() != text)
            edit->setText(text);
    }
    m_loading = false;
}

QStringList PropertyGrid::headings() const
{
    QStringList out;
    for (const QLabel *l : m_headings)
        out << l->text();
    return out;
}

QStringList PropertyGrid::fields() const
{
    QStringList out;
    for (const Row &row : m_rows)
        out << row.def.field;
    return out;
}

// Linear search; with duplicate fields the first row wins. The pointer stays valid only until
// m_rows changes.
const PropertyGrid::Row *PropertyGrid::rowOf(const QString &field) const
{
    for (const Row &row : m_rows)
        if (row.def.field == field)
            return &row;
    return nullptr;
}

QString PropertyGrid::captionOf(const QString &field) const
{
    const Row *r = rowOf(field);
    return r ? r->def.caption : QString();
}

QWidget *PropertyGrid::editor(const QString &field) const
{
    const Row *r = rowOf(field);
    return r ? r->editor : nullptr;
}

QString PropertyGrid::shownText(const QString &field) const
{
    QWidget *w = editor(field);
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *date = qobject_cast<QDateTimeEdit *>(w))
        return date->text().trimmed();
    if (auto *check = qobject_cast<QCheckBox *>(w))
        return check->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    return {};
}

// Only DropDown rows have choices to replace; any other field, or an unknown one, is ignored.
void PropertyGrid::setItems(const QString &field, const QStringList &items)
{
    const Row *r = rowOf(field);
    auto *combo = r ? qobject_cast<QComboBox *>(r->editor) : nullptr;
    if (!combo)
        return;
    // Clearing the list changes the current text; m_loading keeps that from being written, and the
    // text shown before is put back afterwards.
    m_loading = true;
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setEditText(text);
    m_loading = false;
}

// A widget belongs to a row when it is the row's cell or lies inside it; a null widget, or one in
// no cell, gives -1.
int PropertyGrid::rowOfWidget(const QWidget *w) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (w && (w == m_rows[i].cell || m_rows[i].cell->isAncestorOf(w)))
            return i;
    return -1;
}

void PropertyGrid::focusRow(const QString &field)
{
    // The first row with the field is focused; an unknown field changes nothing.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].def.field != field)
            continue;
        m_rows[i].editor->setFocus(Qt::TabFocusReason);
        ensureWidgetVisible(m_rows[i].cell);
        // The row is remembered directly, since setFocus takes no effect while the window is
        // inactive and highlightFocusedRow would then find no focused row.
        m_focusedRow = i;
        highlightFocusedRow();
        return;
    }
}

QString PropertyGrid::focusedField() const
{
    const int i = rowOfWidget(window()->focusWidget());
    return i >= 0 ? m_rows[i].def.field : QString();
}

void PropertyGrid::moveFocus(int step)
{
    if (m_rows.isEmpty())
        return;
    int from = rowOfWidget(window()->focusWidget());
    // With the focus outside the grid, the last focused row is used; with none, the start is
    // chosen so that forward lands on the first row and backward on the last.
    if (from < 0)
        from = m_focusedRow >= 0 ? m_focusedRow : (step > 0 ? -1 : 0);
    // Adding the row count keeps the remainder non-negative: with 5 rows, from 4 forward gives
    // (4+1+5)%5 = 0 and from 0 backward gives (0-1+5)%5 = 4.
    const int next = (from + step + m_rows.size()) % m_rows.size();
    focusRow(m_rows[next].def.field);
}

void PropertyGrid::focusNextRow() { moveFocus(1); }
void PropertyGrid::focusPriorRow() { moveFocus(-1); }

void PropertyGrid::highlightFocusedRow()
{
    const int focused = rowOfWidget(window()->focusWidget());
    // When the focus leaves the grid the remembered row is kept, so Tab resumes from it; all
    // captions still turn plain.
    if (focused >= 0)
        m_focusedRow = focused;
    for (int i = 0; i < m_rows.size(); ++i)
        fill(m_rows[i].label, i == focused ? kFocusColour : kCaptionColour);
}

QSize PropertyGrid::sizeHint() const
{
    const QSize body = m_body->sizeHint();
    // The frame is added on both sides so the scroll area asks for room to show the whole body
    // without scrolling.
    return {body.width() + 2 * frameWidth(), body.height() + 2 * frameWidth()};
}
