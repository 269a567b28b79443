// The search pane (its scope condition on a fixture file, run on Firebird,
// its module gate and both modes) and the recycle bin (the manager's
// all-or-nothing emptying, the pane's caption, gate and errors).

#include "ViewsPageFileTest.h"

#include "AdvancedFindNavigatorFram.h"
#include "Contact.h"
#include "Exception.h"
#include "Folder.h"
#include "ImagesFrm.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "KeyboardWalk.h"
#include "MultiUserTestSupport.h"
#include "NavigationPaneFit.h"
#include "Note.h"
#include "NavigatorModuleLogin.h"
#include "RecycleBinManager.h"
#include "RecycleBinNavigatorFram.h"
#include "UserRights.h"
#include "WorkPageFormIntf.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"
#include "qvTreeListUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The kinds are numbered from 1, and the tests rely on it: the check boxes and the bin's tree
// nodes are reached at kind - 1 (the diary, 4, at index 3), and loops over all kinds run from 1 to
// 11. The SQL below writes the contact kind as a plain 1.
constexpr int32_t ContactKind = 1;
constexpr int32_t EventKind = 2;
constexpr int32_t DiaryKind = 4;
constexpr int32_t NoteKind = 5;
constexpr int32_t PasswordKind = 7;
constexpr int32_t FavoriteURLKind = 11;

// The main window as the panes see it: it makes the pages asked for and
// records what it is told.
class TPagesListener : public IWorkPageNavigatorListener {
public:
    QStringList Classes;
    QStringList Captions;
    int Shown = 0;
    bool Accept = true;
    // Handed out by CheckCurrWorkPageData whatever Accept says, so a test that refuses sets both.
    QString Refusal;
    // Owns the widget of each page made. Current is only a pointer to the latest page, so it is
    // good only while that page's widget is still in here.
    std::vector<std::unique_ptr<QWidget>> Pages;
    IWorkPageForm* Current = nullptr;
    // The page is created without a parent, so Pages has to take its widget. Earlier pages stay
    // alive when a new one is shown and go only in TearDown, so a pane that still refers to an
    // older page during a test does not meet a deleted one.
    IWorkPageForm* ShowWorkPageOfClass(TWorkPageFormClass APageClass) override
    {
        Classes << APageClass->ClassName();
        Current = APageClass->CreateWorkPage(nullptr);
        Pages.emplace_back(Current->WorkPageWidget());
        return Current;
    }
    void WorkPageShown() override { ++Shown; }
    IWorkPageForm* CurrWorkPage() const override { return Current; }
    IWorkPageNavigator* GetActiveWorkPageNavigator() override { return nullptr; }
    bool CheckCurrWorkPageData(QString& AErrMsg) override
    {
        AErrMsg = Refusal;
        return Accept;
    }
    void SaveCurrWorkPageData() override {}
    void SetCurrWorkPageCaption(const QString& ACaption) override { Captions << ACaption; }
};

// Answers the module logins and records what is asked.
class TModuleLogins {
public:
    // Setting a handler gives back the one it replaces, and both are kept for the destructor. The
    // lambdas hold this, so the object must stay where it is for as long as they are installed.
    TModuleLogins()
    {
        FPreviousLogin = TNavigatorModuleLogin::SetLogin([this](TXoModuleKind AModule, QWidget*) {
            Asked.push_back(AModule);
            return Grant;
        });
        FPreviousNeeds = TNavigatorModuleLogin::SetNeedsLogIn([this](TXoModuleKind AModule) {
            // Only the presence of the key counts, not its value: an entry set to false would lock
            // the module as well.
            return Locked.count(AModule) != 0;
        });
    }
    // The tests keep this object as a local, so the handlers are put back when the test body ends,
    // before TearDown destroys the panes. Without this the handlers would go on pointing to a dead
    // object.
    ~TModuleLogins()
    {
        TNavigatorModuleLogin::SetLogin(FPreviousLogin);
        TNavigatorModuleLogin::SetNeedsLogIn(FPreviousNeeds);
    }
    std::vector<TXoModuleKind> Asked;
    std::map<TXoModuleKind, bool> Locked;
    bool Grant = true;

private:
    TNavigatorModuleLogin::TLogin FPreviousLogin;
    TNavigatorModuleLogin::TNeedsLogIn FPreviousNeeds;
};

