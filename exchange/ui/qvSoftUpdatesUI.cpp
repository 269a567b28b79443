#include "qvSoftUpdatesUI.h"

#include "HasNewSoftVersionPromptFrm.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

void TCheckForSoftUpdatesUI::ExecuteCheck(const QString& AURL, QWidget* AOwner)
{
    TLatestSoftVerInfoPtr info;
    try {
        TUIUtils::DoBusy([&] { info = GetLatestSoftVerInfo(AURL); });
    } catch (const Exception& e) {
        TMsgBoxUtils::ShowInfo(e.Message(), AOwner);
        return;
    } catch (const std::exception& e) {
        TMsgBoxUtils::ShowInfo(QString::fromLocal8Bit(e.what()), AOwner);
        return;
    }
    if (info->HasNewVersion())
        THasNewSoftVersionPromptForm::Execute(info, AOwner);
    else
        TMsgBoxUtils::ShowInfo(TqvRSStore::Sole()->NoNewSoftVersion(), AOwner);
}
