// The About and Mobile Version dialogs in a private installation: the
// program's names and version, the translator line by language, the logo
// file, the agent block from "Agent.ini", a reseller's copy, and the links
// (colours and what a click opens).

#include "AboutFrm.h"
#include "Affiliate.h"
#include "AppInfo.h"
#include "MobileVersionFrm.h"
#include "OptionsTestSupport.h"
#include "qvMultiLang.h"
#include "qvSepLine.h"
#include "qvShellUtils.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class AboutFormTest : public TInstallationTest {
protected:
    void SetUp() override
    {
        TInstallationTest::SetUp();
        // Stands in for starting a program: the command is noted as program and arguments joined
        // by spaces, and true reports a successful start. A click on a link thus leaves one entry
        // beginning with xdg-open.
        TShellUtils::SetLauncher([this](const QString& AProgram, const QStringList& AArguments, const QString&, int) {
            Launched << AProgram + QLatin1Char(' ') + AArguments.join(QLatin1Char(' '));
            return true;
        });
    }

    static std::unique_ptr<TAboutForm> About()
    {
        // The dialog has no parent, so the unique_ptr alone owns it. Tests write the ini and image
        // files first and then build the dialog.
        return std::unique_ptr<TAboutForm>(TqvBaseForm::Create<TAboutForm>(nullptr));
    }
    // Switches the interface to German through a language file with the
    // extra lines given.
    // (a file of its own each time: the engine keeps the file it loaded)
    void UseGerman(const QByteArray& AExtra)
    {
        // The counter gives German1, German2 and so on within one test.
        const QString name = QStringLiteral("German%1").arg(++FLanguageFiles);
        WriteLocalIni(name, QByteArray());
        // AExtra directly follows the [General] lines: plain keys land in that section, and lines
        // for another section must bring their own header.
        WriteProgramFile(QStringLiteral("Language/") + name + QStringLiteral(".lng"),
                         "\xEF\xBB\xBF[General]\r\nLanguageName=German\r\nLangID=07\r\n" + AExtra);
        TqvMultiLang::Sole()->Localize(name + QStringLiteral(".lng"), false);
    }
    void WriteImage(const QString& ARelativeName, const QSize& ASize, const char* AFormat)
    {
        QImage image(ASize, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        // QImage::save() does not create folders, so the file is first made through the helper and
        // then overwritten.
        WriteProgramFile(ARelativeName, QByteArray());
        // A failure here ends this helper and marks the test as failed, but the caller runs on.
        ASSERT_TRUE(image.save(ProgramPath() + ARelativeName, AFormat));
    }
    static void Click(QLabel* ALabel)
    {
        // The release alone counts as the click. It lies at (2, 2) inside the label, and
        // sendEvent() delivers it before returning, so Launched can be checked at once.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(ALabel, &release);
    }

    QStringList Launched;
    int FLanguageFiles = 0;
};

} // namespace

TEST_F(AboutFormTest, ShowsTheProgramsNamesVersionAndAddresses)
{
    WriteProgramFile(QStringLiteral("Links.ini"),
                     "[General]\r\nProductWebsiteURL=https://organizer.example/\r\nSupportEmail=help@organizer.example\r\n");
    const auto form = About();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(form->lblProductName()->text(), TAppInfo::ProductName());
    // The number itself is left open, so a new version does not break the test.
    EXPECT_TRUE(form->lblProductVersion()->text().startsWith(QStringLiteral("Version "))) << form->lblProductVersion()->text().toStdString();
    EXPECT_EQ(form->lblCopyright()->text(), TAppInfo::Copyright());
    EXPECT_EQ(form->lblWebsite()->text(), QStringLiteral("https://organizer.example/"));
    EXPECT_EQ(form->lblEmail()->text(), QStringLiteral("help@organizer.example"));
    EXPECT_EQ(form->lblClassicalModern()->text(), QString());
    EXPECT_EQ(TAboutLinks::ColorOf(form->lblWebsite()), TAboutLinks::LinkColor());
    EXPECT_EQ(form->lblWebsite()->cursor().shape(), Qt::PointingHandCursor);
    // QFontInfo gives the pixel size actually used, while QFont::pixelSize() is -1 for a font set
    // in points.
    EXPECT_GT(QFontInfo(form->lblProductName()->font()).pixelSize(), QFontInfo(form->font()).pixelSize());
    EXPECT_EQ(form->btnOk()->isDefault(), true);
}

