#pragma once

#include "frames/uRecordEdit.h"

// Partner record dialog: one partner in a property grid under the headings
// "基本信息", "财务" and "系统"; the class comes from the class picker.
class TfrmEditCustomer : public TfrmRecordEdit
{
    Q_OBJECT
public:
    explicit TfrmEditCustomer(QWidget *parent = nullptr);
};
