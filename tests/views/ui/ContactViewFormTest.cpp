// The contacts' record-list page on the fixture data file: its columns and
// their fields, the gender names, the messenger captions that follow the
// shared options at once, and the reminder and lunar flags among the import
// and export fields (the lunar ones only under a Chinese language file).

#include "Contact.h"
#include "ContactViewFrm.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "ImportExportFieldInfo.h"
#include "OptionsNotificationMgr.h"
#include "ViewSetting.h"
#include "ViewsPageFileTest.h"
#include "qvCxGrid.h"
#include "qvMultiLang.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets its own contacts page, held by FPage, on top of what the base fixture prepares.
// Column reads the page's grid by short column names, while ImportNames and ExportNames reduce the
// page's field lists to plain names, so a test can compare them as string lists.
class ContactViewFormTest : public TViewsPageFileTest {
protected:
    void SetUp() override
    {
        TViewsPageFileTest::SetUp();
        // The page is made through its class object and given no owner, so FPage is what deletes
        // it.
        FPage.reset(TContactViewForm::ClassType()->Create(nullptr));
        FPage->SetInfoTypeID(TContact::InfoClass()->InfoTypeID());
    }
    void TearDown() override
    {
        // The page has to go before the base fixture is torn down. Left to the unique_ptr's own
        // destructor it would live on past TearDown.
        FPage.reset();
        TViewsPageFileTest::TearDown();
    }
    TqvGridItem* Column(const char* AName) const
    {
        TqvGridView* view = FPage->grdListMainView();
        // Grid items are named with the view's name as a prefix, so the short name is joined to it
        // here and tests need not know what the view is called.
        return view->FindItemByName(view->Name() + QLatin1String(AName));
    }
    QStringList ImportNames() const
    {
        TFieldNameDisplayNamePairDynArray fields;
        FPage->GetImportableFields(fields);
        QStringList names;
        for (const auto& field : fields)
            names << field.FieldName;
        return names;
    }
    QStringList ExportNames() const
    {
        // The setting is freshly constructed for each call, so nothing from an earlier test or
        // call shapes the list.
        TGridViewSetting setting;
        TExportableFieldInfoDynArray infos;
        FPage->GetExportableFieldInfos(&setting, infos);
        QStringList names;
        for (const auto& info : infos)
            names << info.FieldName;
        return names;
    }
    std::unique_ptr<TInfoViewBaseForm> FPage;
};

} // namespace

TEST_F(ContactViewFormTest, ThePageIsTheContactsPageWithItsColumnsInDesignOrder)
{
    EXPECT_EQ(TInfoViewBaseForm::GetInfoViewForm(TContact::InfoClass()), TContactViewForm::ClassType());
    struct Case {
        const char* Column;
        const char* Field;
        const char* Caption;
    };
    // The column name and the field it shows may differ: C_WorkPosition reads C_JobTitle and
    // C_Chief reads C_Supervisor. The Icon column is bound to C_ID and has no caption.
    for (const Case& c : {Case{"C_WorkPosition", "C_JobTitle", "Job Title"},
                          Case{"C_Chief", "C_Supervisor", "Supervisor"}, Case{"C_FullName", "C_FullName", "Full Name"},
                          Case{"C_BusinessZipcode", "C_BusinessZipcode", "ZIP Code (b.)"},
                          Case{"C_Hobby", "C_Hobby", "Hobbies"}, Case{"Icon", "C_ID", ""}}) {
        TqvGridItem* item = Column(c.Column);
        ASSERT_NE(item, nullptr) << c.Column;
        EXPECT_EQ(item->FieldName(), QLatin1String(c.Field)) << c.Column;
        EXPECT_EQ(item->Caption(), QLatin1String(c.Caption)) << c.Column;
    }
    TqvGridView* view = FPage->grdListMainView();
    const QString prefix = view->Name();
    QStringList order;
    // The view's name is cut off each item again, the reverse of what Column does, so the order
    // can be written in short names.
    for (int i = 0; i < view->ItemCount(); ++i)
        order << view->Items(i)->Name().mid(prefix.size());
    const QStringList expected = {QStringLiteral("Icon"), QStringLiteral("C_AttachmentFlag"),
                                  QStringLiteral("C_Priority"), QStringLiteral("C_FirstName")};
    // Only the first four columns are fixed exactly. The checks after this compare pairs, so a
    // column added between them does not break the test.
    EXPECT_EQ(order.mid(0, 4), expected);
    EXPECT_LT(order.indexOf(QStringLiteral("C_Email4")), order.indexOf(QStringLiteral("C_IM")));
    EXPECT_LT(order.indexOf(QStringLiteral("C_IM4")), order.indexOf(QStringLiteral("C_Office")));
    EXPECT_LT(order.indexOf(QStringLiteral("C_Personality")), order.indexOf(QStringLiteral("C_Categories")));
    // the fixture's three contacts of the default group
    FPage->ShowAllInfos();
    ASSERT_NE(FPage->InfoViewDataSet(), nullptr);
    EXPECT_EQ(FPage->InfoViewDataSet()->DataSet()->RecordCount(), 3);
}

