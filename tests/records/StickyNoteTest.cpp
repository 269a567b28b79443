// Desktop notes: the class-level values, the look and place objects and their
// XML, the transparency choices, the name; on real data files the defaults of
// a new note, the write-back of the two objects, the modification time, the
// recycle bin, and each user's own desktop values in a shared file.

#include "CustomFields.h"
#include "DateTimeCore.h"
#include "InfoTypes.h"
#include "Options.h"
#include "RecordKindsTestSupport.h"
#include "RecordsTestSupport.h"
#include "StickyNote.h"
#include "StickyNoteMapper.h"
#include "StringList.h"
#include "qvErrorReport.h"
#include "qvFont.h"
#include "qvMapperRegistry.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The attribute names of an element's text, in their order.
QStringList AttributeNames(const QString& AXml)
{
    QStringList names;
    // The leading space keeps the element's own name out, and group 1 drops the equals sign and
    // the quote. The pattern is static, so it is compiled on the first call and reused after that.
    static const QRegularExpression attribute(QStringLiteral(" (\\w+)=\""));
    // Matches come from left to right, so the list keeps the order of the text and callers can
    // compare it with a fixed sequence.
    for (const QRegularExpressionMatch& match : attribute.globalMatch(AXml))
        names << match.captured(1);
    return names;
}

TEST(StickyNoteTest, ClassLevelValues)
{
    const TInfoClass kind = TStickyNote::InfoClass();
    // Going from the class to its GUID and back has to give the same class, which holds only while
    // the kind is registered under that GUID.
    EXPECT_EQ(TInfoTypeRegistry::GetInfoClass(kind->InfoTypeGUID()), kind);
    EXPECT_EQ(kind->InfoTypeID(), 6);
    EXPECT_EQ(kind->GetTableName(), QStringLiteral("P_StickyNote"));
    EXPECT_EQ(kind->GetActualTableName(), QStringLiteral("V_StickyNote"));
    // Name and comment share one column: a note has no separate title, so its name is worked out
    // from the text.
    EXPECT_EQ(kind->GetNameFieldName(), QStringLiteral("C_Content"));
    EXPECT_EQ(kind->GetCommentFieldName(), QStringLiteral("C_Content"));
    EXPECT_EQ(kind->GetCommentPlainTextFieldName(), QString());
    EXPECT_EQ(kind->GetCommentFieldDisplayName(), QStringLiteral("Desktop Note C&ontent"));
    EXPECT_EQ(kind->InfoTypeName(), QStringLiteral("Desktop Note"));
    EXPECT_EQ(kind->InfoTypePluralName(), QStringLiteral("Desktop Notes"));
    EXPECT_EQ(kind->TitleOfAll(), QStringLiteral("All Desktop Notes"));
    EXPECT_EQ(kind->TitleOfDeleted(), QStringLiteral("Deleted Desktop Notes"));
    EXPECT_EQ(kind->TitleOfMyInfos(), QStringLiteral("My Desktop Notes"));
    EXPECT_EQ(kind->ImageIndex(), 45);
    EXPECT_EQ(kind->GotoShortCut(), QStringLiteral("Ctrl+8"));
    EXPECT_EQ(kind->NewInfoShortCut(), QStringLiteral("Shift+Ctrl+K"));
    TGeneralViewSettingRec expected;
    expected.ShowComment = true;
    expected.DetailsCommentHeightPercent = 50.0;
    EXPECT_EQ(kind->DefaultGeneralViewSetting(), expected);
    EXPECT_EQ(TMapperRegistry::GetMapperClass(TStickyNote::ClassType()), TStickyNoteMapper::ClassType());
}

TEST(StickyNoteTest, TransparencyIsAlwaysATenthStep)
{
    // Setting rounds down to a ten and stays within 0 to 90: 47 becomes 40, 35 becomes 30, 95
    // becomes 90 and -5 becomes 0.
    const std::pair<int, int> transparencies[] = {{95, 90}, {-5, 0}, {47, 40}, {35, 30}, {0, 0}, {90, 90}, {10, 10}};
    TStickyNoteSettings settings;
    for (const auto& [given, stored] : transparencies) {
        settings.SetFormTransparency(given);
        EXPECT_EQ(settings.FormTransparency(), stored) << given;
        // The blend flag follows from the stored step, not from the value given: -5 is stored as
        // 0, so blending is off.
        EXPECT_EQ(settings.FormAlphaBlend(), stored > 0) << given;
    }
    // A stored text outside the steps reads as a step too.
    settings.SetAsString(QStringLiteral("<TStickyNoteSettings FormTransparency=\"57\"/>"));
    // A value that arrives through the text obeys the same rule as the setter, so 57 reads as 50.
    EXPECT_EQ(settings.FormTransparency(), 50);

    // Alpha runs the other way, with 255 as opaque. 179 leaves (255 - 179) / 255, about 29.8
    // percent, and must give 30, so this direction cannot simply cut down to a ten as the setter
    // does. Alpha 0 would be 100 percent and is held at 90.
    const std::pair<int, int> opacities[] = {{179, 30}, {255, 0}, {0, 90}, {128, 50}};
    for (const auto& [alpha, transparency] : opacities) {
        settings.SetFormAlphaBlendValue(alpha);
        EXPECT_EQ(settings.FormTransparency(), transparency) << alpha;
    }
    settings.SetFormTransparency(30);
    // 70 percent of 255 is 178.5, expected as 179. Together with the table above this makes 30
    // percent survive the trip to alpha and back.
    EXPECT_EQ(settings.FormAlphaBlendValue(), 179);
    settings.SetFormTransparency(0);
    EXPECT_EQ(settings.FormAlphaBlendValue(), 255);
}

