// Which editor opens bills of a kind, and where a bill of any kind is shown.
#include "BillEditors.h"

#include "uBaseBill.h"

#include "data/Interaction.h"

#include <QPointer>

namespace {

QHash<int, BillEditorFactory> &editors()
{
    static QHash<int, BillEditorFactory> factories;
    return factories;
}

struct OpenEditors {
    QPointer<QObject> owner;
    OpenBillEditorLookup lookup;
};
OpenEditors &openEditors()
{
    static OpenEditors editors;
    return editors;
}

} // namespace

void registerBillEditor(int sign, BillEditorFactory factory) { editors().insert(sign, std::move(factory)); }

TfrmBaseBill *createBillEditor(int sign, QWidget *owner)
{
    const BillEditorFactory factory = editors().value(sign);
    return factory ? factory(owner) : nullptr;
}

void setOpenBillEditorLookup(QObject *owner, OpenBillEditorLookup lookup)
{
    openEditors() = {owner, std::move(lookup)};
}

TfrmBaseBill *openBillEditorOf(int sign)
{
    const OpenEditors &open = openEditors();
    return open.owner && open.lookup ? open.lookup(sign) : nullptr;
}

void showAnyBill(QWidget *owner, int sign, const QString &guid, int id)
{
    // The kind's screen open in the main window shows it, rather than a second editor over everything.
    if (TfrmBaseBill *open = openBillEditorOf(sign)) {
        open->showBill(guid, id);
        return;
    }
    const std::unique_ptr<TfrmBaseBill> editor(createBillEditor(sign, owner));
    if (!editor)
        return;
    editor->setBill(guid, id);
    editor->setWindowState(Qt::WindowMaximized);
    interaction().runModal(editor.get());
}
