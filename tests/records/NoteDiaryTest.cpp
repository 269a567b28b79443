// Notes and diary entries: class-level values, the content's plain text and
// brief, the diary's defaults and date columns, the icon names and lists, and
// the diary's date queries on a real data file.

#include "Diary.h"
#include "DiaryGateway.h"
#include "DiaryUtils.h"
#include "InfoTypes.h"
#include "Note.h"
#include "NoteContent.h"
#include "RecordKindsTestSupport.h"
#include "RecordsTestSupport.h"
#include "qvCompressedField.h"
#include "qvMultiLang.h"
#include "qvRichViewUtils.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

TEST(NoteDiaryTest, ClassLevelValues)
{
    const TInfoClass note = TNote::InfoClass();
    const TInfoClass diary = TDiary::InfoClass();
    // Looking a kind up by its own GUID must give back the same class, which shows that both kinds
    // are registered.
    EXPECT_EQ(TInfoTypeRegistry::GetInfoClass(note->InfoTypeGUID()), note);
    EXPECT_EQ(TInfoTypeRegistry::GetInfoClass(diary->InfoTypeGUID()), diary);
    EXPECT_EQ(note->InfoTypeID(), 5);
    EXPECT_EQ(diary->InfoTypeID(), 4);
    EXPECT_EQ(note->GetTableName(), QStringLiteral("V_Note"));
    EXPECT_EQ(diary->GetTableName(), QStringLiteral("V_Diary"));

    // One row for each kind. The texts are plain ASCII literals, compared through QLatin1String in
    // the loop below.
    struct TExpected {
        TInfoClass Kind;
        const char* NameField;
        const char* CommentDisplayName;
        const char* TypeName;
        const char* PluralName;
        const char* All;
        const char* Deleted;
        const char* Mine;
        const char* Goto;
        const char* New;
        double CommentHeight;
    };
    const TExpected cases[] = {
        {note, "C_Title", "Note C&ontent", "Note", "Notes", "All Notes", "Deleted Notes", "My Notes", "Ctrl+7",
         "Shift+Ctrl+N", 50.0},
        {diary, "C_ContentBrief", "Diary Entry C&ontent", "Diary Entry", "Diary Entries", "All Diary Entries",
         "Deleted Diary Entries", "My Diary", "Ctrl+6", "Shift+Ctrl+D", 75.0},
    };
    for (const TExpected& c : cases) {
        // The same lines run for both kinds, so a failure message needs the class name to tell
        // which row it came from.
        SCOPED_TRACE(c.Kind->ClassName().toStdString());
        EXPECT_EQ(c.Kind->GetNameFieldName(), QLatin1String(c.NameField));
        EXPECT_EQ(c.Kind->GetCommentFieldName(), QStringLiteral("C_Content"));
        EXPECT_EQ(c.Kind->GetCommentFieldDisplayName(), QLatin1String(c.CommentDisplayName));
        // Neither kind names a plain text field for its comment, although both have a
        // C_ContentPlainText column.
        EXPECT_EQ(c.Kind->GetCommentPlainTextFieldName(), QString());
        EXPECT_EQ(c.Kind->InfoTypeName(), QLatin1String(c.TypeName));
        EXPECT_EQ(c.Kind->InfoTypePluralName(), QLatin1String(c.PluralName));
        EXPECT_EQ(c.Kind->TitleOfAll(), QLatin1String(c.All));
        EXPECT_EQ(c.Kind->TitleOfDeleted(), QLatin1String(c.Deleted));
        EXPECT_EQ(c.Kind->TitleOfMyInfos(), QLatin1String(c.Mine));
        EXPECT_EQ(c.Kind->GotoShortCut(), QLatin1String(c.Goto));
        EXPECT_EQ(c.Kind->NewInfoShortCut(), QLatin1String(c.New));
        // Starts from the record's initial values and sets just what the kinds give: the comment
        // is shown, at 50 percent of the height for notes and 75 for diary entries.
        TGeneralViewSettingRec expected;
        expected.ShowComment = true;
        expected.DetailsCommentHeightPercent = c.CommentHeight;
        EXPECT_EQ(c.Kind->DefaultGeneralViewSetting(), expected);
    }
}

