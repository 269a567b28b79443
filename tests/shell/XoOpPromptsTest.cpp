// The confirmation questions and notices, answered by a recording box, and
// their "Dialog" options in the user options.

#include "Exception.h"
#include "OptionsTestSupport.h"
#include "Options.h"
#include "XoOpPrompts.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Records what it was asked and answers as told.
class TRecordingBox : public IMsgBoxWithDontShowAgainOption {
public:
    // What one call handed over. Question tells the two entry points apart, and CheckedAtStart
    // keeps the tick state the caller passed in, before the box overwrites it.
    struct TShown {
        QString Name;
        QString Message;
        bool Question = true;
        bool CheckedAtStart = false;
    };
    QList<TShown> Shown;
    // The answer given to each question, and whether the box comes back ticked. The defaults are a
    // Yes without a tick, and both can be changed between two prompts.
    bool Yes = true;
    bool Tick = false;

    bool ShowYesNo(const QString& AName, const QString& AMessage, bool& ADontShowAgain) override
    {
        // The incoming state is recorded first, because the next line writes the simulated tick
        // into the same reference.
        Shown << TShown{AName, AMessage, true, ADontShowAgain};
        ADontShowAgain = Tick;
        return Yes;
    }
    void ShowInfo(const QString& AName, const QString& AMessage, bool& ADontShowAgain) override
    {
        Shown << TShown{AName, AMessage, false, ADontShowAgain};
        ADontShowAgain = Tick;
    }
};

// One row for each prompt: the enum value and the call that lead to it, the name passed to the
// box, the key in the "Dialog" section and the full text. Two prompts may carry the same Option.
struct TPromptCase {
    TXoOpPrompt Prompt;
    const char* Name;
    const char* Option;
    // Asks the prompt as its caller would: true when the operation may go ahead
    // (a notice always goes ahead).
    std::function<bool()> Ask;
    const char* Text;
};

// The record name that the lambdas and PromptText() both use, so the expected texts can be written
// out with 'Ann' in them.
const QString Rec = QStringLiteral("Ann");

const QList<TPromptCase>& PromptCases()
{
    // Built on the first call and then shared by the tests. The two DeleteRecord rows share one
    // option and so do the two CutRecord rows, which the counts in the last test depend on.
    static const QList<TPromptCase> cases = {
        {TXoOpPrompt::opDeleteRecord, "ConfirmDeleteRecord", "DeleteRecordConfirmation",
         [] { return TXoOpPrompts::ConfirmDeleteRecord(Rec); }, "Are you sure you want to delete 'Ann'?"},
        {TXoOpPrompt::opDeleteRecords, "ConfirmDeleteRecords", "DeleteRecordConfirmation",
         [] { return TXoOpPrompts::ConfirmDeleteRecords(); }, "Are you sure you want to delete all selected records?"},
        {TXoOpPrompt::opDeleteRecordInEditForm, "ConfirmDeleteRecordInEditForm", "DeleteRecordInEditFormConfirmation",
         [] { return TXoOpPrompts::ConfirmDeleteRecordInEditForm(Rec); }, "Are you sure you want to delete 'Ann'?"},
        {TXoOpPrompt::opDeleteEventInCalendar, "ConfirmDeleteEventInCalendar", "DeleteEventInCalendarConfirmation",
         [] { return TXoOpPrompts::ConfirmDeleteEventInCalendar(Rec); }, "Are you sure you want to delete 'Ann'?"},
        {TXoOpPrompt::opDeleteEventInReminder, "ConfirmDeleteEventInReminder", "DeleteEventInReminderConfirmation",
         [] { return TXoOpPrompts::ConfirmDeleteEventInReminder(Rec); }, "Are you sure you want to delete 'Ann'?"},
        {TXoOpPrompt::opDeleteInStickyNoteForm, "ConfirmDeleteInStickyNoteForm", "DeleteInStickyNoteFormConfirmation",
         [] { return TXoOpPrompts::ConfirmDeleteInStickyNoteForm(Rec); }, "Are you sure you want to delete 'Ann'?"},
        {TXoOpPrompt::opCutRecord, "ConfirmCutRecord", "CutRecordConfirmation",
         [] { return TXoOpPrompts::ConfirmCutRecord(Rec); },
         "Are you sure you want to delete 'Ann' and move it to the clipboard?"},
        {TXoOpPrompt::opCutRecords, "ConfirmCutRecords", "CutRecordConfirmation",
         [] { return TXoOpPrompts::ConfirmCutRecords(); },
         "Are you sure you want to delete all selected records and move them to the clipboard?"},
        {TXoOpPrompt::opCutEventInCalendar, "ConfirmCutEventInCalendar", "CutEventInCalendarConfirmation",
         [] { return TXoOpPrompts::ConfirmCutEventInCalendar(Rec); },
         "Are you sure you want to delete 'Ann' and move it to the clipboard?"},
        {TXoOpPrompt::opDismissAllReminders, "ConfirmDismissAllReminders", "DismissAllRemindersConfirmation",
         [] { return TXoOpPrompts::ConfirmDismissAllReminders(); }, "Are you sure you want to dismiss all reminders?"},
        {TXoOpPrompt::opChangeRecordLevel, "ConfirmChangeRecordLevel", "ChangeRecordLevelConfirmation",
         [] { return TXoOpPrompts::ConfirmChangeRecordLevel(); }, "Are you sure to change the level of this record?"},
        {TXoOpPrompt::opRemoteAccess, "PromptRemoteAccess", "RemoteAccessPrompt",
         [] {
             // A notice returns nothing, so the lambda supplies the true that the tests expect
             // from a prompt that lets the operation go on.
             TXoOpPrompts::PromptRemoteAccess();
             return true;
         },
         "When your computer is not in the same LAN with server computer (like on a business trip), then you can "
         "check \"Remote Access\" option."},
        {TXoOpPrompt::opChangeSYSDBAPassword, "PromptChangeSYSDBAPassword", "ChangeSYSDBAPasswordPrompt",
         [] {
             TXoOpPrompts::PromptChangeSYSDBAPassword();
             return true;
         },
         "The default password of administrator (SYSDBA) to connect to server is \"plumtrace\", and it is much "
         "safer for you to change this password in time."},
    };
    return cases;
}

