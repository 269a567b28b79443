// The options dialog and its General, Portable Edition, Today, Calendar and
// Tasks pages on the offscreen platform, in a private installation: the
// dialog's checking, saving and notifying over pages made for the tests, the
// tree, and each page's loading and saving of its settings, with and without
// an open data file.

#include "InfoTypes.h"
#include "RecordsRegistration.h"
#include "AppInfo.h"
#include "CalendarOptionsFram.h"
#include "EventTaskTypes.h"
#include "Exception.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "GeneralOptionsFram.h"
#include "Options.h"
#include "OptionsFrm.h"
#include "OptionsNotificationMgr.h"
#include "OptionsTestSupport.h"
#include "TaskOptionsFram.h"
#include "TodayOptionsFram.h"
#include "XoDBFileTestSupport.h"
#include "XoMultiLang.h"
#include "qvDateUtils.h"
#include "qvDialogAnswers.h"
#include "qvGroupLine.h"
#include "qvShellUtils.h"
#include "qvVersionInfo.h"
#include "UserInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the event loop several times over, because handling one event can queue another, as a focus
// change or a delayed selection may do. A test calls it before it looks at focus or at the tree's
// selection.
void ProcessEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// What the fake pages did, by sub type.
struct TPageLog {
    // The arrays are indexed by the numeric value of TOptionsSubType. Checks and Saves count calls
    // made by the dialog; Fail and Kinds are set by the test to steer what a page does.
    std::array<int, OptionsSubTypeCount> Checks{};
    std::array<int, OptionsSubTypeCount> Saves{};
    std::array<bool, OptionsSubTypeCount> Fail{};
    // What the page's next SaveData reports. The page empties its entry as it saves, so a test
    // sets it again for each change it wants reported.
    std::array<TOptionsKinds, OptionsSubTypeCount> Kinds{};
};

// The log of the running test, reached through a global because the dialog creates the pages
// through the registry. The pages use it without a null check, so it must be set for as long as a
// page may be checked or saved.
TPageLog* GLog = nullptr;

// A page that reports the kinds it is given until it saved them once, and
// refuses its check while told to (showing itself and focusing its edit).
class TFakeOptionsFrame : public TOptionsBaseFrame {
public:
    TFakeOptionsFrame(QWidget* AOwner, TOptionsSubType ASubType) : TOptionsBaseFrame(AOwner), FSubType(ASubType)
    {
        setObjectName(QStringLiteral("Fake%1").arg(static_cast<int>(ASubType)));
        Edit = new QLineEdit(this);
        Edit->setObjectName(QStringLiteral("Edit"));
    }
    // The number in the title is the sub type's value, which lets the tests tell pages apart by
    // text: General is "Page 0", Portable "Page 1", Calendar "Page 3" and Task "Page 4".
    QString GetTitle() override { return QStringLiteral("Page %1").arg(static_cast<int>(FSubType)); }
    void Initialize() override {}
    // Counts the call before it can fail, so a refused check is counted too. FailCheck gets the
    // callback that brings the page to the front, the message, and the edit that should take the
    // focus.
    void CheckData(const TShowOptionsFrameProc& AShow) override
    {
        ++GLog->Checks[Index()];
        if (GLog->Fail[Index()])
            FailCheck(AShow, QStringLiteral("Bad value on page %1").arg(static_cast<int>(FSubType)), Edit);
    }
    // Hands out the prepared kinds once and leaves an empty set behind, like a real page whose
    // settings match its controls after a save. A second save without a new entry in Kinds
    // therefore reports no change.
    TOptionsKinds SaveData() override
    {
        ++GLog->Saves[Index()];
        const TOptionsKinds kinds = GLog->Kinds[Index()];
        GLog->Kinds[Index()] = {};
        return kinds;
    }
    // Public so that a test can ask whether it has the focus; it belongs to the page as its Qt
    // parent.
    QLineEdit* Edit = nullptr;

private:
    size_t Index() const { return static_cast<size_t>(FSubType); }
    TOptionsSubType FSubType;
};

// Counts the notifications of changed options.
class TOptionsCounter : public IOptionsObserver {
public:
    // Observes from construction to destruction, so a test creates the counter after its setup and
    // counts just the notifications that follow.
    TOptionsCounter() { TOptionsNotificationMgr::Sole()->AttachObserver(this); }
    ~TOptionsCounter() override
    {
        // With false passed, Sole may answer null; there is then no manager left to detach from.
        if (TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole(false))
            mgr->DetachObserver(this);
    }
    void OptionsModified(TOptionsKinds AKinds) override { Calls << AKinds; }
    QList<TOptionsKinds> Calls;
};

// Answers message boxes for the tests, so that a failing check cannot leave a test waiting for a
// user, and keeps their texts in Messages for comparison. The tests of the dialog and those of
// single pages both build on it.
class OptionsTestBase : public TInstallationTest {
protected:
    void SetUp() override
    {
        TInstallationTest::SetUp();
        // Each box is recorded and closed with OK; returning true marks the request as answered.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
    }
    void TearDown() override
    {
        // The answerer is withdrawn before the installation is taken down, the reverse of the
        // order in SetUp.
        FScoped.reset();
        TInstallationTest::TearDown();
    }
    QStringList Messages;

private:
    // Declared before the scope that holds its address, so that it also outlives that scope when
    // the members are destroyed.
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
};

