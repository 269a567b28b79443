// The note, diary and desktop-note editors and the diary page, on the
// fixture data file, with the date dialog and the question boxes answered by
// the test and today injected through the clock.

#include "DateTimeCore.h"
#include "Diary.h"
#include "DiaryGateway.h"
#include "DiaryViewFrm.h"
#include "EditDiaryFram.h"
#include "EditInfoAssociatedInfosFram.h"
#include "EditNoteFrm.h"
#include "EditStickyNoteFrm.h"
#include "EditorsUIRegistration.h"
#include "ImagesFrm.h"
#include "InfoDetailsFram.h"
#include "InfoTypes.h"
#include "InputDateFrm.h"
#include "Note.h"
#include "NoteAllFieldsFram.h"
#include "NoteDBControls.h"
#include "NoteViewFrm.h"
#include "StickyNote.h"
#include "ScopeGuards.h"
#include "ViewsTestSupport.h"
#include "qvCxGrid.h"
#include "qvDBRichViewEdit.h"
#include "qvDateEdit.h"
#include "qvDialogAnswers.h"
#include "qvRichViewUtils.h"
#include "qvAddictSpell.h"
#include "qvSpellDialogs.h"
#include "TestSupport.h"
#include "UserInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPaintEngine>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Runs every pending deleteLater() now. An ordinary processEvents() may leave such objects alive,
// and a closed editor would then still be around when the next step opens the same record or the
// units are unregistered.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Saves an entry and returns its key. Text given as AContent is imported into the entry's plain,
// brief and full content fields before the save, so it is stored together with the title; without
// it the three fields are left untouched.
int32_t NewDiary(TDateTime ADate, const QString& ATitle, const QString& AContent = QString())
{
    auto diary = TDiary::Create(NullID, false);
    diary->SetDate(ADate);
    diary->SetTitle(ATitle);
    if (!AContent.isEmpty())
        TRichViewUtils::ImportFromText(AContent, *diary->DataHolder()->DataSet(), nullptr,
                                       QStringLiteral("C_ContentPlainText"), QStringLiteral("C_ContentBrief"),
                                       QStringLiteral("C_Content"));
    diary->Save();
    return diary->Key();
}

// A paint device that keeps the texts painted on it, as they are drawn (a
// text cut short shows as its shortened form).
class TTextRecorder : public QPaintDevice {
public:
    // Nothing is ever drawn on the image. It only lends its size, depth and resolution to
    // metric().
    explicit TTextRecorder(const QSize& ASize) : FImage(ASize, QImage::Format_ARGB32) {}
    // The method is const but QPainter needs an engine it can change, which is why FEngine is
    // mutable.
    QPaintEngine* paintEngine() const override { return &FEngine; }
    const QStringList& Texts() const { return FEngine.Texts; }

protected:
    // Answers like an image of the given size, so text is laid out as on a real device of that
    // resolution. Metrics not listed give 0.
    int metric(PaintDeviceMetric AMetric) const override
    {
        switch (AMetric) {
        case PdmWidth:
            return FImage.width();
        case PdmHeight:
            return FImage.height();
        case PdmWidthMM:
            return FImage.widthMM();
        case PdmHeightMM:
            return FImage.heightMM();
        case PdmNumColors:
            return FImage.colorCount();
        case PdmDepth:
            return FImage.depth();
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return FImage.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return FImage.logicalDpiY();
        case PdmDevicePixelRatio:
            return 1;
        // Qt divides this value by the same scale factor, which gives a device pixel ratio of 1,
        // in line with the case above.
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Claims all features so that QPainter passes its drawing on instead of emulating parts of it.
    // Pixmaps and paths are dropped and only text is kept. begin() has to return true, or QPainter
    // would not start painting.
    class TEngine : public QPaintEngine {
    public:
        TEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        // Keeps one entry per text item, in drawing order, with the characters that are really
        // drawn. A shortened name therefore arrives without its missing end.
        void drawTextItem(const QPointF&, const QTextItem& AItem) override { Texts << AItem.text(); }
        Type type() const override { return QPaintEngine::User; }
        QStringList Texts;
    };
    QImage FImage;
    mutable TEngine FEngine;
};

// The handlers set here answer message boxes and date dialogs from the fields below, so a test
// first fills Answers or ChosenDate and then runs a command. What the program asked is found in
// Questions and DialogDefaults afterwards.
class NoteDiaryEditorsTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterEditorsUIUnits();
        // A date plus 0.5 is noon, so today is 10 March 2020 with a time part, as with a real
        // clock.
        SetClock([] { return EncodeDate(2020, 3, 10) + 0.5; });
        // Each question uses up the first of the prepared answers; when none is left the answer is
        // Cancel. Returning true means the box was answered, and its text is noted in either case.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Questions.append(ARequest.Text);
            AResult = Answers.isEmpty() ? mrCancel : Answers.takeFirst();
            return true;
        };
        // the date dialog: the date the test chose, or Cancel without one
        FAnswerer.OnModalForm = [this](QDialog& AForm, TModalResult& AResult) {
            auto* dates = dynamic_cast<TInputDateForm*>(&AForm);
            if (!dates)
                return false;
            // Noted before the chosen date is written over it, so this is the date the dialog
            // offered. It is kept for cancelled dialogs as well.
            DialogDefaults.append(dates->edtDate()->DateValue());
            if (!ChosenDate) {
                AResult = mrCancel;
                return true;
            }
            dates->edtDate()->SetDateValue(*ChosenDate);
            AResult = mrOk;
            return true;
        };
        // From here on the handlers are in force; they stay so until FScoped is reset in
        // TearDown().
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
    }
    // The order matters. Editors are closed and really deleted while their units are still
    // registered and the answerer is still in place, so a question asked on closing finds an
    // answer. Only then do the clock and the base fixture go back.
    void TearDown() override
    {
        TEditInfoFormsCreatorThread::Sole()->Reset();
        TEditInfoFormRegistry::Sole()->CloseAll();
        FlushDeletes();
        UnregisterEditorsUIUnits();
        FScoped.reset();
        SetClock({});
        TViewsFileTest::TearDown();
    }
    // Opens the editor the program picks for the record and gives nullptr if it is not a T, so a
    // test for null also checks the kind of editor. The caller does not own the form.
    template <class T> static T* Open(TInfoClass AInfoClass, int32_t AID)
    {
        return dynamic_cast<T*>(TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(AInfoClass, AID)));
    }

    // Declared before FScoped, which refers to it and is therefore destroyed first.
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
    // Used up from the front, one per question; an empty list answers Cancel.
    QList<TModalResult> Answers;
    QStringList Questions;
    // Unset means Cancel in the date dialog. A date stays in force for all later dialogs until it
    // is changed or reset.
    std::optional<TDateTime> ChosenDate;
    // One date per dialog in the order they opened, so value(0) belongs to the first dialog of the
    // test.
    QList<TDateTime> DialogDefaults;
};

} // namespace