bool OptionOn(const char* AOption)
{
    // A key that is missing reads as true, so an option that was not written yet counts as on.
    return TOptions::Sole()->IniFile().ReadBool(QStringLiteral("Dialog"), QString::fromLatin1(AOption), true);
}

void SetOption(const char* AOption, bool AValue)
{
    TOptions::Sole()->IniFile().WriteBool(QStringLiteral("Dialog"), QString::fromLatin1(AOption), AValue);
}

class XoOpPromptsTest : public TInstallationTest {
protected:
    void SetUp() override
    {
        TInstallationTest::SetUp();
        // Each test gets a new fixture and so a new box with default answers; installing it here
        // also replaces the null box that a test may have left behind.
        TXoOpPrompts::SetMsgBox(FBox);
    }

    std::shared_ptr<TRecordingBox> FBox = std::make_shared<TRecordingBox>();
};

} // namespace

TEST_F(XoOpPromptsTest, EveryPromptShowsItsTextUnderItsNameWithAnUntickedBox)
{
    // No option is switched off along the way, since the box does not tick, so both prompts of a
    // shared option are shown.
    for (const TPromptCase& c : PromptCases()) {
        SCOPED_TRACE(c.Name);
        FBox->Shown.clear();
        EXPECT_TRUE(c.Ask());
        ASSERT_EQ(FBox->Shown.size(), 1);
        const TRecordingBox::TShown& shown = FBox->Shown.constFirst();
        EXPECT_EQ(shown.Name, QString::fromLatin1(c.Name));
        EXPECT_EQ(shown.Message, QString::fromUtf8(c.Text));
        // The kind is read from the name: 'C' as in ConfirmCutRecord stands for a question, 'P' as
        // in PromptRemoteAccess for a notice. A new row has to follow that naming.
        EXPECT_EQ(shown.Question, c.Name[0] == 'C');
        EXPECT_FALSE(shown.CheckedAtStart);
        // answered without ticking: the option stays on
        EXPECT_TRUE(OptionOn(c.Option));
        // PromptText() is compared with what the box received, so the two ways to a prompt's text
        // cannot drift apart.
        const TXoOpPromptText text = TXoOpPrompts::PromptText(c.Prompt, Rec);
        EXPECT_EQ(text.Name, shown.Name);
        EXPECT_EQ(text.Text, shown.Message);
        EXPECT_EQ(text.Question, shown.Question);
    }
}

