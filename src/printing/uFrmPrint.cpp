/*
 * A single shared dialog lists one module's print templates from tb_report and lets the user add,
 * design, delete, print, preview and export them. The template bytes live in the database. Before
 * each use, the current row's bytes are written to a working file in the report folder and loaded
 * back, so that file reflects the stored template. Changes wait in fdReport's cached updates until
 * applyTemplateChanges sends them at once. Changing templates needs the module's edit right;
 * printing, previewing and exporting each build a PreparedReport from the current template and
 * m_data.
 */
#include "uFrmPrint.h"

#include "DefaultTemplate.h"
#include "FieldCaptions.h"
#include "ReportDesigner.h"
#include "TemplateFile.h"
#include "data/DatasetModel.h"
#include "data/DbConnection.h"
#include "data/Interaction.h"
#include "data/SaveTogether.h"
#include "data/SlotGuard.h"
#include "data/uFunction.h"
#include "data/udm.h"
#include "frames/FieldLimits.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The shared instance, created on the first getInstance call and cleared by freeInstance or by the
// destructor.
TfrmPrint *g_instance = nullptr;

const QString &caption()
{
    static const QString text = QStringLiteral("打印");
    return text;
}

// A template or module name as part of a file name: characters that would
// leave the working folder or are not allowed in file names become "_".
QString safeFileName(const QString &name)
{
    QString out;
    for (const QChar c : name)
        out += (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QLatin1Char('_') : c;
    // Example: "a/b" becomes "a_b"; an empty name becomes "_" and ".cfg" becomes "_.cfg", so no
    // result is empty or starts with a dot.
    if (out.isEmpty() || out.startsWith(QLatin1Char('.')))
        out.prepend(QLatin1Char('_'));
    return out;
}

// True only when the file's own folder is the working folder itself, compared as canonical paths
// so links and ".." segments cannot match. Files in subfolders, and paths whose folder does not
// exist, give false.
bool isInside(const QString &path, const QString &folder)
{
    const QString dir = QFileInfo(folder).canonicalFilePath();
    const QString file = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    return !dir.isEmpty() && file == dir;
}

} // namespace

// Created on first use without a parent, and reused by later calls until freeInstance deletes it.
TfrmPrint *TfrmPrint::getInstance()
{
    if (!g_instance)
        g_instance = new TfrmPrint;
    return g_instance;
}

void TfrmPrint::freeInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

// fdReport runs on the shared connection and writes back to tb_report, keeping edits cached until
// applyTemplateChanges sends them.
TfrmPrint::TfrmPrint() : QDialog(nullptr), fdReport(TfrmDM::instance().FDConnection1, this)
{
    setWindowTitle(caption());
    fdReport.setUpdateTable(QStringLiteral("tb_report"));
    fdReport.setCachedUpdates(true);
    buildUi();
    createWorkingFolder();
}

TfrmPrint::~TfrmPrint()
{
    // Clears the global only when this is the shared instance, so deleting it by any route leaves
    // no dangling pointer.
    if (g_instance == this)
        g_instance = nullptr;
}

