/*
 * Checks that forms, frames, the shared edit menu and message boxes take their texts from the
 * chosen language file. The fixture writes small German and French files first; a test then
 * switches with Localize and reads back captions, fonts or button widths. A text is found in two
 * steps: LangSectionName picks the section of the file, and the widget's object name picks the key
 * in it. A form built after a switch starts out translated, and one that exists during a switch is
 * translated again.
 */
#include "../qvLanguageTestSupport.h"
#include "HookEditDxMenu.h"
#include "qvBaseFram.h"
#include "qvBaseFrm.h"
#include "qvDialogs.h"
#include "qvMultiLangWidgets.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace {

class TLocTestFrame : public TqvBaseFrame {
public:
    explicit TLocTestFrame(QWidget* AOwner = nullptr) : TqvBaseFrame(AOwner)
    {
        lblFrame = new QLabel(QStringLiteral("Frame text"), this);
        // Must equal the key lblFrame in the language files, or the label would keep its built-in
        // text.
        lblFrame->setObjectName(QStringLiteral("lblFrame"));
    }
    // The frame names its own section, so its label is not looked up in the section of the form
    // that holds it.
    QString LangSectionName() const override { return QStringLiteral("TLocTestFrame"); }
    QLabel* lblFrame;
};

class TLocTestForm : public TqvBaseForm, public IAppLanguageChangedListener {
public:
    TLocTestForm()
    {
        // The form's own name is the key of its window title: LocTestForm=Testformular replaces
        // "Test form".
        setObjectName(QStringLiteral("LocTestForm"));
        setWindowTitle(QStringLiteral("Test form"));
        btnOK = new QPushButton(QStringLiteral("OK"), this);
        btnOK->setObjectName(QStringLiteral("btnOK"));
        frame = new TLocTestFrame(this);
        frame->setObjectName(QStringLiteral("frame"));
    }
    QString LangSectionName() const override { return QStringLiteral("TLocTestForm"); }
    // Translation at construction must leave the count at 0; the later switch to French raises it
    // to 1.
    void AppLanguageChanged() override { ++Switches; }
    QPushButton* btnOK;
    TLocTestFrame* frame;
    int Switches = 0;
};

class TBaseFormLanguageTest : public TLanguageTest {
protected:
    void SetUp() override
    {
        RegisterLanguageWidgetRules();
        TLanguageTest::SetUp();
        WriteLanguage(QStringLiteral("German.lng"), QStringLiteral("Deutsch"), QStringLiteral("07"),
                      QStringLiteral("01"),
                      QStringLiteral("[TLocTestForm]\r\nLocTestForm=Testformular\r\nbtnOK=Jawohl\r\n\r\n"
                                     "[TLocTestFrame]\r\nlblFrame=Rahmentext\r\n\r\n"
                                     "[THookEditPopupMenu]\r\nacEditCopy=&Kopieren\r\n\r\n"
                                     "[qvStrings]\r\nMsgDlgOK=Einverstanden, weiter so\r\n"));
        // French has no entries for the edit menu or the message box button, so the tests of those
        // use German.
        WriteLanguage(QStringLiteral("French.lng"), QStringLiteral("Français"), QStringLiteral("0C"),
                      QStringLiteral("01"),
                      QStringLiteral("[TLocTestForm]\r\nLocTestForm=Formulaire\r\nbtnOK=D'accord\r\n\r\n"
                                     "[TLocTestFrame]\r\nlblFrame=Texte du cadre\r\n"));
    }
};

} // namespace

TEST_F(TBaseFormLanguageTest, AFormIsTranslatedAtConstructionAndAgainOnASwitch)
{
    TqvMultiLang::Sole()->Localize(QStringLiteral("German.lng"), false);
    std::unique_ptr<TLocTestForm> form(TqvBaseForm::Create<TLocTestForm>());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Testformular"));
    EXPECT_EQ(form->btnOK->text(), QStringLiteral("Jawohl"));
    EXPECT_EQ(form->frame->lblFrame->text(), QStringLiteral("Rahmentext"));
    EXPECT_TRUE(form->HasLocalizedInfo());
    EXPECT_FALSE(form->IsEnglishUI());
    EXPECT_EQ(form->Switches, 0);

    TqvMultiLang::Sole()->Localize(QStringLiteral("French.lng"), false);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Formulaire"));
    EXPECT_EQ(form->btnOK->text(), QStringLiteral("D'accord"));
    EXPECT_EQ(form->frame->lblFrame->text(), QStringLiteral("Texte du cadre"));
    EXPECT_EQ(form->Switches, 1);
}

TEST_F(TBaseFormLanguageTest, AFormWithoutASectionKeepsItsTextsAndShowsEnglish)
{
    TqvMultiLang::Sole()->Localize(QStringLiteral("German.lng"), false);
    struct TOtherForm : TqvBaseForm {
        // Neither language file has this section, so the form falls back to English although
        // German is current.
        QString LangSectionName() const override { return QStringLiteral("TNoSuchForm"); }
    };
    std::unique_ptr<TOtherForm> form(TqvBaseForm::Create<TOtherForm>());
    EXPECT_FALSE(form->HasLocalizedInfo());
    EXPECT_TRUE(form->IsEnglishUI());
    EXPECT_EQ(form->font().pixelSize(), 11); // the English font at 96 pixels per inch
}

TEST_F(TBaseFormLanguageTest, TheSharedEditMenuFollowsTheLanguage)
{
    THookEditPopupMenu* menu = THookEditPopupMenu::Sole();
    // Read before this test calls Localize, so it relies on the fixture starting in English.
    EXPECT_EQ(menu->acEditCopy()->text(), QStringLiteral("&Copy"));
    TqvMultiLang::Sole()->Localize(QStringLiteral("German.lng"), false);
    EXPECT_EQ(menu->acEditCopy()->text(), QStringLiteral("&Kopieren"));
}

TEST_F(TBaseFormLanguageTest, ButtonsAreWideEnoughForTheirTranslatedCaption)
{
    auto okButtonOf = [](TqvMessageForm* AForm) { return AForm->Button(TMsgDlgBtn::mbOK); };
    // Built before the switch, so its OK button gives the width for the short English caption.
    std::unique_ptr<TqvMessageForm> english(
        CreateMessageDialog(nullptr, QStringLiteral("x"), TMsgDlgType::mtInformation, false, {TMsgDlgBtn::mbOK}));
    TqvMultiLang::Sole()->Localize(QStringLiteral("German.lng"), false);
    std::unique_ptr<TqvMessageForm> german(
        CreateMessageDialog(nullptr, QStringLiteral("x"), TMsgDlgType::mtInformation, false, {TMsgDlgBtn::mbOK}));
    QPushButton* button = okButtonOf(german.get());
    EXPECT_EQ(button->text(), QStringLiteral("Einverstanden, weiter so"));
    // TextShowMnemonic keeps an ampersand that marks a shortcut key out of the measured width. The
    // button must be at least 8 pixels wider than the result.
    const int captionWidth =
        QFontMetrics(german->font()).size(Qt::TextSingleLine | Qt::TextShowMnemonic, button->text()).width();
    EXPECT_GE(button->width(), captionWidth + 8);
    EXPECT_GT(button->width(), okButtonOf(english.get())->width());
}
