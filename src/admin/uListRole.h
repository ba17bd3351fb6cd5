#pragma once

#include "frames/uBaseList.h"

// Roles ("用户角色"), edited in the grid, each with one rights row per module
// made when the role is first saved; the "权限分配" button of a row opens its
// rights. Role 1, the administrator, holds every right and is never changed
// here. In select mode it is the role picker of the user screen, offering the
// roles not stopped.
class TfrmListRole : public TfrmBaseList
{
    Q_OBJECT
public:
    explicit TfrmListRole(QWidget *parent = nullptr);

    void opendata() override;
    // Gives the current role one rights row per module, all rights off,
    // unless it has rights rows already.
    void createRoleRights();
    // The "权限分配" button of the current row.
    void btnRightClick();

protected:
    bool FDQuery1BeforePost() override;
    void FDQuery1AfterPost() override;
};
