#include "BillDocument.h"

#include "data/BillKinds.h"
#include "data/DbConnection.h"
#include "data/DbError.h"
#include "data/SaveTogether.h"
#include "data/SlotGuard.h"
#include "data/uFunction.h"
#include "data/udm.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kHeaderSql = QStringLiteral(
    "SELECT a.*,b.emp_name as 制单,c.store_name as 进仓,d.store_name as 出仓,e.customer_name as 往来单位,\n"
    "f.depart_name as 部门,g.emp_name as 经办人 from tb_in_out_main a \n"
    "left JOIN tb_employee b on (a.crater_id=b.id)\n"
    "left join tb_store c on (c.id=a.in_store_id)\n"
    "left join tb_store d on (d.id=a.out_store_id)\n"
    "left join tb_customer e on (e.id=a.customer_id)\n"
    "left join tb_depart f on (f.id=a.depart_id)\n"
    "left join tb_employee g on (g.id=a.emp_id)\n"
    "where 1=1 and a.guid=?");
const QString kLinesSql = QStringLiteral("select a.*,b.goods_no,b.goods_name,b.model,b.specs,b.unit from "
                                         "tb_in_out_detail a \nleft join tb_goods b on (a.goods_id=b.id)\nwhere 1=1 "
                                         "and a.guid=? order by a.id");
// The start of every navigation statement.
const QString kStepSql = QStringLiteral("select id,guid from tb_in_out_main  where sign=");
const QString kStatus = QStringLiteral("status");
const QString kQuantity = QStringLiteral("quantity");
const QString kPrice = QStringLiteral("price");
const QString kAmount = QStringLiteral("amount");
const QString kGoodsId = QStringLiteral("goods_id");
const QString kSalePrice = QStringLiteral("sale_price");
const QString kSaleAmount = QStringLiteral("sale_amount");

// Goods ids as the list of an IN clause (ids read from the database, never typed text).
QString idList(const QList<int> &ids)
{
    QStringList out;
    for (const int id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}
// The goods fields a line shows beside its goods_id.
const QStringList kGoodsFields{QStringLiteral("goods_no"), QStringLiteral("goods_name"), QStringLiteral("model"),
                               QStringLiteral("specs"), QStringLiteral("unit")};

} // namespace

BillDocument::BillDocument(int sign, DbConnection &db, QObject *parent)
    : QObject(parent), m_sign(sign), m_kind(*findBillKind(sign)), m_db(db), m_policy(BillEntryPolicy::forKind(sign)),
      m_header(db), m_lines(db), m_steps(db)
{
    m_header.setUpdateTable(QStringLiteral("tb_in_out_main"));
    m_header.setCachedUpdates(true);
    // Pending state of the header, for print templates.
    m_header.addClientField(kStatus, QMetaType::QString);
    m_lines.setUpdateTable(QStringLiteral("tb_in_out_detail"));
    m_lines.setCachedUpdates(true);
    m_lines.setFieldCaption(kSalePrice, QStringLiteral("售价"));
    m_lines.setFieldCaption(kSaleAmount, QStringLiteral("销售金额"));
    attachHooks();
}

BillDocument::~BillDocument() = default;

void BillDocument::attachHooks()
{
    m_header.onNewRecord = [this](Dataset &) { newHeader(); };
    m_header.beforeEdit = [this](Dataset &) {
        if (!mayChange())
            return false;
        TfrmDM::instance().writeLog(m_kind.title, QStringLiteral("修改"));
        return true;
    };
    m_header.onFieldChanged = [this](Dataset &, const QString &field) { headerFieldChanged(field); };
    m_header.onDisplayText = [this](const Dataset &, int row, const QString &field, const QVariant &) {
        return field == kStatus ? statusText(row) : QString();
    };
    m_lines.onNewRecord = [this](Dataset &) { newLine(); };
    m_lines.beforeEdit = [this](Dataset &) { return mayChange(); };
    m_lines.beforePost = [this](Dataset &) { return m_policy->beforeLinePost(*this); };
    m_lines.onFieldChanged = [this](Dataset &, const QString &field) { lineFieldChanged(field); };
    for (Dataset *ds : {&m_header, &m_lines})
        connectGuarded(ds, &Dataset::stateChanged, this, [this](Dataset::State state) {
            if (state == Dataset::State::Edit || state == Dataset::State::Insert)
                setEditing(true);
        });
}

