#pragma once

// The base of every record kind the user keeps (contacts, events, tasks, diary
// entries, notes, desktop notes and the password-type kinds): the private and
// recycle-bin flags, priority, attachments, comment, the kind's identity, an
// optional manual order and parent record, and the record's links to contacts
// and folders. The links live in the link tables T_InfoContact and T_InfoFolder
// and, as text, in the record's own C_Contacts and C_Folders, both derived from
// the two lists of the object when it is saved.
//
// A kind has a descriptor (TInfoClass) with the kind-level answers: its GUID,
// names, pictures, columns and default list layout. A kind declares it with
// QV_INFO_CLASS(TKind, TKindInfo) after QV_DOMAIN_CLASS, where TKindInfo
// derives from the descriptor of its parent kind and overrides what differs.

#include "Method.h"
#include "XoModificationTrackObject.h"
#include "XoTypes.h"
#include "qvObjectList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TInfoObject;
class TInfoClassInfo;
class TAssociatedInfos;
class TInfoContacts;
class TInfoFolders;

// The class of a record kind (a class reference).
using TInfoClass = const TInfoClassInfo*;
using TInfoClassDynArray = QList<TInfoClass>;

// A kind left an abstract answer of its descriptor unanswered.
class EAbstractError : public Exception {
public:
    using Exception::Exception;
};

// The descriptor of a record kind: the class functions of the kind. One
// static instance per kind, made by QV_INFO_CLASS.
class TInfoClassInfo : public TObject {
public:
    explicit TInfoClassInfo(TDomainClass ADomainClass);
    TInfoClassInfo(const TInfoClassInfo&) = delete;
    TInfoClassInfo& operator=(const TInfoClassInfo&) = delete;

    TDomainClass DomainClass() const { return FDomainClass; }
    const QString& ClassName() const { return FDomainClass->ClassName(); }

    // The kinds by their info type ids 1 to 11 (the value of every C_InfoTypeID
    // column) and the class name of each; -1 and empty text outside the table.
    static int32_t InfoTypeIDOfClassName(const QString& AClassName);
    static QString ClassNameOfInfoTypeID(int32_t AInfoTypeID);
    // The fixed GUIDs (braces, upper case) of the kinds 1 to 11; empty outside.
    static QString InfoTypeGUIDOfInfoTypeID(int32_t AInfoTypeID);

    // The kind's place in the table of kinds by its class name (-1 for a class
    // outside it).
    virtual int32_t InfoTypeID() const;
    // Whether the kind names a parent column.
    bool CanShowAsTreeView() const { return !GetParentIDFieldName().isEmpty(); }
    // The per-user view ("V_Note" for TNote) through which records are read and written.
    QString GetTableName() const { return FDomainClass->GetTableName(); }
    QString GetActualTableName() const { return FDomainClass->GetActualTableName(); }
    QString GetKeyFieldName() const { return FDomainClass->GetKeyFieldName(); }
    QString GetNameFieldName() const { return FDomainClass->GetNameFieldName(); }

    // Empty: no manual order, no parent record (tasks name theirs).
    virtual QString GetOrderFieldName() const;
    virtual QString GetParentIDFieldName() const;
    virtual QString GetCommentFieldName() const;
    virtual QString GetCommentFieldDisplayName() const;
    virtual QString GetCommentPlainTextFieldName() const;
    virtual QString GetAttachmentsFieldName() const;
    // Each kind answers these; here they raise EAbstractError.
    virtual TGUID InfoTypeGUID() const;
    virtual QString InfoTypeName() const;
    virtual QString InfoTypePluralName() const;
    virtual QString TitleOfAll() const;
    virtual QString TitleOfDeleted() const;
    virtual QString TitleOfMyInfos() const;
    virtual int ImageIndex() const;
    virtual int ImageIndexOfAll() const;
    virtual int SelectedIndexOfAll() const;
    // The shared pictures of the recycle bin and of folders.
    virtual int ImageIndexOfDeleted() const;
    virtual int SelectedIndexOfDeleted() const;
    virtual int ImageIndexOfRootFolder() const;
    virtual int SelectedIndexOfRootFolder() const;
    virtual int ImageIndexOfSubFolder() const;
    virtual int SelectedIndexOfSubFolder() const;
    // Empty here; each kind gives its shortcut.
    virtual QString GotoShortCut() const;
    virtual QString NewInfoShortCut() const;
    virtual TGeneralViewSettingRec DefaultGeneralViewSetting() const;
    // The kind's name column.
    virtual QString DefaultStretchColumnFieldName() const;
    virtual bool AllowSetContacts() const;
    virtual bool AllowSetPriority() const;
    virtual QStringList GetAbbrFieldNames() const;

