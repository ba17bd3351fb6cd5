#pragma once

// Pieces of the grid widget; only GridView uses them.

#include "GridColumn.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

class Dataset;
struct FindTerm;

// The table: asks before an editor opens (the dataset's before-edit check),
// moves to the next cell on Enter and hands the Insert and Ctrl+Delete keys
// to the screen. An editor whose value is being committed (a typed number
// being looked up may show a message box, with an event loop of its own)
// stays open until the commit has returned; a close asked for meanwhile
// follows then.
class GridTable : public QTableView
{
    Q_OBJECT
public:
    explicit GridTable(QWidget *parent = nullptr);

    // False refuses the editor (nothing opens).
    std::function<bool(const QModelIndex &)> mayEdit;
    // Commits the open cell editor and closes it. False when its value was
    // refused: the editor stays open, the refusal has been shown.
    bool commitOpenEditor();
    // Closes the open cell editor without writing its text.
    void discardOpenEditor();
    // The open cell editor, or nullptr.
    QWidget *openEditor() const;
    // The indicator's "≡" corner.
    void paintCorner(QWidget *corner);
    // What an empty grid shows.
    static QString emptyText();

signals:
    void insertRequested();
    void deleteRequested();

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // An empty grid says so ("<空空如也>") instead of showing a blank area.
    void paintEvent(QPaintEvent *event) override;

private:
    void moveToNextCell();
    // Whether the editor is still the open editor of one of the view's cells.
    bool ownsEditor(QWidget *editor) const;

    QWidget *m_committing = nullptr;
    bool m_closeAfterCommit = false;
    QAbstractItemDelegate::EndEditHint m_closeHint = QAbstractItemDelegate::NoHint;
};

// Indicator column: the current row shows a red "➤", every other row its number.
class IndicatorHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit IndicatorHeader(QTableView *table);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QTableView *m_table;
};

// A row of captions aligned with the table's columns: the bands above the
// headers and the footer below the rows.
class GridStrip : public QWidget
{
    Q_OBJECT
public:
    struct Cell {
        QList<int> columns; // logical columns the cell spans (contiguous when shown)
        QString text;
    };
    GridStrip(QTableView *table, bool headerLook, QWidget *parent = nullptr);
    std::function<QList<Cell>()> cells;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTableView *m_table;
    bool m_headerLook;
};

// Editors and painting by column kind; highlights the find panel's matches.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(QObject *parent = nullptr);

    std::function<const GridColumn *(int column)> columnAt;
    std::function<const QList<FindTerm> &()> findTerms;
    // The dataset the grid shows; editors accept only what its columns hold.
    std::function<Dataset *()> dataset;
    // The button of a Button or Ellipsis column was pressed in this cell.
    std::function<void(const QModelIndex &, const GridColumn &)> buttonClicked;
    // The picture of a column with an icon rule, for this cell.
    std::function<QIcon(const QModelIndex &, const GridColumn &)> cellIcon;
    // Runs a screen's code (a typed-number lookup, a check) at a point where Qt
    // calls the delegate; false when it raised an error, which has been shown.
    std::function<bool(const std::function<void()> &)> guarded;

    // Whether the last commit of an editor's value was taken.
    bool lastCommitTaken() const { return m_commitTaken; }
    // Marks an editor while its value is being committed.
    static void setCommitting(QWidget *editor, bool on);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Decimal places of a Number column's kind from the company settings.
    static int decimalsOf(int decimalsKind);
    // A number as a Number column shows it, with its kind's decimals.
    static QString numberText(const GridColumn &column, const QVariant &value);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QRect buttonRect(const QRect &cell, const GridColumn &column);
    // Where the check box of a Check cell is drawn and clicked: centred in the cell.
    static QRect checkRect(const QStyleOptionViewItem &option);
    static void paintCentredCheck(QPainter *painter, const QStyleOptionViewItem &option);
    QWidget *editorOfKind(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    bool ellipsisTextEvent(QWidget *box, QEvent *event);

    mutable bool m_commitTaken = true;
};
