#pragma once

#include "frames/uBaseBill.h"

// The stock count: a bill of one store (the receiving store, "盘点仓：") whose
// lines keep, beside each goods, its book figures (stock quantity and value
// in that store when the goods was counted) and the counted figures; the
// line's quantity and amount are the differences, counted − book, computed
// before every line is stored. Saved, the count brings the book stock of each
// counted goods to what was counted. Counting a goods again replaces its
// counted figures and reads its book figures afresh. No stock question on save.
class TfrmBill_KCPD final : public TfrmBaseBill
{
    Q_OBJECT
public:
    static constexpr int kSign = 20;
    explicit TfrmBill_KCPD(QWidget *parent = nullptr);

    // The counted value of the next goods ("实际金额"); Enter in it counts the
    // goods of the last lookup, as "确定" does.
    EntryNumberBox *edRealAmount = nullptr;

    // Enter in "实际数量" counts nothing: the person goes on to "实际金额",
    // its figure selected to be typed over.
    void edQuantityEnter() override;
    // The goods picker needs the count store first.
    void edGoodsNoPick() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool fdDetailBeforePost() override;
    bool entryStoreChosen() override;
    void addGoods(const PickedRow &goods) override;
    void appendPicked(const QList<PickedRow> &goods) override;

private:
    int countStore() const;
    // A new line of the goods with its book figures (priced at their average cost).
    void appendCounted(const PickedRow &goods, double bookQuantity, double bookAmount);
};
