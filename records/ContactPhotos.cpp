/*
 * Holds a contact's photos in memory and keeps track of what the next save has to do. Edits mark
 * the list, a changed file name also marks its photo, and removing a photo that has a key puts
 * that key into the removed keys. The XML text, copies from another contact and saved states each
 * rebuild the list, and each then sets the removed keys itself, since clearing goes through the
 * same removal path. Showing a picture reads the file for a photo without a key and the database
 * row for one with a key.
 */
#include "ContactPhotos.h"

#include "DataSet.h"
#include "Format.h"
#include "XoDataGateway.h"
#include "qvAttachmentUtils.h"
#include "qvCompressedField.h"
#include "qvConnection.h"
#include "qvErrorReport.h"

#include "XoDBFileBase.h"
#include <QFileInfo>

#include <algorithm>

// ---- TContactPhoto -----------------------------------------------------------------------------

TContactPhoto::TContactPhoto(TContactPhotos* APhotos, const QString& APhotoFilePathName)
    : FPhotos(APhotos), FPhotoFilePathName(APhotoFilePathName)
{
}

void TContactPhoto::SetPhotoFilePathName(const QString& AValue)
{
    if (AValue == FPhotoFilePathName)
        return;
    FPhotoFilePathName = AValue;
    // The key stays as it is, so a stored photo is later recognised as one whose row needs a new
    // picture.
    FPhotoModified = true;
    if (FPhotos)
        FPhotos->TqvObjectListEx::SetModified(true);
}

void TContactPhoto::SetComment(const QString& AValue)
{
    if (AValue == FComment)
        return;
    // The photo's own modified flag is left alone: a comment lives in the list's text, and a new
    // one gives no reason to store the picture again.
    FComment = AValue;
    if (FPhotos)
        FPhotos->TqvObjectListEx::SetModified(true);
}

QString TContactPhoto::PhotoFileFullPathName() const
{
    return TqvAttachmentUtils::GetAttachFileLocation(FPhotoFilePathName);
}

QString TContactPhoto::PhotoType() const
{
    return QFileInfo(FPhotoFilePathName).suffix();
}

bool TContactPhoto::ShowPhoto(QImage& APicture) const
{
    try {
        if (FKey == NullID) {
            const QString file = PhotoFileFullPathName();
            if (file.isEmpty() || !QFileInfo(file).isFile())
                return false;
            // Loaded into a local image first, so that APicture keeps its old content when the
            // file does not decode.
            QImage image;
            if (!image.load(file))
                return false;
            APicture = image;
            return true;
        }
        TqvConnectionBase* conn = TXoDataGateway::GetConn();
        if (!conn)
            return false;
        IDataSetSourcePtr rows =
            conn->ExecuteQuery(Format(QStringLiteral("SELECT C_Data, C_DataIsCompressed FROM %s WHERE C_ID = %d"),
                                      TXoDBFileBase::PartRowsRelation(QStringLiteral("T_ContactPhoto")), FKey),
                               TqvDataSetType::dstReader);
        // No row can come back, for example when it was deleted meanwhile or the view hides it
        // from the user; that counts as no picture.
        rows->First();
        if (rows->Eof())
            return false;
        // The picture is decoded from memory: its format is read from the data,
        // so a name whose extension does not match the data does no harm.
        const QByteArray data = TCompressedField::SaveToBytes(rows->FieldByName(QStringLiteral("C_Data")));
        QImage image;
        if (!image.loadFromData(data))
            return false;
        APicture = image;
        return true;
    } catch (const std::exception&) {
        // A failed query or unpacking is reported here and ends as false, so a caller drawing the
        // photo needs no handler of its own for these exceptions.
        ReportHandledError(QStringLiteral("TContactPhoto::ShowPhoto"));
        return false;
    }
}

// ---- TContactPhotos ----------------------------------------------------------------------------

TContactPhotos::TContactPhotos(TContact* AContact) : FContact(AContact) {}

TContactPhotos::~TContactPhotos()
{
    // The photos go without being recorded as removed.
    FContact = nullptr;
    TqvObjectList::Clear();
}

TContactPhoto* TContactPhotos::Add(const QString& APhotoFilePathName)
{
    // A relative name is resolved against the current directory now, so a later change of
    // directory does not alter which file is meant. An empty name stays empty.
    QString name = APhotoFilePathName;
    if (!name.isEmpty())
        name = QFileInfo(name).absoluteFilePath();
    auto* photo = new TContactPhoto(this, name);
    TqvObjectListEx::Add(photo);
    return photo;
}

TContactPhoto* TContactPhotos::Add(const QString& APhotoFilePathName, const QString& AAttachFilePath)
{
    // The copy comes first because the stored name is built from the file it returns, not from the
    // name passed in.
    const QString file = TqvAttachmentUtils::AutoCopyAttachFileIfRequirement(APhotoFilePathName, AAttachFilePath);
    auto* photo = new TContactPhoto(this, TqvAttachmentUtils::FormatAttachFileNameForSave(file, AAttachFilePath));
    TqvObjectListEx::Add(photo);
    return photo;
}

void TContactPhotos::Update(int AIndex, const QString& APhotoFilePathName)
{
    // The photo object and its key are kept and just the name changes, so a stored photo has its
    // row replaced instead of being recorded as removed. The same name again changes nothing.
    TContactPhoto* photo = GetPhoto(AIndex);
    photo->SetPhotoFilePathName(APhotoFilePathName.isEmpty() ? APhotoFilePathName
                                                             : QFileInfo(APhotoFilePathName).absoluteFilePath());
}

