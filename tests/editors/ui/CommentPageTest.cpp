// The Comment pages of the event and task editors: the full rich-text editor
// (both tool bars, every submenu, the attachment strip beside the text) next
// to the small comment box of the first page; formatted text typed there is
// stored with the record and comes back formatted, attachments added there are
// the record's own; and, while one occurrence of a series is edited, its own
// comment stays editable while the series' attachments are shown read-only.

#include "EditEventFrm.h"
#include "EditorsFileTest.h"
#include "EditTaskFrm.h"
#include "EditorsUIRegistration.h"
#include "Event.h"
#include "EventItem.h"
#include "EventTaskAttachmentFram.h"
#include "FixtureDataFile.h"
#include "InfoTypes.h"
#include "Task.h"
#include "ViewsTestSupport.h"
#include "qvAttachmentListEx.h"
#include "XoOpPrompts.h"
#include "qvDBAttachmentsEdit.h"
#include "qvDBRichViewEdit.h"
#include "qvDBRichViewEditFrm.h"
#include "qvDateUtils.h"
#include "qvDialogAnswers.h"
#include "qvRichViewUtils.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Lets the window catch up after a step that posts events, such as showing a page or closing a
// form. The tests have no running event loop, so without this call the widgets would still be in
// their earlier state when checked.
void Settle()
{
    // Several rounds, because handling one event can post further ones, for example a show event
    // that leads to a new layout.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Called outside an event loop, processEvents() leaves objects marked with deleteLater()
    // alive. Asking for DeferredDelete by name destroys them now, so a closed form is gone before
    // the next one opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ASSERT_TRUE returns from this helper alone. When the file cannot be opened the test is marked
// failed but its body runs on, and the later checks on the attachment fail as well.
void WriteFile(const QString& APath, const QByteArray& ABytes)
{
    // The file is closed by the destructor on return, so the bytes are on disk before the path is
    // handed to a strip or a list.
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
}

// The text of the document's fragments written in bold.
QString BoldText(const QTextDocument& ADocument)
{
    QString bold;
    // Walks block by block and, inside a block, fragment by fragment; a fragment is a run of text
    // in one character format. The pieces are joined without separators, so a text with bold "a"
    // and bold "b" in two paragraphs gives "ab", and plain text gives an empty string. Comparing
    // the result with the whole phrase therefore proves that no part of the phrase lost its
    // weight.
    for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid() && it.fragment().charFormat().fontWeight() >= QFont::Bold)
                bold += it.fragment().text();
    return bold;
}

// Types a bold phrase at the end of the editor's document as the user does:
// the bold command first, then the text.
void TypeBold(TqvDBRichViewEdit& AEdit, const QString& AText)
{
    TDBRichViewEditDx* text = AEdit.GetRichView();
    // The cursor moves before the bold command is given, because moving it takes over the
    // character format at the new place and would undo the choice made for the coming text.
    text->moveCursor(QTextCursor::End);
    AEdit.Frame()->Action(QStringLiteral("actFmtBold"))->trigger();
    text->insertPlainText(AText);
}

// Gives the strip that belongs to an editor's frame. The cast yields null when the frame has no
// strip or one of another class, so tests assert the pointer before they go on to count its
// entries.
TqvDBAttachmentsEdit* StripOf(TqvDBRichViewEdit& AEdit)
{
    AEdit.GetRichView();
    return qobject_cast<TqvDBAttachmentsEdit*>(AEdit.Frame()->AttachmentStrip());
}

// The folder a new record of this class belongs to by default, found through the class's numeric
// type ID. The helpers below file their records there.
int32_t FolderOf(TInfoClass AClass)
{
    return TInfoTypeMgr::Sole()->GetDefaultFolderID(AClass->InfoTypeID());
}