// The editors are checked by opening a saved record of each kind, the pages and panes by asking
// for the class that belongs to the kind.
TEST_F(NoteDiaryEditorsTest, EachKindOpensItsOwnEditorAndPageWithItsAllFieldsPane)
{
    EXPECT_NE(Open<TEditNoteForm>(TNote::InfoClass(), NewNote(QStringLiteral("A note"))), nullptr);
    EXPECT_NE(Open<TEditDiaryForm>(TDiary::InfoClass(), NewDiary(EncodeDate(2020, 3, 1), QStringLiteral("Entry"))),
              nullptr);
    auto sticky = TStickyNote::Create(NullID, false);
    sticky->SetContent(QStringLiteral("Sticky"));
    // Saved first, because the editor is opened by key and an unsaved record has none to give.
    sticky->Save();
    EXPECT_NE(Open<TEditStickyNoteForm>(TStickyNote::InfoClass(), sticky->Key()), nullptr);
    EXPECT_EQ(TInfoViewBaseForm::GetInfoViewForm(TNote::InfoClass()), TNoteViewForm::PageClass());
    EXPECT_EQ(TInfoViewBaseForm::GetInfoViewForm(TDiary::InfoClass()), TDiaryViewForm::PageClass());
    EXPECT_EQ(TInfoDetailsFrame::GetInfoDetailsFrameClass(TNote::ClassType())->ClassName(),
              QStringLiteral("TNoteAllFieldsFrame"));
    EXPECT_EQ(TInfoDetailsFrame::GetInfoDetailsFrameClass(TDiary::ClassType())->ClassName(),
              QStringLiteral("TDiaryAllFieldsFrame"));
    EXPECT_EQ(TInfoDetailsFrame::GetInfoDetailsFrameClass(TStickyNote::ClassType())->ClassName(),
              QStringLiteral("TStickyNoteAllFieldsFrame"));
}

