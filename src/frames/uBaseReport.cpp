/*
 * Builds a report screen on the list frame: the constructor turns a ReportDefinition into a
 * read-only grid, with client fields for calculated values and running balances, footer sums,
 * optional red cells and grouping, and a filter strip above it. The query button either composes
 * the definition's statement from filter clauses with bound parameters, or calls a stored
 * procedure with positional arguments and then opens its result statement. The picker boxes and
 * the class drop-down set shared filter state (storeID, classNo, goodsId), which is reset for any
 * emptied box before each run. openResult clears the field-position cache and the running
 * balances, so FDQuery1CalcFields works them out afresh for every result.
 */
#include "uBaseReport.h"

#include "ButtonEdit.h"
#include "ClassDropDown.h"
#include "DateParts.h"
#include "data/LikePrefix.h"
#include "data/uFunction.h"
#include "data/udm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QSqlQuery>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVarLengthArray>

namespace {

// The query button's picture: a magnifier.
QIcon magnifierIcon()
{
    // A transparent 20×20 picture: a ring in the upper left and a thick, round-capped handle
    // running toward the lower right corner.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 80, 140), 2.2));
    p.drawEllipse(QRectF(2.5, 2.5, 10.5, 10.5));
    p.setPen(QPen(QColor(40, 80, 140), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12.5, 12.5), QPointF(17.5, 17.5));
    return QIcon(pixmap);
}

// Only Customer selects the customer tables; every other tree, None included, maps to the goods
// tables.
QString classTable(ClassTree tree)
{
    return tree == ClassTree::Customer ? QStringLiteral("tb_customer_class") : QStringLiteral("tb_goods_class");
}

// The rows a class tree classifies.
QString classifiedTable(ClassTree tree)
{
    return tree == ClassTree::Customer ? QStringLiteral("tb_customer") : QStringLiteral("tb_goods");
}

// A date box that starts at today, opens a calendar and shows dates as year-month-day.
QDateEdit *dateBox(QWidget *parent)
{
    auto *box = new QDateEdit(QDate::currentDate(), parent);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    typeOverDateParts(box);
    return box;
}

} // namespace

// A free function, so definitions can build right-aligned number columns without a screen.
GridColumn numberColumn(const QString &field, const QString &caption, const QString &band)
{
    return {.field = field, .caption = caption, .band = band, .alignment = Qt::AlignRight | Qt::AlignVCenter};
}

// The base frame is built first and reads caption, formName and resultSql from `definition` before
// it is moved into m_def; resultSql becomes the frame's mainSql.
TfrmBaseReport::TfrmBaseReport(ReportDefinition definition, QWidget *parent)
    : TfrmBaseList(definition.caption, definition.formName, definition.call.resultSql, parent),
      fdGoodsClass(dm().FDConnection1), m_def(std::move(definition)), m_running(m_def.running)
{
    // A report never edits: the editing buttons are hidden and the grid is made read-only for
    // good.
    hideEditingButtons();
    cxGrid1->setReadOnly(true);
    cxGrid1->table()->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->findEdit()->hide();
    // Fitting a column looks at the rows in view and a hundred more: a result
    // of tens of thousands of rows would otherwise be measured row by row.
    cxGrid1->table()->horizontalHeader()->setResizeContentsPrecision(100);
    cxGrid1->setBandsVisible(m_def.bands);
    // Client fields are added before any open, so every result carries the calculated and
    // running-balance columns.
    for (const CalculatedField &f : std::as_const(m_def.calculated))
        FDQuery1.addClientField(f.name, f.type);
    for (const RunningBalance &b : std::as_const(m_def.running))
        FDQuery1.addClientField(b.name, QMetaType::Double);
    if (!m_def.pagedBy.isEmpty())
        FDQuery1.setPagedBy(m_def.pagedBy);
    // The columns are copied so that sums can mark them: a column whose field is a key of `sums`
    // gets Summary::Sum and that key's value as its decimals kind, and the footer shows only when
    // some sum exists.
    QList<GridColumn> columns = m_def.columns;
    for (GridColumn &c : columns)
        if (const auto kind = m_def.sums.constFind(c.field); kind != m_def.sums.cend()) {
            c.summary = Summary::Sum;
            c.decimalsKind = *kind;
        }
    cxGrid1->setColumns(columns);
    cxGrid1->setFooterVisible(!m_def.sums.isEmpty());
    cxGrid1->setGroupBoxVisible(m_def.groupBox);
    cxGrid1->setGroupField(m_def.groupField);
    if (m_def.red) {
        // Only the foreground role of a cell the predicate marks gets red; every other role and
        // cell returns an empty value, so the grid's own styling applies.
        cxGrid1->setCellStyle([this](const Dataset &ds, int row, const QString &field, int role) -> QVariant {
            if (role == Qt::ForegroundRole && m_def.red(ds, row, field))
                return QBrush(QColor(255, 0, 0));
            return {};
        });
    }
    buildFilterStrip();
    updateToolBar();
}

