/*
 * Two QObject classes keep a data file's settings in typed fields and exchange them with XML text
 * through their Q_PROPERTY lists. The constructor and Reset set the defaults first and then hand a
 * non-empty text to SetAsString, which writes it through the property setters and afterwards
 * corrects a few values; AsString goes the other way through the READ functions. Property names
 * and their order are therefore part of the stored format: a renamed property no longer finds its
 * old value. SetAsString alone leaves a property missing from the text at its previous value,
 * while Reset brings it back to its default. No property has a NOTIFY signal, so code that shows a
 * setting must read it again after a change.
 */
#pragma once

// The settings objects that a data file keeps as XML text (the serializer's
// form: every published property in declaration order on a root element named
// after the class; reading applies the properties a text holds, in declaration
// order, and leaves the others as they are):
// - TGeneralFileOptions: one user's view and behaviour settings inside the data
//   file (T_FileOptions.C_GeneralFileOptions of the user's row);
// - TGlobalGeneralFileOptions: the settings every user of the file shares
//   (T_GlobalFileOptions.C_GeneralFileOptions).
// Both are plain objects owned by their creator; the file-options singletons
// hold one each.

#include "DateTimeCore.h"
#include "FileOptionTypes.h"
#include "qvAttachmentOptions.h"
#include "qvDomainBase.h"
#include "qvGridViewSetting.h"
#include "qvTypes.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The eleven record kinds in the order of every per-kind family of settings:
// contact, event, task, diary, note, sticky note, password, software
// registration code, e-mail account, FTP account, favourite URL.
inline constexpr int InfoKindCount = 11;

