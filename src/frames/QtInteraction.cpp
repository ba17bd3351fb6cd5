/*
 * Implements the Interaction service with Qt: message boxes, a self-closing notice panel, Qt's own
 * file and folder dialogs, opening paths or URLs with the desktop's handlers, and the wait cursor.
 * Messages without an owner sit over the active window. The open and save dialogs share a
 * file-scope folder that fileDialog's dialogs update when a file is selected, so each starts where
 * the previous choice was made; runFileDialog runs such a dialog and returns the first chosen
 * file, or an empty string on cancel.
 */
#include "QtInteraction.h"

#include "data/SlotGuard.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Messages of the data layer name no window: they sit over the window the person works in.
QWidget *ownerOrActive(QWidget *owner) { return owner ? owner : QApplication::activeWindow(); }
} // namespace

void QtInteraction::showWarning(QWidget *owner, const QString &caption, const QString &message)
{
    QMessageBox::warning(ownerOrActive(owner), caption, message);
}

void QtInteraction::showInfo(QWidget *owner, const QString &caption, const QString &message)
{
    QMessageBox::information(ownerOrActive(owner), caption, message);
}

void QtInteraction::showError(QWidget *owner, const QString &message)
{
    QMessageBox::critical(ownerOrActive(owner), QStringLiteral("错误"), message);
}

