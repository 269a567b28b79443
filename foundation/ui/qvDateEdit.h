#pragma once

// The date editor of the record editors. A date may belong to a calendar
// system other than the Gregorian one (the Chinese lunisolar calendar): the
// editor then shows and picks the date in that calendar, through the calendar
// store, while it keeps a Gregorian date value.
//
// The editor is in one of two modes: in Gregorian mode it holds a date box
// (typed, with a calendar drop-down and its Today and Clear buttons); in
// calendar mode a read-only edit whose drop-down panel picks year, month and
// day of the calendar. Without a calendar store every date is Gregorian.
// Dates set outside the range are pulled into it; a typed one is not read.

#include "DataSource.h"
#include "DateTimeCore.h"
#include "FormatSettings.h"
#include "SmallSet.h"
#include "qvEventManager.h"
#include "qvTypes.h"
#include "qvUIUtils.h"

#include <QComboBox>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QCalendarWidget;
class QFrame;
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

// Reads a typed date: the program's short date format (month names and day
// names of the settings, in any case), the numeric forms day-month-year or
// month-day-year as the short date format orders day and month, and ISO 8601
// (1988-05-21, 19880521). Numbers are joined by blanks, "/", ".", "-", ","
// or the settings' date separator; a year written first is followed by month
// and day. Two numbers are day and month of the current year; a two-digit year
// lies within 50 years of the current year. False when the text is no date.
bool ReadDateText(const QString& AText, QDate& ADate, const TFormatSettings& ASettings = FormatSettings());

// A date box that may be empty: the date is typed freely and read when the box
// is left or Enter is pressed (ReadDateText); a text it cannot read stays with
// a red frame and the "Invalid date" hint, and the box keeps its last good
// date. Its drop-down is a month calendar (weeks starting on the program's
// first day of the week) with Today and Clear buttons; an empty box opens it
// at today. The box is empty only where the Clear button is offered.
class TqvCxDateEdit : public QComboBox {
    Q_OBJECT
public:
    explicit TqvCxDateEdit(QWidget* AParent = nullptr);

    // qvNullDate when empty.
    TDateTime DateValue() const { return FValue; }
    // Shows the date (pulled into the limits) and drops a text that could not
    // be read; DateValueChanged when the date changed.
    void SetDateValue(TDateTime ADate);
    // The limits (whole days).
    void SetDateRange(TDateTime AMinDate, TDateTime AMaxDate);
    // Which buttons the drop-down shows; the Clear button allows an empty box.
    void SetButtons(TqvDateButtons AButtons);
    QPushButton* TodayButton() const { return FToday; }
    QPushButton* ClearButton() const { return FClear; }
    // The format the date is shown in, in the program's format syntax; empty:
    // the program's short date format.
    QString DisplayFormat() const;
    void SetDisplayFormat(const QString& AFormat);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    // The text in the box.
    QString Text() const;
    // Reads the typed text (the box does so when it is left or on Enter):
    // true when it gave a date or an allowed empty box; false when the text
    // stays marked as unreadable.
    bool ReadText();
    // True while the box shows a text it could not read.
    bool TextInvalid() const { return FTextInvalid; }
    // The drop-down's window and calendar.
    QWidget* Popup() const { return FPopup; }
    QCalendarWidget* Calendar() const { return FCalendar; }

    void showPopup() override;
    void hidePopup() override;

    // Wide enough for the widest date of a year in the shown format (every
    // month and weekday name at a two-digit day); layouts do not go below it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void DateValueChanged(TDateTime ADate);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    QString FormatValue(TDateTime ADate) const;
    void ShowValue();
    void MarkInvalid(bool AInvalid);
    void Choose(const QDate& ADate);

    QFrame* FPopup;
    QCalendarWidget* FCalendar;
    QPushButton* FToday;
    QPushButton* FClear;
    TDateTime FValue = qvNullDate;
    TDateTime FMinDate = -657434;
    TDateTime FMaxDate = 2958465;
    QString FDisplayFormat;
    bool FAllowEmpty = true;
    bool FReadOnly = false;
    bool FTextInvalid = false;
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