void BillDocument::setEditing(bool on)
{
    // Said every time, also when it stays on: a row that a change started
    // (a date typed into a bill that was not there) may have made the bill.
    m_editing = on;
    emit editingChanged(on);
}

bool BillDocument::isNew() const
{
    return hasBill() && m_header.updateStatus(m_header.recNo()) == Dataset::UpdateStatus::Inserted;
}

bool BillDocument::mayChange()
{
    return TfrmDM::instance().requireUserRight(nullptr, m_kind.title, QStringLiteral("can_edit"));
}

int BillDocument::storeOf(const QString &field) const { return m_header.value(field).toInt(); }

// --- which bill ---------------------------------------------------------------------------

void BillDocument::setBill(const QString &guid, int id)
{
    m_guid = guid;
    m_id = id;
}

void BillDocument::takeLatest()
{
    m_steps.setSql(kStepSql + QString::number(m_sign) + QStringLiteral(" order by id desc limit 1 "));
    m_steps.open();
    m_guid = m_steps.isEmpty() ? QString() : m_steps.value(QStringLiteral("guid")).toString();
    m_id = m_steps.isEmpty() ? 0 : m_steps.value(QStringLiteral("id")).toInt();
}

void BillDocument::read()
{
    m_header.setSql(kHeaderSql, {m_guid});
    m_header.open();
    m_lines.setSql(kLinesSql, {m_guid});
    m_lines.open();
}

void BillDocument::open()
{
    read();
    m_empty = m_header.isEmpty();
    emit opened();
}

void BillDocument::show(const QString &guid, int id)
{
    m_first = m_last = false;
    setBill(guid, id);
    open();
}

void BillDocument::refresh()
{
    open();
    if (m_empty) {
        takeLatest();
        open();
    }
}

bool BillDocument::stepTo(const QString &condition)
{
    m_steps.setSql(kStepSql + QString::number(m_sign) + condition);
    m_steps.open();
    if (m_steps.isEmpty())
        return false;
    setBill(m_steps.value(QStringLiteral("guid")).toString(), m_steps.value(QStringLiteral("id")).toInt());
    open();
    return true;
}

void BillDocument::step(Step to)
{
    switch (to) {
    case Step::First:
    case Step::Last: {
        const bool first = to == Step::First;
        if (stepTo(first ? QStringLiteral(" order by id asc limit 1") : QStringLiteral(" order by id desc limit 1"))) {
            m_first = first;
            m_last = !first;
        } else {
            // No bill of the kind is left: the one shown is gone too.
            setBill({}, 0);
            open();
        }
        break;
    }
    case Step::Prior:
        if (!stepTo(QStringLiteral(" and id<%1 order by id desc limit 1").arg(m_id)))
            m_first = true;
        m_last = false;
        break;
    case Step::Next:
        if (stepTo(QStringLiteral(" and id>%1 order by id asc limit 1").arg(m_id)))
            m_first = false;
        else
            m_last = true;
        break;
    }
    emit opened();
}

void BillDocument::showNeighbourOf(int deletedId)
{
    m_first = m_last = false;
    if (stepTo(QStringLiteral(" and id>%1 order by id asc limit 1").arg(deletedId)) ||
        stepTo(QStringLiteral(" and id<%1 order by id desc limit 1").arg(deletedId)))
        return;
    // None of the kind is left: no bill, ready for a new one.
    setBill({}, 0);
    open();
}

// --- new and change -------------------------------------------------------------------------