void TfrmPrint::buildUi()
{
    resize(520, 420);
    auto *layout = new QVBoxLayout(this);

    toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnNew = toolBar->addAction(QStringLiteral("新增"), this, &TfrmPrint::btnNewClick);
    btnDesign = toolBar->addAction(QStringLiteral("修改"), this, &TfrmPrint::btnDesignClick);
    btnDelete = toolBar->addAction(QStringLiteral("删除"), this, &TfrmPrint::btnDeleteClick);
    toolBar->addSeparator();
    btnPrint = toolBar->addAction(QStringLiteral("打印"), this, &TfrmPrint::btnPrintClick);
    btnPreview = toolBar->addAction(QStringLiteral("预览"), this, &TfrmPrint::btnPreviewClick);
    btnExportPdf = toolBar->addAction(QStringLiteral("导出PDF"), this, &TfrmPrint::btnExportPdfClick);
    layout->addWidget(toolBar);

    pnlAdd = new QGroupBox(this);
    auto *form = new QFormLayout(pnlAdd);
    edReportName = new QLineEdit(pnlAdd);
    fdReport.setFieldCaption(QStringLiteral("report_name"), QStringLiteral("报表名称"));
    fdReport.setFieldCaption(QStringLiteral("report_path"), QStringLiteral("报表文件"));
    limitToColumn(edReportName, &fdReport, QStringLiteral("report_name"));
    form->addRow(QStringLiteral("报表名称"), edReportName);
    auto *options = new QGroupBox(QStringLiteral("打印选项"), pnlAdd);
    auto *optionsLayout = new QHBoxLayout(options);
    rbPortrait = new QRadioButton(QStringLiteral("纵向"), options);
    rbLandscape = new QRadioButton(QStringLiteral("横向"), options);
    cbPrintAll = new QCheckBox(QStringLiteral("打印全部"), options);
    rbPortrait->setChecked(true);
    cbPrintAll->setChecked(true);
    optionsLayout->addWidget(rbPortrait);
    optionsLayout->addWidget(rbLandscape);
    optionsLayout->addStretch();
    optionsLayout->addWidget(cbPrintAll);
    form->addRow(options);
    lblFit = new QLabel(pnlAdd);
    lblFit->setWordWrap(true);
    form->addRow(lblFit);
    // Keeps the fit note in step with the chosen orientation while the add panel is open.
    connectGuarded(rbLandscape, &QRadioButton::toggled, this, &TfrmPrint::updateFitNote);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("取消"), pnlAdd);
    auto *import = new QPushButton(QStringLiteral("导入"), pnlAdd);
    auto *save = new QPushButton(QStringLiteral("保存"), pnlAdd);
    connectGuarded(cancel, &QPushButton::clicked, this, &TfrmPrint::btnCancelClick);
    connectGuarded(import, &QPushButton::clicked, this, &TfrmPrint::btnImportClick);
    connectGuarded(save, &QPushButton::clicked, this, &TfrmPrint::btnSaveClick);
    buttons->addWidget(cancel);
    buttons->addWidget(import);
    buttons->addWidget(save);
    form->addRow(buttons);
    pnlAdd->hide();
    layout->addWidget(pnlAdd);

    m_model = new DatasetModel(&fdReport, this);
    m_model->setColumns({QStringLiteral("report_name")}, {QStringLiteral("报表列表")});
    m_model->setReadOnly(true);
    gridReports = new QTableView(this);
    gridReports->setModel(m_model);
    gridReports->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridReports->setSelectionMode(QAbstractItemView::SingleSelection);
    gridReports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridReports->setAlternatingRowColors(true);
    gridReports->horizontalHeader()->setStretchLastSection(true);
    gridReports->verticalHeader()->setDefaultSectionSize(24);
    layout->addWidget(gridReports, 1);
    // Grid and dataset follow each other's current row. The dataset side moves the grid only when
    // the rows differ, which stops the two from calling each other in a loop.
    connectGuarded(gridReports->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex &current) {
                       if (current.isValid())
                           fdReport.setRecNo(current.row());
                   });
    connectGuarded(&fdReport, &Dataset::currentRowChanged, this, [this](int row) {
        if (row >= 0 && gridReports->currentIndex().row() != row)
            gridReports->setCurrentIndex(m_model->index(row, 0));
        updateActions();
    });
    // Double-clicking a report previews it.
    connectGuarded(gridReports, &QTableView::doubleClicked, this, &TfrmPrint::btnPreviewClick);
    updateActions();
}

// The trailing slash lets file names be appended directly.
QString TfrmPrint::workingFolder() { return writableAppPath() + QStringLiteral("report/"); }

