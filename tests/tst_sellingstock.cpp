// A selling price moves no stock: over the stock history of every kind, the
// stock routines, the balances and the stock cards give the same results
// whether a sales issue's line is sold far above its cost or at its cost,
// and the issue takes from the store exactly its cost.
#include "StockHistory.h"
#include "TestFixture.h"
#include "bills/BillDocument.h"
#include "data/udm.h"

#include <QtTest>

class TestSellingStock : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    QStringList afterCall(const QString &call, const QString &read)
    {
        fx->dm().execSQL(call);
        return fx->rows(read);
    }
    // Everything the stock side of the program reads, as rows.
    QStringList stockResults()
    {
        const QString end = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        QStringList out;
        out << afterCall(QStringLiteral("call sp_store_goods(0,0,0)"), kStoreGoodsRows)
            << afterCall(QStringLiteral("call sp_store_hz('2024-01-01','%1',0,0,0)").arg(end), kSummaryRows)
            << afterCall(
                   QStringLiteral("call sp_store_mx('2024-01-01','%1',0,0,0,1)").arg(end),
                   detailRows(QStringLiteral("goods_id, store_id, in_quantity, in_amount, out_quantity, out_amount, "
                                             "quantity, amount"),
                              {}, QStringLiteral("goods_id, store_id, id")))
            << afterCall(
                   QStringLiteral("call sp_get_borrow_in(0,0,0)"),
                   QStringLiteral(
                       "select goods_id, store_id, quantity, amount from tb_borrow_goods order by goods_id, store_id"))
            << fx->rows(kBalanceRows) << fx->rows(kMonthRows);
        for (const QString &month : {QStringLiteral("2024-06-01"), QDate::currentDate().toString("yyyy-MM-01")})
            out << fx->rows(startBalanceRows(month));
        return out;
    }

private slots:
    void initTestCase()
    {
        fx = std::make_unique<TestFixture>();
        for (const QString &sql : stockHistory())
            fx->exec(sql);
    }
    void cleanupTestCase() { fx.reset(); }

    void aSellingPriceMovesNoStock()
    {
        const QStringList before = fx->rows(expectedStock(0, QString(), 0));
        BillDocument sale(11, fx->db());
        sale.newBill();
        sale.header().setValue(QStringLiteral("out_store_id"), 1);
        sale.header().setValue(QStringLiteral("customer_id"), 1);
        const auto goods =
            sale.findGoods(BillDocument::GoodsKey::GoodsNo,
                           fx->scalar(QStringLiteral("select goods_no from tb_goods where id=1")).toString());
        QVERIFY(goods);
        QVERIFY(sale.appendLine(*goods, 2, 999.0));
        QVERIFY(sale.save());
        const double cost =
            fx->scalar(QStringLiteral("select amount from tb_in_out_detail where guid='%1'").arg(sale.guid()))
                .toDouble();
        QVERIFY(cost > 0 && cost < 2 * 999);

        // The issue takes its cost, and the routines agree with plain sums of the rows.
        const QStringList after = fx->rows(expectedStock(0, QString(), 0));
        QCOMPARE(afterCall(QStringLiteral("call sp_store_goods(0,0,0)"), kStoreGoodsRows), after);
        QStringList changed;
        for (const QString &row : after)
            if (!before.contains(row))
                changed << row;
        QCOMPARE(changed.size(), 1);
        QVERIFY(changed.first().startsWith(QStringLiteral("1 1 ")));

        // Sold at its cost instead: every stock figure stays as it was.
        const QStringList sold = stockResults();
        fx->exec(QStringLiteral("update tb_in_out_detail set sale_price=price, sale_amount=amount where guid='%1'")
                     .arg(sale.guid()));
        QCOMPARE(stockResults(), sold);
    }
};

QTEST_MAIN(TestSellingStock)
#include "tst_sellingstock.moc"