void BillDocument::newBill()
{
    // Reserved first: when numbering fails, the bill shown stays as it was.
    m_newBillNo = TfrmDM::instance().getBillNo(m_sign, QDateTime::currentDateTime());
    m_previousGuid = m_guid;
    m_previousId = m_id;
    setBill(newGuidText(), 0);
    read();
    m_header.append();
    TfrmDM::instance().writeLog(m_kind.title, QStringLiteral("新增"));
    emit opened();
}

void BillDocument::newHeader()
{
    m_defaulting = true;
    const TUser &user = *TfrmDM::instance().user;
    m_header.setValue(QStringLiteral("create_date"), QDateTime::currentDateTime());
    m_header.setValue(QStringLiteral("is_stop"), false);
    m_header.setValue(QStringLiteral("crater_id"), user.emp_id);
    m_header.setValue(QStringLiteral("制单"), user.name);
    m_header.setValue(QStringLiteral("guid"), m_guid);
    m_header.setValue(QStringLiteral("sign"), m_sign);
    m_header.setValue(QStringLiteral("bill_no"), m_newBillNo);
    m_defaulting = false;
}

void BillDocument::headerFieldChanged(const QString &field)
{
    // Every new bill date renumbers the bill; the number reserved before stays reserved.
    if (field == QLatin1String("create_date") && !m_defaulting)
        m_header.setValue(
            QStringLiteral("bill_no"),
            TfrmDM::instance().getBillNo(m_sign, m_header.value(QStringLiteral("create_date")).toDateTime()));
}

QString BillDocument::statusText(int row) const
{
    switch (m_header.updateStatus(row)) {
    case Dataset::UpdateStatus::Modified:
        return QStringLiteral("Modified");
    case Dataset::UpdateStatus::Inserted:
        return QStringLiteral("Inserted");
    case Dataset::UpdateStatus::Deleted:
        return QStringLiteral("Deleted");
    case Dataset::UpdateStatus::Unmodified:
        break;
    }
    return m_header.isEditing() && m_header.recNo() == row ? QStringLiteral("Modified") : QStringLiteral("Unmodified");
}

bool BillDocument::edit()
{
    if (!hasBill() || !m_header.edit())
        return false;
    setEditing(true);
    return true;
}

bool BillDocument::setPicked(const QString &idField, int id, const QString &nameField, const QVariant &name)
{
    if (!m_header.setValue(idField, id))
        return false;
    m_header.setValue(nameField, name);
    return true;
}

bool BillDocument::setDepartment(int id, const QVariant &name)
{
    // The same department again keeps the employee.
    if (id == m_header.value(QStringLiteral("depart_id")).toInt() ||
        !setPicked(QStringLiteral("depart_id"), id, QStringLiteral("部门"), name))
        return false;
    return setPicked(QStringLiteral("emp_id"), 0, QStringLiteral("经办人"), QString());
}

bool BillDocument::setEmployee(int id, const QVariant &name, int departId, const QVariant &departName)
{
    const bool withoutDepartment = m_header.value(QStringLiteral("depart_id")).toInt() == 0;
    if (!setPicked(QStringLiteral("emp_id"), id, QStringLiteral("经办人"), name))
        return false;
    return !withoutDepartment || setPicked(QStringLiteral("depart_id"), departId, QStringLiteral("部门"), departName);
}

bool BillDocument::setStore(const QString &field, int id, const QVariant &name)
{
    return setPicked(field, id, field == QLatin1String("in_store_id") ? QStringLiteral("进仓") : QStringLiteral("出仓"),
                     name);
}

bool BillDocument::setPartner(int id, const QVariant &name)
{
    return id != m_header.value(QStringLiteral("customer_id")).toInt() &&
           setPicked(QStringLiteral("customer_id"), id, QStringLiteral("往来单位"), name);
}

// --- saving ------------------------------------------------------------------------------------

