#pragma once

// The date navigator: rows x columns of months from a first month, with week
// numbers; days or whole weeks selected with the mouse (a click, a drag, Shift
// for a range, a week number for its week) or by the page (SelectDays). Painted
// from TDateNavigatorLayout through paint(QPainter*, QRect).

#include "DateNavigatorLayout.h"

#include <QWidget>

#include <vector>

class TDateNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TDateNavigator(QWidget* AParent = nullptr);

    int RowCount() const { return FParams.RowCount; }
    void SetRowCount(int ACount);
    int ColumnCount() const { return FParams.ColumnCount; }
    void SetColumnCount(int ACount);
    int FirstDayOfWeek() const { return FParams.FirstDayOfWeek; }
    void SetFirstDayOfWeek(int ADay);
    TFirstWeekOfYear FirstWeekOfYear() const { return FParams.FirstWeekOfYear; }
    void SetFirstWeekOfYear(TFirstWeekOfYear ARule);
    void SetShowWeekNumbers(bool AShow);

    // The first month shown; SetDate shows the month of a date first unless it is shown already.
    int FirstYear() const { return FParams.FirstYear; }
    int FirstMonth() const { return FParams.FirstMonth; }
    void SetFirstMonth(int AYear, int AMonth);
    void SetDate(TDateTime ADate);
    int32_t FirstVisibleDay() const;
    int32_t LastVisibleDay() const;

    // Selects the days, exactly (AAsDays) or extended to whole weeks.
    void SelectDays(const std::vector<int32_t>& ADays, bool AAsDays);
    const std::vector<int32_t>& SelectedDays() const { return FSelectedDays; }
    bool WholeWeeks() const { return FWholeWeeks; }

    TDateNavigatorLayout MakeLayout(const QRect& ARect) const;
    void paint(QPainter* APainter, const QRect& ARect) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The selection changed by the user or by SelectDays.
    void selectionChanged();
    // Other months came into view.
    void visibleRangeChanged();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    void SetSelection(std::vector<int32_t> ADays, bool AWholeWeeks);
    void Scroll(int AMonths);

    TDateNavigatorParams FParams;
    std::vector<int32_t> FSelectedDays;
    bool FWholeWeeks = false;
    bool FDragging = false;
    int32_t FAnchor = 0;
};
