/*
 * Lets an administrator pick a .ckbak file, check it and show its manifest, then restore it after
 * first backing up the current data. chooseFile is the only place m_path and m_manifest are set,
 * so a restore always uses a file that passed the check in this dialog. Both long steps run as a
 * BackupRun task with m_running set. While that flag is set, the button handlers and reject() do
 * nothing until the run returns.
 */
#include "uRestore.h"

#include "BackupRun.h"
#include "data/Backup.h"
#include "data/BackupSchedule.h"
#include "data/Interaction.h"
#include "data/uFunction.h"
#include "data/udm.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Used as the window title, the caption of every message box and the name of the log entry.
const QString kCaption = QStringLiteral("数据恢复");
} // namespace

TfrmRestore::TfrmRestore(QWidget *parent) : TfrmBaseForm(parent)
{
    setWindowTitle(kCaption);
    btnChoose = new QPushButton(QStringLiteral("选择备份文件…"), this);
    lblFile = new QLabel(QStringLiteral("还没有选择备份文件。"), this);
    lblFile->setWordWrap(true);
    lblManifest = new QLabel(this);
    lblManifest->setWordWrap(true);
    tvTables = new QTableWidget(0, 2, this);
    tvTables->setHorizontalHeaderLabels({QStringLiteral("数据"), QStringLiteral("行数")});
    tvTables->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tvTables->verticalHeader()->hide();
    tvTables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvTables->setMinimumSize(460, 260);
    pbProgress = new QProgressBar(this);
    pbProgress->hide();
    btnRestore = new QPushButton(QStringLiteral("恢复"), this);
    // Stays off until chooseFile accepts a file.
    btnRestore->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);

    auto *top = new QHBoxLayout;
    top->addWidget(btnChoose);
    top->addWidget(lblFile, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblManifest);
    layout->addWidget(tvTables, 1);
    layout->addWidget(pbProgress);
    layout->addLayout(buttons);

    connectGuarded(btnChoose, &QPushButton::clicked, [this] { btnChooseClick(); });
    connectGuarded(btnRestore, &QPushButton::clicked, [this] { btnRestoreClick(); });
    connectGuarded(btnClose, &QPushButton::clicked, [this] { reject(); });
}

void TfrmRestore::btnChooseClick()
{
    // Nothing happens while a check or restore is running, or when BackupRun::requireAdministrator
    // refuses. The file dialog opens in the saved backup folder.
    if (m_running || !BackupRun::requireAdministrator(this))
        return;
    const QString path = interaction().getOpenFileName(
        this, QStringLiteral("选择备份文件"), Backup::Settings::load().folder, QStringLiteral("备份文件 (*.ckbak)"));
    if (!path.isEmpty())
        chooseFile(path);
}

bool TfrmRestore::chooseFile(const QString &path)
{
    // The previous file is forgotten before the new check, so a file that fails leaves nothing
    // restorable and the restore button off.
    m_path.clear();
    m_manifest.reset();
    btnRestore->setEnabled(false);
    tvTables->setRowCount(0);
    lblManifest->clear();
    lblFile->setText(path);
    std::optional<Backup::Manifest> manifest;
    int current = 0;
    // The task reads the current database's schema version and verifies the whole file, reporting
    // progress into pbProgress. Both results come back through the locals it captures by
    // reference.
    const auto task = BackupRun::newTask([&](DbConnection &db, const Backup::Progress &progress) {
        current = Backup::schemaVersion(db);
        manifest = Backup::verify(path, progress);
    });
    // Blocks the buttons and reject() until the run returns.
    m_running = true;
    const QString error = BackupRun::run(*task, pbProgress);
    m_running = false;
    pbProgress->hide();
    QString refusal = error;
    // The manifest is read only when the run reported no error. A backup with a newer schema is
    // refused, while an older or equal one passes: backup version 12 against database version 11
    // is refused, and 11 against 12 is accepted.
    if (refusal.isEmpty() && manifest->schemaVersion > current)
        refusal = QStringLiteral("这个备份来自更新版本的程序（数据库版本 %1），现在的数据库是版本 %2。"
                                 "请先把程序和数据库升级到新版本，再恢复数据。")
                      .arg(manifest->schemaVersion)
                      .arg(current);
    // The reason also goes into the label, so it stays visible after the box is closed.
    if (!refusal.isEmpty()) {
        lblManifest->setText(refusal);
        showWarning(this, kCaption, refusal);
        return false;
    }
    m_path = path;
    m_manifest = manifest;
    showManifest(*manifest);
    btnRestore->setEnabled(true);
    return true;
}