TEST(NoteDiaryTest, TheBriefIsCutToWholeCharacters)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    // The third text has 255 letters and then the emoji, so its 256th character takes up units 256
    // and 257. A cut at 256 units would leave half a surrogate pair; the expected result keeps the
    // whole emoji and drops "yz".
    const std::pair<QString, QString> cases[] = {
        {QString(300, QLatin1Char('x')), QString(256, QLatin1Char('x'))},
        {QString(256, QLatin1Char('x')), QString(256, QLatin1Char('x'))},
        {QString(255, QLatin1Char('x')) + emoji + QStringLiteral("yz"), QString(255, QLatin1Char('x')) + emoji},
        {QString(), QString()},
    };
    // The message gives the length in UTF-16 units, which differs for each case: 300, 256, 259 and
    // 0.
    for (const auto& [text, cut] : cases)
        EXPECT_EQ(TNoteContent::LeftChars(text, TNoteContent::ContentBriefSize), cut) << text.size();

    EXPECT_EQ(TNoteContent::FirstLine(QStringLiteral("one\ntwo")), QStringLiteral("one"));
    // A line break within a paragraph is the Unicode line separator in Qt's text documents, not
    // "\n", so FirstLine has to stop at both.
    EXPECT_EQ(TNoteContent::FirstLine(QStringLiteral("one") + QChar::LineSeparator + QStringLiteral("two")),
              QStringLiteral("one"));
    EXPECT_EQ(TNoteContent::FirstLine(QStringLiteral("single")), QStringLiteral("single"));
}

// A new data file in which notes and diary entries are stored by their own
// mappers, under a set clock.
class NoteDiaryFileTest : public TRecordModelFileTest {
protected:
    void SetUp() override
    {
        TRecordModelFileTest::SetUp();
        // The function reads FNow on each call instead of copying it, so a test that changed FNow
        // would move the clock at once.
        SetClock([this] { return FNow; });
    }
    void TearDown() override
    {
        // The clock function holds this fixture's address, so it is removed before the fixture
        // goes away.
        SetClock(nullptr);
        TRecordModelFileTest::TearDown();
    }
    // A stored document of the text's paragraphs.
    static QByteArray Document(const QString& APlainText)
    {
        // setPlainText starts a new paragraph at each "\n", so the test texts control the
        // paragraphs directly.
        QTextDocument document;
        document.setPlainText(APlainText);
        return TRichViewUtils::SaveDocument(document);
    }
    // Writes the content column through the compressed field, as stored content needs. The object
    // derives its plain text and brief from this change, so tests can read both right after the
    // call, without a save. An empty array stands for empty content.
    static void SetContent(TDomainObject& AObject, const QByteArray& ADocument)
    {
        TCompressedField::LoadFromBytes(AObject.FieldByName(QStringLiteral("C_Content")), ADocument);
    }
    // Stores one entry and returns its key, which is read after Save. ADeleted puts the entry into
    // the recycle bin, where the date queries must not find it.
    int32_t StoreDiary(TDateTime ADate, bool ADeleted = false)
    {
        auto diary = TDiary::Create(NullID, false);
        diary->SetDate(ADate);
        diary->SetDeletedFlag(ADeleted);
        diary->Save();
        return diary->Key();
    }

    // The time of day is not midnight on purpose: a new entry's date must come out without it.
    TDateTime FNow = EncodeDateTime(2024, 3, 5, 10, 30, 0, 0);
};

