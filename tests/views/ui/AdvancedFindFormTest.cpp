// The advanced find panel over a recording host: the lists it offers, the
// condition it hands over, its states and prompt, the recent find texts and
// the contact options.

#include "AdvancedFindFrm.h"
#include "AppInfo.h"
#include "Contact.h"
#include "Exception.h"
#include "KeyboardWalk.h"
#include "OptionsNotificationMgr.h"
#include "QvPanel.h"
#include "XoDBFileTestSupport.h"
#include "qvDateEdit.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The host: offers fixed groups and records the searches it is asked to run.
class TRecordingHost : public IFindFieldInfoProvider, public IFindExecutor {
public:
    // Any kind other than fdkText counts as a date request. The out array is replaced as a whole,
    // so groups a test changes in TextGroups reach the panel the next time it asks, and not
    // before.
    void GetFindFieldInfos(TFieldDataKind AFieldDataKind, TFindFieldInfoDynArray& AFindFieldInfos) override
    {
        // The conditional yields one of the two members itself, not a copy, so the increment lands
        // in the counter for the requested kind.
        ++(AFieldDataKind == TFieldDataKind::fdkText ? TextAsked : DateAsked);
        AFindFieldInfos = AFieldDataKind == TFieldDataKind::fdkText ? TextGroups : DateGroups;
    }
    // Everything is recorded before the possible throw, so a failing search still leaves its
    // condition behind. The answer is whatever Count the test set beforehand.
    int ExecuteFind(const QString& ACondition, const TFindCondition& AFindCondition,
                    const TFindConditionToSQLFunc& AConditionBuilder) override
    {
        Conditions << ACondition;
        LastCondition = AFindCondition;
        // Running the builder on the condition that came with the text lets a test check that both
        // give the same SQL.
        Rebuilt << AConditionBuilder(AFindCondition);
        if (Fail)
            throw Exception(QStringLiteral("the search failed"));
        return Count;
    }
    void ClearFindResult() override { ++Cleared; }

    // C_Photos stands both in the wide "[Any]" group and alone in "Photos", so a test can tell a
    // column dropped from a mixed group from one chosen by itself. The order matters too: the
    // language test renames the group at index 2.
    TFindFieldInfoDynArray TextGroups = {
        {QStringLiteral("[Any]"), {"C_FullName", "C_Photos", "C_Company"}},
        {QStringLiteral("Name Fields"), {"C_Title", "C_FullNameAbbr"}},
        {QStringLiteral("Photos"), {"C_Photos"}},
    };
    TFindFieldInfoDynArray DateGroups = {
        {QStringLiteral("Birthday"), {"C_Birthday"}},
        {QStringLiteral("Creation Time"), {"C_CreationTime"}},
    };
    // Tests compare this count with an earlier reading, because how often Initialize asks is not
    // fixed here.
    int TextAsked = 0;
    int DateAsked = 0;
    QStringList Conditions;
    QStringList Rebuilt;
    TFindCondition LastCondition;
    int Count = 0;
    bool Fail = false;
    int Cleared = 0;
};

QStringList Items(const QComboBox* ACombo)
{
    QStringList result;
    for (int i = 0; i < ACombo->count(); ++i)
        result << ACombo->itemText(i);
    return result;
}

// The assertion returns from this helper alone: a missing text is recorded as a failure, but the
// calling test runs on with the old choice. ASSERT_GE also needs a function returning void, so the
// index cannot be handed back.
void Choose(QComboBox* ACombo, const QString& AText)
{
    const int index = ACombo->findText(AText);
    ASSERT_GE(index, 0) << AText.toStdString();
    ACombo->setCurrentIndex(index);
}

class AdvancedFindFormTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        DBFile().Open(MakeFile(QStringLiteral("Find.cvqw")), QString());
    }
    void TearDown() override
    {
        // The panel goes while the database file is still open, and the base class tears down
        // last, mirroring SetUp.
        FForm.reset();
        DBFile().Close({}, true, false);
        TXoDBFileTest::TearDown();
    }
    // Builds a panel with the one host in both roles and keeps it in FForm. The returned reference
    // is good until the next Form() or FForm.reset(). The new panel is created before reset
    // destroys an old one, so a test that needs the old one gone first has to reset FForm itself.
    TAdvancedFindForm& Form(TInfoClass AInfoClass = TContact::InfoClass(), const QString& ADefault = "ann")
    {
        FForm.reset(TqvBaseForm::Create<TAdvancedFindForm>());
        FForm->Initialize(AInfoClass, &FHost, &FHost, ADefault);
        return *FForm;
    }
    QString FindTextsFile() const { return TAppInfo::MRUItemsPath() + QStringLiteral("FindTexts.txt"); }

    TRecordingHost FHost;
    // Declared after FHost and so destroyed before it, since the panel is given pointers to the
    // host.
    std::unique_ptr<TAdvancedFindForm> FForm;
};

} // namespace

