// The option pages of contacts, address layout, sticky notes, fonts,
// confirmations, privacy and the network edition, each on its own (the
// dialog that holds them is tested with its own fake pages): what they load,
// check and write, in a private installation, with and without an open data
// file.

#include "ContactOptionsFram.h"
#include "DialogsOptionsFram.h"
#include "EditInfoForm.h"
#include "Exception.h"
#include "FileOptions.h"
#include "FontOptionsFram.h"
#include "GeneralFileOptions.h"
#include "MRUItemsManager.h"
#include "Options.h"
#include "OptionsForms.h"
#include "XoDBFileTestSupport.h"
#include "qvBaseFrm.h"
#include "qvColorPicker.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"
#include "qvFontUtils.h"
#include "qvGraphicsUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using TKinds = TOptionsKinds;

// A page as the dialog makes it, in a window of its own.
template <class T> std::unique_ptr<T> MakePage()
{
    // With a null parent no widget owns the page, so the unique_ptr is its only owner and frees it
    // at the end of the test.
    std::unique_ptr<T> page(TqvBaseFrame::Create<T>(nullptr));
    // Options or shared titles that a test wants the page to show have to be set before this
    // helper is called.
    page->Initialize();
    return page;
}

// The contacts page for a user who is not the database administrator.
class TOrdinaryUserContactOptionsFrame : public TContactOptionsFrame {
public:
    using TContactOptionsFrame::TContactOptionsFrame;

protected:
    // The answer is fixed here, so the page counts its user as an ordinary one even with the data
    // file open.
    bool IsAdministrator() const override { return false; }
};

// A hidden record editor waiting in the pool: tells whether the list of find
// texts was still there when it was freed.
class TPooledEditor : public IEditInfoForm {
public:
    bool CloseQuery() override { return true; }
    void Close() override {}
    void Refresh() override {}
    // The registry is told that this editor is not on screen, which makes it a pooled one.
    bool Showing() const override { return false; }
    void Release() override
    {
        // Release only records the call and frees nothing, because the test keeps the editor on
        // its stack.
        Released = true;
        // The lookup happens at the moment of release, so the stored answer gives the order of the
        // two steps: true means the editors went before the list was cleared.
        FindTextsWhenReleased = TMRUItemsManager::ContainsMRUItems(QStringLiteral("FindTexts"));
    }
    bool Released = false;
    bool FindTextsWhenReleased = false;
};

// Base fixture of all the tests here. It answers message boxes and common dialogs itself, so a
// page can run its real check or font choice without waiting for a user, and it keeps what was
// shown for the test to compare.
class ContactFontPrivacyPagesTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        // Each message box is closed with OK and its text kept in order; Check() takes the first
        // text as its result.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            FMessages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        FAnswerer.OnCommonDialog = [this](TqvCommonDialog& ADialog, bool& AAccepted) {
            // Cancelled is the starting answer. Only a font dialog met while FChosenFont holds a
            // value is accepted, with that font as the choice.
            AAccepted = false;
            if (auto* fonts = qobject_cast<TqvFontDialog*>(&ADialog); fonts && FChosenFont) {
                fonts->SetFont(*FChosenFont);
                AAccepted = true;
            }
            return true;
        };
        // The answerer is registered by address and is a member of the fixture, so TearDown has to
        // withdraw it before the fixture is destroyed.
        TqvDialogAnswers::SetAnswerer(&FAnswerer);
    }
    void TearDown() override
    {
        TqvDialogAnswers::SetAnswerer(nullptr);
        // The pointer can be null when the test never touched a data file, and a file that is
        // already closed needs no second close.
        if (TXoDBFileBase* file = TXoDBFileBase::Sole(false); file && file->Active())
            file->TempClose();
        TXoDBFileTest::TearDown();
    }
    void OpenDataFile()
    {
        const QString path = MakeFile(QStringLiteral("pages.cvqw"));
        DBFile().Open(path, QString());
        // A failed ASSERT leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(TFileOptions::Sole()->Loaded());
    }
    static TOptions& Options() { return *TOptions::Sole(); }
    // Runs the page's check; the message it showed, empty when it passed.
    QString Check(TOptionsBaseFrame& APage)
    {
        // Both records are emptied first, so that the result belongs to this run alone and not to
        // an earlier check in the same test.
        FMessages.clear();
        FShown = nullptr;
        try {
            // The callback stands in for the dialog, which would bring the given page to the
            // front; here the page is only remembered.
            APage.CheckData([this](TOptionsBaseFrame* AFrame) { FShown = AFrame; });
        } catch (const EAbort&) {
            // A page refuses its data by showing a message and then throwing EAbort. The
            // placeholder covers an abort without a message, so that an empty result can only mean
            // that the check passed.
            return FMessages.value(0, QStringLiteral("<aborted without a message>"));
        }
        return QString();
    }

    TqvFunctionDialogAnswerer FAnswerer;
    QStringList FMessages;
    // The page handed to the callback during the last Check(), or null when the page did not ask
    // to be shown.
    TOptionsBaseFrame* FShown = nullptr;
    // The font the next font dialogs return. While it is empty, those dialogs count as cancelled.
    std::optional<QFont> FChosenFont;
};

