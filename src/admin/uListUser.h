#pragma once

#include "frames/uBaseList.h"

#include <optional>

// Users ("用户"), edited in the grid: an employee, whose name is the login
// name, with a role and a password. The password column takes a new password
// (typed as stars), which the server keeps as a hash once the row is saved;
// the stored one is never read. The role and
// the employee are picked or found by their typed numbers. In select mode it
// is the user picker of the bill finder and the log viewer.
class TfrmListUser : public TfrmBaseList
{
    Q_OBJECT
public:
    explicit TfrmListUser(QWidget *parent = nullptr);

    // The role button of the current row, and a role number typed into its cell.
    void btnRoleClick() { pickReference(QStringLiteral("role_id")); }
    bool roleNoValidate(const QString &roleNo) { return typeReference(QStringLiteral("role_id"), roleNo).has_value(); }
    // The employee button of the current row, and an employee number typed into its cell.
    void btnEmpClick() { pickReference(QStringLiteral("emp_id")); }
    bool empNoValidate(const QString &empNo) { return typeReference(QStringLiteral("emp_id"), empNo).has_value(); }

protected:
    bool FDQuery1BeforePost() override;
    void FDQuery1AfterPost() override;

private:
    // The password to store for the row being posted.
    std::optional<QString> m_newPassword;

    // False, after saying so, when the row would take away the last administrator who can log in.
    bool keepsAnAdministrator();
};
