#pragma once

// Enumerations of the settings a data file keeps for each user. Every one is
// stored as its ordinal in the settings' XML text, so the order is part of the
// file's format.

// The page shown at start.
enum class TWorkPageKind { wpkInfo, wpkToday, wpkCalendar, wpkAdvancedFind, wpkRecycleBin };

// Records open for editing or for reading only.
enum class TInfoViewMode { ivmEdit, ivmBrowse };

// How the folders of a record kind are sorted.
enum class TInfoFolderSortKind { ifskByName, ifskByOrder };

enum class TCalendarViewKind { cvkDay, cvkWeek, cvkMonth, cvkWorkWeek, cvkYear, cvkTimeGrid };

// Which tasks the calendar's task pane lists.
enum class TCalendarTaskPaneViewKind {
    ctpvkAllTasks,
    ctpvkTasksOfToday,
    ctpvkTasksOfSelectedDays,
    ctpvkTaskOfNext7Days,
    ctpvkOverdueTasks,
    ctpvkCompletedTasksOfSelectedDays,
    ctpvkTaskOfNext30Days,
    ctpvkNoDueDate
};

enum class TDiaryViewKind { dvkDateView, dvkFolderView };

enum class TDiaryDateRangeKind {
    ddrkNone,
    ddrkAll,
    ddrkToday,
    ddrkCurrentMonth,
    ddrkCurrentYear,
    ddrkLast7Days,
    ddrkLast30Days
};

// Whether an ordinal read from a stored text is a value of the enumeration
// (whose last value is ALast).
template <class TEnum> constexpr bool IsEnumOrdinal(TEnum AValue, TEnum ALast)
{
    return static_cast<int>(AValue) >= 0 && static_cast<int>(AValue) <= static_cast<int>(ALast);
}
