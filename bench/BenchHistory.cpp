/*
 * Fills a database with a generated history on the server and gives the benchmarks their shared
 * printing and option helpers. generate first builds a number table, then master data, then drops
 * the insert triggers through an administrator connection while the bills are written. The
 * triggers are restored when that scope ends, and sp_rebuild_balances then runs once on the same
 * administrator connection, with optional log rows last. HistoryOptions and RunOptions add their
 * options to a parser in the constructor and read them back only after the parser has processed
 * the command line.
 */
#include "BenchHistory.h"

#include "BenchTiming.h"
#include "data/DbConnection.h"
#include "data/DbError.h"
#include "data/udm.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

void drain(DbConnection &db, const QString &sql)
{
    // The empty loop is the work: every row is moved to the client and thrown away, so the cost of
    // fetching counts, not only running the statement.
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
    }
}

QString scalar(DbConnection &db, const QString &sql)
{
    // Gives the first column of the first row as text, or a null QString when the statement
    // returns no row, e.g. "200000" for a COUNT(*).
    QSqlQuery q = db.read(sql);
    return q.next() ? q.value(0).toString() : QString();
}

void report(const QString &what, double ms, const QString &baseline, double baselineMs, const QString &target)
{
    // Negative field widths left-align the labels. The ratio is ms / baselineMs, e.g. 12.5 over
    // 5.0 prints "2.50x", and it is 0.00 when the baseline is not positive, so nothing is divided
    // by zero.
    out() << QStringLiteral("%1 | %2 ms | %3 | %4 ms | %5x | %6")
                 .arg(what, -36)
                 .arg(ms, 9, 'f', 2)
                 .arg(baseline, -34)
                 .arg(baselineMs, 9, 'f', 2)
                 .arg(baselineMs > 0 ? ms / baselineMs : 0.0, 5, 'f', 2)
                 .arg(target)
          << Qt::endl;
}

void timed(const QString &what, const std::function<void()> &step)
{
    // Wall-clock time printed in seconds with one decimal, e.g. 1234 ms as "1.2 s"; if step
    // throws, the exception passes through and nothing is printed.
    QElapsedTimer t;
    t.start();
    step();
    out() << QStringLiteral("  %1: %2 s").arg(what).arg(double(t.elapsed()) / 1000.0, 0, 'f', 1) << Qt::endl;
}

namespace {

// The insert triggers of the tables the generator fills: switched off while it
// writes, so that a history of millions of lines loads in minutes; the
// balances and stock cards are rebuilt once afterwards, as after a bulk load.
const QStringList kInsertTriggers{QStringLiteral("tr_store_begin_ai"), QStringLiteral("tr_in_out_main_ai"),
                                  QStringLiteral("tr_in_out_detail_ai")};

// The administrator's connection on the throw-away server's local socket
// (bench/run names it in CK_BENCH_SOCKET): only it may drop and create
// triggers, and its rebuild runs without the client's read time-out.
class AdminLink
{
public:
    AdminLink(const QString &database)
    {
        // Without the socket no administrator connection can exist, so construction fails with a
        // DbError instead of falling back to the client's account.
        const QString socket = qEnvironmentVariable("CK_BENCH_SOCKET");
        if (socket.isEmpty())
            throw DbError(QStringLiteral("CK_BENCH_SOCKET names no server socket: run the benchmark through bench/run"),
                          QString());
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name());
        // Logs in as the effective user's login name without a password, relying on the local
        // socket's authentication of that account.
        admin.setUserName(QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
        admin.setDatabaseName(database);
        admin.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socket);
        if (!admin.open())
            throw DbError(admin.lastError().text(), socket);
    }
    // Removes the named connection, so every query made by exec must be destroyed before the
    // AdminLink is.
    ~AdminLink() { QSqlDatabase::removeDatabase(name()); }
    AdminLink(const AdminLink &) = delete;
    AdminLink &operator=(const AdminLink &) = delete;

    QSqlQuery exec(const QString &sql)
    {
        // The false keeps Qt from reopening the connection, which the constructor already opened;
        // a failing statement throws with the statement as its location.
        QSqlQuery q(QSqlDatabase::database(name(), false));
        if (!q.exec(sql))
            throw DbError(q.lastError().text(), sql);
        return q;
    }

private:
    // One fixed connection name, so the constructor, exec and the destructor all reach the same
    // connection.
    static QString name() { return QStringLiteral("bench_admin"); }
};

