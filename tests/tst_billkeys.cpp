// The bill editor driven as a clerk drives it: real mouse clicks and key
// presses delivered to whatever holds the focus, through the real grid, its
// delegate and the entry bar.
#include "BillFixture.h"
#include "app/uMain.h"
#include "bills/uBillKinds.h"
#include "bills/uBill_KCPD.h"
#include "data/BillKinds.h"
#include "frames/ButtonEdit.h"
#include "frames/FieldLimits.h"
#include "frames/GridView.h"
#include "masterdata/uListGoods.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace {

// Keys typed on the keyboard: they go to whatever has the focus in the window.
void typeKeys(QWidget *window, const QString &text)
{
    for (QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

void pressKey(QWidget *window, Qt::Key key) { QTest::keyClick(window->windowHandle(), key); }

// A window shown and made the active one, waiting until the window system says so.
bool activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// A double-click with the mouse on a cell of the grid.
void doubleClickCell(QTableView *table, int row, int column)
{
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QWidget *window = table->window();
    const QPoint at = table->viewport()->mapTo(window, cell.center());
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

// A kind's screen opened in its tab of the main window, as the clerk opens it.
template <class Bill>
Bill *openInTab(TfrmMain &window)
{
    const QString action = findBillKind(Bill::kSign)->actionName();
    window.runAction(action);
    return window.actionTab(action)->template findChild<Bill *>();
}

// What a widget looks like on the screen.
QImage looks(QWidget *widget) { return widget->grab().toImage(); }

} // namespace

class TestBillKeys : public BillTestCase
{
    Q_OBJECT

    // Ticks every goods in the goods picker and chooses them.
    void pickAllGoods(TfrmBaseBill &bill)
    {
        fx->ui().dialogs.enqueue([](QDialog *d) {
            auto *picker = qobject_cast<TfrmListGoods *>(d);
            picker->show();
            for (int row = 0; row < picker->FDQuery1.recordCount(); ++row)
                picker->FDQuery1.setClientValue(row, QStringLiteral("select"), true);
            picker->btnSelectClick();
            return picker->result();
        });
        bill.edGoodsNoPick();
    }

private slots:

    // The goods picker fills the lines while the header's remark has the
    // focus; then a double-click on a line's remark opens that cell, and what
    // is typed goes there, even when the window loses and regains the
    // activation meanwhile (as a window manager does after the picker).
    void aDoubleClickedCellTakesWhatIsTyped()
    {
        auto bill = openBill<TfrmBill_CGYK>();
        QVERIFY(activate(bill.get()));
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        bill->pnlHeader->edMemo->setFocus();
        typeKeys(bill.get(), QStringLiteral("head"));
        pickAllGoods(*bill);
        QVERIFY(activate(bill.get()));
        QCOMPARE(bill->lines().recordCount(), 3);

        QTableView *table = bill->cxGrid1->table();
        doubleClickCell(table, 0, bill->cxGrid1->columnOf(QStringLiteral("memo")));
        const QPointer<QWidget> editor = QApplication::focusWidget();
        QVERIFY(editor && table->isAncestorOf(editor));
        typeKeys(bill.get(), QStringLiteral("ab"));
        QWidget other;
        QVERIFY(activate(&other));
        QVERIFY(activate(bill.get()));
        typeKeys(bill.get(), QStringLiteral("cd"));

        QVERIFY2(editor, "the cell's editor was closed");
        QCOMPARE(QApplication::focusWidget(), editor.data());
        pressKey(bill.get(), Qt::Key_Return);

        QCOMPARE(bill->lines().valueAt(0, QStringLiteral("memo")).toString(), QStringLiteral("abcd"));
        QCOMPARE(bill->pnlHeader->edMemo->text(), QStringLiteral("head"));
        QCOMPARE(bill->header().value(QStringLiteral("memo")).toString(), QStringLiteral("head"));
        fx->ui().answers.enqueue(true);
        bill->btnCancelClick();
    }

    // The quantity box takes a plain number and shows what it holds: a key
    // that would make it anything else is refused with a note naming the
    // figure; an emptied box counts as 1, as its tool tip says.
    void theQuantityBoxTakesPlainNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("note"); // empty: none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("added");
        const QString refused = QStringLiteral("数量只能输入数字，最多 2 位小数");
        QTest::newRow("a number") << "2.5"
                                  << ""
                                  << "2.50" << 2.5;
        QTest::newRow("an exponent") << "1e" << refused << "1.00" << 1.0;
        QTest::newRow("a third decimal") << "0.125" << refused << "0.12" << 0.12;
        QTest::newRow("a letter") << "x" << refused << "1.00" << 1.0;
        QTest::newRow("emptied") << ""
                                 << ""
                                 << "1.00" << 1.0;
    }
    void theQuantityBoxTakesPlainNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, note);
        QFETCH(QString, shown);
        QFETCH(double, added);
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        QVERIFY(activate(bill.get()));
        QCOMPARE(bill->pnlEntry->edQuantity->toolTip(), QStringLiteral("只能输入数字；留空按 1 计"));
        bill->pnlEntry->edQuantity->setValue(3); // the last goods' quantity
        bill->pnlEntry->edQuantity->setFocus();
        QTest::keyClick(bill->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        pressKey(bill.get(), Qt::Key_Backspace);
        typeKeys(bill.get(), typed);
        auto *shownNote = bill->pnlEntry->edQuantity->findChild<QLabel *>(QLatin1String(kRejectionNoteName));
        QCOMPARE(shownNote && shownNote->isVisible() ? shownNote->text() : QString(), note);
        bill->pnlEntry->edBarcode->setFocus();
        QCOMPARE(bill->pnlEntry->edQuantity->text(), shown);
        typeKeys(bill.get(), QStringLiteral("6901"));
        pressKey(bill.get(), Qt::Key_Return);
        QCOMPARE(bill->lines().valueAt(0, QStringLiteral("quantity")).toDouble(), added);
        fx->ui().answers.enqueue(true);
        bill->btnCancelClick();
    }

    // A quantity typed into a line's cell that no line may hold is refused by
    // name when the line is left, and the person stays on that cell.
    void aRefusedQuantityKeepsThePersonOnItsCell()
    {
        auto bill = openBill<TfrmBill_CGYK>();
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        scan(*bill, QStringLiteral("6901"));
        scan(*bill, QStringLiteral("6902"));
        QVERIFY(activate(bill.get()));
        QTableView *table = bill->cxGrid1->table();
        const int quantity = bill->cxGrid1->columnOf(QStringLiteral("quantity"));
        doubleClickCell(table, 0, quantity);
        QTest::keyClick(bill->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        typeKeys(bill.get(), QStringLiteral("-3"));
        pressKey(bill.get(), Qt::Key_Return); // the cell takes it and the grid goes on to the next cell
        doubleClickCell(table, 1, quantity);  // leaving the line
        QCoreApplication::processEvents();

        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("数据验证|数量必须大于 0")));
        QCOMPARE(bill->lines().recNo(), 0);
        QVERIFY(bill->lines().isEditing());
        QCOMPARE(table->currentIndex().row(), 0);
        QCOMPARE(table->currentIndex().column(), quantity);
        QCOMPARE(QApplication::focusWidget(), table);
        fx->ui().answers.enqueue(true);
        bill->btnCancelClick();
    }

    // Number, Enter, counted quantity, Enter, counted value, Enter: the count
    // from the keyboard alone, the counted value typed over the box's figure.
    void aCountFromTheKeyboardAlone()
    {
        addOpeningStock(*fx, data.storeA, data.screw, 10, 5);
        TfrmMain window;
        QVERIFY(activate(&window));
        auto *bill = openInTab<TfrmBill_KCPD>(window);
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        QVERIFY(activate(&window)); // back from the store picker
        bill->pnlEntry->rbGoodsNo->click();
        bill->pnlEntry->edGoodsNo->setFocus();
        typeKeys(&window, QStringLiteral("G01"));
        pressKey(&window, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), bill->pnlEntry->edQuantity);
        typeKeys(&window, QStringLiteral("147"));
        pressKey(&window, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), bill->edRealAmount);
        QCOMPARE(bill->edRealAmount->findChild<QLineEdit *>()->selectedText(), QStringLiteral("1.00"));
        typeKeys(&window, QStringLiteral("735"));
        pressKey(&window, Qt::Key_Return);

        QCOMPARE(bill->lines().recordCount(), 1);
        QCOMPARE(bill->lines().valueAt(0, QStringLiteral("real_quantity")).toDouble(), 147.0);
        QCOMPARE(bill->lines().valueAt(0, QStringLiteral("real_amount")).toDouble(), 735.0);
        QCOMPARE(QApplication::focusWidget(), bill->pnlEntry->edGoodsNo->lineEdit());
        fx->ui().answers.enqueue(true);
        bill->btnCancelClick();
    }

    // On a 1600 × 1000 display the count's entry bar, one box longer than an
    // ordinary bill's, still shows a whole goods number, 型号 and 规格.
    void theCountsEntryBarShowsWhatItFinds()
    {
        fx->exec(QStringLiteral("update tb_goods set goods_no='G20240000012', model='不锈钢六角头', "
                                "specs='十二毫米镀锌' where id=%1")
                     .arg(data.screw));
        TfrmMain window;
        window.resize(1600, 1000);
        QVERIFY(activate(&window));
        auto *bill = openInTab<TfrmBill_KCPD>(window);
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        QVERIFY(activate(&window));
        bill->pnlEntry->rbGoodsNo->click();
        bill->pnlEntry->edGoodsNo->setFocus();
        typeKeys(&window, QStringLiteral("G20240000012"));
        pressKey(&window, Qt::Key_Return);
        for (QLineEdit *box :
             {bill->pnlEntry->edGoodsNo->lineEdit(), bill->pnlEntry->edModel, bill->pnlEntry->edSpecs}) {
            QVERIFY(!box->text().isEmpty());
            QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) < box->width() - 8, qPrintable(box->text()));
        }
        fx->ui().answers.enqueue(true);
        bill->btnCancelClick();
    }

    // Enter in an ordinary bill's quantity box with no goods looked up leaves
    // the focus on "确定", which shows it has the focus.
    void aButtonReachedByEnterShowsItsFocus()
    {
        TfrmMain window;
        QVERIFY(activate(&window));
        auto *bill = openInTab<TfrmBill_CGYK>(window);
        newBillInStore(*fx, *bill, QStringLiteral("一号库"));
        QVERIFY(activate(&window)); // back from the store picker
        bill->pnlEntry->rbGoodsNo->click();
        bill->pnlEntry->edQuantity->setFocus();
        pressKey(&window, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), bill->pnlEntry->btnOK);
        const QImage focused = looks(bill->pnlEntry->btnOK);
        bill->pnlEntry->edQuantity->setFocus();
        QVERIFY(looks(bill->pnlEntry->btnOK) != focused);
        fx->ui().answers.enqueue(true);
        bill->btnCancelClick();
    }
};

QTEST_MAIN(TestBillKeys)
#include "tst_billkeys.moc"