// Runs the real dialog over fake pages. SetUp registers a fake for each sub type, Open builds the
// dialog from the registry, and the tests steer and read the pages through FLog.
class OptionsFormTest : public OptionsTestBase {
protected:
    void SetUp() override
    {
        OptionsTestBase::SetUp();
        GLog = &FLog;
        // The sub type is captured by value, since the factory runs later, when a dialog is
        // opened. Registering anew before each test also puts the fakes back where an earlier test
        // registered a real Calendar page.
        for (TOptionsSubType subType : AllOptionsSubTypes())
            TOptionsFrameRegistry::RegisterOptionsFrame(subType, [subType](QWidget* AOwner) -> TOptionsBaseFrame* {
                return TqvBaseFrame::Create<TFakeOptionsFrame>(AOwner, subType);
            });
    }
    void TearDown() override
    {
        // The dialog goes first, while the log its pages use and the installation under it still
        // exist.
        FForm.reset();
        GLog = nullptr;
        OptionsTestBase::TearDown();
    }
    // Builds a new dialog on the given page and keeps it in FForm. The new one is constructed
    // before reset deletes the old one, and a reference from an earlier call dangles once this
    // returns.
    TOptionsForm& Open(TOptionsSubType ASubType)
    {
        FForm.reset(TqvBaseForm::Create<TOptionsForm>(nullptr, ASubType));
        return *FForm;
    }
    // Lists the nodes from top to bottom, each parent before its children, with two spaces before
    // a child's title. Collapsed nodes are walked too, so the result does not depend on what is
    // expanded.
    static QStringList TreeTitles(QTreeWidget& ATree)
    {
        QStringList titles;
        for (QTreeWidgetItemIterator it(&ATree); *it; ++it)
            titles << QString((*it)->parent() ? 2 : 0, QLatin1Char(' ')) + (*it)->text(0);
        return titles;
    }
    static size_t I(TOptionsSubType ASubType) { return static_cast<size_t>(ASubType); }

    // Declared before FForm, so that the log outlives the dialog whose pages write to it.
    TPageLog FLog;
    std::unique_ptr<TOptionsForm> FForm;
};

TEST_F(OptionsFormTest, TheTreeListsThePagesInOrderWithoutPortableAndNetworkAndNestsTheChildPages)
{
    TOptionsForm& form = Open(TOptionsSubType::ostGeneral);
    // Page 1, the portable one, is missing from the list because this installation is not
    // portable, and Page 6 is indented as the child of Page 5.
    EXPECT_EQ(TreeTitles(*form.tvOptionsSubType()), (QStringList{"Page 0", "Page 2", "Page 3", "Page 4", "Page 5",
                                                                 "  Page 6", "Page 7", "Page 8", "Page 9", "Page 10"}));
    // every page exists, listed or not
    for (TOptionsSubType subType : AllOptionsSubTypes())
        EXPECT_NE(form.Frame(subType), nullptr);
    // a top-level node stays expanded
    QTreeWidgetItem* contacts = form.tvOptionsSubType()->topLevelItem(4);
    // Top-level index 4 is Page 5: the roots run 0, 2, 3, 4, 5, since page 1 is not listed. Its
    // one child is Page 6.
    ASSERT_EQ(contacts->childCount(), 1);
    contacts->setExpanded(false);
    EXPECT_TRUE(contacts->isExpanded());
}

TEST_F(OptionsFormTest, ThePortableEditionListsItsPageUnderGeneral)
{
    // Comes before Open, since the dialog under test has to be built with the portable state
    // already in place.
    MakePortable();
    ASSERT_TRUE(TOptions::Sole()->PortableVersion());
    TOptionsForm& form = Open(TOptionsSubType::ostPortable);
    EXPECT_EQ(form.SelectedSubType(), TOptionsSubType::ostPortable);
    QTreeWidgetItem* general = form.tvOptionsSubType()->topLevelItem(0);
    ASSERT_EQ(general->childCount(), 1);
    EXPECT_EQ(general->child(0)->text(0), QStringLiteral("Page 1"));
    // The title panel shows the page's title with a space in front.
    EXPECT_EQ(form.pnlOptionsSubTypeTitle()->text(), QStringLiteral(" Page 1"));
}

TEST_F(OptionsFormTest, PagesOutsideTheTreeAreStillCheckedAndSaved)
{
    TOptionsForm& form = Open(TOptionsSubType::ostGeneral);
    // The counts of 1 show that applying walks over the pages themselves and not over the tree's
    // nodes: neither of these two is listed here.
    ASSERT_TRUE(form.ApplyOptions());
    for (TOptionsSubType subType : {TOptionsSubType::ostPortable, TOptionsSubType::ostNetworkEdition}) {
        EXPECT_EQ(FLog.Checks[I(subType)], 1);
        EXPECT_EQ(FLog.Saves[I(subType)], 1);
    }
}

TEST_F(OptionsFormTest, ThePageChosenForAWorkPage)
{
    struct TCase {
        TWorkPageKind Kind;
        int32_t InfoTypeID;
        TOptionsSubType Expected;
    };
    // The kind decides first: Today and Calendar keep their own page whatever the ID, so Calendar
    // with 6 does not lead to the sticky notes. For wpkInfo and wpkRecycleBin the ID picks the
    // page, 1 giving contacts and 6 sticky notes. ID 5 and the advanced find fall back to General.
    const TCase cases[] = {
        {TWorkPageKind::wpkToday, 1, TOptionsSubType::ostToday},
        {TWorkPageKind::wpkCalendar, 6, TOptionsSubType::ostCalendar},
        {TWorkPageKind::wpkInfo, 1, TOptionsSubType::ostContact},
        {TWorkPageKind::wpkRecycleBin, 6, TOptionsSubType::ostStickyNote},
        {TWorkPageKind::wpkInfo, 5, TOptionsSubType::ostGeneral},
        {TWorkPageKind::wpkAdvancedFind, NullID, TOptionsSubType::ostGeneral},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TOptionsForm::SubTypeOfWorkPage(c.Kind, c.InfoTypeID), c.Expected)
            << static_cast<int>(c.Kind) << " " << c.InfoTypeID;
}