// Per-user settings. A new setting needs a Q_PROPERTY line, a getter and setter, a field and a
// default, because the scalar fields have no initialisers of their own. A QObject cannot be
// copied, so settings move to another instance as text, for example with Reset(Other.AsString());
// such a copy also goes through the corrections SetAsString makes. The order of the Q_PROPERTY
// lines matters for the two event label properties, where the later one has to be applied last.
class TGeneralFileOptions : public QObject {
    Q_OBJECT
    Q_PROPERTY(TWorkPageKind StartupShowWorkPageKind READ StartupShowWorkPageKind WRITE SetStartupShowWorkPageKind)
    Q_PROPERTY(
        QString StartupShowInfoTypeGUIDString READ StartupShowInfoTypeGUIDString WRITE SetStartupShowInfoTypeGUIDString)
    Q_PROPERTY(bool AutoCopyAttachFiles READ AutoCopyAttachFiles WRITE SetAutoCopyAttachFiles)
    Q_PROPERTY(
        bool AutoCopyAttachFilesBaseOnSize READ AutoCopyAttachFilesBaseOnSize WRITE SetAutoCopyAttachFilesBaseOnSize)
    Q_PROPERTY(int NotAutoCopyAttachFileWhenGreaterThanMB READ NotAutoCopyAttachFileWhenGreaterThanMB WRITE
                   SetNotAutoCopyAttachFileWhenGreaterThanMB)
    Q_PROPERTY(TViewStyle AttachmentViewStyle READ AttachmentViewStyle WRITE SetAttachmentViewStyle)
    Q_PROPERTY(QString AttachFilePath READ AttachFilePath WRITE SetAttachFilePath)
    Q_PROPERTY(bool HideOtherUsersPrivateData READ HideOtherUsersPrivateData WRITE SetHideOtherUsersPrivateData)
    Q_PROPERTY(bool HideOtherUsersTasks READ HideOtherUsersTasks WRITE SetHideOtherUsersTasks)
    Q_PROPERTY(bool ContactDefaultPrivate READ ContactDefaultPrivate WRITE SetContactDefaultPrivate)
    Q_PROPERTY(bool EventDefaultPrivate READ EventDefaultPrivate WRITE SetEventDefaultPrivate)
    Q_PROPERTY(bool TaskDefaultPrivate READ TaskDefaultPrivate WRITE SetTaskDefaultPrivate)
    Q_PROPERTY(bool DiaryDefaultPrivate READ DiaryDefaultPrivate WRITE SetDiaryDefaultPrivate)
    Q_PROPERTY(bool NoteDefaultPrivate READ NoteDefaultPrivate WRITE SetNoteDefaultPrivate)
    Q_PROPERTY(bool StickyNoteDefaultPrivate READ StickyNoteDefaultPrivate WRITE SetStickyNoteDefaultPrivate)
    Q_PROPERTY(bool PasswordDefaultPrivate READ PasswordDefaultPrivate WRITE SetPasswordDefaultPrivate)
    Q_PROPERTY(bool SoftRegCodeDefaultPrivate READ SoftRegCodeDefaultPrivate WRITE SetSoftRegCodeDefaultPrivate)
    Q_PROPERTY(bool EmailAccountDefaultPrivate READ EmailAccountDefaultPrivate WRITE SetEmailAccountDefaultPrivate)
    Q_PROPERTY(bool FTPAccountDefaultPrivate READ FTPAccountDefaultPrivate WRITE SetFTPAccountDefaultPrivate)
    Q_PROPERTY(bool FavoriteURLDefaultPrivate READ FavoriteURLDefaultPrivate WRITE SetFavoriteURLDefaultPrivate)
    Q_PROPERTY(TInfoViewMode InfoViewMode READ StoredInfoViewMode WRITE SetInfoViewMode)
    Q_PROPERTY(TInfoFolderSortKind ContactFolderSortKind READ ContactFolderSortKind WRITE SetContactFolderSortKind)
    Q_PROPERTY(TInfoFolderSortKind EventFolderSortKind READ EventFolderSortKind WRITE SetEventFolderSortKind)
    Q_PROPERTY(TInfoFolderSortKind TaskFolderSortKind READ TaskFolderSortKind WRITE SetTaskFolderSortKind)
    Q_PROPERTY(TInfoFolderSortKind DiaryFolderSortKind READ DiaryFolderSortKind WRITE SetDiaryFolderSortKind)
    Q_PROPERTY(TInfoFolderSortKind NoteFolderSortKind READ NoteFolderSortKind WRITE SetNoteFolderSortKind)
    Q_PROPERTY(
        TInfoFolderSortKind StickyNoteFolderSortKind READ StickyNoteFolderSortKind WRITE SetStickyNoteFolderSortKind)
    Q_PROPERTY(TInfoFolderSortKind PasswordFolderSortKind READ PasswordFolderSortKind WRITE SetPasswordFolderSortKind)
    Q_PROPERTY(
        TInfoFolderSortKind SoftRegCodeFolderSortKind READ SoftRegCodeFolderSortKind WRITE SetSoftRegCodeFolderSortKind)
    Q_PROPERTY(TInfoFolderSortKind EmailAccountFolderSortKind READ EmailAccountFolderSortKind WRITE
                   SetEmailAccountFolderSortKind)
    Q_PROPERTY(
        TInfoFolderSortKind FTPAccountFolderSortKind READ FTPAccountFolderSortKind WRITE SetFTPAccountFolderSortKind)
    Q_PROPERTY(
        TInfoFolderSortKind FavoriteURLFolderSortKind READ FavoriteURLFolderSortKind WRITE SetFavoriteURLFolderSortKind)
    Q_PROPERTY(bool ContactFolderShowHidden READ ContactFolderShowHidden WRITE SetContactFolderShowHidden)
    Q_PROPERTY(bool EventFolderShowHidden READ EventFolderShowHidden WRITE SetEventFolderShowHidden)
    Q_PROPERTY(bool TaskFolderShowHidden READ TaskFolderShowHidden WRITE SetTaskFolderShowHidden)
    Q_PROPERTY(bool DiaryFolderShowHidden READ DiaryFolderShowHidden WRITE SetDiaryFolderShowHidden)
    Q_PROPERTY(bool NoteFolderShowHidden READ NoteFolderShowHidden WRITE SetNoteFolderShowHidden)
    Q_PROPERTY(bool StickyNoteFolderShowHidden READ StickyNoteFolderShowHidden WRITE SetStickyNoteFolderShowHidden)
    Q_PROPERTY(bool PasswordFolderShowHidden READ PasswordFolderShowHidden WRITE SetPasswordFolderShowHidden)
    Q_PROPERTY(bool SoftRegCodeFolderShowHidden READ SoftRegCodeFolderShowHidden WRITE SetSoftRegCodeFolderShowHidden)
    Q_PROPERTY(
        bool EmailAccountFolderShowHidden READ EmailAccountFolderShowHidden WRITE SetEmailAccountFolderShowHidden)
    Q_PROPERTY(bool FTPAccountFolderShowHidden READ FTPAccountFolderShowHidden WRITE SetFTPAccountFolderShowHidden)
    Q_PROPERTY(bool FavoriteURLFolderShowHidden READ FavoriteURLFolderShowHidden WRITE SetFavoriteURLFolderShowHidden)
    Q_PROPERTY(int ContactViewLastSelectedFolderID READ ContactViewLastSelectedFolderID WRITE
                   SetContactViewLastSelectedFolderID)
    Q_PROPERTY(
        int EventViewLastSelectedFolderID READ EventViewLastSelectedFolderID WRITE SetEventViewLastSelectedFolderID)
    Q_PROPERTY(int TaskViewLastSelectedFolderID READ TaskViewLastSelectedFolderID WRITE SetTaskViewLastSelectedFolderID)
    Q_PROPERTY(
        int DiaryViewLastSelectedFolderID READ DiaryViewLastSelectedFolderID WRITE SetDiaryViewLastSelectedFolderID)
    Q_PROPERTY(int NoteViewLastSelectedFolderID READ NoteViewLastSelectedFolderID WRITE SetNoteViewLastSelectedFolderID)
    Q_PROPERTY(int StickyNoteViewLastSelectedFolderID READ StickyNoteViewLastSelectedFolderID WRITE
                   SetStickyNoteViewLastSelectedFolderID)
    Q_PROPERTY(int PasswordViewLastSelectedFolderID READ PasswordViewLastSelectedFolderID WRITE
                   SetPasswordViewLastSelectedFolderID)
    Q_PROPERTY(int SoftRegCodeViewLastSelectedFolderID READ SoftRegCodeViewLastSelectedFolderID WRITE
                   SetSoftRegCodeViewLastSelectedFolderID)
    Q_PROPERTY(int EmailAccountViewLastSelectedFolderID READ EmailAccountViewLastSelectedFolderID WRITE
                   SetEmailAccountViewLastSelectedFolderID)
    Q_PROPERTY(int FTPAccountViewLastSelectedFolderID READ FTPAccountViewLastSelectedFolderID WRITE
                   SetFTPAccountViewLastSelectedFolderID)
    Q_PROPERTY(int FavoriteURLViewLastSelectedFolderID READ FavoriteURLViewLastSelectedFolderID WRITE
                   SetFavoriteURLViewLastSelectedFolderID)
    Q_PROPERTY(int ContactViewVerticalGridRowHeaderWidth READ ContactViewVerticalGridRowHeaderWidth WRITE
                   SetContactViewVerticalGridRowHeaderWidth)
    Q_PROPERTY(int EventViewVerticalGridRowHeaderWidth READ EventViewVerticalGridRowHeaderWidth WRITE
                   SetEventViewVerticalGridRowHeaderWidth)
    Q_PROPERTY(int TaskViewVerticalGridRowHeaderWidth READ TaskViewVerticalGridRowHeaderWidth WRITE
                   SetTaskViewVerticalGridRowHeaderWidth)
    Q_PROPERTY(int DiaryViewVerticalGridRowHeaderWidth READ DiaryViewVerticalGridRowHeaderWidth WRITE
                   SetDiaryViewVerticalGridRowHeaderWidth)
    Q_PROPERTY(int NoteViewVerticalGridRowHeaderWidth READ NoteViewVerticalGridRowHeaderWidth WRITE
                   SetNoteViewVerticalGridRowHeaderWidth)
    Q_PROPERTY(int StickyNoteViewVerticalGridRowHeaderWidth READ StickyNoteViewVerticalGridRowHeaderWidth WRITE
                   SetStickyNoteViewVerticalGridRowHeaderWidth)
    Q_PROPERTY(int PasswordViewVerticalGridRowHeaderWidth READ PasswordViewVerticalGridRowHeaderWidth WRITE
                   SetPasswordViewVerticalGridRowHeaderWidth)
    Q_PROPERTY(int SoftRegCodeViewVerticalGridRowHeaderWidth READ SoftRegCodeViewVerticalGridRowHeaderWidth WRITE
                   SetSoftRegCodeViewVerticalGridRowHeaderWidth)
    Q_PROPERTY(int EmailAccountViewVerticalGridRowHeaderWidth READ EmailAccountViewVerticalGridRowHeaderWidth WRITE
                   SetEmailAccountViewVerticalGridRowHeaderWidth)
    Q_PROPERTY(int FTPAccountViewVerticalGridRowHeaderWidth READ FTPAccountViewVerticalGridRowHeaderWidth WRITE
                   SetFTPAccountViewVerticalGridRowHeaderWidth)
    Q_PROPERTY(int FavoriteURLViewVerticalGridRowHeaderWidth READ FavoriteURLViewVerticalGridRowHeaderWidth WRITE
                   SetFavoriteURLViewVerticalGridRowHeaderWidth)
    Q_PROPERTY(TCalendarViewKind CalendarViewKind READ CalendarViewKind WRITE SetCalendarViewKind)
    Q_PROPERTY(bool IncludeTasksInCalendarView READ IncludeTasksInCalendarView WRITE SetIncludeTasksInCalendarView)
    Q_PROPERTY(bool HideCompletedTasksInCalendarView READ HideCompletedTasksInCalendarView WRITE
                   SetHideCompletedTasksInCalendarView)
    Q_PROPERTY(bool DayViewWorkTimeOnly READ DayViewWorkTimeOnly WRITE SetDayViewWorkTimeOnly)
    Q_PROPERTY(int DayViewTimeScale READ DayViewTimeScale WRITE SetDayViewTimeScale)
    Q_PROPERTY(bool WeekViewShowAs1Column READ WeekViewShowAs1Column WRITE SetWeekViewShowAs1Column)
    Q_PROPERTY(bool WeekViewCompressWeekEnd READ WeekViewCompressWeekEnd WRITE SetWeekViewCompressWeekEnd)
    Q_PROPERTY(bool MonthViewCompressWeekEnd READ MonthViewCompressWeekEnd WRITE SetMonthViewCompressWeekEnd)
    Q_PROPERTY(bool YearViewAllDayEventsOnly READ YearViewAllDayEventsOnly WRITE SetYearViewAllDayEventsOnly)
    Q_PROPERTY(bool TimeGridViewWorkTimeOnly READ TimeGridViewWorkTimeOnly WRITE SetTimeGridViewWorkTimeOnly)
    Q_PROPERTY(bool ShowCalendarDateNavigator READ ShowCalendarDateNavigator WRITE SetShowCalendarDateNavigator)
    Q_PROPERTY(int DateNavigatorRowCount READ DateNavigatorRowCount WRITE SetDateNavigatorRowCount)
    Q_PROPERTY(int DateNavigatorColCount READ DateNavigatorColCount WRITE SetDateNavigatorColCount)
    Q_PROPERTY(bool ShowCalendarTaskPane READ ShowCalendarTaskPane WRITE SetShowCalendarTaskPane)
    Q_PROPERTY(TCalendarTaskPaneViewKind CalendarTaskPaneViewKind READ CalendarTaskPaneViewKind WRITE
                   SetCalendarTaskPaneViewKind)
    Q_PROPERTY(bool ShowNoEndTimeTaskInCalendarTaskPane READ ShowNoEndTimeTaskInCalendarTaskPane WRITE
                   SetShowNoEndTimeTaskInCalendarTaskPane)
    Q_PROPERTY(bool HideCompletedTaskInCalendarTaskPane READ HideCompletedTaskInCalendarTaskPane WRITE
                   SetHideCompletedTaskInCalendarTaskPane)
    Q_PROPERTY(TGridViewType CalendarTaskGridViewType READ CalendarTaskGridViewType WRITE SetCalendarTaskGridViewType)
    Q_PROPERTY(int CalendarTaskPaneLastSelectedRecordID READ CalendarTaskPaneLastSelectedRecordID WRITE
                   SetCalendarTaskPaneLastSelectedRecordID)
    Q_PROPERTY(QString ShowInCalendarEventLabels READ ShowInCalendarEventLabels WRITE SetShowInCalendarEventLabels)
    Q_PROPERTY(QString NotShowInCalendarEventLabelIDs READ NotShowInCalendarEventLabelIDs WRITE
                   SetNotShowInCalendarEventLabelIDs)
    Q_PROPERTY(int ShowDaysInToday READ ShowDaysInToday WRITE SetShowDaysInToday)
    Q_PROPERTY(bool ShowNoEndTimeTaskInTodayTaskView READ ShowNoEndTimeTaskInTodayTaskView WRITE
                   SetShowNoEndTimeTaskInTodayTaskView)
    Q_PROPERTY(bool HideCompletedTaskInTodayTaskView READ HideCompletedTaskInTodayTaskView WRITE
                   SetHideCompletedTaskInTodayTaskView)
    Q_PROPERTY(TGridViewType TodayTaskGridViewType READ TodayTaskGridViewType WRITE SetTodayTaskGridViewType)
    Q_PROPERTY(
        bool ShowStartTimeInTodayTaskList READ ShowStartTimeInTodayTaskList WRITE SetShowStartTimeInTodayTaskList)
    Q_PROPERTY(TGridViewType ContactActionsTaskGridViewType READ ContactActionsTaskGridViewType WRITE
                   SetContactActionsTaskGridViewType)
    Q_PROPERTY(bool HidePasswordInView READ HidePasswordInView WRITE SetHidePasswordInView)
    Q_PROPERTY(bool HidePasswordInEdit READ HidePasswordInEdit WRITE SetHidePasswordInEdit)
    Q_PROPERTY(TDiaryViewKind DiaryViewKind READ DiaryViewKind WRITE SetDiaryViewKind)
    Q_PROPERTY(TDiaryDateRangeKind DiaryViewLastSelectedDateRangeKind READ DiaryViewLastSelectedDateRangeKind WRITE
                   SetDiaryViewLastSelectedDateRangeKind)
    Q_PROPERTY(int DiaryViewLastSelectedYear READ DiaryViewLastSelectedYear WRITE SetDiaryViewLastSelectedYear)
    Q_PROPERTY(int DiaryViewLastSelectedMonth READ DiaryViewLastSelectedMonth WRITE SetDiaryViewLastSelectedMonth)
    Q_PROPERTY(bool HideCompletedTaskInSubtasksView READ HideCompletedTaskInSubtasksView WRITE
                   SetHideCompletedTaskInSubtasksView)
public:
    // The event labels 1 to this number keep their flags in an array (the
    // older stored form has one flag per label of this range).
    static constexpr int32_t EventLabelFlagCount = 50;