    // The indexes of the shared pictures in the program's image lists.
    static constexpr int DefaultImageIndexOfDeletedInfos = 0;
    static constexpr int DefaultSelectedIndexOfDeletedInfos = 0;
    static constexpr int DefaultImageIndexOfRootFolder = 1;
    static constexpr int DefaultSelectedIndexOfRootFolder = 1;
    static constexpr int DefaultImageIndexOfSubFolder = 2;
    static constexpr int DefaultSelectedIndexOfSubFolder = 3;

private:
    [[noreturn]] void RaiseAbstract(const char* AName) const;
    TDomainClass FDomainClass;
};

// Declares the descriptor of a record kind; place it after QV_DOMAIN_CLASS.
#define QV_INFO_CLASS(AClass, AInfoClassInfo)                                                                          \
public:                                                                                                                \
    static TInfoClass InfoClass()                                                                                      \
    {                                                                                                                  \
        static const AInfoClassInfo info(AClass::ClassType());                                                         \
        return &info;                                                                                                  \
    }                                                                                                                  \
    TInfoClass InfoClassType() const override                                                                          \
    {                                                                                                                  \
        return InfoClass();                                                                                            \
    }                                                                                                                  \
                                                                                                                       \
private:

// A handler told that a record's contacts or folders list changed.
using TOnAssociatedInfosModifiedEvent = void(TInfoObject* AInfoObject);

// A record linked to a record: a contact or a folder.
class TAssociatedInfo : public TObject {
public:
    // An empty name becomes the library's "Untitled".
    TAssociatedInfo(int32_t AID, const QString& AName);
    int32_t ID() const { return FID; }
    const QString& Name() const { return FName; }
    void SetName(const QString& AValue) { FName = AValue; }

private:
    int32_t FID;
    QString FName;
};

class TInfoFolder : public TAssociatedInfo {
public:
    TInfoFolder(int32_t AID, const QString& AName, bool AIsDefault = false)
        : TAssociatedInfo(AID, AName), FIsDefault(AIsDefault)
    {
    }
    bool IsDefault() const { return FIsDefault; }

private:
    bool FIsDefault;
};

// The linked records of one kind of link of a record; owns its items. Every
// change marks the list modified and, unless it is loading, tells the
// record's listeners of that kind of link.
class TAssociatedInfos : public TqvObjectListEx {
public:
    ~TAssociatedInfos() override;

    TInfoObject* InfoObject() const { return FInfoObject; }
    TAssociatedInfo* AssociatedInfos(int AIndex) const { return static_cast<TAssociatedInfo*>(GetItem(AIndex)); }
    int IndexOfID(int32_t AID) const;
    bool ContainsID(int32_t AID) const { return IndexOfID(AID) >= 0; }
    // Whether any of the keys is in the list.
    bool ContainsID(const TIntegerDynArray& AIDs) const;
    void DeleteByID(int32_t AID);
    // Renames the entry of the key in place and tells the listeners; the list
    // is not marked modified.
    void ReplaceName(int32_t AID, const QString& AName);
    TIntegerDynArray IDs() const;
    TStringDynArray NameArray() const;
    // The names sorted ignoring letter case and joined with ", ".
    QString Names() const { return GetDelimitedNames(NameArray()); }
    static QString GetDelimitedNames(const TStringDynArray& ANames);

