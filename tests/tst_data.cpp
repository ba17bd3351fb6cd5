// The data module and the shared helpers: rounding, GUIDs, rights, the log,
// start-up against a missing server, the temporary tables and safe quoting.
#include "TestFixture.h"
#include "data/DbError.h"
#include "data/LikePrefix.h"
#include "data/uFunction.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

// Checks the data module TfrmDM and the shared helpers against the fixture database. The tests
// cover decimal rounding and company places, GUID text, and rights for the administrator, a custom
// role and the demo login. They also cover the user log, start-up with no reachable server,
// per-connection temporary tables, LIKE prefixes, quoting, server error text and the loaded
// company row. One TestFixture lives for the whole run and init only clears the recorded dialogs,
// so database changes persist from test to test. Tests that switch the login or the company places
// switch them back at their end.
class TestData : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init() { fx->ui().clear(); }

    void roundFloat_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // Rows expect halves to round away from zero as the decimal reads. 2.675, 12.345 and 1.005
        // are stored in binary just below the half yet still go up, and -2.5 goes to -3.
        QTest::newRow("2.675 to 2") << 2 << 2.675 << 2.68;
        QTest::newRow("12.345 to 2") << 2 << 12.345 << 12.35;
        QTest::newRow("2.5 to 0") << 0 << 2.5 << 3.0;
        QTest::newRow("-2.5 to 0") << 0 << -2.5 << -3.0;
        QTest::newRow("0.3 to 0") << 0 << 0.3 << 0.0;
        QTest::newRow("0.5 to 0") << 0 << 0.5 << 1.0;
        QTest::newRow("0.001 to 2") << 2 << 0.001 << 0.0;
        QTest::newRow("0.005 to 2") << 2 << 0.005 << 0.01;
        QTest::newRow("-0.005 to 2") << 2 << -0.005 << -0.01;
        QTest::newRow("zero") << 3 << 0.0 << 0.0;
        // Rounding carries across digits: 999.5 becomes 1000, and -9.995 becomes -10.
        QTest::newRow("carry through nines") << 0 << 999.5 << 1000.0;
        QTest::newRow("1.005 to 2") << 2 << 1.005 << 1.01;
        QTest::newRow("10 places") << 10 << 1.23456789015 << 1.2345678902;
        QTest::newRow("large") << 2 << 123456789.125 << 123456789.13;
        QTest::newRow("already round") << 4 << 7.5 << 7.5;
        QTest::newRow("small with leading zeros") << 3 << 0.0456 << 0.046;
        QTest::newRow("nothing dropped: cut to 15 digits") << 20 << 0.1 + 0.2 << 0.3;
        QTest::newRow("huge") << 2 << 1e300 << 1e300;
        QTest::newRow("carry into a new digit") << 2 << -9.995 << -10.0;
    }
    void roundFloat()
    {
        QFETCH(int, places);
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(::roundFloat(places, value), expected);
    }

    void formatFloatUsesCompanyPlaces_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // Company: quantities 0 places, prices 3, amounts 1.
        QTest::newRow("quantity 0.3") << 1 << 0.3 << 0.0;
        QTest::newRow("quantity 0.5") << 1 << 0.5 << 1.0;
        QTest::newRow("price") << 2 << 3.33333 << 3.333;
        QTest::newRow("amount") << 3 << 7.25 << 7.3;
        // Flags 4 and 0 round to whole numbers, not to the price's 3 places or the amount's 1.
        QTest::newRow("flag 4 whole numbers") << 4 << 2.5 << 3.0;
        QTest::newRow("flag 0 whole numbers") << 0 << 1.49 << 1.0;
    }
    void formatFloatUsesCompanyPlaces()
    {
        QFETCH(int, flag);
        QFETCH(double, value);
        QFETCH(double, expected);
        // getCompanyInfo must run after the update for formatFloat to see the new places. The last
        // two statements put back 2 places for later tests.
        fx->exec(QStringLiteral("update tb_company set quantity_size=0, price_size=3, amount_size=1"));
        fx->dm().getCompanyInfo();
        QCOMPARE(fx->dm().formatFloat(value, flag), expected);
        fx->exec(QStringLiteral("update tb_company set quantity_size=2, price_size=2, amount_size=2"));
        fx->dm().getCompanyInfo();
    }

    void newGuidTextShape()
    {
        // Each GUID must be 32 upper-case hex digits with no braces or dashes, and 200 calls must
        // give 200 distinct values.
        const QRegularExpression shape(QStringLiteral("^[0-9A-F]{32}$"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString g = newGuidText();
            QVERIFY2(shape.match(g).hasMatch(), qPrintable(g));
            seen.insert(g);
        }
        QCOMPARE(seen.size(), 200);
    }

    void checkUserRight()
    {
        // Administrator (role 1) passes a module that has no rights row at all.
        QVERIFY(fx->dm().checkUserRight(QStringLiteral("没有这个模块"), QStringLiteral("can_del")));

        // Role 3: first matching row wins, is_stop is ignored, unknown modules are refused.
        fx->exec(QStringLiteral("insert into tb_role (id, role_no, role_name) values (3, '003', '仓管')"));
        fx->exec(QStringLiteral("insert into tb_employee (id, emp_no, emp_name) values (3, '03', '仓管员')"));
        fx->exec(QStringLiteral("insert into tb_user (role_id, emp_id) values (3, 3)"));
        fx->exec(QStringLiteral(
            "insert into tb_role_rights (role_id, module, is_stop, can_read, can_edit, can_del, can_print, can_export) "
            "values (3, '仓库', 1, 1, 0, 1, 0, 1), (3, '仓库', 0, 0, 1, 0, 1, 0), (3, '货品', 0, 0, 0, 0, 0, 0)"));
        fx->loginAs(QStringLiteral("仓管员"));
        TfrmDM &dm = fx->dm();
        QVERIFY(!dm.user->isSuper);
        // The 仓库 answers follow the first row: read 1, edit 0, del 1, export 1.
        QVERIFY(dm.checkUserRight(QStringLiteral("仓库"), QStringLiteral("can_read")));
        QVERIFY(!dm.checkUserRight(QStringLiteral("仓库"), QStringLiteral("can_edit")));
        QVERIFY(dm.checkUserRight(QStringLiteral("仓库"), QStringLiteral("can_del")));
        QVERIFY(dm.checkUserRight(QStringLiteral("仓库"), QStringLiteral("can_export")));
        QVERIFY(!dm.checkUserRight(QStringLiteral("货品"), QStringLiteral("can_read")));
        // The module name must match exactly, so an inserted space finds no row and is refused.
        QVERIFY(!dm.checkUserRight(QStringLiteral("仓 库"), QStringLiteral("can_read")));
        QVERIFY(!dm.checkUserRight(QStringLiteral("没有这个模块"), QStringLiteral("can_read")));
        // Switch back so that later tests run as the administrator.
        fx->loginAs(QStringLiteral("管理员"));
    }

    // The demo login may look at everything but change nothing: the dialogs
    // that write after the read check alone stay closed to it.
    void demoRoleMayOnlyLook_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("granted");
        QTest::newRow("open a bill") << QStringLiteral("采购入库") << QStringLiteral("can_read") << true;
        QTest::newRow("print a report") << QStringLiteral("货品库存表") << QStringLiteral("can_print") << true;
        QTest::newRow("export the finder") << QStringLiteral("单据查询") << QStringLiteral("can_export") << true;
        QTest::newRow("edit goods") << QStringLiteral("货品") << QStringLiteral("can_edit") << false;
        QTest::newRow("delete a bill") << QStringLiteral("销售出库") << QStringLiteral("can_del") << false;
        QTest::newRow("company dialog") << QStringLiteral("公司信息") << QStringLiteral("can_read") << false;
        QTest::newRow("clearing of data") << QStringLiteral("清除数据") << QStringLiteral("can_read") << false;
    }
    void demoRoleMayOnlyLook()
    {
        QFETCH(QString, module);
        QFETCH(QString, right);
        QFETCH(bool, granted);
        fx->loginAs(QStringLiteral("测试用户"));
        const bool answer = fx->dm().checkUserRight(module, right);
        // Logging back in before the comparison means a failing QCOMPARE, which returns from the
        // slot, cannot leave the demo login active for later tests.
        fx->loginAs(QStringLiteral("管理员"));
        QCOMPARE(answer, granted);
    }

    void writeLogCarriesLoginName()
    {
        fx->loginAs(QStringLiteral("测试用户"));
        fx->dm().writeLog(QStringLiteral("仓库"), QStringLiteral("浏览"));
        QSqlQuery q = fx->db().read(
            QStringLiteral("select module, action, user_name, a_time from tb_user_log order by id desc limit 1"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("仓库"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("浏览"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("测试用户"));
        QVERIFY(qAbs(q.value(3).toDateTime().secsTo(QDateTime::currentDateTime())) < 60);
        fx->loginAs(QStringLiteral("管理员"));
    }

    // An employee name may have 30 characters, the log's user name 20: the
    // person still works, and the log keeps the first 20 characters.
    void writeLogWithALongEmployeeName()
    {
        // 25 characters: two outside the basic plane at two UTF-16 units each, then 23 more, so
        // the string is 27 units long.
        const QString name = QString::fromUcs4(U"𠀀").repeated(2) + QString(23, QChar(0x4E2D));
        fx->db().exec(QStringLiteral("insert into tb_employee (emp_name, depart_id) values (?, 1)"),
                      DbConnection::Kind::Write, {name});
        // The new employee gets a role-2 login through the highest employee id, which is the row
        // just inserted.
        fx->exec(QStringLiteral("insert into tb_user (role_id, emp_id) select 2, max(id) from tb_employee"));
        fx->loginAs(name);
        fx->dm().writeLog(QStringLiteral("仓库"), QStringLiteral("浏览"));
        fx->dm().writeLog(QStringLiteral("仓库"), QStringLiteral("关闭"));
        fx->loginAs(QStringLiteral("管理员"));
        // No message reached the person while logging, so the over-long name was cut short rather
        // than refused.
        QVERIFY(fx->ui().texts().isEmpty());
        const QString kept = name.left(22); // 20 characters, the first two of two UTF-16 units each
        // Rows come newest first, each as the action and the user name joined by a space.
        QCOMPARE(fx->rows(QStringLiteral("select action, user_name from tb_user_log order by id desc limit 2")),
                 QStringList({QStringLiteral("关闭 ") + kept, QStringLiteral("浏览 ") + kept}));
    }

    void startupWithoutServerWarnsOnce()
    {
        ConnectionSettings s = TestFixture::settings();
        s.port = 1; // nothing listens there
        // Clearing first means only what this constructor shows is counted.
        fx->ui().clear();
        TfrmDM lonely(s);
        const auto warnings = fx->ui().ofKind(ScriptedInteraction::Kind::Warning);
        // Exactly one warning and no other message of any kind, with non-empty text. The module
        // then reports no connection and leaves the company dataset closed.
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.first().caption, QStringLiteral("连接数据库"));
        QVERIFY(!warnings.first().text.isEmpty());
        QCOMPARE(fx->ui().messages.size(), 1);
        QVERIFY(!lonely.isConnected());
        QVERIFY(!lonely.fdCompany.isActive());
    }

    void temporaryTablesExistOnTheConnection()
    {
        // Each of the three temporary tables takes a row on the fixture's connection and is
        // emptied again.
        for (const char *table : {"temp_store_goods", "temp_store_hz", "temp_store_hz2"}) {
            const QString t = QString::fromLatin1(table);
            fx->exec(QStringLiteral("insert into %1 (goods_id, store_id) values (1, 1)").arg(t));
            QCOMPARE(fx->scalar(QStringLiteral("select count(*) from %1").arg(t)).toInt(), 1);
            fx->exec(QStringLiteral("delete from %1").arg(t));
        }
        fx->exec(QStringLiteral("insert into temp_store_goods (goods_id) values (1)"));
        // After one more insert, the id in temp_store_goods has reached at least 103; that row
        // stays in the table.
        QVERIFY(fx->scalar(QStringLiteral("select max(id) from temp_store_goods")).toInt() >= 103);
        // A second connection does not see them.
        DbConnection other(QStringLiteral("tst_other"));
        other.configure(TestFixture::settings());
        other.open();
        // A fresh connection to the same server does not see the table, so its read throws
        // DbError, since MySQL temporary tables belong to the session that created them.
        QVERIFY_THROWS_EXCEPTION(DbError, other.read(QStringLiteral("select * from temp_store_goods")));
    }

    // Class filters select a code and everything below it; a '%', '_' or '\\'
    // in the code matches only itself, whether the pattern is bound or quoted.
    void likePrefixMatchesTheLiteralPrefix_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("matches");
        QTest::newRow("class code") << "000" << QStringList({"000", "000001", "000002"});
        // '00_' must not match '000001' or '000002' as a bare '_' wildcard would, and '00%' must
        // match only '00%001', not every code starting with '00'.
        QTest::newRow("underscore") << "00_" << QStringList({"00_001"});
        QTest::newRow("percent") << "00%" << QStringList({"00%001"});
        QTest::newRow("backslash") << "0\\" << QStringList({"0\\01"});
        QTest::newRow("quote") << "0'" << QStringList({"0'1"});
        QTest::newRow("empty: every code")
            << "" << QStringList({"000", "000001", "000002", "00_001", "00%001", "0\\01", "0'1"});
    }
    void likePrefixMatchesTheLiteralPrefix()
    {
        QFETCH(QString, prefix);
        QFETCH(QStringList, matches);
        fx->exec(QStringLiteral("delete from tb_goods_class"));
        // Codes are bound, so the backslash and the quote are stored as written. The table is
        // emptied first so every row starts from the same seven codes.
        for (const QString code : {"000", "000001", "000002", "00_001", "00%001", "0\\01", "0'1"})
            fx->db().exec(QStringLiteral("insert into tb_goods_class (class_no) values (?)"), DbConnection::Kind::Write,
                          {code});
        const auto codes = [this](const QString &condition, const QVariantList &binds) {
            QStringList out;
            QSqlQuery q =
                fx->db().read(QStringLiteral("select class_no from tb_goods_class where ") + condition, binds);
            while (q.next())
                out << q.value(0).toString();
            out.sort();
            return out;
        };
        matches.sort();
        // The prefix is checked twice: bound as a parameter pattern, and as ready condition text
        // from likePrefixCondition with no binds. Both must give the same sorted codes.
        QCOMPARE(codes(QStringLiteral("class_no like ?"), {likePrefixPattern(prefix)}), matches);
        QCOMPARE(codes(likePrefixCondition(fx->db(), QStringLiteral("class_no"), prefix), {}), matches);
    }

    void quotedTextIsStoredAndFoundUnchanged()
    {
        // The name holds a quote, backslashes and an SQL comment. quote() must turn it into one
        // literal that stores and finds exactly this text.
        const QString name = QStringLiteral("O'Neil \\ 仓库\\' or 1=1 -- ");
        DbConnection &db = fx->db();
        db.exec(QStringLiteral("insert into tb_store (store_no, store_name) values ('Q1', %1)").arg(db.quote(name)));
        QCOMPARE(
            fx->scalar(QStringLiteral("select count(*) from tb_store where store_name=%1").arg(db.quote(name))).toInt(),
            1);
        QCOMPARE(fx->scalar(QStringLiteral("select store_name from tb_store where store_no='Q1'")).toString(), name);
        // The table holds exactly the one inserted row.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_store")).toInt(), 1);
    }

    // The server's message in Chinese reaches the person as written, whether
    // the statement had its values bound or not.
    void serverMessagesKeepTheirCharacters_data()
    {
        QTest::addColumn<bool>("bound");
        QTest::newRow("values bound") << true;
        QTest::newRow("values in the text") << false;
    }
    void serverMessagesKeepTheirCharacters()
    {
        QFETCH(bool, bound);
        // 51 characters, one over the limit named in the procedure's message.
        const QString tooLong(51, QLatin1Char('x'));
        try {
            if (bound)
                fx->db().exec(QStringLiteral("call sp_set_user_password(?, ?)"), DbConnection::Kind::Write,
                              {1, tooLong});
            else
                fx->exec(QStringLiteral("call sp_set_user_password(1, '%1')").arg(tooLong));
            // Reaching this line means no DbError was thrown, which fails the row.
            QFAIL("the server took a password of 51 characters");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("密码不能超过50个字符!"));
        }
    }

    void companyRowLoaded()
    {
        QVERIFY(fx->dm().fdCompany.isActive());
        QCOMPARE(fx->dm().fdCompany.recordCount(), 1);
        QCOMPARE(fx->dm().fdCompany.value(QStringLiteral("CKDB_mark")).toString(), QStringLiteral("CKDB"));
    }
};

QTEST_MAIN(TestData)
#include "tst_data.moc"
