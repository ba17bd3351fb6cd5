// The list frame through the warehouse and storage position screens: tool bar
// states, rights, log rows, save notice, soft and physical delete, select mode,
// stopped rows, layout store, export flow, find panel and the position's
// warehouse carry-over.
#include "TestFixture.h"
#include "data/DatasetModel.h"
#include "frames/GridModels.h"
#include "masterdata/uListPosition.h"
#include "masterdata/uListStore.h"
#include "printing/uFrmPrint.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using Kind = ScriptedInteraction::Kind;

// Each test slot builds its own screen on the shared fixture. init clears the data and the saved
// layout folder before every slot, so no slot sees rows or column layouts left by another. cleanup
// then runs the fixture's dialog check after each slot.
class TestListStore : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // Select mode is set before show, so the screen opens already restricted. The caller owns the
    // returned screen, and saveNoticeLogAndPinyin relies on its destruction writing the close log
    // row.
    std::unique_ptr<TfrmListStore> openStores(bool selectMode = false)
    {
        auto s = std::make_unique<TfrmListStore>();
        s->setselectmode(selectMode);
        s->show();
        return s;
    }
    // Counts rows in tb_user_log whose module and action match exactly, for example module 仓库 with
    // action 保存.
    int logCount(const QString &module, const QString &action)
    {
        return fx
            ->scalar(QStringLiteral("select count(*) from tb_user_log where module='%1' and action='%2'")
                         .arg(module, action))
            .toInt();
    }
    // Inserts a store straight into the table, bypassing the screen, so no log row and no pym
    // search code are written. store_no is always 'S' and both flags become 0 or 1. Rows added
    // before a screen opens appear in its first load.
    void addStore(const QString &name, bool stopped = false, bool deleted = false)
    {
        fx->exec(QStringLiteral("insert into tb_store (create_date, store_no, store_name, is_stop, del) "
                                "values (now(), 'S', '%1', %2, %3)")
                     .arg(name)
                     .arg(stopped ? 1 : 0)
                     .arg(deleted ? 1 : 0));
    }
    // The demo user's rights on one module.
    void grantDemo(const QString &module, bool edit, bool del, bool exportRight = false)
    {
        // Deleting first keeps at most one rights row for role 2 and this module. A second
        // grantDemo call therefore replaces the earlier grant instead of adding another row.
        fx->exec(QStringLiteral("delete from tb_role_rights where role_id=2 and module='%1'").arg(module));
        // can_read is always granted and can_print never is. This is why
        // exportAndPrintNeedTheirRights sees a print refusal whatever the other flags are.
        fx->exec(QStringLiteral("insert into tb_role_rights (role_id, module, can_read, can_edit, can_del, can_print, "
                                "can_export) values (2, '%1', 1, %2, %3, 0, %4)")
                     .arg(module)
                     .arg(edit ? 1 : 0)
                     .arg(del ? 1 : 0)
                     .arg(exportRight ? 1 : 0));
        // Logging in again after rewriting the rights row makes the fixture use the new rights.
        // The rows are written for role 2, which this login is expected to carry.
        fx->loginAs(QStringLiteral("测试用户"));
    }
    // The data buttons (automatic width is a view setting, always available).
    static QStringList enabledButtons(TfrmBaseList &s)
    {
        QStringList names;
        // The order of this list fixes the order of the result, so expected QStringLists must name
        // the buttons in this same order.
        for (QAction *a : {s.btnFirst, s.btnPrior, s.btnNext, s.btnLast, s.btnNew, s.btnEdit, s.btnDel, s.btnSave,
                           s.btnCancel, s.btnexport, s.btnPrint, s.btnRefresh, s.btnSelect, s.btnclose})
            if (a->isEnabled())
                names << a->objectName();
        return names;
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        fx->reset();
        // layoutSurvivesReopening expects a file under this folder written by a closing screen. A
        // leftover file would restore widths, hidden columns and sorting in unrelated tests.
        QDir(fx->workPath(QStringLiteral("store"))).removeRecursively();
    }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    void buttonStates()
    {
        auto s = openStores();
        // On an empty table only New and Close are on, and the select button is hidden outside
        // select mode.
        QCOMPARE(enabledButtons(*s), QStringList({QStringLiteral("btnNew"), QStringLiteral("btnclose")}));
        QVERIFY(!s->btnSelect->isVisible());

        s->btnNewClick();
        // While a new row is unsaved only Save and Cancel are on, so browsing, refreshing and
        // closing are blocked.
        QCOMPARE(enabledButtons(*s), QStringList({QStringLiteral("btnSave"), QStringLiteral("btnCancel")}));
        s->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("一号库"));
        s->btnSaveClick();
        // One row: browse buttons on, but at the only row there is nowhere to scroll
        // ("选择" is hidden, hence off, outside select mode).
        QCOMPARE(enabledButtons(*s),
                 QStringList({QStringLiteral("btnNew"), QStringLiteral("btnEdit"), QStringLiteral("btnDel"),
                              QStringLiteral("btnexport"), QStringLiteral("btnPrint"), QStringLiteral("btnRefresh"),
                              QStringLiteral("btnclose")}));
        s->btnNewClick();
        s->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("二号库"));
        s->btnSaveClick();
        // With two rows the cursor sits on the row just saved, the second one. So First and Prior
        // are on, Next and Last are off, and after First the opposite holds.
        QVERIFY(s->btnFirst->isEnabled() && s->btnPrior->isEnabled());
        QVERIFY(!s->btnNext->isEnabled() && !s->btnLast->isEnabled());
        s->btnFirstClick();
        QVERIFY(!s->btnFirst->isEnabled() && s->btnNext->isEnabled());
    }

    void saveNoticeLogAndPinyin()
    {
        auto s = openStores();
        s->btnNewClick();
        // A new row starts with is_stop false and a valid create_date before anything is typed.
        QCOMPARE(s->FDQuery1.value(QStringLiteral("is_stop")).toBool(), false);
        QVERIFY(s->FDQuery1.value(QStringLiteral("create_date")).toDateTime().isValid());
        s->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("总仓"));
        s->btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("提示|仓库【总仓】保存成功!")));
        QCOMPARE(fx->ui().ofKind(Kind::Notice).size(), 1);
        // Saving stores the initials of the name as the search code: 总仓 gives ZC, and the rename
        // below gives BJCK.
        QCOMPARE(fx->scalar(QStringLiteral("select pym from tb_store where store_name='总仓'")).toString(),
                 QStringLiteral("ZC"));
        // Renaming recomputes the search code.
        s->btnEditClick();
        s->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("北京仓库"));
        s->btnSaveClick();
        QCOMPARE(fx->scalar(QStringLiteral("select pym from tb_store")).toString(), QStringLiteral("BJCK"));
        // Expected log rows: one browse from opening, one add, one edit, and two saves (the insert
        // and the rename).
        QCOMPARE(logCount(QStringLiteral("仓库"), QStringLiteral("浏览")), 1);
        QCOMPARE(logCount(QStringLiteral("仓库"), QStringLiteral("新增")), 1);
        QCOMPARE(logCount(QStringLiteral("仓库"), QStringLiteral("修改")), 1);
        QCOMPARE(logCount(QStringLiteral("仓库"), QStringLiteral("保存")), 2);
        s.reset();
        QCOMPARE(logCount(QStringLiteral("仓库"), QStringLiteral("关闭")), 1);
    }

    void emptyNameIsRefused()
    {
        auto s = openStores();
        s->btnNewClick();
        s->btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|请输入仓库名称!")));
        // The refused row stays in Insert state, so nothing reaches tb_store and the user can keep
        // typing.
        QCOMPARE(s->FDQuery1.state(), Dataset::State::Insert);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_store")).toInt(), 0);
        // Cancelling asks first; Yes drops the new row.
        fx->ui().answers.enqueue(true);
        s->btnCancelClick();
        QCOMPARE(fx->ui().texts().last(), QStringLiteral("取消编辑|数据已经修改过，确定要取消吗？"));
        QCOMPARE(s->FDQuery1.recordCount(), 0);
    }

    void deleteAskLogsWhateverTheAnswer()
    {
        addStore(QStringLiteral("甲库"));
        auto s = openStores();
        fx->ui().answers.enqueue(false);
        // The delete log row is written when the button is pressed, before the question, so a No
        // still adds one.
        s->btnDelClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("删除|确定要删除吗？")));
        QCOMPARE(logCount(QStringLiteral("仓库"), QStringLiteral("删除")), 1);
        QCOMPARE(s->FDQuery1.recordCount(), 1);
        fx->ui().answers.enqueue(true);
        s->btnDelClick();
        QCOMPARE(logCount(QStringLiteral("仓库"), QStringLiteral("删除")), 2);
        // Yes is a soft delete. The row leaves the list but stays in tb_store with del set to 1.
        QCOMPARE(s->FDQuery1.recordCount(), 0);
        QCOMPARE(fx->scalar(QStringLiteral("select del from tb_store")).toInt(), 1);
    }

    void deleteNeedsOnlyCanDel()
    {
        addStore(QStringLiteral("甲库"));
        // can_edit is false here and delete still goes through without a warning, so delete checks
        // only can_del.
        grantDemo(QStringLiteral("仓库"), false, true);
        auto s = openStores();
        fx->ui().answers.enqueue(true);
        s->btnDelClick();
        QCOMPARE(fx->ui().ofKind(Kind::Warning).size(), 0);
        QCOMPARE(fx->scalar(QStringLiteral("select del from tb_store")).toInt(), 1);
        // Without can_del the refusal comes first, without a question.
        addStore(QStringLiteral("乙库"));
        grantDemo(QStringLiteral("仓库"), true, false);
        // Refresh loads 乙库 so there is a row to delete. clear empties the recorded texts so only
        // the refusal is compared, and no answer is queued because no question may come.
        s->btnRefreshClick();
        fx->ui().clear();
        s->btnDelClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("权限验证失败|您没有操作此项目的权限！")));
    }

    void withoutCanEditNoCellEditing()
    {
        addStore(QStringLiteral("甲库"));
        grantDemo(QStringLiteral("仓库"), false, false);
        auto s = openStores();
        QTableView *table = s->cxGrid1->table();
        table->setFocus();
        table->setCurrentIndex(table->model()->index(0, s->cxGrid1->columnOf(QStringLiteral("store_name"))));
        // Typing on a cell without can_edit shows the rights refusal, opens no editor and leaves
        // the dataset in Browse.
        QTest::keyClick(table, Qt::Key_A);
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("权限验证失败|您没有操作此项目的权限！")));
        QVERIFY(table->viewport()->findChildren<QLineEdit *>().isEmpty()); // no editor opened
        QCOMPARE(s->FDQuery1.state(), Dataset::State::Browse);
        // Ticking the stop box is an edit too.
        fx->ui().clear();
        const QModelIndex stop = table->model()->index(0, s->cxGrid1->columnOf(QStringLiteral("is_stop")));
        // setData returning false means the check was refused at the model, with one warning
        // shown.
        QVERIFY(!table->model()->setData(stop, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(fx->ui().ofKind(Kind::Warning).size(), 1);
        s->btnNewClick();
        // recordCount staying at 1 means New added no row without can_edit. No 修改 row was logged
        // by the refused attempts.
        QCOMPARE(s->FDQuery1.recordCount(), 1);
        QCOMPARE(logCount(QStringLiteral("仓库"), QStringLiteral("修改")), 0);
    }

    void cellEditingWithTheRight()
    {
        addStore(QStringLiteral("甲库"));
        auto s = openStores();
        QTableView *table = s->cxGrid1->table();
        table->setFocus();
        table->setCurrentIndex(table->model()->index(0, s->cxGrid1->columnOf(QStringLiteral("store_name"))));
        // With full rights a key press opens a line editor, moves the dataset to Edit and logs one
        // 修改 row at that moment, before any save.
        QTest::keyClick(table, Qt::Key_B);
        QCOMPARE(table->viewport()->findChildren<QLineEdit *>().size(), 1); // the editor is open
        QCOMPARE(s->FDQuery1.state(), Dataset::State::Edit);
        QCOMPARE(logCount(QStringLiteral("仓库"), QStringLiteral("修改")), 1);
        // The read-only search code never opens an editor.
        QVERIFY(!(table->model()->index(0, s->cxGrid1->columnOf(QStringLiteral("pym"))).flags() & Qt::ItemIsEditable));
    }

    void selectModeReturnsTheRow()
    {
        addStore(QStringLiteral("甲库"));
        addStore(QStringLiteral("乙库"));
        addStore(QStringLiteral("停用库"), true);
        addStore(QStringLiteral("删除库"), false, true);
        auto s = openStores(true);
        // Select mode opens at 800 by 600 and shows the select button.
        QCOMPARE(s->size(), QSize(800, 600));
        QVERIFY(s->btnSelect->isVisible());
        // Four rows were inserted, but only the two active ones are offered for choosing.
        QCOMPARE(s->FDQuery1.recordCount(), 2); // stopped and deleted ones are not offered
        QTableView *table = s->cxGrid1->table();
        // In select mode no cell of any column can be edited or checked, so a double click cannot
        // start an edit.
        for (int c = 0; c < table->model()->columnCount(); ++c)
            QVERIFY(!(table->model()->index(0, c).flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)));
        // Rows show in insertion order here, so row 1 column 1 is 乙库. The click moves to it, and
        // the double click accepts the dialog with that row's id in selectId.
        const QRect cell = table->visualRect(table->model()->index(1, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(s->result(), int(QDialog::Accepted));
        QCOMPARE(s->selectId(), fx->scalar(QStringLiteral("select id from tb_store where store_name='乙库'")).toInt());

        auto all = openStores();
        // Outside select mode stopped rows are listed but the soft-deleted one is not: 3 of the 4
        // rows.
        QCOMPARE(all->FDQuery1.recordCount(), 3); // the stopped one is listed here
    }

    void stoppedRowsAreRed()
    {
        addStore(QStringLiteral("甲库"));
        addStore(QStringLiteral("停用库"), true);
        auto s = openStores();
        QAbstractItemModel *m = s->cxGrid1->table()->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            // The stopped store (row 1) is red in every column, while the active row has no
            // foreground value at all.
            QCOMPARE(m->index(1, c).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
            QVERIFY(!m->index(0, c).data(Qt::ForegroundRole).isValid());
        }
        fx->exec(QStringLiteral("insert into tb_store_position (store_id, position_name, is_stop) values (1, 'A', 1)"));
        TfrmListPosition p;
        p.show();
        // A stopped position is painted red in the position list too; the check uses column 2.
        QCOMPARE(p.cxGrid1->table()->model()->index(0, 2).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(Qt::red));
    }

    void layoutSurvivesReopening()
    {
        addStore(QStringLiteral("甲库"));
        {
            // The inner block destroys the first screen, and closing it writes the layout file
            // checked below.
            auto s = openStores();
            QHeaderView *h = s->cxGrid1->table()->horizontalHeader();
            h->resizeSection(1, 321);
            h->setSectionHidden(2, true);
            h->moveSection(4, 0);
            s->cxGrid1->table()->sortByColumn(1, Qt::DescendingOrder);
            // Automatic width on and off toggles the caption. Section 1 is resized again
            // afterwards, so the saved width is 321 whatever the automatic pass did.
            s->btnAutoWidthClick();
            QCOMPARE(s->btnAutoWidth->text(), QStringLiteral("取消自动宽度"));
            s->btnAutoWidthClick();
            QCOMPARE(s->btnAutoWidth->text(), QStringLiteral("自动宽度"));
            h->resizeSection(1, 321);
        }
        // This relative path resolves against the current directory, which the test expects to be
        // the fixture's work path cleared in init.
        QVERIFY(QFile::exists(QStringLiteral("store/frmListStore")));
        auto s = openStores();
        QHeaderView *h = s->cxGrid1->table()->horizontalHeader();
        QCOMPARE(h->sectionSize(1), 321);
        QVERIFY(h->isSectionHidden(2));
        // moveSection(4, 0) put logical column 4 first, and that visual order must come back along
        // with the hidden column and the descending sort.
        QCOMPARE(h->logicalIndex(0), 4);
        QCOMPARE(h->sortIndicatorSection(), 1);
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // The filter chosen in the dialog decides the format and the extension (the typed
    // name's extension only when the dialog names no filter); the finished export says
    // where the file is and opens its folder when asked.
    void exportFlow_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("filter"); // chosen in the dialog; empty: the dialog tells none
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("magic"); // how the written file begins
        QTest::addColumn<bool>("openFolder");
        // Each expected file must begin with these bytes for its format; they are compared with
        // the file's first bytes.
        const QByteArray xlsx("PK\x03\x04"), xls("\xD0\xCF\x11\xE0"), csv("\xEF\xBB\xBF");
        QTest::newRow("xlsx chosen, no extension typed") << "库存表"
                                                         << "XLSX (*.xlsx)"
                                                         << "库存表.xlsx" << xlsx << true;
        QTest::newRow("xls chosen") << "a"
                                    << "XLS (*.xls)"
                                    << "a.xls" << xls << false;
        QTest::newRow("csv chosen") << "a"
                                    << "CSV (*.csv)"
                                    << "a.csv" << csv << false;
        QTest::newRow("extension as chosen") << "a.xlsx"
                                             << "XLSX (*.xlsx)"
                                             << "a.xlsx" << xlsx << false;
        QTest::newRow("upper-case extension kept") << "a.XLSX"
                                                   << "XLSX (*.xlsx)"
                                                   << "a.XLSX" << xlsx << false;
        // The typed .csv does not match the chosen XLSX, so it is kept as part of the name and
        // .xlsx is appended, giving a.csv.xlsx.
        QTest::newRow("another extension typed") << "a.csv"
                                                 << "XLSX (*.xlsx)"
                                                 << "a.csv.xlsx" << xlsx << false;
        QTest::newRow("unknown extension") << "a.txt"
                                           << "CSV (*.csv)"
                                           << "a.txt.csv" << csv << true;
        QTest::newRow("no filter told: the extension") << "a.csv"
                                                       << ""
                                                       << "a.csv" << csv << false;
        QTest::newRow("no filter, no extension: xls") << "a"
                                                      << ""
                                                      << "a.xls" << xls << false;
    }
    void exportFlow()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, magic);
        QFETCH(bool, openFolder);
        QTemporaryDir dir;
        addStore(QStringLiteral("甲库"));
        auto s = openStores();
        // The file name is always queued. The filter is queued only when the row names one, so an
        // empty filter lets the typed extension decide. The action answer says whether to open the
        // folder.
        fx->ui().fileNames.enqueue(dir.filePath(fileName));
        if (!filter.isEmpty())
            fx->ui().filters.enqueue(filter);
        fx->ui().actions.enqueue(openFolder);
        s->btnexportClick();
        QCOMPARE(fx->ui().texts(),
                 QStringList(QStringLiteral("提示|已导出到 %1").arg(QDir::toNativeSeparators(dir.filePath(written)))));
        QCOMPARE(fx->ui().opened, openFolder ? QStringList(QFileInfo(dir.path()).absoluteFilePath()) : QStringList());
        // Only the expected file exists, so no copy under the typed name is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList(written));
        QFile f(dir.filePath(written));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(magic.size()), magic);
    }

    void printHandsTheGridToThePrintScreen()
    {
        addStore(QStringLiteral("甲库"));
        auto s = openStores();
        s->cxGrid1->table()->horizontalHeader()->resizeSection(1, 150);
        s->cxGrid1->table()->horizontalHeader()->setSectionHidden(2, true);
        PrintColumns seen;
        QString module;
        // The queued handler runs instead of the print screen's exec. It copies the column list
        // and module name, then rejects, so nothing is printed.
        fx->ui().dialogs.enqueue([&](QDialog *d) {
            auto *p = qobject_cast<TfrmPrint *>(d);
            if (p) {
                seen = p->BandedTableView();
                module = p->ModularName();
            }
            return int(QDialog::Rejected);
        });
        s->btnPrintClick();
        QCOMPARE(module, QStringLiteral("仓库"));
        // The print screen receives the grid's columns one for one, with the width of 150 and the
        // hidden flag carried over.
        QCOMPARE(seen.size(), s->cxGrid1->columns().size());
        QCOMPARE(seen[1].caption, s->cxGrid1->columns()[1].caption);
        QCOMPARE(seen[1].width, 150);
        QVERIFY(!seen[2].visible);
        QVERIFY(fx->ui().unexpected.isEmpty());
        // Nothing printed: no log row.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_user_log where action='打印'")).toInt(), 0);
    }

    void failedExportShowsTheReasonAndOpensNothing()
    {
        addStore(QStringLiteral("甲库"));
        auto s = openStores();
        // The folder does not exist, so writing fails. No filter is queued, so the typed .csv
        // extension picks the format, as in the no-filter rows of exportFlow.
        fx->ui().fileNames.enqueue(QStringLiteral("/nonexistent-folder/a.csv"));
        s->btnexportClick();
        QCOMPARE(fx->ui().messages.size(), 1);
        // One message captioned 错误 replaces the success notice, and no folder is opened.
        QCOMPARE(fx->ui().messages.first().caption, QStringLiteral("错误"));
        QVERIFY(fx->ui().opened.isEmpty());
    }

    void exportAndPrintNeedTheirRights()
    {
        addStore(QStringLiteral("甲库"));
        grantDemo(QStringLiteral("仓库"), true, true, false);
        // can_export is false and grantDemo never grants can_print, so both buttons refuse before
        // any file dialog or print screen opens.
        auto s = openStores();
        s->btnexportClick();
        s->btnPrintClick();
        QCOMPARE(fx->ui().texts(), QStringList({QStringLiteral("权限验证失败|您没有操作此项目的权限！"),
                                                QStringLiteral("权限验证失败|您没有操作此项目的权限！")}));
        // A cancelled file dialog ends the export quietly.
        grantDemo(QStringLiteral("仓库"), true, true, true);
        fx->ui().clear();
        // An empty file name is what a cancelled file dialog returns here; the export then ends
        // with no message and no folder opened.
        fx->ui().fileNames.enqueue(QString());
        s->btnexportClick();
        QVERIFY(fx->ui().texts().isEmpty() && fx->ui().opened.isEmpty());
    }

    void exportTableHasVisibleColumnsAndFilteredRows()
    {
        addStore(QStringLiteral("甲库"));
        addStore(QStringLiteral("乙库"));
        auto s = openStores();
        s->cxGrid1->table()->horizontalHeader()->setSectionHidden(2, true);
        s->cxGrid1->setFindText(QStringLiteral("乙"));
        // The export takes only visible columns in header order and only rows passing the find
        // text. Hiding column 2 leaves four captions, and 乙 leaves one row whose stop flag is the
        // boolean false.
        const ExportTable t = s->cxGrid1->exportTable();
        QCOMPARE(t.captions, QStringList({QStringLiteral("仓库编号"), QStringLiteral("仓库名称"),
                                          QStringLiteral("创建时间"), QStringLiteral("停用")}));
        QCOMPARE(t.rows.size(), 1);
        QCOMPARE(t.rows[0][1].toString(), QStringLiteral("乙库"));
        QCOMPARE(t.rows[0][3], QVariant(false));
    }

    void findPanel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty") << "" << QStringList({"北京仓库", "上海仓库", "北京门店"});
        QTest::newRow("one word") << "北京" << QStringList({"北京仓库", "北京门店"});
        // Words separated by spaces match if any one matches, + makes a word required and -
        // excludes it. A caption followed by a colon limits the search to that column, and
        // lowercase bjmd matches the BJMD search code.
        QTest::newRow("any of two words") << "上海 门店" << QStringList({"上海仓库", "北京门店"});
        QTest::newRow("required") << "+北京 +仓库" << QStringList({"北京仓库"});
        QTest::newRow("excluded") << "-北京" << QStringList({"上海仓库"});
        QTest::newRow("column") << "仓库名称:门店" << QStringList({"北京门店"});
        QTest::newRow("search code column") << "bjmd" << QStringList({"北京门店"});
        QTest::newRow("nothing") << "广州" << QStringList();
    }
    void findPanel()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        // pym is inserted here because addStore leaves it empty, and the search code row needs it.
        fx->exec(QStringLiteral("insert into tb_store (store_name, pym) values ('北京仓库','BJCK'),('上海仓库','SHCK'),"
                                "('北京门店','BJMD')"));
        auto s = openStores();
        s->cxGrid1->setFindText(text);
        QStringList names;
        // shownRowCount and datasetRow map each displayed row back to its dataset row, so names
        // come out in display order.
        for (int r = 0; r < s->cxGrid1->shownRowCount(); ++r)
            names << s->FDQuery1.valueAt(s->cxGrid1->datasetRow(r), QStringLiteral("store_name")).toString();
        QCOMPARE(names, shown);
    }

    void findPanelWaitsForThePause()
    {
        fx->exec(
            QStringLiteral("insert into tb_store (store_name, pym) values ('北京仓库','BJCK'),('上海仓库','SHCK')"));
        auto s = openStores();
        QTest::keyClicks(s->cxGrid1->findEdit(), QStringLiteral("shck"));
        // Typing does not filter at once: both rows still show right after the keys. Within two
        // seconds only 上海仓库 is left.
        QCOMPARE(s->cxGrid1->shownRowCount(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(s->cxGrid1->shownRowCount(), 1, 2000);
    }

    void positionCarriesTheWarehouseOver()
    {
        addStore(QStringLiteral("甲库"));
        addStore(QStringLiteral("乙库"));
        const int second = fx->scalar(QStringLiteral("select id from tb_store where store_name='乙库'")).toInt();
        TfrmListPosition p;
        p.show();
        p.btnNewClick();
        p.FDQuery1.setValue(QStringLiteral("position_name"), QStringLiteral("A-01"));
        p.btnSaveClick();
        // A position cannot be saved without a warehouse, so the first save is refused with this
        // text.
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|请输入所属仓库!")));

        // The warehouse button runs the picker; the person chooses 乙库.
        fx->ui().dialogs.enqueue([](QDialog *d) {
            auto *picker = qobject_cast<TfrmListStore *>(d);
            picker->show();
            picker->FDQuery1.locate(QStringLiteral("store_name"), QStringLiteral("乙库"));
            picker->btnSelectClick();
            return picker->result();
        });
        p.btnStoreClick();
        // Choosing copies both the id and the name of the store into the position row.
        QCOMPARE(p.FDQuery1.value(QStringLiteral("store_id")).toInt(), second);
        QCOMPARE(p.FDQuery1.value(QStringLiteral("store_name")).toString(), QStringLiteral("乙库"));
        fx->ui().clear();
        p.btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("提示|货位【A-01】保存成功!")));
        // After a save storeId remembers the warehouse, and the next New fills store_id from it.
        // So the second save only misses the position name.
        QCOMPARE(p.storeId, second);

        p.btnNewClick();
        QCOMPARE(p.FDQuery1.value(QStringLiteral("store_id")).toInt(), second);
        fx->ui().clear();
        p.btnSaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|请输入货位名称!")));

        // A picker closed without a choice leaves the row as it was.
        fx->ui().dialogs.enqueue([](QDialog *) { return int(QDialog::Rejected); });
        p.btnStoreClick();
        // A rejected picker leaves store_id as it was.
        QCOMPARE(p.FDQuery1.value(QStringLiteral("store_id")).toInt(), second);
    }

    void positionDeleteRemovesTheRow()
    {
        fx->exec(QStringLiteral("insert into tb_store_position (store_id, position_name) values (1, 'A'), (1, 'B')"));
        TfrmListPosition p;
        p.show();
        fx->ui().answers.enqueue(true);
        p.btnDelClick();
        // Unlike stores, positions are removed from the table: only B is left, and one 删除 row is
        // logged under 货位.
        QCOMPARE(fx->scalar(QStringLiteral("select group_concat(position_name) from tb_store_position")).toString(),
                 QStringLiteral("B"));
        QCOMPARE(p.FDQuery1.recordCount(), 1);
        QCOMPARE(logCount(QStringLiteral("货位"), QStringLiteral("删除")), 1);
    }

    void closeAsksWhileEditing()
    {
        auto s = openStores();
        QSignalSpy closed(s.get(), &QDialog::rejected);
        s->btnNewClick();
        fx->ui().answers.enqueue(false);
        // With an unsaved new row Close asks first. No keeps the screen open with no rejected
        // signal, and Yes closes it by rejecting the dialog once.
        s->btnCloseClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("关闭确认|数据已修改，尚未保存，确定要退出吗？")));
        QCOMPARE(closed.count(), 0);
        fx->ui().answers.enqueue(true);
        s->btnCloseClick();
        QCOMPARE(closed.count(), 1);
    }

    void modelsPassTheTester()
    {
        addStore(QStringLiteral("甲库"));
        addStore(QStringLiteral("停用库"), true);
        auto s = openStores();
        // The testers check each model's consistency while rows are grouped, added, filtered,
        // refreshed, deleted and ungrouped. They report failures through QtTest, so this slot
        // needs no checks of its own.
        QAbstractItemModelTester t1(s->cxGrid1->datasetModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester t2(s->cxGrid1->filterModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        s->cxGrid1->setGroupField(QStringLiteral("is_stop"));
        QAbstractItemModelTester t3(s->cxGrid1->table()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
        s->btnNewClick();
        s->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("新库"));
        s->btnSaveClick();
        s->cxGrid1->setFindText(QStringLiteral("库"));
        s->btnRefreshClick();
        fx->ui().answers.enqueue(true);
        s->btnDelClick();
        s->cxGrid1->setGroupField(QString());
    }
};

// Creates the application object and runs every private slot in order, with init before and
// cleanup after each one.
QTEST_MAIN(TestListStore)
#include "tst_liststore.moc"