    std::unique_ptr<TObject> CloneItem(int AIndex) const override;
    // Loads the list again from the link table (the record must be stored).
    void Reload();
    // Drops the linked records that another user deleted (network files only).
    virtual void CheckIfRecordsDeletedByOtherUser() = 0;

    // The keys of the list as it was loaded or last saved (none for a new
    // record; as stored, once a save merged the list with what is stored): a
    // save writes the change the user made since then.
    const TIntegerDynArray& LoadedIDs() const { return FLoadedIDs; }
    void SetLoadedIDs(const TIntegerDynArray& AValue) { FLoadedIDs = AValue; }

    // An entry of the list, and everything the list holds, so that a save
    // can change the list and a failed one give it back as the user had it.
    struct TEntry {
        int32_t ID = 0;
        QString Name;
        bool IsDefault = false;
    };
    struct TState {
        QList<TEntry> Entries;
        TIntegerDynArray LoadedIDs;
        bool Modified = false;
    };
    TEntry Entry(int AIndex) const;
    TState GetState() const;
    // The entries, the loaded keys and the modified flag of the state; the
    // record's listeners of this kind of link are told once.
    void SetState(const TState& AState);

protected:
    explicit TAssociatedInfos(TInfoObject* AInfoObject);
    // A stored record's list loads at once, unmodified.
    void LoadOnCreate();
    void Changed() override;
    virtual std::unique_ptr<TAssociatedInfo> NewItem(int32_t AID, const QString& AName, bool AIsDefault) const;
    virtual TMethodList* GetModifiedListeners() const = 0;
    virtual void LoadItems() = 0;

private:
    TInfoObject* FInfoObject;
    bool FLoading = false;
    TIntegerDynArray FLoadedIDs;
};

class TInfoContacts : public TAssociatedInfos {
public:
    // Loads a stored record's contacts (through the per-user contact view).
    static std::unique_ptr<TInfoContacts> Create(TInfoObject* AInfoObject);
    // The index of the entry with the key, else of the appended entry.
    int Add(int32_t AID, const QString& AName);
    using TAssociatedInfos::Add;
    // Drops contacts another user deleted or moved to the recycle bin.
    void CheckIfRecordsDeletedByOtherUser() override;

protected:
    friend class TInfoObject;
    using TAssociatedInfos::TAssociatedInfos;
    TMethodList* GetModifiedListeners() const override;
    void LoadItems() override;
};

class TInfoFolders : public TAssociatedInfos {
public:
    static std::unique_ptr<TInfoFolders> Create(TInfoObject* AInfoObject);
    TInfoFolder* Folders(int AIndex) const { return static_cast<TInfoFolder*>(GetItem(AIndex)); }
    int Add(int32_t AID, const QString& AName, bool AIsDefault);
    // Loads the folder of the key and adds it with its display name.
    int Add(int32_t AID);
    void Add(const TIntegerDynArray& AIDs);
    using TAssociatedInfos::Add;
    // Drops folders another user deleted; when none is left, adds the kind's
    // default folder.
    void CheckIfRecordsDeletedByOtherUser() override;
    // A record is always in a group: an empty list takes the kind's default
    // folder (nothing happens while the kind has none).
    void AddDefaultFolderWhenEmpty();

protected:
    friend class TInfoObject;
    using TAssociatedInfos::TAssociatedInfos;
    std::unique_ptr<TAssociatedInfo> NewItem(int32_t AID, const QString& AName, bool AIsDefault) const override;
    TMethodList* GetModifiedListeners() const override;
    void LoadItems() override;
};

