/*
 * Keeps the user's and the shared file settings as plain fields and converts them to and from XML
 * text with TXmlSerializer. Reset sets defaults and then reads the text over them, so one object
 * can serve row after row. Settings per record kind sit in parallel arrays, reached through one
 * index looked up by class name. Calendar visibility of event labels is split between a flag array
 * for low ids and a sorted list of hidden higher ids. The shared object also fills in contact
 * field names and messenger titles once its text has been read.
 */
#include "GeneralFileOptions.h"

#include "Format.h"
#include "Options.h"
#include "UserRights.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvDataGatewayBase.h"
#include "qvStrUtils.h"
#include "qvXmlSerializer.h"

#include <algorithm>

namespace {

// The record classes of the eleven kinds, in the order of the per-kind settings.
const char* const InfoClassNames[InfoKindCount] = {"TContact",      "TEvent",      "TTask",       "TDiary",
                                                   "TNote",         "TStickyNote", "TPassword",   "TSoftRegCode",
                                                   "TEmailAccount", "TFTPAccount", "TFavoriteURL"};

} // namespace

// ---- TGeneralFileOptions ---------------------------------------------------------------------------

TGeneralFileOptions::TGeneralFileOptions(const QString& AGeneralFileOptions)
{
    Reset(AGeneralFileOptions);
}

TGeneralFileOptions::~TGeneralFileOptions() = default;

// Reset runs this before reading a text, so that the fields set here carry nothing over from the
// row loaded before.
void TGeneralFileOptions::SetDefaults()
{
    FStartupShowWorkPageKind = TWorkPageKind::wpkToday;
    FStartupShowInfoTypeGUIDString = QString();
    FAutoCopyAttachFiles = true;
    FAutoCopyAttachFilesBaseOnSize = true;
    FNotAutoCopyAttachFileWhenGreaterThanMB = 20;
    FAttachmentViewStyle = TViewStyle::vsIcon;
    FAttachFilePath = QString();
    FHideOtherUsersPrivateData = false;
    FHideOtherUsersTasks = false;
    FCalendarViewKind = TCalendarViewKind::cvkMonth;
    FIncludeTasksInCalendarView = false;
    FHideCompletedTasksInCalendarView = false;
    FDayViewWorkTimeOnly = false;
    FDayViewTimeScale = 30;
    FWeekViewShowAs1Column = false;
    FWeekViewCompressWeekEnd = false;
    FMonthViewCompressWeekEnd = true;
    FYearViewAllDayEventsOnly = false;
    FTimeGridViewWorkTimeOnly = false;
    FShowCalendarDateNavigator = true;
    FDateNavigatorRowCount = 2;
    FDateNavigatorColCount = 1;
    FShowCalendarTaskPane = true;
    FCalendarTaskPaneViewKind = TCalendarTaskPaneViewKind::ctpvkTasksOfSelectedDays;
    FShowNoEndTimeTaskInCalendarTaskPane = true;
    FHideCompletedTaskInCalendarTaskPane = false;
    FCalendarTaskGridViewType = TGridViewType::gvtTree;
    FCalendarTaskPaneLastSelectedRecordID = NullID;
    FShowDaysInToday = 7;
    FShowNoEndTimeTaskInTodayTaskView = true;
    FHideCompletedTaskInTodayTaskView = false;
    FTodayTaskGridViewType = TGridViewType::gvtTree;
    FShowStartTimeInTodayTaskList = false;
    FContactActionsTaskGridViewType = TGridViewType::gvtTree;
    FHidePasswordInView = true;
    FHidePasswordInEdit = true;
    FDiaryViewKind = TDiaryViewKind::dvkDateView;
    FDiaryViewLastSelectedDateRangeKind = TDiaryDateRangeKind::ddrkAll;
    FDiaryViewLastSelectedYear = 0;
    FDiaryViewLastSelectedMonth = 0;
    FHideCompletedTaskInSubtasksView = false;
    // New records of these kinds are private: event, task, diary, sticky note.
    FDefaultPrivate = {false, true, true, true, false, true, false, false, false, false, false};
    FInfoViewMode = TInfoViewMode::ivmEdit;
    FFolderSortKind.fill(TInfoFolderSortKind::ifskByName);
    FFolderShowHidden.fill(false);
    FViewLastSelectedFolderID.fill(NullID);
    FViewVerticalGridRowHeaderWidth.fill(0);
    FShowInCalendarEventLabels.clear();
    // Labels count as shown until they are hidden: each flag starts true and the list of hidden
    // higher ids starts empty.
    FEventLabelShowInCalendar.fill(true);
    FEventLabelNotShowInCalendar.clear();
}

