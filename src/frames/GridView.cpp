/*
 * Builds the grid screen part around a Dataset: a find line, a group box, a band strip, the table
 * and a footer strip, stacked top to bottom. Rows pass from the dataset through a DatasetModel and
 * a GridFilterModel, which does the find filtering and sorting, and, while grouped, through a
 * GroupRowsModel to the GridTable. The dataset's current row and the table's current cell follow
 * each other both ways: syncCurrentFromDataset moves the view, onViewCurrentChanged moves the
 * dataset, and m_syncing keeps either from echoing the other. Logical column i is always
 * m_columns[i], and column layout, sort and grouping can be saved to and restored from an INI file
 * keyed by field.
 */
#include "GridView.h"

#include "ColumnWidth.h"
#include "GridModels.h"
#include "GridParts.h"
#include "GroupByBox.h"
#include "GroupRowsModel.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/SlotGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>

namespace {
// nullptr while the table shows the filter model directly, that is, while the grid is not grouped.
GroupRowsModel *groupModelOf(const QTableView *table) { return qobject_cast<GroupRowsModel *>(table->model()); }
// Rows a column is fitted to: enough to see what the data looks like, few enough to stay quick.
constexpr int kFitRows = 300;
// The footer's sums while the rest of a result is still being read.
const QString kStillReading = QStringLiteral("读取中…");
} // namespace

