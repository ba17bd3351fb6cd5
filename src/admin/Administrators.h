#pragma once

#include <QString>

class DbConnection;

// The users of the administrator role (role 1) that the login list offers:
// not deleted, not stopped, linked to an employee with a name to log in
// under. As long as one of them is left, somebody can log in and manage
// users, roles and rights; the user screen and the clearing of employees
// never take the last one away.
namespace Administrators {

// Whether user `userId` is one of them, and how many others there are.
struct Standing {
    bool isOne = false;
    int others = 0;
};
Standing standingOf(DbConnection &db, int userId);

// How many of them meet a further condition on the user `u` and its employee `e`.
int count(DbConnection &db, const QString &condition);

} // namespace Administrators
