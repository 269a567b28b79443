/*
 * Builds the message boxes for confirmations and notices and reports the state of their check box.
 * ShowYesNo and ShowInfo go through ShowBox, which gets the box from CreateBox, runs it modally
 * and writes the check box back to the caller's flag. CreatePromptBox takes name, text and kind
 * from the prompt instead and leaves the showing to its caller. Acting on the flag is also left to
 * the caller.
 */
#include "XoOpPromptsUI.h"

#include "qvDialogs.h"
#include "qvUIUtils.h"

#include <QCheckBox>

#include <memory>

TqvMessageForm* TMsgBoxWithDontShowAgainOptionUI::CreateBox(QWidget* AOwner, const QString& AName,
                                                            const QString& AMessage, bool AQuestion,
                                                            bool ADontShowAgain)
{
    QWidget* owner = AOwner ? AOwner : TUIUtils::GetActualActiveForm();
    TqvMessageForm* form =
        AQuestion ? CreateMessageDialog(owner, AMessage, TMsgDlgType::mtConfirmation, true,
                                        {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
                  : CreateMessageDialog(owner, AMessage, TMsgDlgType::mtInformation, true, {TMsgDlgBtn::mbOK});
    form->setObjectName(AName);
    // Centres the box on the window holding the owner: a frame centred at (500, 400) and a box of
    // 300 by 120 give the top left corner (350, 340).
    if (QWidget* ownerForm = TUIUtils::GetFormOfControlAt(owner)) {
        const QRect frame = ownerForm->frameGeometry();
        form->move(frame.center() - QPoint(form->width() / 2, form->height() / 2));
    }
    if (form->DontShowAgain())
        form->DontShowAgain()->setChecked(ADontShowAgain);
    return form;
}

TqvMessageForm* TMsgBoxWithDontShowAgainOptionUI::CreatePromptBox(QWidget* AOwner, TXoOpPrompt APrompt,
                                                                  const QString& ARecordName)
{
    const TXoOpPromptText prompt = TXoOpPrompts::PromptText(APrompt, ARecordName);
    return CreateBox(AOwner, prompt.Name, prompt.Text, prompt.Question, false);
}

TModalResult TMsgBoxWithDontShowAgainOptionUI::ShowBox(const QString& AName, const QString& AMessage, bool AQuestion,
                                                       bool& ADontShowAgain)
{
    std::unique_ptr<TqvMessageForm> form(CreateBox(nullptr, AName, AMessage, AQuestion, ADontShowAgain));
    const TModalResult result = form->ShowModal();
    // Written back whichever button closed the box, so a No with the box checked also reaches the
    // caller.
    if (form->DontShowAgain())
        ADontShowAgain = form->DontShowAgain()->isChecked();
    return result;
}

bool TMsgBoxWithDontShowAgainOptionUI::ShowYesNo(const QString& AName, const QString& AMessage, bool& ADontShowAgain)
{
    // Any result other than Yes counts as a refusal.
    return ShowBox(AName, AMessage, true, ADontShowAgain) == mrYes;
}

void TMsgBoxWithDontShowAgainOptionUI::ShowInfo(const QString& AName, const QString& AMessage, bool& ADontShowAgain)
{
    ShowBox(AName, AMessage, false, ADontShowAgain);
}
