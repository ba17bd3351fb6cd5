#pragma once

#include "BillChecks.h"
#include "BillEntryPolicy.h"
#include "BillHeaderRules.h"
#include "BillLineArithmetic.h"
#include "BillLinePrices.h"
#include "BillSteps.h"
#include "data/Dataset.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class DbConnection;
class QSqlQuery;
struct BillKind;

// One stock bill of one kind, without any widget: its header and lines (two
// cached datasets linked by guid, written together by save()), which bill of
// the kind is shown and how to step to the others, numbering, the checks
// before saving, the stock question as data, the line arithmetic and the
// kind's entry rules (BillEntryPolicy). Nothing reaches the database before
// save() but the number reserved for a new or redated bill. The document
// holds the bill and its life; the rules of its parts are small objects of
// their own: the header's (BillHeaderRules), the navigation statements
// (BillSteps), the checks and the stock question (BillChecks), the prices of
// new lines (BillLinePrices) and the line arithmetic (BillLineArithmetic).
//
// Rights are checked where a change starts (new, edit, lines changed) with
// the kind's title as module, and log rows are written with it, as the bill
// editor has always done; questions and messages are the caller's, except
// that a refused right or a value that does not fit its column says so
// through the interaction service, as every dataset does.
class BillDocument : public QObject
{
    Q_OBJECT
public:
    enum class Step { First, Prior, Next, Last };
    enum class GoodsKey { Barcode, GoodsNo };

    explicit BillDocument(int sign, DbConnection &db, QObject *parent = nullptr);
    ~BillDocument() override;

    int sign() const { return m_sign; }
    const BillKind &kind() const { return m_kind; }
    const BillEntryPolicy &policy() const { return *m_policy; }
    Dataset &header() { return m_header; }
    const Dataset &header() const { return m_header; }
    Dataset &lines() { return m_lines; }
    const Dataset &lines() const { return m_lines; }

    // --- which bill ---------------------------------------------------------------------
    // The bill open() shows; an empty guid shows none.
    void setBill(const QString &guid, int id);
    QString guid() const { return m_guid; }
    int id() const { return m_id; }
    // The kind's latest bill (highest id) becomes the one to show; none: empty.
    void takeLatest();
    // Reads the header and lines of the bill (again); isEmpty() when there is none.
    void open();
    // Another bill of the kind, neither first nor last as far as is known.
    void show(const QString &guid, int id);
    // open(), and when the bill is gone (deleted elsewhere, the data cleared)
    // or none was shown, the kind's latest.
    void refresh();
    // Steps by id within the kind. At an end the bill stays and the flag of
    // that end is set; when no bill of the kind is left at all, none is shown.
    void step(Step to);
    // After the bill of this id was deleted: the next bill of the kind, else
    // the one before, else none.
    void showNeighbourOf(int deletedId);

    bool hasBill() const { return m_header.recNo() >= 0; }
    bool isEmpty() const { return m_empty; }
    bool isFirst() const { return m_first; }
    bool isLast() const { return m_last; }
    // Changes are pending (a new bill, an edited header or line) until save() or cancel().
    bool isEditing() const { return m_editing; }
    // The header is a new bill that was never saved.
    bool isNew() const;

    // --- changing ----------------------------------------------------------------------------
    // Needs the right to change bills (false: said so).
    bool mayChange();
    // A new bill: reserves its number first (a numbering that fails throws
    // DbError and leaves the bill shown as it was), then an empty bill under
    // a new guid with the header's defaults; writes the log row "新增".
    void newBill();
    // The header into edit state (the right and the log row "修改" on the way).
    bool edit();
    // What the header's pickers choose: the id into its field, the name into
    // the column shown beside it (false: refused, said why, or no change).
    // Another department clears the employee; an employee chosen while the
    // bill has no department brings the employee's department along.
    bool setDepartment(int id, const QVariant &name) { return m_headerRules.setDepartment(id, name); }
    bool setEmployee(int id, const QVariant &name, int departId, const QVariant &departName)
    {
        return m_headerRules.setEmployee(id, name, departId, departName);
    }
    // The receiving ("in_store_id") or issuing ("out_store_id") store.
    bool setStore(const QString &field, int id, const QVariant &name)
    {
        return m_headerRules.setStore(field, id, name);
    }
    bool setPartner(int id, const QVariant &name) { return m_headerRules.setPartner(id, name); }

    // --- saving --------------------------------------------------------------------------------
    // The checks of saving: the stores the kind needs, in order, then that
    // there are lines and that each holds a quantity a line may hold.
    std::optional<BillProblem> check() const { return m_checks.check(); }
    // Why a line may not hold this quantity (the counted one on a count); empty when it may.
    QString quantityRefusal(double quantity) const { return m_checks.quantityRefusal(quantity); }
    // Every line that takes more than its issuing store holds (kinds whose
    // bills are checked against stock), in line order; empty when none does.
    QList<BillShortage> shortages() { return m_checks.shortages(m_guid); }
    // Stores the header and the line being edited (false: one was refused and said why).
    bool postEdits();
    // Posts what is being edited and writes header and lines in one
    // transaction (retried as a whole after a deadlock); a bill saved before
    // must still exist. False when a row could not be posted (said why);
    // throws DbError when the server refused, with every change still pending.
    bool save();
    // Drops the pending changes, releases the number reserved for a bill that
    // no saved bill carries, and shows the bill as last saved (after a new
    // bill, the one shown before). Returns the server's message when the
    // number could not be released (the changes are dropped all the same).
    QString cancel();
    // Deletes lines and header in one transaction, writes the log row "删除"
    // and shows the next bill (showNeighbourOf). Throws DbError when the
    // server refused; the bill is then shown as it still is.
    void remove();