void TContactPhotos::Update(int AIndex, const QString& APhotoFilePathName, const QString& AAttachFilePath)
{
    TContactPhoto* photo = GetPhoto(AIndex);
    const QString file = TqvAttachmentUtils::AutoCopyAttachFileIfRequirement(APhotoFilePathName, AAttachFilePath);
    photo->SetPhotoFilePathName(TqvAttachmentUtils::FormatAttachFileNameForSave(file, AAttachFilePath));
}

QString TContactPhotos::AsString() const
{
    if (Count() == 0)
        return QString();
    return TXmlSerializer::Serialize(const_cast<TContactPhotos*>(this));
}

void TContactPhotos::SetAsString(const QString& AValue)
{
    // Stored photos that the new text still names keep their rows: only the
    // keys the text no longer holds are recorded as removed.
    QList<int32_t> oldKeys;
    // With keys 5 and 7 in the list and a new text naming 7 and 9, oldKeys starts as 5, 7; the
    // text's keys are taken out below, and 5 is left to be recorded as removed.
    for (int i = 0; i < Count(); ++i)
        if (GetPhoto(i)->Key() != NullID)
            oldKeys.append(GetPhoto(i)->Key());
    // Clear can record the keys of the photos it drops, even those the text is about to bring
    // back. Putting the earlier removed keys back undoes that, while removals made before this
    // call stay known.
    const QList<int32_t> deletedBefore = FDeletedKeys;
    Clear();
    FDeletedKeys = deletedBefore;
    if (!AValue.trimmed().isEmpty())
        TXmlSerializer::Deserialize(this, AValue);
    for (int i = 0; i < Count(); ++i) {
        // Reading a file name from the text goes through its setter, which marks the photo as
        // replaced. The flag is reset, or the next save would take unchanged stored photos for
        // replaced ones.
        GetPhoto(i)->FPhotoModified = false;
        oldKeys.removeAll(GetPhoto(i)->Key());
    }
    for (int32_t key : oldKeys)
        if (!FDeletedKeys.contains(key))
            FDeletedKeys.append(key);
    // The list counts as modified even when the new text equals the old one.
    TqvObjectListEx::SetModified(true);
}

void TContactPhotos::Assign(const TContactPhotos& ASource)
{
    // Without this check, assigning a list to itself would clear it before it could be copied.
    if (&ASource == this)
        return;
    Clear();
    for (int i = 0; i < ASource.Count(); ++i) {
        const TContactPhoto* source = ASource.GetPhoto(i);
        auto* photo = new TContactPhoto(this, source->PhotoFilePathName());
        // The copy has no row yet, so its key stays null and the source key tells the save where
        // the picture is. A source photo that is itself not stored passes on a null key, which
        // leaves the file name as the way to its picture.
        photo->FSourcePhotoKey = source->Key();
        TqvObjectListEx::Add(photo);
    }
    // Done last, because the clearing above can itself record keys.
    FDeletedKeys.clear();
}

void TContactPhotos::SetModified(bool AValue)
{
    TqvObjectListEx::SetModified(AValue);
    // With true nothing is forgotten: the removed keys and replaced flags are still needed by the
    // save.
    if (!AValue) {
        FDeletedKeys.clear();
        for (int i = 0; i < Count(); ++i)
            GetPhoto(i)->FPhotoModified = false;
    }
}

TContactPhotos::TState TContactPhotos::GetState() const
{
    // The state holds values and no pointers to photos, so it stays valid after the list is
    // cleared or rebuilt.
    TState result;
    for (int i = 0; i < Count(); ++i) {
        const TContactPhoto* photo = GetPhoto(i);
        result.Photos.append(
            {photo->FKey, photo->FSourcePhotoKey, photo->FPhotoFilePathName, photo->FComment, photo->FPhotoModified});
    }
    result.DeletedKeys = FDeletedKeys;
    result.Modified = Modified();
    return result;
}

void TContactPhotos::SetState(const TState& AState)
{
    Clear();
    for (const TPhotoState& state : AState.Photos) {
        auto* photo = new TContactPhoto(this, state.PhotoFilePathName);
        // The fields are written directly, since the setters would mark the photo and the list as
        // modified while the old state is being restored.
        photo->FKey = state.Key;
        photo->FSourcePhotoKey = state.SourcePhotoKey;
        photo->FComment = state.Comment;
        photo->FPhotoModified = state.PhotoModified;
        TqvObjectListEx::Add(photo);
    }
    // Set after the clearing, so that keys recorded by it are overwritten.
    FDeletedKeys = AState.DeletedKeys;
    // The inherited method is called on purpose: this class's own SetModified(false) would wipe
    // the removed keys and replaced flags that were just restored.
    TqvObjectListEx::SetModified(AState.Modified);
}

QObject* TContactPhotos::AddItem()
{
    // The photo starts without a name or key; the reader of the XML fills these in through the
    // properties.
    auto* photo = new TContactPhoto(this, QString());
    TqvObjectListEx::Add(photo);
    return photo;
}

void TContactPhotos::Clear()
{
    TqvObjectListEx::Clear();
}

void TContactPhotos::BeforeDeleteItem(TObject* AItem)
{
    TqvObjectListEx::BeforeDeleteItem(AItem);
    auto* photo = static_cast<TContactPhoto*>(AItem);
    // The key is read while the photo still exists. A photo without a key has no row to delete, so
    // it leaves no trace.
    if (photo->Key() != NullID)
        FDeletedKeys.append(photo->Key());
}

#include "moc_ContactPhotos.cpp"
