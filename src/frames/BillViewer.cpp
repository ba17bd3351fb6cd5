/*
 * Holds one bill viewer in a function-local static, set by setBillViewer. showBillOfKind forwards
 * to it, or only logs a warning while none is set.
 */
#include "BillViewer.h"

#include <QtGlobal>

namespace {
BillViewer &viewer()
{
    static BillViewer registered;
    return registered;
}
} // namespace

void setBillViewer(BillViewer chosen) { viewer() = std::move(chosen); }

void showBillOfKind(QWidget *owner, int sign, const QString &guid, int id)
{
    if (viewer())
        viewer()(owner, sign, guid, id);
    else
        qWarning("no bill viewer is registered: the bill %d of kind %d is not shown", id, sign);
}
