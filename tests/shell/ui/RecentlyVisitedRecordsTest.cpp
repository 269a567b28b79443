// The Recently Visited Records window on the fixture data file: the rows of
// the stored ids in their order (records in the recycle bin and text that is
// no id left out), no query without ids, a removed id's row, Refresh, the
// tabs filled once, and what opens an editor.

#include "FixtureDataFile.h"
#include "InfoTypes.h"
#include "RecentlyVisitedRecordsFram.h"
#include "RecentlyVisitedRecordsFrm.h"
#include "RecordingEditInfoOpener.h"
#include "RecordsRegistration.h"
#include "ViewSetting.h"
#include "XoDBFileTestSupport.h"
#include "qvConnection.h"
#include "qvCxGrid.h"
#include "qvDialogAnswers.h"
#include "qvMultiLang.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the window and its per-kind frame against a real data file, with editors and message
// boxes replaced by objects that note what they are asked. A test puts a comma-separated text of
// ids into the kind's view setting, builds a frame or asks for the window, and compares the listed
// keys and the number of queries run. SetUp opens the file and picks the contact keys those texts
// are made of. The window is one shared instance reached through static calls, so TearDown frees
// it before the file is closed.
constexpr int32_t ContactKind = 1;
constexpr int32_t NoteKind = 5;

class RecentlyVisitedRecordsTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        // The record classes are registered before the file opens and unregistered after it
        // closes, so the file is never open without them.
        RegisterRecordUnits();
        const QString path = FilePath(QStringLiteral("Fixture.cvqw"));
        MakeFixtureDataFile(path);
        DBFile().Open(path, QString());
        TEditInfoForms::SetOpener(FOpener);
        // Message boxes are answered with OK at once, so that none waits for a user and stalls the
        // run.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        // three contacts of the fixture, by key
        const TInfoClass contact = TInfoTypeMgr::GetInfoClass(ContactKind);
        // Recycled contacts are left out, because the frame would not list them where a test
        // expects a row. Sorting by key makes Contacts ascend, which lets a test tell stored order
        // from key order.
        IDataSetSourcePtr rows = DBFile().Conn()->ExecuteReader(
            QStringLiteral("SELECT C_ID FROM %1 WHERE C_DeletedFlag = %2 ORDER BY C_ID")
                .arg(contact->GetTableName(), DBFile().Conn()->BoolToSQL(false)));
        for (rows->First(); !rows->Eof() && Contacts.size() < 3; rows->Next())
            Contacts << rows->FieldByName(QStringLiteral("C_ID")).AsInteger();
        // The tests index Contacts from 0 to 2. A fatal failure here skips the test body, but
        // TearDown still runs.
        ASSERT_EQ(Contacts.size(), 3);
    }
    void TearDown() override
    {
        // Some tests leave the window open and others never make one; this call has to cope with
        // both.
        TRecentlyVisitedRecordsForm::FreeForm();
        FScope.reset();
        TEditInfoForms::SetOpener(nullptr);
        // False after the test that closes the file itself, and when SetUp failed before opening
        // it.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }

    static TGeneralViewSetting* Visited(int32_t AKind)
    {
        return TRecentlyVisitedRecordIDs::GeneralViewSettingOf(AKind);
    }
    // The text need not be a list of ids: the tests also store words and SQL through here.
    void StoreIDs(int32_t AKind, const QString& AIDs) { Visited(AKind)->SetRecentlyVisitedRecordIDs(AIDs); }
    // Puts the contact into the recycle bin.
    void Recycle(int32_t AID)
    {
        const TInfoClass contact = TInfoTypeMgr::GetInfoClass(ContactKind);
        // Only the flag changes. The key stays in the stored id text, so it is up to the frame's
        // query to leave the contact out.
        Exec({QStringLiteral("UPDATE %1 SET C_DeletedFlag = %2 WHERE C_ID = %3")
                  .arg(contact->GetActualTableName(), DBFile().Conn()->BoolToSQL(true))
                  .arg(AID)});
    }
    // The frame has no parent, so the returned pointer owns it. Its rows are read by the time it
    // is handed out, which is why callers can look at RowIDs and QueryCount straight away.
    std::unique_ptr<TRecentlyVisitedRecordsFrame> Frame(int32_t AKind = ContactKind)
    {
        return std::unique_ptr<TRecentlyVisitedRecordsFrame>(
            TqvBaseFrame::Create<TRecentlyVisitedRecordsFrame>(nullptr, AKind));
    }
    // Turns positions in Contacts into the stored form: with the keys 4, 6 and 8, IDs({2, 0})
    // gives "8,4". Positions must lie between 0 and 2.
    QString IDs(std::initializer_list<int> AIndexes) const
    {
        QStringList ids;
        for (int index : AIndexes)
            ids << QString::number(Contacts[index]);
        return ids.join(QLatin1Char(','));
    }

    TIntegerDynArray Contacts;
    std::shared_ptr<TRecordingEditInfoOpener> FOpener = std::make_shared<TRecordingEditInfoOpener>();
    TqvFunctionDialogAnswerer FAnswerer;
    // Declared after FAnswerer, so it is destroyed first and does not outlive the answerer it was
    // given.
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    QStringList Messages;
};

} // namespace