// Drops the insert triggers and puts them back exactly as they were (their
// text and SQL mode as the server keeps them), also when generating fails.
class TriggersOff
{
public:
    // For each trigger in turn, its definition and sql_mode are saved before it is dropped, so
    // m_saved holds exactly the triggers that are gone, in kInsertTriggers order.
    explicit TriggersOff(AdminLink &admin) : m_admin(admin)
    {
        for (const QString &name : kInsertTriggers) {
            QSqlQuery q = admin.exec(QStringLiteral("SHOW CREATE TRIGGER %1").arg(name));
            if (!q.next())
                throw DbError(QStringLiteral("no trigger %1").arg(name), QString());
            m_saved.append({q.value(QStringLiteral("sql_mode")).toString(),
                            q.value(QStringLiteral("SQL Original Statement")).toString()});
            admin.exec(QStringLiteral("DROP TRIGGER %1").arg(name));
        }
    }
    ~TriggersOff()
    {
        // Errors are printed rather than thrown: this destructor also runs while an exception from
        // writeBills unwinds, and a throw from it then would end the program.
        try {
            for (const auto &[mode, statement] : std::as_const(m_saved)) {
                // Each trigger is recreated under the mode it was created with, then the session
                // mode returns to the default so later statements on this connection are
                // unaffected.
                m_admin.exec(QStringLiteral("SET SESSION sql_mode = '%1'").arg(mode));
                m_admin.exec(statement);
            }
            m_admin.exec(QStringLiteral("SET SESSION sql_mode = DEFAULT"));
        } catch (const DbError &e) {
            out() << QStringLiteral("the insert triggers could not be put back: %1").arg(e.message()) << Qt::endl;
        }
    }
    TriggersOff(const TriggersOff &) = delete;
    TriggersOff &operator=(const TriggersOff &) = delete;

private:
    AdminLink &m_admin;
    // Pairs of (sql_mode, original CREATE TRIGGER statement).
    QList<std::pair<QString, QString>> m_saved;
};

// Bill lines written per statement: one statement per million keeps each
// transaction's undo small and every statement far inside the read time-out.
constexpr int kLinesPerStatement = 1000000;