// Stores an event and returns just its key, since the tests open it in an editor or load it again
// by that key. ASet runs after the defaults are filled in and before Save(), so it can add to them
// or replace them, and its changes are part of the same save.
int32_t NewEvent(const std::function<void(TEvent&)>& ASet = {})
{
    TDomainObjectPtr<> object = TEvent::ClassType()->Create(NullID, false);
    auto* event = static_cast<TEvent*>(object.get());
    event->EnsureEditMode();
    event->SetName(QStringLiteral("Review"));
    // A TDateTime counts days, so an hour is 1/24: 9.0 / 24 = 0.375 is nine in the morning. The
    // division must be in floating point, as 9 / 24 would give 0. The occurrence test relies on
    // this start time to address one day of the series.
    event->SetStartTime(EncodeDate(2026, 3, 2) + 9.0 / 24);
    event->SetEndTime(EncodeDate(2026, 3, 2) + 10.0 / 24);
    // Cleared first, so that the event ends up in exactly one folder whatever a new record starts
    // with.
    event->Folders()->Clear();
    event->Folders()->Add(TIntegerDynArray{FolderOf(TEvent::InfoClass())});
    if (ASet)
        ASet(*event);
    event->Save();
    return event->Key();
}

// The task counterpart of NewEvent(). It takes no parameter, so its address fits the NewRecord
// pointer of the table below directly.
int32_t NewTask()
{
    TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
    auto* task = static_cast<TTask*>(object.get());
    task->EnsureEditMode();
    task->SetName(QStringLiteral("Report"));
    task->Folders()->Clear();
    task->Folders()->Add(TIntegerDynArray{FolderOf(TTask::InfoClass())});
    task->Save();
    return task->Key();
}

// What the tests need of one editor kind.
struct TCommentEditor {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* Name;
    // A function instead of the class itself, so it is called when a test runs and not while the
    // static table is being built.
    TInfoClass (*Class)();
    // The table the attachments test queries with SQL, going round the record classes.
    const char* Table;
    TDomainObjectPtr<> (*Load)(int32_t);
    int32_t (*NewRecord)();
    // Box is the small comment editor on the first page, Page the full one on the Comment page.
    // Both show the same column, which the storing test uses to check one through the other.
    TqvDBRichViewEdit* (*Box)(TEditInfoBaseForm&);
    TqvDBRichViewEdit* (*Page)(TEditInfoBaseForm&);
    // Brings the Comment page to the front. Page's frame may be missing until this has been called
    // and the events have been handled.
    void (*ShowPage)(TEditInfoBaseForm&);
    TEventTaskAttachmentFrame* (*Attachments)(TEditInfoBaseForm&);
};

// A cast to a reference throws std::bad_cast when the form is of another class, so a wrong pairing
// in the table ends the test with an error instead of running on with a bad pointer.
TEditEventForm& AsEvent(TEditInfoBaseForm& AForm)
{
    return dynamic_cast<TEditEventForm&>(AForm);
}

TEditTaskForm& AsTask(TEditInfoBaseForm& AForm)
{
    return dynamic_cast<TEditTaskForm&>(AForm);
}

// One row for each editor kind, so that the tests below are written once. The event form exposes
// its widgets as data members and the task form through methods; the lambdas hide that difference.
// They capture nothing, which lets them convert to plain function pointers. NewEvent() needs a
// lambda too, because its default argument is not part of its type and its address would not fit a
// pointer without parameters.
const TCommentEditor Editors[] = {
    {"Event", &TEvent::InfoClass, "T_Event", [](int32_t AKey) { return TEvent::ClassType()->Create(AKey, false); },
     [] { return NewEvent(); }, [](TEditInfoBaseForm& AForm) { return AsEvent(AForm).edtComment1; },
     [](TEditInfoBaseForm& AForm) { return AsEvent(AForm).edtComment2; },
     [](TEditInfoBaseForm& AForm) { AsEvent(AForm).pcMain->setCurrentWidget(AsEvent(AForm).tsComment); },
     [](TEditInfoBaseForm& AForm) { return AsEvent(AForm).AttachmentFrame(); }},
    {"Task", &TTask::InfoClass, "T_Task", [](int32_t AKey) { return TTask::ClassType()->Create(AKey, false); },
     &NewTask, [](TEditInfoBaseForm& AForm) { return AsTask(AForm).edtComment1(); },
     [](TEditInfoBaseForm& AForm) { return AsTask(AForm).edtComment2(); },
     [](TEditInfoBaseForm& AForm) { AsTask(AForm).pcMain()->setCurrentWidget(AsTask(AForm).tsComment()); },
     [](TEditInfoBaseForm& AForm) { return AsTask(AForm).AttachmentFrame(); }},
};

