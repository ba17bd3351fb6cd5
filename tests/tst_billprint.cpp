// Printing bills: on every kind's screen "打印" → "新增" → "保存" generates a
// template that prints the bill's header fields, its lines under their
// captions and the grid's footer totals, previews and exports as PDF; a
// template naming a field the data lacks says which template and which field
// in the screen's words, and still opens in the designer to be mended.
#include "BillFixture.h"
#include "app/ScreenRegistry.h"
#include "bills/BillEditors.h"
#include "data/BillKinds.h"
#include "printing/DefaultTemplate.h"
#include "printing/ReportDesigner.h"
#include "printing/TemplateFile.h"
#include "printing/uFrmPrint.h"

#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The text of a PDF as pdftotext reads it, without white space and without words
// of Latin letters: pdftotext drops digits that follow a letter ("G01" reads "G"),
// so only Chinese texts and plain numbers are compared.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qFatal("pdftotext failed: %s", p.readAllStandardError().constData());
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // One glyph serves a character and its radical form in the CJK fonts.
    for (const auto &[radical, character] : {std::pair{0x2EDA, 0x9875}, {0x2ED4, 0x95E8}, {0x6236, 0x6237}})
        text.replace(QChar(radical), QChar(character));
    text.remove(QRegularExpression(QStringLiteral("[-A-Za-z0-9]*[A-Za-z][-A-Za-z0-9]*")));
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

} // namespace

class TestBillPrint : public BillTestCase
{
    Q_OBJECT
    QTemporaryDir tmp;

    void prepare() override
    {
        standardScreens(); // registers the bill editors
        fx->exec(QStringLiteral("delete from tb_report"));
        QDir(TfrmPrint::workingFolder()).removeRecursively();
    }

    // A saved bill of the kind with two lines (螺丝 12 × 2.5, 螺栓 7 × 3), every header field filled.
    QString addBill(int sign)
    {
        const QString guid = QStringLiteral("PRINT%1").arg(sign, 27, 10, QLatin1Char('0'));
        const int inStore = sign < 10 || sign >= 19 ? data.storeA : 0;
        const int outStore = sign >= 10 && sign <= 19 ? data.storeB : 0;
        fx->db().exec(QStringLiteral("insert into tb_in_out_main (guid, bill_no, sign, create_date, in_store_id, "
                                     "out_store_id, customer_id, depart_id, emp_id, crater_id, memo, original_bill_no) "
                                     "values (?, ?, ?, '2024-03-05', ?, ?, ?, ?, ?, 1, '备注甲乙', 'YD7788')"),
                      DbConnection::Kind::Write,
                      {guid, billPrefix(sign) + QStringLiteral("202403050001"), sign, inStore, outStore, data.customer,
                       data.sales, data.salesman});
        const int main = fx->scalar(QStringLiteral("select max(id) from tb_in_out_main")).toInt();
        for (const auto &[goods, quantity, price] :
             {std::tuple{data.screw, 12.0, 2.5}, std::tuple{data.bolt, 7.0, 3.0}})
            fx->db().exec(QStringLiteral("insert into tb_in_out_detail (main_id, guid, goods_id, quantity, price, "
                                         "amount, page_quantity, real_quantity, memo) values (?, ?, ?, ?, ?, ?, 0, ?, "
                                         "'行备注')"),
                          DbConnection::Kind::Write, {main, guid, goods, quantity, price, quantity * price, quantity});
        return guid;
    }

    std::unique_ptr<TfrmBaseBill> openBill(int sign, const QString &guid)
    {
        std::unique_ptr<TfrmBaseBill> bill(createBillEditor(sign, nullptr));
        bill->setBill(guid,
                      fx->scalar(QStringLiteral("select id from tb_in_out_main where guid='%1'").arg(guid)).toInt());
        bill->resize(1200, 760);
        bill->show();
        return bill;
    }

    // Runs the bill's "打印" with `inPrintScreen` playing the person in the print screen.
    void print(TfrmBaseBill &bill, const std::function<void(TfrmPrint *)> &inPrintScreen)
    {
        fx->ui().dialogs.enqueue([inPrintScreen](QDialog *d) {
            auto *screen = qobject_cast<TfrmPrint *>(d);
            if (screen)
                inPrintScreen(screen);
            return int(QDialog::Rejected);
        });
        bill.btnPrintClick();
        QVERIFY(fx->ui().dialogs.isEmpty());
    }

