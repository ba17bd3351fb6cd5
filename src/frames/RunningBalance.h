#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class Dataset;

// A balance a report carries down its rows as they arrive
// (ReportDefinition::running): a row's balance is its change added to the
// balance of the row before it, anew from the first row of each run of rows
// whose `group` fields are equal. The result comes ordered by its runs (an
// opening row with the opening balance as its change, then the movements),
// so each row needs only the one before it, also when that one came with
// the page before. The changes are read as decimal text and added exactly,
// so a balance is the number nearest to the exact sum, as the server's
// decimal arithmetic read as DOUBLE would give it.
struct RunningBalance {
    QString name;      // the client field (a number) that shows the balance
    QString change;    // the row's change: a decimal with at most 10 places, read as text
    QStringList group; // the fields that name a run, such as the goods and the warehouse
};

// A decimal of at most 10 places as a whole number of ten-thousand-millionths.
using ExactDecimal = __int128;

// The running balances of one report's result, computed row by row as the
// dataset completes its rows (Dataset::onCalcFields, in the order read).
class RunningBalances
{
public:
    explicit RunningBalances(QList<RunningBalance> balances) : m_balances(std::move(balances)) {}

    bool isEmpty() const { return m_balances.isEmpty(); }
    // A new statement: field positions are looked up again in its result.
    void reset();
    // Sets the balances of `row`, whose preceding row is done.
    void compute(Dataset &ds, int row);

private:
    struct Positions {
        int name = -1;
        int change = -1;
        QList<int> group;
    };
    bool sameRun(const Dataset &ds, const Positions &p, int row, int before) const;

    QList<RunningBalance> m_balances;
    QList<Positions> m_positions;
    // Per balance, the exact sum at each row done so far.
    QList<QVector<ExactDecimal>> m_sums;
};