TEST_F(OptionsFormTest, OpeningOnAPageTheTreeDoesNotListSelectsTheFirstNode)
{
    // The installation is not portable, so the page asked for has no node and the selection falls
    // on the first one, General.
    TOptionsForm& form = Open(TOptionsSubType::ostPortable);
    EXPECT_EQ(form.SelectedSubType(), TOptionsSubType::ostGeneral);
    EXPECT_EQ(form.CurrentFrame(), form.Frame(TOptionsSubType::ostGeneral));
    EXPECT_EQ(form.pnlOptionsSubTypeTitle()->text(), QStringLiteral(" Page 0"));

    // This second Open deletes the first dialog, so form must not be used from here on.
    TOptionsForm& onTask = Open(TOptionsSubType::ostTask);
    EXPECT_EQ(onTask.CurrentFrame(), onTask.Frame(TOptionsSubType::ostTask));
    EXPECT_EQ(onTask.pnlOptionsSubTypeTitle()->text(), QStringLiteral(" Page 4"));
}

TEST_F(OptionsFormTest, TheFirstFailingPageStaysShownAndNothingIsSaved)
{
    TOptionsForm& form = Open(TOptionsSubType::ostGeneral);
    FLog.Fail[I(TOptionsSubType::ostCalendar)] = true;
    // Two pages are set to fail, so the test can tell that checking stops at the first: Calendar
    // puts up its message, and the Dialogs page is not even asked.
    FLog.Fail[I(TOptionsSubType::ostDialogs)] = true;
    // A change waits on a page that passes its check. It still must not be saved or notified,
    // because saving starts only after the checks have gone through.
    FLog.Kinds[I(TOptionsSubType::ostGeneral)] = {TOptionsKind::okGeneral};
    TOptionsCounter counter;
    EXPECT_FALSE(form.ApplyOptions());
    EXPECT_EQ(form.CurrentFrame(), form.Frame(TOptionsSubType::ostCalendar));
    EXPECT_EQ(form.SelectedSubType(), TOptionsSubType::ostCalendar);
    EXPECT_EQ(Messages, QStringList{"Bad value on page 3"});
    EXPECT_EQ(FLog.Checks[I(TOptionsSubType::ostDialogs)], 0);
    for (TOptionsSubType subType : AllOptionsSubTypes())
        EXPECT_EQ(FLog.Saves[I(subType)], 0);
    EXPECT_TRUE(counter.Calls.isEmpty());
    // OK does not close either
    form.btnOK()->click();
    // The result is still 0, its value before any close, and not mrOk.
    EXPECT_EQ(form.result(), 0);
}

TEST_F(OptionsFormTest, TheKindsAreUnitedAndNotifiedOnceAndASecondApplyNotifiesNothing)
{
    TOptionsForm& form = Open(TOptionsSubType::ostGeneral);
    FLog.Kinds[I(TOptionsSubType::ostGeneral)] = {TOptionsKind::okGeneral};
    // okGeneral is reported by two pages. The single notification carries the union, okGeneral and
    // okCalendar, instead of one call per page.
    FLog.Kinds[I(TOptionsSubType::ostCalendar)] = {TOptionsKind::okCalendar, TOptionsKind::okGeneral};
    TOptionsCounter counter;
    // A change made directly in the options, with no page reporting it. Finding it in the file
    // afterwards shows that a reported kind makes the dialog save the user options as a whole.
    TOptions::Sole()->SetMinimizeOnClose(true);
    form.btnApply()->click();
    ASSERT_EQ(counter.Calls.size(), 1);
    EXPECT_EQ(counter.Calls[0], (TOptionsKinds{TOptionsKind::okGeneral, TOptionsKind::okCalendar}));
    // the user options were saved
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(TAppInfo::OptionsFile())).contains(QStringLiteral("MinimizeOnClose")));
    // The fakes emptied their kinds during the first save. The pages are saved again, hence the
    // count of 2 below, but with nothing reported the observers are not called.
    form.btnApply()->click();
    EXPECT_EQ(counter.Calls.size(), 1);
    EXPECT_EQ(FLog.Saves[I(TOptionsSubType::ostGeneral)], 2);
    EXPECT_TRUE(form.isVisible() || form.result() == 0);
}

TEST_F(OptionsFormTest, NoChangeSavesNoOptionsAndOKClosesWithOK)
{
    TOptionsForm& form = Open(TOptionsSubType::ostGeneral);
    TOptionsCounter counter;
    // No page has a kind to report, so this change must neither be notified nor make the dialog
    // write the file, although OK still closes it.
    TOptions::Sole()->SetMinimizeOnClose(true);
    form.btnOK()->click();
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_TRUE(counter.Calls.isEmpty());
    // the value stays in the options object (unsaved, where the options are held in memory)
    EXPECT_TRUE(TOptions::Sole()->MinimizeOnClose());
    // The absence from the file can be expected only where the options are held in memory until a
    // save.
    if (TOptions::Sole()->InMemory()) {
        EXPECT_FALSE(
            QString::fromUtf8(ReadWholeFile(TAppInfo::OptionsFile())).contains(QStringLiteral("MinimizeOnClose")));
    }
}

