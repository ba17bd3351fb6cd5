// Company information: the row shown on both pages, edit state from typing,
// decimal places limited to 0-10, saving that applies the settings at once,
// a refused save that keeps the dialog open, and the main window's action.
#include "TestFixture.h"
#include "app/uMain.h"
#include "masterdata/uCompany.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

// The fixture is built once for the whole run and reset before every test, so each test starts
// from the same company row and sees only the messages its own steps produce.
class TestCompany : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // Looks up the editor bound to a field and casts it to QLineEdit; the cast yields null if that
    // field's editor is some other widget, and the tests dereference the result directly.
    QLineEdit *text(TfrmCompany &d, const QString &field) { return qobject_cast<QLineEdit *>(d.editorOf(field)); }

private slots:
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init() { fx->reset(); }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    void showsTheRowOnBothPages()
    {
        fx->exec(QStringLiteral("update tb_company set contact='王五', price_size=4, KCPD_mark='PD'"));
        TfrmCompany d;
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("公司信息"));
        QCOMPARE(d.cxPageControl1->tabText(0), QStringLiteral("基础信息"));
        QCOMPARE(d.cxPageControl1->tabText(1), QStringLiteral("单据前缀"));
        QVERIFY(d.btnSaveNew->isHidden());
        QCOMPARE(d.edCompanyName->text(), QStringLiteral("我的公司"));
        QCOMPARE(text(d, QStringLiteral("contact"))->text(), QStringLiteral("王五"));
        QCOMPARE(d.edPriceSize->value(), 4);
        QCOMPARE(text(d, QStringLiteral("KCPD_mark"))->text(), QStringLiteral("PD"));
        // The fields not changed above keep their values from the reset row, here "CGYK" for
        // CGYK_mark.
        QCOMPARE(text(d, QStringLiteral("CGYK_mark"))->text(), QStringLiteral("CGYK"));
        // longestAccepted reports how many characters the editor takes, so this checks a length
        // limit of 50 on the name and 10 on each prefix.
        QCOMPARE(TestFixture::longestAccepted(text(d, QStringLiteral("company_name"))), 50);
        QCOMPARE(TestFixture::longestAccepted(text(d, QStringLiteral("CKDB_mark"))), 10);
        QCOMPARE(d.focusWidget(), d.edCompanyName);
        // Nothing typed yet: nothing to save.
        QVERIFY(!d.btnsave->isEnabled() && !d.btncancel->isEnabled());
        // Saving an unchanged record shows no message and leaves the dialog open.
        d.btnsaveClick();
        QVERIFY(fx->ui().texts().isEmpty());
        QVERIFY(d.isVisible());
    }

    void typingStartsEditing()
    {
        TfrmCompany d;
        d.show();
        QTest::keyClicks(text(d, QStringLiteral("tel")), QStringLiteral("123"));
        // A keystroke puts the dataset into Edit and writes the text into the field at once,
        // before any save.
        QCOMPARE(d.FDQuery1.state(), Dataset::State::Edit);
        QVERIFY(d.btnsave->isEnabled() && d.btncancel->isEnabled());
        QCOMPARE(d.FDQuery1.value(QStringLiteral("tel")).toString(), QStringLiteral("123"));
        // Cancel discards and closes without a question.
        QSignalSpy rejected(&d, &QDialog::rejected);
        d.btncancelClick();
        QCOMPARE(rejected.count(), 1);
        QVERIFY(fx->ui().texts().isEmpty());
        // The row in the database is untouched: tel reads back as an empty string.
        QCOMPARE(fx->scalar(QStringLiteral("select tel from tb_company")).toString(), QString());
    }

    void decimalsBetweenZeroAndTen_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("kept");
        // One value on each side of the range and one at each end: -1 is raised to 0 and 11
        // lowered to 10.
        QTest::newRow("below") << -1 << 0;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("ten") << 10 << 10;
        QTest::newRow("above") << 11 << 10;
    }
    void decimalsBetweenZeroAndTen()
    {
        QFETCH(int, asked);
        QFETCH(int, kept);
        TfrmCompany d;
        // All three spin boxes share the same 0-10 range.
        for (QSpinBox *spin : {d.edQuantitySize, d.edPriceSize, d.edAmountSize}) {
            spin->setValue(asked);
            QCOMPARE(spin->value(), kept);
        }
        // The clamped value, not the asked one, reaches the dataset; only amount_size is read back
        // here.
        QCOMPARE(d.FDQuery1.value(QStringLiteral("amount_size")).toInt(), kept);
    }

    void typedDecimalsAboveTenRefused()
    {
        TfrmCompany d;
        d.show();
        d.edQuantitySize->setFocus();
        d.edQuantitySize->selectAll();
        // Whatever the spin box keeps of the two keystrokes, neither the widget nor the field may
        // end above 10.
        QTest::keyClicks(d.edQuantitySize, QStringLiteral("12"));
        QVERIFY(d.edQuantitySize->value() <= 10);
        QVERIFY(d.FDQuery1.value(QStringLiteral("quantity_size")).toInt() <= 10);
    }

    void saveAppliesAtOnce()
    {
        TfrmCompany d;
        d.show();
        // Baseline before saving: with the reset number of places, 7.5 comes back unchanged.
        QCOMPARE(fx->dm().formatFloat(7.5, 3), 7.5);
        d.edAmountSize->setValue(0);
        // Nothing is selected first, so "X" is appended to the existing "XSCH" and "XSCHX" is
        // stored.
        QTest::keyClicks(text(d, QStringLiteral("XSCH_mark")), QStringLiteral("X"));
        // Selecting first makes the typed name replace the old one instead of extending it.
        d.edCompanyName->selectAll();
        QTest::keyClicks(d.edCompanyName, QStringLiteral("ACME Ltd"));
        d.btnsaveClick();
        // texts() lists each message shown as caption|text; a successful save shows exactly one.
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|保存成功!")));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(fx->scalar(QStringLiteral("select amount_size from tb_company")).toInt(), 0);
        QCOMPARE(fx->scalar(QStringLiteral("select XSCH_mark from tb_company")).toString(), QStringLiteral("XSCHX"));
        QCOMPARE(fx->scalar(QStringLiteral("select company_name from tb_company")).toString(),
                 QStringLiteral("ACME Ltd"));
        // The data module rounds with the new places without restarting.
        QCOMPARE(fx->dm().formatFloat(7.5, 3), 8.0);
        // The data module's own company row is reread, not only the rounding settings.
        QCOMPARE(fx->dm().fdCompany.value(QStringLiteral("company_name")).toString(), QStringLiteral("ACME Ltd"));
        // Bill numbers do not take the prefix.
        QVERIFY(fx->dm().getBillNo(11, QDateTime::currentDateTime()).startsWith(QStringLiteral("XSCK")));
    }

    void refusedSaveKeepsTheDialogOpen()
    {
        // A rule of the server's own that the dialog does not know; the table goes back as it was.
        fx->adminExec(
            QStringLiteral("alter table tb_company add constraint company_quantity_small check (quantity_size < 5)"));
        // The guard drops the constraint even when a check below fails and returns early, so later
        // tests on the same database do not inherit it.
        const auto dropRule = qScopeGuard(
            [this] { fx->adminExec(QStringLiteral("alter table tb_company drop constraint company_quantity_small")); });
        TfrmCompany d;
        d.show();
        // 8 breaks the server's rule quantity_size < 5, which the dialog's 0-10 range accepts.
        d.edQuantitySize->setValue(8);
        d.btnsaveClick();
        // The refusal reaches the user as a single Info message captioned 错误 that carries the
        // server's text, including the constraint name.
        QCOMPARE(fx->ui().messages.size(), 1);
        QCOMPARE(fx->ui().messages.first().kind, ScriptedInteraction::Kind::Info);
        QCOMPARE(fx->ui().messages.first().caption, QStringLiteral("错误"));
        QVERIFY2(fx->ui().messages.first().text.contains(QStringLiteral("company_quantity_small")),
                 qPrintable(fx->ui().messages.first().text));
        // The dialog was not accepted and stays open.
        QCOMPARE(d.result(), 0);
        // The record stays in Edit with the value 8 still shown, so it can be corrected without
        // retyping.
        QCOMPARE(d.FDQuery1.state(), Dataset::State::Edit);
        QCOMPARE(d.edQuantitySize->value(), 8);
        // The data module still holds 2, its value before the refused save.
        QCOMPARE(fx->dm().fdCompany.value(QStringLiteral("quantity_size")).toInt(), 2);
        // Corrected, it saves.
        fx->ui().clear();
        // 3 satisfies the rule, so this save goes through.
        d.edQuantitySize->setValue(3);
        d.btnsaveClick();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("保存|保存成功!")));
        QCOMPARE(fx->dm().fdCompany.value(QStringLiteral("quantity_size")).toInt(), 3);
    }

    void closingWhileEditingAsks()
    {
        TfrmCompany d;
        d.show();
        // One keystroke is enough to put the record into Edit.
        QTest::keyClicks(text(d, QStringLiteral("fax")), QStringLiteral("1"));
        // The queued false answers the question with no, so the close is cancelled and the dialog
        // stays visible.
        fx->ui().answers.enqueue(false);
        d.close();
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("退出|数据已修改尚未保存，确定要退出吗？")));
        QVERIFY(d.isVisible());
    }

    void mainWindowRunsItModally()
    {
        TfrmMain w;
        QString caption;
        // The queued handler receives the dialog the action opens, records its title only if it is
        // a TfrmCompany, and returns Rejected as its result.
        fx->ui().dialogs.enqueue([&caption](QDialog *dialog) {
            if (qobject_cast<TfrmCompany *>(dialog))
                caption = dialog->windowTitle();
            return int(QDialog::Rejected);
        });
        w.runAction(QStringLiteral("actCompany"));
        QCOMPARE(caption, QStringLiteral("公司信息"));
        // An empty queue shows the action opened a dialog and used up the handler.
        QVERIFY(fx->ui().dialogs.isEmpty());
    }
};

QTEST_MAIN(TestCompany)
#include "tst_company.moc"
