#include "XoCopyingDBFileUpgrader.h"

#include "Format.h"
#include "XoMultiLang.h"
#include "qvUtils.h"

#include <cmath>

void TXoCopyingDBFileUpgrader::CheckCancel() const
{
    if (FCancel)
        ::Abort();
}

void TXoCopyingDBFileUpgrader::ReportProgress(const QString& AInfo, double AFraction)
{
    CheckCancel();
    if (FProgressReporter)
        FProgressReporter->SetProgress(AInfo, static_cast<int32_t>(std::floor(AFraction * 100 + 1e-9)));
}

void TXoCopyingDBFileUpgrader::ReportItemProgress(int AItem, double AFraction)
{
    if (FUpgradeItemTypes.size() != FItemCount)
        GetUpgradeItemTypes();
    ReportProgress(Format(TXoRSStore::Sole()->UpgradingItemsCaptionFmt(), FUpgradeItemTypes.at(AItem)), AFraction);
}

void TXoCopyingDBFileUpgrader::ReportItemState(int AItem, bool AFinished)
{
    CheckCancel();
    if (FProgressReporter)
        FProgressReporter->SetItemState(AItem, AFinished ? TXoRSStore::Sole()->CompletedStateName()
                                                         : TXoRSStore::Sole()->InProgressStateName());
}

void TXoCopyingDBFileUpgrader::PhaseStep(bool AInitializing, const std::function<void()>& AWork, double AFraction)
{
    if (AWork)
        AWork();
    ReportProgress(AInitializing ? TXoRSStore::Sole()->InitializingUpgrade() : TXoRSStore::Sole()->FinalizingUpgrade(),
                   AFraction);
}

void TXoCopyingDBFileUpgrader::ItemStep(int AItem, const std::function<void()>& AWork)
{
    ReportItemState(AItem, false);
    ReportItemProgress(AItem, 0);
    AWork();
    ReportItemProgress(AItem, 1);
    ReportItemState(AItem, true);
}

QVariant TXoCopyingDBFileUpgrader::Translate(const QHash<int32_t, int32_t>& AKeys, const QVariant& AOldID)
{
    if (AOldID.isNull())
        return QVariant();
    const auto it = AKeys.constFind(AOldID.toInt());
    return it == AKeys.constEnd() ? QVariant() : QVariant(it.value());
}
