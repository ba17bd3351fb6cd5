/*
 * Builds a user-list filter box showing emp_name, the list opening at the captured size.
 */
#include "UserPicker.h"

#include "admin/uListUser.h"

ReportPicker userPicker(const QString &caption, QSize size)
{
    return {.caption = caption, .textField = QStringLiteral("emp_name"), .pick = [size](QWidget *owner) {
                return TfrmBaseList::pick<TfrmListUser>(owner, {QStringLiteral("emp_name")}, size);
            }};
}