TEST_F(NoteDiaryEditorsTest, ANoteWithoutTitleFocusesTheTitleElseTheContent)
{
    // Two cases: the empty title puts the focus on the title box, "Shopping" puts it on the
    // content.
    for (const QString& title : {QString(), QStringLiteral("Shopping")}) {
        auto note = TNote::Create(NullID, false);
        note->SetTitle(title);
        note->Save();
        TEditNoteForm* form = Open<TEditNoteForm>(TNote::InfoClass(), note->Key());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->edtTitle()->text(), title);
        // The cast gives both branches of the conditional one common pointer type.
        QWidget* expected = title.isEmpty() ? static_cast<QWidget*>(form->edtTitle()) : form->edtContent();
        EXPECT_EQ(form->GetFirstFocusControl(), expected) << title.toStdString();
        form->Close();
    }
}

TEST_F(NoteDiaryEditorsTest, TypingATitleReachesTheRecordAndIsSaved)
{
    const int32_t id = NewNote(QStringLiteral("Before"));
    TEditNoteForm* form = Open<TEditNoteForm>(TNote::InfoClass(), id);
    ASSERT_NE(form, nullptr);
    // Enters the text as a user would, so the path from the control to the record is tested too.
    EnterText(form->edtTitle(), QStringLiteral("After"));
    EXPECT_TRUE(form->IsModified());
    ASSERT_TRUE(form->SaveInfo());
    // A second object loaded by the same key shows what was stored, not what the editor still
    // holds.
    EXPECT_EQ(TNote::Create(id, false)->Title(), QStringLiteral("After"));
}

TEST_F(NoteDiaryEditorsTest, GoToADayWithoutEntryOpensANewOneOfThatDayInTheDefaultGroupElseTheFirst)
{
    const int32_t first = NewDiary(EncodeDate(2020, 2, 14), QStringLiteral("First"));
    NewDiary(EncodeDate(2020, 2, 14), QStringLiteral("Second"));
    // The editor starts on a third day, so reaching 14 February really needs a move.
    const int32_t other = NewDiary(EncodeDate(2020, 3, 1), QStringLiteral("Other"));
    TEditDiaryForm* form = Open<TEditDiaryForm>(TDiary::InfoClass(), other);
    ASSERT_NE(form, nullptr);

    // a day with two entries: the first found
    ChosenDate = EncodeDate(2020, 2, 14);
    form->GotoDate();
    EXPECT_EQ(DialogDefaults.value(0), EncodeDate(2020, 3, 10)); // the dialog starts today
    // The day has two entries. The editor takes the first ID the gateway lists, which is also the
    // one created first.
    EXPECT_EQ(form->InfoID(), TDiaryGateway::GetDiaryIDsOfDate(EncodeDate(2020, 2, 14)).first());
    EXPECT_EQ(form->InfoID(), first);
    // After the move the form's diary must be the record it now edits, not the one it was opened
    // with.
    EXPECT_EQ(form->Diary(), form->InfoObject());
    EXPECT_EQ(form->fraEditDiary()->edtTitle()->text(), QStringLiteral("First"));

    // a day without entry: a new one of that day, its year and month set, in the default group
    ChosenDate = EncodeDate(2019, 12, 31);
    form->GotoDate();
    // Asserted first, since the checks below make sense only for a new, unsaved entry.
    ASSERT_TRUE(form->IsNewInfo());
    TDiary* diary = form->Diary();
    ASSERT_NE(diary, nullptr);
    EXPECT_EQ(diary->Date(), EncodeDate(2019, 12, 31));
    // Year and month are values of their own beside the date, so setting the date has to bring
    // them along: 31 December 2019 gives 2019 and 12.
    EXPECT_EQ(diary->Year(), 2019);
    EXPECT_EQ(diary->Month(), 12);
    EXPECT_EQ(form->FolderID(), TInfoTypeMgr::Sole()->GetDefaultFolderID(TDiary::InfoClass()->InfoTypeID()));
    EXPECT_FALSE(form->fraEditDiary()->lblWeekYearMonthDayInfo()->text().isEmpty());

    // Cancel in the dialog goes nowhere
    ChosenDate.reset();
    form->GotoDate();
    // Still the unsaved entry of 31 December: a cancelled dialog neither moves the editor nor
    // throws the entry away.
    EXPECT_TRUE(form->IsNewInfo());
    EXPECT_EQ(form->Diary()->Date(), EncodeDate(2019, 12, 31));
}

