#pragma once

#include "frames/ListDefinition.h"

#include <QList>
#include <functional>

// The master-data lists a bill picks from. The bills know no list screen: the
// application fills these in (as it registers the kinds' editors), so that
// the bill screens depend on the frames alone.
struct BillPickers {
    PickerCall depart;
    // The employees of a department (0: every employee).
    std::function<std::optional<PickedRow>(QWidget *owner, const QStringList &fields, int departId)> employee;
    PickerCall store;
    PickerCall partner;
    // Every goods ticked in the goods list.
    std::function<QList<PickedRow>(QWidget *owner)> goods;
};

void setBillPickers(BillPickers pickers);
const BillPickers &billPickers();
