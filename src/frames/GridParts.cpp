/*
 * Provides the grid's table view, its row-number header, a strip drawn in line with the columns,
 * and the cell delegate. GridTable lets mayEdit veto an edit that would open, and orders each
 * commit and close so that a commit showing a message box still finds its editor. On Enter it
 * moves to the next visible cell. GridDelegate builds an editor for each GridColumn kind and fits
 * it with limitToColumn. It paints numbers, centred check boxes, buttons and find-panel hits, and
 * records whether the last commit was taken, which commitOpenEditor reads. The delegate's
 * callbacks are set from outside and each is checked before it is called.
 */
#include "GridParts.h"

#include "DateParts.h"
#include "FieldLimits.h"
#include "GridModels.h"
#include "GroupRowsModel.h"
#include "data/SlotGuard.h"
#include "data/udm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStylePainter>
#include <QToolButton>

// --- GridTable -----------------------------------------------------------------

GridTable::GridTable(QWidget *parent) : QTableView(parent)
{
    // The row header draws row numbers and marks the current row with an arrow.
    setVerticalHeader(new IndicatorHeader(this));
    // The first direct button child is the corner button between the two headers; eventFilter
    // takes over its painting.
    if (auto *corner = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
        corner->installEventFilter(this);
}

bool GridTable::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true stops the button's own painting, and a header section showing "≡" is drawn in
    // its place.
    if (event->type() == QEvent::Paint && watched->inherits("QAbstractButton")) {
        paintCorner(static_cast<QWidget *>(watched));
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void GridTable::paintCorner(QWidget *corner)
{
    QStylePainter p(corner);
    QStyleOptionHeader opt;
    opt.initFrom(corner);
    opt.rect = corner->rect();
    opt.position = QStyleOptionHeader::OnlyOneSection;
    opt.text = QStringLiteral("≡");
    opt.textAlignment = Qt::AlignCenter;
    p.drawControl(QStyle::CE_Header, opt);
}

void GridTable::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // The empty-grid text is drawn after the normal painting, 8 pixels below the viewport's top,
    // only when there are no rows.
    if (model() && model()->rowCount() > 0)
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, emptyText());
}

QString GridTable::emptyText() { return QStringLiteral("<空空如也>"); }

bool GridTable::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // These are the same conditions under which QAbstractItemView would open an editor: the cell
    // is editable, no editor is open and the trigger is allowed.
    const bool opensEditor = index.isValid() && (index.flags() & Qt::ItemIsEditable) && state() != EditingState &&
                             (trigger == AllEditTriggers || (trigger & editTriggers()));
    // A key press with no text (arrows, function keys, modifiers alone) goes to Qt without asking
    // mayEdit, so a veto never blocks navigation keys.
    if (opensEditor && trigger != AllEditTriggers && trigger == AnyKeyPressed) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key || key->text().isEmpty())
            return QTableView::edit(index, trigger, event);
    }
    // mayEdit is asked only when an editor would really open. Returning false leaves the cell
    // closed.
    if (opensEditor && mayEdit && !mayEdit(index))
        return false;
    return QTableView::edit(index, trigger, event);
}

// While editing, the current cell's index widget is the open editor.
QWidget *GridTable::openEditor() const { return state() == EditingState ? indexWidget(currentIndex()) : nullptr; }