std::optional<BillProblem> BillDocument::check() const
{
    const auto missing = [this](const QString &field, const QString &message) -> std::optional<BillProblem> {
        if (storeOf(field) != 0)
            return std::nullopt;
        return BillProblem{.message = message, .field = field};
    };
    const QString in = QStringLiteral("in_store_id");
    const QString out = QStringLiteral("out_store_id");
    std::optional<BillProblem> problem;
    switch (billrules::requiredStores(m_sign)) {
    case billrules::RequiredStores::Receiving:
        problem = missing(in, QStringLiteral("请输入进货仓库!"));
        break;
    case billrules::RequiredStores::Issuing:
        problem = missing(out, QStringLiteral("请输入出货仓库!"));
        break;
    case billrules::RequiredStores::Both:
        problem = missing(in, QStringLiteral("请输入调入仓库!"));
        if (!problem)
            problem = missing(out, QStringLiteral("请输入调出仓库!"));
        if (!problem && storeOf(in) == storeOf(out))
            problem = BillProblem{.message = QStringLiteral("调出仓库不能与调入仓库相同!"), .field = out};
        break;
    case billrules::RequiredStores::Counted:
        problem = missing(in, QStringLiteral("请输入盘点仓库!"));
        break;
    }
    if (!problem && m_lines.recordCount() == 0)
        problem = BillProblem{.message = QStringLiteral("请输入货品!")};
    return problem ? problem : lineProblem();
}

std::optional<BillProblem> BillDocument::lineProblem() const
{
    // Lines may come from elsewhere (an older client, another user): each must hold a quantity a line may hold.
    const QString quantityField = billrules::lineQuantityField(m_sign);
    const bool selling = billrules::sellsToCustomer(m_sign);
    for (int row = 0; row < m_lines.recordCount(); ++row) {
        QString field = quantityField;
        QString refusal = quantityRefusal(m_lines.valueAt(row, field).toDouble());
        if (refusal.isEmpty() && selling) {
            field = kSalePrice;
            refusal = billrules::salePriceRefusal(m_lines.valueAt(row, field).toDouble());
        }
        if (refusal.isEmpty())
            continue;
        const QString goods = m_lines.valueAt(row, QStringLiteral("goods_name")).toString();
        return BillProblem{.message = QStringLiteral("第%1行【%2】%3").arg(QString::number(row + 1), goods, refusal),
                           .field = field,
                           .line = row};
    }
    return std::nullopt;
}

QString BillDocument::quantityRefusal(double quantity) const { return billrules::quantityRefusal(m_sign, quantity); }

QHash<int, double> BillDocument::stockBeforeThisBill(int storeId)
{
    QStringList goods;
    for (int row = 0; row < m_lines.recordCount(); ++row)
        goods << QString::number(m_lines.valueAt(row, kGoodsId).toInt());
    goods.removeDuplicates();
    QHash<int, double> stock;
    if (goods.isEmpty())
        return stock;
    const QString store = QString::number(storeId);
    const QString goodsList = goods.join(QLatin1Char(','));
    TfrmDM::instance().execSQL(QStringLiteral("call sp_store_goods(%1,0,0)").arg(store));
    // The stock on hand already lacks what this bill took from the store when
    // it was last saved: that is added back, so that saving it again is not
    // refused for its own quantities.
    QSqlQuery q = m_db.read(
        QStringLiteral("select goods_id, sum(q) from ("
                       "select goods_id, quantity q from temp_store_goods where store_id=%1 and goods_id in (%2) "
                       "union all "
                       "select d.goods_id, d.quantity from tb_in_out_detail d join tb_in_out_main m on m.id=d.main_id "
                       "where m.guid=? and m.out_store_id=%1 and d.goods_id in (%2)"
                       ") x group by goods_id")
            .arg(store, goodsList),
        {m_guid});
    while (q.next())
        stock.insert(q.value(0).toInt(), q.value(1).toDouble());
    return stock;
}

