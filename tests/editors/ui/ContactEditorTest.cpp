// The contact editor, its all-fields pane and the linked-records frame on a
// real embedded data file, offscreen.

#include "Contact.h"
#include "ContactActionsFram.h"
#include "ContactAllFieldsFram.h"
#include "ContactLinksSupport.h"
#include "CustomFields.h"
#include "InfoAllFieldsFram.h"
#include "InfoCustomFieldsFram.h"
#include "EditContactFrm.h"
#include "EditorsUIRegistration.h"
#include "EventTaskUtils.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "NoteDBControls.h"
#include "qvCxGrid.h"
#include "qvDBTreeList.h"
#include "qvDateEdit.h"
#include "qvDBRichViewEdit.h"
#include "Local.h"
#include "MRUItemsManager.h"
#include "OptionsNotificationMgr.h"
#include "Note.h"
#include "Options.h"
#include "RegionManager.h"
#include "Task.h"
#include "UserInput.h"
#include "TaskViewFrm.h"
#include "ViewsTestSupport.h"
#include "XoDataGateway.h"
#include "qvAddressOpener.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The country table the tests run on: two countries, their states and the cities of one state. In
// [North] the items are read in groups of three, beginning with the city and its ZIP code, so six
// items make two cities: Alpha with 1000 and Beta with 1001. Utopia alone has a LangID, the one
// the Chinese locale of the fixture leads to. Several tests count these entries, so adding a
// country, state or city here changes their expected numbers.
const char* const RegionFixture = R"([Country/Region]
Items=Utopia,Freedonia

[Utopia]
Country/Region Code=UT
LangID=2052
Items=North,South

[Freedonia]
Country/Region Code=FR
Items=Capital

[North]
Items=Alpha,1000,01,Beta,1001,02
)";

// What the user types into a box, the box then left (the edit ends).
void Type(QLineEdit* AEdit, const QString& AText)
{
    EnterText(AEdit, AText);
}

// Run after a form is closed. Objects waiting for deleteLater() are destroyed first, which
// processEvents() would not do outside an event loop; then whatever events are still queued are
// handled.
void Flush()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Gives each test a data file, the registered editors, a country table, a known locale and an
// address opener that only takes notes. Forms come from the two static helpers below; a test that
// does not close its form leaves that to TearDown().
class ContactEditorTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterEditorsUIUnits();
        // Written before a test makes a form, since the form fills its country box from this file.
        // A failed assertion here leaves SetUp() early, and the test body is then not run.
        QFile region(TLocal::GetRegionInfoFile());
        ASSERT_TRUE(region.open(QIODevice::WriteOnly));
        region.write(RegionFixture);
        region.close();
        // Fixed so that the default country does not depend on the machine the tests run on. The
        // previous value is kept for TearDown().
        FPreviousLocale = SetUserDefaultLocale(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
        // Replaces the opener, so that a click on a mail or web button starts no program.
        // Returning true reports the address as opened; the text is kept for the test to compare.
        FPreviousOpener = TAddressOpener::SetOpener([this](const QUrl& AUrl) {
            Opened << AUrl.toString();
            return true;
        });
    }
    void TearDown() override
    {
        // The installed opener refers to this fixture through its captured pointer, so the former
        // one must be back before the fixture is destroyed.
        TAddressOpener::SetOpener(FPreviousOpener);
        SetUserDefaultLocale(FPreviousLocale);
        // The order counts: forms are closed and their deletion is carried out while the editors
        // are still registered and the data file is open, and only then are both taken away.
        TEditInfoFormRegistry::Sole()->CloseAll();
        Flush();
        UnregisterEditorsUIUnits();
        // The file lies where the program itself looks for it, so it is removed to keep it from
        // tests that expect none.
        QFile::remove(TLocal::GetRegionInfoFile());
        TViewsFileTest::TearDown();
    }
    // Makes an editor on an unsaved contact, without showing it. AInit receives the new record, so
    // a test can fill columns that the form is to find when it sets itself up. The result is null
    // when the registered form is of another class, which the callers assert.
    static TEditContactForm* NewContactForm(const TInitNewInfoObjectProc& AInit = {})
    {
        return dynamic_cast<TEditContactForm*>(
            TEditInfoBaseForm::Create(TEditInfoRequest::ForNew(TContact::InfoClass(), NullID, AInit)));
    }
    // The same for a stored contact, given by its key. Tests use it to see what a fresh form makes
    // of saved data.
    static TEditContactForm* EditContactForm(int32_t AID)
    {
        return dynamic_cast<TEditContactForm*>(
            TEditInfoBaseForm::Create(TEditInfoRequest::ForEdit(TContact::InfoClass(), AID)));
    }
    // Links a record of some kind to a contact, or removes the link when ALink is false. The
    // change is made from the record's side, in its list of contacts, and then saved, so for a
    // frame showing the contact it is a change made elsewhere.
    static void Link(TInfoClass AInfoClass, int32_t AID, int32_t AContactID, bool ALink = true)
    {
        // Going through the info class's domain class lets one helper serve notes, tasks and
        // contacts alike.
        TDomainObjectPtr<> object = AInfoClass->DomainClass()->Create(AID, false);
        auto* record = static_cast<TInfoObject*>(object.get());
        record->EnsureEditMode();
        if (ALink)
            record->Contacts()->Add(AContactID, TContact::ClassType()->GetDomainObjectName(AContactID));
        else
            record->Contacts()->DeleteByID(AContactID);
        record->Save();
    }
    // Writes a picture of one colour in the given size and returns its path. The content does not
    // matter, but the exact size does: the fitting test calculates with it. The image format
    // follows from the extension in AName.
    QString WritePicture(const QString& AName, int AWidth, int AHeight)
    {
        QImage image(AWidth, AHeight, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = FilePath(AName);
        image.save(path);
        return path;
    }

    // What the replaced opener was asked to open, in order of the clicks.
    QStringList Opened;
    // Both former values are handed back unchanged in TearDown(), so a test may set another locale
    // in between without restoring it.
    std::optional<QLocale> FPreviousLocale;
    TAddressOpener::TOpener FPreviousOpener;
};

} // namespace

TEST_F(ContactEditorTest, TheContactEditorIsRegisteredForContacts)
{
    EXPECT_TRUE(TEditInfoBaseForm::IsEditInfoFormRegistered(TContact::InfoClass()));
    // The details pane is registered separately from the editor, so it has a check of its own.
    EXPECT_EQ(TInfoDetailsFrame::GetInfoDetailsFrameClass(TContact::ClassType()),
              TInfoDetailsFrameClassOf<TContactAllFieldsFrame>::Class());
}

// The default country comes from matching the locale's language identifier with the LangID entries
// of the country table. The Chinese locale finds Utopia; the other two find nothing, and then the
// country stays empty instead of falling back to the first one.
TEST_F(ContactEditorTest, ANewContactGetsTheCountryOfTheUsersLanguage)
{
    struct TCase {
        QLocale Locale;
        const char* Country;
    };
    const TCase cases[] = {
        {QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China), "Utopia"},
        {QLocale(QLocale::German, QLocale::Germany), ""}, // no country has its identifier
        {QLocale(QLocale::Esperanto), ""},                // the table does not know the language
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Locale.name().toStdString());
        // Set before the form is made, because the country is already expected in the new record
        // when the form comes back.
        SetUserDefaultLocale(c.Locale);
        TEditContactForm* form = NewContactForm();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->Contact()->HomeCountry(), QString::fromUtf8(c.Country));
        EXPECT_EQ(form->Contact()->BusinessCountry(), QString::fromUtf8(c.Country));
        // Both countries are offered in any case; the locale decides about the preset value alone.
        EXPECT_EQ(form->cboCountry->count(), 2);
        form->Close();
        Flush();
    }
}

