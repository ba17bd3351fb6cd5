// Bringing a shop's data in from spreadsheets: the readers of .xlsx, .xls and
// CSV, the list screens' "导入" (column matching, every problem at once, the
// preview, one transaction), the template, and what bad files and bad cells give.
#include "TestFixture.h"
#include "data/UnitConverionPy.h"
#include "frames/GridExport.h"
#include "frames/export/CompoundFile.h"
#include "frames/import/ImportDialogs.h"
#include "frames/import/Sheet.h"
#include "masterdata/uListCustomer.h"
#include "masterdata/uListEmployee.h"
#include "masterdata/uListGoods.h"
#include "masterdata/uListStore.h"
#include "masterdata/uListStoreBegin.h"
#include "masterdata/uListUnit.h"

#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// What an import showed: the problem list ("row|column|value|reason") or the preview's first line.
struct ImportSeen {
    // Holds the problem rows in the order the problems table lists them. It stays empty when no
    // problems dialog appeared.
    QStringList problems;
    // Stays empty when the import stopped before the preview. This is how a refused import, or one
    // with problems, is told apart from one that reached the choice.
    QString preview;
};

using ScreenFactory = std::function<std::unique_ptr<TfrmBaseList>()>;

// Turns a screen type into a factory the data tables can carry. Each call builds a new screen, so
// every data row starts with its own instance.
template <class Screen>
ScreenFactory screenOf()
{
    return [] { return std::make_unique<Screen>(); };
}

