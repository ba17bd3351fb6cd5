/*
 * Runs and checks the concurrent load test. runLoadClient is the loop inside each client process
 * and writes one text line per outcome: "saved guid bill_no lines quantity attempts", "failed guid
 * bill_no message" or, from reserveNumbers, "number bill_no". runLoadClients starts the client
 * processes and collects their lines. tallyLoad counts the outcomes, and loadFaults checks the
 * lines against the database and compares the stock figures with a rebuild. writeLoadMasterData
 * prepares the stores, goods and opening stock the clients work on.
 */
#include "LoadRun.h"

#include "StockHistory.h"
#include "TestFixture.h"
#include "data/BillKinds.h"
#include "data/DbError.h"
#include "data/SaveTogether.h"
#include "data/udm.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>
#include <QUuid>

namespace {

QList<int> ids(DbConnection &db, const QString &table)
{
    QList<int> found;
    // Only rows not marked deleted are listed, in id order.
    QSqlQuery q = db.read(QStringLiteral("select id from %1 where del=0 order by id").arg(table));
    while (q.next())
        found << q.value(0).toInt();
    return found;
}

// This is what a client reports about one bill; quantity is the sum of its line quantities.
struct Bill {
    QString guid;
    QString billNo;
    int lines = 0;
    double quantity = 0;
};

// The stores a bill of the kind names, as the editor requires them.
void chooseStores(Dataset &header, int sign, const QList<int> &stores, QRandomGenerator &random)
{
    // stores must not be empty. A second store equal to the first is moved to the next one in the
    // list, wrapping around. With [4,7,9], a first and second of 9 gives 4. With a single store,
    // both stay the same.
    const int first = stores[random.bounded(int(stores.size()))];
    int second = stores[random.bounded(int(stores.size()))];
    if (second == first)
        second = stores[(stores.indexOf(first) + 1) % stores.size()];
    // Receiving and counted kinds set only the receiving store and issuing kinds only the issuing
    // one. Kinds that need both get the first store as receiving and the second as issuing.
    switch (billrules::requiredStores(sign)) {
    case billrules::RequiredStores::Receiving:
    case billrules::RequiredStores::Counted:
        header.setValue(QStringLiteral("in_store_id"), first);
        break;
    case billrules::RequiredStores::Issuing:
        header.setValue(QStringLiteral("out_store_id"), first);
        break;
    case billrules::RequiredStores::Both:
        header.setValue(QStringLiteral("in_store_id"), first);
        header.setValue(QStringLiteral("out_store_id"), second);
        break;
    }
}

// One new bill, saved as the bill editor saves it; returns the attempts the save took.
int saveNewBill(TfrmDM &dm, Bill &bill, const QList<int> &goods, const QList<int> &stores, int lineCount,
                QRandomGenerator &random)
{
    const BillKind &kind = billKinds()[random.bounded(int(billKinds().size()))];
    // The number is reserved before anything else. If the save then fails, the number still
    // appears in the failed line.
    bill.billNo = dm.getBillNo(kind.sign, QDateTime::currentDateTime());
    DbConnection &db = dm.FDConnection1;
    Dataset header(db), lines(db);
    // The guid is new, so both datasets open empty; they are opened for their columns and update
    // tables.
    header.setSql(QStringLiteral("select * from tb_in_out_main where guid=?"), {bill.guid});
    header.setUpdateTable(QStringLiteral("tb_in_out_main"));
    lines.setSql(QStringLiteral("select * from tb_in_out_detail where guid=? order by id"), {bill.guid});
    lines.setUpdateTable(QStringLiteral("tb_in_out_detail"));
    for (Dataset *ds : {&header, &lines}) {
        // With cached updates nothing reaches the database until saveTogether writes header and
        // lines together.
        ds->setCachedUpdates(true);
        ds->open();
    }
    header.append();
    header.setValue(QStringLiteral("guid"), bill.guid);
    header.setValue(QStringLiteral("sign"), kind.sign);
    header.setValue(QStringLiteral("bill_no"), bill.billNo);
    header.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime());
    chooseStores(header, kind.sign, stores, random);
    // Lines in random order, so that two bills may take the same goods in opposite orders.
    QList<int> picked = goods;
    // This Fisher–Yates shuffle gives each bill its own order of goods.
    for (int i = picked.size() - 1; i > 0; --i)
        picked.swapItemsAt(i, random.bounded(i + 1));
    for (int i = 0; i < lineCount; ++i) {
        // bounded(20) gives 0 to 19, so quantities run from 1 to 20.
        const double quantity = 1 + random.bounded(20);
        lines.append();
        lines.setValue(QStringLiteral("guid"), bill.guid);
        // Lines beyond the number of goods wrap around: 3 goods and 5 lines use picked[0], [1],
        // [2], [0], [1].
        lines.setValue(QStringLiteral("goods_id"), picked[i % picked.size()]);
        lines.setValue(QStringLiteral("quantity"), quantity);
        lines.setValue(QStringLiteral("price"), 2.5);
        // Every line costs 2.5, so quantity 4 gives amount 10.
        lines.setValue(QStringLiteral("amount"), quantity * 2.5);
        lines.setValue(QStringLiteral("in_reason"), kind.inReason);
        lines.setValue(QStringLiteral("out_reason"), kind.outReason);
        lines.post();
        bill.quantity += quantity;
    }
    bill.lines = lineCount;
    int attempts = 0;
    // saveTogether runs the callback, and each run adds one to the count returned.
    saveTogether(db, {&header, &lines}, [&attempts] { ++attempts; });
    return attempts;
}

