/*
 * Tests how skins are found, chosen, loaded and painted. Tests write small skin texts into a
 * private folder, activate one by name, and read the outcome from the palette, the colour getters,
 * the choice file or the pixels of a rendered widget. A skin has to be written before it is
 * activated. The skin, the palette and the folder path are shared by the whole process, so the
 * fixture sets the path before each test and returns to the plain look after it.
 */
#include "Exception.h"
#include "IniFiles.h"
#include "QvPanel.h"
#include "TestSupport.h"
#include "qvBaseFram.h"
#include "qvBaseFrm.h"
#include "qvDxSkins.h"
#include "qvGraphicsUtils.h"
#include "qvOfficeTheme.h"
#include "qvSepLine.h"
#include "qvWindowMessages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include <gtest/gtest.h>

namespace {

// Uses three ways to write a colour: #rrggbb, $00bbggrr and a colour name. It names no splitter
// colour, so that one has to fall back on the palette.
const char* BlueSkin = "[Palette]\r\nWindow=#dfe8f6\r\nButton=#d6e3f2\r\n"
                       "[Colors]\r\nHeader=#e3ecf8\r\nHeaderTo=#c3d6f0\r\nHeaderText=$00800000\r\n"
                       "NavPaneHeader=#102030\r\nNavPaneHeaderText=clYellow\r\nContentEven=#fefefe\r\n";
// Gives few colours on purpose of use: the content text has to come from Text in its palette.
const char* DarkSkin = "[Palette]\r\nWindow=#2b2d31\r\nText=#e6e6e6\r\n[Colors]\r\nHeader=#3a3d42\r\n";

// A private skin folder and choice file, and the plain look afterwards.
class TSkinTest : public ::testing::Test {
protected:
    // Sets the path but does not create the folder; WriteSkin does that. A choice file left from
    // before is removed, because it would decide which skin is active.
    void SetUp() override
    {
        TQvDxSkins::SetSkinsPath(FDir.FilePath(QStringLiteral("Skins")));
        QFile::remove(TQvDxSkins::SkinChoiceFileName());
    }
    // Undoes the remembered choice, the look and the path, since each of them would carry over
    // into the next test.
    void TearDown() override
    {
        QFile::remove(TQvDxSkins::SkinChoiceFileName());
        TQvDxSkins::UsePlainLook();
        TQvDxSkins::SetSkinsPath(QString());
    }
    // A failed assertion here leaves just this helper; the calling test goes on and stops at its
    // own checks.
    void WriteSkin(const QString& AName, const char* AText)
    {
        QDir().mkpath(TQvDxSkins::SkinsPath());
        // The name is appended directly, so SkinsPath must end in a separator although SetUp
        // passes a path without one. The file is closed on return, before a test loads it.
        QFile file(TQvDxSkins::SkinsPath() + AName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AText);
    }
    // Serves two files: Skins.ini with the key DefaultSkin for the program, and the choice file
    // with the key Skin for the user.
    void Choose(const QString& AKey, const QString& AFile, const QString& AName)
    {
        TIniFile(AFile).WriteString(QStringLiteral("General"), AKey, AName);
    }
    TTestDir FDir;
};

} // namespace

TEST_F(TSkinTest, WithoutASkinsFolderTheProgramKeepsThePlainLookAndWritesNothing)
{
    TQvDxSkins::Initialize();
    EXPECT_EQ(TQvDxSkins::CurrentSkinName(), QString());
    EXPECT_FALSE(TqvLookAndFeel::SkinActive());
    // Starting up must not record a choice that nobody made.
    EXPECT_FALSE(QFile::exists(TQvDxSkins::SkinChoiceFileName()));
    EXPECT_STREQ(QApplication::style()->metaObject()->className(), "QFusionStyle");
    // the plain look's colours come from the palette
    EXPECT_EQ(TQvDxSkins::GetSkinInfo().ContentEvenColor(),
              TGraphicsUtils::QColorToColor(QApplication::palette().color(QPalette::Base)));
    EXPECT_EQ(TqvOfficeColors::GetCaptionFontColor(),
              TGraphicsUtils::QColorToColor(QApplication::palette().color(QPalette::ButtonText)));
}

