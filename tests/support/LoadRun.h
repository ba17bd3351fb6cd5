#pragma once

// Many clerks saving bills at once: the loop of one client, and the check of
// what the clients leave in the database.

#include <QStringList>
#include <QtGlobal>
#include <functional>

class DbConnection;
struct ConnectionSettings;
class QTextStream;
class TfrmDM;

struct LoadClientOptions {
    int seconds = 5;
    int lines = 5;    // lines of every bill
    quint32 seed = 1; // of the random kinds, stores, goods and quantities
};

// Saves bills of random kinds into random stores, with random lines of the
// goods on file, for the given time; each is saved as the bill editor saves a
// new bill: its number reserved first, then header and lines in one
// transaction through saveTogether (run again whole after a deadlock or a
// lock-wait time-out). Writes one line per bill as soon as its save returned:
//   saved <guid> <bill_no> <lines> <quantity sum> <attempts>
//   failed <guid> <bill_no> <message>
void runLoadClient(TfrmDM &dm, const LoadClientOptions &options, QTextStream &out);

// Runs one client process (`program`, ck_load_client) per argument list at
// once against the database of `settings`, and returns every line they wrote.
QStringList runLoadClients(const QString &program, const ConnectionSettings &settings,
                           const QList<QStringList> &arguments);

// Reserves `count` numbers of one kind and day, writing "number <bill_no>" for each.
void reserveNumbers(TfrmDM &dm, int count, QTextStream &out);

// Figures of the clients' lines.
struct LoadTally {
    int saved = 0;
    int failed = 0;
    int retried = 0; // saves that needed more than one attempt
    int attempts = 0;
};
LoadTally tallyLoad(const QStringList &clientLines);

// What is wrong in the database after the clients stopped, given every line
// they wrote: a bill told "saved" that is missing or not whole, a failed bill
// of which anything was written, a bill number that occurs twice (among the
// bills, or among the numbers handed out), a header without lines or lines
// without a header, and stock figures that a rebuild from the bill lines
// changes. Empty when nothing is lost, mixed or half-written. The rebuild
// rewrites the balance tables: run it only when no client is saving.
// `rebuild` recomputes the balances (sp_rebuild_balances) with rights the
// client account lacks; without it, `db` does.
QStringList loadFaults(DbConnection &db, const QStringList &clientLines, const std::function<void()> &rebuild = {});

// Goods, stores and opening stock for the clients to work on.
void writeLoadMasterData(DbConnection &db, int goods, int stores);
