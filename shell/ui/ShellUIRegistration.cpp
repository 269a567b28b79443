#include "ShellUIRegistration.h"

#include "HolidayEndToEndStep.h"
#include "HookEditDxMenu.h"
#include "RecordsUIRegistration.h"
#include "XoDataFilesUIRegistration.h"
#include "XoOpPromptsUI.h"
#include "XoShellServicesUI.h"
#include "qvAttachmentListUI.h"
#include "qvBaseFrm.h"
#include "qvDataCheckerUI.h"
#include "qvDataMapperBase.h"
#include "qvDomainNotificationMgr.h"
#include "qvDxSkins.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvMultiLangWidgets.h"

#include <QApplication>

#include <memory>

void RegisterShellUIUnits()
{
    TqvFIBConnection::SetLostConnectionPrompt(std::make_shared<TLostConnectionPromptUI>());
    TDataMapper::SetCommitMessageShower(&TXoShellServicesUI::ShowCommitMessage);
    TFileUtils::SetRetryPrompt(&TXoShellServicesUI::AskRetry);
    TXoDBFileServices::SetPrompts(std::make_shared<TXoDBFilePromptsUI>());
    TDomainNotificationMgr::SetObserverErrorHandler(&TXoShellServicesUI::ShowObserverErrors);
    SetHandledErrorShower(&TXoShellServicesUI::ShowHandledError);
    TXoDBFileMgrServices::SetApplication(std::make_shared<TXoDBFileMgrApplicationUI>());
    TXoOpPrompts::SetMsgBox(std::make_shared<TMsgBoxWithDontShowAgainOptionUI>());
    // The application's hints are Qt's tooltips, shown without animation.
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
    RegisterHolidayEndToEndStep();
}

void RegisterUIUnitsThroughShell()
{
    RegisterLanguageWidgetRules();
    TQvDxSkins::Initialize();
    THookEditPopupMenu::InitiaLize(true);
    TqvBaseForm::InstallEndSessionHandlers();
    RegisterAttachmentListUI();
    RegisterDataFrameworkUIUnits();
    RegisterXoDataFileUIUnits();
    RegisterRecordUIUnits();
    RegisterShellUIUnits();
}