GridView::GridView(QWidget *parent) : QWidget(parent)
{
    m_find = new QLineEdit(this);
    m_find->setPlaceholderText(QStringLiteral("请输入要搜索的内容......"));
    m_find->setClearButtonEnabled(true);
    // Each edit restarts the single-shot timer, so the filter applies 500 ms after the last
    // keystroke rather than on every key.
    m_findTimer.setSingleShot(true);
    m_findTimer.setInterval(500);
    connect(m_find, &QLineEdit::textEdited, &m_findTimer, qOverload<>(&QTimer::start));
    connectGuarded(m_find, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.isEmpty())
            applyFind(); // the clear button acts at once
    });
    // applyFind stops the timer itself, so a filter applied at once by the empty-text handler is
    // not applied a second time when the timer fires.
    connectGuarded(&m_findTimer, &QTimer::timeout, this, &GridView::applyFind);

    m_table = new GridTable(this);
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setSectionsMovable(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 starts the grid unsorted, in dataset order; the fetchFinished handler reads a
    // negative section as "nothing to re-sort".
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setTabKeyNavigation(true);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setResizeContentsPrecision(kFitRows);
    // A column sized by the person keeps that width (hiding or showing a column is no sizing).
    connectGuarded(m_table->horizontalHeader(), &QHeaderView::sectionResized, this,
                   [this](int, int oldSize, int newSize) {
                       // m_sizingColumns is raised by setColumns, fitOnceFilled, fitColumns and
                       // restoreLayout while they size columns themselves, so only a drag by hand
                       // turns off the fit on first fill. Hiding gives a new size of 0 and showing
                       // an old size of 0, which the size checks leave out.
                       if (!m_sizingColumns && oldSize > 0 && newSize > 0)
                           m_fitWhenFilled = false;
                   });
    // With AnyKeyPressed, typing on a cell starts an editor; every trigger still passes through
    // mayEdit before one opens.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);

    m_filter = new GridFilterModel(this);
    auto *delegate = new GridDelegate(this);
    // Columns the model has beyond m_columns get nullptr, so the delegate treats them as having no
    // column settings.
    delegate->columnAt = [this](int column) -> const GridColumn * {
        return column >= 0 && column < m_columns.size() ? &m_columns[column] : nullptr;
    };
    // The find filter asks, per column, for a function turning a row into the text it searches;
    // shownTexts decides which columns yield text at all.
    m_filter->findTexts().columnTexts = [this](int column) { return shownTexts(column); };
    // The texts are prepared during the pause before the filter applies.
    connectGuarded(m_find, &QLineEdit::textEdited, this, [this] { m_filter->findTexts().prepareWhenIdle(); });
    delegate->findTerms = [this]() -> const QList<FindTerm> & { return m_filter->findTerms(); };
    delegate->dataset = [this] { return m_ds; };
    delegate->buttonClicked = [this](const QModelIndex &index, const GridColumn &column) { runButton(index, column); };
    delegate->cellIcon = [this](const QModelIndex &index, const GridColumn &column) { return iconOf(index, column); };
    delegate->guarded = [this](const std::function<void()> &code) { return runGuarded(this, code); };
    m_table->setItemDelegate(delegate);
    // A shown row that maps to no dataset row gives -1 and refuses the editor.
    m_table->mayEdit = [this](const QModelIndex &index) {
        const int row = datasetRow(index.row());
        if (!m_ds || row < 0)
            return false;
        // Only the row being edited takes editors: another one is reached by
        // leaving it, which the view has tried already (and been refused, with the reason).
        if (m_ds->isEditing())
            return m_ds->recNo() == row;
        bool editing = false;
        // Outside an edit, the dataset is moved to the row and put into edit mode. setRecNo may
        // post the row being left and be refused, and an error inside is caught by runGuarded, so
        // editing stays false and no editor opens.
        runGuarded(this, [&] { editing = m_ds->setRecNo(row) && m_ds->edit(); });
        return editing;
    };

    m_bands = new GridStrip(m_table, true, this);
    // bandSpans returns (caption, columns) pairs while a Cell is built as columns then text, hence
    // the swapped order.
    m_bands->cells = [this] {
        QList<GridStrip::Cell> cells;
        for (const auto &span : bandSpans())
            cells.append({span.second, span.first});
        return cells;
    };
    m_bands->hide();
    m_footer = new GridStrip(m_table, false, this);
    // The footer texts are computed each time the strip paints, so an update() alone is enough to
    // refresh the sums.
    m_footer->cells = [this] {
        QList<GridStrip::Cell> cells;
        for (int c = 0; c < m_columns.size(); ++c)
            if (m_columns[c].summary != Summary::None)
                cells.append({{c}, footerText(m_columns[c].field)});
        return cells;
    };
    m_footer->hide();

    m_groupBox = new GroupByBox(this);
    m_groupBox->hide();
    connectGuarded(m_groupBox, &GroupByBox::ungroupRequested, this, [this] { setGroupField(QString()); });
    connectGuarded(m_groupBox, &GroupByBox::groupRequested, this, &GridView::groupByColumn);
    // Offered in visual order, as the headers stand; fieldless columns (pictures, buttons) cannot
    // be grouped on.
    m_groupBox->choices = [this] {
        QList<QPair<int, QString>> columns;
        const QHeaderView *h = m_table->horizontalHeader();
        for (int visual = 0; visual < h->count(); ++visual) {
            const int c = h->logicalIndex(visual);
            if (c < m_columns.size() && !m_columns[c].field.isEmpty())
                columns.append({c, m_columns[c].caption});
        }
        return columns;
    };
    connectGuarded(m_groupBox, &GroupByBox::expandAllRequested, this, &GridView::expandAll);
    connectGuarded(m_groupBox, &GroupByBox::collapseAllRequested, this, &GridView::collapseAll);
    // Dragging a header onto the group box groups by that column, limited by canGroup to columns
    // with a field.
    auto *headerDrag = new HeaderGroupDrag(m_table->horizontalHeader(), m_groupBox);
    headerDrag->canGroup = [this](int column) {
        return column >= 0 && column < m_columns.size() && !m_columns[column].field.isEmpty();
    };
    connectGuarded(headerDrag, &HeaderGroupDrag::dropped, this, &GridView::groupByColumn);
    QHeaderView *header = m_table->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(header, &QHeaderView::customContextMenuRequested, this, [this, header](const QPoint &at) {
        // A new menu is built at every request so its checks show the current hidden state;
        // WA_DeleteOnClose frees it once it closes.
        QMenu *menu = columnMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(header->mapToGlobal(at));
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_find);
    layout->addWidget(m_groupBox);
    layout->addWidget(m_bands);
    // Stretch factor 1 gives the table all spare height, leaving the other parts at their size
    // hints.
    layout->addWidget(m_table, 1);
    layout->addWidget(m_footer);

    // The strips draw their cells over the table's column positions, so they must repaint whenever
    // a column is resized or moved or the table scrolls sideways.
    auto repaintStrips = [this] {
        m_bands->update();
        m_footer->update();
    };
    connectGuarded(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, repaintStrips);
    connectGuarded(m_table->horizontalHeader(), &QHeaderView::sectionMoved, this, repaintStrips);
    connectGuarded(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintStrips);
    connectGuarded(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        auto *groups = groupModelOf(m_table);
        if (groups && groups->isGroupRow(index.row())) {
            // A group row toggles its members: when its first member is visible, all of them are
            // hidden, otherwise all shown. Example: members 3, 4 and 5 with row 3 visible hides
            // rows 3 to 5; a group with no members only shows nothing.
            const bool collapse = !groups->memberRows(index.row()).isEmpty() &&
                                  !m_table->isRowHidden(groups->memberRows(index.row()).first());
            for (int r : groups->memberRows(index.row()))
                m_table->setRowHidden(r, collapse);
            return;
        }
        const int row = datasetRow(index.row());
        if (row >= 0)
            emit rowDoubleClicked(row);
    });
    // Signal-to-signal connections, so the screen receives the table's Insert and Ctrl+Delete
    // requests as the grid's own.
    connect(m_table, &GridTable::insertRequested, this, &GridView::insertRequested);
    connect(m_table, &GridTable::deleteRequested, this, &GridView::deleteRequested);
}

GridView::~GridView() = default;

QTableView *GridView::table() const { return m_table; }

void GridView::setDataset(Dataset *ds)
{
    // Setting the same dataset again keeps the model, connections and open editor untouched.
    if (ds == m_ds)
        return;
    // The open editor is dropped first, while the model it edits still exists; its text is not
    // written to the new dataset.
    m_table->discardOpenEditor();
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    DatasetModel *previous = m_model;
    m_ds = ds;
    // The new model is made and handed to the filter before the old one is deleted, so the filter
    // never points to a deleted source.
    m_model = new DatasetModel(ds, this);
    m_filter->setDataset(ds);
    m_filter->setSourceModel(m_model);
    delete previous;
    // Only the first call hands the filter to the table; later calls keep it, and with it the
    // table's selection model.
    if (!m_table->model())
        m_table->setModel(m_filter);
    applyColumns();
    // Pushes the remembered editable state to the new model, which starts without it.
    setEditable(m_editable);
    bindDataset();
    syncCurrentFromDataset();
    updateFooter();
}