class CommentPageTest : public TEditorsFileTest {
protected:
    // Opens a stored record in its editor and waits until the window has settled. AExtData is
    // empty for the record itself; for an event it can carry the scheduled start of one
    // occurrence. The result can be null: a fatal assertion is not possible in a function that
    // returns a value, so the tests assert the pointer themselves.
    static TEditInfoBaseForm* Open(TInfoClass AClass, int32_t AKey, const QVariant& AExtData = {})
    {
        TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(AClass, AKey, NullID, AExtData));
        EXPECT_NE(form, nullptr);
        if (form) {
            form->resize(760, 600);
            // The window is really shown, since isVisible() is false for a child of a hidden
            // window and the tests check it on tool bars and strips.
            form->show();
            Settle();
        }
        return form;
    }
    // Closes the form and lets its pending deletion run. The tests do not touch the pointer
    // afterwards; they open the record again when they need a form.
    static void Close(TEditInfoBaseForm* AForm)
    {
        AForm->Close();
        Settle();
    }
};

// ----- Both editors

class CommentPageKindTest : public CommentPageTest, public ::testing::WithParamInterface<TCommentEditor> {};

// Checks the small box while the first page is showing, then turns to the Comment page and checks
// the full editor. The order matters, because the page's frame comes into being when the page is
// shown.
TEST_P(CommentPageKindTest, TheCommentPageHoldsTheFullEditorAndTheFirstPageTheSmallBox)
{
    const TCommentEditor& kind = GetParam();
    TEditInfoBaseForm* form = Open(kind.Class(), kind.NewRecord());
    ASSERT_NE(form, nullptr);

    // the small box is made with the window: no tool bars, no strip
    TqvDBRichViewEdit* box = kind.Box(*form);
    ASSERT_NE(box->Frame(), nullptr) << "made at once, not when first shown";
    EXPECT_FALSE(box->AdvancedEdit());
    EXPECT_FALSE(box->AllowEditAttachment());
    // isVisibleTo(box) asks whether the tool bar would show if the box did. A false result thus
    // means that the bar itself is hidden, not merely something around it.
    EXPECT_FALSE(box->Frame()->tbMain()->isVisibleTo(box));
    EXPECT_FALSE(box->Frame()->Action(QStringLiteral("actInsAttachment"))->isVisible());
    ASSERT_TRUE(box->Frame()->AttachmentStrip());
    EXPECT_FALSE(box->Frame()->AttachmentStrip()->isVisibleTo(box));

    // the page's editor, made when the page first shows, in full mode
    kind.ShowPage(*form);
    Settle();
    TqvDBRichViewEdit* page = kind.Page(*form);
    ASSERT_NE(page->Frame(), nullptr);
    TqvDBRichViewEditFrame* frame = page->Frame();
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(frame->tbMain()->isVisible());
    EXPECT_TRUE(frame->tbAdvance()->isVisible());
    QStringList submenus;
    // Counts the entries of the context menu that open a submenu and are visible; plain commands
    // and hidden submenus are left out. On a wrong count the texts found are printed.
    for (QAction* action : frame->pmEdit()->actions())
        if (action->isVisible() && action->menu())
            submenus << action->text();
    EXPECT_EQ(submenus.size(), 6) << submenus.join(QLatin1Char(',')).toStdString();
    for (const char* name : {"actInsAttachment", "actInsLinkToFile", "rvActionBackground", "rvActionItemProperties"}) {
        EXPECT_TRUE(frame->Action(QLatin1String(name))->isVisible()) << name;
        EXPECT_TRUE(frame->Action(QLatin1String(name))->isEnabled()) << name;
    }
    auto* strip = StripOf(*page);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->objectName(), QStringLiteral("aeAttachments"));
    EXPECT_EQ(strip->parentWidget()->objectName(), QStringLiteral("spltrAttachments"));
    EXPECT_FALSE(strip->ReadOnly());
    EXPECT_TRUE(strip->CanAdd());
    Close(form);
}

