/*
 * Answers the questions and messages of the lower layers with dialogs. Questions hold the caller
 * until the user has answered, while the users window, handled errors and the closing of the main
 * window are queued and run from the event loop. Work done behind a dialog, reconnecting or a
 * commit, runs in the callback of MessageDlgWithAutoExec, which says through ARetry whether it
 * wants another turn. Handled errors share one set of pending texts under a lock.
 */
#include "XoShellServicesUI.h"

#include "AppInfo.h"
#include "AppParamInfo.h"
#include "Exception.h"
#include "Format.h"
#include "HelpCommands.h"
#include "MainFrm.h"
#include "Options.h"
#include "ServerAdminLoginFrm.h"
#include "UserManagerForms.h"
#include "XoMultiLang.h"
#include "XoStartupUtils.h"
#include "qvDialogs.h"
#include "qvErrorReport.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

#include <exception>
#include <mutex>

namespace {

// The texts of handled errors waiting to be shown or showing (errors may be
// reported on any thread).
QSet<QString>& PendingHandledErrors()
{
    static QSet<QString> pending;
    return pending;
}

// Guards PendingHandledErrors. It must not be held while a box is open: the box runs an event
// loop, and an error reported from there on the same thread would need the lock again.
std::mutex& PendingLock()
{
    static std::mutex lock;
    return lock;
}

QWidget* ActiveOwner()
{
    QWidget* owner = TUIUtils::GetActualActiveForm();
    return owner ? owner : TUIUtils::MainForm();
}

} // namespace

// ----- Lost connection

bool TLostConnectionPromptUI::WaitForReconnect(const QString& AText, const std::function<bool()>& ATryReconnect)
{
    bool reconnected = false;
    const TModalResult result = MessageDlgWithAutoExec(
        ActiveOwner(), AText, TMsgDlgType::mtError,
        [&reconnected, &ATryReconnect](TqvMessageForm* /*ASender*/, bool& ARetry, int& AWaitSeconds) {
            // The latest attempt decides: a failure asks for another turn after RetrySeconds, a
            // success ends the retries.
            reconnected = ATryReconnect();
            ARetry = !reconnected;
            AWaitSeconds = RetrySeconds;
        },
        {TMsgDlgBtn::mbAbort});
    // An abort counts as failure even if an attempt has succeeded, and so does a dialog that ended
    // without a successful attempt.
    return reconnected && result != mrAbort;
}

void TLostConnectionPromptUI::ShowLostConnectionMessage(const QString& AText)
{
    TMsgBoxUtils::ShowInfo(AText);
}

// ----- Data-file questions

bool TXoDBFilePromptsUI::QueryEncryptFile(const QString& AFilePathName)
{
    return TMsgBoxUtils::ShowYesNo(Format(TXoRSStore::Sole()->QueryEncryptFileFmt(), AFilePathName),
                                   TMsgBoxResult::mbrYes);
}

bool TXoDBFilePromptsUI::AskServerAdminLogin(const QString& AServer, bool ATypedIsStoredPassword,
                                             TXoServerAdminLogin& ALogin)
{
    return TServerAdminLoginForm::Execute(AServer, ATypedIsStoredPassword, ALogin, ActiveOwner());
}

// ----- The file manager's application

void TXoDBFileMgrApplicationUI::Terminate()
{
    // The window is also the context of the queued call, so Qt drops the call if the window is
    // destroyed first; that is why the plain pointer may be captured.
    if (TMainForm* main = TMainForm::Instance())
        QMetaObject::invokeMethod(
            main, TUIUtils::Guarded([main] { main->close(); }), Qt::QueuedConnection);
    else
        QCoreApplication::quit();
}

void TXoDBFileMgrApplicationUI::UpdateAppTitle()
{
    ::UpdateAppTitle();
}

void TXoDBFileMgrApplicationUI::ShowConnectToServerHelp()
{
    THelpCommands::ShowConnectToServerHelp(nullptr);
}

void TXoDBFileMgrApplicationUI::PostRunUserManager()
{
    // Here the application is the context, so the call runs even if the main window has gone
    // meanwhile; the QPointer then passes null as the owner.
    QPointer<TMainForm> main = TMainForm::Instance();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        TUIUtils::Guarded([main] {
            try {
                TUserManagerForm::Execute(main);
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        }),
        Qt::QueuedConnection);
}

QString TXoDBFileMgrApplicationUI::ToBeOpenedFilePathName()
{
    return TAppParamInfo::ToBeOpenedFilePathName();
}

// ----- Messages

void TXoShellServicesUI::ShowCommitMessage(const QString& AMessage, const std::function<void()>& ACommit)
{
    bool ran = false;
    std::exception_ptr error;
    auto run = [&] {
        // Set before the commit starts, so a commit that fails behind the dialog is not run a
        // second time by the test further down.
        ran = true;
        try {
            TUIUtils::DoBusy([&] { ACommit(); }, true);
        } catch (...) {
            // Kept instead of thrown on, because an exception must not pass through the dialog's
            // event loop; it is rethrown once the dialog has returned.
            error = std::current_exception();
        }
    };
    MessageDlgWithAutoExec(
        ActiveOwner(), AMessage, TMsgDlgType::mtInformation,
        [&run](TqvMessageForm* /*ASender*/, bool& ARetry, int& /*AWaitSeconds*/) {
            run();
            // Cleared after a failure too: the commit gets one turn only.
            ARetry = false;
        },
        TMsgDlgButtons());
    // a dialog that was answered without showing never ran the commit
    if (!ran)
        run();
    if (error)
        std::rethrow_exception(error);
}

bool TXoShellServicesUI::AskRetry(const QString& AMessage)
{
    return TMsgBoxUtils::ShowRetryCancel(AMessage, TMsgBoxResult::mbrRetry);
}

void TXoShellServicesUI::ShowObserverErrors(const QStringList& AErrors)
{
    if (AErrors.isEmpty())
        return;
    // Each error gets its own log entry, while the user sees them all as lines of one box.
    for (const QString& error : AErrors)
        qWarning("An observer of a change failed: %s", qUtf8Printable(error));
    TMsgBoxUtils::ShowError(AErrors.join(QLatin1Char('\n')));
}

void TXoShellServicesUI::ShowHandledError(const QString& /*AWhere*/, const QString& AMessage)
{
    // ReportHandledError has logged it with the place; the user sees the message
    if (AMessage.isEmpty() || !QCoreApplication::instance())
        return;
    {
        // Test and insert share one lock, so two threads reporting the same text at the same
        // moment queue one box. The block releases the lock before the call is posted.
        std::lock_guard<std::mutex> guard(PendingLock());
        if (PendingHandledErrors().contains(AMessage))
            return;
        PendingHandledErrors().insert(AMessage);
    }
    // With the application object as context, the box opens on that object's thread, whichever
    // thread reported the error.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        TUIUtils::Guarded([AMessage] {
            // The text is removed only after the box has closed: the same error reported meanwhile
            // is dropped, a later one opens a new box. Different texts do not hold each other
            // back.
            TMsgBoxUtils::ShowError(AMessage);
            std::lock_guard<std::mutex> guard(PendingLock());
            PendingHandledErrors().remove(AMessage);
        }),
        Qt::QueuedConnection);
}
