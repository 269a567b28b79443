// The question before a repeating event is deleted outside its editor: the
// installed asker answers it; without one asking is an error.

#include "Exception.h"
#include "QueryDeleteEventKind.h"

#include <gtest/gtest.h>

TEST(QueryDeleteEventKindTest, TheInstalledAskerAnswersAndWithoutOneAskingFails)
{
    const TQueryDeleteEventKindForm::TAsker before = TQueryDeleteEventKindForm::SetAsker({});
    EXPECT_THROW(TQueryDeleteEventKindForm::Execute(QStringLiteral("Stand-up")), EInvalidOperation);
    QStringList asked;
    TQueryDeleteEventKindForm::SetAsker([&](const QString& AName) {
        asked << AName;
        return TDeleteEventKind::dekEventItem;
    });
    EXPECT_EQ(TQueryDeleteEventKindForm::Execute(QStringLiteral("Stand-up")), TDeleteEventKind::dekEventItem);
    EXPECT_EQ(asked, QStringList{"Stand-up"});
    TQueryDeleteEventKindForm::SetAsker(before);
}