    // Previews the current template; the number of pages the preview shows.
    int preview(TfrmPrint *screen)
    {
        int pages = -1;
        fx->ui().dialogs.enqueue([&pages](QDialog *d) {
            if (auto *view = d->findChild<QPrintPreviewWidget *>()) {
                view->updatePreview();
                pages = view->pageCount();
            }
            return int(QDialog::Accepted);
        });
        screen->btnPreviewClick();
        return pages;
    }

    QString exportPdf(TfrmPrint *screen, const QString &name)
    {
        const QString path = tmp.filePath(name + QStringLiteral(".pdf"));
        fx->ui().fileNames.enqueue(path);
        screen->btnExportPdfClick();
        return path;
    }

    void addGenerated(TfrmPrint *screen, const QString &name)
    {
        screen->btnNewClick();
        screen->edReportName->setText(name);
        screen->btnSaveClick();
    }

private slots:
    void everyKindPrintsItsGeneratedTemplate_data()
    {
        QTest::addColumn<int>("sign");
        for (const BillKind &kind : billKinds())
            QTest::addRow("%d %s", kind.sign, qPrintable(kind.title)) << kind.sign;
    }
    void everyKindPrintsItsGeneratedTemplate()
    {
        QFETCH(int, sign);
        const BillKind &kind = *findBillKind(sign);
        std::unique_ptr<TfrmBaseBill> bill = openBill(sign, addBill(sign));
        QCOMPARE(bill->pnlHeader->edBillNo->text(), kind.prefix + QStringLiteral("202403050001"));
        int pages = 0;
        QString pdf;
        print(*bill, [&](TfrmPrint *screen) {
            addGenerated(screen, kind.title + QStringLiteral("单"));
            pages = preview(screen);
            pdf = exportPdf(screen, kind.prefix);
        });
        QCOMPARE(fx->ui().texts(), QStringList{QStringLiteral("提示|已导出：%1").arg(QDir::toNativeSeparators(pdf))});
        QCOMPARE(pages, 1);

        const QString text = pdfText(pdf);
        // Labels print with the full-width colon, which pdftotext reads as ":".
        const auto label = [](QString caption) { return caption.replace(QStringLiteral("："), QStringLiteral(":")); };
        QStringList expected{kind.title + QStringLiteral("单单号:日期:2024-03-05"),
                             QStringLiteral("原单号:制单:管理员"),
                             QStringLiteral("备注:备注甲乙货号品名规格型号单位"),
                             QStringLiteral("螺丝个"),
                             QStringLiteral("螺栓个"),
                             QStringLiteral("行备注"),
                             QStringLiteral("总共2笔"),
                             QStringLiteral("第1页/共1页")};
        if (!kind.partnerLabel.isEmpty())
            expected << label(kind.partnerLabel) + QStringLiteral("华东商贸");
        if (!kind.departLabel.isEmpty())
            expected << label(kind.departLabel) + QStringLiteral("销售部") + label(kind.employeeLabel) +
                            QStringLiteral("张三");
        if (!kind.inStoreLabel.isEmpty())
            expected << label(kind.inStoreLabel) + QStringLiteral("一号库");
        if (!kind.outStoreLabel.isEmpty())
            expected << label(kind.outStoreLabel) + QStringLiteral("二号库");
        // Quantities, prices and amounts in the company's decimals, the totals last.
        if (sign == 20)
            expected << QStringLiteral("螺丝个0.0012.0012.0030.002.50行备注") << QStringLiteral("总共2笔0.000.0019.00");
        else
            expected << QStringLiteral("螺丝个12.002.5030.00行备注") << QStringLiteral("螺栓个7.003.0021.00行备注")
                     << QStringLiteral("总共2笔19.0051.00");
        for (const QString &part : std::as_const(expected))
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in ") + text));
    }

