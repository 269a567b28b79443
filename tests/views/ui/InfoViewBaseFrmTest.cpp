// The record-list page on the fixture data file (offscreen, real widgets):
// its scopes and saved views, the panes' layout, the selection rules, sorting,
// the columns it adds, the view modes, browse mode, the record navigator and
// pending input that cannot be saved.

#include "Contact.h"
#include "CustomFields.h"
#include "DataSet.h"
#include "FixtureDataFile.h"
#include "Folder.h"
#include "InfoAllFieldsFram.h"
#include "InfoCommentFram.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "PriorityUtils.h"
#include "RecordsRegistration.h"
#include "StandInInfoViewFrm.h"
#include "Task.h"
#include "ViewSetting.h"
#include "ViewsRegistration.h"
#include "ViewsUIRegistration.h"
#include "WorkPageFormRegistry.h"
#include "ViewsPageFileTest.h"
#include "XoDBFileTestSupport.h"
#include "qvCxGridExtender.h"
#include "qvDBRichViewEdit.h"
#include "qvDBTreeList.h"
#include "qvDialogAnswers.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSplitter>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// The info type the fixture works with unless told otherwise: Page and DefaultFolder take it as
// their default argument, and NewContactGroup stores it in the folders it makes. The task and
// event tests pass their own kind.
constexpr int32_t ContactKind = 1;

// The task page with an icon column in front.
class TIconTaskPage : public TStandInInfoViewForm {
public:
    // The base constructor runs first with the task class, so the main view already exists when
    // the body adds a column to it.
    explicit TIconTaskPage(QWidget* AOwner = nullptr) : TStandInInfoViewForm(TTask::InfoClass(), AOwner)
    {
        // The guard lives to the end of the constructor, so creating, placing and sizing the
        // column fall within one update of the view.
        TqvGridViewUpdate update(grdListMainView());
        // The view-mode test finds the column by this name in the table, and looks for its
        // counterparts as grdListCardViewIcon in the card view and tlListIcon in the tree.
        TqvGridItem* icon =
            grdListMainView()->CreateItem(QStringLiteral("grdListMainViewIcon"), QStringLiteral("Icon"));
        icon->SetIndex(0);
        icon->SetWidth(20);
    }
};

// Shared ground for the page tests: one page at a time, held in FPage, and helpers that reach the
// page's grid, data set and selection. All helpers that use FPage need Page(), or a direct reset
// with a new page, to have run before.
class InfoViewPageTest : public TViewsPageFileTest {
protected:
    void SetUp() override { TViewsPageFileTest::SetUp(); }
    void TearDown() override
    {
        // The page goes before the base class tears down, so that whatever it does on its way out
        // still finds the fixture's environment in place.
        FPage.reset();
        TViewsPageFileTest::TearDown();
    }

