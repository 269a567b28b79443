/*
 * Tests a date editor that swaps its inner control: a Gregorian date box, or a read-only drop-down
 * edit with a year, month and day panel for other calendars. Tests reach outside state through
 * globals, namely the clock, the calendar store provider and the format settings, so the fixtures
 * install them before an editor is built and put them back afterwards. A fake store supplies a
 * lunar calendar simple enough to work out by hand. Later tests bind the editor and a colour combo
 * box to an in-memory data set, then send key events to the box to check how typed text is read.
 */
#include "qvDateEdit.h"

#include "FormatDateTime.h"
#include "FormatSettings.h"
#include "MemDataSet.h"
#include "qvCalendarStore.h"
#include "qvDateUtils.h"
#include "qvColorImageList.h"
#include "qvDBColorImageComboBox.h"
#include "qvGraphicsUtils.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int32_t GregorianID = 1;
constexpr int32_t LunarID = 2;
// Months above 100 are leap months: the remainder by 100 is the month they follow, so 106 is leap
// 6. GetMonthName and ClearLeapInfoOfMonth both rely on this coding.
constexpr int32_t LeapSixth = 106; // the leap month after the sixth

// A small lunar calendar: years 2000 to 2004, 30 days a month, and a leap
// sixth month in the even years.
class TFakeLunarStore : public IqvCalendarStore {
public:
    // Tests replace this list to change which calendars exist; GetCalendarIDs and CalendarExists
    // both read it, so the two answers stay in step.
    QList<int32_t> IDs{GregorianID, LunarID};

    // Leap years have 13 months and 390 days, the others 12 months and 360 days. The year lengths
    // from 2000 on are therefore 390, 360, 390, 360 and 390.
    static bool IsLeap(int32_t AYear) { return AYear % 2 == 0; }
    // The Gregorian day on which lunar year 2000 begins. Both conversions count from it, so moving
    // it shifts every lunar date but keeps the conversions inverse to each other.
    static TDateTime Base() { return EncodeDate(2000, 2, 5); }

    void GetCalendarIDs(int32_t, QList<int32_t>& AIDs) override { AIDs = IDs; }
    QString GetCalendarName(int32_t AID) override
    {
        return AID == LunarID ? QStringLiteral("Lunar") : QStringLiteral("Gregorian");
    }
    int32_t GetGregorianCalendarID() override { return GregorianID; }
    bool CalendarExists(int32_t AID) override { return IDs.contains(AID); }
    TDateTime GetMinDate(int32_t AID) override { return AID == LunarID ? Base() : -657434; }
    // The last lunar day is 1500 days for the years 2000 to 2003, plus 12 * 30 + 29 within 2004,
    // so 1889 days after Base(), which is 8 April 2005. Tests use dates past it to see the editor
    // react to the limit.
    TDateTime GetMaxDate(int32_t AID) override { return AID == LunarID ? ToGregorian(LunarID, 2004, 12, 30) : 2958465; }
    int32_t ClearLeapInfoOfMonth(int32_t, int32_t AMonth) override { return AMonth % 100; }
    int32_t MonthsOfYear(int32_t, int32_t AYear) override { return IsLeap(AYear) ? 13 : 12; }
    bool ContainsMonth(int32_t, int32_t AYear, int32_t AMonth) override
    {
        return (AMonth >= 1 && AMonth <= 12) || (AMonth == LeapSixth && IsLeap(AYear));
    }
    // Turns a position in the year into a month number. In a leap year positions 1 to 6 are
    // unchanged, 7 is the leap month 106, and 8 to 13 become 7 to 12; elsewhere position and
    // number are the same.
    int32_t MonthOfYearFromMonthIndex(int32_t, int32_t AYear, int32_t AIndex) override
    {
        if (!IsLeap(AYear) || AIndex <= 6)
            return AIndex;
        return AIndex == 7 ? LeapSixth : AIndex - 1;
    }
    // The inverse of MonthOfYearFromMonthIndex: in a leap year 106 gives 7 and month 7 gives 8.
    // The two must change together, since ToGregorian uses this one and FromGregorian the other.
    int32_t MonthIndexOfYearFromMonth(int32_t, int32_t AYear, int32_t AMonth) override
    {
        if (!IsLeap(AYear) || AMonth <= 6)
            return AMonth;
        return AMonth == LeapSixth ? 7 : AMonth + 1;
    }
    QString GetMonthName(int32_t, int32_t AMonth) override
    {
        return AMonth > 100 ? QStringLiteral("Leap %1").arg(AMonth % 100) : QStringLiteral("Month %1").arg(AMonth);
    }
    int32_t DaysOfMonth(int32_t, int32_t, int32_t) override { return 30; }
    QString GetDayName(int32_t, int32_t, int32_t, int32_t ADay) override { return QStringLiteral("Day %1").arg(ADay); }
    // Adds the whole years before AYear, then whole months by position, then days. Leap 6, day 12
    // of 2002 gives 390 + 360 + 6 * 30 + 11 = 941 days after Base(). Arguments are not checked, so
    // the month has to exist in that year.
    TDateTime ToGregorian(int32_t AID, int32_t AYear, int32_t AMonth, int32_t ADay) override
    {
        TDateTime days = Base();
        for (int32_t y = 2000; y < AYear; ++y)
            days += MonthsOfYear(AID, y) * 30;
        return days + (MonthIndexOfYearFromMonth(AID, AYear, AMonth) - 1) * 30 + ADay - 1;
    }
    // Takes off whole years until the rest fits into one, then splits the rest into month position
    // and day. ADate must not lie before Base(), because the count starts at 2000 and only goes
    // up.
    void FromGregorian(int32_t AID, TDateTime ADate, int32_t& AYear, int32_t& AMonth, int32_t& ADay) override
    {
        // The time of day is cut off first, so 18:00 belongs to the same lunar day as midnight.
        int32_t offset = static_cast<int32_t>(std::trunc(ADate) - Base());
        AYear = 2000;
        while (offset >= MonthsOfYear(AID, AYear) * 30) {
            offset -= MonthsOfYear(AID, AYear) * 30;
            ++AYear;
        }
        // For 10 March 2002 the offset is 764; less 390 and 360 it leaves 14, so month position 1
        // and, on the next line, day 15.
        AMonth = MonthOfYearFromMonthIndex(AID, AYear, offset / 30 + 1);
        ADay = offset % 30 + 1;
    }
    QString FormatDate(int32_t AID, TDateTime ADate) override
    {
        int32_t y, m, d;
        FromGregorian(AID, ADate, y, m, d);
        return QStringLiteral("%1 %2 %3").arg(y).arg(GetMonthName(AID, m)).arg(d);
    }
    // Day, month, year differs from the year-first text of FormatDate. The leap month test checks
    // that the panel's lists are laid out in this order.
    TCalendarYMDOrderKind GetYMDOrderKind(int32_t) override { return TCalendarYMDOrderKind::cokDMY; }
};