TEST_F(AdvancedFindFormTest, InitializeFillsTheListsAndStartsANewSearch)
{
    auto form = std::unique_ptr<TAdvancedFindForm>(TqvBaseForm::Create<TAdvancedFindForm>());
    EXPECT_EQ(form->FindState(), TFindState::fsNoInit);
    EXPECT_TRUE(form->pnlPrompt()->Caption().isEmpty());
    // This uninitialised panel is gone before Form() makes the one under test.
    form.reset();

    TAdvancedFindForm& f = Form();
    EXPECT_EQ(Items(f.cbTextField()), (QStringList{"[Any]", "Name Fields", "Photos"}));
    EXPECT_EQ(Items(f.cbDateField()), (QStringList{"Birthday", "Creation Time"}));
    EXPECT_EQ(Items(f.cbTextConditionKind()), (QStringList{"[Any]", "Contains", "Starts with", "Equals"}));
    EXPECT_EQ(Items(f.cbDateConditionKind()), (QStringList{"[Any]", "Earlier than", "Earlier than or equal to",
                                                           "Later than", "Later than or equal to", "Equal to"}));
    EXPECT_EQ(f.cbTextConditionKind()->currentText(), "Contains");
    EXPECT_EQ(f.cbDateConditionKind()->currentText(), "[Any]");
    EXPECT_EQ(f.edtTextCondition()->currentText(), "ann");
    // The panel is not shown in this test, so isVisible() would be false for each box. isHidden()
    // tells whether the box itself was hidden.
    EXPECT_FALSE(f.edtTextCondition()->isHidden());
    EXPECT_TRUE(f.edtDateCondition()->isHidden());
    EXPECT_TRUE(f.rbMeetBothConditions()->isChecked());
    // C_TitleAbbr is in none of the host's groups, so these names come from the info class and not
    // from the provider.
    EXPECT_EQ(f.AbbrFieldNames(), (QStringList{"C_FullNameAbbr", "C_TitleAbbr"}));
    EXPECT_EQ(f.FindState(), TFindState::fsNewSearch);
    EXPECT_EQ(f.pnlPrompt()->Caption(), " Specify search criteria and click 'Find Now' to start search.");
    EXPECT_EQ(FHost.Cleared, 0); // the first search clears nothing
    EXPECT_FALSE(f.actNewSearch()->isVisible());
    EXPECT_FALSE(f.actRefreshResults()->isVisible());

    // The boxes follow their kinds; clearing puts the first groups and kinds back.
    Choose(f.cbTextConditionKind(), "[Any]");
    Choose(f.cbDateConditionKind(), "Later than");
    EXPECT_TRUE(f.edtTextCondition()->isHidden());
    EXPECT_FALSE(f.edtDateCondition()->isHidden());
    Choose(f.cbTextField(), "Photos");
    Choose(f.cbDateField(), "Creation Time");
    f.actClearConditions()->trigger();
    EXPECT_EQ(f.cbTextField()->currentIndex(), 0);
    EXPECT_EQ(f.cbDateField()->currentIndex(), 0);
    EXPECT_EQ(f.cbTextConditionKind()->currentText(), "Contains");
    EXPECT_EQ(f.cbDateConditionKind()->currentText(), "[Any]");
    // Clearing empties the text and does not bring back the "ann" passed to Initialize.
    EXPECT_TRUE(f.edtTextCondition()->currentText().isEmpty());
    EXPECT_EQ(f.edtDateCondition()->DateValue(), qvNullDate);
}

// The keyboard with the text box and with the date box shown: every label's
// letter leads to its box, no letter is taken twice, every box with a list
// keeps what is typed.
TEST_F(AdvancedFindFormTest, EveryLabelsLetterLeadsToItsBoxAndNoLetterIsTakenTwice)
{
    TAdvancedFindForm& f = Form();
    ShowActive(&f);
    // The walk calls back with a check to run once per layout. The date box is hidden while its
    // kind is "[Any]", so one check would miss its letter. The inner ASSERT_FALSE leaves the
    // lambda alone and skips the second check.
    const QStringList faults = KeyboardWalk::WindowFaults(&f, [&](const std::function<void()>& ACheck) {
        ACheck();
        Choose(f.cbDateConditionKind(), "Later than");
        ASSERT_FALSE(f.edtDateCondition()->isHidden());
        ACheck();
    });
    EXPECT_EQ(faults, QStringList());
    f.hide();
}

