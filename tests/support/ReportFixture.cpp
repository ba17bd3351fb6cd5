/*
 * Writes bills straight into the header and line tables, reads a grid back as text rows, and picks
 * a class in a report's class drop-down. addBill links each bill's lines to its header through a
 * fresh guid. shownRows goes through the grid's shown rows and maps each one to its dataset row.
 */
#include "ReportFixture.h"

#include "TestFixture.h"
#include "data/Dataset.h"
#include "data/uFunction.h"
#include "frames/ClassDropDown.h"
#include "frames/GridView.h"
#include "frames/uBaseReport.h"

#include <QTableView>
#include <QtTest>

void addBill(TestFixture &fx, int sign, int inStore, int outStore, const QString &when, const QList<BillLine> &lines,
             int customer, int depart)
{
    // Shared by every call in the process, so bill numbers keep rising across tests; the third
    // bill written is numbered T0003.
    static int serial = 0;
    const QString guid = newGuidText();
    // An id of 0 becomes NULL, so the column is left empty instead of pointing at a row with id 0.
    auto orNull = [](int id) { return id == 0 ? QVariant() : QVariant(id); };
    fx.db().exec(QStringLiteral("insert into tb_in_out_main (create_date, sign, in_store_id, out_store_id, "
                                "customer_id, depart_id, bill_no, guid) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                 DbConnection::Kind::Write,
                 {when, sign, orNull(inStore), orNull(outStore), orNull(customer), orNull(depart),
                  QStringLiteral("T%1").arg(++serial, 4, 10, QLatin1Char('0')), guid});
    auto orEmpty = [](const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    // The price is derived as amount / quantity, and is 0 for a zero quantity; a quantity of 10
    // with an amount of 25 gives 2.5. An empty outReason falls back to reason, so a single reason
    // covers both sides of the line.
    for (const BillLine &l : lines)
        fx.db().exec(QStringLiteral("insert into tb_in_out_detail (guid, goods_id, quantity, price, amount, "
                                    "in_reason, out_reason) values (?, ?, ?, ?, ?, ?, ?)"),
                     DbConnection::Kind::Write,
                     {guid, l.goods, l.quantity, l.quantity == 0 ? 0 : l.amount / l.quantity, l.amount,
                      orEmpty(l.reason), orEmpty(l.outReason.isEmpty() ? l.reason : l.outReason)});
}

QStringList shownRows(const GridView &grid, const QStringList &fields)
{
    QStringList out;
    const Dataset *ds = grid.dataset();
    for (int shown = 0; shown < grid.shownRowCount(); ++shown) {
        const int row = grid.datasetRow(shown);
        // A shown row with no dataset row is a group row; its title is read from the table model's
        // first column at that shown row.
        if (row < 0) {
            out << QLatin1Char('[') + grid.table()->model()->index(shown, 0).data().toString() + QLatin1Char(']');
            continue;
        }
        QStringList cells;
        for (const QString &field : fields) {
            const QString text = ds->displayText(row, field);
            cells << (text.isEmpty() ? QStringLiteral("-") : text);
        }
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

void chooseClass(TfrmBaseReport &s, const QString &name)
{
    s.edGoodsClassPropertiesButtonClick();
    const auto found = s.dxDBTreeView1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    // The name must match exactly one item anywhere in the tree; otherwise the test fails here
    // before anything is double-clicked.
    QCOMPARE(found.size(), 1);
    emit s.dxDBTreeView1->itemDoubleClicked(found.first(), 0);
}