TEST_F(NoteDiaryFileTest, TheContentGivesThePlainTextAndItsFirstLineAsBrief)
{
    auto note = TNote::Create(NullID, false);
    EXPECT_EQ(note->FieldByName(QStringLiteral("C_ContentIsCompressed")).AsInteger(), 1);
    // The blank first paragraph and the two line breaks at the end are trimmed from the plain
    // text. Without that the brief, being the first line, would be blank.
    SetContent(*note, Document(QStringLiteral("  \nFirst line\nSecond line\n\n")));
    EXPECT_EQ(note->ContentPlainText(), QStringLiteral("First line\nSecond line"));
    EXPECT_EQ(note->ContentBrief(), QStringLiteral("First line"));
    note->SetTitle(QStringLiteral("Two lines"));
    note->Save();
    // Read from the table by SQL, so this checks the saved row and not just the object's memory.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_ContentBrief FROM T_Note WHERE C_ID = %1").arg(note->Key())).toString(),
              QStringLiteral("First line"));
    // A second object made from the key loads the row again. The name is the title, since C_Title
    // is the name field of a note.
    EXPECT_EQ(TNote::Create(note->Key(), false)->Name(), QStringLiteral("Two lines"));

    // Empty content empties both texts.
    SetContent(*note, QByteArray());
    EXPECT_EQ(note->ContentPlainText(), QString());
    EXPECT_EQ(note->ContentBrief(), QString());
}

TEST_F(NoteDiaryFileTest, ContentOfAnotherFormatLeavesTheTextsAsTheyAre)
{
    auto note = TNote::Create(NullID, false);
    SetContent(*note, Document(QStringLiteral("Kept\nText")));
    // These bytes are RTF, not a document that SaveDocument wrote, so no text can be taken from
    // them. The texts of the content before stay, whereas empty content would clear them.
    SetContent(*note, QByteArray("{\\rtf1\\ansi An older document}"));
    EXPECT_EQ(note->ContentPlainText(), QStringLiteral("Kept\nText"));
    EXPECT_EQ(note->ContentBrief(), QStringLiteral("Kept"));
}

TEST_F(NoteDiaryFileTest, ALongFirstLineIsCutTo256CharactersBeforeTheSave)
{
    const QString line(300, QLatin1Char('a'));
    // Notes and diary entries go through the same steps by way of their class objects, so the rule
    // is checked for both tables.
    for (TDomainClass cls : {TNote::ClassType(), TDiary::ClassType()}) {
        SCOPED_TRACE(cls->ClassName().toStdString());
        TDomainObjectPtr<> object = cls->Create(NullID, false);
        SetContent(*object, Document(line + QStringLiteral("\nsecond")));
        // Before the save the brief still holds all 300 characters; setting the content does not
        // shorten it.
        EXPECT_EQ(object->FieldByName(QStringLiteral("C_ContentBrief")).AsString(), line);
        object->Save();
        // Save cuts the value in the object too, so the object and its row agree afterwards.
        EXPECT_EQ(object->FieldByName(QStringLiteral("C_ContentBrief")).AsString(), line.left(256));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT C_ContentBrief FROM %1 WHERE C_ID = %2")
                             .arg(cls->GetTableName())
                             .arg(object->Key()))
                      .toString(),
                  line.left(256));
        // Just the brief is cut. The plain text keeps its 307 characters: 300, the line break and
        // "second".
        EXPECT_EQ(object->FieldByName(QStringLiteral("C_ContentPlainText")).AsString(),
                  line + QStringLiteral("\nsecond"));
    }
}

