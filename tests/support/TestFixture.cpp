/*
 * Sets up each test program: connection settings drawn from CK_TEST_* variables, a database named
 * after the program and loaded through scripts/db, and an administrative connection over the test
 * server's Unix socket. The fixture object moves into its own temporary folder and installs a
 * ScriptedInteraction before it resets the database. It then builds the TfrmDM data module and
 * logs the administrator in. reset() repeats the database, data module and login steps in the same
 * order and keeps the interaction service. Query results are turned into text lines, so tests can
 * compare them with QCOMPARE.
 */
#include "TestFixture.h"

#include <QThread>

#include "DatabaseReset.h"
#include "app/ScreenRegistry.h"

#include "data/DbError.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QValidator>
#include <QtTest>
#include <pwd.h>
#include <unistd.h>

namespace {

// Returns the fallback when the variable is set to an empty string as well as when it is unset.
QString env(const char *name, const QString &fallback = {})
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

} // namespace

ConnectionSettings TestFixture::settings(const QString &database)
{
    ConnectionSettings s = ConnectionSettings::fixed();
    s.host = env("CK_TEST_HOST", s.host);
    // The port goes through text so the same fallback path works; a non-numeric CK_TEST_PORT gives
    // 0.
    s.port = env("CK_TEST_PORT", QString::number(s.port)).toInt();
    s.database = database;
    return s;
}

QString TestFixture::databaseName()
{
    // For example, CK_TEST_NAME=Backup gives ck_t_backup, and an unset name gives ck_t_default.
    return QStringLiteral("ck_t_") + env("CK_TEST_NAME", QStringLiteral("default")).toLower();
}

void TestFixture::loadDatabase(const QString &database)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Passes the test-side variables to the helper script under the CK_DB_* names.
    e.insert(QStringLiteral("CK_DB_DIR"), env("CK_TEST_DB_DIR"));
    e.insert(QStringLiteral("CK_DB_PORT"), env("CK_TEST_PORT"));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(CK_SOURCE_DIR "/scripts/db"), {QStringLiteral("load"), database});
    // Waits up to two minutes. A time-out or a non-zero exit aborts the whole program and prints
    // the script's stderr, then its stdout.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("could not load the test database %s: %s", qPrintable(database),
               qPrintable(QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput())));
}

QString TestFixture::adminUser() { return QString::fromLocal8Bit(getpwuid(geteuid())->pw_name); }

QStringList TestFixture::adminClientOptions()
{
    return {QStringLiteral("--no-defaults"),
            QStringLiteral("--socket=") + env("CK_TEST_DB_DIR") + QStringLiteral("/mysqld.sock"), QStringLiteral("-u"),
            adminUser()};
}

QSqlDatabase TestFixture::adminConnection(const QString &name, const QString &database)
{
    // An existing connection of this name is fetched without opening it and then closed, so the
    // user, database and socket set below take effect when it is opened again.
    QSqlDatabase admin = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                      : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    admin.close();
    admin.setUserName(adminUser());
    admin.setDatabaseName(database);
    admin.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + env("CK_TEST_DB_DIR") + QStringLiteral("/mysqld.sock"));
    if (!admin.open())
        qFatal("no administrative connection to the test server: %s", qPrintable(admin.lastError().text()));
    return admin;
}

bool TestFixture::waitForBlockedSession(QSqlQuery &q, int timeoutMs)
{
    // The server's list of lock waits does not show every wait of a statement
    // run by a trigger; a statement of this database running for a while does.
    const QString blocked = QStringLiteral(
        "select count(*) from information_schema.processlist where id <> connection_id() and db = database() "
        "and command in ('Query', 'Execute') and time_ms > 300");
    // Polls every 20 ms. With the default 30000 ms this is at most 1500 tries. A session counts
    // once its statement has run for more than 300 ms.
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (q.exec(blocked) && q.next() && q.value(0).toInt() > 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

QSqlQuery TestFixture::adminQuery(const QString &sql, const QString &database)
{
    const QString name = QStringLiteral("ck_test_admin");
    // The first call opens the shared connection. Later calls reuse it, whichever database was
    // passed the first time.
    QSqlDatabase admin = QSqlDatabase::contains(name) ? QSqlDatabase::database(name) : adminConnection(name, database);
    QSqlQuery q(admin);
    // USE runs on every call, because one connection serves every database argument.
    const QString use = QStringLiteral("USE `%1`").arg(database);
    if (!q.exec(use)) {
        // The server was restarted under the connection (a test that kills it): connect again.
        q = QSqlQuery(adminConnection(name, database));
        q.exec(use);
    }
    // If USE also failed after reconnecting, q is inactive and the statement is not tried; both
    // cases abort.
    if (!q.isActive() || !q.exec(sql))
        qFatal("administrative statement failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    return q;
}

void TestFixture::adminExec(const QString &sql, const QString &database) { adminQuery(sql, database); }

QStringList TestFixture::adminRows(const QString &sql, const QString &database)
{
    QSqlQuery q = adminQuery(sql, database);
    return rows(q);
}

TestFixture::TestFixture()
{
    if (env("CK_TEST_DB_DIR").isEmpty())
        qFatal("CK_TEST_DB_DIR is not set: run the tests through scripts/test");
    if (!m_workDir.isValid())
        qFatal("no temporary working folder");
    // The destructor restores this directory.
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_workDir.path());
    // The raw pointer is taken before ownership moves into setInteraction. It stays valid until
    // the destructor clears the interaction.
    auto ui = std::make_unique<ScriptedInteraction>();
    m_ui = ui.get();
    setInteraction(std::move(ui));
    prepareTestDatabase(databaseName());
    reset();
    // What the application registers at start: the bills' pickers and editors.
    standardScreens();
}

TestFixture::~TestFixture()
{
    // Teardown order: the data module goes first, then the interaction service, then the old
    // directory comes back.
    m_dm.reset();
    setInteraction(nullptr);
    QDir::setCurrent(m_previousDir);
}

void TestFixture::checkNoUnexpectedDialogs() const
{
    QVERIFY2(m_ui->unexpected.isEmpty(), qPrintable(m_ui->unexpected.join(QLatin1Char('\n'))));
}

void TestFixture::failOnWarnings()
{
    // The offscreen platform's remarks about size hints and raising a window
    // (the note under an editor) say nothing about the program.
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("^(?!This plugin does not support (propagateSizeHints|raise)\\(\\)$)")));
}

