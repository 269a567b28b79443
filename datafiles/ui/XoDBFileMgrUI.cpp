/*
 * Connects the file manager, which asks its questions through abstract services, to the real forms
 * and dialogs. Each call turns the QObject owner into a widget, runs a modal form and hands the
 * answers back through reference parameters, with the Boolean result telling whether the user
 * confirmed. Register has to run before the file manager can use these dialogs or the repair. The
 * recent files menu is separate: it listens to the list and rebuilds its items from it.
 */
#include "XoDBFileMgrUI.h"

#include "ChangePasswordFrm.h"
#include "ConnectToServerFrm.h"
#include "FileRepairFrm.h"
#include "LoginFrm.h"
#include "QueryOpenReadOnlyFileFrm.h"
#include "StartupFrm.h"
#include "XoDBFileMgr.h"
#include "XoDBFileRepair.h"
#include "qvDialogs.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace {

// Gives null for a null owner and also for an owner that is no widget, so callers may pass a plain
// QObject.
QWidget* OwnerWidget(QObject* AOwner)
{
    return qobject_cast<QWidget*>(AOwner);
}

// Shared by the open and save dialogs, which differ in their class and options. AFileName is both
// the proposal shown at the start and the result; after a cancel it still holds the proposal.
bool RunFileDialog(TqvFileDialog& ADialog, const TXoFileDialogParams& AParams, QString& AFileName)
{
    ADialog.SetTitle(AParams.Title);
    ADialog.SetFilter(AParams.Filter);
    ADialog.SetDefaultExt(AParams.DefaultExt);
    ADialog.SetInitialDir(AParams.InitialDir);
    ADialog.SetFileName(AFileName);
    if (!ADialog.Execute())
        return false;
    AFileName = ADialog.FileName();
    return true;
}

// The repair of damaged files and its wizard.
class TXoDBFileRepairServiceUI : public IXoDBFileRepairService {
public:
    TFileRepairResult Repair(const QString& AFileName, QString& APassword, bool APromptPassword) override
    {
        return TXoDBFileRepair::Repair(AFileName, APassword, APromptPassword);
    }
    bool ExecuteRepairWizard(const QString& AFile, QString& APassword, QObject* AOwner) override
    {
        return TFileRepairForm::Execute(AFile, APassword, OwnerWidget(AOwner));
    }
};

} // namespace

bool TXoDBFileMgrDialogsUI::ExecuteStartupForm(TXoDBFileMgr* ADBFileMgr, bool AConnectToServer, bool AConnectToCloud,
                                               TXoStartupChoice& AChoice, QObject* AOwner)
{
    TStartupFileDialogs dialogs;
    // Without a manager both callbacks stay empty. The lambdas hold the bare pointer, so the
    // manager must outlive the form.
    if (ADBFileMgr) {
        dialogs.ExecuteOpenDialog = [ADBFileMgr](QString& AFile) { return ADBFileMgr->ExecuteOpenDialog(AFile); };
        dialogs.ExecuteNewDialog = [ADBFileMgr](QString& AFile) { return ADBFileMgr->ExecuteNewDialog(AFile); };
    }
    // The answers are read from the form after ShowModal returns, so the form has to live until
    // the end of the function; the unique_ptr frees it on the cancel path as well.
    std::unique_ptr<TStartupForm> form(TqvBaseForm::Create<TStartupForm>(
        TUIUtils::GetOwner(OwnerWidget(AOwner)), std::move(dialogs), AConnectToServer, AConnectToCloud));
    if (form->ShowModal() != mrOk)
        return false;
    // AChoice is written after an OK and not before, so a cancelled start leaves the caller's
    // values as they were.
    AChoice.CloudAccountID = form->CloudAccountID();
    AChoice.Server = form->Server();
    AChoice.FilePathName = form->FilePathName();
    AChoice.Username = form->Username();
    AChoice.UserPassword = form->UserPassword();
    AChoice.CreateNewFile = form->CreateNewFile();
    return true;
}

bool TXoDBFileMgrDialogsUI::ExecuteConnectToServerForm(QString& AServer, QString& AFilePathName, QString& AUsername,
                                                       QString& AUserPassword, QObject* AOwner)
{
    return TConnectToServerForm::Execute(AServer, AFilePathName, AUsername, AUserPassword, OwnerWidget(AOwner));
}

bool TXoDBFileMgrDialogsUI::ExecuteConnectToCloudForm(QString& ACloudAccountID, QString& AServer,
                                                      QString& AFilePathName, QString& AUsername,
                                                      QString& AUserPassword, QObject* AOwner)
{
    return TConnectToCloudForm::Execute(ACloudAccountID, AServer, AFilePathName, AUsername, AUserPassword,
                                        OwnerWidget(AOwner));
}

bool TXoDBFileMgrDialogsUI::ExecuteQueryOpenReadOnlyFileForm(QString& AFile, QObject* AOwner)
{
    return TQueryOpenReadOnlyFileForm::Execute(AFile, OwnerWidget(AOwner));
}

