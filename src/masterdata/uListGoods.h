#pragma once

#include "frames/uListTree.h"

#include <QList>

// Goods ("货品") on the tree of goods classes, changed through the goods
// record dialog or directly in the grid. Also the goods picker: in select
// mode the "选择" column shows a check mark per row that a double-click
// flips; "选择" ends the picker with the current row as selectId. A caller
// reads either selectId and the current row of FDQuery1 (one goods item) or
// the ticked rows (several at once).
class TfrmListGoods : public TfrmListTree
{
    Q_OBJECT
public:
    explicit TfrmListGoods(QWidget *parent = nullptr);

    void setselectmode(bool on) override;

    // Rows of FDQuery1 whose "选择" mark is on, in list order.
    QList<int> checkedRows() const;
    // Ticks or unticks every row the grid shows (the find panel's filter applied).
    void markShownRows(bool on);
    // Ticks every shown row, or unticks them all when all are ticked already:
    // a click on the "选择" header.
    void toggleShownRows();

    QAction *actMarkAll = nullptr;   // "全选", Ctrl+A in the picker
    QAction *actUnmarkAll = nullptr; // "全部取消"

    // The fields a goods picker hands back, and the size it opens at.
    static QStringList pickedFields();
    static QSize pickerSize() { return {1200, 800}; }
    // Runs the picker for several goods at once: every ticked row (empty when cancelled).
    static QList<PickedRow> pickMany(QWidget *owner);

protected:
    void cxGrid1DblClick(int row) override;
    void showEvent(QShowEvent *event) override;
    // Ctrl+A in the picker's grid ticks every shown row (the table would select its cells).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showSelectColumn();
};