// An empty text is not passed to the serializer; it simply means the defaults.
void TGeneralFileOptions::Reset(const QString& AGeneralFileOptions)
{
    SetDefaults();
    if (!AGeneralFileOptions.isEmpty())
        SetAsString(AGeneralFileOptions);
}

QString TGeneralFileOptions::AsString()
{
    return TXmlSerializer::Serialize(this);
}

// Reads over the current values without going back to the defaults; callers that need a fresh
// start use Reset. The corrections below must follow the read, or the text would undo them.
void TGeneralFileOptions::SetAsString(const QString& AValue)
{
    TXmlSerializer::Deserialize(this, AValue);
    // Stays on whatever the text holds.
    FAutoCopyAttachFiles = true;
    // Only the day and month views are accepted from a text; a stored value of another kind
    // becomes the month view.
    if (FCalendarViewKind != TCalendarViewKind::cvkDay && FCalendarViewKind != TCalendarViewKind::cvkMonth)
        FCalendarViewKind = TCalendarViewKind::cvkMonth;
}

// Derives the mode from the user's rights at each call and leaves the stored choice alone, so that
// choice applies again once the rights allow it. The right to edit other users' data counts only
// for someone who can access that data: a user who sees it but may not edit it gets browse mode.
TInfoViewMode TGeneralFileOptions::InfoViewMode() const
{
    const bool mayEdit = TUserRights::CanEditData() && TUserRights::CanEditPublicData() &&
                         (!TUserRights::CanAccessOtherUsersData() || TUserRights::CanEditOtherUsersData());
    return mayEdit ? FInfoViewMode : TInfoViewMode::ivmBrowse;
}

// ---- Event labels ------------------------------------------------------------------------------------

bool TGeneralFileOptions::GetEventLabelShowInCalendar(int32_t AEventLabelID) const
{
    if (AEventLabelID < 1)
        return true;
    // Ids from 1 to EventLabelFlagCount have a flag at index id - 1. Higher ids are shown unless
    // they are in the hidden list, which must stay sorted for the binary search.
    if (AEventLabelID <= EventLabelFlagCount)
        return FEventLabelShowInCalendar[static_cast<size_t>(AEventLabelID - 1)];
    return !std::binary_search(FEventLabelNotShowInCalendar.begin(), FEventLabelNotShowInCalendar.end(), AEventLabelID);
}

void TGeneralFileOptions::SetEventLabelShowInCalendar(int32_t AEventLabelID, bool AShow)
{
    if (AEventLabelID < 1)
        return;
    if (AEventLabelID <= EventLabelFlagCount) {
        FEventLabelShowInCalendar[static_cast<size_t>(AEventLabelID - 1)] = AShow;
        return;
    }
    // The lower bound is both the place to look and the place to insert, which keeps the list
    // sorted and free of duplicates. If it holds 200 and 400, hiding 300 puts it between them,
    // hiding 300 again changes nothing, and showing it takes it out.
    auto& hidden = FEventLabelNotShowInCalendar;
    auto it = std::lower_bound(hidden.begin(), hidden.end(), AEventLabelID);
    const bool present = it != hidden.end() && *it == AEventLabelID;
    if (!AShow && !present)
        hidden.insert(it, AEventLabelID);
    else if (AShow && present)
        hidden.erase(it);
}

