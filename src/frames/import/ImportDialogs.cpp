/*
 * Builds the three dialogs of an import: matching sheet columns to list columns, listing the
 * problems that stopped it, and previewing what writing would do. The columns dialog keeps one
 * combo box per sheet column inside a QTableWidget. match() reads those choices back into a
 * ColumnMatch, and accept() will not close while one list field is chosen for two sheet columns.
 * The problems and preview dialogs fill their grids through ComputedTable, which calls a lambda
 * for each visible cell instead of copying rows, so the problem list or plan they were given must
 * outlive the dialog. The preview ends with AddOnly or AddAndUpdate as its result code.
 */
#include "ImportDialogs.h"

#include "data/SlotGuard.h"
#include "data/uFunction.h"
#include "frames/ExportSave.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

// Each sheet column's example cell joins at most this many non-empty values taken from the rows
// under the caption row.
constexpr int kExampleRows = 3;

// A read-only table whose cells are worked out when shown, so that tens of
// thousands of rows cost no copies.
class ComputedTable final : public QAbstractTableModel
{
public:
    // `text` is called with a zero-based row and column each time a cell is painted. `rows` is
    // fixed for the model's life, so the data behind `text` must keep at least that many rows
    // while a view shows it.
    ComputedTable(QStringList captions, int rows, std::function<QString(int row, int column)> text, QObject *parent)
        : QAbstractTableModel(parent), m_captions(std::move(captions)), m_rows(rows), m_text(std::move(text))
    {}
    // The table is flat: only the invisible root has children, so any valid parent reports zero
    // rows.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_captions.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only DisplayRole is answered, so cells have no tooltips, alignment or edit values.
        return role == Qt::DisplayRole ? QVariant(m_text(index.row(), index.column())) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // The vertical header counts from 1, so section 0 shows 1. A section beyond the captions
        // gets an empty header through value().
        return orientation == Qt::Horizontal ? QVariant(m_captions.value(section)) : QVariant(section + 1);
    }

private:
    QStringList m_captions;
    int m_rows;
    std::function<QString(int, int)> m_text;
};

QTableView *tableView(QAbstractTableModel *model, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QStringLiteral("cxGrid1"));
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->horizontalHeader()->setStretchLastSection(true);
    // Rows are one text line plus 8 pixels high, whatever height the style would pick.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    return view;
}

QPushButton *button(QDialogButtonBox *box, const QString &name, const QString &text, QDialogButtonBox::ButtonRole role)
{
    QPushButton *b = box->addButton(text, role);
    b->setObjectName(name);
    return b;
}

// Unchanged breaks out of the switch and reaches the final return, which also catches any value
// outside the enum.
QString stateText(ImportPlan::State state)
{
    switch (state) {
    case ImportPlan::State::New:
        return QStringLiteral("新增");
    case ImportPlan::State::Changed:
        return QStringLiteral("修改");
    case ImportPlan::State::Unchanged:
        break;
    }
    return QStringLiteral("不变");
}

} // namespace

// --- columns ------------------------------------------------------------------------------

