// The reset between test cases: every table back to the rows and counters it
// had when freshly loaded, the balances the stock triggers keep empty, the
// schema version left alone, and a data module whose temporary tables exist
// and are empty.
#include "TestFixture.h"

#include <QtTest>

class TestTestReset : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // Row count of every table and the rows of a few seeded ones.
    QStringList contents()
    {
        QStringList out;
        for (const QString &table : fx->rows(QStringLiteral(
                 "select table_name from information_schema.tables where table_schema = database() "
                 "and table_type = 'BASE TABLE' and table_name <> 'tb_schema_version' order by table_name")))
            // Counted by the administrative account: the client may only fill some tables (a restore's passwords).
            out << table + QLatin1Char(' ') +
                       TestFixture::adminRows(QStringLiteral("select count(*) from %1").arg(table)).join(QString());
        out << fx->rows(QStringLiteral("select id, company_name, quantity_size from tb_company"));
        out << fx->rows(QStringLiteral("select id, module_name from tb_module order by id"));
        out << fx->rows(QStringLiteral("select id, role_id, module, can_edit from tb_role_rights order by id"));
        out << fx->rows(QStringLiteral("select id, class_no, class_name from tb_goods_class"));
        return out;
    }
    QStringList schemaVersion()
    {
        return fx->rows(QStringLiteral("checksum table tb_schema_version")) +
               fx->rows(QStringLiteral("select count(*) from tb_schema_version"));
    }

private slots:
    void initTestCase()
    {
        fx = std::make_unique<TestFixture>();
        if (fx->scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema = database() "
                                      "and table_name = 'tb_schema_version'"))
                .toInt() == 0) {
            fx->adminExec(QStringLiteral("create table tb_schema_version (version int not null primary key)"));
            fx->adminExec(QStringLiteral("insert into tb_schema_version values (1)"));
        }
    }
    void cleanupTestCase() { fx.reset(); }

    void everyChangeIsUndone()
    {
        const QStringList fresh = contents();
        const QStringList version = schemaVersion();
        QVERIFY(fresh.contains(QStringLiteral("tb_company 1")));
        const int modules = fx->scalar(QStringLiteral("select count(*) from tb_module")).toInt();

        fx->exec(QStringLiteral("insert into tb_store (store_no, store_name) values ('01', '总仓')"));
        fx->exec(QStringLiteral("insert into tb_goods (goods_no, goods_name) values ('G1', '螺丝')"));
        fx->exec(QStringLiteral("update tb_company set company_name='改过', quantity_size=4"));
        TestFixture::adminExec(QStringLiteral("delete from tb_module where module_name='仓库'"));
        fx->exec(QStringLiteral("update tb_role_rights set can_edit=1 where role_id=2"));
        fx->exec(
            QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity, amount) values (1, 1, 3, 6)"));
        fx->exec(QStringLiteral("insert into tb_in_out_main (guid, sign, in_store_id, create_date) "
                                "values ('G', 0, 1, '2026-01-05')"));
        fx->exec(
            QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, amount) values ('G', 1, 2, 4)"));
        fx->exec(QStringLiteral("insert into temp_store_goods (goods_id, store_id, quantity) values (1, 1, 5)"));
        // Only the counter moves: a row added and removed again.
        fx->exec(QStringLiteral("insert into tb_unit (unit_name) values ('箱')"));
        fx->exec(QStringLiteral("delete from tb_unit"));
        QCOMPARE(fx->scalar(QStringLiteral("select quantity from tb_stock_balance")).toDouble(), 5.0);
        QVERIFY(contents() != fresh);

        fx->reset();
        QCOMPARE(contents(), fresh);
        QCOMPARE(schemaVersion(), version);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_stock_balance")).toInt(), 0);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_stock_month")).toInt(), 0);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from temp_store_goods")).toInt(), 0);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from temp_store_hz2")).toInt(), 0);
        // Counters start where a freshly loaded database starts them.
        fx->exec(QStringLiteral("insert into tb_unit (unit_name) values ('箱')"));
        fx->exec(QStringLiteral("insert into tb_store (store_name) values ('总仓')"));
        TestFixture::adminExec(QStringLiteral("insert into tb_module (module_name) values ('新模块')"));
        QCOMPARE(fx->rows(QStringLiteral("select (select id from tb_unit), (select id from tb_store), "
                                         "(select max(id) from tb_module)")),
                 QStringList(QStringLiteral("1 1 %1").arg(modules + 1)));
        // The balances follow new stock rows as on a fresh database.
        fx->exec(
            QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity, amount) values (1, 1, 3, 6)"));
        QCOMPARE(fx->rows(QStringLiteral("select goods_id, store_id, quantity from tb_stock_balance")),
                 QStringList(QStringLiteral("1 1 3")));
    }
};

QTEST_MAIN(TestTestReset)
#include "tst_testreset.moc"