template <class T> T* Child(QWidget* AParent, const char* AName)
{
    // The search goes by object name through all levels below the parent. A missing child is
    // reported but still returned as null, so a wrong name shows up in the test output before the
    // caller uses the pointer.
    T* child = AParent->findChild<T*>(QLatin1String(AName));
    EXPECT_NE(child, nullptr) << AName;
    return child;
}

QLineEdit* TitleEdit(QWidget* APage, int AIndex)
{
    // The index counts from 1 as in the object names, so 3 gives edtIM3Title.
    return APage->findChild<QLineEdit*>(QStringLiteral("edtIM%1Title").arg(AIndex));
}

} // namespace

// ---- Contacts -----------------------------------------------------------------------------------

TEST_F(ContactFontPrivacyPagesTest, TheContactsPageWritesWhatChangedAndReportsItOnce)
{
    // Values that differ from each other and are set before the page exists show that the page
    // reads the options rather than keeping the defaults of its widgets.
    Options().SetDefaultRemindBirthdayBeforeDays(7);
    Options().SetDefaultMailingAddressType(TMailingAddressType::matHome);
    auto page = MakePage<TContactOptionsFrame>();
    EXPECT_EQ(Child<QSpinBox>(page.get(), "edtDefaultRemindBirthdayBeforeDays")->value(), 7);
    EXPECT_EQ(Child<QComboBox>(page.get(), "cbDefaultMailingAddress")->currentIndex(), 1);
    // The page is never shown in this test, so isVisible() would be false for every child.
    // isVisibleTo() tells whether the child itself was hidden.
    EXPECT_FALSE(Child<QComboBox>(page.get(), "cbDefaultContactTitleOrder")->isVisibleTo(page.get()));
    EXPECT_EQ(page->SaveData(), TKinds{});

    Child<QComboBox>(page.get(), "cbDefaultFullNameOrder")->setCurrentIndex(2);
    // The blanks around the name are there to be trimmed: the option must read back as Norway.
    Child<QLineEdit>(page.get(), "edtDefaultCountry")->setText(QStringLiteral("  Norway "));
    Child<QComboBox>(page.get(), "cbDefaultMailingAddress")->setCurrentIndex(0);
    // Three options changed, but the result is a set of kinds, so okContact stands in it once.
    EXPECT_EQ(page->SaveData(), TKinds{TOptionsKind::okContact});
    EXPECT_EQ(Options().DefaultFullNameOrder(), TFullNameOrder::fnoLFM);
    EXPECT_EQ(Options().DefaultCountry(), QStringLiteral("Norway"));
    EXPECT_EQ(Options().DefaultMailingAddressType(), TMailingAddressType::matBusiness);
    // a second save without changes reports nothing
    EXPECT_EQ(page->SaveData(), TKinds{});
}

TEST_F(ContactFontPrivacyPagesTest, AReminderSpinEditKeepsItsTypedTextWithin0And100)
{
    // One typed text and the number that must be left in the spin box after validation.
    struct TCase {
        const char* Typed;
        int Value;
    };
    auto page = MakePage<TContactOptionsFrame>();
    for (const char* name : {"edtDefaultRemindBirthdayBeforeDays", "edtDefaultRemindAnniversaryBeforeDays"}) {
        auto* spin = Child<QSpinBox>(page.get(), name);
        // Too large a number is cut to 100, a negative one is raised to 0, text that is no number
        // becomes 0, and 12 stays as it is.
        for (const TCase& c : {TCase{"150", 100}, TCase{"abc", 0}, TCase{"-5", 0}, TCase{"12", 12}}) {
            // The text goes straight into the inner line edit, because setText() accepts what the
            // spin box's validator would refuse from the keyboard.
            spin->findChild<QLineEdit*>()->setText(QString::fromLatin1(c.Typed));
            page->SpinEditValidate(spin);
            EXPECT_EQ(spin->value(), c.Value) << name << " " << c.Typed;
            // The text is compared as well as the value, so that a leftover such as 150 cannot
            // stay on screen over a value of 100.
            EXPECT_EQ(spin->text(), QString::number(c.Value)) << name << " " << c.Typed;
        }
    }
    // the value typed last is the one written
    EXPECT_EQ(page->SaveData(), TKinds{TOptionsKind::okContact});
    // Both options end at 12 because that is the last case of the inner loop for either spin box.
    EXPECT_EQ(Options().DefaultRemindBirthdayBeforeDays(), 12);
    EXPECT_EQ(Options().DefaultRemindAnniversaryBeforeDays(), 12);
}