TEST_F(NoteDiaryFileTest, ANewDiaryEntryIsForTodayAndItsYearAndMonthFollowTheDate)
{
    auto diary = TDiary::Create(NullID, false);
    // The clock stands at 10:30, but the entry gets the bare date, midnight of 5 March.
    EXPECT_EQ(diary->Date(), EncodeDate(2024, 3, 5));
    EXPECT_EQ(diary->Year(), 2024);
    EXPECT_EQ(diary->Month(), 3);
    EXPECT_EQ(diary->IconKind(), TDiaryIconKind::dikFine);
    EXPECT_EQ(diary->IconKind2(), TDiaryIconKind::dikHappy);
    EXPECT_EQ(diary->Title(), QStringLiteral("Diary Entry"));
    EXPECT_EQ(diary->FieldByName(QStringLiteral("C_ContentIsCompressed")).AsInteger(), 1);

    // One minute before the new year: the time must be dropped and not rounded, or the entry would
    // move to January 2024 and change its year and month columns.
    diary->SetDate(EncodeDateTime(2023, 12, 31, 23, 59, 0, 0));
    EXPECT_EQ(diary->Date(), EncodeDate(2023, 12, 31));
    EXPECT_EQ(diary->Year(), 2023);
    EXPECT_EQ(diary->Month(), 12);
    diary->Save();
    // Checks the stored form: the three columns agree, and the date is a text with a midnight time
    // and four decimals.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Year || '-' || C_Month || ' ' || C_Date FROM T_Diary WHERE C_ID = %1")
                         .arg(diary->Key()))
                  .toString(),
              QStringLiteral("2023-12 2023-12-31 00:00:00.0000"));

    // A date written into the column directly (an import, a paste) moves them too.
    diary->FieldByName(QStringLiteral("C_Date")).SetValue(EncodeDate(2021, 7, 14));
    EXPECT_EQ(diary->Year(), 2021);
    EXPECT_EQ(diary->Month(), 7);
}

TEST_F(NoteDiaryFileTest, TheIconsReadTheLowByteOfTheirColumns)
{
    auto diary = TDiary::Create(NullID, false);
    // 0x10B is 267, or 256 + 11, and its low byte 11 is the love icon. 12 lies just past that last
    // kind, and -1 has the low byte 255, so both fall back to the general kind, as does a null.
    const std::pair<QVariant, TDiaryIconKind> cases[] = {
        {QVariant(), TDiaryIconKind::dikGeneral},   {QVariant(2), TDiaryIconKind::dikPartlyCloudy},
        {QVariant(0x10B), TDiaryIconKind::dikLove}, {QVariant(12), TDiaryIconKind::dikGeneral},
        {QVariant(-1), TDiaryIconKind::dikGeneral},
    };
    for (const auto& [stored, kind] : cases) {
        // Both columns get the same value although their defaults differ, one being a weather and
        // the other a mood. Either column accepts either sort.
        diary->FieldByName(QStringLiteral("C_IconKind")).SetValue(stored);
        diary->FieldByName(QStringLiteral("C_IconKind2")).SetValue(stored);
        // toInt turns the null case into 0 for the message, so a failure labelled 0 belongs to
        // that row.
        EXPECT_EQ(diary->IconKind(), kind) << stored.toInt();
        EXPECT_EQ(diary->IconKind2(), kind) << stored.toInt();
    }
}