void GridView::followViewCurrent()
{
    // Once: the view keeps its selection model while only the dataset changes,
    // and a guarded handler is never equal to another.
    QItemSelectionModel *selection = m_table->selectionModel();
    // Called again by setGroupField whenever the table's model, and so its selection model,
    // changes.
    disconnect(selection, &QItemSelectionModel::currentChanged, this, nullptr);
    connectGuarded(selection, &QItemSelectionModel::currentChanged, this, &GridView::onViewCurrentChanged);
}

void GridView::bindDataset()
{
    Dataset *ds = m_ds;
    followViewCurrent();
    // Every connection to the dataset here is removed by setDataset's disconnect when another
    // dataset is set.
    connectGuarded(ds, &Dataset::currentRowChanged, this, &GridView::syncCurrentFromDataset);
    connectGuarded(ds, &Dataset::rowsReset, this, [this] {
        syncCurrentFromDataset();
        updateFooter();
        // With auto width the columns are refitted to the viewport at every reset; otherwise they
        // are fitted only once, when rows first arrive.
        if (m_autoWidth)
            fitColumns();
        else
            fitOnceFilled();
    });
    connectGuarded(ds, &Dataset::rowInserted, this, [this](int row) {
        // Inside a Batch the view is left alone; the Batch's end puts the current cell on the
        // dataset's row.
        if (m_batch)
            return;
        // A new row starts in its first cell.
        const QModelIndex shown = m_filter->mapFromSource(m_model->index(row, 0));
        if (shown.isValid()) {
            // m_syncing keeps onViewCurrentChanged from moving the dataset in answer to this
            // change.
            m_syncing = true;
            // The first visual column, which can differ from logical 0 after headers were moved;
            // qMax turns the -1 of a header with no sections into 0.
            const int first = m_table->horizontalHeader()->logicalIndex(0);
            m_table->setCurrentIndex(m_table->model()->index(shown.row(), qMax(0, first)));
            m_syncing = false;
        }
    });
    // The pages of a large result: the sums follow; the current row stays where it is.
    connectGuarded(ds, &Dataset::rowsAppended, this, &GridView::updateFooter);
    // A page's rows come after the rows already sorted (sorting every page
    // anew would cost more than reading it): once the last page is there,
    // the whole result is sorted as the person asked.
    connectGuarded(ds, &Dataset::fetchFinished, this, [this] {
        updateFooter();
        const QHeaderView *header = m_table->horizontalHeader();
        // Re-sorts by the column and order the header shows, now that every page has been read.
        if (header->sortIndicatorSection() >= 0)
            m_filter->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    });
    connectGuarded(ds, &Dataset::rowChanged, this, [this] {
        updateFooter();
        fitOnceFilled();
    });
    connectGuarded(ds, &Dataset::rowRemoved, this, [this] { updateFooter(); });
    // After the view has put the person back on the refused row.
    connectGuarded(
        ds, &Dataset::fieldRefused, this,
        [this](const QString &field) {
            // Queued, so this runs after the current event; by then the edit may have ended, and
            // then the cell is not focused.
            if (m_ds && m_ds->isEditing())
                focusField(field);
        },
        Qt::QueuedConnection);
}

void GridView::applyColumns()
{
    // Without columns of its own the model keeps the columns it was made with.
    if (m_columns.isEmpty())
        return;
    QStringList fields, captions;
    for (const GridColumn &c : std::as_const(m_columns)) {
        fields << c.field;
        captions << c.caption;
    }
    // The model's columns follow m_columns in order, which is what makes logical column i equal
    // m_columns[i] for every other method.
    m_model->setColumns(fields, captions);
    for (const GridColumn &c : std::as_const(m_columns))
        if (!c.field.isEmpty())
            m_model->setColumnReadOnly(c.field, c.kind == EditorKind::ReadOnly || c.readOnly);
    tellCaptions();
}

void GridView::setColumns(const QList<GridColumn> &columns)
{
    // The rollback raises m_sizingColumns and lowers it again when the method returns, so these
    // widths do not count as sizing by hand.
    const QScopedValueRollback sizing(m_sizingColumns, true);
    m_columns = columns;
    applyColumns();
    for (int i = 0; i < columns.size(); ++i) {
        // A width above 0 is fixed. A Button column without one is sized from its caption and
        // button text (wanted width 0); every other column keeps its current width until fitted.
        if (columns[i].width > 0)
            m_table->setColumnWidth(i, columns[i].width);
        else if (columns[i].kind == EditorKind::Button)
            m_table->setColumnWidth(i, ruledWidth(i, 0));
        m_table->setColumnHidden(i, columns[i].hidden);
    }
    updateSearchColumns();
    // Once, however often the columns are set (a guarded handler is never equal to another).
    disconnect(m_table->horizontalHeader(), &QHeaderView::sectionCountChanged, this, nullptr);
    connectGuarded(m_table->horizontalHeader(), &QHeaderView::sectionCountChanged, this,
                   &GridView::updateSearchColumns);
}

