// The print screen and the report engine: generated templates, printing all
// rows or the current one, templates per module, import and delete with
// their working files, barcodes, the designer's save and undo, files that are
// not templates, printing through the printer dialog and the list screens'
// entry point with its right check and log row.
#include "TestFixture.h"
#include "data/Dataset.h"
#include "masterdata/uListStore.h"
#include "printing/Barcode.h"
#include "printing/DefaultTemplate.h"
#include "printing/DesignerScene.h"
#include "printing/PrintEntry.h"
#include "printing/PropertyPanel.h"
#include "printing/ReportDesigner.h"
#include "printing/ReportRenderer.h"
#include "printing/TemplateFile.h"
#include "printing/uFrmPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace report;

namespace {

// The module the print screen is opened for: saved templates carry it in tb_report.formtype, and
// print log rows carry it in tb_user_log.module.
const QString kModule = QStringLiteral("仓库");

// Five grid columns in grid order. pym is marked hidden yet still printed, while the id column
// carries kNoPrintColumnTag and never reaches a template, so the printed widths add up to
// 90+160+80+150 = 480.
PrintColumns storeColumns()
{
    return {{QStringLiteral("store_no"), QStringLiteral("仓库编号"), 90, true, 0},
            {QStringLiteral("store_name"), QStringLiteral("仓库名称"), 160, true, 0},
            {QStringLiteral("pym"), QStringLiteral("拼音码"), 80, false, 0},
            {QStringLiteral("id"), QStringLiteral("操作"), 40, true, kNoPrintColumnTag},
            {QStringLiteral("create_date"), QStringLiteral("建立日期"), 150, true, 0}};
}

// Returns the tool's standard output as UTF-8. A 30 s timeout or a non-zero exit ends the whole
// run through qFatal with the tool's error output, so pdftotext and pdfinfo must be installed.
QString runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(tool), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF without white space. Fonts that share one glyph between a
// character and its radical form make pdftotext report the radical; both are
// folded back to the ordinary character.
QString pdfText(const QString &path)
{
    // NFKC folds compatibility characters, among them radical forms that some fonts share with
    // ordinary characters. It also turns "…" into "...", which is why elided text is counted as
    // three dots.
    QString text =
        runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).normalized(QString::NormalizationForm_KC);
    // This radical has no compatibility mapping, so NFKC leaves it and it is replaced by hand.
    text.replace(QChar(0x2EDA), QChar(0x9875)); // ⻚ → 页
    // Stripping all white space makes searches independent of how pdftotext breaks lines. Expected
    // texts are therefore written without blanks, e.g. "第1页/共3页" for a footer the renderer lays
    // out as "第 1 页 / 共 1 页".
    text.remove(QRegularExpression(QStringLiteral("\\s+")));
    return text;
}

int pdfPages(const QString &path)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // -1 when no "Pages:" line is found, so a page-count comparison fails instead of reading zero.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

