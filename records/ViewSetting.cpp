/*
 * Keeps how a list of records is shown, as two texts in a database row with a parsed object beside
 * each. The objects are built from the row when first asked for, and changes made to them reach
 * the row when the text is read or the record is prepared for saving. Create looks up the row for
 * a record type, kind of view and folder, and sets up a new setting from defaults when there is
 * none. The recently visited records live in the general setting and are reached through the open
 * database file.
 */
#include "ViewSetting.h"

#include "Format.h"
#include "InfoTypes.h"
#include "StateKeepers.h"
#include "XoDBFileBase.h"
#include "XoDBFileServices.h"
#include "XoDataGateway.h"
#include "qvErrorReport.h"
#include "qvXmlSerializer.h"

namespace {

const QString UserIDField = QStringLiteral("C_UserID");
const QString ViewSettingTypeField = QStringLiteral("C_ViewSettingType");
const QString GeneralViewSettingField = QStringLiteral("C_GeneralViewSetting");
const QString GridViewSettingField = QStringLiteral("C_GridViewSetting");

std::shared_ptr<IInfoViewForms>& InfoViewForms()
{
    static std::shared_ptr<IInfoViewForms> value;
    // A static initialiser runs once, so KeepState is called on the first use and not again on
    // later calls.
    [[maybe_unused]] static const bool kept = KeepState(value);
    return value;
}

} // namespace

// ---- TGeneralViewSetting -----------------------------------------------------------------------------

TGeneralViewSetting::TGeneralViewSetting(const TGeneralViewSettingRec& ADefault, const QString& AGeneralViewSetting)
{
    // The defaults go in first, so that an empty text still leaves an object with its fields set.
    SetAsDefault(ADefault);
    if (!AGeneralViewSetting.isEmpty())
        SetAsString(AGeneralViewSetting);
}

TGeneralViewSetting::~TGeneralViewSetting() = default;

void TGeneralViewSetting::SetAsDefault(const TGeneralViewSettingRec& ADefault)
{
    FAllowToggleShowDetails = ADefault.AllowToggleShowDetails;
    FShowDetails = ADefault.ShowDetails;
    FShowDetailsAtLeft = ADefault.ShowDetailsAtLeft;
    FAllowToggleShowComment = ADefault.AllowToggleShowComment;
    FShowComment = ADefault.ShowComment;
    FDetailsCommentHeightPercent = ADefault.DetailsCommentHeightPercent;
    FCommentWidthPercent = ADefault.CommentWidthPercent;
    FAllowSetShowDetailsFieldRange = ADefault.AllowSetShowDetailsFieldRange;
    FShowDetailsFieldRange = ADefault.ShowDetailsFieldRange;
    // Goes through the setter, which ignores a default that is neither locate nor filter and
    // leaves the former value standing.
    SetLocateOrFilterType(ADefault.LocateOrFilterType);
    // A new view of a group shows its sub-groups' records as the kind says.
    FShowRecordsOfSubFolders = ADefault.ShowRecordsOfSubFolders;
    FLastSelectedRecordID = NullID;
    FRecentlyVisitedRecordIDs.clear();
}

QString TGeneralViewSetting::GetDefaultAsString(const TGeneralViewSettingRec& ADefault)
{
    TGeneralViewSetting setting(ADefault);
    return setting.AsString();
}

void TGeneralViewSetting::SetLocateOrFilterType(TLocateOrFilterType AValue)
{
    // Other values are dropped without an error, so callers cannot tell from the call whether the
    // value was taken.
    if (AValue == TLocateOrFilterType::loftLocate || AValue == TLocateOrFilterType::loftFilter)
        FLocateOrFilterType = AValue;
}

