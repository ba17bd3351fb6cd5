/*
 * Holds the program's main connection and its shared datasets: company settings, role rights, the
 * user log and a heartbeat. The constructor sets their statements, registers the instance, starts
 * a one-minute heartbeat timer and then opens everything in DataModuleCreate. The destructor stops
 * the timer and closes the connection. Rounding and right checks read the company and role-right
 * datasets that are already open.
 */
#include "udm.h"

#include "DbError.h"
#include "SlotGuard.h"
#include "uFunction.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {
// The most recently constructed instance; a destructor clears it only while it still points at
// that object.
TfrmDM *g_instance = nullptr;
QString nextConnectionName()
{
    // Each instance gets a distinct name: ck_main_1, ck_main_2, and so on.
    static int n = 0;
    return QStringLiteral("ck_main_%1").arg(++n);
}
} // namespace

TfrmDM::TfrmDM(const ConnectionSettings &settings, QObject *parent)
    : QObject(parent), FDConnection1(nextConnectionName()), fdCompany(FDConnection1), FDRoleRight(FDConnection1),
      user_log(FDConnection1), FDQuery1(FDConnection1), fdHeart(FDConnection1), m_settings(settings)
{
    g_instance = this;
    fdCompany.setSql(QStringLiteral("select * from tb_company"));
    // The condition 1>2 fetches no rows; the dataset only carries appended log rows to
    // tb_user_log.
    user_log.setSql(QStringLiteral("select * from tb_user_log where 1>2"));
    user_log.setUpdateTable(QStringLiteral("tb_user_log"));
    fdHeart.setSql(QStringLiteral("select 1"));
    // After a reconnect the session tables are made again, since the new session does not have
    // them.
    FDConnection1.setOnReconnect([this] { initStoreGoods(); });

    Timer1.setInterval(60000);
    connectGuarded(&Timer1, &QTimer::timeout, this, &TfrmDM::Timer1Timer);
    Timer1.start();
    DataModuleCreate();
}

TfrmDM::~TfrmDM()
{
    DataModuleDestroy();
    if (g_instance == this)
        g_instance = nullptr;
}

TfrmDM &TfrmDM::instance()
{
    Q_ASSERT(g_instance);
    return *g_instance;
}

bool TfrmDM::exists() { return g_instance != nullptr; }

void TfrmDM::DataModuleCreate()
{
    QCoreApplication::addLibraryPath(getAppPath());
    FDConnection1.configure(m_settings);
    // A failed step is shown as a warning instead of thrown, so construction still completes.
    try {
        FDConnection1.open();
        getCompanyInfo();
        initStoreGoods();
        user_log.open();
    } catch (const DbError &e) {
        showWarning(nullptr, QStringLiteral("连接数据库"), e.message());
    }
}

void TfrmDM::DataModuleDestroy()
{
    Timer1.stop();
    FDConnection1.close();
}

void TfrmDM::getCompanyInfo()
{
    fdCompany.close();
    fdCompany.setSql(QStringLiteral("select * from tb_company"));
    fdCompany.open();
}

void TfrmDM::initStoreGoods()
{
    // Made by a routine: the client account may not create temporary tables itself.
    execSQL(QStringLiteral("call sp_create_session_tables()"));
}

void TfrmDM::execSQL(const QString &sql) { FDConnection1.exec(sql); }

double TfrmDM::formatFloat(double val, int flag) const
{
    int places = 0;
    // Without a company row, places stays 0, and flags other than 1, 2 and 3 round to whole
    // numbers too; flag 2 with price_size 4 turns 2.34565 into 2.3457.
    if (fdCompany.isActive() && !fdCompany.isEmpty()) {
        switch (flag) {
        case 1:
            places = fdCompany.value(QStringLiteral("quantity_size")).toInt();
            break;
        case 2:
            places = fdCompany.value(QStringLiteral("price_size")).toInt();
            break;
        case 3:
            places = fdCompany.value(QStringLiteral("amount_size")).toInt();
            break;
        default:
            break;
        }
    }
    return roundFloat(places, val);
}

void TfrmDM::writeLog(const QString &module, const QString &action)
{
    if (!user_log.isActive())
        user_log.open();
    // A log row never stops the person's work: a text longer than its column
    // (an employee name may be longer than the log's user name) is cut to fit.
    const auto fitting = [this](const QString &field, const QString &text) {
        const ColumnInfo *column = user_log.columnInfo(field);
        return column && column->kind == ColumnInfo::Kind::Text ? leftCharacters(text, column->maxChars) : text;
    };
    user_log.append();
    user_log.setValue(QStringLiteral("a_time"), QDateTime::currentDateTime());
    user_log.setValue(QStringLiteral("module"), fitting(QStringLiteral("module"), module));
    user_log.setValue(QStringLiteral("action"), fitting(QStringLiteral("action"), action));
    user_log.setValue(QStringLiteral("user_name"), fitting(QStringLiteral("user_name"), user ? user->name : QString()));
    user_log.post();
}

bool TfrmDM::checkUserRight(const QString &module, const QString &rightName) const
{
    // Super users pass every check without looking at the role rights.
    if (user && user->isSuper)
        return true;
    // Unloaded rights or an unknown right column deny; otherwise the first row for the module
    // decides, and a module with no row is denied.
    if (!FDRoleRight.isActive() || !FDRoleRight.hasField(rightName))
        return false;
    for (int row = 0; row < FDRoleRight.recordCount(); ++row)
        if (FDRoleRight.valueAt(row, QStringLiteral("module")).toString() == module)
            return FDRoleRight.valueAt(row, rightName).toBool();
    return false;
}

bool TfrmDM::requireUserRight(QWidget *owner, const QString &module, const QString &rightName) const
{
    if (checkUserRight(module, rightName))
        return true;
    showWarning(owner, QStringLiteral("权限验证失败"), QStringLiteral("您没有操作此项目的权限！"));
    return false;
}

void TfrmDM::loadRoleRights(int roleId)
{
    FDRoleRight.close();
    // roleId is an int, so only digits are spliced into the statement.
    FDRoleRight.setSql(QStringLiteral("select * from tb_role_rights where role_id=%1").arg(roleId));
    FDRoleRight.open();
}

// With no login runner set, the login fails.
bool TfrmDM::doLogin() { return m_loginRunner ? m_loginRunner() : false; }

void TfrmDM::Timer1Timer()
{
    // The heartbeat runs only while the connection is open, reopening the one-row query each
    // minute.
    if (!FDConnection1.isOpen())
        return;
    fdHeart.close();
    fdHeart.setSql(QStringLiteral("select 1"));
    fdHeart.open();
}