TfrmBaseReport::~TfrmBaseReport() = default;

void TfrmBaseReport::hideEditingButtons()
{
    for (QAction *a : {btnNew, btnEdit, btnDel, btnSave, btnCancel})
        a->setVisible(false);
    // The separators around the hidden group would now stand side by side: one stays.
    bool separatorBefore = false;
    // Visible actions are walked in order and a separator is hidden when the last visible action
    // before it was also a separator. Example: nav | new…cancel | export leaves two separators
    // side by side once the group is hidden, and the second goes.
    for (QAction *a : dxBarManager1Bar1->actions()) {
        if (!a->isVisible())
            continue;
        if (a->isSeparator() && separatorBefore) {
            a->setVisible(false);
            continue;
        }
        separatorBefore = a->isSeparator();
    }
}

void TfrmBaseReport::buildFilterStrip()
{
    const ReportFilters &f = m_def.filters;
    filterStrip = new QWidget(this);
    auto *grid = new QGridLayout(filterStrip);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    // Row 0 holds the period when there is one; the other boxes then start on row 1, otherwise on
    // row 0.
    int row = 0;
    if (f.period) {
        cxDateEdit1 = dateBox(filterStrip);
        cxDateEdit2 = dateBox(filterStrip);
        grid->addWidget(new QLabel(QStringLiteral("起始日期"), filterStrip), 0, 0);
        grid->addWidget(cxDateEdit1, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("截止日期"), filterStrip), 0, 2);
        grid->addWidget(cxDateEdit2, 0, 3);
        if (!m_def.call.flag.isEmpty()) {
            ckCallFlag = new QCheckBox(m_def.call.flag, filterStrip);
            grid->addWidget(ckCallFlag, 0, 4);
        }
        row = 1;
    }
    int column = 0;
    // Each box takes two consecutive columns of the current row: its label, then itself.
    auto place = [&](const QString &caption, QWidget *box) {
        grid->addWidget(new QLabel(caption, filterStrip), row, column++);
        grid->addWidget(box, row, column++);
    };
    // The handler is a member pointer invoked through connectGuarded, so an error it raises is
    // shown like a tool bar handler's.
    auto pickerBox = [&](const QString &caption, void (TfrmBaseReport::*handler)()) {
        auto *box = new ButtonEdit(filterStrip);
        // A report's box may be typed over or cleared; only the last pick filters.
        box->lineEdit()->setReadOnly(false);
        box->lineEdit()->setClearButtonEnabled(true);
        box->setMinimumWidth(160);
        place(caption, box);
        connectGuarded(box, &ButtonEdit::buttonClicked, [this, handler] { (this->*handler)(); });
        return box;
    };
    if (f.first.exists())
        edStore = pickerBox(f.first.caption, &TfrmBaseReport::cxButtonEdit2PropertiesButtonClick);
    if (!f.choice.isEmpty()) {
        cboChoice = new QComboBox(filterStrip);
        // Free typing only when no fixed items are given; NoInsert keeps typed text out of the
        // list.
        cboChoice->setEditable(f.choiceItems.isEmpty());
        cboChoice->setInsertPolicy(QComboBox::NoInsert);
        cboChoice->addItems(f.choiceItems);
        cboChoice->setMinimumWidth(140);
        place(f.choice, cboChoice);
    }
    if (f.classes != ClassTree::None) {
        edGoodsClass = pickerBox(QStringLiteral("分类"), &TfrmBaseReport::edGoodsClassPropertiesButtonClick);
        // The class statement is set here, but the dataset is opened only when the drop-down
        // button is clicked.
        fdGoodsClass.setSql(QStringLiteral("select * from ") + classTable(f.classes));
        dxDBTreeView1 = new ClassDropDown(this);
        dxDBTreeView1->setDataset(&fdGoodsClass);
        connectGuarded(dxDBTreeView1, &ClassDropDown::chosen, [this](int id) { dxDBTreeView1DblClick(id); });
    }
    if (f.second.exists())
        edGoodsName = pickerBox(f.second.caption, &TfrmBaseReport::cxButtonEdit1PropertiesButtonClick);
    cxButton1 = new QToolButton(filterStrip);
    cxButton1->setIcon(magnifierIcon());
    cxButton1->setIconSize(QSize(20, 20));
    cxButton1->setToolTip(QStringLiteral("查询"));
    grid->addWidget(cxButton1, row, column++);
    // The room to spare goes right of every box of both rows, so no box is stretched.
    grid->setColumnStretch(grid->columnCount(), 1);
    connectGuarded(cxButton1, &QToolButton::clicked, [this] { cxButton1Click(); });

    // The strip is built even when hidden, so code that reads its boxes finds them whether or not
    // f.shown.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, filterStrip);
    filterStrip->setVisible(f.shown);
}