TEST(StickyNoteTest, TheObjectsXmlKeepsThePropertyOrderAndReadsBack)
{
    TStickyNoteSettings settings;
    settings.SetFontCharset(134);
    settings.SetFontColor(clRed);
    settings.SetFontHeight(-15);
    // Quotes and angle brackets have a meaning in XML, so this name comes back whole only if
    // writing escapes it and reading undoes that.
    settings.SetFontName(QStringLiteral("Noto \"Serif\" <CJK>"));
    settings.SetFontPitch(TFontPitch::fpFixed);
    settings.SetFontSize(11);
    settings.SetFontStyle({TFontStyle::fsBold, TFontStyle::fsStrikeOut});
    settings.SetBackColor(clAqua);
    settings.SetFormUseGradientBackground(true);
    settings.SetFormTransparency(20);
    settings.SetAlwaysOnTop(true);
    const QString xml = settings.AsString();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<TStickyNoteSettings "))) << xml.toStdString();
    EXPECT_EQ(AttributeNames(xml),
              QStringList({"FontCharset", "FontColor", "FontHeight", "FontName", "FontPitch", "FontSize", "FontStyle",
                           "BackColor", "FormUseGradientBackground", "FormTransparency", "AlwaysOnTop"}));
    EXPECT_TRUE(xml.contains(QStringLiteral("FontStyle=\"9\"")))
        << xml.toStdString(); // bold and strike-out: bits 0 and 3

    TStickyNoteSettings read(xml);
    // Comparing the whole text covers every property in one check, and also shows that writing
    // what was read changes nothing. Code that compares stored texts to find changes can rely on
    // this.
    EXPECT_EQ(read.AsString(), xml);
    EXPECT_EQ(read.FontName(), settings.FontName());
    EXPECT_EQ(read.FontPitch(), TFontPitch::fpFixed);
    EXPECT_EQ(read.FontCharset(), 134);

    // Reading a text starts from an empty object.
    read.SetAsString(QStringLiteral("<TStickyNoteSettings FontSize=\"8\"/>"));
    // The expected text comes from a fresh object with just the size set. If reading merged into
    // the old values, the font name, colours and flags from above would still be in the text.
    EXPECT_EQ(read.AsString(), [] {
        TStickyNoteSettings expected;
        expected.SetFontSize(8);
        return expected.AsString();
    }());
    read.SetAsString(QString());
    EXPECT_EQ(read.AsString(), TStickyNoteSettings().AsString());
    // Texts read again, in turn and over other values, give their own values.
    for (int round = 0; round < 2; ++round) {
        read.SetAsString(xml);
        EXPECT_EQ(read.AsString(), xml);
        EXPECT_EQ(TStickyNoteSettings(xml).AsString(), xml);
        read.SetAsString(QStringLiteral("<TStickyNoteSettings FontSize=\"8\"/>"));
        EXPECT_EQ(read.FontSize(), 8);
        EXPECT_EQ(read.FontName(), QString());
        EXPECT_FALSE(read.AlwaysOnTop());
    }

    TStickyNoteFormBounds bounds(nullptr, QStringLiteral("<TStickyNoteFormBounds Left=\"10\" Top=\"-20\" Width=\"300\" "
                                                         "Height=\"200\"/>"));
    EXPECT_EQ(AttributeNames(bounds.AsString()), QStringList({"Left", "Top", "Width", "Height"}));
    // The rectangle is left, top, width, height, not two corners. A negative top is kept as it is,
    // since a window may lie above the main screen's origin.
    EXPECT_EQ(bounds.GetRect(), QRect(10, -20, 300, 200));
    EXPECT_FALSE(bounds.AutoSize());
    // Setting auto-size to the value it already has must leave the size alone.
    bounds.SetAutoSize(false);
    EXPECT_EQ(bounds.GetRect(), QRect(10, -20, 300, 200));
    bounds.SetAutoSize(true);
    // Turning auto-size on gives up the size and keeps the position: 300 by 200 falls back to the
    // starting 20 by 20. A caller that still needs the old size has to save it first.
    EXPECT_EQ(bounds.GetRect(), QRect(10, -20, 20, 20));

    // Text that is no XML of the object leaves an empty object.
    TStickyNoteFormBounds garbage(nullptr, QStringLiteral("not <xml"));
    // Unreadable text is not an error for the caller, but the result is not the default place
    // either: left and top are 0 here, not NoPosition.
    EXPECT_EQ(garbage.GetRect(), QRect(0, 0, 0, 0));
}

