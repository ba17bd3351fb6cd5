#pragma once

#include "uBaseBill.h"

// The screen of the stock count, a bill of one store (the receiving store,
// "盘点仓："): its grid shows each line's book figures beside the counted
// ones, and its entry bar takes the counted value ("实际金额") after the
// counted quantity. What a count line holds and how goods are counted is the
// document's (BillCountPolicy). Saved, the count brings the book stock of each
// counted goods to what was counted. No stock question on save.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    EntryFigures entryFigures() override;
};