TEST_F(RecentlyVisitedRecordsTest, ListsTheStoredIdsInTheirOrderWithoutRecycledRecordsOrText)
{
    // With the keys 4, 6 and 8 the first case stores "8,6,4" and 6 is recycled. That leaves 8 and
    // 4, the stored order, where sorting by key would put 4 first.
    Recycle(Contacts[1]);
    // Queries is 1 when at least one piece of the text is a number and 0 when none is, since an IN
    // list needs a value.
    const struct {
        const char* Name;
        QString Stored;
        TIntegerDynArray Rows;
        int Queries;
    } rows[] = {
        {"7,3,9 with 3 recycled", IDs({2, 1, 0}), {Contacts[2], Contacts[0]}, 1},
        {"a text between the ids", QStringLiteral("%1,x,%2").arg(Contacts[2]).arg(Contacts[0]),
         {Contacts[2], Contacts[0]}, 1},
        {"SQL in the stored text",
         QStringLiteral("%1) OR (1=1").arg(Contacts[0]), {}, 0},
        {"an id without a record", QStringLiteral("%1,999999").arg(Contacts[0]), {Contacts[0]}, 1},
        {"empty", QString(), {}, 0},
        {"nothing but text", QStringLiteral("x,,y"), {}, 0},
    };
    for (const auto& row : rows) {
        StoreIDs(ContactKind, row.Stored);
        // A new frame for each case starts its query count from zero, so the count covers this
        // case alone.
        const auto frame = Frame();
        EXPECT_EQ(frame->RowIDs(), row.Rows) << row.Name;
        EXPECT_EQ(frame->QueryCount(), row.Queries) << row.Name;
    }
}

TEST_F(RecentlyVisitedRecordsTest, TheQueryIsBuiltFromNumbersAlone)
{
    const TInfoClass contact = TInfoTypeMgr::GetInfoClass(ContactKind);
    TqvConnectionBase& conn = *DBFile().Conn();
    EXPECT_EQ(TRecentlyVisitedRecordsFrame::BuildQuery(contact, conn, {}), QString());
    // The keys need not exist, as only the text is built. It has no ORDER BY, and IN promises no
    // order, so the stored order has to be restored after the rows are read.
    EXPECT_EQ(TRecentlyVisitedRecordsFrame::BuildQuery(contact, conn, {7, 3, 9}),
              QStringLiteral("SELECT C_ID, %1, C_CreationTime, C_LastModificationTime FROM %2 WHERE C_DeletedFlag = "
                             "%3 AND C_ID IN (7,3,9)")
                  .arg(contact->GetNameFieldName(), contact->GetTableName(), conn.BoolToSQL(false)));
    // the stored text's numbers: anything else is passed over
    StoreIDs(ContactKind, QStringLiteral("7,3) OR (1=1,9;DROP TABLE X"));
    // Split at the commas, the pieces are "7", "3) OR (1=1" and "9;DROP TABLE X". A leading digit
    // is not enough: only the first piece is a number as a whole.
    EXPECT_EQ(Visited(ContactKind)->RecentlyVisitedRecordIDArray(), TIntegerDynArray({7}));
}

TEST_F(RecentlyVisitedRecordsTest, ARemovedIdLosesItsRowAndAVisitShowsAfterRefresh)
{
    StoreIDs(ContactKind, IDs({0, 1}));
    const auto frame = Frame();
    ASSERT_EQ(frame->RowIDs(), TIntegerDynArray({Contacts[0], Contacts[1]}));
    // Removed through the setting and not through the frame, so the frame has to be told of it to
    // drop the row.
    Visited(ContactKind)->RemoveRecentlyVisitedRecordID(Contacts[0]);
    EXPECT_EQ(frame->RowIDs(), TIntegerDynArray{Contacts[1]});
    // an id that has no row changes nothing
    frame->RecordIDRemoved(Visited(ContactKind), 999999);
    EXPECT_EQ(frame->RowIDs(), TIntegerDynArray{Contacts[1]});
    Visited(ContactKind)->AddRecentlyVisitedRecordID(Contacts[2]);
    EXPECT_EQ(frame->RowIDs(), TIntegerDynArray{Contacts[1]});
    frame->actRefresh()->trigger();
    // A new visit goes to the front of the stored ids, so Contacts[2] comes before Contacts[1].
    EXPECT_EQ(frame->RowIDs(), TIntegerDynArray({Contacts[2], Contacts[1]}));
    // One query on creation and one by Refresh; the removal and the visit ran none.
    EXPECT_EQ(frame->QueryCount(), 2);
}