TEST_F(XoOpPromptsTest, WithItsOptionOffAPromptAsksNothingAndProceeds)
{
    // No box at all: nothing may be shown.
    TXoOpPrompts::SetMsgBox(nullptr);
    for (const TPromptCase& c : PromptCases()) {
        SCOPED_TRACE(c.Name);
        SetOption(c.Option, false);
        EXPECT_FALSE(TXoOpPrompts::PromptEnabled(c.Prompt));
        EXPECT_TRUE(c.Ask());
    }
    // With the option on and no box, asking is a clear error, not a silent yes.
    SetOption("DeleteRecordConfirmation", true);
    EXPECT_THROW(TXoOpPrompts::ConfirmDeleteRecord(Rec), EInvalidOperation);
}

TEST_F(XoOpPromptsTest, TheTickedBoxTurnsTheOptionOffWhateverTheAnswer)
{
    struct TCase {
        bool Yes;
        bool Tick;
        bool Proceeds;
        bool OptionAfter;
    };
    // The four combinations of answer and tick. Proceeds follows Yes alone, and OptionAfter is the
    // opposite of Tick.
    const TCase cases[] = {
        {true, false, true, true},
        {false, false, false, true},
        {true, true, true, false},
        // ticked and No: this one is cancelled, the next goes ahead unasked
        {false, true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "yes " << c.Yes << " tick " << c.Tick);
        // Set again in each round, because a ticked row leaves the option off for the next one.
        SetOption("DeleteRecordConfirmation", true);
        FBox->Shown.clear();
        FBox->Yes = c.Yes;
        FBox->Tick = c.Tick;
        EXPECT_EQ(TXoOpPrompts::ConfirmDeleteRecord(Rec), c.Proceeds);
        EXPECT_EQ(OptionOn("DeleteRecordConfirmation"), c.OptionAfter);
        // With the answer now No, a true from ConfirmDeleteRecords() can come only from an option
        // that is off. For the row ticked with No, the first call gives false and the second true,
        // with one box shown in all.
        FBox->Yes = false;
        FBox->Tick = false;
        // one option serves one record and several
        EXPECT_EQ(TXoOpPrompts::ConfirmDeleteRecords(), !c.OptionAfter);
        EXPECT_EQ(FBox->Shown.size(), c.OptionAfter ? 2 : 1);
    }
    // The notices: ticked, they are not shown again.
    FBox->Shown.clear();
    FBox->Tick = true;
    TXoOpPrompts::PromptRemoteAccess();
    TXoOpPrompts::PromptRemoteAccess();
    EXPECT_EQ(FBox->Shown.size(), 1);
    EXPECT_FALSE(OptionOn("RemoteAccessPrompt"));
    EXPECT_TRUE(OptionOn("ChangeSYSDBAPasswordPrompt"));
}

TEST_F(XoOpPromptsTest, TheNameInTheTextIsTakenAsItIs)
{
    // Percent signs, format codes, quotes, markup and an empty name. If the name were used as a
    // format string or filled in twice, the message would differ from the plain concatenation
    // below.
    const QString names[] = {
        QStringLiteral("100% 'sure'"),
        QStringLiteral("%s %d %0:s %%"),
        QStringLiteral("\"quoted\" & <b>not bold</b>"),
        QString(),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        FBox->Shown.clear();
        TXoOpPrompts::ConfirmCutEventInCalendar(name);
        ASSERT_EQ(FBox->Shown.size(), 1);
        EXPECT_EQ(FBox->Shown.constFirst().Message, QStringLiteral("Are you sure you want to delete '") + name +
                                                        QStringLiteral("' and move it to the clipboard?"));
    }
}

TEST_F(XoOpPromptsTest, RecoveringTheConfirmationsAsksAgain)
{
    FBox->Tick = true;
    for (const TPromptCase& c : PromptCases())
        c.Ask();
    // Thirteen rows with two shared options give eleven boxes: ConfirmDeleteRecords and
    // ConfirmCutRecords find their option already off.
    const qsizetype shownOnce = FBox->Shown.size();
    // two pairs share an option: their second one was not asked
    EXPECT_EQ(shownOnce, PromptCases().size() - 2);
    for (const TPromptCase& c : PromptCases())
        EXPECT_FALSE(TXoOpPrompts::PromptEnabled(c.Prompt)) << c.Name;
    // One call has to bring back the options of questions and notices alike, which the loop below
    // checks row by row.
    TOptions::Sole()->RecoverAllActionConfirmation();
    for (const TPromptCase& c : PromptCases())
        EXPECT_TRUE(TXoOpPrompts::PromptEnabled(c.Prompt)) << c.Name;
}