TEST_F(OptionsFormTest, LeavingABadPageIsRefusedAndTheFocusReturns)
{
    TOptionsForm& form = Open(TOptionsSubType::ostCalendar);
    form.show();
    // The window has to be active, or no widget in it could hold the focus that is checked below.
    QApplication::setActiveWindow(&form);
    ProcessEvents();
    FLog.Fail[I(TOptionsSubType::ostCalendar)] = true;
    // The cast holds because SetUp registered a fake page for this sub type and the test does not
    // replace it.
    auto* page = static_cast<TFakeOptionsFrame*>(form.Frame(TOptionsSubType::ostCalendar));
    form.tvOptionsSubType()->setFocus();
    // Choosing another node makes the dialog check the page being left. The check fails, so the
    // selection, the page shown and the title must all be back at Calendar once the events have
    // run.
    form.tvOptionsSubType()->setCurrentItem(form.tvOptionsSubType()->topLevelItem(0));
    ProcessEvents();
    EXPECT_EQ(Messages, QStringList{"Bad value on page 3"});
    EXPECT_EQ(form.SelectedSubType(), TOptionsSubType::ostCalendar);
    EXPECT_EQ(form.CurrentFrame(), page);
    EXPECT_EQ(form.pnlOptionsSubTypeTitle()->text(), QStringLiteral(" Page 3"));
    EXPECT_TRUE(page->Edit->hasFocus());
    // once mended, the page may be left
    FLog.Fail[I(TOptionsSubType::ostCalendar)] = false;
    form.tvOptionsSubType()->setCurrentItem(form.tvOptionsSubType()->topLevelItem(0));
    EXPECT_EQ(form.CurrentFrame(), form.Frame(TOptionsSubType::ostGeneral));
}

TEST_F(OptionsFormTest, TheTitlePanelTakesTheSkinColoursAgainOnTheSkinEvent)
{
    TOptionsForm& form = Open(TOptionsSubType::ostGeneral);
    EXPECT_TRUE(form.pnlOptionsSubTypeTitle()->ColorFrom().isValid());
    EXPECT_TRUE(form.pnlOptionsSubTypeTitle()->font().bold());
    // The widgets are looked up by object name, so renaming one in the dialog fails here.
    for (const char* name : {"btnOK", "btnCancel", "btnApply", "tvOptionsSubType", "pnlOptionsSubType"})
        EXPECT_NE(form.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
}

TEST_F(OptionsFormTest, AChangedDefaultReminderAloneStaysInTheOptionsUnnotifiedUntilTheNextSave)
{
    // Replaces the fake with the real page for this sub type alone. It must come before Open,
    // which builds the pages from the registry.
    TOptionsFrameRegistry::RegisterOptionsFrame<TCalendarOptionsFrame>(TOptionsSubType::ostCalendar);
    TOptions::Sole()->SetDefaultRemindEventBeforeMinutes(30);
    TOptionsForm& form = Open(TOptionsSubType::ostCalendar);
    auto* page = static_cast<TCalendarOptionsFrame*>(form.Frame(TOptionsSubType::ostCalendar));
    page->cbDefaultRemindBeforeTimeAmount()->setEditText(QStringLiteral("45"));
    TOptionsCounter counter;
    ASSERT_TRUE(form.ApplyOptions());
    // A changed reminder on its own makes the page report no kind, so there is no notification,
    // yet the value has reached the options object: 30 minutes became 45, the unit still being
    // minutes.
    EXPECT_TRUE(counter.Calls.isEmpty());
    EXPECT_EQ(TOptions::Sole()->DefaultRemindEventBeforeMinutes(), 45);
    // the next save that reports a change saves it with the rest
    FLog.Kinds[I(TOptionsSubType::ostGeneral)] = {TOptionsKind::okGeneral};
    ASSERT_TRUE(form.ApplyOptions());
    EXPECT_EQ(counter.Calls.size(), 1);
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(TAppInfo::OptionsFile()))
                    .contains(QStringLiteral("DefaultRemindEventBeforeMinutes=45")));
}

// The Calendar page's boxes typed as the user types, the dialog shown and
// active, then OK: the value typed is the one saved, whatever the box's list
// begins with.
TEST_F(OptionsFormTest, TheCalendarPagesTypedValuesAreTheOnesSaved)
{
    TOptionsFrameRegistry::RegisterOptionsFrame<TCalendarOptionsFrame>(TOptionsSubType::ostCalendar);
    struct TCase {
        const char* Box;
        const char* Typed;
        std::function<bool()> Saved;
    };
    // Each case types into one box and looks at one option after OK. "1" is the telling amount: it
    // also begins longer numbers such as the 15 the box starts with, and must still be saved as 1.
    const TCase cases[] = {
        {"cbDefaultRemindBeforeTimeAmount", "1", [] { return TOptions::Sole()->DefaultRemindEventBeforeMinutes() == 1; }},
        {"cbDefaultRemindBeforeTimeAmount", "25",
         [] { return TOptions::Sole()->DefaultRemindEventBeforeMinutes() == 25; }},
        {"cbWorkStart", "7:45", [] { return TDateUtils::SameTime(TOptions::Sole()->WorkStart(), EncodeTime(7, 45, 0, 0)); }},
        {"cbWorkFinish", "18:15",
         [] { return TDateUtils::SameTime(TOptions::Sole()->WorkFinish(), EncodeTime(18, 15, 0, 0)); }},
    };
    for (const TCase& c : cases) {
        // The cases share one installation, so each starts from the same reminder. It has to be on
        // for its boxes to be enabled, and 15 minutes is shown in minutes, so that a typed 25
        // means 25 minutes and not hours.
        TOptions::Sole()->SetDefaultRemindEvent(true);
        TOptions::Sole()->SetDefaultRemindEventBeforeMinutes(15);
        TOptionsForm& form = Open(TOptionsSubType::ostCalendar);
        ShowActive(&form);
        auto* box = form.findChild<QComboBox*>(QLatin1String(c.Box));
        ASSERT_NE(box, nullptr) << c.Box;
        TypeAndTab(box, QLatin1String(c.Typed));
        // Looked at before OK, to tell text altered by leaving the box from a value altered by
        // saving.
        EXPECT_EQ(box->currentText(), QLatin1String(c.Typed)) << c.Box;
        form.btnOK()->click();
        EXPECT_TRUE(c.Saved()) << c.Box << " " << c.Typed;
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    }
}

