/*
 * Turns a caught exception into shown text: a DbError's message, otherwise what() read in the
 * local 8-bit encoding.
 */
#include "SlotGuard.h"

#include "uFunction.h"

QString errorMessageOf(const std::exception &error)
{
    if (const auto *db = dynamic_cast<const DbError *>(&error))
        return db->message();
    return QString::fromLocal8Bit(error.what());
}

void showSlotError(QWidget *owner, const std::exception &error) { showError(owner, errorMessageOf(error)); }
