#pragma once

// The date editor of the record editors. A date may belong to a calendar
// system other than the Gregorian one (the Chinese lunisolar calendar): the
// editor then shows and picks the date in that calendar, through the calendar
// store, while it keeps a Gregorian date value.
//
// The editor is in one of two modes: in Gregorian mode it holds a date edit
// (typed, with a calendar drop-down and its Today and Clear buttons); in
// calendar mode a read-only edit whose drop-down panel picks year, month and
// day of the calendar. Without a calendar store every date is Gregorian.
// Dates outside the range are pulled into it silently.

#include "DataSource.h"
#include "DateTimeCore.h"
#include "SmallSet.h"
#include "qvEventManager.h"
#include "qvTypes.h"
#include "qvUIUtils.h"

#include <QDateEdit>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class IqvCalendarStore;
class TqvDateEditBase;

// The editors' empty date: a date long before the supported range. A date is
// null only when it is exactly this value.
constexpr TDateTime qvNullDate = -700000.0;

enum class TqvDateButton { dbClear, dbToday };
using TqvDateButtons = TSmallSet<TqvDateButton>;

// Two null dates are equal, a null and a non-null date are not, other dates
// are equal when they fall on the same day.
bool SameDateValue(TDateTime A, TDateTime B);

// A date edit that may be empty: typed in the locale's short date form, with a
// calendar drop-down that carries Today and Clear buttons.
class TqvCxDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TqvCxDateEdit(QWidget* AParent = nullptr);

    // qvNullDate when empty.
    TDateTime DateValue() const;
    void SetDateValue(TDateTime ADate);
    // The limits (whole days).
    void SetDateRange(TDateTime AMinDate, TDateTime AMaxDate);
    // Which buttons the drop-down shows.
    void SetButtons(TqvDateButtons AButtons);
    QPushButton* TodayButton() const { return FToday; }
    QPushButton* ClearButton() const { return FClear; }

    // Wide enough for the widest date of a year in the shown format (every
    // month and weekday name at a two-digit day); layouts do not go below it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void DateValueChanged(TDateTime ADate);

private:
    void Changed();

    QPushButton* FToday;
    QPushButton* FClear;
    bool FNull = false;
};

// A read-only edit with a drop-down panel.
class TqvPopupEdit : public QWidget {
    Q_OBJECT
public:
    explicit TqvPopupEdit(QWidget* AParent = nullptr);

    QString Text() const;
    void SetText(const QString& AText);
    // The panel shown below the edit (not owned; nullptr: no drop-down).
    void SetPopupControl(QWidget* APanel);
    QWidget* PopupControl() const { return FPanel; }
    // Runs before the panel drops down.
    std::function<void()> OnInitPopup;
    // Runs the initialising event and shows the panel; nothing without one.
    void DropDown();
    void CloseUp();
    bool DroppedDown() const;
    QLineEdit* Edit() const { return FEdit; }
    // The window the panel is shown in (panels are made inside it).
    QWidget* PopupHost() const { return FPopup; }

private:
    QLineEdit* FEdit;
    QToolButton* FButton;
    QPointer<QWidget> FPanel;
    QWidget* FPopup = nullptr;
};

// The drop-down panel that picks a date in a non-Gregorian calendar.
class TqvDateEditPopupControl : public QWidget {
    Q_OBJECT
public:
    TqvDateEditPopupControl(TqvDateEditBase* AEditor, QWidget* AParent = nullptr);
    ~TqvDateEditPopupControl() override;

    // Fills the panel for a calendar and a start date, within the limits.
    void Init(int32_t ACalendarID, TDateTime ADate, TDateTime AMinDate, TDateTime AMaxDate,
              TqvDateButtons ADateButtons);

    // The chosen date, converted to Gregorian.
    TDateTime ChosenDate() const;
    // The buttons' actions: OK sets the chosen date (within the limits), Today
    // today's date, Clear the null date; each closes the drop-down.
    void OKClick();
    void TodayClick();
    void ClearClick();

