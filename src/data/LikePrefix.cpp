/*
 * Escapes backslash before '%' and '_', so the added escapes are not doubled again, then appends
 * '%': "a_b" becomes "a\_b%".
 */
#include "LikePrefix.h"

#include "DbConnection.h"

QString likePrefixPattern(const QString &prefix)
{
    QString text = prefix;
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text + QLatin1Char('%');
}

QString likePrefixCondition(const DbConnection &db, const QString &column, const QString &prefix)
{
    return QStringLiteral("%1 like %2").arg(column, db.quote(likePrefixPattern(prefix)));
}
