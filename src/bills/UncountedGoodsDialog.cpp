/*
 * Builds a read-only dialog listing the goods a counting sheet missed, with their number, name,
 * specs, model, unit and book quantity, and offers two ways out. The caller reads the dialog's
 * result: CountAsZero from 计为零, or Rejected from 不计入 or from closing the window.
 */
#include "UncountedGoodsDialog.h"

#include "data/SlotGuard.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

UncountedGoodsDialog::UncountedGoodsDialog(const QList<BillGoods> &goods, int decimals, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("未盘点"));
    lblSummary =
        new QLabel(QStringLiteral("盘点仓库中有 %1 种货品不在表格中（未盘点）。\n"
                                  "“不计入”：这些货品不进本次盘点，库存保持不变；“计为零”：按实际数量 0 盘点。")
                       .arg(goods.size()),
                   this);
    // These field keys match the header labels below by position. The last one is the book
    // quantity, which is formatted as a number instead of copied as text.
    const QStringList fields{QStringLiteral("goods_no"), QStringLiteral("goods_name"), QStringLiteral("specs"),
                             QStringLiteral("model"),    QStringLiteral("unit"),       QStringLiteral("page_quantity")};
    cxGrid1 = new QTableWidget(int(goods.size()), int(fields.size()), this);
    cxGrid1->setHorizontalHeaderLabels({QStringLiteral("货号"), QStringLiteral("品名"), QStringLiteral("规格"),
                                        QStringLiteral("型号"), QStringLiteral("单位"), QStringLiteral("帐面数量")});
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->verticalHeader()->hide();
    // This is the index of the quantity column, 5 of 0..5; every column before it takes the goods'
    // value as a string.
    const int book = int(fields.size()) - 1;
    for (int r = 0; r < goods.size(); ++r) {
        for (int c = 0; c < book; ++c)
            cxGrid1->setItem(r, c, new QTableWidgetItem(goods[r].value(fields[c]).toString()));
        // For example, a book quantity of 3 with decimals 2 shows as 3.00, right-aligned like the
        // other figures.
        auto *quantity = new QTableWidgetItem(QString::number(goods[r].value(fields[book]).toDouble(), 'f', decimals));
        quantity->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cxGrid1->setItem(r, book, quantity);
    }
    cxGrid1->resizeColumnsToContents();
    // This is set after fitting the columns to their contents, so the other columns keep their
    // fitted widths while column 1 takes the remaining room.
    cxGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch); // the name takes the room

    btnZero = new QPushButton(QStringLiteral("计为零"), this);
    btnLeaveOut = new QPushButton(QStringLiteral("不计入"), this);
    // As the default button, 不计入 answers Enter, and it is the choice that leaves stock unchanged.
    btnLeaveOut->setDefault(true);
    // The value CountAsZero is 10, so it cannot be mistaken for Accepted (1) or Rejected (0).
    connectGuarded(btnZero, &QPushButton::clicked, this, [this] { done(CountAsZero); });
    connectGuarded(btnLeaveOut, &QPushButton::clicked, this, [this] { reject(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnZero);
    buttons->addWidget(btnLeaveOut);
    auto *column = new QVBoxLayout(this);
    column->addWidget(lblSummary);
    column->addWidget(cxGrid1);
    column->addLayout(buttons);
    resize(720, 460);
}