QList<BillShortage> BillDocument::shortages()
{
    QList<BillShortage> out;
    const int store = storeOf(QStringLiteral("out_store_id"));
    if (!billrules::checksStock(m_header.value(QStringLiteral("sign")).toInt()) || store == 0)
        return out;
    const QHash<int, double> stock = stockBeforeThisBill(store);
    // Lines of one goods draw on the same stock, one after the other.
    QHash<int, double> taken;
    for (int row = 0; row < m_lines.recordCount(); ++row) {
        const int goods = m_lines.valueAt(row, kGoodsId).toInt();
        taken[goods] += m_lines.valueAt(row, kQuantity).toDouble();
        if (TfrmDM::instance().formatFloat(stock.value(goods) - taken[goods], 1) >= 0)
            continue;
        out << BillShortage{.line = row,
                            .goodsId = goods,
                            .goodsName = m_lines.valueAt(row, QStringLiteral("goods_name")).toString(),
                            .storeId = store,
                            .storeName = m_header.value(QStringLiteral("出仓")).toString(),
                            .onHand = stock.value(goods),
                            .asked = taken[goods]};
    }
    return out;
}

void BillDocument::lockSavedHeader()
{
    if (isNew())
        return;
    // Locked until the commit, so that two saves of one bill follow each other.
    QSqlQuery q = m_db.read(QStringLiteral("select id from tb_in_out_main where id=? for update"),
                            {m_header.value(QStringLiteral("id"))});
    if (!q.next())
        throw DbError(QStringLiteral("这张单据已被其他用户删除，不能保存!"), QStringLiteral("tb_in_out_main"));
}

bool BillDocument::postEdits()
{
    return (!m_header.isEditing() || m_header.post()) && (!m_lines.isEditing() || m_lines.post());
}

bool BillDocument::save()
{
    if (!hasBill() || !postEdits() || !takeCostsOfNewLines())
        return false;
    if (!saveTogether(m_db, {&m_header, &m_lines}, [this] { lockSavedHeader(); }))
        return false;
    m_id = m_header.value(QStringLiteral("id")).toInt();
    m_empty = false;
    setEditing(false);
    return true;
}

QString BillDocument::cancel()
{
    const QString billNo = hasBill() ? m_header.value(QStringLiteral("bill_no")).toString() : QString();
    const bool wasNew = isNew();
    QString refusal;
    try {
        TransactionGuard tx(m_db);
        for (Dataset *ds : {&m_header, &m_lines})
            ds->cancelUpdates();
        // A number that no saved bill carries was reserved for this work: release it.
        if (!billNo.isEmpty() &&
            !m_db.read(QStringLiteral("select bill_no from tb_in_out_main where bill_no=?"), {billNo}).next())
            m_db.exec(QStringLiteral("delete from tb_bill_no where bill_no=?"), DbConnection::Kind::Write, {billNo});
        tx.commit();
    } catch (const DbError &e) {
        refusal = e.message();
    }
    if (wasNew)
        setBill(m_previousGuid, m_previousId);
    setEditing(false);
    open();
    return refusal;
}

void BillDocument::remove()
{
    const QString guid = m_header.value(QStringLiteral("guid")).toString();
    try {
        m_header.deleteRecord();
        saveTogether(m_db, {&m_header}, [this, &guid] {
            m_db.exec(QStringLiteral("delete from tb_in_out_detail where guid=?"), DbConnection::Kind::Write, {guid});
        });
        TfrmDM::instance().writeLog(m_kind.title, QStringLiteral("删除"));
    } catch (const DbError &) {
        open(); // the bill as it still is
        throw;
    }
    showNeighbourOf(m_id);
}

// --- lines -------------------------------------------------------------------------------------

int BillDocument::lineOfGoods(int goodsId) const
{
    for (int row = 0; row < m_lines.recordCount(); ++row)
        if (m_lines.valueAt(row, kGoodsId).toInt() == goodsId)
            return row;
    return -1;
}

double BillDocument::defaultPrice(int goodsId)
{
    const bool issuing = billrules::pricesFromIssuingStore(m_sign);
    return TfrmDM::instance().getPrice(
        m_sign, storeOf(issuing ? QStringLiteral("out_store_id") : QStringLiteral("in_store_id")), goodsId);
}