// Parses the comma-separated text and skips what is not a number: "12, 7,,x,30" gives 12, 7 and
// 30.
TIntegerDynArray TGeneralViewSetting::RecentlyVisitedRecordIDArray() const
{
    TIntegerDynArray result;
    const QStringList items = FRecentlyVisitedRecordIDs.split(QLatin1Char(','), Qt::SkipEmptyParts);
    result.reserve(items.size());
    for (const QString& item : items) {
        bool ok = false;
        const int32_t id = item.trimmed().toInt(&ok);
        if (ok)
            result << id;
    }
    return result;
}

void TGeneralViewSetting::SetRecentlyVisitedRecordIDArray(const TIntegerDynArray& AValue)
{
    QStringList items;
    items.reserve(AValue.size());
    for (int32_t id : AValue)
        items << QString::number(id);
    FRecentlyVisitedRecordIDs = items.join(QLatin1Char(','));
}

// Moves the record to the front, so the list runs from the latest visit to the oldest. With 12, 7,
// 30 stored, a visit to 30 gives 30, 12, 7. Taking the old entry out first keeps the record from
// appearing twice.
void TGeneralViewSetting::AddRecentlyVisitedRecordID(int32_t AID)
{
    TIntegerDynArray ids = RecentlyVisitedRecordIDArray();
    const qsizetype index = ids.indexOf(AID);
    if (index >= 0)
        ids.removeAt(index);
    ids.prepend(AID);
    // Cutting at the end drops the records whose visits lie furthest back.
    if (ids.size() > MaxRecentlyVisitedRecordCount)
        ids.resize(MaxRecentlyVisitedRecordCount);
    SetRecentlyVisitedRecordIDArray(ids);
}

void TGeneralViewSetting::RemoveRecentlyVisitedRecordID(int32_t AID)
{
    TIntegerDynArray ids = RecentlyVisitedRecordIDArray();
    if (ids.removeAll(AID) > 0)
        SetRecentlyVisitedRecordIDArray(ids);
    // Called even when the record was not in the list, and after the list was stored, so a handler
    // that reads the list no longer finds AID there.
    if (FOnRecentlyVisitedRecordIDRemoved)
        FOnRecentlyVisitedRecordIDRemoved(this, AID);
}

QString TGeneralViewSetting::AsString()
{
    return TXmlSerializer::Serialize(this);
}

void TGeneralViewSetting::SetAsString(const QString& AValue)
{
    TXmlSerializer::Deserialize(this, AValue);
}

// ---- TViewSetting ---------------------------------------------------------------------------------------

TViewSetting::TViewSetting() = default;

TViewSetting::~TViewSetting() = default;

// Returns the former forms, so that a caller can put them back later.
std::shared_ptr<IInfoViewForms> TViewSetting::SetInfoViewForms(std::shared_ptr<IInfoViewForms> AValue)
{
    std::shared_ptr<IInfoViewForms> before = InfoViewForms();
    InfoViewForms() = std::move(AValue);
    return before;
}

// Gives null without a class or before forms were set, so callers have to check the result.
const IInfoViewFormClass* TViewSetting::InfoViewForm(TInfoClass AInfoClass)
{
    const std::shared_ptr<IInfoViewForms>& forms = InfoViewForms();
    return AInfoClass && forms ? forms->GetInfoViewForm(AInfoClass) : nullptr;
}

TDomainObjectPtr<TViewSetting> TViewSetting::Create(int32_t AInfoTypeID, TViewSettingType AViewSettingType,
                                                    int32_t AFolderID, bool AOnline)
{
    // When several rows match, the first one is used.
    IDataSetSourcePtr rows = TViewSettingGateway::Find(
        AInfoTypeID, AViewSettingType, AFolderID, AOnline ? TqvDataSetType::dstOnline : TqvDataSetType::dstOffline);
    rows->First();
    if (!rows->Eof())
        return Create(rows, true, AOnline, true, false);

    TDomainObjectPtr<TViewSetting> result = Create(NullID, AOnline);
    // The type and kind must be set before InitNewViewSetting, which reads them to choose the
    // defaults.
    result->SetInfoTypeID(AInfoTypeID);
    result->SetViewSettingType(AViewSettingType);
    // Find tests the folder number for folder views alone, so a folder passed with another kind is
    // dropped here as well.
    result->SetFolderID(AViewSettingType == TViewSettingType::vstInfoFolder ? AFolderID : NullID);
    result->InitNewViewSetting();
    // Comes last because the setup above edits the fields. A view that was merely opened then does
    // not count as changed.
    result->SetModified(false);
    return result;
}