// Four decimals make the client's total and the database sum comparable as text; 37 becomes
// "37.0000".
QString number(double v) { return QString::number(v, 'f', 4); }

} // namespace

void runLoadClient(TfrmDM &dm, const LoadClientOptions &options, QTextStream &out)
{
    QRandomGenerator random(options.seed);
    const QList<int> goods = ids(dm.FDConnection1, QStringLiteral("tb_goods"));
    const QList<int> stores = ids(dm.FDConnection1, QStringLiteral("tb_store"));
    const QDeadlineTimer deadline(options.seconds * 1000);
    while (!deadline.hasExpired()) {
        Bill bill;
        // The guid is made before the save, so a failed line can still name the bill.
        bill.guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        try {
            const int attempts = saveNewBill(dm, bill, goods, stores, options.lines, random);
            out << "saved " << bill.guid << ' ' << bill.billNo << ' ' << bill.lines << ' ' << number(bill.quantity)
                << ' ' << attempts << Qt::endl;
        } catch (const DbError &e) {
            // A failed number reservation is written as "-". Newlines in the message become
            // spaces, so every record stays on one line.
            out << "failed " << bill.guid << ' ' << (bill.billNo.isEmpty() ? QStringLiteral("-") : bill.billNo) << ' '
                << QString(e.message()).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
        }
    }
}

QStringList runLoadClients(const QString &program, const ConnectionSettings &settings,
                           const QList<QStringList> &arguments)
{
    std::vector<std::unique_ptr<QProcess>> clients;
    for (const QStringList &args : arguments) {
        auto p = std::make_unique<QProcess>();
        // Errors go straight to the parent's error output, while standard output is kept for the
        // lines.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The connection options come first and each client's own arguments follow.
        p->start(program, QStringList{QStringLiteral("--host"), settings.host, QStringLiteral("--port"),
                                      QString::number(settings.port), QStringLiteral("--database"), settings.database} +
                              args);
        clients.push_back(std::move(p));
    }
    QStringList lines;
    for (auto &p : clients) {
        // Each client is awaited without a time limit. A client that fails only raises a warning,
        // and its lines are still collected.
        if (!p->waitForFinished(-1) || p->exitCode() != 0)
            qWarning("a load client stopped: %s", qPrintable(p->errorString()));
        lines += QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return lines;
}

void reserveNumbers(TfrmDM &dm, int count, QTextStream &out)
{
    for (int i = 0; i < count; ++i)
        out << "number " << dm.getBillNo(0, QDateTime::currentDateTime()) << Qt::endl;
}

LoadTally tallyLoad(const QStringList &clientLines)
{
    LoadTally t;
    for (const QString &line : clientLines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.value(0) == QLatin1String("saved")) {
            ++t.saved;
            // The sixth field of a saved line is the attempt count, and more than one attempt
            // counts as retried.
            const int attempts = parts.value(5).toInt();
            t.attempts += attempts;
            if (attempts > 1)
                ++t.retried;
        } else if (parts.value(0) == QLatin1String("failed")) {
            ++t.failed;
        }
    }
    return t;
}

