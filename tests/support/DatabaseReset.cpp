/*
 * Lets tests start each test function from a freshly loaded database without reloading the SQL
 * files. prepareTestDatabase loads the database once per program and then records its fresh state:
 * its tables, their counters, a copy of every non-empty table in a "_seed" database and a
 * fingerprint per table. resetTestDatabase fingerprints the tables again. It empties only those
 * that differ, plus the trigger-filled ones, then copies seed rows back and restores the counters.
 * All of this state sits in one static FreshState, so a reset must follow a prepare of the same
 * database.
 */
#include "DatabaseReset.h"

#include "TestFixture.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace {

// The version table is left out of the table list, so it is never fingerprinted, emptied or
// copied.
const QString kSchemaVersion = QStringLiteral("tb_schema_version");
// Filled by the stock triggers from opening stock and bill lines: emptied with
// any reset and refilled by the triggers as those rows come back.
const QStringList kTriggerKept{QStringLiteral("tb_stock_balance"),  QStringLiteral("tb_stock_month"),
                               QStringLiteral("tb_stock_start"),    QStringLiteral("tb_stock_checkpoint"),
                               QStringLiteral("tb_borrow_balance"), QStringLiteral("tb_bill_day")};

// What the freshly loaded database looked like, once per test program.
struct FreshState {
    QString database;
    QStringList tables;
    QSet<QString> withRows;
    QHash<QString, QString> autoIncrement;
    // Each fingerprint reads "checksum/counter", for example "381920/7", or ends in "/" for a
    // table without a counter.
    QHash<QString, QString> fingerprints; // checksum and auto-increment counter per table
};

FreshState &fresh()
{
    static FreshState state;
    return state;
}

QString seedDatabase(const QString &database) { return database + QStringLiteral("_seed"); }

QSqlQuery admin(const QString &sql, const QString &database) { return TestFixture::adminQuery(sql, database); }

QHash<QString, QString> fingerprints(const QString &database)
{
    QHash<QString, QString> out;
    QStringList quoted;
    for (const QString &t : std::as_const(fresh().tables))
        quoted << QStringLiteral("`%1`").arg(t);
    // CHECKSUM TABLE names each table as "database.table"; the text after the last dot is kept as
    // the key.
    QSqlQuery sums = admin(QStringLiteral("CHECKSUM TABLE ") + quoted.join(QLatin1Char(',')), database);
    while (sums.next())
        out.insert(sums.value(0).toString().section(QLatin1Char('.'), -1), sums.value(1).toString());
    QSqlQuery counters = admin(QStringLiteral("SELECT table_name, auto_increment FROM information_schema.tables "
                                              "WHERE table_schema = DATABASE() AND table_type = 'BASE TABLE'"),
                               database);
    // The counter is appended to the checksum, so a table that is still empty but has had ids used
    // also counts as changed.
    while (counters.next())
        out[counters.value(0).toString()] += QLatin1Char('/') + counters.value(1).toString();
    return out;
}

void rememberFreshState(const QString &database)
{
    FreshState &state = fresh();
    // Starting from an empty state keeps nothing over from a database prepared earlier.
    state = FreshState{};
    state.database = database;
    QSqlQuery tables = admin(QStringLiteral("SELECT table_name, auto_increment FROM information_schema.tables "
                                            "WHERE table_schema = DATABASE() AND table_type = 'BASE TABLE' "
                                            "ORDER BY table_name"),
                             database);
    while (tables.next()) {
        const QString t = tables.value(0).toString();
        if (t == kSchemaVersion)
            continue;
        state.tables << t;
        if (!tables.value(1).isNull())
            state.autoIncrement.insert(t, tables.value(1).toString());
    }
    const QString seed = seedDatabase(database);
    // The seed database is dropped and created again, so no copy left by an earlier run can
    // survive.
    TestFixture::adminExec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(seed), database);
    TestFixture::adminExec(QStringLiteral("CREATE DATABASE `%1`").arg(seed), database);
    for (const QString &t : std::as_const(state.tables)) {
        // Trigger-filled tables and empty tables are not copied. A reset empties them and leaves
        // them to the triggers.
        if (kTriggerKept.contains(t) || !admin(QStringLiteral("SELECT 1 FROM `%1` LIMIT 1").arg(t), database).next())
            continue;
        state.withRows.insert(t);
        TestFixture::adminExec(QStringLiteral("CREATE TABLE `%1`.`%2` LIKE `%2`").arg(seed, t), database);
        TestFixture::adminExec(QStringLiteral("INSERT INTO `%1`.`%2` SELECT * FROM `%2`").arg(seed, t), database);
    }
    // This must run last: fingerprints walks fresh().tables, which is filled above.
    state.fingerprints = fingerprints(database);
}

} // namespace

void prepareTestDatabase(const QString &database)
{
    // A database already prepared by this process is neither loaded nor copied again.
    if (fresh().database == database)
        return;
    TestFixture::loadDatabase(database);
    rememberFreshState(database);
}

void resetTestDatabase(const QString &database)
{
    const FreshState &state = fresh();
    const QHash<QString, QString> now = fingerprints(database);
    QStringList changed;
    for (const QString &t : state.tables)
        if (now.value(t) != state.fingerprints.value(t))
            changed << t;
    // When nothing changed, the reset runs no statement at all.
    if (changed.isEmpty())
        return;
    // The trigger tables are emptied even when their own fingerprint is unchanged, since copying
    // rows back fires the triggers. Otherwise the figures would be added on top of the old ones.
    for (const QString &t : kTriggerKept)
        if (state.tables.contains(t) && !changed.contains(t))
            changed << t;

    const auto run = [&](const QString &sql) { TestFixture::adminExec(sql, database); };
    // A test that left a lock behind makes the reset fail instead of wait.
    run(QStringLiteral("SET SESSION lock_wait_timeout = 20"));
    run(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    // Every table is emptied before any is refilled.
    for (const QString &t : std::as_const(changed))
        run(QStringLiteral("TRUNCATE TABLE `%1`").arg(t));
    const QString seed = seedDatabase(database);
    for (const QString &t : std::as_const(changed)) {
        if (state.withRows.contains(t))
            run(QStringLiteral("INSERT INTO `%1` SELECT * FROM `%2`.`%1`").arg(t, seed));
        // TRUNCATE and the refill move the counter away from its fresh value. Setting it back
        // makes ids in each test come out the same.
        if (state.autoIncrement.contains(t))
            run(QStringLiteral("ALTER TABLE `%1` AUTO_INCREMENT = %2").arg(t, state.autoIncrement.value(t)));
    }
    run(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
}