// A workbook written by tests/tools/make_xlsx.py from its JSON description.
void writeHandMadeXlsx(const QString &path, const QByteArray &json)
{
    // The output path and the description are passed to the script as arguments. QVERIFY here
    // returns only from this helper, but its failure still fails the running test.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(CK_SOURCE_DIR "/tests/tools/make_xlsx.py"), path, QString::fromUtf8(json)});
    // Waits at most 30 seconds. A nonzero exit fails with the script's error output as the
    // message.
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A file that cannot be opened fails the test. The bytes are written unchanged, with no text
    // conversion.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The sheet of a file that must read; a refusal fails the test with its message.
Sheet readOrFail(const QString &path)
{
    try {
        // readSheet reports a refusal by throwing ImportError. qFail records its message, and the
        // empty Sheet returned makes the caller's row-count check fail as well.
        return readSheet(path);
    } catch (const ImportError &e) {
        QTest::qFail(qPrintable(e.message()), __FILE__, __LINE__);
        return {};
    }
}

QStringList cellTexts(const SheetRow &row)
{
    QStringList texts;
    for (const QVariant &cell : row.cells)
        texts << cellText(cell);
    // Trailing empty texts are dropped, so rows compare equal whatever blank cells a reader adds
    // at the end. For example, "货号", "品名", "" becomes "货号", "品名"; blanks between filled cells
    // stay.
    while (!texts.isEmpty() && texts.last().isEmpty())
        texts.removeLast();
    return texts;
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestFixture> fx;

    // Runs "导入" of a screen on a file: the column dialog (adjusted by
    // `columns` when given) is confirmed, the problems are read, or the preview
    // is answered with `choice` (Rejected: cancelled).
    ImportSeen runImport(TfrmBaseList &screen, const QString &path, int choice,
                         const std::function<void(ImportColumnsDialog &)> &columns = {})
    {
        ImportSeen seen;
        // The screen's file request takes this name. It stays queued if the import stops before
        // asking for a file, which importNeedsTheAddRight counts on.
        fx->ui().fileNames.enqueue(path);
        // The first handler answers the column dialog. Any other dialog arriving in its place is
        // rejected, which ends the import.
        fx->ui().dialogs.enqueue([columns](QDialog *d) {
            auto *dialog = qobject_cast<ImportColumnsDialog *>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            if (columns)
                columns(*dialog);
            dialog->accept();
            // result() is returned rather than Accepted because accept() can refuse, as when one
            // list column is chosen for two sheet columns. The import then stops here.
            return dialog->result();
        });
        // `seen` is captured by reference. This holds because the handlers run inside
        // btnImportClick below, and any leftovers are cleared before runImport returns.
        fx->ui().dialogs.enqueue([&seen, choice](QDialog *d) {
            if (auto *problems = qobject_cast<ImportProblemsDialog *>(d)) {
                for (const QVariantList &row : problems->problemTable().rows)
                    seen.problems << QStringLiteral("%1|%2|%3|%4")
                                         .arg(row[0].toString(), row[1].toString(), row[2].toString(),
                                              row[3].toString());
                // Rejecting the problems dialog ends the import with nothing written.
                return int(QDialog::Rejected);
            }
            if (auto *preview = qobject_cast<ImportPreviewDialog *>(d))
                seen.preview = preview->lblSummary->text().section(QLatin1Char('\n'), 0, 0);
            // For the preview, AddOnly or AddAndUpdate picks how rows are written, and Rejected
            // cancels.
            return choice;
        });
        screen.btnImportClick();
        // A refusal before the dialogs leaves them unused.
        fx->ui().dialogs.clear();
        return seen;
    }

    // Every file these tests write or read lives in the fixture's work folder.
    QString work(const QString &name) const { return fx->workPath(name); }

private slots:
    // One fixture serves all test slots and is dropped after the last one.
    void initTestCase() { fx = std::make_unique<TestFixture>(); }
    void cleanupTestCase() { fx.reset(); }
    void init() { fx->reset(); }
    void cleanup() { fx->checkNoUnexpectedDialogs(); }

    // --- readers ---------------------------------------------------------------------------

    void readsEachFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("flag"); // how the format gives a check mark back
        QTest::newRow("xlsx") << "xlsx"
                              << "是";
        QTest::newRow("xls") << "xls"
                             << "1";
        QTest::newRow("csv with byte-order mark") << "csv"
                                                  << "是";
        QTest::newRow("csv in UTF-8 without mark") << "utf8"
                                                   << "是";
        QTest::newRow("csv in GBK") << "gbk"
                                    << "是";
    }
    void readsEachFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, flag);
        // One row has a check mark, a decimal and a date. The other has a negative number, an
        // unset mark, no date, and characters outside the Basic Multilingual Plane that take two
        // UTF-16 units each.
        ExportTable table{{"货号", "品名", "单价", "停用", "日期"},
                          {{"001", "矿泉水", 1.5, true, QDate(2024, 3, 5)}, {"A-2", "𠀀杯😀", -2, false, QVariant()}}};
        // Only xlsx and xls keep their own extension. All three CSV rows write sheet.csv, so the
        // reader must tell the encodings apart from the bytes alone.
        const QString path =
            work(QStringLiteral("sheet.") + (format.startsWith(QLatin1String("xls")) ? format : QStringLiteral("csv")));
        // The first three formats go through the app's own exporters. The utf8 and gbk rows write
        // prepared bytes directly.
        if (format == QLatin1String("xlsx"))
            GridExport::writeXlsx(path, table);
        else if (format == QLatin1String("xls"))
            GridExport::writeXls(path, table);
        else if (format == QLatin1String("csv"))
            GridExport::writeCsv(path, table);
        else if (format == QLatin1String("utf8"))
            writeBytes(path, "货号,品名,单价,停用,日期\n001,矿泉水,1.5,是,2024-03-05\nA-2,𠀀杯😀,-2,否,\n");
        else // the same text in GBK, which has no 𠀀 or 😀
            writeBytes(path, QByteArray::fromHex("bbf5bac52cc6b7c3fb2cb5a5bcdb2ccda3d3c32cc8d5c6da0d0a"
                                                 "3030312cbff3c8aacbae2c312e352ccac72c323032342d30332d30350d0a"));
        const Sheet sheet = readOrFail(path);
        QVERIFY(sheet.rows.size() > 1);
        // Rows keep the sheet's own numbering, with the caption row as 1.
        QCOMPARE(sheet.rows.first().number, 1);
        QCOMPARE(cellTexts(sheet.rows[0]), QStringList({"货号", "品名", "单价", "停用", "日期"}));
        QCOMPARE(cellTexts(sheet.rows[1]).mid(0, 3), QStringList({"001", "矿泉水", "1.5"}));
        // Per the data column, a check mark reads back as 1 from xls and as 是 from the other
        // formats.
        QCOMPARE(cellTexts(sheet.rows[1]).value(3), flag);
        // The date reads back as ISO text from every format.
        QCOMPARE(cellTexts(sheet.rows[1]).value(4), QStringLiteral("2024-03-05"));
        // The GBK file is not checked for the third row, since those characters have no GBK form.
        if (format != QLatin1String("gbk"))
            QCOMPARE(cellTexts(sheet.rows[2]).mid(0, 3), QStringList({"A-2", "𠀀杯😀", "-2"}));
    }

    void readsWhatSpreadsheetProgramsLeave()
    {
        // A merged title, captions in row 2, formulas with their last values,
        // text and rich text with a phonetic guide, date serials, five missing
        // rows and a row of blanks only.
        const QString path = work(QStringLiteral("made.xlsx"));
        writeHandMadeXlsx(path,
                          "{'merge': ['A1:E1'], 'rows': { "
                          "'1': ['货品资料表'], "
                          "'2': ['货号', '品名', '单价', '日期', '备注'], "
                          "'3': [{'inline': '007'}, {'rich': ['矿泉', '水'], 'ph': 'kuang'}, {'f': '1+0.5', 'v': 1.5}, "
                          "{'date': 45292}, {'f': 'A3&\"x\"', 's': '007x'}], "
                          "'4': [' ', {'inline': ''}], "
                          "'10': ['0100', None, '12.50', {'date': 45292.5}, {'bool': True}]}}");
        const Sheet sheet = readOrFail(path);
        QVERIFY(sheet.rows.size() > 1);
        // Rows 1, 2, 3 and 10 remain. Rows 5 to 9 do not exist, and row 4 holds only a space and
        // an empty string, so it is dropped.
        QCOMPARE(sheet.rows.size(), 4);
        QCOMPARE(sheet.rows[0].number, 1);
        QCOMPARE(sheet.rows[2].number, 3);
        // Numbering follows the sheet, so the last row is 10, not 4.
        QCOMPARE(sheet.rows[3].number, 10);
        // A text cell keeps its leading zeros.
        QCOMPARE(sheet.rows[2].cells.value(0), QVariant(QStringLiteral("007")));
        // Rich-text runs are joined and the phonetic guide is left out.
        QCOMPARE(sheet.rows[2].cells.value(1), QVariant(QStringLiteral("矿泉水")));
        // Formulas read as their stored result: 1.5 here, and 007x for the text formula two cells
        // on.
        QCOMPARE(sheet.rows[2].cells.value(2), QVariant(1.5));
        // Serial 45292 reads as 2024-01-01. In the last row, the half day in 45292.5 adds 12:00
        // and turns the value into a date-time.
        QCOMPARE(sheet.rows[2].cells.value(3), QVariant(QDate(2024, 1, 1)));
        QCOMPARE(sheet.rows[2].cells.value(4), QVariant(QStringLiteral("007x")));
        QCOMPARE(sheet.rows[3].cells.value(0), QVariant(QStringLiteral("0100")));
        // "12.50" written as text stays text, trailing zero included, rather than becoming the
        // number 12.5.
        QCOMPARE(sheet.rows[3].cells.value(2), QVariant(QStringLiteral("12.50")));
        QCOMPARE(sheet.rows[3].cells.value(3), QVariant(QDateTime(QDate(2024, 1, 1), QTime(12, 0))));
        QCOMPARE(sheet.rows[3].cells.value(4), QVariant(true));
    }

    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The lengths are given explicitly because the bytes contain zero bytes, where a
        // constructor taking a plain C string would stop.
        QTest::newRow("a picture named .xlsx")
            << "picture.xlsx" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
            << "文件“picture.xlsx”不是 Excel 表格（.xlsx、.xls）或 CSV 文件，无法导入。";
        QTest::newRow("binary named .csv") << "data.csv" << QByteArray("a,b\n\0\1\2", 7)
                                           << "文件“data.csv”不是 Excel 表格（.xlsx、.xls）或 CSV 文件，无法导入。";
        // compoundFile builds a compound document holding one stream of the given name. An
        // EncryptedPackage stream is what brings the password message.
        QTest::newRow("password-protected workbook")
            << "secret.xlsx" << compoundFile(QStringLiteral("EncryptedPackage"), QByteArray(5000, 'x'))
            << "文件“secret.xlsx”设置了打开密码，无法读取。请在 Excel 中取消密码（文件 → 信息 → "
               "保护工作簿 → 用密码进行加密，清空密码）并保存后再导入。";
        QTest::newRow("broken zip") << "broken.xlsx" << QByteArray("PK\x03\x04garbage", 11)
                                    << "文件“broken.xlsx”不是有效的 Excel 工作簿（无法打开压缩内容），无法导入。";
        // A compound file with only a WordDocument stream is refused by the .xls reader. The empty
        // message means only the start of its text is checked.
        QTest::newRow("compound file without a workbook")
            << "other.xls" << compoundFile(QStringLiteral("WordDocument"), QByteArray(600, 'w')) << "";
        // A file with no rows and one with captions only get the same refusal, since a sheet needs
        // at least one row after the captions.
        QTest::newRow("empty file") << "empty.csv" << QByteArray() << "表格“empty.csv”中没有可导入的数据。";
        QTest::newRow("captions only") << "head.csv" << QByteArray("货号,品名\r\n")
                                       << "表格“head.csv”中没有可导入的数据。";
    }
    void refusesWhatItCannotRead()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        writeBytes(work(name), bytes);
        TfrmListGoods s;
        s.show();
        // These refusals come before any dialog, so both queued handlers go unused and runImport
        // clears them.
        const ImportSeen seen = runImport(s, work(name), ImportPreviewDialog::AddOnly);
        QCOMPARE(fx->ui().messages.size(), 1);
        QCOMPARE(fx->ui().messages.first().caption, QStringLiteral("导入"));
        if (message.isEmpty()) // FreeXL's own reason: only that it was refused
            QVERIFY(fx->ui().messages.first().text.startsWith(QStringLiteral("文件“other.xls”不是有效的")));
        else
            QCOMPARE(fx->ui().messages.first().text, message);
        QVERIFY(seen.preview.isEmpty() && seen.problems.isEmpty());
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_goods")).toInt(), 0);
    }

    // --- goods ---------------------------------------------------------------------------

    void goodsSheetIsWrittenAtOnce()
    {
        // 个 already exists, so only 瓶 and 箱 count as new units.
        fx->exec(QStringLiteral("insert into tb_unit (unit_name) values ('个')"));
        const QString path = work(QStringLiteral("货品.csv"));
        // The path 食品/饮料 makes a parent class and a child class. The name full of quotes must be
        // stored exactly as written, and row 0003 leaves price, flag and barcode blank.
        writeBytes(path, "编码,品名,所属分类,单位,入库价,停用,条码\n"
                         "0001,矿泉水,食品/饮料,瓶,1.2,否,6901234567892\n"
                         "0002,' or '1'='1,食品,箱,3,1,\n"
                         "0003,𠀀杯😀,日用,个,,,\n");
        TfrmListGoods s;
        s.show();
        const ImportSeen seen = runImport(s, path, ImportPreviewDialog::AddOnly);
        QCOMPARE(seen.problems, QStringList());
        // The three new classes are 食品, 饮料 under it, and 日用.
        QCOMPARE(seen.preview, QStringLiteral("共 3 行：新增 3 行，修改 0 行，不变 0 行。将新建分类 3 个。"
                                              "将新建计量单位 2 个：瓶、箱。"));
        QCOMPARE(fx->ui().texts().last(),
                 QStringLiteral("导入|导入完成：新增 3 行，更新 0 行。新建分类 3 个。新建计量单位 2 个。"));
        // 食品 gets code 000001, its child 饮料 gets 000001001 (three digits more than the parent),
        // and 日用 gets 000002. Blank price and barcode read back as -, a blank stop flag becomes 0,
        // and 1 marks goods as stopped.
        QCOMPARE(fx->rows(QStringLiteral(
                     "select concat('#', g.goods_no), g.goods_name, g.unit, g.in_price, g.is_stop, "
                     "g.barcode, concat('#', c.class_no), c.class_name from tb_goods g join tb_goods_class c on "
                     "c.id=g.class_id order by g.goods_no")),
                 QStringList({"#0001 矿泉水 瓶 1.2 0 6901234567892 #000001001 饮料",
                              "#0002 ' or '1'='1 箱 3 1 - #000001 食品", "#0003 𠀀杯😀 个 - 0 - #000002 日用"}));
        // Each pym is getPinyinCode of the name as written, quotes included.
        QCOMPARE(fx->rows(QStringLiteral("select pym from tb_goods order by goods_no")),
                 QStringList({getPinyinCode(QStringLiteral("矿泉水")), getPinyinCode(QStringLiteral("' or '1'='1")),
                              getPinyinCode(QStringLiteral("𠀀杯😀"))}));
        // 食品 and 日用 hang under the root class 全部; 饮料 hangs under 食品.
        QCOMPARE(
            fx->rows(QStringLiteral("select c.class_name, p.class_name from tb_goods_class c join tb_goods_class p "
                                    "on p.id=c.parent_id order by c.class_no")),
            QStringList({"食品 全部", "饮料 食品", "日用 全部"}));
        // New units get a pym, while the existing 个 keeps none.
        QCOMPARE(fx->rows(QStringLiteral("select unit_name, pym from tb_unit order by id")),
                 QStringList({"个 -", "瓶 P", "箱 X"}));
        // The import writes one log entry naming the file and the counts.
        QCOMPARE(fx->rows(QStringLiteral("select action from tb_user_log where module='货品' and action like '导入%'")),
                 QStringList(QStringLiteral("导入 货品.csv：新增 3 条，更新 0 条")));
        // The list shows what came in, but for the stopped goods.
        QCOMPARE(s.FDQuery1.recordCount(), 2);
    }

    void everyProblemIsListedAndNothingWritten()
    {
        const QString path = work(QStringLiteral("bad.xlsx"));
        // The name has 51 characters, one more than the 50 allowed.
        const QString longName(51, QChar(0x6C34)); // 水 × 51
        // Rows 10 to 14 are absent, so the reported row numbers must follow the sheet, not the
        // position among the data rows.
        writeHandMadeXlsx(
            path,
            QStringLiteral("{'merge': ['A1:F1'], 'rows': { "
                           "'1': ['货品导入表'], "
                           "'2': ['货号', '品名', '单位', '入库价', '所属分类', '停用'], "
                           "'3': ['0001', '可乐', '瓶', 2, '食品/饮料', '否'], "
                           "'4': ['0001', '雪碧', '瓶', 2], "
                           "'5': ['0002', '%1', '瓶'], "
                           "'6': ['0003', '水', '瓶', -1], "
                           "'7': ['0004', '茶', '瓶', 'abc'], "
                           "'8': ['0005', None, '瓶', 1], "
                           "'9': ['0006', '糖', '包', 1, '食品/饮料/碳酸/可乐'], "
                           "'15': [{'inline': '0007'}, \"' or '1'='1\", '瓶', {'f': '1+1', 'v': 2}, None, '也许'], "
                           "'16': ['0008', '𠀀😀', '瓶', '12.5', {'date': 45292}], "
                           "'17': ['0009', '咖啡', '这是一个很长的计量单位名']}}")
                .arg(longName)
                .toUtf8());
        TfrmListGoods s;
        s.show();
        const ImportSeen seen = runImport(s, path, ImportPreviewDialog::AddOnly);
        // Problems are listed in sheet order, each with its row, caption, the cell as read and the
        // reason. A repeated code is reported on its later row, pointing back to the first. Rows 3
        // and 16 have no problem, and the class refusal text comes from TfrmDM::childClassRefusal.
        QCOMPARE(seen.problems, QStringList({"4|货号|0001|与第 3 行重复", "5|品名|" + longName + "|品名最多 50 个字",
                                             "6|入库价|-1|不能为负数", "7|入库价|abc|不是数字", "8|品名||不能为空",
                                             "9|所属分类|食品/饮料/碳酸/可乐|" +
                                                 TfrmDM::childClassRefusal(QStringLiteral("000000000")),
                                             "15|停用|也许|应填“是”或“否”（也可填 1 或 0）",
                                             "17|单位|这是一个很长的计量单位名|单位最多 10 个字"}));
        QVERIFY(seen.preview.isEmpty());
        // Import is all or nothing: one problem means no goods, no new class or unit and no log
        // entry. The class count stays at the single class already present.
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_goods")).toInt(), 0);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_goods_class")).toInt(), 1);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_unit")).toInt(), 0);
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_user_log where action like '导入%'")).toInt(), 0);

        // With the bad rows gone the rest reads as it should: the formula's
        // value, the code's leading zeros, the date serial in a class cell as text.
        writeHandMadeXlsx(path, "{'rows': { "
                                "'1': ['货号', '品名', '单位', '入库价', '所属分类'], "
                                "'2': [{'inline': '0007'}, \"' or '1'='1\", '瓶', {'f': '1+1', 'v': 2}], "
                                "'3': ['0008', '𠀀😀', '瓶', '12.5', {'date': 45292}]}}");
        // The same screen imports again, and the column dialog is answered afresh.
        const ImportSeen good = runImport(s, path, ImportPreviewDialog::AddOnly);
        QCOMPARE(good.problems, QStringList());
        // The formula 1+1 gives price 2, the empty class cell puts goods under the root 全部, and
        // the date serial in the class cell becomes a class named by its date.
        QCOMPARE(fx->rows(QStringLiteral(
                     "select concat('#', g.goods_no), g.goods_name, g.in_price, c.class_name from tb_goods g "
                     "join tb_goods_class c on c.id=g.class_id order by g.goods_no")),
                 QStringList({"#0007 ' or '1'='1 2 全部", "#0008 𠀀😀 12.5 2024-01-01"}));
    }

    void exportedListImportsBackUnchanged_data()
    {
        QTest::addColumn<ScreenFactory>("screen");
        QTest::addColumn<QString>("format");
        QTest::newRow("goods xlsx") << screenOf<TfrmListGoods>() << "xlsx";
        QTest::newRow("goods xls") << screenOf<TfrmListGoods>() << "xls";
        QTest::newRow("goods csv") << screenOf<TfrmListGoods>() << "csv";
        QTest::newRow("opening stock xlsx") << screenOf<TfrmListStoreBegin>() << "xlsx";
        QTest::newRow("employees xls") << screenOf<TfrmListEmployee>() << "xls";
        QTest::newRow("partners csv") << screenOf<TfrmListCustomer>() << "csv";
    }
    void exportedListImportsBackUnchanged()
    {
        QFETCH(ScreenFactory, screen);
        QFETCH(QString, format);
        // Seeds every list the data rows use: a child class, two goods with leading-zero codes and
        // one null model, their units, a warehouse, opening stock for each goods, and a stopped
        // partner.
        fx->exec(QStringLiteral("insert into tb_goods_class (class_no, class_name, parent_id) values "
                                "('000001', '饮料', (select id from (select id from tb_goods_class where "
                                "class_no='000') r))"));
        fx->exec(QStringLiteral("insert into tb_goods (goods_no, goods_name, unit, model, class_id, is_stop) values "
                                "('0001', '可乐', '瓶', '330ml', (select max(id) from tb_goods_class), 0), "
                                "('00002', '长名字的货品', '箱', null, (select min(id) from tb_goods_class), 0)"));
        fx->exec(QStringLiteral("insert into tb_unit (unit_name) values ('瓶'), ('箱')"));
        fx->exec(QStringLiteral("insert into tb_store (store_no, store_name) values ('01', '总仓')"));
        // Each goods gets 3 at 2.5, with amount 7.5 = 3 × 2.5, so the exported rows are
        // consistent.
        fx->exec(QStringLiteral("insert into tb_store_begin (store_id, goods_id, quantity, price, amount) select "
                                "(select id from tb_store), id, 3, 2.5, 7.5 from tb_goods"));
        fx->exec(QStringLiteral("insert into tb_customer (customer_no, customer_name, tel, is_stop, class_id) values "
                                "('C1', '华联', '010-1', 1, (select id from tb_customer_class))"));
        const std::unique_ptr<TfrmBaseList> s = screen();
        s->show();
        // This is the number of rows the list shows, all of which the preview must report as
        // unchanged.
        const int rows = s->FDQuery1.recordCount();
        QVERIFY(rows >= 1);
        const QString path = work(QStringLiteral("list.") + format);
        const ExportTable table = s->cxGrid1->exportTable();
        if (format == QLatin1String("xlsx"))
            GridExport::writeXlsx(path, table);
        else if (format == QLatin1String("xls"))
            GridExport::writeXls(path, table);
        else
            GridExport::writeCsv(path, table);
        const ImportSeen seen = runImport(*s, path, ImportPreviewDialog::AddAndUpdate);
        QCOMPARE(seen.problems, QStringList());
        // With AddAndUpdate and identical data, every row counts as unchanged and nothing is added
        // or modified. The finish message names no new class or unit.
        QCOMPARE(seen.preview, QStringLiteral("共 %1 行：新增 0 行，修改 0 行，不变 %1 行。").arg(rows));
        QCOMPARE(fx->ui().texts().last(), QStringLiteral("导入|导入完成：新增 0 行，更新 0 行。"));
    }

    void addOnlyOrAddAndUpdate_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("goods");
        // With AddOnly, A01 keeps price 1 even though the preview counts it as modified; with
        // AddAndUpdate it takes 2. Both keep the name 旧名 and the memo, and a02 comes in with pym
        // XP and no memo.
        QTest::newRow("新增") << int(ImportPreviewDialog::AddOnly)
                              << QStringList({"A01 旧名 JM 1 备注", "a02 新品 XP 5 -"});
        QTest::newRow("新增并更新") << int(ImportPreviewDialog::AddAndUpdate)
                                    << QStringList({"A01 旧名 JM 2 备注", "a02 新品 XP 5 -"});
    }
    void addOnlyOrAddAndUpdate()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, goods);
        // A09 is marked deleted, and the check reads only rows with del=0, so A09 never appears in
        // the expected lists.
        fx->exec(QStringLiteral("insert into tb_goods (goods_no, goods_name, pym, in_price, memo) values "
                                "('A01', '旧名', 'JM', 1, '备注'), ('A09', '删了', 'SL', 1, null)"));
        fx->exec(QStringLiteral("update tb_goods set del=1 where goods_no='A09'"));
        const QString path = work(QStringLiteral("prices.csv"));
        // "a01" names A01 as the server compares; an empty cell leaves the name as it is.
        writeBytes(path, "货号,品名,入库价\na01,,2\na02,新品,5\n");
        TfrmListGoods s;
        s.show();
        const ImportSeen seen = runImport(s, path, choice);
        // The preview comes before the choice, so it is the same in both data rows.
        QCOMPARE(seen.preview, QStringLiteral("共 2 行：新增 1 行，修改 1 行，不变 0 行。"));
        QCOMPARE(fx->rows(QStringLiteral("select goods_no, goods_name, pym, in_price, memo from tb_goods where del=0 "
                                         "order by id")),
                 goods);
    }

    void columnChoiceIsRememberedPerScreen()
    {
        const QString path = work(QStringLiteral("names.csv"));
        // "商品全称" matches no list column by itself, while 货号 does. "无关" stays unmatched and is
        // ignored.
        writeBytes(path, "商品全称,货号,无关\n可乐,0001,x\n");
        {
            TfrmListGoods s;
            s.show();
            const ImportSeen seen = runImport(s, path, ImportPreviewDialog::AddOnly, [](ImportColumnsDialog &d) {
                QCOMPARE(d.chosenField(0), QString());
                QCOMPARE(d.chosenField(1), QStringLiteral("goods_no"));
                // Choosing goods_name by hand is what the next goods screen must remember.
                d.choose(0, QStringLiteral("goods_name"));
            });
            QCOMPARE(seen.problems, QStringList());
        }
        QCOMPARE(fx->rows(QStringLiteral("select concat('#', goods_no), goods_name from tb_goods")),
                 QStringList("#0001 可乐"));
        writeBytes(path, "商品全称,货号\n雪碧,0002\n");
        // A new goods screen seeing the same caption finds goods_name already chosen.
        TfrmListGoods again;
        again.show();
        QString remembered;
        runImport(again, path, ImportPreviewDialog::AddOnly,
                  [&remembered](ImportColumnsDialog &d) { remembered = d.chosenField(0); });
        QCOMPARE(remembered, QStringLiteral("goods_name"));
        QCOMPARE(fx->scalar(QStringLiteral("select goods_name from tb_goods where goods_no='0002'")).toString(),
                 QStringLiteral("雪碧"));
        // Another screen keeps its own choice.
        TfrmListUnit units;
        units.show();
        QString unitChoice = QStringLiteral("unset");
        // The units screen sees the same caption with nothing chosen, since each screen keeps its
        // own choice. Rejected answers the later dialog, so nothing is written.
        runImport(units, path, QDialog::Rejected, [&unitChoice](ImportColumnsDialog &d) {
            unitChoice = d.chosenField(0);
            d.choose(0, QStringLiteral("unit_name"));
        });
        QCOMPARE(unitChoice, QString());
    }

    void oneListColumnTakesOneSheetColumn()
    {
        const QString path = work(QStringLiteral("twice.csv"));
        writeBytes(path, "品名,名称\n可乐,可口可乐\n");
        TfrmListGoods s;
        s.show();
        // The dialog is built directly from the sheet and from matchColumns with no remembered
        // choices, so no import runs.
        ImportColumnsDialog dialog(readSheet(path), matchColumns(readSheet(path), s.listDefinition().import, {}),
                                   s.listDefinition().import, QStringLiteral("twice.csv"));
        QCOMPARE(dialog.chosenField(0), QStringLiteral("goods_name"));
        // Both captions could name goods_name, but only the first sheet column gets it.
        QCOMPARE(dialog.chosenField(1), QString()); // the first of two matching columns counts
        dialog.choose(1, QStringLiteral("goods_name"));
        dialog.accept();
        // accept() refuses when one field is chosen for two columns. The result stays Rejected and
        // a message names the field.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("导入|“品名”对应了表格中的两列，请只选其中一列。")));
    }

    void importNeedsTheAddRight()
    {
        const QString path = work(QStringLiteral("right.csv"));
        writeBytes(path, "货号,品名\n0001,可乐\n");
        // 测试用户 starts without the right to edit goods.
        fx->loginAs(QStringLiteral("测试用户"));
        {
            TfrmListGoods s;
            s.show();
            // The button shows even without the right; the rights check comes on the click.
            QVERIFY(s.btnImport->isVisible());
            runImport(s, path, ImportPreviewDialog::AddOnly);
            QCOMPARE(fx->ui().texts(), QStringList(QStringLiteral("权限验证失败|您没有操作此项目的权限！")));
            // The refusal comes before the file request, so the queued name is still there.
            // clear() drops it before the next step.
            QCOMPARE(fx->ui().fileNames.size(), 1); // no file was asked for
            fx->ui().clear();
        }
        // Once can_edit on the goods module is set for role 2, logging in again lets the same user
        // import.
        fx->exec(QStringLiteral("update tb_role_rights set can_edit=1 where role_id=2 and module='货品'"));
        fx->loginAs(QStringLiteral("测试用户"));
        TfrmListGoods s;
        s.show();
        runImport(s, path, ImportPreviewDialog::AddOnly);
        QCOMPARE(fx->rows(QStringLiteral("select concat('#', goods_no), goods_name from tb_goods")),
                 QStringList("#0001 可乐"));
        // A picker offers no import.
        TfrmListGoods picker;
        // In select mode the screen works as a picker and hides the import button.
        picker.setselectmode(true);
        QVERIFY(!picker.btnImport->isVisible());
    }

    // --- opening stock and the other lists -------------------------------------------------

    void openingStockRowsAreCheckedAndRounded()
    {
        fx->exec(QStringLiteral("insert into tb_store (store_no, store_name) values ('01', '总仓')"));
        fx->exec(
            QStringLiteral("insert into tb_goods (goods_no, goods_name) values ('0001', '可乐'), ('0002', '雪碧')"));
        const QString path = work(QStringLiteral("begin.csv"));
        // Row 3 repeats warehouse 01 with goods 0001, row 4 names a missing warehouse, row 5
        // missing goods, and row 6 has no quantity. Row numbers count the caption row as 1.
        writeBytes(path, "仓库编号,货号,数量,单价\n01,0001,3,2.5\n01,0001,1,1\n09,0002,1,1\n01,9999,1,1\n"
                         "01,0002,,1\n");
        TfrmListStoreBegin s;
        s.show();
        const ImportSeen bad = runImport(s, path, ImportPreviewDialog::AddOnly);
        QCOMPARE(bad.problems, QStringList({"3|货号|0001|与第 2 行重复", "4|仓库编号|09|找不到仓库编号为“09”的仓库",
                                            "5|货号|9999|找不到货号为“9999”的货品", "6|数量||不能为空"}));
        QCOMPARE(fx->scalar(QStringLiteral("select count(*) from tb_store_begin")).toInt(), 0);

        // Quantity 1.004 and price 0.333 are stored rounded, as 1 and 0.33.
        writeBytes(path, "仓库编号,货号,数量,单价\n01,0001,3,2.5\n01,0002,1.004,0.333\n");
        runImport(s, path, ImportPreviewDialog::AddOnly);
        writeBytes(path, "仓库编号,货号,数量,单价\n01,0001,4,2.5\n01,0002,1,0.33\n");
        // That rounding is why this file finds 0002 unchanged. 0001's quantity going from 3 to 4
        // is the one change, and the amounts follow: 4 × 2.5 = 10 and 1 × 0.33 = 0.33.
        const ImportSeen update = runImport(s, path, ImportPreviewDialog::AddAndUpdate);
        QCOMPARE(update.preview, QStringLiteral("共 2 行：新增 0 行，修改 1 行，不变 1 行。"));
        QCOMPARE(fx->rows(QStringLiteral(
                     "select concat('#', g.goods_no), b.quantity, b.price, b.amount from tb_store_begin b join "
                     "tb_goods g on g.id=b.goods_id order by g.goods_no")),
                 QStringList({"#0001 4 2.5 10", "#0002 1 0.33 0.33"}));
        QCOMPARE(s.FDQuery1.recordCount(), 2);
    }

    void otherListsImport_data()
    {
        QTest::addColumn<ScreenFactory>("screen");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("problems");
        // 否 and 是 become 0 and 1, and each name gets its pym.
        QTest::newRow("warehouses")
            << screenOf<TfrmListStore>() << QByteArray("仓库编号,仓库名称,停用\n01,总仓,否\n02,门店仓,是\n")
            << "select concat('#', store_no), store_name, pym, is_stop from tb_store order by id"
            << QStringList({"#01 总仓 ZC 0", "#02 门店仓 MDC 1"}) << QStringList();
        // A 31-character name is one over the limit, and the next row lacks a code. With problems
        // found, no warehouse is written.
        QTest::newRow("warehouse name too long")
            << screenOf<TfrmListStore>() << ("仓库编号,仓库名称\n01," + QByteArray(31, 'W') + "\n,无编号\n")
            << "select count(*) from tb_store" << QStringList("0")
            << QStringList(
                   {"2|仓库名称|" + QString(31, QLatin1Char('W')) + "|仓库名称最多 30 个字", "3|仓库编号||不能为空"});
        QTest::newRow("units") << screenOf<TfrmListUnit>() << QByteArray("单位\n箱\n瓶\n")
                               << "select unit_name, pym from tb_unit order by id" << QStringList({"箱 X", "瓶 P"})
                               << QStringList();
        // Department 07 does not exist, so row 3 is listed as a problem.
        QTest::newRow("employees") << screenOf<TfrmListEmployee>()
                                   << QByteArray("部门编号,工号,姓名\n01,0101,王小明\n07,0102,李四\n")
                                   << "select count(*) from tb_employee" << QStringList("2")
                                   << QStringList("3|部门编号|07|找不到部门编号为“07”的部门");
        // Department 01 resolves to 管理部, and the employee is linked to it.
        QTest::newRow("employees in a department")
            << screenOf<TfrmListEmployee>() << QByteArray("部门编号,工号,姓名\n01,0101,王小明\n")
            << "select concat('#', e.emp_no), e.emp_name, e.pym, d.depart_name from tb_employee e join tb_depart d on "
               "d.id=e.depart_id where e.emp_no='0101'"
            << QStringList("#0101 王小明 WXM 管理部") << QStringList();
        // The partner ends up in class 超市 with code 000001001, the last part of its class path. A
        // stop flag given as 1 is accepted.
        QTest::newRow("partners")
            << screenOf<TfrmListCustomer>() << QByteArray("编号,名称,分类,电话,停用\nC001,华联超市,客户/超市,010-1,1\n")
            << "select c.customer_no, c.customer_name, c.pym, c.tel, c.is_stop, concat('#', k.class_no), "
               "k.class_name from tb_customer c join tb_customer_class k on k.id=c.class_id"
            << QStringList("C001 华联超市 HLCS 010-1 1 #000001001 超市") << QStringList();
    }
    void otherListsImport()
    {
        QFETCH(ScreenFactory, screen);
        QFETCH(QByteArray, csv);
        QFETCH(QString, sql);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, problems);
        const QString path = work(QStringLiteral("list.csv"));
        writeBytes(path, csv);
        const std::unique_ptr<TfrmBaseList> s = screen();
        s->show();
        // Every row imports with AddOnly. The problems must match the expected list exactly, which
        // is empty when the sheet is clean.
        const ImportSeen seen = runImport(*s, path, ImportPreviewDialog::AddOnly);
        QCOMPARE(seen.problems, problems);
        QCOMPARE(fx->rows(sql), rows);
    }

    // --- template --------------------------------------------------------------------------

    void templateImportsItsOwnExample()
    {
        TfrmListGoods s;
        s.show();
        // The name is given without an extension. The template is saved with .xlsx added, and the
        // message shows the path with native separators.
        const QString path = work(QStringLiteral("模板"));
        fx->ui().fileNames.enqueue(path);
        s.btnTemplateClick();
        QCOMPARE(fx->ui().texts(),
                 QStringList(QStringLiteral("提示|模板已保存到 %1.xlsx").arg(QDir::toNativeSeparators(path))));
        fx->ui().clear();
        const Sheet sheet = readSheet(path + QStringLiteral(".xlsx"));
        // The template has two rows: the captions, in the order of the screen's import columns,
        // and one example row.
        QCOMPARE(sheet.rows.size(), 2);
        QStringList captions;
        for (const ImportColumn &column : s.listDefinition().import.columns)
            captions << column.caption;
        QCOMPARE(cellTexts(sheet.rows[0]), captions);
        // The second sheet explains every column: required, length, what it takes.
        QProcess p;
        // The second sheet, 填写说明, is read with openpyxl. Its rows 2 and 3 give the caption,
        // whether the column is required, its maximum length and what it takes.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1])['填写说明']\n"
                                "for r in ws.iter_rows(min_row=2,max_row=3,values_only=True): print(r)"),
                 path + QStringLiteral(".xlsx")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                 QStringLiteral("('货号', '是', 20, '文字；以 0 开头的编码请把单元格设为文本格式；"
                                "表格中不能重复，与已有记录相同时按它更新')\n('品名', '是', 50, "
                                "'文字；以 0 开头的编码请把单元格设为文本格式')"));
        // Importing the template as saved gives no problems and one goods row from its example,
        // filed under class 饮料.
        const ImportSeen seen = runImport(s, path + QStringLiteral(".xlsx"), ImportPreviewDialog::AddOnly);
        QCOMPARE(seen.problems, QStringList());
        QCOMPARE(fx->rows(QStringLiteral(
                     "select concat('#', g.goods_no), g.goods_name, g.unit, g.in_price, c.class_name from "
                     "tb_goods g join tb_goods_class c on c.id=g.class_id")),
                 QStringList("#0001 矿泉水 瓶 1.2 饮料"));
    }
};

// QTEST_MAIN supplies main() and runs the slots. The moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_MAIN(TestImport)
#include "tst_import.moc"