TEST_F(ContactViewFormTest, TheGenderColumnNamesMaleAndFemaleAndLeavesTheUnknownGenderEmpty)
{
    // The handler is called directly with stored values, so no contact of each gender is needed.
    // The value 2 and a null value both have to give an empty text.
    TqvGridItem* gender = Column("C_Gender");
    ASSERT_NE(gender, nullptr);
    // Stops here when no handler is set, as the lines below call it.
    ASSERT_TRUE(gender->OnGetDisplayText);
    EXPECT_EQ(gender->OnGetDisplayText(QVariant(0)), QStringLiteral("Male"));
    EXPECT_EQ(gender->OnGetDisplayText(QVariant(1)), QStringLiteral("Female"));
    EXPECT_EQ(gender->OnGetDisplayText(QVariant(2)), QString());
    EXPECT_EQ(gender->OnGetDisplayText(QVariant()), QString());
}

TEST_F(ContactViewFormTest, TheMessengerCaptionsFollowTheSharedOptionsAtOnce)
{
    TGlobalGeneralFileOptions* options = TGlobalFileOptions::Sole()->GeneralFileOptionsObj();
    EXPECT_EQ(Column("C_IM")->Caption(), options->IM1Title());
    EXPECT_EQ(Column("C_IM4")->Caption(), options->IM4Title());
    // Setting a title does not by itself change a caption. The columns take the new titles when a
    // notification of the okContact kind arrives, which is why the caption is still not "Signal"
    // after the okFont one.
    options->SetIM1Title(QStringLiteral("Signal"));
    options->SetIM4Title(QStringLiteral("Matrix"));
    // another kind of change leaves them
    TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds{TOptionsKind::okFont});
    EXPECT_NE(Column("C_IM")->Caption(), QStringLiteral("Signal"));
    TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds{TOptionsKind::okContact});
    EXPECT_EQ(Column("C_IM")->Caption(), QStringLiteral("Signal"));
    EXPECT_EQ(Column("C_IM4")->Caption(), QStringLiteral("Matrix"));
}

TEST_F(ContactViewFormTest, TheLunarFlagsAreOfferedOnlyUnderAChineseLanguageFile)
{
    const QStringList reminders = {QStringLiteral("C_RemindBirthday"), QStringLiteral("C_RemindAnniversary")};
    const QStringList lunar = {QStringLiteral("BirthdayLunarFlag"), QStringLiteral("AnniversaryLunarFlag")};
    struct Case {
        const char* File;
        bool Chinese;
    };
    // The order matters: Chinese and other languages alternate, so the flags must appear, go away
    // under German and appear again on the same page object.
    for (const Case& c : {Case{"English", false}, Case{"Chinese_Simpl", true}, Case{"German", false},
                          Case{"Chinese_Trad", true}}) {
        const QString name = QLatin1String(c.File);
        // English is the starting language and needs no file. The other languages are written and
        // switched to on the spot.
        if (name != QLatin1String("English")) {
            WriteLocalIni(name, QByteArray());
            // Each file gets the same LangID, the German one too, and yet German must not count as
            // Chinese. The answer therefore cannot rest on LangID alone.
            WriteProgramFile(QStringLiteral("Language/") + name + QStringLiteral(".lng"),
                             "\xEF\xBB\xBF[General]\r\nLanguageName=" + name.toUtf8() + "\r\nLangID=04\r\n");
            TqvMultiLang::Sole()->Localize(name + QStringLiteral(".lng"), false);
        }
        ASSERT_EQ(TqvMultiLang::Sole()->CurrIsChineseLanguage(), c.Chinese) << c.File;
        for (const QStringList& names : {ImportNames(), ExportNames()}) {
            const QStringList expected = c.Chinese ? reminders + lunar : reminders;
            // Compares the tail of the list: the last two names without the lunar flags, the last
            // four with them. This fixes their order as well as their place at the end.
            EXPECT_EQ(names.mid(names.size() - expected.size()), expected) << c.File;
            // The tail check alone would miss a lunar flag placed earlier in the list, so its
            // absence is checked over the whole list.
            EXPECT_EQ(names.contains(lunar.first()), c.Chinese) << c.File;
        }
    }
}