void BillDocument::startLine(const BillGoods &goods, double quantity, double price)
{
    m_lines.append();
    m_lines.setValue(kGoodsId, goods.id);
    for (const QString &field : kGoodsFields)
        m_lines.setValue(field, goods.value(field));
    m_lines.setValue(kQuantity, quantity);
    m_lines.setValue(kPrice, price);
}

QHash<int, BillDocument::SalePrices> BillDocument::salePrices(const QList<int> &goodsIds) const
{
    QHash<int, SalePrices> prices;
    if (goodsIds.isEmpty())
        return prices;
    // The customer's last sales line of each goods (the newest bill, its last
    // line) beside the goods' 出库价, for every goods in one read.
    QSqlQuery q =
        m_db.read(QStringLiteral("select g.id, l.sale_price, nullif(g.out_price, 0) from tb_goods g left join ("
                                 "select d.goods_id, d.sale_price, row_number() over (partition by d.goods_id "
                                 "order by m.id desc, d.id desc) n from tb_in_out_main m "
                                 "join tb_in_out_detail d on d.guid=m.guid and d.goods_id in (%1) "
                                 "where m.customer_id=? and m.sign=11 and d.sale_price is not null"
                                 ") l on l.goods_id=g.id and l.n=1 where g.id in (%1)")
                      .arg(idList(goodsIds)),
                  {m_header.value(QStringLiteral("customer_id")).toInt()});
    const auto price = [&q](int column) {
        return q.value(column).isNull() ? std::nullopt : std::optional<double>(q.value(column).toDouble());
    };
    while (q.next())
        prices.insert(q.value(0).toInt(), {.last = price(1), .listed = price(2)});
    return prices;
}

BillDocument::SalePrices BillDocument::salePricesOf(int goodsId) const { return salePrices({goodsId}).value(goodsId); }

QHash<int, double> BillDocument::averageCosts(int storeId, const QList<int> &goodsIds) const
{
    QHash<int, double> costs;
    if (goodsIds.isEmpty())
        return costs;
    // The balances the triggers keep: one indexed read for every goods at once.
    QSqlQuery q = m_db.read(QStringLiteral("select goods_id, sum(quantity), sum(amount) from tb_stock_balance "
                                           "where goods_id in (%1) and (store_id=? or ?=0) group by goods_id")
                                .arg(idList(goodsIds)),
                            {storeId, storeId});
    while (q.next())
        costs.insert(q.value(0).toInt(), TfrmDM::instance().averagePrice(q.value(1).toDouble(), q.value(2).toDouble()));
    return costs;
}

bool BillDocument::takeCostsOfNewLines()
{
    if (!billrules::costsAtSave(m_sign))
        return true;
    // Lines saved before keep their cost: saving a bill again (a corrected
    // remark) does not revalue goods that left the store long ago.
    QList<int> rows;
    QList<int> goods;
    for (int row = 0; row < m_lines.recordCount(); ++row)
        if (m_lines.updateStatus(row) == Dataset::UpdateStatus::Inserted) {
            rows << row;
            goods << m_lines.valueAt(row, kGoodsId).toInt();
        }
    const QHash<int, double> costs = averageCosts(storeOf(QStringLiteral("out_store_id")), goods);
    const int current = m_lines.recNo();
    for (const int row : rows) {
        const QVariant held = m_lines.valueAt(row, kPrice);
        const double cost = costs.value(m_lines.valueAt(row, kGoodsId).toInt());
        if (!held.isNull() && held.toDouble() == cost)
            continue;
        if (!m_lines.setRecNo(row) || !m_lines.setValue(kPrice, cost) || !m_lines.post())
            return false;
    }
    // The person stays on the line they were on.
    m_lines.setRecNo(current);
    return true;
}

void BillDocument::startSellingLine(const BillGoods &goods, double quantity, double cost,
                                    std::optional<double> salePrice)
{
    startLine(goods, quantity, cost);
    m_lines.setValue(kSalePrice, salePrice ? QVariant(*salePrice) : QVariant());
}