TEST_F(AdvancedFindFormTest, FindHandsTheConditionItsTextAndTheBuilderToTheExecutor)
{
    TAdvancedFindForm& f = Form();
    Choose(f.cbTextField(), "Name Fields");
    Choose(f.cbTextConditionKind(), "Starts with");
    f.edtTextCondition()->setEditText("zs");
    Choose(f.cbDateConditionKind(), "Later than or equal to");
    f.edtDateCondition()->SetDateValue(EncodeDate(2000, 1, 2));
    f.rbMeetEitherCondition()->setChecked(true);
    FHost.Count = 3;
    f.actFind()->trigger();

    // "Starts with" turns "zs" into 'ZS%' for both columns of the group, compared in upper case.
    // C_FullNameAbbr is also an abbreviation column, so it gets a second pattern, '%;zs%', with
    // the text as typed, which finds an entry after a semicolon; C_Title gets none. The date
    // becomes midnight of that day, and the "either" button joins the two halves with OR.
    const QString expected = "((UPPER(C_Title) LIKE 'ZS%' ESCAPE '\\' OR UPPER(C_FullNameAbbr) LIKE 'ZS%' ESCAPE "
                             "'\\') OR (C_FullNameAbbr LIKE '%;zs%' ESCAPE '\\')) OR (C_Birthday >= '2000-01-02 "
                             "00:00:00')";
    EXPECT_EQ(FHost.Conditions, QStringList{expected});
    EXPECT_EQ(FHost.Rebuilt, QStringList{expected});
    EXPECT_EQ(FHost.LastCondition.TextFieldNames, (QStringList{"C_Title", "C_FullNameAbbr"}));
    EXPECT_EQ(FHost.LastCondition.ConditionCombinationKind, TConditionCombinationKind::cckOr);
    EXPECT_EQ(f.FindState(), TFindState::fsSearchCompleted);
    EXPECT_EQ(f.FindResultRecordCount(), 3);
    EXPECT_EQ(f.pnlPrompt()->Caption(), " Search is complete. 3 records were found.");

    // "[Any]" is reduced to the findable columns; a single chosen column is kept;
    // "Refresh Result" runs the same search again.
    FHost.Count = 0;
    Choose(f.cbTextField(), "[Any]");
    Choose(f.cbTextConditionKind(), "Contains");
    Choose(f.cbDateConditionKind(), "[Any]");
    f.actRefreshResults()->trigger();
    // "zs" is still in the box. C_Photos drops out of the three "[Any]" columns, and neither of
    // the two left is an abbreviation column, so the SQL has no semicolon pattern.
    EXPECT_EQ(FHost.LastCondition.TextFieldNames, (QStringList{"C_FullName", "C_Company"}));
    EXPECT_EQ(FHost.Conditions.last(),
              "UPPER(C_FullName) LIKE '%ZS%' ESCAPE '\\' OR UPPER(C_Company) LIKE '%ZS%' ESCAPE '\\'");
    EXPECT_EQ(f.pnlPrompt()->Caption(), " Search is complete. No records were found matching your query.");
    Choose(f.cbTextField(), "Photos");
    f.Find();
    EXPECT_EQ(FHost.LastCondition.TextFieldNames, QStringList{"C_Photos"});

    // Nothing chosen to search for: the executor gets the empty condition.
    f.edtTextCondition()->setEditText(QString());
    f.Find();
    // The search before this one had a text, so an empty last entry shows that the executor was
    // called again, not skipped.
    EXPECT_EQ(FHost.Conditions.last(), "");

    // A new search clears the results.
    f.actNewSearch()->trigger();
    EXPECT_EQ(FHost.Cleared, 1);
    EXPECT_EQ(f.FindState(), TFindState::fsNewSearch);
    EXPECT_EQ(f.FindResultRecordCount(), 0);
}