void TestFixture::reset()
{
    failOnWarnings();
    // The old data module is released before the database is reset, so none of its connections is
    // open during the reset.
    m_dm.reset();
    resetTestDatabase(databaseName());
    m_ui->clear();
    m_dm = std::make_unique<TfrmDM>(settings());
    // Any message recorded while the data module was being built counts as a failed start.
    if (!m_ui->messages.isEmpty())
        qFatal("the data module did not start: %s", qPrintable(m_ui->texts().join(QLatin1Char('\n'))));
    loginAs(QStringLiteral("管理员"));
}

void TestFixture::loginAs(const QString &employeeName)
{
    QSqlQuery q = db().read(QStringLiteral("select a.*,b.role_no,b.role_name,c.emp_no,c.emp_name from tb_user a "
                                           "LEFT JOIN tb_role b on (a.role_id=b.id) left join tb_employee c on "
                                           "(a.emp_id=c.id) where a.del=0 and c.emp_name=?"),
                            {employeeName});
    if (!q.next())
        qFatal("no user for employee %s", qPrintable(employeeName));
    TUser u;
    u.id = q.value(QStringLiteral("id")).toInt();
    u.role_id = q.value(QStringLiteral("role_id")).toInt();
    u.role_name = q.value(QStringLiteral("role_name")).toString();
    u.emp_id = q.value(QStringLiteral("emp_id")).toInt();
    u.name = q.value(QStringLiteral("emp_name")).toString();
    // The role with id 1 is treated as the super user.
    u.isSuper = u.role_id == 1;
    m_dm->user = u;
    m_dm->loadRoleRights(u.role_id);
}

QStringList TestFixture::rows(DbConnection &db, const QString &sql)
{
    QSqlQuery q = db.read(sql);
    return rows(q);
}

QStringList TestFixture::rows(QSqlQuery &q)
{
    // Numbers and numeric texts are reformatted: "12.50" gives 12.5 and "007" gives 7. NULL gives
    // "-", and other text such as "G1" stays unchanged.
    const auto text = [](const QVariant &v) {
        if (v.isNull())
            return QStringLiteral("-");
        bool number = false;
        const double d = v.toString().toDouble(&number);
        return number ? QString::number(d, 'g', 15) : v.toString();
    };
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << text(q.value(i));
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

QVariant TestFixture::scalar(const QString &sql)
{
    QSqlQuery q = db().read(sql);
    // Returns an invalid QVariant when the statement yields no row.
    return q.next() ? q.value(0) : QVariant();
}

void TestFixture::typeText(QWidget *widget, const QString &text)
{
    // Works on code points, so a character beyond the basic plane is sent as one event, not as two
    // surrogates.
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
        QCoreApplication::sendEvent(widget, &release);
    }
}

int TestFixture::longestAccepted(const QLineEdit *edit)
{
    int longest = 0;
    // Tries n copies of U+4E2D and stops at the first length refused. A validator answer of
    // Intermediate also counts as refused. For example, maxLength 20 with no validator returns 20.
    for (int n = 1; n <= 1000; ++n) {
        QString text(n, QChar(0x4E2D));
        int pos = n;
        const bool fits = n <= edit->maxLength() &&
                          (!edit->validator() || edit->validator()->validate(text, pos) == QValidator::Acceptable);
        if (!fits)
            break;
        longest = n;
    }
    return longest;
}
