#pragma once

#include "frames/uListTree.h"

// Partners ("往来单位"): suppliers, customers and other counterparts of the
// bills, on the tree of partner classes, changed through the partner record
// dialog or directly in the grid. The tree keeps stopped classes, and the
// list and the picker keep stopped partners: only deletion removes them.
class TfrmListCustomer : public TfrmListTree
{
    Q_OBJECT
public:
    explicit TfrmListCustomer(QWidget *parent = nullptr);
};