// Opening stock and the bills, written while the insert triggers are off.
void writeBills(DbConnection &db, const Scale &s)
{
    // Each goods n gets two rows, k = 0 and k = 7, in stores 1 + (n + k) MOD stores; with 20
    // stores, goods 5 goes to stores 6 and 13 at price 15 and amount 1500.
    timed(QStringLiteral("opening stock"), [&] {
        db.exec(QStringLiteral("INSERT INTO tb_store_begin (store_id, goods_id, quantity, price, amount) "
                               "SELECT 1 + (n + k) MOD %2, n, 100, 10 + n MOD 90, 100 * (10 + n MOD 90) "
                               "FROM bench_seq, (SELECT 0 AS k UNION ALL SELECT 7) two WHERE n <= %1")
                    .arg(s.goods)
                    .arg(s.stores));
    });
    // Each bill n draws r = CRC32('k' || n) MOD 100 and joins the one band [lo, hi) holding it;
    // the bands run from 0 to 100 without gaps or overlaps, so every bill gets exactly one sign.
    // Dates step back evenly from now: with 40000 bills over 3 years the step is 2365.2 s, bill
    // 40000 dated now and bill 1 about three years back. Signs below 10 or from 19 get an in
    // store, 10 to 19 an out store, so sign 19 gets both. The guid is 'G' plus the id padded to 31
    // digits, matched by the lines.
    timed(QStringLiteral("bill headers"), [&] {
        // Kinds by share: purchases 30%, sales 35%, transfers 5%, counts 3%, the rest spread.
        db.exec(
            QStringLiteral(
                "INSERT INTO tb_in_out_main (id, create_date, crater_id, sign, in_store_id, out_store_id, customer_id, "
                "depart_id, bill_no, guid) "
                "SELECT n, DATE_SUB(NOW(), INTERVAL FLOOR((%1 - n) * (%2 * 365 * 86400 / %1)) SECOND), 1, k.sign, "
                "IF(k.sign < 10 OR k.sign >= 19, 1 + CRC32(n) MOD %3, NULL), "
                "IF(k.sign >= 10 AND k.sign <= 19, 1 + CRC32(n * 3 + 1) MOD %3, NULL), "
                "IF(k.sign IN (0, 1, 4, 5, 10, 11, 14, 15), 1 + CRC32(n * 5 + 2) MOD %4, NULL), "
                "IF(k.sign IN (2, 3, 12, 13), 101 + CRC32(n * 7 + 3) MOD %5, NULL), "
                "CONCAT('B', n), CONCAT('G', LPAD(n, 31, '0')) "
                "FROM (SELECT n, CRC32(CONCAT('k', n)) MOD 100 AS r FROM bench_seq WHERE n <= %1) b "
                "JOIN (SELECT 0 sign, 0 lo, 30 hi UNION ALL SELECT 11, 30, 65 UNION ALL SELECT 19, 65, 70 "
                "UNION ALL SELECT 20, 70, 73 UNION ALL SELECT 1, 73, 76 UNION ALL SELECT 2, 76, 80 "
                "UNION ALL SELECT 3, 80, 82 UNION ALL SELECT 4, 82, 85 UNION ALL SELECT 5, 85, 87 "
                "UNION ALL SELECT 10, 87, 89 UNION ALL SELECT 12, 89, 92 UNION ALL SELECT 13, 92, 95 "
                "UNION ALL SELECT 14, 95, 97 UNION ALL SELECT 15, 97, 100) k ON b.r >= k.lo AND b.r < k.hi")
                .arg(s.bills)
                .arg(s.years)
                .arg(s.stores)
                .arg(s.partners)
                .arg(s.departs));
        // A transfer never goes into the store it leaves.
        db.exec(QStringLiteral("UPDATE tb_in_out_main SET in_store_id = 1 + out_store_id MOD %1 "
                               "WHERE sign = 19 AND in_store_id = out_store_id")
                    .arg(s.stores));
    });
    // Line n belongs to bill 1 + (n − 1) MOD bills, so lines go round the bills in turn: 200000
    // lines over 40000 bills give each bill five, and the line's guid repeats its bill's.
    timed(QStringLiteral("bill lines"), [&] {
        // With 2500000 lines the statements cover 1–1000000, 1000001–2000000 and 2000001–2500000,
        // the last capped by std::min.
        for (int first = 1; first <= s.lines; first += kLinesPerStatement)
            db.exec(QStringLiteral(
                        "INSERT INTO tb_in_out_detail (main_id, guid, goods_id, quantity, price, amount, in_reason, "
                        "out_reason) "
                        "SELECT 1 + (n - 1) MOD %1, CONCAT('G', LPAD(1 + (n - 1) MOD %1, 31, '0')), "
                        "1 + CRC32(CONCAT('g', n)) MOD %2, "
                        "1 + n MOD 10, 10 + n MOD 90, (1 + n MOD 10) * (10 + n MOD 90), 'in', 'out' "
                        "FROM bench_seq WHERE n >= %3 AND n <= %4")
                        .arg(s.bills)
                        .arg(s.goods)
                        .arg(first)
                        .arg(std::min(s.lines, first + kLinesPerStatement - 1)));
        // Refreshes the optimizer's statistics after the bulk load, so later timings run on plans
        // made for the loaded sizes.
        db.exec(QStringLiteral("ANALYZE TABLE tb_in_out_main, tb_in_out_detail, tb_store_begin, tb_goods"));
    });
}

} // namespace

