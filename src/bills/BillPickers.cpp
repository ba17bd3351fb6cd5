/*
 * Keeps one process-wide set of picker callbacks that the bill screens call to choose a
 * department, employee, store, partner or goods. setBillPickers replaces the whole set and
 * billPickers reads it. Until the set is replaced, each picker warns and picks nothing.
 */
#include "BillPickers.h"

#include <QtGlobal>

namespace {

// Until the application fills them in, the pickers choose nothing and say why.
std::nullopt_t unregistered()
{
    qWarning("the bill pickers are not registered: nothing is picked");
    return std::nullopt;
}

BillPickers &pickers()
{
    // A function-local static is built on first use, so a read before any setBillPickers already
    // gets these warning defaults rather than empty std::function objects, which would throw when
    // called.
    static BillPickers registered{
        .depart = [](QWidget *, const QStringList &) -> std::optional<PickedRow> { return unregistered(); },
        .employee = [](QWidget *, const QStringList &, int) -> std::optional<PickedRow> { return unregistered(); },
        .store = [](QWidget *, const QStringList &) -> std::optional<PickedRow> { return unregistered(); },
        .partner = [](QWidget *, const QStringList &) -> std::optional<PickedRow> { return unregistered(); },
        .goods =
            [](QWidget *) {
                unregistered();
                return QList<PickedRow>();
            }};
    return registered;
}

} // namespace

void setBillPickers(BillPickers chosen) { pickers() = std::move(chosen); }

const BillPickers &billPickers() { return pickers(); }
