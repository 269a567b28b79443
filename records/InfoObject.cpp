/*
 * Holds what all record kinds share: the fixed table of kinds, the lists of contacts and folders
 * tied to a record, and the common field access, defaults, copying and preparation for saving. The
 * lists are made when first asked for and are filled through the installed associates, which stand
 * between this code and the contact and folder classes. Edits stay in the lists until
 * PrepareForSave writes names and keys into the record's text columns. StoreOldValues keeps a
 * baseline whenever the modified mark is cleared, which merging a list column later needs. Field
 * hooks keep the attachment flag and the comment's plain text in step with their sources.
 */
#include "InfoObject.h"

#include "DataSet.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "ListChangeMerge.h"
#include "StateKeepers.h"
#include "XoDBFileBase.h"
#include "XoDataGateway.h"
#include "XoMultiLang.h"
#include "XoOtherUserDeletedRecordMgr.h"
#include "qvAttachmentListEx.h"
#include "qvCompressedField.h"
#include "qvErrorReport.h"
#include "qvRichViewUtils.h"
#include "qvDomainNotificationMgr.h"
#include "qvMultiLang.h"

#include <QCollator>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

std::shared_ptr<IInfoObjectAssociates>& InstalledAssociates()
{
    // A static inside the function exists from its first use on, whatever the order in which the
    // statics of other files are built. It is handed to KeepState once, on the first call.
    static std::shared_ptr<IInfoObjectAssociates> associates;
    [[maybe_unused]] static const bool kept = KeepState(associates);
    return associates;
}

// The folders' class; nullptr without the installed associates.
TDomainClass FolderClass()
{
    IInfoObjectAssociates* associates = TInfoObject::Associates();
    return associates ? associates->FolderClass() : nullptr;
}

const QString PrivateField = QStringLiteral("C_Private");
const QString DeletedFlagField = QStringLiteral("C_DeletedFlag");
const QString AttachmentFlagField = QStringLiteral("C_AttachmentFlag");
const QString PriorityField = QStringLiteral("C_Priority");
const QString CategoriesField = QStringLiteral("C_Categories");
const QString ContactsField = QStringLiteral("C_Contacts");
const QString FoldersField = QStringLiteral("C_Folders");
const QString MobileCommentField = QStringLiteral("C_MobileComment");

// The longest texts, in characters, that JoinWhole may build for the categories, contact names and
// folder keys.
constexpr int CategoriesSize = 512;
constexpr int ContactNamesSize = 512;
constexpr int FolderIDsSize = 256;

// The kinds in the order of their info type ids, with their fixed GUIDs.
struct TKindEntry {
    const char* ClassName;
    const char* GUID;
};
// The position is the id: TContact in the first row is 1 and TFavoriteURL in the last is 11.
// Moving a row, or putting one in between, would change the id of every row it shifts, so a new
// kind belongs at the end.
const TKindEntry Kinds[] = {
    {"TContact", "{110E1CE1-5702-4992-8160-FE3E9D078F36}"},
    {"TEvent", "{F5E19E90-33F6-4115-92E6-075576E1DC86}"},
    {"TTask", "{47666590-780C-470F-B438-15A3C1AA6DCD}"},
    {"TDiary", "{79217745-85A5-4CE2-8D49-4B258413DF85}"},
    {"TNote", "{F0E23D57-9C71-416C-ACF2-188CD6A1F961}"},
    {"TStickyNote", "{47B7F892-2151-4845-91AE-DFC602E2250A}"},
    {"TPassword", "{A1120A99-F390-4D3A-A399-873D53A42E07}"},
    {"TSoftRegCode", "{EB6503F3-D358-4BA4-A870-65608EEEDFBB}"},
    {"TEmailAccount", "{522D427E-5C2E-4062-9801-F8527A965D6D}"},
    {"TFTPAccount", "{51D66487-9855-47B3-9A37-F50D1C048641}"},
    {"TFavoriteURL", "{B3DF3288-F6F2-40F3-A0A9-6A03386083AB}"},
};
constexpr int KindCount = sizeof(Kinds) / sizeof(Kinds[0]);

// Joins the texts with the separator, whole items only, stopping before the
// item that would make the text longer than AMaxLength.
QString JoinWhole(const QStringList& AItems, const QString& ASeparator, int AMaxLength)
{
    QString result;
    for (const QString& item : AItems) {
        const QString next = result.isEmpty() ? item : result + ASeparator + item;
        // The separator counts too: with a limit of 5 and ", ", the items "ab", "c", "d" give "ab,
        // c", since the third would make 8 characters. Joining ends at the first item that does
        // not fit, even when a later one would. A first item that is too long leaves the result
        // empty.
        if (next.size() > AMaxLength)
            break;
        result = next;
    }
    return result;
}

} // namespace

// ---- TInfoClassInfo ------------------------------------------------------------------------------

TInfoClassInfo::TInfoClassInfo(TDomainClass ADomainClass) : FDomainClass(ADomainClass) {}

int32_t TInfoClassInfo::InfoTypeIDOfClassName(const QString& AClassName)
{
    for (int i = 0; i < KindCount; ++i)
        if (AClassName == QLatin1String(Kinds[i].ClassName))
            return i + 1;
    // Ids begin at 1, so -1 cannot be taken for a kind.
    return -1;
}

