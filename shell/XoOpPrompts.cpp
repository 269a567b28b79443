/*
 * Each prompt is one row of a constant table, giving its name, its text key and the user option
 * that switches it. The public functions only pick a row; Confirm and Prompt do the work: they
 * check the option, build the text, show the installed box and write the check box back to the
 * option. A box must be installed with SetMsgBox before an enabled prompt is shown, while a
 * disabled one needs none.
 */
#include "XoOpPrompts.h"

#include "Exception.h"
#include "Options.h"
#include "StateKeepers.h"
#include "XoMultiLang.h"
#include "qvMultiLang.h"

#include <QVariantList>

namespace {

struct TPromptDef {
    const char* Name;
    // The text store's key; with a name argument when Formatted.
    const char* TextKey;
    bool Formatted;
    // Only passed on to callers of PromptText. Which box appears is decided by whether Confirm or
    // Prompt is called, so a new row must agree with the function that uses it.
    bool Question;
    // Pointers to member functions, so the table needs no options object; they are applied to
    // TOptions::Sole() at each call.
    bool (TOptions::*Enabled)() const;
    void (TOptions::*SetEnabled)(bool);
};

// Makes the getter and setter from one name, so that a row can't read one option and write
// another: CutRecordConfirmation gives &TOptions::CutRecordConfirmation and
// &TOptions::SetCutRecordConfirmation.
#define XO_PROMPT_OPTION(AOption) &TOptions::AOption, &TOptions::Set##AOption

// In the order of TXoOpPrompt.
const TPromptDef PromptDefs[] = {
    {"ConfirmDeleteRecord", "QueryDeleteFmt", true, true, XO_PROMPT_OPTION(DeleteRecordConfirmation)},
    {"ConfirmDeleteRecords", "QueryDeleteSelectedRecords", false, true, XO_PROMPT_OPTION(DeleteRecordConfirmation)},
    {"ConfirmDeleteRecordInEditForm", "QueryDeleteFmt", true, true,
     XO_PROMPT_OPTION(DeleteRecordInEditFormConfirmation)},
    {"ConfirmDeleteEventInCalendar", "QueryDeleteFmt", true, true, XO_PROMPT_OPTION(DeleteEventInCalendarConfirmation)},
    {"ConfirmDeleteEventInReminder", "QueryDeleteFmt", true, true, XO_PROMPT_OPTION(DeleteEventInReminderConfirmation)},
    {"ConfirmDeleteInStickyNoteForm", "QueryDeleteFmt", true, true,
     XO_PROMPT_OPTION(DeleteInStickyNoteFormConfirmation)},
    {"ConfirmCutRecord", "QueryCutFmt", true, true, XO_PROMPT_OPTION(CutRecordConfirmation)},
    {"ConfirmCutRecords", "QueryCutSelectedRecords", false, true, XO_PROMPT_OPTION(CutRecordConfirmation)},
    {"ConfirmCutEventInCalendar", "QueryCutFmt", true, true, XO_PROMPT_OPTION(CutEventInCalendarConfirmation)},
    {"ConfirmDismissAllReminders", "QueryDismissAllReminders", false, true,
     XO_PROMPT_OPTION(DismissAllRemindersConfirmation)},
    {"ConfirmChangeRecordLevel", "QueryChangeRecordLevel", false, true,
     XO_PROMPT_OPTION(ChangeRecordLevelConfirmation)},
    {"PromptRemoteAccess", "RemoteAccessPrompt", false, false, XO_PROMPT_OPTION(RemoteAccessPrompt)},
    {"PromptChangeSYSDBAPassword", "ChangeSYSDBAPasswordPrompt", false, false,
     XO_PROMPT_OPTION(ChangeSYSDBAPasswordPrompt)},
};

#undef XO_PROMPT_OPTION

// The last enumerator is 12, so 13 rows are required. This catches a missing or surplus row but
// not two rows in the wrong order, which would show the wrong text and switch the wrong option. A
// prompt added at the end of the enum must also replace the enumerator named here.
static_assert(std::size(PromptDefs) == static_cast<size_t>(TXoOpPrompt::opChangeSYSDBAPassword) + 1);

const TPromptDef& DefOf(TXoOpPrompt APrompt)
{
    return PromptDefs[static_cast<size_t>(APrompt)];
}

// A text without arguments, as the language gives it ("%" included).
QString PlainText(const char* AKey)
{
    // Compares the characters of the keys, as equal literals need not share an address. The
    // matching entry also supplies the default text that goes with the key. Formatting is
    // bypassed, so a percent sign is not taken for a placeholder.
    for (int i = 0; i < TXoRSStore::Count(); ++i) {
        const TXoRSStore::TEntry& entry = TXoRSStore::Entries()[i];
        if (qstrcmp(entry.Key, AKey) == 0)
            return TqvMultiLang::Sole()->GetString(QString::fromLatin1(entry.Key), QString::fromUtf8(entry.Default));
    }
    // A mistyped key in the table shows up only here, when the text of that prompt is first built,
    // not at program start.
    throw EArgumentException(QStringLiteral("No text of the key '%1'").arg(QString::fromLatin1(AKey)));
}

// The slot shares ownership: the box lives at least as long as it is installed, and installing
// another one or null gives up this share.
std::shared_ptr<IMsgBoxWithDontShowAgainOption>& InstalledMsgBox()
{
    static std::shared_ptr<IMsgBoxWithDontShowAgainOption> box;
    [[maybe_unused]] static const bool kept = KeepState(box);
    return box;
}

} // namespace

