#pragma once

#include "uBaseBill.h"

// The bill kinds that use the editor as it is: inbound (codes 0 to 5),
// outbound (10 to 15) and the warehouse transfer (19). Each is the bill editor
// with its code; title, header fields, line reasons, required stores, stock
// check and default price follow from the code (data/BillKinds.h). The
// purchase receipt, the outbound kinds and the transfer keep the entry mode
// in their saved layout; the other inbound kinds always open in barcode entry.
// The stock count has its own screen (uBill_KCPD.h).

class TfrmBill_CGYK final : public TfrmBaseBill
{
    Q_OBJECT
public:
    static constexpr int kSign = 0;
    explicit TfrmBill_CGYK(QWidget *parent = nullptr);
};

class TfrmBill_XSYK final : public TfrmBaseBill
{
    Q_OBJECT
public:
    static constexpr int kSign = 1;
    explicit TfrmBill_XSYK(QWidget *parent = nullptr);
};

class TfrmBill_SCYK final : public TfrmBaseBill
{
    Q_OBJECT
public:
    static constexpr int kSign = 2;
    explicit TfrmBill_SCYK(QWidget *parent = nullptr);
};

class TfrmBill_LLYK final : public TfrmBaseBill
{
    Q_OBJECT
public:
    static constexpr int kSign = 3;
    explicit TfrmBill_LLYK(QWidget *parent = nullptr);
};

class TfrmBill_JHYK final : public TfrmBaseBill
{
    Q_OBJECT
public:
    static constexpr int kSign = 4;
    explicit TfrmBill_JHYK(QWidget *parent = nullptr);
};

class TfrmBill_HHYK final : public TfrmBaseBill
{
    Q_OBJECT
public:
    static constexpr int kSign = 5;
    explicit TfrmBill_HHYK(QWidget *parent = nullptr);
};

class TfrmBill_CGTK final : public TfrmBaseBill
{
    Q_OBJECT
public:
    static constexpr int kSign = 10;
    explicit TfrmBill_CGTK(QWidget *parent = nullptr);
};

class TfrmBill_XSCK final : public TfrmBaseBill
{
    Q_OBJECT
public:
    static constexpr int kSign = 11;
    explicit TfrmBill_XSCK(QWidget *parent = nullptr);
};

class TfrmBill_SCCK final : public TfrmBaseBill
{
    Q_OBJECT
public:
    static constexpr int kSign = 12;
    explicit TfrmBill_SCCK(QWidget *parent = nullptr);
};

class TfrmBill_LLCK final : public TfrmBaseBill
{
    Q_OBJECT
public:
    static constexpr int kSign = 13;
    explicit TfrmBill_LLCK(QWidget *parent = nullptr);
};

class TfrmBill_HHCK final : public TfrmBaseBill
{
    Q_OBJECT
public:
    static constexpr int kSign = 14;
    explicit TfrmBill_HHCK(QWidget *parent = nullptr);
};

class TfrmBill_JHCK final : public TfrmBaseBill
{
    Q_OBJECT
public:
    static constexpr int kSign = 15;
    explicit TfrmBill_JHCK(QWidget *parent = nullptr);
};

// Goods moved from the issuing store ("调出仓：") to the receiving store
// ("调入仓："): both must be chosen and differ, every line carries both
// reasons, lines are priced at the issuing store's average cost and checked
// against its stock on save.
class TfrmBill_CKDB final : public TfrmBaseBill
{
    Q_OBJECT
public:
    static constexpr int kSign = 19;
    explicit TfrmBill_CKDB(QWidget *parent = nullptr);
};