// What a record asks of the units above its own: the contacts and folders it
// links to, the record mapper that loads those links, the kinds' default
// folders and the user's own fields. RegisterRecordUnits installs it
// (TInfoObject::SetAssociates); without it a record has no links, no default
// folder and no fields of the user's own.
class IInfoObjectAssociates {
public:
    virtual ~IInfoObjectAssociates() = default;
    virtual TDomainClass ContactClass() = 0;
    virtual TDomainClass FolderClass() = 0;
    // The display name and default flag of the folder of that key.
    virtual void GetFolder(int32_t AID, QString& AName, bool& AIsDefault) = 0;
    // Fills the list through the mapper of its record's class
    // (TInfoObjectMapper::GetInfoContacts or GetInfoFolders) or, for another
    // mapper, from the link rows.
    virtual void LoadInfoContacts(TInfoContacts* AList) = 0;
    virtual void LoadInfoFolders(TInfoFolders* AList) = 0;
    // The default folder of the kind (TInfoTypeMgr::GetDefaultFolder): its key,
    // NullID when it has none, and name.
    virtual void GetDefaultFolder(int32_t AInfoTypeID, int32_t& AID, QString& AName) = 0;
    // The user's own yes/no fields of the kind among the row's columns.
    virtual QStringList YesNoFieldsIn(int32_t AInfoTypeID, const TDataSet& ARow) = 0;
};

class TInfoObject : public TXoModificationTrackObjectBase {
    QV_DOMAIN_CLASS(TInfoObject, TXoModificationTrackObjectBase)
public:
    TInfoObject();
    ~TInfoObject() override;

    // The per-user view: "V" and the table name from its second character on.
    static QString ClassGetTableName(TDomainClass AClass);

    // The descriptor of the kind (the base descriptor for TInfoObject itself).
    static TInfoClass InfoClass();
    virtual TInfoClass InfoClassType() const { return InfoClass(); }
    int32_t InfoTypeID() const { return InfoClassType()->InfoTypeID(); }
    bool CanShowAsTreeView() const { return InfoClassType()->CanShowAsTreeView(); }

    // ---- Columns --------------------------------------------------------------------------
    bool IsPrivate() const;
    void SetIsPrivate(bool AValue);
    // The private flag as loaded or last saved.
    bool OldPrivate() const { return FOldPrivate; }
    // The attachment text as loaded or last saved (empty for a kind without
    // the column).
    const QString& OldAttachments() const { return FOldAttachments; }
    bool DeletedFlag() const;
    void SetDeletedFlag(bool AValue);
    bool AttachmentFlag() const;
    void SetAttachmentFlag(bool AValue);
    TXoPriority Priority() const;
    void SetPriority(TXoPriority AValue);
    QString Categories() const;
    void SetCategories(const QString& AValue);
    // Joined with ", ", whole items only, at most 512 characters.
    void SetCategories(const TStringDynArray& AValue);
    QString ContactNames() const;
    void SetContactNames(const TStringDynArray& AValue);
    QString FolderIDs() const;
    // Joined with ",", whole keys only, at most 256 characters.
    void SetFolderIDs(const TIntegerDynArray& AValue);
    QString Attachments() const;
    void SetAttachments(const QString& AValue);
    QString CommentPlainText() const;
    void SetCommentPlainText(const QString& AValue);
    // Empty when the table has no such column.
    QString MobileComment() const;
    void SetMobileComment(const QString& AValue);
    // The manual order; NaN when the kind names no order column or it is empty.
    double Order() const;
    void SetOrder(double AValue);
    // The parent column, nullptr when the kind has none.
    TField* ParentIDField() const;
    // NullID when there is no column or it is empty; NullID clears it.
    int32_t ParentID() const;
    void SetParentID(int32_t AValue);
    // The comment column, nullptr when the row has none.
    TField* GetCommentField() const;

    // The order of a new record of the key: the key times the largest double
    // divided by the largest key, the quotient taken in extended precision.
    static double GetDefaultOrder(int32_t AKey);

