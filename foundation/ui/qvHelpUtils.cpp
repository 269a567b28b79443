/*
 * Passes help requests on to the single help window and, for user commands, turns a failure into
 * an error box.
 */
#include "qvHelpUtils.h"

#include "qvHelpFrm.h"
#include "qvMsgBoxUtils.h"

void THelpUtils::InitializeHtmlHelp() {}

void THelpUtils::UnInitializeHtmlHelp()
{
    TqvHelpForm::FreeForm();
}

bool THelpUtils::ShowHtmlHelp(const QString& AHelpFile, const QString& ATopic, QString* AError)
{
    return TqvHelpForm::Execute(AHelpFile, ATopic, nullptr, AError);
}

bool THelpUtils::ShowHelp(const QString& AHelpFile, const QString& ATopic, QWidget* AOwner)
{
    QString error;
    // The box appears only on failure, when Execute has filled in the reason.
    if (ShowHtmlHelp(AHelpFile, ATopic, &error))
        return true;
    TMsgBoxUtils::ShowError(error, AOwner);
    return false;
}