class PanesFileTest : public TViewsPageFileTest {
protected:
    // The panes go first because they were given a raw pointer to Listener and may refer to its
    // pages. The pages follow, and the base class tears down last, when no widget of the test is
    // left.
    void TearDown() override
    {
        FFind.reset();
        FBin.reset();
        Listener.Pages.clear();
        TViewsPageFileTest::TearDown();
    }
    static TqvConnectionBase* Conn() { return TXoDBFileBase::Sole()->Conn(); }
    // Runs one statement in a transaction of its own. Commit is reached only if the statement did
    // not throw, and each call is committed before the next one starts.
    static void Exec(const QString& ASQL)
    {
        TqvTransactionScope trans(*Conn());
        Conn()->ExecuteNonQuery(ASQL);
        trans.Commit();
    }
    // Reads the first column of the first row as an integer, so it serves for an ID as well as for
    // a COUNT. There is no check for an empty result: the query has to yield a row.
    static int Count(const QString& ASQL)
    {
        IDataSetSourcePtr rows = Conn()->ExecuteQuery(ASQL, TqvDataSetType::dstReader);
        rows->First();
        return rows->Fields()[0]->AsInteger();
    }
    // Groups are looked up by name, so the tests do not depend on the numbering in the fixture
    // file. The type condition keeps out a group of the same name that belongs to another kind.
    static int32_t GroupID(const QString& AName)
    {
        return Count(QStringLiteral("SELECT C_ID FROM T_Folder WHERE C_InfoTypeID = 1 AND C_Name = '%1'").arg(AName));
    }
    // The folders are cleared before the group is added, so the contact belongs to AGroupID alone,
    // whatever a new contact starts with. The key is read after Save, when the record is stored.
    static int32_t NewContact(const QString& AName, int32_t AGroupID)
    {
        TDomainObjectPtr<TContact> contact = TContact::Create(NullID, false);
        contact->EnsureEditMode();
        contact->SetTitle(AName);
        contact->Folders()->Clear();
        contact->Folders()->Add(TIntegerDynArray{AGroupID});
        contact->Save();
        return contact->Key();
    }
    // Made on first use and then kept, so every call within a test gives the same pane with the
    // state it has reached. It has no parent; the unique_ptr owns it until TearDown.
    TAdvancedFindNavigatorFrame* Find()
    {
        if (!FFind)
            FFind.reset(TqvBaseFrame::Create<TAdvancedFindNavigatorFrame>(nullptr));
        return FFind.get();
    }
    TRecycleBinNavigatorFrame* Bin()
    {
        if (!FBin)
            FBin.reset(TqvBaseFrame::Create<TRecycleBinNavigatorFrame>(nullptr));
        return FBin.get();
    }
    // Replaces the selection; an empty list leaves nothing selected. A failed ASSERT leaves only
    // this helper, not the calling test, which then runs on with the groups selected so far.
    static void SelectGroups(QTreeWidget* ATree, const QList<int32_t>& AIDs)
    {
        ATree->clearSelection();
        for (int32_t id : AIDs) {
            QTreeWidgetItem* node = TTreeViewUtils::FindNode(ATree, id);
            ASSERT_NE(node, nullptr) << id;
            node->setSelected(true);
        }
    }
    TPagesListener Listener;

private:
    std::unique_ptr<TAdvancedFindNavigatorFrame> FFind;
    std::unique_ptr<TRecycleBinNavigatorFrame> FBin;
};

} // namespace

// ----- The search pane