// Choosing a city fills in its ZIP code unless one is there already. Blanks count as empty, so "
// " becomes 1000, while 999 stays although the table says otherwise.
TEST_F(ContactEditorTest, TheZipCodeIsFilledOnlyWhenEmpty)
{
    struct TCase {
        const char* Zip;
        const char* Expected;
    };
    const TCase cases[] = {{"", "1000"}, {"   ", "1000"}, {"999", "999"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Zip);
        // The ZIP code is put in while the record is being set up, so it is there before the
        // address is typed.
        TEditContactForm* form = NewContactForm([&](TInfoObject* ARecord) {
            static_cast<TContact*>(ARecord)->SetBusinessZipcode(QString::fromUtf8(c.Zip));
        });
        ASSERT_TRUE(form);
        TContact* contact = form->Contact();
        // Country, state and city have to be entered in this order, since each choice fills the
        // list of the next box: Utopia offers North and South, North offers Alpha and Beta. The
        // counts in between show at which step the chain breaks.
        Type(form->cboCountry->lineEdit(), QStringLiteral("Utopia"));
        EXPECT_EQ(form->cboState->count(), 2);
        Type(form->cboState->lineEdit(), QStringLiteral("North"));
        EXPECT_EQ(form->cboCity->count(), 2);
        // Typed in small letters on purpose: the lookup still finds Alpha and its 1000.
        Type(form->cboCity->lineEdit(), QStringLiteral("alpha"));
        EXPECT_EQ(contact->BusinessZipcode(), QString::fromUtf8(c.Expected));
        EXPECT_EQ(form->edtZipcode->text(), QString::fromUtf8(c.Expected));
        // the home address was not touched
        EXPECT_EQ(contact->HomeZipcode(), QString());
        form->Close();
        Flush();
    }
}

// The ZIP code is looked up for the whole city the user typed, not for a
// city whose name the typing passes on the way ("Alpha" of "Alphaville").
TEST_F(ContactEditorTest, TheZipCodeFollowsTheWholeCityTyped)
{
    struct TCase {
        const char* City;
        const char* Expected;
    };
    // "Alphaville" begins with Alpha and "Betamax" with Beta, both of which have a ZIP code. A
    // lookup made during typing would leave 1000 or 1001 behind, and as a filled ZIP code is not
    // replaced, the wrong one would stay. "Alpha" itself shows that the lookup still works.
    const TCase cases[] = {{"Alphaville", ""}, {"Alpha", "1000"}, {"Betamax", ""}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.City);
        TEditContactForm* form = NewContactForm();
        ASSERT_TRUE(form);
        // The boxes are filled through the keyboard here and left with Tab, which needs a visible
        // window that has the focus.
        ShowActive(form);
        TypeAndTab(form->cboCountry, QStringLiteral("Utopia"));
        TypeAndTab(form->cboState, QStringLiteral("North"));
        TypeAndTab(form->cboCity, QString::fromLatin1(c.City));
        EXPECT_EQ(form->Contact()->BusinessCity(), QString::fromLatin1(c.City));
        EXPECT_EQ(form->Contact()->BusinessZipcode(), QString::fromLatin1(c.Expected));
        EXPECT_EQ(form->edtZipcode->text(), QString::fromLatin1(c.Expected));
        form->Close();
        Flush();
    }
}

// One set of address boxes serves both addresses, and the chooser decides which columns they stand
// for: entry 0 is the business address, entry 1 the home address. The mailing check box tells
// whether the address now shown is the mailing one.
TEST_F(ContactEditorTest, TheHomeChooserShowsTheHomeColumnsAndTheMailingBoxFollowsTheType)
{
    TEditContactForm* form = NewContactForm([](TInfoObject* ARecord) {
        auto* contact = static_cast<TContact*>(ARecord);
        contact->SetHomeStreet(QStringLiteral("1 Home Lane"));
    });
    ASSERT_TRUE(form);
    TContact* contact = form->Contact();
    // With the business address as the mailing one, the box must be checked at entry 0 and
    // unchecked at entry 1, although the record does not change in between.
    contact->SetMailingAddressType(TMailingAddressType::matBusiness);
    form->cboAddressType->setCurrentIndex(0);
    EXPECT_TRUE(form->chkIsMailingAddress->isChecked());
    form->cboAddressType->setCurrentIndex(1);
    EXPECT_EQ(form->mmStreet->text(), QStringLiteral("1 Home Lane"));
    EXPECT_FALSE(form->chkIsMailingAddress->isChecked());
    form->chkIsMailingAddress->setChecked(true);
    EXPECT_EQ(contact->MailingAddressType(), TMailingAddressType::matHome);
    // Clearing the box leaves the contact without a mailing address. It does not return to the
    // business address that was set earlier.
    form->chkIsMailingAddress->setChecked(false);
    EXPECT_EQ(contact->MailingAddressType(), TMailingAddressType::matNone);
    // typing into the street box writes the home column
    Type(form->mmStreet, QStringLiteral("2 Home Lane"));
    // The business column is checked too, since writing to the wrong one of the pair is the likely
    // mistake when boxes are shared.
    EXPECT_EQ(contact->HomeStreet(), QStringLiteral("2 Home Lane"));
    EXPECT_EQ(contact->BusinessStreet(), QString());
}