// A private installation, whose options the test may change.
class StickyNoteOptionsTest : public TInstallationTest {};

TEST_F(StickyNoteOptionsTest, DefaultsComeFromTheOptions)
{
    TOptions::Sole()->SetDefaultStickyNoteBackColor(clAqua);
    // One string carries name, size, styles and colour, and the checks below expect each part in
    // its own property.
    TOptions::Sole()->SetDefaultStickyNoteFontString(QStringLiteral("\"DejaVu Sans\", 11, [Bold], [clRed]"));
    TStickyNoteSettings settings(TStickyNoteSettings::GetDefaultStickyNoteSettings());
    EXPECT_EQ(settings.BackColor(), clAqua);
    EXPECT_EQ(settings.FontName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(settings.FontSize(), 11);
    // The height is derived from the size: 11 points at 96 dots per inch are 11 * 96 / 72 = 14.67
    // pixels, rounded to 15 and negative by the convention for character height.
    EXPECT_EQ(settings.FontHeight(), -15);
    EXPECT_EQ(settings.FontStyle(), TFontStyles({TFontStyle::fsBold}));
    EXPECT_EQ(settings.FontColor(), clRed);
    // The font string has no part for the character set, so the general default stands in.
    EXPECT_EQ(settings.FontCharset(), DEFAULT_CHARSET);
    EXPECT_TRUE(settings.FormUseGradientBackground());
    EXPECT_EQ(settings.FormTransparency(), 30);
    EXPECT_FALSE(settings.AlwaysOnTop());

    // SetAsDefault keeps "always on top".
    settings.SetAlwaysOnTop(true);
    settings.SetAsDefault();
    EXPECT_TRUE(settings.AlwaysOnTop());

    TStickyNoteFormBounds bounds(nullptr, TStickyNoteFormBounds::GetDefaultStickyNoteFormBounds());
    // NoPosition in left and top marks a window that has not been placed yet. It has to stay
    // distinct from 0, which is a real place on the screen.
    EXPECT_EQ(bounds.Left(), TStickyNoteFormBounds::NoPosition);
    EXPECT_EQ(bounds.Top(), TStickyNoteFormBounds::NoPosition);
    EXPECT_EQ(bounds.Width(), 20);
    EXPECT_EQ(bounds.Height(), 20);
}

TEST(StickyNoteTest, FontsMeetTheProgramsFontObjects)
{
    TStickyNoteSettings settings;
    settings.SetFontCharset(134);
    settings.SetFontPitch(TFontPitch::fpVariable);
    settings.SetFontName(QStringLiteral("DejaVu Serif"));
    // This height contradicts the size on purpose: 40 pixels at 96 dots per inch would be 30
    // points, so a result of 12 points shows which of the two was used.
    settings.SetFontHeight(-40);
    settings.SetFontSize(12);
    settings.SetFontStyle({TFontStyle::fsItalic, TFontStyle::fsUnderline});
    settings.SetFontColor(clNavy);

    TqvFont font;
    settings.FontAssignTo(font);
    EXPECT_EQ(font.Font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(font.Font.pointSize(), 12); // the size wins over the height
    EXPECT_TRUE(font.Font.italic());
    EXPECT_TRUE(font.Font.underline());
    EXPECT_FALSE(font.Font.bold());
    EXPECT_EQ(font.Color, clNavy);

    font.Font.setPointSize(9);
    font.Font.setBold(true);
    font.Font.setUnderline(false);
    font.Color = clMaroon;
    // Taking a font over also renews the height. 9 points give 9 * 96 / 72 = 12, so -12 replaces
    // the old -40 and the two agree again.
    settings.SetFont(font);
    EXPECT_EQ(settings.FontSize(), 9);
    EXPECT_EQ(settings.FontHeight(), -12);
    // The italic style came from the settings through FontAssignTo and returns untouched, while
    // bold was added and underline removed on the font object.
    EXPECT_EQ(settings.FontStyle(), TFontStyles({TFontStyle::fsBold, TFontStyle::fsItalic}));
    EXPECT_EQ(settings.FontColor(), clMaroon);
    // No counterpart: the stored numbers stay.
    EXPECT_EQ(settings.FontCharset(), 134);
    EXPECT_EQ(settings.FontPitch(), TFontPitch::fpVariable);
}

TEST(StickyNoteTest, TheTransparencyList)
{
    TStringList list;
    // Filling must empty the list first. With this entry left in, the count would be 11 and each
    // index would be off by one from its step.
    list.Add(QStringLiteral("stale"));
    TStickyNoteUtils::FillFormTransparencyList(list);
    ASSERT_EQ(list.Count(), 10);
    // The first entry has no number in it, yet the loop below expects it to read back as 0, so it
    // cannot be handled by parsing digits alone.
    EXPECT_EQ(list[0], QStringLiteral("opaque"));
    EXPECT_EQ(list[3], QStringLiteral("30% transparent"));
    EXPECT_EQ(list[9], QStringLiteral("90% transparent"));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(TStickyNoteUtils::GetFormTransparency(list, i), i * 10);
        EXPECT_EQ(TStickyNoteUtils::ItemIndexOfFormTransparency(list, i * 10), i);
    }
    // The lookup does not round. The setter would turn 35 into 30, but here a value without an
    // entry of its own gives -1, so callers must pass a stored step.
    EXPECT_EQ(TStickyNoteUtils::ItemIndexOfFormTransparency(list, 35), -1);
    // The stand-alone text writes "Transparent" with a capital while the list entry does not, so
    // the one cannot be used to search for the other.
    EXPECT_EQ(TStickyNoteUtils::FormTransparencyText(30), QStringLiteral("30% Transparent"));
}

// ---- On a data file ---------------------------------------------------------------------------------------

class StickyNoteFileTest : public TRecordModelFileTest {
protected:
    void SetUp() override
    {
        TRecordModelFileTest::SetUp();
        // The lambda reads FNow at each call, so a test moves time forward just by assigning to
        // FNow.
        SetClock([this] { return FNow; });
    }
    void TearDown() override
    {
        // The clock holds a pointer to this fixture, so it must be taken out before the fixture is
        // destroyed.
        SetClock(nullptr);
        TRecordModelFileTest::TearDown();
    }
    // The note as the procedure gives it to the program's user.
    QVariant Read(int32_t AKey, const QString& AColumn)
    {
        // P_StickyNote gives the values as the current user sees them. The tests that need the
        // shared row itself query T_StickyNote instead.
        return Scalar(QStringLiteral("SELECT %1 FROM P_StickyNote WHERE C_ID = %2").arg(AColumn).arg(AKey));
    }
    // A new object is loaded for each call, so the result is what the database holds and not what
    // a note in memory believes.
    TDateTime StoredModificationTime(int32_t AKey) { return TStickyNote::Create(AKey, false)->LastModificationTime(); }

    TDateTime FNow = EncodeDateTime(2024, 3, 5, 10, 30, 0, 0);
};

TEST_F(StickyNoteFileTest, ANewNoteIsShownTransparentWithoutPlaceAndFitsItsText)
{
    auto note = TStickyNote::Create(NullID, false);
    // None of these checks needs a save: a new note carries its defaults from creation on.
    EXPECT_TRUE(note->ShowOnDesktop());
    EXPECT_EQ(note->SettingsObj()->FormTransparency(), 30);
    EXPECT_TRUE(note->SettingsObj()->FormUseGradientBackground());
    EXPECT_EQ(note->SettingsObj()->BackColor(), static_cast<TColor>(0x0099FFFF));
    EXPECT_TRUE(note->NeedSetPosition());
    EXPECT_EQ(note->FormBoundsObj()->Top(), TStickyNoteFormBounds::NoPosition);
    EXPECT_EQ(note->FormBoundsObj()->Width(), 20);
    EXPECT_EQ(note->FormBoundsObj()->Height(), 20);
    EXPECT_TRUE(note->AutoSize());
    // The columns hold the objects' text.
    EXPECT_EQ(note->FieldByName(QStringLiteral("C_Settings")).AsString(), note->SettingsObj()->AsString());
    EXPECT_EQ(note->FieldByName(QStringLiteral("C_FormBounds")).AsString(), note->FormBoundsObj()->AsString());

    note->SetContent(QStringLiteral("Call the dentist\nbefore Friday"));
    note->Save();
    const int32_t key = note->Key();
    EXPECT_EQ(Read(key, QStringLiteral("C_ShowOnDesktop")).toInt(), 1);
    // An untouched note stores exactly the text of the class default, with nothing rewritten on
    // the way.
    EXPECT_EQ(Read(key, QStringLiteral("C_Settings")).toString(), TStickyNoteSettings::GetDefaultStickyNoteSettings());

    auto loaded = TStickyNote::Create(key, false);
    // Loading alone must not count as a change, or merely opening a note would lead to a write.
    EXPECT_FALSE(loaded->Modified());
    EXPECT_EQ(loaded->Name(), QStringLiteral("Call the dentist"));
    EXPECT_EQ(loaded->SettingsObj()->FormTransparency(), 30);
    // Saving works out a size but no place, so the note still asks to be positioned.
    EXPECT_TRUE(loaded->NeedSetPosition());
    // The new note took the size of its text when it was saved.
    EXPECT_TRUE(loaded->AutoSize());
    // Just a lower bound is checked, because the measured size of a text depends on the fonts of
    // the machine.
    EXPECT_GT(loaded->FormBoundsObj()->Width(), 20);
    // Asked again because the settings and bounds objects have been used since the first check,
    // and looking at them must not mark the note as changed.
    EXPECT_FALSE(loaded->Modified());
}

TEST_F(StickyNoteFileTest, TheNameIsTheFirstNonBlankLine)
{
    auto note = TStickyNote::Create(NullID, false);
    // The first case has a line of two spaces, then a line with a tab, then the indented "Buy
    // milk": blank lines are skipped and the chosen line is trimmed at both ends. A lone carriage
    // return ends a line too, and a text with nothing but white space gives an empty name.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  \r\n\t\r\n  Buy milk\r\nand bread"), QStringLiteral("Buy milk")},
        {QStringLiteral("\n\nfirst\nsecond"), QStringLiteral("first")},
        {QStringLiteral("one line  "), QStringLiteral("one line")},
        {QStringLiteral("cr only\rnext"), QStringLiteral("cr only")},
        {QStringLiteral(" \t\n "), QString()},
        {QString(), QString()},
    };
    for (const auto& [content, name] : cases) {
        note->SetContent(content);
        EXPECT_EQ(note->Name(), name) << content.toStdString();
    }

    note->SetContent(QStringLiteral("Line one\nLine two"));
    note->SetNameAsCopy();
    // As the name is part of the text, the prefix goes into the text itself, and the lines after
    // the first must survive.
    EXPECT_EQ(note->Content(), QStringLiteral("Copy of Line one\nLine two"));
}

