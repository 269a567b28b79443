#include "qvMultiLang.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(qvRSStore, HasEveryTextOnceWithItsEnglishDefault)
{
    EXPECT_EQ(TqvRSStore::Count(), 105);
    QSet<QString> keys;
    for (int i = 0; i < TqvRSStore::Count(); ++i)
        keys.insert(QString::fromLatin1(TqvRSStore::Entries()[i].Key).toLower());
    EXPECT_EQ(keys.size(), 105);
    TqvRSStore* store = TqvRSStore::Sole();
    EXPECT_EQ(store->MsgDlgYes(), QStringLiteral("&Yes"));
    EXPECT_EQ(store->MsgDlgYesToAll(), QStringLiteral("Yes to &All"));
    EXPECT_EQ(store->OrdinalNumberFmt(), QStringLiteral("%dth"));
    EXPECT_TRUE(store->DBLostConnectErrMsg().contains(QStringLiteral("normally.\r\nThe software")));
}
