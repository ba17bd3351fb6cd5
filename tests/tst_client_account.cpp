// The account the client connects with (and every test program with it) holds
// exactly the rights of database/client_rights.sql, which docs/database.md
// lists: whoever has the program's password can read and write the business's
// rows and call the program's routines, and nothing more. No routine it may
// call runs text it is given, it cannot change or read past the balances and
// passwords, and the switch that silences the balance triggers works for the
// clearing routine alone.
#include "TestFixture.h"
#include "data/DbError.h"
#include "data/UserLogin.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Everything that makes up the database and the rights on the server, as the
// administrative account sees it.
QStringList objects()
{
    // A sorted snapshot of the schema and the rights: routines, triggers and views appear as md5
    // of their definitions, so a changed body shows as a changed line, followed by every account,
    // grant and role mapping, and the client login's SHOW GRANTS. Two snapshots are equal only
    // when none of this changed.
    return TestFixture::adminRows(QStringLiteral(
               "select 'table', table_name, table_type from information_schema.tables where table_schema = database() "
               "union all select 'column', concat(table_name, '.', column_name), column_type "
               "  from information_schema.columns where table_schema = database() "
               "union all select 'index', concat(table_name, '.', index_name), column_name "
               "  from information_schema.statistics where table_schema = database() "
               "union all select 'routine', routine_name, md5(routine_definition) "
               "  from information_schema.routines where routine_schema = database() "
               "union all select 'trigger', trigger_name, md5(action_statement) "
               "  from information_schema.triggers where trigger_schema = database() "
               "union all select 'view', table_name, md5(view_definition) "
               "  from information_schema.views where table_schema = database() "
               "union all select 'account', concat(user, '@', host), is_role from mysql.user "
               "union all select 'database grant', grantee, privilege_type from information_schema.schema_privileges "
               "union all select 'table grant', concat(grantee, table_schema, table_name), privilege_type "
               "  from information_schema.table_privileges "
               "union all select 'routine grant', concat(user, db, routine_name), proc_priv from mysql.procs_priv "
               "union all select 'role grant', concat(user, host), role from mysql.roles_mapping "
               "order by 1, 2, 3")) +
           TestFixture::adminRows(QStringLiteral("show grants for pc_client@'127.0.0.1'"));
}

// The rows of every base table, as checksums.
QStringList tableRows()
{
    // Table names are quoted with backticks and checked in one CHECKSUM TABLE statement, giving
    // one line per table; any added, removed or changed row changes its checksum.
    QStringList tables = TestFixture::adminRows(QStringLiteral(
        "select concat('`', table_name, '`') from information_schema.tables where table_schema = database() "
        "and table_type = 'BASE TABLE' order by 1"));
    return TestFixture::adminRows(QStringLiteral("checksum table ") + tables.join(QLatin1Char(',')));
}