// Lies inside the lunar years, so the Today button can be offered in both modes. The fixtures set
// the clock to noon of this day, which means a test expecting exactly Today also shows that the
// time was dropped.
const TDateTime Today = EncodeDate(2001, 6, 15);

// Gives every test a fixed clock and the lunar store. Editors are locals of the test bodies, so
// they are gone before TearDown takes the store away.
class DateEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetClock([] { return Today + 0.5; });
        // The provider returns a pointer into this fixture, so it must be reset before the fixture
        // is destroyed.
        SetCalendarStoreProvider([this] { return &FStore; });
    }
    void TearDown() override
    {
        SetCalendarStoreProvider(nullptr);
        SetClock(nullptr);
    }

    TFakeLunarStore FStore;
};

// Uses no fixture, so no provider is installed and the clock is set by hand. It is reset straight
// after the constructor, which shows that today's date is taken while the editor is built.
TEST(DateEditWithoutStore, ANewEditorShowsTodayAndCanBeEmptied)
{
    SetClock([] { return Today + 0.25; });
    TqvDateEdit edit;
    SetClock(nullptr);
    EXPECT_EQ(edit.Date(), Today);
    EXPECT_FALSE(edit.DateIsNull());
    EXPECT_EQ(edit.CalendarList(), nullptr);
    ASSERT_NE(edit.DateEdit(), nullptr);
    EXPECT_EQ(edit.DateEdit()->DateValue(), Today);
    // without a store every calendar is Gregorian and no list is offered
    edit.SetAllowSelectCalendar(true);
    edit.SetCalendarID(LunarID);
    EXPECT_TRUE(edit.GregorianMode());
    EXPECT_EQ(edit.CalendarList(), nullptr);

    edit.SetDateIsNull(true);
    EXPECT_TRUE(edit.DateIsNull());
    EXPECT_EQ(edit.DateEdit()->DateValue(), qvNullDate);
    EXPECT_TRUE(edit.DateEdit()->Text().trimmed().isEmpty());
}

// Two values match when they fall on the same day, whatever the time: 0.1 and 0.9 of one day
// match, while 0.9 and 1.1 are only 0.2 apart but lie on two days. Null matches null alone.
TEST(DateEditWithoutStore, SameDateValueComparesDays)
{
    EXPECT_TRUE(SameDateValue(qvNullDate, qvNullDate));
    EXPECT_FALSE(SameDateValue(qvNullDate, Today));
    EXPECT_FALSE(SameDateValue(Today, qvNullDate));
    EXPECT_TRUE(SameDateValue(Today + 0.1, Today + 0.9));
    EXPECT_FALSE(SameDateValue(Today + 0.9, Today + 1.1));
}