TEST_F(RecentlyVisitedRecordsTest, EditOpensTheFocusedRecordAndAControlDoubleClickDoesNot)
{
    StoreIDs(ContactKind, IDs({0, 2}));
    const auto frame = Frame();
    TqvGridView* view = frame->grdListMainView();
    view->SetFocusedRecordIndex(-1);
    EXPECT_FALSE(frame->CanEditRecord());
    frame->actEdit()->trigger();
    EXPECT_TRUE(FOpener->Opened.isEmpty());
    EXPECT_EQ(frame->actEdit()->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(frame->actRefresh()->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));

    QAbstractItemView* table = frame->grdList()->ViewWidget(view);
    frame->resize(600, 300);
    frame->show();
    // The row gets its place on screen only when the shown frame has been laid out, and visualRect
    // below depends on that.
    QCoreApplication::processEvents();
    const QPoint onSecondRow = table->visualRect(table->model()->index(1, 1)).center();
    const auto doubleClick = [&](Qt::KeyboardModifiers AModifiers) {
        QMouseEvent event(QEvent::MouseButtonDblClick, onSecondRow, table->viewport()->mapToGlobal(onSecondRow),
                          Qt::LeftButton, Qt::LeftButton, AModifiers);
        QCoreApplication::sendEvent(table->viewport(), &event);
    };
    // The clicks with a modifier go first, while Opened is still empty, so an editor opened by
    // either would show.
    doubleClick(Qt::ControlModifier);
    doubleClick(Qt::ShiftModifier);
    EXPECT_TRUE(FOpener->Opened.isEmpty());
    doubleClick(Qt::NoModifier);
    const QString contactClass = TInfoTypeMgr::GetInfoClass(ContactKind)->ClassName();
    // Row 1 holds Contacts[2], the second stored id. NullID stands in the folder's place, as the
    // request names none.
    EXPECT_EQ(FOpener->Opened, QStringList{QStringLiteral("%1 %2 %3").arg(contactClass).arg(Contacts[2]).arg(NullID)});

    FOpener->Opened.clear();
    view->SetFocusedRecordIndex(0);
    EXPECT_TRUE(frame->CanEditRecord());
    frame->actEdit()->trigger();
    EXPECT_EQ(FOpener->Opened, QStringList{QStringLiteral("%1 %2 %3").arg(contactClass).arg(Contacts[0]).arg(NullID)});
}

TEST_F(RecentlyVisitedRecordsTest, TheWindowHasATabPerKindFilledOnceWhenShown)
{
    StoreIDs(ContactKind, IDs({0}));
    StoreIDs(NoteKind, QString());
    TRecentlyVisitedRecordsForm* form = TRecentlyVisitedRecordsForm::GetForm(ContactKind);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Recently Visited Records"));
    ASSERT_EQ(form->pcMain()->count(), 11);
    EXPECT_EQ(form->pcMain()->tabText(0), TInfoTypeMgr::GetInfoClass(ContactKind)->InfoTypePluralName());
    EXPECT_EQ(form->pcMain()->currentIndex(), 0);
    TRecentlyVisitedRecordsFrame* contacts = form->FrameOf(ContactKind);
    ASSERT_NE(contacts, nullptr);
    EXPECT_EQ(form->FrameOf(NoteKind), nullptr);
    EXPECT_EQ(contacts->QueryCount(), 1);

    // another kind: its tab is filled; the contacts' tab is not read again
    EXPECT_EQ(TRecentlyVisitedRecordsForm::GetForm(NoteKind), form);
    // Kind 1 has tab 0 and kind 5 has tab 4: for both, the index is the kind less one.
    EXPECT_EQ(form->pcMain()->currentIndex(), 4);
    ASSERT_NE(form->FrameOf(NoteKind), nullptr);
    // The tab is filled, yet without stored ids there was nothing to query.
    EXPECT_EQ(form->FrameOf(NoteKind)->QueryCount(), 0);
    EXPECT_EQ(TRecentlyVisitedRecordsForm::GetForm(ContactKind), form);
    EXPECT_EQ(form->FrameOf(ContactKind), contacts);
    EXPECT_EQ(contacts->QueryCount(), 1);
    TRecentlyVisitedRecordsForm::FreeForm();
    EXPECT_EQ(TRecentlyVisitedRecordsForm::Instance(), nullptr);
    // Freeing again with no window left must do no harm, as TearDown does just that after this
    // test.
    TRecentlyVisitedRecordsForm::FreeForm();
}

