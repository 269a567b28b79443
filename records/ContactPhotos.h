#pragma once

// The photos of a contact. The contact row's "C_Photos" column holds the list
// as XML (one "TContactPhoto" element per photo with its key, file name and
// comment); the picture of a stored photo lives in its T_ContactPhoto row.
// While a contact is edited a photo is first only a file name: the contact's
// save stores the picture and writes the row key back into the list.

#include "qvObjectList.h"
#include "qvTypes.h"
#include "qvXmlSerializer.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

class TContact;
class TContactPhotos;

class TContactPhoto : public QObject, public TObject {
    Q_OBJECT
    Q_PROPERTY(int Key READ Key WRITE SetKey)
    Q_PROPERTY(QString PhotoFilePathName READ PhotoFilePathName WRITE SetPhotoFilePathName)
    Q_PROPERTY(QString Comment READ Comment WRITE SetComment)
public:
    // Not stored yet: null key and null source key.
    TContactPhoto(TContactPhotos* APhotos, const QString& APhotoFilePathName);

    // The file of a stored photo was replaced: its picture must be stored again.
    bool PhotoModified() const { return FPhotoModified; }
    void SetPhotoModified(bool AValue) { FPhotoModified = AValue; }
    TContactPhotos* Photos() const { return FPhotos; }
    // The key of the photo's T_ContactPhoto row; NullID while not stored.
    int Key() const { return FKey; }
    void SetKey(int AValue) { FKey = AValue; }
    // For a photo copied from another contact: the key of the source's row.
    int32_t SourcePhotoKey() const { return FSourcePhotoKey; }
    void SetSourcePhotoKey(int32_t AValue) { FSourcePhotoKey = AValue; }
    // The file as entered: a full path, or a bare name in the attachment folder.
    const QString& PhotoFilePathName() const { return FPhotoFilePathName; }
    // A different name (compared exactly: names differing only in letter case
    // are different files) marks the photo and its list modified.
    void SetPhotoFilePathName(const QString& AValue);
    const QString& Comment() const { return FComment; }
    // A different comment marks the list modified.
    void SetComment(const QString& AValue);

    // Where the file lies: a bare name in the attachment folder, a path as it is.
    QString PhotoFileFullPathName() const;
    // The extension of the file name without its ".".
    QString PhotoType() const;
    // Loads the picture: a photo not yet stored from its file, a stored photo
    // from its row's data (decoded in memory, whatever the name's extension).
    // False when there is nothing that decodes; nothing is raised.
    bool ShowPhoto(QImage& APicture) const;

private:
    friend class TContactPhotos;
    bool FPhotoModified = false;
    TContactPhotos* FPhotos;
    int32_t FKey = NullID;
    int32_t FSourcePhotoKey = NullID;
    QString FPhotoFilePathName;
    QString FComment;
};

// The owning list of a contact's photos. Removing a stored photo records its
// key in DeletedKeys, so that the next save deletes its row.
class TContactPhotos : public QObject, public TqvObjectListEx, public ISerializableObjectList {
    Q_OBJECT
public:
    // The list of AContact (which reads a stored contact's list from its
    // "C_Photos" text: TContact::Photos); AContact may be null (a free-standing
    // list).
    explicit TContactPhotos(TContact* AContact = nullptr);
    ~TContactPhotos() override;

    TContact* Contact() const { return FContact; }
    const QList<int32_t>& DeletedKeys() const { return FDeletedKeys; }
    TContactPhoto* GetPhoto(int AIndex) const { return static_cast<TContactPhoto*>(GetItem(AIndex)); }
    TContactPhoto* operator[](int AIndex) const { return GetPhoto(AIndex); }

    // A new photo of the file's full path.
    TContactPhoto* Add(const QString& APhotoFilePathName);
    // A new photo of the file as an attachment: copied into the attachment
    // folder when the options ask for it, then named in its stored form.
    TContactPhoto* Add(const QString& APhotoFilePathName, const QString& AAttachFilePath);
    using TqvObjectListEx::Add;
    void Update(int AIndex, const QString& APhotoFilePathName);
    void Update(int AIndex, const QString& APhotoFilePathName, const QString& AAttachFilePath);

    // The list's text; empty for an empty list.
    QString AsString() const;
    // Replaces the photos by those of the text (an empty or malformed text
    // leaves an empty list).
    void SetAsString(const QString& AValue);

    // Copies of the source's photos: null keys, the source's keys as source
    // keys, empty comments. The removed keys are forgotten.
    void Assign(const TContactPhotos& ASource);
    // With false also forgets the removed keys and the photos' replaced state.
    void SetModified(bool AValue) override;

    // Everything the list holds, so that a save that fails can give the list
    // back as the user had it.
    struct TPhotoState {
        int32_t Key;
        int32_t SourcePhotoKey;
        QString PhotoFilePathName;
        QString Comment;
        bool PhotoModified;
    };
    struct TState {
        QList<TPhotoState> Photos;
        QList<int32_t> DeletedKeys;
        bool Modified = false;
    };
    TState GetState() const;
    void SetState(const TState& AState);

    // ---- ISerializableObjectList
    QObject* AddItem() override;
    void Clear() override;
    int Count() const override { return TqvObjectListEx::Count(); }
    QObject* Items(int AIndex) const override { return GetPhoto(AIndex); }

protected:
    void BeforeDeleteItem(TObject* AItem) override;

private:
    TContact* FContact;
    QList<int32_t> FDeletedKeys;
};
