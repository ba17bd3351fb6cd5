#pragma once

#include "frames/uBaseList.h"

// Departments ("部门"), edited in the grid; also the department picker of the
// employee, bill and report screens.
class TfrmListDepart : public TfrmBaseList
{
    Q_OBJECT
public:
    explicit TfrmListDepart(QWidget *parent = nullptr);

    // In select mode (the department picker) only the departments in use.
    void opendata() override;

protected:
    void FDQuery1NewRecord() override;
    bool FDQuery1BeforePost() override;
};
