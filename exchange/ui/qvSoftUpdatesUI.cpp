/*
 * Runs one update check in front of the user: a modal progress window stays up while the record is
 * fetched, and the outcome becomes a prompt or an information box. The fetch polls the window's
 * cancel flag through a callback. Both failure paths hide the window first, so that it does not
 * cover the message.
 */
#include "qvSoftUpdatesUI.h"

#include "HasNewSoftVersionPromptFrm.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QGuiApplication>
#include <QProgressDialog>

void TCheckForSoftUpdatesUI::ExecuteCheck(const QString& AURL, QWidget* AOwner)
{
    TLatestSoftVerInfoPtr info;
    // The window stays responsive while the record comes: a modal window
    // says so and its Cancel ends the check.
    QProgressDialog progress(TqvRSStore::Sole()->CheckingForSoftUpdates(), TqvRSStore::Sole()->MsgDlgCancel(), 0, 0,
                             AOwner ? AOwner : TUIUtils::MainForm());
    progress.setObjectName(QStringLiteral("dlgCheckForSoftUpdates"));
    progress.setWindowTitle(QGuiApplication::applicationDisplayName());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Zero overrides Qt's delay before a progress dialog appears.
    progress.setMinimumDuration(0);
    progress.show();
    try {
        info = GetLatestSoftVerInfo(AURL, [&progress] { return progress.wasCanceled(); });
        progress.hide();
    } catch (const Exception& e) {
        progress.hide();
        // The flag separates the user's own cancel from a real failure, which still needs its box.
        if (progress.wasCanceled())
            return;
        TMsgBoxUtils::ShowInfo(e.Message(), AOwner);
        return;
    } catch (const std::exception& e) {
        progress.hide();
        TMsgBoxUtils::ShowInfo(QString::fromLocal8Bit(e.what()), AOwner);
        return;
    }
    if (info->HasNewVersion())
        THasNewSoftVersionPromptForm::Execute(info, AOwner);
    else
        TMsgBoxUtils::ShowInfo(TqvRSStore::Sole()->NoNewSoftVersion(), AOwner);
}