QString TfrmPrint::workingFile(const QString &reportName)
{
    // Example: "Sales list" gives "Sales list.fr3" in the working folder; names that differ only
    // in characters turned into "_" share one file.
    return workingFolder() + safeFileName(reportName) + QStringLiteral(".fr3");
}

void TfrmPrint::createWorkingFolder()
{
    const QString folder = workingFolder();
    // mkpath also succeeds when the folder already exists; a failure is only reported, and the
    // dialog still opens.
    if (!QDir().mkpath(folder))
        showWarning(this, caption(), QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)));
}

void TfrmPrint::getMainData()
{
    fdReport.close();
    // Lists only the current module's templates; the connection quotes the module name rather than
    // pasting it in raw.
    fdReport.setSql(
        QStringLiteral("select * from tb_report where formtype= %1").arg(fdReport.connection().quote(m_module)));
    fdReport.open();
    updateActions();
}

// A template is current when the list is open and positioned on a row; recNo is negative when the
// list is empty.
bool TfrmPrint::hasCurrentTemplate() const { return fdReport.isActive() && fdReport.recNo() >= 0; }

void TfrmPrint::updateActions()
{
    const bool any = hasCurrentTemplate();
    for (QAction *a : {btnDesign, btnDelete, btnPrint, btnPreview, btnExportPdf})
        a->setEnabled(any);
}

// Every change of the list is written to the database at once.
void TfrmPrint::applyTemplateChanges()
{
    // On a refused save or an exception, the cached changes are discarded so the dataset matches
    // the database again; the exception still reaches the caller.
    try {
        if (!saveTogether(fdReport.connection(), {&fdReport}))
            fdReport.cancelUpdates();
    } catch (...) {
        fdReport.cancelUpdates();
        throw;
    }
}

// Templates are shared by every user of the module: changing them needs its edit right,
// printing and previewing only the print right that opened this screen.
bool TfrmPrint::mayChangeTemplates()
{
    // Returns false when the user lacks the module's can_edit right, so no template change goes
    // ahead.
    return TfrmDM::instance().requireUserRight(this, m_module, QStringLiteral("can_edit"));
}

void TfrmPrint::btnNewClick()
{
    if (!mayChangeTemplates())
        return;
    // A grid too wide for portrait paper starts on landscape paper.
    (report::prefersLandscape(m_columns) ? rbLandscape : rbPortrait)->setChecked(true);
    updateFitNote();
    pnlAdd->show();
    edReportName->setFocus();
}

void TfrmPrint::btnCancelClick() { pnlAdd->hide(); }

void TfrmPrint::updateFitNote() { lblFit->setText(report::fitNote(m_columns, rbLandscape->isChecked())); }

bool TfrmPrint::checkNameEntered()
{
    if (!edReportName->text().trimmed().isEmpty())
        return true;
    showInfo(this, QStringLiteral("验证"), QStringLiteral("请输入报表名称"));
    edReportName->setFocus();
    return false;
}

// Adds one tb_report row holding the name, module, working-file path, print-all option and the
// template bytes. Only after a successful save is the list reloaded and the panel cleared.
void TfrmPrint::appendTemplate(const QString &path, const QByteArray &content)
{
    fdReport.append();
    fdReport.setValue(QStringLiteral("report_name"), edReportName->text().trimmed());
    fdReport.setValue(QStringLiteral("formtype"), m_module);
    fdReport.setValue(QStringLiteral("report_path"), path);
    fdReport.setValue(QStringLiteral("print_all"), cbPrintAll->isChecked());
    fdReport.setValue(QStringLiteral("report_file"), content);
    if (!fdReport.post()) {
        fdReport.cancel(); // the refusal said why; the name stays in the panel to correct
        return;
    }
    applyTemplateChanges();
    getMainData();
    pnlAdd->hide();
    edReportName->clear();
}

