#pragma once

#include "frames/uBaseList.h"

// Departments ("部门"), edited in the grid; also the department picker of the
// employee, bill and report screens, which offers only the departments in use.
class TfrmListDepart : public TfrmBaseList
{
    Q_OBJECT
public:
    explicit TfrmListDepart(QWidget *parent = nullptr);
};