// Just one inner control exists at a time: DateEdit() is null in lunar mode and PopupEdit() in
// Gregorian mode. A pointer taken before a switch must be fetched again after it.
TEST_F(DateEditTest, SwitchingModesKeepsTheDate)
{
    TqvDateEdit edit;
    int changes = 0;
    edit.OnDateChanged = [&](TqvDateEditBase*) { ++changes; };
    const TDateTime date = EncodeDate(2002, 3, 10);
    edit.SetDate(date);
    EXPECT_EQ(changes, 1);
    edit.SetCalendarID(LunarID);
    EXPECT_FALSE(edit.GregorianMode());
    EXPECT_EQ(edit.DateEdit(), nullptr);
    ASSERT_NE(edit.PopupEdit(), nullptr);
    EXPECT_TRUE(edit.PopupEdit()->Edit()->isReadOnly());
    // For 10 March 2002 the store's text is "2002 Month 1 15".
    EXPECT_EQ(edit.PopupEdit()->Text(), FStore.FormatDate(LunarID, date));
    edit.SetCalendarID(GregorianID);
    ASSERT_TRUE(edit.GregorianMode());
    EXPECT_EQ(edit.PopupEdit(), nullptr);
    EXPECT_EQ(edit.DateEdit()->DateValue(), date);
    EXPECT_EQ(edit.Date(), date);
    // Still one change, the one from SetDate: switching the calendar there and back shows the same
    // day differently and must not be reported as a new date.
    EXPECT_EQ(changes, 1);
    // an ID the store does not know is the Gregorian calendar
    edit.SetCalendarID(77);
    EXPECT_TRUE(edit.GregorianMode());
    EXPECT_EQ(edit.CalendarID(), GregorianID);
}

TEST_F(DateEditTest, ADatePastTheCalendarsRangeIsPulledIn)
{
    TqvDateEdit edit;
    // Past the lunar end of 8 April 2005, so entering the lunar calendar moves the date to that
    // limit.
    edit.SetDate(EncodeDate(2010, 1, 1));
    edit.SetCalendarID(LunarID);
    EXPECT_EQ(edit.Date(), FStore.GetMaxDate(LunarID));
    edit.SetDate(EncodeDate(1990, 1, 1));
    // The detour through the Gregorian calendar makes the editor enter the lunar range anew, this
    // time with a date below its start.
    edit.SetCalendarID(GregorianID);
    edit.SetCalendarID(LunarID);
    EXPECT_EQ(edit.Date(), FStore.GetMinDate(LunarID));
    // the null date stays null
    edit.SetDateIsNull(true);
    edit.SetCalendarID(GregorianID);
    edit.SetCalendarID(LunarID);
    EXPECT_TRUE(edit.DateIsNull());
    EXPECT_TRUE(edit.PopupEdit()->Text().isEmpty());
}

TEST_F(DateEditTest, TheLeapMonthIsKeptOrClearedByTheYear)
{
    TqvDateEdit edit;
    edit.SetDate(FStore.ToGregorian(LunarID, 2002, LeapSixth, 12));
    edit.SetCalendarID(LunarID);
    // The panel is fetched after the drop-down has been opened, here and in the other tests that
    // use it.
    edit.PopupEdit()->DropDown();
    TqvDateEditPopupControl* panel = edit.PopupControl();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->CalendarName()->text(), QStringLiteral("Lunar"));
    // The years 2000 to 2004, the span between the store's first and last date.
    EXPECT_EQ(panel->YearList()->count(), 5);
    EXPECT_EQ(panel->MonthList()->count(), 13);
    EXPECT_EQ(panel->MonthList()->currentData().toInt(), LeapSixth);
    EXPECT_EQ(panel->DayList()->currentData().toInt(), 12);
    // a year without the leap month: its sixth month, the day kept
    panel->YearList()->setCurrentIndex(panel->YearList()->findData(2003));
    EXPECT_EQ(panel->MonthList()->count(), 12);
    EXPECT_EQ(panel->MonthList()->currentData().toInt(), 6);
    EXPECT_EQ(panel->DayList()->currentData().toInt(), 12);
    EXPECT_EQ(panel->YearUpDown()->value(), 2003);
    EXPECT_EQ(panel->CorrespondingGregorianDate()->text(), DateToStr(FStore.ToGregorian(LunarID, 2003, 6, 12)));
    // back through the up-down: the sixth month now, not the leap one
    panel->YearUpDown()->setValue(2004);
    EXPECT_EQ(panel->YearList()->currentText(), QStringLiteral("2004"));
    EXPECT_EQ(panel->MonthList()->count(), 13);
    EXPECT_EQ(panel->MonthList()->currentData().toInt(), 6);
    // the lists in the calendar's order: day, month, year
    EXPECT_LT(panel->DayList()->x(), panel->MonthList()->x());
    EXPECT_LT(panel->MonthList()->x(), panel->YearList()->x());

    panel->OKClick();
    EXPECT_EQ(edit.Date(), FStore.ToGregorian(LunarID, 2004, 6, 12));
    EXPECT_FALSE(edit.PopupEdit()->DroppedDown());
    // OKClick has closed the drop-down, but the panel object is still there, so its other buttons
    // can be driven through the same pointer.
    panel->ClearClick();
    EXPECT_TRUE(edit.DateIsNull());
    panel->TodayClick();
    EXPECT_EQ(edit.Date(), Today);
}