// Returns true when no editor is open or its value was taken. Returns false with the editor still
// open and focused, so the caller can hold back whatever it was about to do.
bool GridTable::commitOpenEditor()
{
    QWidget *editor = openEditor();
    if (!editor)
        return true;
    // With a delegate that is not a GridDelegate, the commit always counts as taken.
    auto *delegate = qobject_cast<GridDelegate *>(itemDelegateForIndex(currentIndex()));
    // This goes through the override below, which guards against re-entry during the commit.
    commitData(editor);
    if (delegate && !delegate->lastCommitTaken()) {
        editor->setFocus();
        return false;
    }
    // NoHint closes the editor without moving on to another cell.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void GridTable::discardOpenEditor()
{
    // RevertModelCache closes the editor without writing its value.
    if (QWidget *editor = openEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool GridTable::ownsEditor(QWidget *editor) const
{
    // A text editor grows to the right as a long text is typed, so its centre may
    // lie over the next cells; its top-left corner always stays in its own cell.
    return editor && indexWidget(indexAt(editor->geometry().topLeft() + QPoint(1, 1))) == editor;
}

void GridTable::commitData(QWidget *editor)
{
    // Qt sends the commit and the close of an editor as two queued calls; a
    // message box shown by the commit runs an event loop that would deliver
    // the close, and delete the editor, before the commit has returned. A call
    // for an editor already closed that way is late and has nothing to do.
    if (m_committing || !ownsEditor(editor))
        return;
    // While m_committing is set, a closeEditor for this editor is deferred rather than deleting
    // the editor under the commit.
    m_committing = editor;
    GridDelegate::setCommitting(editor, true);
    QTableView::commitData(editor);
    GridDelegate::setCommitting(editor, false);
    m_committing = nullptr;
    // A close that arrived during the commit runs now, with the hint it was given.
    if (m_closeAfterCommit) {
        m_closeAfterCommit = false;
        closeEditor(editor, m_closeHint);
    }
}

void GridTable::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // If several closes arrive during one commit, the hint of the last one is the one used.
    if (editor && editor == m_committing) {
        m_closeAfterCommit = true;
        m_closeHint = hint;
        return;
    }
    // A close for an editor no longer in any cell is late and is ignored.
    if (!ownsEditor(editor))
        return;
    // Enter commits the cell and goes on to the next one.
    const bool advance = hint == QAbstractItemDelegate::SubmitModelCache;
    // SubmitModelCache is replaced by NoHint so that moveToNextCell, not Qt, chooses the next
    // cell, skipping hidden columns and rows.
    QTableView::closeEditor(editor, advance ? QAbstractItemDelegate::NoHint : hint);
    if (advance)
        moveToNextCell();
}

void GridTable::moveToNextCell()
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return;
    const QHeaderView *h = horizontalHeader();
    // Columns are walked in visual order, so moved columns are followed and hidden ones are
    // skipped.
    for (int visual = h->visualIndex(cur.column()) + 1; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical)) {
            setCurrentIndex(model()->index(cur.row(), logical));
            return;
        }
    }
    // Past the last visible column, the first visible column of the next shown row becomes
    // current. On the last row nothing moves.
    for (int r = cur.row() + 1; r < model()->rowCount(); ++r) {
        if (isRowHidden(r))
            continue;
        for (int visual = 0; visual < h->count(); ++visual) {
            const int logical = h->logicalIndex(visual);
            if (!h->isSectionHidden(logical)) {
                setCurrentIndex(model()->index(r, logical));
                return;
            }
        }
    }
}

void GridTable::keyPressEvent(QKeyEvent *event)
{
    // While an editor is open, these keys go to the editor and Qt's own handling.
    if (state() != EditingState) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            moveToNextCell();
            return;
        }
        // Insert with no modifier and Ctrl+Delete only emit signals; adding and removing rows is
        // left to whatever connects to them.
        if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
            emit insertRequested();
            return;
        }
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
            emit deleteRequested();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// --- IndicatorHeader --------------------------------------------------------------

IndicatorHeader::IndicatorHeader(QTableView *table) : QHeaderView(Qt::Vertical, table), m_table(table)
{
    // The header cannot select or highlight rows. Its sections keep one fixed height of font
    // height plus 8.
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultSectionSize(fontMetrics().height() + 8);
    setSectionResizeMode(QHeaderView::Fixed);
}

QSize IndicatorHeader::sizeHint() const
{
    // 30 pixels, wider only when the row numbers need it. The height is that
    // of a row: the frame's own hint would measure the texts of up to 200 rows
    // after every row added, which makes entering thousands of lines crawl.
    const int digits = QString::number(qMax(1, count())).size();
    const int needed = fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('9'))) + 10;
    return {qMax(30, needed), defaultSectionSize()};
}

void IndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.position = QStyleOptionHeader::Middle;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    // The current row shows a red arrow instead of its number.
    const bool current = m_table->currentIndex().isValid() && m_table->currentIndex().row() == logicalIndex;
    painter->setPen(current ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    // Group rows carry no number; the rows under them are counted on as if the group rows were not there.
    const auto *groups = qobject_cast<const GroupRowsModel *>(m_table->model());
    const int number = groups ? groups->rowNumber(logicalIndex) : logicalIndex + 1;
    // A row number of zero or less draws no text.
    if (current)
        painter->drawText(rect, Qt::AlignCenter, QStringLiteral("➤"));
    else if (number > 0)
        painter->drawText(rect, Qt::AlignCenter, QString::number(number));
    painter->restore();
}

// --- GridStrip ----------------------------------------------------------------------

GridStrip::GridStrip(QTableView *table, bool headerLook, QWidget *parent)
    : QWidget(parent), m_table(table), m_headerLook(headerLook)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GridStrip::sizeHint() const { return {100, fontMetrics().height() + 10}; }

void GridStrip::paintEvent(QPaintEvent *)
{
    // cells is a callback; without it the strip stays blank.
    if (!cells)
        return;
    QPainter p(this);
    const QHeaderView *h = m_table->horizontalHeader();
    // The origin is the viewport's left edge, past the table's frame and row header. The clip
    // keeps columns scrolled out of view from drawing over it.
    const int origin = m_table->frameWidth() + m_table->verticalHeader()->width();
    p.setClipRect(QRect(origin, 0, m_table->viewport()->width(), height()));
    for (const Cell &cell : cells()) {
        // Each cell spans the union of its visible sections. Example: sections at 100 (50 wide)
        // and 150 (80 wide) give 100..230. A cell whose columns are all hidden leaves left greater
        // than right and is skipped.
        int left = INT_MAX, right = INT_MIN;
        for (int c : cell.columns) {
            if (h->isSectionHidden(c))
                continue;
            const int x = h->sectionViewportPosition(c);
            left = qMin(left, x);
            right = qMax(right, x + h->sectionSize(c));
        }
        if (left > right)
            continue;
        const QRect r(origin + left, 0, right - left, height());
        // Header look draws band captions as header sections; otherwise each cell is a framed,
        // right-aligned text, as in a footer.
        if (m_headerLook) {
            QStyleOptionHeader opt;
            opt.initFrom(this);
            opt.rect = r;
            opt.text = cell.text;
            opt.textAlignment = Qt::AlignCenter;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        } else {
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignRight, cell.text);
        }
    }
}

// --- GridDelegate ---------------------------------------------------------------------

namespace {
// Marks the text box inside an ellipsis editor.
const char *const kEllipsisText = "ckEllipsisText";
// Marks an editor while its value is being committed.
const char *const kCommitting = "ckCommitting";
} // namespace

GridDelegate::GridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void GridDelegate::setCommitting(QWidget *editor, bool on) { editor->setProperty(kCommitting, on); }

int GridDelegate::decimalsOf(int decimalsKind)
{
    // decimalsKind 1..3 picks one of these company fields. Any other kind, no TfrmDM instance, or
    // no usable row or field gives 2.
    static const char *const columns[] = {"quantity_size", "price_size", "amount_size"};
    if (decimalsKind < 1 || decimalsKind > 3 || !TfrmDM::exists())
        return 2;
    const Dataset &company = TfrmDM::instance().fdCompany;
    const QString name = QString::fromLatin1(columns[decimalsKind - 1]);
    if (!company.isActive() || company.isEmpty() || !company.hasField(name))
        return 2;
    // Example: decimalsKind 2 reads price_size from the company row.
    return company.value(name).toInt();
}

QRect GridDelegate::buttonRect(const QRect &cell, const GridColumn &column)
{
    // A captioned button fills its cell; "…" sits at the right.
    const int w = column.buttonText.isEmpty() ? qMin(cell.width(), 24) : cell.width() - 2;
    return {cell.right() - w + 1, cell.top() + 1, w, cell.height() - 2};
}