bool BillDocument::appendLine(const BillGoods &goods, double quantity, std::optional<double> price)
{
    // On a sales bill the price given is the selling price; the cost is the kind's own.
    if (billrules::sellsToCustomer(m_sign))
        startSellingLine(goods, quantity, defaultPrice(goods.id), price ? price : salePricesOf(goods.id).proposed());
    else
        startLine(goods, quantity, price ? *price : defaultPrice(goods.id));
    return postLine();
}

int BillDocument::appendSellingLines(const QList<NewBillLine> &lines)
{
    // The prices of every goods in one read each, not a lookup per goods.
    QList<int> goods;
    for (const NewBillLine &line : lines)
        goods << line.goods.id;
    const QHash<int, SalePrices> proposed = salePrices(goods);
    const bool costed = billrules::costsAtSave(m_sign);
    const QHash<int, double> costs =
        costed ? averageCosts(storeOf(QStringLiteral("out_store_id")), goods) : QHash<int, double>();
    int added = 0;
    for (const NewBillLine &line : lines) {
        const int id = line.goods.id;
        startSellingLine(line.goods, line.quantity, costed ? costs.value(id) : defaultPrice(id),
                         line.price ? line.price : proposed.value(id).proposed());
        if (!postLine())
            break;
        ++added;
    }
    return added;
}

int BillDocument::appendLines(const QList<NewBillLine> &lines)
{
    if (billrules::sellsToCustomer(m_sign))
        return appendSellingLines(lines);
    int added = 0;
    for (const NewBillLine &line : lines) {
        if (!appendLine(line.goods, line.quantity, line.price))
            break;
        ++added;
    }
    return added;
}

int BillDocument::takeLines(const QList<NewBillLine> &lines)
{
    return lines.isEmpty() ? 0 : m_policy->takeLines(*this, lines);
}

QHash<int, double> BillDocument::defaultPrices(const QList<int> &goodsIds)
{
    const bool issuing = billrules::pricesFromIssuingStore(m_sign);
    return TfrmDM::instance().getPrices(
        m_sign, storeOf(issuing ? QStringLiteral("out_store_id") : QStringLiteral("in_store_id")), goodsIds);
}

QList<BillGoods> BillDocument::uncountedGoods()
{
    QSet<int> onBill;
    for (int row = 0; row < m_lines.recordCount(); ++row)
        onBill.insert(m_lines.valueAt(row, kGoodsId).toInt());
    QStringList ids;
    const QHash<int, TfrmDM::GoodsStock> book =
        TfrmDM::instance().getGoodsStores(storeOf(QStringLiteral("in_store_id")));
    for (auto it = book.cbegin(); it != book.cend(); ++it)
        if (!onBill.contains(it.key()) && (it->quantity != 0 || it->amount != 0))
            ids << QString::number(it.key());
    QList<BillGoods> out;
    if (ids.isEmpty())
        return out;
    // Ids read from the server, joined as numbers.
    QSqlQuery q = m_db.read(QStringLiteral("select * from tb_goods where id in (%1) order by goods_no, id")
                                .arg(ids.join(QLatin1Char(','))));
    while (q.next()) {
        out << goodsOf(q);
        out.last().fields.insert(QStringLiteral("page_quantity"), book.value(out.last().id).quantity);
    }
    return out;
}

bool BillDocument::enterGoods(const BillGoods &goods, const EntryFigures &figures)
{
    return m_policy->enterGoods(*this, goods, figures);
}

int BillDocument::enterPicked(const QList<BillGoods> &goods, const EntryFigures &figures)
{
    // A goods already on the bill keeps its line as it is.
    QSet<int> onBill;
    for (int row = 0; row < m_lines.recordCount(); ++row)
        onBill.insert(m_lines.valueAt(row, kGoodsId).toInt());
    QList<BillGoods> added;
    for (const BillGoods &one : goods) {
        if (onBill.contains(one.id))
            continue;
        onBill.insert(one.id);
        added << one;
    }
    return added.isEmpty() ? 0 : m_policy->enterPicked(*this, added, figures);
}