// Checks each button set in both modes, since the Gregorian box and the lunar panel have their own
// pairs of buttons.
TEST_F(DateEditTest, OnlyClearHidesToday)
{
    struct TCase {
        const char* Name;
        TqvDateButtons Buttons;
        // The expected state of the Today button; inside the struct this name hides the date
        // constant Today.
        bool Today;
        bool Clear;
    };
    const TCase cases[] = {
        {"both", {TqvDateButton::dbClear, TqvDateButton::dbToday}, true, true},
        {"clear", {TqvDateButton::dbClear}, false, true},
        {"today", {TqvDateButton::dbToday}, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TqvDateEdit edit;
        edit.SetDateButtons(c.Buttons);
        // The editor is not shown here, so isVisible() would be false in every case; isHidden()
        // tells whether the button itself was hidden.
        EXPECT_EQ(!edit.DateEdit()->TodayButton()->isHidden(), c.Today);
        EXPECT_EQ(!edit.DateEdit()->ClearButton()->isHidden(), c.Clear);
        edit.SetCalendarID(LunarID);
        edit.PopupEdit()->DropDown();
        EXPECT_EQ(!edit.PopupControl()->Today()->isHidden(), c.Today);
        EXPECT_EQ(!edit.PopupControl()->Clear()->isHidden(), c.Clear);
        edit.PopupEdit()->CloseUp();
    }
    // today outside the calendar's range hides Today as well
    SetClock([] { return EncodeDate(2020, 1, 1); });
    TqvDateEdit late;
    late.SetCalendarID(LunarID);
    late.PopupEdit()->DropDown();
    EXPECT_TRUE(late.PopupControl()->Today()->isHidden());
}

// Allowing the selection is not enough: with one calendar there is nothing to choose and no list
// appears. The store's list is changed before each editor is built.
TEST_F(DateEditTest, TheCalendarListNeedsSeveralCalendars)
{
    FStore.IDs = {GregorianID};
    TqvDateEdit single;
    single.SetAllowSelectCalendar(true);
    EXPECT_EQ(single.CalendarList(), nullptr);

    FStore.IDs = {GregorianID, LunarID};
    TqvDateEdit edit;
    edit.resize(200, edit.height());
    int calendarChanges = 0;
    edit.OnCalendarChanged = [&](TqvDateEditBase*) { ++calendarChanges; };
    edit.SetAllowSelectCalendar(true);
    ASSERT_NE(edit.CalendarList(), nullptr);
    EXPECT_EQ(edit.CalendarList()->count(), 2);
    EXPECT_EQ(edit.CalendarList()->itemText(1), QStringLiteral("Lunar"));
    // Of the 200 pixels the list takes 60, leaving 140 for the date box.
    EXPECT_EQ(edit.DateEdit()->width(), 200 - 60);
    // the user picks the lunar calendar
    edit.CalendarList()->setCurrentIndex(1);
    EXPECT_EQ(edit.CalendarID(), LunarID);
    EXPECT_FALSE(edit.GregorianMode());
    // A lower bound: the test requires that the change is reported, not how many reports one
    // switch causes.
    EXPECT_GE(calendarChanges, 1);
    edit.SetAllowSelectCalendar(false);
    EXPECT_EQ(edit.CalendarList(), nullptr);
}

// A layout gives the box the room of its inner control, the calendar list
// beside it; the date edit asks for its widest month, not only its first and
// last date.
TEST_F(DateEditTest, TheBoxAsksForItsWholeDateAndTheCalendarList)
{
    FStore.IDs = {GregorianID, LunarID};
    TqvDateEdit edit;
    // Fixes the format so that the width measured below, with a long month name and a two-digit
    // day, is a text the box can really show.
    edit.DateEdit()->SetDisplayFormat(QStringLiteral("d mmmm yyyy"));
    const QFontMetrics metrics(edit.DateEdit()->fontMetrics());
    const int september = metrics.horizontalAdvance(QStringLiteral("30 September 2026"));
    EXPECT_GT(edit.DateEdit()->sizeHint().width(), september);
    // With the minimum equal to the preferred width, a layout cannot squeeze the box until its
    // date is cut off.
    EXPECT_EQ(edit.DateEdit()->minimumSizeHint().width(), edit.DateEdit()->sizeHint().width());
    EXPECT_EQ(edit.sizeHint(), edit.DateEdit()->sizeHint());
    EXPECT_EQ(edit.minimumSizeHint().width(), edit.DateEdit()->sizeHint().width());
    edit.SetAllowSelectCalendar(true);
    ASSERT_NE(edit.CalendarList(), nullptr);
    EXPECT_EQ(edit.sizeHint().width(), edit.DateEdit()->sizeHint().width() + edit.CalendarListWidth());
    edit.CalendarList()->setCurrentIndex(1); // the lunar calendar: the drop-down edit
    ASSERT_NE(edit.PopupEdit(), nullptr);
    EXPECT_EQ(edit.sizeHint().width(), edit.PopupEdit()->sizeHint().width() + edit.CalendarListWidth());
}

// The edit keeps its text in read-only mode but DropDown() does nothing; lifting the mode brings
// the drop-down back without rebuilding the editor.
TEST_F(DateEditTest, ReadOnlyTakesThePanelAway)
{
    TqvDateEdit edit;
    edit.SetCalendarID(LunarID);
    edit.SetReadOnly(true);
    edit.PopupEdit()->DropDown();
    EXPECT_FALSE(edit.PopupEdit()->DroppedDown());
    edit.SetReadOnly(false);
    edit.PopupEdit()->DropDown();
    EXPECT_TRUE(edit.PopupEdit()->DroppedDown());
    edit.PopupEdit()->CloseUp();
}

// Adds one posted record to the lunar fixture. Its date has a time of day, and its calendar field
// is left unset until a test switches the calendar.
class DBDateEditTest : public DateEditTest {
protected:
    void SetUp() override
    {
        DateEditTest::SetUp();
        FSet.FieldDefs().Add(QStringLiteral("C_Date"), TFieldType::ftDateTime);
        FSet.FieldDefs().Add(QStringLiteral("C_CalendarID"), TFieldType::ftInteger);
        FSet.CreateDataSet();
        FSet.Append();
        FSet.FieldByName(QStringLiteral("C_Date")).SetAsDateTime(StoredTime);
        FSet.Post();
    }

    TField& DateField() { return FSet.FieldByName(QStringLiteral("C_Date")); }

    // The evening time is the probe: if the editor wrote back a plain day, 18:00 would turn into
    // midnight and the comparison would show it.
    const TDateTime StoredTime = EncodeDate(2001, 3, 4) + 0.75; // 18:00
    TMemDataSet FSet;
    // Takes the address of FSet, so FSet has to be declared first; it is then also destroyed last.
    TDataSource FSource{&FSet};
};

TEST_F(DBDateEditTest, TheBoundEditorWritesOnlyAnotherDay)
{
    TqvDBDateEdit edit;
    edit.SetDataFieldOfDate(QStringLiteral("C_Date"));
    edit.SetDataSourceOfDate(&FSource);
    edit.SetDataFieldOfCalendar(QStringLiteral("C_CalendarID"));
    edit.SetDataSourceOfCalendar(&FSource);
    // The editor hands out the field's full value with its time, while the inner box holds the day
    // alone.
    EXPECT_EQ(edit.Date(), StoredTime);
    EXPECT_EQ(edit.DateEdit()->DateValue(), EncodeDate(2001, 3, 4));

    // the same day: nothing is written, the set stays as it was
    edit.SetDate(EncodeDate(2001, 3, 4));
    EXPECT_EQ(FSet.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(DateField().AsDateTime(), StoredTime);
    // the user picks the same day
    edit.DateEdit()->SetDateValue(EncodeDate(2001, 3, 4));
    EXPECT_EQ(FSet.State(), TDataSetState::dsBrowse);

    // another day is written, the null date clears the field
    edit.DateEdit()->SetDateValue(EncodeDate(2001, 3, 5));
    EXPECT_EQ(DateField().AsDateTime(), EncodeDate(2001, 3, 5));
    edit.SetDateIsNull(true);
    EXPECT_TRUE(DateField().IsNull());
    FSet.Post();

    // the field moves the editor
    FSet.Edit();
    DateField().SetAsDateTime(EncodeDate(2002, 1, 1));
    EXPECT_EQ(edit.Date(), EncodeDate(2002, 1, 1));
    // and the calendar field follows the editor's calendar
    edit.SetCalendarID(LunarID);
    EXPECT_EQ(FSet.FieldByName(QStringLiteral("C_CalendarID")).AsInteger(), LunarID);
    // The link works both ways: a new value in the calendar field switches the editor back to its
    // Gregorian box.
    FSet.FieldByName(QStringLiteral("C_CalendarID")).SetAsInteger(GregorianID);
    EXPECT_TRUE(edit.GregorianMode());
}

// Each item has a text, a colour, a value and a tag. The values equal the item positions here, so
// field value 2 selects "Blue" and choosing item 1 writes 1.
TEST(ColorImageComboBox, ItemsShowSwatchesAndFollowTheirField)
{
    TMemDataSet set;
    set.FieldDefs().Add(QStringLiteral("C_Color"), TFieldType::ftInteger);
    set.CreateDataSet();
    set.Append();
    set.FieldByName(QStringLiteral("C_Color")).SetAsInteger(2);
    set.Post();
    TDataSource source(&set);

    TqvDBColorImageComboBox combo;
    combo.Properties()->AddItem(QStringLiteral("None"), clNone, 0, 10);
    combo.Properties()->AddItem(QStringLiteral("Red"), clRed, 1, 11);
    combo.Properties()->AddItem(QStringLiteral("Blue"), clBlue, 2, 12);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(TqvImageComboBoxProperties::ItemTag(&combo, 1), 11);
    const QImage none = combo.Properties()->Images()->Image(0).toImage();
    EXPECT_EQ(none.size(), QSize(16, 16));
    // The pixel at (1, 1) lies on the swatch's black frame and (7, 7) in its filling. An item with
    // clNone is filled with the window colour instead of a colour of its own.
    EXPECT_EQ(none.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(none.pixelColor(7, 7), TGraphicsUtils::ColorToQColor(clWindow));
    EXPECT_EQ(combo.Properties()->Images()->Image(1).toImage().pixelColor(7, 7), QColor(Qt::red));

    combo.SetDataField(QStringLiteral("C_Color"));
    combo.SetDataSource(&source);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Blue"));
    // Setting the index in code counts as a choice: the field is written without the test calling
    // Edit().
    combo.setCurrentIndex(1);
    EXPECT_EQ(set.FieldByName(QStringLiteral("C_Color")).AsInteger(), 1);
}

// ---- Typing a date ---------------------------------------------------------------------------------------------

// A key as the window system delivers it: the focused control may first claim
// it from the window's shortcuts; true when it did.
bool Press(QWidget* ATarget, int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier, const QString& AText = {})
{
    QKeyEvent claim(QEvent::ShortcutOverride, AKey, AModifiers, AText);
    // Starts the claim as not accepted, so a true result can only come from a widget that accepted
    // it.
    claim.ignore();
    QApplication::sendEvent(ATarget, &claim);
    QKeyEvent press(QEvent::KeyPress, AKey, AModifiers, AText);
    QApplication::sendEvent(ATarget, &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, AModifiers, AText);
    QApplication::sendEvent(ATarget, &release);
    return claim.isAccepted();
}

void TypeKeys(QWidget* ATarget, const QString& AText)
{
    for (const QChar c : AText)
        Press(ATarget, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// The program's date formats of a few locales, under the clock's today.
class DateBoxTypingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The format settings are shared by the whole program, so they are copied before a test
        // replaces them and restored in TearDown.
        FSaved = FormatSettings();
        SetClock([] { return Today + 0.5; });
    }
    void TearDown() override
    {
        SetClock(nullptr);
        SetFormatSettings(FSaved);
    }

    TFormatSettings FSaved;
};

const TDateTime Before = EncodeDate(2020, 1, 2); // the box's date before the typing

// Typed texts under the program's date format of a day-first locale with month
// names (C: "d MMM yyyy"), day-first numeric ones (en_GB "dd/MM/yyyy", de_DE
// "dd.MM.yy"), a month-first one (en_US "M/d/yy") and the invariant
// "yyyy-mm-dd". A text that is no date leaves the date as it was, stays in the
// box and is marked; an empty box is empty.
TEST_F(DateBoxTypingTest, TheBoxReadsTheProgramsFormatTheNumericFormsAndISO)
{
    const TDateTime may21 = EncodeDate(1988, 5, 21);
    // A marker for the table, not a date. It has to differ from qvNullDate, because the loop tests
    // for it first and a cleared box is a successful reading.
    const TDateTime none = -1; // not read
    const TDateTime empty = qvNullDate;
    struct TFormat {
        const char* Name;
        TFormatSettings Settings;
    };
    const TFormat formats[] = {
        {"C", TFormatSettings::FromLocale(QLocale::c())},
        {"en_GB", TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedKingdom))},
        {"de_DE", TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany))},
        {"en_US", TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates))},
        {"invariant", TFormatSettings::Invariant()},
    };
    struct TCase {
        const char* Text;
        TDateTime Expected[5]; // per format, in the order above
    };
    // "21/6" has no year, so it takes the clock's: 2001. Without the fixed clock this expectation
    // would change every year.
    const TDateTime june21 = EncodeDate(2001, 6, 21);
    // Numeric texts follow the order of day and month in the program's format: "21/05/1988" fails
    // where the month comes first, since there is no month 21. Day and month are not swapped to
    // rescue a text. ISO forms are read under every format, and month names only in the format's
    // own language.
    const TCase cases[] = {
        {"21 May 1988", {may21, may21, none, may21, may21}}, // German month names differ
        {"  21 may 1988 ", {may21, may21, none, may21, may21}},
        {"Saturday, 21 May 1988", {may21, may21, none, may21, may21}},
        {"May 21, 1988", {may21, may21, none, may21, may21}},
        {"21-May-88", {may21, may21, none, may21, may21}},
        {"21 Mai 1988", {none, none, may21, none, none}},
        {"21/05/1988", {may21, may21, may21, none, none}},
        {"21.05.1988", {may21, may21, may21, none, none}},
        {"21.5.88", {may21, may21, may21, none, none}},
        {"05/21/1988", {none, none, none, may21, may21}},
        {"5/21/88", {none, none, none, may21, none}}, // the invariant format puts a two-digit year first
        {"1988-05-21", {may21, may21, may21, may21, may21}},
        {"19880521", {may21, may21, may21, may21, may21}},
        {"21/6", {june21, june21, june21, none, none}},
        {"6/21", {none, none, none, june21, june21}},
        {"31/02/1988", {none, none, none, none, none}},
        {"1988-02-30", {none, none, none, none, none}},
        {"21 Smarch 1988", {none, none, none, none, none}},
        {"21 May 1988 10:00", {none, none, none, none, none}},
        {"banana", {none, none, none, none, none}},
        {"", {empty, empty, empty, empty, empty}},
        {"   ", {empty, empty, empty, empty, empty}},
    };
    for (int f = 0; f < 5; ++f) {
        // Set before the editor is built, so each format gets a fresh box.
        SetFormatSettings(formats[f].Settings);
        TqvDateEdit edit;
        edit.resize(200, 24);
        edit.show();
        TqvCxDateEdit* box = edit.DateEdit();
        ASSERT_NE(box, nullptr);
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(formats[f].Name) + ": \"" + c.Text + "\"");
            // Puts back a known date after the previous case. The handler is attached afterwards,
            // so this step is not counted as a change.
            edit.SetDate(Before);
            int changes = 0;
            edit.OnDateChanged = [&changes](TqvDateEditBase*) { ++changes; };
            const QString typed = QString::fromUtf8(c.Text);
            // Ctrl+A takes the whole text, the typing replaces it, blanks and all
            EXPECT_TRUE(Press(box, Qt::Key_A, Qt::ControlModifier));
            EXPECT_EQ(box->lineEdit()->selectedText(), box->Text());
            TypeKeys(box, typed);
            // An empty text sends no keys, so the selected text has to be removed with Delete. The
            // case of three blanks does replace it and needs no help.
            if (typed.isEmpty())
                Press(box, Qt::Key_Delete);
            // Until Enter the box holds exactly what was typed; reading and rewriting come with
            // the Return key below.
            EXPECT_EQ(box->Text(), typed);
            Press(box, Qt::Key_Return);
            const TDateTime expected = c.Expected[f];
            if (expected == none) {
                EXPECT_EQ(edit.Date(), Before);
                EXPECT_EQ(changes, 0);
                EXPECT_EQ(box->Text(), typed) << "the text stays";
                EXPECT_TRUE(box->TextInvalid());
                EXPECT_EQ(box->toolTip(), QStringLiteral("Invalid date"));
            } else {
                EXPECT_EQ(edit.Date(), expected);
                EXPECT_EQ(changes, 1);
                // A text that was read is rewritten in the program's format, so "19880521" becomes
                // the 21 May 1988 of the current locale, and blanks become an empty box.
                EXPECT_EQ(box->Text(), expected == empty ? QString() : DateToStr(expected));
                EXPECT_FALSE(box->TextInvalid());
                EXPECT_TRUE(box->toolTip().isEmpty());
            }
            // The handler refers to the counter of this pass. It must be detached before the pass
            // ends, or SetDate in the next one would call it with a variable that no longer
            // exists.
            edit.OnDateChanged = nullptr;
        }
    }
}