ImportColumnsDialog::ImportColumnsDialog(const Sheet &sheet, const ColumnMatch &match,
                                         const ImportDefinition &definition, const QString &fileName, QWidget *parent)
    : QDialog(parent), m_definition(definition), m_match(match)
{
    setWindowTitle(QStringLiteral("导入 - 对应列"));
    auto *layout = new QVBoxLayout(this);
    // The caption row is shown by the sheet's own row number, not by its index in sheet.rows.
    // value() yields a default row if captionRow is out of range.
    auto *intro = new QLabel(
        QStringLiteral("文件：%1　标题在第 %2 行。请确认表格中每一列导入到哪一项，不需要的列选“（不导入）”。")
            .arg(fileName)
            .arg(sheet.rows.value(match.captionRow).number),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    // One grid row per sheet column: its caption, its example values, and a combo box choosing the
    // list column.
    cxGrid1 = new QTableWidget(int(match.sheetCaptions.size()), 3, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("表格中的列"), QStringLiteral("示例内容"), QStringLiteral("导入到")});
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    QStringList required;
    for (int c = 0; c < match.sheetCaptions.size(); ++c) {
        cxGrid1->setItem(c, 0, new QTableWidgetItem(match.sheetCaptions[c]));
        QStringList examples;
        // The scan starts below the captions and stops once kExampleRows non-empty cells are
        // found, so blanks are skipped. For example, cells "A", "", "B", "C", "D" show as "A；B；C".
        for (int r = match.captionRow + 1; r < sheet.rows.size() && examples.size() < kExampleRows; ++r)
            if (const QString text = cellText(sheet.rows[r].cells.value(c)); !text.isEmpty())
                examples << text;
        cxGrid1->setItem(c, 1, new QTableWidgetItem(examples.join(QStringLiteral("；"))));
        auto *combo = new QComboBox(cxGrid1);
        combo->setObjectName(QStringLiteral("column%1").arg(c));
        // This first entry's data is an empty string, which chosenField(), match() and accept()
        // all read as "not imported".
        combo->addItem(QStringLiteral("（不导入）"), QString());
        for (const ImportColumn &column : definition.columns)
            combo->addItem(column.caption, column.field);
        cxGrid1->setCellWidget(c, 2, combo);
    }
    // Preselects the automatic match. sheetColumn[i] is the sheet column for list column i, or -1
    // when there is none, so the grid opens on the guessed mapping.
    for (int i = 0; i < match.sheetColumn.size(); ++i)
        if (match.sheetColumn[i] >= 0)
            choose(match.sheetColumn[i], definition.columns[i].field);
    cxGrid1->resizeColumnToContents(0);
    cxGrid1->setColumnWidth(2, 160);
    layout->addWidget(cxGrid1, 1);

    auto *buttons = new QDialogButtonBox(this);
    btnOk = button(buttons, QStringLiteral("btnOk"), QStringLiteral("下一步"), QDialogButtonBox::AcceptRole);
    btnCancel = button(buttons, QStringLiteral("btnCancel"), QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connectGuarded(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connectGuarded(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(buttons);
    resize(720, 480);
}

// Null when that grid row has no combo box, for example when sheetColumn is out of range. choose()
// then does nothing and chosenField() returns "".
QComboBox *ImportColumnsDialog::chooser(int sheetColumn) const
{
    return qobject_cast<QComboBox *>(cxGrid1->cellWidget(sheetColumn, 2));
}

void ImportColumnsDialog::choose(int sheetColumn, const QString &field)
{
    // findData gives -1 for an unknown field; clamping it to 0 selects "（不导入）".
    if (QComboBox *combo = chooser(sheetColumn))
        combo->setCurrentIndex(std::max(0, combo->findData(field)));
}

QString ImportColumnsDialog::chosenField(int sheetColumn) const
{
    const QComboBox *combo = chooser(sheetColumn);
    return combo ? combo->currentData().toString() : QString();
}

// Keeps everything else in the original match, such as the caption row, and rebuilds only
// sheetColumn from the combos. If two sheet columns name the same field, the lower one wins;
// accept() keeps that case from closing through OK.
ColumnMatch ImportColumnsDialog::match() const
{
    ColumnMatch chosen = m_match;
    chosen.sheetColumn = QList<int>(m_definition.columns.size(), -1);
    for (int c = 0; c < cxGrid1->rowCount(); ++c)
        for (int i = 0; i < m_definition.columns.size(); ++i)
            if (m_definition.columns[i].field == chosenField(c) && chosen.sheetColumn[i] < 0)
                chosen.sheetColumn[i] = c;
    return chosen;
}

// Walks the sheet columns in order and ignores empty choices. At the second column that names an
// already taken field, it warns with that field's caption and returns, leaving the dialog open.
void ImportColumnsDialog::accept()
{
    QSet<QString> taken;
    for (int c = 0; c < cxGrid1->rowCount(); ++c) {
        const QString field = chosenField(c);
        if (field.isEmpty())
            continue;
        if (taken.contains(field)) {
            showWarning(this, QStringLiteral("导入"),
                        QStringLiteral("“%1”对应了表格中的两列，请只选其中一列。").arg(chooser(c)->currentText()));
            return;
        }
        taken.insert(field);
    }
    QDialog::accept();
}

// --- problems -----------------------------------------------------------------------------

ImportProblemsDialog::ImportProblemsDialog(const QList<ImportProblem> &problems, QWidget *parent)
    : QDialog(parent), m_problems(problems)
{
    setWindowTitle(QStringLiteral("导入 - 发现问题"));
    auto *layout = new QVBoxLayout(this);
    // The count includes whole-sheet problems, whose row is 0.
    lblSummary = new QLabel(
        QStringLiteral("发现 %1 个问题，没有导入任何数据。请在表格中改正后重新导入。").arg(problems.size()), this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    layout->addWidget(lblSummary);
    auto *model = new ComputedTable(
        QStringList{QStringLiteral("行号"), QStringLiteral("列"), QStringLiteral("内容"), QStringLiteral("问题")},
        int(problems.size()),
        [this](int row, int column) {
            const ImportProblem &p = m_problems[row];
            switch (column) {
            case 0:
                // Row 0 stands for the whole sheet and is shown as "全表" rather than as a number.
                return p.row > 0 ? QString::number(p.row) : QStringLiteral("全表");
            case 1:
                return p.caption;
            case 2:
                return p.value;
            default:
                return p.reason;
            }
        },
        this);
    cxGrid1 = tableView(model, this);
    cxGrid1->setColumnWidth(0, 70);
    cxGrid1->setColumnWidth(1, 120);
    cxGrid1->setColumnWidth(2, 200);
    layout->addWidget(cxGrid1, 1);
    auto *buttons = new QDialogButtonBox(this);
    btnExport =
        button(buttons, QStringLiteral("btnExport"), QStringLiteral("导出问题清单"), QDialogButtonBox::ActionRole);
    btnClose = button(buttons, QStringLiteral("btnClose"), QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    // saveExportAs gets a callable, so the table is built only when the person actually saves.
    connectGuarded(btnExport, &QPushButton::clicked, this,
                   [this] { saveExportAs(this, [this] { return problemTable(); }); });
    connectGuarded(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(buttons);
    resize(760, 480);
}

ExportTable ImportProblemsDialog::problemTable() const
{
    ExportTable table;
    table.captions =
        QStringList{QStringLiteral("行号"), QStringLiteral("列"), QStringLiteral("内容"), QStringLiteral("问题")};
    // Row numbers are exported as numbers, so a spreadsheet sorts them numerically; whole-sheet
    // problems get the text "全表" instead.
    for (const ImportProblem &p : m_problems)
        table.rows << QVariantList{p.row > 0 ? QVariant(p.row) : QVariant(QStringLiteral("全表")), p.caption, p.value,
                                   p.reason};
    return table;
}

// --- preview ------------------------------------------------------------------------------

QString planSummary(const ImportPlan &plan)
{
    QString text = QStringLiteral("共 %1 行：新增 %2 行，修改 %3 行，不变 %4 行。")
                       .arg(plan.rows.size())
                       .arg(plan.count(ImportPlan::State::New))
                       .arg(plan.count(ImportPlan::State::Changed))
                       .arg(plan.count(ImportPlan::State::Unchanged));
    if (!plan.newClasses.isEmpty())
        text += QStringLiteral("将新建分类 %1 个。").arg(plan.newClasses.size());
    // At most the first 10 unit names are listed, followed by "…" when there are more. For
    // example, 12 new units show ten names and an ellipsis, while the count still says 12.
    if (!plan.newUnits.isEmpty())
        text += QStringLiteral("将新建计量单位 %1 个：%2。")
                    .arg(plan.newUnits.size())
                    .arg(plan.newUnits.mid(0, 10).join(QStringLiteral("、")) +
                         (plan.newUnits.size() > 10 ? QStringLiteral("…") : QString()));
    return text;
}

ImportPreviewDialog::ImportPreviewDialog(const ImportPlan &plan, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("导入 - 预览"));
    auto *layout = new QVBoxLayout(this);
    lblSummary = new QLabel(
        planSummary(plan) + QStringLiteral("\n“新增”只加入新的行；“新增并更新”同时按编号修改已有的行。"), this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    layout->addWidget(lblSummary);
    // Class ids mean nothing to a person: the columns shown are the sheet's own values.
    QStringList captions{QStringLiteral("行号"), QStringLiteral("状态")};
    QList<int> shown;
    // Also hides fields whose caption is just the field name. `shown` maps grid column c (from 2
    // on) to index shown[c-2] in plan.fields.
    for (int f = 0; f < plan.fields.size(); ++f)
        if (!plan.classFields.contains(f) && plan.captions[f] != plan.fields[f]) {
            captions << plan.captions[f];
            shown << f;
        }
    auto *model = new ComputedTable(
        captions, int(plan.rows.size()),
        [&plan, shown](int row, int column) {
            const ImportPlan::Row &r = plan.rows[row];
            if (column == 0)
                return QString::number(r.number);
            if (column == 1)
                return stateText(r.state);
            return cellText(r.values.value(shown.value(column - 2)));
        },
        this);
    cxGrid1 = tableView(model, this);
    layout->addWidget(cxGrid1, 1);
    auto *buttons = new QDialogButtonBox(this);
    btnAdd = button(buttons, QStringLiteral("btnAdd"), QStringLiteral("新增"), QDialogButtonBox::ActionRole);
    btnAddAndUpdate =
        button(buttons, QStringLiteral("btnAddAndUpdate"), QStringLiteral("新增并更新"), QDialogButtonBox::ActionRole);
    btnCancel = button(buttons, QStringLiteral("btnCancel"), QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // done() with the Choice codes 10 or 11 makes exec() return which write was chosen; Cancel and
    // closing the window give Rejected (0).
    connectGuarded(btnAdd, &QPushButton::clicked, this, [this] { done(AddOnly); });
    connectGuarded(btnAddAndUpdate, &QPushButton::clicked, this, [this] { done(AddAndUpdate); });
    connectGuarded(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(buttons);
    resize(820, 520);
}
