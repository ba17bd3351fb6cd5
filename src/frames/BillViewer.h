#pragma once

#include <QString>
#include <functional>

class QWidget;

// Shows a bill of any kind in its kind's editor, for screens that list bills
// of every kind (the bill finder) and know no bill screen. The bills layer
// does it; the application connects the two (setBillViewer).
using BillViewer = std::function<void(QWidget *owner, int sign, const QString &guid, int id)>;
void setBillViewer(BillViewer viewer);
void showBillOfKind(QWidget *owner, int sign, const QString &guid, int id);
