// The account the client connects with (and every test program with it) holds
// only what the client uses: whoever has the program's password cannot change
// or drop the tables, routines and triggers that keep the stock figures.
#include "TestFixture.h"
#include "data/DbError.h"

#include <QtTest>

namespace {

// Everything that makes up the database, as the administrative account sees it.
QStringList objects()
{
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
        "union all select 'grant', grantee, privilege_type from information_schema.schema_privileges "
        "order by 1, 2, 3"));
}

} // namespace

class TestClientAccount : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }

    void testsConnectAsTheClientAccount()
    {
        QVERIFY(fx->scalar(QStringLiteral("select current_user()")).toString().startsWith(QLatin1String("pc_client@")));
        QCOMPARE(fx->scalar(QStringLiteral("select database()")).toString(), TestFixture::databaseName());
    }

    void changesOfTheSchemaAreRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("drop table") << "drop table tb_goods";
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
        QTest::newRow("grant") << "grant all privileges on *.* to current_user()";
        QTest::newRow("create user") << "create user mine identified by 'x'";
    }
    void changesOfTheSchemaAreRefused()
    {
        QFETCH(QString, sql);
        const QStringList before = objects();
        QVERIFY_THROWS_EXCEPTION(DbError, fx->exec(sql));
        QCOMPARE(objects(), before);
    }
};

QTEST_MAIN(TestClientAccount)
#include "tst_client_account.moc"
