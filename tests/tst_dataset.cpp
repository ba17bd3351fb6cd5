// The dataset layer: states, navigation, hooks, immediate and cached writing,
// client-only fields, the item-model adapter, the memory a result row takes
// and large results read a page at a time.
#include "TestFixture.h"
#include "data/DatasetModel.h"
#include "data/DbError.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>
#include <malloc.h>

namespace {

// Bytes of heap in use now.
qint64 heapInUse()
{
    // Only the difference between two readings matters, as taken in resultRowsAreHeldCompactly.
    // uordblks is glibc's count of bytes in blocks currently handed out, so the figure follows
    // live allocations rather than memory the process has mapped.
    malloc_trim(0);
    return qint64(mallinfo2().uordblks);
}

// Every row of a dataset's field, in order.
QVariantList column(const Dataset &ds, const QString &field)
{
    QVariantList values;
    // Reads up to recordCount() as it stands at the call. On a dataset still reading pages this
    // returns only the rows read so far, so callers wait with allPagesRead first.
    for (int r = 0; r < ds.recordCount(); ++r)
        values << ds.valueAt(r, field);
    return values;
}

// Runs the event loop until the dataset has read its last page.
bool allPagesRead(const Dataset &ds)
{
    // Bounded at 1000 turns, so a fetch that never ends makes the caller's QVERIFY fail instead of
    // hanging the run. Each processEvents call lets queued page reads be delivered.
    for (int turn = 0; turn < 1000 && ds.isFetching(); ++turn)
        QCoreApplication::processEvents();
    return !ds.isFetching();
}

} // namespace

