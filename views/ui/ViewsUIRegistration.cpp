/*
 * Ties the record views into registries and hooks that other layers read. RegisterViewUIUnits
 * hands over factories, lookup objects and a provider of the null page, so the receivers reach the
 * views without naming their classes. The two small adapter classes answer interface calls by
 * forwarding to static functions of the forms. CreateInfoWorkPage is the factory for record lists:
 * it goes from a kind's id to its record class, from there to the page class, and returns a page
 * already showing a group.
 */
#include "ViewsUIRegistration.h"

#include "AdvancedFindNavigatorFram.h"
#include "CalendarFrm.h"
#include "CalendarNavigatorFram.h"
#include "CalendarTaskPaneFram.h"
#include "ContactViewFrm.h"
#include "DiaryNavigatorFram.h"
#include "EventViewController.h"
#include "EventViewFilterFram.h"
#include "EventViewFrm.h"
#include "Folder.h"
#include "GlobalSearchResultFrm.h"
#include "InfoActions.h"
#include "InfoNavigatorFram.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewControllerHelpers.h"
#include "MainMenuLabelManagers.h"
#include "MultiTypesInfoNavigatorFram.h"
#include "PasswordObjectAllFieldsFram.h"
#include "PasswordObjectViewFrms.h"
#include "QueryEventKindFrm.h"
#include "RecycleBinNavigatorFram.h"
#include "StandInInfoViewFrm.h"
#include "StandInNavigatorFram.h"
#include "TaskViewEventHandler.h"
#include "TaskViewFrm.h"
#include "TodayFrm.h"
#include "WorkPageBaseFrm.h"
#include "WorkPageFormRegistry.h"
#include "XoDBFileServices.h"

namespace {

// The saved views' lookup of the registered record-list pages.
class TInfoViewForms : public IInfoViewForms {
public:
    // Looks the page up at each call and keeps nothing, so the object can be installed before the
    // page classes are registered.
    const IInfoViewFormClass* GetInfoViewForm(TInfoClass AInfoClass) override
    {
        return TInfoViewBaseForm::GetInfoViewForm(AInfoClass);
    }
};

// The grid layouts a new data file stores: those of the bare windows.
class TViewDefaults : public IXoViewDefaults {
public:
    QString CalendarTaskPaneGridViewSetting() override { return TCalendarTaskPaneFrame::GetDefaultGridViewSetting(); }
    QString GlobalSearchResultGridViewSetting() override
    {
        return TGlobalSearchResultForm::GetDefaultGridViewSetting();
    }
};

} // namespace

IWorkPageForm* CreateInfoWorkPage(int32_t AInfoTypeID, int32_t AFolderID)
{
    TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    // A null record class skips the lookup, so a kind without a class and a class without a page
    // both end in nullptr.
    TInfoViewFormClass pageClass = infoClass ? TInfoViewBaseForm::GetInfoViewForm(infoClass) : nullptr;
    if (!pageClass)
        return nullptr;
    // The smart pointer frees the half-prepared page if a later step throws; release() hands it to
    // the caller at the end.
    std::unique_ptr<TInfoViewBaseForm> page(pageClass->Create(nullptr));
    page->SetInfoTypeID(AInfoTypeID);
    int32_t folder = AFolderID;
    if (folder == NullID)
        folder = TInfoTypeMgr::Sole()->GetDefaultFolderID(AInfoTypeID);
    // Tests the argument and not folder, which has been replaced by the default group's id by now.
    // The default group takes its caption from the kind, a given group from its own name.
    page->SetWorkPageCaption(AFolderID == NullID ? TInfoTypeMgr::GetDefaultFolderName(AInfoTypeID)
                                                 : TFolder::Create(folder, false)->Name());
    page->ShowInfos(folder);
    return page.release();
}

void RegisterViewUIUnits()
{
    // Passes a function instead of the page, so Sole() makes the widget only when the provider is
    // called.
    TWorkPageFormRegistry::SetNullWorkPageProvider([] { return TNullWorkPageForm::Sole(); });
    TInfoViewControllerUI::Register();
    RegisterStandInInfoViewForms();
    RegisterMainMenuLabelManagers();
    TTaskViewEventHandler::Register();
    TViewSetting::SetInfoViewForms(std::make_shared<TInfoViewForms>());
    TXoDBFileServices::SetViewDefaults(std::make_shared<TViewDefaults>());
    TWorkPageFormRegistry::SetInfoWorkPageFactory(&CreateInfoWorkPage);
    TWorkPageFormRegistry::SetGlobalSearchPageFactory(
        []() -> IWorkPageForm* { return TGlobalSearchResultForm::Create(nullptr); });
    // before the stand-ins, which fill only the page classes nobody registered
    RegisterCalendarForm();
    RegisterStandInNavigators();
    RegisterInfoNavigators();
    TEventViewFilterFrame::Register();
    TEventViewForm::Register();
    TContactViewForm::Register();
    TEventViewController::Register();
    TQueryDeleteEventKindDialog::InstallAsker();
    RegisterDiaryNavigator();
    TInfoActionsBuilder::Register();
    TAdvancedFindNavigatorFrame::Register();
    TRecycleBinNavigatorFrame::Register();
    RegisterTodayForm();
    RegisterCalendarsNavigator();
    TTaskViewForm::Register();
    RegisterPasswordObjectViewForms();
    RegisterPasswordObjectAllFieldsFrames();
}