TEST_F(TSkinTest, TheActiveSkinFallsBackFromTheUsersToTheDefaultToTheFirst)
{
    WriteSkin(QStringLiteral("Blue.skn"), BlueSkin);
    WriteSkin(QStringLiteral("Dark.skn"), DarkSkin);
    WriteSkin(QStringLiteral("Aqua.skn"), DarkSkin);
    const QString defaults = TQvDxSkins::SkinsPath() + QStringLiteral("Skins.ini");
    // The names come without their extension and in sorted order, although Dark was written before
    // Aqua.
    EXPECT_EQ(TQvDxSkins::GetSkinNames(), QStringList({"Aqua", "Blue", "Dark"}));

    EXPECT_EQ(TQvDxSkins::GetActiveSkinName(), QStringLiteral("Aqua")); // the first
    Choose(QStringLiteral("DefaultSkin"), defaults, QStringLiteral("Dark"));
    EXPECT_EQ(TQvDxSkins::GetActiveSkinName(), QStringLiteral("Dark")); // the program's default
    Choose(QStringLiteral("Skin"), TQvDxSkins::SkinChoiceFileName(), QStringLiteral("Blue"));
    EXPECT_EQ(TQvDxSkins::GetActiveSkinName(), QStringLiteral("Blue")); // the user's
    QFile::remove(TQvDxSkins::SkinsPath() + QStringLiteral("Blue.skn"));
    EXPECT_EQ(TQvDxSkins::GetActiveSkinName(), QStringLiteral("Dark")); // its file was deleted
    // Both remembered names now point to missing files, so the first skin in the list is used
    // again.
    Choose(QStringLiteral("DefaultSkin"), defaults, QStringLiteral("Gone"));
    EXPECT_EQ(TQvDxSkins::GetActiveSkinName(), QStringLiteral("Aqua"));
    // The list is fetched once, before the first file is removed, so the deletions do not disturb
    // the loop.
    for (const QString& name : TQvDxSkins::GetSkinNames())
        QFile::remove(TQvDxSkins::SkinsPath() + name + QStringLiteral(".skn"));
    EXPECT_EQ(TQvDxSkins::GetActiveSkinName(), QString()); // none at all
}

