/*
 * Turns an info object into menu actions that copy a field, open a web address or write to an
 * e-mail address. A registry maps class names to creators; BuildInfoActions gets the object's
 * actions from it, walks their categories and puts each action behind the menu's separator and,
 * for the shortcuts, on a widget. Counts must be asked before actions are created, because several
 * kinds assign their positions while counting. Register fills the registry before it hooks the
 * builder into the main menu services, and Unregister undoes both in reverse.
 */
#include "InfoActions.h"

#include "Contact.h"
#include "FileOptions.h"
#include "Format.h"
#include "GeneralFileOptions.h"
#include "ImagesFrm.h"
#include "InfoViewBaseFrm.h"
#include "MainMenuIntf.h"
#include "PasswordKinds.h"
#include "StateKeepers.h"
#include "XoMultiLang.h"
#include "qvAddressOpener.h"
#include "qvImageList.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include <map>

namespace {

std::map<QString, TInfoActions::TCreator>& Registry()
{
    // A function-local static exists from the first call on, so registering works whatever the
    // order in which other static objects are built.
    static std::map<QString, TInfoActions::TCreator> registry;
    [[maybe_unused]] static const bool kept = KeepState(registry);
    return registry;
}

// Ampersands of a record's text are shown, not taken as accelerators.
QString MenuText(const QString& AText)
{
    // Qt reads a single ampersand as an accelerator mark and a double one as the character itself:
    // "R&D" becomes "R&&D".
    return QString(AText).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString ActionCaption(const QString& ACaption, const QString& AValue)
{
    // A given caption is used as it stands, so callers escape record text in it themselves; only
    // the fallback value is escaped here.
    return ACaption.isEmpty() ? MenuText(AValue) : ACaption;
}

bool HidePasswords()
{
    TFileOptions* options = TFileOptions::Sole(false);
    // While the options are missing or not loaded the answer is to hide, so an unreadable setting
    // never puts a password into a caption.
    if (!options || !options->Loaded())
        return true;
    TGeneralFileOptions* general = options->GeneralFileOptionsObj();
    return !general || general->HidePasswordInView();
}

void SetCopyImage(QAction* AAction)
{
    if (TImagesForm* images = TImagesForm::Instance()) {
        const int index = TImagesStore::ImageIndexOfCopy();
        // An index outside the image list leaves the action without a picture.
        if (index >= 0 && index < images->ilSmallMain()->Count())
            AAction->setIcon(images->ilSmallMain()->Icon(index));
    }
}

QAction* CopyAction(const QString& AValue, bool AIsPassword, const char* AShortcut, QObject* AOwner)
{
    // Only the caption may be masked; the action gets the real value, so copying works while
    // passwords are hidden.
    auto* action = new TCopyToClipboardAction(TInfoActions::CopyCaption(AValue, AIsPassword), AValue, AOwner);
    action->setShortcut(QKeySequence(QLatin1String(AShortcut)));
    SetCopyImage(action);
    return action;
}

QAction* VisitAction(const QString& AAddress, QObject* AOwner)
{
    // The empty caption makes the action show the address itself.
    auto* action = new TVisitWebpageAction(QString(), AAddress, AOwner);
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    return action;
}

// Numbers the non-empty values from 1 in their order; the count is the last
// number given.
int NumberValues(std::initializer_list<std::pair<QString, int*>> AValues)
{
    int count = 0;
    // Zero marks an absent value. For a user name, no account ID, a password and a location the
    // numbers are 1, 0, 2, 3 and the count is 3.
    for (const auto& [value, index] : AValues) {
        *index = value.isEmpty() ? 0 : ++count;
    }
    return count;
}

// The record list of the page shown in the window that holds AMenu.
QWidget* CurrentRecordList(QMenu* AMenu)
{
    QWidget* owner = AMenu ? AMenu->parentWidget() : nullptr;
    QWidget* window = owner ? owner->window() : nullptr;
    if (!window)
        return nullptr;
    // Pages are searched in the whole window. isVisibleTo asks whether a page would show if the
    // window did, so a hidden window still has a current page; the first such page with a list
    // wins.
    const QList<TInfoViewBaseForm*> pages = window->findChildren<TInfoViewBaseForm*>();
    for (TInfoViewBaseForm* page : pages)
        if (page->isVisibleTo(window) && page->pnlList())
            return page->pnlList();
    return nullptr;
}

} // namespace

// ----- The actions

TVisitWebpageAction::TVisitWebpageAction(const QString& ACaption, const QString& AWebpage, QObject* AOwner)
    : QAction(ActionCaption(ACaption, AWebpage), AOwner), FWebpage(AWebpage)
{
    setObjectName(QStringLiteral("actVisitWebpage"));
    TUIUtils::ConnectGuarded(this, &QAction::triggered, this, [this] { Execute(); });
}

bool TVisitWebpageAction::Execute()
{
    // The opener decides what is accepted. The triggered signal drops the result, so the warning
    // is what tells the user of a refusal.
    if (TAddressOpener::OpenWebAddress(FWebpage))
        return true;
    TMsgBoxUtils::ShowWarning(Format(QStringLiteral("\"%s\" cannot be opened: only web addresses (http, https, ftp) are opened."),
                                     FWebpage));
    return false;
}

TSendEmailAction::TSendEmailAction(const QString& ACaption, const QString& AEmailAddress,
                                   const QString& AContactTitle, QObject* AOwner)
    : QAction(ActionCaption(ACaption, AEmailAddress), AOwner), FEmailAddress(AEmailAddress),
      FContactTitle(AContactTitle)
{
    setObjectName(QStringLiteral("actSendEmail"));
    TUIUtils::ConnectGuarded(this, &QAction::triggered, this, [this] { Execute(); });
}

bool TSendEmailAction::Execute()
{
    if (TAddressOpener::OpenMailAddress(FEmailAddress))
        return true;
    TMsgBoxUtils::ShowWarning(
        Format(QStringLiteral("\"%s\" cannot be written to: it is not a single e-mail address."), FEmailAddress));
    return false;
}

TCopyToClipboardAction::TCopyToClipboardAction(const QString& ACaption, const QString& AStr, QObject* AOwner)
    : QAction(ACaption, AOwner), FStr(AStr)
{
    setObjectName(QStringLiteral("actCopyToClipboard"));
    TUIUtils::ConnectGuarded(this, &QAction::triggered, this, [this] { Execute(); });
}

void TCopyToClipboardAction::Execute()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(FStr);
}