TEST_F(AboutFormTest, TheTranslatorLineFollowsTheLanguage)
{
    // The English row has to stay first, since nothing in the loop switches back from German. The
    // second row gives the translator under [General]; the third leaves the name out, so the
    // company name takes its place.
    const struct {
        const char* Name;
        bool German;
        QByteArray Extra;
        const char* Title;
        const char* Translator; // nullptr: the company name
    } rows[] = {
        {"English keeps its title", false, {}, "English localization:", nullptr},
        {"an untranslated title names the language", true, "TranslatorName=Hans Muster\r\n", "German localization:",
         "Hans Muster"},
        {"untranslated in other letter case", true, "[TAboutForm]\r\nlblTranslatorTitle=ENGLISH Localization:\r\n",
         "German localization:", nullptr},
    };
    for (const auto& row : rows) {
        if (row.German)
            UseGerman(row.Extra);
        const auto form = About();
        EXPECT_EQ(form->lblTranslatorTitle()->text(), QString::fromUtf8(row.Title)) << row.Name;
        EXPECT_EQ(form->lblTranslator()->text(),
                  row.Translator ? QString::fromUtf8(row.Translator) : TAppInfo::CompanyName())
            << row.Name;
    }
    // a title the language file translated stays as it is (set here: whether
    // labels are translated from the file depends on the widget rules the
    // program registers)
    UseGerman(QByteArray());
    const auto form = About();
    form->lblTranslatorTitle()->setText(QStringLiteral("Deutsche Lokalisierung:"));
    // Runs the translation again over the changed title. Because the text is no longer the English
    // one, the line that names the language must not replace it.
    form->Localize();
    EXPECT_EQ(form->lblTranslatorTitle()->text(), QStringLiteral("Deutsche Lokalisierung:"));
}

TEST_F(AboutFormTest, ALogoPngBesideTheLogoFileWins)
{
    // The two pictures have different sizes, so the size of the loaded pixmap tells which file was
    // taken.
    WriteImage(QStringLiteral("Image/Logo.jpg"), QSize(40, 30), "JPG");
    EXPECT_EQ(TAboutForm::LogoFileToLoad(), TAppInfo::LogoFile());
    EXPECT_EQ(About()->imgLogo()->pixmap().size(), QSize(40, 30));
    // The JPG stays in place, so this checks precedence and not a mere fallback.
    WriteImage(QStringLiteral("Image/Logo.png"), QSize(64, 48), "PNG");
    EXPECT_EQ(TAboutForm::LogoFileToLoad(), ProgramPath() + QStringLiteral("Image/Logo.png"));
    EXPECT_EQ(About()->imgLogo()->pixmap().size(), QSize(64, 48));
}

TEST_F(AboutFormTest, TheAgentBlockShowsOnlyWithAllFiveValues)
{
    // The complete block; each failing row below spoils one thing in a copy, because replace()
    // changes the array it is called on.
    const QByteArray all = "[General]\r\nCompanyName=Local Agent Co.\r\nWebsite=https://agent.example\r\n"
                           "Email=sales@agent.example\r\nPhoneTitle=Hotline:\r\nPhone=+1 555 0100\r\n";
    // A key with an empty value and a missing key both count as absent. Values under [Agent]
    // instead of [General] do not count either.
    const struct {
        const char* Name;
        QByteArray Content;
        bool Block;
    } rows[] = {
        {"all five", all, true},
        {"an empty phone", QByteArray(all).replace("Phone=+1 555 0100", "Phone="), false},
        {"no phone title", QByteArray(all).replace("PhoneTitle=Hotline:\r\n", ""), false},
        {"no company", QByteArray(all).replace("CompanyName=Local Agent Co.", "CompanyName="), false},
        {"another section", QByteArray(all).replace("[General]", "[Agent]"), false},
    };
    for (const auto& row : rows) {
        WriteProgramFile(QStringLiteral("Agent.ini"), row.Content);
        const auto form = About();
        EXPECT_EQ(form->lblAgentCompanyName() != nullptr, row.Block) << row.Name;
        // Searching by object name shows that without the block the label does not exist in the
        // dialog, beyond the accessor being null.
        EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("lblAgentPhone")) != nullptr, row.Block) << row.Name;
        // lblAgentCompanyName() is null without the block, so the checks below must not run.
        if (!row.Block)
            continue;
        EXPECT_EQ(form->lblAgentCompanyName()->text(), QStringLiteral("Local Agent Co.")) << row.Name;
        EXPECT_EQ(form->lblAgentWebsite()->text(), QStringLiteral("https://agent.example"));
        EXPECT_EQ(form->lblAgentEmail()->text(), QStringLiteral("sales@agent.example"));
        EXPECT_EQ(form->lblAgentPhoneTitle()->text(), QStringLiteral("Hotline:"));
        EXPECT_EQ(form->lblAgentPhone()->text(), QStringLiteral("+1 555 0100"));
        EXPECT_EQ(TAboutLinks::ColorOf(form->lblAgentWebsite()), TAboutLinks::LinkColor());
        // the block makes the dialog taller
        WriteProgramFile(QStringLiteral("Agent.ini"), QByteArray());
        // The first form keeps its block although Agent.ini is now empty, and the second dialog is
        // built without one, so their heights can be compared.
        EXPECT_GT(form->sizeHint().height(), About()->sizeHint().height());
    }
}