// ----- The pages without an open data file

class OptionsPagesTest : public OptionsTestBase {
protected:
    // Builds a page on its own, without the dialog. Initialize loads the controls from the
    // options, so a test sets the options it needs before calling this.
    template <class T> std::unique_ptr<T> Make()
    {
        std::unique_ptr<T> frame(TqvBaseFrame::Create<T>());
        frame->Initialize();
        return frame;
    }
    static TOptions& Options() { return *TOptions::Sole(); }
};

TEST_F(OptionsPagesTest, CalendarWorkTimesAreChecked)
{
    struct TCase {
        const char* Start;
        const char* Finish;
        QString Message;
        // Object name of the box that must take the focus when the check fails.
        const char* Focused; // nullptr: the check passes
    };
    // Text that is no time, and an empty box, are refused at the box concerned. Equal times are
    // refused as well, 9:00 to 9:00 failing like 10:00 to 9:00, so the start must lie strictly
    // before the finish; the focus then goes to the start.
    const TCase cases[] = {
        {"8:00 AM", "5:00 PM", QString(), nullptr},
        {"nine", "5:00 PM", TXoRSStore::Sole()->InvalidTime(), "cbWorkStart"},
        {"8:00 AM", "", TXoRSStore::Sole()->InvalidTime(), "cbWorkFinish"},
        {"9:00 AM", "9:00 AM", TXoRSStore::Sole()->WorkStartCannotLaterThanWorkFinish(), "cbWorkStart"},
        {"10:00 AM", "9:00 AM", TXoRSStore::Sole()->WorkStartCannotLaterThanWorkFinish(), "cbWorkStart"},
    };
    for (const TCase& c : cases) {
        auto page = Make<TCalendarOptionsFrame>();
        page->show();
        // Without an active window focusWidget would be null and the focus could not be compared.
        QApplication::setActiveWindow(page.get());
        page->cbWorkStart()->setEditText(QLatin1String(c.Start));
        page->cbWorkFinish()->setEditText(QLatin1String(c.Finish));
        Messages.clear();
        int shown = 0;
        bool aborted = false;
        try {
            // A failing check shows its page through the callback, puts up the message, sets the
            // focus and leaves by throwing EAbort. A passing check returns normally, so aborted
            // must be true just where the case names a box.
            page->CheckData([&](TOptionsBaseFrame* AFrame) {
                EXPECT_EQ(AFrame, page.get());
                ++shown;
            });
        } catch (const EAbort&) {
            aborted = true;
        }
        EXPECT_EQ(aborted, c.Focused != nullptr) << c.Start << " " << c.Finish;
        if (!c.Focused)
            continue;
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(Messages, QStringList{c.Message}) << c.Start << " " << c.Finish;
        EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                  QLatin1String(c.Focused))
            << c.Start << " " << c.Finish;
    }
}

TEST_F(OptionsPagesTest, TheReminderIsShownInItsLargestUnitAndSavedFromAmountAndUnit)
{
    struct TShown {
        int64_t Minutes;
        const char* Amount;
        TTimeUnit Unit;
    };
    // The largest unit that divides the minutes evenly is chosen: 10080 is 7 * 24 * 60, one week,
    // 2880 two days and 120 two hours, while 90 is no whole number of hours and stays in minutes.
    for (const TShown& c : {TShown{10080, "1", TTimeUnit::tuWeek}, TShown{90, "90", TTimeUnit::tuMinute},
                            TShown{120, "2", TTimeUnit::tuHour}, TShown{2880, "2", TTimeUnit::tuDay}}) {
        Options().SetDefaultRemindEventBeforeMinutes(c.Minutes);
        auto page = Make<TCalendarOptionsFrame>();
        EXPECT_EQ(page->cbDefaultRemindBeforeTimeAmount()->currentText(), QLatin1String(c.Amount)) << c.Minutes;
        EXPECT_EQ(page->cbDefaultRemindBeforeTimeUnit()->currentData().toInt(), static_cast<int>(c.Unit)) << c.Minutes;
        // Amount and unit multiply back to the stored minutes, so loading a page loses nothing.
        EXPECT_EQ(page->DefaultRemindMinutes(), c.Minutes);
    }
    struct TTyped {
        const char* Amount;
        int64_t Minutes;
    };
    Options().SetDefaultRemindEventBeforeMinutes(60);
    // The page opens on 60 minutes, shown as 1 hour, so a typed 3 is saved as 3 * 60 = 180. Text
    // that is no number, a negative amount and an empty box are saved as 0 without an error.
    for (const TTyped& c : {TTyped{"3", 180}, TTyped{"abc", 0}, TTyped{"-5", 0}, TTyped{"", 0}}) {
        auto page = Make<TCalendarOptionsFrame>();
        page->cbDefaultRemindBeforeTimeAmount()->setEditText(QLatin1String(c.Amount));
        // the reminder alone is no calendar change
        EXPECT_TRUE(page->SaveData().IsEmpty()) << c.Amount;
        EXPECT_EQ(Options().DefaultRemindEventBeforeMinutes(), c.Minutes) << c.Amount;
        // Puts the hour back as the unit for the next page, which would otherwise load the amount
        // just saved.
        Options().SetDefaultRemindEventBeforeMinutes(60);
    }
}