// A chooser starts at the first of its columns that holds something, so that a filled number is
// not hidden behind an empty one. With both faxes filled it stays at 0, business. With just the
// third messenger address filled it starts at 2, as entries count from 0. With nothing filled it
// stays at 0.
TEST_F(ContactEditorTest, TheChoosersOpenOnTheFilledColumns)
{
    struct TCase {
        const char* Name;
        // Fills the record before the form reads it. The choosers are set when the form opens, so
        // filling the columns later would not test this.
        std::function<void(TContact*)> Fill;
        // Fax and IM are the expected chooser entries, counted from 0.
        int Fax;
        int IM;
        const char* IMText;
    };
    const TCase cases[] = {
        {"home fax only", [](TContact* C) { C->SetHomeFax(QStringLiteral("h-fax")); }, 1, 0, ""},
        {"both faxes",
         [](TContact* C) {
             C->SetHomeFax(QStringLiteral("h-fax"));
             C->SetBusinessFax(QStringLiteral("b-fax"));
         },
         0, 0, ""},
        {"third IM only", [](TContact* C) { C->SetIM3(QStringLiteral("im-three")); }, 0, 2, "im-three"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEditContactForm* form = NewContactForm([&](TInfoObject* ARecord) { c.Fill(static_cast<TContact*>(ARecord)); });
        ASSERT_TRUE(form);
        EXPECT_EQ(form->cboFaxType->currentIndex(), c.Fax);
        EXPECT_EQ(form->cboIMType->currentIndex(), c.IM);
        EXPECT_EQ(form->edtIM->text(), QString::fromUtf8(c.IMText));
        // At entry 1 the box must show the home fax. Otherwise the expected text is read from the
        // business column, which is "b-fax" in the second case and empty in the third.
        EXPECT_EQ(form->edtFax->text(), c.Fax == 1 ? QStringLiteral("h-fax")
                                                   : form->Contact()->FieldByName(QStringLiteral("C_BusinessFax")).AsString());
        form->Close();
        Flush();
    }
    // The first of the four columns has no number and the others end in entry plus one, so entry 3
    // gives C_Mobile4.
    EXPECT_EQ(TEditContactForm::FourWayColumn(QStringLiteral("C_Mobile"), 0), QStringLiteral("C_Mobile"));
    EXPECT_EQ(TEditContactForm::FourWayColumn(QStringLiteral("C_Mobile"), 3), QStringLiteral("C_Mobile4"));
}

TEST_F(ContactEditorTest, MailAndWebButtonsOpenOnlyCheckedAddresses)
{
    TEditContactForm* form = NewContactForm([](TInfoObject* ARecord) {
        auto* contact = static_cast<TContact*>(ARecord);
        contact->SetEmail(QStringLiteral("ann@example.com?bcc=eve@example.com"));
        contact->SetBusinessWebPage(QStringLiteral("file:///etc/passwd"));
    });
    ASSERT_TRUE(form);
    form->btnEmail->click();
    form->btnWebPage->click();
    EXPECT_TRUE(Opened.isEmpty()) << Opened.join(QLatin1Char(' ')).toStdString();
    // Changed in the record and not in the boxes. The list is still empty at this point, so the
    // comparison at the end covers exactly these two clicks, in order.
    form->Contact()->SetEmail(QStringLiteral("ann@example.com"));
    form->Contact()->SetBusinessWebPage(QStringLiteral("example.com/ann"));
    form->btnEmail->click();
    form->btnWebPage->click();
    EXPECT_EQ(Opened, (QStringList{"mailto:ann@example.com", "http://example.com/ann"}));
}

TEST_F(ContactEditorTest, HiddenKeyLabelsLeadToThePhoneToMessengerBoxesAndTheComment)
{
    TEditContactForm* form = NewContactForm();
    ASSERT_TRUE(form);
    // Each row pairs a label with the box its key leads to. The ampersand marks the following
    // character as the accelerator, and pressing it moves the focus to the label's buddy.
    const struct {
        const char* Name;
        const char* Text;
        QWidget* Box;
    } keys[] = {{"lblKey1", "&1", form->edtBusinessPhone}, {"lblKey2", "&2", form->edtHomePhone},
                {"lblKey3", "&3", form->edtFax},           {"lblKey4", "&4", form->edtMobile},
                {"lblKey5", "&5", form->edtEmail},         {"lblKey6", "&6", form->edtWebPage},
                {"lblKey7", "&7", form->edtIM},            {"lblKeyComment", "&;", form->edtComment1}};
    for (const auto& key : keys) {
        // Looked up by object name, as the form has no member for these labels that the test could
        // use; renaming one makes the lookup return null.
        auto* label = form->findChild<QLabel*>(QString::fromLatin1(key.Name));
        ASSERT_NE(label, nullptr) << key.Name;
        EXPECT_EQ(label->text(), QString::fromLatin1(key.Text)) << key.Name;
        // The buddy is what the accelerator acts on, so a label with the right text and the wrong
        // buddy would send the user to another box.
        EXPECT_EQ(label->buddy(), key.Box) << key.Name;
        // on the box's page, taking no room and showing no text
        EXPECT_EQ(label->parentWidget(), key.Box->parentWidget()) << key.Name;
        // A size of zero keeps the label out of sight while Qt still treats it as shown, which its
        // accelerator needs.
        EXPECT_EQ(label->size(), QSize(0, 0)) << key.Name;
        EXPECT_FALSE(label->isHidden()) << key.Name << ": a hidden label's accelerator does not work";
    }
}

// Goes through the photo list in one run: add to an empty list, replace, move on and delete. The
// steps build on each other, so the counts and positions at a later step hold only after the
// earlier ones.
TEST_F(ContactEditorTest, PhotosAreAddedReplacedAndDeleted)
{
    TEditContactForm* form = NewContactForm();
    ASSERT_TRUE(form);
    TContactPhotos* photos = form->Contact()->Photos();
    form->pcMain->setCurrentWidget(form->tsPhotos);
    // no photo: appended and shown
    form->AddPhotoFile(WritePicture(QStringLiteral("one.png"), 30, 20));
    ASSERT_EQ(photos->Count(), 1);
    EXPECT_EQ(form->CurrPhotoIndex(), 0);
    // a photo shown: its file is replaced
    form->AddPhotoFile(WritePicture(QStringLiteral("two.png"), 30, 20));
    ASSERT_EQ(photos->Count(), 1);
    // The count stayed at 1, so the file name is what proves that the second picture took the
    // place of the first.
    EXPECT_TRUE(photos->GetPhoto(0)->PhotoFilePathName().endsWith(QLatin1String("two.png")));
    // These two go straight into the record's list behind the form's back, to give the form
    // something to move to. The photo shown remains number 0.
    photos->Add(WritePicture(QStringLiteral("three.png"), 30, 20));
    photos->Add(WritePicture(QStringLiteral("four.png"), 30, 20));
    // The comment belongs to photo 0, the one being shown. It must reach that photo when the form
    // moves on, or the text would be lost or end up with the next one.
    form->edtPhotoComment->setText(QStringLiteral("first"));
    form->NextPhoto();
    form->NextPhoto();
    EXPECT_EQ(photos->GetPhoto(0)->Comment(), QStringLiteral("first"));
    EXPECT_EQ(form->CurrPhotoIndex(), 2);
    // Position 2 is the last of three, so there is nothing to go on to.
    EXPECT_FALSE(form->actNextPhoto->isEnabled());
    // deleting the last of three shows the new last one
    form->DeletePhoto();
    EXPECT_EQ(photos->Count(), 2);
    // With positions 0, 1 and 2 and the last one deleted, the old position 2 no longer exists and
    // the form has to step back to 1.
    EXPECT_EQ(form->CurrPhotoIndex(), 1);
    EXPECT_TRUE(form->actDeletePhoto->isEnabled());
    EXPECT_TRUE(form->actPriorPhoto->isEnabled());
}

TEST_F(ContactEditorTest, BestFitCentresASmallPictureWithoutEnlargingIt)
{
    TEditContactForm* form = NewContactForm();
    ASSERT_TRUE(form);
    form->resize(800, 600);
    form->show();
    form->pcMain->setCurrentWidget(form->tsPhotos);
    // The events are handled so that the layout is done and the viewport has its real size; the
    // expected positions below are calculated from it.
    QCoreApplication::processEvents();
    form->AddPhotoFile(WritePicture(QStringLiteral("small.png"), 40, 30));
    QCoreApplication::processEvents();
    form->FitPhoto();
    const QSize box = form->sbPhoto->viewport()->size();
    // Makes sure that the box is wider than the picture; in a narrower one the picture would be
    // shrunk and the checks below would mean nothing.
    ASSERT_GT(box.width(), 40);
    EXPECT_EQ(form->imgPhoto->size(), QSize(40, 30));
    // Half of the free room goes to each side. In a viewport 400 wide the picture, 40 wide, starts
    // at (400 - 40) / 2 = 180.
    EXPECT_EQ(form->imgPhoto->pos(), QPoint((box.width() - 40) / 2, (box.height() - 30) / 2));
    // a picture larger than the box is shrunk keeping its aspect ratio
    form->AddPhotoFile(WritePicture(QStringLiteral("large.png"), box.width() * 2, box.width()));
    form->FitPhoto();
    // The large picture is twice as wide as the box and half as high as it is wide. Fitting the
    // width halves both sides: for a box 400 wide, 800 x 400 becomes 400 x 200.
    EXPECT_EQ(form->imgPhoto->width(), box.width());
    EXPECT_EQ(form->imgPhoto->height(), box.width() / 2);
    form->SetBestFit(false);
    // Without best fit the picture has its own size again and begins in the corner, from where it
    // can be scrolled.
    EXPECT_EQ(form->imgPhoto->size(), QSize(box.width() * 2, box.width()));
    EXPECT_EQ(form->imgPhoto->pos(), QPoint(0, 0));
}

TEST_F(ContactEditorTest, TheAllFieldsPaneRangesAndFilledRules)
{
    // Set before the pane is asked, because the rule for filled fields compares a country with
    // this option.
    TOptions::Sole()->SetDefaultCountry(QStringLiteral("Utopia"));
    TEditContactForm* form = NewContactForm([](TInfoObject* ARecord) {
        auto* contact = static_cast<TContact*>(ARecord);
        contact->SetBusinessCountry(QStringLiteral("Utopia"));
        contact->SetHomeCountry(QStringLiteral("Freedonia"));
    });
    ASSERT_TRUE(form);
    // Made on its own, without a contact. The range rules get the field passed in, so the form's
    // record is enough to test them.
    std::unique_ptr<TContactAllFieldsFrame> pane(TqvBaseFrame::Create<TContactAllFieldsFrame>());
    TContact* contact = form->Contact();
    // Tells whether the pane would show a field in the current range. Rows are found by the prefix
    // "grdAllFields" and the column name. A missing row is reported and counts as not shown,
    // without touching the null pointer.
    auto visible = [&](const char* AField) {
        const TInfoFieldRow* row = pane->Rows().FindRow(QStringLiteral("grdAllFields") + QLatin1String(AField));
        EXPECT_TRUE(row) << AField;
        return row && pane->IsRowInShowFieldRange(*row, &contact->FieldByName(QString::fromLatin1(AField)));
    };
    // The home range takes the home columns, the numbered ones included, and leaves out business
    // columns as well as the company.
    pane->SetShowFieldRange(TContactAllFieldsFrame::ShowHomeFields);
    EXPECT_FALSE(visible("C_Company"));
    EXPECT_TRUE(visible("C_HomePhone2"));
    EXPECT_FALSE(visible("C_BusinessPhone"));
    pane->SetShowFieldRange(TContactAllFieldsFrame::ShowBusinessFields);
    EXPECT_TRUE(visible("C_BusinessPhone"));
    // The business range is not simply everything that is not home: the department is left out.
    EXPECT_FALSE(visible("C_Department"));
    pane->SetShowFieldRange(ShowFilledFields);
    EXPECT_FALSE(visible("C_BusinessCountry")); // the default country does not count
    EXPECT_TRUE(visible("C_HomeCountry"));
    // Unknown is a stored value but stands for no entry, so the field is missing among the filled
    // ones and appears among the empty ones further down.
    contact->SetGender(TGenderType::gtUnknown);
    EXPECT_FALSE(visible("C_Gender"));
    pane->SetShowFieldRange(ShowEmptyFields);
    EXPECT_TRUE(visible("C_Gender"));
    TStringList ranges;
    pane->GetShowInfoFieldRangeTypes(ranges);
    EXPECT_EQ(ranges.Count(), 5);
}

// ---- The linked records ------------------------------------------------------------------------------

TEST_F(ContactEditorTest, LinkedRecordsAreSortedByKindThenTitleAndReversed)
{
    // The hub contact is the one whose links are shown. The frame is made while it has none, to
    // see the empty list first.
    const int32_t contact = NewRecord(TContact::InfoClass(), QStringLiteral("Hub"));
    std::unique_ptr<TContactActionsFrame> frame(
        TqvBaseFrame::Create<TContactActionsFrame>(nullptr, nullptr, contact));
    EXPECT_TRUE(frame->ItemKeys().isEmpty());

    // "b note" is created before "A note", so a list in order of creation would not pass for one
    // sorted by title.
    const int32_t noteB = NewNote(QStringLiteral("b note"));
    const int32_t noteA = NewNote(QStringLiteral("A note"));
    const int32_t other = NewRecord(TContact::InfoClass(), QStringLiteral("Zed"));
    for (const auto& [infoClass, id] : {std::pair{TNote::InfoClass(), noteB}, std::pair{TNote::InfoClass(), noteA},
                                        std::pair{TContact::InfoClass(), other}})
        Link(infoClass, id, contact);
    // Taking the contact away and setting it again makes the frame load its list anew, so what
    // follows tests loading and not the reaction to single links.
    frame->SetContactID(NullID);
    frame->SetContactID(contact);
    // An entry's key is the kind's ID, a colon and the record's key. The kind is needed because
    // records of two kinds may have the same number.
    const QString c = QString::number(TContact::InfoClass()->InfoTypeID()) + QLatin1Char(':');
    const QString n = QString::number(TNote::InfoClass()->InfoTypeID()) + QLatin1Char(':');
    // Sorted by kind, the contact comes before the notes, and within the notes the title decides.
    const QStringList byKind{c + QString::number(other), n + QString::number(noteA), n + QString::number(noteB)};
    EXPECT_EQ(frame->ItemKeys(), byKind);
    // Clicking the title column drops the grouping by kind, so the contact "Zed" moves from the
    // first place to the last. A second click on the same column turns the order round.
    frame->ColumnClicked(0); // by title
    EXPECT_EQ(frame->ItemKeys(),
              (QStringList{n + QString::number(noteA), n + QString::number(noteB), c + QString::number(other)}));
    frame->ColumnClicked(0); // reversed
    EXPECT_EQ(frame->ItemKeys(),
              (QStringList{c + QString::number(other), n + QString::number(noteB), n + QString::number(noteA)}));
    // the kind chooser shows the notes' own grid in place of the list
    frame->cboInfoType()->setCurrentIndex(4);
    // Setting the index in code does not emit activated(), which Qt sends for a choice by the
    // user. The test emits it itself, as the frame would otherwise not be told.
    emit frame->cboInfoType()->activated(4);
    EXPECT_TRUE(frame->lvList()->isHidden());
    EXPECT_FALSE(frame->grdList()->isHidden());
    // Sorted before comparing, since the order of the grid's rows is not what is tested here.
    QList<int32_t> notes = frame->GridKeys();
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (QList<int32_t>{std::min(noteA, noteB), std::max(noteA, noteB)}));
    ASSERT_TRUE(frame->CurrentGridView());
    EXPECT_EQ(frame->CurrentGridView()->Name(), QStringLiteral("grdListNoteView"));
    EXPECT_GT(frame->CurrentGridView()->ItemCount(), 0); // the notes page's columns
    // a note linked later joins the grid; contacts have their own grid
    const int32_t noteC = NewNote(QStringLiteral("c note"));
    Link(TNote::InfoClass(), noteC, contact);
    EXPECT_TRUE(frame->GridKeys().contains(noteC));
    frame->cboInfoType()->setCurrentIndex(6);
    emit frame->cboInfoType()->activated(6);
    EXPECT_EQ(frame->GridKeys(), QList<int32_t>{other});
    // back to every linked record
    frame->cboInfoType()->setCurrentIndex(0);
    emit frame->cboInfoType()->activated(0);
    EXPECT_FALSE(frame->lvList()->isHidden());
    EXPECT_TRUE(frame->grdList()->isHidden());
    // The other contact and three notes; the third was linked while the notes' grid was showing
    // and must be in the common list too.
    EXPECT_EQ(frame->ItemKeys().size(), 4);
    EXPECT_FALSE(frame->CurrentGridView());
}

