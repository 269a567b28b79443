/*
 * Supplies the copying upgraders with progress reports, a cancel check and the mapping of old keys
 * to new ones. Work is run through PhaseStep and ItemStep, and their reports test the cancel flag,
 * so an abort takes effect at the next report unless the work calls CheckCancel itself. The key
 * maps come from KeysByGUID on both files, joined by KeysTranslation.
 */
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
    // The small addition makes up for binary rounding: 0.29 * 100 is a little under 29 and would
    // be floored to 28.
    if (FProgressReporter)
        FProgressReporter->SetProgress(AInfo, static_cast<int32_t>(std::floor(AFraction * 100 + 1e-9)));
}

void TXoCopyingDBFileUpgrader::ReportItemProgress(int AItem, double AFraction)
{
    // The item names are fetched on first need; a list of another length than FItemCount counts as
    // not yet filled.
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

QHash<QString, int32_t> TXoCopyingDBFileUpgrader::KeysByGUID(const IDataSetSourcePtr& ARows, const QString& AGUIDColumn)
{
    QHash<QString, int32_t> keys;
    // When two rows share a GUID, the key of the later row replaces the earlier one.
    for (ARows->First(); !ARows->Eof(); ARows->Next())
        keys.insert(ARows->FieldByName(AGUIDColumn).AsString().trimmed().toUpper(),
                    ARows->FieldByName(QStringLiteral("C_ID")).AsInteger());
    return keys;
}

QHash<int32_t, int32_t> TXoCopyingDBFileUpgrader::KeysTranslation(const QHash<QString, int32_t>& AOldKeys,
                                                                  const QHash<QString, int32_t>& ANewKeys)
{
    QHash<int32_t, int32_t> ids;
    for (auto it = AOldKeys.constBegin(); it != AOldKeys.constEnd(); ++it) {
        // An old key without a partner is left out, which is why Translate answers null for it.
        const auto found = ANewKeys.constFind(it.key());
        if (found != ANewKeys.constEnd())
            ids.insert(it.value(), found.value());
    }
    return ids;
}
