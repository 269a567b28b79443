#pragma once

// The date navigator's layout: rows x columns of months, each with its caption,
// week-day names, optional week numbers and six week rows of days; and which
// days a selection covers. No widgets: ui/DateNavigator paints and handles the
// mouse from it.

#include "DateTimeCore.h"
#include "qvTypes.h"

#include <QRectF>

#include <cstdint>
#include <vector>

struct TDateNavigatorParams {
    int FirstYear = 2000;
    int FirstMonth = 1;
    int RowCount = 1;
    int ColumnCount = 1;
    // ISO day number of the first day of the week (1 Monday ... 7 Sunday).
    int FirstDayOfWeek = 1;
    // Which week of a year is its first (fwoySystem: the user's locale decides).
    TFirstWeekOfYear FirstWeekOfYear = TFirstWeekOfYear::fwoyJan1;
    bool ShowWeekNumbers = true;
    double CellWidth = 24;
    double CellHeight = 18;
    double CaptionHeight = 22;
};

struct TDateNavigatorMonth {
    QRectF Rect;
    QRectF CaptionRect;
    int Year = 0;
    int Month = 0;
};

struct TDateNavigatorDay {
    QRectF Rect;
    int32_t Day = 0;
    bool OtherMonth = false;
};

struct TDateNavigatorWeek {
    QRectF Rect;
    int32_t WeekStart = 0;
    int Number = 0;
};

// A week-day name above a month's day columns.
struct TDateNavigatorWeekDay {
    QRectF Rect;
    int DayOfWeek = 1;  // ISO
};

enum class TDateNavigatorHitKind { dnhNone, dnhDay, dnhWeek, dnhPrevious, dnhNext, dnhCaption };

struct TDateNavigatorHitInfo {
    TDateNavigatorHitKind Kind = TDateNavigatorHitKind::dnhNone;
    int32_t Day = 0;  // dnhDay: the day; dnhWeek: the week's first day
};

class TDateNavigatorLayout {
public:
    static TDateNavigatorLayout Make(const TDateNavigatorParams& AParams, const QRectF& ARect);
    // The size of one month block, and of the whole navigator.
    static QSizeF MonthSize(const TDateNavigatorParams& AParams);
    static QSizeF TotalSize(const TDateNavigatorParams& AParams);
    // The days from AFrom to ATo (either order); with AWholeWeeks extended to whole weeks.
    static std::vector<int32_t> SelectionDays(int32_t AFrom, int32_t ATo, bool AWholeWeeks, int AFirstDayOfWeek);

    TDateNavigatorHitInfo HitTest(const QPointF& APoint) const;

    // The first and last day shown (days of other months in the first and last block included).
    int32_t FirstVisibleDay() const { return FFirstVisibleDay; }
    int32_t LastVisibleDay() const { return FLastVisibleDay; }
    const std::vector<TDateNavigatorMonth>& Months() const { return FMonths; }
    const std::vector<TDateNavigatorDay>& Days() const { return FDays; }
    const std::vector<TDateNavigatorWeek>& Weeks() const { return FWeeks; }
    const std::vector<TDateNavigatorWeekDay>& WeekDays() const { return FWeekDays; }
    const QRectF& PreviousRect() const { return FPreviousRect; }
    const QRectF& NextRect() const { return FNextRect; }

private:
    std::vector<TDateNavigatorMonth> FMonths;
    std::vector<TDateNavigatorDay> FDays;
    std::vector<TDateNavigatorWeek> FWeeks;
    std::vector<TDateNavigatorWeekDay> FWeekDays;
    QRectF FPreviousRect;
    QRectF FNextRect;
    int32_t FFirstVisibleDay = 0;
    int32_t FLastVisibleDay = 0;
};