void GridView::tellCaptions()
{
    // Without a dataset there is nothing to tell; setDataset calls this again through
    // applyColumns.
    if (!m_ds)
        return;
    for (const GridColumn &c : std::as_const(m_columns)) {
        if (c.field.isEmpty())
            continue;
        m_ds->setFieldCaption(c.field, c.caption);
        // A decimalsKind of 0 leaves the field's decimals as the dataset has them.
        if (c.kind == EditorKind::Number && c.decimalsKind > 0)
            m_ds->setFieldDecimals(c.field, GridDelegate::decimalsOf(c.decimalsKind));
    }
}

int GridView::columnOf(const QString &field) const
{
    if (field.isEmpty()) // picture and button columns have no field; none of them is meant
        return -1;
    // With two columns on the same field, the first one is returned.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field == field)
            return i;
    return -1;
}

void GridView::setEditable(bool on)
{
    m_editable = on;
    // Before any dataset is set the state is only remembered; setDataset applies it to the model
    // it creates.
    if (!m_model)
        return;
    m_model->setReadOnly(!isEditable());
    m_table->viewport()->update();
}

void GridView::setReadOnly(bool on)
{
    m_readOnly = on;
    // Turning read-only on drops the open editor without writing, so no value typed before can
    // still be committed.
    if (on)
        m_table->discardOpenEditor();
    setEditable(m_editable);
}

bool GridView::commitEditor() { return m_table->commitOpenEditor(); }

void GridView::discardEditor() { m_table->discardOpenEditor(); }

void GridView::runButton(const QModelIndex &shown, const GridColumn &column)
{
    // The shown row goes through grouping and filter to the dataset row; a group row or an
    // unmapped row gives -1.
    const int row = datasetRow(shown.row());
    if (!m_ds || row < 0 || !column.onButton)
        return;
    // The press moved the dataset to its row; when that move was refused (the
    // row being edited could not be posted), the button does nothing.
    if (row != m_ds->recNo())
        return;
    runGuarded(this, [&] { column.onButton(row); });
}

QIcon GridView::iconOf(const QModelIndex &shown, const GridColumn &column) const
{
    const int row = datasetRow(shown.row());
    // No dataset or no dataset row gives an empty icon, and the column's rule is not run.
    return m_ds && row >= 0 ? column.icon(*m_ds, row) : QIcon();
}

void GridView::setFindPanelVisible(bool on)
{
    // Hiding the panel also clears its text, so rows filtered out by an earlier find do not stay
    // hidden with no panel to show why.
    if (!on)
        setFindText(QString());
    m_find->setVisible(on);
}

void GridView::setFindText(const QString &text)
{
    m_find->setText(text);
    applyFind();
}

void GridView::applyFind()
{
    // Stopping the timer keeps an edit still pending from applying the same text again.
    m_findTimer.stop();
    m_appliedFind = m_find->text();
    // Refreshed first, so a column hidden or shown since the last find is searched accordingly.
    updateSearchColumns();
    m_filter->setFindText(m_appliedFind);
    // The dataset's row may now be filtered out, which clears the current cell, or have moved to
    // another shown row.
    syncCurrentFromDataset();
    updateFooter();
    // The highlights follow the new text even where the rows shown stay the same.
    m_table->viewport()->update();
}

std::function<QString(int row)> GridView::shownTexts(int column) const
{
    // A column past the end of m_columns has no settings and finds nothing.
    const GridColumn *col = column < m_columns.size() ? &m_columns[column] : nullptr;
    // Columns without a text of their own (buttons, check boxes), and masked ones: a password is
    // never found by searching for it.
    if (!col || col->kind == EditorKind::Masked || !m_ds || !m_ds->hasField(col->field) ||
        m_ds->field(col->field).isBoolean)
        return [](int) { return QString(); };
    const QString field = col->field;
    if (col->kind == EditorKind::Number) {
        // The column is copied into the function, so it keeps working after setColumns replaces
        // m_columns.
        const GridColumn number = *col;
        return [this, number](int row) { return GridDelegate::numberText(number, m_ds->valueAt(row, number.field)); };
    }
    return [this, field](int row) { return m_ds->displayText(row, field); };
}

void GridView::updateSearchColumns()
{
    QSet<int> visible;
    for (int c = 0; c < m_columns.size(); ++c)
        if (!m_table->isColumnHidden(c) && !m_columns[c].field.isEmpty() && m_columns[c].kind != EditorKind::Masked)
            visible.insert(c); // a masked text is never searched, or the find panel would tell it
    m_filter->setSearchColumns(visible);
}

int GridView::shownRowCount() const { return m_table->model() ? m_table->model()->rowCount() : 0; }

int GridView::datasetRow(int shownRow) const
{
    // The table must have a model. The chain runs shown row, grouped model, filter, dataset row;
    // example: with no grouping and the find leaving dataset rows 4 and 9, shown row 1 gives 9.
    QModelIndex idx = m_table->model()->index(shownRow, 0);
    if (auto *groups = groupModelOf(m_table))
        idx = groups->mapToSource(idx);
    if (!idx.isValid())
        return -1;
    return m_filter->mapToSource(idx).row();
}