// Takes the flags all together or not at all: an empty text or one with another number of flags
// leaves them unchanged. Hidden ids beyond the flag array are not touched.
void TGeneralFileOptions::SetShowInCalendarEventLabels(const QString& AValue)
{
    if (AValue.isEmpty())
        return;
    const TBooleanDynArray flags = TStrUtils::DelimitedStrToBoolArray(AValue, QStringLiteral(","), true);
    if (flags.size() != EventLabelFlagCount)
        return;
    for (int i = 0; i < EventLabelFlagCount; ++i)
        FEventLabelShowInCalendar[static_cast<size_t>(i)] = flags.at(i);
}

// Joins both stores into one list, flagged ids first. It comes out in ascending order because the
// ids in the second store are higher and already sorted. With the flags at index 1 and 4 off and
// no higher id hidden, the text is "2,5".
QString TGeneralFileOptions::NotShowInCalendarEventLabelIDs() const
{
    QStringList ids;
    for (int i = 0; i < EventLabelFlagCount; ++i)
        if (!FEventLabelShowInCalendar[static_cast<size_t>(i)])
            ids << QString::number(i + 1);
    for (int32_t id : FEventLabelNotShowInCalendar)
        ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

// Replaces the whole selection: everything is shown again first, then each listed id is hidden.
// Parts that are no integer are skipped, so an empty text, which splits into one empty part,
// leaves all labels shown. Ids below 1 are ignored by the setter, and a repeated id has no further
// effect.
void TGeneralFileOptions::SetNotShowInCalendarEventLabelIDs(const QString& AValue)
{
    FEventLabelShowInCalendar.fill(true);
    FEventLabelNotShowInCalendar.clear();
    const QStringList parts = AValue.split(QLatin1Char(','));
    for (const QString& part : parts) {
        bool ok = false;
        const int32_t id = part.trimmed().toInt(&ok);
        if (ok)
            SetEventLabelShowInCalendar(id, false);
    }
}

// Only hidden ids are stored, so the shown ones have to be worked out from the labels in the open
// file. The result follows C_Order, omits deleted labels, and is empty when no file is open.
TIntegerDynArray TGeneralFileOptions::ShowInCalendarEventLabelIDs() const
{
    TIntegerDynArray result;
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    TqvConnectionBase* conn = dbFile && dbFile->Active() ? dbFile->Conn() : nullptr;
    if (!conn)
        return result;
    IDataSetSourcePtr labels = TDataGateway::FindByWhere(
        conn, QStringLiteral("T_EventLabel"), QStringLiteral("C_DeletedFlag = %1").arg(conn->BoolToSQL(false)),
        TqvDataSetType::dstReader, QStringLiteral("C_ID"), QStringLiteral("C_Order"));
    for (labels->First(); !labels->Eof(); labels->Next()) {
        const int32_t id = labels->FieldByName(QStringLiteral("C_ID")).AsInteger();
        if (GetEventLabelShowInCalendar(id))
            result << id;
    }
    return result;
}

// Sets every label that is not deleted, hiding those missing from AValue; an empty array hides
// them all. Ids that the query does not return, such as those of deleted labels, keep their
// setting. Without an open file nothing changes, because the labels to hide cannot be found.
void TGeneralFileOptions::SetShowInCalendarEventLabelIDs(const TIntegerDynArray& AValue)
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    TqvConnectionBase* conn = dbFile && dbFile->Active() ? dbFile->Conn() : nullptr;
    if (!conn)
        return;
    IDataSetSourcePtr labels = TDataGateway::FindByWhere(
        conn, QStringLiteral("T_EventLabel"), QStringLiteral("C_DeletedFlag = %1").arg(conn->BoolToSQL(false)),
        TqvDataSetType::dstReader, QStringLiteral("C_ID"), QStringLiteral("C_Order"));
    for (labels->First(); !labels->Eof(); labels->Next()) {
        const int32_t id = labels->FieldByName(QStringLiteral("C_ID")).AsInteger();
        SetEventLabelShowInCalendar(id, AValue.contains(id));
    }
}

