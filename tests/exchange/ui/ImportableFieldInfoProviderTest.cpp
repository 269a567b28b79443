#include "ImportableFieldInfoProvider.h"

#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "StandInInfoViewFrm.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int32_t ContactKind = 1;

class ImportableFieldInfoProviderTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterViewUIUnits();
    }
    void TearDown() override
    {
        UnregisterStandInInfoViewForms();
        TViewsFileTest::TearDown();
    }
};

// The kind's page is asked: its editable columns, then comment and group; a
// kind without page offers nothing (and nothing stale stays).
TEST_F(ImportableFieldInfoProviderTest, TheKindsPageAnswersAndAKindWithoutPageHasNone)
{
    TFieldNameDisplayNamePairDynArray fields{{QStringLiteral("stale"), QString()}};
    TImportableFieldInfoProvider(ContactKind).GetImportableFields(fields);
    // the contacts page's own two reminder fields follow the base list's comment and group
    ASSERT_GE(fields.size(), 5);
    EXPECT_EQ(fields.at(fields.size() - 3),
              (TFieldNameDisplayNamePair{QStringLiteral("C_FolderID"), QStringLiteral("Group")}));
    EXPECT_EQ(fields.at(fields.size() - 4),
              (TFieldNameDisplayNamePair{QStringLiteral("C_Comment"), QStringLiteral("Comment")}));

    const TInfoViewFormClass pageClass = TInfoViewBaseForm::GetInfoViewForm(TInfoTypeMgr::GetInfoClass(ContactKind));
    ASSERT_NE(pageClass, nullptr);
    const std::unique_ptr<TInfoViewBaseForm> page(pageClass->Create(nullptr));
    TFieldNameDisplayNamePairDynArray expected;
    page->GetImportableFields(expected);
    EXPECT_EQ(fields, expected);

    TImportableFieldInfoProvider(424242).GetImportableFields(fields);
    EXPECT_TRUE(fields.isEmpty());
}

} // namespace