QModelIndex GridView::shownIndex(int datasetRow, int column) const
{
    // The reverse chain; a dataset row below 0, or one the filter hides, gives an invalid index.
    QModelIndex shown = datasetRow < 0 ? QModelIndex() : m_filter->mapFromSource(m_model->index(datasetRow, column));
    if (auto *groups = groupModelOf(m_table))
        shown = groups->mapFromSource(shown);
    return shown;
}

void GridView::focusField(const QString &field)
{
    const int column = columnOf(field);
    // A hidden column or a row the find hides leaves the focus where it is.
    if (!m_ds || column < 0 || m_table->isColumnHidden(column))
        return;
    const QModelIndex cell = shownIndex(m_ds->recNo(), column);
    if (!cell.isValid())
        return;
    m_table->setCurrentIndex(cell);
    m_table->scrollTo(cell);
    m_table->setFocus(Qt::OtherFocusReason);
}

void GridView::syncCurrentFromDataset()
{
    if (m_syncing || !m_ds || m_batch)
        return;
    const int row = m_ds->recNo();
    // Column 0 only picks the row; the current cell's column is kept below.
    const QModelIndex shown = shownIndex(row, 0);
    m_syncing = true;
    if (!shown.isValid()) {
        // The dataset's row is not shown (filtered out, or no row), so the view has no current
        // cell rather than a wrong one.
        m_table->selectionModel()->clearCurrentIndex();
    } else if (m_table->currentIndex().row() != shown.row()) {
        // A view with no current cell lands on the first visual column.
        const int column = m_table->currentIndex().isValid() ? m_table->currentIndex().column()
                                                             : qMax(0, m_table->horizontalHeader()->logicalIndex(0));
        m_table->setCurrentIndex(m_table->model()->index(shown.row(), column));
    }
    m_syncing = false;
    // The indicator column draws its marker on the current row, so it repaints after every sync.
    m_table->verticalHeader()->viewport()->update();
}

GridView::Batch::Batch(GridView &grid) : m_grid(grid)
{
    // The count nests: only the outermost Batch stops the table's updates. Example: two nested
    // Batches count 0 to 1, which stops them, then 1 to 2, which does nothing.
    if (m_grid.m_batch++ == 0)
        m_grid.m_table->setUpdatesEnabled(false);
}

GridView::Batch::~Batch()
{
    // Only the outermost Batch's end, which brings the count back to 0, turns updates on again and
    // catches up the current row and sums skipped meanwhile.
    if (--m_grid.m_batch != 0)
        return;
    m_grid.m_table->setUpdatesEnabled(true);
    m_grid.syncCurrentFromDataset();
    m_grid.updateFooter();
}

void GridView::onViewCurrentChanged(const QModelIndex &current)
{
    // Repainted on every change, including those made by syncCurrentFromDataset, so the row marker
    // always follows the current cell.
    m_table->verticalHeader()->viewport()->update();
    if (m_syncing || !m_ds || !current.isValid())
        return;
    const int row = datasetRow(current.row());
    if (row < 0 || row == m_ds->recNo())
        return;
    // Moving away from a row posts it; a refused post (or a failed write) keeps the person on that row.
    bool moved = false;
    runGuarded(this, [&] { moved = m_ds->setRecNo(row); });
    if (!moved)
        QMetaObject::invokeMethod(this, guarded(this, &GridView::syncCurrentFromDataset), Qt::QueuedConnection);
}

void GridView::setBandsVisible(bool on) { m_bands->setVisible(on); }

void GridView::setFooterVisible(bool on)
{
    m_footer->setVisible(on);
    updateFooter();
}

QList<QPair<QString, QList<int>>> GridView::bandSpans() const
{
    QList<QPair<QString, QList<int>>> spans;
    const QHeaderView *h = m_table->horizontalHeader();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (logical >= m_columns.size() || h->isSectionHidden(logical))
            continue;
        const QString &band = m_columns[logical].band;
        if (!spans.isEmpty() && spans.last().first == band)
            spans.last().second << logical;
        else
            spans.append({band, {logical}});
    }
    return spans;
}

QString GridView::footerText(const QString &field) const
{
    const int c = columnOf(field);
    // An unknown field, or no open dataset, gives an empty footer cell.
    if (c < 0 || !m_ds || !m_ds->isActive())
        return {};
    const GridColumn &col = m_columns[c];
    if (col.summary == Summary::None)
        return {};
    // A sum of the rows read so far would pass for the result's: the footer
    // says the rest is still coming instead.
    if (m_ds->isFetching())
        return kStillReading;
    // Counts and sums only the rows the find leaves, from the filter model, so group rows never
    // count.
    const int rows = m_filter->rowCount();
    QString value;
    if (col.summary == Summary::Count) {
        value = QString::number(rows);
    } else {
        double sum = 0;
        for (int r = 0; r < rows; ++r)
            sum += m_ds->valueAt(m_filter->mapToSource(m_filter->index(r, 0)).row(), field).toDouble();
        // Example: 1.5 and 2 with a kind of two decimals give "3.50".
        value = QString::number(sum, 'f', GridDelegate::decimalsOf(col.decimalsKind));
    }
    // Without a format the bare number is shown; otherwise it fills the format's %1.
    return col.footerFormat.isEmpty() ? value : col.footerFormat.arg(value);
}