// ---- Per record kind -----------------------------------------------------------------------------------

int TGeneralFileOptions::InfoKindIndex(TDomainClass AInfoClass)
{
    if (!AInfoClass)
        return -1;
    // The position found is the index into all the per-kind arrays, so the order of the names must
    // match theirs: TTask gives 2. The whole name is compared, so a descendant with a name of its
    // own gives -1, as a null class does.
    for (int i = 0; i < InfoKindCount; ++i)
        if (AInfoClass->ClassName() == QLatin1String(InfoClassNames[i]))
            return i;
    return -1;
}

// A class that is not one of the kinds reads as sorted by name, the same as the default.
TInfoFolderSortKind TGeneralFileOptions::GetInfoFolderSortKind(TDomainClass AInfoClass) const
{
    const int index = InfoKindIndex(AInfoClass);
    return index < 0 ? TInfoFolderSortKind::ifskByName : FFolderSortKind[static_cast<size_t>(index)];
}

// A class without an index is ignored, here and in the other per-kind setters.
void TGeneralFileOptions::SetInfoFolderSortKind(TDomainClass AInfoClass, TInfoFolderSortKind AValue)
{
    const int index = InfoKindIndex(AInfoClass);
    if (index >= 0)
        SetKindValue(FFolderSortKind[static_cast<size_t>(index)], AValue, TInfoFolderSortKind::ifskByOrder);
}

bool TGeneralFileOptions::GetInfoFolderShowHidden(TDomainClass AInfoClass) const
{
    const int index = InfoKindIndex(AInfoClass);
    return index >= 0 && FFolderShowHidden[static_cast<size_t>(index)];
}

void TGeneralFileOptions::SetInfoFolderShowHidden(TDomainClass AInfoClass, bool AValue)
{
    const int index = InfoKindIndex(AInfoClass);
    if (index >= 0)
        FFolderShowHidden[static_cast<size_t>(index)] = AValue;
}

// False for a class that is not one of the kinds, so its new records do not start private.
bool TGeneralFileOptions::GetInfoDefaultPrivate(TDomainClass AInfoClass) const
{
    const int index = InfoKindIndex(AInfoClass);
    return index >= 0 && FDefaultPrivate[static_cast<size_t>(index)];
}

void TGeneralFileOptions::SetInfoDefaultPrivate(TDomainClass AInfoClass, bool AValue)
{
    const int index = InfoKindIndex(AInfoClass);
    if (index >= 0)
        FDefaultPrivate[static_cast<size_t>(index)] = AValue;
}

// NullID, the value for no folder selected, also answers for a class that is not one of the kinds.
int32_t TGeneralFileOptions::GetInfoViewLastSelectedFolderID(TDomainClass AInfoClass) const
{
    const int index = InfoKindIndex(AInfoClass);
    return index < 0 ? NullID : FViewLastSelectedFolderID[static_cast<size_t>(index)];
}

void TGeneralFileOptions::SetInfoViewLastSelectedFolderID(TDomainClass AInfoClass, int32_t AValue)
{
    const int index = InfoKindIndex(AInfoClass);
    if (index >= 0)
        FViewLastSelectedFolderID[static_cast<size_t>(index)] = AValue;
}

int32_t TGeneralFileOptions::GetInfoViewVerticalGridRowHeaderWidth(TDomainClass AInfoClass) const
{
    const int index = InfoKindIndex(AInfoClass);
    return index < 0 ? 0 : FViewVerticalGridRowHeaderWidth[static_cast<size_t>(index)];
}

void TGeneralFileOptions::SetInfoViewVerticalGridRowHeaderWidth(TDomainClass AInfoClass, int32_t AValue)
{
    const int index = InfoKindIndex(AInfoClass);
    if (index >= 0)
        FViewVerticalGridRowHeaderWidth[static_cast<size_t>(index)] = AValue;
}

