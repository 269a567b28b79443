/*
 * Connects the user interface to the layers below it at start-up. RegisterUIUnitsThroughShell runs
 * the registrations in a fixed order and ends with RegisterShellUIUnits. That function hands
 * prompts and message functions to the lower units through their setters, fills the registry of
 * options pages and registers the ad listener. Nothing is kept in this code: what is registered
 * lives on in the units that receive it.
 */
#include "ShellUIRegistration.h"

#include "CalendarOptionsFram.h"
#include "ContactOptionsFram.h"
#include "DialogsOptionsFram.h"
#include "FontOptionsFram.h"
#include "GeneralOptionsFram.h"
#include "HookEditDxMenu.h"
#include "OptionsBaseFram.h"
#include "TaskOptionsFram.h"
#include "TodayOptionsFram.h"
#include "RecordsUIRegistration.h"
#include "XoDataFilesUIRegistration.h"
#include "XoOpPromptsUI.h"
#include "XoShellServicesUI.h"
#include "XoAdListener.h"
#include "qvAttachmentListUI.h"
#include "qvBaseFrm.h"
#include "qvDataCheckerUI.h"
#include "qvDataMapperBase.h"
#include "qvDomainNotificationMgr.h"
#include "qvDxSkins.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvHintWindow.h"
#include "qvMultiLangWidgets.h"

#include <memory>

void RegisterShellUIUnits()
{
    // The setters take two kinds of hook: a shared object, made here with no share kept by this
    // function, or the address of a static function of TXoShellServicesUI, which has no lifetime
    // to look after.
    TqvFIBConnection::SetLostConnectionPrompt(std::make_shared<TLostConnectionPromptUI>());
    TDataMapper::SetCommitMessageShower(&TXoShellServicesUI::ShowCommitMessage);
    TFileUtils::SetRetryPrompt(&TXoShellServicesUI::AskRetry);
    TXoDBFileServices::SetPrompts(std::make_shared<TXoDBFilePromptsUI>());
    TDomainNotificationMgr::SetObserverErrorHandler(&TXoShellServicesUI::ShowObserverErrors);
    SetHandledErrorShower(&TXoShellServicesUI::ShowHandledError);
    TXoDBFileMgrServices::SetApplication(std::make_shared<TXoDBFileMgrApplicationUI>());
    TXoOpPrompts::SetMsgBox(std::make_shared<TMsgBoxWithDontShowAgainOptionUI>());
    // The pages of the options dialog.
    TOptionsFrameRegistry::RegisterOptionsFrame<TGeneralOptionsFrame>(TOptionsSubType::ostGeneral);
    // Each call ties one frame class to one TOptionsSubType value. A new page needs its own line
    // here with its own value, or the registry gets no frame class for it.
    TOptionsFrameRegistry::RegisterOptionsFrame<TPortableOptionsFrame>(TOptionsSubType::ostPortable);
    TOptionsFrameRegistry::RegisterOptionsFrame<TTodayOptionsFrame>(TOptionsSubType::ostToday);
    TOptionsFrameRegistry::RegisterOptionsFrame<TCalendarOptionsFrame>(TOptionsSubType::ostCalendar);
    TOptionsFrameRegistry::RegisterOptionsFrame<TTaskOptionsFrame>(TOptionsSubType::ostTask);
    // The option pages of contacts, looks, confirmations, privacy and the network.
    TOptionsFrameRegistry::RegisterOptionsFrame<TContactOptionsFrame>(TOptionsSubType::ostContact);
    TOptionsFrameRegistry::RegisterOptionsFrame<TContactAddressOrderOptionsFrame>(
        TOptionsSubType::ostContactAddressOrder);
    TOptionsFrameRegistry::RegisterOptionsFrame<TStickyNoteOptionsFrame>(TOptionsSubType::ostStickyNote);
    TOptionsFrameRegistry::RegisterOptionsFrame<TFontOptionsFrame>(TOptionsSubType::ostFont);
    TOptionsFrameRegistry::RegisterOptionsFrame<TDialogsOptionsFrame>(TOptionsSubType::ostDialogs);
    TOptionsFrameRegistry::RegisterOptionsFrame<TPrivacyOptionsFrame>(TOptionsSubType::ostPrivacy);
    TOptionsFrameRegistry::RegisterOptionsFrame<TNetworkEditionOptionsFrame>(TOptionsSubType::ostNetworkEdition);
    // The ad centre's listener.
    RegisterXoAdListener();
}

void RegisterUIUnitsThroughShell()
{
    // every hint of the program, from its first window on
    RegisterHintWindowClass();
    // This group works on the widgets and the application in general and comes before the
    // registrations of particular dialogs and windows below.
    RegisterLanguageWidgetRules();
    TQvDxSkins::Initialize();
    THookEditPopupMenu::InitiaLize(true);
    TqvBaseForm::InstallEndSessionHandlers();
    RegisterAttachmentListUI();
    // From here the order climbs by layer: data framework, data files, records, shell. A
    // registration added here belongs after the ones it builds on.
    RegisterDataFrameworkUIUnits();
    RegisterXoDataFileUIUnits();
    RegisterRecordUIUnits();
    RegisterShellUIUnits();
}