TXoOpPromptText TXoOpPrompts::PromptText(TXoOpPrompt APrompt, const QString& AName)
{
    const TPromptDef& def = DefOf(APrompt);
    const QString key = QString::fromLatin1(def.TextKey);
    TXoOpPromptText result;
    result.Name = QString::fromLatin1(def.Name);
    // AName is used only by rows with a place for it; for the others it is ignored, which is why
    // their callers can pass an empty string.
    result.Text = def.Formatted ? TXoRSStore::Sole()->FormatText(key, QVariantList{AName}) : PlainText(def.TextKey);
    result.Question = def.Question;
    return result;
}

bool TXoOpPrompts::PromptEnabled(TXoOpPrompt APrompt)
{
    return (TOptions::Sole()->*DefOf(APrompt).Enabled)();
}

void TXoOpPrompts::SetPromptEnabled(TXoOpPrompt APrompt, bool AValue)
{
    (TOptions::Sole()->*DefOf(APrompt).SetEnabled)(AValue);
}

IMsgBoxWithDontShowAgainOption* TXoOpPrompts::MsgBox()
{
    // The pointer handed out stays owned by the slot. Use it at once rather than keeping it, since
    // SetMsgBox may release the box.
    IMsgBoxWithDontShowAgainOption* box = InstalledMsgBox().get();
    if (!box)
        throw EInvalidOperation(QStringLiteral("No prompt box is installed"));
    return box;
}

void TXoOpPrompts::SetMsgBox(std::shared_ptr<IMsgBoxWithDontShowAgainOption> ABox)
{
    InstalledMsgBox() = std::move(ABox);
}

bool TXoOpPrompts::Confirm(TXoOpPrompt APrompt, const QString& AName)
{
    // A question that is switched off counts as answered with Yes, and neither the text nor the
    // box is needed.
    if (!PromptEnabled(APrompt))
        return true;
    const TXoOpPromptText prompt = PromptText(APrompt, AName);
    // Starts unticked, as this point is reached only while the option is on.
    bool dontShowAgain = false;
    const bool yes = MsgBox()->ShowYesNo(prompt.Name, prompt.Text, dontShowAgain);
    // Stored for No as well as for Yes. With the box ticked and No chosen, this call returns
    // false, but the next one finds the option off and returns true without asking. If showing the
    // box throws, the option keeps its value.
    SetPromptEnabled(APrompt, !dontShowAgain);
    return yes;
}

void TXoOpPrompts::Prompt(TXoOpPrompt APrompt)
{
    if (!PromptEnabled(APrompt))
        return;
    // No name is passed, so the rows used through Prompt must be ones without a name argument.
    const TXoOpPromptText prompt = PromptText(APrompt);
    bool dontShowAgain = false;
    MsgBox()->ShowInfo(prompt.Name, prompt.Text, dontShowAgain);
    SetPromptEnabled(APrompt, !dontShowAgain);
}

bool TXoOpPrompts::ConfirmDeleteRecord(const QString& ARecordName)
{
    return Confirm(TXoOpPrompt::opDeleteRecord, ARecordName);
}

// Shares its option with ConfirmDeleteRecord: ticking the box in either one silences both.
bool TXoOpPrompts::ConfirmDeleteRecords()
{
    return Confirm(TXoOpPrompt::opDeleteRecords, QString());
}

bool TXoOpPrompts::ConfirmDeleteRecordInEditForm(const QString& ARecordName)
{
    return Confirm(TXoOpPrompt::opDeleteRecordInEditForm, ARecordName);
}

bool TXoOpPrompts::ConfirmDeleteEventInCalendar(const QString& AEventName)
{
    return Confirm(TXoOpPrompt::opDeleteEventInCalendar, AEventName);
}

// Has an option of its own, so silencing the calendar's question leaves this one active.
bool TXoOpPrompts::ConfirmDeleteEventInReminder(const QString& AEventName)
{
    return Confirm(TXoOpPrompt::opDeleteEventInReminder, AEventName);
}

bool TXoOpPrompts::ConfirmDeleteInStickyNoteForm(const QString& ARecordName)
{
    return Confirm(TXoOpPrompt::opDeleteInStickyNoteForm, ARecordName);
}

bool TXoOpPrompts::ConfirmCutRecord(const QString& ARecordName)
{
    return Confirm(TXoOpPrompt::opCutRecord, ARecordName);
}

// Uses the same option as ConfirmCutRecord, so the two are switched together.
bool TXoOpPrompts::ConfirmCutRecords()
{
    return Confirm(TXoOpPrompt::opCutRecords, QString());
}

bool TXoOpPrompts::ConfirmCutEventInCalendar(const QString& AEventName)
{
    return Confirm(TXoOpPrompt::opCutEventInCalendar, AEventName);
}

bool TXoOpPrompts::ConfirmDismissAllReminders()
{
    return Confirm(TXoOpPrompt::opDismissAllReminders, QString());
}

bool TXoOpPrompts::ConfirmChangeRecordLevel()
{
    return Confirm(TXoOpPrompt::opChangeRecordLevel, QString());
}

// A notice gives no answer, so the caller carries on whether or not it was shown.
void TXoOpPrompts::PromptRemoteAccess()
{
    Prompt(TXoOpPrompt::opRemoteAccess);
}

void TXoOpPrompts::PromptChangeSYSDBAPassword()
{
    Prompt(TXoOpPrompt::opChangeSYSDBAPassword);
}
