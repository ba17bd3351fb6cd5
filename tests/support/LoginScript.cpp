/*
 * Returns a modal-dialog handler that fills in the login dialog's name and password, presses its
 * OK button and reports the dialog's result.
 */
#include "LoginScript.h"

#include "app/uLogin.h"

#include <QComboBox>
#include <QLineEdit>

std::function<int(QDialog *)> typeLogin(const QString &name, const QString &password)
{
    return [name, password](QDialog *d) {
        auto *login = qobject_cast<TfrmLogin *>(d);
        login->cbUserList->setEditText(name);
        login->edPassWord->setText(password);
        login->btnOkClick();
        // Any result other than accepted, including a failed login that left the dialog open, is
        // passed on as rejected.
        return login->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}
