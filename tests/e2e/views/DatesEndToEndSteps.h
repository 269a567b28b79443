#pragma once

// Dates and series on screen in the end-to-end run (see TEndToEndRun); each
// step captures its windows and writes "<name>.cells.txt", one line per text
// it looked at.
//
//   "DateColumns<page>" for the pages Contacts (the birthday column shown),
//   Events, Tasks, TasksTree, Diary, Notes, DesktopNotes, RecycleBin (its
//   task list) and GlobalSearch: the main window on the page, on a dated
//   record the steps add once; the line "<page> | <column> | <shown text> |
//   <the date in the program's format>".
//
//   "CalendarSeriesEdit": the calendar page's month of a weekly series from
//   the first Monday of this month, edited while the page is open (moved from
//   09:00 to 10:00, made daily, given an end later in the month); a line
//   "<edit> | shown=<the month's entries of it> | reloaded=<the same after the
//   page loads again>" per edit; the picture after the last edit.
//
//   "TodayMovedOccurrence": the Today page over three days with a daily
//   series whose occurrence of the day after them was moved to the last of
//   them at 18:00; a line "<day group> | <time> | <subject>" per row.
//
//   "WeekNumbers": the calendar page's month of 1 January 2027 with Monday
//   the first day of the week and the first week of four days (the options
//   as before afterwards); lines "caption | <text>" and "navigator |
//   <number of each row holding 1 January>".
//
//   "SeriesOfThreeToday", "SeriesOfThreeMonth", "SeriesOfThreeEvents": two
//   daily series ending after three occurrences from yesterday, one saved
//   without an end date, one with its start date as end date (made once); the
//   Today page over seven days ("today | <subject> | <day groups listing
//   it>"), the calendar's month ("month | <subject> | <its entries> | <days
//   of the three the grid shows>") and the Events page ("events | <date> |
//   <days left> | <today's date>").

// Registers the steps; called by RegisterEndToEndSteps.
void RegisterDatesEndToEndSteps();