void generate(DbConnection &db, const Scale &s)
{
    out() << QStringLiteral("generating %1 goods, %2 stores, %3 bills, %4 lines over %5 years")
                 .arg(s.goods)
                 .arg(s.stores)
                 .arg(s.bills)
                 .arg(s.lines)
                 .arg(s.years)
          << Qt::endl;
    timed(QStringLiteral("number table"), [&] {
        // Each doubling statement copies the table shifted by `have`, capped at `needed`: for
        // needed = 5 the table grows 1, 1–2, 1–4, 1–5, with have taking 1, 2 and 4.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS bench_seq"));
        db.exec(QStringLiteral("CREATE TABLE bench_seq (n int NOT NULL PRIMARY KEY)"));
        db.exec(QStringLiteral("INSERT INTO bench_seq VALUES (1)"));
        const int needed = std::max({s.lines, s.bills, s.goods, s.logRows, s.partners});
        for (int have = 1; have < needed; have *= 2)
            db.exec(QStringLiteral("INSERT INTO bench_seq SELECT n + %1 FROM bench_seq WHERE n + %1 <= %2")
                        .arg(have)
                        .arg(needed));
    });
    timed(QStringLiteral("master data"), [&] {
        // 50 top classes, ids 1001–1050, all under parent 1.
        db.exec(QStringLiteral(
            "INSERT INTO tb_goods_class (id, class_no, class_name, parent_id) "
            "SELECT 1000 + n, CONCAT('000', LPAD(n, 3, '0')), CONCAT('类', n), 1 FROM bench_seq WHERE n <= 50"));
        // 500 subclasses, ids 2001–2500, ten under each top class; n = 23 gets parent 1003 and
        // class_no '000003003'.
        db.exec(QStringLiteral(
            "INSERT INTO tb_goods_class (id, class_no, class_name, parent_id) "
            "SELECT 2000 + n, CONCAT('000', LPAD((n - 1) DIV 10 + 1, 3, '0'), LPAD((n - 1) MOD 10 + 1, 3, '0')), "
            "CONCAT('子类', n), 1000 + (n - 1) DIV 10 + 1 FROM bench_seq WHERE n <= 500"));
        // Goods n goes to subclass 2001 + (n − 1) MOD 500, so goods 1 and 501 share subclass 2001.
        db.exec(QStringLiteral("INSERT INTO tb_goods (id, class_id, goods_no, goods_name, in_price) "
                               "SELECT n, 2000 + (n - 1) MOD 500 + 1, CONCAT('G', n), CONCAT('货品', n), 10 + n MOD 90 "
                               "FROM bench_seq WHERE n <= %1")
                    .arg(s.goods));
        db.exec(QStringLiteral("INSERT INTO tb_store (id, store_no, store_name) "
                               "SELECT n, LPAD(n, 2, '0'), CONCAT('仓库', n) FROM bench_seq WHERE n <= %1")
                    .arg(s.stores));
        // Partners in 20 classes below the root, departments without classes.
        db.exec(QStringLiteral("INSERT INTO tb_customer_class (id, class_no, class_name, parent_id) "
                               "SELECT 1000 + n, CONCAT('000', LPAD(n, 3, '0')), CONCAT('单位类', n), 1 "
                               "FROM bench_seq WHERE n <= 20"));
        db.exec(QStringLiteral("INSERT INTO tb_customer (id, class_id, customer_no, customer_name) "
                               "SELECT n, 1000 + (n - 1) MOD 20 + 1, CONCAT('C', n), CONCAT('单位', n) "
                               "FROM bench_seq WHERE n <= %1")
                    .arg(s.partners));
        db.exec(QStringLiteral("INSERT INTO tb_depart (id, depart_no, depart_name) "
                               "SELECT 100 + n, LPAD(n, 2, '0'), CONCAT('部门', n) FROM bench_seq WHERE n <= %1")
                    .arg(s.departs));
    });
    // The administrator connects to the same database the client connection uses.
    AdminLink admin(db.database().databaseName());
    {
        // The block ends the TriggersOff before the rebuild, so the triggers are back when
        // balances are rebuilt; if writeBills throws, they are still restored and the rebuild is
        // skipped.
        const TriggersOff off(admin);
        writeBills(db, s);
    }
    timed(QStringLiteral("balances and stock cards rebuilt (sp_rebuild_balances)"),
          [&] { admin.exec(QStringLiteral("CALL sp_rebuild_balances()")); });
    // The default of 0 log rows ends generation here.
    if (s.logRows == 0)
        return;
    // The log rows use the same even spread of dates as the bills; module cycles with n MOD 8 and
    // action with n MOD 7, so their pairs repeat every 56 rows.
    timed(QStringLiteral("log rows"), [&] {
        // Ten users opening, changing and closing the screens of eight modules.
        db.exec(QStringLiteral(
                    "INSERT INTO tb_user_log (a_time, module, action, user_name) "
                    "SELECT DATE_SUB(NOW(), INTERVAL FLOOR((%1 - n) * (%2 * 365 * 86400 / %1)) SECOND), "
                    "ELT(1 + n MOD 8, '采购入库', '销售出库', '货品', '货品库存表', '单据查询', '仓库调拨', "
                    "'客户', '操作日志'), ELT(1 + n MOD 7, '浏览', '新增', '修改', '保存', '删除', '打印', '关闭'), "
                    "CONCAT('职员', 1 + CRC32(n) MOD 10) FROM bench_seq WHERE n <= %1")
                    .arg(s.logRows)
                    .arg(s.years));
        db.exec(QStringLiteral("ANALYZE TABLE tb_user_log"));
    });
}