bool TXoDBFileMgrDialogsUI::ExecuteLoginForm(const QString& AFilePathName, QString& APassword,
                                             const QString& ADisplayFilePathName,
                                             const TXoCheckPasswordFunc& ACheckPasswordFunc,
                                             bool AAllowRememberPassword, QObject* AOwner)
{
    // The null stands where the upgrade's password question passes its file object; here the
    // password is checked through ACheckPasswordFunc instead.
    return TLoginForm::Execute(AFilePathName, APassword, nullptr, ADisplayFilePathName, ACheckPasswordFunc,
                               OwnerWidget(AOwner), AAllowRememberPassword);
}

bool TXoDBFileMgrDialogsUI::ExecuteLoginServerForm(const QString& ACloudAccountID, const QString& AServer,
                                                   const QString& AFilePathName, const QString& AUsername,
                                                   const QString& AUserPassword, QString& AFilePassword,
                                                   QObject* AOwner)
{
    return TLoginServerForm::Execute(ACloudAccountID, AServer, AFilePathName, AUsername, AUserPassword, AFilePassword,
                                     OwnerWidget(AOwner));
}

bool TXoDBFileMgrDialogsUI::ExecuteChangePasswordForm(const QString& AOldPassword, QString& ANewPassword,
                                                      QObject* AOwner)
{
    return TChangePasswordForm::Execute(AOldPassword, ANewPassword, OwnerWidget(AOwner));
}

bool TXoDBFileMgrDialogsUI::ExecuteOpenDialog(const TXoFileDialogParams& AParams, QString& AFileName, QObject* AOwner)
{
    TqvOpenDialog dialog(AOwner);
    dialog.SetOptions({TOpenOption::ofHideReadOnly, TOpenOption::ofPathMustExist, TOpenOption::ofFileMustExist,
                       TOpenOption::ofEnableSizing});
    return RunFileDialog(dialog, AParams, AFileName);
}

bool TXoDBFileMgrDialogsUI::ExecuteSaveDialog(const TXoFileDialogParams& AParams, QString& AFileName, QObject* AOwner)
{
    TqvSaveDialog dialog(AOwner);
    // A new name is allowed here, so ofFileMustExist is left out; ofOverwritePrompt covers the
    // case where the file is already there.
    dialog.SetOptions({TOpenOption::ofOverwritePrompt, TOpenOption::ofHideReadOnly, TOpenOption::ofPathMustExist,
                       TOpenOption::ofEnableSizing});
    return RunFileDialog(dialog, AParams, AFileName);
}

void TXoDBFileMgrDialogsUI::ShowInfo(const QString& AText)
{
    TMsgBoxUtils::ShowInfo(AText);
}

void TXoDBFileMgrDialogsUI::SetBusy(bool ABusy)
{
    TUIUtils::DoBusy(ABusy);
}

void TXoDBFileMgrDialogsUI::Register()
{
    // The services are given shared pointers, so the objects live on after this function returns.
    TXoDBFileMgrServices::SetDialogs(std::make_shared<TXoDBFileMgrDialogsUI>());
    TXoDBFileMgrServices::SetRepair(std::make_shared<TXoDBFileRepairServiceUI>());
}

// ---- The recently used list as menu items ----------------------------------------------------------

TXoRecentFilesMenu::TXoRecentFilesMenu(TXoRecentFiles* AList, QMenu* AMenu,
                                       std::function<void(const QString&)> AOnChoose)
    : QObject(AMenu), FList(AList), FMenu(AMenu), FOnChoose(std::move(AOnChoose))
{
    // The menu is this object's parent, so the two go together. The connection covers later
    // changes, and the direct call fills in the entries the list already holds.
    TUIUtils::ConnectGuarded(AList, &TXoRecentFiles::Changed, this, &TXoRecentFilesMenu::Rebuild);
    Rebuild();
}

void TXoRecentFilesMenu::Rebuild()
{
    // Both pointers are QPointers and turn null when their object is destroyed, so a late change
    // signal finds nothing to do here.
    if (!FMenu)
        return;
    // The items are built anew rather than patched, because a change can shift the number of each
    // entry. Clearing also deletes the old actions that the menu owns, and their connections go
    // with them.
    FMenu->clear();
    if (!FList)
        return;
    for (int i = 0; i < FList->Count(); ++i) {
        const QString entry = FList->Item(i);
        QString caption = entry;
        // A single ampersand would mark a shortcut letter and vanish from the text: "R&D" has to
        // be passed as "R&&D" to be shown as "R&D".
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The caption is filled in last, so a percent sign and digit inside a path are not taken
        // for a placeholder. The first entry "a.dat" becomes "&1 a.dat".
        QAction* action = FMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
        // The data keeps the entry as the list holds it, since the caption has a number and
        // doubled ampersands.
        action->setData(entry);
        // The entry is captured by value; an index could point to another file once the list has
        // changed.
        TUIUtils::ConnectGuarded(action, &QAction::triggered, this, [this, entry]() {
            if (FOnChoose)
                FOnChoose(entry);
        });
    }
    FMenu->setEnabled(FList->Count() > 0);
}

#include "moc_XoDBFileMgrUI.cpp"