TEST_F(NoteDiaryEditorsTest, RefusingTheSaveQuestionCancelsGoToNewAndPreviousDay)
{
    const int32_t id = NewDiary(EncodeDate(2020, 3, 1), QStringLiteral("Kept"));
    NewDiary(EncodeDate(2020, 2, 14), QStringLiteral("Elsewhere"));
    // The three commands share one signature, so a member pointer can run them all through the
    // same checks; the name only tells a failure apart.
    struct TCase {
        const char* Name;
        void (TEditDiaryForm::*Command)();
    };
    for (const TCase& c : {TCase{"Go to", &TEditDiaryForm::GotoDate}, TCase{"New", &TEditDiaryForm::NewDiary},
                           TCase{"Previous day", &TEditDiaryForm::NewBypastDiary}}) {
        TEditDiaryForm* form = Open<TEditDiaryForm>(TDiary::InfoClass(), id);
        ASSERT_NE(form, nullptr);
        EnterText(form->fraEditDiary()->edtTitle(), QStringLiteral("Changed"));
        // The date dialog would accept this day. If a command went on in spite of the refusal, it
        // would leave the entry and the ID check below would fail.
        ChosenDate = EncodeDate(2020, 2, 14);
        Questions.clear();
        // Exactly one answer is prepared, and the count below makes sure that exactly one question
        // was asked.
        Answers = {mrCancel};
        (form->*c.Command)();
        EXPECT_EQ(Questions.size(), 1) << c.Name;
        // Cancel has to leave everything as it was: the same record, the typed title and the
        // modified state.
        EXPECT_EQ(form->InfoID(), id) << c.Name;
        EXPECT_EQ(form->fraEditDiary()->edtTitle()->text(), QStringLiteral("Changed")) << c.Name;
        EXPECT_TRUE(form->IsModified()) << c.Name;
        form->Close();
        FlushDeletes();
    }
    // Read from the database after all three commands, so a hidden save by one of them would show
    // as "Changed".
    EXPECT_EQ(TDiary::Create(id, false)->Title(), QStringLiteral("Kept"));
}

TEST_F(NoteDiaryEditorsTest, APreviousDayAndMoveToChangeTheDatesAsChosen)
{
    const int32_t id = NewDiary(EncodeDate(2020, 3, 1), QStringLiteral("Moved"));
    TEditDiaryForm* form = Open<TEditDiaryForm>(TDiary::InfoClass(), id);
    ASSERT_NE(form, nullptr);
    // Move To starts at the entry's date; the new date is saved with the entry
    ChosenDate = EncodeDate(2020, 1, 20);
    form->ChangeDateOfDiary();
    // The clock says 10 March, so 1 March can only come from the entry itself.
    EXPECT_EQ(DialogDefaults.value(0), EncodeDate(2020, 3, 1));
    ASSERT_TRUE(form->SaveInfo());
    auto stored = TDiary::Create(id, false);
    EXPECT_EQ(stored->Date(), EncodeDate(2020, 1, 20));
    // The stored month went from 3 to 1 together with the date.
    EXPECT_EQ(stored->Month(), 1);

    ChosenDate = EncodeDate(2018, 7, 4);
    // The entry was saved above, so leaving it needs no question. If one came, it would be
    // answered with Cancel and the next assertion would fail.
    form->NewBypastDiary();
    ASSERT_TRUE(form->IsNewInfo());
    EXPECT_EQ(form->Diary()->Date(), EncodeDate(2018, 7, 4));
    EXPECT_EQ(form->Diary()->Year(), 2018);
    EXPECT_EQ(form->Diary()->Month(), 7);
}

TEST_F(NoteDiaryEditorsTest, TheDiaryPaneShowsTheDayLineOnlyForAnEntryWithADate)
{
    // Declared before the frame, so it exists while the frame is made and outlives it.
    TImagesForm images;
    // The frame is made without a parent, so the unique_ptr is its only owner.
    std::unique_ptr<TEditDiaryFrame> frame(TqvBaseFrame::Create<TEditDiaryFrame>(nullptr));
    EXPECT_TRUE(frame->lblWeekYearMonthDayInfo()->text().isEmpty());
    EXPECT_EQ(frame->cbIconKind()->count(), 6);  // none and five weathers
    EXPECT_EQ(frame->cbIconKind2()->count(), 7); // none and six moods
    // every icon but "none" shows its picture beside its name
    for (QComboBox* combo : {static_cast<QComboBox*>(frame->cbIconKind()), static_cast<QComboBox*>(frame->cbIconKind2())})
        for (int i = 0; i < combo->count(); ++i)
            EXPECT_EQ(combo->itemIcon(i).isNull(), i == 0) << combo->objectName().toStdString() << " " << i;
    auto diary = TDiary::Create(NewDiary(EncodeDate(2020, 3, 10), QStringLiteral("Day")), false);
    // The frame shows the diary but does not keep it alive; the test still holds the pointer and
    // lets go of it below.
    frame->SetDiary(diary.get());
    EXPECT_FALSE(frame->lblWeekYearMonthDayInfo()->text().isEmpty());
    EXPECT_FALSE(frame->lblWeekNumDayNumInfo()->text().isEmpty());
    EXPECT_EQ(frame->edtTitle()->text(), QStringLiteral("Day"));
    // the entry going away empties the pane
    diary.reset();
    // The frame has to notice the end of the record, or Diary() would return a pointer to a
    // deleted object.
    EXPECT_EQ(frame->Diary(), nullptr);
    EXPECT_TRUE(frame->lblWeekYearMonthDayInfo()->text().isEmpty());
    // the read-only pane has no hot keys
    frame->StripHotKey();
    EXPECT_FALSE(frame->lblTitle()->text().contains(QLatin1Char('&')));
    EXPECT_FALSE(frame->fraContactsCategories()->btnFolders()->text().contains(QLatin1Char('&')));
}