TEST_F(StickyNoteFileTest, MovingTheWindowKeepsTheModificationTimeEditingTheTextMovesIt)
{
    auto note = TStickyNote::Create(NullID, false);
    note->SetContent(QStringLiteral("Short"));
    note->Save();
    const int32_t key = note->Key();
    const TDateTime created = FNow;
    const QString firstBounds = Read(key, QStringLiteral("C_FormBounds")).toString();

    // The clock moves by almost a day, so a modification time written by mistake would stand out
    // far beyond the tolerance of 1e-8 days, which is under a millisecond.
    FNow = EncodeDateTime(2024, 3, 6, 9, 0, 0, 0);
    note->FormBoundsObj()->SetLeft(640);
    note->FormBoundsObj()->SetTop(480);
    // The bounds were changed on the inner object and no setter of the note was called, so the
    // note has to take the changes of its objects into account here.
    EXPECT_TRUE(note->Modified());
    note->Save();
    const QString movedBounds = Read(key, QStringLiteral("C_FormBounds")).toString();
    EXPECT_NE(movedBounds, firstBounds);
    EXPECT_TRUE(movedBounds.contains(QStringLiteral("Left=\"640\""))) << movedBounds.toStdString();
    // Placing a window is a matter of the desktop and not an edit, so the time still equals the
    // one of the first save.
    EXPECT_NEAR(StoredModificationTime(key), created, 1e-8);

    FNow = EncodeDateTime(2024, 3, 7, 9, 0, 0, 0);
    note->SetContent(QStringLiteral("A longer text than before"));
    note->Save();
    EXPECT_NEAR(StoredModificationTime(key), FNow, 1e-8);
    // The window was auto-sized, so it follows the text.
    const QString grownBounds = Read(key, QStringLiteral("C_FormBounds")).toString();
    // Setting left and top did not end auto-sizing, so the longer text gives new bounds at this
    // save.
    EXPECT_NE(grownBounds, movedBounds);
    EXPECT_TRUE(TStickyNote::Create(key, false)->AutoSize());
}