QString TInfoClassInfo::ClassNameOfInfoTypeID(int32_t AInfoTypeID)
{
    // The range test keeps an unknown id, such as the -1 of InfoTypeIDOfClassName, from reading
    // outside the table; it gives an empty text instead.
    return AInfoTypeID >= 1 && AInfoTypeID <= KindCount ? QString::fromLatin1(Kinds[AInfoTypeID - 1].ClassName)
                                                        : QString();
}

QString TInfoClassInfo::InfoTypeGUIDOfInfoTypeID(int32_t AInfoTypeID)
{
    return AInfoTypeID >= 1 && AInfoTypeID <= KindCount ? QString::fromLatin1(Kinds[AInfoTypeID - 1].GUID) : QString();
}

int32_t TInfoClassInfo::InfoTypeID() const
{
    // Found by class name, which must match the table letter for letter; a class without a row
    // answers -1.
    return InfoTypeIDOfClassName(ClassName());
}

QString TInfoClassInfo::GetOrderFieldName() const
{
    // An empty name says that the kind has no order column: Order then answers NaN and SetKey
    // gives no default order.
    return QString();
}

QString TInfoClassInfo::GetParentIDFieldName() const
{
    // An empty name says that the kind has no parent column: ParentIDField then answers nullptr
    // and ParentID answers NullID.
    return QString();
}

QString TInfoClassInfo::GetCommentFieldName() const
{
    return QStringLiteral("C_Comment");
}

QString TInfoClassInfo::GetCommentFieldDisplayName() const
{
    return TXoRSStore::Sole()->Comment();
}

QString TInfoClassInfo::GetCommentPlainTextFieldName() const
{
    return QStringLiteral("C_CommentPlainText");
}

QString TInfoClassInfo::GetAttachmentsFieldName() const
{
    return QStringLiteral("C_Attachments");
}

// Takes the place of pure virtual methods, so that TInfoClassInfo itself can be made, as InfoClass
// does. The methods that call it have no return statement, so it must leave by the exception and
// never come back.
void TInfoClassInfo::RaiseAbstract(const char* AName) const
{
    throw EAbstractError(QStringLiteral("Abstract error: %1 has no %2").arg(ClassName(), QLatin1String(AName)));
}

TGUID TInfoClassInfo::InfoTypeGUID() const
{
    RaiseAbstract("InfoTypeGUID");
}

QString TInfoClassInfo::InfoTypeName() const
{
    RaiseAbstract("InfoTypeName");
}

QString TInfoClassInfo::InfoTypePluralName() const
{
    RaiseAbstract("InfoTypePluralName");
}

QString TInfoClassInfo::TitleOfAll() const
{
    RaiseAbstract("TitleOfAll");
}

QString TInfoClassInfo::TitleOfDeleted() const
{
    RaiseAbstract("TitleOfDeleted");
}

QString TInfoClassInfo::TitleOfMyInfos() const
{
    RaiseAbstract("TitleOfMyInfos");
}

int TInfoClassInfo::ImageIndex() const
{
    RaiseAbstract("ImageIndex");
}

int TInfoClassInfo::ImageIndexOfAll() const
{
    RaiseAbstract("ImageIndexOfAll");
}

int TInfoClassInfo::SelectedIndexOfAll() const
{
    RaiseAbstract("SelectedIndexOfAll");
}

int TInfoClassInfo::ImageIndexOfDeleted() const
{
    return DefaultImageIndexOfDeletedInfos;
}

int TInfoClassInfo::SelectedIndexOfDeleted() const
{
    return DefaultSelectedIndexOfDeletedInfos;
}

int TInfoClassInfo::ImageIndexOfRootFolder() const
{
    return DefaultImageIndexOfRootFolder;
}

int TInfoClassInfo::SelectedIndexOfRootFolder() const
{
    return DefaultSelectedIndexOfRootFolder;
}

int TInfoClassInfo::ImageIndexOfSubFolder() const
{
    return DefaultImageIndexOfSubFolder;
}

int TInfoClassInfo::SelectedIndexOfSubFolder() const
{
    return DefaultSelectedIndexOfSubFolder;
}

QString TInfoClassInfo::GotoShortCut() const
{
    return QString();
}

QString TInfoClassInfo::NewInfoShortCut() const
{
    return QString();
}

TGeneralViewSettingRec TInfoClassInfo::DefaultGeneralViewSetting() const
{
    return TGeneralViewSettingRec();
}

QString TInfoClassInfo::DefaultStretchColumnFieldName() const
{
    return GetNameFieldName();
}

bool TInfoClassInfo::AllowSetContacts() const
{
    return true;
}

bool TInfoClassInfo::AllowSetPriority() const
{
    return true;
}

QStringList TInfoClassInfo::GetAbbrFieldNames() const
{
    return QStringList();
}

// ---- TAssociatedInfo and the lists -----------------------------------------------------------------

TAssociatedInfo::TAssociatedInfo(int32_t AID, const QString& AName)
    : FID(AID), FName(AName.isEmpty() ? TqvRSStore::Sole()->NoName() : AName)
{
}

// AInfoObject may be null: LoadOnCreate then loads nothing and changes to the list are told to no
// one.
TAssociatedInfos::TAssociatedInfos(TInfoObject* AInfoObject) : FInfoObject(AInfoObject) {}

TAssociatedInfos::~TAssociatedInfos() = default;

void TAssociatedInfos::LoadOnCreate()
{
    // A new record has no stored links yet, so there is nothing to read for it.
    if (FInfoObject && !FInfoObject->IsNew())
        Reload();
}