// The weather and mood lists drop down wide enough for their whole names, in
// the plain look and where a skin's style sheet has the list drawn as a menu
// (a check column and wider margins beside each picture).
TEST_F(NoteDiaryEditorsTest, TheWeatherAndMoodListsDropDownWithTheirWholeNames)
{
    TImagesForm images;
    // The style sheet belongs to the whole application. This puts it back when the test ends, also
    // when an assertion ends it early.
    const TClosingCall plainAgain([] { qApp->setStyleSheet(QString()); }, "putting the plain look back");
    const int32_t id = NewDiary(EncodeDate(2020, 3, 10), QStringLiteral("Day"));
    // The rule names only push buttons, but with any application style sheet Qt draws all widgets
    // through its style sheet style, which changes the room a list needs.
    for (const QString& sheet : {QString(), QStringLiteral("QPushButton { padding: 3px 10px; }")}) {
        SCOPED_TRACE(sheet.isEmpty() ? "plain look" : "a skin's style sheet");
        // Set before the editor is opened, so the form is built under the look being tested.
        qApp->setStyleSheet(sheet);
        auto* form = Open<TEditDiaryForm>(TDiary::InfoClass(), id);
        ASSERT_NE(form, nullptr);
        form->show();
        QCoreApplication::processEvents();
        for (QComboBox* combo : {static_cast<QComboBox*>(form->fraEditDiary()->cbIconKind()),
                                 static_cast<QComboBox*>(form->fraEditDiary()->cbIconKind2())}) {
            SCOPED_TRACE(combo->objectName().toStdString());
            combo->showPopup();
            QCoreApplication::processEvents();
            // The viewport is the part of the drop-down list on which the items are painted, and
            // its width decides whether a name fits.
            QWidget* list = combo->view()->viewport();
            ASSERT_TRUE(list->isVisible());
            TTextRecorder painted(list->size());
            // Paints the list once more, this time onto the recorder, where the texts can be read
            // back.
            list->render(&painted);
            // Starts at 1 because item 0 is the "none" entry. A shortened name is recorded with
            // its end cut off and so does not equal the full item text.
            for (int i = 1; i < combo->count(); ++i)
                EXPECT_TRUE(painted.Texts().contains(combo->itemText(i)))
                    << combo->itemText(i).toStdString() << " painted as: " << painted.Texts().join(", ").toStdString();
            // Closed before the next box opens its own list, so only one pop-up is open at a time.
            combo->hidePopup();
        }
        form->Close();
        // The form must be gone before the next round, which opens the same record under another
        // style sheet.
        FlushDeletes();
    }
}

TEST_F(NoteDiaryEditorsTest, TransparencyIsOfferedOnlyWhereWindowsCanBeTranslucent)
{
    auto note = TStickyNote::Create(NullID, false);
    note->SetContent(QStringLiteral("Glass"));
    // A stored value makes it possible to check that the box shows the note's setting even while
    // it is hidden.
    note->SettingsObj()->SetFormTransparency(30);
    note->Save();
    for (bool offered : {false, true}) {
        // Stands in for the question whether windows can be translucent, so both answers can be
        // tried on one machine. It has to be set before the form is made.
        TEditStickyNoteForm::SetTransparencyQuery([offered] { return offered; });
        std::unique_ptr<TEditStickyNoteForm> form(dynamic_cast<TEditStickyNoteForm*>(
            TEditInfoBaseForm::Create(TEditInfoRequest::ForEdit(TStickyNote::InfoClass(), note->Key()))));
        ASSERT_NE(form, nullptr);
        // isHidden() tells whether the control itself was hidden. isVisible() would also be false
        // just because the form is not on screen.
        EXPECT_EQ(form->lblTransparency()->isHidden(), !offered);
        EXPECT_EQ(form->cbTransparency()->isHidden(), !offered);
        // The list and its current value do not depend on the query; only the visibility does.
        EXPECT_EQ(form->cbTransparency()->count(), 10);
        EXPECT_EQ(form->cbTransparency()->currentData().toInt(), 30);
        // The closed form is deleted through the event queue, so the unique_ptr has to give it up
        // first, otherwise it would be deleted twice.
        form.release()->Close();
        FlushDeletes();
    }
    // The query is shared by all forms of the class, so it is emptied again for later tests.
    TEditStickyNoteForm::SetTransparencyQuery({});
}