namespace {

// What each table holds, as the shop owner calls it; a table this program
// does not know yet (from a newer one) shows its name.
QString captionOf(const QString &table)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("tb_company"), QStringLiteral("公司信息")},
        {QStringLiteral("tb_depart"), QStringLiteral("部门")},
        {QStringLiteral("tb_employee"), QStringLiteral("职员")},
        {QStringLiteral("tb_role"), QStringLiteral("角色")},
        {QStringLiteral("tb_role_rights"), QStringLiteral("角色权限")},
        {QStringLiteral("tb_user"), QStringLiteral("用户")},
        {QStringLiteral("tb_user_password"), QStringLiteral("用户密码")},
        {QStringLiteral("tb_user_log"), QStringLiteral("操作日志")},
        {QStringLiteral("tb_report"), QStringLiteral("报表模板")},
        {QStringLiteral("tb_unit"), QStringLiteral("计量单位")},
        {QStringLiteral("tb_store"), QStringLiteral("仓库")},
        {QStringLiteral("tb_store_position"), QStringLiteral("货位")},
        {QStringLiteral("tb_goods_class"), QStringLiteral("商品分类")},
        {QStringLiteral("tb_customer_class"), QStringLiteral("往来单位分类")},
        {QStringLiteral("tb_goods"), QStringLiteral("商品")},
        {QStringLiteral("tb_customer"), QStringLiteral("往来单位")},
        {QStringLiteral("tb_store_begin"), QStringLiteral("期初库存")},
        {QStringLiteral("tb_in_out_main"), QStringLiteral("单据")},
        {QStringLiteral("tb_in_out_detail"), QStringLiteral("单据明细")},
        {QStringLiteral("tb_bill_no"), QStringLiteral("单号")}};
    // An unknown table name is its own caption: captionOf("tb_x") returns "tb_x".
    return captions.value(table, table);
}

} // namespace

void TfrmRestore::showManifest(const Backup::Manifest &m)
{
    lblManifest->setText(
        QStringLiteral("备份时间：%1\n程序版本：%2　数据库版本：%3\n用户密码：%4")
            .arg(m.created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), m.program)
            .arg(m.schemaVersion)
            .arg(m.passwords ? QStringLiteral("包含") : QStringLiteral("不包含（恢复后用户保留现在的密码）")));
    tvTables->setRowCount(int(m.tables.size()));
    for (int i = 0; i < m.tables.size(); ++i) {
        // Column 0 shows the caption, with the raw table name as tooltip. Column 1 shows the
        // manifest's row count, right-aligned.
        auto *table = new QTableWidgetItem(captionOf(m.tables[i].name));
        table->setToolTip(m.tables[i].name);
        tvTables->setItem(i, 0, table);
        auto *rows = new QTableWidgetItem(QString::number(m.tables[i].rows));
        rows->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tvTables->setItem(i, 1, rows);
    }
}

void TfrmRestore::btnRestoreClick()
{
    // Needs a manifest, so it works only after chooseFile has accepted a file.
    if (m_running || !m_manifest || !BackupRun::requireAdministrator(this))
        return;
    if (!askYesNo(this, kCaption,
                  QStringLiteral("恢复会用 %1 的备份替换现在的全部数据，之后所有人都要重新登录。"
                                 "恢复之前会自动备份现在的数据。确定要恢复吗？")
                      .arg(m_manifest->created.toString(QStringLiteral("yyyy-MM-dd HH:mm")))))
        return;
    TfrmDM &dm = TfrmDM::instance();
    const Backup::Settings settings = Backup::Settings::load();
    QString before;
    // The folder is made and the before-restore path worked out before any task runs, so a folder
    // error stops here with nothing changed.
    try {
        Backup::ensureFolder(settings.folder);
        before = Backup::newFilePath(settings.folder, dm.FDConnection1.database().databaseName(),
                                     Backup::Kind::BeforeRestore, QDateTime::currentDateTime());
    } catch (const Backup::Error &e) {
        showWarning(this, kCaption, QStringLiteral("恢复之前不能备份现在的数据，数据没有改变：") + e.message());
        return;
    }
    Backup::Made made;
    bool restoring = false;
    // The id of this window's own server connection, handed to Backup::restore.
    const int keep = dm.FDConnection1.serverConnectionId();
    // Copied into locals, because the task captures everything by reference.
    const QString path = m_path;
    const QString madeBy = dm.user->name;
    // The task makes the before-restore backup with the session's passwords, records it, then
    // restores. A throw from make or record ends the task before restore is called.
    const auto task = BackupRun::newTask([&](DbConnection &db, const Backup::Progress &progress) {
        made = Backup::make(db, before, Backup::Passwords::Session, progress);
        Backup::record(db, made, Backup::kindText(Backup::Kind::BeforeRestore), madeBy);
        // Set only once the safety backup is recorded. This lets the error message tell a failed
        // backup, where nothing was touched, from a failed restore.
        restoring = true;
        Backup::restore(db, path, keep, progress);
    });
    m_running = true;
    btnRestore->setEnabled(false);
    btnChoose->setEnabled(false);
    // Both buttons are off during the run. Choose comes back either way; Restore comes back only
    // on error, since m_manifest still holds the same file to try again.
    const QString error = BackupRun::run(*task, pbProgress);
    m_running = false;
    btnChoose->setEnabled(true);
    if (!error.isEmpty()) {
        btnRestore->setEnabled(true);
        showWarning(this, kCaption,
                    (restoring ? QStringLiteral("数据没有恢复，现在的数据保持原样：")
                               : QStringLiteral("恢复之前不能备份现在的数据，数据没有改变：")) +
                        error);
        return;
    }
    // Public field that holds the path of the safety backup after a successful restore.
    beforeRestoreFile = made.path;
    dm.writeLog(kCaption, QStringLiteral("恢复"));
    showInfo(this, kCaption,
             QStringLiteral("数据已恢复为 %1 的备份。\n恢复之前的数据已备份到：%2\n请重新登录。")
                 .arg(m_manifest->created.toString(QStringLiteral("yyyy-MM-dd HH:mm")), made.path));
    // The restore ended every session: the main window runs the login again.
    setProperty("ckNeedsLogin", true);
    accept();
}

void TfrmRestore::reject()
{
    // While a run is in progress, the 关闭 button and any other call of reject() leave the dialog
    // open.
    if (!m_running)
        TfrmBaseForm::reject();
}