void GridView::updateFooter()
{
    // A hidden footer is not repainted; setFooterVisible calls this again once it is shown.
    if (m_footer->isVisible())
        m_footer->update();
}

void GridView::setGroupField(const QString &field)
{
    const int column = columnOf(field);
    // A field no column holds ungroups the grid and is not remembered.
    m_groupField = column < 0 ? QString() : field;
    auto *groups = groupModelOf(m_table);
    QAbstractItemModel *shown = m_table->model();
    if (column < 0) {
        if (groups) {
            // The table is put back on the filter before the grouped model goes, and deleteLater
            // defers its deletion until control returns to the event loop.
            m_table->setModel(m_filter);
            groups->deleteLater();
        }
    } else {
        // One grouped model is made on first grouping and reused when only the group column
        // changes.
        if (!groups) {
            groups = new GroupRowsModel(this);
            groups->setSourceModel(m_filter);
            m_table->setModel(groups);
            // Any reset of the grouped rows makes the spans and hidden rows of the old rows wrong,
            // so they are rebuilt.
            connectGuarded(groups, &QAbstractItemModel::modelReset, this, &GridView::rebuildGroups);
        }
        groups->setGroupColumn(column);
    }
    // Compared with the model shown before, so the current-cell handler is moved only when the
    // model was really replaced.
    if (m_table->model() != shown) // a new model comes with a new selection model
        followViewCurrent();
    m_groupBox->setGroupCaption(column < 0 ? QString() : m_columns[column].caption);
    rebuildGroups();
    syncCurrentFromDataset();
}

void GridView::setGroupBoxVisible(bool on) { m_groupBox->setVisible(on); }

bool GridView::isGroupBoxVisible() const { return !m_groupBox->isHidden(); }

bool GridView::groupByColumn(int column)
{
    // False for a column out of range or without a field, so a drop of a picture or button column
    // is ignored.
    if (column < 0 || column >= m_columns.size() || m_columns[column].field.isEmpty())
        return false;
    setGroupField(m_columns[column].field);
    return true;
}

void GridView::rebuildGroups()
{
    // Cleared in every case, so spans from a previous grouping never stay on an ungrouped grid.
    m_table->clearSpans();
    auto *groups = groupModelOf(m_table);
    if (!groups)
        return;
    // Each group row spans all columns as one cell; qMax keeps the span at least one column wide.
    const int columns = qMax(1, groups->columnCount());
    for (int r = 0; r < groups->rowCount(); ++r) {
        // Every row starts shown after a rebuild, so groups collapsed before are open again.
        m_table->setRowHidden(r, false);
        if (groups->isGroupRow(r))
            m_table->setSpan(r, 0, 1, columns);
    }
}

void GridView::expandAll()
{
    for (int r = 0; r < shownRowCount(); ++r)
        m_table->setRowHidden(r, false);
}

void GridView::collapseAll()
{
    auto *groups = groupModelOf(m_table);
    if (!groups)
        return;
    // Group rows stay visible and every member row is hidden.
    for (int r = 0; r < groups->rowCount(); ++r)
        m_table->setRowHidden(r, !groups->isGroupRow(r));
}

void GridView::setAutoWidth(bool on)
{
    m_autoWidth = on;
    // Runs either way: with auto width off it only refits to content and skips spreading the
    // columns over the viewport.
    fitColumns();
}

int GridView::ruledWidth(int column, int wanted) const
{
    // wanted is the measured content width; 0 asks for the width the column's rules give without
    // any cell contents.
    return ruledColumnWidth(m_columns[column], columnContent(column, wanted), m_table->fontMetrics());
}

ColumnContent GridView::columnContent(int column, int wanted) const
{
    const GridColumn &c = m_columns[column];
    ColumnContent content;
    content.wanted = wanted;
    content.caption = m_table->horizontalHeader()->sectionSizeHint(column);
    // The editor kind or the field's type, either one, makes a column size for a full date or date
    // and time.
    const QMetaType::Type type = m_ds && m_ds->hasField(c.field) ? m_ds->field(c.field).type : QMetaType::UnknownType;
    if (c.kind == EditorKind::DateTime || type == QMetaType::QDateTime)
        content.longestValue = QStringLiteral("0000-00-00 00:00:00");
    else if (c.kind == EditorKind::Date || type == QMetaType::QDate)
        content.longestValue = QStringLiteral("0000-00-00");
    else if (c.kind == EditorKind::Button)
        content.longestValue = c.buttonText.isEmpty() ? QStringLiteral("…") : c.buttonText;
    return content;
}

int GridView::contentWidth(int column) const
{
    // Public on the item view, protected on the table that overrides it.
    const QAbstractItemView *view = m_table;
    // Whichever is wider, the sampled cells or the header's caption.
    return qMax(view->sizeHintForColumn(column), m_table->horizontalHeader()->sectionSizeHint(column));
}