// Leaving the box reads it like Enter; a text that is no date stays marked
// until a date is typed or set; an empty box is refused where the drop-down
// offers no Clear button.
TEST_F(DateBoxTypingTest, LeavingTheBoxReadsItAndNothingIsClearedSilently)
{
    SetFormatSettings(TFormatSettings::FromLocale(QLocale::c()));
    QWidget window;
    // Both controls belong to the window and are deleted with it.
    auto* edit = new TqvDateEdit(&window);
    auto* other = new QLineEdit(&window);
    edit->setGeometry(0, 0, 200, 24);
    other->setGeometry(0, 30, 200, 24);
    window.show();
    // Focus moves only within an active window; without this, setFocus() below would not make the
    // box notice that it was left.
    QApplication::setActiveWindow(&window);
    edit->SetDate(Before);
    TqvCxDateEdit* box = edit->DateEdit();

    // Replaces the whole text as a user would and then gives the focus to the other field, without
    // Enter. Leaving is what makes the box read its text.
    const auto typeAndLeave = [&](const QString& AText) {
        box->setFocus();
        Press(box, Qt::Key_A, Qt::ControlModifier);
        TypeKeys(box, AText);
        if (AText.isEmpty())
            Press(box, Qt::Key_Delete);
        other->setFocus();
        QApplication::processEvents();
    };
    typeAndLeave(QStringLiteral("21/05/1988"));
    EXPECT_EQ(edit->Date(), EncodeDate(1988, 5, 21));
    EXPECT_EQ(box->Text(), QStringLiteral("21 May 1988"));

    // Under this day-first format 21 would be the month, so the date of the previous step stays
    // while the box keeps the typed text.
    typeAndLeave(QStringLiteral("05/21/1988"));
    EXPECT_EQ(edit->Date(), EncodeDate(1988, 5, 21));
    EXPECT_EQ(box->Text(), QStringLiteral("05/21/1988"));
    EXPECT_TRUE(box->TextInvalid());
    // coming back and leaving again changes nothing
    box->setFocus();
    other->setFocus();
    EXPECT_EQ(box->Text(), QStringLiteral("05/21/1988"));
    EXPECT_TRUE(box->TextInvalid());
    // a date set from outside takes the place of the text
    edit->SetDate(EncodeDate(1990, 1, 1));
    EXPECT_EQ(box->Text(), QStringLiteral("1 Jan 1990"));
    EXPECT_FALSE(box->TextInvalid());

    // the box may be emptied only where Clear is offered
    edit->SetDateButtons({TqvDateButton::dbToday});
    typeAndLeave(QString());
    EXPECT_EQ(edit->Date(), EncodeDate(1990, 1, 1));
    EXPECT_TRUE(box->TextInvalid());
    edit->SetDateButtons({TqvDateButton::dbToday, TqvDateButton::dbClear});
    typeAndLeave(QString());
    EXPECT_TRUE(edit->DateIsNull());
    EXPECT_FALSE(box->TextInvalid());

    // a date outside the limits is not read either
    edit->SetMinDate(EncodeDate(2000, 1, 1));
    typeAndLeave(QStringLiteral("1 Jan 1999"));
    EXPECT_TRUE(edit->DateIsNull());
    EXPECT_TRUE(box->TextInvalid());
}

