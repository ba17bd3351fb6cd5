#pragma once

#include "data/Interaction.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>

// Conversation service for tests: records every message and answers questions,
// file dialogs and modal dialogs from queues. An unexpected question is
// answered "no", an unexpected modal dialog is rejected; both are recorded so
// that a test can fail on them.
class ScriptedInteraction final : public Interaction
{
public:
    enum class Kind { Warning, Info, Question, Notice };
    struct Message {
        Kind kind;
        QString caption;
        QString text;
    };

    void showWarning(QWidget *owner, const QString &caption, const QString &message) override;
    void showInfo(QWidget *owner, const QString &caption, const QString &message) override;
    bool askYesNo(QWidget *owner, const QString &caption, const QString &message) override;
    void notify(QWidget *owner, const QString &caption, const QString &message) override;
    QString getSaveFileName(QWidget *owner, const QString &caption, const QString &dir, const QString &filter) override;
    QString getOpenFileName(QWidget *owner, const QString &caption, const QString &dir, const QString &filter) override;
    // Answered from fileNames, like the file dialogs.
    QString getExistingDirectory(QWidget *owner, const QString &caption, const QString &dir) override;
    // The filter chosen comes from `filters`; none scripted: the dialog tells none.
    QString getSaveFileNameAndFilter(QWidget *owner, const QString &caption, const QString &dir, const QString &filter,
                                     QString *chosenFilter) override;
    // Recorded as a notice; the step is chosen when `actions` says so (not chosen when it is empty).
    bool offerAction(QWidget *owner, const QString &caption, const QString &message, const QString &action) override;
    bool openWithDefaultProgram(const QString &pathOrUrl) override;
    int runModal(QDialog *dialog) override;
    void beginBusy() override { ++busyDepth; }
    void endBusy() override { --busyDepth; }

    // Script.
    QQueue<bool> answers;
    QQueue<QString> fileNames;
    QQueue<QString> filters;
    QQueue<bool> actions;
    // Each handler plays the person in one modal dialog and returns its result code.
    QQueue<std::function<int(QDialog *)>> dialogs;
    // Messages and questions take the focus for a moment, as a real message box
    // does: a modal window is shown, activated and closed again.
    bool messagesTakeFocus = false;

    // Record.
    QList<Message> messages;
    QStringList opened;
    QStringList unexpected;
    int busyDepth = 0;

    QList<Message> ofKind(Kind kind) const;
    // Messages shown, as "caption|text" lines, for compact comparisons.
    QStringList texts() const;
    void clear();

private:
    void takeFocus(QWidget *owner) const;
};