// On a bill screen the header fields head the lines; elsewhere the grid's rows are the report.
report::ReportTemplate TfrmPrint::generatedTemplate(const QString &name) const
{
    const bool landscape = rbLandscape->isChecked();
    if (m_data.detail && !m_headerFields.isEmpty())
        return report::generateBillTemplate(name, landscape, m_headerFields, m_columns);
    return report::generateListTemplate(name, landscape, m_columns);
}

void TfrmPrint::btnSaveClick()
{
    if (!mayChangeTemplates() || !checkNameEntered())
        return;
    const QString name = edReportName->text().trimmed();
    const QString path = workingFile(name);
    try {
        // The generated template is saved to the working file and read back, so the stored bytes
        // are exactly what toXml wrote; a file error stops before any row is added.
        report::saveTemplateFile(path, generatedTemplate(name));
        appendTemplate(path, report::readWholeFile(path));
    } catch (const report::TemplateError &e) {
        showWarning(this, caption(), e.message());
    }
}

void TfrmPrint::btnImportClick()
{
    if (!mayChangeTemplates() || !checkNameEntered())
        return;
    const QString picked = interaction().getOpenFileName(this, QStringLiteral("导入"), QString(),
                                                         QStringLiteral("*.FR3 (*.fr3 *.FR3);;所有文件 (*)"));
    if (picked.isEmpty())
        return;
    QByteArray content;
    try {
        content = report::readWholeFile(picked);
    } catch (const report::TemplateError &e) {
        showWarning(this, caption(), e.message());
        return;
    }
    // An imported copy is named from the module plus a random number from 1000 to 9999 (for
    // example sales4821.fr3), not from the entered name.
    const QString target = workingFolder() + safeFileName(m_module) +
                           QString::number(QRandomGenerator::global()->bounded(1000, 10000)) + QStringLiteral(".fr3");
    // The working copy is only a cache: the template is used from the database.
    try {
        // A failed cache write is ignored; the row is still added with the bytes read from the
        // picked file.
        report::writeWholeFile(target, content);
    } catch (const report::TemplateError &) {
    }
    appendTemplate(target, content);
}

QString TfrmPrint::reasonOf(const report::TemplateError &e) const
{
    // Missing-field errors are reworded with the report's name and the field's caption from this
    // screen, so the user sees familiar labels; any other error keeps its own message.
    const auto *missing = dynamic_cast<const report::MissingFieldError *>(&e);
    if (!missing)
        return e.message();
    const FieldCaptions captions(m_columns, m_headerFields);
    return missingFieldMessage(fdReport.value(QStringLiteral("report_name")).toString(), missing->dataset(),
                               captions.caption(missing->dataset(), missing->field()));
}

// Rewrites the working file from the current row and loads it, so the stored form is always what
// gets prepared. print_all sets masterAllRows before preparing. Errors are shown here, and the
// result is then nullopt.
std::optional<report::PreparedReport> TfrmPrint::prepareCurrent()
{
    if (!hasCurrentTemplate())
        return std::nullopt;
    const QString path = workingFile(fdReport.value(QStringLiteral("report_name")).toString());
    try {
        report::writeWholeFile(path, fdReport.value(QStringLiteral("report_file")).toByteArray());
        const report::ReportTemplate t = report::loadTemplateFile(path);
        m_data.masterAllRows = fdReport.value(QStringLiteral("print_all")).toBool();
        return report::prepareReport(t, m_data);
    } catch (const report::TemplateError &e) {
        showWarning(this, caption(), reasonOf(e));
        return std::nullopt;
    }
}