    // The kind's page, shown at a fixed size, on its default group.
    TInfoViewBaseForm& Page(int32_t AKind = ContactKind)
    {
        // NullID names no folder, which leaves the page on the default group of the kind. The new
        // page is built before reset deletes the old one, so for a moment both exist. References
        // from an earlier call dangle afterwards.
        FPage.reset(static_cast<TInfoViewBaseForm*>(CreateInfoWorkPage(AKind, NullID)));
        FPage->resize(800, 600);
        FPage->show();
        // Showing and resizing post events. They are run here so that the sizes, the visibility
        // and the focused record are settled when a test reads them.
        QApplication::processEvents();
        return *FPage;
    }
    int32_t DefaultFolder(int32_t AKind = ContactKind) { return TInfoTypeMgr::Sole()->GetDefaultFolderID(AKind); }
    TqvGridView* View() { return FPage->grdListMainView(); }
    // Counts the rows of the table's model whichever view type the page shows at the moment.
    int Rows() { return View()->DataController()->rowCount(); }
    TqvGridItem* NameColumn() { return View()->GetItemByFieldName(QStringLiteral("C_FullName")); }
    // The record names of the rows, in order.
    QStringList Names()
    {
        // Reads the data set by record number and not the grid's cells. RowOf passes such a
        // position on as a grid row, so both must keep the same order.
        QStringList names;
        TDataSet* dataSet = FPage->InfoViewDataSet()->DataSet();
        const int field = dataSet->FindField(QStringLiteral("C_FullName"))->Index();
        for (int row = 0; row < dataSet->RecordCount(); ++row)
            names << dataSet->RecordValue(row, field).toString();
        return names;
    }
    // Gives -1 for a name that is not listed, and the first match when two records share a name.
    int RowOf(const QString& AName) { return static_cast<int>(Names().indexOf(AName)); }
    void Focus(int ARow)
    {
        // The current index and the selection move together. Column 0 only names a cell; the Rows
        // flag widens the selection to the whole row, and ClearAndSelect drops the rows selected
        // before.
        View()->SelectionModel()->setCurrentIndex(View()->DataController()->index(ARow, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
    }
    // The widget of the view type now in use, whereas View() stays with the table.
    QAbstractItemView* Widget() { return FPage->grdList()->ViewWidget(FPage->GetCurrGridView()); }
    // A left click on the row's first shown cell.
    void Click(int ARow, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        // The index comes from the table's model, so a click needs the page in table view with the
        // row scrolled into sight.
        QAbstractItemView* widget = Widget();
        TqvGridDataModel* model = View()->DataController();
        // The point is the centre of the name column's cell in viewport coordinates. The events
        // therefore go to the viewport and not to the view itself.
        const QPoint point = widget->visualRect(model->index(ARow, model->ColumnOfItem(NameColumn()))).center();
        QMouseEvent press(QEvent::MouseButtonPress, point, widget->viewport()->mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, AModifiers);
        QApplication::sendEvent(widget->viewport(), &press);
        // By the time of a release the button is up again, so the set of held buttons is empty
        // while the button that caused the event is still the left one.
        QMouseEvent release(QEvent::MouseButtonRelease, point, widget->viewport()->mapToGlobal(point), Qt::LeftButton,
                            Qt::NoButton, AModifiers);
        QApplication::sendEvent(widget->viewport(), &release);
        QApplication::processEvents();
    }
    // Sorted, so that tests compare which rows are selected and not the order in which they were
    // clicked.
    QList<int> Selected()
    {
        QList<int> rows = View()->SelectedRecordIndexes();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Belongs to the view setting of the scope being shown. Setting a value here does not count as
    // laying out: the tests call ApplyPaneLayout afterwards. Once the shown group is deleted
    // ViewSetting() is null, and this helper cannot be used.
    TGeneralViewSetting* General() { return FPage->ViewSetting()->GeneralViewSettingObj(); }
    // Saves a new, empty folder of the contact kind and hands back only its key, read after the
    // save. The object itself goes with the smart pointer.
    int32_t NewContactGroup(const QString& AName)
    {
        TDomainObjectPtr<TFolder> folder = TFolder::Create(NullID, false);
        folder->EnsureEditMode();
        folder->SetName(AName);
        folder->SetInfoTypeID(ContactKind);
        folder->Save();
        return folder->Key();
    }
    // Saves a contact that has a name and a single folder, through the general record type, so
    // fields are reached by name.
    int32_t NewContact(const QString& AName, int32_t AFolderID)
    {
        TDomainObjectPtr<> object = TContact::ClassType()->Create(NullID, false);
        auto* record = static_cast<TInfoObject*>(object.get());
        record->EnsureEditMode();
        record->FieldByName(QStringLiteral("C_FullName")).SetAsString(AName);
        // Cleared first, so that the contact lies in the given folder alone whatever folders a new
        // record starts with.
        record->Folders()->Clear();
        record->Folders()->Add(TIntegerDynArray{AFolderID});
        record->Save();
        return record->Key();
    }

    // Owns the page. Several tests reset it themselves, because destroying the page is one of the
    // moments they examine.
    std::unique_ptr<TInfoViewBaseForm> FPage;
};

// Opens the page without naming a folder and follows one record from the list through to both
// panes. The later tests build on the three rows found here.
TEST_F(InfoViewPageTest, TheContactsGroupShowsItsContactsWithTheFocusedOnesDetailsAndComment)
{
    TInfoViewBaseForm& page = Page();
    EXPECT_EQ(page.WorkPageCaption(), TInfoTypeMgr::GetDefaultFolderName(ContactKind));
    EXPECT_EQ(page.FolderID(), DefaultFolder());
    ASSERT_TRUE(page.InfoViewDataSet());
    EXPECT_EQ(page.InfoViewDataSet()->DataSet()->RecordCount(), 3);
    EXPECT_EQ(View()->DataController()->DomainDataSet(), page.InfoViewDataSet());
    EXPECT_EQ(page.GetViewType(), TGridViewType::gvtTable);
    ASSERT_EQ(Rows(), 3);
    const QStringList names = Names();
    // Compared as sets, since the order of the rows is not what this test is about.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()),
              (QSet<QString>{"Sample Contact 1", "Sample Contact 2", QString::fromUtf8(FixtureThirdContactName)}));
    EXPECT_TRUE(NameColumn()->Visible());

    Focus(RowOf(QStringLiteral("Sample Contact 2")));
    EXPECT_EQ(page.FocusedInfoObject()->FieldByName(QStringLiteral("C_FullName")).AsString(),
              QStringLiteral("Sample Contact 2"));
    auto* comment = dynamic_cast<TInfoRichViewEditCommentFrame*>(page.InfoCommentFrame());
    ASSERT_TRUE(comment);
    // Trimmed, because a rich text document may end in white space that the stored comment lacks.
    EXPECT_EQ(comment->edtComment()->toPlainText().trimmed(), QString::fromUtf8(FixtureContactComment));
    auto* details = dynamic_cast<TInfoAllFieldsFrame*>(page.InfoDetailsFrame());
    ASSERT_TRUE(details);
    // A row of the details pane is named grdAllFields plus the field name, and column 1 of its
    // model holds the value. The check for 0 or more keeps a missing row from being used as an
    // index.
    const int nameRow = details->Rows().IndexOfName(QStringLiteral("grdAllFieldsC_FullName"));
    ASSERT_GE(nameRow, 0);
    EXPECT_EQ(details->RowModel()->IndexOfRow(nameRow, 1).data().toString(), QStringLiteral("Sample Contact 2"));
    EXPECT_TRUE(page.pnlDetails()->isVisible());
    EXPECT_TRUE(page.pnlComment()->isVisible());
}

// A report of the page (print, preview, export) lists the page's own rows as
// its current view.
TEST_F(InfoViewPageTest, TheReportOfThePageListsItsOwnRows)
{
    TInfoViewBaseForm& page = Page();
    IInfoWorkPageForm* list = TWorkPageFormRegistry::AsInfoWorkPage(&page);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(page.InfoViewDataSet(), nullptr);
    // The same object is expected and not an equal one, so the report works on the very rows the
    // grid is showing.
    EXPECT_EQ(list->GetReportViewDataSet(), page.InfoViewDataSet());
    EXPECT_EQ(list->GetReportDataSetSource(), page.InfoViewDataSet()->DataSetSource());
}

// Leaving the group must store its view and coming back must read it again. Position, visibility,
// width and the focused record are each changed from what a new page has or checked by key.
TEST_F(InfoViewPageTest, GroupRecycleBinAndGroupAgainRestoresTheLayoutAndTheFocusedRecord)
{
    TInfoViewBaseForm& page = Page();
    TqvGridItem* name = NameColumn();
    TqvGridItem* company = View()->GetItemByFieldName(QStringLiteral("C_Company"));
    ASSERT_TRUE(company);
    {
        // The inner block ends the update before the scope changes, so the new layout has reached
        // the view by the time it is stored.
        TqvGridViewUpdate update(View());
        company->SetVisible(true);
        company->SetIndex(0);
        name->SetWidth(177);
    }
    const int third = RowOf(QString::fromUtf8(FixtureThirdContactName));
    Focus(third);
    // Remembered by key, since row numbers are only good for one load of the list.
    const int32_t key = page.FocusedInfoObject()->Key();

    // Nothing has been deleted in this test, so the recycle bin lists no rows and no contact can
    // keep the focus by chance.
    page.ShowDeletedInfos();
    EXPECT_TRUE(page.IsShowDeletedInfos());
    EXPECT_EQ(Rows(), 0);
    page.ShowInfos(DefaultFolder());
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(company->Index(), 0);
    EXPECT_TRUE(company->Visible());
    EXPECT_EQ(name->Width(), 177);
    EXPECT_EQ(page.FocusedInfoObject()->Key(), key);
    // The row number is looked up afresh after the reload. Focus and selection are checked apart,
    // as one can be restored without the other.
    EXPECT_EQ(View()->FocusedRecordIndex(), RowOf(QString::fromUtf8(FixtureThirdContactName)));
    EXPECT_EQ(Selected(), QList<int>{View()->FocusedRecordIndex()});
}

TEST_F(InfoViewPageTest, AStoredSortOnADroppedColumnOpensUnsortedAndIsNotStoredAgain)
{
    const int32_t group = DefaultFolder();
    {
        // The view is stored before the page exists, so the page meets the unknown field on its
        // very first load.
        TDomainObjectPtr<TViewSetting> view =
            TViewSetting::Create(ContactKind, TViewSettingType::vstInfoFolder, group, false);
        view->EnsureEditMode();
        view->GridViewSettingObj()->SortInfo()->AddField(QStringLiteral("C_Dropped"), TSortDirection::sdAscending);
        view->PrepareForSave();
        view->Save();
    }
    TInfoViewBaseForm& page = Page();
    EXPECT_EQ(Rows(), 3);
    EXPECT_TRUE(page.InfoViewDataSet()->Sort().isEmpty()) << page.InfoViewDataSet()->Sort().toStdString();
    EXPECT_EQ(page.SortedItemCount(), 0);
    page.ShowAllInfos(); // stores the group's view
    // Read through a new object with the same kind, type and group, so the check sees what was
    // stored and not what the page holds in memory.
    TDomainObjectPtr<TViewSetting> stored =
        TViewSetting::Create(ContactKind, TViewSettingType::vstInfoFolder, group, false);
    EXPECT_EQ(stored->GridViewSettingObj()->SortInfo()->FieldCount(), 0);
}

TEST_F(InfoViewPageTest, DeletingTheShownGroupLeavesNoRowsAndSavesNoView)
{
    const int32_t group = NewContactGroup(QStringLiteral("Short-lived"));
    NewContact(QStringLiteral("Pat Doe"), group);
    TInfoViewBaseForm& page = Page();
    page.ShowInfos(group);
    ASSERT_EQ(Rows(), 1);
    {
        // The changed width gives the page something to store. Without it the check at the end
        // could pass merely because there was nothing to save.
        TqvGridViewUpdate update(View());
        NameColumn()->SetWidth(211);
    }
    // Deleted through an object of the test's own. No call is made on the page afterwards, so it
    // has to notice the deletion by itself and let go of its data set and view setting.
    TDomainObjectPtr<TFolder> folder = TFolder::Create(group, false);
    folder->Delete();
    EXPECT_EQ(page.InfoViewDataSet(), nullptr);
    EXPECT_EQ(page.ViewSetting(), nullptr);
    EXPECT_EQ(Rows(), 0);
    FPage.reset(); // stores nothing either
    // NullID here means that no view is stored for the group, so neither the deletion nor the
    // page's end wrote one for a folder that is gone.
    EXPECT_EQ(TViewSettingGateway::GetViewSettingID(ContactKind, TViewSettingType::vstInfoFolder, group), NullID);
}

TEST_F(InfoViewPageTest, TheSearchScopeStartsEmpty)
{
    TInfoViewBaseForm& page = Page();
    // This overload takes an SQL condition instead of a folder. The condition is false for each
    // record, so any row at all would come from a scope that ignored it.
    page.ShowInfos(QStringLiteral("1<>1"));
    EXPECT_TRUE(page.IsShowInfosByCondition());
    EXPECT_EQ(page.CurrViewSettingType(), TViewSettingType::vstFindResults);
    ASSERT_TRUE(page.InfoViewDataSet());
    EXPECT_EQ(Rows(), 0);
}

// Pure arithmetic on the pane sizes, with no page and no data file, hence a plain TEST.
TEST(InfoViewPaneLayoutTest, PercentagesAreClampedAndHalfPixelsRoundToEven)
{
    const struct {
        int Page;
        double Percent;
        int Expected;
    } cases[] = {
        {600, 5, 60},    // below 10 %: 10 %
        {600, 95, 540},  // above 90 %: 90 %
        {600, 25, 150},  //
        {100, 12.5, 12}, // 12.5: the even neighbour
        {100, 13.5, 14}, // 13.5: the even neighbour
        {101, 50, 50},   // 50.5 rounds to 50
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Percent);
        EXPECT_EQ(TInfoViewPaneLayout::PanesHeight(c.Page, 0, c.Percent), c.Expected);
        // Four pixels go in and four are named as the splitter's width, so both functions share
        // out the same length. For 600 at 25 % that is 604 - 4 = 600, and a quarter of it is 150.
        EXPECT_EQ(TInfoViewPaneLayout::CommentWidth(c.Page + 4, 4, c.Percent), c.Expected);
    }
    // 700 less 100 leaves 600, and half of that is 300. Half of the full height would have been
    // 350.
    EXPECT_EQ(TInfoViewPaneLayout::PanesHeight(700, 100, 50), 300); // the search pane is left out
}

// Shares set outside the range are clamped on their way to real widgets, and a size made with the
// splitter travels back into the setting as a percentage.
TEST_F(InfoViewPageTest, ThePanesTakeTheirClampedShareAndAMovedSplitterStoresIt)
{
    TInfoViewBaseForm& page = Page();
    page.resize(800, 1000); // room for 90 % and the list's smallest height
    QApplication::processEvents();
    General()->SetShowDetails(true);
    General()->SetShowComment(true);
    const struct {
        double Height;
        double Width;
        int ExpectedHeightPercent;
        int ExpectedWidthPercent;
    } cases[] = {{5, 95, 10, 90}, {95, 5, 90, 10}, {30, 40, 30, 40}};
    // In the first case 5 and 95 are set, and the panes must come out as 10 and 90 would. On a
    // page 1000 high that makes them 100 pixels high.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Height);
        General()->SetDetailsCommentHeightPercent(c.Height);
        General()->SetCommentWidthPercent(c.Width);
        page.ApplyPaneLayout(true);
        QApplication::processEvents();
        EXPECT_EQ(page.pnlDetailsComment()->height(),
                  TInfoViewPaneLayout::PanesHeight(page.height(), 0, c.ExpectedHeightPercent));
        EXPECT_EQ(page.pnlComment()->width(),
                  TInfoViewPaneLayout::CommentWidth(page.pnlDetailsComment()->width(), 4, c.ExpectedWidthPercent));
    }
    // details at the left put the comment at the right, and the other way round
    page.ShowDetailsAtLeft(true);
    EXPECT_LT(page.pnlDetails()->x(), page.pnlComment()->x());
    page.ShowDetailsAtLeft(false);
    EXPECT_GT(page.pnlDetails()->x(), page.pnlComment()->x());
    // only the details: the comment pane goes
    page.ToggleShowComment();
    EXPECT_FALSE(page.pnlComment()->isVisible());
    EXPECT_TRUE(page.pnlDetails()->isVisible());
    // A second toggle brings the comment back, so the splitter part starts with both panes shown
    // again.
    page.ToggleShowComment();