    QLabel* CalendarName() const { return FCalendarName; }
    QComboBox* YearList() const { return FYearList; }
    QSpinBox* YearUpDown() const { return FYearUpDown; }
    QComboBox* MonthList() const { return FMonthList; }
    QComboBox* DayList() const { return FDayList; }
    QLabel* CorrespondingGregorianDate() const { return FCorrespondingGregorianDate; }
    QPushButton* Today() const { return FToday; }
    QPushButton* Clear() const { return FClear; }
    QPushButton* OK() const { return FOK; }

private:
    IqvCalendarStore* Store() const;
    int32_t SelectedYear() const;
    int32_t SelectedMonth() const;
    int32_t SelectedDay() const;
    void FillMonths(int32_t AYear);
    void FillDays(int32_t AYear, int32_t AMonth);
    void SelectMonth(int32_t AMonth);
    void SelectDay(int32_t ADay);
    void RememberCurrent();
    void RefreshGregorianDate();
    void ArrangeLists();
    void YearChanged();
    void UpDownChanged(int AValue);
    void MonthChanged();
    void DayChanged();
    void SetEditorDate(TDateTime ADate);

    TqvDateEditBase* FEditor;
    QLabel* FCalendarName;
    QComboBox* FYearList;
    QSpinBox* FYearUpDown;
    QComboBox* FMonthList;
    QComboBox* FDayList;
    QLabel* FCorrespondingGregorianDateTitle;
    QLabel* FCorrespondingGregorianDate;
    QPushButton* FToday;
    QPushButton* FClear;
    QPushButton* FOK;
    TDateTime FMinDate = 0;
    TDateTime FMaxDate = 0;
    TOnChangedEventManager FEventManager;
    int32_t FCalendarID = NullID;
    int32_t FCurrMonth = 0;
    int32_t FCurrDay = 0;
};

class TqvDateEditBase : public QWidget {
    Q_OBJECT
public:
    explicit TqvDateEditBase(QWidget* AParent = nullptr);
    ~TqvDateEditBase() override;

    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime ADate);
    bool DateIsNull() const { return FDate == qvNullDate; }
    void SetDateIsNull(bool AValue);
    int32_t CalendarID() const { return FCalendarID; }
    void SetCalendarID(int32_t AValue);
    TDateTime MinDate() const { return FMinDate; }
    void SetMinDate(TDateTime AValue);
    TDateTime MaxDate() const { return FMaxDate; }
    void SetMaxDate(TDateTime AValue);
    bool AllowSelectCalendar() const { return FAllowSelectCalendar; }
    void SetAllowSelectCalendar(bool AValue);
    int32_t CalendarListWidth() const { return FCalendarListWidth; }
    void SetCalendarListWidth(int32_t AValue);
    TqvDateButtons DateButtons() const { return FDateButtons; }
    void SetDateButtons(TqvDateButtons AValue);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    bool HotTrackUltraFlatStyle() const { return FHotTrackUltraFlatStyle; }
    void SetHotTrackUltraFlatStyle(bool AValue);
    bool NativeStyle() const { return FNativeStyle; }
    void SetNativeStyle(bool AValue);
    // Run when the date or the calendar changed (not for changes made by
    // limiting the date to the range).
    std::function<void(TqvDateEditBase*)> OnDateChanged;
    std::function<void(TqvDateEditBase*)> OnCalendarChanged;

    // The range in force: MinDate and MaxDate narrowed to what the calendar
    // supports, when there is a calendar store and a calendar.
    TDateTime ActualMinDate() const;
    TDateTime ActualMaxDate() const;
    // True in Gregorian mode (a date edit), false in calendar mode.
    bool GregorianMode() const { return FDateEdit != nullptr; }

    // The inner controls (nullptr when absent).
    QComboBox* CalendarList() const { return FCalendarList; }
    TqvCxDateEdit* DateEdit() const { return FDateEdit; }
    TqvPopupEdit* PopupEdit() const { return FPopupEdit; }
    TqvDateEditPopupControl* PopupControl() const { return FPopupControl; }
    // The last rescaling's multiplier (0 until rescaled).
    int PixelsPerInch() const { return FPixelsPerInch; }
    void ChangeScale(int M, int D);

    // The inner control's size (its whole date shown) and the calendar list's width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Pushes the date into the date edit unless it already shows that day.
    virtual void DateChanged(TDateTime ADate);
    // Pushes the calendar into the calendar list unless it already shows it.
    virtual void CalendarIDChanged(int32_t ACalendarID);
    virtual QComboBox* CreateCalendarList() = 0;
    virtual TqvCxDateEdit* CreateDateEdit() = 0;

    void ChangeDate(TDateTime ADate);
    void ChangeCalendar(int32_t AID);
    // Changes made by the inner controls (the user).
    void DateEditChanged(TDateTime ADate);
    void CalendarListChanged(int AIndex);
    // Makes the date edit; the descendants' constructors call it.
    void Construct();

    void resizeEvent(QResizeEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;

private:
    static IqvCalendarStore* Store();
    void ApplyDateRange();
    void CreateDateEditControl();
    void CreateCalendarListControl();
    void FreeCalendarList();
    void CreatePopupEditControl();
    void FreePopupEdit();
    void RefreshPopupText();
    void UpdateInnerWidths();
    int InnerWidth() const;
    // The inner control's (minimum) size hint and the calendar list's width.
    QSize InnerHint(bool AMinimum) const;
    void ApplyLook(QWidget* AControl);

    QComboBox* FCalendarList = nullptr;
    TqvCxDateEdit* FDateEdit = nullptr;
    TqvPopupEdit* FPopupEdit = nullptr;
    TqvDateEditPopupControl* FPopupControl = nullptr;
    int32_t FCalendarID = NullID;
    bool FAllowSelectCalendar = false;
    TqvDateButtons FDateButtons{TqvDateButton::dbClear, TqvDateButton::dbToday};
    TDateTime FDate;
    TDateTime FMinDate = -657434;
    TDateTime FMaxDate = 2958465;
    int32_t FCalendarListWidth = 60;
    bool FHotTrackUltraFlatStyle = false;
    bool FReadOnly = false;
    bool FNativeStyle = true;
    int FPixelsPerInch = 0;

    friend class TqvDateEditPopupControl;
};

