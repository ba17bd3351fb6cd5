#pragma once

#include "data/Interaction.h"

#include <QFileDialog>
#include <memory>

// The real conversation service: Qt message boxes and file dialogs, the
// desktop's default handlers and the wait cursor.
class QtInteraction final : public Interaction
{
public:
    void showWarning(QWidget *owner, const QString &caption, const QString &message) override;
    void showInfo(QWidget *owner, const QString &caption, const QString &message) override;
    bool askYesNo(QWidget *owner, const QString &caption, const QString &message) override;
    void showError(QWidget *owner, const QString &message) override;
    void notify(QWidget *owner, const QString &caption, const QString &message) override;
    QString getSaveFileName(QWidget *owner, const QString &caption, const QString &dir, const QString &filter) override;
    QString getOpenFileName(QWidget *owner, const QString &caption, const QString &dir, const QString &filter) override;
    QString getExistingDirectory(QWidget *owner, const QString &caption, const QString &dir) override;
    QString getSaveFileNameAndFilter(QWidget *owner, const QString &caption, const QString &dir, const QString &filter,
                                     QString *chosenFilter) override;
    bool offerAction(QWidget *owner, const QString &caption, const QString &message, const QString &action) override;
    bool openWithDefaultProgram(const QString &pathOrUrl) override;
    int runModal(QDialog *dialog) override;
    void beginBusy() override;
    void endBusy() override;

    // The program's file dialog: Qt's own, so it looks and speaks the same on
    // every desktop (Chinese, dates and sizes as the program writes them). It
    // opens in the folder where a file was last chosen, at first in the
    // person's documents folder; a bare suggested name is placed there.
    static std::unique_ptr<QFileDialog> fileDialog(QWidget *owner, const QString &caption, const QString &suggested,
                                                   const QString &filter, QFileDialog::AcceptMode mode);

private:
    static QString runFileDialog(QWidget *owner, const QString &caption, const QString &suggested,
                                 const QString &filter, QFileDialog::AcceptMode mode, QString *chosenFilter = nullptr);
};
