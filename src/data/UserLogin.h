#pragma once

#include <QString>
#include <optional>

class DbConnection;

// Logins and passwords. The server keeps the passwords as salted hashes that
// the client account cannot read; the checks and changes run in its routines
// (sp_login and the others, docs/administration.md), which get the typed
// values bound, never spliced into a statement.
namespace UserLogin {

// The longest password a user may have, in characters.
constexpr int kMaxPasswordLength = 50;

struct Login {
    int userId = 0;
    // The token of a remembered login (withPassword with remember), empty otherwise.
    QString token;
};

// The live user (neither deleted nor stopped) who logs in under this name
// with this password; nothing when the server refuses. With `remember`, the
// server also hands out a token for withToken.
std::optional<Login> withPassword(DbConnection &db, const QString &name, const QString &password, bool remember);
// The same for a remembered login: its token instead of the password.
std::optional<Login> withToken(DbConnection &db, const QString &name, const QString &token);
// Ends a remembered login (nothing happens for an unknown token).
void forget(DbConnection &db, const QString &token);
// Gives a user a new password, kept as typed, and ends the user's remembered
// logins; a DbError when the server refuses it (too long, no such user).
void setPassword(DbConnection &db, int userId, const QString &password);

} // namespace UserLogin
