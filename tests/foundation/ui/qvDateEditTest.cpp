#include "qvDateEdit.h"

#include "FormatDateTime.h"
#include "MemDataSet.h"
#include "qvCalendarStore.h"
#include "qvColorImageList.h"
#include "qvDBColorImageComboBox.h"
#include "qvGraphicsUtils.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int32_t GregorianID = 1;
constexpr int32_t LunarID = 2;
constexpr int32_t LeapSixth = 106; // the leap month after the sixth

// A small lunar calendar: years 2000 to 2004, 30 days a month, and a leap
// sixth month in the even years.
class TFakeLunarStore : public IqvCalendarStore {
public:
    QList<int32_t> IDs{GregorianID, LunarID};

    static bool IsLeap(int32_t AYear) { return AYear % 2 == 0; }
    static TDateTime Base() { return EncodeDate(2000, 2, 5); }

    void GetCalendarIDs(int32_t, QList<int32_t>& AIDs) override { AIDs = IDs; }
    QString GetCalendarName(int32_t AID) override
    {
        return AID == LunarID ? QStringLiteral("Lunar") : QStringLiteral("Gregorian");
    }
    int32_t GetGregorianCalendarID() override { return GregorianID; }
    bool CalendarExists(int32_t AID) override { return IDs.contains(AID); }
    TDateTime GetMinDate(int32_t AID) override { return AID == LunarID ? Base() : -657434; }
    TDateTime GetMaxDate(int32_t AID) override { return AID == LunarID ? ToGregorian(LunarID, 2004, 12, 30) : 2958465; }
    int32_t ClearLeapInfoOfMonth(int32_t, int32_t AMonth) override { return AMonth % 100; }
    int32_t MonthsOfYear(int32_t, int32_t AYear) override { return IsLeap(AYear) ? 13 : 12; }
    bool ContainsMonth(int32_t, int32_t AYear, int32_t AMonth) override
    {
        return (AMonth >= 1 && AMonth <= 12) || (AMonth == LeapSixth && IsLeap(AYear));
    }
    int32_t MonthOfYearFromMonthIndex(int32_t, int32_t AYear, int32_t AIndex) override
    {
        if (!IsLeap(AYear) || AIndex <= 6)
            return AIndex;
        return AIndex == 7 ? LeapSixth : AIndex - 1;
    }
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
    TDateTime ToGregorian(int32_t AID, int32_t AYear, int32_t AMonth, int32_t ADay) override
    {
        TDateTime days = Base();
        for (int32_t y = 2000; y < AYear; ++y)
            days += MonthsOfYear(AID, y) * 30;
        return days + (MonthIndexOfYearFromMonth(AID, AYear, AMonth) - 1) * 30 + ADay - 1;
    }
    void FromGregorian(int32_t AID, TDateTime ADate, int32_t& AYear, int32_t& AMonth, int32_t& ADay) override
    {
        int32_t offset = static_cast<int32_t>(std::trunc(ADate) - Base());
        AYear = 2000;
        while (offset >= MonthsOfYear(AID, AYear) * 30) {
            offset -= MonthsOfYear(AID, AYear) * 30;
            ++AYear;
        }
        AMonth = MonthOfYearFromMonthIndex(AID, AYear, offset / 30 + 1);
        ADay = offset % 30 + 1;
    }
    QString FormatDate(int32_t AID, TDateTime ADate) override
    {
        int32_t y, m, d;
        FromGregorian(AID, ADate, y, m, d);
        return QStringLiteral("%1 %2 %3").arg(y).arg(GetMonthName(AID, m)).arg(d);
    }
    TCalendarYMDOrderKind GetYMDOrderKind(int32_t) override { return TCalendarYMDOrderKind::cokDMY; }
};

const TDateTime Today = EncodeDate(2001, 6, 15);

class DateEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetClock([] { return Today + 0.5; });
        SetCalendarStoreProvider([this] { return &FStore; });
    }
    void TearDown() override
    {
        SetCalendarStoreProvider(nullptr);
        SetClock(nullptr);
    }

    TFakeLunarStore FStore;
};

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
    EXPECT_TRUE(edit.DateEdit()->text().trimmed().isEmpty());
}

