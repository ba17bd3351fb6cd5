#include "BillDocument.h"
#include "BillLinePosting.h"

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
const QString kStatus = QStringLiteral("status");
const QString kQuantity = QStringLiteral("quantity");
const QString kPrice = QStringLiteral("price");
const QString kGoodsId = QStringLiteral("goods_id");
const QString kSalePrice = QStringLiteral("sale_price");
// The goods fields a line shows beside its goods_id.
const QStringList kGoodsFields{QStringLiteral("goods_no"), QStringLiteral("goods_name"), QStringLiteral("model"),
                               QStringLiteral("specs"), QStringLiteral("unit")};

} // namespace

BillDocument::BillDocument(int sign, DbConnection &db, QObject *parent)
    : QObject(parent), m_sign(sign), m_kind(*findBillKind(sign)), m_db(db), m_policy(BillEntryPolicy::forKind(sign)),
      m_header(db), m_lines(db), m_steps(sign, db), m_headerRules(sign, m_header),
      m_checks(sign, db, m_header, m_lines), m_prices(sign, db, m_header), m_arithmetic(sign, m_lines)
{
    m_header.setUpdateTable(QStringLiteral("tb_in_out_main"));
    m_header.setCachedUpdates(true);
    // Pending state of the header, for print templates.
    m_header.addClientField(kStatus, QMetaType::QString);
    m_lines.setUpdateTable(QStringLiteral("tb_in_out_detail"));
    m_lines.setCachedUpdates(true);
    m_lines.setInsertVia(QStringLiteral("temp_bill_lines"), kBillLinesHandedOverFrom,
                         [this] { return postBillLines(m_db, m_header.value(QStringLiteral("id"))); });
    m_lines.setFieldCaption(kSalePrice, QStringLiteral("售价"));
    m_lines.setFieldCaption(QStringLiteral("sale_amount"), QStringLiteral("销售金额"));
    attachHooks();
}

BillDocument::~BillDocument() = default;

void BillDocument::attachHooks()
{
    m_header.onNewRecord = [this](Dataset &) { m_headerRules.fillNew(m_guid, m_newBillNo); };
    m_header.beforeEdit = [this](Dataset &) {
        if (!mayChange())
            return false;
        TfrmDM::instance().writeLog(m_kind.title, QStringLiteral("修改"));
        return true;
    };
    m_header.onFieldChanged = [this](Dataset &, const QString &field) { m_headerRules.fieldChanged(field); };
    m_header.onDisplayText = [this](const Dataset &, int row, const QString &field, const QVariant &) {
        return field == kStatus ? m_headerRules.statusText(row) : QString();
    };
    m_lines.onNewRecord = [this](Dataset &) { newLine(); };
    // New lines are written with their header's id, known once the header is
    // written in the same save: the server then need not look the header up
    // by guid, a read that would lock a range of that index until the commit
    // and hold up other clients' new bills meanwhile.
    m_lines.beforeApply = [this](Dataset &lines) {
        lines.setNewRowsValue(QStringLiteral("main_id"), m_header.value(QStringLiteral("id")));
    };
    m_lines.beforeEdit = [this](Dataset &) { return mayChange(); };
    m_lines.beforePost = [this](Dataset &) { return m_policy->beforeLinePost(*this); };
    m_lines.onFieldChanged = [this](Dataset &, const QString &field) { m_arithmetic.fieldChanged(field); };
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
    const std::optional<BillRef> latest = m_steps.last();
    setBill(latest ? latest->guid : QString(), latest ? latest->id : 0);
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

bool BillDocument::stepTo(const std::optional<BillRef> &bill)
{
    if (!bill)
        return false;
    setBill(bill->guid, bill->id);
    open();
    return true;
}

void BillDocument::step(Step to)
{
    switch (to) {
    case Step::First:
    case Step::Last: {
        const bool first = to == Step::First;
        if (stepTo(first ? m_steps.first() : m_steps.last())) {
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
        if (!stepTo(m_steps.before(m_id)))
            m_first = true;
        m_last = false;
        break;
    case Step::Next:
        if (stepTo(m_steps.after(m_id)))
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
    if (stepTo(m_steps.after(deletedId)) || stepTo(m_steps.before(deletedId)))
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

bool BillDocument::edit()
{
    if (!hasBill() || !m_header.edit())
        return false;
    setEditing(true);
    return true;
}

// --- saving ------------------------------------------------------------------------------------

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
    if (!hasBill() || !postEdits() || !m_prices.takeCostsOfNewLines(m_lines))
        return false;
    if (!saveTogether(m_db, {&m_header, &m_lines}, [this] { lockSavedHeader(); }))
        return false;
    m_prices.forgetSalePrices();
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

void BillDocument::startLine(const BillGoods &goods, double quantity, double price)
{
    m_lines.append();
    m_lines.setValue(kGoodsId, goods.id);
    for (const QString &field : kGoodsFields)
        m_lines.setValue(field, goods.value(field));
    m_lines.setValue(kQuantity, quantity);
    m_lines.setValue(kPrice, price);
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
        startSellingLine(goods, quantity, defaultPrice(goods.id),
                         price ? price : m_prices.takeSalePricesOf(goods.id).proposed());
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
        costed ? m_prices.averageCosts(storeOf(QStringLiteral("out_store_id")), goods) : QHash<int, double>();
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
    // exists only once its header is written, inside the save, where every
    // new line takes it (attachHooks).
    if (!m_kind.inReason.isEmpty())
        m_lines.setValue(QStringLiteral("in_reason"), m_kind.inReason);
    if (!m_kind.outReason.isEmpty())
        m_lines.setValue(QStringLiteral("out_reason"), m_kind.outReason);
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
