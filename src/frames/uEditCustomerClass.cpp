/*
 * The class-node dialog. A disabled, read-only box shows the parent named by parentInfo, and one
 * editable box holds the class name; pressing Enter in it saves when saving is enabled. A new row
 * gets the parent's id and starts neither stopped nor deleted. Before posting, the typed name is
 * written to the row, and only an inserted row gets a class_no, from dm().getMaxCode, built from
 * the parent's id and code. setTableName supplies the table that both the update and that code
 * lookup use.
 */
#include "uEditCustomerClass.h"

#include "FieldLimits.h"
#include "data/uFunction.h"
#include "data/udm.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TfrmEditCustomerClass::TfrmEditCustomerClass(QWidget *parent) : TfrmBaseEdit(parent)
{
    cxTextEdit1 = new QLineEdit(Panel2);
    cxTextEdit1->setEnabled(false);
    cxTextEdit1->setReadOnly(true);
    cxTextEdit2 = new QLineEdit(Panel2);
    auto *form = new QFormLayout(Panel2);
    form->addRow(QStringLiteral("上级分类："), cxTextEdit1);
    form->addRow(QStringLiteral("分类名称："), cxTextEdit2);
    setMinimumWidth(420);
    // The name is all there is to fill in: Enter in it saves.
    connectGuarded(cxTextEdit2, &QLineEdit::returnPressed, [this] {
        if (btnsave->isEnabled())
            btnsaveClick();
    });
}

void TfrmEditCustomerClass::FDQuery1NewRecord()
{
    FDQuery1.setValue(QStringLiteral("parent_id"), parentInfo.id);
    FDQuery1.setValue(QStringLiteral("is_stop"), false);
    FDQuery1.setValue(QStringLiteral("del"), false);
}

void TfrmEditCustomerClass::setTableName(const QString &table)
{
    FtableName = table;
    FDQuery1.setUpdateTable(table);
    FDQuery1.setFieldCaption(QStringLiteral("class_name"), QStringLiteral("分类名称"));
    // The name box is limited by FDQuery1's class_name column, so the limit follows each table
    // that is set.
    limitToColumn(cxTextEdit2, &FDQuery1, QStringLiteral("class_name"));
}

void TfrmEditCustomerClass::showEvent(QShowEvent *event)
{
    TfrmBaseEdit::showEvent(event);
    // parentInfo is read here, at show time, so callers must fill it before the dialog is shown.
    cxTextEdit1->setText(parentInfo.name);
    cxTextEdit2->setFocus();
}

bool TfrmEditCustomerClass::verifydata()
{
    // Only a wholly empty text is refused; the text is checked exactly as typed.
    if (cxTextEdit2->text().isEmpty()) {
        showInfo(this, QStringLiteral("保存失败"), QStringLiteral("请输入分类名称!"));
        cxTextEdit2->setFocus();
        return false;
    }
    return true;
}

bool TfrmEditCustomerClass::FDQuery1BeforePost()
{
    FDQuery1.setValue(QStringLiteral("class_name"), cxTextEdit2->text());
    // A renamed class keeps its code, so everything filed below it stays there.
    if (FDQuery1.state() == Dataset::State::Insert)
        FDQuery1.setValue(QStringLiteral("class_no"), dm().getMaxCode(parentInfo.id, parentInfo.code, FtableName));
    return true;
}

void TfrmEditCustomerClass::btnSaveNewClick()
{
    // A higher change count after the base save means a row was written. Only then is the name box
    // cleared for the next sibling, so a refused save keeps the typed name.
    const int before = changeCount();
    TfrmBaseEdit::btnSaveNewClick();
    if (changeCount() > before)
        cxTextEdit2->clear();
}
