/*
 * Finds deleted records by asking the database which keys still have a live row. The single-key
 * check looks at one result row, while the list check gathers live keys in a set and reports what
 * is left over. Neither keeps state between calls, so an answer reflects the moment of its query.
 * The message methods run no check themselves; the caller picks one after a lookup.
 */
#include "qvOtherUserDeletedRecordMgr.h"

#include "Format.h"
#include "qvDataChecker.h"
#include "qvMultiLang.h"
#include "qvStrUtils.h"

#include <QSet>

bool TOtherUserDeletedRecordMgr::RecordHasDeletedByOtherUser(TqvConnectionBase* AConn, const QString& ATableName,
                                                             int32_t ARecordID, const QString& AKeyFieldName,
                                                             const QString& ADeletedFlagFieldName)
{
    if (ARecordID == NullID)
        return false;
    IDataSetSourcePtr rows = AConn->ExecuteReader(
        Format(QStringLiteral("SELECT * FROM %s WHERE %s = %d"), ATableName, AKeyFieldName, ARecordID));
    // Bof and Eof hold together only for an empty result, so the flag below is read only when a
    // row exists.
    if (rows->Bof() && rows->Eof())
        return true;
    if (ADeletedFlagFieldName.isEmpty())
        return false;
    return rows->FieldByName(ADeletedFlagFieldName).AsBoolean();
}

TIntegerDynArray TOtherUserDeletedRecordMgr::GetDeletedByOtherUserRecordIDs(TqvConnectionBase* AConn,
                                                                            const QString& ATableName,
                                                                            const TIntegerDynArray& ARecordIDs,
                                                                            const QString& AKeyFieldName,
                                                                            const QString& ADeletedFlagFieldName)
{
    // Null keys are dropped first, so they neither fill a statement nor turn up as missing at the
    // end.
    TIntegerDynArray keys;
    keys.reserve(ARecordIDs.size());
    for (int32_t key : ARecordIDs)
        if (key != NullID)
            keys.append(key);
    if (keys.isEmpty())
        return {};

    QSet<int32_t> live;
    // With 1200 keys the slices hold 500, 500 and 200, as mid stops at the end of the list.
    for (qsizetype start = 0; start < keys.size(); start += KeysPerStatement) {
        const TIntegerDynArray slice = keys.mid(start, KeysPerStatement);
        IDataSetSourcePtr rows =
            AConn->ExecuteReader(Format(QStringLiteral("SELECT * FROM %s WHERE %s in (%s)"), ATableName, AKeyFieldName,
                                        TStrUtils::IntArrayToStr(slice, QStringLiteral(","))));
        // Both fields are looked up once per result and read again after each Next, so they must
        // follow the current row.
        const TField& keyField = rows->FieldByName(AKeyFieldName);
        const TField* flagField = ADeletedFlagFieldName.isEmpty() ? nullptr : &rows->FieldByName(ADeletedFlagFieldName);
        for (rows->First(); !rows->Eof(); rows->Next())
            if (!flagField || !flagField->AsBoolean())
                live.insert(keyField.AsInteger());
    }

    // Walking the keys, not the rows, catches vanished records and keeps order and repeats: keys
    // 7, 3, 7 with only 3 live give 7, 7.
    TIntegerDynArray result;
    for (int32_t key : keys)
        if (!live.contains(key))
            result.append(key);
    return result;
}

void TOtherUserDeletedRecordMgr::ShowInfoOfRecordHasDeletedByOtherUser()
{
    TqvDataFrameworkUI::ShowInfo(TqvRSStore::Sole()->RecordHasDeletedByOtherUser());
}

void TOtherUserDeletedRecordMgr::ShowInfoOfSomeRecordsHasDeletedByOtherUser()
{
    TqvDataFrameworkUI::ShowInfo(TqvRSStore::Sole()->SomeRecordsHasDeletedByOtherUser());
}