// The window opens wide enough for its columns side by side, and each column
// is wide enough for its caption and for the texts of its rows (the dates and
// times on one line).
TEST_F(RecentlyVisitedRecordsTest, TheWindowOpensWideEnoughForItsColumnsAndTheirTexts)
{
    StoreIDs(ContactKind, IDs({0, 1, 2}));
    TRecentlyVisitedRecordsForm* form = TRecentlyVisitedRecordsForm::GetForm(ContactKind);
    ASSERT_NE(form, nullptr);
    form->show();
    QCoreApplication::processEvents();
    TRecentlyVisitedRecordsFrame* contacts = form->FrameOf(ContactKind);
    ASSERT_NE(contacts, nullptr);
    auto* table = qobject_cast<QTableView*>(contacts->grdList()->ViewWidget(contacts->grdListMainView()));
    ASSERT_NE(table, nullptr);
    QHeaderView* header = table->horizontalHeader();
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int total = 0;
    for (int section = 0; section < header->count(); ++section) {
        // Hidden columns, such as the one for the id, take no room and show no text.
        if (header->isSectionHidden(section))
            continue;
        total += header->sectionSize(section);
        const QString caption = table->model()->headerData(section, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(section), contacts->grdList()->HeaderWidthOfCaption(caption))
            << caption.toStdString();
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QString text = table->model()->index(row, section).data().toString();
            EXPECT_GE(header->sectionSize(section), table->fontMetrics().horizontalAdvance(text) + margin)
                << text.toStdString();
        }
    }
    // With columns of 200, 120 and 120 the viewport must be at least 440 wide, or the user would
    // have to scroll sideways.
    EXPECT_GE(table->viewport()->width(), total);
    TRecentlyVisitedRecordsForm::FreeForm();
}

TEST_F(RecentlyVisitedRecordsTest, TheCaptionIsChineseInTheChineseLanguagesOnly)
{
    TRecentlyVisitedRecordsForm* form = TRecentlyVisitedRecordsForm::GetForm(ContactKind);
    ASSERT_NE(form, nullptr);
    const struct {
        const char* File;
        const char* Caption;
    } rows[] = {
        {"Chinese_Simpl", "最近访问记录"},
        {"Chinese_Trad", "最近訪問記錄"},
        {"German", "Recently Visited Records"},
    };
    // One window is relabelled for each language in turn. German comes last, which also shows that
    // a Chinese caption does not stick.
    for (const auto& row : rows) {
        const QString name = QLatin1String(row.File);
        WriteLocalIni(name, QByteArray());
        // The three files share one LangID and differ in their names, so the caption cannot be
        // chosen by the LangID.
        WriteProgramFile(QStringLiteral("Language/") + name + QStringLiteral(".lng"),
                         "\xEF\xBB\xBF[General]\r\nLanguageName=" + name.toUtf8() + "\r\nLangID=04\r\n");
        TqvMultiLang::Sole()->Localize(name + QStringLiteral(".lng"), false);
        form->Localize();
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(row.Caption)) << row.File;
    }
}

TEST_F(RecentlyVisitedRecordsTest, WithoutAnOpenFileGetFormMakesNothing)
{
    DBFile().Close({}, false, false);
    EXPECT_EQ(TRecentlyVisitedRecordsForm::GetForm(ContactKind), nullptr);
    EXPECT_EQ(TRecentlyVisitedRecordsForm::Instance(), nullptr);
}

TEST_F(RecentlyVisitedRecordsTest, TheGridLayoutIsKeptInTheKindsView)
{
    StoreIDs(ContactKind, IDs({0}));
    {
        // This frame is gone at the end of the block, so the second one can know the width only
        // from what was stored.
        const auto frame = Frame();
        frame->grdListMainView()->FindItemByName(QStringLiteral("grdListMainViewTitle"))->SetWidth(333);
    }
    const auto again = Frame();
    EXPECT_EQ(again->grdListMainView()->FindItemByName(QStringLiteral("grdListMainViewTitle"))->Width(), 333);
    EXPECT_FALSE(again->grdListMainView()->FindItemByName(QStringLiteral("grdListMainViewID"))->Visible());
}