// --- the query button ---------------------------------------------------------------

void TfrmBaseReport::cxButton1Click()
{
    // When a definition has both, its statement wins over the procedure.
    if (m_def.statement.exists())
        runStatement();
    else
        callProcedure();
}

bool TfrmBaseReport::checkPeriod()
{
    // Without a period, cxDateEdit1 is null and the check passes; cxDateEdit2 is created together
    // with cxDateEdit1, so it is not null here.
    if (!cxDateEdit1 || cxDateEdit1->date() <= cxDateEdit2->date())
        return true;
    showWarning(this, QStringLiteral("提示"), QStringLiteral("截止日期不能小于起始日期!"));
    cxDateEdit2->setFocus();
    return false;
}

// An exclusive bound one day after the end date: for an end date of the 5th the bound is the 6th,
// so rows stamped at any time on the 5th pass "< :end".
QDate TfrmBaseReport::endBound() const { return cxDateEdit2->date().addDays(1); }

QVariantMap TfrmBaseReport::periodValues() const
{
    return {{QStringLiteral("start"), cxDateEdit1->date()}, {QStringLiteral("end"), endBound()}};
}

// Puts a screen's own box into the first free column of row 0; the strip must already be built.
void TfrmBaseReport::addToPeriodRow(const QString &caption, QWidget *box)
{
    auto *grid = static_cast<QGridLayout *>(filterStrip->layout());
    int column = 0;
    while (grid->itemAtPosition(0, column))
        ++column;
    grid->addWidget(new QLabel(caption, filterStrip), 0, column);
    grid->addWidget(box, 0, column + 1);
}

// Adds the first column of each row; afterward nothing is selected and the edit text is empty, so
// no choice is preselected.
void TfrmBaseReport::fillChoices(const QString &sql)
{
    QSqlQuery q = dm().FDConnection1.read(sql);
    while (q.next())
        cboChoice->addItem(q.value(0).toString());
    cboChoice->setCurrentIndex(-1);
    cboChoice->clearEditText();
}