TEST_F(ContactEditorTest, TheContactsTasksShowAsTheTreeOfSubtasksWhileTheOptionAsksForIt)
{
    TFileOptions* options = TFileOptions::Sole(false);
    ASSERT_TRUE(options && options->Loaded());
    TGeneralFileOptions* general = options->GeneralFileOptionsObj();
    // Puts the option back in its destructor, which also runs when a failed ASSERT leaves the test
    // early. The option belongs to shared file options and would otherwise reach beyond this
    // block.
    struct TKeep {
        TGeneralFileOptions* Options;
        TGridViewType Before;
        ~TKeep() { Options->SetContactActionsTaskGridViewType(Before); }
    } keep{general, general->ContactActionsTaskGridViewType()};
    // the task page whose columns the list takes (the program registers it with the pages)
    struct TTaskPage {
        // Worked out before the constructor body runs, so it tells whether the page was there
        // beforehand. Both the constructor and the destructor go by it, and a page registered by
        // someone else is left in place. The object is declared before the frames and is therefore
        // destroyed after them.
        const bool Registered = TInfoViewBaseForm::GetInfoViewForm(TTask::InfoClass()) != nullptr;
        TTaskPage()
        {
            if (!Registered)
                TInfoViewBaseForm::RegisterInfoViewForm(TTaskViewForm::ClassType());
        }
        ~TTaskPage()
        {
            if (!Registered)
                TInfoViewBaseForm::UnRegisterInfoViewForm(TTask::InfoClass());
        }
    } taskPage;
    const int32_t contact = NewRecord(TContact::InfoClass(), QStringLiteral("Hub"));
    const int32_t parent = NewRecord(TTask::InfoClass(), QStringLiteral("Plan the visit"));
    const int32_t child = NewRecord(TTask::InfoClass(), QStringLiteral("Book the room"), {}, parent);
    const int32_t alone = NewRecord(TTask::InfoClass(), QStringLiteral("Send the note"));
    // Left unlinked on purpose, to show that the tree is limited to the contact's own tasks.
    NewRecord(TTask::InfoClass(), QStringLiteral("Not linked"));
    for (int32_t id : {parent, child, alone})
        Link(TTask::InfoClass(), id, contact);
    // Finds the tasks entry by its data value, so the test does not depend on its place in the
    // list, and emits activated() as a user's choice would.
    auto chooseTasks = [](TContactActionsFrame& AFrame) {
        const int tasks = AFrame.cboInfoType()->findData(2);
        AFrame.cboInfoType()->setCurrentIndex(tasks);
        emit AFrame.cboInfoType()->activated(tasks);
    };

    // Set before the frame is made and the tasks are chosen, so the frame finds the option in
    // place.
    general->SetContactActionsTaskGridViewType(TGridViewType::gvtTree);
    {
        std::unique_ptr<TContactActionsFrame> frame(TqvBaseFrame::Create<TContactActionsFrame>(nullptr, nullptr, contact));
        chooseTasks(*frame);
        EXPECT_FALSE(frame->tlList()->isHidden());
        EXPECT_TRUE(frame->grdList()->isHidden());
        EXPECT_TRUE(frame->lvList()->isHidden());
        // the subtask under its parent; the task not linked is absent
        const QStringList keys = frame->TreeKeys();
        EXPECT_EQ(keys.size(), 3) << keys.join('|').toStdString();
        const int at = keys.indexOf(QString::number(parent));
        ASSERT_GE(at, 0) << keys.join('|').toStdString();
        EXPECT_EQ(keys.value(at + 1), QStringLiteral("  ") + QString::number(child));
        EXPECT_TRUE(keys.contains(QString::number(alone)));
        // the first node is focused: the commands apply to it
        ASSERT_FALSE(keys.isEmpty());
        // Keys can carry the indent, so it is trimmed off before the text is turned into a number.
        EXPECT_EQ(frame->FocusedGridKey(), keys.first().trimmed().toInt());
        EXPECT_TRUE(frame->actEdit->isEnabled());
        // the task page's columns without the icon and the completed flag (the
        // tree draws its own check box)
        QHeaderView* header = frame->tlList()->header();
        QStringList shown;
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c))
                shown << frame->tlList()->model()->headerData(c, Qt::Horizontal, TqvDBTreeList::FieldNameRole).toString();
        EXPECT_TRUE(shown.contains(QStringLiteral("C_Subject"))) << shown.join('|').toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("C_CompletedFlag"), Qt::CaseInsensitive));
        EXPECT_FALSE(shown.contains(QStringLiteral("C_ID"), Qt::CaseInsensitive));
        EXPECT_TRUE(frame->tlList()->ShowCheckBox());
        // the branches sit in the first column shown; the cells show the task page's texts
        EXPECT_EQ(header->logicalIndex(0), frame->tlList()->treePosition());
        const int state = frame->tlList()->ColumnOfField(QStringLiteral("C_State"));
        // Checked before the index is built: a negative column would give an invalid index and an
        // empty text.
        ASSERT_GE(state, 0);
        const QModelIndex first = frame->tlList()->model()->index(0, state);
        // The cell must show the state's name and not the stored number. The tasks were just
        // created and have not been started, and the expected text comes from the function that
        // names the states.
        EXPECT_EQ(first.data().toString(), TEventTaskUtils::GetTaskStateName(TTaskState::tsNotStarted));
        // another contact's tasks replace the tree
        const int32_t other = NewRecord(TContact::InfoClass(), QStringLiteral("Zed"));
        Link(TTask::InfoClass(), alone, other);
        frame->SetContactID(other);
        EXPECT_EQ(frame->TreeKeys(), QStringList{QString::number(alone)});
    }

    // the table kind of the option: the grid as for every other kind
    general->SetContactActionsTaskGridViewType(TGridViewType::gvtTable);
    // A new frame, made after the option has changed, so nothing is carried over from the tree.
    std::unique_ptr<TContactActionsFrame> frame(TqvBaseFrame::Create<TContactActionsFrame>(nullptr, nullptr, contact));
    chooseTasks(*frame);
    EXPECT_TRUE(frame->tlList()->isHidden());
    EXPECT_FALSE(frame->grdList()->isHidden());
    QList<int32_t> tasks = frame->GridKeys();
    std::sort(tasks.begin(), tasks.end());
    // The expected list is in order of creation and the actual one is sorted by key, so this
    // relies on later records having higher keys.
    EXPECT_EQ(tasks, (QList<int32_t>{parent, child, alone}));
}