TEST_F(NoteDiaryFileTest, TheDateQueriesLeaveOutTheRecycleBin)
{
    // With no entries at all the query gives an empty list and does not fail.
    EXPECT_TRUE(TDiaryGateway::GetDiaryYearMonthList().isEmpty());

    const int32_t first = StoreDiary(EncodeDate(2024, 3, 5));
    const int32_t second = StoreDiary(EncodeDate(2024, 3, 5));
    // In the recycle bin on the same day as the two entries before it, so a query that ignored the
    // flag would return three keys.
    StoreDiary(EncodeDate(2024, 3, 5), true);
    StoreDiary(EncodeDate(2023, 12, 31));
    StoreDiary(EncodeDate(2024, 1, 2));
    // The only entry of June 2022, and it is deleted, so that month must be missing from the year
    // and month list.
    StoreDiary(EncodeDate(2022, 6, 1), true);

    // The query is given 18:00 while the entries are stored at midnight; just the day counts.
    TIntegerDynArray ids = TDiaryGateway::GetDiaryIDsOfDate(EncodeDateTime(2024, 3, 5, 18, 0, 0, 0));
    // The test does not depend on the order of the rows, so the keys are sorted before they are
    // compared with the two in the order they were stored.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, TIntegerDynArray({first, second}));
    EXPECT_TRUE(TDiaryGateway::GetDiaryIDsOfDate(EncodeDate(2022, 6, 1)).isEmpty());

    IDataSetSourcePtr rows = TDiaryGateway::FindByDate(EncodeDate(2023, 12, 31), TqvDataSetType::dstOffline);
    rows->First();
    // Reading a field needs a current row, so an empty result must end the test here.
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(rows->FieldByName(QStringLiteral("C_Year")).AsInteger(), 2023);

    // The two live entries of March 2024 give one pair, and the list runs from the oldest month to
    // the newest, although March 2024 was stored first.
    EXPECT_EQ(TDiaryGateway::GetDiaryYearMonthList(), TYearMonthPairDynArray({{2023, 12}, {2024, 1}, {2024, 3}}));
}

TEST(DiaryUtilsTest, TheIconListsInOrder)
{
    TXoImageComboItems weather;
    // An item left from an earlier use: the fill must replace the list, not add to it.
    weather.Items.append({QStringLiteral("stale"), 99, 0});
    TDiaryUtils::FillDiaryIconKindList(weather, TWeatherOrEmotionKind::woekWeather);
    // Each item holds a text, the icon kind's number and an image index. The list begins with a
    // blank choice of kind 0, whose image index of -1 means no picture. Image numbers do not
    // follow the kinds: Cloudy is 1 with image 54, Partly Cloudy 2 with image 53.
    const QList<TXoImageComboItem> expectedWeather = {
        {QString(), 0, -1},
        {QStringLiteral("Cloudy"), 1, 54},
        {QStringLiteral("Partly Cloudy"), 2, 53},
        {QStringLiteral("Sunny"), 3, 55},
        {QStringLiteral("Rainy"), 4, 56},
        {QStringLiteral("Snowy"), 5, 57},
    };
    EXPECT_EQ(weather.Items, expectedWeather);

    TXoImageComboItems moods;
    TDiaryUtils::FillDiaryIconKindList(moods, TWeatherOrEmotionKind::woekEmotion);
    // Moods go on from 6, where the weather kinds stop at 5. Both sorts share one numbering, so a
    // stored number is enough to tell them apart.
    const QList<TXoImageComboItem> expectedMoods = {
        {QString(), 0, -1},
        {QStringLiteral("Happy"), 6, 58},
        {QStringLiteral("Sad"), 7, 59},
        {QStringLiteral("Doubt"), 8, 60},
        {QStringLiteral("Sigh"), 9, 61},
        {QStringLiteral("Idea"), 10, 62},
        {QStringLiteral("Love"), 11, 63},
    };
    EXPECT_EQ(moods.Items, expectedMoods);
}

TEST(DiaryUtilsTest, DateRangeNames)
{
    const std::pair<TDiaryDateRangeKind, const char*> cases[] = {
        {TDiaryDateRangeKind::ddrkNone, ""},
        {TDiaryDateRangeKind::ddrkAll, "All Diary Entries"},
        {TDiaryDateRangeKind::ddrkToday, "Today"},
        {TDiaryDateRangeKind::ddrkCurrentMonth, "Current Month"},
        {TDiaryDateRangeKind::ddrkCurrentYear, "Current Year"},
        {TDiaryDateRangeKind::ddrkLast7Days, "Last 7 Days"},
        {TDiaryDateRangeKind::ddrkLast30Days, "Last 30 Days"},
    };
    // A scoped enum cannot be streamed as it is, so the message shows its number.
    for (const auto& [kind, name] : cases)
        EXPECT_EQ(TDiaryUtils::GetDiaryDateRangeKindName(kind), QLatin1String(name)) << static_cast<int>(kind);
}

