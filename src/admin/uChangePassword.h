#pragma once

#include "frames/uBaseEdit.h"

class QLineEdit;

// "修改密码": the logged-in user changes his own password. The old one is
// checked by the server as at a login; the new one, typed twice, is stored
// there as a hash and ends the user's remembered logins.
class TfrmChangePassword : public TfrmBaseEdit
{
    Q_OBJECT
public:
    explicit TfrmChangePassword(QWidget *parent = nullptr);

    // "确定".
    void btnsaveClick() override;

    QLineEdit *edOldPassword = nullptr;
    QLineEdit *edNewPassword = nullptr;
    QLineEdit *edConfirm = nullptr;

protected:
    // Both buttons stay enabled: the dialog edits no row.
    void updateButtons() override;

private:
    // The reason the typed passwords cannot be taken, empty when they can.
    QString refusal() const;
};