void TAssociatedInfos::Reload()
{
    // While this is set, Changed keeps the listeners quiet, so filling the list does not look like
    // an edit. The inner block ends the flag also when LoadItems throws; otherwise the listeners
    // would stay muted for good.
    FLoading = true;
    {
        const TClosingCall loaded([this] { FLoading = false; }, "ending the load of a record's list");
        Clear();
        LoadItems();
    }
    // Comes after the fill, so that loading does not leave the list marked as changed. The loaded
    // keys are then noted, before any edit can alter them.
    SetModified(false);
    FLoadedIDs = IDs();
}

TAssociatedInfos::TEntry TAssociatedInfos::Entry(int AIndex) const
{
    const TAssociatedInfo* item = AssociatedInfos(AIndex);
    const auto* folder = dynamic_cast<const TInfoFolder*>(item);
    // Only folder entries carry a default mark; for other items the cast gives null and the mark
    // is false.
    return {item->ID(), item->Name(), folder && folder->IsDefault()};
}

TAssociatedInfos::TState TAssociatedInfos::GetState() const
{
    TState state;
    for (int i = 0; i < Count(); ++i)
        state.Entries << Entry(i);
    state.LoadedIDs = FLoadedIDs;
    state.Modified = Modified();
    return state;
}

void TAssociatedInfos::SetState(const TState& AState)
{
    // Restoring replaces every entry, so the listeners are muted meanwhile and told once at the
    // end, when entries and marks agree again.
    FLoading = true;
    {
        const TClosingCall loaded([this] { FLoading = false; }, "ending the change of a record's list");
        Clear();
        for (const TEntry& entry : AState.Entries)
            TqvObjectListEx::Add(NewItem(entry.ID, entry.Name, entry.IsDefault).release());
    }
    // Both marks are set after the refill, so they end as the state holds them, whatever clearing
    // and adding did.
    FLoadedIDs = AState.LoadedIDs;
    SetModified(AState.Modified);
    if (FInfoObject)
        TInfoObject::CallListeners(GetModifiedListeners(), FInfoObject);
}

int TAssociatedInfos::IndexOfID(int32_t AID) const
{
    for (int i = 0; i < Count(); ++i)
        if (AssociatedInfos(i)->ID() == AID)
            return i;
    return -1;
}

// True as soon as one of the keys is found; an empty array answers false.
bool TAssociatedInfos::ContainsID(const TIntegerDynArray& AIDs) const
{
    for (int32_t id : AIDs)
        if (ContainsID(id))
            return true;
    return false;
}

void TAssociatedInfos::DeleteByID(int32_t AID)
{
    const int index = IndexOfID(AID);
    if (index >= 0)
        Delete(index);
}

void TAssociatedInfos::ReplaceName(int32_t AID, const QString& AName)
{
    const int index = IndexOfID(AID);
    if (index < 0)
        return;
    AssociatedInfos(index)->SetName(AName);
    // The item was altered behind the list's back, so the list is told by hand; otherwise no
    // listener would learn of the new name.
    Changed();
}

TIntegerDynArray TAssociatedInfos::IDs() const
{
    TIntegerDynArray result;
    for (int i = 0; i < Count(); ++i)
        result << AssociatedInfos(i)->ID();
    return result;
}

TStringDynArray TAssociatedInfos::NameArray() const
{
    TStringDynArray result;
    for (int i = 0; i < Count(); ++i)
        result << AssociatedInfos(i)->Name();
    return result;
}

QString TAssociatedInfos::GetDelimitedNames(const TStringDynArray& ANames)
{
    // A copy is sorted, so the caller's order stays. Case is ignored, and the stable sort leaves
    // names that compare equal in the order given.
    QStringList names = ANames;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const QString& A, const QString& B) { return collator.compare(A, B) < 0; });
    return names.join(QStringLiteral(", "));
}

std::unique_ptr<TObject> TAssociatedInfos::CloneItem(int AIndex) const
{
    const TAssociatedInfo* item = AssociatedInfos(AIndex);
    const auto* folder = dynamic_cast<const TInfoFolder*>(item);
    // Goes through the virtual NewItem, so that a folder list clones its entries as TInfoFolder
    // with their default mark.
    return NewItem(item->ID(), item->Name(), folder && folder->IsDefault());
}

// The last argument has no use for plain entries; TInfoFolders overrides this method to keep it as
// the default mark.
std::unique_ptr<TAssociatedInfo> TAssociatedInfos::NewItem(int32_t AID, const QString& AName, bool) const
{
    return std::make_unique<TAssociatedInfo>(AID, AName);
}

void TAssociatedInfos::Changed()
{
    // The base takes note of the change first, so that a listener asking the record finds it up to
    // date.
    TqvObjectListEx::Changed();
    if (!FLoading && FInfoObject)
        TInfoObject::CallListeners(GetModifiedListeners(), FInfoObject);
}

std::unique_ptr<TInfoContacts> TInfoContacts::Create(TInfoObject* AInfoObject)
{
    std::unique_ptr<TInfoContacts> list(new TInfoContacts(AInfoObject));
    // Loading waits until the object is complete: LoadItems is virtual, and a call from the base
    // constructor would not reach the version of this class.
    list->LoadOnCreate();
    return list;
}

