/*
 * Catches any std::exception that leaves event delivery, shows it through showSlotError without a
 * parent widget, and reports the event as unhandled.
 */
#include "CkApplication.h"

#include "data/SlotGuard.h"

CkApplication::CkApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool CkApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showSlotError(nullptr, e);
    }
    return false;
}