// Follows one bold phrase through typing, saving, a direct look at the stored column and a second
// opening, so that a failure shows at which stage the format was lost.
TEST_P(CommentPageKindTest, FormattedTextTypedOnTheCommentPageIsStoredAndReloadsFormatted)
{
    const TCommentEditor& kind = GetParam();
    const int32_t key = kind.NewRecord();
    TEditInfoBaseForm* form = Open(kind.Class(), key);
    ASSERT_NE(form, nullptr);
    kind.ShowPage(*form);
    Settle();
    TqvDBRichViewEdit* page = kind.Page(*form);
    TypeBold(*page, QStringLiteral("Bring the figures"));
    EXPECT_EQ(BoldText(*page->document()), QStringLiteral("Bring the figures"));
    ASSERT_TRUE(form->SaveInfo()) << Messages.join(QLatin1Char('\n')).toStdString();
    // the first page's box shows the same column
    EXPECT_EQ(kind.Box(*form)->toPlainText(), QStringLiteral("Bring the figures"));
    Close(form);

    // stored in the record's comment column, bold kept
    {
        // The record is loaded by key after the form has closed, so the text comes from a separate
        // object and not from the editor's document. The braces release it before the editor opens
        // the record again.
        TDomainObjectPtr<> record = kind.Load(key);
        QTextDocument stored;
        ASSERT_TRUE(TRichViewUtils::LoadFieldDocument(*static_cast<TInfoObject*>(record.get())->DataHolder()->DataSet(),
                                                      QStringLiteral("C_Comment"), stored));
        EXPECT_EQ(BoldText(stored), QStringLiteral("Bring the figures"));
    }

    // and shown bold again, on the page and in the box
    form = Open(kind.Class(), key);
    ASSERT_NE(form, nullptr);
    kind.ShowPage(*form);
    Settle();
    EXPECT_EQ(BoldText(*kind.Page(*form)->document()), QStringLiteral("Bring the figures"));
    EXPECT_EQ(BoldText(*kind.Box(*form)->document()), QStringLiteral("Bring the figures"));
    Close(form);
}

