#include "Interaction.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// Used until a real service is installed (for example while the data module is
// built before the window system is up): answers "no", remembers nothing.
class SilentInteraction final : public Interaction
{
public:
    void showWarning(QWidget *, const QString &, const QString &) override {}
    void showInfo(QWidget *, const QString &, const QString &) override {}
    bool askYesNo(QWidget *, const QString &, const QString &) override { return false; }
    void notify(QWidget *, const QString &, const QString &) override {}
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString getExistingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    bool openWithDefaultProgram(const QString &) override { return false; }
    int runModal(QDialog *) override { return 0; }
    void beginBusy() override {}
    void endBusy() override {}
};

std::unique_ptr<Interaction> &slot()
{
    static std::unique_ptr<Interaction> service = std::make_unique<SilentInteraction>();
    return service;
}

} // namespace

Interaction &interaction() { return *slot(); }

std::unique_ptr<Interaction> setInteraction(std::unique_ptr<Interaction> service)
{
    std::unique_ptr<Interaction> previous = std::move(slot());
    slot() = service ? std::move(service) : std::make_unique<SilentInteraction>();
    return previous;
}

// The cursor belongs to the window's thread: statements of a background
// connection (a backup) leave it alone.
WaitCursor::WaitCursor() : m_shown(onWindowThread())
{
    if (m_shown)
        interaction().beginBusy();
}

WaitCursor::~WaitCursor()
{
    if (m_shown)
        interaction().endBusy();
}

bool WaitCursor::onWindowThread()
{
    return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}
