#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class Dataset;
class DbConnection;

// What stops a bill from being saved, or goods from being entered: a header
// field to fill in (`field`, such as "in_store_id"), a line (`line`, with the
// figure's field), or the bill as a whole ("请输入货品!": neither). `message`
// says what to put right under `caption`.
struct BillProblem {
    QString message;
    QString field;
    int line = -1;
    QString caption = QStringLiteral("数据验证");
};

// A goods that a bill asks more of than its store holds.
struct BillShortage {
    int line = 0; // the line where the stock ran out (the goods' earlier lines draw first)
    int goodsId = 0;
    QString goodsName;
    int storeId = 0;
    QString storeName;
    double onHand = 0; // before this bill, with what the bill as last saved took added back
    double asked = 0;  // by the goods' lines up to this one
};

// The checks of a bill before it is saved, over its header and lines: the
// stores the kind needs, lines that hold what a line may hold, and the stock
// question as data (every line that takes more than its issuing store holds).
class BillChecks
{
public:
    BillChecks(int sign, DbConnection &db, const Dataset &header, const Dataset &lines);

    // The stores the kind needs, in order, then that there are lines and that
    // each holds a quantity a line may hold; the first problem.
    std::optional<BillProblem> check() const;
    // Why a line may not hold this quantity (the counted one on a count); empty when it may.
    QString quantityRefusal(double quantity) const;
    // Every line that takes more than its issuing store holds (kinds whose
    // bills are checked against stock), in line order; `guid` names the bill
    // as last saved, whose own quantities count as still on hand.
    QList<BillShortage> shortages(const QString &guid) const;

private:
    std::optional<BillProblem> lineProblem() const;
    QHash<int, double> stockBeforeThisBill(int storeId, const QString &guid) const;
    int storeOf(const QString &field) const;

    const int m_sign;
    DbConnection &m_db;
    const Dataset &m_header;
    const Dataset &m_lines;
};
