#pragma once

#include "frames/uBaseList.h"

// Employees ("职员") with their department, edited in the grid; also the
// employee picker of the user and bill screens, which may limit it to one
// department. A new employee takes the department of the employee saved last.
class TfrmListEmployee : public TfrmBaseList
{
    Q_OBJECT
public:
    explicit TfrmListEmployee(QWidget *parent = nullptr);

    void opendata() override;

    // Set by a caller before the screen is shown: only this department's employees are listed (0: all).
    int departId() const { return FdepartId; }
    void setDepartId(int id) { FdepartId = id; }

    // The department button of the current row.
    void btnDepartClick() { pickReference(QStringLiteral("depart_id")); }
    // A department number typed into the "部门编号" cell; false when no department has it.
    bool departNoValidate(const QString &departNo)
    {
        return typeReference(QStringLiteral("depart_id"), departNo).has_value();
    }

    // Department of the last saved employee, given to the next new one
    // (with the number and name its row shows).
    int storeId = 0;
    QString storeNo;
    QString storeName;

protected:
    void FDQuery1NewRecord() override;
    void FDQuery1AfterPost() override;

private:
    int FdepartId = 0;
};