TEST_F(PanesFileTest, TheScopeNeverLetsDeletedRecordsThroughAndFollowsTheGroups)
{
    TAdvancedFindNavigatorFrame* find = Find();
    find->ShowWorkPage(TWorkPageKind::wpkAdvancedFind, ContactKind);
    const int32_t work = GroupID(QStringLiteral("Work"));
    const int32_t colleagues = GroupID(QStringLiteral("colleagues"));
    const int32_t family = GroupID(QStringLiteral("family"));
    // BoolToSQL supplies the literal, so the expected text follows the connection's way of writing
    // a boolean.
    const QString deletedFalse = QStringLiteral("C_DeletedFlag=") + Conn()->BoolToSQL(false);
    // The text is filled in two steps. arg replaces the lowest marker left, so the table name
    // takes %1 here and %2 remains for the group list that each case passes later:
    // exists.arg("3,4") ends in "C_FolderID IN (3,4))".
    const QString exists = QStringLiteral(" AND EXISTS (SELECT C_FolderID FROM T_InfoFolder WHERE C_InfoTypeID = 1 AND "
                                          "C_InfoID = %1.C_ID AND C_FolderID IN (%2))")
                               .arg(TContact::InfoClass()->GetTableName());
    struct Case {
        const char* Name;
        bool MemberOf;
        QList<int32_t> Selected;
        bool IncludeSub;
        // Compared as text, so spacing and the order of the group IDs matter, not just the meaning
        // of the condition.
        QString Expected;
    };
    // The first case selects Work although the scope is unlimited, which shows that the selection
    // is ignored then. With no group selected the condition is 1<>1, which no record meets. Work
    // with its subgroups gives Work and colleagues. In the last case Work is selected before
    // family, yet family comes first in the result: the order is the tree's and not that of the
    // selection.
    const QList<Case> cases = {
        {"unlimited", false, {work}, true, deletedFalse},
        {"belonging to no group", true, {}, true, QStringLiteral("1<>1")},
        {"a branch with its subgroups", true, {work}, true,
         deletedFalse + exists.arg(QStringLiteral("%1,%2").arg(work).arg(colleagues))},
        {"the group alone", true, {work}, false, deletedFalse + exists.arg(work)},
        {"two groups in the tree's order (by name), parents first", true, {work, family}, true,
         deletedFalse + exists.arg(QStringLiteral("%1,%2,%3").arg(family).arg(work).arg(colleagues))},
    };
    for (const Case& c : cases) {
        (c.MemberOf ? find->rbMemberOf() : find->rbAny())->click();
        // Set afresh in each round, like the mode and the selection, because all cases share one
        // pane and would otherwise inherit the state of the case before.
        find->cbIncludeSubFolders()->setChecked(c.IncludeSub);
        SelectGroups(find->tvFolders(), c.Selected);
        EXPECT_EQ(find->GetAsSQL(), c.Expected) << c.Name;
        EXPECT_EQ(find->GetFoldersCondition(), c.Expected) << c.Name;
        EXPECT_EQ(find->tvFolders()->isEnabled(), c.MemberOf) << c.Name;
        EXPECT_EQ(find->cbIncludeSubFolders()->isEnabled(), c.MemberOf) << c.Name;
    }
    EXPECT_EQ(find->GetInfoTypeIDs(), TIntegerDynArray{ContactKind});
}

// The keyboard in the find pane, unlimited and belonging to groups: every
// label's letter leads to its box, no letter is taken twice.
TEST_F(PanesFileTest, EveryLetterOfTheFindPaneLeadsToItsBoxAndNoLetterIsTakenTwice)
{
    TAdvancedFindNavigatorFrame* find = Find();
    find->ShowWorkPage(TWorkPageKind::wpkAdvancedFind, ContactKind);
    find->resize(240, 600);
    ShowActive(find);
    // The walker passes in its check, and the lambda calls it once in each mode. The two modes
    // enable different controls, so one pass would not cover the pane.
    const QStringList faults = KeyboardWalk::WindowFaults(find, [&](const std::function<void()>& ACheck) {
        find->rbAny()->click();
        ACheck();
        find->rbMemberOf()->click();
        ACheck();
    });
    EXPECT_EQ(faults, QStringList());
    find->hide();
}