// The unbound editor.
class TqvDateEdit : public TqvDateEditBase {
    Q_OBJECT
public:
    explicit TqvDateEdit(QWidget* AParent = nullptr);

protected:
    QComboBox* CreateCalendarList() override;
    TqvCxDateEdit* CreateDateEdit() override;
};

// A link to one field of a data source's set.
class TqvFieldDataLink : public TDataLink {
public:
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& AValue);
    // The field of the current set, nullptr when none.
    TField* Field() const;
    // Puts a browsing set into edit state; false when it cannot be edited.
    bool Edit();
    // Runs when the field's value may have changed (the row moved, the set
    // opened or closed, the field was written).
    std::function<void()> OnDataChange;
    // Runs when a post starts: write the value being edited.
    std::function<void()> OnUpdateData;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled() override;
    void RecordChanged(TField* AField) override;
    void UpdateData() override;

private:
    void Notify();
    QString FFieldName;
};

// The editor bound to a date field and a calendar-ID field.
class TqvDBDateEdit : public TqvDateEditBase, public IqvDataLinkOwner {
    Q_OBJECT
public:
    explicit TqvDBDateEdit(QWidget* AParent = nullptr);
    ~TqvDBDateEdit() override;

    QString DataFieldOfDate() const { return FDateLink.FieldName(); }
    void SetDataFieldOfDate(const QString& AValue);
    TDataSource* DataSourceOfDate() const { return FDateLink.DataSource(); }
    void SetDataSourceOfDate(TDataSource* AValue);
    QString DataFieldOfCalendar() const { return FCalendarLink.FieldName(); }
    void SetDataFieldOfCalendar(const QString& AValue);
    TDataSource* DataSourceOfCalendar() const { return FCalendarLink.DataSource(); }
    void SetDataSourceOfCalendar(TDataSource* AValue);

    // IqvDataLinkOwner
    TDataLink* GetDataLink() override { return &FDateLink; }
    void UpdateRecord() override;

protected:
    // The inherited step, then the date field is written when it is null or
    // holds another day: the null date clears it.
    void DateChanged(TDateTime ADate) override;
    // The inherited step, then the calendar field is written when it is null
    // or holds another calendar.
    void CalendarIDChanged(int32_t ACalendarID) override;
    QComboBox* CreateCalendarList() override;
    TqvCxDateEdit* CreateDateEdit() override;

private:
    void DateDataChange();
    void CalendarDataChange();
    void WriteDate(TDateTime ADate);

    TqvFieldDataLink FDateLink;
    TqvFieldDataLink FCalendarLink;
    bool FReading = false;
};