TEST_F(ContactEditorTest, ALinkMadeElsewhereAppearsAndARecycledRecordLeaves)
{
    // The frame exists before any link does and is not told to reload. What it shows afterwards
    // must come from its reaction to the saved records.
    const int32_t contact = NewRecord(TContact::InfoClass(), QStringLiteral("Hub"));
    std::unique_ptr<TContactActionsFrame> frame(
        TqvBaseFrame::Create<TContactActionsFrame>(nullptr, nullptr, contact));
    const int32_t note = NewNote(QStringLiteral("Minutes"));
    const QString key = QString::number(TNote::InfoClass()->InfoTypeID()) + QLatin1Char(':') + QString::number(note);
    Link(TNote::InfoClass(), note, contact);
    EXPECT_EQ(frame->ItemKeys(), QStringList{key});
    EXPECT_EQ(frame->lvList()->topLevelItem(0)->text(0), QStringLiteral("Minutes"));
    // Unlinking saves the note without the contact, and the entry goes although the note still
    // exists.
    Link(TNote::InfoClass(), note, contact, false);
    EXPECT_TRUE(frame->ItemKeys().isEmpty());
    Link(TNote::InfoClass(), note, contact);
    // Linked again first, so that the entry disappears because of the deletion and not because of
    // the missing link.
    DeleteRecord(TNote::InfoClass(), note);
    EXPECT_TRUE(frame->ItemKeys().isEmpty());
    // a frame made afterwards does not list the recycled record either
    std::unique_ptr<TContactActionsFrame> later(TqvBaseFrame::Create<TContactActionsFrame>(nullptr, nullptr, contact));
    EXPECT_TRUE(later->ItemKeys().isEmpty());
}