// ----- TInfoActions

QString TInfoActions::GetActionCategoryName(int)
{
    // An empty name makes BuildInfoActions put the actions straight into the menu instead of a
    // submenu.
    return QString();
}

QString TInfoActions::CopyCaption(const QString& AValue, bool AIsPassword)
{
    // The mask has a fixed length, so the caption does not reveal how long the password is.
    const QString shown = AIsPassword && HidePasswords() ? QStringLiteral("********") : MenuText(AValue);
    return Format(TXoRSStore::Sole()->CopyToClipboardFmt(), shown);
}

std::unique_ptr<TInfoActions> TInfoActions::CreateInfoActions(TInfoObject* AInfoObject)
{
    if (AInfoObject) {
        // The key is the object's own class name; ancestors are not tried, so a derived class
        // needs an entry of its own.
        auto it = Registry().find(AInfoObject->DomainClassType()->ClassName());
        if (it != Registry().end() && it->second)
            return it->second(AInfoObject);
    }
    // No object and an unregistered kind both end here, which spares callers a separate case.
    return std::make_unique<TNullInfoActions>(AInfoObject);
}

void TInfoActions::RegisterInfoActions(const QString& AInfoClassName, TCreator ACreator)
{
    // An empty creator removes the entry, which is how unregistering works; registering a name
    // again replaces its creator.
    if (ACreator)
        Registry()[AInfoClassName] = std::move(ACreator);
    else
        Registry().erase(AInfoClassName);
}

bool TInfoActions::IsRegistered(const QString& AInfoClassName)
{
    return Registry().count(AInfoClassName) != 0;
}

namespace {
template <typename T> void RegisterKind()
{
    // The key comes from the type's own info class, as in UnregisterStandardInfoActions, so both
    // address the same entry.
    TInfoActions::RegisterInfoActions(T::GetInfoClass()->ClassName(), [](TInfoObject* AInfoObject) {
        return std::unique_ptr<TInfoActions>(std::make_unique<T>(AInfoObject));
    });
}
} // namespace

void TInfoActions::RegisterStandardInfoActions()
{
    RegisterKind<TContactActions>();
    RegisterKind<TPasswordActions>();
    RegisterKind<TSoftRegCodeActions>();
    RegisterKind<TEmailAccountActions>();
    RegisterKind<TFavoriteURLActions>();
}

