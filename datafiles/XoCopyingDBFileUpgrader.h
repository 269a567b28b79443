#pragma once

// What the upgraders that copy an old file into a new one share: the cancel
// flag, the progress reporter and the steps that report through it (the
// initializing and finalizing phases, and one item a record kind).

#include "XoDBFileBase.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>

class TXoCopyingDBFileUpgrader : public IDBFileUpgrader {
public:
    void Abort() override { FCancel = true; }
    void SetProgressReporter(IDBFileUpgradeProgressReporter* AReporter) override { FProgressReporter = AReporter; }

    // The new file's record-kind and calendar keys of the old file's keys
    // (matched through their GUIDs); null for null or an unknown key.
    QVariant TranslateInfoType(const QVariant& AOldID) const { return Translate(FInfoTypeIDs, AOldID); }
    QVariant TranslateCalendar(const QVariant& AOldID) const { return Translate(FCalendarIDs, AOldID); }

protected:
    // AItemCount: how many upgrade items GetUpgradeItemTypes names.
    explicit TXoCopyingDBFileUpgrader(int AItemCount) : FItemCount(AItemCount) {}

    // Raises the silent abort once Abort was called.
    void CheckCancel() const;
    // Checks for cancel, then shows AInfo at AFraction (0 to 1) of the whole.
    void ReportProgress(const QString& AInfo, double AFraction);
    // "Upgrading <kind>" at AFraction of the item.
    void ReportItemProgress(int AItem, double AFraction);
    void ReportItemState(int AItem, bool AFinished);
    // Runs AWork (when set), then reports the initializing or finalizing phase at AFraction.
    void PhaseStep(bool AInitializing, const std::function<void()>& AWork, double AFraction);
    // Runs AWork as the upgrade item AItem: in progress, 0, the work, 1, completed.
    void ItemStep(int AItem, const std::function<void()>& AWork);

    // The keys of the rows by their GUID column (trimmed, upper case).
    static QHash<QString, int32_t> KeysByGUID(const IDataSetSourcePtr& ARows, const QString& AGUIDColumn);
    // The new key of each old key whose GUID the new file has too.
    static QHash<int32_t, int32_t> KeysTranslation(const QHash<QString, int32_t>& AOldKeys,
                                                   const QHash<QString, int32_t>& ANewKeys);

    // Filled by GetUpgradeItemTypes.
    QStringList FUpgradeItemTypes;
    IDBFileUpgradeProgressReporter* FProgressReporter = nullptr;
    std::atomic<bool> FCancel{false};
    QHash<int32_t, int32_t> FInfoTypeIDs;
    QHash<int32_t, int32_t> FCalendarIDs;

private:
    static QVariant Translate(const QHash<int32_t, int32_t>& AKeys, const QVariant& AOldID);

    int FItemCount;
};