QRect GridDelegate::checkRect(const QStyleOptionViewItem &option)
{
    const QWidget *w = option.widget;
    const QStyle *style = w ? w->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, w);
    // The style's indicator size is centred in the whole cell; paint and editorEvent both use this
    // rectangle.
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, box.size(), option.rect);
}

void GridDelegate::paintCentredCheck(QPainter *painter, const QStyleOptionViewItem &option)
{
    const QWidget *w = option.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    QStyleOptionViewItem cell = option;
    // The cell background is drawn first without its indicator or text; then the indicator is
    // drawn centred, with no focus frame.
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, w);
    QStyleOptionViewItem check = option;
    check.rect = checkRect(option);
    check.state &= ~QStyle::State_HasFocus;
    check.state |= option.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, w);
}

QString GridDelegate::numberText(const GridColumn &column, const QVariant &value)
{
    // A null value stays empty rather than showing as 0 with decimals.
    return value.isNull() ? QString() : QString::number(value.toDouble(), 'f', decimalsOf(column.decimalsKind));
}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const GridColumn *col = columnAt ? columnAt(index.column()) : nullptr;
    if (col && col->kind == EditorKind::Number) {
        // The edit value is formatted rather than the display text, so decimals follow the company
        // settings.
        option->text = numberText(*col, index.data(Qt::EditRole));
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    if (col && col->kind == EditorKind::Check)
        option->displayAlignment = Qt::AlignCenter;
    // A column's own alignment overrides the alignment of its kind.
    if (col && col->alignment)
        option->displayAlignment = col->alignment;
    // One "*" per character of the display text.
    if (col && col->kind == EditorKind::Masked)
        option->text = QString(option->text.size(), QLatin1Char('*'));
    if (col && col->icon && cellIcon) {
        option->icon = cellIcon(index, *col);
        if (!option->icon.isNull())
            option->features |= QStyleOptionViewItem::HasDecoration;
    }
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = editorOfKind(parent, option, index);
    // For a number column, limitToColumn replaces the ±1e12 range set by editorOfKind with its own
    // wider range.
    if (const GridColumn *col = columnAt ? columnAt(index.column()) : nullptr; col && dataset)
        limitToColumn(editor, dataset(), col->field);
    return editor;
}