QStringList loadFaults(DbConnection &db, const QStringList &clientLines, const std::function<void()> &rebuild)
{
    QStringList faults;
    QSet<QString> numbers;
    for (const QString &line : clientLines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        const QString what = parts.value(0), guid = parts.value(1);
        if (what == QLatin1String("number")) {
            // For number lines the second field is the bill number, and one seen before is
            // reported.
            if (numbers.contains(guid))
                faults << QStringLiteral("number %1 handed out twice").arg(guid);
            numbers.insert(guid);
            continue;
        }
        if (what != QLatin1String("saved") && what != QLatin1String("failed"))
            continue;
        QSqlQuery head =
            db.read(QStringLiteral("select count(*), max(bill_no) from tb_in_out_main where guid=?"), {guid});
        head.next();
        QSqlQuery body = db.read(
            QStringLiteral("select count(*), coalesce(sum(quantity), 0) from tb_in_out_detail where guid=?"), {guid});
        body.next();
        // What the database holds is written as "headers bill_no lines quantity". A missing header
        // leaves bill_no as empty text.
        const QString found = QStringLiteral("%1 %2 %3 %4")
                                  .arg(head.value(0).toInt())
                                  .arg(head.value(1).toString())
                                  .arg(body.value(0).toInt())
                                  .arg(number(body.value(1).toDouble()));
        // A saved bill must appear exactly once with the reported number, lines and quantity, e.g.
        // "1 X 5 37.0000". A failed bill must leave nothing behind, which reads "0  0 0.0000".
        const QString expected = what == QLatin1String("saved")
                                     ? QStringLiteral("1 %1 %2 %3").arg(parts.value(2), parts.value(3), parts.value(4))
                                     : QStringLiteral("0  0 %1").arg(number(0));
        if (found != expected)
            faults << QStringLiteral("%1 bill %2: found \"%3\", expected \"%4\"").arg(what, guid, found, expected);
    }
    // Duplicate bill numbers are searched across the whole header table, not only among the lines
    // given.
    const QStringList twice = TestFixture::rows(
        db, QStringLiteral("select bill_no from tb_in_out_main group by bill_no having count(*) > 1"));
    for (const QString &no : twice)
        faults << QStringLiteral("bill number %1 saved twice").arg(no);
    const int headless =
        TestFixture::rows(db, QStringLiteral("select count(*) from tb_in_out_detail d where not exists "
                                             "(select 1 from tb_in_out_main m where m.guid = d.guid)"))
            .value(0)
            .toInt();
    const QStringList lineless =
        TestFixture::rows(db, QStringLiteral("select guid from tb_in_out_main m where not exists "
                                             "(select 1 from tb_in_out_detail d where d.guid = m.guid)"));
    if (headless > 0)
        faults << QStringLiteral("%1 lines without a header").arg(headless);
    for (const QString &guid : lineless)
        faults << QStringLiteral("header %1 without lines").arg(guid);
    // The balance and month rows are read before the rebuild and compared, in order, with the rows
    // after it. The caller's rebuild is used when given, the stored procedure otherwise.
    const QStringList kept = TestFixture::rows(db, kBalanceRows) + TestFixture::rows(db, kMonthRows);
    if (rebuild)
        rebuild();
    else
        db.exec(QStringLiteral("call sp_rebuild_balances()"));
    const QStringList rebuilt = TestFixture::rows(db, kBalanceRows) + TestFixture::rows(db, kMonthRows);
    if (kept != rebuilt)
        faults << QStringLiteral("stock figures differ from a rebuild (%1 rows kept, %2 rebuilt)")
                      .arg(kept.size())
                      .arg(rebuilt.size());
    return faults;
}

void writeLoadMasterData(DbConnection &db, int goods, int stores)
{
    // Stores and goods are numbered L1, L2 and so on.
    for (int s = 1; s <= stores; ++s)
        db.exec(QStringLiteral("insert into tb_store (store_no, store_name, del, is_stop) values (?, ?, 0, 0)"),
                DbConnection::Kind::Write, {QStringLiteral("L%1").arg(s), QStringLiteral("仓库%1").arg(s)});
    for (int g = 1; g <= goods; ++g)
        db.exec(QStringLiteral("insert into tb_goods (class_id, goods_no, goods_name, unit, in_price, del, is_stop) "
                               "values (1, ?, ?, '个', 2.5, 0, 0)"),
                DbConnection::Kind::Write, {QStringLiteral("L%1").arg(g), QStringLiteral("货品%1").arg(g)});
    // The cross join gives every store 100 of every goods at 2.5 (amount 250), including stores
    // and goods already in the tables.
    db.exec(QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity, price, amount, del) "
                           "select s.id, g.id, 100, 2.5, 250, 0 from tb_store s cross join tb_goods g"));
}