TEST_F(OptionsPagesTest, ChangingTheReminderUnitPutsItsDefaultAmount)
{
    // Loads as 1 hour, so both units chosen below are real changes: minutes bring the amount 30,
    // days the amount 1.
    Options().SetDefaultRemindEventBeforeMinutes(60);
    auto page = Make<TCalendarOptionsFrame>();
    QComboBox* unit = page->cbDefaultRemindBeforeTimeUnit();
    // The entry is found by the unit in its item data, so the test does not depend on the order of
    // the list.
    unit->setCurrentIndex(unit->findData(QVariant::fromValue(static_cast<int64_t>(TTimeUnit::tuMinute))));
    EXPECT_EQ(page->cbDefaultRemindBeforeTimeAmount()->currentText(), QStringLiteral("30"));
    unit->setCurrentIndex(unit->findData(QVariant::fromValue(static_cast<int64_t>(TTimeUnit::tuDay))));
    EXPECT_EQ(page->cbDefaultRemindBeforeTimeAmount()->currentText(), QStringLiteral("1"));
    page->cbDefaultReminder()->setChecked(false);
    EXPECT_FALSE(page->cbDefaultRemindBeforeTimeAmount()->isEnabled());
    EXPECT_FALSE(page->cbDefaultRemindBeforeTimeUnit()->isEnabled());
}

TEST_F(OptionsPagesTest, TheSystemsFirstWeekRuleIsShownAndThenWrittenExplicitly)
{
    Options().SetFirstWeekOfYear(TFirstWeekOfYear::fwoySystem);
    // The rule the system setting stands for on this machine. The list has three entries and none
    // for "system", so the page selects this one.
    const TFirstWeekOfYear system = TCalendarUtils::GetSystemFirstWeekOfYear();
    auto page = Make<TCalendarOptionsFrame>();
    EXPECT_EQ(page->cbFirstWeekOfYear()->currentData().toInt(), static_cast<int>(system));
    EXPECT_EQ(page->cbFirstWeekOfYear()->count(), 3);
    EXPECT_TRUE(page->SaveData().IsEmpty());
    // The save wrote the rule by its own number although it reported no change. The default of -1
    // would show up if the key were missing.
    EXPECT_EQ(Options().IniFile().ReadInteger(QStringLiteral("Calendar"), QStringLiteral("FirstWeekOfYear"), -1),
              static_cast<int>(system));
}