    // The defaults, then the text when it is not empty (see SetAsString).
    explicit TGeneralFileOptions(const QString& AGeneralFileOptions = QString());
    // The constructor takes no QObject parent, so an instance is not deleted along with some other
    // object unless a caller sets a parent for it later.
    ~TGeneralFileOptions() override;

    // The XML text.
    QString AsString();
    // Reads a text over the current values; afterwards AutoCopyAttachFiles is
    // true, and a calendar view other than the day and the month view is the
    // month view (only those two survive a restart of the calendar).
    void SetAsString(const QString& AValue);
    // The defaults, then the text when it is not empty.
    void Reset(const QString& AGeneralFileOptions);

    // The stored view mode, but ivmBrowse for a user who may not edit data or
    // public data, or who may access other users' data without the right to
    // edit it.
    TInfoViewMode InfoViewMode() const;
    // The value as stored (the XML form keeps it whatever the user's rights).
    TInfoViewMode StoredInfoViewMode() const { return FInfoViewMode; }
    // Changes only the stored mode, so for a user with restricted rights InfoViewMode() can still
    // answer ivmBrowse right after another mode was set. Code that copies settings should read
    // StoredInfoViewMode(): passing the result of InfoViewMode() back in here would replace the
    // user's own choice with the mode forced by the rights.
    void SetInfoViewMode(TInfoViewMode AValue) { SetKindValue(FInfoViewMode, AValue, TInfoViewMode::ivmBrowse); }

    // ---- Event labels shown in the calendar
    // The older form of the flags: always empty (nothing keeps the text).
    // Writing a comma list of exactly 50 Booleans (unreadable ones true) sets
    // the flags of the labels 1 to 50; another count changes nothing.
    QString ShowInCalendarEventLabels() const { return FShowInCalendarEventLabels; }
    // The position in the list is the label id: with false in third place and true in the 49
    // others, label 3 is hidden and the rest of 1 to 50 are shown. A list of 49 or 51 parts is
    // ignored as a whole, not applied in part. This property is declared before
    // NotShowInCalendarEventLabelIDs, so when a text holds both, the id list is applied second and
    // decides the result.
    void SetShowInCalendarEventLabels(const QString& AValue);
    // The ids of the hidden labels: 1 to 50 ascending, then the larger ones in
    // ascending order, joined by ","; empty when every label shows. Writing
    // shows every label, then hides each id of the comma list (parts that are
    // no integer are skipped).
    QString NotShowInCalendarEventLabelIDs() const;
    // Each write replaces the whole set of hidden labels and does not add to it. For example
    // "52,x,0,7,51" hides 7, 51 and 52: x is no integer, and 0 is below the first id that can be
    // hidden. Reading then gives "7,51,52". An empty text shows every label again.
    void SetNotShowInCalendarEventLabelIDs(const QString& AValue);
    // Ids below 1 are always shown and cannot be hidden.
    bool GetEventLabelShowInCalendar(int32_t AEventLabelID) const;
    // The id decides where the flag is kept. Ids 1 to 50 use the fixed array, whose elements count
    // from 0, so label 50 is element 49. From 51 on, only hidden labels are recorded, in the
    // sorted vector, so a large id that is not in it counts as shown. A label that was never
    // touched therefore needs no entry there.
    void SetEventLabelShowInCalendar(int32_t AEventLabelID, bool AShow);
    // The event labels of the open data file that are not deleted, in their
    // order, whose flag says shown. Writing shows each of these labels that
    // is in the array and hides the others.
    TIntegerDynArray ShowInCalendarEventLabelIDs() const;
    // Needs the open data file, because its labels decide which flags are changed. With labels 1,
    // 2 and 3 in the file, the array {2} shows 2 and hides 1 and 3; an empty array hides all
    // three. An id in the array that is not among the file's labels has no effect, and a deleted
    // label keeps the flag it had.
    void SetShowInCalendarEventLabelIDs(const TIntegerDynArray& AValue);

    // ---- Per record kind, by record class (exactly one of the eleven classes,
    // not a descendant); another class reads ifskByName, false, false, the
    // null id and 0, and writing it does nothing.
    TInfoFolderSortKind GetInfoFolderSortKind(TDomainClass AInfoClass) const;
    // Works on the same array element as the named property of that kind: for the contact class
    // this is the value that ContactFolderSortKind() reads and the XML text stores. The class form
    // lets code that handles every record kind alike do without a branch for each.
    void SetInfoFolderSortKind(TDomainClass AInfoClass, TInfoFolderSortKind AValue);
    // The false returned for a class outside the eleven looks the same as a stored false. A caller
    // that must tell them apart has to ask InfoKindIndex first and test for -1.
    bool GetInfoFolderShowHidden(TDomainClass AInfoClass) const;
    // Because a descendant of a record class is not accepted, passing one here is silently
    // ignored: no flag changes and no error is reported.
    void SetInfoFolderShowHidden(TDomainClass AInfoClass, bool AValue);
    bool GetInfoDefaultPrivate(TDomainClass AInfoClass) const;
    // Changes the value for one record kind only; the other ten keep theirs, since each kind has
    // its own element in FDefaultPrivate.
    void SetInfoDefaultPrivate(TDomainClass AInfoClass, bool AValue);
    int32_t GetInfoViewLastSelectedFolderID(TDomainClass AInfoClass) const;
    // A view that knows only its record class can store its folder here. The event class leads to
    // element 1, the one that EventViewLastSelectedFolderID() returns and the serializer writes.
    void SetInfoViewLastSelectedFolderID(TDomainClass AInfoClass, int32_t AValue);
    // A result of 0 is ambiguous: it stands for a class that is not one of the eleven, but the
    // named setters accept any number, so it can also be a width that was stored as 0.
    int32_t GetInfoViewVerticalGridRowHeaderWidth(TDomainClass AInfoClass) const;
    // The width is remembered per record kind, so resizing the row header in the task view leaves
    // the one for events as it was.
    void SetInfoViewVerticalGridRowHeaderWidth(TDomainClass AInfoClass, int32_t AValue);
    // The position of a record class among the eleven (by its class name); -1
    // for any other class.
    static int InfoKindIndex(TDomainClass AInfoClass);

