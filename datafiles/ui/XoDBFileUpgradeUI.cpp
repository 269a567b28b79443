/*
 * Gives the upgrade code its windows through the IXoDBFileUpgradeUI service. Message and save
 * windows attach to the active form, while the upgrade dialog and the busy window attach to the
 * main form. The password question goes through one replaceable function shared by all instances,
 * which Register sets together with the service.
 */
#include "XoDBFileUpgradeUI.h"

#include "LoginFrm.h"
#include "UpgradeDBFileFrm.h"
#include "qvBusyFrm.h"
#include "qvDialogFactory.h"
#include "qvDialogs.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"

#include <QFileInfo>

#include <memory>

namespace {

// A local static is built on first use, so an asker can be set whatever the order in which other
// statics are initialised.
TXoDBFileUpgradeUI::TPasswordAsker& PasswordAsker()
{
    static TXoDBFileUpgradeUI::TPasswordAsker asker;
    return asker;
}

} // namespace

void TXoDBFileUpgradeUI::ShowInformation(const QString& AText)
{
    TMsgBoxUtils::ShowInfo(AText, TUIUtils::GetOwner(nullptr, TAlternateOwner::aoActiveForm));
}

QString TXoDBFileUpgradeUI::AskNewFileName(const QString& AFilter, const QString& AProposedFileName)
{
    QWidget* owner = TUIUtils::GetOwner(nullptr, TAlternateOwner::aoActiveForm);
    // The dialog opens in the folder of the proposed file, and the full proposal is then set as
    // its name.
    std::unique_ptr<TqvSaveDialog> dialog(
        TDialogFactory::CreateSaveDialog(owner, QFileInfo(AProposedFileName).absolutePath(),
                                         TOpenOptions{TOpenOption::ofOverwritePrompt, TOpenOption::ofHideReadOnly,
                                                      TOpenOption::ofPathMustExist, TOpenOption::ofEnableSizing},
                                         AFilter));
    dialog->SetFileName(AProposedFileName);
    // An empty string tells the caller that the user cancelled.
    if (!dialog->Execute())
        return QString();
    return dialog->FileName();
}

bool TXoDBFileUpgradeUI::AskPassword(const QString& AFileName, TXoDBFileBase* ADBFile, QString& APassword)
{
    if (!PasswordAsker())
        return false;
    return PasswordAsker()(AFileName, ADBFile, APassword);
}

bool TXoDBFileUpgradeUI::ExecuteUpgradeForm(const std::vector<IDBFileUpgrader*>& AUpgraders,
                                            bool AShowIsPureFirebirdFileOption)
{
    return TUpgradeDBFileForm::Execute(AUpgraders, AShowIsPureFirebirdFileOption, TUIUtils::MainForm());
}

void TXoDBFileUpgradeUI::SetBusy(bool ABusy)
{
    TUIUtils::DoBusy(ABusy);
}

void TXoDBFileUpgradeUI::RunBusy(const QString& AInfo, const std::function<void(const TXoProgressProc&)>& AWork)
{
    // AWork is captured by reference, so it has to be finished when Show returns. Its progress
    // calls are passed on to the busy window.
    TqvBusyForm::Show(TUIUtils::MainForm(), AInfo, [&AWork] {
        AWork([](int APosition, int AMax) { TqvBusyForm::UpdateProgress(APosition, AMax); });
    });
}

TXoDBFileUpgradeUI::TPasswordAsker TXoDBFileUpgradeUI::SetPasswordAsker(TPasswordAsker AAsker)
{
    // The old asker is moved out before the new one takes its place, so a caller can put it back
    // later.
    TPasswordAsker previous = std::move(PasswordAsker());
    PasswordAsker() = std::move(AAsker);
    return previous;
}

void TXoDBFileUpgradeUI::Register()
{
    TXoDBFileServices::SetUpgradeUI(std::make_shared<TXoDBFileUpgradeUI>());
    // No display name, no remembering: the file is checked by its own class.
    SetPasswordAsker([](const QString& AFileName, TXoDBFileBase* ADBFile, QString& APassword) {
        return TLoginForm::Execute(AFileName, APassword, ADBFile);
    });
}