TEST_F(PanesFileTest, TheScopeRunOnFirebirdFindsTheGroupsRecordsAndNoDeletedOne)
{
    const int32_t work = GroupID(QStringLiteral("Work"));
    const int32_t colleagues = GroupID(QStringLiteral("colleagues"));
    const int32_t inWork = NewContact(QStringLiteral("In Work"), work);
    const int32_t inColleagues = NewContact(QStringLiteral("In colleagues"), colleagues);
    const int32_t deleted = NewContact(QStringLiteral("Deleted colleague"), colleagues);
    NewContact(QStringLiteral("In family"), GroupID(QStringLiteral("family")));
    // The contact is flagged directly in the table, so its link to colleagues stays. It would
    // therefore be found with the subgroups included if the scope did not test the flag.
    Exec(QStringLiteral("UPDATE T_Contact SET C_DeletedFlag = %1 WHERE C_ID = %2").arg(Conn()->BoolToSQL(true)).arg(deleted));

    TAdvancedFindNavigatorFrame* find = Find();
    find->ShowWorkPage(TWorkPageKind::wpkAdvancedFind, ContactKind);
    find->rbMemberOf()->click();
    SelectGroups(find->tvFolders(), {work});
    // Puts the pane's condition into a real query at the moment of the call, so each use sees the
    // current state of the controls. Sorting by ID makes the lists comparable: inWork was saved
    // before inColleagues and is expected first.
    auto found = [&] {
        QList<int32_t> ids;
        IDataSetSourcePtr rows = Conn()->ExecuteQuery(QStringLiteral("SELECT C_ID FROM %1 WHERE %2 ORDER BY C_ID")
                                                          .arg(TContact::InfoClass()->GetTableName(), find->GetAsSQL()),
                                                      TqvDataSetType::dstReader);
        for (rows->First(); !rows->Eof(); rows->Next())
            ids << rows->Fields()[0]->AsInteger();
        return ids;
    };
    find->cbIncludeSubFolders()->setChecked(true);
    EXPECT_EQ(found(), (QList<int32_t>{inWork, inColleagues}));
    find->cbIncludeSubFolders()->setChecked(false);
    EXPECT_EQ(found(), (QList<int32_t>{inWork}));
    // With no group selected the condition becomes 1<>1, which the server has to accept as valid
    // SQL and answer with no rows.
    find->tvFolders()->clearSelection();
    EXPECT_TRUE(found().isEmpty());
    // The expected number is counted rather than written out, because the unlimited scope also
    // finds the contacts that are in the fixture file already.
    find->rbAny()->click();
    EXPECT_EQ(found().size(), Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact WHERE C_DeletedFlag = %1")
                                        .arg(Conn()->BoolToSQL(false))));
}

TEST_F(PanesFileTest, LockedKindsAskTheirModulePasswordAndARefusalKeepsTheKind)
{
    TModuleLogins logins;
    struct Case {
        int32_t Kind;
        std::optional<TXoModuleKind> Module;
    };
    // Favourite addresses ask for the password manager's module, as passwords do. Events have no
    // module, and nullopt marks that no question may come. Locked stays empty throughout: choosing
    // a kind goes to the login handler even so.
    const Case cases[] = {{DiaryKind, TXoModuleKind::mkDiary},
                          {NoteKind, TXoModuleKind::mkNotes},
                          {PasswordKind, TXoModuleKind::mkPasswordManager},
                          {FavoriteURLKind, TXoModuleKind::mkPasswordManager},
                          {EventKind, std::nullopt}};
    TAdvancedFindNavigatorFrame* find = Find();
    find->SetListener(&Listener);
    for (const Case& c : cases) {
        // Every round starts again from contacts. The number of pages shown is read and Asked is
        // cleared only after that, so what this step causes is not counted as an effect of the
        // choice.
        find->ShowWorkPage(TWorkPageKind::wpkAdvancedFind, ContactKind);
        const int shown = Listener.Shown;
        logins.Asked.clear();
        logins.Grant = false;
        find->ChooseInfoType(c.Kind);
        if (c.Module) {
            EXPECT_EQ(logins.Asked, std::vector<TXoModuleKind>{*c.Module}) << c.Kind;
            EXPECT_EQ(find->InfoTypeID(), ContactKind) << c.Kind;
            EXPECT_EQ(Listener.Shown, shown) << "the page stays: " << c.Kind;
        } else {
            EXPECT_TRUE(logins.Asked.empty()) << c.Kind;
            EXPECT_EQ(find->InfoTypeID(), c.Kind);
        }
        // The same choice again, now granted, shows that a refusal leaves nothing behind that
        // blocks a later try. For events the kind was already reached by the first call, and
        // choosing it again has to leave it in place.
        logins.Grant = true;
        find->ChooseInfoType(c.Kind);
        EXPECT_EQ(find->InfoTypeID(), c.Kind);
        EXPECT_EQ(find->LastInfoTypeID(), c.Kind);
        EXPECT_EQ(Listener.Captions.last(),
                  QStringLiteral("Search %1").arg(TInfoTypeMgr::GetInfoClass(c.Kind)->InfoTypePluralName()));
    }
}

