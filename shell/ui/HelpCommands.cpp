/*
 * Looks up a help topic and opens the help file of the program at it, returning what
 * THelpUtils::ShowHelp answers. ShowTopic does the work shared by the commands. They hand it the
 * lookup as a function, not as a finished topic, so that the file is read inside its try block.
 */
#include "HelpCommands.h"

#include "AppInfo.h"
#include "Exception.h"
#include "HelpManager.h"
#include "qvErrorReport.h"
#include "qvHelpUtils.h"

#include <functional>

namespace {

bool ShowTopic(const std::function<QString()>& ATopic, const QString& AWhat, QWidget* AOwner)
{
    QString topic;
    try {
        topic = ATopic();
    } catch (const EFOpenError&) {
        // Only EFOpenError is handled, and topic stays empty; another exception goes on to the
        // caller.
        ReportHandledError(QStringLiteral("reading the help topic of ") + AWhat);
    }
    return THelpUtils::ShowHelp(TAppInfo::HelpFile(), topic, AOwner);
}

} // namespace

bool THelpCommands::ShowWorkPageHelp(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID, QWidget* AOwner)
{
    return ShowTopic([&] { return THelpManager::GetHelpTopic(AWorkPageKind, AInfoTypeID); },
                     QStringLiteral("the work page"), AOwner);
}

bool THelpCommands::ShowEditorHelp(int32_t AInfoTypeID, QWidget* AOwner)
{
    return ShowTopic([&] { return THelpManager::GetEditorHelpTopic(AInfoTypeID); },
                     QStringLiteral("the editor window"), AOwner);
}

bool THelpCommands::ShowDefaultHelp(QWidget* AOwner)
{
    return ShowTopic([] { return THelpManager::GetDefaultHelpTopic(); }, QStringLiteral("the program"), AOwner);
}

bool THelpCommands::ShowConnectToServerHelp(QWidget* AOwner)
{
    return ShowTopic([] { return THelpManager::GetConnectToServerHelpTopic(); },
                     QStringLiteral("the connect-to-server dialog"), AOwner);
}