bool BillDocument::postLine()
{
    if (m_lines.post())
        return true;
    // Refused (a figure too large for its column, say, and said so): the line stays as it was.
    m_lines.cancel();
    return false;
}

bool BillDocument::deleteLine(int row)
{
    if (row < 0 || row >= m_lines.recordCount() || (m_lines.recNo() != row && !m_lines.setRecNo(row)))
        return false;
    m_lines.deleteRecord();
    setEditing(true);
    return true;
}

void BillDocument::newLine()
{
    m_lines.setValue(QStringLiteral("guid"), m_guid);
    // The header's integer id (main_id) is not written here: a new bill's id
    // exists only once its header is written, inside the save. A line that
    // is to carry it takes it here for a saved bill, and from the header's
    // insert for a new one.
    if (!m_kind.inReason.isEmpty())
        m_lines.setValue(QStringLiteral("in_reason"), m_kind.inReason);
    if (!m_kind.outReason.isEmpty())
        m_lines.setValue(QStringLiteral("out_reason"), m_kind.outReason);
}

void BillDocument::lineFieldChanged(const QString &field)
{
    const bool selling = field == kSalePrice || field == kSaleAmount;
    const int flag = field == kQuantity                         ? 1
                     : field == kPrice || field == kSalePrice   ? 2
                     : field == kAmount || field == kSaleAmount ? 3
                                                                : 0;
    if (flag == 0 || m_calculating)
        return;
    m_calculating = true;
    // Each figure is held with the company's decimals for its kind; an empty selling price stays empty.
    if (const QVariant value = m_lines.value(field); !selling || !value.isNull())
        m_lines.setValue(field, TfrmDM::instance().formatFloat(value.toDouble(), flag));
    if (field == kQuantity) {
        calculate(kPrice, kAmount, false);
        if (billrules::sellsToCustomer(m_sign))
            calculate(kSalePrice, kSaleAmount, false);
    } else {
        calculate(selling ? kSalePrice : kPrice, selling ? kSaleAmount : kAmount, flag == 3);
    }
    m_calculating = false;
}

void BillDocument::calculate(const QString &priceField, const QString &amountField, bool amountTyped)
{
    const double quantity = m_lines.value(kQuantity).toDouble();
    if (!amountTyped) {
        // No selling price yet: no selling amount either, until the clerk types one.
        const QVariant price = m_lines.value(priceField);
        m_lines.setValue(amountField, price.isNull() && priceField == kSalePrice
                                          ? QVariant()
                                          : QVariant(TfrmDM::instance().formatFloat(quantity * price.toDouble(), 3)));
    } else if (quantity != 0) {
        // The amount stays as typed; the price follows it.
        const QVariant held = m_lines.value(priceField);
        const double price = TfrmDM::instance().formatFloat(m_lines.value(amountField).toDouble() / quantity, 2);
        if (held.isNull() || price != held.toDouble())
            m_lines.setValue(priceField, price);
    }
}

std::optional<BillGoods> BillDocument::findGoods(GoodsKey key, const QString &text) const
{
    // Only the bar code of a kind that takes deleted goods finds them.
    const bool barcode = key == GoodsKey::Barcode;
    const bool liveOnly = !barcode || !m_policy->findsDeletedGoods();
    // The typed or scanned text is bound: whatever it holds, it is only compared.
    QSqlQuery q = m_db.read(QStringLiteral("select * from tb_goods where %1%2=? order by id limit 1")
                                .arg(liveOnly ? QStringLiteral("del=0 and ") : QString(),
                                     barcode ? QStringLiteral("barcode") : QStringLiteral("goods_no")),
                            {text});
    if (!q.next())
        return std::nullopt;
    return goodsOf(q);
}

BillGoods goodsOf(const QSqlQuery &row)
{
    BillGoods goods;
    const QSqlRecord record = row.record();
    for (int i = 0; i < record.count(); ++i)
        goods.fields.insert(record.fieldName(i), row.value(i));
    goods.id = goods.value(QStringLiteral("id")).toInt();
    return goods;
}
