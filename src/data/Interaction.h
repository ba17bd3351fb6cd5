#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
class QDialog;

// Every conversation with the person at the screen goes through this service:
// message boxes, questions, the self-closing notice, file dialogs, opening a
// file or address with its default program, modal runs of dialogs and the wait
// cursor. The program installs the Qt implementation; tests install a scripted
// one, so that no test can hang on a modal window.
class Interaction
{
public:
    virtual ~Interaction() = default;

    virtual void showWarning(QWidget *owner, const QString &caption, const QString &message) = 0;
    virtual void showInfo(QWidget *owner, const QString &caption, const QString &message) = 0;
    virtual bool askYesNo(QWidget *owner, const QString &caption, const QString &message) = 0;
    // A failure (a refusal of the server, a file that could not be written) under
    // "错误"; the real service shows it with the error icon, a script hears a warning.
    virtual void showError(QWidget *owner, const QString &message)
    {
        showWarning(owner, QStringLiteral("错误"), message);
    }
    // A notice that closes by itself after a moment.
    virtual void notify(QWidget *owner, const QString &caption, const QString &message) = 0;

    // Empty result: the person cancelled.
    virtual QString getSaveFileName(QWidget *owner, const QString &caption, const QString &dir,
                                    const QString &filter) = 0;
    virtual QString getOpenFileName(QWidget *owner, const QString &caption, const QString &dir,
                                    const QString &filter) = 0;
    // A folder; empty when the person cancelled.
    virtual QString getExistingDirectory(QWidget *owner, const QString &caption, const QString &dir) = 0;
    // A save dialog that also tells which of its filters the person chose
    // (empty when it cannot tell; the name's extension then has to do).
    virtual QString getSaveFileNameAndFilter(QWidget *owner, const QString &caption, const QString &dir,
                                             const QString &filter, QString * /*chosenFilter*/)
    {
        return getSaveFileName(owner, caption, dir, filter);
    }
    // A message with a button for a next step beside "确定" ("打开文件夹");
    // true when the person chose the step.
    virtual bool offerAction(QWidget *owner, const QString &caption, const QString &message, const QString & /*action*/)
    {
        showInfo(owner, caption, message);
        return false;
    }
    // Opens a file path or web address with the system's default handler.
    virtual bool openWithDefaultProgram(const QString &pathOrUrl) = 0;

    // Shows the dialog modally and returns its result code (QDialog::Accepted …).
    virtual int runModal(QDialog *dialog) = 0;

    virtual void beginBusy() = 0;
    virtual void endBusy() = 0;
};

// The installed service; a Qt implementation must be installed before any
// screen runs (tests install their scripted one).
Interaction &interaction();
// Takes ownership; returns the previous service.
std::unique_ptr<Interaction> setInteraction(std::unique_ptr<Interaction> service);

// Shows the wait cursor for its lifetime.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    static bool onWindowThread();
    bool m_shown;
};