    // ---- The published properties
    TWorkPageKind StartupShowWorkPageKind() const { return FStartupShowWorkPageKind; }
    // Goes through SetKindValue because the value may come from a text holding a number this
    // enumeration does not have; the start page then stays as it was, which after Reset is the
    // default.
    void SetStartupShowWorkPageKind(TWorkPageKind AValue)
    {
        // The last argument names the highest value of the enumeration. If a page kind is added
        // behind wpkRecycleBin, this argument must move to it, or the setter will silently refuse
        // the new kind. The same holds for the other setters that pass a last value to
        // SetKindValue.
        SetKindValue(FStartupShowWorkPageKind, AValue, TWorkPageKind::wpkRecycleBin);
    }
    QString StartupShowInfoTypeGUIDString() const { return FStartupShowInfoTypeGUIDString; }
    // Kept exactly as given. The text is not checked for the form of a GUID, so a reader of this
    // setting has to cope with an empty or malformed one.
    void SetStartupShowInfoTypeGUIDString(const QString& AValue) { FStartupShowInfoTypeGUIDString = AValue; }
    bool AutoCopyAttachFiles() const { return FAutoCopyAttachFiles; }
    // A false set here holds only while the object is not read again: AsString writes the false,
    // but SetAsString puts the value back to true after applying the text. The setting therefore
    // cannot be switched off permanently through the stored form.
    void SetAutoCopyAttachFiles(bool AValue) { FAutoCopyAttachFiles = AValue; }
    bool AutoCopyAttachFilesBaseOnSize() const { return FAutoCopyAttachFilesBaseOnSize; }
    // Says whether the size limit counts. The flag and the limit in megabytes are independent
    // fields: switching the flag off keeps the number, so it is still there when the flag is
    // switched on again.
    void SetAutoCopyAttachFilesBaseOnSize(bool AValue) { FAutoCopyAttachFilesBaseOnSize = AValue; }
    int32_t NotAutoCopyAttachFileWhenGreaterThanMB() const { return FNotAutoCopyAttachFileWhenGreaterThanMB; }
    // Takes any number, including 0 and negative ones. The unit is megabytes, so code that
    // compares it with a file size in bytes must convert first, and in 64 bits: 2048 MB is
    // 2147483648 bytes, one more than an int32_t can hold.
    void SetNotAutoCopyAttachFileWhenGreaterThanMB(int32_t AValue) { FNotAutoCopyAttachFileWhenGreaterThanMB = AValue; }
    TViewStyle AttachmentViewStyle() const { return FAttachmentViewStyle; }
    // The value vsReport is the upper bound for what a text may bring in; an ordinal beyond it
    // leaves the present style in place.
    void SetAttachmentViewStyle(TViewStyle AValue) { SetKindValue(FAttachmentViewStyle, AValue, TViewStyle::vsReport); }
    QString AttachFilePath() const { return FAttachFilePath; }
    // Stores the path as text only. No folder is created or looked up, and separators are not
    // changed.
    void SetAttachFilePath(const QString& AValue) { FAttachFilePath = AValue; }
    bool HideOtherUsersPrivateData() const { return FHideOtherUsersPrivateData; }
    // Separate from HideOtherUsersTasks: this one is about the private records of other users, the
    // other about their tasks, and neither setter touches the other's field.
    void SetHideOtherUsersPrivateData(bool AValue) { FHideOtherUsersPrivateData = AValue; }
    bool HideOtherUsersTasks() const { return FHideOtherUsersTasks; }
    void SetHideOtherUsersTasks(bool AValue) { FHideOtherUsersTasks = AValue; }
    // First of the per-kind families. The number in brackets is the kind's place in the order
    // given at InfoKindCount: contact 0, event 1, and so on up to favourite URL 10. It must agree
    // with InfoKindIndex, or access by record class would reach another kind's setting. The XML
    // text stores names and not these numbers, so the indexes are internal to the object.
    bool ContactDefaultPrivate() const { return FDefaultPrivate[0]; }
    void SetContactDefaultPrivate(bool AValue) { FDefaultPrivate[0] = AValue; }
    bool EventDefaultPrivate() const { return FDefaultPrivate[1]; }
    void SetEventDefaultPrivate(bool AValue) { FDefaultPrivate[1] = AValue; }
    bool TaskDefaultPrivate() const { return FDefaultPrivate[2]; }
    void SetTaskDefaultPrivate(bool AValue) { FDefaultPrivate[2] = AValue; }
    bool DiaryDefaultPrivate() const { return FDefaultPrivate[3]; }
    void SetDiaryDefaultPrivate(bool AValue) { FDefaultPrivate[3] = AValue; }
    bool NoteDefaultPrivate() const { return FDefaultPrivate[4]; }
    void SetNoteDefaultPrivate(bool AValue) { FDefaultPrivate[4] = AValue; }
    // Sticky notes are a kind of their own at index 5 and do not follow the setting of ordinary
    // notes at index 4.
    bool StickyNoteDefaultPrivate() const { return FDefaultPrivate[5]; }
    void SetStickyNoteDefaultPrivate(bool AValue) { FDefaultPrivate[5] = AValue; }
    bool PasswordDefaultPrivate() const { return FDefaultPrivate[6]; }
    void SetPasswordDefaultPrivate(bool AValue) { FDefaultPrivate[6] = AValue; }
    // Index 7 belongs to software registration codes in all five families, which makes a wrong
    // index in one accessor easy to spot against its counterparts.
    bool SoftRegCodeDefaultPrivate() const { return FDefaultPrivate[7]; }
    void SetSoftRegCodeDefaultPrivate(bool AValue) { FDefaultPrivate[7] = AValue; }
    bool EmailAccountDefaultPrivate() const { return FDefaultPrivate[8]; }
    void SetEmailAccountDefaultPrivate(bool AValue) { FDefaultPrivate[8] = AValue; }
    bool FTPAccountDefaultPrivate() const { return FDefaultPrivate[9]; }
    void SetFTPAccountDefaultPrivate(bool AValue) { FDefaultPrivate[9] = AValue; }
    bool FavoriteURLDefaultPrivate() const { return FDefaultPrivate[10]; }
    void SetFavoriteURLDefaultPrivate(bool AValue) { FDefaultPrivate[10] = AValue; }
    // Second family, with the same indexes as the private flags. Unlike those, its setters check
    // the value, since an enumeration read from a text can hold an ordinal without meaning while a
    // bool cannot.
    TInfoFolderSortKind ContactFolderSortKind() const { return FFolderSortKind[0]; }
    void SetContactFolderSortKind(TInfoFolderSortKind AValue)
    {
        // With ifskByOrder as the last value, a stored ordinal above it is dropped and the contact
        // folders keep the sort kind they had. All eleven setters of this family use the same
        // bound, so a new sort kind behind it has to be entered in each of them.
        SetKindValue(FFolderSortKind[0], AValue, TInfoFolderSortKind::ifskByOrder);
    }
    TInfoFolderSortKind EventFolderSortKind() const { return FFolderSortKind[1]; }
    void SetEventFolderSortKind(TInfoFolderSortKind AValue)
    {
        SetKindValue(FFolderSortKind[1], AValue, TInfoFolderSortKind::ifskByOrder);
    }
    TInfoFolderSortKind TaskFolderSortKind() const { return FFolderSortKind[2]; }
    void SetTaskFolderSortKind(TInfoFolderSortKind AValue)
    {
        SetKindValue(FFolderSortKind[2], AValue, TInfoFolderSortKind::ifskByOrder);
    }
    TInfoFolderSortKind DiaryFolderSortKind() const { return FFolderSortKind[3]; }
    void SetDiaryFolderSortKind(TInfoFolderSortKind AValue)
    {
        SetKindValue(FFolderSortKind[3], AValue, TInfoFolderSortKind::ifskByOrder);
    }
    TInfoFolderSortKind NoteFolderSortKind() const { return FFolderSortKind[4]; }
    void SetNoteFolderSortKind(TInfoFolderSortKind AValue)
    {
        SetKindValue(FFolderSortKind[4], AValue, TInfoFolderSortKind::ifskByOrder);
    }
    TInfoFolderSortKind StickyNoteFolderSortKind() const { return FFolderSortKind[5]; }
    void SetStickyNoteFolderSortKind(TInfoFolderSortKind AValue)
    {
        // Only element 5 is passed by reference, so a rejected value for sticky notes has no
        // effect on the sort kind of the other record kinds.
        SetKindValue(FFolderSortKind[5], AValue, TInfoFolderSortKind::ifskByOrder);
    }
    TInfoFolderSortKind PasswordFolderSortKind() const { return FFolderSortKind[6]; }
    void SetPasswordFolderSortKind(TInfoFolderSortKind AValue)
    {
        SetKindValue(FFolderSortKind[6], AValue, TInfoFolderSortKind::ifskByOrder);
    }
    TInfoFolderSortKind SoftRegCodeFolderSortKind() const { return FFolderSortKind[7]; }
    void SetSoftRegCodeFolderSortKind(TInfoFolderSortKind AValue)
    {
        SetKindValue(FFolderSortKind[7], AValue, TInfoFolderSortKind::ifskByOrder);
    }
    TInfoFolderSortKind EmailAccountFolderSortKind() const { return FFolderSortKind[8]; }
    void SetEmailAccountFolderSortKind(TInfoFolderSortKind AValue)
    {
        SetKindValue(FFolderSortKind[8], AValue, TInfoFolderSortKind::ifskByOrder);
    }
    TInfoFolderSortKind FTPAccountFolderSortKind() const { return FFolderSortKind[9]; }
    void SetFTPAccountFolderSortKind(TInfoFolderSortKind AValue)
    {
        SetKindValue(FFolderSortKind[9], AValue, TInfoFolderSortKind::ifskByOrder);
    }
    TInfoFolderSortKind FavoriteURLFolderSortKind() const { return FFolderSortKind[10]; }
    void SetFavoriteURLFolderSortKind(TInfoFolderSortKind AValue)
    {
        // Element 10 is the last one of the array; a further record kind needs a larger
        // InfoKindCount before it can have an accessor like this.
        SetKindValue(FFolderSortKind[10], AValue, TInfoFolderSortKind::ifskByOrder);
    }
    // Third family: whether the folder list of a kind also shows its hidden folders. Which folders
    // are hidden is not stored here; the shared settings carry those ids in HiddenGroupIDs.
    bool ContactFolderShowHidden() const { return FFolderShowHidden[0]; }
    void SetContactFolderShowHidden(bool AValue) { FFolderShowHidden[0] = AValue; }
    bool EventFolderShowHidden() const { return FFolderShowHidden[1]; }
    void SetEventFolderShowHidden(bool AValue) { FFolderShowHidden[1] = AValue; }
    bool TaskFolderShowHidden() const { return FFolderShowHidden[2]; }
    void SetTaskFolderShowHidden(bool AValue) { FFolderShowHidden[2] = AValue; }
    bool DiaryFolderShowHidden() const { return FFolderShowHidden[3]; }
    void SetDiaryFolderShowHidden(bool AValue) { FFolderShowHidden[3] = AValue; }
    bool NoteFolderShowHidden() const { return FFolderShowHidden[4]; }
    void SetNoteFolderShowHidden(bool AValue) { FFolderShowHidden[4] = AValue; }
    bool StickyNoteFolderShowHidden() const { return FFolderShowHidden[5]; }
    void SetStickyNoteFolderShowHidden(bool AValue) { FFolderShowHidden[5] = AValue; }
    bool PasswordFolderShowHidden() const { return FFolderShowHidden[6]; }
    void SetPasswordFolderShowHidden(bool AValue) { FFolderShowHidden[6] = AValue; }
    bool SoftRegCodeFolderShowHidden() const { return FFolderShowHidden[7]; }
    void SetSoftRegCodeFolderShowHidden(bool AValue) { FFolderShowHidden[7] = AValue; }
    bool EmailAccountFolderShowHidden() const { return FFolderShowHidden[8]; }
    void SetEmailAccountFolderShowHidden(bool AValue) { FFolderShowHidden[8] = AValue; }
    bool FTPAccountFolderShowHidden() const { return FFolderShowHidden[9]; }
    void SetFTPAccountFolderShowHidden(bool AValue) { FFolderShowHidden[9] = AValue; }
    bool FavoriteURLFolderShowHidden() const { return FFolderShowHidden[10]; }
    void SetFavoriteURLFolderShowHidden(bool AValue) { FFolderShowHidden[10] = AValue; }
    // Fourth family. The value is only a remembered id, and the folder may have been deleted since
    // it was stored, so a view has to check that it still exists before selecting it.
    int32_t ContactViewLastSelectedFolderID() const { return FViewLastSelectedFolderID[0]; }
    // Accepts any id without looking it up. This lets a text be read in any state of the file,
    // because no folder has to be loaded when the setter runs.
    void SetContactViewLastSelectedFolderID(int32_t AValue) { FViewLastSelectedFolderID[0] = AValue; }
    int32_t EventViewLastSelectedFolderID() const { return FViewLastSelectedFolderID[1]; }
    void SetEventViewLastSelectedFolderID(int32_t AValue) { FViewLastSelectedFolderID[1] = AValue; }
    int32_t TaskViewLastSelectedFolderID() const { return FViewLastSelectedFolderID[2]; }
    void SetTaskViewLastSelectedFolderID(int32_t AValue) { FViewLastSelectedFolderID[2] = AValue; }
    int32_t DiaryViewLastSelectedFolderID() const { return FViewLastSelectedFolderID[3]; }
    void SetDiaryViewLastSelectedFolderID(int32_t AValue) { FViewLastSelectedFolderID[3] = AValue; }
    int32_t NoteViewLastSelectedFolderID() const { return FViewLastSelectedFolderID[4]; }
    void SetNoteViewLastSelectedFolderID(int32_t AValue) { FViewLastSelectedFolderID[4] = AValue; }
    int32_t StickyNoteViewLastSelectedFolderID() const { return FViewLastSelectedFolderID[5]; }
    void SetStickyNoteViewLastSelectedFolderID(int32_t AValue) { FViewLastSelectedFolderID[5] = AValue; }
    int32_t PasswordViewLastSelectedFolderID() const { return FViewLastSelectedFolderID[6]; }
    void SetPasswordViewLastSelectedFolderID(int32_t AValue) { FViewLastSelectedFolderID[6] = AValue; }
    int32_t SoftRegCodeViewLastSelectedFolderID() const { return FViewLastSelectedFolderID[7]; }
    void SetSoftRegCodeViewLastSelectedFolderID(int32_t AValue) { FViewLastSelectedFolderID[7] = AValue; }
    int32_t EmailAccountViewLastSelectedFolderID() const { return FViewLastSelectedFolderID[8]; }
    void SetEmailAccountViewLastSelectedFolderID(int32_t AValue) { FViewLastSelectedFolderID[8] = AValue; }
    int32_t FTPAccountViewLastSelectedFolderID() const { return FViewLastSelectedFolderID[9]; }
    void SetFTPAccountViewLastSelectedFolderID(int32_t AValue) { FViewLastSelectedFolderID[9] = AValue; }
    int32_t FavoriteURLViewLastSelectedFolderID() const { return FViewLastSelectedFolderID[10]; }
    void SetFavoriteURLViewLastSelectedFolderID(int32_t AValue) { FViewLastSelectedFolderID[10] = AValue; }
    // Fifth family: one row header width per record kind. The numbers are stored and returned
    // unchanged, with no lower or upper limit.
    int32_t ContactViewVerticalGridRowHeaderWidth() const { return FViewVerticalGridRowHeaderWidth[0]; }
    void SetContactViewVerticalGridRowHeaderWidth(int32_t AValue) { FViewVerticalGridRowHeaderWidth[0] = AValue; }
    int32_t EventViewVerticalGridRowHeaderWidth() const { return FViewVerticalGridRowHeaderWidth[1]; }
    void SetEventViewVerticalGridRowHeaderWidth(int32_t AValue) { FViewVerticalGridRowHeaderWidth[1] = AValue; }
    int32_t TaskViewVerticalGridRowHeaderWidth() const { return FViewVerticalGridRowHeaderWidth[2]; }
    void SetTaskViewVerticalGridRowHeaderWidth(int32_t AValue) { FViewVerticalGridRowHeaderWidth[2] = AValue; }
    int32_t DiaryViewVerticalGridRowHeaderWidth() const { return FViewVerticalGridRowHeaderWidth[3]; }
    void SetDiaryViewVerticalGridRowHeaderWidth(int32_t AValue) { FViewVerticalGridRowHeaderWidth[3] = AValue; }
    int32_t NoteViewVerticalGridRowHeaderWidth() const { return FViewVerticalGridRowHeaderWidth[4]; }
    void SetNoteViewVerticalGridRowHeaderWidth(int32_t AValue) { FViewVerticalGridRowHeaderWidth[4] = AValue; }
    int32_t StickyNoteViewVerticalGridRowHeaderWidth() const { return FViewVerticalGridRowHeaderWidth[5]; }
    void SetStickyNoteViewVerticalGridRowHeaderWidth(int32_t AValue) { FViewVerticalGridRowHeaderWidth[5] = AValue; }
    int32_t PasswordViewVerticalGridRowHeaderWidth() const { return FViewVerticalGridRowHeaderWidth[6]; }
    void SetPasswordViewVerticalGridRowHeaderWidth(int32_t AValue) { FViewVerticalGridRowHeaderWidth[6] = AValue; }
    int32_t SoftRegCodeViewVerticalGridRowHeaderWidth() const { return FViewVerticalGridRowHeaderWidth[7]; }
    void SetSoftRegCodeViewVerticalGridRowHeaderWidth(int32_t AValue) { FViewVerticalGridRowHeaderWidth[7] = AValue; }
    int32_t EmailAccountViewVerticalGridRowHeaderWidth() const { return FViewVerticalGridRowHeaderWidth[8]; }
    void SetEmailAccountViewVerticalGridRowHeaderWidth(int32_t AValue) { FViewVerticalGridRowHeaderWidth[8] = AValue; }
    int32_t FTPAccountViewVerticalGridRowHeaderWidth() const { return FViewVerticalGridRowHeaderWidth[9]; }
    void SetFTPAccountViewVerticalGridRowHeaderWidth(int32_t AValue) { FViewVerticalGridRowHeaderWidth[9] = AValue; }
    int32_t FavoriteURLViewVerticalGridRowHeaderWidth() const { return FViewVerticalGridRowHeaderWidth[10]; }
    // A width of 0 or below is kept like any other, so the grid that uses it has to limit it to
    // what it can display.
    void SetFavoriteURLViewVerticalGridRowHeaderWidth(int32_t AValue) { FViewVerticalGridRowHeaderWidth[10] = AValue; }
    TCalendarViewKind CalendarViewKind() const { return FCalendarViewKind; }
    void SetCalendarViewKind(TCalendarViewKind AValue)
    {
        // Every kind up to cvkTimeGrid can be set and works for the running session. Reading a
        // text is stricter: after a week view is saved, SetAsString first accepts it here and then
        // changes it to the month view, while a saved day view stays a day view.
        SetKindValue(FCalendarViewKind, AValue, TCalendarViewKind::cvkTimeGrid);
    }
    bool IncludeTasksInCalendarView() const { return FIncludeTasksInCalendarView; }
    // Whether tasks appear among the events. HideCompletedTasksInCalendarView is a further filter
    // on those tasks and keeps its value while they are left out.
    void SetIncludeTasksInCalendarView(bool AValue) { FIncludeTasksInCalendarView = AValue; }
    bool HideCompletedTasksInCalendarView() const { return FHideCompletedTasksInCalendarView; }
    // One of four separate flags for completed tasks: the calendar itself, its task pane, the
    // today view and the subtasks view each have their own. Changing one leaves the other three
    // alone, and the names differ only slightly, so check which one is meant.
    void SetHideCompletedTasksInCalendarView(bool AValue) { FHideCompletedTasksInCalendarView = AValue; }
    bool DayViewWorkTimeOnly() const { return FDayViewWorkTimeOnly; }
    void SetDayViewWorkTimeOnly(bool AValue) { FDayViewWorkTimeOnly = AValue; }
    int32_t DayViewTimeScale() const { return FDayViewTimeScale; }
    // The number is stored without a check. Code that divides a day by it must guard against 0 and
    // negative values, since a text can hold either.
    void SetDayViewTimeScale(int32_t AValue) { FDayViewTimeScale = AValue; }
    bool WeekViewShowAs1Column() const { return FWeekViewShowAs1Column; }
    void SetWeekViewShowAs1Column(bool AValue) { FWeekViewShowAs1Column = AValue; }
    bool WeekViewCompressWeekEnd() const { return FWeekViewCompressWeekEnd; }
    // The week and the month view have separate flags for the compressed weekend, so each view can
    // be changed without the other.
    void SetWeekViewCompressWeekEnd(bool AValue) { FWeekViewCompressWeekEnd = AValue; }
    bool MonthViewCompressWeekEnd() const { return FMonthViewCompressWeekEnd; }
    void SetMonthViewCompressWeekEnd(bool AValue) { FMonthViewCompressWeekEnd = AValue; }
    bool YearViewAllDayEventsOnly() const { return FYearViewAllDayEventsOnly; }
    void SetYearViewAllDayEventsOnly(bool AValue) { FYearViewAllDayEventsOnly = AValue; }
    bool TimeGridViewWorkTimeOnly() const { return FTimeGridViewWorkTimeOnly; }
    void SetTimeGridViewWorkTimeOnly(bool AValue) { FTimeGridViewWorkTimeOnly = AValue; }
    bool ShowCalendarDateNavigator() const { return FShowCalendarDateNavigator; }
    void SetShowCalendarDateNavigator(bool AValue) { FShowCalendarDateNavigator = AValue; }
    int32_t DateNavigatorRowCount() const { return FDateNavigatorRowCount; }
    // Rows and columns are set one at a time and not checked against each other or against 0.
    // While a text is read, the new row count is already in place before the new column count
    // arrives.
    void SetDateNavigatorRowCount(int32_t AValue) { FDateNavigatorRowCount = AValue; }
    int32_t DateNavigatorColCount() const { return FDateNavigatorColCount; }
    void SetDateNavigatorColCount(int32_t AValue) { FDateNavigatorColCount = AValue; }
    bool ShowCalendarTaskPane() const { return FShowCalendarTaskPane; }
    void SetShowCalendarTaskPane(bool AValue) { FShowCalendarTaskPane = AValue; }
    TCalendarTaskPaneViewKind CalendarTaskPaneViewKind() const { return FCalendarTaskPaneViewKind; }
    void SetCalendarTaskPaneViewKind(TCalendarTaskPaneViewKind AValue)
    {
        // The bound is ctpvkNoDueDate, the last kind of list the task pane offers; another ordinal
        // leaves the pane on the list it had.
        SetKindValue(FCalendarTaskPaneViewKind, AValue, TCalendarTaskPaneViewKind::ctpvkNoDueDate);
    }
    bool ShowNoEndTimeTaskInCalendarTaskPane() const { return FShowNoEndTimeTaskInCalendarTaskPane; }
    void SetShowNoEndTimeTaskInCalendarTaskPane(bool AValue) { FShowNoEndTimeTaskInCalendarTaskPane = AValue; }
    bool HideCompletedTaskInCalendarTaskPane() const { return FHideCompletedTaskInCalendarTaskPane; }
    void SetHideCompletedTaskInCalendarTaskPane(bool AValue) { FHideCompletedTaskInCalendarTaskPane = AValue; }
    TGridViewType CalendarTaskGridViewType() const { return FCalendarTaskGridViewType; }
    void SetCalendarTaskGridViewType(TGridViewType AValue)
    {
        // The calendar pane, the today view and the contact actions each remember their own grid
        // type. All three use gvtTree as the bound, so a grid type added behind it must be made
        // known in three setters.
        SetKindValue(FCalendarTaskGridViewType, AValue, TGridViewType::gvtTree);
    }
    int32_t CalendarTaskPaneLastSelectedRecordID() const { return FCalendarTaskPaneLastSelectedRecordID; }
    // Only an id is kept, not a record, so it can outlive the task it names and has to be looked
    // up before use.
    void SetCalendarTaskPaneLastSelectedRecordID(int32_t AValue) { FCalendarTaskPaneLastSelectedRecordID = AValue; }
    int32_t ShowDaysInToday() const { return FShowDaysInToday; }
    // The count of days is taken as it comes; 0 and negative numbers are stored too and are left
    // to the today view to handle.
    void SetShowDaysInToday(int32_t AValue) { FShowDaysInToday = AValue; }
    bool ShowNoEndTimeTaskInTodayTaskView() const { return FShowNoEndTimeTaskInTodayTaskView; }
    void SetShowNoEndTimeTaskInTodayTaskView(bool AValue) { FShowNoEndTimeTaskInTodayTaskView = AValue; }
    bool HideCompletedTaskInTodayTaskView() const { return FHideCompletedTaskInTodayTaskView; }
    // Independent of ShowNoEndTimeTaskInTodayTaskView: one flag filters by completion, the other
    // by a missing end time, and a task without an end time that is also completed is affected by
    // both.
    void SetHideCompletedTaskInTodayTaskView(bool AValue) { FHideCompletedTaskInTodayTaskView = AValue; }
    TGridViewType TodayTaskGridViewType() const { return FTodayTaskGridViewType; }
    void SetTodayTaskGridViewType(TGridViewType AValue)
    {
        SetKindValue(FTodayTaskGridViewType, AValue, TGridViewType::gvtTree);
    }
    bool ShowStartTimeInTodayTaskList() const { return FShowStartTimeInTodayTaskList; }
    void SetShowStartTimeInTodayTaskList(bool AValue) { FShowStartTimeInTodayTaskList = AValue; }
    TGridViewType ContactActionsTaskGridViewType() const { return FContactActionsTaskGridViewType; }
    void SetContactActionsTaskGridViewType(TGridViewType AValue)
    {
        SetKindValue(FContactActionsTaskGridViewType, AValue, TGridViewType::gvtTree);
    }
    bool HidePasswordInView() const { return FHidePasswordInView; }
    // Viewing and editing have a flag each, so passwords can be masked in one place and readable
    // in the other. The flags concern display only; setting them changes no stored password.
    void SetHidePasswordInView(bool AValue) { FHidePasswordInView = AValue; }
    bool HidePasswordInEdit() const { return FHidePasswordInEdit; }
    void SetHidePasswordInEdit(bool AValue) { FHidePasswordInEdit = AValue; }
    TDiaryViewKind DiaryViewKind() const { return FDiaryViewKind; }
    void SetDiaryViewKind(TDiaryViewKind AValue)
    {
        // Reading a text sets this kind before the date range, year and month, following the
        // property order, so a setter here must not rely on those values being up to date.
        SetKindValue(FDiaryViewKind, AValue, TDiaryViewKind::dvkFolderView);
    }
    TDiaryDateRangeKind DiaryViewLastSelectedDateRangeKind() const { return FDiaryViewLastSelectedDateRangeKind; }
    void SetDiaryViewLastSelectedDateRangeKind(TDiaryDateRangeKind AValue)
    {
        // Values up to ddrkLast30Days are accepted. Choosing a range does not clear the remembered
        // year and month, which stay available for a later choice that needs them.
        SetKindValue(FDiaryViewLastSelectedDateRangeKind, AValue, TDiaryDateRangeKind::ddrkLast30Days);
    }
    int32_t DiaryViewLastSelectedYear() const { return FDiaryViewLastSelectedYear; }
    void SetDiaryViewLastSelectedYear(int32_t AValue) { FDiaryViewLastSelectedYear = AValue; }
    int32_t DiaryViewLastSelectedMonth() const { return FDiaryViewLastSelectedMonth; }
    // Neither the month nor the year is checked: a month of 13 or 0 in a text is stored as it is.
    // Code that builds a date from the two has to test them first.
    void SetDiaryViewLastSelectedMonth(int32_t AValue) { FDiaryViewLastSelectedMonth = AValue; }
    bool HideCompletedTaskInSubtasksView() const { return FHideCompletedTaskInSubtasksView; }
    void SetHideCompletedTaskInSubtasksView(bool AValue) { FHideCompletedTaskInSubtasksView = AValue; }

private:
    // Enumerations read from a text: an ordinal that is no value keeps the old one.
    template <class TEnum> static void SetKindValue(TEnum& AField, TEnum AValue, TEnum ALast)
    {
        // AField must already hold a valid value, because on a refused ordinal it is simply left
        // alone. That is why the defaults have to be set before a text is read: a bad ordinal then
        // ends in the default and not in an indeterminate value. ALast is passed by each caller,
        // since C++ offers no way to ask an enumeration for its last value. Nothing reports the
        // refusal.
        if (IsEnumOrdinal(AValue, ALast))
            AField = AValue;
    }
    // Has to assign every field without an initialiser, including all elements of the arrays. A
    // std::array of bool or int32_t without an initialiser starts out indeterminate, and a setting
    // forgotten here would be written to the file as whatever happened to be in memory.
    void SetDefaults();

