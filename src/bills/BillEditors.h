#pragma once

#include <QString>
#include <functional>

class QObject;
class QWidget;
class TfrmBaseBill;

// Which editor opens bills of a kind is registered by the application, one
// line per kind, so that a screen that opens bills of any kind (the bill
// finder) needs none of the kind screens.
using BillEditorFactory = std::function<TfrmBaseBill *(QWidget *owner)>;
void registerBillEditor(int sign, BillEditorFactory factory);
// A new editor for bills of the kind (owned by `owner`), or nullptr for a
// code without one. setBill() before it is shown opens a given bill.
TfrmBaseBill *createBillEditor(int sign, QWidget *owner);

// Where the editor of a kind already open in the main window is found (and
// brought to the front), so that a bill opened elsewhere shows there; the
// application fills it in, for as long as `owner` lives.
using OpenBillEditorLookup = std::function<TfrmBaseBill *(int sign)>;
void setOpenBillEditorLookup(QObject *owner, OpenBillEditorLookup lookup);
// The kind's editor open in the main window, brought to the front, or nullptr.
TfrmBaseBill *openBillEditorOf(int sign);

// A bill of any kind in its kind's editor: the one open in the main window,
// else an editor of its own run modally.
void showAnyBill(QWidget *owner, int sign, const QString &guid, int id);
