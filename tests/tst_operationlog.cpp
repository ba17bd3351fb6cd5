// The operation log viewer: its own "浏览" row, the period from the first
// moment of the start date, the rows in time order, the user and module
// filters (typed names bound, never part of the statement) and the module box.
#include "ReportFixture.h"
#include "TestFixture.h"
#include "frames/ButtonEdit.h"
#include "reports/uReporLog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTableView>
#include <QtTest>

namespace {

// The fields joined into each row's text. a_time contains a space, so in a row's text section 0 is
// the date and section 1 is the time.
const QStringList kShown = {"a_time", "module", "action", "user_name"};

// Sets the period and runs the query through the search button's handler. It returns the shown
// rows as space-joined text, for example "2024-03-01 08:00:00 货品 修改 张三".
QStringList queried(TfrmReportLog &log, const QDate &start, const QDate &end)
{
    log.cxDateEdit1->setDate(start);
    log.cxDateEdit2->setDate(end);
    log.cxButton1Click();
    return shownRows(*log.cxGrid1, kShown);
}

} // namespace

class TestOperationLog : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // The values are bound parameters, so names with quotes such as O'Neil go in unchanged.
    void logRow(const QString &when, const QString &module, const QString &action, const QString &user)
    {
        fx->db().exec(QStringLiteral("insert into tb_user_log (a_time, module, action, user_name) values (?, ?, ?, ?)"),
                      DbConnection::Kind::Write, {when, module, action, user});
    }
    // A day of rows of two users in two modules, written out of time order.
    void aDay()
    {
        // Two rows sit on the edges of March 1: 2024-02-29 23:59:59 and 2024-03-02 00:00:00. The
        // period tests must keep them out.
        logRow(QStringLiteral("2024-03-01 10:00:00"), QStringLiteral("销售出库"), QStringLiteral("新增"),
               QStringLiteral("张三"));
        logRow(QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("货品"), QStringLiteral("浏览"),
               QStringLiteral("O'Neil"));
        logRow(QStringLiteral("2024-03-01 23:59:59"), QStringLiteral("销售出库"), QStringLiteral("关闭"),
               QStringLiteral("张三"));
        logRow(QStringLiteral("2024-03-01 08:00:00"), QStringLiteral("货品"), QStringLiteral("修改"),
               QStringLiteral("张三"));
        logRow(QStringLiteral("2024-03-02 00:00:00"), QStringLiteral("货品"), QStringLiteral("浏览"),
               QStringLiteral("张三"));
        logRow(QStringLiteral("2024-02-29 23:59:59"), QStringLiteral("货品"), QStringLiteral("关闭"),
               QStringLiteral("张三"));
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    // Each test starts from the fixture's reset data, with an empty log.
    void init() { fx->reset(); }
    // Fails a test that leaves behind a dialog it did not expect.
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    // Opening the viewer writes its own 浏览 row for the signed-in user, and on a reset log that row
    // is the only one today.
    void openingTheViewerIsInTodaysLog()
    {
        TfrmReportLog log;
        log.show();
        const QDate today = QDate::currentDate();
        const QStringList rows = queried(log, today, today);
        QCOMPARE(rows.size(), 1);
        // Compared by suffix because the time part is the moment the viewer opened.
        QVERIFY2(rows.first().endsWith(QStringLiteral(" 操作日志 浏览 ") + fx->dm().user->name),
                 qPrintable(rows.first()));
        QCOMPARE(log.cxGrid1->table()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("时间"));
    }

    void periodFromMidnightInTimeOrder()
    {
        aDay();
        TfrmReportLog log;
        log.show();
        const QDate march1(2024, 3, 1);
        // Rows at 00:00:00 and 23:59:59 both fall inside a one-day period. They come back sorted
        // by time, not in the order aDay wrote them.
        QCOMPARE(queried(log, march1, march1),
                 QStringList({"2024-03-01 00:00:00 货品 浏览 O'Neil", "2024-03-01 08:00:00 货品 修改 张三",
                              "2024-03-01 10:00:00 销售出库 新增 张三", "2024-03-01 23:59:59 销售出库 关闭 张三"}));
        // Extending the end to March 2 adds the row at 2024-03-02 00:00:00, giving 5; the February
        // 29 row stays out.
        QCOMPARE(queried(log, march1, march1.addDays(1)).size(), 5);

        // Closed first, so that seeing the query inactive afterwards shows the refused period did
        // not reopen it.
        log.FDQuery1.close();
        // An end before the start is refused with a prompt, and no rows are shown.
        QVERIFY(queried(log, march1.addDays(1), march1).isEmpty());
        QVERIFY(!log.FDQuery1.isActive());
        QCOMPARE(fx->ui().texts(), QStringList{"提示|截止日期不能小于起始日期!"});
    }

    void userAndModuleFilters_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QStringList>("times");
        // times holds the time part of each expected row, in time order, for March 1 only.
        QTest::newRow("user") << "张三"
                              << "" << QStringList{"08:00:00", "10:00:00", "23:59:59"};
        QTest::newRow("user with a quote") << "O'Neil"
                                           << "" << QStringList{"00:00:00"};
        QTest::newRow("module") << ""
                                << "货品" << QStringList{"00:00:00", "08:00:00"};
        QTest::newRow("user and module") << "张三"
                                         << "货品" << QStringList{"08:00:00"};
        QTest::newRow("typed module that is no module") << ""
                                                        << "货品库" << QStringList{};
        // Texts shaped like statement fragments must match no row instead of widening the result.
        QTest::newRow("quote trick as user") << "' or 1=1 --"
                                             << "" << QStringList{};
        QTest::newRow("quote trick as module") << ""
                                               << "' or ''='" << QStringList{};
    }
    void userAndModuleFilters()
    {
        QFETCH(QString, user);
        QFETCH(QString, module);
        QFETCH(QStringList, times);
        aDay();
        TfrmReportLog log;
        log.show();
        // The user filter is typed into edStore.
        log.edStore->setText(user);
        // Types into the box without choosing an item, so the filter comes from the typed text.
        log.cboModule->setEditText(module);
        const QDate march1(2024, 3, 1);
        QStringList shown;
        for (const QString &row : queried(log, march1, march1))
            shown << row.section(QLatin1Char(' '), 1, 1);
        QCOMPARE(shown, times);
    }

    void userPickerAndModuleBox()
    {
        fx->exec(QStringLiteral("insert into tb_employee (emp_no, emp_name) values ('07', '王五')"));
        // last_insert_id() links the new user to the employee just inserted, so 王五 appears in the
        // user picker.
        fx->exec(QStringLiteral("insert into tb_user (role_id, emp_id) values (1, last_insert_id())"));
        logRow(QStringLiteral("2024-03-01 09:00:00"), QStringLiteral("用户"), QStringLiteral("浏览"),
               QStringLiteral("王五"));
        // A row in the same module by another user, which the user filter must exclude.
        logRow(QStringLiteral("2024-03-01 09:30:00"), QStringLiteral("用户"), QStringLiteral("浏览"),
               QStringLiteral("张三"));
        TfrmReportLog log;
        log.show();

        // The module box: the modules in their order, none chosen.
        const QStringList modules = fx->rows(QStringLiteral("select module_name from tb_module order by id"));
        QCOMPARE(log.cboModule->count(), modules.size());
        QCOMPARE(log.cboModule->itemText(0), modules.first());
        QCOMPARE(log.cboModule->itemText(modules.size() - 1), modules.last());
        // -1 means no module is chosen when the viewer opens.
        QCOMPARE(log.cboModule->currentIndex(), -1);
        QVERIFY(log.cboModule->currentText().isEmpty());

        // Queued before the click: the fixture hands the next dialog to this handler. If 王五 is not
        // found, it returns Rejected, which leaves edStore empty and fails the next comparison.
        fx->ui().dialogs.enqueue([](QDialog *d) {
            auto *picker = qobject_cast<TfrmBaseList *>(d);
            picker->show();
            if (!picker->FDQuery1.locate(QStringLiteral("emp_name"), QStringLiteral("王五")))
                return int(QDialog::Rejected);
            // Selecting sets the picker's result, which becomes the dialog's return value.
            picker->btnSelectClick();
            return picker->result();
        });
        log.cxButtonEdit2PropertiesButtonClick();
        QCOMPARE(log.edStore->text(), QStringLiteral("王五"));
        log.cboModule->setCurrentIndex(modules.indexOf(QStringLiteral("用户")));
        // Both filters apply together: only 王五's row in 用户 remains.
        QCOMPARE(queried(log, QDate(2024, 3, 1), QDate(2024, 3, 1)), QStringList{"2024-03-01 09:00:00 用户 浏览 王五"});
    }
};

QTEST_MAIN(TestOperationLog)
#include "tst_operationlog.moc"