TEST(DateEditWithoutStore, SameDateValueComparesDays)
{
    EXPECT_TRUE(SameDateValue(qvNullDate, qvNullDate));
    EXPECT_FALSE(SameDateValue(qvNullDate, Today));
    EXPECT_FALSE(SameDateValue(Today, qvNullDate));
    EXPECT_TRUE(SameDateValue(Today + 0.1, Today + 0.9));
    EXPECT_FALSE(SameDateValue(Today + 0.9, Today + 1.1));
}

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
    EXPECT_EQ(edit.PopupEdit()->Text(), FStore.FormatDate(LunarID, date));
    edit.SetCalendarID(GregorianID);
    ASSERT_TRUE(edit.GregorianMode());
    EXPECT_EQ(edit.PopupEdit(), nullptr);
    EXPECT_EQ(edit.DateEdit()->DateValue(), date);
    EXPECT_EQ(edit.Date(), date);
    EXPECT_EQ(changes, 1);
    // an ID the store does not know is the Gregorian calendar
    edit.SetCalendarID(77);
    EXPECT_TRUE(edit.GregorianMode());
    EXPECT_EQ(edit.CalendarID(), GregorianID);
}

TEST_F(DateEditTest, ADatePastTheCalendarsRangeIsPulledIn)
{
    TqvDateEdit edit;
    edit.SetDate(EncodeDate(2010, 1, 1));
    edit.SetCalendarID(LunarID);
    EXPECT_EQ(edit.Date(), FStore.GetMaxDate(LunarID));
    edit.SetDate(EncodeDate(1990, 1, 1));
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
    edit.PopupEdit()->DropDown();
    TqvDateEditPopupControl* panel = edit.PopupControl();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->CalendarName()->text(), QStringLiteral("Lunar"));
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
    panel->ClearClick();
    EXPECT_TRUE(edit.DateIsNull());
    panel->TodayClick();
    EXPECT_EQ(edit.Date(), Today);
}

TEST_F(DateEditTest, OnlyClearHidesToday)
{
    struct TCase {
        const char* Name;
        TqvDateButtons Buttons;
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
    EXPECT_EQ(edit.DateEdit()->width(), 200 - 60);
    // the user picks the lunar calendar
    edit.CalendarList()->setCurrentIndex(1);
    EXPECT_EQ(edit.CalendarID(), LunarID);
    EXPECT_FALSE(edit.GregorianMode());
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
    edit.DateEdit()->setDisplayFormat(QStringLiteral("d MMMM yyyy"));
    const QFontMetrics metrics(edit.DateEdit()->fontMetrics());
    const int september = metrics.horizontalAdvance(QStringLiteral("30 September 2026"));
    EXPECT_GT(edit.DateEdit()->sizeHint().width(), september);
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

    const TDateTime StoredTime = EncodeDate(2001, 3, 4) + 0.75; // 18:00
    TMemDataSet FSet;
    TDataSource FSource{&FSet};
};

TEST_F(DBDateEditTest, TheBoundEditorWritesOnlyAnotherDay)
{
    TqvDBDateEdit edit;
    edit.SetDataFieldOfDate(QStringLiteral("C_Date"));
    edit.SetDataSourceOfDate(&FSource);
    edit.SetDataFieldOfCalendar(QStringLiteral("C_CalendarID"));
    edit.SetDataSourceOfCalendar(&FSource);
    EXPECT_EQ(edit.Date(), StoredTime);
    EXPECT_EQ(edit.DateEdit()->DateValue(), EncodeDate(2001, 3, 4));

    // the same day: nothing is written, the set stays as it was
    edit.SetDate(EncodeDate(2001, 3, 4));
    EXPECT_EQ(FSet.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(DateField().AsDateTime(), StoredTime);
    // the user types the same day
    edit.DateEdit()->setDate(QDate(2001, 3, 4));
    EXPECT_EQ(FSet.State(), TDataSetState::dsBrowse);

    // another day is written, the null date clears the field
    edit.DateEdit()->setDate(QDate(2001, 3, 5));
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
    FSet.FieldByName(QStringLiteral("C_CalendarID")).SetAsInteger(GregorianID);
    EXPECT_TRUE(edit.GregorianMode());
}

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
    EXPECT_EQ(none.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(none.pixelColor(7, 7), TGraphicsUtils::ColorToQColor(clWindow));
    EXPECT_EQ(combo.Properties()->Images()->Image(1).toImage().pixelColor(7, 7), QColor(Qt::red));

    combo.SetDataField(QStringLiteral("C_Color"));
    combo.SetDataSource(&source);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Blue"));
    combo.setCurrentIndex(1);
    EXPECT_EQ(set.FieldByName(QStringLiteral("C_Color")).AsInteger(), 1);
}

} // namespace
