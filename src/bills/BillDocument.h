#pragma once

#include "BillEntryPolicy.h"
#include "data/Dataset.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class DbConnection;
class QSqlQuery;
struct BillKind;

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

// One stock bill of one kind, without any widget: its header and lines (two
// cached datasets linked by guid, written together by save()), which bill of
// the kind is shown and how to step to the others, numbering, the checks
// before saving, the stock question as data, the line arithmetic and the
// kind's entry rules (BillEntryPolicy). Nothing reaches the database before
// save() but the number reserved for a new or redated bill.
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
    bool setDepartment(int id, const QVariant &name);
    bool setEmployee(int id, const QVariant &name, int departId, const QVariant &departName);
    // The receiving ("in_store_id") or issuing ("out_store_id") store.
    bool setStore(const QString &field, int id, const QVariant &name);
    bool setPartner(int id, const QVariant &name);

    // --- saving --------------------------------------------------------------------------------
    // The checks of saving: the stores the kind needs, in order, then that
    // there are lines and that each holds a quantity a line may hold.
    std::optional<BillProblem> check() const;
    // Why a line may not hold this quantity (the counted one on a count); empty when it may.
    QString quantityRefusal(double quantity) const;
    // Every line that takes more than its issuing store holds (kinds whose
    // bills are checked against stock), in line order; empty when none does.
    QList<BillShortage> shortages();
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
    double defaultPrice(int goodsId);
    // The selling prices of goods on a sales bill, for the bill's customer,
    // in one read for all the goods. The default is the price of the
    // customer's last sales line of the goods, else the goods' 出库价, else
    // none (the clerk types it).
    struct SalePrices {
        std::optional<double> last;   // the customer's last sales line of the goods
        std::optional<double> listed; // the goods' 出库价 (0 counts as none)
        std::optional<double> proposed() const { return last ? last : listed; }
    };
    QHash<int, SalePrices> salePrices(const QList<int> &goodsIds) const;
    SalePrices salePricesOf(int goodsId) const;
    // A new line of the goods at the given price, or the kind's default
    // price; stored at once. On a sales bill the price is the selling price
    // (default: SalePrices::proposed) and the cost is the kind's default price.
    // False when it was refused (said why): nothing added.
    bool appendLine(const BillGoods &goods, double quantity, std::optional<double> price = {});
    // Many lines at once, in order, each as appendLine(); stops at the first
    // refused. The number of lines added.
    int appendLines(const QList<NewBillLine> &lines);
    // Lines brought in from a sheet, as the kind takes them (a count sets
    // counted figures); the number taken, up to the first refused.
    int takeLines(const QList<NewBillLine> &lines);
    // The kind's prices for new lines of many goods, read at once (defaultPrice of each).
    QHash<int, double> defaultPrices(const QList<int> &goodsIds);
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
    // Runs a navigation condition; true when it found a bill, which is then open.
    bool stepTo(const QString &condition);
    std::optional<BillProblem> lineProblem() const;
    // The average cost of each goods in the store (every store: 0), from the
    // kept balances in one read; a goods that never moved there has none.
    QHash<int, double> averageCosts(int storeId, const QList<int> &goodsIds) const;
    // A sales issue's lines not saved yet take the issuing store's average
    // cost (false: a line was refused, said why).
    bool takeCostsOfNewLines();
    int appendSellingLines(const QList<NewBillLine> &lines);
    // Price and amount of one pair (the cost, or the selling price) after a
    // change: quantity × price, or the price from a typed amount.
    void calculate(const QString &priceField, const QString &amountField, bool amountTyped);
    void lockSavedHeader();
    QVector<int> postNewLines();
    QHash<int, double> stockBeforeThisBill(int storeId);
    void newHeader();
    bool setPicked(const QString &idField, int id, const QString &nameField, const QVariant &name);
    void headerFieldChanged(const QString &field);
    QString statusText(int row) const;
    void newLine();
    void lineFieldChanged(const QString &field);

    const int m_sign;
    const BillKind &m_kind;
    DbConnection &m_db;
    std::unique_ptr<BillEntryPolicy> m_policy;
    Dataset m_header;
    Dataset m_lines;
    Dataset m_steps;
    QString m_guid;
    int m_id = 0;
    bool m_empty = false;
    bool m_first = false;
    bool m_last = false;
    bool m_editing = false;
    // Set while a new bill's defaults are written: its date does not renumber it.
    bool m_defaulting = false;
    // Set while the line arithmetic writes its results.
    bool m_calculating = false;
    QString m_newBillNo;
    // The bill shown before newBill(), shown again when the new bill is cancelled.
    QString m_previousGuid;
    int m_previousId = 0;
};

// A goods as a bill takes it, from the current row of a "select * from tb_goods".
BillGoods goodsOf(const QSqlQuery &row);