TEST_F(ContactEditorTest, AFrameWithoutContactStillLeavesNoObserverBehind)
{
    {
        // The frame lives in a block of its own, so it is destroyed before the note below is saved
        // and the other frames are told about it.
        std::unique_ptr<TContactActionsFrame> frame(TqvBaseFrame::Create<TContactActionsFrame>(nullptr, nullptr, NullID));
        EXPECT_TRUE(frame->ItemKeys().isEmpty());
    }
    // a record saved after the frame went must reach no freed observer
    EXPECT_NO_THROW(NewNote(QStringLiteral("after")));
}

TEST_F(ContactEditorTest, TwoThousandLinksLoad)
{
    const int32_t contact = NewRecord(TContact::InfoClass(), QStringLiteral("Hub"));
    // A pattern for the copies and not linked itself, which is why 2000 entries are expected and
    // not 2001.
    const int32_t model = NewNote(QStringLiteral("Copy"));
    CopyLinkedRecords(*TXoDataGateway::GetConn(), TNote::InfoClass(), model, contact, 2000);
    std::unique_ptr<TContactActionsFrame> frame(
        TqvBaseFrame::Create<TContactActionsFrame>(nullptr, nullptr, contact));
    EXPECT_EQ(frame->ItemKeys().size(), 2000);
}

TEST_F(ContactEditorTest, TheActivitiesPageListsTheLinkedRecordsOfAStoredContact)
{
    const int32_t contact = NewRecord(TContact::InfoClass(), QStringLiteral("Hub"));
    Link(TNote::InfoClass(), NewNote(QStringLiteral("Agenda")), contact);
    TEditContactForm* form = EditContactForm(contact);
    ASSERT_TRUE(form);
    // The linked-records frame is made when its page is first shown. Code that uses it has to be
    // ready for null until then.
    EXPECT_FALSE(form->ContactActionsFrame());
    form->pcMain->setCurrentWidget(form->tsActivities);
    ASSERT_TRUE(form->ContactActionsFrame());
    EXPECT_EQ(form->ContactActionsFrame()->ItemKeys().size(), 1);
}

TEST_F(ContactEditorTest, SaveAndNewFromTheSameCompanyCarriesTheBusinessInformation)
{
    // A contact that is already stored, so that the command has to save changes to one record
    // before it starts the next.
    const int32_t stored = NewRecord(TContact::InfoClass(), QStringLiteral("Ann Abbot"));
    TEditContactForm* form = EditContactForm(stored);
    ASSERT_TRUE(form);
    // One column to be carried over by name, one business number and one home number; the home
    // number is there to show that private data stays behind.
    Type(form->edtCompany->lineEdit(), QStringLiteral("Harbour Works"));
    Type(form->edtBusinessPhone, QStringLiteral("+1 555 0100"));
    Type(form->edtHomePhone, QStringLiteral("+1 555 0199"));
    form->SaveAndNewContactFromSameCompany();
    // Fetched again after the command, because the same form now holds another record and an
    // earlier pointer would be of no use.
    TContact* fresh = form->Contact();
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(form->IsNewInfo());
    EXPECT_EQ(fresh->Company(), QStringLiteral("Harbour Works"));
    EXPECT_EQ(fresh->BusinessPhone(), QStringLiteral("+1 555 0100"));
    EXPECT_EQ(fresh->HomePhone(), QString());
    // the stored contact kept what was typed
    TDomainObjectPtr<TContact> saved = TContact::Create(stored, false);
    // Loaded by the old key, to show that the typed company was saved and did not just move on to
    // the new contact.
    EXPECT_EQ(saved->Company(), QStringLiteral("Harbour Works"));
}

// ---- Birthday and anniversary ----------------------------------------------------------------------------------