    // The lines go on over several pages under their captions, repeated on every page;
    // the totals row follows the last line once.
    void longBillRepeatsLineCaptions()
    {
        const QString guid = addBill(11);
        fx->exec(QStringLiteral("insert into tb_in_out_detail (main_id, guid, goods_id, quantity, price, amount) "
                                "select main_id, guid, goods_id, 1, 1, 1 from tb_in_out_detail, "
                                "(select 1 from information_schema.columns limit 60) n where guid='%1'")
                     .arg(guid));
        std::unique_ptr<TfrmBaseBill> bill = openBill(11, guid);
        QCOMPARE(bill->lines().recordCount(), 122);
        QString pdf;
        print(*bill, [&](TfrmPrint *screen) {
            addGenerated(screen, QStringLiteral("销售单"));
            pdf = exportPdf(screen, QStringLiteral("long"));
        });
        const QString text = pdfText(pdf);
        const qsizetype pages = text.count(QStringLiteral("页/共"));
        QVERIFY2(pages >= 3, qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("货号品名规格型号单位")), pages);
        QCOMPARE(text.count(QStringLiteral("总共122笔")), 1);
        QVERIFY(text.contains(QStringLiteral("139.00171.00"))); // 19 + 120, 51 + 120
    }

    // A template whose field the data lacks (a list template made from the lines, as
    // generated before bills had templates of their own) names itself and the field by
    // its caption; "修改" still opens it so that it can be mended.
    void missingFieldIsNamedByCaption()
    {
        std::unique_ptr<TfrmBaseBill> bill = openBill(11, addBill(11));
        const QByteArray old = report::toXml(
            report::generateListTemplate(QStringLiteral("旧销售单"), false, bill->cxGrid1->printColumns()));
        fx->db().exec(QStringLiteral("insert into tb_report (formtype, report_name, report_path, print_all, "
                                     "report_file) values ('销售出库', '旧销售单', '', 1, ?)"),
                      DbConnection::Kind::Write, {old});
        bool designerOpened = false;
        print(*bill, [&](TfrmPrint *screen) {
            QCOMPARE(screen->fdReport.recordCount(), 1);
            preview(screen);
            fx->ui().dialogs.clear(); // no preview opens
            fx->ui().dialogs.enqueue([&designerOpened](QDialog *d) {
                designerOpened = qobject_cast<ReportDesigner *>(d) != nullptr;
                return int(QDialog::Rejected);
            });
            screen->btnDesignClick();
        });
        const QString message = QStringLiteral("打印|报表“旧销售单”中的字段“货号”在主表中没有，无法打印。\n"
                                               "请用“修改”打开这个报表，删除或更换这个字段。");
        QCOMPARE(fx->ui().texts(), QStringList({message, message}));
        QVERIFY(designerOpened);
    }

    // The designer offers sums over the lines' number columns and the page count.
    void designerOffersSumsAndPageCount()
    {
        std::unique_ptr<TfrmBaseBill> bill = openBill(11, addBill(11));
        QStringList sums, system;
        print(*bill, [&](TfrmPrint *screen) {
            addGenerated(screen, QStringLiteral("销售单"));
            fx->ui().dialogs.enqueue([&](QDialog *d) {
                auto *tree = d->findChild<QTreeWidget *>();
                for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                    QTreeWidgetItem *root = tree->topLevelItem(i);
                    for (int c = 0; c < root->childCount(); ++c) {
                        const QString entry = root->child(c)->text(0) + QLatin1Char('|') +
                                              root->child(c)->data(0, Qt::UserRole).toString();
                        if (root->text(0) == QStringLiteral("合计（子表）"))
                            sums << entry;
                        if (root->text(0) == QStringLiteral("系统变量"))
                            system << entry;
                    }
                }
                return int(QDialog::Rejected);
            });
            screen->btnDesignClick();
        });
        QVERIFY2(sums.contains(QStringLiteral("合计 数量|[SUM(子表.\"quantity\")]")), qPrintable(sums.join(u',')));
        QVERIFY(sums.contains(QStringLiteral("合计 金额|[SUM(子表.\"amount\")]")));
        QVERIFY(!sums.join(u',').contains(QStringLiteral("goods_id")));
        QVERIFY(system.contains(QStringLiteral("总页数|[TotalPages#]")));
    }
};

QTEST_MAIN(TestBillPrint)
#include "tst_billprint.moc"