// Each case runs against the shared TestFixture database. init() resets tb_store to three
// warehouses: 1 北京仓, 2 上海仓 (the only stopped one) and 3 广州仓. Many expected values below follow
// from those three rows.
class TestDataset : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // Reads the tb_store rows with del=0, ordered by id, and names tb_store as the table that
    // posts write to. With cached true, posts wait for applyUpdates. The dataset is open on
    // return, so row 0 is current.
    std::unique_ptr<Dataset> stores(bool cached = false)
    {
        auto ds = std::make_unique<Dataset>(fx->db());
        ds->setSql(QStringLiteral("select * from tb_store where del=0 order by id"));
        ds->setUpdateTable(QStringLiteral("tb_store"));
        ds->setCachedUpdates(cached);
        ds->open();
        return ds;
    }
    // Counts every row of tb_store straight from the server, with no del filter, so it shows what
    // a dataset has really written and not what it holds locally.
    int storeCount() { return fx->scalar(QStringLiteral("select count(*) from tb_store")).toInt(); }

    // Warehouses 1 .. n, named 仓库1 .. 仓库n.
    void makeStores(int n)
    {
        // Clears the rows init() made so that ids run exactly 1..n. The paging tests compare ids
        // and names against that sequence.
        fx->exec(QStringLiteral("delete from tb_store"));
        for (int id = 1; id <= n; ++id)
            fx->exec(
                QStringLiteral("insert into tb_store (id, store_no, store_name) values (%1, '%1', '仓库%1')").arg(id));
    }

    // A dataset of the warehouses read a page at a time, with a calculated field.
    std::unique_ptr<Dataset> pagedStores(int firstPage, int page, const QString &binding = QStringLiteral("none"))
    {
        // The binding argument only changes how the filter is passed. "none" has no extra
        // condition, "named" binds :lowest to 1, and "positional" binds 1 and 仓库% to the two
        // question marks. Ids start at 1 and every name makeStores writes starts with 仓库, so all
        // three select the same rows.
        auto ds = std::make_unique<Dataset>(fx->db());
        const QString sql = QStringLiteral("select id, store_name from tb_store where del=0");
        if (binding == QLatin1String("named")) {
            ds->setSql(sql + QStringLiteral(" and id >= :lowest"));
            ds->setParam(QStringLiteral("lowest"), 1);
        } else if (binding == QLatin1String("positional")) {
            ds->setSql(sql + QStringLiteral(" and id >= ? and store_name like ?"), {1, QStringLiteral("仓库%")});
        } else {
            ds->setSql(sql);
        }
        // The client field is declared before open, and no column of tb_store carries its name.
        ds->addClientField(QStringLiteral("label"), QMetaType::QString);
        // Runs for each row the dataset computes; the row with id 7 gets the label #7.
        // pagesArriveWhileTheEventLoopRuns checks that rows from later pages get their labels too.
        ds->onCalcFields = [](Dataset &d, int row) {
            d.setClientValue(row, QStringLiteral("label"),
                             QStringLiteral("#%1").arg(d.valueAt(row, QStringLiteral("id")).toInt()));
        };
        // Paging is keyed on id. The first read takes up to firstPage rows. A first read that
        // comes back short ends fetching at once: with 3 rows and firstPage 5, open holds all 3
        // and isFetching is false. A full first read means more pages follow while the event loop
        // runs: with 5 and 5, fetching is still under way.
        ds->setPagedBy(QStringLiteral("id"), firstPage, page);
        return ds;
    }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init()
    {
        // Every case starts from the same three rows. is_stop is given explicitly so that the
        // boolean checks have one true and two false values.
        fx->exec(QStringLiteral("delete from tb_store"));
        fx->exec(QStringLiteral("insert into tb_store (id, store_no, store_name, is_stop) values "
                                "(1, '01', '北京仓', 0), (2, '02', '上海仓', 1), (3, '03', '广州仓', 0)"));
        // Drops whatever fx->ui() recorded during the case before, so message checks see only the
        // current case.
        fx->ui().clear();
    }

    void opensWithTypedFieldsAndNavigates()
    {
        auto ds = stores();
        QCOMPARE(ds->state(), Dataset::State::Browse);
        QCOMPARE(ds->recordCount(), 3);
        QCOMPARE(ds->recNo(), 0);
        // is_stop is flagged as boolean, so its values come back as Bool even though the insert in
        // init() wrote the integers 0 and 1.
        QVERIFY(ds->field(QStringLiteral("is_stop")).isBoolean);
        QCOMPARE(ds->valueAt(1, QStringLiteral("is_stop")).typeId(), QMetaType::Bool);
        QCOMPARE(ds->value(QStringLiteral("id")).typeId(), QMetaType::Int);
        // Right after open the dataset sits on row 0, which counts as bof.
        QVERIFY(ds->bof());
        ds->last();
        // eof already holds on the last row here; no extra step past it is needed.
        QVERIFY(ds->eof());
        QCOMPARE(ds->value(QStringLiteral("store_name")).toString(), QStringLiteral("广州仓"));
        ds->prior();
        QCOMPARE(ds->value(QStringLiteral("store_no")).toString(), QStringLiteral("02"));
        // A successful locate moves to the matching row.
        QVERIFY(ds->locate(QStringLiteral("store_name"), QStringLiteral("北京仓")));
        QCOMPARE(ds->recNo(), 0);
        // A failed locate leaves the current row where it was, here row 0 from the locate before.
        QVERIFY(!ds->locate(QStringLiteral("store_name"), QStringLiteral("无此仓")));
        QCOMPARE(ds->recNo(), 0);
    }

    void immediateInsertTakesServerIdAndDefaults()
    {
        auto ds = stores();
        // The spy counts state changes during the append and the post.
        QSignalSpy states(ds.get(), &Dataset::stateChanged);
        // onNewRecord runs inside append, so the default store_no is already present when append
        // returns.
        ds->onNewRecord = [](Dataset &d) { d.setValue(QStringLiteral("store_no"), QStringLiteral("04")); };
        ds->append();
        QCOMPARE(ds->state(), Dataset::State::Insert);
        // The appended row goes after the three existing rows, at index 3.
        QCOMPARE(ds->recNo(), 3);
        QCOMPARE(ds->value(QStringLiteral("store_no")).toString(), QStringLiteral("04"));
        ds->setValue(QStringLiteral("store_name"), QStringLiteral("深圳仓"));
        QVERIFY(ds->post());
        QCOMPARE(ds->state(), Dataset::State::Browse);
        const int id = ds->value(QStringLiteral("id")).toInt();
        // The id is assigned by the server and read back into the row after the post. It is above
        // 3 because ids 1..3 are taken.
        QVERIFY(id > 3);
        QCOMPARE(ds->value(QStringLiteral("is_stop")), QVariant(false)); // server default read back
        QCOMPARE(fx->scalar(QStringLiteral("select store_name from tb_store where id=%1").arg(id)).toString(),
                 QStringLiteral("深圳仓"));
        // Two changes: Browse to Insert on append, then Insert to Browse on post.
        QCOMPARE(states.count(), 2);
    }

    void editWritesOnlyChangedColumnsAndCancelRestores()
    {
        auto ds = stores();
        // Another client renames the warehouse meanwhile; our edit of another column must not undo it.
        fx->exec(QStringLiteral("update tb_store set store_name='北京一号仓' where id=1"));
        // setValue in Browse enters Edit by itself; no explicit edit() call is made.
        QVERIFY(ds->setValue(QStringLiteral("store_no"), QStringLiteral("01A")));
        QCOMPARE(ds->state(), Dataset::State::Edit);
        QVERIFY(ds->post());
        // The concatenation keeps the other client's name, which shows that the UPDATE set only
        // store_no.
        QCOMPARE(
            fx->scalar(QStringLiteral("select concat(store_no,'/',store_name) from tb_store where id=1")).toString(),
            QStringLiteral("01A/北京一号仓"));

        ds->setValue(QStringLiteral("store_name"), QStringLiteral("改名"));
        // cancel restores the value the dataset held before the edit. That is 北京仓 as read at open,
        // not the server's renamed value, because the dataset was never refreshed.
        ds->cancel();
        QCOMPARE(ds->state(), Dataset::State::Browse);
        QCOMPARE(ds->value(QStringLiteral("store_name")).toString(), QStringLiteral("北京仓"));
    }

    void beforePostRefusalKeepsEditState()
    {
        auto ds = stores();
        int afterPosts = 0;
        ds->beforePost = [](Dataset &d) { return !d.value(QStringLiteral("store_name")).toString().isEmpty(); };
        ds->afterPost = [&](Dataset &) { ++afterPosts; };
        ds->append();
        // A refused post returns false, keeps the Insert state and writes nothing to the server.
        QVERIFY(!ds->post());
        QCOMPARE(ds->state(), Dataset::State::Insert);
        QCOMPARE(storeCount(), 3);
        // Moving away is refused too, so nothing typed is lost.
        QVERIFY(!ds->setRecNo(0));
        QCOMPARE(ds->recNo(), 3);
        ds->setValue(QStringLiteral("store_name"), QStringLiteral("新仓"));
        QVERIFY(ds->post());
        // afterPost ran only for the successful post, not for the refused one.
        QCOMPARE(afterPosts, 1);
        QCOMPARE(storeCount(), 4);
    }

    void beforeEditRefusalBlocksChanges()
    {
        auto ds = stores();
        ds->beforeEdit = [](Dataset &) { return false; };
        // With beforeEdit refusing, edit returns false. setValue fails as well, since it would
        // have to enter Edit first.
        QVERIFY(!ds->edit());
        QVERIFY(!ds->setValue(QStringLiteral("store_name"), QStringLiteral("x")));
        QCOMPARE(ds->state(), Dataset::State::Browse);
        QCOMPARE(ds->value(QStringLiteral("store_name")).toString(), QStringLiteral("北京仓"));
    }

    void cancelledInsertLeavesNoRow()
    {
        auto ds = stores();
        // The append is made from row 1 to show that cancel also cleans up when the dataset was
        // not on the last row.
        ds->setRecNo(1);
        ds->append();
        ds->setValue(QStringLiteral("store_name"), QStringLiteral("草稿"));
        // Cancelling an insert removes the draft row locally, and nothing reaches the server.
        ds->cancel();
        QCOMPARE(ds->recordCount(), 3);
        QCOMPARE(ds->state(), Dataset::State::Browse);
        QCOMPARE(storeCount(), 3);
    }

    void immediateDeleteRemovesRow()
    {
        auto ds = stores();
        ds->setRecNo(1);
        // Row 1 is id 2, 上海仓, and it is deleted on the server at once because updates are not
        // cached.
        QVERIFY(ds->deleteRecord());
        QCOMPARE(ds->recordCount(), 2);
        // After the delete, the next row (id 3) moves up into index 1 and becomes current.
        QCOMPARE(ds->value(QStringLiteral("id")).toInt(), 3);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_store where id=2")).toInt(), 0);
    }

    void fieldChangeAndCalcHooks()
    {
        auto ds = std::make_unique<Dataset>(fx->db());
        // The condition 1>2 returns no rows but still gives the full field list, so append can
        // fill a new detail row.
        ds->setSql(QStringLiteral("select * from tb_in_out_detail where 1>2"));
        ds->setUpdateTable(QStringLiteral("tb_in_out_detail"));
        ds->addClientField(QStringLiteral("label"), QMetaType::QString);
        // Each change to quantity or price recomputes amount. Setting amount calls this hook again
        // with the name amount, which the condition ignores, so the hook does not call itself
        // again.
        ds->onFieldChanged = [](Dataset &d, const QString &name) {
            if (name == QLatin1String("quantity") || name == QLatin1String("price"))
                d.setValue(QStringLiteral("amount"), d.value(QStringLiteral("quantity")).toDouble() *
                                                         d.value(QStringLiteral("price")).toDouble());
        };
        // The label is computed per row from quantity: 3 is formatted as "3", which gives "3 件".
        ds->onCalcFields = [](Dataset &d, int row) {
            d.setClientValue(row, QStringLiteral("label"),
                             QStringLiteral("%1 件").arg(d.valueAt(row, QStringLiteral("quantity")).toDouble()));
        };
        ds->open();
        ds->append();
        ds->setValue(QStringLiteral("guid"), QStringLiteral("G1"));
        ds->setValue(QStringLiteral("quantity"), 3);
        ds->setValue(QStringLiteral("price"), 2.5);
        // Recomputed after the price change: 3 × 2.5 = 7.5.
        QCOMPARE(ds->value(QStringLiteral("amount")).toDouble(), 7.5);
        QCOMPARE(ds->value(QStringLiteral("label")).toString(), QStringLiteral("3 件"));
        QVERIFY(ds->post());
        QCOMPARE(fx->scalar(QStringLiteral("select amount from tb_in_out_detail where guid='G1'")).toDouble(), 7.5);
    }

    void cachedUpdatesWaitForApplyAndRollBackWithTransaction()
    {
        // Cached: append, edit and delete below change only local rows until applyUpdates.
        auto ds = stores(true);
        ds->append();
        ds->setValue(QStringLiteral("store_name"), QStringLiteral("新仓"));
        // The appended 新仓 becomes row 3 for now.
        ds->post();
        ds->setRecNo(0);
        ds->setValue(QStringLiteral("store_name"), QStringLiteral("北京总仓"));
        ds->post();
        // Deleting row 2 (广州仓, id 3) moves the pending 新仓 from index 3 to index 2, which is why
        // row 2 reports Inserted below.
        ds->setRecNo(2);
        ds->deleteRecord();
        QCOMPARE(storeCount(), 3); // nothing written yet
        QVERIFY(ds->hasPendingUpdates());
        // The status is read by row index. Row 0 holds the rename to 北京总仓.
        QCOMPARE(ds->updateStatus(0), Dataset::UpdateStatus::Modified);
        QCOMPARE(ds->updateStatus(2), Dataset::UpdateStatus::Inserted);

        // Applied inside a transaction that is rolled back: the server keeps the old rows,
        // the dataset keeps its pending changes and can apply them again.
        {
            // TransactionGuard without commit rolls back when it leaves scope, as the checks after
            // this block show.
            TransactionGuard tx(fx->db());
            ds->applyUpdates();
            // Still 3 inside the transaction, because one insert and one delete cancel out in the
            // count.
            QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_store")).toInt(), 3);
        }
        QCOMPARE(fx->scalar(QStringLiteral("select store_name from tb_store where id=1")).toString(),
                 QStringLiteral("北京仓"));
        QCOMPARE(storeCount(), 3);
        // The rollback undid the server changes, and applyUpdates left the local changes pending,
        // so they can be applied again.
        QVERIFY(ds->hasPendingUpdates());

        {
            TransactionGuard tx(fx->db());
            ds->applyUpdates();
            tx.commit();
        }
        // commitUpdates comes only after the transaction committed. Clearing the pending changes
        // earlier would have left nothing to apply again had the transaction rolled back, as in
        // the block above.
        ds->commitUpdates();
        QVERIFY(!ds->hasPendingUpdates());
        // 广州仓 is gone, 北京仓 is renamed, and 新仓 takes the next id.
        QCOMPARE(fx->scalar(QStringLiteral("select group_concat(store_name order by id) from tb_store")).toString(),
                 QStringLiteral("北京总仓,上海仓,新仓"));
    }

    // New rows of one save go to the server together; each still learns its
    // own id and the server's defaults, so later changes reach the right row.
    void newRowsSavedTogetherKnowTheirIds()
    {
        // Each name is appended and posted in turn; all three stay pending until applyUpdates.
        auto ds = stores(true);
        for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}) {
            ds->append();
            ds->setValue(QStringLiteral("store_name"), name);
            ds->post();
        }
        // After the last post, 丙 is still current, so this edit puts store_no on 丙 alone and
        // changes a pending insert.
        ds->setValue(QStringLiteral("store_no"), QStringLiteral("09")); // one row with a value the others lack
        ds->post();
        {
            TransactionGuard tx(fx->db());
            ds->applyUpdates();
            tx.commit();
        }
        ds->commitUpdates();
        // Rows 3..5 are the three new rows after the three from init(). Each row's id must match
        // the server id looked up by its own name.
        for (int row = 3; row < 6; ++row) {
            const QString name = ds->valueAt(row, QStringLiteral("store_name")).toString();
            QCOMPARE(
                ds->valueAt(row, QStringLiteral("id")),
                fx->scalar(QStringLiteral("select id from tb_store where store_name=%1").arg(fx->db().quote(name))));
            QCOMPARE(ds->valueAt(row, QStringLiteral("is_stop")), QVariant(false)); // the column's default, read back
        }
        // Only 丙 carries a store number, so the value set on one new row did not spread to the
        // others saved with it.
        QCOMPARE(fx->rows(QStringLiteral("select store_name, store_no from tb_store where id > 3 order by id")),
                 QStringList({QStringLiteral("甲 -"), QStringLiteral("乙 -"), QStringLiteral("丙 9")}));
        // Row 4 is 乙. This edit becomes an update keyed by the id that row learned at the earlier
        // apply.
        ds->setRecNo(4);
        ds->setValue(QStringLiteral("store_name"), QStringLiteral("乙二"));
        ds->post();
        {
            TransactionGuard tx(fx->db());
            ds->applyUpdates();
            tx.commit();
        }
        QCOMPARE(fx->scalar(QStringLiteral("select group_concat(store_name order by id) from tb_store where id > 3")),
                 QVariant(QStringLiteral("甲,乙二,丙")));
    }

    void failedApplyLeavesChangesPending()
    {
        // adminExec adds a check that lets store_no hold digits only. The scope guard below drops
        // it when the function returns, even after a failed QVERIFY.
        fx->adminExec(
            QStringLiteral("alter table tb_store add constraint store_no_digits check (store_no regexp '^[0-9]*$')"));
        const auto dropCheck = qScopeGuard(
            [this] { fx->adminExec(QStringLiteral("alter table tb_store drop constraint store_no_digits")); });
        auto ds = stores(true);
        ds->append();
        ds->setValue(QStringLiteral("store_name"), QStringLiteral("甲"));
        ds->post();
        ds->append();
        ds->setValue(QStringLiteral("store_name"), QStringLiteral("乙"));
        ds->setValue(QStringLiteral("store_no"), QStringLiteral("X1")); // refused by the server
        ds->post();
        bool failed = false;
        // The DbError thrown by applyUpdates leaves the guard's scope before commit, so the
        // transaction is not committed. 甲, which the check would accept, is not written either.
        try {
            TransactionGuard tx(fx->db());
            ds->applyUpdates();
            tx.commit();
        } catch (const DbError &e) {
            failed = true;
            // The message must name the column the check refused.
            QVERIFY2(e.message().contains(QStringLiteral("store_no")), qPrintable(e.message()));
        }
        QVERIFY(failed);
        QCOMPARE(storeCount(), 3);
        // Row 3 (甲) still has no id and is still marked Inserted. The failed apply left the local
        // changes as they were.
        QVERIFY(ds->valueAt(3, QStringLiteral("id")).isNull());
        QCOMPARE(ds->updateStatus(3), Dataset::UpdateStatus::Inserted);
    }

    void cancelUpdatesRestoresEverything()
    {
        auto ds = stores(true);
        ds->setValue(QStringLiteral("store_name"), QStringLiteral("改"));
        ds->post();
        ds->setRecNo(1);
        ds->deleteRecord();
        ds->append();
        ds->setValue(QStringLiteral("store_name"), QStringLiteral("新"));
        ds->post();
        // Undoes the rename, the delete and the insert together, without any server call between.
        ds->cancelUpdates();
        QVERIFY(!ds->hasPendingUpdates());
        QCOMPARE(ds->recordCount(), 3);
        QStringList names;
        for (int i = 0; i < ds->recordCount(); ++i)
            names << ds->valueAt(i, QStringLiteral("store_name")).toString();
        // The original three names are back, in their original order.
        QCOMPARE(names, (QStringList{QStringLiteral("北京仓"), QStringLiteral("上海仓"), QStringLiteral("广州仓")}));
    }

    void joinedColumnsAreNeverWritten()
    {
        fx->exec(QStringLiteral("insert into tb_store_position (id, position_no, position_name, store_id) "
                                "values (1, 'A1', '一号位', 1)"));
        Dataset ds(fx->db());
        // store_name comes from the left join, not from tb_store_position.
        ds.setSql(QStringLiteral("select a.*, b.store_name from tb_store_position a "
                                 "left join tb_store b on a.store_id=b.id"));
        ds.setUpdateTable(QStringLiteral("tb_store_position"));
        ds.open();
        // The joined column takes the new value locally, but post writes only columns of the
        // update table, as the checks below confirm.
        ds.setValue(QStringLiteral("store_name"), QStringLiteral("不应写入"));
        ds.setValue(QStringLiteral("position_name"), QStringLiteral("二号位"));
        QVERIFY(ds.post());
        QCOMPARE(fx->scalar(QStringLiteral("select position_name from tb_store_position where id=1")).toString(),
                 QStringLiteral("二号位"));
        QCOMPARE(fx->scalar(QStringLiteral("select store_name from tb_store where id=1")).toString(),
                 QStringLiteral("北京仓"));
    }

    // A name with a quote and a backslash is a bound value, never part of the
    // statement's text; refreshing binds it again.
    void boundValuesSelectTheRows()
    {
        const QString name = QStringLiteral("O'Neil\\仓");
        fx->exec(QStringLiteral("insert into tb_store (id, store_no, store_name) values (4, '04', %1)")
                     .arg(fx->db().quote(name)));
        Dataset positional(fx->db());
        positional.setSql(QStringLiteral("select * from tb_store where store_name = ? and is_stop = ?"), {name, false});
        positional.open();
        // sql() keeps the placeholder text; the bound name never appears in it.
        QVERIFY(!positional.sql().contains(QStringLiteral("Neil")));
        QCOMPARE(positional.recordCount(), 1);
        // Bound statements give typed fields just as plain ones do.
        QCOMPARE(positional.value(QStringLiteral("id")).typeId(), QMetaType::Int);
        QVERIFY(positional.field(QStringLiteral("is_stop")).isBoolean);

        Dataset named(fx->db());
        named.setSql(
            QStringLiteral("select * from tb_store where store_no >= :first and store_no <= :last order by id"));
        // store_no is compared as text, so '02' through '03' matches rows 2 and 3. Row 4's '04'
        // falls outside the range.
        named.setParam(QStringLiteral("first"), QStringLiteral("02"));
        named.setParam(QStringLiteral("last"), QStringLiteral("03"));
        named.open();
        QCOMPARE(named.recordCount(), 2);

        fx->exec(QStringLiteral("insert into tb_store (id, store_no, store_name) values (5, '05', %1)")
                     .arg(fx->db().quote(name)));
        // refresh runs the statement again with the same bound values. The second row named
        // O'Neil\仓 (id 5) now matches as well.
        positional.refresh();
        QCOMPARE(positional.recordCount(), 2);
        // setParams replaces the positional values. 北京仓 with is_stop false matches only id 1.
        positional.setParams({QStringLiteral("北京仓"), false});
        positional.refresh();
        QCOMPARE(positional.recordCount(), 1);
        QCOMPARE(positional.value(QStringLiteral("id")).toInt(), 1);
        // A new statement starts without the values of the last one.
        positional.setSql(QStringLiteral("select * from tb_store"));
        QVERIFY(positional.params().isEmpty());
    }

    void textWithQuotesAndBackslashesRoundTrips()
    {
        const QString name = QStringLiteral("O'Neil\\仓\"; drop table x;--");
        // The name contains quote, backslash and statement text, and goes through an ordinary
        // append and post.
        auto ds = stores();
        ds->append();
        ds->setValue(QStringLiteral("store_name"), name);
        ds->post();
        // A second dataset reads the row back from the server, so the match comes from stored data
        // and not from local memory.
        auto again = stores();
        QVERIFY(again->locate(QStringLiteral("store_name"), name));
        QCOMPARE(
            fx->scalar(QStringLiteral("select count(*) from tb_store where store_name=%1").arg(fx->db().quote(name)))
                .toInt(),
            1);
    }

    // Dates are written without a format string (grids and the find panel
    // show every date of a result): the texts stay what the format gives.
    void datesShowAsTheirFormatWrites_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // The 999 milliseconds are dropped, not rounded up.
        QTest::newRow("time of day") << QVariant(QDateTime(QDate(2026, 3, 9), QTime(7, 5, 3, 999)))
                                     << "2026-03-09 07:05:03";
        QTest::newRow("midnight") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0))) << "2024-02-29 00:00:00";
        QTest::newRow("first year") << QVariant(QDateTime(QDate(1, 1, 1), QTime(23, 59, 59))) << "0001-01-01 23:59:59";
        // A UTC value shows its own clock time (01:02:03) and is not converted to local time.
        QTest::newRow("utc") << QVariant(QDateTime(QDate(9999, 12, 31), QTime(1, 2, 3), Qt::UTC))
                             << "9999-12-31 01:02:03";
        // The expected text comes from toString with the same format, so the test expects whatever
        // Qt gives for a five-digit year.
        QTest::newRow("five-digit year") << QVariant(QDateTime(QDate(10000, 1, 1), QTime(0, 0)))
                                         << QDateTime(QDate(10000, 1, 1), QTime(0, 0)).toString("yyyy-MM-dd HH:mm:ss");
        QTest::newRow("year before one") << QVariant(QDate(-5, 6, 7)) << QDate(-5, 6, 7).toString("yyyy-MM-dd");
        // An invalid value shows as empty text.
        QTest::newRow("invalid time") << QVariant(QDateTime()) << "";
        QTest::newRow("date") << QVariant(QDate(2026, 12, 1)) << "2026-12-01";
        QTest::newRow("invalid date") << QVariant(QDate()) << "";
    }
    void datesShowAsTheirFormatWrites()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        auto ds = stores();
        // The dataset is closed, given the client field, and reopened, so that row 0 has the
        // field.
        ds->close();
        ds->addClientField(QStringLiteral("when"), QMetaType::QDateTime);
        ds->open();
        // Setting a client value on row 0 in Browse does not enter Edit.
        ds->setClientValue(0, QStringLiteral("when"), value);
        QCOMPARE(ds->displayText(0, QStringLiteral("when")), text);
    }

    void resultRowsAreHeldCompactly()
    {
        // Twenty thousand rows shaped like the bill finder's: ids, a 32-character
        // guid, a time, a bill number, a kind, five names in Chinese.
        const QString sql = QStringLiteral(
            "with recursive digits(d) as (select 0 union all select d + 1 from digits where d < 9) "
            "select n as id, concat('G', lpad(n, 31, '0')) as guid, "
            "timestamp '2026-01-01 08:00:00' - interval n minute as create_date, concat('B', n) as bill_no, "
            "n mod 20 as sign, '职员一' as crater_name, concat('部门', n mod 12) as depart_name, "
            "concat('单位', n mod 500) as customer_name, concat('仓库', n mod 20) as in_store, "
            "if(n mod 2, null, '仓库二') as out_store "
            "from (select a.d + 10 * b.d + 100 * c.d + 1000 * e.d + 10000 * f.d as n "
            "from digits a, digits b, digits c, digits e, (select 0 as d union all select 1) f) t order by n");
        // digits yields 0..9. The cross join of four digit sets and a 0/1 set gives n = a + 10b +
        // 100c + 1000e + 10000f, which is 0..19999, so 20000 rows.
        Dataset ds(fx->db());
        ds.setSql(sql);
        // Measured just before open, so the difference covers only what open allocates for the
        // result.
        const qint64 before = heapInUse();
        ds.open();
        // The average bytes allocated per row, which must stay within 400.
        const qint64 perRow = (heapInUse() - before) / ds.recordCount();
        QCOMPARE(ds.recordCount(), 20000);
        QVERIFY2(perRow <= 400, qPrintable(QStringLiteral("%1 bytes per row").arg(perRow)));
        // Held compactly, read back unchanged.
        QCOMPARE(ds.valueAt(12345, QStringLiteral("guid")).toString(),
                 QStringLiteral("G%1").arg(12345, 31, 10, QLatin1Char('0')));
        // 12345 minutes before 08:00 on 2026-01-01.
        QCOMPARE(ds.valueAt(12345, QStringLiteral("create_date")).toDateTime(),
                 QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(-12345 * 60));
        // 12345 mod 500 is 345.
        QCOMPARE(ds.valueAt(12345, QStringLiteral("customer_name")).toString(), QStringLiteral("单位345"));
        // Odd n gives a null out_store; the even 12344 gives 仓库二.
        QVERIFY(ds.valueAt(12345, QStringLiteral("out_store")).isNull());
        QCOMPARE(ds.valueAt(12344, QStringLiteral("out_store")).toString(), QStringLiteral("仓库二"));
        // 12345 mod 20 is 5. The comparison with QVariant(5) also checks that the value comes back
        // as an int.
        QCOMPARE(ds.valueAt(12345, QStringLiteral("sign")), QVariant(5));
    }

    void pagesArriveWhileTheEventLoopRuns_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("binding");
        // Three rows against a first page of five: everything arrives in the first read and no
        // fetch follows.
        QTest::newRow("all in the first page") << 3 << 5 << 2 << QStringLiteral("none");
        QTest::newRow("exactly the first page") << 5 << 5 << 2 << QStringLiteral("named");
        QTest::newRow("pages of two, last one short") << 11 << 3 << 2 << QStringLiteral("positional");
        QTest::newRow("last page full") << 9 << 3 << 3 << QStringLiteral("named");
    }
    void pagesArriveWhileTheEventLoopRuns()
    {
        QFETCH(int, rows);
        QFETCH(int, firstPage);
        QFETCH(int, page);
        QFETCH(QString, binding);
        makeStores(rows);
        // Inserted in an order unlike the key's, so that only the key orders them.
        fx->exec(QStringLiteral("update tb_store set store_no = 100 - id"));
        auto ds = pagedStores(firstPage, page, binding);
        // The model is attached before open, so the tester sees rows inserted page by page.
        DatasetModel model(ds.get());
        // The tester checks each change signal the model emits for consistency as pages arrive.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy finished(ds.get(), &Dataset::fetchFinished);
        ds->open();
        // Right after open, only the first read is present: at most firstPage rows.
        QCOMPARE(ds->recordCount(), qMin(rows, firstPage));
        // A full first page means more rows may follow, so fetching continues. A short one ends it
        // at once.
        QCOMPARE(ds->isFetching(), rows >= firstPage);
        QCOMPARE(ds->recNo(), 0);
        QVERIFY(allPagesRead(*ds));
        QCOMPARE(model.rowCount(), rows);
        QVariantList ids, labels;
        for (int id = 1; id <= rows; ++id) {
            ids << id;
            labels << QStringLiteral("#%1").arg(id);
        }
        // The ids come back in key order, 1..rows, even though store_no runs the other way.
        QCOMPARE(column(*ds, QStringLiteral("id")), ids);
        QCOMPARE(column(*ds, QStringLiteral("label")), labels); // calculated on every page
        QCOMPARE(ds->valueAt(rows - 1, QStringLiteral("store_name")).toString(), QStringLiteral("仓库%1").arg(rows));
        // fetchFinished is emitted once, and only when open started a fetch.
        QCOMPARE(finished.count(), rows >= firstPage ? 1 : 0);
        QCOMPARE(ds->recNo(), 0); // the rows arriving leave the current row alone
    }

    void locateAndAppendReadTheRestFirst()
    {
        makeStores(10);
        auto ds = pagedStores(2, 2);
        ds->open();
        // locate keeps reading pages until it finds the row. 仓库9 is id 9 at index 8, so at least
        // nine rows are present afterwards.
        QVERIFY(ds->locate(QStringLiteral("store_name"), QStringLiteral("仓库9")));
        QCOMPARE(ds->recNo(), 8);
        QVERIFY(ds->recordCount() >= 9);
        // A failed locate reads every page to be sure, which ends fetching with all 10 rows.
        QVERIFY(!ds->locate(QStringLiteral("store_name"), QStringLiteral("仓库99")));
        QVERIFY(!ds->isFetching());
        QCOMPARE(ds->recordCount(), 10);

        // Reopening starts paging again from the first page.
        ds->open();
        QVERIFY(ds->isFetching());
        // append reads the rest of the result first, so the new row lands at index 10, after all
        // 10 rows.
        ds->append();
        QCOMPARE(ds->recordCount(), 11);
        QCOMPARE(ds->recNo(), 10); // the new row after every row of the result
        QVERIFY(!ds->isFetching());
        ds->cancel();
        // Cancelling the insert leaves the 10 server rows.
        QCOMPARE(column(*ds, QStringLiteral("id")).size(), 10);
    }

    void reopeningOrClosingDropsThePagesStillToCome()
    {
        makeStores(10);
        auto ds = pagedStores(2, 2);
        ds->open();
        // The new statement is set while the first open is still fetching.
        ds->setSql(QStringLiteral("select id, store_name from tb_store where id <= 5"));
        // This open drops the old fetch. Only ids 1..5 from the new statement arrive, in id order.
        ds->open();
        QVERIFY(allPagesRead(*ds));
        QCOMPARE(column(*ds, QStringLiteral("id")), (QVariantList{1, 2, 3, 4, 5}));
        // With five rows and a first page of two, this open is still fetching when close is
        // called.
        ds->open();
        QVERIFY(ds->isFetching());
        ds->close();
        QVERIFY(!ds->isFetching());
        // The event loop runs for a while, so that any queued page would have been delivered. None
        // arrives after close.
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(ds->recordCount(), 0);
        QVERIFY(!ds->isActive());
    }

    void pagingByAMissingFieldIsRefused()
    {
        makeStores(3);
        auto ds = pagedStores(2, 2);
        // Paging by a field the statement does not return makes open throw DbError and leaves the
        // dataset inactive.
        ds->setPagedBy(QStringLiteral("no_such_field"));
        QVERIFY_THROWS_EXCEPTION(DbError, ds->open());
        QVERIFY(!ds->isActive());
    }

    void modelEditsThroughDataset()
    {
        auto ds = stores();
        DatasetModel model(ds.get());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The names choose which dataset fields become columns 0..2; the captions become their
        // headers.
        model.setColumns({QStringLiteral("store_no"), QStringLiteral("store_name"), QStringLiteral("is_stop")},
                         {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("停用")});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
        // Row 1 is 上海仓 with is_stop 1. A boolean column answers CheckStateRole with Checked.
        QCOMPARE(model.data(model.index(1, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.data(model.index(2, 1)).toString(), QStringLiteral("广州仓"));

        bool refuse = true;
        ds->beforeEdit = [&](Dataset &) { return !refuse; };
        // setData goes through the dataset's edit, so the beforeEdit refusal makes it return
        // false.
        QVERIFY(!model.setData(model.index(2, 1), QStringLiteral("拒绝")));
        refuse = false;
        // A successful setData moves the current row to the cell's row and leaves the dataset in
        // Edit.
        QVERIFY(model.setData(model.index(2, 1), QStringLiteral("广州新仓")));
        QCOMPARE(ds->recNo(), 2);
        QCOMPARE(ds->state(), Dataset::State::Edit);
        // Setting CheckStateRole on the boolean column writes true, which the server stores as 1.
        QVERIFY(model.setData(model.index(2, 2), Qt::Checked, Qt::CheckStateRole));
        ds->post();
        QCOMPARE(fx->scalar(QStringLiteral("select concat(store_name, is_stop) from tb_store where id=3")).toString(),
                 QStringLiteral("广州新仓1"));

        // The model gains a row for the pending insert and loses it again on cancel.
        ds->append();
        QCOMPARE(model.rowCount(), 4);
        ds->cancel();
        QCOMPARE(model.rowCount(), 3);
        // refresh reloads the rows and returns to the row with the same id (id 3 at index 2).
        ds->refresh();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(ds->recNo(), 2); // refresh stays on the same id
        // A read-only model drops ItemIsEditable from its cells.
        model.setReadOnly(true);
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    }
};

QTEST_MAIN(TestDataset)
#include "tst_dataset.moc"