    // --- lines -----------------------------------------------------------------------------------
    int lineOfGoods(int goodsId) const;
    // The kind's price for a new line of the goods: from the store the kind prices from.
    double defaultPrice(int goodsId) { return m_prices.defaultPrice(goodsId); }
    // The selling prices of goods on a sales bill, for the bill's customer,
    // in one read for all the goods (BillSalePrices).
    using SalePrices = BillSalePrices;
    QHash<int, SalePrices> salePrices(const QList<int> &goodsIds) const { return m_prices.salePrices(goodsIds); }
    // One goods' prices, kept for its next line: the entry bar's tip and
    // the line it adds then cost one read.
    SalePrices salePricesOf(int goodsId) const { return m_prices.salePricesOf(goodsId); }
    // A new line of the goods at the given price, or the kind's default
    // price; stored at once. On a sales bill the price is the selling price
    // (default: SalePrices::proposed, of the prices salePricesOf() kept for
    // the goods and the bill's customer, else read) and the cost is the
    // kind's default price.
    // False when it was refused (said why): nothing added.
    bool appendLine(const BillGoods &goods, double quantity, std::optional<double> price = {});
    // Many lines at once, in order, each as appendLine(); stops at the first
    // refused. The number of lines added.
    int appendLines(const QList<NewBillLine> &lines);
    // Lines brought in from a sheet, as the kind takes them (a count sets
    // counted figures); the number taken, up to the first refused.
    int takeLines(const QList<NewBillLine> &lines);
    // The kind's prices for new lines of many goods, read at once (defaultPrice of each).
    QHash<int, double> defaultPrices(const QList<int> &goodsIds) { return m_prices.defaultPrices(goodsIds); }
    // The goods the counted store holds (a book quantity or value other than
    // 0) that have no line on the bill, by goods number, each with its book
    // quantity as "page_quantity".
    QList<BillGoods> uncountedGoods();
    // A goods found by bar code or goods number, as the kind enters it (a
    // scan adds to the goods' line).
    bool enterGoods(const BillGoods &goods, const EntryFigures &figures);
    // Goods ticked in a picker: those not yet on the bill become lines, in
    // order, as the kind enters them. The number of lines added.
    int enterPicked(const QList<BillGoods> &goods, const EntryFigures &figures);
    // A new line of the goods with a quantity and a price, not stored yet
    // (postLine() stores it): for a kind that fills in more before it is stored.
    void startLine(const BillGoods &goods, double quantity, double price);
    // The same on a sales bill, with a selling price beside the cost (none: left empty).
    void startSellingLine(const BillGoods &goods, double quantity, double cost, std::optional<double> salePrice);
    // Stores the line being changed, or drops the change when it is refused.
    bool postLine();
    bool deleteLine(int row);
    // The goods whose bar code or goods number is the text, compared as a
    // bound value; goods marked deleted only by bar code, where the kind takes them.
    std::optional<BillGoods> findGoods(GoodsKey key, const QString &text) const;
    // The store that goods entry needs is chosen (the problem when it is not).
    std::optional<BillProblem> entryStoreProblem() const { return m_policy->entryStoreProblem(*this); }
    int storeOf(const QString &field) const;

signals:
    // Editing started or went on (a header or line entered edit), or ended.
    void editingChanged(bool editing);
    // Another bill, or none, is shown (or the same one read again).
    void opened();

private:
    void attachHooks();
    // Reads header and lines of the bill (open() also notes whether there is one and says so).
    void read();
    void setEditing(bool on);
    // The bill found by a navigation statement, then open; false when none was found.
    bool stepTo(const std::optional<BillRef> &bill);
    int appendSellingLines(const QList<NewBillLine> &lines);
    void lockSavedHeader();
    void newLine();

    const int m_sign;
    const BillKind &m_kind;
    DbConnection &m_db;
    std::unique_ptr<BillEntryPolicy> m_policy;
    Dataset m_header;
    Dataset m_lines;
    BillSteps m_steps;
    BillHeaderRules m_headerRules;
    BillChecks m_checks;
    BillLinePrices m_prices;
    BillLineArithmetic m_arithmetic;
    QString m_guid;
    int m_id = 0;
    bool m_empty = false;
    bool m_first = false;
    bool m_last = false;
    bool m_editing = false;
    QString m_newBillNo;
    // The bill shown before newBill(), shown again when the new bill is cancelled.
    QString m_previousGuid;
    int m_previousId = 0;
};

// A goods as a bill takes it, from the current row of a "select * from tb_goods".
BillGoods goodsOf(const QSqlQuery &row);