    // the user moves the list's splitter
    QSplitter* splitter = page.spltrList();
    // The two parts of a splitter share its height less the handle, so the sizes given must add up
    // to that.
    const int total = splitter->height() - splitter->handleWidth();
    splitter->setSizes({total - 200, 200});
    // QSplitter sends this signal for a drag but not for setSizes, so the test sends it itself to
    // let the page take up the new size.
    emit splitter->splitterMoved(total - 200, 1);
    // The share is measured against the whole page and not the splitter: 200 pixels of a page 1000
    // high are 20 %.
    EXPECT_NEAR(General()->DetailsCommentHeightPercent(), 200 * 100.0 / page.height(), 0.01);
}

// The main window makes a page, has it read its group, places it in its
// client area and only then shows it: the shares stored for the group are
// what the panes show at the page's real size, and what the page stores back
// when it is left, start after start.
TEST_F(InfoViewPageTest, TheStoredSharesOfThePanesAreShownAndStoredBackUnchangedStartAfterStart)
{
    const int32_t group = DefaultFolder();
    // Loads a new object at each call, so every round compares with what is stored at that time.
    const auto stored = [group] {
        return TViewSetting::Create(ContactKind, TViewSettingType::vstInfoFolder, group, false);
    };
    // Shares that do not fall on whole pixels. Of 996 pixels 71.7 % is 714.1, shown as 714, and
    // 714 taken back is 71.69 %. A page that stored what it measured would therefore fail the
    // exact comparison below.
    const struct {
        const char* Name;
        double Width;
        double Height;
        bool DetailsAtLeft;
    } cases[] = {
        {"a wide comment", 71.7, 37.3, true},
        {"a narrow comment at the left", 23.4, 61.9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            TDomainObjectPtr<TViewSetting> view = stored();
            view->EnsureEditMode();
            TGeneralViewSetting* general = view->GeneralViewSettingObj();
            general->SetShowDetails(true);
            general->SetShowComment(true);
            general->SetShowDetailsAtLeft(c.DetailsAtLeft);
            general->SetCommentWidthPercent(c.Width);
            general->SetDetailsCommentHeightPercent(c.Height);
            view->PrepareForSave();
            view->Save();
        }
        QWidget client;
        client.resize(1000, 720);
        client.show();
        QApplication::processEvents();
        // Three rounds, since a small rounding loss at each start would add up and move the panes
        // further every time.
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE(start);
            // Page() is not used here because it sizes and shows the page at once, while this test
            // needs the view read first and the final size given later.
            FPage.reset(static_cast<TInfoViewBaseForm*>(CreateInfoWorkPage(ContactKind, NullID)));
            TInfoViewBaseForm& page = *FPage;
            // Changing the parent hides a widget in Qt, so show comes after it. Qt::Widget makes
            // the page a child inside the client instead of a window of its own.
            page.setParent(&client, Qt::Widget);
            page.setGeometry(0, 0, client.width(), client.height());
            page.show();
            QApplication::processEvents();
            ASSERT_TRUE(page.pnlComment()->isVisible());
            const int panes = page.pnlDetailsComment()->width();
            EXPECT_EQ(page.pnlComment()->width(), TInfoViewPaneLayout::CommentWidth(panes, 4, c.Width));
            // Comment, splitter and details fill the width between them without a gap, 4 being the
            // splitter's width.
            EXPECT_EQ(page.pnlDetails()->width(), panes - 4 - page.pnlComment()->width());
            EXPECT_EQ(page.pnlDetailsComment()->height(), TInfoViewPaneLayout::PanesHeight(page.height(), 0, c.Height));
            EXPECT_EQ(page.pnlDetails()->x() < page.pnlComment()->x(), c.DetailsAtLeft);
            page.ShowDeletedInfos(); // leaves the group: its view is stored
            // Both the client, as its parent, and FPage would delete the page. Deleting it here
            // takes it out of the client's children before the client goes.
            FPage.reset();
            TDomainObjectPtr<TViewSetting> view = stored();
            // Exact equality, so the stored number itself must come back and not one worked out
            // again from pixels.
            EXPECT_DOUBLE_EQ(view->GeneralViewSettingObj()->CommentWidthPercent(), c.Width);
            EXPECT_DOUBLE_EQ(view->GeneralViewSettingObj()->DetailsCommentHeightPercent(), c.Height);
        }
    }
}

