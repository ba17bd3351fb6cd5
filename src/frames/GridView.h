#pragma once

#include "GridColumn.h"
#include "GridExport.h"
#include "printing/PrintColumns.h"

#include <QList>
#include <QTimer>
#include <QWidget>
#include <functional>

struct ColumnContent;

class Dataset;
class DatasetModel;
class GridFilterModel;
class GridTable;
class GridStrip;
class GroupByBox;
class QLineEdit;
class QMenu;
class QModelIndex;
class QTableView;

// The grid of every list screen: a find panel over a table of one dataset,
// with the row indicator, alternating rows, red stopped rows, editors chosen
// per column, bands above the headers, an optional footer with sums and
// counts, grouping by one column and a layout saved per screen.
// The grid follows the dataset's current row and moves it when the person
// selects another row.
class GridView : public QWidget
{
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    // Binds the grid to a dataset; called again, it leaves the previous one
    // (its model and every connection to it) behind.
    void setDataset(Dataset *ds);
    Dataset *dataset() const { return m_ds; }
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    int columnOf(const QString &field) const; // -1 for an empty or unknown field

    // Editing in the grid (check boxes and editors) on or off.
    void setEditable(bool on);
    bool isEditable() const { return m_editable && !m_readOnly; }
    // A read-only grid (reports) stays so whatever setEditable is told later.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

    // The open cell editor's value goes into the row and the editor closes.
    // False when the value was refused (its message has been shown): the
    // editor stays open and whatever was to follow should not happen.
    bool commitEditor();
    // The open cell editor closes without writing its text.
    void discardEditor();

    // Find panel: the filter follows the text 500 ms after the last keystroke.
    // Shown unless a screen hides it (a bill's lines).
    void setFindPanelVisible(bool on);
    QLineEdit *findEdit() const { return m_find; }
    void setFindText(const QString &text); // applied at once
    QString appliedFindText() const { return m_appliedFind; }

    void setBandsVisible(bool on);
    void setFooterVisible(bool on);
    // Groups the rows by one field (empty or unknown: no grouping); group rows show "caption: value (n)".
    void setGroupField(const QString &field);
    QString groupField() const { return m_groupField; }
    void expandAll();
    void collapseAll();
    // The group-by box above the headers (hidden unless a screen shows it): a
    // header dragged onto it groups by that column, its chip ungroups.
    void setGroupBoxVisible(bool on);
    bool isGroupBoxVisible() const;
    GroupByBox *groupBox() const { return m_groupBox; }
    // What a column dropped on the box does; false for a column without a field.
    bool groupByColumn(int column);

    // Without a saved layout the columns are sized to their header and their
    // first few hundred rows once, when the grid is first filled; a layout
    // restored or a column sized by hand before that keeps its widths.
    // Fit to content, then fill the grid's width; kept on resizing while switched on.
    void setAutoWidth(bool on);
    bool autoWidth() const { return m_autoWidth; }
    void fitColumns();

    // The column chooser, which a right click on the headers pops up: every
    // column with a caption (but the buttons), ticked while shown; a column
    // shown or hidden there stays so in the saved layout.
    QMenu *columnMenu(QWidget *parent);

    // Colouring of a screen's own rows or cells (before the red of stopped rows).
    void setCellStyle(std::function<QVariant(const Dataset &, int row, const QString &field, int role)> rule);

    // Column order, widths, visibility, sorting, automatic width and grouping.
    void saveLayout(const QString &path) const;
    bool restoreLayout(const QString &path);

    // Visible columns with field, in their shown order, with every row that passes the find filter.
    ExportTable exportTable() const;
    // Every column in definition order, hidden ones included (except hidden client-only
    // ones, such as picker marks), with the width it has now.
    PrintColumns printColumns() const;
    // Text of the footer under a field's column (empty when it has none);
    // "读取中…" while the rest of a result read page by page is still coming.
    QString footerText(const QString &field) const;

    // Many rows added at once (the lines of goods ticked in a picker): while
    // one lives, the grid neither moves to nor paints each new row; it follows
    // the dataset's current row once, at the end.
    class Batch
    {
    public:
        explicit Batch(GridView &grid);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        GridView &m_grid;
    };

    // Takes the person to the cell of a field in the current row (a value
    // refused there). A row being edited whose value the dataset refuses
    // (Dataset::fieldRefused) is taken there by itself.
    void focusField(const QString &field);

    // Rows as shown (after find filter and sort): dataset row of a shown row.
    int shownRowCount() const;
    int datasetRow(int shownRow) const;

    QTableView *table() const;
    DatasetModel *datasetModel() const { return m_model; }
    GridFilterModel *filterModel() const { return m_filter; }

signals:
    void rowDoubleClicked(int datasetRow);
    // The grid's own keys for a new row (Insert) and for deleting (Ctrl+Delete).
    void insertRequested();
    void deleteRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The dataset names its fields by the column captions in its messages, and states a
    // number's range in the decimals its column shows.
    void tellCaptions();
    void bindDataset();
    void followViewCurrent();
    void applyColumns();
    void runButton(const QModelIndex &shown, const GridColumn &column);
    QIcon iconOf(const QModelIndex &shown, const GridColumn &column) const;
    void applyFind();
    void updateSearchColumns();
    // The texts a column shows, row by row (what the find panel matches).
    std::function<QString(int row)> shownTexts(int column) const;
    void syncCurrentFromDataset();
    // The shown index of a dataset row's cell (invalid when the row is not shown).
    QModelIndex shownIndex(int datasetRow, int column) const;
    void onViewCurrentChanged(const QModelIndex &current);
    void rebuildGroups();
    void updateFooter();
    void fitOnceFilled();
    // The width the grid's width rule gives a column whose content asks for `wanted` (0: no rows).
    int ruledWidth(int column, int wanted) const;
    ColumnContent columnContent(int column, int wanted) const;
    // What the caption and the first rows of a column ask for.
    int contentWidth(int column) const;
    QList<QPair<QString, QList<int>>> bandSpans() const;

    Dataset *m_ds = nullptr;
    DatasetModel *m_model = nullptr;
    GridFilterModel *m_filter = nullptr;
    GridTable *m_table = nullptr;
    QLineEdit *m_find = nullptr;
    GridStrip *m_bands = nullptr;
    GridStrip *m_footer = nullptr;
    GroupByBox *m_groupBox = nullptr;
    QTimer m_findTimer;
    QString m_appliedFind;
    QList<GridColumn> m_columns;
    QString m_groupField;
    QList<bool> m_collapsedGroups;
    bool m_editable = true;
    bool m_readOnly = false;
    bool m_autoWidth = false;
    bool m_syncing = false;
    int m_batch = 0; // open Batches
    bool m_fitWhenFilled = true;
    bool m_sizingColumns = false; // the grid itself is setting widths
};