    // None of the scalar fields from here on has a value before SetDefaults has run. The QString
    // fields are the exception, as they start out empty by themselves.
    TWorkPageKind FStartupShowWorkPageKind;
    QString FStartupShowInfoTypeGUIDString;
    bool FAutoCopyAttachFiles;
    bool FAutoCopyAttachFilesBaseOnSize;
    // In megabytes; it matters only together with FAutoCopyAttachFilesBaseOnSize, which says
    // whether the limit is applied.
    int32_t FNotAutoCopyAttachFileWhenGreaterThanMB;
    TViewStyle FAttachmentViewStyle;
    QString FAttachFilePath;
    bool FHideOtherUsersPrivateData;
    bool FHideOtherUsersTasks;
    // During a session this can be any calendar view, but straight after SetAsString it is the day
    // or the month view.
    TCalendarViewKind FCalendarViewKind;
    bool FIncludeTasksInCalendarView;
    bool FHideCompletedTasksInCalendarView;
    bool FDayViewWorkTimeOnly;
    int32_t FDayViewTimeScale;
    bool FWeekViewShowAs1Column;
    bool FWeekViewCompressWeekEnd;
    bool FMonthViewCompressWeekEnd;
    bool FYearViewAllDayEventsOnly;
    bool FTimeGridViewWorkTimeOnly;
    bool FShowCalendarDateNavigator;
    int32_t FDateNavigatorRowCount;
    int32_t FDateNavigatorColCount;
    bool FShowCalendarTaskPane;
    TCalendarTaskPaneViewKind FCalendarTaskPaneViewKind;
    bool FShowNoEndTimeTaskInCalendarTaskPane;
    bool FHideCompletedTaskInCalendarTaskPane;
    TGridViewType FCalendarTaskGridViewType;
    int32_t FCalendarTaskPaneLastSelectedRecordID;
    int32_t FShowDaysInToday;
    bool FShowNoEndTimeTaskInTodayTaskView;
    bool FHideCompletedTaskInTodayTaskView;
    TGridViewType FTodayTaskGridViewType;
    bool FShowStartTimeInTodayTaskList;
    TGridViewType FContactActionsTaskGridViewType;
    bool FHidePasswordInView;
    bool FHidePasswordInEdit;
    TDiaryViewKind FDiaryViewKind;
    TDiaryDateRangeKind FDiaryViewLastSelectedDateRangeKind;
    int32_t FDiaryViewLastSelectedYear;
    int32_t FDiaryViewLastSelectedMonth;
    bool FHideCompletedTaskInSubtasksView;
    // The per-kind arrays all have InfoKindCount elements and share one index order. For a twelfth
    // kind, raise the count, extend InfoKindIndex and add a property with its accessors to each of
    // the five families; changing the count alone gives elements that no property stores.
    std::array<bool, InfoKindCount> FDefaultPrivate;
    // The mode the user chose, without regard to rights. It is kept apart from the result of
    // InfoViewMode() so that the choice comes back when the user is given the missing rights.
    TInfoViewMode FInfoViewMode;
    std::array<TInfoFolderSortKind, InfoKindCount> FFolderSortKind;
    std::array<bool, InfoKindCount> FFolderShowHidden;
    std::array<int32_t, InfoKindCount> FViewLastSelectedFolderID;
    std::array<int32_t, InfoKindCount> FViewVerticalGridRowHeaderWidth;
    // Since it stays empty, AsString has only an empty value to write for this property. Reading
    // that value back changes no flag, because an empty text is not a list of 50 parts; the hidden
    // labels travel in NotShowInCalendarEventLabelIDs.
    QString FShowInCalendarEventLabels;
    // Shown flags of the labels 1 to 50.
    std::array<bool, EventLabelFlagCount> FEventLabelShowInCalendar;
    // The hidden labels above 50, sorted.
    std::vector<int32_t> FEventLabelNotShowInCalendar;
};