// The icon names under English and under another language's texts.
class DiaryIconNamesTest : public TInstallationTest {
protected:
    void UseGerman()
    {
        // Writes a complete language file, since the icon names come from its [Strings] section.
        // The umlauts are given as UTF-8 bytes; a hex escape takes in every hex digit after it, so
        // one followed by a letter from a to f would need the literal split.
        WriteProgramFile(
            QStringLiteral("Language/German.lng"),
            "\xEF\xBB\xBF[General]\r\nLanguageName=German\r\nLangID=07\r\n[Strings]\r\n"
            "DiaryIconKind_Cloudy=Bew\xC3\xB6lkt\r\nDiaryIconKind_PartlyCloudy=Teilweise bew\xC3\xB6lkt\r\n"
            "DiaryIconKind_Fine=Sonnig\r\nDiaryIconKind_Rain=Regnerisch\r\nDiaryIconKind_Snow=Schnee\r\n"
            "DiaryIconKind_Happy=Froh\r\nDiaryIconKind_Sad=Traurig\r\nDiaryIconKind_Doubt=Zweifel\r\n"
            "DiaryIconKind_Sigh=Seufzer\r\nDiaryIconKind_Idea=Einfall\r\nDiaryIconKind_Love=Liebe\r\n");
        TqvMultiLang::Sole()->Localize(QStringLiteral("German.lng"), false);
    }
};

TEST_F(DiaryIconNamesTest, StrToDiaryIconKind)
{
    using K = TDiaryIconKind;
    // A name may be part of a longer text, as in "A Sigh" or "Lovely", and case does not matter
    // for the displayed names. "partly cloudy" also contains "cloudy", so the longer name has to
    // win. "Fine weather" is found although the displayed name is Sunny.
    const std::pair<const char*, K> english[] = {
        {"PartlyCloudy", K::dikPartlyCloudy},
        {"partly cloudy", K::dikPartlyCloudy},
        {"Cloudy", K::dikCloudy},
        {"cloudy", K::dikCloudy},
        {"rainy", K::dikRain},
        {"SUNNY", K::dikFine},
        {"Fine weather", K::dikFine},
        {"Snowy", K::dikSnow},
        {"Happy", K::dikHappy},
        {"sad", K::dikSad},
        {"Doubt", K::dikDoubt},
        {"A Sigh", K::dikSigh},
        {"Idea!", K::dikIdea},
        {"Lovely", K::dikLove},
        {"Windy", K::dikGeneral},
        {"", K::dikGeneral},
    };
    for (const auto& [text, kind] : english)
        EXPECT_EQ(TDiaryUtils::StrToDiaryIconKind(QString::fromUtf8(text)), kind) << text;

    UseGerman();
    // "rainy" was the English display name and means nothing now, while the fixed name "Rain"
    // still works. The upper-case Ö must match the file's ö, so ignoring case has to cover more
    // than ASCII, and the longer name must again win over "Bewölkt".
    const std::pair<const char*, K> german[] = {
        {"rainy", K::dikGeneral},
        {"regnerisch", K::dikRain},
        {"TEILWEISE BEW\xC3\x96LKT", K::dikPartlyCloudy},
        {"PartlyCloudy", K::dikPartlyCloudy},
        {"Cloudy", K::dikCloudy},
        {"sonnig", K::dikFine},
        {"liebe", K::dikLove},
        {"Rain", K::dikRain},
        {"", K::dikGeneral},
    };
    for (const auto& [text, kind] : german)
        EXPECT_EQ(TDiaryUtils::StrToDiaryIconKind(QString::fromUtf8(text)), kind) << text;
    // The other direction, from kind to name, gives the text of the current language.
    EXPECT_EQ(TDiaryUtils::GetDiaryIconKindName(K::dikRain), QStringLiteral("Regnerisch"));
}

} // namespace