void GridView::fitOnceFilled()
{
    // A row being typed into an empty grid is not what the data looks like: wait until it is saved.
    if (!m_fitWhenFilled || !m_ds || m_ds->isEditing())
        return;
    const QScopedValueRollback sizing(m_sizingColumns, true);
    // Until rows come, the columns keep their default width, widened where a
    // caption, a date and time or a button would be cut.
    const bool empty = m_ds->isEmpty();
    m_fitWhenFilled = empty;
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].width <= 0 && !m_table->isColumnHidden(c))
            m_table->setColumnWidth(c, empty ? qMax(m_table->columnWidth(c), ruledWidth(c, 0))
                                             : ruledWidth(c, contentWidth(c)));
}

void GridView::fitColumns()
{
    const QScopedValueRollback sizing(m_sizingColumns, true);
    QList<int> shown, widths, narrowest;
    // Hidden columns are neither measured nor resized, and keep their widths.
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_table->isColumnHidden(c))
            continue;
        const ColumnContent content = columnContent(c, contentWidth(c));
        shown << c;
        widths << ruledColumnWidth(m_columns[c], content, m_table->fontMetrics());
        narrowest << narrowestTextWidth(m_columns[c], content, m_table->fontMetrics());
    }
    // Long texts give way first, so that the figures at the right end stay in sight.
    widths = fitTextColumnsToRoom(widths, narrowest, m_table->viewport()->width());
    for (int i = 0; i < shown.size(); ++i)
        m_table->setColumnWidth(shown[i], widths[i]);
    if (!m_autoWidth)
        return;
    // Spread the remaining width over the columns in proportion to their fitted widths.
    QHeaderView *h = m_table->horizontalHeader();
    int total = 0;
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c))
            total += h->sectionSize(c);
    const int room = m_table->viewport()->width();
    // Only spreads when the columns fit with room left over; wider than the viewport they stay as
    // fitted.
    if (total <= 0 || total >= room)
        return;
    int used = 0, last = -1;
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        // Integer scaling: example, room 1000 with sections of 200 and 300 gives 400 and 600.
        const int w = h->sectionSize(c) * room / total;
        h->resizeSection(c, w);
        used += w;
        last = c;
    }
    if (last >= 0)
        h->resizeSection(last, h->sectionSize(last) + room - used);
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_autoWidth)
        QMetaObject::invokeMethod(this, guarded(this, &GridView::fitColumns), Qt::QueuedConnection);
}

QMenu *GridView::columnMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (int c = 0; c < m_columns.size(); ++c) {
        // Columns without a caption and button columns cannot be hidden from this menu.
        if (m_columns[c].caption.isEmpty() || m_columns[c].kind == EditorKind::Button)
            continue;
        QAction *shown = menu->addAction(m_columns[c].caption);
        shown->setCheckable(true);
        shown->setChecked(!m_table->isColumnHidden(c));
        connectGuarded(shown, &QAction::toggled, this, [this, c](bool on) {
            m_table->setColumnHidden(c, !on);
            // A column hidden or shown from the menu stops or starts being searched by the next
            // find.
            updateSearchColumns();
        });
    }
    return menu;
}

void GridView::setCellStyle(std::function<QVariant(const Dataset &, int, const QString &, int)> rule)
{
    // The rule is kept by the filter model, which applies it per cell.
    m_filter->cellStyle = std::move(rule);
}

// Layout file: one group per column, named after its field, so that a column
// added to a screen later simply keeps its default place.
void GridView::saveLayout(const QString &path) const
{
    // Makes the folder if needed; removing the file first keeps groups of columns the screen no
    // longer has from lingering.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path); // rewritten whole
    QSettings s(path, QSettings::IniFormat);
    const QHeaderView *h = m_table->horizontalHeader();
    s.setValue(QStringLiteral("view/autoWidth"), m_autoWidth);
    const int sortColumn = h->sortIndicatorSection();
    s.setValue(QStringLiteral("view/sortField"),
               sortColumn >= 0 && sortColumn < m_columns.size() ? m_columns[sortColumn].field : QString());
    s.setValue(QStringLiteral("view/sortOrder"), static_cast<int>(h->sortIndicatorOrder()));
    s.setValue(QStringLiteral("view/groupField"), m_groupField);
    for (int c = 0; c < m_columns.size(); ++c) {
        // Fieldless columns are keyed by their index in the column list, written as "#" and the
        // index.
        const QString key = m_columns[c].field.isEmpty() ? QStringLiteral("#%1").arg(c) : m_columns[c].field;
        s.beginGroup(QStringLiteral("column_") + key);
        s.setValue(QStringLiteral("position"), h->visualIndex(c));
        s.setValue(QStringLiteral("width"), h->sectionSize(c));
        s.setValue(QStringLiteral("hidden"), h->isSectionHidden(c));
        s.endGroup();
    }
    s.sync();
}