TEST_F(NoteDiaryEditorsTest, UntickingAutosizeLeavesTheSizeAndTheWindowSettingsAreSaved)
{
    auto note = TStickyNote::Create(NullID, false);
    note->SetContent(QStringLiteral("Sized"));
    // The note is stored with autosize on, so that unticking the box is a real change.
    note->FormBoundsObj()->SetAutoSize(true);
    note->Save();
    TEditStickyNoteForm* form = Open<TEditStickyNoteForm>(TStickyNote::InfoClass(), note->Key());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->cbAutoSize()->isChecked());
    // Taken while autosize is still on; the stored bounds are compared with this at the end.
    const QRect bounds = form->StickyNote()->FormBoundsObj()->GetRect();
    form->cbAutoSize()->setChecked(false);
    form->cbAlwaysOnTop()->setChecked(true);
    // Looks the entry up by its value, so the test does not depend on its position in the list.
    form->cbTransparency()->setCurrentIndex(form->cbTransparency()->findData(50));
    // Window settings are tracked apart from the text. They alone must mark the form as changed,
    // and saving must clear the mark.
    EXPECT_TRUE(form->IsOtherDataModified());
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_FALSE(form->IsOtherDataModified());
    auto stored = TStickyNote::Create(note->Key(), false);
    // The bounds are the same after the save, so turning autosize off did not resize the note.
    EXPECT_EQ(stored->FormBoundsObj()->GetRect(), bounds);
    EXPECT_TRUE(stored->SettingsObj()->AlwaysOnTop());
    EXPECT_EQ(stored->SettingsObj()->FormTransparency(), 50);
}

TEST_F(NoteDiaryEditorsTest, ThePreviousDayCommandOfThePageOpensNothingOnCancelElseAnEntryInItsGroup)
{
    const int32_t group = NewFolder(QStringLiteral("Travel"), NullID, TDiary::InfoClass()->InfoTypeID());
    // The unique_ptr owns the page under its base type; page below is only a typed view of the
    // same object.
    std::unique_ptr<TInfoViewBaseForm> owner(TDiaryViewForm::PageClass()->Create(nullptr));
    auto* page = dynamic_cast<TDiaryViewForm*>(owner.get());
    ASSERT_NE(page, nullptr);
    page->SetInfoTypeID(TDiary::InfoClass()->InfoTypeID());
    // Makes "Travel" the group on display, which is the one a new entry is expected to join.
    page->ShowInfos(group);
    ASSERT_NE(page->DiaryFrame(), nullptr);
    EXPECT_FALSE(page->DiaryFrame()->lblTitle()->text().contains(QLatin1Char('&')));

    ChosenDate.reset();
    page->NewBypastDiary();
    // The pool lists the open editors; an empty pool shows that the cancelled command made none.
    EXPECT_TRUE(TEditInfoFormPool::Forms().isEmpty());

    ChosenDate = EncodeDate(2019, 11, 2);
    page->NewBypastDiary();
    // Asserted before first() is called, which must not be used on an empty list.
    ASSERT_EQ(TEditInfoFormPool::Forms().size(), 1);
    auto* form = dynamic_cast<TEditDiaryForm*>(TEditInfoFormPool::Forms().first());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FolderID(), group);
    EXPECT_EQ(form->Diary()->Date(), EncodeDate(2019, 11, 2));
    EXPECT_EQ(form->Diary()->Year(), 2019);
    EXPECT_EQ(form->Diary()->Month(), 11);
    ASSERT_TRUE(form->SaveInfo());
    // FolderID() above is what the editor intends; here the saved entry itself belongs to the
    // group.
    EXPECT_TRUE(form->Diary()->Folders()->IDs().contains(group));
}

