#include "DatabaseReset.h"

#include "TestFixture.h"
#include "data/DbError.h"

#include <QSet>
#include <QSqlQuery>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString kSchemaVersion = QStringLiteral("tb_schema_version");
// Filled by the stock triggers from opening stock and bill lines: emptied with
// any reset and refilled by the triggers as those rows come back.
const QStringList kTriggerKept{QStringLiteral("tb_stock_balance"), QStringLiteral("tb_stock_month")};

// What the freshly loaded database looked like, once per test program.
struct FreshState {
    QString database;
    QStringList tables;
    QSet<QString> withRows;
    QHash<QString, QString> fingerprints; // checksum and auto-increment counter per table
    QHash<QString, QString> autoIncrement;
};

FreshState &fresh()
{
    static FreshState state;
    return state;
}

QString seedDatabase(const QString &database) { return database + QStringLiteral("_seed"); }

QString osUserName()
{
    const passwd *pw = getpwuid(geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : qEnvironmentVariable("USER");
}

} // namespace

ConnectionSettings DatabaseReset::adminSettings(const QString &database)
{
    ConnectionSettings s;
    s.host = QStringLiteral("localhost");
    s.user = osUserName();
    s.database = database;
    s.unixSocket = qEnvironmentVariable("CK_TEST_DB_DIR") + QStringLiteral("/mysqld.sock");
    return s;
}

DatabaseReset::DatabaseReset(const QString &database) : m_database(database)
{
    const bool firstUse = fresh().database != database;
    if (firstUse)
        TestFixture::loadDatabase(database);
    m_admin = std::make_unique<DbConnection>(QStringLiteral("ck_test_admin"));
    m_admin->configure(adminSettings(database));
    try {
        m_admin->open();
        // A test that left a lock behind makes the reset fail instead of wait.
        m_admin->exec(QStringLiteral("SET SESSION lock_wait_timeout = 20"));
        if (firstUse)
            rememberFreshState();
    } catch (const DbError &e) {
        qFatal("no administrative connection to the test server: %s", qPrintable(e.message()));
    }
}

DatabaseReset::~DatabaseReset() = default;

QHash<QString, QString> DatabaseReset::fingerprints()
{
    QHash<QString, QString> out;
    QStringList qualified;
    for (const QString &t : std::as_const(fresh().tables))
        qualified << QStringLiteral("`%1`").arg(t);
    QSqlQuery sums = m_admin->read(QStringLiteral("CHECKSUM TABLE ") + qualified.join(QLatin1Char(',')));
    while (sums.next())
        out.insert(sums.value(0).toString().section(QLatin1Char('.'), -1), sums.value(1).toString());
    QSqlQuery counters =
        m_admin->read(QStringLiteral("SELECT table_name, auto_increment FROM information_schema.tables "
                                     "WHERE table_schema = DATABASE() AND table_type = 'BASE TABLE'"));
    while (counters.next())
        out[counters.value(0).toString()] += QLatin1Char('/') + counters.value(1).toString();
    return out;
}

void DatabaseReset::rememberFreshState()
{
    FreshState &state = fresh();
    state = FreshState{};
    state.database = m_database;
    QSqlQuery tables = m_admin->read(
        QStringLiteral("SELECT table_name, auto_increment FROM information_schema.tables "
                       "WHERE table_schema = DATABASE() AND table_type = 'BASE TABLE' ORDER BY table_name"));
    while (tables.next()) {
        const QString t = tables.value(0).toString();
        if (t == kSchemaVersion)
            continue;
        state.tables << t;
        if (!tables.value(1).isNull())
            state.autoIncrement.insert(t, tables.value(1).toString());
    }
    const QString seed = seedDatabase(m_database);
    m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(seed));
    m_admin->exec(QStringLiteral("CREATE DATABASE `%1`").arg(seed));
    for (const QString &t : std::as_const(state.tables)) {
        QSqlQuery any = m_admin->read(QStringLiteral("SELECT 1 FROM `%1` LIMIT 1").arg(t));
        if (!any.next() || kTriggerKept.contains(t))
            continue;
        state.withRows.insert(t);
        m_admin->exec(QStringLiteral("CREATE TABLE `%1`.`%2` LIKE `%2`").arg(seed, t));
        m_admin->exec(QStringLiteral("INSERT INTO `%1`.`%2` SELECT * FROM `%2`").arg(seed, t));
    }
    state.fingerprints = fingerprints();
}

void DatabaseReset::reset()
{
    const FreshState &state = fresh();
    const QHash<QString, QString> now = fingerprints();
    QStringList changed;
    for (const QString &t : state.tables)
        if (now.value(t) != state.fingerprints.value(t))
            changed << t;
    if (changed.isEmpty())
        return;
    for (const QString &t : kTriggerKept)
        if (state.tables.contains(t) && !changed.contains(t))
            changed << t;

    m_admin->exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    for (const QString &t : std::as_const(changed))
        m_admin->exec(QStringLiteral("TRUNCATE TABLE `%1`").arg(t));
    const QString seed = seedDatabase(m_database);
    for (const QString &t : std::as_const(changed)) {
        if (state.withRows.contains(t))
            m_admin->exec(QStringLiteral("INSERT INTO `%1` SELECT * FROM `%2`.`%1`").arg(t, seed));
        if (state.autoIncrement.contains(t))
            m_admin->exec(QStringLiteral("ALTER TABLE `%1` AUTO_INCREMENT = %2").arg(t, state.autoIncrement.value(t)));
    }
    m_admin->exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
}