void TInfoActions::UnregisterStandardInfoActions()
{
    // Keep this list in step with RegisterStandardInfoActions; a kind left out here would stay
    // registered.
    for (TInfoClass infoClass : {TContactActions::GetInfoClass(), TPasswordActions::GetInfoClass(),
                                 TSoftRegCodeActions::GetInfoClass(), TEmailAccountActions::GetInfoClass(),
                                 TFavoriteURLActions::GetInfoClass()})
        RegisterInfoActions(infoClass->ClassName(), {});
}

// ----- Contacts

TContactActions::TContactActions(TInfoObject* AInfoObject)
    : TInfoActions(AInfoObject), FContact(dynamic_cast<TContact*>(AInfoObject))
{
    // The cast gives null for no object or another kind. Both lists then stay empty, so
    // CreateAction never gets as far as using FContact.
    if (!FContact)
        return;
    // Dropping empty addresses makes list positions equal action indices: with only Email and
    // Email3 filled, they are actions 0 and 1.
    for (const QString& address : {FContact->Email(), FContact->Email2(), FContact->Email3(), FContact->Email4()})
        if (!address.isEmpty())
            FEmailAddresses << address;
    for (const QString& page : {FContact->PersonalWebPage(), FContact->BusinessWebPage()})
        if (!page.isEmpty())
            FWebpages << page;
}

TInfoClass TContactActions::GetInfoClass()
{
    return TContact::InfoClass();
}

int TContactActions::GetActionCount(int ACategoryIndex)
{
    // Category 0 is the mail addresses and category 1 the web pages; CreateAction relies on the
    // same split.
    if (ACategoryIndex == 0)
        return static_cast<int>(FEmailAddresses.size());
    if (ACategoryIndex == 1)
        return static_cast<int>(FWebpages.size());
    return 0;
}

QAction* TContactActions::CreateAction(int ACategoryIndex, int AActionIndex, QObject* AOwner)
{
    if (ACategoryIndex == 0 && AActionIndex >= 0 && AActionIndex < FEmailAddresses.size()) {
        const QString& address = FEmailAddresses[AActionIndex];
        // The caption gets the escaped address, the action the raw one, since doubled ampersands
        // would spoil it.
        return new TSendEmailAction(Format(TXoRSStore::Sole()->SendEmailCaptionFmt(), MenuText(address)), address,
                                    FContact->Title(), AOwner);
    }
    if (ACategoryIndex == 1 && AActionIndex >= 0 && AActionIndex < FWebpages.size()) {
        const QString& page = FWebpages[AActionIndex];
        return new TVisitWebpageAction(Format(TXoRSStore::Sole()->VisitWebpageCaptionFmt(), MenuText(page)), page,
                                       AOwner);
    }
    return nullptr;
}

// ----- E-mail accounts

TEmailAccountActions::TEmailAccountActions(TInfoObject* AInfoObject)
    : TInfoActions(AInfoObject), FEmailAccount(dynamic_cast<TEmailAccount*>(AInfoObject))
{
}

TInfoClass TEmailAccountActions::GetInfoClass()
{
    return TEmailAccount::InfoClass();
}

int TEmailAccountActions::GetActionCount(int ACategoryIndex)
{
    if (!FEmailAccount)
        return 0;
    // Each category holds one action at most, and none when its field is empty.
    if (ACategoryIndex == 0)
        return FEmailAccount->EmailAddress().isEmpty() ? 0 : 1;
    if (ACategoryIndex == 1)
        return FEmailAccount->WebmailURL().isEmpty() ? 0 : 1;
    return 0;
}

QAction* TEmailAccountActions::CreateAction(int ACategoryIndex, int AActionIndex, QObject* AOwner)
{
    // The count is 0 for a missing account, an unknown category and an empty field, so this one
    // test covers all three. Past it FEmailAccount is set, and a category other than 0 can only be
    // 1.
    if (AActionIndex != 0 || GetActionCount(ACategoryIndex) == 0)
        return nullptr;
    if (ACategoryIndex == 0) {
        const QString address = FEmailAccount->EmailAddress();
        return new TSendEmailAction(Format(TXoRSStore::Sole()->SendEmailCaptionFmt(), MenuText(address)), address,
                                    QString(), AOwner);
    }
    const QString page = FEmailAccount->WebmailURL();
    return new TVisitWebpageAction(Format(TXoRSStore::Sole()->VisitWebpageCaptionFmt(), MenuText(page)), page, AOwner);
}

// ----- Passwords