bool GridView::restoreLayout(const QString &path)
{
    // Without the file nothing changes and the caller gets false.
    if (!QFileInfo::exists(path))
        return false;
    // The saved widths win over the fit on first fill.
    m_fitWhenFilled = false;
    const QScopedValueRollback sizing(m_sizingColumns, true);
    QSettings s(path, QSettings::IniFormat);
    QHeaderView *h = m_table->horizontalHeader();
    QList<QPair<int, int>> positions; // wanted position, column
    for (int c = 0; c < m_columns.size(); ++c) {
        const QString key = m_columns[c].field.isEmpty() ? QStringLiteral("#%1").arg(c) : m_columns[c].field;
        s.beginGroup(QStringLiteral("column_") + key);
        // Only columns that have a group in the file are changed; a column new to the screen keeps
        // its defaults.
        if (s.contains(QStringLiteral("width"))) {
            const int w = s.value(QStringLiteral("width")).toInt();
            // A saved width of 0 keeps the current width, while the hidden flag is still applied.
            if (w > 0)
                h->resizeSection(c, w);
            h->setSectionHidden(c, s.value(QStringLiteral("hidden")).toBool());
            positions.append({s.value(QStringLiteral("position")).toInt(), c});
        }
        s.endGroup();
    }
    // Moved in order of wanted position, lowest first, each clamped to the header's range;
    // example, position 7 on a header of 5 sections becomes 4.
    std::sort(positions.begin(), positions.end());
    for (const auto &p : std::as_const(positions))
        h->moveSection(h->visualIndex(p.second), qBound(0, p.first, h->count() - 1));
    const int sortColumn = columnOf(s.value(QStringLiteral("view/sortField")).toString());
    if (sortColumn >= 0)
        m_table->sortByColumn(sortColumn,
                              static_cast<Qt::SortOrder>(s.value(QStringLiteral("view/sortOrder")).toInt()));
    // A file without the key keeps the current auto-width setting.
    m_autoWidth = s.value(QStringLiteral("view/autoWidth"), m_autoWidth).toBool();
    // A field the screen no longer has leaves the grid ungrouped.
    if (s.contains(QStringLiteral("view/groupField")))
        setGroupField(s.value(QStringLiteral("view/groupField")).toString());
    updateSearchColumns();
    return true;
}

namespace {

// How a column's values print: numbers in their kind's decimals, dates as the grid shows them.
QString printFormat(const GridColumn &c)
{
    // Numbers print with their kind's decimals; example, two decimals give "0.00" and zero
    // decimals give "0".
    if (c.decimalsKind > 0) {
        const int decimals = GridDelegate::decimalsOf(c.decimalsKind);
        return decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("0");
    }
    if (c.kind == EditorKind::Date)
        return QStringLiteral("yyyy-MM-dd");
    if (c.kind == EditorKind::DateTime)
        return QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // Other columns get no format.
    return {};
}

} // namespace

PrintColumns GridView::printColumns() const
{
    PrintColumns out;
    const QHeaderView *h = m_table->horizontalHeader();
    for (int i = 0; i < m_columns.size(); ++i) {
        const GridColumn &c = m_columns[i];
        // A hidden column of the screen's own marks (the goods picker's "选择") means nothing on paper.
        if (h->isSectionHidden(i) && m_ds && m_ds->hasField(c.field) && m_ds->field(c.field).clientOnly)
            continue;
        PrintColumn p;
        p.fieldName = c.field;
        p.caption = c.caption;
        p.visible = !h->isSectionHidden(i);
        // A hidden section has no size of its own here, so it prints at the column's set width or
        // the header's default.
        p.width = h->isSectionHidden(i) ? (c.width > 0 ? c.width : h->defaultSectionSize()) : h->sectionSize(i);
        // A masked text is never printed.
        p.tag = c.kind == EditorKind::Masked ? 999 : c.tag;
        // Right-aligned columns print as numbers too, even when their editor is not Number.
        p.numeric = c.kind == EditorKind::Number || (c.alignment & Qt::AlignRight);
        p.format = printFormat(c);
        p.summary = c.summary == Summary::Sum     ? PrintSummary::Sum
                    : c.summary == Summary::Count ? PrintSummary::Count
                                                  : PrintSummary::None;
        p.footerFormat = c.footerFormat;
        out << p;
    }
    return out;
}

ExportTable GridView::exportTable() const
{
    // The dataset must be set. Reading the whole result first makes the filter below hold every
    // row.
    m_ds->fetchAll(); // every row of the result, also of one still arriving
    ExportTable t;
    const QHeaderView *h = m_table->horizontalHeader();
    QStringList fields;
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        // Only visible columns with a field, in the order the headers stand.
        if (logical >= m_columns.size() || h->isSectionHidden(logical) || m_columns[logical].field.isEmpty())
            continue;
        if (!m_ds->hasField(m_columns[logical].field))
            continue;
        t.captions << m_columns[logical].caption;
        fields << m_columns[logical].field;
    }
    // Rows in the filter's order: sorted and find-filtered as shown, without group rows.
    for (int r = 0; r < m_filter->rowCount(); ++r) {
        const int row = m_filter->mapToSource(m_filter->index(r, 0)).row();
        QVariantList values;
        for (const QString &f : std::as_const(fields)) {
            const QVariant v = m_ds->valueAt(row, f);
            // A masked value is replaced by one "*" per character; example, "abc" exports as
            // "***". With two columns on one field, the first column's kind decides.
            values << (m_columns[columnOf(f)].kind == EditorKind::Masked
                           ? QString(v.toString().size(), QLatin1Char('*'))
                           : v);
        }
        t.rows << values;
    }
    return t;
}