// Follows the selection through one row, another row, two rows and back to one. The panes can only
// show a single record, so they depend on how many rows are selected.
TEST_F(InfoViewPageTest, APlainClickMovesTheSelectionCtrlAddsAndTwoSelectedGreyThePanes)
{
    TInfoViewBaseForm& page = Page();
    General()->SetShowDetails(true);
    General()->SetShowComment(true);
    page.ApplyPaneLayout(true);
    Click(0);
    EXPECT_EQ(Selected(), QList<int>{0});
    Click(1);
    EXPECT_EQ(Selected(), QList<int>{1});
    EXPECT_TRUE(page.pnlDetails()->isVisible());
    EXPECT_TRUE(page.LastCanShowDetailsCommentCtrls());

    // With Ctrl held, row 2 joins row 1 instead of replacing it.
    Click(2, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (QList<int>{1, 2}));
    EXPECT_FALSE(page.LastCanShowDetailsCommentCtrls());
    EXPECT_FALSE(page.pnlDetails()->isVisible());
    EXPECT_FALSE(page.pnlComment()->isVisible());
    // The container stays although both panes inside it are hidden. It keeps its place in the
    // layout and is the surface that shows the grey.
    EXPECT_TRUE(page.pnlDetailsComment()->isVisible());
    // These three values are the colour Qt calls gray.
    EXPECT_EQ(page.pnlDetailsComment()->palette().color(QPalette::Window), QColor(0xA0, 0xA0, 0xA4));

    Click(0);
    EXPECT_EQ(Selected(), QList<int>{0});
    EXPECT_TRUE(page.pnlDetails()->isVisible());
    EXPECT_TRUE(page.pnlComment()->isVisible());
    EXPECT_NE(page.pnlDetailsComment()->palette().color(QPalette::Window), QColor(0xA0, 0xA0, 0xA4));
}