TPasswordActions::TPasswordActions(TInfoObject* AInfoObject)
    : TInfoActions(AInfoObject), FPassword(dynamic_cast<TPassword*>(AInfoObject))
{
}

TInfoClass TPasswordActions::GetInfoClass()
{
    return TPassword::InfoClass();
}

int TPasswordActions::GetActionCount(int ACategoryIndex)
{
    if (ACategoryIndex != 0 || !FPassword)
        return 0;
    // Counting also stores each field's position for CreateAction, so it must run first, and again
    // after the fields change. The order here is the order in the menu.
    return NumberValues({{FPassword->UserName(), &FCopyUserNameActionIndex},
                         {FPassword->AccountID(), &FCopyAccountIDActionIndex},
                         {FPassword->Password(), &FCopyPasswordActionIndex},
                         {FPassword->Location(), &FVisitLocationActionIndex}});
}

QAction* TPasswordActions::CreateAction(int ACategoryIndex, int AActionIndex, QObject* AOwner)
{
    if (ACategoryIndex != 0 || !FPassword)
        return nullptr;
    // Stored positions start at 1, action indices at 0. Without an account ID, action index 1
    // gives 2, which is the password's number.
    const int index = AActionIndex + 1;
    if (index == FCopyUserNameActionIndex)
        return CopyAction(FPassword->UserName(), false, "Ctrl+U", AOwner);
    if (index == FCopyAccountIDActionIndex)
        return CopyAction(FPassword->AccountID(), false, "Ctrl+I", AOwner);
    // The true flag lets the caption be masked.
    if (index == FCopyPasswordActionIndex)
        return CopyAction(FPassword->Password(), true, "Ctrl+W", AOwner);
    if (index == FVisitLocationActionIndex)
        return VisitAction(FPassword->Location(), AOwner);
    return nullptr;
}

// ----- Software registration codes

TSoftRegCodeActions::TSoftRegCodeActions(TInfoObject* AInfoObject)
    : TInfoActions(AInfoObject), FSoftRegCode(dynamic_cast<TSoftRegCode*>(AInfoObject))
{
}

TInfoClass TSoftRegCodeActions::GetInfoClass()
{
    return TSoftRegCode::InfoClass();
}

int TSoftRegCodeActions::GetActionCount(int ACategoryIndex)
{
    if (ACategoryIndex != 0 || !FSoftRegCode)
        return 0;
    // With only a code and a URL filled, they get 1 and 2 and the user name 0, which no action
    // index from 0 up can match.
    return NumberValues({{FSoftRegCode->RegUserName(), &FCopyRegUserNameActionIndex},
                         {FSoftRegCode->RegCode(), &FCopyRegCodeActionIndex},
                         {FSoftRegCode->SoftwareURL(), &FVisitSoftwareURLActionIndex}});
}

QAction* TSoftRegCodeActions::CreateAction(int ACategoryIndex, int AActionIndex, QObject* AOwner)
{
    if (ACategoryIndex != 0 || !FSoftRegCode)
        return nullptr;
    // Compared with the positions of the last GetActionCount call, as for passwords.
    const int index = AActionIndex + 1;
    if (index == FCopyRegUserNameActionIndex)
        return CopyAction(FSoftRegCode->RegUserName(), false, "Ctrl+U", AOwner);
    if (index == FCopyRegCodeActionIndex)
        return CopyAction(FSoftRegCode->RegCode(), false, "Ctrl+R", AOwner);
    if (index == FVisitSoftwareURLActionIndex)
        return VisitAction(FSoftRegCode->SoftwareURL(), AOwner);
    return nullptr;
}

// ----- Favourite web addresses

TFavoriteURLActions::TFavoriteURLActions(TInfoObject* AInfoObject)
    : TInfoActions(AInfoObject), FFavoriteURL(dynamic_cast<TFavoriteURL*>(AInfoObject))
{
}

TInfoClass TFavoriteURLActions::GetInfoClass()
{
    return TFavoriteURL::InfoClass();
}

int TFavoriteURLActions::GetActionCount(int ACategoryIndex)
{
    if (ACategoryIndex != 0 || !FFavoriteURL)
        return 0;
    // Empty fields leave no gap: a user name and a URL without a password are numbered 1 and 2.
    return NumberValues({{FFavoriteURL->UserName(), &FCopyUserNameActionIndex},
                         {FFavoriteURL->Password(), &FCopyPasswordActionIndex},
                         {FFavoriteURL->URL(), &FVisitURLActionIndex}});
}