TEST_F(PanesFileTest, AFailingKindChoiceIsShownAndKeepsTheKind)
{
    TModuleLogins logins;
    TAdvancedFindNavigatorFrame* find = Find();
    find->SetListener(&Listener);
    find->ShowWorkPage(TWorkPageKind::wpkAdvancedFind, ContactKind);
    const int shown = Listener.Shown;
    // Replaces the handler that logins installed and keeps it for putting back. The new one
    // throws, as a login would that fails instead of being refused.
    TNavigatorModuleLogin::TLogin granting = TNavigatorModuleLogin::SetLogin([](TXoModuleKind, QWidget*) -> bool {
        throw EInvalidOperation(QStringLiteral("The module passwords cannot be read."));
    });
    Messages.clear();
    QComboBox* combo = find->cbInfoType();
    // The signal is emitted as if the user had picked the entry; changing the index from code
    // would not send activated. The slot runs within the emit, so the pane has to catch the error
    // itself and show it, or it would come out here.
    EXPECT_NO_THROW(emit combo->activated(combo->findData(DiaryKind)));
    // Put back before the ASSERT below, which may leave the test early.
    TNavigatorModuleLogin::SetLogin(granting);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("The module passwords cannot be read."))) << Messages[0].toStdString();
    EXPECT_EQ(find->InfoTypeID(), ContactKind);
    EXPECT_EQ(find->LastInfoTypeID(), ContactKind);
    EXPECT_EQ(Listener.Shown, shown) << "the page stays";
}

TEST_F(PanesFileTest, APageThatRefusesToBeLeftKeepsTheKindAndSaysSoOnce)
{
    TAdvancedFindNavigatorFrame* find = Find();
    find->SetListener(&Listener);
    find->ShowWorkPage(TWorkPageKind::wpkAdvancedFind, ContactKind);
    // Set only once the contact page is up, so the refusal concerns leaving that page. Events need
    // no module login, so the page's refusal is the only thing in the way of the choice.
    Listener.Accept = false;
    Listener.Refusal = QStringLiteral("The subject is missing.");
    Messages.clear();
    find->ChooseInfoType(EventKind);
    EXPECT_EQ(find->InfoTypeID(), ContactKind);
    // Comparing with a list of one entry checks the text and also that it was shown just once.
    EXPECT_EQ(Messages, QStringList{Listener.Refusal});
}

TEST_F(PanesFileTest, TheNullKindShowsTheAllKindsModeAndTheGlobalSearchPage)
{
    TModuleLogins logins;
    // Locked before the pane is made and the boxes are set up, because the diary's box is expected
    // to start unticked.
    logins.Locked[TXoModuleKind::mkDiary] = true;
    TAdvancedFindNavigatorFrame* find = Find();
    find->SetListener(&Listener);
    find->ShowWorkPage(TWorkPageKind::wpkAdvancedFind, NullID);

    EXPECT_EQ(find->InfoTypeID(), NullID);
    EXPECT_EQ(Listener.Classes.last(), QStringLiteral("TGlobalSearchResultForm"));
    EXPECT_EQ(Listener.Captions.last(), QStringLiteral("Global Search"));
    // An ASSERT, because the boxes are reached by index further down.
    ASSERT_EQ(find->InfoTypeCheckBoxes().size(), 11);
    // isVisibleTo tells whether a control would show if the pane were shown, so it works here
    // although the pane has not been shown yet.
    EXPECT_FALSE(find->pnlFolders()->isVisibleTo(find));
    EXPECT_FALSE(find->rbMemberOf()->isVisibleTo(find));
    EXPECT_TRUE(find->InfoTypeCheckBoxes()[0]->isVisibleTo(find));
    // at the navigation pane's default width (less a scroll bar) every kind's
    // caption shows whole
    const int width = NavigationPaneRoom(find);
    EXPECT_LE(find->minimumSizeHint().width(), width);
    // heightForWidth gives a negative value when the layout has no height that depends on the
    // width; the size hint is used then.
    find->resize(width, find->heightForWidth(width) > 0 ? find->heightForWidth(width) : find->sizeHint().height());
    find->show();
    // Lets the pending layout work finish, so that the captions are measured at their final sizes.
    QApplication::processEvents();
    ExpectWholeCaptionsWithin(find, width);
    find->hide();
    // All kinds in ascending order without the diary: 1, 2, 3, 5 and so on to 11, ten IDs in all.
    TIntegerDynArray expected;
    for (int32_t id = 1; id <= 11; ++id)
        if (id != DiaryKind)
            expected << id;
    EXPECT_EQ(find->GetInfoTypeIDs(), expected) << "the locked diary starts unticked";

    QCheckBox* diary = find->InfoTypeCheckBoxes()[DiaryKind - 1];
    logins.Grant = false;
    // Ticking the box runs the pane's handler at once, which asks for the login and takes the tick
    // back on a refusal, so the result can be read on the next line.
    diary->setChecked(true);
    EXPECT_FALSE(diary->isChecked()) << "a refused box stays unticked";
    logins.Grant = true;
    diary->setChecked(true);
    EXPECT_TRUE(diary->isChecked());

    // The same pane goes back to a single kind, so the boxes must hide again and their ticks must
    // no longer count in GetInfoTypeIDs.
    find->ShowWorkPage(TWorkPageKind::wpkAdvancedFind, ContactKind);
    EXPECT_FALSE(find->InfoTypeCheckBoxes()[0]->isVisibleTo(find));
    EXPECT_TRUE(find->pnlFolders()->isVisibleTo(find));
    EXPECT_EQ(find->GetInfoTypeIDs(), TIntegerDynArray{ContactKind});
}

