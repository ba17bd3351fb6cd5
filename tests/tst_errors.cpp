// The general error display: an error that reaches the event loop is shown in
// one "错误" box with its message and the error icon, and the program carries on.
#include "ScriptedInteraction.h"
#include "app/CkApplication.h"
#include "data/DbError.h"
#include "frames/QtInteraction.h"
#include "frames/SlotGuard.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestErrors : public QObject
{
    Q_OBJECT
    ScriptedInteraction *ui = nullptr;

private slots:
    void initTestCase()
    {
        auto scripted = std::make_unique<ScriptedInteraction>();
        ui = scripted.get();
        setInteraction(std::move(scripted));
    }
    void cleanupTestCase() { setInteraction(nullptr); }
    void init() { ui->clear(); }

    void databaseErrorFromAClickIsShownOnce()
    {
        QPushButton button;
        connect(&button, &QPushButton::clicked, [] {
            throw DbError(QStringLiteral("Table 'ck_db.tb_x' doesn't exist"), QStringLiteral("select * from tb_x"));
        });
        QMetaObject::invokeMethod(&button, &QPushButton::click, Qt::QueuedConnection);
        QTRY_COMPARE(ui->texts(), QStringList{QStringLiteral("错误|Table 'ck_db.tb_x' doesn't exist")});
        QCOMPARE(ui->messages.first().kind, ScriptedInteraction::Kind::Warning);
    }

    // The real message box of an error, wherever it is caught: the error icon, the
    // caption "错误" and the message.
    void errorBoxesCarryTheErrorIcon_data()
    {
        QTest::addColumn<bool>("guarded");
        QTest::newRow("reaching the event loop") << false;
        QTest::newRow("caught where a frame connects a button") << true;
    }
    void errorBoxesCarryTheErrorIcon()
    {
        QFETCH(bool, guarded);
        std::unique_ptr<Interaction> scripted = setInteraction(std::make_unique<QtInteraction>());
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString caption, text;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                icon = box->icon();
                caption = box->windowTitle();
                text = box->text();
                box->done(QMessageBox::Ok);
            }
        });
        closer.start(20);
        const auto fail = [] { throw DbError(QStringLiteral("服务器拒绝了这一行"), QStringLiteral("insert")); };
        if (guarded)
            QTimer::singleShot(0, [&] { runGuarded(nullptr, fail); });
        else
            QTimer::singleShot(0, fail);
        QTRY_VERIFY(!text.isEmpty());
        setInteraction(std::move(scripted));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(caption, QStringLiteral("错误"));
        QCOMPARE(text, QStringLiteral("服务器拒绝了这一行"));
    }

    void otherErrorsFromTimersAreShownToo()
    {
        QTimer::singleShot(0, [] { throw std::runtime_error("文件无法写入"); });
        QTRY_COMPARE(ui->texts(), QStringList{QStringLiteral("错误|文件无法写入")});
        // The loop keeps running afterwards.
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        QTRY_VERIFY(ran);
    }
};

int main(int argc, char **argv)
{
    CkApplication app(argc, argv);
    TestErrors test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_errors.moc"
