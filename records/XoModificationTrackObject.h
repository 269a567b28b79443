#pragma once

// Stored objects that synchronisation and auditing follow: creator, modifier,
// creation and modification times, a GUID that survives copying between data
// files and devices, and a synchronisation mark. Their mapper stamps the times
// when the row is written.

#include "XoDataMapper.h"
#include "qvDomainBase.h"

class TXoModificationTrackObjectBase : public TDomainObject {
    QV_DOMAIN_CLASS(TXoModificationTrackObjectBase, TDomainObject)
public:
    TXoModificationTrackObjectBase();

    // C_Creator and C_Modifier (user keys of T_User; NullID when empty). Only
    // folders and the record tables have them.
    int32_t Creator() const;
    void SetCreator(int32_t AValue);
    int32_t Modifier() const;
    void SetModifier(int32_t AValue);
    // NullDateTime when empty.
    TDateTime CreationTime() const;
    void SetCreationTime(TDateTime AValue);
    TDateTime LastModificationTime() const;
    void SetLastModificationTime(TDateTime AValue);
    // A GUID in braces.
    QString GUID() const;
    void SetGUID(const QString& AValue);
    void SetSyncFlag(int32_t AValue);

    // The stamping step of every write: an empty creation time, and the
    // modification time when NeedUpdateLastModificationTime answers true or it
    // is empty, both take the current time adjusted by the open file (never
    // earlier than its last synchronisation).
    void UpdateCreationTimeAndLastModificationTime();

    // Whether a save sets the modification time anew.
    virtual bool NeedUpdateLastModificationTime() const;
    // The number the class is recorded under in the delete log and in
    // synchronisation; NullID here.
    virtual int32_t RecordTypeID() const;
    // A plural display name; empty here.
    virtual QString RecordTypePluralName() const;

    // A new GUID too; the times stay (a copy keeps its source's creation time).
    void SetAsNew() override;

protected:
    // A new GUID and sync flag 0.
    void InitNewObject() override;
};

// Stamps the times of a tracked object before its row is written.
class TXoModificationTrackObjectMapperBase : public TXoDataMapper {
    QV_DATA_MAPPER_CLASS(TXoModificationTrackObjectMapperBase)
protected:
    void DoUpdate(TDomainObject* AObject) override;
    void DoInsert(TDomainObject* AObject) override;
};
