/*
 * Defines the operation-log screen: a period, a user box and a module choice narrow a plain select
 * over tb_user_log. Users and modules are matched by name, and the query runs when the query
 * button is pressed.
 */
#include "uReporLog.h"

#include "UserPicker.h"
#include "frames/ButtonEdit.h"

#include <QComboBox>

namespace {

ReportDefinition userLog()
{
    ReportDefinition d{
        .caption = QStringLiteral("操作日志"),
        .formName = QStringLiteral("frmReportLog"),
        .filters = {.period = true, .first = userPicker(QStringLiteral("用户")), .choice = QStringLiteral("模块")}};
    d.columns = {{.field = QStringLiteral("a_time"), .caption = QStringLiteral("时间")},
                 {.field = QStringLiteral("module"), .caption = QStringLiteral("模块")},
                 {.field = QStringLiteral("action"), .caption = QStringLiteral("操作")},
                 {.field = QStringLiteral("user_name"), .caption = QStringLiteral("用户")}};
    return d;
}

} // namespace

TfrmReportLog::TfrmReportLog(QWidget *parent) : TfrmBaseReport(userLog(), parent)
{
    // The where 1=1 lets every condition below start with and.
    mainSql = QStringLiteral("SELECT * from tb_user_log where 1=1 ");
    cboModule = cboChoice;
    // The module choice is filled once, here in the constructor.
    fillChoices(QStringLiteral("select module_name from tb_module order by id"));
}

void TfrmReportLog::cxButton1Click()
{
    // An invalid period stops the query before any statement is built.
    if (!checkPeriod())
        return;
    // From the first moment of the start date, as every period of the reports.
    QString sql = mainSql + QStringLiteral(" and a_time>=:start and a_time<:end");
    QVariantMap params = periodValues();
    if (!edStore->isBlank()) {
        // The first box is the user picker; its text is matched against the log's user_name
        // exactly as shown.
        sql += QStringLiteral(" and user_name=:user");
        params.insert(QStringLiteral("user"), edStore->text());
    }
    if (!cboModule->currentText().trimmed().isEmpty()) {
        sql += QStringLiteral(" and module= :module");
        // Only the blank check trims; the module is compared with the box's untrimmed text.
        params.insert(QStringLiteral("module"), cboModule->currentText());
    }
    // In the order the actions happened; the time index serves both the period and the order.
    openResult(sql + QStringLiteral(" order by a_time, id"), params);
}