int TInfoContacts::Add(int32_t AID, const QString& AName)
{
    // A key already in the list keeps its entry and its old name; the answer is that entry's
    // index, and nothing counts as changed.
    const int index = IndexOfID(AID);
    if (index >= 0)
        return index;
    return TAssociatedInfos::Add(NewItem(AID, AName, false).release());
}

TMethodList* TInfoContacts::GetModifiedListeners() const
{
    return InfoObject() ? InfoObject()->ContactsModifiedListeners() : nullptr;
}

void TInfoContacts::LoadItems()
{
    // Without installed associates the list simply stays empty.
    if (IInfoObjectAssociates* associates = TInfoObject::Associates())
        associates->LoadInfoContacts(this);
}

void TInfoContacts::CheckIfRecordsDeletedByOtherUser()
{
    // The keys that are gone are gathered before any entry is removed, so the list is not altered
    // while its keys are being read.
    const TIntegerDynArray gone =
        TXoOtherUserDeletedRecordMgr::GetDeletedByOtherUserRecordIDs(TInfoObject::ContactClass(), IDs(), true);
    for (int32_t id : gone)
        DeleteByID(id);
}

std::unique_ptr<TInfoFolders> TInfoFolders::Create(TInfoObject* AInfoObject)
{
    std::unique_ptr<TInfoFolders> list(new TInfoFolders(AInfoObject));
    list->LoadOnCreate();
    return list;
}

std::unique_ptr<TAssociatedInfo> TInfoFolders::NewItem(int32_t AID, const QString& AName, bool AIsDefault) const
{
    return std::make_unique<TInfoFolder>(AID, AName, AIsDefault);
}

int TInfoFolders::Add(int32_t AID, const QString& AName, bool AIsDefault)
{
    const int index = IndexOfID(AID);
    if (index >= 0)
        return index;
    return TAssociatedInfos::Add(NewItem(AID, AName, AIsDefault).release());
}

int TInfoFolders::Add(int32_t AID)
{
    QString name;
    bool isDefault = false;
    // Without associates the name stays empty, and TAssociatedInfo then shows its text for
    // nameless entries. The entry is added all the same.
    if (IInfoObjectAssociates* associates = TInfoObject::Associates())
        associates->GetFolder(AID, name, isDefault);
    return Add(AID, name, isDefault);
}

void TInfoFolders::Add(const TIntegerDynArray& AIDs)
{
    for (int32_t id : AIDs)
        Add(id);
}

TMethodList* TInfoFolders::GetModifiedListeners() const
{
    return InfoObject() ? InfoObject()->FoldersModifiedListeners() : nullptr;
}

void TInfoFolders::LoadItems()
{
    if (IInfoObjectAssociates* associates = TInfoObject::Associates())
        associates->LoadInfoFolders(this);
}

void TInfoFolders::CheckIfRecordsDeletedByOtherUser()
{
    const TIntegerDynArray gone =
        TXoOtherUserDeletedRecordMgr::GetDeletedByOtherUserRecordIDs(FolderClass(), IDs(), false);
    for (int32_t id : gone)
        DeleteByID(id);
    // The default folder comes in only when this check has removed something; a list that was
    // empty before stays empty.
    if (!gone.isEmpty())
        AddDefaultFolderWhenEmpty();
}

void TInfoFolders::AddDefaultFolderWhenEmpty()
{
    if (Count() != 0 || !InfoObject())
        return;
    int32_t id = NullID;
    QString name;
    if (IInfoObjectAssociates* associates = TInfoObject::Associates())
        associates->GetDefaultFolder(InfoObject()->InfoTypeID(), id, name);
    // An id still at NullID means that no default folder was found, so nothing is added.
    if (id != NullID)
        Add(id, name, true);
}

// ---- TInfoObject ------------------------------------------------------------------------------------

TInfoObject::TInfoObject() = default;
TInfoObject::~TInfoObject() = default;

QString TInfoObject::ClassGetTableName(TDomainClass AClass)
{
    // Puts "V" in place of the first letter of the inherited name, so a "TNote" from there would
    // become "VNote".
    return QStringLiteral("V") + TInherited::ClassGetTableName(AClass).mid(1);
}

TInfoClass TInfoObject::InfoClass()
{
    // One description serves the whole program, so the pointer answered stays good and callers
    // must not delete it.
    static const TInfoClassInfo info(TInfoObject::ClassType());
    return &info;
}

TDomainClass TInfoObject::ContactClass()
{
    IInfoObjectAssociates* associates = Associates();
    return associates ? associates->ContactClass() : nullptr;
}

std::shared_ptr<IInfoObjectAssociates> TInfoObject::SetAssociates(std::shared_ptr<IInfoObjectAssociates> AValue)
{
    // The former associates are answered rather than just dropped, so a caller can put them back
    // later.
    std::shared_ptr<IInfoObjectAssociates> before = InstalledAssociates();
    InstalledAssociates() = std::move(AValue);
    return before;
}

IInfoObjectAssociates* TInfoObject::Associates()
{
    // A borrowed pointer: installing other associates may destroy this object, so callers ask
    // again instead of keeping it.
    return InstalledAssociates().get();
}

bool TInfoObject::IsPrivate() const
{
    return FieldByName(PrivateField).AsInteger() != 0;
}

void TInfoObject::SetIsPrivate(bool AValue)
{
    FieldByName(PrivateField).SetAsInteger(AValue ? 1 : 0);
}

bool TInfoObject::DeletedFlag() const
{
    return FieldByName(DeletedFlagField).AsInteger() != 0;
}

