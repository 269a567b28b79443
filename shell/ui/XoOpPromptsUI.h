#pragma once

// The box of the confirmation questions and notices: the library's message
// dialog with its check box not to show it again, named after the prompt
// (objectName "ConfirmDeleteRecord", ...), over the active form.

#include "DialogTypes.h"
#include "XoOpPrompts.h"

class QWidget;
class TqvMessageForm;

class TMsgBoxWithDontShowAgainOptionUI : public IMsgBoxWithDontShowAgainOption {
public:
    bool ShowYesNo(const QString& AName, const QString& AMessage, bool& ADontShowAgain) override;
    void ShowInfo(const QString& AName, const QString& AMessage, bool& ADontShowAgain) override;

    // Builds the box (not shown) over AOwner, else the active form: Yes and No
    // for a question, else OK with the information icon; the check box starts
    // as ADontShowAgain. The caller owns it and may show it without a modal
    // loop (a window that presents it over its own content, for instance).
    static TqvMessageForm* CreateBox(QWidget* AOwner, const QString& AName, const QString& AMessage, bool AQuestion,
                                     bool ADontShowAgain);
    // The box of one prompt, a record's name filled in.
    static TqvMessageForm* CreatePromptBox(QWidget* AOwner, TXoOpPrompt APrompt,
                                           const QString& ARecordName = QString());

private:
    // Shows the box modally; its modal result, the check box's state written back.
    static TModalResult ShowBox(const QString& AName, const QString& AMessage, bool AQuestion, bool& ADontShowAgain);
};
