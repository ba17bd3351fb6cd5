#pragma once

#include "QueryHooks.h"
#include "data/Dataset.h"
#include "ubaseform.h"

class QPushButton;
class TfrmDM;

// Frame of the record dialogs: editors in Panel2 over the rows of FDQuery1,
// and "保存并新增", "取消", "保存" in Panel1. changeCount tells the caller
// after the dialog closed how many saves were made, so it knows whether to
// reload. A descendant opens its own data in opendata(), which it calls at the
// end of its constructor when it has any; verifydata() runs before every save.
// The hooks of FDQuery1 are the virtual methods of QueryHooks.
// The buttons are enabled while FDQuery1 holds unsaved changes: the row being
// edited or, for a cached FDQuery1, changes posted but not yet saved.
class TfrmBaseEdit : public TfrmBaseForm, protected QueryHooks
{
    Q_OBJECT
public:
    explicit TfrmBaseEdit(QWidget *parent = nullptr);
    ~TfrmBaseEdit() override;

    virtual void opendata() {}
    virtual bool verifydata() { return true; }

    int changeCount() const { return FchangeCount; }

    virtual void btnsaveClick();
    virtual void btnSaveNewClick();
    virtual void btncancelClick();

    // Every way of closing asks first while changes are unsaved.
    void done(int result) override;
    // The row being edited, or changes of a cached FDQuery1 not saved yet.
    virtual bool hasUnsavedChanges() const;

    Dataset FDQuery1;
    QWidget *Panel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QPushButton *btnSaveNew = nullptr;
    QPushButton *btncancel = nullptr;
    QPushButton *btnsave = nullptr;

protected:
    TfrmDM &dm() const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Enter moves the focus to the next control (on by default).
    void setKeyPreview(bool on) { m_keyPreview = on; }
    // Enables the buttons for the changes FDQuery1 holds; a dialog with other rules replaces it.
    virtual void updateButtons();
    // Drops every unsaved change of FDQuery1.
    void discardChanges();

private:
    int FchangeCount = 0;
    bool m_keyPreview = true;
};