// Adds one file by Add() and one by AddLink(), then looks for both on the other page, in the
// stored column and in a reopened form.
TEST_P(CommentPageKindTest, AttachmentsAddedOnTheCommentPageAreKeptWithTheRecord)
{
    const TCommentEditor& kind = GetParam();
    // The folder and its files are removed when this object goes out of scope, so it is declared
    // ahead of everything that uses the paths.
    QTemporaryDir folder;
    const QString stored = folder.filePath(QStringLiteral("Agenda.txt"));
    const QString linked = folder.filePath(QStringLiteral("Budget.ods"));
    WriteFile(stored, "agenda");
    WriteFile(linked, "budget");
    const int32_t key = kind.NewRecord();
    TEditInfoBaseForm* form = Open(kind.Class(), key);
    ASSERT_NE(form, nullptr);
    kind.ShowPage(*form);
    Settle();
    TqvDBAttachmentsEdit* strip = StripOf(*kind.Page(*form));
    ASSERT_TRUE(strip);
    EXPECT_FALSE(strip->isVisible()) << "an empty strip hides itself";
    strip->Add(stored);
    strip->AddLink(linked);
    EXPECT_EQ(strip->Count(), 2);
    EXPECT_TRUE(strip->isVisible());
    // the Attachments page shows the same list
    EXPECT_EQ(kind.Attachments(*form)->aeAttachment()->Count(), 2);
    ASSERT_TRUE(form->SaveInfo()) << Messages.join(QLatin1Char('\n')).toStdString();
    Close(form);

    const QString list =
        Scalar(QStringLiteral("SELECT C_Attachments FROM %1 WHERE C_ID = %2").arg(QLatin1String(kind.Table)).arg(key))
            .toString();
    // The two entries are looked for differently: the added file by its name, the link by its full
    // path, as a link has to keep the place it points to.
    EXPECT_TRUE(list.contains(QStringLiteral("Agenda.txt"))) << list.toStdString();
    EXPECT_TRUE(list.contains(linked)) << list.toStdString();

    form = Open(kind.Class(), key);
    ASSERT_NE(form, nullptr);
    kind.ShowPage(*form);
    Settle();
    strip = StripOf(*kind.Page(*form));
    ASSERT_TRUE(strip);
    // Fatal, because the captions below are read by index. They come in the order of adding, and
    // the link's caption is the file name without its folder.
    ASSERT_EQ(strip->Count(), 2);
    EXPECT_EQ(strip->Caption(0), QStringLiteral("Agenda.txt"));
    EXPECT_EQ(strip->Caption(1), QStringLiteral("Budget.ods"));
    EXPECT_TRUE(strip->isVisible());
    Close(form);
}

INSTANTIATE_TEST_SUITE_P(EventAndTask, CommentPageKindTest, ::testing::ValuesIn(Editors),
                         [](const ::testing::TestParamInfo<TCommentEditor>& AInfo) {
                             // Gives test names ending in /Event and /Task in place of the default
                             // numbers.
                             return std::string(AInfo.param.Name);
                         });

// ----- One occurrence of a series

