// The settings objects a data file keeps as XML text: their stored form, the
// rules applied when a text is read, the event labels the calendar hides, and
// the per-kind settings by record class.

#include "GeneralFileOptions.h"
#include "Options.h"
#include "OptionsTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Record classes of the names the per-kind settings know, and a descendant.
const TDomainClassInfo& ContactClass()
{
    // The function-local static is built once, so each call returns the same object and pointers
    // taken with & stay valid for the whole run.
    static const TDomainClassInfo info = TDomainClassInfo::Make<TDomainObject>("TContact", TDomainObject::ClassType());
    return info;
}
const TDomainClassInfo& EventClass()
{
    static const TDomainClassInfo info = TDomainClassInfo::Make<TDomainObject>("TEvent", TDomainObject::ClassType());
    return info;
}
const TDomainClassInfo& FavoriteURLClass()
{
    static const TDomainClassInfo info =
        TDomainClassInfo::Make<TDomainObject>("TFavoriteURL", TDomainObject::ClassType());
    return info;
}
const TDomainClassInfo& BirthdayEventClass()
{
    // EventClass() is passed as the parent, which makes this a descendant and not a fourth kind.
    // That static is completed while this one is being initialized, so it is also destroyed later
    // and the parent pointer never dangles.
    static const TDomainClassInfo info = TDomainClassInfo::Make<TDomainObject>("TBirthdayEvent", &EventClass());
    return info;
}

// Trims only the checked-in text, at both ends. The stored form it is compared with is not
// trimmed, so a line break added by AsString would make the comparison fail.
QString Golden(const char* AName)
{
    // The checked-in texts end with a line break.
    return QString::fromUtf8(ReadWholeFile(TestDataPath(QString::fromLatin1(AName)))).trimmed();
}

// The element of a stored text with one attribute.
QString TextWith(const QString& AClass, const QString& AAttribute, const QString& AValue)
{
    // The value goes into the attribute unescaped, so callers must pass text without quotes,
    // ampersands or angle brackets. The three-argument arg replaces all places in one pass, so a
    // percent sign followed by a digit inside a value is not replaced again.
    return QStringLiteral("<%1 %2=\"%3\"/>").arg(AClass, AAttribute, AValue);
}

class GeneralFileOptionsTest : public TInstallationTest {};

} // namespace

// Every published property in declaration order, enumerations and Booleans as
// ordinals; reading the text back gives the same object.
TEST_F(GeneralFileOptionsTest, TheStoredFormHoldsEveryPropertyInOrder)
{
    // The untouched object is compared first, which pins down the default of every stored
    // property. The std::string conversion lets gtest print a mismatch as text.
    TGeneralFileOptions options;
    EXPECT_EQ(options.AsString().toStdString(), Golden("GeneralFileOptions.xml").toStdString());

    options.SetStartupShowWorkPageKind(TWorkPageKind::wpkRecycleBin);
    options.SetStartupShowInfoTypeGUIDString(QStringLiteral("{F5E19E90-33F6-4115-92E6-075576E1DC86}"));
    options.SetAttachmentViewStyle(TViewStyle::vsReport);
    // An ampersand cannot stand bare in an XML attribute, so this path makes the round trip below
    // cover escaping as well.
    options.SetAttachFilePath(QStringLiteral("/home/ann/Files & more"));
    options.SetInfoViewMode(TInfoViewMode::ivmBrowse);
    options.SetNoteFolderSortKind(TInfoFolderSortKind::ifskByOrder);
    options.SetFavoriteURLFolderShowHidden(true);
    options.SetTaskViewLastSelectedFolderID(17);
    options.SetContactViewVerticalGridRowHeaderWidth(140);
    // The day view survives reading. A view with an ordinal from 2 to 5 would come back as the
    // month view and break the round trip below.
    options.SetCalendarViewKind(TCalendarViewKind::cvkDay);
    options.SetCalendarTaskPaneViewKind(TCalendarTaskPaneViewKind::ctpvkNoDueDate);
    options.SetTodayTaskGridViewType(TGridViewType::gvtCard);
    options.SetDiaryViewLastSelectedDateRangeKind(TDiaryDateRangeKind::ddrkLast30Days);
    options.SetEventLabelShowInCalendar(3, false);
    options.SetEventLabelShowInCalendar(75, false);
    const QString text = options.AsString();
    EXPECT_EQ(text.toStdString(), Golden("GeneralFileOptionsChanged.xml").toStdString());
    // Writing, reading and writing again shows a property that is stored but not read back,
    // because it would return to its default. That works only for the properties given another
    // value above.
    EXPECT_EQ(TGeneralFileOptions(text).AsString(), text);

    TGlobalGeneralFileOptions shared;
    shared.SetIsPureFirebirdFile(true);
    shared.SetHiddenGroupIDs(QStringLiteral("3,12"));
    shared.SetUserRights(QStringLiteral("2=12583,4=14335"));
    // The quotes are part of the value, so they must be escaped inside the quoted attribute and
    // restored on reading.
    shared.SetUserDepartments(QStringLiteral("2=\"Sales and Marketing\""));
    shared.SetHasLastSyncTime(true);
    // The fraction 0.75 is exact in binary, so rounding cannot disturb the comparison of the
    // texts.
    shared.SetLastSyncTime(45000.75);
    // Titles that are not set take their defaults from TOptions, as the last test shows. Setting
    // all four keeps the expected text independent of those options.
    for (int i = 1; i <= 4; ++i)
        shared.SetIMTitle(i, QStringLiteral("IM %1").arg(i));
    shared.SetContactCustomFieldName(8, QStringLiteral("Shoe size"));
    const QString sharedText = shared.AsString();
    EXPECT_EQ(sharedText.toStdString(), Golden("GlobalGeneralFileOptions.xml").toStdString());
    EXPECT_EQ(TGlobalGeneralFileOptions(sharedText).AsString(), sharedText);
}