QWidget *GridDelegate::editorOfKind(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn *col = columnAt ? columnAt(index.column()) : nullptr;
    if (!col)
        return QStyledItemDelegate::createEditor(parent, option, index);
    switch (col->kind) {
    case EditorKind::Ellipsis: {
        // The view sees only the box. Focus is proxied to the text box, and the "…" button sits to
        // its right.
        auto *box = new QWidget(parent);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *edit = new QLineEdit(box);
        edit->setProperty(kEllipsisText, true);
        // The filter sends the text box's keys and focus loss to ellipsisTextEvent.
        edit->installEventFilter(const_cast<GridDelegate *>(this));
        auto *button = new QToolButton(box);
        button->setText(QStringLiteral("…"));
        layout->addWidget(edit);
        layout->addWidget(button);
        box->setFocusProxy(edit);
        // The persistent index follows the cell if rows move while the picker is open. The column
        // is captured by value.
        const QPersistentModelIndex cell(index);
        const GridColumn column = *col;
        connectGuarded(button, &QToolButton::clicked, box, [this, column, edit, cell] {
            if (!buttonClicked || !cell.isValid())
                return;
            buttonClicked(cell, column);
            // The picker may have changed the field: the editor shows what the row now holds,
            // so closing it does not write the old text back.
            if (cell.isValid())
                edit->setText(cell.data(Qt::EditRole).toString());
        });
        return box;
    }
    case EditorKind::Masked: {
        auto *edit = new QLineEdit(parent);
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case EditorKind::DropDown: {
        auto *combo = new QComboBox(parent);
        combo->addItems(col->items);
        return combo;
    }
    case EditorKind::Date: {
        auto *date = new QDateEdit(parent);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        typeOverDateParts(date);
        return date;
    }
    case EditorKind::DateTime: {
        auto *date = new QDateTimeEdit(parent);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        typeOverDateParts(date);
        return date;
    }
    case EditorKind::Number: {
        auto *spin = new QDoubleSpinBox(parent);
        spin->setRange(-1e12, 1e12);
        spin->setDecimals(decimalsOf(col->decimalsKind));
        // No up and down arrows: the number is typed.
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return spin;
    }
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // A value not among the items gives index -1, which leaves no choice selected.
        combo->setCurrentIndex(combo->findText(v.toString()));
    } else if (auto *date = qobject_cast<QDateTimeEdit *>(editor)) {
        // A QDate value starts at midnight. A null or invalid value shows the current date and
        // time.
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        date->setDateTime(dt.isValid() ? dt : QDateTime::currentDateTime());
    } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor)) {
        spin->setValue(v.toDouble());
    } else if (auto *edit = editor->findChild<QLineEdit *>(); edit && !qobject_cast<QLineEdit *>(editor)) {
        edit->setText(v.toString());
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    bool taken = true;
    const auto commit = [&] {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            taken = model->setData(index, combo->currentText());
        } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
            taken = model->setData(index, date->date());
        } else if (auto *dateTime = qobject_cast<QDateTimeEdit *>(editor)) {
            taken = model->setData(index, dateTime->dateTime());
        } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor)) {
            taken = model->setData(index, spin->value());
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            taken = model->setData(index, line->text());
        } else if (auto *edit = editor->findChild<QLineEdit *>()) {
            const GridColumn *col = columnAt ? columnAt(index.column()) : nullptr;
            // onValidate is called only for a changed text. An unchanged text counts as taken and
            // writes nothing.
            if (col && col->onValidate) {
                if (edit->text() != index.data(Qt::EditRole).toString())
                    taken = col->onValidate(edit->text());
            } else {
                taken = model->setData(index, edit->text());
            }
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    };
    // Qt calls this from its own dispatch: an error of the screen's code stops here, shown.
    if (!guarded)
        commit();
    else if (!guarded(commit))
        taken = false;
    // A guarded call that fails counts as refused. commitOpenEditor reads this flag through
    // lastCommitTaken.
    m_commitTaken = taken;
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn *col = columnAt ? columnAt(index.column()) : nullptr;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);

    // A button column has no field text: the cell background is drawn, then a push button within
    // buttonRect.
    if (col && col->kind == EditorKind::Button) {
        opt.text.clear();
        const QWidget *w = opt.widget;
        QStyle *style = w ? w->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        QStyleOptionButton button;
        button.rect = buttonRect(opt.rect, *col);
        button.text = col->buttonText.isEmpty() ? QStringLiteral("…") : col->buttonText;
        button.state = QStyle::State_Enabled;
        if (style)
            style->drawControl(QStyle::CE_PushButton, &button, painter, w);
        return;
    }
    // The centred check is drawn only when the item carries a check indicator.
    if (col && col->kind == EditorKind::Check && (opt.features & QStyleOptionViewItem::HasCheckIndicator)) {
        paintCentredCheck(painter, opt);
        return;
    }

    // Find panel matches: yellow text on red.
    QList<QPair<int, int>> hits;
    if (findTerms && !opt.text.isEmpty()) {
        for (const FindTerm &t : findTerms()) {
            if (t.mode == FindTerm::Mode::Excluded)
                continue;
            // Every occurrence of every non-excluded term is found, ignoring case. Example: "aba"
            // with term "a" gives hits (0,1) and (2,1).
            for (int from = 0; (from = opt.text.indexOf(t.text, from, Qt::CaseInsensitive)) >= 0; from += t.text.size())
                hits.append({from, t.text.size()});
        }
    }
    if (hits.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Hits are sorted by start; any hit overlapping an earlier one is skipped further down.
    std::sort(hits.begin(), hits.end());
    // The cell is drawn without text, then the text is drawn part by part within the style's text
    // rectangle, narrowed by 3 pixels on each side.
    const QString text = opt.text;
    opt.text.clear();
    const QWidget *w = opt.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w).adjusted(3, 0, -3, 0);
    painter->save();
    painter->setFont(opt.font);
    painter->setClipRect(textRect);
    const QFontMetrics fm(opt.font);
    const QColor normal =
        opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
    const QVariant fg = index.data(Qt::ForegroundRole);
    // A foreground colour from the model, such as the red of stopped rows, is kept for the parts
    // that are not hits.
    const QColor textColour = fg.canConvert<QBrush>() && fg.isValid() ? fg.value<QBrush>().color() : normal;
    int x = textRect.left();
    // For right alignment, drawing starts where the whole text would end at the right edge.
    if (opt.displayAlignment & Qt::AlignRight)
        x = textRect.right() - fm.horizontalAdvance(text);
    int pos = 0;
    auto drawPart = [&](const QString &part, bool hit) {
        const int width = fm.horizontalAdvance(part);
        const QRect r(x, textRect.top(), width, textRect.height());
        if (hit) {
            painter->fillRect(r, Qt::red);
            painter->setPen(Qt::yellow);
        } else {
            painter->setPen(textColour);
        }
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, part);
        x += width;
    };
    for (const auto &h : std::as_const(hits)) {
        // Example: in "abcd" with hits (0,2) and (1,2), the second starts at 1, before pos 2, so
        // it is skipped.
        if (h.first < pos)
            continue;
        drawPart(text.mid(pos, h.first - pos), false);
        drawPart(text.mid(h.first, h.second), true);
        pos = h.first + h.second;
    }
    drawPart(text.mid(pos), false);
    painter->restore();
}