// The drop-down of an empty box opens at today, shows every week row of the
// month whole and starts its weeks on the program's first day of the week;
// picking a day sets it.
TEST_F(DateBoxTypingTest, TheDropDownOpensAtTodayWithAllItsWeeksFromTheFirstDayOfTheWeek)
{
    SetFormatSettings(TFormatSettings::FromLocale(QLocale::c()));
    TqvDateEdit edit;
    edit.resize(200, 24);
    edit.show();
    edit.SetDateIsNull(true);
    TqvCxDateEdit* box = edit.DateEdit();
    for (const int startOfWeek : {0, 1, 6}) { // Sunday, Monday, Saturday
        SCOPED_TRACE(startOfWeek);
        // Changed while the same box lives on, so each opening of the drop-down has to pick up the
        // current setting.
        TcxFormatController::SetStartOfWeek(startOfWeek);
        box->showPopup();
        ASSERT_TRUE(box->Popup()->isVisible());
        QCalendarWidget* calendar = box->Calendar();
        EXPECT_EQ(calendar->selectedDate(), QDate(2001, 6, 15));
        EXPECT_EQ(calendar->yearShown(), 2001);
        EXPECT_EQ(calendar->monthShown(), 6);
        // The program counts Sunday as 0, Qt as 7; from Monday, 1, to Saturday, 6, both agree and
        // the number can be cast.
        EXPECT_EQ(calendar->firstDayOfWeek(), startOfWeek == 0 ? Qt::Sunday : static_cast<Qt::DayOfWeek>(startOfWeek));
        // the calendar has the room it asks for, its six week rows whole
        EXPECT_GE(calendar->height(), calendar->minimumSizeHint().height());
        EXPECT_TRUE(box->Popup()->rect().contains(calendar->geometry()));
        // QCalendarWidget does not offer its day grid directly, so it is looked up among the child
        // widgets to measure its rows.
        auto* view = calendar->findChild<QTableView*>();
        ASSERT_NE(view, nullptr);
        const int rows = view->model()->rowCount();
        EXPECT_EQ(rows, 7); // the day names and six weeks
        const int last = rows - 1;
        // The lower edge of the last row must lie inside the viewport, or the sixth week would be
        // cut off.
        EXPECT_LE(view->rowViewportPosition(last) + view->rowHeight(last), view->viewport()->height());
        for (int row = 0; row < rows; ++row)
            EXPECT_GE(view->rowHeight(row), view->fontMetrics().height()) << row;
        box->hidePopup();
    }
    EXPECT_TRUE(edit.DateIsNull()) << "opening the drop-down sets nothing";
    box->showPopup();
    // Sends the calendar's own signal in place of a mouse click; the box answers by setting the
    // day and closing the drop-down.
    emit box->Calendar()->clicked(QDate(2001, 6, 3));
    EXPECT_FALSE(box->Popup()->isVisible());
    EXPECT_EQ(edit.Date(), EncodeDate(2001, 6, 3));
    // a box with a date opens at its date
    box->showPopup();
    EXPECT_EQ(box->Calendar()->selectedDate(), QDate(2001, 6, 3));
    box->ClearButton()->click();
    EXPECT_TRUE(edit.DateIsNull());
}

} // namespace
