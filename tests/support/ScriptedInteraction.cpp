/*
 * Stands in for the person in tests. Every message is appended to `messages`. Questions, file and
 * folder dialogs and modal dialogs take their answers from the front of their queues. A request
 * that finds its queue empty is logged in `unexpected` and answered with no, an empty name or
 * Rejected. clear() resets the script, the record and the focus flag between tests, but leaves
 * busyDepth as it is.
 */
#include "ScriptedInteraction.h"

#include <QDialog>
#include <QTimer>

void ScriptedInteraction::takeFocus(QWidget *owner) const
{
    if (!messagesTakeFocus)
        return;
    // The box gets the owner's top-level window as its parent, or no parent when there is no
    // owner.
    QDialog box(owner ? owner->window() : nullptr);
    box.setWindowTitle(QStringLiteral("scripted message"));
    // Closed once the window system has activated it and moved the focus, as
    // a person's click on its button would after looking at it.
    QTimer::singleShot(50, &box, &QDialog::accept);
    // exec() runs a nested event loop until the timer accepts the box about 50 ms later, so the
    // caller's code pauses here.
    box.exec();
}

void ScriptedInteraction::showWarning(QWidget *owner, const QString &caption, const QString &message)
{
    messages.append({Kind::Warning, caption, message});
    takeFocus(owner);
}

void ScriptedInteraction::showInfo(QWidget *owner, const QString &caption, const QString &message)
{
    messages.append({Kind::Info, caption, message});
    takeFocus(owner);
}

bool ScriptedInteraction::askYesNo(QWidget *owner, const QString &caption, const QString &message)
{
    messages.append({Kind::Question, caption, message});
    takeFocus(owner);
    // The message is recorded before this check. A question with no scripted answer is logged as
    // unexpected and answered no.
    if (answers.isEmpty()) {
        unexpected << QStringLiteral("question: %1|%2").arg(caption, message);
        return false;
    }
    return answers.dequeue();
}

// Notices are only recorded; unlike the other messages, they never take the focus.
void ScriptedInteraction::notify(QWidget *, const QString &caption, const QString &message)
{
    messages.append({Kind::Notice, caption, message});
}

QString ScriptedInteraction::getSaveFileName(QWidget *, const QString &caption, const QString &, const QString &)
{
    if (fileNames.isEmpty()) {
        unexpected << QStringLiteral("save file dialog: %1").arg(caption);
        return {};
    }
    return fileNames.dequeue();
}

QString ScriptedInteraction::getExistingDirectory(QWidget *, const QString &caption, const QString &)
{
    if (fileNames.isEmpty()) {
        unexpected << QStringLiteral("folder dialog: %1").arg(caption);
        return {};
    }
    return fileNames.dequeue();
}

QString ScriptedInteraction::getSaveFileNameAndFilter(QWidget *owner, const QString &caption, const QString &dir,
                                                      const QString &filter, QString *chosenFilter)
{
    // The filter is dequeued before the file name. With no scripted filter the caller gets an
    // empty string, while the name is still taken from fileNames.
    if (chosenFilter)
        *chosenFilter = filters.isEmpty() ? QString() : filters.dequeue();
    return getSaveFileName(owner, caption, dir, filter);
}

bool ScriptedInteraction::offerAction(QWidget *owner, const QString &caption, const QString &message, const QString &)
{
    messages.append({Kind::Info, caption, message});
    takeFocus(owner);
    // Recorded as Info. An empty queue declines the action without logging it as unexpected.
    return !actions.isEmpty() && actions.dequeue();
}

QString ScriptedInteraction::getOpenFileName(QWidget *, const QString &caption, const QString &, const QString &)
{
    if (fileNames.isEmpty()) {
        unexpected << QStringLiteral("open file dialog: %1").arg(caption);
        return {};
    }
    return fileNames.dequeue();
}

bool ScriptedInteraction::openWithDefaultProgram(const QString &pathOrUrl)
{
    // Nothing is opened; the request is only recorded and reported as successful.
    opened << pathOrUrl;
    return true;
}

int ScriptedInteraction::runModal(QDialog *dialog)
{
    if (dialogs.isEmpty()) {
        unexpected << QStringLiteral("modal dialog: %1").arg(dialog ? dialog->windowTitle() : QString());
        return QDialog::Rejected;
    }
    // Handlers are used in the order they were queued, one for each modal dialog, and the
    // handler's return value becomes the dialog's result.
    auto handler = dialogs.dequeue();
    return handler(dialog);
}

QList<ScriptedInteraction::Message> ScriptedInteraction::ofKind(Kind kind) const
{
    QList<Message> out;
    for (const Message &m : messages)
        if (m.kind == kind)
            out << m;
    return out;
}

QStringList ScriptedInteraction::texts() const
{
    QStringList out;
    for (const Message &m : messages)
        out << m.caption + QLatin1Char('|') + m.text;
    return out;
}

void ScriptedInteraction::clear()
{
    answers.clear();
    fileNames.clear();
    filters.clear();
    actions.clear();
    dialogs.clear();
    messages.clear();
    opened.clear();
    unexpected.clear();
    messagesTakeFocus = false;
}
