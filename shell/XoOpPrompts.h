#pragma once

// The confirmation questions and one-time notices that come with a check box
// not to show them again. Each is bound to one Boolean of the user options'
// "Dialog" section: while it is off the question is not asked and the
// operation goes ahead; once the user ticks the box the option turns off,
// whatever the answer. The options are not saved here: the value is stored
// when the user options are next saved.
//
// The box itself is widget code: the program installs it (SetMsgBox) from the
// shell's user-interface registration, so code without widgets can ask.

#include <QString>

#include <memory>

// The question or notice box with a check box not to show it again. AName is
// the prompt's operation ("ConfirmDeleteRecord"), which names the box; the
// check box starts as ADontShowAgain and its final state is written back.
class IMsgBoxWithDontShowAgainOption {
public:
    virtual ~IMsgBoxWithDontShowAgainOption() = default;
    // Yes and No: true for Yes.
    virtual bool ShowYesNo(const QString& AName, const QString& AMessage, bool& ADontShowAgain) = 0;
    // An information box with OK.
    virtual void ShowInfo(const QString& AName, const QString& AMessage, bool& ADontShowAgain) = 0;
};

// The prompts, in the order of the class functions below.
enum class TXoOpPrompt {
    opDeleteRecord,
    opDeleteRecords,
    opDeleteRecordInEditForm,
    opDeleteEventInCalendar,
    opDeleteEventInReminder,
    opDeleteInStickyNoteForm,
    opCutRecord,
    opCutRecords,
    opCutEventInCalendar,
    opDismissAllReminders,
    opChangeRecordLevel,
    opRemoteAccess,
    opChangeSYSDBAPassword,
};

// What a prompt shows: its name (the operation), its text and whether it is a
// Yes/No question (else an information box).
struct TXoOpPromptText {
    QString Name;
    QString Text;
    bool Question = true;
};

class TXoOpPrompts {
public:
    TXoOpPrompts() = delete;

    // The questions: true when the operation may go ahead.
    static bool ConfirmDeleteRecord(const QString& ARecordName);
    static bool ConfirmDeleteRecords();
    static bool ConfirmDeleteRecordInEditForm(const QString& ARecordName);
    static bool ConfirmDeleteEventInCalendar(const QString& AEventName);
    static bool ConfirmDeleteEventInReminder(const QString& AEventName);
    static bool ConfirmDeleteInStickyNoteForm(const QString& ARecordName);
    static bool ConfirmCutRecord(const QString& ARecordName);
    static bool ConfirmCutRecords();
    static bool ConfirmCutEventInCalendar(const QString& AEventName);
    static bool ConfirmDismissAllReminders();
    static bool ConfirmChangeRecordLevel();
    // The notices.
    static void PromptRemoteAccess();
    static void PromptChangeSYSDBAPassword();

    // The prompt's name and text, a record's or event's name filled in where
    // the text has a place for it (the name is taken as it is).
    static TXoOpPromptText PromptText(TXoOpPrompt APrompt, const QString& AName = QString());
    // Whether the prompt is still shown ("Dialog" option of the user options).
    static bool PromptEnabled(TXoOpPrompt APrompt);
    static void SetPromptEnabled(TXoOpPrompt APrompt, bool AValue);

    // The box the prompts show; raises EInvalidOperation when a prompt must be
    // shown and none is installed.
    static IMsgBoxWithDontShowAgainOption* MsgBox();
    static void SetMsgBox(std::shared_ptr<IMsgBoxWithDontShowAgainOption> ABox);

private:
    static bool Confirm(TXoOpPrompt APrompt, const QString& AName);
    static void Prompt(TXoOpPrompt APrompt);
};