// A template that names a field the data lacks still opens, so that the field can be
// removed or replaced: the designer is the only place to mend it.
void TfrmPrint::btnDesignClick()
{
    if (!hasCurrentTemplate() || !mayChangeTemplates())
        return;
    const QString path = workingFile(fdReport.value(QStringLiteral("report_name")).toString());
    try {
        report::writeWholeFile(path, fdReport.value(QStringLiteral("report_file")).toByteArray());
        // Only parsing is checked here, so a template that prepareReport would refuse still opens
        // in the designer.
        report::loadTemplateFile(path);
    } catch (const report::TemplateError &e) {
        showWarning(this, caption(), e.message());
        return;
    }
    // Sets m_data.masterAllRows from the current row for the designer; a preparation error is
    // shown but does not stop the design.
    prepareCurrent();
    // Restored below before editing, so the designed bytes are stored on this template's row.
    const int row = fdReport.recNo();
    {
        // The designer's scope ends before the file is read back.
        ReportDesigner designer(path, m_data, FieldCaptions(m_columns, m_headerFields), this);
        interaction().runModal(&designer);
    }
    QByteArray content;
    try {
        content = report::readWholeFile(path);
    } catch (const report::TemplateError &e) {
        showWarning(this, caption(), e.message());
        return;
    }
    fdReport.setRecNo(row);
    // The row may already be in edit state, so edit is called only when it is not.
    if (!fdReport.isEditing())
        fdReport.edit();
    fdReport.setValue(QStringLiteral("report_file"), content);
    fdReport.post();
    applyTemplateChanges();
}

void TfrmPrint::btnDeleteClick()
{
    if (!hasCurrentTemplate() || !mayChangeTemplates())
        return;
    if (!askYesNo(this, QStringLiteral("确认"), QStringLiteral("确定要删除记录吗？")))
        return;
    // Read while the row is still current, since deleteRecord removes it.
    const QString path = fdReport.value(QStringLiteral("report_path")).toString();
    fdReport.deleteRecord();
    applyTemplateChanges();
    // The stored path comes from the shared database: only a working copy of
    // our own folder is removed, never a file elsewhere on this machine.
    if (!path.isEmpty() && isInside(path, workingFolder()))
        QFile::remove(path);
    updateActions();
}

void TfrmPrint::btnPrintClick()
{
    const std::optional<report::PreparedReport> prepared = prepareCurrent();
    if (!prepared)
        return;
    // The printer dialog edits this printer, and print then uses its settings and page range.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(caption());
    if (interaction().runModal(&dialog) != QDialog::Accepted)
        return;
    if (!prepared->print(&printer)) {
        showWarning(this, caption(), QStringLiteral("无法打开打印机，没有打印。"));
        return;
    }
    // Set only when print reports the printer was opened.
    m_printed = true;
}

void TfrmPrint::btnPreviewClick()
{
    const std::optional<report::PreparedReport> prepared = prepareCurrent();
    if (!prepared)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Full-page mode puts the printer's origin at the paper's corner, which paintPage expects.
    printer.setFullPage(true);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("预览"));
    dialog.resize(900, 700);
    // The slot captures prepared by reference, which holds because the dialog runs and is
    // destroyed within this call.
    connectGuarded(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&prepared](QPrinter *p) { prepared->print(p); });
    // The export action is added to the preview's own toolbar when one is found, and it prepares
    // the current template again.
    if (QToolBar *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        bar->addAction(QStringLiteral("导出PDF"), this, &TfrmPrint::btnExportPdfClick);
    }
    interaction().runModal(&dialog);
}

void TfrmPrint::btnExportPdfClick()
{
    const std::optional<report::PreparedReport> prepared = prepareCurrent();
    if (!prepared)
        return;
    QString path = interaction().getSaveFileName(this, QStringLiteral("导出PDF"),
                                                 fdReport.value(QStringLiteral("report_name")).toString(),
                                                 QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // Adds the extension when it is missing: "list" becomes "list.pdf", while "list.PDF" is kept.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    if (!prepared->exportPdf(path, &error)) {
        showWarning(this, caption(), error);
        return;
    }
    interaction().notify(this, QStringLiteral("提示"),
                         QStringLiteral("已导出：%1").arg(QDir::toNativeSeparators(path)));
}