// ----- The recycle bin

TEST_F(PanesFileTest, EmptyingOneKindRemovesOnlyItsDeletedRecordsAndTheirLinks)
{
    const int32_t colleagues = GroupID(QStringLiteral("colleagues"));
    const int32_t gone = NewContact(QStringLiteral("Gone"), colleagues);
    const int32_t kept = NewContact(QStringLiteral("Kept"), colleagues);
    const QString yes = Conn()->BoolToSQL(true);
    Exec(QStringLiteral("UPDATE T_Contact SET C_DeletedFlag = %1 WHERE C_ID = %2").arg(yes).arg(gone));
    // Every note is put in the bin, so a manager that emptied more than the kind asked for would
    // change the count of notes.
    Exec(QStringLiteral("UPDATE T_Note SET C_DeletedFlag = %1").arg(yes));
    const int notes = Count(QStringLiteral("SELECT COUNT(*) FROM T_Note"));
    // Without any notes the later comparison would hold whatever the manager did.
    ASSERT_GT(notes, 0);

    TRecycleBinManager::EmptyDeletedInfos(ContactKind);

    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact WHERE C_ID = %1").arg(gone)), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact WHERE C_ID = %1").arg(kept)), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Note")), notes) << "another kind's bin stays";
    // The pair of checks shows that the link goes with its record and that the link of the other
    // contact in the same group stays.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_InfoFolder WHERE C_InfoTypeID = 1 AND C_InfoID = %1").arg(gone)), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_InfoFolder WHERE C_InfoTypeID = 1 AND C_InfoID = %1").arg(kept)), 1);
}

TEST_F(PanesFileTest, EmptyingAllKindsLeavesNoLinkToAnEmptiedRecord)
{
    const QString yes = Conn()->BoolToSQL(true);
    // Gives the contacts at least one group link, so the check for leftover links has something to
    // find.
    NewContact(QStringLiteral("Gone"), GroupID(QStringLiteral("Work")));
    for (int32_t id = 1; id <= 11; ++id)
        Exec(QStringLiteral("UPDATE %1 SET C_DeletedFlag = %2")
                 .arg(TInfoTypeMgr::GetInfoClass(id)->GetActualTableName(), yes));

    TRecycleBinManager::EmptyAllDeletedInfos();

    // Counts the links whose record no longer exists. The record tables are expected to be empty
    // by now, so any link left for a kind counts, in each of the four link tables.
    for (int32_t id = 1; id <= 11; ++id) {
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(id);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(infoClass->GetActualTableName())), 0) << id;
        for (const char* links : {"T_InfoFolder", "T_InfoContact", "T_Attachment", "T_Reminder"})
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 L WHERE L.C_InfoTypeID = %2 AND NOT EXISTS "
                                           "(SELECT 1 FROM %3 R WHERE R.C_ID = L.C_InfoID)")
                                .arg(QLatin1String(links))
                                .arg(id)
                                .arg(infoClass->GetActualTableName())),
                      0)
                << links << " of kind " << id;
    }
}