void logInAsAdministrator(TfrmDM &dm)
{
    // Sets the user on the data module directly, with no login query: role 1, employee 1, super
    // user.
    TUser admin;
    admin.role_id = 1;
    admin.emp_id = 1;
    admin.isSuper = true;
    admin.name = QStringLiteral("bench");
    dm.user = admin;
}

std::pair<QString, QString> monthBefore(DbConnection &db, int monthsBack)
{
    // Qt's arg replaces only %1 and %2, so the %Y and %m of DATE_FORMAT reach the server
    // unchanged. The pair is the first day of the month `monthsBack` months ago and of the month
    // after it, as the server's clock sees them.
    QSqlQuery q = db.read(QStringLiteral("SELECT DATE_FORMAT(DATE_SUB(NOW(), INTERVAL %1 MONTH), '%Y-%m-01'), "
                                         "DATE_FORMAT(DATE_SUB(NOW(), INTERVAL %2 MONTH), '%Y-%m-01')")
                              .arg(monthsBack)
                              .arg(monthsBack - 1));
    q.next();
    return {q.value(0).toString(), q.value(1).toString()};
}

HistoryOptions::HistoryOptions(QCommandLineParser &parser)
    : m_parser(parser), m_port(QStringLiteral("port"), QStringLiteral("server port"), QStringLiteral("port")),
      m_database(QStringLiteral("database"), QStringLiteral("empty database to fill"), QStringLiteral("name"),
                 QStringLiteral("ck_bench")),
      m_lines(QStringLiteral("lines"), QStringLiteral("bill lines"), QStringLiteral("n"), QStringLiteral("200000")),
      m_bills(QStringLiteral("bills"), QStringLiteral("bills"), QStringLiteral("n"), QStringLiteral("40000")),
      m_goods(QStringLiteral("goods"), QStringLiteral("goods"), QStringLiteral("n"), QStringLiteral("5000")),
      m_stores(QStringLiteral("stores"), QStringLiteral("warehouses"), QStringLiteral("n"), QStringLiteral("20")),
      m_logRows(QStringLiteral("log-rows"), QStringLiteral("operation log rows"), QStringLiteral("n"),
                QStringLiteral("0")),
      m_years(QStringLiteral("years"), QStringLiteral("years of history, ending today"), QStringLiteral("n"),
              QStringLiteral("3"))
{
    parser.addOptions({m_port, m_database, m_lines, m_bills, m_goods, m_stores, m_logRows, m_years});
}

ConnectionSettings HistoryOptions::settings() const
{
    // Starts from the fixed settings; only --port, when given, and the database name change them.
    ConnectionSettings settings = ConnectionSettings::fixed();
    if (m_parser.isSet(m_port))
        settings.port = m_parser.value(m_port).toInt();
    // Always set, as --database has a default.
    settings.database = m_parser.value(m_database);
    return settings;
}

Scale HistoryOptions::scale() const
{
    // Non-numeric values become 0 through toInt; years is held at 1 or more, while the other sizes
    // pass through as given.
    Scale s;
    s.lines = m_parser.value(m_lines).toInt();
    s.bills = m_parser.value(m_bills).toInt();
    s.goods = m_parser.value(m_goods).toInt();
    s.stores = m_parser.value(m_stores).toInt();
    s.logRows = m_parser.value(m_logRows).toInt();
    s.years = std::max(1, m_parser.value(m_years).toInt());
    return s;
}

RunOptions::RunOptions(QCommandLineParser &parser, int defaultRepeat)
    : m_parser(parser), m_repeat(QStringLiteral("repeat"), QStringLiteral("runs per timing"), QStringLiteral("n"),
                                 QString::number(defaultRepeat)),
      m_reuse(QStringLiteral("reuse"), QStringLiteral("time the data generated by an earlier run"))
{
    parser.addOptions({m_repeat, m_reuse});
}

// At least one run, so medianOf never indexes an empty list.
int RunOptions::repeat() const { return std::max(1, m_parser.value(m_repeat).toInt()); }

// True only when --reuse is on the command line; it takes no value.
bool RunOptions::reuse() const { return m_parser.isSet(m_reuse); }