// The settings every user of a data file shares.
class TGlobalGeneralFileOptions : public QObject {
    Q_OBJECT
    // The file may be used by several users at once (it is then kept as a
    // plain Firebird file, not encrypted when it closes).
    Q_PROPERTY(bool IsPureFirebirdFile READ IsPureFirebirdFile WRITE SetIsPureFirebirdFile)
    // A time stamp and the file password that earlier versions stored here;
    // this version writes nothing into them and empties them when the file
    // password changes.
    Q_PROPERTY(QString T READ T WRITE SetT)
    Q_PROPERTY(QString P READ P WRITE SetP)
    // Comma list of hidden folder ids.
    Q_PROPERTY(QString HiddenGroupIDs READ HiddenGroupIDs WRITE SetHiddenGroupIDs)
    // Comma lists of pairs user id=value (rights as a decimal number).
    Q_PROPERTY(QString UserRights READ UserRights WRITE SetUserRights)
    Q_PROPERTY(QString UserDepartments READ UserDepartments WRITE SetUserDepartments)
    Q_PROPERTY(QString UserJobTitles READ UserJobTitles WRITE SetUserJobTitles)
    Q_PROPERTY(bool HasLastSyncTime READ HasLastSyncTime WRITE SetHasLastSyncTime)
    Q_PROPERTY(double LastSyncTime READ LastSyncTime WRITE SetLastSyncTime)
    Q_PROPERTY(QString IM1Title READ IM1Title WRITE SetIM1Title)
    Q_PROPERTY(QString IM2Title READ IM2Title WRITE SetIM2Title)
    Q_PROPERTY(QString IM3Title READ IM3Title WRITE SetIM3Title)
    Q_PROPERTY(QString IM4Title READ IM4Title WRITE SetIM4Title)
    Q_PROPERTY(QString ContactCustomField1Name READ ContactCustomField1Name WRITE SetContactCustomField1Name)
    Q_PROPERTY(QString ContactCustomField2Name READ ContactCustomField2Name WRITE SetContactCustomField2Name)
    Q_PROPERTY(QString ContactCustomField3Name READ ContactCustomField3Name WRITE SetContactCustomField3Name)
    Q_PROPERTY(QString ContactCustomField4Name READ ContactCustomField4Name WRITE SetContactCustomField4Name)
    Q_PROPERTY(QString ContactCustomField5Name READ ContactCustomField5Name WRITE SetContactCustomField5Name)
    Q_PROPERTY(QString ContactCustomField6Name READ ContactCustomField6Name WRITE SetContactCustomField6Name)
    Q_PROPERTY(QString ContactCustomField7Name READ ContactCustomField7Name WRITE SetContactCustomField7Name)
    Q_PROPERTY(QString ContactCustomField8Name READ ContactCustomField8Name WRITE SetContactCustomField8Name)
public:
    // Sizes the array of names only. The serializer sees the eight numbered properties, so a
    // higher number here also needs a further ContactCustomField property with its accessors, or
    // the added name would not be stored.
    static constexpr int CustomFieldCount = 8;