TEST_F(NoteDiaryEditorsTest, TheDiaryPaneRescalesItsFixedSizesWithItsEditorAndItsPage)
{
    const int32_t id = NewDiary(EncodeDate(2020, 3, 10), QStringLiteral("Day"));
    auto* editor = Open<TEditDiaryForm>(TDiary::InfoClass(), id);
    ASSERT_NE(editor, nullptr);
    std::unique_ptr<TInfoViewBaseForm> owner(TDiaryViewForm::PageClass()->Create(nullptr));
    auto* page = dynamic_cast<TDiaryViewForm*>(owner.get());
    ASSERT_NE(page, nullptr);
    page->SetInfoTypeID(TDiary::InfoClass()->InfoTypeID());
    // The group is new and holds no entries, so the page's pane may have no day line to measure.
    page->ShowInfos(NewFolder(QStringLiteral("Days"), NullID, TDiary::InfoClass()->InfoTypeID()));
    ASSERT_NE(page->DiaryFrame(), nullptr);

    // All values are in pixels.
    struct TSizes {
        int DayLine, IconBox, Strip, Gap;
    };
    // Refreshes the day line first, so the labels are placed for the current scale before they are
    // measured. QRect::right() is the last pixel inside, hence the extra 1: a label ending at
    // pixel 99 and the next one starting at 108 have a gap of 108 - 99 - 1 = 8.
    const auto sizesOf = [](TEditDiaryFrame* AFrame) {
        AFrame->RefreshDayInfo();
        return TSizes{AFrame->pnlDayInfo()->minimumHeight(), AFrame->cbIconKind()->minimumWidth(),
                      AFrame->fraContactsCategories()->minimumHeight(),
                      AFrame->lblWeekNumDayNumInfo()->x() - AFrame->lblWeekYearMonthDayInfo()->geometry().right() - 1};
    };
    // The sizes are the 96 PPI values times PPI / 96, with halves rounded up. At 144 the factor is
    // 1.5: 26 gives 39, 120 gives 180, 30 gives 45 and 8 gives 12. At 120 it is 1.25: 26 gives
    // 32.5 and so 33, and 30 gives 37.5 and so 38.
    struct TCase {
        TqvBaseForm* Host;
        TEditDiaryFrame* Frame;
        int PPI;
        TSizes Sizes;
    } cases[] = {
        {editor, editor->fraEditDiary(), 144, {39, 180, 45, 12}},
        {page, page->DiaryFrame(), 120, {33, 150, 38, 10}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Host->metaObject()->className());
        const TSizes at96 = sizesOf(c.Frame);
        EXPECT_EQ(at96.DayLine, 26);
        EXPECT_EQ(at96.IconBox, 120);
        EXPECT_EQ(at96.Strip, 30);
        // The new resolution comes first and the old one second. The call goes to the host form,
        // and the pane inside has to follow.
        c.Host->ChangeScale(c.PPI, 96);
        EXPECT_EQ(c.Frame->PixelsPerInch(), c.PPI);
        const TSizes scaled = sizesOf(c.Frame);
        EXPECT_EQ(scaled.DayLine, c.Sizes.DayLine);
        EXPECT_EQ(scaled.IconBox, c.Sizes.IconBox);
        EXPECT_EQ(c.Frame->cbIconKind2()->minimumWidth(), c.Sizes.IconBox);
        EXPECT_EQ(scaled.Strip, c.Sizes.Strip);
        // Without a day line the distance between the two labels says nothing, so the gap is
        // compared only when there is text.
        if (!c.Frame->lblWeekYearMonthDayInfo()->text().isEmpty()) {
            EXPECT_EQ(at96.Gap, 8);
            EXPECT_EQ(scaled.Gap, c.Sizes.Gap);
        }
        // and back
        c.Host->ChangeScale(96, c.PPI);
        // The way back must not drift through rounding: 33 * 96 / 120 is 26.4 and 38 * 96 / 120 is
        // 30.4, which have to end at 26 and 30 again.
        const TSizes back = sizesOf(c.Frame);
        EXPECT_EQ(back.DayLine, 26);
        EXPECT_EQ(back.IconBox, 120);
        EXPECT_EQ(back.Strip, 30);
    }
}

