/*
 * Builds and strips the account prefix of user names; the account is shortened first, so both
 * directions use the same prefix.
 */
#include "qvCloudServer.h"

#include <QStringList>

QString TqvCloudServer::GetShortAccountID(const QString& ACloudAccountID)
{
    const QStringList parts = ACloudAccountID.split(QLatin1Char('-'));
    // ACME-1-2 has three parts and stays whole.
    return parts.size() == 2 ? parts.first() : ACloudAccountID;
}

QString TqvCloudServer::GetActualUserNamePrefix(const QString& ACloudAccountID)
{
    return QStringLiteral("U%1_").arg(GetShortAccountID(ACloudAccountID));
}

QString TqvCloudServer::GetActualUserName(const QString& ACloudAccountID, const QString& AUserName)
{
    if (AUserName.isEmpty())
        return QString();
    return GetActualUserNamePrefix(ACloudAccountID) + AUserName.toUpper();
}

QString TqvCloudServer::GetPureUserName(const QString& ACloudAccountID, const QString& ACloudUserName)
{
    if (ACloudAccountID.isEmpty()) {
        // Cuts at the first underscore, so UACME_JANE_DOE gives JANE_DOE.
        const qsizetype pos = ACloudUserName.indexOf(QLatin1Char('_'));
        return pos < 0 ? ACloudUserName : ACloudUserName.mid(pos + 1);
    }
    const QString prefix = GetActualUserNamePrefix(ACloudAccountID);
    // Compares an upper-cased copy but cuts the original, so the rest keeps its case.
    if (ACloudUserName.toUpper().startsWith(prefix))
        return ACloudUserName.mid(prefix.size());
    return ACloudUserName;
}
