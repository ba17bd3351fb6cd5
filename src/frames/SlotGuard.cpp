/*
 * Runs a handler and turns a DbError or std::exception it throws into an error message shown over
 * the owner, returning whether the handler finished.
 */
#include "SlotGuard.h"

#include "data/DbError.h"
#include "data/uFunction.h"

#include <exception>

bool runGuarded(QWidget *owner, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const DbError &e) {
        showError(owner, e.message());
    } catch (const std::exception &e) {
        showError(owner, QString::fromLocal8Bit(e.what()));
    }
    return false;
}