TEST_F(StickyNoteFileTest, AChangeOfLetterCaseAloneIsWritten)
{
    auto note = TStickyNote::Create(NullID, false);
    note->SettingsObj()->SetFontName(QStringLiteral("dejavu sans"));
    note->Save();
    auto loaded = TStickyNote::Create(note->Key(), false);
    // The two names differ in case alone. A comparison that ignores case would find no change,
    // Modified would stay false and the new spelling would be lost.
    loaded->SettingsObj()->SetFontName(QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(loaded->Modified());
    loaded->Save();
    EXPECT_EQ(TStickyNote::Create(note->Key(), false)->SettingsObj()->FontName(), QStringLiteral("DejaVu Sans"));
}

TEST_F(StickyNoteFileTest, ObjectAndColumnStayInStep)
{
    auto note = TStickyNote::Create(NullID, false);
    note->Save();
    auto loaded = TStickyNote::Create(note->Key(), false);

    // A change of the column (a paste, an undo) is read into the object.
    TStickyNoteSettings other;
    other.SetBackColor(clLime);
    other.SetFormTransparency(70);
    // Writing the column has to replace the state of the object. If the object kept its old
    // values, its next write into the column would undo the paste.
    loaded->SetSettings(other.AsString());
    EXPECT_EQ(loaded->SettingsObj()->BackColor(), clLime);
    EXPECT_EQ(loaded->SettingsObj()->FormTransparency(), 70);
    // Clearing the bounds text leads to the empty object with a zero rectangle, not to the
    // defaults of a new note.
    loaded->SetFormBounds(QString());
    EXPECT_EQ(loaded->FormBoundsObj()->GetRect(), QRect(0, 0, 0, 0));

    // A change of the object shows in the column text when it is read.
    loaded->SettingsObj()->SetAlwaysOnTop(true);
    EXPECT_TRUE(loaded->Settings().contains(QStringLiteral("AlwaysOnTop=\"1\"")));
    EXPECT_EQ(loaded->FieldByName(QStringLiteral("C_Settings")).AsString(), loaded->SettingsObj()->AsString());

    // The font goes through the settings object.
    TqvFont font;
    // A quote in the name reaches the user's row as text.
    font.Font.setFamily(QStringLiteral("It's Serif"));
    font.Font.setPointSize(14);
    font.Color = clPurple;
    loaded->SetFont(font);
    TqvFont back;
    loaded->FontAssignTo(back);
    EXPECT_EQ(back.Font.family(), QStringLiteral("It's Serif"));
    EXPECT_EQ(back.Font.pointSize(), 14);
    EXPECT_EQ(back.Color, clPurple);
    loaded->Save();

    auto again = TStickyNote::Create(note->Key(), false);
    EXPECT_EQ(again->SettingsObj()->FontSize(), 14);
    EXPECT_EQ(again->SettingsObj()->FontName(), QStringLiteral("It's Serif"));
    EXPECT_TRUE(again->SettingsObj()->AlwaysOnTop());
    // The colour came in through the column and the font through the object. Both arrive in the
    // same stored text, so neither route overwrote the other.
    EXPECT_EQ(again->SettingsObj()->BackColor(), clLime);
}

TEST_F(StickyNoteFileTest, TheWindowPlaceIsStoredForTheUserAlone)
{
    auto note = TStickyNote::Create(NullID, false);
    note->SetContent(QStringLiteral("Placed"));
    note->Save();
    const int32_t key = note->Key();
    // This is the row shared by all users, read from the table directly. It serves below to show
    // that placing the window leaves it alone.
    const QString rowBounds =
        Scalar(QStringLiteral("SELECT C_FormBounds FROM T_StickyNote WHERE C_ID = %1").arg(key)).toString();

    FNow = EncodeDateTime(2024, 3, 9, 12, 0, 0, 0);
    note->FormBoundsObj()->SetLeft(12);
    note->FormBoundsObj()->SetTop(34);
    // This stores the place without a call to Save, and the result goes into the current user's
    // row in T_UserStickyNote.
    ASSERT_TRUE(TStickyNoteMapper::ExecuteSaveFormBounds(note.get()));
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT COUNT(*) FROM T_UserStickyNote WHERE C_StickyNoteID = %1").arg(key)).toInt(), 1);
    EXPECT_TRUE(Read(key, QStringLiteral("C_FormBounds")).toString().contains(QStringLiteral("Left=\"12\"")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_FormBounds FROM T_StickyNote WHERE C_ID = %1").arg(key)).toString(),
              rowBounds);
    // Once the user has a row, the flag and the look must still come out as before, although just
    // the place was stored.
    EXPECT_EQ(Read(key, QStringLiteral("C_ShowOnDesktop")).toInt(), 1);
    EXPECT_EQ(Read(key, QStringLiteral("C_Settings")).toString(), note->Settings());

    // Again: the user's row is updated.
    note->FormBoundsObj()->SetLeft(56);
    ASSERT_TRUE(TStickyNoteMapper::ExecuteSaveFormBounds(note.get()));
    EXPECT_TRUE(Read(key, QStringLiteral("C_FormBounds")).toString().contains(QStringLiteral("Left=\"56\"")));
    // The clock stands at 9 March by now, yet the time is still that of the first save, so this
    // route does not touch it either.
    EXPECT_NEAR(StoredModificationTime(key), EncodeDateTime(2024, 3, 5, 10, 30, 0, 0), 1e-8);

    // A size given by hand stays when the same window's text changes next.
    note->FormBoundsObj()->SetWidth(300);
    note->FormBoundsObj()->SetHeight(200);
    ASSERT_TRUE(TStickyNoteMapper::ExecuteSaveFormBounds(note.get()));
    note->SetContent(QStringLiteral("Placed and now much longer\nover two lines"));
    note->Save();
    EXPECT_EQ(TStickyNote::Create(key, false)->FormBoundsObj()->GetRect(), QRect(56, 34, 300, 200));
}

TEST_F(StickyNoteFileTest, AWindowPlaceThatCannotBeStoredIsReportedAndWritesNothing)
{
    QStringList reports;
    // The lambda refers to the local list, so the former shower has to be put back before the test
    // returns. The checks in between are EXPECT for that reason to hold: a failing ASSERT would
    // return early and skip the restoring.
    const THandledErrorShower before =
        SetHandledErrorShower([&reports](const QString& AWhere, const QString&) { reports << AWhere; });
    auto note = TStickyNote::Create(NullID, false);
    note->Save();
    const int32_t key = note->Key();
    // The row goes away behind the object's back: the user's row cannot refer to it.
    Exec({QStringLiteral("DELETE FROM T_StickyNote WHERE C_ID = %1").arg(key)});
    note->FormBoundsObj()->SetLeft(1);
    EXPECT_FALSE(TStickyNoteMapper::ExecuteSaveFormBounds(note.get()));
    // One failure makes one report, and the caller learns of it through the false result, not
    // through an exception.
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_UserStickyNote")).toInt(), 0);
    // The connection is usable: nothing was left open.
    EXPECT_FALSE(FIB().InTransaction());
    SetHandledErrorShower(before);
}

TEST_F(StickyNoteFileTest, FieldsOfTheUsersOwnAreReadAndWrittenWithTheNote)
{
    // 6 is the InfoTypeID of desktop notes, which ties the new fields to this kind.
    ASSERT_TRUE(TCustomFieldManager::Sole()->Add(6, QStringLiteral("Where"), TCustomFieldType::cftText));
    ASSERT_TRUE(TCustomFieldManager::Sole()->Add(6, QStringLiteral("Urgent"), TCustomFieldType::ctfBoolean));
    const QList<TCustomFieldInfo*> fields = TCustomFieldManager::Sole()->GetFields(6);
    ASSERT_EQ(fields.size(), 2);
    // The column names are taken from the field descriptions, as they need not match the captions
    // given above. The list is expected in the order of adding.
    const QString where = fields[0]->DBFieldName();
    const QString urgent = fields[1]->DBFieldName();

    auto note = TStickyNote::Create(NullID, false);
    // A yes/no field has a value from the start, so a new note shows a definite state rather than
    // null.
    EXPECT_FALSE(note->FieldByName(urgent).IsNull());
    note->FieldByName(where).SetAsString(QStringLiteral("kitchen"));
    note->Save();
    auto loaded = TStickyNote::Create(note->Key(), false);
    EXPECT_EQ(loaded->FieldByName(where).AsString(), QStringLiteral("kitchen"));
    loaded->FieldByName(urgent).SetAsBoolean(true);
    // One save now has to carry a field of the user's own and a change of the window place, and
    // neither may push out the other.
    loaded->FormBoundsObj()->SetLeft(3);
    loaded->Save();
    auto again = TStickyNote::Create(note->Key(), false);
    EXPECT_TRUE(again->FieldByName(urgent).AsBoolean());
    EXPECT_EQ(again->FormBoundsObj()->Left(), 3);
}

TEST_F(StickyNoteFileTest, ANoteGoesToTheRecycleBinComesBackAndIsRemoved)
{
    auto note = TStickyNote::Create(NullID, false);
    note->SetContent(QStringLiteral("Binned"));
    note->Save();
    const int32_t key = note->Key();
    note->SettingsObj()->SetBackColor(clSilver);
    note->Save(); // the user's own row
    // The first arg call fills the key and leaves the second marker open, so the same query serves
    // for flag 1 and flag 0 below.
    const QString count =
        QStringLiteral("SELECT COUNT(*) FROM T_StickyNote WHERE C_ID = %1 AND C_DeletedFlag = %2").arg(key);
    ASSERT_EQ(
        Scalar(QStringLiteral("SELECT COUNT(*) FROM T_UserStickyNote WHERE C_StickyNoteID = %1").arg(key)).toInt(), 1);

    note->Delete();
    // Deleting just sets the flag and the row stays, which is what makes bringing it back
    // possible.
    EXPECT_EQ(Scalar(count.arg(1)).toInt(), 1);
    TInfoObjectMapper::ExecuteUnDelete(note.get());
    EXPECT_EQ(Scalar(count.arg(0)).toInt(), 1);
    EXPECT_FALSE(TStickyNote::Create(key, false)->DeletedFlag());

    note->Delete();
    // Emptying the bin removes notes by their flag, so the note has to be deleted a second time
    // after it was brought back.
    TInfoObjectGateway::ClearDeletedInfos(TStickyNote::InfoClass());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_StickyNote WHERE C_ID = %1").arg(key)).toInt(), 0);
    // The users' rows have to go with the note, or they would refer to a note that no longer
    // exists.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT COUNT(*) FROM T_UserStickyNote WHERE C_StickyNoteID = %1").arg(key)).toInt(), 0);
}

// ---- Several users ----------------------------------------------------------------------------------------

class StickyNoteSharedFileTest : public TRecordModelSharedFileTest {
protected:
    // The user's own values of the note, as the program shows them to the
    // user logged in now.
    struct TLook {
        bool Shown;
        TColor Back;
        int Transparency;
        int Left;
        QString Settings;
    };
    static TLook LookOf(int32_t AKey)
    {
        // The result depends on who is logged in at the time of the call, so each test logs in
        // first and then asks.
        auto note = TStickyNote::Create(AKey, false);
        return {note->ShowOnDesktop(), note->SettingsObj()->BackColor(), note->SettingsObj()->FormTransparency(),
                note->FormBoundsObj()->Left(), note->SettingsObj()->AsString()};
    }
    QString Row(int32_t AKey)
    {
        // The table is read here and not the procedure, so the text shows the shared row whoever
        // is logged in.
        return AdminScalar(QStringLiteral("SELECT C_ShowOnDesktop || '|' || C_Settings || '|' || C_FormBounds FROM "
                                          "T_StickyNote WHERE C_ID = %1")
                               .arg(AKey))
            .toString();
    }
};

TEST_F(StickyNoteSharedFileTest, EachUserKeepsTheirOwnFlagLookAndPlace)
{
    LoginAs(QStringLiteral("alice"));
    auto created = TStickyNote::Create(NullID, false);
    created->SetContent(QStringLiteral("For everybody"));
    // The note must not be private, as the second user is to open and edit it.
    created->SetIsPrivate(false);
    created->Save();
    const int32_t key = created->Key();
    created.reset();
    const QString creationRow = Row(key);
    const TLook creationLook = LookOf(key);

    LoginAs(QStringLiteral("bob"));
    {
        auto note = TStickyNote::Create(key, false);
        ASSERT_FALSE(note->IsNew());
        // Before bob has changed anything, he sees the look the note was created with.
        EXPECT_EQ(note->SettingsObj()->AsString(), creationLook.Settings);
        // Only the text first: the row and the desktop values stay.
        note->SetContent(QStringLiteral("For everybody, said Bob"));
        note->Save();
        // The longer text may change the size of the window, but the row holds bounds as well, and
        // it must still match the text taken at creation.
        EXPECT_EQ(Row(key), creationRow);
        note->SetShowOnDesktop(false);
        note->SettingsObj()->SetBackColor(clAqua);
        note->FormBoundsObj()->SetLeft(100);
        note->FormBoundsObj()->SetTop(100);
        note->Save();
    }

    LoginAs(QStringLiteral("alice"));
    {
        const TLook alices = LookOf(key);
        // Bob has hidden, recoloured and moved the note by now. None of this may reach alice,
        // while his new text must, because the text is shared.
        EXPECT_TRUE(alices.Shown);
        EXPECT_EQ(alices.Back, creationLook.Back);
        EXPECT_EQ(alices.Left, TStickyNoteFormBounds::NoPosition);
        auto note = TStickyNote::Create(key, false);
        EXPECT_EQ(note->Content(), QStringLiteral("For everybody, said Bob"));
        note->SettingsObj()->SetFormTransparency(60);
        note->FormBoundsObj()->SetLeft(500);
        note->FormBoundsObj()->SetTop(10);
        note->Save();
        // Then the text alone: her values stay.
        note->SetContent(QStringLiteral("For everybody, said Alice"));
        note->Save();
    }
    const TLook alices = LookOf(key);
    EXPECT_TRUE(alices.Shown);
    EXPECT_EQ(alices.Back, creationLook.Back);
    // Saving the text alone must not reset her row to the values of creation, which would bring
    // back 30 and an unplaced window.
    EXPECT_EQ(alices.Transparency, 60);
    EXPECT_EQ(alices.Left, 500);

    LoginAs(QStringLiteral("bob"));
    const TLook bobs = LookOf(key);
    EXPECT_FALSE(bobs.Shown);
    EXPECT_EQ(bobs.Back, clAqua);
    // Bob changed the colour but not the transparency, so he keeps the 30 of creation and does not
    // pick up the 60 alice chose.
    EXPECT_EQ(bobs.Transparency, 30);
    EXPECT_EQ(bobs.Left, 100);

    // The note row keeps the values given at creation.
    EXPECT_EQ(Row(key), creationRow);
    // Several saves by each user must end in one row per user, as a second insert would repeat an
    // id in the list. The inner query sorts, so the joined text has a fixed order.
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT LIST(C_UserID) FROM (SELECT C_UserID FROM T_UserStickyNote WHERE "
                                         "C_StickyNoteID = %1 ORDER BY C_UserID)")
                              .arg(key))
                  .toString(),
              QStringLiteral("2,3"));
}

} // namespace