TEST_F(TSkinTest, ASkinReachesNestedPanelsAndIsRemembered)
{
    WriteSkin(QStringLiteral("Blue.skn"), BlueSkin);
    TqvBaseForm form;
    // Form, frame, panel and button are nested, each one owned by its parent, so deleting the form
    // removes them all.
    auto* frame = new TqvBaseFrame(&form);
    auto* panel = new TQvPanel(frame);
    panel->SetOffice2003CaptionStyle(true);
    auto* label = new QPushButton(QStringLiteral("x"), panel);
    int skinMessages = 0;
    struct TCounter : QObject {
        int& Count;
        explicit TCounter(int& ACount) : Count(ACount) {}
        bool eventFilter(QObject*, QEvent* AEvent) override
        {
            if (AEvent->type() == qvWindowMessages::SkinChanged)
                ++Count;
            // Returning false lets the message go on to the button; the filter just counts.
            return false;
        }
    } counter(skinMessages);
    // Watches the innermost widget, so a count of 1 shows that the message came down through all
    // levels and came once.
    label->installEventFilter(&counter);

    TQvDxSkins::SetActiveSkin(QStringLiteral("Blue"));
    EXPECT_EQ(skinMessages, 1);
    EXPECT_EQ(TQvDxSkins::CurrentSkinName(), QStringLiteral("Blue"));
    // Opens the file anew, so the name must already be on disk and not just in memory.
    EXPECT_EQ(TIniFile(TQvDxSkins::SkinChoiceFileName())
                  .ReadString(QStringLiteral("General"), QStringLiteral("Skin"), QString()),
              QStringLiteral("Blue"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#dfe8f6")));
    EXPECT_EQ(panel->GradientColorStart(), RGB(0xe3, 0xec, 0xf8));
    EXPECT_EQ(panel->GradientColorStop(), RGB(0xc3, 0xd6, 0xf0));
    EXPECT_EQ(panel->GetFontColor(), clYellow); // the skin's pane-header text
    EXPECT_EQ(TQvDxSkins::GetSkinInfo().ContentEvenColor(), RGB(0xfe, 0xfe, 0xfe));
    // a colour the skin leaves out comes from its palette
    EXPECT_EQ(TqvOfficeColors::GetSplitterColor(), RGB(0xdf, 0xe8, 0xf6));
    // The skin says $00800000, where the highest colour byte is blue, so this is dark blue and not
    // dark red.
    EXPECT_EQ(TqvOfficeColors::GetCaptionFontColor(), RGB(0, 0, 0x80));
}

// Three failures: a value that is no colour, an unknown key, and a file that does not exist. Each
// must leave the name, the palette and the remembered choice as they were.
TEST_F(TSkinTest, ASkinThatCannotBeReadChangesNothing)
{
    WriteSkin(QStringLiteral("Blue.skn"), BlueSkin);
    WriteSkin(QStringLiteral("Broken.skn"), "[Palette]\r\nWindow=not a colour\r\n");
    WriteSkin(QStringLiteral("Odd.skn"), "[Palette]\r\nWindowColour=#ffffff\r\n");
    // A good skin comes first, so that there is a state to lose.
    TQvDxSkins::SetActiveSkin(QStringLiteral("Blue"));
    const QPalette before = QApplication::palette();
    for (const char* name : {"Broken", "Odd", "Missing"}) {
        EXPECT_THROW(TQvDxSkins::SetActiveSkin(QString::fromLatin1(name)), Exception) << name;
        EXPECT_EQ(TQvDxSkins::CurrentSkinName(), QStringLiteral("Blue")) << name;
        EXPECT_EQ(QApplication::palette(), before) << name;
        // The choice may be written only after the skin has loaded; otherwise the next start would
        // pick the broken one.
        EXPECT_EQ(TIniFile(TQvDxSkins::SkinChoiceFileName())
                      .ReadString(QStringLiteral("General"), QStringLiteral("Skin"), QString()),
                  QStringLiteral("Blue"));
    }
    // at start-up a damaged remembered skin leaves the plain look
    Choose(QStringLiteral("Skin"), TQvDxSkins::SkinChoiceFileName(), QStringLiteral("Broken"));
    // Here the error is not thrown: start-up goes on, and even Blue, which was active until now,
    // gives way to the plain look.
    TQvDxSkins::Initialize();
    EXPECT_EQ(TQvDxSkins::CurrentSkinName(), QString());
}

TEST_F(TSkinTest, TheShippedSkinsLoad)
{
    // Points at the real skins, so this test must not call WriteSkin or remove files there. The
    // cleaned path has no closing slash, hence the one added below.
    const QString shipped = QDir::cleanPath(TestDataPath() + QStringLiteral("/../../resources/skins"));
    TQvDxSkins::SetSkinsPath(shipped);
    const QStringList names = TQvDxSkins::GetSkinNames();
    EXPECT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const TqvSkin skin = TqvSkin::LoadFromFile(shipped + QLatin1Char('/') + name + QStringLiteral(".skn"));
        EXPECT_EQ(skin.Name, name);
    }
    // The default named here has to match a shipped skin; the last line loads that file by name.
    EXPECT_EQ(TIniFile(shipped + QStringLiteral("/Skins.ini"))
                  .ReadString(QStringLiteral("General"), QStringLiteral("DefaultSkin"), QString()),
              QStringLiteral("Office Blue"));
    EXPECT_FALSE(TqvSkin::LoadFromFile(shipped + QStringLiteral("/Office Blue.skn")).StyleSheet.isEmpty());
}

TEST_F(TSkinTest, ACaptionPanelWithItsTopBorderHiddenPaintsTheHeaderPastItsTopEdge)
{
    WriteSkin(QStringLiteral("Blue.skn"), BlueSkin);
    TQvDxSkins::SetActiveSkin(QStringLiteral("Blue"));
    TQvPanel panel;
    panel.resize(100, 24);
    panel.SetOffice2003CaptionStyle(true);
    panel.SetShowTopBorder(false);
    // Hiding the top border moves the top edge 5 pixels outside the panel, so the height becomes
    // 24 + 5 = 29 and the frame line falls where it is clipped.
    EXPECT_EQ(panel.CaptionPaintRect(), QRect(0, -5, 100, 29));
    panel.SetShowLeftBorder(false);
    EXPECT_EQ(panel.CaptionPaintRect().left(), -5);

    QImage image(panel.size(), QImage::Format_RGB32);
    // White is far from the header colour, so a panel that painted nothing fails: the distance
    // below would be 239 + 223 + 207 = 669.
    image.fill(Qt::white);
    panel.render(&image);
    const QColor border = TGraphicsUtils::ColorToQColor(TqvOfficeColors::GetBorderColor());
    const QColor top(image.pixel(50, 0));
    EXPECT_NE(top, border); // no frame line along the hidden edge
    // Compares with NavPaneHeader, #102030, adding up the differences of the three channels; a sum
    // under 30 leaves room for slight shading.
    EXPECT_LT(qAbs(top.red() - 0x10) + qAbs(top.green() - 0x20) + qAbs(top.blue() - 0x30), 30);
    EXPECT_EQ(QColor(image.pixel(50, 23)), border); // the bottom edge keeps its line
}

TEST_F(TSkinTest, SectionPanelsAndSeparatorsPaintInTheSkinsColours)
{
    WriteSkin(QStringLiteral("Dark.skn"), DarkSkin);
    TQvDxSkins::SetActiveSkin(QStringLiteral("Dark"));
    TQvPanel panel;
    panel.SetOffice2003SectionStyle(true);
    EXPECT_EQ(panel.GetFontColor(), RGB(0xe6, 0xe6, 0xe6)); // the content text of the palette
    panel.SetGradientColorStart(clRed);                     // the style's colour wins
    // The red set above is ignored while the section style is on.
    EXPECT_EQ(panel.GradientColorStart(), TqvOfficeColors::GetSectionColor());
    panel.SetOffice2003SectionStyle(false);
    panel.SetNoSkin(true);
    QImage blank(20, 20, QImage::Format_RGB32);
    // Green serves as a marker: if it is still there after rendering, nothing was painted over it.
    blank.fill(Qt::green);
    panel.resize(20, 20);
    // With DrawChildren alone, Qt does not fill the window background first, which would cover the
    // green whatever the panel did.
    panel.render(&blank, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(QColor(blank.pixel(10, 10)), QColor(Qt::green)); // NoSkin paints nothing

    TqvSepLine line;
    // Two pixels high, one for each line of the separator: row 0 has the first colour and row 1
    // the second.
    line.resize(40, 2);
    line.SetOfficeSectionStyle(true);
    QImage image(line.size(), QImage::Format_RGB32);
    line.render(&image);
    EXPECT_EQ(TGraphicsUtils::QColorToColor(QColor(image.pixel(10, 0))), TqvOfficeColors::GetSeparatorColor());
    EXPECT_EQ(TGraphicsUtils::QColorToColor(QColor(image.pixel(10, 1))), TqvOfficeColors::GetSeparatorColorTo());
}
