#pragma once

#include <QString>

// User names of the hosted server, where the users of all accounts share one
// server and each account's users carry the account as prefix: the user jane of
// the account 7F3A-B21C is U7F3A_JANE, of the account ACME UACME_JANE.
class TqvCloudServer {
public:
    // The account split at "-": exactly two parts give the first, else the whole account.
    static QString GetShortAccountID(const QString& ACloudAccountID);
    // "U" + the short account + "_".
    static QString GetActualUserNamePrefix(const QString& ACloudAccountID);
    // The prefix and the user name upper-cased; empty for an empty user name.
    static QString GetActualUserName(const QString& ACloudAccountID, const QString& AUserName);
    // The name without the account's prefix. Without an account: the text after
    // the first "_", or the whole name when it has none.
    static QString GetPureUserName(const QString& ACloudAccountID, const QString& ACloudUserName);
};