namespace {
// Focus going to another window (a picker, a message box, the window manager
// handing the activation round) or to a popup: the edit goes on when the
// focus comes back to the window, which gives it to the editor again.
bool focusLeftTheWindow(const QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    // Only window activation and popups count; a focus move within the window ends the edit as
    // usual.
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}
} // namespace

bool GridDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Events of an ellipsis text box never reach the base filter as the view's editor. When
    // ellipsisTextEvent returns false, the event goes on to the text box itself.
    if (watched->property(kEllipsisText).toBool()) {
        auto *box = qobject_cast<QWidget *>(watched->parent());
        return box && ellipsisTextEvent(box, event);
    }
    // Returning false lets the focus loss through without the base class committing and closing
    // the editor.
    if (focusLeftTheWindow(event))
        return false;
    return QStyledItemDelegate::eventFilter(watched, event);
}

// The text box of an ellipsis editor holds the focus for the whole editor
// (the view knows only the box): its keys and its loss of the focus stand for
// the box's. Nothing reaches Qt's own handling as if the text box were an
// editor of the view.
bool GridDelegate::ellipsisTextEvent(QWidget *box, QEvent *event)
{
    // While the box's value is committed the view listens to none of the
    // box's events; a message box shown meanwhile must not end the edit.
    if (box->property(kCommitting).toBool())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // The key is filtered as if it came to the box, so Tab, Enter and Escape commit or close
        // the whole ellipsis editor.
        return QStyledItemDelegate::eventFilter(box, event);
    case QEvent::FocusOut:
        // The "…" button's picker or a message box takes the focus into another window.
        return !focusLeftTheWindow(event) && QStyledItemDelegate::eventFilter(box, event);
    default:
        return false;
    }
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    const GridColumn *col = columnAt ? columnAt(index.column()) : nullptr;
    // A left-button release inside buttonRect runs the column's action and is consumed; elsewhere
    // in the cell it falls through.
    if (col && col->kind == EditorKind::Button && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect, *col).contains(mouse->position().toPoint())) {
            if (buttonClicked)
                buttonClicked(index, *col);
            return true;
        }
    }
    if (col && col->kind == EditorKind::Check) {
        // Qt looks for the box at the cell's left edge: shift the cell so that it finds the centred one.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *w = opt.widget;
        const QStyle *style = w ? w->style() : QApplication::style();
        QStyleOptionViewItem shifted = option;
        // The cell is shifted by the gap between the centred box and the box the style places at
        // the left, so the base class's hit test finds the drawn box.
        shifted.rect.translate(
            checkRect(opt).left() - style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, w).left(), 0);
        return QStyledItemDelegate::editorEvent(event, model, shifted, index);
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