TEST_F(PanesFileTest, OneFailingKindLeavesEveryBinAsItWasAndThePaneShowsTheError)
{
    const QString yes = Conn()->BoolToSQL(true);
    Exec(QStringLiteral("UPDATE T_Contact SET C_DeletedFlag = %1").arg(yes));
    Exec(QStringLiteral("UPDATE T_Note SET C_DeletedFlag = %1").arg(yes));
    Exec(QStringLiteral("UPDATE T_FavoriteURL SET C_DeletedFlag = %1").arg(yes));
    const int contacts = Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact"));
    const int notes = Count(QStringLiteral("SELECT COUNT(*) FROM T_Note"));
    // Exec commits each statement, so the exception exists by the time the trigger that names it
    // is created.
    Exec(QStringLiteral("CREATE EXCEPTION E_TestKeep 'The favourite addresses stay.'"));
    // The trigger raises the exception before a favourite address is deleted, so emptying that one
    // kind fails inside the database while contacts and notes could be deleted without trouble.
    Exec(QStringLiteral("CREATE TRIGGER TR_TestKeep FOR T_FavoriteURL ACTIVE BEFORE DELETE POSITION 9 AS BEGIN "
                        "EXCEPTION E_TestKeep; END"));

    EXPECT_ANY_THROW(TRecycleBinManager::EmptyAllDeletedInfos());
    // Whichever kinds were handled before the failure, their records must be there again. This
    // holds only if all kinds are emptied as one unit of work.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Contact")), contacts);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_Note")), notes);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_FavoriteURL")), 2);

    TRecycleBinNavigatorFrame* bin = Bin();
    bin->SetListener(&Listener);
    bin->ShowWorkPage(TWorkPageKind::wpkRecycleBin, FavoriteURLKind);
    Messages.clear();
    // The answer to the pane's question. Without a yes the deletion would not be tried and no
    // error could appear.
    Answers = {mrYes};
    bin->EmptyDeletedInfos();
    // The question and the error land in the same list in the order shown, hence two entries. The
    // call above must not throw: the pane turns the manager's exception into the second message.
    ASSERT_EQ(Messages.size(), 2) << Messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Are you sure you want to empty all")));
    EXPECT_TRUE(Messages[1].contains(QStringLiteral("The favourite addresses stay."))) << Messages[1].toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_FavoriteURL")), 2);
}

TEST_F(PanesFileTest, TheBinPaneFollowsTheKindAndGatesTheLockedModules)
{
    TModuleLogins logins;
    TRecycleBinNavigatorFrame* bin = Bin();
    bin->SetListener(&Listener);
    ASSERT_EQ(bin->tvInfoTypes()->topLevelItemCount(), 11);
    EXPECT_TRUE(bin->actEmptyDeletedInfos()->isEnabled());
    // Nothing has been chosen yet, so the pane falls back on contacts and opens their page.
    bin->ActivateWorkPage();
    EXPECT_EQ(bin->SelectedInfoTypeID(), ContactKind);
    EXPECT_EQ(bin->actEmptyDeletedInfos()->text(), QStringLiteral("&Empty %1").arg(TContact::InfoClass()->TitleOfDeleted()));
    EXPECT_EQ(Listener.Captions.last(), TContact::InfoClass()->TitleOfDeleted());
    // The cast reaches the view's own interface, to check that the page was switched to the
    // deleted records and does not show the normal list.
    auto* page = dynamic_cast<TInfoViewBaseForm*>(Listener.Current);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsShowDeletedInfos());

    logins.Grant = false;
    // Changing the current item runs the pane's handler, as a click on the node would. After the
    // refusal the selected kind has to be contacts again.
    bin->tvInfoTypes()->setCurrentItem(bin->tvInfoTypes()->topLevelItem(DiaryKind - 1));
    EXPECT_EQ(logins.Asked, std::vector<TXoModuleKind>{TXoModuleKind::mkDiary});
    EXPECT_EQ(bin->SelectedInfoTypeID(), ContactKind) << "a refusal keeps the kind";
    logins.Grant = true;
    bin->tvInfoTypes()->setCurrentItem(bin->tvInfoTypes()->topLevelItem(NoteKind - 1));
    EXPECT_EQ(bin->SelectedInfoTypeID(), NoteKind);
    TInfoClass notes = TInfoTypeMgr::GetInfoClass(NoteKind);
    EXPECT_EQ(bin->actEmptyDeletedInfos()->text(), QStringLiteral("&Empty %1").arg(notes->TitleOfDeleted()));
    // Both start with values other than the expected ones, so the checks pass only if
    // GetCurrWorkPage writes to each of them.
    TWorkPageKind kind = TWorkPageKind::wpkInfo;
    int32_t id = NullID;
    bin->GetCurrWorkPage(kind, id);
    EXPECT_EQ(kind, TWorkPageKind::wpkRecycleBin);
    EXPECT_EQ(id, NoteKind);
}