TEST_F(ContactFontPrivacyPagesTest, WithoutADataFileTheMessengerTitlesAreDisabledUncheckedAndNotWritten)
{
    // This guards the premise of the test: a file left open would enable the edits and make the
    // rest meaningless.
    ASSERT_FALSE(TFileOptions::Sole()->Loaded());
    auto page = MakePage<TContactOptionsFrame>();
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(TitleEdit(page.get(), i)->isEnabled()) << i;
        EXPECT_TRUE(TitleEdit(page.get(), i)->text().isEmpty()) << i;
    }
    // empty titles that belong to no file do not keep the dialog from closing
    EXPECT_EQ(Check(*page), QString());
    EXPECT_EQ(page->SaveData(), TKinds{});
    // Neither the check nor the save may load the shared options as a side effect while no file is
    // open.
    EXPECT_FALSE(TGlobalFileOptions::Sole()->Loaded());
}

TEST_F(ContactFontPrivacyPagesTest, TheAdministratorsMessengerTitlesAreCheckedAndStoredInTheFile)
{
    OpenDataFile();
    auto page = MakePage<TContactOptionsFrame>();
    // This pointer belongs to the currently open file. After the reopening further down the object
    // is fetched again instead of being used through this variable.
    TGlobalGeneralFileOptions* shared = TGlobalFileOptions::Sole()->GeneralFileOptionsObj();
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(TitleEdit(page.get(), i)->isEnabled()) << i;
        EXPECT_EQ(TitleEdit(page.get(), i)->text(), shared->IMTitle(i)) << i;
    }
    // Focused is the number, from 1, of the edit that must be marked; 0 stands for a set of titles
    // that passes.
    struct TCase {
        QStringList Titles;
        QString Message;
        int Focused;
    };
    // Titles are compared without regard to letter case or outer blanks, and of two equal ones the
    // first is marked. AIM and aim in places 2 and 3 give 2; Skype and " SKYPE" in places 1 and 4
    // give 1.
    const QList<TCase> cases = {
        {{"ICQ", "", "Yahoo", "Skype"}, QStringLiteral("Name cannot be empty!"), 2},
        {{"ICQ", "AIM", "aim", "Skype"}, QStringLiteral("Name cannot be duplicated!"), 2},
        {{"Skype", "AIM", "Yahoo", " SKYPE"}, QStringLiteral("Name cannot be duplicated!"), 1},
        {{"ICQ", "AIM", "Yahoo", "Skype"}, QString(), 0},
    };
    page->show();
    for (const TCase& c : cases) {
        for (int i = 0; i < 4; ++i)
            TitleEdit(page.get(), i + 1)->setText(c.Titles[i]);
        EXPECT_EQ(Check(*page), c.Message) << c.Titles.join(QLatin1Char('|')).toStdString();
        if (c.Focused > 0) {
            // The check also has to name its page to the callback, since the dialog may be showing
            // a different one.
            EXPECT_EQ(FShown, page.get());
            // the offending edit takes the focus with its text selected
            EXPECT_EQ(page->focusWidget(), TitleEdit(page.get(), c.Focused));
            // With the whole text selected, the user's next keystroke replaces the refused title.
            EXPECT_EQ(TitleEdit(page.get(), c.Focused)->selectedText(), TitleEdit(page.get(), c.Focused)->text());
        }
    }
    TitleEdit(page.get(), 4)->setText(QStringLiteral(" Signal "));
    // The edits still hold the passing titles of the last case, apart from the fourth, whose
    // blanks must be gone in the stored value.
    EXPECT_EQ(page->SaveData(), TKinds{TOptionsKind::okContact});
    EXPECT_EQ(shared->IM4Title(), QStringLiteral("Signal"));
    // stored in the file: a fresh read of the shared row gives it
    DBFile().TempClose();
    // Closing and opening again drops the values held in memory, so what is read next can only
    // come from the file.
    DBFile().Open(FilePath(QStringLiteral("pages.cvqw")), QString());
    EXPECT_EQ(TGlobalFileOptions::Sole()->GeneralFileOptionsObj()->IM4Title(), QStringLiteral("Signal"));
    EXPECT_EQ(TGlobalFileOptions::Sole()->GeneralFileOptionsObj()->IM1Title(), QStringLiteral("ICQ"));
}

