#pragma once

#include "data/Dataset.h"

#include <QString>
#include <optional>

// A bill of a kind as the navigation finds it.
struct BillRef {
    QString guid;
    int id = 0;
};

// Which bill of a kind comes first, last, after or before another, by id:
// one indexed statement each; none when the kind has no such bill.
class BillSteps
{
public:
    BillSteps(int sign, DbConnection &db);

    std::optional<BillRef> first();
    std::optional<BillRef> last();
    std::optional<BillRef> after(int id);
    std::optional<BillRef> before(int id);

private:
    std::optional<BillRef> find(const QString &condition);

    const int m_sign;
    Dataset m_query;
};