TEST_F(GeneralFileOptionsTest, ReadingATextKeepsOnlyTheDayAndMonthViewsAndAlwaysCopiesAttachments)
{
    // Ordinal 0 is the day view and stays. The ordinals 1 to 5 all load as the month view, so 4,
    // for example, gives cvkMonth although it is a valid stored value.
    const struct {
        int Stored;
        TCalendarViewKind Loaded;
    } cases[] = {{0, TCalendarViewKind::cvkDay},   {1, TCalendarViewKind::cvkMonth}, {2, TCalendarViewKind::cvkMonth},
                 {3, TCalendarViewKind::cvkMonth}, {4, TCalendarViewKind::cvkMonth}, {5, TCalendarViewKind::cvkMonth}};
    for (const auto& c : cases) {
        const QString text = TextWith(QStringLiteral("TGeneralFileOptions"), QStringLiteral("CalendarViewKind"),
                                      QString::number(c.Stored));
        EXPECT_EQ(TGeneralFileOptions(text).CalendarViewKind(), c.Loaded) << c.Stored;
        TGeneralFileOptions options;
        // Starting from the day view makes a month result prove that SetAsString replaced the old
        // value, and covers reading into an object already in use beside the constructor.
        options.SetCalendarViewKind(TCalendarViewKind::cvkDay);
        options.SetAsString(text);
        EXPECT_EQ(options.CalendarViewKind(), c.Loaded) << c.Stored;
    }
    // An ordinal that is no view keeps the view the object had.
    TGeneralFileOptions dayView;
    dayView.SetCalendarViewKind(TCalendarViewKind::cvkDay);
    // The 9 is dropped before the rule that turns other views into the month view could apply;
    // otherwise the result would be cvkMonth, as it is for 5.
    dayView.SetAsString(
        TextWith(QStringLiteral("TGeneralFileOptions"), QStringLiteral("CalendarViewKind"), QStringLiteral("9")));
    EXPECT_EQ(dayView.CalendarViewKind(), TCalendarViewKind::cvkDay);

    // Both copy flags are stored as 0, but only the first is overruled on reading. The time scale
    // of 15 shows that the attributes of this text were really taken over.
    const QString noCopy = QStringLiteral("<TGeneralFileOptions AutoCopyAttachFiles=\"0\" "
                                          "AutoCopyAttachFilesBaseOnSize=\"0\" DayViewTimeScale=\"15\"/>");
    const TGeneralFileOptions loaded(noCopy);
    EXPECT_TRUE(loaded.AutoCopyAttachFiles());
    EXPECT_FALSE(loaded.AutoCopyAttachFilesBaseOnSize());
    EXPECT_EQ(loaded.DayViewTimeScale(), 15);
    // What the text lacks keeps its default.
    EXPECT_EQ(loaded.NotAutoCopyAttachFileWhenGreaterThanMB(), 20);
    EXPECT_EQ(loaded.CalendarTaskPaneLastSelectedRecordID(), NullID);

    // A text that is not XML leaves the object as it was.
    TGeneralFileOptions options;
    options.SetDayViewTimeScale(60);
    // The closing of the element is missing, so the attribute itself is well formed and the error
    // comes only after it. The 60 that remains shows that nothing is applied from a text that
    // fails later on.
    options.SetAsString(QStringLiteral("<TGeneralFileOptions DayViewTimeScale=\"15\""));
    EXPECT_EQ(options.DayViewTimeScale(), 60);
}