QAction* TFavoriteURLActions::CreateAction(int ACategoryIndex, int AActionIndex, QObject* AOwner)
{
    if (ACategoryIndex != 0 || !FFavoriteURL)
        return nullptr;
    const int index = AActionIndex + 1;
    if (index == FCopyUserNameActionIndex)
        return CopyAction(FFavoriteURL->UserName(), false, "Ctrl+U", AOwner);
    // Same shortcut as in the password kind; BuildInfoActions takes earlier info actions off the
    // widget before adding new ones.
    if (index == FCopyPasswordActionIndex)
        return CopyAction(FFavoriteURL->Password(), true, "Ctrl+W", AOwner);
    if (index == FVisitURLActionIndex)
        return VisitAction(FFavoriteURL->URL(), AOwner);
    return nullptr;
}

// ----- TInfoActionsBuilder

const char* TInfoActionsBuilder::InfoActionProperty()
{
    // The mark tells the builder's own actions from others on the same widget.
    return "qvInfoAction";
}

void TInfoActionsBuilder::ClearInfoActions(QMenu* AParentItem, QAction* ASepItem)
{
    if (!AParentItem)
        return;
    const QList<QAction*> items = AParentItem->actions();
    // A separator that is not in this menu gives -1. Without the return the loop below would run
    // down to item 0 and empty the menu.
    const qsizetype separator = items.indexOf(ASepItem);
    if (separator < 0)
        return;
    // The list is a copy, so removing actions from the menu does not shift the positions.
    for (qsizetype i = items.size() - 1; i > separator; --i) {
        QAction* item = items[i];
        AParentItem->removeAction(item);
        if (QMenu* sub = item->menu()) {
            ClearInfoActions(sub, nullptr);
            // Only what this menu owns is deleted; items with another parent are merely taken out.
            if (sub->parent() == AParentItem)
                delete sub;
        } else if (item->parent() == AParentItem) {
            delete item;
        }
    }
}

void TInfoActionsBuilder::BuildInfoActions(TInfoObject* AInfoObject, QMenu* AParentItem, QAction* ASepItem,
                                           QWidget* AShortcutWidget)
{
    // Clearing comes before the checks on the object, so a missing or ineffective one leaves no
    // actions of the previous record behind.
    ClearInfoActions(AParentItem, ASepItem);
    if (AShortcutWidget)
        for (QAction* action : AShortcutWidget->actions())
            if (action->property(InfoActionProperty()).toBool())
                AShortcutWidget->removeAction(action);
    if (!AParentItem || !AInfoObject || !AInfoObject->IsEffective())
        return;
    std::unique_ptr<TInfoActions> actions = TInfoActions::CreateInfoActions(AInfoObject);
    for (int category = 0; category < actions->GetActionCategoryCount(); ++category) {
        // Must come before CreateAction, which reads the positions that counting stores.
        const int count = actions->GetActionCount(category);
        const QString name = actions->GetActionCategoryName(category);
        QMenu* target = AParentItem;
        // Without actions no submenu is made, so a named category never shows up empty.
        if (!name.isEmpty() && count > 0) {
            target = new QMenu(name, AParentItem);
            target->menuAction()->setProperty(InfoActionProperty(), true);
            AParentItem->addMenu(target);
        }
        for (int index = 0; index < count; ++index) {
            QAction* action = actions->CreateAction(category, index, target);
            if (!action)
                continue;
            action->setProperty(InfoActionProperty(), true);
            // The shortcut works while the focus is in a widget holding the action or in a child
            // of it, not in the whole window.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            target->addAction(action);
            // The widget only lists the action; the target menu stays its owner.
            if (AShortcutWidget)
                AShortcutWidget->addAction(action);
        }
    }
}

void TInfoActionsBuilder::Register()
{
    TInfoActions::RegisterStandardInfoActions();
    TMainMenuServices::SetInfoActionsBuilder([](QMenu* AMenu, QAction* AAfter, TInfoObject* AInfoObject) {
        // The record list is looked up at each build, so the shortcuts go to the page shown then;
        // without one the actions are in the menu only.
        BuildInfoActions(AInfoObject, AMenu, AAfter, CurrentRecordList(AMenu));
    });
}

void TInfoActionsBuilder::Unregister()
{
    // The hook goes first, so the menu cannot ask for actions of kinds already removed.
    TMainMenuServices::SetInfoActionsBuilder({});
    TInfoActions::UnregisterStandardInfoActions();
}

#include "moc_InfoActions.cpp"
