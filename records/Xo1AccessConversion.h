#pragma once

// The oldest data files (Access format 1, ".xof") read as files of Access
// format 2: a source that sits before the format-1 file's own and shapes each
// table as it is read, so that the copy into a Firebird file reads both formats
// alike. Nothing is written anywhere: the old file is only read and no
// intermediate format-2 file is made.
//
// What changes on the way:
// - the columns format 2 added get their first values (flags No, priority 2,
//   expanded tasks, default folders = the folders without parent, named by a
//   new GUID, their children moved to the top);
// - the detail tables of photos, deleted occurrences and attachments of events
//   and tasks become the text columns of their owners (C_Photos,
//   C_DeletedEventItems, C_Attachments) and are no longer listed; the paths
//   are kept as stored (a bare name is a file of the old file's ".attach"
//   folder, where the copy looks for it);
// - eleven event labels become twelve (types, names and colours of format 2;
//   events and changed occurrences follow their labels' new keys), task labels
//   get the colours of format 2 and a twelfth label;
// - event, occurrence and task priorities rise by one; appointments from
//   midnight to midnight become whole-day; tasks get their default order;
// - stored views are dropped; the empty dates of the date editor become null;
// - the diary's and notes' brief and plain texts are filled from their rich text.
// Secrets keep the scrambled form the old program stored: the secret blobs of
// format 2 stay empty, so the copy leaves those secrets out and lists them.

#include "qvAccessSource.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class TXo1AccessConvertedSource : public IAccessSource {
public:
    // AFormat1: the old file's source; AFilePathName: the old file (its
    // ".attach" folder holds the attachments named without folder).
    TXo1AccessConvertedSource(IAccessSourcePtr AFormat1, const QString& AFilePathName);
    ~TXo1AccessConvertedSource() override;

    QString FileName() const override;
    QStringList TableNames() override;
    TAccessColumns Columns(const QString& ATableName) override;
    std::unique_ptr<TAccessRowSet> ReadTable(const QString& ATableName) override;

    // ---- The rules, for each row
    // The format-2 label type of a format-1 one (0 to 10); -1 for another value.
    static int NewEventLabelType(int AOldType);
    // The colour of the label of a key (1 to 12) in format 2 (Windows colour value).
    static int32_t LabelColor(int AKey);
    // The key an event on an old label key gets (keys that do not move answer themselves).
    static int NewEventLabelKey(int AOldKey);
    // The twelve event-label names of format 2 from the eleven of format 1 (by
    // old type; an empty name for a type the file lacks).
    static std::array<QString, 12> EventLabelNames(const std::array<QString, 11>& AOldNames);
    // The name of the twelfth task label: the first "Custom n" from 11 up that
    // no label has (names compared without regard to case).
    static QString ReservedTaskLabelName(const QStringList& AExistingNames);
    // The text of deleted occurrences: one day number per line, joined by CR LF.
    static QString DeletedEventItemsText(const QList<double>& AScheduledTimes);

private:
    std::unique_ptr<TAccessRowSet> Shape(const QString& ATableName);
    std::unique_ptr<TAccessRowSet> ReadOld(const QString& ATableName);
    // The texts of the detail tables by owner key (read once).
    const QHash<int32_t, QString>& Photos();
    const QHash<int32_t, QString>& DeletedItems();
    const QHash<int32_t, QString>& Attachments(bool ATasks);

    IAccessSourcePtr FFormat1;
    QString FFilePathName;
    std::unique_ptr<QHash<int32_t, QString>> FPhotos;
    std::unique_ptr<QHash<int32_t, QString>> FDeletedItems;
    std::unique_ptr<QHash<int32_t, QString>> FEventAttachments;
    std::unique_ptr<QHash<int32_t, QString>> FTaskAttachments;
    // The default folders' new names, made once so every read agrees.
    QHash<int32_t, QString> FDefaultFolderNames;
};