TEST_F(PanesFileTest, TheBinPaneShowsEveryKindsNameWholeAtThePanesWidth)
{
    // the kinds show their pictures, as in the program
    TImagesForm images;
    // Made here instead of through Bin(), so that it is destroyed before the images, which are
    // declared first. The shared pane would live on until TearDown, after the images are gone.
    std::unique_ptr<TRecycleBinNavigatorFrame> bin(TqvBaseFrame::Create<TRecycleBinNavigatorFrame>(nullptr));
    const int width = NavigationPaneRoom(bin.get());
    bin->resize(width, 600);
    bin->show();
    QApplication::processEvents();
    ASSERT_EQ(bin->tvInfoTypes()->topLevelItemCount(), 11);
    // "Deleted Software Registration Codes" takes two lines
    ASSERT_FALSE(bin->tvInfoTypes()->topLevelItem(0)->icon(0).isNull());
    ExpectWholeNodeTexts(bin->tvInfoTypes(), QStringLiteral("at the pane's width"));
    // The height at the normal width, where at least one name wraps. At twice the width no name
    // should, so the list must be strictly lower and not merely as high.
    const int narrow = bin->pnlInfoTypes()->height();
    // a wider pane puts every name on one line again, and the list is lower
    bin->resize(width * 2, 600);
    QApplication::processEvents();
    ExpectWholeNodeTexts(bin->tvInfoTypes(), QStringLiteral("twice as wide"));
    EXPECT_LT(bin->pnlInfoTypes()->height(), narrow);
}

// ----- Without the right to empty the bin (a user of a shared file)

namespace {
// Runs against a shared file with a logged-in user instead of the fixture file that the other
// tests open. The units are registered before the login, and TearDown undoes the steps in reverse
// order.
class RecycleBinRightsTest : public TMultiUserFileTest {
protected:
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        LoginAs(QStringLiteral("ALICE"));
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed, so the file may not be open at this point. It is
        // closed before the units are unregistered.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TMultiUserFileTest::TearDown();
    }
};
} // namespace

TEST_F(RecycleBinRightsTest, WithoutTheRightTheCommandIsOffAndTheManagerRefuses)
{
    // Everything below depends on this user lacking the right; if the user had it, the refusals
    // would prove nothing.
    ASSERT_FALSE(TUserRights::CanDeleteRecycleBinData());
    // The object is made through the kind's domain class and comes back as the general domain
    // type, hence the casts to reach the editing methods.
    TDomainObjectPtr<> note = TNote::InfoClass()->DomainClass()->Create(NullID, false);
    static_cast<TInfoObject*>(note.get())->EnsureEditMode();
    static_cast<TInfoObject*>(note.get())->SetName(QStringLiteral("binned"));
    note->Save();
    // The note is flagged and counted through the admin helpers, so the counts do not depend on
    // what the logged-in user may do.
    AdminExec({QStringLiteral("UPDATE T_Note SET C_DeletedFlag = 1")});
    const int before = AdminScalar(QStringLiteral("SELECT COUNT(*) FROM T_Note")).toInt();
    ASSERT_EQ(before, 1);
    // Both ways of emptying must refuse with the rights error in particular; any other exception
    // fails the test. The count afterwards shows that the refusal came before anything was
    // deleted.
    EXPECT_THROW(TRecycleBinManager::EmptyDeletedInfos(NoteKind), ERecycleBinRightsError);
    EXPECT_THROW(TRecycleBinManager::EmptyAllDeletedInfos(), ERecycleBinRightsError);
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT COUNT(*) FROM T_Note")).toInt(), before);
    std::unique_ptr<TRecycleBinNavigatorFrame> bin(TqvBaseFrame::Create<TRecycleBinNavigatorFrame>(nullptr));
    // The pane is made after the login, so its command has to be off from the start, without a
    // kind having been chosen.
    EXPECT_FALSE(bin->actEmptyDeletedInfos()->isEnabled());
}