TEST_F(GeneralFileOptionsTest, TheCalendarHidesTheEventLabelsOfTheList)
{
    TGeneralFileOptions options;
    EXPECT_EQ(options.NotShowInCalendarEventLabelIDs(), QString());
    // The labels are hidden in the order 75, 3, 60 and the last is shown again. The result "3,75"
    // shows that the list is sorted by number and that showing a label removes it from the list.
    options.SetEventLabelShowInCalendar(75, false);
    options.SetEventLabelShowInCalendar(3, false);
    options.SetEventLabelShowInCalendar(60, false);
    options.SetEventLabelShowInCalendar(60, true);
    EXPECT_EQ(options.NotShowInCalendarEventLabelIDs(), QStringLiteral("3,75"));
    // Hiding labels fills only the newer list; the property of the older form stays empty.
    EXPECT_EQ(options.ShowInCalendarEventLabels(), QString());

    TGeneralFileOptions loaded;
    // Label 9 is hidden first to show that assigning a list replaces the old one: the loop below
    // expects 9 to be visible again. The part "x" is skipped without losing the 3 that follows it.
    loaded.SetEventLabelShowInCalendar(9, false);
    loaded.SetNotShowInCalendarEventLabelIDs(QStringLiteral("75,x,3"));
    for (int id = 1; id <= 120; ++id)
        EXPECT_EQ(loaded.GetEventLabelShowInCalendar(id), id != 3 && id != 75) << id;
    EXPECT_EQ(loaded.NotShowInCalendarEventLabelIDs(), QStringLiteral("3,75"));
    EXPECT_TRUE(loaded.GetEventLabelShowInCalendar(0));
    // Number 0 is no label, so hiding it has no effect and it still reads as shown.
    loaded.SetEventLabelShowInCalendar(0, false);
    EXPECT_TRUE(loaded.GetEventLabelShowInCalendar(0));

    // The older form: one flag for each of the labels 1 to 50, and only then.
    QStringList flags;
    // The position in the list is the label number, counted from 1. Every tenth flag is 0, which
    // hides 10, 20, 30, 40 and 50.
    for (int id = 1; id <= 50; ++id)
        flags << (id % 10 == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    const QString older = TextWith(QStringLiteral("TGeneralFileOptions"), QStringLiteral("ShowInCalendarEventLabels"),
                                   flags.join(QLatin1Char(',')));
    EXPECT_EQ(TGeneralFileOptions(older).NotShowInCalendarEventLabelIDs(), QStringLiteral("10,20,30,40,50"));
    // Dropping the first flag leaves 49, and the list is then ignored as a whole. Read by position
    // it would hide 9, 19, 29, 39 and 49.
    const QString short49 = TextWith(QStringLiteral("TGeneralFileOptions"), QStringLiteral("ShowInCalendarEventLabels"),
                                     flags.mid(1).join(QLatin1Char(',')));
    EXPECT_EQ(TGeneralFileOptions(short49).NotShowInCalendarEventLabelIDs(), QString());
    // A text with both forms: the newer form comes later and wins.
    const QString both = QStringLiteral("<TGeneralFileOptions ShowInCalendarEventLabels=\"%1\" "
                                        "NotShowInCalendarEventLabelIDs=\"7\"/>")
                             .arg(flags.join(QLatin1Char(',')));
    // The flags alone would hide five labels. Only 7 is left, so the newer list replaces the
    // result of the older one and is not added to it.
    EXPECT_EQ(TGeneralFileOptions(both).NotShowInCalendarEventLabelIDs(), QStringLiteral("7"));
}

TEST_F(GeneralFileOptionsTest, PerKindSettingsFollowTheExactRecordClass)
{
    TGeneralFileOptions options;
    EXPECT_TRUE(options.GetInfoDefaultPrivate(&EventClass()));
    EXPECT_FALSE(options.GetInfoDefaultPrivate(&ContactClass()));
    EXPECT_EQ(options.GetInfoViewLastSelectedFolderID(&ContactClass()), NullID);

    // Each setting is written through the record class and read back through the property of its
    // kind, which checks that the class leads to the right property. The values differ from the
    // defaults, for example false for events, which start as private.
    options.SetInfoFolderSortKind(&FavoriteURLClass(), TInfoFolderSortKind::ifskByOrder);
    options.SetInfoFolderShowHidden(&ContactClass(), true);
    options.SetInfoViewLastSelectedFolderID(&EventClass(), 42);
    options.SetInfoViewVerticalGridRowHeaderWidth(&FavoriteURLClass(), 90);
    options.SetInfoDefaultPrivate(&EventClass(), false);
    EXPECT_EQ(options.FavoriteURLFolderSortKind(), TInfoFolderSortKind::ifskByOrder);
    EXPECT_TRUE(options.ContactFolderShowHidden());
    EXPECT_EQ(options.EventViewLastSelectedFolderID(), 42);
    EXPECT_EQ(options.FavoriteURLViewVerticalGridRowHeaderWidth(), 90);
    EXPECT_FALSE(options.EventDefaultPrivate());

    // A descendant of a kind's class is another class: defaults, and writing does nothing.
    const QString before = options.AsString();
    // Three classes without settings of their own: a descendant, the common base class and null.
    // The getters must accept null too and return the same defaults.
    for (TDomainClass other : {&BirthdayEventClass(), TDomainObject::ClassType(), TDomainClass(nullptr)}) {
        EXPECT_EQ(options.GetInfoFolderSortKind(other), TInfoFolderSortKind::ifskByName);
        EXPECT_FALSE(options.GetInfoFolderShowHidden(other));
        EXPECT_FALSE(options.GetInfoDefaultPrivate(other));
        EXPECT_EQ(options.GetInfoViewLastSelectedFolderID(other), NullID);
        EXPECT_EQ(options.GetInfoViewVerticalGridRowHeaderWidth(other), 0);
        // If the descendant were treated as an event, this would turn the event setting, made
        // false above, back to true, and the next line would replace folder 42 by 1. The text
        // compared after the loop would show either.
        options.SetInfoDefaultPrivate(other, true);
        options.SetInfoViewLastSelectedFolderID(other, 1);
    }
    EXPECT_EQ(options.AsString(), before);
}

TEST_F(GeneralFileOptionsTest, SharedNamesHaveTheirDefaults)
{
    // Only the first and fourth titles are changed. The second is compared with what TOptions
    // returns, so its built-in text is not fixed here.
    TOptions::Sole()->SetIM1Title(QStringLiteral("Chat"));
    TOptions::Sole()->SetIM4Title(QStringLiteral("Other chat"));
    const TGlobalGeneralFileOptions shared;
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(shared.ContactCustomFieldName(i), QStringLiteral("Custom %1").arg(i));
    EXPECT_EQ(shared.IM1Title(), QStringLiteral("Chat"));
    EXPECT_EQ(shared.IM4Title(), QStringLiteral("Other chat"));
    EXPECT_EQ(shared.IM2Title(), TOptions::Sole()->IM2Title());

    // Names a text holds are kept; empty first names are filled after every read.
    TGlobalGeneralFileOptions loaded(QStringLiteral("<TGlobalGeneralFileOptions IM1Title=\"Own\" IM2Title=\"\" "
                                                    "ContactCustomField1Name=\"Size\" ContactCustomField2Name=\"\"/>"));
    // The second names stay empty because the first name of each group is present: only an empty
    // first name triggers the filling.
    EXPECT_EQ(loaded.IM1Title(), QStringLiteral("Own"));
    EXPECT_EQ(loaded.IM2Title(), QString());
    EXPECT_EQ(loaded.ContactCustomField1Name(), QStringLiteral("Size"));
    EXPECT_EQ(loaded.ContactCustomField2Name(), QString());
    // The text does not mention the second custom field, which is still empty from the read
    // before. It gets "Custom 2" all the same, because the empty first name starts the filling for
    // more than itself.
    loaded.SetAsString(QStringLiteral("<TGlobalGeneralFileOptions IM1Title=\"\" ContactCustomField1Name=\"\"/>"));
    EXPECT_EQ(loaded.IM1Title(), QStringLiteral("Chat"));
    EXPECT_EQ(loaded.ContactCustomField2Name(), QStringLiteral("Custom 2"));
}
