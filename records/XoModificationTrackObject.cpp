#include "XoModificationTrackObject.h"

#include "XoDBFileBase.h"
#include "qvUtils.h"

#include <functional>

namespace {
const QString CreatorField = QStringLiteral("C_Creator");
const QString ModifierField = QStringLiteral("C_Modifier");
const QString CreationTimeField = QStringLiteral("C_CreationTime");
const QString LastModificationTimeField = QStringLiteral("C_LastModificationTime");
const QString GUIDField = QStringLiteral("C_GUID");
const QString SyncFlagField = QStringLiteral("C_SyncFlag");

TDateTime AdjustedTime(TDateTime ANow)
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    return dbFile ? dbFile->GetAdjustedCreationTimeOfInfo(ANow) : ANow;
}
} // namespace

TXoModificationTrackObjectBase::TXoModificationTrackObjectBase() = default;

int32_t TXoModificationTrackObjectBase::Creator() const
{
    return GetIntegerFieldValue(CreatorField);
}

void TXoModificationTrackObjectBase::SetCreator(int32_t AValue)
{
    SetIntegerFieldValue(CreatorField, AValue);
}

int32_t TXoModificationTrackObjectBase::Modifier() const
{
    return GetIntegerFieldValue(ModifierField);
}

void TXoModificationTrackObjectBase::SetModifier(int32_t AValue)
{
    SetIntegerFieldValue(ModifierField, AValue);
}

TDateTime TXoModificationTrackObjectBase::CreationTime() const
{
    return GetDateTimeFieldValue(CreationTimeField);
}

void TXoModificationTrackObjectBase::SetCreationTime(TDateTime AValue)
{
    SetDateTimeFieldValue(CreationTimeField, AValue);
}

TDateTime TXoModificationTrackObjectBase::LastModificationTime() const
{
    return GetDateTimeFieldValue(LastModificationTimeField);
}

void TXoModificationTrackObjectBase::SetLastModificationTime(TDateTime AValue)
{
    SetDateTimeFieldValue(LastModificationTimeField, AValue);
}

QString TXoModificationTrackObjectBase::GUID() const
{
    return FieldByName(GUIDField).AsString();
}

void TXoModificationTrackObjectBase::SetGUID(const QString& AValue)
{
    FieldByName(GUIDField).SetAsString(AValue);
}

void TXoModificationTrackObjectBase::SetSyncFlag(int32_t AValue)
{
    FieldByName(SyncFlagField).SetAsInteger(AValue);
}

void TXoModificationTrackObjectBase::UpdateCreationTimeAndLastModificationTime()
{
    // The times are the file's own record keeping: stamped also where the
    // user may change only some fields (the assignee of another user's task).
    auto stamp = [this](const QString& AFieldName, const std::function<void()>& AWrite) {
        TField& field = FieldByName(AFieldName);
        const bool readOnly = field.ReadOnly();
        field.SetReadOnly(false);
        const TClosingCall restore([&field, readOnly] { field.SetReadOnly(readOnly); },
                                   "making a time stamp read-only again");
        AWrite();
    };
    const TDateTime now = Now();
    if (CreationTime() == NullDateTime)
        stamp(CreationTimeField, [&] { SetCreationTime(AdjustedTime(now)); });
    if (NeedUpdateLastModificationTime() || LastModificationTime() == NullDateTime)
        stamp(LastModificationTimeField, [&] { SetLastModificationTime(AdjustedTime(now)); });
}

bool TXoModificationTrackObjectBase::NeedUpdateLastModificationTime() const
{
    return true;
}

int32_t TXoModificationTrackObjectBase::RecordTypeID() const
{
    return NullID;
}

QString TXoModificationTrackObjectBase::RecordTypePluralName() const
{
    return QString();
}

void TXoModificationTrackObjectBase::SetAsNew()
{
    TInherited::SetAsNew();
    SetGUID(TqvUtils::GetNewGUIDAsString());
}

void TXoModificationTrackObjectBase::InitNewObject()
{
    TInherited::InitNewObject();
    SetGUID(TqvUtils::GetNewGUIDAsString());
    SetSyncFlag(0);
}

void TXoModificationTrackObjectMapperBase::DoUpdate(TDomainObject* AObject)
{
    if (auto* tracked = dynamic_cast<TXoModificationTrackObjectBase*>(AObject))
        tracked->UpdateCreationTimeAndLastModificationTime();
    TXoDataMapper::DoUpdate(AObject);
}

void TXoModificationTrackObjectMapperBase::DoInsert(TDomainObject* AObject)
{
    if (auto* tracked = dynamic_cast<TXoModificationTrackObjectBase*>(AObject))
        tracked->UpdateCreationTimeAndLastModificationTime();
    TXoDataMapper::DoInsert(AObject);
}