TEST_F(ContactFontPrivacyPagesTest, AnOrdinaryUserSeesTheTitlesDisabledStillCheckedAndWritesNone)
{
    OpenDataFile();
    TGlobalFileOptions* global = TGlobalFileOptions::Sole();
    // The two titles are written directly to the shared options, past the page's check, which
    // would refuse them as duplicates.
    global->GeneralFileOptionsObj()->SetIM2Title(QStringLiteral("Mail"));
    global->GeneralFileOptionsObj()->SetIM3Title(QStringLiteral("MAIL"));
    global->Save();
    // The shared options are kept as one text, so the comparison at the end covers every setting
    // in them and not just the titles.
    const QString stored = global->GeneralFileOptions();
    std::unique_ptr<TContactOptionsFrame> page(TqvBaseFrame::Create<TOrdinaryUserContactOptionsFrame>(nullptr));
    page->Initialize();
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(TitleEdit(page.get(), i)->isEnabled()) << i;
    // Disabled edits are not skipped: Mail and MAIL in places 2 and 3 stop an ordinary user too,
    // though the user cannot correct them here.
    EXPECT_EQ(Check(*page), QStringLiteral("Name cannot be duplicated!"));
    // The save is called despite the failed check, to show that the page itself holds back the
    // write and does not depend on the check for it.
    page->SaveData();
    EXPECT_EQ(global->GeneralFileOptions(), stored);
}

// ---- Address layout -----------------------------------------------------------------------------

TEST_F(ContactFontPrivacyPagesTest, MovingAnAddressPartDownAndUpAgainWritesNothing)
{
    auto page = MakePage<TContactAddressOrderOptionsFrame>();
    auto* list = Child<QListWidget>(page.get(), "lbAddressParts");
    auto* up = Child<QPushButton>(page.get(), "btnMoveUp");
    auto* down = Child<QPushButton>(page.get(), "btnMoveDown");
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Street"));
    EXPECT_EQ(list->currentRow(), 0);
    // On the first row there is nothing above to change places with; the last row disables the
    // other button in the same way.
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());

    down->click();
    // The selection travels with the moved part, so repeated clicks keep moving the same one.
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Street"));
    EXPECT_TRUE(up->isEnabled());
    up->click();
    // The order is compared with the one loaded, not tracked by clicks. Down and up cancel out,
    // and the option stays empty instead of receiving the default order as text.
    EXPECT_EQ(page->SaveData(), TKinds{});
    EXPECT_TRUE(Options().EnterAddressOrder().isEmpty());

    // the country moved to the top
    list->setCurrentRow(4);
    EXPECT_FALSE(down->isEnabled());
    // From row 4 it takes four steps to reach row 0.
    for (int i = 0; i < 4; ++i)
        up->click();
    EXPECT_FALSE(up->isEnabled());
    EXPECT_EQ(page->SaveData(), TKinds{TOptionsKind::okContact});
    // There is one letter for each row, from top to bottom. The moved country gives the leading r,
    // and the other four follow in their old order.
    EXPECT_EQ(Options().EnterAddressOrder(), QStringLiteral("racsz"));
    EXPECT_EQ(page->SaveData(), TKinds{});
}

// ---- Sticky notes and fonts ---------------------------------------------------------------------

TEST_F(ContactFontPrivacyPagesTest, AStickyNoteColourTextThatIsNoColourShowsPaleYellow)
{
    for (const char* stored : {"no colour", "", "$00FF00"}) {
        // The text is written raw into the options file, because the typed setter could not store
        // something that is no colour.
        Options().IniFile().WriteString(QStringLiteral("StickyNote"), QStringLiteral("DefaultStickyNoteBackColor"),
                                        QString::fromLatin1(stored));
        auto page = MakePage<TStickyNoteOptionsFrame>();
        // TColor holds blue, green and red from the high byte down, so 0x0099FFFF is red FF, green
        // FF, blue 99, which Qt names #FFFF99. The third text is a valid colour and must not fall
        // back to it.
        const TColor expected = QByteArray(stored) == "$00FF00" ? TColor(0x00FF00) : TColor(0x0099FFFF);
        const TqvColorEdit* picker = Child<TqvColorEdit>(page.get(), "edtDefaultBackColor");
        EXPECT_EQ(picker->Color(), expected) << stored;
        // the picker shows the colour, not the options file's text of it
        EXPECT_TRUE(picker->text().isEmpty()) << picker->text().toStdString();
        EXPECT_FALSE(picker->icon().isNull());
        EXPECT_EQ(picker->toolTip(), TGraphicsUtils::ColorToQColor(expected).name().toUpper())
            << stored;
        EXPECT_EQ(Child<QLabel>(page.get(), "lblPreview")->palette().color(QPalette::Window),
                  TGraphicsUtils::ColorToQColor(expected))
            << stored;
    }
}