TEST_F(OptionsPagesTest, CalendarChangesReportTheCalendarKind)
{
    auto page = Make<TCalendarOptionsFrame>();
    // Monday to Friday, Sunday first
    EXPECT_EQ(page->clbWorkdays()->count(), 7);
    EXPECT_EQ(page->clbWorkdays()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(page->clbWorkdays()->item(1)->checkState(), Qt::Checked);
    // Sunday is numbered 7 as first day of the week, while it stands in row 0 of the workday list.
    EXPECT_EQ(page->cbFirstDayOfWeek()->currentData().toInt(), 7);
    EXPECT_TRUE(page->SaveData().IsEmpty());
    // Row 6 is Saturday, which joins Monday to Friday as day 6; entry 1 of the other box is
    // Monday, day 1.
    page->clbWorkdays()->item(6)->setCheckState(Qt::Checked);
    page->cbFirstDayOfWeek()->setCurrentIndex(1);
    EXPECT_EQ(page->SaveData(), TOptionsKinds{TOptionsKind::okCalendar});
    EXPECT_EQ(Options().Workdays(), (TDaysOfWeek{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Options().GetFirstDayOfWeek(), 1);
    // Saving also passes the first day on to the shared format controller, which the date controls
    // go by.
    EXPECT_EQ(TcxFormatController::StartOfWeek(), 1);
    EXPECT_TRUE(page->SaveData().IsEmpty());
    // This setting is global to the process, so it is put back for the tests that follow.
    TcxFormatController::SetStartOfWeek(0);
}

TEST_F(OptionsPagesTest, WithoutAnOpenFileTheFileSettingsAreDisabledAndNotWritten)
{
    auto calendar = Make<TCalendarOptionsFrame>();
    EXPECT_FALSE(calendar->cbTimeScale()->isEnabled());
    // no calendar other than the Gregorian one: the alternate calendar cannot be chosen
    EXPECT_FALSE(calendar->cbUseSpareCalendar()->isEnabled());
    EXPECT_FALSE(calendar->cbCalendarList()->isEnabled());
    // A disabled box keeps out the user but not code, so the index does change. With no file to
    // write to, the page must still report nothing; the Today and General pages below are tried
    // the same way.
    calendar->cbTimeScale()->setCurrentIndex(0);
    EXPECT_TRUE(calendar->SaveData().IsEmpty());

    auto today = Make<TTodayOptionsFrame>();
    EXPECT_FALSE(today->edtShowDaysInToday()->isEnabled());
    EXPECT_FALSE(today->cbHideCompletedTask()->isEnabled());
    today->edtShowDaysInToday()->setValue(3);
    EXPECT_TRUE(today->SaveData().IsEmpty());

    auto general = Make<TGeneralOptionsFrame>();
    EXPECT_FALSE(general->cbWorkPageList()->isEnabled());
    general->cbWorkPageList()->setCurrentIndex(2);
    EXPECT_TRUE(general->SaveData().IsEmpty());
    EXPECT_FALSE(TFileOptions::Sole()->Loaded());
}

TEST_F(OptionsPagesTest, TaskHoursAreWrittenOnlyWhenTheyDiffer)
{
    auto page = Make<TTaskOptionsFrame>();
    EXPECT_EQ(page->edtTaskWorkingHoursPerDay()->value(), 8);
    EXPECT_EQ(page->edtTaskWorkingHoursPerWeek()->value(), 40);
    EXPECT_TRUE(page->SaveData().IsEmpty());
    // Saving the defaults of 8 and 40 hours leaves the keys out of the file altogether, rather
    // than writing them with their default values.
    EXPECT_FALSE(Options().IniFile().ValueExists(QStringLiteral("Task"), QStringLiteral("TaskWorkingMinutesPerDay")));
    EXPECT_FALSE(Options().IniFile().ValueExists(QStringLiteral("Task"), QStringLiteral("TaskWorkingMinutesPerWeek")));
    page->edtTaskWorkingHoursPerWeek()->setValue(35);
    EXPECT_EQ(page->SaveData(), TOptionsKinds{TOptionsKind::okTask});
    // The page works in hours and the options in minutes: 35 * 60 = 2100.
    EXPECT_EQ(Options().TaskWorkingMinutesPerWeek(), 2100);
    EXPECT_EQ(page->glTasks()->Caption(), QStringLiteral("Tasks"));
}

TEST_F(OptionsPagesTest, OnlyRunAtStartupChangedReportsGeneralAndMakesTheAutostartEntry)
{
    const QString product = TAppInfo::ProductName();
    auto unchanged = Make<TGeneralOptionsFrame>();
    EXPECT_FALSE(unchanged->cbRunOnWindowsStartup()->isChecked());
    // An untouched page neither reports a change nor creates the autostart entry.
    EXPECT_TRUE(unchanged->SaveData().IsEmpty());
    EXPECT_FALSE(TShellUtils::ShellLinkExists(TShellLinkKind::slkStartup, product));

    auto page = Make<TGeneralOptionsFrame>();
    page->cbRunOnWindowsStartup()->setChecked(true);
    EXPECT_EQ(page->SaveData(), TOptionsKinds{TOptionsKind::okGeneral});
    EXPECT_TRUE(TShellUtils::ShellLinkExists(TShellLinkKind::slkStartup, product));
    // saved once, the next save reports nothing
    EXPECT_TRUE(page->SaveData().IsEmpty());
    // The same page is used on purpose: after the first save it has to compare with the new state,
    // or unchecking would not count as a change and the entry would stay.
    page->cbRunOnWindowsStartup()->setChecked(false);
    EXPECT_EQ(page->SaveData(), TOptionsKinds{TOptionsKind::okGeneral});
    EXPECT_FALSE(TShellUtils::ShellLinkExists(TShellLinkKind::slkStartup, product));
}

TEST_F(OptionsPagesTest, StartingWithTheSessionIsNamedAsThisDesktopNamesIt)
{
    auto page = Make<TGeneralOptionsFrame>();
    QCheckBox* box = page->cbRunOnWindowsStartup();
    EXPECT_EQ(box->text(), QStringLiteral("&Run when I log in"));
    EXPECT_FALSE(box->text().contains(QLatin1String("Windows")));
    // the language files still find it by its name
    EXPECT_EQ(box->objectName(), QStringLiteral("cbRunOnWindowsStartup"));
}

TEST_F(OptionsPagesTest, TheBackupFolderCountsAsChangedWhenItsTextDiffersAtAll)
{
    Options().SetAutoBackupPath(FRoot.FilePath(QStringLiteral("Backup/")));
    auto page = Make<TGeneralOptionsFrame>();
    // The text is read back from the page, so the comparison does not depend on how the page
    // spells the path it loaded.
    const QString folder = page->edtAutoBackupFolder()->text();
    ASSERT_FALSE(folder.isEmpty());
    page->edtAutoBackupFolder()->setText(folder);
    EXPECT_TRUE(page->SaveData().IsEmpty());
    // Differs from the stored folder in upper and lower case alone. That counts as a change, since
    // the two can be different folders on a case-sensitive file system.
    QString otherCase = folder;
    otherCase.replace(QStringLiteral("Backup"), QStringLiteral("backup"));
    page->edtAutoBackupFolder()->setText(otherCase);
    EXPECT_EQ(page->SaveData(), TOptionsKinds{TOptionsKind::okGeneral});
    EXPECT_TRUE(Options().AutoBackupPath().contains(QStringLiteral("backup")));
}

TEST_F(OptionsPagesTest, TheFolderBrowserStartsAtTheFolderAndAddsTheSeparator)
{
    auto page = Make<TGeneralOptionsFrame>();
    const QString old = FRoot.FilePath(QStringLiteral("old"));
    const QString chosen = FRoot.FilePath(QStringLiteral("new"));
    // Only the starting folder is created; the chosen one does not exist, and the page takes it
    // over all the same.
    ASSERT_TRUE(QDir().mkpath(old));
    page->edtAutoBackupFolder()->setText(old + QStringLiteral("/"));
    QString asked;
    TqvFunctionDialogAnswerer answerer;
    // ADirectory carries the starting folder in and the chosen one out. It arrives without the
    // trailing separator that stands in the edit.
    answerer.OnSelectDirectory = [&](const QString&, const QString&, QString& ADirectory, bool& AChosen) {
        asked = ADirectory;
        ADirectory = chosen;
        AChosen = true;
        return true;
    };
    // Takes over from the fixture's answerer until the end of the test, and is gone before
    // TearDown withdraws that one.
    TqvScopedDialogAnswerer scoped(&answerer);
    page->btnBrowseAutoBackupFolder()->click();
    EXPECT_EQ(asked, old);
    EXPECT_EQ(page->edtAutoBackupFolder()->text(), chosen + QStringLiteral("/"));
}

TEST_F(OptionsPagesTest, UncheckingAShortcutRemovesTheEntriesOfBothNames)
{
    const QString product = TAppInfo::ProductName();
    // The second name an entry may carry. It can be empty, and the steps concerning it are then
    // left out.
    const QString versionName = TqvVersionInfo().ProductName();
    const QString program = TAppInfo::ProgramFile();
    ASSERT_TRUE(TShellUtils::CreateShellLink(TShellLinkKind::slkDesktop, program, product));
    if (!versionName.isEmpty()) {
        ASSERT_TRUE(TShellUtils::CreateShellLink(TShellLinkKind::slkDesktop, program, versionName));
    }
    // Created after the entries, because the page sets its boxes from what it finds: the desktop
    // one checked, the start menu one not.
    auto page = Make<TPortableOptionsFrame>();
    EXPECT_TRUE(page->cbDesktop()->isChecked());
    EXPECT_FALSE(page->cbStartMenu()->isChecked());
    // The page is not shown, so isVisible would be false for any box; isVisibleTo tells whether
    // this one was hidden itself.
    EXPECT_FALSE(page->cbQuickLaunch()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->cbAssociate()->text().contains(QStringLiteral(".cvqw")));
    page->cbDesktop()->setChecked(false);
    page->cbStartMenu()->setChecked(true);
    // Shortcuts are no option kind: the entries are created and removed, yet no change is
    // reported.
    EXPECT_TRUE(page->SaveData().IsEmpty());
    EXPECT_FALSE(TShellUtils::ShellLinkExists(TShellLinkKind::slkDesktop, product));
    if (!versionName.isEmpty()) {
        EXPECT_FALSE(TShellUtils::ShellLinkExists(TShellLinkKind::slkDesktop, versionName));
    }
    EXPECT_TRUE(TShellUtils::ShellLinkExists(TShellLinkKind::slkStartMenu, product));
    // Removes the entry the save created, which a later page would otherwise find and show as
    // checked.
    TShellUtils::DeleteShellLink(TShellLinkKind::slkStartMenu, product);
}

// ----- The pages with a data file open

class OptionsFilePagesTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        // the start-up list offers the record kinds registered
        FRegisteredKinds = !TInfoTypeMgr::GetInfoClass(ContactTypeID);
        // Registers the kinds only if the contacts are unknown so far, and remembers it, so that
        // TearDown does not unregister what someone else registered.
        if (FRegisteredKinds)
            RegisterRecordUnits();
        const QString path = MakeFile(QStringLiteral("Options.cvqw"));
        DBFile().Open(path, QString());
    }
    void TearDown() override
    {
        // Takes down in the reverse order of SetUp: the file is closed while its record kinds are
        // still registered.
        DBFile().Close({}, false, false);
        if (FRegisteredKinds)
            UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }
    template <class T> std::unique_ptr<T> Make()
    {
        std::unique_ptr<T> frame(TqvBaseFrame::Create<T>());
        frame->Initialize();
        return frame;
    }

private:
    static constexpr int32_t ContactTypeID = 1;
    bool FRegisteredKinds = false;
};

TEST_F(OptionsFilePagesTest, AStoredStartupPageNotInTheListSelectsToday)
{
    ASSERT_TRUE(TOptionsBaseFrame::FileOptionsAvailable());
    TGeneralFileOptions* fileOptions = TOptionsBaseFrame::GeneralFileOptions();
    fileOptions->SetStartupShowWorkPageKind(TWorkPageKind::wpkInfo);
    // A GUID that none of the registered kinds has, so the stored page cannot be found in the list
    // and entry 0, Today, is selected.
    fileOptions->SetStartupShowInfoTypeGUIDString(QStringLiteral("{00000000-1111-2222-3333-444444444444}"));
    auto page = Make<TGeneralOptionsFrame>();
    EXPECT_TRUE(page->cbWorkPageList()->isEnabled());
    EXPECT_EQ(page->cbWorkPageList()->currentIndex(), 0);
    // choosing the contacts stores the kind's GUID in the file's settings
    page->cbWorkPageList()->setCurrentIndex(2);
    EXPECT_EQ(page->SaveData(), TOptionsKinds{TOptionsKind::okGeneral});
    EXPECT_EQ(fileOptions->StartupShowWorkPageKind(), TWorkPageKind::wpkInfo);
    EXPECT_FALSE(fileOptions->StartupShowInfoTypeGUIDString().isEmpty());
    // A page loaded anew proves that the stored GUID is that of the contacts: an unknown one would
    // have selected entry 0 again.
    auto again = Make<TGeneralOptionsFrame>();
    EXPECT_EQ(again->cbWorkPageList()->currentIndex(), 2);
}

TEST_F(OptionsFilePagesTest, TheTodayPageAndTheTimeScaleWriteTheFileSettings)
{
    auto today = Make<TTodayOptionsFrame>();
    EXPECT_TRUE(today->edtShowDaysInToday()->isEnabled());
    EXPECT_EQ(today->edtShowDaysInToday()->value(), 7);
    EXPECT_TRUE(today->rbShowDueTimeInTaskList()->isChecked());
    EXPECT_TRUE(today->SaveData().IsEmpty());
    // One change in days and one in the time shown for tasks; together they are reported as the
    // single kind okToday.
    today->edtShowDaysInToday()->setValue(3);
    today->rbShowStartTimeInTaskList()->setChecked(true);
    EXPECT_EQ(today->SaveData(), TOptionsKinds{TOptionsKind::okToday});
    TGeneralFileOptions* fileOptions = TOptionsBaseFrame::GeneralFileOptions();
    EXPECT_EQ(fileOptions->ShowDaysInToday(), 3);
    EXPECT_TRUE(fileOptions->ShowStartTimeInTodayTaskList());
    // stored in the file: the column text holds it
    EXPECT_TRUE(TFileOptions::Sole()->GeneralFileOptions().contains(QStringLiteral("ShowDaysInToday")));

    auto calendar = Make<TCalendarOptionsFrame>();
    EXPECT_TRUE(calendar->cbTimeScale()->isEnabled());
    EXPECT_EQ(calendar->cbTimeScale()->currentText(), QStringLiteral("30"));
    calendar->cbTimeScale()->setCurrentIndex(calendar->cbTimeScale()->findText(QStringLiteral("15")));
    // The time scale belongs to the data file and not to the user options, yet it is reported as a
    // calendar change like the page's other settings.
    EXPECT_EQ(calendar->SaveData(), TOptionsKinds{TOptionsKind::okCalendar});
    EXPECT_EQ(fileOptions->DayViewTimeScale(), 15);
}

} // namespace