TEST_F(NoteDiaryEditorsTest, TwoEntriesOfOneDayExportUnderTheDayAndASecondFreeName)
{
    // Both entries share one day and so compete for the same file name; their titles and contents
    // differ.
    const int32_t first = NewDiary(EncodeDate(2019, 12, 31), QStringLiteral("Eve"), QStringLiteral("Fireworks"));
    const int32_t second = NewDiary(EncodeDate(2019, 12, 31), QStringLiteral("Late"), QStringLiteral("Midnight"));
    std::unique_ptr<TInfoViewBaseForm> owner(TDiaryViewForm::PageClass()->Create(nullptr));
    TInfoViewBaseForm* page = owner.get();
    page->SetInfoTypeID(TDiary::InfoClass()->InfoTypeID());
    page->ShowAllInfos();
    // the diary pane shows the focused entry
    ASSERT_NE(dynamic_cast<TDiaryViewForm*>(page)->DiaryFrame()->Diary(), nullptr);
    EXPECT_FALSE(dynamic_cast<TDiaryViewForm*>(page)->DiaryFrame()->lblWeekYearMonthDayInfo()->text().isEmpty());
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    // Answers the folder dialog with the temporary folder. AChosen says that a folder was picked,
    // while the return value says that the dialog was answered.
    FAnswerer.OnSelectDirectory = [&target](const QString&, const QString&, QString& ADirectory, bool& AChosen) {
        ADirectory = target.path();
        AChosen = true;
        return true;
    };
    // both selected
    TqvGridView* view = page->grdListMainView();
    TDataSet* dataSet = page->InfoViewDataSet()->DataSet();
    const int key = dataSet->FindField(QStringLiteral("C_ID"))->Index();
    // The first match clears whatever the page had selected on its own; the second is added to it.
    bool firstRow = true;
    for (int row = 0; row < dataSet->RecordCount(); ++row) {
        const int32_t id = dataSet->RecordValue(row, key).toInt();
        if (id != first && id != second)
            continue;
        // Moves the current row and selects it in one step, with the whole row taken each time.
        view->SelectionModel()->setCurrentIndex(view->DataController()->index(row, 0),
                                                firstRow ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                         : QItemSelectionModel::Select | QItemSelectionModel::Rows);
        firstRow = false;
    }
    QCoreApplication::processEvents();
    // With only one entry selected, the clash of names would not come up at all.
    ASSERT_EQ(page->GetSelectedRecordIDs().size(), 2);
    page->ExportToFile();
    // Hidden files are listed too, so anything extra left in the folder would spoil the count of
    // two.
    const QStringList files = QDir(target.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(',').toStdString();
    // The name is the day as two digits each for year, month and day: 31 December 2019 gives
    // 191231. One file has exactly this name; the other only has to start with it.
    EXPECT_TRUE(files.contains(QStringLiteral("Diary191231.rtf"))) << files.join(',').toStdString();
    for (const QString& file : files)
        EXPECT_TRUE(file.startsWith(QStringLiteral("Diary191231"))) << file.toStdString();
}

TEST_F(NoteDiaryEditorsTest, ASecondSpellCheckOfADesktopNoteWhileItsDialogIsOpenDoesNothing)
{
    // A copy, because the next line changes the shared list through the reference the function
    // returns.
    const QStringList folders = TRVAddictSpell3::SystemDictionaryFolders();
    TRVAddictSpell3::SystemDictionaryFolders() = {TestDataPath(QStringLiteral("spelling"))};
    // Drops the shared checker, so that the next Sole() call makes one that starts with the test
    // folder.
    TqvAddictSpell::FreeSole();
    TRVAddictSpell3* checker = TqvAddictSpell::Sole()->RVAddictSpell3();
    TSpellOptions options = checker->Options();
    options.Dictionary = QStringLiteral("en_TEST");
    checker->SetOptions(options);

    auto note = TStickyNote::Create(NullID, false);
    // The second word is the misspelt one, so the check has a place to stop.
    note->SetContent(QStringLiteral("hello wrold"));
    note->Save();
    TEditStickyNoteForm* form = Open<TEditStickyNoteForm>(TStickyNote::InfoClass(), note->Key());
    ASSERT_NE(form, nullptr);
    // The call returns while the dialog stays open, which is what makes a second call possible.
    form->SpellCheck();
    ASSERT_TRUE(checker->ShowingDialogForm());
    EXPECT_EQ(TqvAddictSpell::Sole()->CheckingControl(), form->mmContent());
    // Kept to compare with later: the second call must leave this very dialog in place.
    auto* dialog = qobject_cast<TqvSpellCheckDialog*>(checker->CheckDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(checker->CurrentWord(), QStringLiteral("wrold"));

    // The dialog, the current word and the text all have to be unchanged after this, so the
    // running check was neither restarted nor moved on.
    form->SpellCheck();
    QCoreApplication::processEvents();
    EXPECT_EQ(checker->CheckDialog(), dialog);
    EXPECT_EQ(checker->CurrentWord(), QStringLiteral("wrold"));
    EXPECT_EQ(form->mmContent()->toPlainText(), QStringLiteral("hello wrold"));

    // closing the editor ends the check that runs on its text
    form->Close();
    FlushDeletes();
    EXPECT_FALSE(checker->ShowingDialogForm());
    // The checker made for this test goes, and the folders are put back, so later tests start with
    // a new checker and the usual dictionaries.
    TqvAddictSpell::FreeSole();
    TRVAddictSpell3::SystemDictionaryFolders() = folders;
}
