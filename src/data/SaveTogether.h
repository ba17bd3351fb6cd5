#pragma once

#include <QList>
#include <functional>

class Dataset;
class DbConnection;

// The one way to save cached datasets that belong together (a bill's header
// and lines, a role's rights): their pending changes are written in one
// transaction, in the order given, after `insideTransaction` has run inside
// it; only when the commit succeeded are they marked saved. When the server
// refuses any part, the transaction is rolled back and every dataset is put
// back in its pending state (new rows lose the ids the rollback discarded),
// so the person can correct and save again. A deadlock or a lock-wait
// time-out, where another client got in the way, runs the whole save again
// (a few times, after a short random pause) before the error is raised.
//
// Returns false, with nothing written, when a row still being edited could
// not be posted (its before-post check refused it and said why); throws
// DbError when the database refused the save.
bool saveTogether(DbConnection &db, const QList<Dataset *> &datasets,
                  const std::function<void()> &insideTransaction = {});