// All tests share one fixture, one warehouse dataset and one temporary folder for PDFs and
// template files. init resets the tables, the screen singleton and the scripted dialog queues
// before each test.
class TestPrinting : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;
    // Reopened by addStores after every change to tb_store; the print screen and the reports read
    // it through the raw pointer handed to them.
    std::unique_ptr<Dataset> stores;
    QTemporaryDir tmp;

    // Replaces all warehouse rows with count new ones and reopens the dataset so it sees them. The
    // insert is skipped for zero, since an empty values list is not valid SQL.
    void addStores(int count)
    {
        QStringList values;
        for (int i = 1; i <= count; ++i)
            values << QStringLiteral("(NOW(), 'S%1', '仓库%2号', 'CK')").arg(i, 3, 10, QLatin1Char('0')).arg(i);
        fx->exec(QStringLiteral("delete from tb_store"));
        if (count > 0)
            fx->exec(QStringLiteral("insert into tb_store (create_date, store_no, store_name, pym) values ") +
                     values.join(QLatin1Char(',')));
        stores->open();
    }

    // The screen is a singleton that init frees before each test. Company data, dataset, module
    // and columns are set before getMainData, which loads the templates of the module set here
    // into fdReport.
    TfrmPrint *openScreen(const QString &module = kModule)
    {
        TfrmPrint *screen = TfrmPrint::getInstance();
        screen->setCompanyData(&fx->dm().fdCompany);
        screen->setDataset(stores.get());
        screen->setModularName(module);
        screen->setBandedTableView(storeColumns());
        screen->getMainData();
        return screen;
    }

    // Adds a generated template through the screen's add panel.
    void addGenerated(TfrmPrint *screen, const QString &name, bool printAll = true, bool landscape = false)
    {
        // btnNewClick opens the add panel, and a successful btnSaveClick closes it again.
        screen->btnNewClick();
        screen->edReportName->setText(name);
        screen->cbPrintAll->setChecked(printAll);
        (landscape ? screen->rbLandscape : screen->rbPortrait)->setChecked(true);
        screen->btnSaveClick();
    }

    // A template whose master band shows every column of the header.
    void addFilledTemplate(TfrmPrint *screen, const QString &name, bool printAll)
    {
        // locate makes the new template the current row of fdReport, so btnDesignClick opens that
        // one.
        addGenerated(screen, name, printAll);
        QVERIFY(screen->fdReport.locate(QStringLiteral("report_name"), name));
        // The scripted handler takes the place of the designer's exec: it fills the master band
        // from the header cells and saves, returning Accepted only if the save succeeded.
        fx->ui().dialogs.enqueue([](QDialog *d) {
            auto *designer = qobject_cast<ReportDesigner *>(d);
            designer->fillMasterFromHeaders();
            return designer->save() ? QDialog::Accepted : QDialog::Rejected;
        });
        screen->btnDesignClick();
        // An empty queue shows the designer really opened and used the handler.
        QVERIFY(fx->ui().dialogs.isEmpty());
    }

    QString exportPdf(TfrmPrint *screen, const QString &name)
    {
        // The queued file name answers the save dialog that btnExportPdfClick raises; the returned
        // path is where the PDF should appear.
        const QString path = tmp.filePath(name + QStringLiteral(".pdf"));
        fx->ui().fileNames.enqueue(path);
        screen->btnExportPdfClick();
        return path;
    }

    QByteArray storedFile(const QString &name)
    {
        // Reads the template bytes stored for a name, with the name bound as a parameter; returns
        // an empty array when no row has that name.
        QSqlQuery q = fx->db().read(QStringLiteral("select report_file from tb_report where report_name=?"), {name});
        return q.next() ? q.value(0).toByteArray() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        // Fixture and dataset live for the whole run. stores shows only rows not marked deleted,
        // ordered by id, so record numbers start at 0: setRecNo(1) is 仓库2号 and setRecNo(2) is
        // S003.
        fx = std::make_unique<TestFixture>();
        stores = std::make_unique<Dataset>(fx->db());
        stores->setSql(QStringLiteral("select * from tb_store where del=0 order by id"));
        QVERIFY(tmp.isValid());
    }
    void cleanupTestCase()
    {
        // The screen is freed first because it holds pointers to the dataset and to the fixture's
        // company data.
        TfrmPrint::freeInstance();
        stores.reset();
        fx.reset();
    }
    void init()
    {
        TestFixture::failOnWarnings();
        // A fresh screen per test keeps printed(), the add panel and the current template from
        // carrying over between tests.
        TfrmPrint::freeInstance();
        fx->loginAs(QStringLiteral("管理员"));
        fx->ui().clear();
        // Templates and log rows are emptied so counts start at zero. Company info is reloaded
        // because some tests rename the company, and the working folder is removed so no template
        // file from an earlier test remains.
        fx->exec(QStringLiteral("delete from tb_report"));
        fx->exec(QStringLiteral("delete from tb_user_log"));
        fx->dm().getCompanyInfo();
        QDir(TfrmPrint::workingFolder()).removeRecursively();
        addStores(3);
    }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    void generatedTemplateFollowsGridColumns()
    {
        // The landscape flag is true. Header cells follow the printed columns left to right with
        // their grid widths: x = 0, 90, 90+160 = 250, 250+80 = 330, each 30 px high.
        const ReportTemplate t = generateDefaultTemplate(QStringLiteral("仓库清单"), true, storeColumns());
        QVERIFY(t.page.landscape);
        QCOMPARE(t.page.marginLeft, 10.0);
        const ReportBand *title = t.band(BandType::ReportTitle);
        QVERIFY(title);
        QCOMPARE(title->objects.size(), 1);
        QCOMPARE(title->objects[0].text, QStringLiteral("仓库清单"));
        QVERIFY(title->objects[0].centerInBand && title->objects[0].font.bold);
        QCOMPARE(title->objects[0].font.pointSize, 14.0);

        const ReportBand *header = t.band(BandType::PageHeader);
        QVERIFY(header);
        QStringList captions;
        QList<QRectF> rects;
        for (const ReportObject &o : header->objects) {
            captions << o.text;
            rects << o.rect;
            QCOMPARE(o.frame, int(FrameAll));
            QCOMPARE(o.hAlign, HAlign::Center);
            QCOMPARE(o.vAlign, VAlign::Center);
            QVERIFY(o.fill.isValid());
        }
        // Definition order, hidden column kept, tag-999 column left out.
        QCOMPARE(captions, QStringList({"仓库编号", "仓库名称", "拼音码", "建立日期"}));
        QCOMPARE(rects, QList<QRectF>({QRectF(0, 0, 90, 30), QRectF(90, 0, 160, 30), QRectF(250, 0, 80, 30),
                                       QRectF(330, 0, 150, 30)}));
        const ReportBand *master = t.band(BandType::MasterData);
        // The default template leaves the master band empty but bound to 主表; generateListTemplate
        // is the one that fills it, as the next test shows.
        QVERIFY(master && master->objects.isEmpty());
        QCOMPARE(master->dataset, QStringLiteral("主表"));
    }

    void saveStoresGeneratedTemplate()
    {
        TfrmPrint *screen = openScreen();
        QVERIFY(screen->pnlAdd->isHidden());
        // Print-all is off and landscape is on, so the row must hold print_all 0 and a template
        // equal to the landscape list template.
        addGenerated(screen, QStringLiteral("仓库清单"), false, true);
        QVERIFY(screen->pnlAdd->isHidden());
        QCOMPARE(screen->fdReport.recordCount(), 1);
        QSqlQuery q =
            fx->db().read(QStringLiteral("select formtype, report_path, print_all, report_file from tb_report"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), kModule);
        // The working file is the report name plus .fr3 inside the working folder, and the
        // database keeps a byte-identical copy in report_file.
        const QString path = TfrmPrint::workingFolder() + QStringLiteral("仓库清单.fr3");
        QCOMPARE(q.value(1).toString(), path);
        QCOMPARE(q.value(2).toInt(), 0);
        QCOMPARE(q.value(3).toByteArray(), readWholeFile(path));
        const ReportTemplate stored = fromXml(q.value(3).toByteArray());
        QCOMPARE(stored, generateListTemplate(QStringLiteral("仓库清单"), true, storeColumns()));
        // A fresh template prints its rows at once: a field under every header cell.
        QCOMPARE(stored.band(BandType::MasterData)->objects.size(), 4);
    }

    // Columns wider than the paper are scaled down in proportion to the printable width of the
    // chosen orientation; a grid too wide for portrait starts on landscape, and the panel says so.
    void generatedLayoutFitsThePaper_data()
    {
        // Worked numbers: four columns of 150 px make 600 px and fit portrait. Columns of 240 px
        // make 960 px, which is too wide for portrait but fits landscape. Columns of 400 px make
        // 1600 px, which landscape shrinks to 65% and portrait to 44%.
        QTest::addColumn<int>("width");      // of each of the four printed columns
        QTest::addColumn<bool>("landscape"); // preselected by the panel
        QTest::addColumn<QString>("note");
        QTest::newRow("fits portrait") << 150 << false << "纵向打印：各列按当前宽度排列。";
        QTest::newRow("fits landscape only") << 240 << true << "横向打印：各列按当前宽度排列。";
        QTest::newRow("wider than landscape") << 400 << true << "横向打印：表格比纸宽，各列按比例缩小到 65%。";
    }
    void generatedLayoutFitsThePaper()
    {
        QFETCH(int, width);
        QFETCH(bool, landscape);
        QFETCH(QString, note);
        PrintColumns columns = storeColumns();
        for (PrintColumn &c : columns)
            c.width = c.tag == kNoPrintColumnTag ? 40 : width;
        TfrmPrint *screen = openScreen();
        screen->setBandedTableView(columns);
        // Triggering the action, as a user does, runs the orientation preselection and fills
        // lblFit.
        screen->btnNew->trigger();
        QCOMPARE(screen->rbLandscape->isChecked(), landscape);
        QCOMPARE(screen->lblFit->text(), note);
        for (const bool paper : {false, true}) {
            const ReportTemplate t = generateListTemplate(QStringLiteral("宽"), paper, columns);
            const double room = t.page.contentSizePx().width();
            // Columns are never widened: the scale stays 1.0 whenever 4 * width fits that paper's
            // printable room.
            const double scale = qMin(1.0, room / (4 * width));
            for (const BandType type : {BandType::PageHeader, BandType::MasterData}) {
                const QList<ReportObject> &cells = t.band(type)->objects;
                QCOMPARE(cells.size(), 4);
                // In proportion, to the whole pixel, side by side, within the paper.
                for (int i = 0; i < cells.size(); ++i) {
                    // Widths are rounded to whole pixels, so each may be up to one pixel off the
                    // exact proportional width.
                    QVERIFY(qAbs(cells[i].rect.width() - width * scale) <= 1);
                    // Each cell starts exactly where the previous one ends, so rounding leaves no
                    // gaps or overlaps.
                    QCOMPARE(cells[i].rect.left(), i == 0 ? 0.0 : cells[i - 1].rect.right());
                }
                QVERIFY(cells.last().rect.right() <= room);
                // A scaled row must end within 4 px of the edge, so rounding losses cannot pile up
                // across the cells.
                QVERIFY(cells.last().rect.right() > room - 4 || scale == 1.0);
            }
        }
        // Choosing the other paper says what it does to the columns.
        screen->rbPortrait->setChecked(true);
        if (width == 400)
            QCOMPARE(screen->lblFit->text(),
                     QStringLiteral("纵向打印：表格比纸宽，各列按比例缩小到 44%。横向可缩小到 65%。"));
        if (width == 240)
            QCOMPARE(screen->lblFit->text(),
                     QStringLiteral("纵向打印：表格比纸宽，各列按比例缩小到 74%。横向可按当前宽度打印。"));
    }

    // The warehouse list at full width ("自动宽度" on a wide window), printed with a template
    // made by "新增" / "保存": every column on the paper, the rows there at once.
    void wideListPrintsOnThePaper()
    {
        // The real warehouse list screen, widened and auto-sized until its columns together exceed
        // 1200 px.
        TfrmListStore list;
        list.resize(1600, 600);
        list.show();
        list.btnAutoWidthClick();
        QHeaderView *header = list.cxGrid1->table()->horizontalHeader();
        int shown = 0;
        for (int c = 0; c < header->count(); ++c)
            shown += header->sectionSize(c);
        QVERIFY2(shown > 1200, qPrintable(QString::number(shown)));
        const QString pdf = tmp.filePath(QStringLiteral("wide.pdf"));
        // Handles the print screen that btnPrintClick opens: it makes a template the way a user
        // would, exports it, and closes the screen by rejecting.
        fx->ui().dialogs.enqueue([&](QDialog *d) {
            auto *screen = qobject_cast<TfrmPrint *>(d);
            screen->btnNew->trigger();
            screen->edReportName->setText(QStringLiteral("仓库清单"));
            screen->btnSaveClick();
            fx->ui().fileNames.enqueue(pdf);
            screen->btnExportPdfClick();
            return int(QDialog::Rejected);
        });
        list.btnPrintClick();
        QVERIFY(fx->ui().dialogs.isEmpty());
        // A final 提示 message shows that the export itself reported success.
        QCOMPARE(fx->ui().messages.last().caption, QStringLiteral("提示")); // exported

        const QString text = pdfText(pdf);
        // Captions and cell texts from the list's own grid, not from storeColumns, must all reach
        // the PDF.
        for (const char *s : {"仓库编号", "仓库名称", "拼音码", "创建时间", "停用", "仓库1号", "仓库3号", "否"})
            QVERIFY2(text.contains(QString::fromUtf8(s)),
                     qPrintable(QString::fromUtf8(s) + QStringLiteral(" missing in ") + text));
        // Everything lies inside the printable area of the paper.
        const ReportTemplate t = fromXml(storedFile(QStringLiteral("仓库清单")));
        // The stored template is prepared again with all rows of the list's query. Every placed
        // object must end left of the right margin, converted from millimetres to pixels with
        // kPxPerMm; the 1e-6 absorbs floating-point error.
        const PreparedReport r = prepareReport(t, ReportData{&list.FDQuery1, true, nullptr, &fx->dm().fdCompany});
        const double right = (t.page.paperSizeMm().width() - t.page.marginRight) * kPxPerMm;
        for (const PlacedObject &o : r.pageAt(0).objects)
            QVERIFY2(o.rect.right() <= right + 1e-6, qPrintable(o.text));
    }

    // Text too long for its cell ends in "…" instead of running on under the neighbour's cell
    // or being cut through a character: on one line, and on the last line of a wrapped text.
    void longTextIsElided()
    {
        // Thirteen characters are far more than an 80 px cell holds, so the first warehouse's name
        // must be elided.
        fx->exec(QStringLiteral("update tb_store set store_name='东南西北中东南西北中的仓库' where store_no='S001'"));
        stores->open();
        // With no columns given, the master band holds only the two objects added here; its height
        // of 40 fits the two-line wrapped cell.
        ReportTemplate t = generateDefaultTemplate(QStringLiteral("省略"), false, {});
        t.band(BandType::MasterData)->height = 40;
        t.band(BandType::MasterData)->objects
            << ReportObject{.name = QStringLiteral("one"),
                            .rect = QRectF(0, 0, 80, 20),
                            .text = QStringLiteral("[主表.\"store_name\"]")}
            << ReportObject{.name = QStringLiteral("wrapped"),
                            .rect = QRectF(100, 0, 80, 40),
                            .text = QStringLiteral("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉"),
                            .wordWrap = true};
        const QString path = tmp.filePath(QStringLiteral("elided.pdf"));
        QString error;
        // No detail or company data is bound. exportPdf reports failure through its return value
        // and the error text.
        QVERIFY(prepareReport(t, ReportData{stores.get(), false, nullptr, nullptr}).exportPdf(path, &error));
        const QString text = pdfText(path);
        // The full name must not appear but its start must, which shows it was cut after some
        // characters rather than dropped.
        QVERIFY2(!text.contains(QStringLiteral("东南西北中东南西北中的仓库")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("东南西北")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("一二三四五")), qPrintable(text));
        // The wrapped text is cut on its last line, so its final characters never print.
        QVERIFY2(!text.contains(QStringLiteral("申酉")), qPrintable(text));
        // pdfText's NFKC turns each "…" into three dots: one per elided cell.
        QCOMPARE(text.count(QStringLiteral("...")), 2);
    }

    // The save button and the import button must both refuse a name made only of blanks.
    void emptyNameIsRefused_data()
    {
        QTest::addColumn<bool>("import");
        QTest::newRow("保存") << false;
        QTest::newRow("导入") << true;
    }
    void emptyNameIsRefused()
    {
        QFETCH(bool, import);
        TfrmPrint *screen = openScreen();
        screen->btnNewClick();
        screen->edReportName->setText(QStringLiteral("   "));
        import ? screen->btnImportClick() : screen->btnSaveClick();
        // texts() joins caption and text with "|", and the refusal must be the only message.
        QCOMPARE(fx->ui().texts(), QStringList{QStringLiteral("验证|请输入报表名称")});
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_report")).toInt(), 0);
        // The add panel stays open so the name can be corrected.
        QVERIFY(!screen->pnlAdd->isHidden());
    }

    void printAllOrCurrentRow_data()
    {
        QTest::addColumn<bool>("printAll");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("all rows") << true << QStringList{"仓库1号", "仓库2号", "仓库3号"} << QStringList{};
        // With print-all off, only the current row prints, and setRecNo(1) makes that the second
        // warehouse.
        QTest::newRow("current row") << false << QStringList{"仓库2号"} << QStringList{"仓库1号", "仓库3号"};
    }
    void printAllOrCurrentRow()
    {
        QFETCH(bool, printAll);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TfrmPrint *screen = openScreen();
        addFilledTemplate(screen, QStringLiteral("清单"), printAll);
        stores->setRecNo(1);
        const QString pdf = exportPdf(screen, QStringLiteral("rows"));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("清单")) && text.contains(QStringLiteral("仓库名称")), qPrintable(text));
        for (const QString &s : present)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in\n") + text));
        for (const QString &s : absent)
            QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" printed in\n") + text));
        // Three rows, or one, fit on a single page.
        QCOMPARE(pdfPages(pdf), 1);
        // Exporting a PDF does not count as printing.
        QVERIFY(!screen->printed());
    }

    void longListPaginates()
    {
        addStores(120);
        TfrmPrint *screen = openScreen();
        addFilledTemplate(screen, QStringLiteral("清单"), true);
        const QString pdf = exportPdf(screen, QStringLiteral("long"));
        const int pages = pdfPages(pdf);
        // 120 rows of 20 px on A4 portrait (about 1047 px of content) take three pages.
        QCOMPARE(pages, 3);
        const QString text = pdfText(pdf);
        for (int p = 1; p <= pages; ++p)
            QVERIFY2(text.contains(QStringLiteral("第%1页/共3页").arg(p)), qPrintable(text));
        // The page header repeats on every page, the title only on the first.
        QCOMPARE(text.count(QStringLiteral("仓库名称")), 3);
        QCOMPARE(text.count(QStringLiteral("清单")), 1);
        QVERIFY(text.contains(QStringLiteral("仓库120号")));
        // Rows print in the dataset's id order.
        QVERIFY(text.indexOf(QStringLiteral("仓库1号")) < text.indexOf(QStringLiteral("仓库120号")));
    }

    // Templates are shared: adding, importing, designing and deleting them need the module's
    // can_edit; printing and previewing only its can_print (the demo user has only the latter).
    void templateChangesNeedTheEditRight()
    {
        TfrmPrint *screen = openScreen();
        addGenerated(screen, QStringLiteral("清单"));
        const QByteArray stored = storedFile(QStringLiteral("清单"));
        // Role 2 may print but neither edit nor delete. The template is saved first, under the
        // administrator, while that is still allowed.
        fx->exec(QStringLiteral("update tb_role_rights set can_print=1, can_edit=0, can_del=0 where role_id=2"));
        fx->loginAs(QStringLiteral("测试用户"));
        fx->ui().clear();

        // Five refused actions each give the same message: new, save, import, design and delete.
        screen->btnNew->trigger();
        QVERIFY(screen->pnlAdd->isHidden());
        screen->edReportName->setText(QStringLiteral("偷加的"));
        screen->btnSaveClick();
        fx->ui().fileNames.enqueue(tmp.filePath(QStringLiteral("any.fr3")));
        screen->btnImportClick();
        screen->btnDesign->trigger(); // no designer opens: none is scripted
        screen->btnDelete->trigger(); // nothing asked
        QCOMPARE(fx->ui().texts(), QStringList(5, QStringLiteral("权限验证失败|您没有操作此项目的权限！")));
        QCOMPARE(fx->ui().fileNames.size(), 1); // no file dialog either
        fx->ui().fileNames.clear();
        // Nothing was added, and the existing template kept its bytes.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_report")).toInt(), 1);
        QCOMPARE(storedFile(QStringLiteral("清单")), stored);

        bool previewed = false;
        // Preview needs only can_print, so the preview dialog opens and no sixth message appears.
        fx->ui().dialogs.enqueue([&](QDialog *) {
            previewed = true;
            return int(QDialog::Accepted);
        });
        screen->btnPreview->trigger();
        QVERIFY(previewed);
        QCOMPARE(fx->ui().messages.size(), 5);
    }

    void templatesArePerModule()
    {
        TfrmPrint *screen = openScreen();
        addGenerated(screen, QStringLiteral("仓库清单"));
        // A different module sees none of the 仓库 templates, and the print button is disabled.
        screen->setModularName(QStringLiteral("部门"));
        screen->getMainData();
        QVERIFY(screen->fdReport.isEmpty());
        QVERIFY(!screen->btnPrint->isEnabled());
        // With no template, printing and previewing do nothing.
        screen->btnPrintClick();
        screen->btnPreviewClick();
        addGenerated(screen, QStringLiteral("部门清单"));
        addGenerated(screen, QStringLiteral("部门清单2"));
        // Templates are kept per module, so the 部门 ones stay out of the 仓库 list.
        QCOMPARE(screen->fdReport.recordCount(), 2);
        screen->setModularName(kModule);
        screen->getMainData();
        QCOMPARE(screen->fdReport.recordCount(), 1);
        QCOMPARE(screen->fdReport.value(QStringLiteral("report_name")).toString(), QStringLiteral("仓库清单"));
        // A module name with a quote is a value like any other.
        screen->setModularName(QStringLiteral("O'Neil"));
        screen->getMainData();
        QVERIFY(screen->fdReport.isEmpty());
    }

    void importStoresFileAndDeleteRemovesIt()
    {
        TfrmPrint *screen = openScreen();
        // The source ends in upper-case .FR3 and is still imported.
        const QString source = tmp.filePath(QStringLiteral("source.FR3"));
        saveTemplateFile(source, generateDefaultTemplate(QStringLiteral("外部"), false, storeColumns()));

        screen->btnNewClick();
        screen->edReportName->setText(QStringLiteral("导入的"));
        // An empty name stands for a cancelled file dialog: nothing is stored and the panel stays
        // open.
        fx->ui().fileNames.enqueue(QString()); // cancelled
        screen->btnImportClick();
        QVERIFY(!screen->pnlAdd->isHidden());
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_report")).toInt(), 0);

        fx->ui().fileNames.enqueue(source);
        screen->btnImportClick();
        QVERIFY(screen->pnlAdd->isHidden());
        const QString path = fx->scalar(QStringLiteral("select report_path from tb_report")).toString();
        // The working copy is not named after the report: it is 仓库 followed by four digits from
        // 1000 to 9999, placed in the working folder.
        QVERIFY2(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(TfrmPrint::workingFolder()) +
                                    QStringLiteral("仓库[1-9][0-9]{3}\\.fr3$"))
                     .match(path)
                     .hasMatch(),
                 qPrintable(path));
        // Both the working copy and the stored bytes equal the source.
        QCOMPARE(readWholeFile(path), readWholeFile(source));
        QCOMPARE(storedFile(QStringLiteral("导入的")), readWholeFile(source));

        // Answering no to the confirmation keeps the row.
        fx->ui().answers.enqueue(false);
        screen->btnDeleteClick();
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_report")).toInt(), 1);
        fx->ui().answers.enqueue(true);
        screen->btnDeleteClick();
        QCOMPARE(fx->ui().texts().last(), QStringLiteral("确认|确定要删除记录吗？"));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_report")).toInt(), 0);
        // Deleting removes the working copy but never the imported source.
        QVERIFY(!QFile::exists(path));
        QVERIFY(QFile::exists(source));
        QVERIFY(screen->fdReport.isEmpty());
    }

    void deleteLeavesFilesOutsideWorkingFolder()
    {
        TfrmPrint *screen = openScreen();
        addGenerated(screen, QStringLiteral("清单"));
        const QString foreign = tmp.filePath(QStringLiteral("keep.fr3"));
        writeWholeFile(foreign, "keep");
        // Points the row at a file outside the working folder, and getMainData reloads so the
        // screen sees the new path.
        fx->db().exec(QStringLiteral("update tb_report set report_path=?"), DbConnection::Kind::Write, {foreign});
        screen->getMainData();
        fx->ui().answers.enqueue(true);
        screen->btnDeleteClick();
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_report")).toInt(), 0);
        // Only the row goes; the file outside stays.
        QVERIFY(QFile::exists(foreign));
    }

    void nameCannotLeaveWorkingFolder()
    {
        TfrmPrint *screen = openScreen();
        // The name tries to climb out of the working folder, yet the file must land directly
        // inside it.
        addGenerated(screen, QStringLiteral("../../逃逸"));
        const QString path = fx->scalar(QStringLiteral("select report_path from tb_report")).toString();
        QCOMPARE(QFileInfo(path).absolutePath() + QLatin1Char('/'), TfrmPrint::workingFolder());
        QVERIFY(QFile::exists(path));
    }

    void sameNameTemplatesPrintTheirOwnContent()
    {
        TfrmPrint *screen = openScreen();
        addGenerated(screen, QStringLiteral("同名"));
        ReportTemplate other = generateDefaultTemplate(QStringLiteral("另一个标题"), false, storeColumns());
        const QString source = tmp.filePath(QStringLiteral("other.fr3"));
        saveTemplateFile(source, other);
        // Copies the row with the same name and path, but with another template in report_file and
        // print-all on.
        fx->db().exec(
            QStringLiteral("insert into tb_report (formtype, report_name, report_path, print_all, report_file) "
                           "select formtype, report_name, report_path, 1, ? from tb_report"),
            DbConnection::Kind::Write, {readWholeFile(source)});
        screen->getMainData();
        screen->fdReport.first();
        // Both rows share report_path, so the path alone cannot decide which title prints.
        QVERIFY(pdfText(exportPdf(screen, QStringLiteral("a"))).contains(QStringLiteral("同名")));
        screen->fdReport.last();
        QVERIFY(pdfText(exportPdf(screen, QStringLiteral("b"))).contains(QStringLiteral("另一个标题")));
    }

    // A file that is not a template never reaches the designer; a template naming a
    // field the data lacks opens in it after the warning, since that is where it is mended.
    void notATemplateFailsToPrepare_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("designable");
        // Plain text, XML with another root and an unreadable band height are not templates.
        QTest::newRow("text") << QByteArray("hello, this is no report") << false;
        QTest::newRow("other xml") << QByteArray("<?xml version=\"1.0\"?><TfrxReport Version=\"6\"/>") << false;
        QTest::newRow("bad number")
            << QByteArray("<ckreport version=\"1\"><band type=\"masterData\" height=\"x\"/></ckreport>") << false;
        // A well-formed template whose master field does not exist in tb_store.
        QTest::newRow("unknown field") << toXml([] {
            ReportTemplate t = generateDefaultTemplate(QStringLiteral("t"), false, {});
            t.band(BandType::MasterData)
                ->objects.append(ReportObject{.name = QStringLiteral("m"),
                                              .rect = QRectF(0, 0, 50, 20),
                                              .text = QStringLiteral("[主表.\"no_such\"]")});
            return t;
        }()) << true;
    }
    void notATemplateFailsToPrepare()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, designable);
        TfrmPrint *screen = openScreen();
        const QString source = tmp.filePath(QStringLiteral("bad.txt"));
        writeWholeFile(source, content);
        screen->btnNewClick();
        screen->edReportName->setText(QStringLiteral("坏的"));
        fx->ui().fileNames.enqueue(source);
        // The import stores any bytes as they are, so the failures show only when the template is
        // used.
        screen->btnImportClick();
        // Messages from the import are cleared, so only the three below are counted.
        fx->ui().clear();

        bool designerOpened = false;
        if (designable)
            fx->ui().dialogs.enqueue([&designerOpened](QDialog *d) {
                designerOpened = qobject_cast<ReportDesigner *>(d) != nullptr;
                return int(QDialog::Rejected);
            });
        // Every file gives one warning here, and only the unknown-field template then opens the
        // designer.
        screen->btnDesignClick();
        QCOMPARE(designerOpened, designable);
        screen->btnPrintClick();
        screen->btnPreviewClick();
        // One warning each from design, print and preview.
        QCOMPARE(fx->ui().messages.size(), 3);
        for (const auto &m : fx->ui().messages) {
            QCOMPARE(m.kind, ScriptedInteraction::Kind::Warning);
            QCOMPARE(m.caption, QStringLiteral("打印"));
            QVERIFY(!m.text.isEmpty());
        }
        QCOMPARE(storedFile(QStringLiteral("坏的")), content);
        QVERIFY(!screen->printed());
    }

    void printGoesThroughPrinterDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("printed") << true;
        QTest::newRow("cancelled") << false;
    }
    void printGoesThroughPrinterDialog()
    {
        QFETCH(bool, accept);
        TfrmPrint *screen = openScreen();
        addFilledTemplate(screen, QStringLiteral("清单"), true);
        const QString pdf = tmp.filePath(QStringLiteral("printer.pdf"));
        QFile::remove(pdf);
        // Accepted printing goes to the PDF named here; any dialog that is not a printer dialog is
        // rejected.
        fx->ui().dialogs.enqueue([&](QDialog *d) {
            auto *dialog = qobject_cast<QPrintDialog *>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->printer()->setOutputFileName(pdf);
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
        screen->btnPrintClick();
        QVERIFY(fx->ui().dialogs.isEmpty());
        QCOMPARE(screen->printed(), accept);
        // A cancelled dialog writes no file and leaves printed() false.
        QCOMPARE(QFile::exists(pdf), accept);
        if (accept)
            QVERIFY(pdfText(pdf).contains(QStringLiteral("仓库3号")));
    }

    void previewShowsPagesWithoutPrinting()
    {
        TfrmPrint *screen = openScreen();
        addFilledTemplate(screen, QStringLiteral("清单"), true);
        QString title;
        fx->ui().dialogs.enqueue([&](QDialog *d) {
            title = d->windowTitle();
            return int(QDialog::Accepted);
        });
        screen->btnPreviewClick();
        // Preview runs in its own dialog titled 预览, and accepting it does not set printed().
        QCOMPARE(title, QStringLiteral("预览"));
        QVERIFY(!screen->printed());
    }

    void printDatasetChecksRightAndLogs_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("print");
        QTest::newRow("no right") << false << false;
        QTest::newRow("closed without printing") << true << false;
        QTest::newRow("printed") << true << true;
    }
    void printDatasetChecksRightAndLogs()
    {
        QFETCH(bool, right);
        QFETCH(bool, print);
        // can_print follows the data row, and can_edit stays on so the screen can save a template.
        fx->exec(
            QStringLiteral("update tb_role_rights set can_print=%1, can_edit=1 where role_id=2").arg(right ? 1 : 0));
        fx->loginAs(QStringLiteral("测试用户"));
        // The company is renamed after init loaded the company info. Reading 新公司名 in the handler
        // shows that printDataset reloads it before showing the screen.
        fx->exec(QStringLiteral("update tb_company set company_name='新公司名'"));
        const QString pdf = tmp.filePath(QStringLiteral("entry.pdf"));
        bool handedOver = false;
        QString company;
        if (right) {
            // Takes the place of the screen printDataset opens. It checks that the dataset, module
            // and columns were handed over, saves a template and, in the printed case, prints
            // through a nested printer dialog.
            fx->ui().dialogs.enqueue([&](QDialog *d) {
                auto *screen = qobject_cast<TfrmPrint *>(d);
                handedOver = screen && screen->dataset() == stores.get() && screen->ModularName() == kModule &&
                             screen->BandedTableView().size() == storeColumns().size();
                company = fx->dm().fdCompany.value(QStringLiteral("company_name")).toString();
                addGenerated(screen, QStringLiteral("清单"));
                if (print) {
                    fx->ui().dialogs.enqueue([&](QDialog *p) {
                        qobject_cast<QPrintDialog *>(p)->printer()->setOutputFileName(pdf);
                        return int(QDialog::Accepted);
                    });
                    screen->btnPrintClick();
                }
                // Rejecting closes the screen either way; printDataset's result still follows
                // whether it printed.
                return int(QDialog::Rejected);
            });
        }
        const bool printed = printDataset(nullptr, kModule, stores.get(), storeColumns());
        // Login and company name are restored before any check, because a failing QCOMPARE returns
        // at once and would leave them changed for later tests.
        fx->loginAs(QStringLiteral("管理员"));
        fx->exec(QStringLiteral("update tb_company set company_name='我的公司'"));
        QCOMPARE(printed, print);
        QCOMPARE(handedOver, right);
        if (right)
            QCOMPARE(company, QStringLiteral("新公司名"));
        QVERIFY(fx->ui().dialogs.isEmpty());
        if (!right)
            QCOMPARE(fx->ui().texts(), QStringList{QStringLiteral("权限验证失败|您没有操作此项目的权限！")});
        // Only an actual print writes a log row; a refusal or closing without printing writes
        // none.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_user_log where module='仓库' and action='打印'"))
                     .toInt(),
                 print ? 1 : 0);
        // The screen is released after every print action.
        TfrmPrint *fresh = TfrmPrint::getInstance();
        QVERIFY(!fresh->printed());
        QVERIFY(fresh->dataset() == nullptr);
    }

    void companyAndDetailDatasets()
    {
        Dataset lines(fx->db());
        // Detail rows also come from tb_store: amount is store_no's number times 1000.5, so S001,
        // S002 and S003 give 1000.5, 2001 and 3001.5.
        lines.setSql(QStringLiteral("select id as line_no, store_name as goods_name, cast(substring(store_no, 2) as "
                                    "unsigned)*1000.5 as amount from tb_store order by id"));
        lines.open();
        ReportTemplate t = generateDefaultTemplate(QStringLiteral("单据"), false, {});
        ReportBand detail;
        detail.type = BandType::DetailData;
        // The detail band is bound to the name detailName() returns, which the field texts below
        // write as 子表.
        detail.dataset = detailName();
        detail.height = 20;
        detail.objects.append(ReportObject{.name = QStringLiteral("d1"),
                                           .rect = QRectF(0, 0, 200, 20),
                                           .text = QStringLiteral("[子表.\"goods_name\"]")});
        detail.objects.append(ReportObject{.name = QStringLiteral("d2"),
                                           .rect = QRectF(200, 0, 100, 20),
                                           .text = QStringLiteral("[子表.\"amount\"]"),
                                           .displayFormat = QStringLiteral("#,##0.00")});
        t.bands.append(detail);
        t.band(BandType::MasterData)
            ->objects.append(ReportObject{
                .name = QStringLiteral("m1"),
                .rect = QRectF(0, 0, 300, 20),
                .text = QStringLiteral(
                    "单位：[企业信息.\"company_name\"] 仓库：[主表.\"store_no\"] 停用：[主表.\"is_stop\"]")});
        // With the third row current and print-all off, exactly one master row prints: S003.
        stores->setRecNo(2);
        const ReportData data{stores.get(), false, &lines, &fx->dm().fdCompany};
        const PreparedReport r = prepareReport(t, data);
        QCOMPARE(r.pageCount(), 1);
        const QStringList texts = r.pageTexts(0);
        // The master text mixes company data with two master fields, and is_stop for this row
        // prints as 否.
        const int master = texts.indexOf(QStringLiteral("单位：我的公司 仓库：S003 停用：否"));
        QVERIFY2(master >= 0, qPrintable(texts.join(QLatin1Char('|'))));
        // The six detail texts follow the master line in row and object order, formatted with a
        // thousands separator and two places: 1000.5 gives 1,000.50.
        QCOMPARE(texts.mid(master + 1, 6),
                 QStringList({"仓库1号", "1,000.50", "仓库2号", "2,001.00", "仓库3号", "3,001.50"}));
        // pageTexts keeps the blanks the footer is laid out with, unlike pdfText.
        QCOMPARE(texts.last(), QStringLiteral("第 1 页 / 共 1 页"));
    }

    void formatValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // As a binary double, 2.675 is slightly less than 2.675, yet it must round to 2.68.
        QTest::newRow("two places") << QVariant(2.675) << "0.00"
                                    << "2.68";
        // Halves round away from zero: 12.5 gives 13, not the even 12.
        QTest::newRow("whole") << QVariant(12.5) << "0"
                               << "13";
        QTest::newRow("thousands") << QVariant(1234567.891) << "#,##0.00"
                                   << "1,234,567.89";
        QTest::newRow("date") << QVariant(QDate(2024, 3, 9)) << "yyyy-MM-dd"
                              << "2024-03-09";
        QTest::newRow("date time") << QVariant(QDateTime(QDate(2024, 3, 9), QTime(8, 5))) << "yyyy年M月d日 HH:mm"
                                   << "2024年3月9日 08:05";
        // A value that is not a number, under a number format, gives an empty string.
        QTest::newRow("text with number format") << QVariant(QStringLiteral("abc")) << "0.00" << QString();
    }
    void formatValue()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(report::formatValue(value, format), expected);
    }

    void expressionsThatCannotPrint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown dataset") << "[明细.\"a\"]";
        QTest::newRow("unbound detail") << "[子表.\"goods_name\"]";
        QTest::newRow("unknown field") << "[主表.\"nope\"]";
        QTest::newRow("unknown expression") << "[1+1]";
    }
    void expressionsThatCannotPrint()
    {
        QFETCH(QString, text);
        // All rows, no detail dataset, company bound: each text must throw TemplateError rather
        // than print something.
        const ReportData data{stores.get(), true, nullptr, &fx->dm().fdCompany};
        QVERIFY_THROWS_EXCEPTION(TemplateError, expandText(text, ExpandContext{&data, 0, -1}, {}));
    }

    void barcodeRenders_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("ok");
        QTest::newRow("code 128") << int(BarcodeType::Code128) << "6901234567892" << true;
        QTest::newRow("qr with chinese") << int(BarcodeType::QrCode) << "仓库1号" << true;
        // Twelve digits are accepted for EAN-13.
        QTest::newRow("ean-13") << int(BarcodeType::Ean13) << "690123456789" << true;
        QTest::newRow("ean-13 letters") << int(BarcodeType::Ean13) << "ABC" << false;
    }
    void barcodeRenders()
    {
        QFETCH(int, type);
        QFETCH(QString, data);
        QFETCH(bool, ok);
        // The white image is larger than the target rect, so any mark outside the rect shows up as
        // a dark pixel outside.
        QImage image(240, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // drawBarcode returns an error text that is empty on success.
        const QString error = drawBarcode(p, QRectF(20, 10, 200, 100), BarcodeType(type), data);
        p.end();
        QCOMPARE(error.isEmpty(), ok);
        // Pixels with a gray value below 128 count as dark, split into inside and outside the
        // target rect.
        int dark = 0, darkOutside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    (QRect(20, 10, 200, 100).contains(x, y) ? dark : darkOutside)++;
        QCOMPARE(darkOutside, 0);
        // A valid code draws more than 2000 dark pixels; a rejected one draws nothing at all.
        if (ok)
            QVERIFY2(dark > 2000, qPrintable(QString::number(dark)));
        else
            QCOMPARE(dark, 0);
    }

    void barcodeObjectPrintsFromField()
    {
        ReportTemplate t = generateDefaultTemplate(QStringLiteral("条码"), false, {});
        // The barcode takes its data from a field expression, just like a text object.
        ReportObject code{.kind = ObjectKind::Barcode,
                          .name = QStringLiteral("b"),
                          .rect = QRectF(0, 0, 200, 60),
                          .text = QStringLiteral("[主表.\"store_no\"]")};
        t.band(BandType::MasterData)->objects.append(code);
        t.band(BandType::MasterData)->height = 60;
        // Only the current row prints, so the code holds the first warehouse's S001.
        const ReportData data{stores.get(), false, nullptr, nullptr};
        const PreparedReport r = prepareReport(t, data);
        QImage page(800, 1123, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        r.paintPage(p, 0);
        p.end();
        const auto &objects = r.pageAt(0).objects;
        const auto placed = std::find_if(objects.cbegin(), objects.cend(),
                                         [](const PlacedObject &o) { return o.object.name == QLatin1String("b"); });
        QVERIFY(placed != objects.cend());
        QCOMPARE(placed->text, QStringLiteral("S001"));
        const QRect box = placed->rect.toRect();
        // Dark pixels inside the placed rect show the barcode was painted where it was placed.
        int dark = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                dark += qGray(page.pixel(x, y)) < 128;
        QVERIFY(dark > 1000);
    }

    void designerSavesUnchangedAndUndoes()
    {
        const QString path = tmp.filePath(QStringLiteral("design.fr3"));
        saveTemplateFile(path, generateDefaultTemplate(QStringLiteral("设计"), false, storeColumns()));
        const QByteArray before = readWholeFile(path);
        const ReportData data{stores.get(), true, nullptr, &fx->dm().fdCompany};
        ReportDesigner designer(path, data);
        // Saving an unchanged template must write the same bytes back.
        QVERIFY(designer.save());
        QCOMPARE(readWholeFile(path), before);

        designer.fillMasterFromHeaders();
        int master = -1;
        for (int i = 0; i < designer.reportTemplate().bands.size(); ++i)
            if (designer.reportTemplate().bands[i].type == BandType::MasterData)
                master = i;
        QCOMPARE(designer.reportTemplate().bands[master].objects.size(), 4);
        // Object 1 is the store_name field at x 90, width 160. Moving it 5 and growing it 10 gives
        // (95, 0, 170, 20).
        designer.select(master, 1);
        designer.moveSelected(5, 0);
        designer.resizeSelected(10, 0);
        QCOMPARE(designer.reportTemplate().bands[master].objects[1].rect, QRectF(95, 0, 170, 20));
        QVERIFY(designer.save());
        const ReportTemplate saved = loadTemplateFile(path);
        QCOMPARE(saved, designer.reportTemplate());
        QCOMPARE(saved.bands[master].objects[1].text, QStringLiteral("[主表.\"store_name\"]"));
        QCOMPARE(toXml(saved), readWholeFile(path));

        // Fill, move and resize are one undo step each, so three undos return to the template as
        // loaded.
        designer.undo();
        designer.undo();
        designer.undo();
        QVERIFY(!designer.canUndo());
        QCOMPARE(toXml(designer.reportTemplate()), before);

        // The property panel edits the selected object.
        designer.fillMasterFromHeaders();
        designer.select(master, 0);
        auto *panel = designer.findChild<PropertyPanel *>();
        QVERIFY(panel);
        panel->edText->setText(QStringLiteral("编号：[主表.\"store_no\"]"));
        // setText does not emit editingFinished, so it is emitted by hand to make the panel apply
        // the text.
        emit panel->edText->editingFinished();
        // The alignment applies on the index change alone.
        panel->cbHAlign->setCurrentIndex(int(HAlign::Right));
        panel->cbFormat->setCurrentText(QStringLiteral("0.00"));
        emit panel->cbFormat->lineEdit()->editingFinished();
        const ReportObject &edited = designer.reportTemplate().bands[master].objects[0];
        QCOMPARE(edited.text, QStringLiteral("编号：[主表.\"store_no\"]"));
        QCOMPARE(edited.hAlign, HAlign::Right);
        QCOMPARE(edited.displayFormat, QStringLiteral("0.00"));
        // The fill plus three property edits make four undo steps.
        designer.undo();
        designer.undo();
        designer.undo();
        designer.undo();
        QCOMPARE(toXml(designer.reportTemplate()), before);
    }

    // The designer's field list names each field by its grid caption, the name a template uses
    // beside it; fields without a grid column by the captions every master table shares.
    void designerListsFieldsByCaption()
    {
        TfrmPrint *screen = openScreen();
        addGenerated(screen, QStringLiteral("清单"));
        QStringList master, company;
        QString expression;
        // Reads the designer's field tree: one top-level item per dataset, each child showing a
        // caption and a field name.
        fx->ui().dialogs.enqueue([&](QDialog *d) {
            auto *tree = d->findChild<QTreeWidget *>();
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                QTreeWidgetItem *root = tree->topLevelItem(i);
                for (int c = 0; c < root->childCount(); ++c) {
                    const QString entry = root->child(c)->text(0) + QLatin1Char('|') + root->child(c)->text(1);
                    if (root->text(0) == QStringLiteral("主表"))
                        master << entry;
                    if (root->text(0) == QStringLiteral("企业信息"))
                        company << entry;
                }
            }
            // The second field of the first dataset carries, under UserRole, the expression a
            // dropped field gets.
            expression = tree->topLevelItem(0)->child(1)->data(0, Qt::UserRole).toString();
            return int(QDialog::Rejected);
        });
        screen->btnDesign->trigger();
        QVERIFY(fx->ui().dialogs.isEmpty());
        // Printed grid columns come first with their grid captions, hidden pym included. The
        // no-print id column is named by the shared caption 内部编号, not by its grid caption 操作.
        QCOMPARE(master, QStringList({"仓库编号|store_no", "仓库名称|store_name", "拼音码|pym", "建立日期|create_date",
                                      "内部编号|id", "创建人|crater_id", "停用|is_stop", "删除标记|del"}));
        QCOMPARE(expression, QStringLiteral("[主表.\"store_name\"]"));
        QVERIFY2(company.contains(QStringLiteral("公司名称|company_name")), qPrintable(company.join(u',')));
        QVERIFY(company.contains(QStringLiteral("联系人|contact")));
    }

    void designerMovesObjectsWithMouseAndKeys()
    {
        const QString path = tmp.filePath(QStringLiteral("mouse.fr3"));
        saveTemplateFile(path, generateDefaultTemplate(QStringLiteral("设计"), false, storeColumns()));
        const ReportData data{stores.get(), true, nullptr, nullptr};
        ReportDesigner designer(path, data);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        auto *view = designer.findChild<QGraphicsView *>();
        QVERIFY(view);
        // Band 1 holds the four header cells, and object 1 is the 仓库名称 cell.
        const int header = 1;
        const QRectF before = designer.reportTemplate().bands[header].objects[1].rect;
        ObjectItem *item = nullptr;
        for (QGraphicsItem *i : view->scene()->items())
            if (auto *o = dynamic_cast<ObjectItem *>(i); o && o->isAt(header, 1))
                item = o;
        QVERIFY(item);
        // The press lands at (20, 10) inside the item, mapped to viewport coordinates.
        const QPoint start = view->mapFromScene(item->mapToScene(QPointF(20, 10)));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
        // Two moves before the release, as a drag makes; the object moves the full 30 px and
        // becomes selected.
        QTest::mouseMove(view->viewport(), start + QPoint(15, 0));
        QTest::mouseMove(view->viewport(), start + QPoint(30, 0));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, start + QPoint(30, 0));
        // QTRY_COMPARE waits while the model is updated through events.
        QTRY_COMPARE(designer.reportTemplate().bands[header].objects[1].rect, before.translated(30, 0));
        QCOMPARE(designer.selectedBand(), header);
        QCOMPARE(designer.selectedObject(), 1);

        view->setFocus();
        // Down moves the cell 1 px down, Shift+Right widens it 1 px, and Ctrl+Left moves it 10 px
        // left, leaving it 30 − 10 = 20 px right of where it began.
        QTest::keyClick(view->viewport(), Qt::Key_Down);
        QTest::keyClick(view->viewport(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(view->viewport(), Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(designer.reportTemplate().bands[header].objects[1].rect,
                 QRectF(before.left() + 20, before.top() + 1, before.width() + 1, before.height()));
        // Delete removes the selected cell, leaving three.
        QTest::keyClick(view->viewport(), Qt::Key_Delete);
        QCOMPARE(designer.reportTemplate().bands[header].objects.size(), 3);
        // Answering no to the save prompt on close leaves the file untouched.
        fx->ui().answers.enqueue(false);
        designer.reject();
    }

    void designerAddsFieldsAndBands()
    {
        const QString path = tmp.filePath(QStringLiteral("fields.fr3"));
        saveTemplateFile(path, generateDefaultTemplate(QStringLiteral("设计"), false, storeColumns()));
        const ReportData data{stores.get(), true, nullptr, &fx->dm().fdCompany};
        ReportDesigner designer(path, data);
        const int bandsBefore = designer.reportTemplate().bands.size();
        designer.addBand(BandType::Summary);
        QCOMPARE(designer.reportTemplate().bands.size(), bandsBefore + 1);
        designer.addBand(BandType::Summary); // only one of each kind
        // The second request is refused with a single message.
        QCOMPARE(fx->ui().texts().size(), 1);
        int master = -1;
        for (int i = 0; i < designer.reportTemplate().bands.size(); ++i)
            if (designer.reportTemplate().bands[i].type == BandType::MasterData)
                master = i;
        designer.addFieldObject(master, QPointF(12.4, 3), QStringLiteral("[主表.\"store_name\"]"));
        designer.select(master, 0);
        // The barcode goes into the band of the selected object.
        designer.addObject(ObjectKind::Barcode);
        QCOMPARE(designer.reportTemplate().bands[master].objects.size(), 2);
        // Dropped at (12.4, 3), the field lands at (12, 0).
        QCOMPARE(designer.reportTemplate().bands[master].objects[0].rect.topLeft(), QPointF(12, 0));
        QVERIFY(designer.save());
        // What the designer made prints.
        const PreparedReport r = prepareReport(loadTemplateFile(path), data);
        // All rows print, so the second warehouse appears.
        QVERIFY(r.pageTexts(0).contains(QStringLiteral("仓库2号")));
        // Closing with changes offers to save; "no" keeps the file as saved.
        designer.removeSelected();
        fx->ui().answers.enqueue(false);
        designer.reject();
        QCOMPARE(loadTemplateFile(path).bands[master].objects.size(), 2);
    }
};

// QTEST_MAIN creates the QApplication that the screens, the designer and the printer dialog need.
QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
