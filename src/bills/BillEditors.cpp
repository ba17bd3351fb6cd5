// Which editor opens bills of a kind, and where a bill of any kind is shown.
#include "uBaseBill.h"

#include "data/Interaction.h"

#include <QPointer>

namespace {

QHash<int, TfrmBaseBill::EditorFactory> &editors()
{
    static QHash<int, TfrmBaseBill::EditorFactory> factories;
    return factories;
}

struct OpenEditors {
    QPointer<QObject> owner;
    TfrmBaseBill::OpenEditorLookup lookup;
};
OpenEditors &openEditors()
{
    static OpenEditors editors;
    return editors;
}

} // namespace

void TfrmBaseBill::registerEditor(int sign, EditorFactory factory) { editors().insert(sign, std::move(factory)); }

TfrmBaseBill *TfrmBaseBill::createEditor(int sign, QWidget *owner)
{
    const EditorFactory factory = editors().value(sign);
    return factory ? factory(owner) : nullptr;
}

void TfrmBaseBill::setOpenEditorLookup(QObject *owner, OpenEditorLookup lookup)
{
    openEditors() = {owner, std::move(lookup)};
}

TfrmBaseBill *TfrmBaseBill::openEditor(int sign)
{
    const OpenEditors &open = openEditors();
    return open.owner && open.lookup ? open.lookup(sign) : nullptr;
}

void TfrmBaseBill::showAnyBill(QWidget *owner, int sign, const QString &guid, int id)
{
    // The kind's screen open in the main window shows it, rather than a second editor over everything.
    if (TfrmBaseBill *open = openEditor(sign)) {
        open->showBill(guid, id);
        return;
    }
    const std::unique_ptr<TfrmBaseBill> editor(createEditor(sign, owner));
    if (!editor)
        return;
    editor->setBill(guid, id);
    editor->setWindowState(Qt::WindowMaximized);
    interaction().runModal(editor.get());
}
