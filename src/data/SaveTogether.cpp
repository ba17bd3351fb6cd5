/*
 * Saves several datasets in one transaction. Open edits are posted first and each dataset's
 * pending changes are snapshotted. Each attempt then runs the callback and applyUpdates in the
 * given order and commits.
 */
#include "SaveTogether.h"

#include "Dataset.h"
#include "DbConnection.h"
#include "DbError.h"

#include <QRandomGenerator>
#include <chrono>
#include <thread>

namespace {

constexpr int kRetries = 3;

// Another client held the rows: the server gave up on this transaction, and
// running it again is likely to succeed.
bool isTransient(const DbError &e)
{
    return e.nativeCode() == QLatin1String("1213") || e.nativeCode() == QLatin1String("1205");
}

void pauseBeforeRetry()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(30, 150)));
}

} // namespace

bool saveTogether(DbConnection &db, const QList<Dataset *> &datasets, const std::function<void()> &insideTransaction)
{
    for (Dataset *ds : datasets)
        if (ds->isEditing() && !ds->post())
            return false;
    // The snapshots are taken once, before the first attempt, so every retry and every failure
    // restores the same pending state.
    QList<Dataset::Snapshot> pending;
    for (const Dataset *ds : datasets)
        pending << ds->pendingSnapshot();
    const auto restore = [&] {
        for (int i = 0; i < datasets.size(); ++i)
            datasets[i]->restorePending(pending[i]);
    };

    // attempt counts from 0 and rethrows at kRetries, so the save runs at most four times.
    for (int attempt = 0;; ++attempt) {
        try {
            TransactionGuard tx(db);
            if (insideTransaction)
                insideTransaction();
            for (Dataset *ds : datasets)
                ds->applyUpdates();
            tx.commit();
            break;
        } catch (const DbError &e) {
            restore();
            if (attempt == kRetries || !isTransient(e))
                throw;
        } catch (...) {
            restore();
            throw;
        }
        pauseBeforeRetry();
    }
    // commitUpdates runs only after the commit succeeded, so a failed save leaves the changes
    // pending.
    for (Dataset *ds : datasets)
        ds->commitUpdates();
    return true;
}
