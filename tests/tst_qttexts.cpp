// Qt's own dialogs in the program's language: the translations installed when
// the main window is created, and the program's file dialog (Chinese texts,
// dates and sizes as the program writes them, opening in the documents folder
// or the folder last used, never where the program happens to run).
#include "app/QtTranslations.h"
#include "frames/QtInteraction.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// Translations are installed once in initTestCase(). The file dialog tests then read the widgets
// of the dialog returned by QtInteraction::fileDialog by their object names.
class TestQtTexts : public QObject
{
    Q_OBJECT

    // The texts of each row of the dialog's file list, columns joined by "|".
    static QStringList listedFiles(QFileDialog &dialog)
    {
        // When the tree view is not found, an empty list is returned, so the size poll in the
        // caller fails instead of crashing.
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        QStringList rows;
        if (!view)
            return rows;
        const QAbstractItemModel *model = view->model();
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            QStringList cells;
            // The four columns of a file system model are name, size, type and modification date.
            for (int c = 0; c < 4; ++c)
                cells << model->index(r, c, view->rootIndex()).data().toString();
            rows << cells.join(QLatin1Char('|'));
        }
        // Sorting fixes the order of the rows. 子 (U+5B50) sorts before 报 (U+62A5), so the folder
        // row is rows[0] and the file row is rows[1].
        rows.sort();
        return rows;
    }

private slots:
    // Installed once for the whole test case, since the dialogs and the translate() calls below
    // all depend on it.
    void initTestCase() { installQtTranslations(this); }

    // Each row gives a Qt translation context, the English source text and the Chinese text
    // expected for it.
    void qtTextsAreChinese_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("file dialog") << "QFileDialog"
                                     << "File &name:"
                                     << "文件名称(&N)：";
        QTest::newRow("message box button") << "QPlatformTheme"
                                            << "&Yes"
                                            << "是(&Y)";
        QTest::newRow("text box menu") << "QWidgetTextControl"
                                       << "&Copy"
                                       << "复制(&C)";
        QTest::newRow("print dialog") << "QPrintDialog"
                                      << "Print"
                                      << "打印";
        QTest::newRow("print preview") << "QPrintPreviewDialog"
                                       << "Print Preview"
                                       << "打印预览";
    }
    void qtTextsAreChinese()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, chinese);
        // translate() takes 8-bit strings, and every source here is plain ASCII.
        QCOMPARE(QCoreApplication::translate(context.toLatin1(), source.toLatin1()), chinese);
    }

    void fileListSpeaksChinese()
    {
        // The temporary folder holds one subfolder and a one-byte file, so each listing row has a
        // known size text.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("子文件夹")));
        QFile file(dir.filePath(QStringLiteral("报表.xls")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        const auto dialog =
            QtInteraction::fileDialog(nullptr, QStringLiteral("导出"), dir.filePath(QStringLiteral("a.xls")),
                                      QStringLiteral("XLS (*.xls)"), QFileDialog::AcceptSave);
        // Detail mode fills all four columns that listedFiles reads.
        dialog->setViewMode(QFileDialog::Detail);
        dialog->show();
        // The file list is filled in the background, so the count is polled until both entries
        // appear.
        QTRY_COMPARE(listedFiles(*dialog).size(), 2);
        const QStringList rows = listedFiles(*dialog);
        // Dates must be written as yyyy-MM-dd hh:mm.
        const QString date = QStringLiteral("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}");
        // A folder row has an empty size column and the type 文件夹.
        QVERIFY2(QRegularExpression(QStringLiteral("^子文件夹\\|\\|文件夹\\|%1$").arg(date)).match(rows[0]).hasMatch(),
                 qPrintable(rows[0]));
        // The file's type text may be anything without a '|'.
        QVERIFY2(QRegularExpression(QStringLiteral("^报表\\.xls\\|1 字节\\|[^|]*\\|%1$").arg(date))
                     .match(rows[1])
                     .hasMatch(),
                 qPrintable(rows[1]));
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("fileNameLabel"));
        QVERIFY(label && label->text().startsWith(QStringLiteral("文件名称")));
    }

    // The side bar names its places whole ("计算机", not "计…").
    void sidebarShowsItsPlacesWhole()
    {
        const auto dialog = QtInteraction::fileDialog(nullptr, QStringLiteral("导出"), QString(),
                                                      QStringLiteral("XLS (*.xls)"), QFileDialog::AcceptSave);
        dialog->show();
        // Waiting for the window to be exposed gives the side bar its real width before it is
        // measured.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto *sidebar = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
        QVERIFY(sidebar);
        QVERIFY(sidebar->model()->rowCount() > 0);
        for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
            const QModelIndex place = sidebar->model()->index(row, 0);
            // A place name is whole only if the viewport is at least as wide as that item's size
            // hint. The message shows the name and both widths.
            QVERIFY2(sidebar->viewport()->width() >= sidebar->sizeHintForIndex(place).width(),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(place.data().toString())
                                    .arg(sidebar->viewport()->width())
                                    .arg(sidebar->sizeHintForIndex(place).width())));
        }
    }

    // Never the folder the program runs in (the data folder of a default installation).
    void opensInDocumentsThenWhereAFileWasChosen()
    {
        QTemporaryDir running, chosen;
        const QString before = QDir::currentPath();
        QDir::setCurrent(running.path());
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The expected start is the documents folder when it exists, and the home folder
        // otherwise.
        const QString start = QFileInfo(documents).isDir() ? documents : QDir::homePath();
        const auto first =
            QtInteraction::fileDialog(nullptr, QStringLiteral("导出"), QString(), QString(), QFileDialog::AcceptSave);
        QCOMPARE(first->directory().absolutePath(), QDir(start).absolutePath());
        QVERIFY(first->directory().absolutePath() != QDir(running.path()).absolutePath());

        const auto pick =
            QtInteraction::fileDialog(nullptr, QStringLiteral("导出"), chosen.filePath(QStringLiteral("a.xls")),
                                      QString(), QFileDialog::AcceptSave);
        pick->show();
        auto *buttons = pick->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(buttons && buttons->button(QDialogButtonBox::Save));
        // The chosen folder is empty, so a.xls does not exist and saving asks no overwrite
        // question; the dialog is accepted directly.
        buttons->button(QDialogButtonBox::Save)->click();
        QCOMPARE(pick->result(), int(QDialog::Accepted));

        // A bare name is suggested in the folder last used.
        const auto next = QtInteraction::fileDialog(nullptr, QStringLiteral("导出PDF"), QStringLiteral("清单.pdf"),
                                                    QString(), QFileDialog::AcceptSave);
        // The previous dialog saved into the chosen folder, so a bare file name now opens there.
        QCOMPARE(next->directory().absolutePath(), QDir(chosen.path()).absolutePath());
        QCOMPARE(next->selectedFiles().value(0), QDir(chosen.path()).absoluteFilePath(QStringLiteral("清单.pdf")));
        // Restores the folder that was current before the test.
        QDir::setCurrent(before);
    }
};

QTEST_MAIN(TestQtTexts)
#include "tst_qttexts.moc"