    // The defaults, then the text when it is not empty (see SetAsString).
    explicit TGlobalGeneralFileOptions(const QString& AGeneralFileOptions = QString());
    // As with the per-user class, no parent is passed to the constructor, so whoever creates the
    // object also has to delete it.
    ~TGlobalGeneralFileOptions() override;

    // Writes the fields as they stand, and that includes names filled in after reading. A custom
    // field name that was empty in the old text is therefore saved as its default, such as "Custom
    // 1", and from then on is an ordinary stored name that no longer changes with the language.
    QString AsString();
    // Reads a text over the current values; then empty messenger titles come
    // from the user options and empty custom field names are "Custom 1" to
    // "Custom 8" (in the language's form).
    void SetAsString(const QString& AValue);
    // The defaults, then the text when it is not empty.
    void Reset(const QString& AGeneralFileOptions);

    bool IsPureFirebirdFile() const { return FIsPureFirebirdFile; }
    // Records the choice and nothing more: the database file is not converted or reopened here, so
    // the code that changes the flag has to see to that itself.
    void SetIsPureFirebirdFile(bool AValue) { FIsPureFirebirdFile = AValue; }
    QString T() const { return FT; }
    void SetT(const QString& AValue) { FT = AValue; }
    QString P() const { return FP; }
    void SetP(const QString& AValue) { FP = AValue; }
    QString HiddenGroupIDs() const { return FHiddenGroupIDs; }
    // The list is held as one text and not split or checked here. To hide one more folder, a
    // caller reads the list, adds the id and writes the whole list back.
    void SetHiddenGroupIDs(const QString& AValue) { FHiddenGroupIDs = AValue; }
    QString UserRights() const { return FUserRights; }
    // The setter replaces the pairs of all users at once. In "5=12,8=3" user 5 has the value 12
    // and user 8 the value 3; to change user 8 alone, the pair of user 5 must be written back as
    // well, or that user's entry is lost.
    void SetUserRights(const QString& AValue) { FUserRights = AValue; }
    QString UserDepartments() const { return FUserDepartments; }
    // Departments are kept apart from rights and job titles, each list keyed by user id. Removing
    // a user therefore means taking the id out of three texts.
    void SetUserDepartments(const QString& AValue) { FUserDepartments = AValue; }
    QString UserJobTitles() const { return FUserJobTitles; }
    void SetUserJobTitles(const QString& AValue) { FUserJobTitles = AValue; }
    // Tells whether LastSyncTime means anything. The time starts at 0, which is a number like any
    // other for a date and time value, so it cannot serve as a sign that no synchronisation has
    // taken place.
    bool HasLastSyncTime() const { return FHasLastSyncTime; }
    void SetHasLastSyncTime(bool AValue) { FHasLastSyncTime = AValue; }
    TDateTime LastSyncTime() const { return FLastSyncTime; }
    // Does not set HasLastSyncTime; a caller that stores a time has to set the flag too, or the
    // time will be taken as absent. The property is published as a double, so the serializer
    // handles the time as a plain number and not as a formatted date.
    void SetLastSyncTime(TDateTime AValue) { FLastSyncTime = AValue; }
    // The titles of the contacts' four instant-messenger fields (1 to 4).
    QString IMTitle(int AIndex) const;
    // AIndex counts from 1 as in the property names, while the array counts from 0, so title 4 is
    // the last of the four elements. Callers must stay within 1 to 4.
    void SetIMTitle(int AIndex, const QString& AValue);
    // The numbered accessors exist because a Q_PROPERTY cannot pass an index. They add nothing to
    // IMTitle and SetIMTitle, so a rule placed in those two applies to the serializer and to
    // direct callers alike.
    QString IM1Title() const { return IMTitle(1); }
    void SetIM1Title(const QString& AValue) { SetIMTitle(1, AValue); }
    QString IM2Title() const { return IMTitle(2); }
    void SetIM2Title(const QString& AValue) { SetIMTitle(2, AValue); }
    QString IM3Title() const { return IMTitle(3); }
    void SetIM3Title(const QString& AValue) { SetIMTitle(3, AValue); }
    QString IM4Title() const { return IMTitle(4); }
    void SetIM4Title(const QString& AValue) { SetIMTitle(4, AValue); }
    // The names of the contacts' eight custom fields (1 to 8).
    QString ContactCustomFieldName(int AIndex) const;
    // Also counts from 1: the valid numbers are 1 to CustomFieldCount, and name 8 is the last
    // element of the array.
    void SetContactCustomFieldName(int AIndex, const QString& AValue);
    QString ContactCustomField1Name() const { return ContactCustomFieldName(1); }
    // The digit in the name and the argument must match. A mismatch would still compile but would
    // store the text of one custom field under another.
    void SetContactCustomField1Name(const QString& AValue) { SetContactCustomFieldName(1, AValue); }
    QString ContactCustomField2Name() const { return ContactCustomFieldName(2); }
    void SetContactCustomField2Name(const QString& AValue) { SetContactCustomFieldName(2, AValue); }
    QString ContactCustomField3Name() const { return ContactCustomFieldName(3); }
    void SetContactCustomField3Name(const QString& AValue) { SetContactCustomFieldName(3, AValue); }
    QString ContactCustomField4Name() const { return ContactCustomFieldName(4); }
    void SetContactCustomField4Name(const QString& AValue) { SetContactCustomFieldName(4, AValue); }
    QString ContactCustomField5Name() const { return ContactCustomFieldName(5); }
    void SetContactCustomField5Name(const QString& AValue) { SetContactCustomFieldName(5, AValue); }
    QString ContactCustomField6Name() const { return ContactCustomFieldName(6); }
    void SetContactCustomField6Name(const QString& AValue) { SetContactCustomFieldName(6, AValue); }
    QString ContactCustomField7Name() const { return ContactCustomFieldName(7); }
    void SetContactCustomField7Name(const QString& AValue) { SetContactCustomFieldName(7, AValue); }
    QString ContactCustomField8Name() const { return ContactCustomFieldName(8); }
    void SetContactCustomField8Name(const QString& AValue) { SetContactCustomFieldName(8, AValue); }

private:
    // Runs before a text is applied, in the constructor and in Reset, so that values from a file
    // read earlier do not remain where the new text says nothing. This matters most for the lists
    // keyed by user id, whose ids belong to one data file.
    void SetDefaults();
    // Empty messenger titles and custom field names get their defaults.
    void FillEmptyNames();

    // The two flags and the time have initialisers here and the strings start out empty, so unlike
    // in the per-user class no field is ever indeterminate. Defaults that depend on the language
    // or on the user options cannot be given this way and need code that runs later.
    bool FIsPureFirebirdFile = false;
    QString FT;
    QString FP;
    QString FHiddenGroupIDs;
    QString FUserRights;
    QString FUserDepartments;
    QString FUserJobTitles;
    bool FHasLastSyncTime = false;
    // Valid only while FHasLastSyncTime is true.
    TDateTime FLastSyncTime = 0;
    // Empty elements are filled only after the text has been read, because a text can itself carry
    // empty titles that would overwrite defaults set earlier.
    std::array<QString, 4> FIMTitles;
    // Holds names only; the contents of the custom fields belong to the contacts. Because this
    // object is shared, a renamed field appears under the new name for every user of the file.
    std::array<QString, CustomFieldCount> FContactCustomFieldNames;
};