void TInfoObject::SetDeletedFlag(bool AValue)
{
    FieldByName(DeletedFlagField).SetAsInteger(AValue ? 1 : 0);
}

bool TInfoObject::AttachmentFlag() const
{
    return FieldByName(AttachmentFlagField).AsInteger() != 0;
}

void TInfoObject::SetAttachmentFlag(bool AValue)
{
    FieldByName(AttachmentFlagField).SetAsInteger(AValue ? 1 : 0);
}

TXoPriority TInfoObject::Priority() const
{
    const int value = FieldByName(PriorityField).AsInteger();
    // Values outside 0 to 4 read as normal, so the cast cannot make a priority that the rest of
    // the program does not know.
    return value >= 0 && value <= 4 ? static_cast<TXoPriority>(value) : TXoPriority::xopNormal;
}

void TInfoObject::SetPriority(TXoPriority AValue)
{
    FieldByName(PriorityField).SetAsInteger(static_cast<int>(AValue));
}

QString TInfoObject::Categories() const
{
    return FieldByName(CategoriesField).AsString();
}

void TInfoObject::SetCategories(const QString& AValue)
{
    FieldByName(CategoriesField).SetAsString(AValue);
}

void TInfoObject::SetCategories(const TStringDynArray& AValue)
{
    // Names beyond the limit are left out whole. A name cut in the middle would be read back by
    // CategoryArray as a different category.
    SetCategories(JoinWhole(AValue, QStringLiteral(", "), CategoriesSize));
}

TStringDynArray TInfoObject::CategoryArray(const QString& AText)
{
    TStringDynArray result;
    // Blank items and repeats are dropped, and the first place of each name counts: "Work,
    // Home,,Work" gives Work and Home. Letter case matters, so "work" beside "Work" is kept as a
    // second one.
    for (const QString& item : AText.split(QLatin1Char(',')))
        if (const QString category = item.trimmed(); !category.isEmpty() && !result.contains(category))
            result << category;
    return result;
}

QString TInfoObject::ContactNames() const
{
    return FieldByName(ContactsField).AsString();
}

void TInfoObject::SetContactNames(const TStringDynArray& AValue)
{
    FieldByName(ContactsField).SetAsString(JoinWhole(AValue, QStringLiteral(", "), ContactNamesSize));
}

QString TInfoObject::FolderIDs() const
{
    return FieldByName(FoldersField).AsString();
}

void TInfoObject::SetFolderIDs(const TIntegerDynArray& AValue)
{
    QStringList keys;
    for (int32_t id : AValue)
        keys << QString::number(id);
    // Only whole keys are written, since a key cut short would name another folder, as 12 in place
    // of 1234. Keys past the limit are left out of this column.
    FieldByName(FoldersField).SetAsString(JoinWhole(keys, QStringLiteral(","), FolderIDsSize));
}

QString TInfoObject::Attachments() const
{
    return FieldByName(InfoClassType()->GetAttachmentsFieldName()).AsString();
}

void TInfoObject::SetAttachments(const QString& AValue)
{
    FieldByName(InfoClassType()->GetAttachmentsFieldName()).SetAsString(AValue);
}

QString TInfoObject::CommentPlainText() const
{
    return FieldByName(InfoClassType()->GetCommentPlainTextFieldName()).AsString();
}

void TInfoObject::SetCommentPlainText(const QString& AValue)
{
    FieldByName(InfoClassType()->GetCommentPlainTextFieldName()).SetAsString(AValue);
}

QString TInfoObject::MobileComment() const
{
    // The column is looked for first, so a record without data or without this column reads as an
    // empty text.
    const TField* field = DataHolder() ? DataHolder()->DataSet()->FindField(MobileCommentField) : nullptr;
    return field ? FieldByName(MobileCommentField).AsString() : QString();
}

void TInfoObject::SetMobileComment(const QString& AValue)
{
    FieldByName(MobileCommentField).SetAsString(AValue);
}