TEST_F(ContactEditorTest, BirthdayAndAnniversaryAreEditedWithTheirReminders)
{
    // A TDateTime date is the number of days since 30 December 1899, so 3 March 1980 is 29283 and
    // 18 June 2005 is 38521.
    const TDateTime birthday = QDate(1899, 12, 30).daysTo(QDate(1980, 3, 3));
    const TDateTime anniversary = QDate(1899, 12, 30).daysTo(QDate(2005, 6, 18));
    struct TCase {
        const char* Name;
        bool SetDates;
        bool Remind;
        // One event for the birthday and one for the anniversary, so 2 when both dates and
        // reminders are set, and 0 otherwise.
        int Events; // reminder events linked to the saved contact
    };
    const TCase cases[] = {
        {"dates with reminders", true, true, 2},
        {"dates without reminders", true, false, 0},
        {"reminders without dates are dropped", false, true, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEditContactForm* form = NewContactForm([](TInfoObject* ARecord) {
            static_cast<TContact*>(ARecord)->SetFullName(QStringLiteral("Bea Born"));
        });
        ASSERT_TRUE(form);
        // A contact without a birthday must open with an empty box, not with day 0 of the
        // calendar.
        EXPECT_TRUE(form->edtBirthday->DateIsNull());
        if (c.SetDates) {
            form->edtBirthday->SetDate(birthday);
            form->edtAnniversary->SetDate(anniversary);
        }
        form->cbRemindBirthday->setChecked(c.Remind);
        form->cbRemindAnniversary->setChecked(c.Remind);
        TContact* contact = form->Contact();
        // The reminder flag goes to the record at once, even when there is no date yet. A flag
        // without a date is dropped when the contact is saved, as the checks on the stored record
        // show.
        EXPECT_EQ(contact->RemindBirthday(), c.Remind);
        if (c.SetDates) {
            EXPECT_EQ(contact->Birthday(), birthday);
            EXPECT_EQ(contact->Anniversary(), anniversary);
        }
        ASSERT_TRUE(form->SaveInfo());
        // Read while the form still exists; after closing and flushing it can no longer be asked.
        const int32_t id = form->InfoObject()->Key();
        form->Close();
        Flush();

        TDomainObjectPtr<TContact> saved = TContact::Create(id, false);
        EXPECT_EQ(saved->RemindBirthday(), c.Remind && c.SetDates);
        EXPECT_EQ(saved->RemindAnniversary(), c.Remind && c.SetDates);
        // Counts the rows of the linking table directly, so reminder events that were left over or
        // made twice would show as well.
        IDataSetSourcePtr rows = TXoDataGateway::GetConn()->ExecuteReader(
            QStringLiteral("SELECT COUNT(*) AS N FROM T_ContactEvent WHERE C_ContactID = %1").arg(id));
        rows->DataSet()->First();
        EXPECT_EQ(rows->DataSet()->FieldByName(QStringLiteral("N")).AsInteger(), c.Events);

        // the stored contact opens with its dates; clearing one empties the column
        TEditContactForm* again = EditContactForm(id);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->edtBirthday->DateIsNull(), !c.SetDates);
        if (c.SetDates) {
            EXPECT_EQ(again->edtBirthday->Date(), birthday);
            EXPECT_EQ(again->cbRemindBirthday->isChecked(), c.Remind);
            // Emptying the box has to store null. A zero would be read back as a date in 1899.
            again->edtBirthday->SetDateIsNull(true);
            EXPECT_TRUE(again->Contact()->FieldByName(QStringLiteral("C_Birthday")).IsNull());
        }
        again->Close();
        Flush();
    }
}

// ---- Custom fields -------------------------------------------------------------------------------------------

TEST_F(ContactEditorTest, TheDetailsPageHasACustomFieldsPaneOnlyWhenContactsHaveCustomFields)
{
    {
        TEditContactForm* form = NewContactForm();
        ASSERT_TRUE(form);
        // Checked both through the form's accessor and by searching the page, so that a pane made
        // but not reported would be noticed.
        EXPECT_FALSE(form->CustomFieldsFrame());
        EXPECT_FALSE(form->tsDetails->findChild<TInfoAllFieldsFrame*>());
        form->Close();
        Flush();
        // The editors are closed before the field is added, so that the pane below belongs to a
        // form opened when the field already exists.
        TEditInfoFormRegistry::Sole()->CloseAll();
        Flush();
    }
    TCustomFieldManager* fields = TCustomFieldManager::Sole();
    const int32_t contactKind = TContact::InfoClass()->InfoTypeID();
    ASSERT_TRUE(fields->Add(contactKind, QStringLiteral("Shoe size"), TCustomFieldType::cftText));
    // Asked for right after adding, as the next call adds a field for notes and would then be the
    // last one. The column's name is assigned by the manager, so the test has to read it.
    const QString shoeSize = fields->GetLastAddedField()->DBFieldName();
    // another kind's field stays out of the contact's pane
    ASSERT_TRUE(fields->Add(TNote::InfoClass()->InfoTypeID(), QStringLiteral("Mood"), TCustomFieldType::cftText));

    TEditContactForm* form = NewContactForm([](TInfoObject* ARecord) {
        static_cast<TContact*>(ARecord)->SetFullName(QStringLiteral("Cass Custom"));
    });
    ASSERT_TRUE(form);
    TInfoAllFieldsFrame* pane = form->CustomFieldsFrame();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->parentWidget(), form->tsDetails);
    // One row and not two: "Mood" belongs to notes. Fatal, because the row is read next.
    ASSERT_EQ(pane->Rows().Count(), 1);
    EXPECT_EQ(pane->Rows().Row(0).FieldName, shoeSize);
    // the pane edits the record the editor holds
    const QModelIndex value = pane->RowModel()->IndexOfRow(0, 1);
    // Writes through the pane's row model, column 1 being the value. The record has the text
    // before anything is saved, so the form and the pane share one record.
    ASSERT_TRUE(pane->RowModel()->setData(value, QStringLiteral("44")));
    EXPECT_EQ(form->Contact()->FieldByName(shoeSize).AsString(), QStringLiteral("44"));
    ASSERT_TRUE(form->SaveInfo());
    const int32_t id = form->InfoObject()->Key();
    TDomainObjectPtr<TContact> saved = TContact::Create(id, false);
    EXPECT_EQ(saved->FieldByName(shoeSize).AsString(), QStringLiteral("44"));
}

// ---- Recently used texts ------------------------------------------------------------------------------------

TEST_F(ContactEditorTest, TheRecentlyUsedListsAreOfferedAndKeptWhenTheFormGoes)
{
    // Stored before the form is made, so that its boxes find the entries when they are filled.
    TMRUItemsManager::SaveMRUCompanies({QStringLiteral("Acme")}, true);
    TMRUItemsManager::SaveMRUDepartments({QStringLiteral("Sales")}, true);
    TEditContactForm* form = NewContactForm([](TInfoObject* ARecord) {
        static_cast<TContact*>(ARecord)->SetFullName(QStringLiteral("Mo Recent"));
    });
    ASSERT_TRUE(form);
    // The texts a box offers in its list, in order, without regard to what is typed in it.
    auto items = [](QComboBox* ABox) {
        QStringList texts;
        for (int i = 0; i < ABox->count(); ++i)
            texts << ABox->itemText(i);
        return texts;
    };
    EXPECT_EQ(items(form->edtCompany), QStringList{"Acme"});
    EXPECT_EQ(items(form->edtDepartment1), QStringList{"Sales"});
    EXPECT_EQ(items(form->edtDepartment2), QStringList{"Sales"});
    EXPECT_TRUE(items(form->edtSalutation).isEmpty());

    // Enters a text as if the user left the box afterwards. That is the moment when the text joins
    // the list, so the signal is emitted explicitly.
    auto enter = [](QComboBox* ABox, const QString& AText) {
        Type(ABox->lineEdit(), AText);
        emit ABox->lineEdit()->editingFinished();
    };
    enter(form->edtCompany, QStringLiteral("Harbour Works"));
    enter(form->edtCompany, QStringLiteral("ACME")); // already there in other letter case
    enter(form->edtDepartment2, QStringLiteral("Research")); // the Details page's box
    enter(form->edtWorkPosition, QStringLiteral("  "));      // blanks are no entry
    // Three companies were met and two entries result, because "ACME" was recognised as the "Acme"
    // already listed.
    EXPECT_EQ(items(form->edtCompany), (QStringList{"Acme", "Harbour Works"}));
    // "Research" was entered in the Details page's box and appears in the other one: the two
    // department boxes share one list.
    EXPECT_EQ(items(form->edtDepartment1), (QStringList{"Sales", "Research"}));
    // the box takes the listed spelling, and so does the record
    EXPECT_EQ(form->edtCompany->currentText(), QStringLiteral("Acme"));
    EXPECT_EQ(form->Contact()->Company(), QStringLiteral("Acme"));
    // typed but not left: counts when the record is saved
    Type(form->edtSalutation->lineEdit(), QStringLiteral("Dr."));
    ASSERT_TRUE(form->SaveInfo());
    // Saving takes in the salutation as well, so the list already has it while the form is still
    // open.
    EXPECT_EQ(items(form->edtSalutation), QStringList{"Dr."});

    // stored lists gain what another window saved meanwhile; nothing is lost
    TMRUItemsManager::SaveMRUCompanies({QStringLiteral("Acme"), QStringLiteral("Zenith")}, true);
    form->Close();
    Flush();
    // A closed form may be kept for later use, and its lists are written when it goes. Emptying
    // the pool makes that happen before the stored lists are read.
    TEditInfoFormRegistry::FreeAllFormsInPool();
    Flush();
    QStringList stored;
    TMRUItemsManager::LoadMRUCompanies(stored);
    // The stored entries keep their order and the form's new ones follow: Acme and Zenith were
    // saved by the other window, then comes Harbour Works. Acme is in both lists and is stored
    // once.
    EXPECT_EQ(stored, (QStringList{"Acme", "Zenith", "Harbour Works"}));
    TMRUItemsManager::LoadMRUDepartments(stored);
    EXPECT_EQ(stored, (QStringList{"Sales", "Research"}));
    TMRUItemsManager::LoadMRUSalutations(stored);
    EXPECT_EQ(stored, QStringList{"Dr."});
    TMRUItemsManager::LoadMRUWorkPositions(stored);
    EXPECT_TRUE(stored.isEmpty());
}