// ---- TGlobalGeneralFileOptions ---------------------------------------------------------------------

TGlobalGeneralFileOptions::TGlobalGeneralFileOptions(const QString& AGeneralFileOptions)
{
    Reset(AGeneralFileOptions);
}

TGlobalGeneralFileOptions::~TGlobalGeneralFileOptions() = default;

void TGlobalGeneralFileOptions::SetDefaults()
{
    FIsPureFirebirdFile = false;
    FT.clear();
    FP.clear();
    FHiddenGroupIDs.clear();
    FUserRights.clear();
    FUserDepartments.clear();
    FUserJobTitles.clear();
    FHasLastSyncTime = false;
    FLastSyncTime = 0;
    // Left empty rather than given their default texts, so that FillEmptyNames can tell whether
    // the stored text supplied any.
    FIMTitles.fill(QString());
    FContactCustomFieldNames.fill(QString());
}

// The names are filled in last, so those read from the text take precedence; an empty text gets
// the default names as well.
void TGlobalGeneralFileOptions::Reset(const QString& AGeneralFileOptions)
{
    SetDefaults();
    if (!AGeneralFileOptions.isEmpty())
        TXmlSerializer::Deserialize(this, AGeneralFileOptions);
    FillEmptyNames();
}

QString TGlobalGeneralFileOptions::AsString()
{
    return TXmlSerializer::Serialize(this);
}

// Unlike Reset, this does not return to the defaults before reading.
void TGlobalGeneralFileOptions::SetAsString(const QString& AValue)
{
    TXmlSerializer::Deserialize(this, AValue);
    FillEmptyNames();
}

// The first entry decides for its whole set. If it is empty, all entries are replaced, even later
// ones that hold a text; if it is filled, later empty entries stay empty. The four titles come
// from the program options, and the field names are made from a format with the numbers from 1 up.
void TGlobalGeneralFileOptions::FillEmptyNames()
{
    if (FIMTitles[0].isEmpty()) {
        TOptions* options = TOptions::Sole();
        FIMTitles = {options->IM1Title(), options->IM2Title(), options->IM3Title(), options->IM4Title()};
    }
    if (FContactCustomFieldNames[0].isEmpty()) {
        const QString format = TXoRSStore::Sole()->ContactCustomFieldNameFmt();
        for (int i = 0; i < CustomFieldCount; ++i)
            FContactCustomFieldNames[static_cast<size_t>(i)] = Format(format, i + 1);
    }
}

// Titles are numbered 1 to 4, so title 1 is at index 0; another number gives an empty text.
QString TGlobalGeneralFileOptions::IMTitle(int AIndex) const
{
    return AIndex >= 1 && AIndex <= 4 ? FIMTitles[static_cast<size_t>(AIndex - 1)] : QString();
}

// A number outside 1 to 4 is ignored. Emptying title 1 makes the next FillEmptyNames replace all
// four.
void TGlobalGeneralFileOptions::SetIMTitle(int AIndex, const QString& AValue)
{
    if (AIndex >= 1 && AIndex <= 4)
        FIMTitles[static_cast<size_t>(AIndex - 1)] = AValue;
}

// Counts from 1 to CustomFieldCount; a number outside that range gives an empty text instead of
// reading past the array.
QString TGlobalGeneralFileOptions::ContactCustomFieldName(int AIndex) const
{
    return AIndex >= 1 && AIndex <= CustomFieldCount ? FContactCustomFieldNames[static_cast<size_t>(AIndex - 1)]
                                                     : QString();
}

void TGlobalGeneralFileOptions::SetContactCustomFieldName(int AIndex, const QString& AValue)
{
    if (AIndex >= 1 && AIndex <= CustomFieldCount)
        FContactCustomFieldNames[static_cast<size_t>(AIndex - 1)] = AValue;
}

#include "moc_GeneralFileOptions.cpp"