// Runs before arguments or clauses are built, so a box the person cleared no longer filters; "0"
// is the class number meaning no class.
void TfrmBaseReport::resetEmptiedFilters()
{
    if (!edStore || edStore->isBlank())
        storeID = 0;
    if (!edGoodsClass || edGoodsClass->isBlank())
        classNo = QStringLiteral("0");
    if (!edGoodsName || edGoodsName->isBlank())
        goodsId = 0;
}

// Argument order: start date and end bound (period only), storeID, classNo, goodsId, then the flag
// (checkbox only). With a period and a flag that is six values, giving "call name(?,?,?,?,?,?)".
void TfrmBaseReport::callProcedure()
{
    if (!checkPeriod())
        return;
    resetEmptiedFilters();
    QVariantList args;
    if (cxDateEdit1)
        args << cxDateEdit1->date() << endBound();
    // The class number comes from the class tree, never from typing, and is
    // bound like the rest: the routine reads it as a number, as it would the
    // unquoted code.
    args << storeID << classNo << goodsId;
    if (ckCallFlag)
        args << ckCallFlag->isChecked();
    QStringList marks;
    for (int i = 0; i < args.size(); ++i)
        marks << QStringLiteral("?");
    // The routine fills result tables of this connection only, so a call cut
    // off by a lost connection may simply run again.
    dm().FDConnection1.exec(QStringLiteral("call %1(%2)").arg(m_def.call.procedure, marks.join(QLatin1Char(','))),
                            DbConnection::Kind::Read, args);
    openResult(m_def.call.resultSql);
}

// Each clause is added only when its box exists, is not blank and the statement names the column;
// the date clause whenever a period is shown.
ReportClauses TfrmBaseReport::clauses() const
{
    const ReportStatement &s = m_def.statement;
    ReportClauses c;
    if (cxDateEdit1)
        c.date = QStringLiteral(" and %1 >= :start and %1 < :end").arg(s.dateColumn);
    if (edStore && !edStore->isBlank() && !s.pickedColumn.isEmpty())
        c.picked = QStringLiteral(" and %1 = :picked").arg(s.pickedColumn);
    if (edGoodsClass && !edGoodsClass->isBlank() && !s.classColumn.isEmpty())
        c.classes = QStringLiteral(" and %1 in (select id from %2 where class_id in "
                                   "(select id from %3 where class_no like :classPrefix))")
                        .arg(s.classColumn, classifiedTable(m_def.filters.classes), classTable(m_def.filters.classes));
    // With fixed items the index is passed as-is, -1 when nothing is chosen.
    if (cboChoice && !m_def.filters.choiceItems.isEmpty())
        c.choice = cboChoice->currentIndex();
    return c;
}

void TfrmBaseReport::runStatement()
{
    if (!checkPeriod())
        return;
    resetEmptiedFilters();
    const ReportClauses c = clauses();
    QVariantMap params;
    // The period values are assigned rather than inserted, so this must come before the other
    // parameters are added.
    if (!c.date.isEmpty())
        params = periodValues();
    if (!c.picked.isEmpty())
        params.insert(QStringLiteral("picked"), storeID);
    // The class clause matches class_no with like, so the pattern built from the chosen class
    // number decides which classes count.
    if (!c.classes.isEmpty())
        params.insert(QStringLiteral("classPrefix"), likePrefixPattern(classNo));
    openResult(m_def.statement.compose(c), params);
}

void TfrmBaseReport::openResult(const QString &sql, const QVariantMap &params)
{
    // Closed before the statement changes; the cached field positions and the running balances
    // belong to the previous result.
    FDQuery1.close();
    FDQuery1.setSql(sql);
    m_calcFields.clear(); // looked up again in the new result
    m_running.reset();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        FDQuery1.setParam(it.key(), it.value());
    FDQuery1.open();
    // A report opens empty, so without a saved layout its columns were fitted
    // to their captions: its first result fits them to what they show.
    if (cxGrid1->autoWidth() || (!m_fittedToResult && !QFile::exists(layoutFile())))
        cxGrid1->fitColumns();
    m_fittedToResult = true;
    if (m_def.groupField.isEmpty())
        return;
    cxGrid1->expandAll();
    // Groups come in the order of their values, not of the rows: start at the top.
    for (int shown = 0; shown < cxGrid1->shownRowCount(); ++shown) {
        if (const int row = cxGrid1->datasetRow(shown); row >= 0) {
            FDQuery1.setRecNo(row);
            break;
        }
    }
    cxGrid1->table()->scrollToTop();
}