TEST_F(AdvancedFindFormTest, AnExecutorErrorLeavesTheCompletedStateAndThePreviousCount)
{
    TAdvancedFindForm& f = Form();
    FHost.Count = 7;
    f.Find();
    ASSERT_EQ(f.FindResultRecordCount(), 7);

    FHost.Fail = true;
    // The host throws before it returns Count, so this 2 cannot reach the panel and the 7 below
    // must be left from the first search.
    FHost.Count = 2;
    EXPECT_THROW(f.Find(), Exception);
    EXPECT_EQ(f.FindState(), TFindState::fsSearchCompleted);
    EXPECT_EQ(f.FindResultRecordCount(), 7);
    EXPECT_EQ(f.pnlPrompt()->Caption(), " Search is complete. 7 records were found.");
    // The override cursor belongs to the whole application, so one left behind by the exception
    // would outlast this panel.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Through the command the error is reported, not lost.
    QStringList reported;
    // The handler gets an exception_ptr, and rethrowing it is the way to reach the typed exception
    // and its message.
    TUIUtils::SetExceptionHandler([&](std::exception_ptr AError) {
        try {
            std::rethrow_exception(AError);
        } catch (const Exception& e) {
            reported << e.Message();
        }
    });
    f.actFind()->trigger();
    // The handler holds a reference to the local list, so it is removed before the list goes out
    // of scope.
    TUIUtils::SetExceptionHandler(nullptr);
    EXPECT_EQ(reported, QStringList{"the search failed"});
    EXPECT_EQ(f.FindState(), TFindState::fsSearchCompleted);
    EXPECT_EQ(f.FindResultRecordCount(), 7);
}

TEST_F(AdvancedFindFormTest, RecentFindTextsAreOfferedAndAddedToWhatIsStored)
{
    {
        QFile file(FindTextsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("older\nann\n");
    }
    TAdvancedFindForm& f = Form(TContact::InfoClass(), QString());
    EXPECT_EQ(Items(f.edtTextCondition()), (QStringList{"older", "ann"}));
    f.edtTextCondition()->setEditText("ann");
    f.Find();
    f.edtTextCondition()->setEditText("newer");
    f.Find();
    // The two orders differ: a new text goes to the top of the box but to the end of the file.
    // "ann" was already listed, so searching for it neither repeats nor moves it.
    EXPECT_EQ(Items(f.edtTextCondition()), (QStringList{"newer", "older", "ann"}));
    FForm.reset();

    QFile file(FindTextsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Splitting on either line ending and skipping empty parts keeps the check independent of the
    // platform's line ends and of a final newline.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts),
              (QStringList{"older", "ann", "newer"}));
}

TEST_F(AdvancedFindFormTest, ContactPanelsFollowTheContactOptionsUntilTheyGo)
{
    TAdvancedFindForm& f = Form();
    Choose(f.cbTextField(), "Name Fields");
    const int asked = FHost.TextAsked;
    // The host's list changes silently; the panel learns of it through the notification for
    // contact options, not the one for the calendar.
    FHost.TextGroups.append({QStringLiteral("Custom Fields"), {"C_Custom1"}});
    TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okCalendar});
    EXPECT_EQ(FHost.TextAsked, asked);
    TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okContact});
    EXPECT_EQ(FHost.TextAsked, asked + 1);
    EXPECT_EQ(Items(f.cbTextField()).last(), "Custom Fields");
    EXPECT_EQ(f.cbTextField()->currentText(), "Name Fields");

    // A second Initialize listens once; a panel of another kind and a panel that
    // is gone do not listen.
    f.Initialize(TContact::InfoClass(), &FHost, &FHost, QString());
    const int again = FHost.TextAsked;
    TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okContact});
    // A panel registered twice would have asked twice here, giving again + 2.
    EXPECT_EQ(FHost.TextAsked, again + 1);
    FForm.reset();
    TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okContact});
    // The notification manager outlives the panel, so this call would reach a destroyed object if
    // the panel were still registered.
    EXPECT_EQ(FHost.TextAsked, again + 1);
    // Without an info class the panel still opens, but it does not follow the contact options and
    // has no abbreviation columns.
    Form(nullptr);
    const int other = FHost.TextAsked;
    TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okContact});
    EXPECT_EQ(FHost.TextAsked, other);
    EXPECT_TRUE(FForm->AbbrFieldNames().isEmpty());
}

TEST_F(AdvancedFindFormTest, ALanguageChangeReloadsTheListsKeepingTheChoices)
{
    TAdvancedFindForm& f = Form();
    Choose(f.cbTextField(), "Photos");
    Choose(f.cbTextConditionKind(), "Equals");
    Choose(f.cbDateConditionKind(), "Equal to");
    // "Photos" no longer exists as a text after the reload, so the choice cannot be restored by
    // its displayed name.
    FHost.TextGroups[2].DisplayName = QStringLiteral("Fotos");
    f.AppLanguageChanged();
    EXPECT_EQ(f.cbTextField()->currentText(), "Fotos");
    EXPECT_EQ(f.cbTextConditionKind()->currentText(), "Equals");
    EXPECT_EQ(f.cbDateConditionKind()->currentText(), "Equal to");
    EXPECT_FALSE(f.edtDateCondition()->isHidden());
    EXPECT_EQ(f.pnlPrompt()->Caption(), " Specify search criteria and click 'Find Now' to start search.");
}