TEST_F(InfoViewPageTest, AnEmptyListLeavesThePanesInTheWindowColour)
{
    TInfoViewBaseForm& page = Page();
    General()->SetShowDetails(true);
    General()->SetShowComment(true);
    page.ApplyPaneLayout(true);
    // The page's Base colour is what the panel is expected to carry in its own Window role, which
    // is why the two roles differ between here and the checks.
    const QColor window = page.palette().color(QPalette::Base);
    const QColor grey(0xA0, 0xA0, 0xA4);
    // two selected grey the panes
    Click(0);
    // Starts from grey, so the later check proves that the colour was changed back and not merely
    // never set.
    Click(1, Qt::ControlModifier);
    ASSERT_EQ(Selected(), (QList<int>{0, 1}));
    EXPECT_EQ(page.pnlDetailsComment()->palette().color(QPalette::Window), grey);
    // the recycle bin's list of the kind is empty: nothing selected, nothing grey
    page.ShowDeletedInfos();
    QApplication::processEvents();
    ASSERT_EQ(Rows(), 0);
    // This flag is false for no selection as well as for two selected rows, so only the colour
    // tells the two states apart.
    EXPECT_FALSE(page.LastCanShowDetailsCommentCtrls());
    EXPECT_TRUE(page.pnlDetailsComment()->isVisible());
    // A child widget in Qt paints its palette's Window colour only with this switched on. Without
    // it the colour would be set but not seen.
    EXPECT_TRUE(page.pnlDetailsComment()->autoFillBackground());
    EXPECT_EQ(page.pnlDetailsComment()->palette().color(QPalette::Window), window);
    // a layout applied again keeps it
    page.ApplyPaneLayout(true);
    EXPECT_EQ(page.pnlDetailsComment()->palette().color(QPalette::Window), window);
}

// Sorting by a new column replaces the old sort and derives its direction from it. The same page
// serves all cases, so each begins by clearing what the last one left.
TEST_F(InfoViewPageTest, SortByTakesDescendingOnlyWhenEverySortedColumnIsDescending)
{
    TInfoViewBaseForm& page = Page();
    TqvGridItem* name = NameColumn();
    TqvGridItem* company = View()->GetItemByFieldName(QStringLiteral("C_Company"));
    TqvGridItem* first = View()->GetItemByFieldName(QStringLiteral("C_FirstName"));
    ASSERT_TRUE(company && first);
    using O = TqvGridSortOrder;
    // Company descending with first name ascending gives ascending, because one column breaks the
    // rule. The empty case also gives ascending: having no sorted column must not count as all of
    // them being descending.
    const struct {
        std::vector<std::pair<TqvGridItem*, O>> Before;
        O Expected;
    } cases[] = {
        {{{company, O::soDescending}}, O::soDescending},
        {{{company, O::soDescending}, {first, O::soDescending}}, O::soDescending},
        {{{company, O::soDescending}, {first, O::soAscending}}, O::soAscending},
        {{}, O::soAscending},
    };
    for (const auto& c : cases) {
        {
            // The block closes the update before SortBy runs, so SortBy finds the prepared sorting
            // already in force.
            TqvGridViewUpdate update(View());
            View()->ClearSorting();
            for (const auto& [column, order] : c.Before)
                column->SetSortOrder(order);
        }
        page.SortBy(name);
        EXPECT_EQ(page.SortedItemCount(), 1);
        EXPECT_EQ(page.GetSortedItems(0), name);
        EXPECT_EQ(name->SortOrder(), c.Expected);
        EXPECT_TRUE(page.SortByInfoListColumn(name));
        // The answer is true just for a direction that is in force. Asking for descending after a
        // case that ended ascending gives false, and asking for no direction gives false in either
        // case.
        EXPECT_EQ(page.SortByDirection(TSortDirection::sdDescending), c.Expected == O::soDescending);
        EXPECT_FALSE(page.SortByDirection(TSortDirection::sdNone));
    }
    // the data set sorts as the view does
    EXPECT_TRUE(page.InfoViewDataSet()->Sort().contains(QStringLiteral("C_FullName"), Qt::CaseInsensitive))
        << page.InfoViewDataSet()->Sort().toStdString();
    // The last case ended ascending, so a plain ascending sort of the names must leave the list as
    // it is.
    QStringList sorted = Names();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Names(), sorted);

    // a click on a header reaches the data set's sort
    auto* table = qobject_cast<QTableView*>(Widget());
    ASSERT_TRUE(table);
    const int section = View()->DataController()->ColumnOfItem(company);
    // The header's signal is sent directly, with the model column of the company item as its
    // section, so no mouse position is needed.
    emit table->horizontalHeader()->sectionClicked(section);
    EXPECT_EQ(page.GetSortedItems(0), company);
    EXPECT_TRUE(page.InfoViewDataSet()->Sort().contains(QStringLiteral("C_Company"), Qt::CaseInsensitive));
}

// A record saved elsewhere (its editor) moves in the sorted list: the
// highlighted row, the details pane and the comment all show that record.
TEST_F(InfoViewPageTest, ARecordSavedElsewhereThatMovesInTheSortedListStaysTheHighlightedOne)
{
    TInfoViewBaseForm& page = Page();
    {
        // Whatever sort the view opened with is dropped first. With no sorted column SortBy
        // chooses ascending, which the rest of the test relies on.
        TqvGridViewUpdate update(View());
        View()->ClearSorting();
    }
    page.SortBy(NameColumn());
    ASSERT_EQ(NameColumn()->SortOrder(), TqvGridSortOrder::soAscending);
    auto* details = dynamic_cast<TInfoAllFieldsFrame*>(page.InfoDetailsFrame());
    ASSERT_TRUE(details);
    const int nameRow = details->Rows().IndexOfName(QStringLiteral("grdAllFieldsC_FullName"));
    // Takes the row number from the grid's selection and the name from the data set, so the two
    // must agree on the order for the right name to come out. An empty string stands for no
    // current row.
    auto highlighted = [&] {
        const QModelIndex current = View()->SelectionModel()->currentIndex();
        TDataSet* dataSet = page.InfoViewDataSet()->DataSet();
        return current.isValid()
                   ? dataSet->RecordValue(current.row(), dataSet->FindField(QStringLiteral("C_FullName"))->Index())
                         .toString()
                   : QString();
    };
    // Reads what the details pane displays, independently of the grid, so that it can be compared
    // with the highlighted row.
    auto shown = [&] { return details->RowModel()->IndexOfRow(nameRow, 1).data().toString(); };
    // the renamed contact takes the name of another (so that both share it),
    // then a name that sorts it first, then last
    const QString first = Names().first();
    for (const QString& name : {first, QStringLiteral("Aaron First"), QStringLiteral("Zora Last")}) {
        SCOPED_TRACE(name.toStdString());
        // Picks the second name but the first row that bears it. After the first round the list
        // starts with Robin Quay twice, so RowOf gives 0 and the second round renames the record
        // there. In the third round the names differ again and row 1 is taken.
        const int row = RowOf(Names().at(1));
        Focus(row);
        // The key decides which record is meant, since in the first round two records carry the
        // same name and the name alone proves nothing.
        const int32_t key = page.FocusedInfoObject()->Key();
        ASSERT_EQ(shown(), highlighted());
        {
            // A second object for the same record stands for the editor. The page is not told of
            // the save by the test.
            TDomainObjectPtr<> contact = TContact::ClassType()->Create(key, false);
            contact->EnsureEditMode();
            contact->FieldByName(QStringLiteral("C_FullName")).SetAsString(name);
            contact->Save();
        }
        QApplication::processEvents();
        EXPECT_EQ(page.FocusedInfoObject()->Key(), key) << "the saved record stays current";
        EXPECT_EQ(highlighted(), name) << "the highlighted row is the saved record";
        EXPECT_EQ(shown(), name) << "the details show the highlighted record";
        EXPECT_EQ(View()->SelectedRecordIndexes().size(), 1);
        QStringList sorted = Names();
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(Names(), sorted) << "the list is sorted again";
    }
}