TEST_F(AboutFormTest, AResellersCopyHidesTheCopyrightTheLocalisationLinesAndTheMobileEdition)
{
    for (const bool reseller : {false, true}) {
        // Both rounds write Links.ini, so the file of one round cannot carry over into the other.
        WriteProgramFile(QStringLiteral("Links.ini"),
                         reseller ? QByteArray("[General]\r\nResellerName=Acme Ltd\r\n") : QByteArray());
        const auto form = About();
        // isHidden() is asked because the dialog is never shown: isVisible() would be false for
        // all of them, hidden or not. The casts give the list one element type.
        for (QWidget* widget : {static_cast<QWidget*>(form->lblCopyright()),
                                static_cast<QWidget*>(form->slLocalization()),
                                static_cast<QWidget*>(form->lblTranslatorTitle()),
                                static_cast<QWidget*>(form->lblTranslator()),
                                static_cast<QWidget*>(form->btnMobileVersion())})
            EXPECT_EQ(widget->isHidden(), reseller) << widget->objectName().toStdString() << " " << reseller;
        EXPECT_FALSE(form->lblWebsite()->isHidden());
        EXPECT_FALSE(form->lblProductVersion()->isHidden());
    }
}

TEST_F(AboutFormTest, LinksTurnRedUnderTheMouseAndOpenOnlyWebAddressesAndMail)
{
    const auto form = About();
    QLabel* website = form->lblWebsite();
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(website, &enter);
    EXPECT_EQ(TAboutLinks::ColorOf(website), TAboutLinks::HotLinkColor());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(website, &leave);
    EXPECT_EQ(TAboutLinks::ColorOf(website), TAboutLinks::LinkColor());

    const struct {
        const char* Value;
        const char* Opened; // nullptr: nothing opened
    } rows[] = {
        {"https://organizer.example/download", "xdg-open https://organizer.example/download"},
        {"http://organizer.example", "xdg-open http://organizer.example"},
        {"www.organizer.example", "xdg-open http://www.organizer.example"},
        {"file:///usr/bin/xterm", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"javascript:alert(1)", nullptr},
        {"", nullptr},
    };
    for (const auto& row : rows) {
        Launched.clear();
        // The click goes by the label's text at that moment, so changing the text is enough to try
        // another address.
        website->setText(QString::fromUtf8(row.Value));
        Click(website);
        EXPECT_EQ(Launched, row.Opened ? QStringList{QString::fromUtf8(row.Opened)} : QStringList()) << row.Value;
    }
    Launched.clear();
    // The mail label puts mailto: before its text.
    form->lblEmail()->setText(QStringLiteral("help@organizer.example"));
    Click(form->lblEmail());
    EXPECT_EQ(Launched, QStringList{"xdg-open mailto:help@organizer.example"});
}

TEST_F(AboutFormTest, TheMobileVersionShowsTheInstallPictureTheAddressAndTheDescription)
{
    WriteProgramFile(QStringLiteral("Links.ini"), "[General]\r\nProductWebsiteURL=https://organizer.example/\r\n");
    WriteImage(QStringLiteral("Image/install-palvorin.png"), QSize(120, 120), "PNG");
    std::unique_ptr<TMobileVersionForm> form(TqvBaseForm::Create<TMobileVersionForm>(nullptr));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Mobile Version"));
    EXPECT_FALSE(form->imgQRCode()->pixmap().isNull());
    EXPECT_TRUE(form->imgQRCode()->hasScaledContents());
    EXPECT_EQ(form->lblQRCode()->text(), QStringLiteral("Scan the QR code to install Palvorin APP"));
    EXPECT_EQ(form->lblWebsite()->text(), QStringLiteral("https://organizer.example/"));
    EXPECT_EQ(TAboutLinks::ColorOf(form->lblWebsite()), TAboutLinks::LinkColor());
    // the escaped line breaks are undone
    EXPECT_FALSE(form->Description().contains(QStringLiteral("{CrLf}")));
    // The check before this one would also pass for an empty description; this one needs a real
    // line break in it.
    EXPECT_TRUE(form->Description().contains(QStringLiteral("\r\n")));
    Click(form->lblWebsite());
    EXPECT_EQ(Launched, QStringList{"xdg-open https://organizer.example/"});
}

TEST_F(AboutFormTest, ADescriptionThatDoesNotFitEndsWithAnEllipsis)
{
    QFont font;
    const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    EXPECT_EQ(TMobileVersionForm::FitText(text, font, QSize(2000, 200)), text);
    // One line high by the font's own metrics and 120 pixels wide, which leaves no room for all
    // twelve words.
    const QString cut = TMobileVersionForm::FitText(text, font, QSize(120, QFontMetrics(font).height()));
    EXPECT_TRUE(cut.endsWith(QStringLiteral("..."))) << cut.toStdString();
    // Less the three dots, the result must be the beginning of the text: "one two..." would leave
    // "one two".
    EXPECT_TRUE(text.startsWith(cut.chopped(3))) << cut.toStdString();
    EXPECT_LT(cut.size(), text.size());
}