// ---- Contact options ----------------------------------------------------------------------------------------

TEST_F(ContactEditorTest, AContactOptionsChangeLaysTheEditorAndThePaneOutAgain)
{
    TOptions* options = TOptions::Sole();
    // The three options are shared by the whole program, so their values are remembered here and
    // put back at the end.
    const TEnterContactNameKind kind = options->EnterContactNameKind();
    const TEnterPartialNameOrder nameOrder = options->EnterPartialNameOrder();
    const QString addressOrder = options->EnterAddressOrder();
    options->SetEnterContactNameKind(TEnterContactNameKind::ecnkEnterPartialName);
    options->SetEnterPartialNameOrder(TEnterPartialNameOrder::epnoFirstNameLastName);
    // One letter for each part of the address, in the order wanted. The checks give the street
    // before the country for this value and the reverse for the next one.
    options->SetEnterAddressOrder(QStringLiteral("acszr"));
    TEditContactForm* form = NewContactForm();
    ASSERT_TRUE(form);
    std::unique_ptr<TContactAllFieldsFrame> pane(TqvBaseFrame::Create<TContactAllFieldsFrame>());
    // The position of a field's row in the pane; a lower number means higher up. Only the order of
    // two rows is compared, so rows added elsewhere do no harm.
    auto rowIndex = [&](const char* AField) {
        return pane->Rows().IndexOfName(QStringLiteral("grdAllFields") + QLatin1String(AField));
    };
    form->resize(800, 600);
    // The form is shown and its events are handled, because the checks read visibility and
    // positions, which are settled by the layout.
    form->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->edtLastName->isVisible());
    EXPECT_FALSE(form->edtFullName->isVisible());
    EXPECT_LT(form->mmStreet->y(), form->cboCountry->y());
    EXPECT_LT(rowIndex("C_FirstName"), rowIndex("C_LastName"));
    EXPECT_LT(rowIndex("C_HomeStreet"), rowIndex("C_HomeCountry"));

    // another kind of change leaves the layout alone
    options->SetEnterContactNameKind(TEnterContactNameKind::ecnkEnterFullName);
    // The name option has changed but the notice speaks of fonts. The name boxes must stay as they
    // were, which shows that the kind of notice is what starts a new layout.
    TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okFont});
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->edtLastName->isVisible());

    options->SetEnterPartialNameOrder(TEnterPartialNameOrder::epnoLastNameFirstName);
    options->SetEnterAddressOrder(QStringLiteral("rszca"));
    // Now the contact options are announced, and the change made silently before takes effect
    // together with the two new ones.
    TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okContact});
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->edtLastName->isVisible());
    EXPECT_TRUE(form->edtFullName->isVisible());
    EXPECT_GT(form->mmStreet->y(), form->cboCountry->y());
    EXPECT_GT(rowIndex("C_FirstName"), rowIndex("C_LastName"));
    EXPECT_LT(rowIndex("C_LastName"), rowIndex("C_MiddleName"));
    for (const char* group : {"Business", "Home"}) {
        SCOPED_TRACE(group);
        const QString g = QLatin1String(group);
        // Stands for no row yet. The first part sets the starting point and each later one must
        // follow directly: with the country at row 10, state, ZIP code, city and street are
        // expected at 11 to 14. This is "rszca" read from left to right.
        int previous = -1;
        for (const char* part : {"Country", "State", "Zipcode", "City", "Street"}) {
            const int index = pane->Rows().IndexOfName(QStringLiteral("grdAllFieldsC_") + g + QLatin1String(part));
            EXPECT_EQ(index, previous < 0 ? index : previous + 1) << part;
            previous = index;
        }
    }
    // and back to names in parts
    options->SetEnterContactNameKind(TEnterContactNameKind::ecnkEnterPartialName);
    TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okContact});
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->edtLastName->isVisible());
    // The order of last name first was set while the full name was in use. It shows now that the
    // parts are back, with the last name to the left.
    EXPECT_LT(form->edtLastName->x(), form->edtFirstName->x());

    options->SetEnterContactNameKind(kind);
    options->SetEnterPartialNameOrder(nameOrder);
    options->SetEnterAddressOrder(addressOrder);
}

// ---- Comment -------------------------------------------------------------------------------------------------

TEST_F(ContactEditorTest, BothCommentBoxesEditTheOneCommentColumn)
{
    TEditContactForm* form = NewContactForm([](TInfoObject* ARecord) {
        static_cast<TContact*>(ARecord)->SetFullName(QStringLiteral("Cora Comment"));
    });
    ASSERT_TRUE(form);
    // The editor reports both boxes, the one on the first page before the one on the Comment page.
    EXPECT_EQ(form->GetDBRichViewEdits(), (QList<TqvDBRichViewEdit*>{form->edtComment1, form->edtComment2}));
    EXPECT_TRUE(form->tsGeneral->isAncestorOf(form->edtComment1));
    EXPECT_TRUE(form->tsComment->isAncestorOf(form->edtComment2));
    // Typed in the small box alone. The full editor on the other page must show the text after
    // reopening, which proves that both are bound to the same column.
    form->edtComment1->insertPlainText(QStringLiteral("Met at the harbour fair"));
    ASSERT_TRUE(form->SaveInfo());
    const int32_t id = form->InfoObject()->Key();
    form->Close();
    Flush();

    // A form opened after the first was closed and flushed, so the text comes from the stored
    // record.
    TEditContactForm* again = EditContactForm(id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->edtComment2->toPlainText(), QStringLiteral("Met at the harbour fair"));
    EXPECT_EQ(again->edtComment1->toPlainText(), QStringLiteral("Met at the harbour fair"));
}