TEST_F(CommentPageTest, AnOccurrenceKeepsItsOwnCommentAndShowsTheSeriesAttachmentsReadOnly)
{
    QTemporaryDir folder;
    const QString linked = folder.filePath(QStringLiteral("Slides.odp"));
    WriteFile(linked, "slides");
    // A daily series without end, starting on 2 March 2026 at nine and carrying one linked file.
    // The lambda may hold the path by reference, since NewEvent() runs it before returning.
    const int32_t key = NewEvent([&linked](TEvent& AEvent) {
        AEvent.SetRecurrenceStartDate(EncodeDate(2026, 3, 2));
        AEvent.SetRecurrenceFrequency(1);
        AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        AEvent.SetRecurrencePattern(TRecurrencePattern::rpDaily);
        TqvAttachmentListEx list;
        list.AddLink(linked);
        AEvent.SetAttachments(list.AsString());
    });
    // The tenth occurrence: day one is 2 March, so day ten is 11 March. The same value opens the
    // window and later finds the occurrence's own record, so it has to match the scheduled start,
    // hour included.
    const TDateTime scheduled = EncodeDate(2026, 3, 11) + 9.0 / 24;
    auto* form = dynamic_cast<TEditEventForm*>(Open(TEvent::InfoClass(), key, QVariant(scheduled)));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->IsEditingOccurrence());
    form->pcMain->setCurrentWidget(form->tsComment);
    Settle();

    // the occurrence's comment is editable; the series' attachments are
    // shown, on the page and on the Attachments page, and cannot change
    TqvDBRichViewEdit* page = form->edtComment2;
    EXPECT_FALSE(page->ReadOnly());
    EXPECT_FALSE(page->GetRichView()->ReadOnly());
    EXPECT_TRUE(page->Frame()->tbMain()->isVisible());
    TqvDBAttachmentsEdit* strip = StripOf(*page);
    ASSERT_TRUE(strip);
    EXPECT_TRUE(strip->ReadOnly());
    EXPECT_FALSE(strip->CanAdd());
    ASSERT_EQ(strip->Count(), 1);
    EXPECT_EQ(strip->Caption(0), QStringLiteral("Slides.odp"));
    EXPECT_FALSE(page->Frame()->Action(QStringLiteral("actInsAttachment"))->isEnabled());
    EXPECT_FALSE(page->Frame()->Action(QStringLiteral("actInsLinkToFile"))->isEnabled());
    EXPECT_TRUE(form->AttachmentFrame()->ReadOnly());
    EXPECT_EQ(form->AttachmentFrame()->aeAttachment()->Count(), 1);
    // Calls the strip directly, past the disabled commands, to show that the strip itself refuses
    // additions while it is read-only.
    strip->AddLink(linked);
    EXPECT_EQ(strip->Count(), 1) << "nothing added to the series from an occurrence";

    TypeBold(*page, QStringLiteral("Only this time"));
    ASSERT_TRUE(form->SaveInfo()) << Messages.join(QLatin1Char('\n')).toStdString();
    // Saving must not turn the window into one for the whole series, or the next change would go
    // to the series.
    ASSERT_TRUE(form->IsEditingOccurrence());
    EXPECT_TRUE(StripOf(*page)->ReadOnly()) << "still an occurrence after saving";
    Close(form);

    {
        TDomainObjectPtr<> object = TEvent::ClassType()->Create(key, false);
        auto* event = static_cast<TEvent*>(object.get());
        QTextDocument series;
        TRichViewUtils::LoadFieldDocument(*event->DataHolder()->DataSet(), QStringLiteral("C_Comment"), series);
        EXPECT_TRUE(series.toPlainText().trimmed().isEmpty()) << "the series' comment is untouched";
        // The edited occurrence has a record of its own, found by its scheduled start. Null would
        // mean that the comment was not stored for this day, hence the fatal check before it is
        // used.
        TEventItem* item = event->GetSpecialItem(scheduled);
        ASSERT_NE(item, nullptr);
        QTextDocument own;
        ASSERT_TRUE(TRichViewUtils::LoadFieldDocument(*item->DataHolder()->DataSet(), QStringLiteral("C_Comment"), own));
        EXPECT_EQ(BoldText(own), QStringLiteral("Only this time"));
        EXPECT_TRUE(event->Attachments().contains(linked)) << "the series keeps its one attachment";
    }

    // reopened: the occurrence's comment bold again
    form = dynamic_cast<TEditEventForm*>(Open(TEvent::InfoClass(), key, QVariant(scheduled)));
    ASSERT_NE(form, nullptr);
    form->pcMain->setCurrentWidget(form->tsComment);
    Settle();
    EXPECT_EQ(BoldText(*form->edtComment2->document()), QStringLiteral("Only this time"));
    Close(form);

    // the whole series in a window: its attachments can change again
    form = dynamic_cast<TEditEventForm*>(Open(TEvent::InfoClass(), key));
    ASSERT_NE(form, nullptr);
    ASSERT_FALSE(form->IsEditingOccurrence());
    form->pcMain->setCurrentWidget(form->tsComment);
    Settle();
    // Opened without a scheduled time, the window shows the series. Its comment must still be
    // empty, as the text typed earlier belongs to 11 March alone.
    EXPECT_TRUE(form->edtComment2->document()->toPlainText().trimmed().isEmpty());
    strip = StripOf(*form->edtComment2);
    ASSERT_TRUE(strip);
    EXPECT_FALSE(strip->ReadOnly());
    EXPECT_EQ(strip->Count(), 1);
    EXPECT_TRUE(form->edtComment2->Frame()->Action(QStringLiteral("actInsAttachment"))->isEnabled());
    EXPECT_FALSE(form->AttachmentFrame()->ReadOnly());
    Close(form);
}

} // namespace
