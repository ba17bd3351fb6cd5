/*
 * Runs the login routines with bound values and passes their results back through session
 * variables on the connection. Each login call fills @ck_login_user (and the token), and
 * loginResult reads them once and resets them to null.
 */
#include "UserLogin.h"

#include "DbConnection.h"

#include <QSqlQuery>

namespace {

// A typed text as a bound value: empty, never NULL (which no password matches).
QString typed(const QString &text) { return text.isNull() ? QStringLiteral("") : text; }

// The output values of the last login call, read and then cleared on the connection.
std::optional<UserLogin::Login> loginResult(DbConnection &db)
{
    QSqlQuery q = db.read(QStringLiteral("select @ck_login_user, @ck_login_token"));
    std::optional<UserLogin::Login> login;
    // A null user variable means the server refused, and no Login is returned.
    if (q.next() && !q.value(0).isNull())
        login = UserLogin::Login{q.value(0).toInt(), q.value(1).toString()};
    // Cleared so that a later call which sets nothing is not read as this one's login.
    db.exec(QStringLiteral("set @ck_login_user = null, @ck_login_token = null"));
    return login;
}

} // namespace

std::optional<UserLogin::Login> UserLogin::withPassword(DbConnection &db, const QString &name, const QString &password,
                                                        bool remember)
{
    db.exec(QStringLiteral("call sp_login(?, ?, ?, @ck_login_user, @ck_login_token)"), DbConnection::Kind::Write,
            {typed(name), typed(password), remember});
    return loginResult(db);
}

std::optional<UserLogin::Login> UserLogin::withToken(DbConnection &db, const QString &name, const QString &token)
{
    db.exec(QStringLiteral("call sp_login_remembered(?, ?, @ck_login_user)"), DbConnection::Kind::Write,
            {typed(name), typed(token)});
    std::optional<Login> login = loginResult(db);
    // sp_login_remembered returns only the user, so the token that matched is put into the result.
    if (login)
        login->token = token;
    return login;
}

void UserLogin::forget(DbConnection &db, const QString &token)
{
    db.exec(QStringLiteral("call sp_forget_login(?)"), DbConnection::Kind::Write, {token});
}

void UserLogin::setPassword(DbConnection &db, int userId, const QString &password)
{
    // The password is bound as typed, empty rather than NULL.
    db.exec(QStringLiteral("call sp_set_user_password(?, ?)"), DbConnection::Kind::Write, {userId, typed(password)});
}
