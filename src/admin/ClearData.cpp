#include "ClearData.h"

#include "Administrators.h"
#include "data/DbConnection.h"
#include "data/DbError.h"

namespace {
const QString kEmployees = QStringLiteral("职员");
// The built-in employees, under whom the built-in users log in.
const QString kKeptEmployees = QStringLiteral("('admin','test')");
} // namespace

const QVector<ClearData::Group> &ClearData::groups()
{
    static const QVector<Group> all = {
        {QStringLiteral("仓库"), {QStringLiteral("delete from tb_store")}},
        {QStringLiteral("部门"), {QStringLiteral("delete from tb_depart")}},
        // Employees without a number go too.
        {kEmployees, {QStringLiteral("delete from tb_employee where coalesce(emp_no,'') not in ") + kKeptEmployees}},
        {QStringLiteral("计量单位"), {QStringLiteral("delete from tb_unit")}},
        {QStringLiteral("往来单位"), {QStringLiteral("delete from tb_customer")}},
        {QStringLiteral("货品"), {QStringLiteral("delete from tb_goods")}},
        // The balance triggers take each row's stock out.
        {QStringLiteral("期初库存"), {QStringLiteral("delete from tb_store_begin")}},
        // Headers, then lines, without a balance trigger per line; the balances are rebuilt from the opening stock.
        {QStringLiteral("出入库单据"), {QStringLiteral("call sp_clear_bills()")}},
        {QStringLiteral("操作日志"), {QStringLiteral("delete from tb_user_log")}},
    };
    return all;
}

void ClearData::run(DbConnection &db, const QStringList &captions)
{
    TransactionGuard transaction(db);
    if (captions.contains(kEmployees) &&
        Administrators::count(db, QStringLiteral("e.emp_no in ") + kKeptEmployees) == 0)
        throw DbError(QStringLiteral("清除职员后将没有可以登录的管理员用户。请先在“用户”中让一个管理员用户使用编号为 "
                                     "admin 或 test 的职员。"),
                      kEmployees);
    for (const Group &group : groups())
        if (captions.contains(group.caption))
            for (const QString &sql : group.statements)
                db.exec(sql);
    transaction.commit();
}

ConnectionSettings ClearData::connectionSettings(const ConnectionSettings &program)
{
    ConnectionSettings s = program;
    s.readTimeout = kReadTimeout;
    return s;
}