// --- filter boxes ---------------------------------------------------------------------

void TfrmBaseReport::choose(const ReportPicker &picker, ButtonEdit *box, int &id)
{
    // The id and the box text change together, and only on a choice.
    const std::optional<PickedRow> chosen = picker.pick(this);
    if (!chosen)
        return; // cancelled: box and id stay as they were
    id = chosen->id;
    box->setText(chosen->text(picker.textField));
}

void TfrmBaseReport::cxButtonEdit2PropertiesButtonClick() { choose(m_def.filters.first, edStore, storeID); }

void TfrmBaseReport::cxButtonEdit1PropertiesButtonClick() { choose(m_def.filters.second, edGoodsName, goodsId); }

void TfrmBaseReport::edGoodsClassPropertiesButtonClick()
{
    // Read again each time, so that classes added meanwhile can be chosen.
    fdGoodsClass.close();
    fdGoodsClass.open();
    dxDBTreeView1->dropDownBelow(edGoodsClass);
}

void TfrmBaseReport::dxDBTreeView1DblClick(int classId)
{
    // An id not found leaves classNo and the box text as they were.
    if (!fdGoodsClass.locate(QStringLiteral("id"), classId))
        return;
    classNo = fdGoodsClass.value(QStringLiteral("class_no")).toString();
    edGoodsClass->setText(fdGoodsClass.value(QStringLiteral("class_name")).toString());
}

// --- display --------------------------------------------------------------------------

void TfrmBaseReport::updateToolBar()
{
    // The base enables buttons for the dataset's state first; the five editing buttons are then
    // forced off.
    TfrmBaseList::updateToolBar();
    // Nothing in a report is added, changed or removed, whatever the grid's keys ask.
    for (QAction *a : {btnNew, btnEdit, btnDel, btnSave, btnCancel})
        a->setEnabled(false);
}

void TfrmBaseReport::FDQuery1CalcFields(int row)
{
    // Field positions are looked up once per statement: a large result calculates every one of its rows.
    if (m_calcFields.isEmpty()) {
        for (const CalculatedField &f : std::as_const(m_def.calculated)) {
            QList<int> positions{FDQuery1.fieldIndex(f.name)};
            for (const QString &input : f.inputs)
                positions << FDQuery1.fieldIndex(input);
            m_calcFields << positions;
        }
    }
    // Up to eight inputs stay on the stack; more spill to the heap.
    QVarLengthArray<QVariant, 8> inputs;
    for (int i = 0; i < m_def.calculated.size(); ++i) {
        const QList<int> &positions = m_calcFields[i];
        inputs.clear();
        for (int p = 1; p < positions.size(); ++p)
            inputs.append(FDQuery1.fieldValue(row, positions[p]));
        FDQuery1.setClientFieldValue(row, positions[0], m_def.calculated[i].value(inputs));
    }
    // Running balances are computed per row, after that row's calculated values are set.
    if (!m_running.isEmpty())
        m_running.compute(FDQuery1, row);
}

QString TfrmBaseReport::FDQuery1GetText(int, const QString &fieldName, const QVariant &value) const
{
    // Returns an empty string for fields without a rounding kind and for null values.
    const auto kind = m_def.rounded.constFind(fieldName);
    if (kind == m_def.rounded.cend())
        return {};
    if (value.isNull())
        return {};
    // + 0.0 turns a rounded -0 into 0.
    return QLocale::c().toString(dm().formatFloat(value.toDouble(), *kind) + 0.0, 'f', QLocale::FloatingPointShortest);
}