void TViewSetting::AfterConstruction()
{
    TInherited::AfterConstruction();
    // A new setting has no record type yet at this point and is resolved later, in
    // InitNewViewSetting. For a loaded one, settling the automatic type is no change by the user,
    // so the modified flag is put back.
    if (!IsNew() && IsEffective()) {
        const bool modified = Modified();
        ResolveAutoGridViewType();
        SetModified(modified);
    }
}

// Drops the parsed objects, so that the next request builds them again from the row. Changes not
// yet written back are lost, and pointers handed out before no longer hold.
void TViewSetting::ResetOtherInfo()
{
    TInherited::ResetOtherInfo();
    FGeneralViewSettingObj.reset();
    FGridViewSettingObj.reset();
}

TInfoClass TViewSetting::InfoClass() const
{
    const int32_t infoTypeID = InfoTypeID();
    return infoTypeID == NullID ? nullptr : TInfoTypeMgr::GetInfoClass(infoTypeID);
}

void TViewSetting::InitNewViewSetting()
{
    // A kind without a list page (or without a class) starts from the kind's
    // own defaults and an empty grid layout.
    TInfoClass infoClass = InfoClass();
    TInfoClass pageInfoClass = infoClass;
    QString gridText;
    if (infoClass) {
        if (const std::shared_ptr<IInfoViewForms>& forms = InfoViewForms())
            if (const IInfoViewFormClass* form = forms->GetInfoViewForm(infoClass)) {
                gridText = form->GetDefaultGridViewSetting();
                // The list page may belong to another class than the record type. The general
                // defaults then come from the page's class.
                if (form->GetInfoClass())
                    pageInfoClass = form->GetInfoClass();
            }
    }
    SetGridViewSetting(gridText);
    // Has to precede the changes below, since the object they work on is built from this text, or
    // refreshed by it if it exists.
    SetGeneralViewSetting(TGeneralViewSetting::GetDefaultAsString(
        pageInfoClass ? pageInfoClass->DefaultGeneralViewSetting() : TGeneralViewSettingRec()));
    // A list of search results starts without the details and comment panes, whatever the class
    // defaults say.
    if (ViewSettingType() == TViewSettingType::vstFindResults) {
        GeneralViewSettingObj()->SetShowDetails(false);
        GeneralViewSettingObj()->SetShowComment(false);
    }
    ResolveAutoGridViewType();
    // The new view's texts are those of its objects, so that only a change
    // the user makes marks it modified.
    WriteBackGeneralViewSetting();
    WriteBackGridViewSetting();
}

// Replaces the automatic type in the grid object by a tree or a table; a type already settled
// stays. Without a class the result is a table. The row itself is not touched until the grid
// object is written back.
void TViewSetting::ResolveAutoGridViewType()
{
    TGridViewSetting* grid = GridViewSettingObj();
    if (grid->GridViewType() != TGridViewType::gvtAuto)
        return;
    TInfoClass infoClass = InfoClass();
    grid->SetGridViewType(infoClass && infoClass->CanShowAsTreeView() ? TGridViewType::gvtTree
                                                                      : TGridViewType::gvtTable);
}

TViewSettingType TViewSetting::ViewSettingType() const
{
    return static_cast<TViewSettingType>(FieldByName(ViewSettingTypeField).AsInteger());
}

void TViewSetting::SetViewSettingType(TViewSettingType AValue)
{
    FieldByName(ViewSettingTypeField).SetAsInteger(static_cast<int32_t>(AValue));
}