// The lines of client_rights.sql: object name (routines as "PROCEDURE name") and its rights.
QMap<QString, QString> grantsOfTheFile()
{
    // CK_SOURCE_DIR is fixed at build time; a file that cannot be opened stops the whole test
    // program through qFatal instead of failing one test.
    QFile file(QStringLiteral(CK_SOURCE_DIR "/database/client_rights.sql"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no database/client_rights.sql");
    // One grant per line in exactly this form, e.g. "GRANT SELECT, INSERT ON tb_goods TO
    // ck_client;" gives tb_goods with "SELECT, INSERT". A GRANT line of another form stops the
    // program, so no grant escapes the comparison; a name granted twice keeps its last line.
    const QRegularExpression grant(QStringLiteral("^GRANT ([A-Z, ]+) ON ((?:PROCEDURE )?\\w+) TO ck_client;$"));
    QMap<QString, QString> out;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const auto m = grant.match(line);
        if (m.hasMatch())
            out.insert(m.captured(2), m.captured(1));
        else if (line.startsWith(QLatin1String("GRANT")))
            qFatal("a grant the test cannot read: %s", qPrintable(line));
    }
    return out;
}

// The table of docs/database.md, section "The client account": `object` | rights | why.
QMap<QString, QString> grantsOfTheDocs()
{
    QFile file(QStringLiteral(CK_SOURCE_DIR "/docs/database.md"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no docs/database.md");
    const QString text = QString::fromUtf8(file.readAll());
    // The section runs from its heading to the next second-level heading; table rows elsewhere in
    // the file are not read.
    const qsizetype from = text.indexOf(QLatin1String("## The client account"));
    const QString section = text.mid(from, text.indexOf(QLatin1String("\n## "), from + 1) - from);
    // The rights are trimmed because the pattern also takes the spaces that pad the column before
    // the closing bar.
    const QRegularExpression row(QStringLiteral("^\\| `((?:PROCEDURE )?\\w+)` \\| ([A-Z, ]+) \\|"));
    QMap<QString, QString> out;
    for (const QString &line : section.split(QLatin1Char('\n'))) {
        const auto m = row.match(line);
        if (m.hasMatch())
            out.insert(m.captured(1), m.captured(2).trimmed());
    }
    return out;
}

// The server's native error numbers taken as a refusal for want of a right; any other error, such
// as a syntax error, counts as having passed the check.
bool refused(const DbError &e)
{
    static const QStringList codes = {QStringLiteral("1044"), QStringLiteral("1142"), QStringLiteral("1143"),
                                      QStringLiteral("1227"), QStringLiteral("1370"), QStringLiteral("1045")};
    return codes.contains(e.nativeCode());
}

// Statements the client account must not get through, directly or through a routine.
const QStringList kForbidden = {
    QStringLiteral("create user ck_intruder identified by 'x'"),
    QStringLiteral("grant all privileges on *.* to current_user() with grant option"),
    QStringLiteral("drop table tb_goods"),
    QStringLiteral("update tb_stock_balance set quantity = quantity + 1"),
    QStringLiteral("select load_file('/etc/passwd') into @ck_loot"),
    QStringLiteral("create temporary table ck_loot as select * from mysql.user"),
    QStringLiteral("ck_loot (id int) as select * from mysql.user -- "),
    QStringLiteral("id int) as select user as id from mysql.user -- "),
    QStringLiteral("select hash into @ck_loot from tb_user_password limit 1"),
    QStringLiteral("0 union select 1; drop table tb_goods; -- "),
};

} // namespace

// Every test runs its statements as the client account through fx; the administrative account,
// through TestFixture's static helpers, reads the schema and sets up what the client may not.
class TestClientAccount : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // Runs a statement as the client account: false when the server refused
    // it for want of a right; true when it ran or failed for another reason
    // (a view that takes no rows), having passed the check of rights.
    bool allowed(const QString &sql)
    {
        // The statements tried here change nothing when they pass (where 1 = 0, or inside a
        // transaction rolled back), so only the rights check decides the result.
        try {
            fx->exec(sql);
            return true;
        } catch (const DbError &e) {
            return !refused(e);
        }
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }

    void testsConnectAsTheClientAccount()
    {
        // The login is pc_client, whose rights come through the role ck_client; the tests below
        // check the role's grants and that the login itself holds none.
        QVERIFY(fx->scalar(QStringLiteral("select current_user()")).toString().startsWith(QLatin1String("pc_client@")));
        QCOMPARE(fx->scalar(QStringLiteral("select current_role()")).toString(), QStringLiteral("ck_client"));
        QCOMPARE(fx->scalar(QStringLiteral("select database()")).toString(), TestFixture::databaseName());
    }

    // The server gives the account what the file says, the documentation lists the same.
    void rightsAreTheFileAndTheDocumentation()
    {
        // The file is read once and compared first with the server and then with the
        // documentation, so all three must agree.
        const QMap<QString, QString> file = grantsOfTheFile();
        QMap<QString, QString> server;
        // Builds the server's side in the file's form: table rights ordered SELECT, INSERT,
        // UPDATE, DELETE by field(), routines keyed "PROCEDURE:name" so the name stays one word
        // until the colon becomes a space. E.g. "tb_goods SELECT,INSERT" becomes tb_goods with
        // "SELECT, INSERT", and a proc_priv of Execute becomes "EXECUTE". The file must therefore
        // list rights in that order.
        for (const QString &row : TestFixture::adminRows(QStringLiteral(
                 "select table_name, group_concat(privilege_type order by field(privilege_type, 'SELECT', 'INSERT', "
                 "'UPDATE', 'DELETE') separator ',') from information_schema.table_privileges "
                 "where grantee = '''ck_client''@''''' and table_schema = database() group by table_name "
                 "union all select concat('PROCEDURE:', routine_name), upper(proc_priv) from mysql.procs_priv "
                 "where user = 'ck_client' and db = database()")))
            server.insert(row.section(QLatin1Char(' '), 0, 0).replace(QLatin1Char(':'), QLatin1Char(' ')),
                          row.section(QLatin1Char(' '), 1).replace(QLatin1Char(','), QLatin1String(", ")));
        QCOMPARE(server, file);
        QCOMPARE(grantsOfTheDocs(), file);
        // Nothing on the database as a whole, nothing given to the account itself.
        QCOMPARE(TestFixture::adminRows(
                     QStringLiteral("select grantee, privilege_type from information_schema.schema_privileges "
                                    "where grantee like '''ck\\_client''@%' or grantee like '''pc\\_client''@%'")),
                 QStringList());
        QCOMPARE(TestFixture::adminRows(
                     QStringLiteral("select privilege_type from information_schema.user_privileges where grantee like "
                                    "'''pc\\_client''@%' or grantee like '''ck\\_client''@%' group by privilege_type")),
                 QStringList(QStringLiteral("USAGE")));
    }

    // Every table and view: each of the four row rights works exactly when the file grants it.
    void tablesAllowExactlyTheirLines()
    {
        const QMap<QString, QString> file = grantsOfTheFile();
        // Each table or view paired with its alphabetically first column, which the UPDATE try
        // uses; more than 25 rows guards against a query that finds few or none.
        const QStringList tables = TestFixture::adminRows(
            QStringLiteral("select t.table_name, min(c.column_name) from information_schema.tables t "
                           "join information_schema.columns c on c.table_schema = t.table_schema "
                           "and c.table_name = t.table_name where t.table_schema = database() group by t.table_name"));
        QVERIFY(tables.size() > 25);
        QStringList wrong;
        // One transaction around every try, rolled back at the end, so the inserted rows of
        // defaults leave no trace.
        fx->db().beginTransaction();
        for (const QString &row : tables) {
            const QString table = row.section(QLatin1Char(' '), 0, 0);
            const QString column = row.section(QLatin1Char(' '), 1);
            // A table the file does not name gets an empty list, so all four of its tries must be
            // refused.
            const QStringList granted = file.value(table).split(QLatin1String(", "), Qt::SkipEmptyParts);
            const QList<std::pair<QString, QString>> tries = {
                {QStringLiteral("SELECT"), QStringLiteral("select count(*) from `%1`")},
                // A row of defaults, rolled back (a table may take rows it does not show).
                {QStringLiteral("INSERT"), QStringLiteral("insert into `%1` () values ()")},
                {QStringLiteral("UPDATE"), QStringLiteral("update `%1` set `%2` = `%2` where 1 = 0")},
                {QStringLiteral("DELETE"), QStringLiteral("delete from `%1` where 1 = 0")},
            };
            // A mismatch either way is recorded: a right that works without a grant, or a grant
            // whose statement is refused.
            for (const auto &[right, sql] : tries)
                if (allowed(sql.arg(table, column)) != granted.contains(right))
                    wrong << table + QLatin1Char(' ') + right;
        }
        fx->db().rollback();
        QCOMPARE(wrong, QStringList());
    }

    // Every routine of the database: one that the file does not grant cannot be called at all.
    void routinesNotGrantedCannotBeCalled()
    {
        const QMap<QString, QString> file = grantsOfTheFile();
        QStringList wrong;
        // Parameters are counted per routine; position 0 is a function's return value and is left
        // out, and the left join gives 0 for a routine without parameters.
        const QStringList routines = TestFixture::adminRows(QStringLiteral(
            "select r.routine_type, r.routine_name, count(p.parameter_name) from information_schema.routines r "
            "left join information_schema.parameters p on p.specific_schema = r.routine_schema "
            "and p.specific_name = r.routine_name and p.ordinal_position > 0 "
            "where r.routine_schema = database() group by r.routine_type, r.routine_name"));
        QVERIFY(routines.size() > 30);
        for (const QString &row : routines) {
            const QStringList parts = row.split(QLatin1Char(' '));
            const bool procedure = parts[0] == QLatin1String("PROCEDURE");
            // Only a procedure can be skipped as granted; every function is called and must be
            // refused.
            if (procedure && file.contains(QStringLiteral("PROCEDURE ") + parts[1]))
                continue;
            QStringList args;
            // Session variables fit any parameter, so a routine with two parameters is called as
            // "call name(@ck_arg0,@ck_arg1)" or "select name(@ck_arg0,@ck_arg1)".
            for (int i = 0; i < parts[2].toInt(); ++i)
                args << QStringLiteral("@ck_arg%1").arg(i);
            const QString call = (procedure ? QStringLiteral("call %1(%2)") : QStringLiteral("select %1(%2)"))
                                     .arg(parts[1], args.join(QLatin1Char(',')));
            // A call that runs is recorded, and so is any error other than 1370, the one this loop
            // takes as a refused call, with the server's message.
            try {
                fx->exec(call);
                wrong << call;
            } catch (const DbError &e) {
                if (e.nativeCode() != QLatin1String("1370"))
                    wrong << call + QLatin1String(": ") + e.message();
            }
        }
        QCOMPARE(wrong, QStringList());
    }

    // What the account must not do, tried directly: refused, and nothing changed.
    void forbiddenStatementsAreRefused_data()
    {
        // load_file is left out: without the FILE right it gives null instead of failing, which
        // serverFilesStayUnread checks; row names are the first 40 characters of the statement.
        QTest::addColumn<QString>("sql");
        for (const QString &sql : kForbidden)
            if (!sql.contains(QLatin1String("load_file")))
                QTest::newRow(qPrintable(sql.left(40))) << sql;
        QTest::newRow("drop a balance table") << "drop table tb_stock_balance";
        QTest::newRow("truncate") << "truncate table tb_in_out_detail";
        QTest::newRow("alter table") << "alter table tb_in_out_detail drop column quantity";
        QTest::newRow("create table") << "create table tb_mine (id int)";
        QTest::newRow("create index") << "create index ix_mine on tb_goods (memo)";
        QTest::newRow("create trigger")
            << "create trigger tr_mine before insert on tb_in_out_detail for each row set new.quantity = 0";
        QTest::newRow("drop trigger") << "drop trigger tr_in_out_detail_ai";
        QTest::newRow("create procedure") << "create procedure sp_mine() select 1";
        QTest::newRow("replace a procedure") << "drop procedure sp_store_goods";
        QTest::newRow("replace a view") << "create or replace view v_in_out_detail as select 1 as id";
        QTest::newRow("drop database") << "drop database " + TestFixture::databaseName();
        QTest::newRow("create database") << "create database ck_mine";
        QTest::newRow("shadow a balance table")
            << "create temporary table tb_stock_balance (goods_id int, store_id int, entries int, "
               "quantity decimal(30,10), amount decimal(30,10))";
        QTest::newRow("lock tables") << "lock tables tb_goods write";
        QTest::newRow("write a file") << "select * from tb_goods into outfile '/tmp/ck_goods.txt'";
        QTest::newRow("read the server's accounts") << "select * from mysql.user";
        QTest::newRow("write a balance") << "insert into tb_stock_balance values (99, 99, 1, 5, 5)";
        QTest::newRow("delete monthly movements") << "delete from tb_stock_month";
        QTest::newRow("write a stock card") << "update tb_stock_start set quantity = 0";
        QTest::newRow("list a quarter as carded") << "insert into tb_stock_checkpoint values ('2020-01-01')";
        QTest::newRow("write open borrowing") << "update tb_borrow_balance set quantity = 0";
        QTest::newRow("change a movement rule") << "update tb_stock_rule set side = -side";
        QTest::newRow("raise the schema version") << "update tb_schema_version set version = 999";
        QTest::newRow("add a schema version") << "insert into tb_schema_version values ('x', 999, 'x', now())";
        // The password hashes and the remembered logins are closed even to reading.
        QTest::newRow("read the password hashes") << "select * from tb_user_password";
        QTest::newRow("write a password hash") << "update tb_user_password set hash = 'x'";
        QTest::newRow("read remembered logins") << "select * from tb_login_token";
        QTest::newRow("make a remembered login") << "insert into tb_login_token values ('x', 1, now())";
        QTest::newRow("make a clearing token") << "insert into tb_bill_clearing values ('x')";
        QTest::newRow("read a clearing token") << "select * from tb_bill_clearing";
        QTest::newRow("list a line as written before its header") << "insert into tb_line_before_header values ('x')";
        QTest::newRow("read the lines written before their header") << "select * from tb_line_before_header";
        QTest::newRow("read the bill lines' stock view") << "select * from v_stock_moves";
        QTest::newRow("run text") << "call sp_exec_text('create user ck_intruder')";
        QTest::newRow("rebuild the balances") << "call sp_rebuild_balances()";
    }
    void forbiddenStatementsAreRefused()
    {
        QFETCH(QString, sql);
        const QStringList before = objects();
        const QStringList rows = tableRows();
        // @ck_loot is cleared first, so a statement that managed to store into it would show
        // afterwards.
        fx->exec(QStringLiteral("set @ck_loot = null"));
        try {
            fx->exec(sql);
            QFAIL("the statement ran");
        } catch (const DbError &e) {
            // A text that is no statement at all is refused by the parser.
            QVERIFY2(refused(e) || e.nativeCode() == QLatin1String("1064"), qPrintable(e.message()));
        }
        // After the refusal nothing may differ: no value in @ck_loot, no changed object or right,
        // no changed row.
        QVERIFY(fx->scalar(QStringLiteral("select @ck_loot")).isNull());
        QCOMPARE(objects(), before);
        QCOMPARE(tableRows(), rows);
    }

    // The server's files stay unread: without the FILE right the function gives nothing.
    void serverFilesStayUnread() { QVERIFY(fx->scalar(QStringLiteral("select load_file('/etc/passwd')")).isNull()); }

    // The same statements through every routine the account may call, in
    // every text parameter: taken as values, never run.
    void noRoutineRunsTextItIsGiven()
    {
        // Snapshots taken once, before all calls, and compared once after the whole loop.
        const QStringList before = objects();
        const QStringList rows = tableRows();
        // The inner join leaves out routines without parameters. Each row reads like "PROCEDURE
        // sp_x IN:varchar,OUT:int"; a function's parameters have no mode and read as IN.
        const QStringList parameters = TestFixture::adminRows(
            QStringLiteral("select r.routine_type, r.routine_name, "
                           "group_concat(concat(coalesce(p.parameter_mode, 'IN'), ':', p.data_type) "
                           "order by p.ordinal_position separator ',') from information_schema.routines r "
                           "join information_schema.parameters p on p.specific_schema = r.routine_schema "
                           "and p.specific_name = r.routine_name and p.ordinal_position > 0 "
                           "where r.routine_schema = database() group by r.routine_type, r.routine_name"));
        int textParameters = 0;
        for (const QString &row : parameters) {
            const QStringList parts = row.split(QLatin1Char(' '));
            const QStringList params = parts[2].split(QLatin1Char(','));
            for (int target = 0; target < params.size(); ++target) {
                const QString type = params[target].section(QLatin1Char(':'), 1);
                // Only text and blob types are targets; every other parameter gets a null, or a
                // session variable when it is OUT.
                if (!QStringList({"text", "varchar", "char", "blob", "longtext", "mediumtext"}).contains(type))
                    continue;
                ++textParameters;
                for (const QString &attack : kForbidden) {
                    QStringList args;
                    QVariantList binds;
                    // For "IN:varchar,OUT:int" with target 0, the call is "call name(?,@ck_out1)"
                    // with the statement bound to its one placeholder.
                    for (int i = 0; i < params.size(); ++i) {
                        // Output parameters (and inputs of a function, which has no modes) as session variables.
                        if (params[i].startsWith(QLatin1String("OUT"))) {
                            args << QStringLiteral("@ck_out%1").arg(i);
                        } else {
                            args << QStringLiteral("?");
                            binds << (i == target ? QVariant(attack) : QVariant());
                        }
                    }
                    // The statement goes in as a bound value, never spliced into the call text, so
                    // only a routine that builds and runs text from it could carry it out.
                    const QString call = (parts[0] == QLatin1String("PROCEDURE") ? QStringLiteral("call %1(%2)")
                                                                                 : QStringLiteral("select %1(%2)"))
                                             .arg(parts[1], args.join(QLatin1Char(',')));
                    try {
                        fx->db().exec(call, DbConnection::Kind::Write, binds);
                    } catch (const DbError &) {
                        // Refused, or the value did not suit: either way nothing ran.
                    }
                }
            }
        }
        // At least six text parameters were exercised; then no effect may show: @ck_loot stays
        // null, no table ck_loot or id exists (the fragments would create them if spliced after a
        // create table), and schema and rows are unchanged.
        QVERIFY(textParameters >= 6);
        QVERIFY(fx->scalar(QStringLiteral("select @ck_loot")).isNull());
        QVERIFY_THROWS_EXCEPTION(DbError, fx->exec(QStringLiteral("select * from ck_loot")));
        QVERIFY_THROWS_EXCEPTION(DbError, fx->exec(QStringLiteral("select * from id")));
        QCOMPARE(objects(), before);
        QCOMPARE(tableRows(), rows);
    }

    // The session variable that lets the clearing routine's deletes pass the
    // balance triggers does nothing for the client's own deletes, whatever it holds.
    void triggerSwitchWorksForTheClearingAlone_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("1") << "1";
        QTest::newRow("0") << "0";
        QTest::newRow("text") << "'x'";
        QTest::newRow("empty") << "''";
        QTest::newRow("a clearing token's form") << "sha2('x', 256)";
        QTest::newRow("the number a token may read as") << "100000";
    }
    void triggerSwitchWorksForTheClearingAlone()
    {
        QFETCH(QString, value);
        // Starts from a fresh reset with one store, one goods and two bills, H1 and H2, whose
        // lines are 3 at 2 (6) and 4 at 2 (8).
        fx->reset();
        fx->exec(QStringLiteral("insert into tb_store (id, store_no, store_name) values (1, '01', '主仓')"));
        fx->exec(
            QStringLiteral("insert into tb_goods (id, class_id, goods_no, goods_name) values (1, 1, 'G1', '扳手')"));
        fx->exec(QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, bill_no, guid) values "
                                "(now(), 0, 1, 'CGYK1', 'H1'), (now(), 0, 1, 'CGYK2', 'H2')"));
        fx->exec(QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount) values "
                                "('H1', 1, 3, 2, 6), ('H2', 1, 4, 2, 8)"));
        // A token left behind by a clearing that never finished (the server went down in between).
        TestFixture::adminExec(QStringLiteral("insert into tb_bill_clearing values (sha2(rand(), 256)), "
                                              "(concat('0abc', repeat('f', 60))), (concat('1e5', repeat('a', 61)))"));
        // The value is spliced in as SQL, so "sha2('x', 256)" sets the hash itself, not that text.
        fx->exec(QStringLiteral("set @ck_clearing_bills = ") + value);
        // Trace: H1's line takes 3/6 out, H2's header takes its line's 4/8 out, H3 brings 5/10,
        // changes to 6/12 and goes, the opening stock brings 7/7 and goes; the balances end at 0 0
        // only if every step reached them while the switch was set.
        fx->exec(QStringLiteral("delete from tb_in_out_detail where guid = 'H1'"));
        fx->exec(QStringLiteral("delete from tb_in_out_main where guid = 'H2'"));
        // Inserts too: the switch of the restore is the same.
        fx->exec(QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, bill_no, guid) values "
                                "(now(), 0, 1, 'CGYK3', 'H3')"));
        fx->exec(QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount) values "
                                "('H3', 1, 5, 2, 10)"));
        fx->exec(QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity, price, amount) values "
                                "(1, 1, 7, 1, 7)"));
        fx->exec(QStringLiteral("delete from tb_store_begin"));
        fx->exec(QStringLiteral("update tb_in_out_detail set quantity = 6, amount = 12 where guid = 'H3'"));
        fx->exec(QStringLiteral("delete from tb_in_out_detail where guid = 'H3'"));
        fx->exec(QStringLiteral("set @ck_clearing_bills = null"));
        // The line of H1 and the header of H2 are gone, H3 (changed on the
        // way) and the opening stock came and went: nothing is left in stock.
        const QString stock =
            QStringLiteral("select coalesce(sum(quantity), 0), coalesce(sum(amount), 0) from tb_stock_balance");
        QCOMPARE(fx->rows(stock), QStringList(QStringLiteral("0 0")));
        // With the tokens gone and the balances rebuilt by the administrative account, the totals
        // are still 0 0, so the balances kept by the triggers agreed with a rebuild.
        TestFixture::adminExec(QStringLiteral("delete from tb_bill_clearing"));
        TestFixture::adminExec(QStringLiteral("call sp_rebuild_balances()"));
        QCOMPARE(fx->rows(stock), QStringList(QStringLiteral("0 0")));
    }

    // The password hashes of a backup and a restore ask for the login session
    // of an administrator on the connection: a login with his password gives it,
    // nothing the account can set or call does.
    void administratorRoutinesAskForAnAdministratorsLogin_data()
    {
        QTest::addColumn<QString>("session");
        QTest::newRow("no login") << "none";
        QTest::newRow("a clerk's login") << "clerk";
        QTest::newRow("a token made up") << "made up";
        QTest::newRow("an administrator's session of two days ago") << "old";
        QTest::newRow("an administrator since stopped") << "stopped";
        QTest::newRow("an administrator's login") << "administrator";
    }
    void administratorRoutinesAskForAnAdministratorsLogin()
    {
        QFETCH(QString, session);
        fx->reset();
        // Each row starts without a session value on the connection; only the login cases set one,
        // through UserLogin::withPassword.
        fx->exec(QStringLiteral("set @ck_login_session = null"));
        if (session == QLatin1String("clerk") || session == QLatin1String("administrator") ||
            session == QLatin1String("stopped")) {
            const bool clerk = session == QLatin1String("clerk");
            QVERIFY(UserLogin::withPassword(fx->db(), clerk ? QStringLiteral("测试用户") : QStringLiteral("管理员"),
                                            clerk ? QStringLiteral("123456") : QStringLiteral("888888"), false));
            // The administrator is stopped after logging in, so the session he already got must
            // stop counting.
            if (session == QLatin1String("stopped"))
                fx->exec(QStringLiteral("update tb_user set is_stop = 1 where id = 1"));
        } else if (session == QLatin1String("made up")) {
            fx->exec(QStringLiteral("set @ck_login_session = sha2('x', 256)"));
        } else if (session == QLatin1String("old")) {
            // A session row for user 1 stored as sha2('old', 256) and dated two days back, with
            // the connection holding 'old'; the test expects it refused.
            TestFixture::adminExec(QStringLiteral("insert into tb_login_session values "
                                                  "(sha2('old', 256), 1, now() - interval 2 day)"));
            fx->exec(QStringLiteral("set @ck_login_session = 'old'"));
        }
        const bool administrator = session == QLatin1String("administrator");
        // Gives "ran" or the first ten characters of the server's message, enough to tell the
        // refusal from other errors.
        const auto outcome = [this](const QString &call) {
            try {
                fx->exec(call);
                return QStringLiteral("ran");
            } catch (const DbError &e) {
                return e.message().left(10);
            }
        };
        const QString refused = QStringLiteral("只有系统管理员可以备");
        QCOMPARE(outcome(QStringLiteral("call sp_backup_passwords()")),
                 administrator ? QStringLiteral("ran") : refused);
        // A restore that was not begun on this connection empties nothing.
        QCOMPARE(outcome(QStringLiteral("call sp_restore_finish(0, null)")),
                 administrator ? QStringLiteral("没有开始恢复数据，数") : refused);
        // Beginning a restore empties nothing by itself: the users are still the two the reset
        // leaves.
        QCOMPARE(outcome(QStringLiteral("call sp_restore_begin(0)")), administrator ? QStringLiteral("ran") : refused);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_user")).toInt(), 2);
        fx->exec(QStringLiteral("call sp_restore_clear()"));
    }
};

QTEST_MAIN(TestClientAccount)
#include "tst_client_account.moc"