bool QtInteraction::askYesNo(QWidget *owner, const QString &caption, const QString &message)
{
    // No is the default button, so Enter alone answers no; only Yes returns true.
    return QMessageBox::question(ownerOrActive(owner), caption, message, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void QtInteraction::notify(QWidget *owner, const QString &caption, const QString &message)
{
    // A small frameless panel at the bottom right of the screen that fades out by itself.
    auto *panel = new QWidget(owner ? owner->window() : nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    // Deleted on close, and the timer below closes it, so the panel frees itself.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The panel appears without taking the focus from the window being worked in.
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setStyleSheet(QStringLiteral("QWidget{background:#fdfdf5;border:1px solid #8a9bb0;}"
                                        "QLabel{border:none;padding:4px 12px;}"));
    auto *layout = new QVBoxLayout(panel);
    // The caption is escaped, so characters such as '<' show as written inside the bold markup.
    auto *title = new QLabel(QStringLiteral("<b>%1</b>").arg(caption.toHtmlEscaped()), panel);
    auto *text = new QLabel(message, panel);
    layout->addWidget(title);
    layout->addWidget(text);
    panel->adjustSize();
    // At least 260 pixels wide, wider when the texts need it.
    panel->resize(qMax(260, panel->width()), panel->height());
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // 16 pixels in from the bottom right of the screen's available area, which leaves out task
        // bars.
        panel->move(area.right() - panel->width() - 16, area.bottom() - panel->height() - 16);
    }
    panel->show();
    // The panel is the timer's context, so a panel already destroyed with its owner window cancels
    // the close.
    QTimer::singleShot(2500, panel, &QWidget::close);
}

namespace {

// Folder of the file last chosen in any file dialog of this run.
QString g_lastFolder;

// Falls back when the remembered folder has since gone, then to home when there is no documents
// folder.
QString startFolder()
{
    if (!g_lastFolder.isEmpty() && QFileInfo(g_lastFolder).isDir())
        return g_lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// The file list's size and date columns in the program's own formats: the model
// writes them in the operating system's language, whatever the program speaks.
class FileColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only display text of a file system source is reformatted; other roles and sources pass
        // through unchanged.
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex file = mapToSource(index);
        switch (index.column()) {
        case 1:
            // Folders show no size; file sizes use the default QLocale, which the application can
            // set, instead of the system's.
            return files->isDir(file) ? QString() : QLocale().formattedDataSize(files->size(file));
        case 2:
            // Folders get this fixed type text; files keep the model's type text.
            return files->isDir(file) ? QStringLiteral("文件夹") : QIdentityProxyModel::data(index, role);
        case 3:
            return files->lastModified(file).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

// The side bar's places ("计算机", the home folder) are named whole: the
// dialog's splitter would otherwise give the bar the width of its first entry
// at best, cutting "计算机" to "计…".
void showSidebarWhole(QFileDialog &dialog)
{
    // The sidebar is found by its object name inside Qt's own dialog; if it is not there, the
    // dialog is left as it is.
    auto *sidebar = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    if (!sidebar)
        return;
    // Widest entry plus both frame edges plus a scroll bar's width, so no entry is cut.
    sidebar->setMinimumWidth(sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() +
                             sidebar->verticalScrollBar()->sizeHint().width());
}

} // namespace

std::unique_ptr<QFileDialog> QtInteraction::fileDialog(QWidget *owner, const QString &caption, const QString &suggested,
                                                       const QString &filter, QFileDialog::AcceptMode mode)
{
    // No directory is given here; it is set below from the suggested name.
    auto dialog = std::make_unique<QFileDialog>(owner, caption, QString(), filter);
    // Only Qt's own dialog has the proxy model and the child widgets that the lines below adjust.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(new FileColumns(dialog.get()));
    // The name takes the room left; size, type and date show whole.
    if (auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        list->header()->setStretchLastSection(false);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < 4; ++column)
            list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    showSidebarWhole(*dialog);
    dialog->setAcceptMode(mode);
    // Saving accepts a name that does not exist yet; opening requires an existing file.
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A relative name is placed in the start folder and an absolute one keeps its own:
    // "report.xlsx" opens in the start folder with that name selected, "/tmp/a.csv" opens in /tmp
    // with "a.csv".
    const QFileInfo target(QDir(startFolder()), suggested);
    dialog->setDirectory(suggested.isEmpty() ? startFolder() : target.absolutePath());
    if (!suggested.isEmpty())
        dialog->selectFile(target.fileName());
    connectGuarded(dialog.get(), &QFileDialog::fileSelected, dialog.get(),
                   [](const QString &file) { g_lastFolder = QFileInfo(file).absolutePath(); });
    return dialog;
}

QString QtInteraction::runFileDialog(QWidget *owner, const QString &caption, const QString &suggested,
                                     const QString &filter, QFileDialog::AcceptMode mode, QString *chosenFilter)
{
    // The dialog is deleted on every return path.
    const std::unique_ptr<QFileDialog> dialog = fileDialog(owner, caption, suggested, filter, mode);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    if (chosenFilter)
        *chosenFilter = dialog->selectedNameFilter();
    // Only the first selected file is returned.
    return dialog->selectedFiles().first();
}

QString QtInteraction::getSaveFileNameAndFilter(QWidget *owner, const QString &caption, const QString &dir,
                                                const QString &filter, QString *chosenFilter)
{
    return runFileDialog(owner, caption, dir, filter, QFileDialog::AcceptSave, chosenFilter);
}

bool QtInteraction::offerAction(QWidget *owner, const QString &caption, const QString &message, const QString &action)
{
    QMessageBox box(QMessageBox::Information, caption, message, QMessageBox::NoButton, ownerOrActive(owner));
    QPushButton *step = box.addButton(action, QMessageBox::ActionRole);
    box.setDefaultButton(box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole));
    box.exec();
    // True only for the action button; the OK button or any other way of closing returns false.
    return box.clickedButton() == step;
}

QString QtInteraction::getSaveFileName(QWidget *owner, const QString &caption, const QString &dir,
                                       const QString &filter)
{
    return runFileDialog(owner, caption, dir, filter, QFileDialog::AcceptSave);
}

QString QtInteraction::getOpenFileName(QWidget *owner, const QString &caption, const QString &dir,
                                       const QString &filter)
{
    return runFileDialog(owner, caption, dir, filter, QFileDialog::AcceptOpen);
}

QString QtInteraction::getExistingDirectory(QWidget *owner, const QString &caption, const QString &dir)
{
    // Built apart from fileDialog, so a chosen folder does not become the start folder of later
    // dialogs.
    QFileDialog dialog(owner, caption, dir.isEmpty() ? startFolder() : dir);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool QtInteraction::openWithDefaultProgram(const QString &pathOrUrl)
{
    // An existing local path becomes a file URL; any other text is parsed as a URL.
    const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(pathOrUrl) : QUrl(pathOrUrl);
    return QDesktopServices::openUrl(url);
}

int QtInteraction::runModal(QDialog *dialog) { return dialog->exec(); }

// Qt keeps override cursors on a stack, so each beginBusy needs its own endBusy.
void QtInteraction::beginBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtInteraction::endBusy() { QApplication::restoreOverrideCursor(); }
