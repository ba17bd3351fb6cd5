#pragma once

#include "BillDocument.h"

#include <QObject>
#include <functional>
#include <optional>

class BillEntryBar;
class GridView;
class QWidget;

// The goods entry of the bill editor: the keys and buttons of its entry bar
// (barcode, goods number, the goods picker, quantity and "确定") turned into
// the document's lookups and entries, with the message and the focus of each
// step. What a goods found or picked becomes is the document's (its kind's
// entry policy). The editor says what the entry bar does not know: the
// figures the next goods takes, what Enter in the quantity box does, and
// where a header field named by a problem is put right.
class BillGoodsEntry : public QObject
{
    Q_OBJECT
public:
    struct Hooks {
        std::function<EntryFigures()> figures;
        std::function<void()> quantityEntered;
        std::function<void(const BillProblem &)> focusProblem;
    };

    // Lives with the entry bar; messages and pickers are shown over `screen`.
    BillGoodsEntry(BillDocument &document, BillEntryBar &bar, GridView &grid, QWidget &screen, Hooks hooks);

    // Enter in the barcode box: the goods of the code onto the bill.
    void barcodeEntered();
    // Enter in the goods-number box: the goods shown, the quantity box next.
    void goodsNoEntered();
    // "确定": the goods of the last lookup onto the bill.
    void confirm();
    // The goods picker: every ticked goods not yet on the bill becomes a line.
    void pick();
    // The store that goods entry needs (false: said why, nothing added).
    bool storeChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The quantity box's figure, when a line may take it (false: said so, the box has the focus).
    bool quantityAccepted();
    // A sales bill's entry bar tells the customer's last price of the goods found, in a tool tip.
    void showLastSalePrice();

    BillDocument &m_document;
    BillEntryBar &m_bar;
    GridView &m_grid;
    QWidget &m_screen;
    Hooks m_hooks;
    // The goods found by the last barcode or goods-number lookup.
    std::optional<BillGoods> m_found;
};