// Writes the object back first, so that the text includes changes made through it. Reading can
// therefore put the record into edit mode.
QString TViewSetting::GeneralViewSetting()
{
    WriteBackGeneralViewSetting();
    return FieldByName(GeneralViewSettingField).AsString();
}

void TViewSetting::SetGeneralViewSetting(const QString& AValue)
{
    EnsureEditMode();
    FieldByName(GeneralViewSettingField).SetAsString(AValue);
    // An object already in use must take the new text too. Otherwise the next write-back would
    // replace that text with the object's old values.
    if (FGeneralViewSettingObj)
        FGeneralViewSettingObj->SetAsString(AValue);
}

QString TViewSetting::GridViewSetting()
{
    // As with the general setting, the grid object may be ahead of the row, so it is written back
    // before the text is read.
    WriteBackGridViewSetting();
    return FieldByName(GridViewSettingField).AsString();
}

void TViewSetting::SetGridViewSetting(const QString& AValue)
{
    EnsureEditMode();
    FieldByName(GridViewSettingField).SetAsString(AValue);
    if (FGridViewSettingObj)
        FGridViewSettingObj->SetAsString(AValue);
}

// The setting owns the object, and the pointer holds until ResetOtherInfo or the end of the
// setting. The class defaults are taken when the object is built, so the record type should be set
// before the first call.
TGeneralViewSetting* TViewSetting::GeneralViewSettingObj()
{
    if (!FGeneralViewSettingObj) {
        TInfoClass infoClass = InfoClass();
        FGeneralViewSettingObj = std::make_unique<TGeneralViewSetting>(
            infoClass ? infoClass->DefaultGeneralViewSetting() : TGeneralViewSettingRec(),
            FieldByName(GeneralViewSettingField).AsString());
    }
    return FGeneralViewSettingObj.get();
}

TGridViewSetting* TViewSetting::GridViewSettingObj()
{
    if (!FGridViewSettingObj) {
        TInfoClass infoClass = InfoClass();
        // Without a class the grid gets an empty name for the column to stretch.
        FGridViewSettingObj =
            std::make_unique<TGridViewSetting>(infoClass ? infoClass->DefaultStretchColumnFieldName() : QString(),
                                               FieldByName(GridViewSettingField).AsString());
    }
    return FGridViewSettingObj.get();
}

void TViewSetting::PrepareForSave()
{
    TInherited::PrepareForSave();
    if (UserID() == NullID) {
        // Owning the row is no change of the view.
        const bool modified = Modified();
        // Without an open database file object there is no user to enter, and the row stays
        // without an owner.
        if (TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false))
            SetUserID(dbFile->UserID());
        SetModified(modified);
    }
    // Follows the restoring of the modified flag, so that real changes in the objects still mark
    // the record as modified.
    WriteBackGeneralViewSetting();
    WriteBackGridViewSetting();
}

void TViewSetting::WriteBackGeneralViewSetting()
{
    if (FGeneralViewSettingObj)
        WriteBack(GeneralViewSettingField, FGeneralViewSettingObj->AsString());
}

void TViewSetting::WriteBackGridViewSetting()
{
    if (FGridViewSettingObj)
        WriteBack(GridViewSettingField, FGridViewSettingObj->AsString());
}

void TViewSetting::WriteBack(const QString& AFieldName, const QString& AText)
{
    TField& field = FieldByName(AFieldName);
    // An equal text returns before edit mode, so a view whose objects were looked at but not
    // changed stays as it was. The texts are compared as they stand, so a mere difference in their
    // writing counts as a change.
    if (field.AsString() == AText)
        return;
    EnsureEditMode();
    field.SetAsString(AText);
}

// ---- TViewSettingGateway ------------------------------------------------------------------------------