TEST_F(ContactFontPrivacyPagesTest, TheStickyNoteColourIsChosenFromADropDownGridOfColours)
{
    auto page = MakePage<TStickyNoteOptionsFrame>();
    auto* edit = Child<TqvColorEdit>(page.get(), "edtDefaultBackColor");
    ASSERT_NE(edit->menu(), nullptr);
    // popup() returns at once, unlike exec(), so the test can go on to work with the open grid.
    edit->DropDown()->popup(edit->mapToGlobal(QPoint(0, edit->height())));
    TqvColorPicker* picker = edit->Picker();
    // the stored pale yellow is the chosen cell of the grid
    EXPECT_EQ(picker->Color(), TColor(0x0099FFFF));
    // The cell is looked up by colour, so the test does not depend on where the grid places pale
    // yellow.
    EXPECT_EQ(picker->SelectedCell(), TqvColorPicker::StandardColors().indexOf(TColor(0x0099FFFF)));
    // CellRect() gives the place within the cells widget, which is why the event below is sent to
    // Cells() and not to the picker around it.
    const QPoint red = TqvColorPicker::CellRect(static_cast<int>(TqvColorPicker::StandardColors().indexOf(clRed))).center();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(red), QPointF(picker->Cells()->mapToGlobal(red)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent() delivers directly, so the choice is complete when it returns: the grid has
    // closed and the edit and preview have the new colour. The release alone is enough to choose.
    QApplication::sendEvent(picker->Cells(), &release);
    EXPECT_FALSE(edit->DropDown()->isVisible());
    EXPECT_EQ(edit->Color(), clRed);
    EXPECT_EQ(Child<QLabel>(page.get(), "lblPreview")->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(page->SaveData(), TKinds{TOptionsKind::okStickyNote});
    EXPECT_EQ(Options().DefaultStickyNoteBackColor(), clRed);
}

TEST_F(ContactFontPrivacyPagesTest, TheStickyNotePageReportsAChangedColourOrFont)
{
    auto page = MakePage<TStickyNoteOptionsFrame>();
    EXPECT_EQ(Child<QLabel>(page.get(), "lblPreview")->text(), QStringLiteral("Desktop Note\nDesktop Note"));
    EXPECT_EQ(page->SaveData(), TKinds{});

    // a name differing only in letter case is the same font
    TqvFont font = page->DefaultFont();
    // The spelling is turned to capitals, or to small letters if it is all capitals already, so
    // the name differs from the stored one whatever the default font is.
    font.Font.setFamily(font.Font.family().toUpper() == font.Font.family() ? font.Font.family().toLower()
                                                                           : font.Font.family().toUpper());
    page->SetDefaultFont(font);
    EXPECT_EQ(page->SaveData(), TKinds{});

    Child<TqvColorEdit>(page.get(), "edtDefaultBackColor")->SetColor(clAqua);
    EXPECT_EQ(page->SaveData(), TKinds{TOptionsKind::okStickyNote});
    EXPECT_EQ(Options().DefaultStickyNoteBackColor(), clAqua);

    // the font dialog's choice
    QFont chosen = page->DefaultFont().Font;
    // The new size is derived from the current one, so it is a real change with any default font.
    chosen.setPointSize(chosen.pointSize() + 7);
    FChosenFont = chosen;
    // The click opens the font dialog, which the fixture's answerer accepts with FChosenFont
    // before click() returns.
    Child<QPushButton>(page.get(), "btnDefaultFont")->click();
    EXPECT_EQ(page->DefaultFont().Font.pointSize(), chosen.pointSize());
    EXPECT_EQ(Child<QLabel>(page.get(), "lblDefaultFont")->text(), TFontUtils::GetFontDescription(chosen));
    EXPECT_EQ(page->SaveData(), TKinds{TOptionsKind::okStickyNote});
    TqvFont stored;
    // The font is read back through the helper that turns the stored options into a font, so the
    // saved form has to be readable again.
    TOptionsForms::GetDefaultStickyNoteFont(Options(), stored);
    EXPECT_EQ(stored.Font.pointSize(), chosen.pointSize());
}

TEST_F(ContactFontPrivacyPagesTest, TheScalingButtonsStopAt80And200)
{
    auto page = MakePage<TFontOptionsFrame>();
    auto* inc = Child<QPushButton>(page.get(), "btnIncSize");
    auto* dec = Child<QPushButton>(page.get(), "btnDecSize");
    auto* hundred = Child<QPushButton>(page.get(), "btn100Size");
    EXPECT_EQ(hundred->text(), QStringLiteral("100%"));
    // Ten steps of 10 lead from 100 to 200, and the eleventh must change nothing. The method is
    // called directly because a click on the disabled button would never reach its limit.
    for (int i = 0; i < 11; ++i)
        page->IncSize();
    EXPECT_EQ(page->NewDpiPercent(), 200);
    EXPECT_FALSE(inc->isEnabled());
    EXPECT_TRUE(dec->isEnabled());
    // The middle button shows the current percentage as its text, while a click on it goes back to
    // 100.
    EXPECT_EQ(hundred->text(), QStringLiteral("200%"));
    hundred->click();
    EXPECT_EQ(page->NewDpiPercent(), 100);
    // Two steps lead from 100 to 80; the button is then disabled and the remaining clicks have no
    // effect.
    for (int i = 0; i < 5; ++i)
        dec->click();
    EXPECT_EQ(page->NewDpiPercent(), 80);
    EXPECT_FALSE(dec->isEnabled());
    EXPECT_TRUE(inc->isEnabled());
}

TEST_F(ContactFontPrivacyPagesTest, APreviewRescalesOnlyTheDialogUntilItIsSaved)
{
    // The application's percentage is shared by all forms and outlives this test, so it is noted
    // here and put back at the end.
    const int appPercent = TqvBaseForm::AppDpiPercent();
    // The second form shows who is affected: it keeps its scale during the preview and follows
    // only after the save.
    std::unique_ptr<TqvBaseForm> other(TqvBaseForm::Create<TqvBaseForm>());
    std::unique_ptr<TqvBaseForm> dialog(TqvBaseForm::Create<TqvBaseForm>());
    // The page needs the form as its parent, since that is what the preview rescales. The parent
    // also owns it, hence the plain pointer.
    auto* page = TqvBaseFrame::Create<TFontOptionsFrame>(dialog.get());
    page->Initialize();
    for (int i = 0; i < 5; ++i)
        page->IncSize();
    EXPECT_EQ(dialog->DpiPercent(), 150);
    EXPECT_NE(other->DpiPercent(), 150);
    EXPECT_EQ(TqvBaseForm::AppDpiPercent(), appPercent);
    EXPECT_EQ(Options().DpiPercent(), 100);

    // saved: the option, and every open form takes it
    EXPECT_EQ(page->SaveData(), TKinds{TOptionsKind::okFont});
    EXPECT_EQ(Options().DpiPercent(), 150);
    EXPECT_EQ(TqvBaseForm::AppDpiPercent(), 150);
    EXPECT_EQ(other->DpiPercent(), 150);
    // Saving makes 150 the new starting value, and so the following save finds no difference.
    EXPECT_EQ(page->OldDpiPercent(), 150);
    EXPECT_EQ(page->SaveData(), TKinds{});
    TqvBaseForm::ChangeAppDpiPercent(appPercent);
}

TEST_F(ContactFontPrivacyPagesTest, TheFontsPageWritesAChosenFontAndIgnoresLetterCase)
{
    auto page = MakePage<TFontOptionsFrame>();
    EXPECT_EQ(page->SaveData(), TKinds{});
    TqvFont note;
    TOptionsForms::GetDefaultNoteFont(Options(), note);
    EXPECT_EQ(Child<QLabel>(page.get(), "lblDefaultNoteFont")->text(), TFontUtils::GetFontDescription(note.Font));

    // the same family in other letters: no change
    QFont sameFamily = note.Font;
    // A choice confirmed in the font dialog is no change by itself; the page compares the fonts
    // and ignores the case of the family name.
    sameFamily.setFamily(note.Font.family().toUpper());
    FChosenFont = sameFamily;
    Child<QPushButton>(page.get(), "btnChangeDefaultNoteFont")->click();
    EXPECT_EQ(page->SaveData(), TKinds{});

    // a bigger diary font through a double-click on its sample
    QFont bigger = note.Font;
    // Adding 5 to the note font's size gives a value that the comment font, checked at the end,
    // must not have taken on.
    bigger.setPointSize(note.Font.pointSize() + 5);
    FChosenFont = bigger;
    QLabel* diarySample = Child<QLabel>(page.get(), "lblDefaultDiaryFont");
    // The event is built by hand with a point just inside the label, since the sample is a label
    // and has no click() of its own.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 5), diarySample->mapToGlobal(QPointF(5, 5)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(diarySample, &doubleClick);
    EXPECT_EQ(page->SaveData(), TKinds{TOptionsKind::okFont});
    TqvFont diary;
    TOptionsForms::GetDefaultDiaryFont(Options(), diary);
    EXPECT_EQ(diary.Font.pointSize(), bigger.pointSize());
    TqvFont comment;
    TOptionsForms::GetDefaultCommentFont(Options(), comment);
    EXPECT_NE(comment.Font.pointSize(), bigger.pointSize());
    // A font that was not changed is not written, so its option stays empty instead of being
    // filled with the default.
    EXPECT_TRUE(Options().DefaultCommentFontString().isEmpty());
}

// ---- Confirmations ------------------------------------------------------------------------------

TEST_F(ContactFontPrivacyPagesTest, AnUntouchedGreyDeleteBoxKeepsTheSuppressedQuestion)
{
    // One box stands for several questions. With only one delete question off the delete box is
    // grey, while both cut questions are off and leave the cut box empty.
    Options().SetDeleteEventInReminderConfirmation(false);
    Options().SetCutRecordConfirmation(false);
    Options().SetCutEventInCalendarConfirmation(false);
    auto page = MakePage<TDialogsOptionsFrame>();
    auto* deleteBox = Child<QCheckBox>(page.get(), "cbQueryDelete");
    auto* cutBox = Child<QCheckBox>(page.get(), "cbQueryCut");
    EXPECT_EQ(deleteBox->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(cutBox->checkState(), Qt::Unchecked);
    // The empty set here does not depend on whether anything was written: confirmations are not
    // among the kinds a save reports, as the recovery test shows with options that do change.
    EXPECT_EQ(page->SaveData(), TKinds{});
    EXPECT_FALSE(Options().DeleteEventInReminderConfirmation());
    EXPECT_TRUE(Options().DeleteRecordConfirmation());

    // a click on the grey box asks every delete question again
    deleteBox->click();
    EXPECT_EQ(deleteBox->checkState(), Qt::Checked);
    // The page remembers that the user clicked the box. Without the click a save leaves the single
    // questions as they are, and the save itself clears the mark.
    EXPECT_TRUE(page->QueryDeleteClicked());
    page->SaveData();
    EXPECT_TRUE(Options().DeleteEventInReminderConfirmation());
    EXPECT_FALSE(page->QueryDeleteClicked());
    // and another turns them all off, never back to grey
    deleteBox->click();
    EXPECT_EQ(deleteBox->checkState(), Qt::Unchecked);
    page->SaveData();
    EXPECT_FALSE(Options().DeleteRecordConfirmation());
    EXPECT_FALSE(Options().DeleteInStickyNoteFormConfirmation());
}

TEST_F(ContactFontPrivacyPagesTest, RecoveringAllConfirmationsBringsBackQuestionsThePageDoesNotShow)
{
    Options().SetDismissAllRemindersConfirmation(false);
    Options().SetCutRecordConfirmation(false);
    Options().SetEncryptFileConfirmation(false);
    auto page = MakePage<TDialogsOptionsFrame>();
    // Ticking this box before the recovery leaves two sources for the same option, the box and the
    // recovery, which must agree after the save.
    Child<QCheckBox>(page.get(), "cbQueryEncryptFile")->setChecked(true);
    Child<QCheckBox>(page.get(), "cbRecoverConfirmation")->click();
    EXPECT_EQ(Child<QCheckBox>(page.get(), "cbQueryCut")->checkState(), Qt::Checked);
    // Recovery counts as a click on the boxes it ticks, otherwise the save would treat the cut box
    // as untouched.
    EXPECT_TRUE(page->QueryCutClicked());
    EXPECT_EQ(page->SaveData(), TKinds{});
    EXPECT_TRUE(Options().DismissAllRemindersConfirmation());
    EXPECT_TRUE(Options().CutRecordConfirmation());
    // the encryption question is written after the others came back
    EXPECT_TRUE(Options().EncryptFileConfirmation());
}

// ---- Privacy ------------------------------------------------------------------------------------

TEST_F(ContactFontPrivacyPagesTest, WithEveryRecentlyUsedListEmptyThePrivacyPageHidesItsLowerPart)
{
    auto page = MakePage<TPrivacyOptionsFrame>();
    EXPECT_EQ(Child<QListWidget>(page.get(), "clbRecentTypedTexts")->count(), 0);
    // The heading, its line and the list are checked one by one, so that none of them is left
    // alone on the page.
    for (const char* name : {"glRecentTypedTexts", "lblRecentTypedTexts", "clbRecentTypedTexts"})
        EXPECT_FALSE(Child<QWidget>(page.get(), name)->isVisibleTo(page.get())) << name;
    auto* count = Child<QComboBox>(page.get(), "cbRecentFilesMaxCount");
    EXPECT_EQ(count->count(), 10);
    EXPECT_EQ(count->currentText(), QStringLiteral("5"));
    EXPECT_EQ(page->SaveData(), TKinds{});
    // The entries start at 1, so index 8 stands for nine files.
    count->setCurrentIndex(8);
    page->SaveData();
    EXPECT_EQ(Options().RecentFilesMaxCount(), 9);
}

TEST_F(ContactFontPrivacyPagesTest, ClearingFindTextsFreesThePooledEditorsFirst)
{
    // Two lists are filled and only one is cleared later, which shows that the page removes just
    // what was checked.
    TMRUItemsManager::SaveMRUFindTexts({QStringLiteral("harbour")}, true);
    TMRUItemsManager::SaveMRUCompanies({QStringLiteral("Acme")}, true);
    TPooledEditor editor;
    // The registry now holds the address of a local object, so the editor must be out of it again
    // before the test ends.
    TEditInfoFormRegistry::Sole()->Add(&editor);
    auto page = MakePage<TPrivacyOptionsFrame>();
    auto* lists = Child<QListWidget>(page.get(), "clbRecentTypedTexts");
    // Only lists that hold texts get a row, so two filled lists give exactly two.
    ASSERT_EQ(lists->count(), 2);
    EXPECT_EQ(lists->item(0)->text(), QStringLiteral("Companies"));
    EXPECT_EQ(lists->item(1)->text(), QStringLiteral("Find texts"));
    EXPECT_TRUE(lists->isVisibleTo(page.get()));

    // nothing checked: the editors stay
    page->SaveData();
    EXPECT_FALSE(editor.Released);

    lists->item(1)->setCheckState(Qt::Checked);
    page->SaveData();
    EXPECT_TRUE(editor.Released);
    // The list still existed when the editor was released, which proves the order: editors first,
    // then the texts.
    EXPECT_TRUE(editor.FindTextsWhenReleased);
    EXPECT_FALSE(TMRUItemsManager::ContainsMRUItems(QStringLiteral("FindTexts")));
    EXPECT_TRUE(TMRUItemsManager::ContainsMRUItems(QStringLiteral("Companies")));
    EXPECT_FALSE(TEditInfoFormRegistry::Sole()->Forms().contains(&editor));
    // The list left unchecked is still stored, so the test removes it itself.
    TMRUItemsManager::ClearMRUItems(QStringLiteral("Companies"));
}

// ---- Network edition ----------------------------------------------------------------------------

TEST_F(ContactFontPrivacyPagesTest, WithoutADataFileTheNetworkRowsAreDisabledAndNothingIsWritten)
{
    auto page = MakePage<TNetworkEditionOptionsFrame>();
    // The assertion comes first because an empty collection would let the loop below pass without
    // checking anything.
    ASSERT_EQ(page->AccessLists().size(), 11);
    for (QComboBox* list : page->AccessLists())
        EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(page->SaveData(), TKinds{});
    EXPECT_FALSE(TFileOptions::Sole()->Loaded());
}

TEST_F(ContactFontPrivacyPagesTest, TheNetworkRowsShowAndStoreEachKindsDefaultPrivacy)
{
    OpenDataFile();
    auto page = MakePage<TNetworkEditionOptionsFrame>();
    const QList<QComboBox*>& lists = page->AccessLists();
    ASSERT_EQ(lists.size(), 11);
    // private for events, tasks, diary entries and sticky notes
    QStringList shown;
    for (QComboBox* list : lists) {
        EXPECT_TRUE(list->isEnabled());
        EXPECT_EQ(list->count(), 2);
        shown << list->currentText();
    }
    // The texts follow the order of the rows, so the four private kinds are at indexes 1, 2, 3 and
    // 5.
    EXPECT_EQ(shown, QStringList({"Public", "Private", "Private", "Private", "Public", "Private", "Public", "Public",
                                  "Public", "Public", "Public"}));
    auto* firstLabel = Child<QLabel>(page.get(), "lblAccess0");
    EXPECT_EQ(firstLabel->text(), QStringLiteral("Contact:"));
    EXPECT_EQ(firstLabel->x(), 12);
    // the lists in one column from 145 on, right of every name
    EXPECT_GE(lists[0]->x(), 145);
    for (int i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(lists[i]->x(), lists[0]->x()) << i;
        const auto* label = Child<QLabel>(page.get(), QStringLiteral("lblAccess%1").arg(i).toLatin1().constData());
        // Each name has to end before its list begins, so a long name cannot run under the list.
        EXPECT_LT(label->geometry().right(), lists[i]->x()) << i;
    }
    // Rows follow each other at the height of a list plus a gap of 4, counted from the top of the
    // page: a list 24 high puts the second row at 28.
    EXPECT_EQ(lists[1]->y(), lists[0]->height() + 4);

    // Index 0 is Private and index 1 is Public, so these two lines turn the defaults of the first
    // two rows around.
    lists[0]->setCurrentIndex(0);
    lists[1]->setCurrentIndex(1);
    // The privacy defaults are written although no kind is reported; the proof is in the values
    // read after the reopening.
    EXPECT_EQ(page->SaveData(), TKinds{});
    DBFile().TempClose();
    DBFile().Open(FilePath(QStringLiteral("pages.cvqw")), QString());
    TGeneralFileOptions* settings = TFileOptions::Sole()->GeneralFileOptionsObj();
    EXPECT_TRUE(settings->ContactDefaultPrivate());
    EXPECT_FALSE(settings->EventDefaultPrivate());
    // The third row was not touched, and its private default must survive the save of the other
    // two.
    EXPECT_TRUE(settings->TaskDefaultPrivate());
}