TEST_F(InfoViewPageTest, CreatorAndModifierShowOnlyInNetworkModeAndACustomDateColumnShowsNoTime)
{
    TCustomFieldManager* fields = TCustomFieldManager::Sole();
    // The field is added before the page is made, so the page finds it when it builds its columns.
    ASSERT_TRUE(fields->Add(ContactKind, QStringLiteral("Met on"), TCustomFieldType::ctfDate));
    const QString dateField = fields->GetLastAddedField()->DBFieldName();
    TInfoViewBaseForm& page = Page();
    // the contacts page has a creator column and no modifier column
    ASSERT_TRUE(page.CreatorColumn());
    // The modifier column may be null on this page, and the loop then passes over it. A hidden
    // column must also be kept out of the customization list, or the user could bring it back.
    for (TqvGridItem* column : {page.CreatorColumn(), page.ModifierColumn()}) {
        if (!column)
            continue;
        EXPECT_FALSE(column->Visible());
        EXPECT_FALSE(column->VisibleForCustomization());
    }
    // An added column is named after its view followed by the database field name, which is made
    // up by the field manager and so has to be asked for.
    TqvGridItem* date = View()->FindItemByName(QStringLiteral("grdListMainView") + dateField);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->Caption(), QStringLiteral("Met on"));
    EXPECT_FALSE(date->Visible());
    EXPECT_EQ(date->Width(), 100);
    ASSERT_TRUE(date->OnGetDisplayText);
    // The value carries the time 14:30 on purpose. Neither 14 nor a colon belongs to the numbers
    // 2024, 3 and 5, so finding one would mean that the time had slipped into the text.
    const QString text = date->OnGetDisplayText(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    EXPECT_FALSE(text.contains(QStringLiteral("14"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(":"))) << text.toStdString();
}

TEST_F(InfoViewPageTest, TickingAYesNoColumnIsInTheFileAtOnce)
{
    TCustomFieldManager* fields = TCustomFieldManager::Sole();
    ASSERT_TRUE(fields->Add(ContactKind, QStringLiteral("Sent a card"), TCustomFieldType::ctfBoolean));
    const QString field = fields->GetLastAddedField()->DBFieldName();
    TInfoViewBaseForm& page = Page();
    TqvGridItem* column = View()->FindItemByName(QStringLiteral("grdListMainView") + field);
    ASSERT_TRUE(column);
    EXPECT_EQ(column->Width(), 64);
    const int row = RowOf(QStringLiteral("Sample Contact 1"));
    TqvGridDataModel* model = View()->DataController();
    const QModelIndex cell = model->index(row, model->ColumnOfItem(column));
    ASSERT_TRUE(model->flags(cell) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), static_cast<int>(Qt::Unchecked));
    // Setting the check state role on the model is what a click on the box does in a Qt view.
    ASSERT_TRUE(model->setData(cell, Qt::Checked, Qt::CheckStateRole));
    // Browse state means that the edit has been posted already, without the user having to leave
    // the row.
    EXPECT_EQ(page.InfoViewDataSet()->DataSet()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), static_cast<int>(Qt::Checked));
    // No row was focused by the test, so reading the right record here depends on the ticked row
    // being the current one after the change.
    const int32_t key = page.FocusedInfoObject()->Key();
    TDomainObjectPtr<> stored = TContact::ClassType()->Create(key, false);
    EXPECT_EQ(stored->FieldByName(field).AsInteger(), 1);
    // Messages gathers what the page reported to the user. It must be empty, as a save can fail
    // with a message while the cell still looks ticked.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(InfoViewPageTest, TheRecycleBinIsReadOnly)
{
    TInfoViewBaseForm& page = Page();
    Focus(RowOf(QStringLiteral("Sample Contact 2")));
    const int32_t key = page.FocusedInfoObject()->Key();
    {
        // The contact is deleted through its own object, which moves it to the recycle bin, where
        // it is the single row.
        TDomainObjectPtr<> contact = TContact::ClassType()->Create(key, false);
        contact->Delete();
    }
    page.ShowDeletedInfos();
    ASSERT_EQ(Rows(), 1);
    EXPECT_TRUE(page.IsBrowseMode());
    EXPECT_FALSE(View()->Editing());
    TqvGridDataModel* model = View()->DataController();
    // Each column is asked through the model's flags, since the view could be closed to editing
    // while a check box still took clicks.
    for (int column = 0; column < model->columnCount(); ++column)
        EXPECT_FALSE(model->flags(model->index(0, column)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
            << model->ItemOfColumn(column)->Name().toStdString();
    auto* comment = dynamic_cast<TInfoRichViewEditCommentFrame*>(page.InfoCommentFrame());
    ASSERT_TRUE(comment);
    EXPECT_TRUE(comment->edtComment()->isReadOnly());
    // Going back must undo the lock in the grid and in the comment. The comment frame is the same
    // one as before, so the pointer is still good.
    page.ShowInfos(DefaultFolder());
    EXPECT_FALSE(page.IsBrowseMode());
    EXPECT_TRUE(View()->Editing());
    EXPECT_FALSE(comment->edtComment()->isReadOnly());
    // each column keeps its own setting: the picture columns stay closed
    EXPECT_FALSE(View()->FindItemByName(QStringLiteral("grdListMainViewIcon"))->Editing());
}

TEST_F(InfoViewPageTest, TheGridNavigatorFollowsTheSelectedRow)
{
    TInfoViewBaseForm& page = Page();
    // The page itself is the navigator. Each call passes NullID, so the position has to come from
    // the selected row and not from the argument.
    IInfoRecordNavigator& navigator = page;
    EXPECT_EQ(navigator.GetInfoTypeID(), ContactKind);
    Focus(0);
    EXPECT_FALSE(navigator.CanViewFirstRecord(NullID));
    EXPECT_FALSE(navigator.CanViewPriorRecord(NullID));
    EXPECT_TRUE(navigator.CanViewNextRecord(NullID));
    EXPECT_TRUE(navigator.CanViewLastRecord(NullID));
    const int32_t last = navigator.ViewLastRecord(NullID);
    EXPECT_EQ(last, page.FocusedInfoObject()->Key());
    EXPECT_EQ(Selected(), QList<int>{2});
    EXPECT_FALSE(navigator.CanViewNextRecord(NullID));
    EXPECT_FALSE(navigator.CanViewLastRecord(NullID));
    // At the end there is nothing to go to, so the result is NullID and the selection stays on row
    // 2. The step back from there ends on row 1.
    EXPECT_EQ(navigator.ViewNextRecord(NullID), NullID);
    const int32_t prior = navigator.ViewPriorRecord(NullID);
    EXPECT_NE(prior, NullID);
    EXPECT_EQ(Selected(), QList<int>{1});
}

TEST_F(InfoViewPageTest, ATreePageWithTheLastNodeSelectedHasNoNextNorLast)
{
    const int32_t taskKind = TTask::InfoClass()->InfoTypeID();
    // a subtask below the first task
    const int32_t parent = Scalar(QStringLiteral("SELECT MIN(C_ID) FROM T_Task")).toInt();
    {
        TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
        auto* task = static_cast<TInfoObject*>(object.get());
        task->EnsureEditMode();
        task->FieldByName(QStringLiteral("C_Subject")).SetAsString(QStringLiteral("Subtask"));
        task->SetParentID(parent);
        task->Save();
    }
    TInfoViewBaseForm& page = Page(taskKind);
    page.ShowAllInfos();
    ASSERT_TRUE(page.GetTreeList());
    page.SetViewType(TGridViewType::gvtTree);
    ASSERT_EQ(page.GetViewType(), TGridViewType::gvtTree);
    page.ExpandAll();
    const QList<QModelIndex> nodes = page.TreeNodes();
    // The two tasks of the fixture and the new subtask.
    ASSERT_EQ(nodes.size(), 3);
    // Adding up the children of all three nodes gives 1 whichever node is the parent, so the check
    // does not depend on their order.
    EXPECT_EQ(nodes[0].model()->rowCount(nodes[0]) + nodes[1].model()->rowCount(nodes[1]) +
                  nodes[2].model()->rowCount(nodes[2]),
              1)
        << "the subtask is below its parent";
    // Selected through the tree's own selection model. The table's is not touched, so the
    // navigator has to follow the view that is shown.
    page.GetTreeList()->selectionModel()->setCurrentIndex(nodes.last(), QItemSelectionModel::ClearAndSelect |
                                                                            QItemSelectionModel::Rows);
    IInfoRecordNavigator& navigator = page;
    EXPECT_FALSE(navigator.CanViewNextRecord(NullID));
    EXPECT_FALSE(navigator.CanViewLastRecord(NullID));
    EXPECT_TRUE(navigator.CanViewFirstRecord(NullID));
    EXPECT_TRUE(navigator.CanViewPriorRecord(NullID));
}

TEST_F(InfoViewPageTest, TableCardTreeAndBackKeepColumnOrderAndWidthAndTheIconStaysInTheTable)
{
    const int32_t taskKind = TTask::InfoClass()->InfoTypeID();
    // Made directly because the registered task page has no such icon column. EnsureCreated and
    // the info type must come before the page is shown and given a scope.
    FPage.reset(TqvBaseForm::Create<TIconTaskPage>());
    TInfoViewBaseForm& page = *FPage;
    page.EnsureCreated();
    page.SetInfoTypeID(taskKind);
    page.resize(800, 600);
    page.show();
    page.ShowAllInfos();
    page.SetViewType(TGridViewType::gvtTable); // new task views open as trees
    TqvGridView* table = View();
    TqvGridItem* subject = table->GetItemByFieldName(QStringLiteral("C_Subject"));
    TqvGridItem* location = table->GetItemByFieldName(QStringLiteral("C_Location"));
    ASSERT_TRUE(subject && location);
    {
        // Icon at 0 and location at 1, with widths of 133 and 155, are the marks looked for after
        // the tour through the other views.
        TqvGridViewUpdate update(table);
        table->FindItemByName(QStringLiteral("grdListMainViewIcon"))->SetIndex(0);
        location->SetVisible(true);
        location->SetIndex(1);
        location->SetWidth(133);
        subject->SetWidth(155);
    }
    // Starting from the table, these six steps make each possible change between the three view
    // types exactly once, so a loss in any one direction shows up at the end.
    for (TGridViewType type : {TGridViewType::gvtCard, TGridViewType::gvtTree, TGridViewType::gvtTable,
                               TGridViewType::gvtTree, TGridViewType::gvtCard, TGridViewType::gvtTable}) {
        SCOPED_TRACE(static_cast<int>(type));
        page.SetViewType(type);
        EXPECT_EQ(page.GetViewType(), type);
        if (type == TGridViewType::gvtCard) {
            EXPECT_GT(page.grdListCardView()->ItemCount(), 0);
            // An icon column made for the table must not be copied to the cards, while the other
            // columns are.
            EXPECT_FALSE(page.grdListCardView()->FindItemByName(QStringLiteral("grdListCardViewIcon")));
            EXPECT_EQ(page.grdListCardView()->DataController()->rowCount(), 2);
        }
        if (type == TGridViewType::gvtTree) {
            ASSERT_TRUE(page.TreeColumns());
            EXPECT_GT(page.TreeColumns()->ItemCount(), 0);
            TqvGridItem* icon = page.TreeColumns()->FindItemByName(QStringLiteral("tlListIcon"));
            // In the tree the column may be missing or merely hidden; both are accepted.
            EXPECT_TRUE(!icon || !icon->Visible());
            EXPECT_EQ(page.TreeNodes().size(), 2);
        }
    }
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(table->FindItemByName(QStringLiteral("grdListMainViewIcon"))->Index(), 0);
    EXPECT_TRUE(table->FindItemByName(QStringLiteral("grdListMainViewIcon"))->Visible());
    EXPECT_EQ(location->Index(), 1);
    EXPECT_EQ(location->Width(), 133);
    EXPECT_EQ(subject->Width(), 155);
    EXPECT_TRUE(location->Visible());
    // the priority column names the priorities
    TqvGridItem* priority = table->GetItemByFieldName(QStringLiteral("C_Priority"));
    ASSERT_TRUE(priority && priority->OnGetDisplayText);
    EXPECT_EQ(priority->OnGetDisplayText(2), TPriorityUtils::GetPriorityName(2));
}

TEST_F(InfoViewPageTest, APendingRowThatFailsItsSaveStopsTheRefreshAndStaysInEdit)
{
    TInfoViewBaseForm& page = Page();
    Focus(0);
    TInfoViewDataSet* dataSet = page.InfoViewDataSet();
    TInfoObject* contact = page.FocusedInfoObject();
    contact->EnsureEditMode();
    // Longer than the column takes, so the save is sure to be refused while the row itself can be
    // edited freely.
    contact->FieldByName(QStringLiteral("C_Company")).SetAsString(QString(2000, QLatin1Char('x')));
    ASSERT_EQ(dataSet->DataSet()->State(), TDataSetState::dsEdit);

    // The two calls belong together: the first tries to save the pending row, the second reloads.
    // As the save fails, the second must leave the list alone, or the user's input would be lost.
    page.DoBeforeRefreshView();
    page.RefreshView();
    EXPECT_EQ(page.InfoViewDataSet(), dataSet) << "the list was not reloaded";
    EXPECT_EQ(dataSet->DataSet()->State(), TDataSetState::dsEdit);
    // One message for the pair of calls, so the failed save is not reported a second time by the
    // refresh.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("longer than the column allows")))
        << Messages.first().toStdString();

    // the browse-mode switch stops too
    page.OptionsModified(TOptionsKinds{TOptionsKind::okInfoViewMode});
    EXPECT_EQ(dataSet->DataSet()->State(), TDataSetState::dsEdit);

    // a value that fits lets the refresh go on
    contact->FieldByName(QStringLiteral("C_Company")).SetAsString(QStringLiteral("Harbour Works"));
    page.DoBeforeRefreshView();
    page.RefreshView();
    ASSERT_NE(page.InfoViewDataSet(), nullptr);
    EXPECT_EQ(page.InfoViewDataSet()->DataSet()->State(), TDataSetState::dsBrowse);
    const int32_t key = page.FocusedInfoObject()->Key();
    TDomainObjectPtr<> stored = TContact::ClassType()->Create(key, false);
    EXPECT_EQ(stored->FieldByName(QStringLiteral("C_Company")).AsString(), QStringLiteral("Harbour Works"));
}

} // namespace

namespace {

TEST_F(InfoViewPageTest, WhileThePendingRowFailsItsCheckTheDateChangeWaits)
{
    // The kind is looked up by class name, so the test needs no header for events.
    const int32_t eventKind = TInfoClassInfo::InfoTypeIDOfClassName(QStringLiteral("TEvent"));
    TInfoViewBaseForm& page = Page(eventKind);
    page.ShowAllInfos();
    ASSERT_GT(Rows(), 0);
    Focus(0);
    // The starting point: with nothing pending the answer is yes, so the later no comes from the
    // cleared start time.
    EXPECT_TRUE(page.CanProcessDateChangedEventNow());
    TInfoObject* event = page.FocusedInfoObject();
    event->EnsureEditMode();
    event->FieldByName(QStringLiteral("C_StartTime")).Clear(); // a start is required
    EXPECT_FALSE(page.CanProcessDateChangedEventNow());
    EXPECT_EQ(page.InfoViewDataSet()->DataSet()->State(), TDataSetState::dsEdit);
    page.DoBeforeRefreshView();
    page.RefreshView();
    EXPECT_EQ(page.InfoViewDataSet()->DataSet()->State(), TDataSetState::dsEdit);
    // A single message after both the question and the refresh, so the user is not told twice of
    // the same fault.
    EXPECT_EQ(Messages.size(), 1);
}

} // namespace

namespace {

// The navigation pane's filter as the page holds it.
class TFakeFilterInfo : public IInfoViewFilterInfo {
public:
    QString GetFilterInfo() override { return Text; }
    // Only noted down. Text stays as the test set it, so a restored filter can be told apart from
    // the current one.
    void SetFilterInfo(const QString& AText) override { Restored << AText; }
    QString GetFilterAsSQL() override { return Condition; }
    QString Text;
    QString Condition;
    QStringList Restored;
};

TEST_F(InfoViewPageTest, TheNavigationPanesFilterNarrowsTheRowsAndTravelsWithTheSavedView)
{
    TInfoViewBaseForm& page = Page();
    TFakeFilterInfo filter;
    filter.Text = QStringLiteral("<Filter Name=\"Robin\"/>");
    filter.Condition = QStringLiteral("C_FullName = 'Robin Quay'");
    page.SetInfoViewFilterInfo(&filter);
    // The filter is given to the page after it has loaded, so the group is shown again to have the
    // condition applied.
    page.ShowInfos(DefaultFolder());
    EXPECT_EQ(page.InfoViewDataSet()->BaseFilter(), filter.Condition);
    EXPECT_EQ(Names(), QStringList{QString::fromUtf8(FixtureThirdContactName)});
    page.ShowAllInfos(); // stores the group's view with the filter
    // The pane now holds another text. If the page restored Robin's filter after this, it can only
    // have come from the stored view.
    filter.Text = QStringLiteral("<Filter Name=\"Other\"/>");
    page.ShowInfos(DefaultFolder());
    ASSERT_FALSE(filter.Restored.isEmpty());
    EXPECT_EQ(filter.Restored.last(), QStringLiteral("<Filter Name=\"Robin\"/>"));
    // With a filter in place a new date calls for a refresh, and without one it does not.
    EXPECT_TRUE(page.NeedRefreshViewWhenDateChanges());
    // The page keeps a plain pointer to an object local to this test and lives on until TearDown,
    // so the pointer is taken back before the object goes.
    page.SetInfoViewFilterInfo(nullptr);
    EXPECT_FALSE(page.NeedRefreshViewWhenDateChanges());
}

} // namespace
