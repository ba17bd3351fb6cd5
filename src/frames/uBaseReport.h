#pragma once

#include "RunningBalance.h"
#include "uBaseList.h"

#include <QDate>
#include <QHash>
#include <QMetaType>
#include <functional>
#include <optional>
#include <span>

class ButtonEdit;
class ClassDropDown;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QToolButton;

// One picker box of a report's filter strip.
struct ReportPicker {
    QString caption;   // the box's caption ("仓库"); empty: the report has no such box
    QString textField; // the chosen row's column the box shows ("store_name")
    // Runs the list screen as a picker (TfrmBaseList::pick) and hands back the chosen row.
    std::function<std::optional<PickedRow>(QWidget *owner)> pick;

    bool exists() const { return !caption.isEmpty(); }
};

// The class tree the class box drops down, and the rows whose class it names.
enum class ClassTree { None, Goods, Customer };

// The filter strip: a first row with the period, a second row with the
// picker boxes, the drop-down box, the class box and the query button.
struct ReportFilters {
    bool period = false;                 // "起始日期" and "截止日期"
    ReportPicker first;                  // edStore; its choice is storeID
    QString choice;                      // caption of the drop-down box cboChoice (typing allowed); empty: none
    QStringList choiceItems;             // fixed items of cboChoice, no typing, the first chosen at opening
    ClassTree classes = ClassTree::None; // edGoodsClass "分类"; its choice is classNo
    ReportPicker second;                 // edGoodsName; its choice is goodsId
    bool shown = true;                   // false: no strip, the filters keep their values for nothing chosen
};

// Stored-procedure pattern: the routine fills a result table, which a fixed statement then reads.
struct ReportCall {
    // Called with (start, the day after the end,) warehouse, class number and goods;
    // the period only when the report has one; then the tick box's state when it has one.
    QString procedure;
    QString resultSql;
    // Caption of a tick box in the period row, off at first (ckCallFlag); empty: none.
    QString flag;
};

// The filter conditions the composed-statement pattern hands a report's
// statement: each starts with " and ", is empty when its filter is not set,
// and carries its values as placeholders (:start, :end, :picked,
// :classPrefix) that the frame binds, so no typed text becomes statement text.
struct ReportClauses {
    QString date;    // the period: from the start of the start date up to the end of the end date
    QString picked;  // the first picker's row
    QString classes; // the chosen class and every class below it
    int choice = -1; // the item of fixed choices (ReportFilters::choiceItems) chosen in cboChoice
};

// Composed-statement pattern: the report's statement, assembled from the clauses.
struct ReportStatement {
    QString dateColumn;   // the row's date and time, compared with the period
    QString pickedColumn; // the id the first picker chooses (a partner, goods or department id)
    QString classColumn;  // the goods or partner id whose class the class box chooses; empty: no class clause
    std::function<QString(const ReportClauses &)> compose;

    bool exists() const { return static_cast<bool>(compose); }
};

// A column the client computes for every fetched row from other fields of the row.
struct CalculatedField {
    QString name;
    QMetaType::Type type = QMetaType::Double;
    QStringList inputs; // the fields it is computed from
    // The value, from the inputs' values in the order named.
    std::function<QVariant(std::span<const QVariant> inputs)> value;
};

// Everything a report screen states about itself; the frame does the rest.
struct ReportDefinition {
    QString caption;  // also the module of rights, log rows and print templates
    QString formName; // names the layout file
    ReportFilters filters;
    ReportCall call;           // either a call …
    ReportStatement statement; // … or a composed statement
    // A unique, never null number of the result's rows (Dataset::setPagedBy):
    // a result of tens of thousands of rows shows its first page at once and
    // the rest follows page by page in that field's order. Empty: read whole.
    QString pagedBy;
    QList<GridColumn> columns;
    bool bands = false; // band headers shown
    QString groupField; // rows grouped by this field, every group open after a query
    QList<CalculatedField> calculated;
    // Balances the client carries down the rows as they arrive (a running sum of a change per run).
    QList<RunningBalance> running;
    QHash<QString, int> rounded; // field -> formatFloat kind (1 quantity, 3 amount) of its shown text
    // Fields added up in the grid's footer, and so in the last row of a generated print
    // template, shown with the decimals of their formatFloat kind.
    QHash<QString, int> sums;
    // The group-by box above the headers: the rows grouped by a column dragged onto it
    // or chosen from its menu.
    bool groupBox = false;
    // Cells drawn with red text: a whole row (the rule ignores the field) or single cells.
    std::function<bool(const Dataset &, int row, const QString &field)> red;
};