IDataSetSourcePtr TViewSettingGateway::Find(int32_t AInfoTypeID, TViewSettingType AViewSettingType, int32_t AFolderID,
                                            TqvDataSetType ADataSetType)
{
    // In SQL a comparison with = does not match NULL, so views that belong to no folder need IS
    // NULL.
    const QString folder = AViewSettingType == TViewSettingType::vstInfoFolder
                               ? Format(QStringLiteral("C_FolderID = %d"), AFolderID)
                               : QStringLiteral("C_FolderID IS NULL");
    return TXoDataGateway::FindByWhere(TableName(),
                                       Format(QStringLiteral("C_InfoTypeID = %d AND C_ViewSettingType = %d AND %s"),
                                              AInfoTypeID, static_cast<int32_t>(AViewSettingType), folder),
                                       ADataSetType);
}

IDataSetSourcePtr TViewSettingGateway::FindForAllInfos(int32_t AInfoTypeID, TqvDataSetType ADataSetType)
{
    // Find ignores the folder for this kind of view, so NullID merely fills the place.
    return Find(AInfoTypeID, TViewSettingType::vstAllInfos, NullID, ADataSetType);
}

IDataSetSourcePtr TViewSettingGateway::FindForDeletedInfos(int32_t AInfoTypeID, TqvDataSetType ADataSetType)
{
    return Find(AInfoTypeID, TViewSettingType::vstDeletedInfos, NullID, ADataSetType);
}

IDataSetSourcePtr TViewSettingGateway::FindForInfoFolder(int32_t AInfoTypeID, int32_t AFolderID,
                                                         TqvDataSetType ADataSetType)
{
    return Find(AInfoTypeID, TViewSettingType::vstInfoFolder, AFolderID, ADataSetType);
}

// Looks up the number of the row without building a setting; NullID means that no row was found or
// its key is empty.
int32_t TViewSettingGateway::GetViewSettingID(int32_t AInfoTypeID, TViewSettingType AViewSettingType, int32_t AFolderID)
{
    IDataSetSourcePtr rows = Find(AInfoTypeID, AViewSettingType, AFolderID, TqvDataSetType::dstReader);
    rows->First();
    if (rows->Eof())
        return NullID;
    const TField& key = rows->DataSet()->FieldByName(QStringLiteral("C_ID"));
    return key.IsNull() ? NullID : key.AsInteger();
}

// ---- TRecentlyVisitedRecordIDs ------------------------------------------------------------------------

TGeneralViewSetting* TRecentlyVisitedRecordIDs::GeneralViewSettingOf(int32_t AInfoTypeID)
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    if (!dbFile || !dbFile->Active())
        return nullptr;
    // The cast also gives null when the file has no setting for this record type, and the callers
    // then do nothing.
    auto* setting = dynamic_cast<TViewSetting*>(dbFile->GetRecentlyVisitedViewSetting(AInfoTypeID));
    return setting ? setting->GeneralViewSettingObj() : nullptr;
}

void TRecentlyVisitedRecordIDs::AddRecentlyVisitedRecordID(int32_t AInfoTypeID, int32_t AID)
{
    // Noting a visit is a side matter, so an exception is reported here and does not reach the
    // caller, whose own work goes on.
    try {
        if (TGeneralViewSetting* setting = GeneralViewSettingOf(AInfoTypeID))
            setting->AddRecentlyVisitedRecordID(AID);
    } catch (...) {
        ReportHandledError(QStringLiteral("keeping the recently visited records"));
    }
}

void TRecentlyVisitedRecordIDs::RemoveRecentlyVisitedRecordID(int32_t AInfoTypeID, int32_t AID)
{
    try {
        // Without an open file or a setting nothing is removed, and the removal handler is not
        // called either.
        if (TGeneralViewSetting* setting = GeneralViewSettingOf(AInfoTypeID))
            setting->RemoveRecentlyVisitedRecordID(AID);
    } catch (...) {
        ReportHandledError(QStringLiteral("keeping the recently visited records"));
    }
}

#include "moc_ViewSetting.cpp"