    // ---- Links ----------------------------------------------------------------------------
    // Made (and for a stored record loaded) on first read.
    TInfoContacts* Contacts();
    TInfoFolders* Folders();
    // The lists as they are, nullptr before first use.
    TInfoContacts* ContactsObject() const { return FContacts.get(); }
    TInfoFolders* FoldersObject() const { return FFolders.get(); }
    bool ContactsModified() const;
    bool FoldersModified() const;
    // Handlers of the signature TOnAssociatedInfosModifiedEvent; each once.
    void AttachContactsModifiedEvent(const TMethod& AEvent);
    void DetachContactsModifiedEvent(const TMethod& AEvent);
    void AttachFoldersModifiedEvent(const TMethod& AEvent);
    void DetachFoldersModifiedEvent(const TMethod& AEvent);
    TMethodList* ContactsModifiedListeners() const { return FContactsModifiedListeners.get(); }
    TMethodList* FoldersModifiedListeners() const { return FFoldersModifiedListeners.get(); }

    // Name := "Copy of <name>" (the language's form of it).
    virtual void SetNameAsCopy();

    // ---- Lists in the row's own columns
    // The columns of the kind's row that hold a list each: here the
    // categories; events and tasks add their attendees, events their deleted
    // occurrences. A save of a stored record writes each one the user changed
    // as that change, made to the list as it is stored now (MergeListField),
    // so that what another user changed meanwhile stays.
    virtual QStringList ListFieldNames() const;
    // The column's text as loaded or last saved (empty for a column the row
    // does not have).
    QString OldListText(const QString& AFieldName) const;
    // The column (one of ListFieldNames) becomes AStored, its text as stored
    // now, with the change the user made to the list since the load, in the
    // column's own form. Called by the save with the record's row locked.
    virtual void MergeListField(const QString& AFieldName, const QString& AStored);
    // The categories of a column's text: its items split at the commas,
    // blanks trimmed, each once.
    static TStringDynArray CategoryArray(const QString& AText);

    // ---- Attachments ------------------------------------------------------------------------
    // Let the user pick files to attach (to link); when the list changed, the
    // new text goes into the row (edit mode) and the answer is true.
    bool InsertAttachFile();
    bool InsertLinkToFile();

    // ---- Overrides --------------------------------------------------------------------------
    int32_t RecordTypeID() const override { return InfoTypeID(); }
    QString RecordTypePluralName() const override { return InfoClassType()->InfoTypePluralName(); }
    void SetKey(int32_t AValue) override;
    bool GetModified() const override;
    void SetModified(bool AValue) override;
    void PrepareForSave() override;
    void EnsureLoadOtherInfo() override;
    // A renamed or deleted folder or contact changes the loaded lists.
    void DomainUpdated(TDomainObject* AObject) override;
    void DomainDeleted(TDomainObject* AObject) override;

    // The contact kind's class, as notifications and checks name contacts;
    // nullptr without the installed associates.
    static TDomainClass ContactClass();
    // Installs what records ask of the units above (RegisterRecordUnits);
    // answers the one before.
    static std::shared_ptr<IInfoObjectAssociates> SetAssociates(std::shared_ptr<IInfoObjectAssociates> AValue);
    // The installed associates; nullptr when none.
    static IInfoObjectAssociates* Associates();

protected:
    void InitNewObject() override;
    void CopyOtherInfo(TDomainObject* ASource) override;
    void ResetOtherInfo() override;
    void RegisterNotifications(bool ARegister) override;
    // The attachment flag follows the attachment text; the plain-text copy
    // follows the comment, unless the comment cannot be read (a document of
    // an older format), which leaves the copy as it is.
    void RegisterFieldOnChanges() override;
    void AfterConstruction() override;

private:
    bool InsertFiles(bool ALinks);
    void AttachmentsChanged();
    void CommentChanged();
    static void CallListeners(TMethodList* AListeners, TInfoObject* ASender);
    void StoreOldValues();

    std::unique_ptr<TInfoContacts> FContacts;
    std::unique_ptr<TInfoFolders> FFolders;
    bool FOldPrivate = false;
    QString FOldAttachments;
    QHash<QString, QString> FOldListTexts;
    std::unique_ptr<TMethodList> FContactsModifiedListeners;
    std::unique_ptr<TMethodList> FFoldersModifiedListeners;

    friend class TAssociatedInfos;
};