double TInfoObject::Order() const
{
    const QString name = InfoClassType()->GetOrderFieldName();
    // NaN stands for "no order", both for a kind without the column and for a null value; 0 could
    // not serve, being an order like any other.
    if (name.isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    const TField& field = FieldByName(name);
    return field.IsNull() ? std::numeric_limits<double>::quiet_NaN() : field.AsFloat();
}

void TInfoObject::SetOrder(double AValue)
{
    TField& field = FieldByName(InfoClassType()->GetOrderFieldName());
    // The counterpart of Order: NaN clears the column, so an absent order that is read and written
    // back stays absent. NaN does not equal itself, so a plain comparison would not find it.
    if (std::isnan(AValue))
        field.Clear();
    else
        field.SetAsFloat(AValue);
}

TField* TInfoObject::ParentIDField() const
{
    const QString name = InfoClassType()->GetParentIDFieldName();
    return name.isEmpty() ? nullptr : &FieldByName(name);
}

int32_t TInfoObject::ParentID() const
{
    const QString name = InfoClassType()->GetParentIDFieldName();
    return name.isEmpty() ? NullID : GetIntegerFieldValue(name);
}

void TInfoObject::SetParentID(int32_t AValue)
{
    SetIntegerFieldValue(InfoClassType()->GetParentIDFieldName(), AValue);
}

TField* TInfoObject::GetCommentField() const
{
    if (!DataHolder())
        return nullptr;
    const QString name = InfoClassType()->GetCommentFieldName();
    // Answers nullptr for a data set without the comment column, so callers must test the result
    // unless they know the column is there.
    return DataHolder()->DataSet()->FindField(name) ? &FieldByName(name) : nullptr;
}

double TInfoObject::GetDefaultOrder(int32_t AKey)
{
    // Spreads the positive 32-bit keys evenly over the range of a double: key 1 gives about
    // 8.4e298 and key 2147483647 about the largest double. Higher keys sort later, and neighbours
    // leave room for many values between them.
    const long double step = static_cast<long double>(DBL_MAX) / 2147483647.0L;
    return static_cast<double>(static_cast<long double>(AKey) * step);
}

TInfoContacts* TInfoObject::Contacts()
{
    // Made at the first call, which for a stored record also reads its links. The list belongs to
    // the record, and ResetOtherInfo destroys it, so callers should not keep the pointer beyond
    // that.
    if (!FContacts)
        FContacts = TInfoContacts::Create(this);
    return FContacts.get();
}

TInfoFolders* TInfoObject::Folders()
{
    if (!FFolders)
        FFolders = TInfoFolders::Create(this);
    return FFolders.get();
}

bool TInfoObject::ContactsModified() const
{
    // Looks at the member and not at Contacts(), which would load the list; one that was never
    // asked for cannot have been changed.
    return FContacts && FContacts->Modified();
}

bool TInfoObject::FoldersModified() const
{
    return FFolders && FFolders->Modified();
}

namespace {
void AttachTo(std::unique_ptr<TMethodList>& AList, const TMethod& AEvent)
{
    if (!AList)
        AList = std::make_unique<TMethodList>();
    // A handler attached twice is kept once, so it is called once per change and a single detach
    // removes it.
    if (AList->IndexOf(AEvent) < 0)
        AList->Add(AEvent);
}
} // namespace

void TInfoObject::AttachContactsModifiedEvent(const TMethod& AEvent)
{
    AttachTo(FContactsModifiedListeners, AEvent);
}

void TInfoObject::DetachContactsModifiedEvent(const TMethod& AEvent)
{
    if (FContactsModifiedListeners)
        FContactsModifiedListeners->Remove(AEvent);
}

void TInfoObject::AttachFoldersModifiedEvent(const TMethod& AEvent)
{
    AttachTo(FFoldersModifiedListeners, AEvent);
}

void TInfoObject::DetachFoldersModifiedEvent(const TMethod& AEvent)
{
    if (FFoldersModifiedListeners)
        FFoldersModifiedListeners->Remove(AEvent);
}

void TInfoObject::CallListeners(TMethodList* AListeners, TInfoObject* ASender)
{
    if (!AListeners)
        return;
    // A handler may detach itself (or another) while the list is walked.
    QList<TMethod> methods;
    for (int i = 0; i < AListeners->Count(); ++i)
        methods << AListeners->Get(i);
    // The copy gives the walk a fixed course, and the test against the live list skips a handler
    // that an earlier one has detached. A handler attached during the walk is first called at the
    // next change.
    for (const TMethod& method : methods)
        if (AListeners->IndexOf(method) >= 0)
            method.Invoke<TOnAssociatedInfosModifiedEvent>(ASender);
}

void TInfoObject::SetNameAsCopy()
{
    SetName(TXoRSStore::Sole()->FormatText(QStringLiteral("CopiedNameFmt"), {Name()}));
}

void TInfoObject::SetKey(int32_t AValue)
{
    // Must be read before the inherited call, which sets the key that this test is about.
    const bool firstKey = IsNew() && AValue != NullID;
    TInherited::SetKey(AValue);
    const QString orderField = InfoClassType()->GetOrderFieldName();
    // Only the first key brings a default order, and only into an empty column, so an order chosen
    // beforehand is not overwritten.
    if (firstKey && !orderField.isEmpty() && FieldByName(orderField).IsNull())
        SetOrder(GetDefaultOrder(AValue));
}

bool TInfoObject::GetModified() const
{
    // The lists live outside the record's fields, so a change to them alone has to be counted here
    // or the record would not seem worth saving.
    return TInherited::GetModified() || ContactsModified() || FoldersModified();
}

void TInfoObject::SetModified(bool AValue)
{
    TInherited::SetModified(AValue);
    if (FContacts)
        FContacts->SetModified(AValue);
    if (FFolders)
        FFolders->SetModified(AValue);
    // Clearing the mark means that the present values are the settled ones, so they become the new
    // baseline. Setting the mark must not touch it, or the edit would be lost from the comparison.
    if (!AValue)
        StoreOldValues();
}

void TInfoObject::StoreOldValues()
{
    // A read-only record, or one without data behind it, gets no new baseline; the old values stay
    // as they were.
    if (ReadOnly() || !DataHolder() || !IsEffective())
        return;
    FOldPrivate = IsPrivate();
    const TField* attachments = DataHolder()->DataSet()->FindField(InfoClassType()->GetAttachmentsFieldName());
    FOldAttachments = attachments ? attachments->AsString() : QString();
    FOldListTexts.clear();
    // Columns missing from the data set are passed over, and OldListText answers an empty text for
    // them.
    for (const QString& name : ListFieldNames())
        if (const TField* field = DataHolder()->DataSet()->FindField(name))
            FOldListTexts.insert(name, field->AsString());
}

// Names the columns whose text is a list; StoreOldValues keeps the former text of each one for
// MergeListField.
QStringList TInfoObject::ListFieldNames() const
{
    static const QStringList names{CategoriesField};
    return names;
}

QString TInfoObject::OldListText(const QString& AFieldName) const
{
    return FOldListTexts.value(AFieldName);
}

void TInfoObject::MergeListField(const QString& AFieldName, const QString& AStored)
{
    if (AFieldName != CategoriesField)
        return;
    // Told apart by their names; the column keeps as many whole names as fit.
    const TStringDynArray edited = CategoryArray(Categories());
    // The merge starts from the stored names. The baseline is needed beside the edited names,
    // because without it a category removed here looks the same as one added to the stored text
    // meanwhile.
    TStringDynArray merged = CategoryArray(AStored);
    MergeValueListChange(CategoryArray(OldListText(CategoriesField)), edited, merged);
    SetCategories(merged);
}

void TInfoObject::PrepareForSave()
{
    TInherited::PrepareForSave();
    if (!Modified())
        return;
    // Nothing of a new record is stored yet, so lists already in memory count as changed even
    // without an edit; otherwise the blocks below would not fill their columns.
    if (IsNew()) {
        if (FContacts)
            FContacts->SetModified(true);
        if (FFolders)
            FFolders->SetModified(true);
    }
    if (ContactsModified()) {
        // The check comes before the names are written, so the column does not list contacts that
        // are already gone.
        FContacts->CheckIfRecordsDeletedByOtherUser();
        SetContactNames(FContacts->NameArray());
    }
    if (FoldersModified()) {
        // Must come before the keys are taken, since it may both drop folders and add the default
        // one.
        FFolders->CheckIfRecordsDeletedByOtherUser();
        SetFolderIDs(FFolders->IDs());
    }
    const QString attachmentsField = InfoClassType()->GetAttachmentsFieldName();
    // Sets the attachment flag from the text about to be saved whenever the attachments have
    // changed; a data set without that column is left alone.
    if (TField* field = DataHolder()->DataSet()->FindField(attachmentsField);
        field && (field->Modified() || field->DataSet()->FieldValueChanged(field)))
        AttachmentsChanged();
}

void TInfoObject::EnsureLoadOtherInfo()
{
    TInherited::EnsureLoadOtherInfo();
    // Called for their effect only: asking for the lists makes and loads them.
    Contacts();
    Folders();
}

void TInfoObject::DomainUpdated(TDomainObject* AObject)
{
    TInherited::DomainUpdated(AObject);
    const QString& className = AObject->DomainClassType()->ClassName();
    TAssociatedInfos* list = nullptr;
    // The member is used directly, so a list not loaded yet stays null and is skipped; it will
    // read the current name when it is loaded.
    if (className == QLatin1String("TFolder"))
        list = FFolders.get();
    else if (className == QLatin1String("TContact"))
        list = FContacts.get();
    if (list)
        list->ReplaceName(AObject->Key(), AObject->Name());
}

void TInfoObject::DomainDeleted(TDomainObject* AObject)
{
    TInherited::DomainDeleted(AObject);
    const QString& className = AObject->DomainClassType()->ClassName();
    TAssociatedInfos* list = nullptr;
    if (className == QLatin1String("TFolder"))
        list = FFolders.get();
    else if (className == QLatin1String("TContact"))
        list = FContacts.get();
    // An entry that is not in the list means no work, so the listeners are not troubled by
    // deletions that do not concern this record.
    if (!list || !list->ContainsID(AObject->Key()))
        return;
    // The entry goes without making the list one the user changed.
    const bool modified = list->Modified();
    list->DeleteByID(AObject->Key());
    list->SetModified(modified);
}

void TInfoObject::InitNewObject()
{
    TInherited::InitNewObject();
    SetDeletedFlag(false);
    SetAttachmentFlag(false);
    SetPriority(TXoPriority::xopNormal);
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    bool isPrivate = false;
    // The default for private records applies only in network mode; otherwise, or without file
    // options, a new record is not private.
    if (dbFile && dbFile->NetworkMode()) {
        if (TFileOptions* options = TFileOptions::Sole(false))
            isPrivate = options->GeneralFileOptionsObj()->GetInfoDefaultPrivate(DomainClassType());
    }
    SetIsPrivate(isPrivate);
    // With no file open the creator is set to 1. The modifier is then copied from the creator, so
    // this line must come first.
    SetCreator(dbFile ? dbFile->UserID() : 1);
    SetModifier(Creator());
    // Yes/no fields of the user's own are NOT NULL columns whose default is No.
    if (!DataHolder())
        return;
    IInfoObjectAssociates* associates = Associates();
    if (!associates)
        return;
    // Left null, such a field would break the column's NOT NULL rule when the record is saved,
    // even if the user never touched it.
    for (const QString& name : associates->YesNoFieldsIn(InfoTypeID(), *DataHolder()->DataSet()))
        FieldByName(name).SetAsBoolean(false);
}

void TInfoObject::CopyOtherInfo(TDomainObject* ASource)
{
    TInherited::CopyOtherInfo(ASource);
    auto* source = dynamic_cast<TInfoObject*>(ASource);
    if (!source)
        return;
    TInfoContacts* sourceContacts = source->Contacts();
    // Made with the plain constructor and not with Create, which could load this record's own
    // links; the new list holds the source's entries and no others. Asking the source for its list
    // above loads it when needed.
    FContacts.reset(new TInfoContacts(this));
    for (int i = 0; i < sourceContacts->Count(); ++i)
        FContacts->Add(sourceContacts->AssociatedInfos(i)->ID(), sourceContacts->AssociatedInfos(i)->Name());
    TInfoFolders* sourceFolders = source->Folders();
    // Folders are copied in the same way as contacts, with their default mark passed along.
    FFolders.reset(new TInfoFolders(this));
    for (int i = 0; i < sourceFolders->Count(); ++i)
        FFolders->Add(sourceFolders->Folders(i)->ID(), sourceFolders->Folders(i)->Name(),
                      sourceFolders->Folders(i)->IsDefault());
    // Saving the copy makes rows of its own with copies of the source's files.
    if (DataHolder()->DataSet()->FindField(InfoClassType()->GetAttachmentsFieldName())) {
        TqvAttachmentListEx attachments;
        attachments.SetAsString(source->Attachments());
        // A source without attachments leaves this record's field unwritten and does not put it
        // into edit mode.
        if (attachments.Count() > 0) {
            EnsureEditMode();
            SetAttachments(attachments.Clone());
        }
    }
}

void TInfoObject::ResetOtherInfo()
{
    TInherited::ResetOtherInfo();
    // The lists are dropped and not refilled; the next call of Contacts or Folders reads them
    // anew. Pointers to the old lists are dead from here on.
    FContacts.reset();
    FFolders.reset();
    StoreOldValues();
    // The listeners come last, so a handler that asks for a list gets a fresh one and sees the
    // renewed baseline.
    CallListeners(FContactsModifiedListeners.get(), this);
    CallListeners(FFoldersModifiedListeners.get(), this);
}

void TInfoObject::RegisterNotifications(bool ARegister)
{
    TInherited::RegisterNotifications(ARegister);
    TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(ARegister);
    // Without a manager there is nothing to register with and, on the way out, nothing to undo.
    if (!mgr)
        return;
    // Contacts and folders are watched because the lists keep copies of their names: DomainUpdated
    // renames an entry and DomainDeleted removes it. Either class may be null when no associates
    // are installed.
    for (TDomainClass subject : {FolderClass(), ContactClass()}) {
        if (!subject)
            continue;
        mgr->UpdateNotification(this, subject, ARegister);
        mgr->DeleteNotification(this, subject, ARegister);
    }
}

bool TInfoObject::InsertAttachFile()
{
    return InsertFiles(false);
}

bool TInfoObject::InsertLinkToFile()
{
    return InsertFiles(true);
}

bool TInfoObject::InsertFiles(bool ALinks)
{
    TqvAttachmentListEx list;
    list.SetAsString(Attachments());
    const QString before = list.AsString();
    // A negative answer means that nothing was added, so the record is left as it is.
    if ((ALinks ? list.AddLink() : list.Add()) < 0)
        return false;
    const QString after = list.AsString();
    // Texts that differ at most in letter case count as unchanged, so the record does not enter
    // edit mode for them. Both texts come from the list itself and not from the field, so a mere
    // difference in how the field was written does not count.
    if (after.compare(before, Qt::CaseInsensitive) == 0)
        return false;
    EnsureEditMode();
    SetAttachments(after);
    return true;
}

void TInfoObject::RegisterFieldOnChanges()
{
    TInherited::RegisterFieldOnChanges();
    if (!DataHolder())
        return;
    const TDataSet* dataSet = DataHolder()->DataSet();
    const TInfoClassInfo* cls = InfoClassType();
    // The handler reads the first column and writes the second, so the hook is set only when both
    // are there.
    if (dataSet->FindField(cls->GetAttachmentsFieldName()) && dataSet->FindField(AttachmentFlagField))
        RegisterFieldOnChange(cls->GetAttachmentsFieldName(), TMethod(this, &TInfoObject::AttachmentsChanged));
    const QString plainText = cls->GetCommentPlainTextFieldName();
    // Here too both columns must exist; CommentChanged relies on this when it uses the comment
    // field without a null test.
    if (!plainText.isEmpty() && dataSet->FindField(plainText) && dataSet->FindField(cls->GetCommentFieldName()))
        RegisterFieldOnChange(cls->GetCommentFieldName(), TMethod(this, &TInfoObject::CommentChanged));
}

void TInfoObject::AttachmentsChanged()
{
    TqvAttachmentListEx list;
    list.SetAsString(Attachments());
    const bool hasEntries = list.Count() > 0;
    // The flag is written only when it differs, so a change from one non-empty list to another
    // does not touch it.
    if (AttachmentFlag() != hasEntries)
        SetAttachmentFlag(hasEntries);
}

void TInfoObject::CommentChanged()
{
    QByteArray document;
    try {
        document = TCompressedField::SaveToBytes(*GetCommentField());
    } catch (const ECompressedFieldError&) {
        // Damaged content: the plain text stays as the last readable version left it.
        ReportHandledError(QStringLiteral("reading the comment of %1").arg(DomainClassType()->ClassName()));
        return;
    }
    // A document this program cannot read leaves its plain text alone.
    if (!document.isEmpty() && !TRichViewUtils::IsStoredDocument(document))
        return;
    SetCommentPlainText(TRichViewUtils::GetPlainText(document, true));
}

void TInfoObject::AfterConstruction()
{
    TInherited::AfterConstruction();
    // Takes the first baseline once the object is complete, because StoreOldValues asks the
    // record's own class for its field names, which a base constructor could not yet reach.
    StoreOldValues();
}