// A column of a report grid showing a number, right-aligned.
GridColumn numberColumn(const QString &field, const QString &caption, const QString &band = {});

// Frame of every report and query screen: the list frame without its editing
// buttons, over a read-only grid selecting whole rows, with the filter strip
// above it. The query button runs one of two patterns: the stored-procedure
// pattern (the routine fills a result table, which a fixed statement reads)
// or the composed-statement pattern (the report's statement with the filter
// conditions, values bound). "刷新" re-reads the current statement without
// calling any routine again. A screen declares a ReportDefinition.
class TfrmBaseReport : public TfrmBaseList
{
    Q_OBJECT
public:
    explicit TfrmBaseReport(ReportDefinition definition, QWidget *parent = nullptr);
    ~TfrmBaseReport() override;

    const ReportDefinition &definition() const { return m_def; }

    // Query button.
    virtual void cxButton1Click();
    // "…" of the first picker box (edStore), of the second (edGoodsName) and of the class box.
    void cxButtonEdit2PropertiesButtonClick();
    void cxButtonEdit1PropertiesButtonClick();
    void edGoodsClassPropertiesButtonClick();
    // A class chosen in the drop-down by a double-click.
    void dxDBTreeView1DblClick(int classId);

    // The filters' choices; nothing chosen: 0, "0" and 0.
    int storeID = 0;
    QString classNo = QStringLiteral("0");
    int goodsId = 0;

    // The filter strip; boxes the report does not have are null.
    QWidget *filterStrip = nullptr;
    QDateEdit *cxDateEdit1 = nullptr;
    QDateEdit *cxDateEdit2 = nullptr;
    ButtonEdit *edStore = nullptr;
    ButtonEdit *edGoodsClass = nullptr;
    ButtonEdit *edGoodsName = nullptr;
    QComboBox *cboChoice = nullptr;
    QToolButton *cxButton1 = nullptr;
    QCheckBox *ckCallFlag = nullptr;
    // The class drop-down and the classes it shows.
    ClassDropDown *dxDBTreeView1 = nullptr;
    Dataset fdGoodsClass;

protected:
    // The date check: a start after the end is refused with "提示"
    // "截止日期不能小于起始日期!" and the focus goes to the end date.
    bool checkPeriod();
    // A box emptied since its last choice no longer filters.
    void resetEmptiedFilters();
    // Stored-procedure pattern: date check, reset, the call, then the result read.
    void callProcedure();
    // Composed-statement pattern: date check, reset, the statement with its clauses.
    void runStatement();
    // Opens FDQuery1 on a statement (closed first, so an error leaves the grid empty),
    // fits the columns when automatic width is on or the first result came without
    // a saved layout, and opens every group.
    void openResult(const QString &sql, const QVariantMap &params = {});
    // The day after the end date: periods end before its first moment.
    QDate endBound() const;
    // The period's values for a statement: :start the start date, :end the day after the end date.
    QVariantMap periodValues() const;
    // A further box on the period's row, after the dates.
    void addToPeriodRow(const QString &caption, QWidget *box);
    // Fills the drop-down box with the first column of every row of a
    // statement, in the order read, and leaves nothing chosen.
    void fillChoices(const QString &sql);

    void updateToolBar() override;
    void FDQuery1CalcFields(int row) override;
    QString FDQuery1GetText(int row, const QString &fieldName, const QVariant &value) const override;

private:
    void buildFilterStrip();
    void choose(const ReportPicker &picker, ButtonEdit *box, int &id);
    void hideEditingButtons();
    ReportClauses clauses() const;

    ReportDefinition m_def;
    // Positions of each calculated field and of its inputs in the current statement's result.
    QList<QList<int>> m_calcFields;
    RunningBalances m_running;
    bool m_fittedToResult = false;
};
