// View customisation on the fixture data file (offscreen, real widgets): the
// column chooser over a banded grid (the visible list per view type, the band
// rule, the saved order, the no-column check), the Customize View dialog (sort
// levels, their coupling and duplicate check, the apply-to menu, declining the
// save question), the Show Fields dialog, the view-setting manager (copying to
// the views of a kind, to sub-groups through a damaged parent cycle, the
// defaults) and the record-list page's entry points.

#include "Contact.h"
#include "CustomizeGridColumnsFram.h"
#include "CustomizeGridColumnsFrm.h"
#include "CustomizeInfoViewFrm.h"
#include "Exception.h"
#include "FixtureDataFile.h"
#include "Format.h"
#include "Folder.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "KeyboardWalk.h"
#include "RecordsRegistration.h"
#include "SortLevelRules.h"
#include "StandInInfoViewFrm.h"
#include "ViewSetting.h"
#include "ViewSettingManager.h"
#include "ViewsRegistration.h"
#include "ViewsUIRegistration.h"
#include "ViewsPageFileTest.h"
#include "XoDBFileTestSupport.h"
#include "XoMultiLang.h"
#include "qvCxGridExtender.h"
#include "qvCxGridViewCustomizer.h"
#include "qvDialogAnswers.h"
#include "qvDxBarUtils.h"
#include "qvMultiLang.h"
#include "qvUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The helpers below default to this kind. InsertFolder writes the same value as a literal 1 into
// C_InfoTypeID, so the two must change together.
constexpr int32_t ContactKind = 1;

// The names of a list's items in order, and which are ticked.
QStringList Texts(QListWidget* AList)
{
    QStringList texts;
    for (int i = 0; i < AList->count(); ++i)
        texts << AList->item(i)->text();
    return texts;
}
// Only a full tick counts: an item in the partially checked state would be left out, because the
// comparison is with Qt::Checked alone.
QStringList Ticked(QListWidget* AList)
{
    QStringList texts;
    for (int i = 0; i < AList->count(); ++i)
        if (AList->item(i)->checkState() == Qt::Checked)
            texts << AList->item(i)->text();
    return texts;
}
// The names of the setting's columns that are not fixed, in order.
QStringList FreeColumns(TGridViewSetting* ASetting)
{
    QStringList names;
    // Fixed columns such as the icon are skipped, so a comparison of orders sees just the columns
    // a user can move.
    for (int i = 0; i < ASetting->ColumnCount(); ++i)
        if (!ASetting->Columns(i)->Fixed())
            names << ASetting->Columns(i)->ColumnName();
    return names;
}

// A banded table view: a fixed icon column, band A with x and y, band B with
// z and w; x, y and z sort, w does not; y is no card row and z is the card's
// caption row.
struct TTestGrid {
    // The order of the Item calls is the order the tests expect in the chooser: x, y, z, w. Rows 0
    // and 1 are therefore band A, rows 2 and 3 band B, and many tests address the columns by these
    // row numbers.
    TTestGrid()
    {
        Grid = std::make_unique<TqvGrid>();
        View = Grid->CreateView(TqvGridViewKind::gvkBandedTable, QStringLiteral("tvList"));
        Grid->SetActiveView(View);
        // The guard lives until the constructor returns, so the bands, the items, the card flags
        // and the customizer are all set up while it is in force.
        TqvGridViewUpdate update(View);
        TqvGridBand* a = View->CreateBand(QStringLiteral("A"));
        TqvGridBand* b = View->CreateBand(QStringLiteral("B"));
        Icon = Item(QStringLiteral("C_Icon"), QStringLiteral("Icon"), a);
        // Keeps the icon out of the chooser's lists. If it were offered, the row numbers used in
        // the tests would shift by one.
        Icon->SetVisibleForCustomization(false);
        // With the icon and w not sortable, x, y and z remain. A sort field box thus has four
        // entries: "[None]" at 0, x at 1, y at 2, z at 3.
        Icon->SetAllowSorting(false);
        X = Item(QStringLiteral("C_X"), QStringLiteral("x"), a);
        Y = Item(QStringLiteral("C_Y"), QStringLiteral("y"), a);
        Z = Item(QStringLiteral("C_Z"), QStringLiteral("z"), b);
        W = Item(QStringLiteral("C_W"), QStringLiteral("w"), b);
        W->SetAllowSorting(false);
        // Hidden at the start, so w is the one unticked entry in the chooser, and ticking it is a
        // change the tests can see.
        W->SetVisible(false);
        TqvCxGridTableViewWrapper* wrapper = TqvCxGridManager::GetTableViewWrapper(View);
        // This flag and the caption-row flag on z each take a column off the card view's list,
        // which leaves x and w there.
        wrapper->SetAvailableInCardView(Y, false);
        wrapper->SetIsCaptionRowInCardView(Z, true);
        Customizer = std::make_unique<TcxGridViewCustomizer>(Grid.get());
    }
    TqvGridItem* Item(const QString& AField, const QString& ACaption, TqvGridBand* ABand)
    {
        // The item's name and its field differ: field "C_X" gives the name "tvListC_X". Column
        // settings are looked up by the name, sort levels by the field, so a test must pick the
        // right one.
        TqvGridItem* item = View->CreateItem(QStringLiteral("tvList") + AField, AField);
        item->SetCaption(ACaption);
        item->SetBand(ABand);
        return item;
    }
    QString Caption(TqvGridItem* AItem) const { return TqvCxGridUtils::GetColumnActualCaption(AItem); }

    // Declared before the customizer, which is built on a raw pointer to this grid. Members are
    // destroyed in reverse order, so the customizer goes first.
    std::unique_ptr<TqvGrid> Grid;
    TqvGridView* View;
    TqvGridItem* Icon;
    TqvGridItem* X;
    TqvGridItem* Y;
    TqvGridItem* Z;
    TqvGridItem* W;
    std::unique_ptr<TcxGridViewCustomizer> Customizer;
};

// Each test gets a fresh test grid and an Applied count of zero. A dialog test normally calls
// Dialog, which fills FView and FForm, queues its replies in Answers, and then compares Messages,
// Applied and the stored rows. Tests of modal forms set FAnswerer.OnModalForm instead and work the
// form from inside that handler.
class ViewCustomizationTest : public TViewsPageFileTest {
protected:
    void SetUp() override
    {
        TViewsPageFileTest::SetUp();
        FTestGrid = std::make_unique<TTestGrid>();
    }
    void TearDown() override
    {
        // The form goes first because it was given raw pointers to FView and to the test grid's
        // customizer. The base class is torn down last, after the objects that were built on top
        // of its set-up are gone.
        FForm.reset();
        FPage.reset();
        FView.reset();
        FTestGrid.reset();
        TViewsPageFileTest::TearDown();
    }

    // The user's view of the kind and scope, as stored now.
    static TDomainObjectPtr<TViewSetting> Stored(TViewSettingType AType, int32_t AFolderID = NullID,
                                                 int32_t AKind = ContactKind)
    {
        // Gives a usable object even when no row exists for the scope, and does not write one. A
        // test that must know whether something was saved therefore asks IsStored as well.
        return TViewSetting::Create(AKind, AType, AFolderID, false);
    }
    static bool IsStored(TViewSettingType AType, int32_t AFolderID = NullID, int32_t AKind = ContactKind)
    {
        return TViewSettingGateway::GetViewSettingID(AKind, AType, AFolderID) != NullID;
    }
    static int32_t StoredID(int32_t AFolderID)
    {
        // The key of the row itself, used to compare the order in which rows were written.
        return TViewSettingGateway::GetViewSettingID(ContactKind, TViewSettingType::vstInfoFolder, AFolderID);
    }
    int32_t DefaultFolder() { return TInfoTypeMgr::Sole()->GetDefaultFolderID(ContactKind); }
    // A group of contacts put in by SQL (the parent link may be damaged).
    void InsertFolder(int32_t AID, int32_t AParentID)
    {
        // The number %1 stands in three places and one arg call fills them all: InsertFolder(9002,
        // 9001) gives key 9002, order 9002 and the name 'Group 9002'. The parent goes in unquoted
        // so that it can be the word NULL.
        Exec({QStringLiteral("INSERT INTO T_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, "
                             "C_ParentID, C_InfoTypeID, C_Order, C_Name, C_IsDefault, C_Visible) VALUES (%1, "
                             "'2020-01-01', '2020-01-01', '%2', %3, 1, %1, 'Group %1', 0, 1)")
                  .arg(AID)
                  .arg(TqvUtils::GetNewGUIDAsString())
                  .arg(AParentID == NullID ? QStringLiteral("NULL") : QString::number(AParentID))});
    }
    // A group of contacts made through the record model; its key.
    static int32_t NewFolder(const QString& AName, int32_t AParentID = NullID)
    {
        // NullID asks for a new record. The key is read after Save, once the record has been
        // written.
        TDomainObjectPtr<TFolder> folder = TFolder::Create(NullID, false);
        folder->EnsureEditMode();
        folder->SetName(AName);
        folder->SetInfoTypeID(ContactKind);
        folder->SetParentID(AParentID);
        folder->Save();
        return folder->Key();
    }
    // Must run before a group is inserted whose parent is not there yet. In the cycle test 9005
    // names 9007 as its parent two inserts before 9007 exists, which the constraint would refuse.
    void DropParentLink() { Exec({QStringLiteral("ALTER TABLE T_Folder DROP CONSTRAINT FK_Folder_ParentID")}); }

    // The view of the scope over the test grid's layout, and the dialog on it.
    TCustomizeInfoViewForm& Dialog(TViewSettingType AType = TViewSettingType::vstAllInfos, int32_t AFolderID = NullID)
    {
        FView = Stored(AType, AFolderID);
        // Replaces the view's layout by that of the test grid, so the chooser and the sort boxes
        // offer x, y, z and w whatever the data file holds for this scope.
        Grid().Customizer->LoadFromGrid(FView->GridViewSettingObj());
        // Fixes the starting point: the tests count on the table view, in which all four columns
        // are listed.
        FView->GridViewSettingObj()->SetGridViewType(TGridViewType::gvtTable);
        // The callback only counts. Applied therefore tells how often the dialog reported a
        // change, and a value of 0 shows that nothing was written to the view.
        FForm.reset(TqvBaseForm::Create<TCustomizeInfoViewForm>(nullptr, FView.get(), Grid().Customizer.get(),
                                                                [this] { ++Applied; }));
        FForm->LoadData();
        // The reference is good until the next call of Dialog or the end of the test, since both
        // replace or free the form that FForm owns.
        return *FForm;
    }
    // Chooses an item of a combo as the user does.
    static void Choose(QComboBox* ACombo, int AIndex)
    {
        // Setting the index from code does not raise activated, which Qt sends for a user's choice
        // only. Without the explicit emit, a handler on that signal, such as the coupling of field
        // and direction, would not run.
        ACombo->setCurrentIndex(AIndex);
        emit ACombo->activated(AIndex);
    }

    std::unique_ptr<TTestGrid> FTestGrid;
    TTestGrid& Grid() { return *FTestGrid; }
    TDomainObjectPtr<TViewSetting> FView;
    std::unique_ptr<TCustomizeInfoViewForm> FForm;
    std::unique_ptr<TInfoViewBaseForm> FPage;
    // Dialog does not set this back to 0, so the count adds up over all dialogs and clicks of one
    // test.
    int Applied = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The rules on their own

TEST(SortLevelRules, ChoosingAFieldOrADirectionKeepsTheLevelWhole)
{
    // A level is written as {Field, Direction}, both as positions in their boxes. 0 is "[None]" in
    // either one; for the direction 1 is ascending and 2 descending.
    struct {
        bool FieldChosen;
        TSortLevel Before;
        TSortLevel After;
    } cases[] = {
        {true, {2, 0}, {2, 1}},                           // a field under "[None]" sorts ascending
        {true, {2, 2}, {2, 2}},                           // a chosen direction stays
        {true, {0, 2}, {0, 0}},                           // "[None]" as field clears the direction
        {true, {0, 0}, {0, 0}},  {false, {2, 0}, {0, 0}}, // "[None]" as direction clears the field
        {false, {2, 1}, {2, 1}}, {false, {0, 1}, {0, 1}},
    };
    for (const auto& c : cases) {
        // The flag tells which of the two boxes the user has just changed, and the other one gives
        // way. The same state {2, 0} becomes {2, 1} after a choice of field but {0, 0} after a
        // choice of direction.
        const TSortLevel after =
            c.FieldChosen ? TSortLevelRules::FieldChosen(c.Before) : TSortLevelRules::DirectionChosen(c.Before);
        EXPECT_EQ(after.Field, c.After.Field) << c.Before.Field << "/" << c.Before.Direction;
        EXPECT_EQ(after.Direction, c.After.Direction) << c.Before.Field << "/" << c.Before.Direction;
    }
}

TEST(SortLevelRules, TheFirstOfTwoLevelsOnOneColumnIsNamedAndNoneNeverCollides)
{
    // Duplicate is the zero-based position of the earlier level of the pair, or -1 for none.
    // Letter case is ignored: "b" and "B" at 1 and 2 give 1. Empty names are passed over, so "",
    // "A", "", "a" gives 1 and not 0.
    struct {
        QStringList Columns;
        int Duplicate;
    } cases[] = {
        {{"A", "B", "A", ""}, 0}, {{"", "", "", ""}, -1},     {{"A", "b", "B", ""}, 1},
        {{"", "A", "", "a"}, 1},  {{"A", "B", "C", "D"}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSortLevelRules::FirstDuplicateLevel(c.Columns), c.Duplicate) << c.Columns.join(',').toStdString();
}

TEST(CustomizeGridColumnsFrame, AColumnMovesOnlyWithinItsBand)
{
    // The text before the bar is the band, compared without regard to case, so "A|x" and "a|Y" may
    // change places. "C" and "D" have no bar and count as neighbours in one group, but "B|y" may
    // not move down to "C".
    const QStringList captions = {"A|x", "a|Y", "B|y", "C", "D"};
    struct {
        int Index;
        int Delta;
        bool May;
    } cases[] = {{0, 1, true}, {1, -1, true}, {1, 1, false}, {2, -1, false}, {0, -1, false},
                 {3, 1, true}, {4, 1, false}, {2, 1, false}, {-1, 1, false}};
    // The cases also cover both ends of the list and the index -1, which is what a list without a
    // current row reports. All of these must answer false.
    for (const auto& c : cases)
        EXPECT_EQ(TCustomizeGridColumnsFrame::CanMoveColumn(captions, c.Index, c.Delta), c.May)
            << c.Index << " by " << c.Delta;
}

// ---------------------------------------------------------------------------------------------
// The column chooser

TEST_F(ViewCustomizationTest, TheCardViewHidesWhatACardCannotShowAndTheTableViewBringsTheTicksBack)
{
    TGridViewSetting setting;
    Grid().Customizer->LoadFromGrid(&setting);
    // The frame has no parent widget, so the unique_ptr is its only owner.
    std::unique_ptr<TCustomizeGridColumnsFrame> frame(TqvBaseFrame::Create<TCustomizeGridColumnsFrame>(
        nullptr, &setting, Grid().Customizer.get(), TGridViewType::gvtTable));
    const QString x = Grid().Caption(Grid().X), y = Grid().Caption(Grid().Y), z = Grid().Caption(Grid().Z),
                  w = Grid().Caption(Grid().W);
    // the fixed icon column is not offered
    EXPECT_EQ(Texts(frame->AllColumns()), QStringList({x, y, z, w}));
    // AllColumns holds the full list for any view type, while clbColumns shows the part that suits
    // the current one. The table view has nothing to leave out, so the two agree here.
    EXPECT_EQ(Texts(frame->clbColumns()), QStringList({x, y, z, w}));
    EXPECT_EQ(Ticked(frame->clbColumns()), QStringList({x, y, z}));
    EXPECT_TRUE(frame->AllColumns()->isHidden());

    frame->SetGridViewType(TGridViewType::gvtCard);
    // y is marked as unavailable on cards and z is the caption row, so two entries remain.
    EXPECT_EQ(Texts(frame->clbColumns()), QStringList({x, w}));
    // The rows now count within the card list: row 1 is w and row 0 is x.
    frame->clbColumns()->item(1)->setCheckState(Qt::Checked);
    frame->clbColumns()->item(0)->setCheckState(Qt::Unchecked);
    frame->SetGridViewType(TGridViewType::gvtTable);
    EXPECT_EQ(Texts(frame->clbColumns()), QStringList({x, y, z, w}));
    // Changes made in the card view carry over: x has lost its tick and w has gained one. y and z
    // were not listed meanwhile and must come back with the ticks they had.
    EXPECT_EQ(Ticked(frame->clbColumns()), QStringList({y, z, w}));

    frame->SaveData();
    EXPECT_FALSE(setting.FindColumn(Grid().X->Name())->Visible());
    EXPECT_TRUE(setting.FindColumn(Grid().W->Name())->Visible());
    // y was ticked throughout but absent from the card list. Saving from the visible list of a
    // card alone would lose such a column.
    EXPECT_TRUE(setting.FindColumn(Grid().Y->Name())->Visible());
}

TEST_F(ViewCustomizationTest, MoveUpAcrossABandIsDisabledAndWithinItMovesInBothListsAndTheSavedOrder)
{
    TGridViewSetting setting;
    Grid().Customizer->LoadFromGrid(&setting);
    std::unique_ptr<TCustomizeGridColumnsFrame> frame(TqvBaseFrame::Create<TCustomizeGridColumnsFrame>(
        nullptr, &setting, Grid().Customizer.get(), TGridViewType::gvtTable));
    const QString x = Grid().Caption(Grid().X), y = Grid().Caption(Grid().Y), z = Grid().Caption(Grid().Z),
                  w = Grid().Caption(Grid().W);
    // z is first in band B: nothing above it in its band
    frame->clbColumns()->setCurrentRow(2);
    EXPECT_FALSE(frame->actMoveUp()->isEnabled());
    EXPECT_TRUE(frame->actMoveDown()->isEnabled());
    // The action is triggered although it is disabled. The order has to stay, as z would otherwise
    // end up among the columns of band A.
    frame->actMoveUp()->trigger();
    EXPECT_EQ(Texts(frame->clbColumns()), QStringList({x, y, z, w}));
    // y is last in band A
    frame->clbColumns()->setCurrentRow(1);
    EXPECT_TRUE(frame->actMoveUp()->isEnabled());
    EXPECT_FALSE(frame->actMoveDown()->isEnabled());
    frame->actMoveUp()->trigger();
    EXPECT_EQ(Texts(frame->clbColumns()), QStringList({y, x, z, w}));
    // The full list has to follow the visible one, because the next change of view type and the
    // saved order depend on it.
    EXPECT_EQ(Texts(frame->AllColumns()), QStringList({y, x, z, w}));
    // The selection travels with y from row 1 to row 0, so a second press would act on the same
    // column.
    EXPECT_EQ(frame->clbColumns()->currentRow(), 0);
    // Row 3 is w, the last of band B. Moving it up swaps it with z inside the band.
    frame->clbColumns()->setCurrentRow(3);
    frame->actMoveUp()->trigger();
    EXPECT_EQ(Texts(frame->AllColumns()), QStringList({y, x, w, z}));

    // into another setting of the same columns, by name
    TGridViewSetting other(QString(), setting.AsString());
    // Given a target, SaveData writes there; without one it writes to the setting the frame was
    // created with. Both ways must give the same order.
    frame->SaveData(&other);
    EXPECT_EQ(FreeColumns(&other),
              QStringList({Grid().Y->Name(), Grid().X->Name(), Grid().W->Name(), Grid().Z->Name()}));
    frame->SaveData();
    EXPECT_EQ(FreeColumns(&setting), FreeColumns(&other));
    // the fixed icon column keeps its place in front
    EXPECT_EQ(setting.Columns(0)->ColumnName(), Grid().Icon->Name());
    EXPECT_EQ(other.Columns(0)->ColumnName(), Grid().Icon->Name());
}

TEST_F(ViewCustomizationTest, AnUntouchedDialogDiffersNotFromItsViewAndCopiesWithoutTheSaveQuestion)
{
    TCustomizeInfoViewForm& form = Dialog();
    EXPECT_FALSE(form.DiffersFromView());
    // The replies are used up in the order of the questions: Yes to the apply prompt, OK to the
    // success message. A save question in front would take the first one and show up in Messages.
    Answers = {mrYes, mrOk};
    form.actApplyToDeletedInfosView()->trigger();
    const QString target = form.actApplyToDeletedInfosView()->text();
    EXPECT_EQ(Messages, QStringList({Format(TXoRSStore::Sole()->ApplyToViewsPromptFmt(), target),
                                     Format(TXoRSStore::Sole()->ApplyToOtherViewsSuccessFmt(), target)}));
    // Nothing was changed in the dialog, so there was nothing to write into its view and no reason
    // to run the callback.
    EXPECT_EQ(Applied, 0);
    // An assertion that ends the test, since Stored would return an object even without a row and
    // the comparison below would then say little.
    ASSERT_TRUE(IsStored(TViewSettingType::vstDeletedInfos));
    EXPECT_EQ(Stored(TViewSettingType::vstDeletedInfos)->GridViewSetting(), FView->GridViewSetting());
}

TEST_F(ViewCustomizationTest, NoTickedColumnRefusesWithItsMessage)
{
    TGridViewSetting setting;
    Grid().Customizer->LoadFromGrid(&setting);
    std::unique_ptr<TCustomizeGridColumnsFrame> frame(TqvBaseFrame::Create<TCustomizeGridColumnsFrame>(
        nullptr, &setting, Grid().Customizer.get(), TGridViewType::gvtTable));
    EXPECT_NO_THROW(frame->CheckData());
    for (int i = 0; i < frame->clbColumns()->count(); ++i)
        frame->clbColumns()->item(i)->setCheckState(Qt::Unchecked);
    // The user is told by the message, and EAbort then stops the caller. Both parts are checked,
    // because the exception alone would leave the user without a reason.
    EXPECT_THROW(frame->CheckData(), EAbort);
    EXPECT_EQ(Messages, QStringList({TqvRSStore::Sole()->NoVisibleGridColumn()}));
}

// The keyboard on every page of the dialog: every label's letter leads to
// its box, no letter is taken twice, every box with a list keeps what is
// typed.
TEST_F(ViewCustomizationTest, EveryLabelsLetterLeadsToItsBoxAndNoLetterIsTakenTwice)
{
    TCustomizeInfoViewForm& form = Dialog();
    ShowActive(&form);
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // faults found.
    EXPECT_EQ(KeyboardWalk::WindowFaults(&form), QStringList());
    form.hide();
}

TEST_F(ViewCustomizationTest, TheShowFieldsDialogAppliesTheChoiceToTheGridOnlyOnOK)
{
    // Not loaded from the grid first. The chooser must fill it from the grid itself, or the
    // handler would find no row 0 to untick.
    TGridViewSetting setting;
    int shown = 0;
    FAnswerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
        auto& form = dynamic_cast<TCustomizeGridColumnsForm&>(AForm);
        ++shown;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Show Fields"));
        QListWidget* list = form.Frame()->clbColumns();
        list->item(0)->setCheckState(Qt::Unchecked); // x
        list->item(3)->setCheckState(Qt::Checked);   // w
        // Both runs make the same two changes and differ only in how they end. What the grid shows
        // after the first run is therefore the effect of Cancel alone.
        if (shown == 1) {
            AResult = mrCancel;
            return true;
        }
        form.OKClicked();
        // The result is read back from the form instead of being set to mrOk, so a refusal by
        // OKClicked would reach Execute and fail the test.
        AResult = form.result();
        return true;
    };
    EXPECT_FALSE(TCustomizeGridColumnsForm::Execute(&setting, Grid().Customizer.get(), nullptr));
    EXPECT_TRUE(Grid().X->Visible());
    EXPECT_FALSE(Grid().W->Visible());
    EXPECT_TRUE(TCustomizeGridColumnsForm::Execute(&setting, Grid().Customizer.get(), nullptr));
    EXPECT_FALSE(Grid().X->Visible());
    EXPECT_TRUE(Grid().W->Visible());
    EXPECT_FALSE(setting.FindColumn(Grid().X->Name())->Visible());
}

// ---------------------------------------------------------------------------------------------
// The Customize View dialog

TEST_F(ViewCustomizationTest, ThreeSortableColumnsShowThreeLevelsAndASortOnADroppedColumnShowsNone)
{
    TCustomizeInfoViewForm& form = Dialog();
    (void)form;
    TDataSetSortInfo* sort = FView->GridViewSettingObj()->SortInfo();
    sort->Clear();
    // No column of the test grid has this field, as after a column was removed from a layout that
    // was saved earlier.
    sort->AddField(QStringLiteral("C_Gone"), TSortDirection::sdDescending);
    // Written in lower case to show that a field is matched to its column without regard to case.
    // The write back further down yields the column's own spelling, "C_Z".
    sort->AddField(QStringLiteral("c_z"), TSortDirection::sdDescending);
    // Dialog has already loaded the form once, before these sort fields were set, so the boxes
    // have to be filled again.
    FForm->LoadData();
    const QString none = TXoRSStore::Sole()->NoneWithBracket();
    for (int level = 0; level < 3; ++level) {
        // isHidden reads the widget's own state, so it can be used although the dialog is never
        // shown; isVisible would be false for all of them.
        EXPECT_FALSE(FForm->cbSortByField(level)->isHidden()) << level;
        EXPECT_FALSE(FForm->lblSortBy(level)->isHidden()) << level;
        // "[None]" plus the three sortable columns. The number of levels shown follows the same
        // count, which is why the fourth level is hidden.
        EXPECT_EQ(FForm->cbSortByField(level)->count(), 4) << level;
    }
    EXPECT_TRUE(FForm->cbSortByField(3)->isHidden());
    EXPECT_TRUE(FForm->cbSortDirection(3)->isHidden());
    EXPECT_TRUE(FForm->lblSortBy(3)->isHidden());
    EXPECT_EQ(FForm->lblSortBy(1)->text(), QStringLiteral("&Then by:"));
    // The missing column leaves its level at "[None]" and the next one is not moved up: z stays on
    // the second level, where it was saved.
    EXPECT_EQ(FForm->cbSortByField(0)->currentText(), none);
    EXPECT_EQ(FForm->cbSortByField(1)->currentText(), Grid().Caption(Grid().Z));
    EXPECT_EQ(FForm->cbSortDirection(1)->currentText(), TqvRSStore::Sole()->Descending());
    EXPECT_EQ(FForm->cbSortByField(2)->currentText(), none);
    EXPECT_EQ(FForm->cbSortDirection(2)->currentText(), none);
    EXPECT_EQ(FForm->cbSortDirection(0)->itemText(1), TqvRSStore::Sole()->Ascending());

    // the dropped field is not written back
    FForm->WriteToView();
    // Empty levels are dropped on writing. Of the two fields loaded only z is left, and it becomes
    // the first sort field at index 0.
    ASSERT_EQ(sort->FieldCount(), 1);
    EXPECT_EQ(sort->GetFieldName(0), QStringLiteral("C_Z"));
    // WriteToView runs the callback itself, so a caller need not report the change again.
    EXPECT_EQ(Applied, 1);
}

TEST_F(ViewCustomizationTest, SortLevelsCoupleAndTwoLevelsOnOneColumnRefuseWithFocusOnTheFirst)
{
    TCustomizeInfoViewForm& form = Dialog();
    const QString none = TXoRSStore::Sole()->NoneWithBracket();
    // a field under "[None]" gives Ascending
    Choose(form.cbSortByField(1), 2);
    EXPECT_EQ(form.cbSortDirection(1)->currentText(), TqvRSStore::Sole()->Ascending());
    // "[None]" as direction clears the field
    Choose(form.cbSortDirection(1), 0);
    EXPECT_EQ(form.cbSortByField(1)->currentText(), none);
    // "[None]" as field clears the direction
    Choose(form.cbSortByField(2), 1);
    Choose(form.cbSortDirection(2), 2);
    Choose(form.cbSortByField(2), 0);
    EXPECT_EQ(form.cbSortDirection(2)->currentText(), none);

    // "[None]" levels never collide
    EXPECT_NO_THROW(form.CheckData());
    // The positions are z, x, z, so the first and the third level collide. The x between them
    // shows that levels need not be adjacent to be compared.
    Choose(form.cbSortByField(0), 3);
    Choose(form.cbSortByField(1), 1);
    Choose(form.cbSortByField(2), 3);
    // Starts from another page, since the focus can only help the user if CheckData also brings
    // the Sort page to the front.
    form.pcMain()->setCurrentWidget(form.tsGeneral());
    Messages.clear();
    EXPECT_THROW(form.CheckData(), EAbort);
    EXPECT_EQ(Messages, QStringList({TXoRSStore::Sole()->CannotHasSameSortByFields()}));
    // Asks the form for its focus widget, not the application, so the check does not depend on the
    // window being active.
    EXPECT_EQ(form.focusWidget(), form.cbSortByField(0));
    EXPECT_EQ(form.pcMain()->currentWidget(), form.tsSort());
    // OK refuses too and writes nothing
    const QString before = FView->GridViewSetting();
    form.OKClicked();
    // A result of 0 means that the dialog has not been closed and the user can correct the levels.
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(FView->GridViewSetting(), before);
    EXPECT_EQ(Applied, 0);

    // two levels in priority order, directions kept
    Choose(form.cbSortByField(2), 0);
    Choose(form.cbSortDirection(0), 2);
    form.OKClicked();
    EXPECT_EQ(form.result(), mrOk);
    TDataSetSortInfo* sort = FView->GridViewSettingObj()->SortInfo();
    ASSERT_EQ(sort->FieldCount(), 2);
    EXPECT_EQ(sort->GetFieldName(0), QStringLiteral("C_Z"));
    EXPECT_EQ(sort->GetSortDirection(0), TSortDirection::sdDescending);
    EXPECT_EQ(sort->GetFieldName(1), QStringLiteral("C_X"));
    EXPECT_EQ(sort->GetSortDirection(1), TSortDirection::sdAscending);
    EXPECT_EQ(Applied, 1);
}

TEST_F(ViewCustomizationTest, TheGeneralPageFollowsTheViewAndWritesItBack)
{
    TCustomizeInfoViewForm& form = Dialog();
    EXPECT_TRUE(form.rbTableView()->isChecked());
    // The layout direction belongs to cards, so its buttons are enabled only after the card view
    // has been chosen further down.
    EXPECT_FALSE(form.rbHorizontal()->isEnabled());
    EXPECT_TRUE(form.rbTreeView()->isHidden()); // contacts are no tree
    const bool detailsLeft = FView->GeneralViewSettingObj()->ShowDetailsAtLeft();
    EXPECT_EQ(form.rbDetailsLeft()->isChecked(), detailsLeft);
    // The details and the comment take opposite sides: the comment is on the right exactly when
    // the details are on the left.
    EXPECT_EQ(form.rbCommentRight()->isChecked(), detailsLeft);
    // switching one side switches the other
    form.rbDetailsRight()->click();
    EXPECT_TRUE(form.rbCommentLeft()->isChecked());
    form.rbCommentRight()->click();
    EXPECT_TRUE(form.rbDetailsLeft()->isChecked());
    // Ends with the details on the right, which is what the check of ShowDetailsAtLeft after Apply
    // expects.
    form.rbDetailsRight()->click();
    const QString comment = TqvDxBarUtils::StripHotKeyText(TContact::InfoClass()->GetCommentFieldDisplayName());
    EXPECT_EQ(form.gbComment()->title(), comment);
    // card view: the chooser hides what a card cannot show
    form.rbCardView()->click();
    EXPECT_TRUE(form.rbVertical()->isEnabled());
    EXPECT_EQ(form.CustomizeGridColumnsFrame()->clbColumns()->count(), 2);
    form.rbVertical()->click();
    // Set to the opposite of the stored value, so that the comparison after Apply cannot pass by
    // leaving the view as it was.
    form.cbShowComment()->setChecked(!FView->GeneralViewSettingObj()->ShowComment());
    const bool comments = form.cbShowComment()->isChecked();
    form.ApplyClicked();
    EXPECT_EQ(Applied, 1);
    EXPECT_EQ(FView->GridViewSettingObj()->GridViewType(), TGridViewType::gvtCard);
    EXPECT_EQ(FView->GridViewSettingObj()->CardLayoutDirection(), TCardLayoutDirection::cldVertical);
    EXPECT_FALSE(FView->GeneralViewSettingObj()->ShowDetailsAtLeft());
    EXPECT_EQ(FView->GeneralViewSettingObj()->ShowComment(), comments);
}

TEST_F(ViewCustomizationTest, AllViewsOfSubgroupsIsOfferedOnlyForAGroupWithSubgroups)
{
    const int32_t parent = NewFolder(QStringLiteral("Parent"));
    const int32_t child = NewFolder(QStringLiteral("Child"), parent);
    struct {
        TViewSettingType Type;
        int32_t Folder;
        bool Offered;
    } cases[] = {{TViewSettingType::vstAllInfos, NullID, false},
                 {TViewSettingType::vstInfoFolder, child, false},
                 {TViewSettingType::vstInfoFolder, parent, true}};
    // The child has a parent but no groups below it, and the view of all contacts belongs to no
    // group. Only the parent has somewhere to copy to.
    for (const auto& c : cases) {
        TCustomizeInfoViewForm& form = Dialog(c.Type, c.Folder);
        // Reads the flag of the action itself, so the menu does not have to be open.
        EXPECT_EQ(form.actApplyToAllSubFoldersViews()->isVisible(), c.Offered) << c.Folder;
        EXPECT_EQ(form.actApplyToAllSubFoldersViews()->text(), TXoRSStore::Sole()->ApplyToAllSubFoldersViewsCaption());
        EXPECT_TRUE(form.actApplyToAllCongenerViews()->isVisible());
        // The actions for single views are kept out of the menu but still exist with their
        // captions, and other code can trigger them, as the test with the deleted contacts' view
        // does.
        EXPECT_FALSE(form.actApplyToAllInfosView()->isVisible());
        EXPECT_FALSE(form.actApplyToDeletedInfosView()->isVisible());
        EXPECT_FALSE(form.actApplyToFindResultsView()->isVisible());
        EXPECT_EQ(
            form.actApplyToFindResultsView()->text(),
            Format(TXoRSStore::Sole()->ApplyToFindResultsViewCaptionFmt(), TContact::InfoClass()->InfoTypeName()));
    }
}

TEST_F(ViewCustomizationTest, DecliningTheSaveQuestionCopiesNothing)
{
    TCustomizeInfoViewForm& form = Dialog();
    form.CustomizeGridColumnsFrame()->clbColumns()->item(0)->setCheckState(Qt::Unchecked);
    // The save question depends on this difference. Without it the loop would meet the apply
    // prompt first and test something else.
    ASSERT_TRUE(form.DiffersFromView());
    const QString before = FView->GridViewSetting();
    // No and Cancel have to act alike: the whole copy is given up, and not just the saving.
    for (const TModalResult answer : {mrNo, mrCancel}) {
        Messages.clear();
        Answers = {answer};
        form.actApplyToAllCongenerViews()->trigger();
        const QString target = TXoRSStore::Sole()->ApplyToAllCongenerViewsCaption();
        // Exactly one message shows that the apply prompt was not reached.
        EXPECT_EQ(Messages, QStringList({Format(TXoRSStore::Sole()->SaveBeforeApplyToOtherViewsConfirmFmt(), target)}));
        EXPECT_FALSE(IsStored(TViewSettingType::vstDeletedInfos));
        EXPECT_FALSE(IsStored(TViewSettingType::vstInfoFolder, DefaultFolder()));
        EXPECT_EQ(FView->GridViewSetting(), before);
        EXPECT_EQ(Applied, 0);
    }
    // saved but declined at the apply question: still nothing copied
    Messages.clear();
    Answers = {mrYes, mrNo};
    form.actApplyToAllCongenerViews()->trigger();
    EXPECT_EQ(Messages.size(), 2);
    // Yes to the first question has already written the change into the view and run the callback.
    // The No that follows stops the copying but does not take that back.
    EXPECT_EQ(Applied, 1);
    EXPECT_FALSE(IsStored(TViewSettingType::vstDeletedInfos));
}

TEST_F(ViewCustomizationTest, ApplyingToAllViewsOfTheKindCopiesTheTextsAndLeavesTheSourceRowAlone)
{
    const int32_t group = NewFolder(QStringLiteral("Group"));
    TCustomizeInfoViewForm& form = Dialog(TViewSettingType::vstInfoFolder, group);
    // Gives the source a row of its own with the old layout. The change made next reaches the
    // object only, so the two can be told apart at the end.
    FView->Save();
    const QString storedSource = Stored(TViewSettingType::vstInfoFolder, group)->GridViewSetting();
    // the dialog changes the view: saved into the object, not the row
    form.CustomizeGridColumnsFrame()->clbColumns()->item(3)->setCheckState(Qt::Checked);
    // One reply for each box in turn: save the changes, apply to the other views, close the
    // success message.
    Answers = {mrYes, mrYes, mrOk};
    form.actApplyToAllCongenerViews()->trigger();
    const QString target = TXoRSStore::Sole()->ApplyToAllCongenerViewsCaption();
    EXPECT_EQ(Messages, QStringList({Format(TXoRSStore::Sole()->SaveBeforeApplyToOtherViewsConfirmFmt(), target),
                                     Format(TXoRSStore::Sole()->ApplyToViewsPromptFmt(), target),
                                     Format(TXoRSStore::Sole()->ApplyToOtherViewsSuccessFmt(), target)}));
    EXPECT_EQ(Applied, 1);
    const QString grid = FView->GridViewSetting();
    const QString general = FView->GeneralViewSetting();
    EXPECT_TRUE(FView->GridViewSettingObj()->FindColumn(Grid().W->Name())->Visible());

    IDataSetSourcePtr folders = TFolderGateway::FindAllByInfoTypeID(ContactKind, TqvDataSetType::dstOffline);
    int checked = 0;
    for (folders->First(); !folders->Eof(); folders->Next()) {
        const int32_t folder = folders->FieldByName(QStringLiteral("C_ID")).AsInteger();
        // The source is left out because its row must keep the old text, which is checked
        // separately below.
        if (folder == group)
            continue;
        TDomainObjectPtr<TViewSetting> view = Stored(TViewSettingType::vstInfoFolder, folder);
        EXPECT_EQ(view->GridViewSetting(), grid) << folder;
        EXPECT_EQ(view->GeneralViewSetting(), general) << folder;
        ++checked;
    }
    // Makes sure the loop has compared something; with no other group in the data file it would
    // pass without testing anything.
    EXPECT_GE(checked, 2);
    for (const TViewSettingType type :
         {TViewSettingType::vstAllInfos, TViewSettingType::vstDeletedInfos, TViewSettingType::vstFindResults}) {
        ASSERT_TRUE(IsStored(type));
        EXPECT_EQ(Stored(type)->GridViewSetting(), grid);
        EXPECT_EQ(Stored(type)->GeneralViewSetting(), general);
    }
    // the source's own row was not rewritten
    EXPECT_EQ(Stored(TViewSettingType::vstInfoFolder, group)->GridViewSetting(), storedSource);
    // other kinds stay as they were
    EXPECT_FALSE(IsStored(TViewSettingType::vstAllInfos, NullID, 5));
}

TEST_F(ViewCustomizationTest, SubgroupViewsAreWrittenDepthFirstAndAParentCycleEnds)
{
    // Comes before the inserts, because the cycle cannot be entered while the constraint holds.
    DropParentLink();
    // 9001 with 9002 (below it 9003) and 9004; 9005 -> 9006 -> 9007 -> 9005 is a cycle
    InsertFolder(9001, NullID);
    InsertFolder(9002, 9001);
    InsertFolder(9003, 9002);
    InsertFolder(9004, 9001);
    InsertFolder(9005, 9007);
    InsertFolder(9006, 9005);
    InsertFolder(9007, 9006);
    TDomainObjectPtr<TViewSetting> source = Stored(TViewSettingType::vstInfoFolder, 9001);
    // An unusual width marks the text, so a match in another group's row can only come from this
    // copy.
    source->GridViewSettingObj()->SetCardWidth(321);
    TViewSettingManager(source.get()).ApplyToAllSubFoldersViews();
    const QString grid = source->GridViewSetting();
    for (const int32_t folder : {9002, 9003, 9004})
        EXPECT_EQ(Stored(TViewSettingType::vstInfoFolder, folder)->GridViewSetting(), grid) << folder;
    // Keys grow in the order of insertion, so they reveal the path: 9002, then 9003 below it, then
    // 9004. Going level by level would have stored 9004 before 9003.
    EXPECT_LT(StoredID(9002), StoredID(9003));
    EXPECT_LT(StoredID(9003), StoredID(9004));
    // Neither the starting group nor a group outside its tree gets a row. The source was changed
    // in memory and not saved, so a row for 9001 would mean the manager had written it.
    EXPECT_FALSE(IsStored(TViewSettingType::vstInfoFolder, 9001));
    EXPECT_FALSE(IsStored(TViewSettingType::vstInfoFolder, 9005));

    TDomainObjectPtr<TViewSetting> cyclic = Stored(TViewSettingType::vstInfoFolder, 9006);
    cyclic->GridViewSettingObj()->SetCardWidth(222);
    cyclic->Save();
    // The walk goes from 9006 to 9007 and on to 9005, whose only subgroup is 9006 again. It must
    // stop there; following the parent links blindly would never end.
    TViewSettingManager(cyclic.get()).ApplyToAllSubFoldersViews();
    EXPECT_EQ(Stored(TViewSettingType::vstInfoFolder, 9007)->GridViewSettingObj()->CardWidth(), 222);
    EXPECT_EQ(Stored(TViewSettingType::vstInfoFolder, 9005)->GridViewSettingObj()->CardWidth(), 222);
    EXPECT_EQ(Stored(TViewSettingType::vstInfoFolder, 9006)->GridViewSettingObj()->CardWidth(), 222);
}

TEST_F(ViewCustomizationTest, ResetToDefaultGivesThePagesDefaultAndSavesIt)
{
    TCustomizeInfoViewForm& form = Dialog(TViewSettingType::vstInfoFolder, DefaultFolder());
    Answers = {mrNo};
    form.btnResetToDefault()->click();
    EXPECT_EQ(Messages, QStringList({TXoRSStore::Sole()->QueryRestoreViewSettingToDefault()}));
    // Checks the row as well as the callback, since a reset that is confirmed writes to the data
    // file at once, without waiting for OK.
    EXPECT_FALSE(IsStored(TViewSettingType::vstInfoFolder, DefaultFolder()));
    EXPECT_EQ(Applied, 0);

    Answers = {mrYes};
    form.btnResetToDefault()->click();
    // The default comes from the page registered for contacts, not from the test grid, so a reset
    // replaces the layout that Dialog put into the view.
    const QString pageDefault = TInfoViewBaseForm::GetInfoViewForm(TContact::InfoClass())->GetDefaultGridViewSetting();
    // An empty default would let the comparison below succeed without showing that a layout was
    // restored.
    ASSERT_FALSE(pageDefault.isEmpty());
    TDomainObjectPtr<TViewSetting> stored = Stored(TViewSettingType::vstInfoFolder, DefaultFolder());
    EXPECT_EQ(stored->GridViewSetting(), pageDefault);
    EXPECT_EQ(stored->GeneralViewSetting(),
              TGeneralViewSetting::GetDefaultAsString(TContact::InfoClass()->DefaultGeneralViewSetting()));
    EXPECT_EQ(Applied, 1);
    // the dialog shows the default layout's columns now
    EXPECT_GT(form.CustomizeGridColumnsFrame()->AllColumns()->count(), 0);
}

// ---------------------------------------------------------------------------------------------
// The record-list page opens them

TEST_F(ViewCustomizationTest, ThePageOpensTheDialogsOnItsViewAndAppliesWhatTheyAnswer)
{
    // The cast is unchecked and relies on the page made for this kind being a TInfoViewBaseForm.
    // FPage takes ownership, and TearDown frees it before the view and the grid.
    FPage.reset(static_cast<TInfoViewBaseForm*>(CreateInfoWorkPage(ContactKind, NullID)));
    FPage->resize(800, 600);
    FPage->show();
    // Lets the events caused by show be handled before the page's grid is examined.
    QApplication::processEvents();
    TqvGridView* view = FPage->grdListMainView();
    TqvGridItem* name = view->GetItemByFieldName(QStringLiteral("C_FullName"));
    ASSERT_TRUE(name && name->Visible());
    QStringList opened;
    // One handler serves both dialogs and tells them apart by type. The names it collects prove
    // which ones opened and in what order.
    FAnswerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
        opened << AForm.objectName();
        if (auto* customize = dynamic_cast<TCustomizeInfoViewForm*>(&AForm)) {
            EXPECT_EQ(customize->windowTitle(), QStringLiteral("Customize View"));
            EXPECT_EQ(customize->pcMain()->count(), 3);
            customize->rbCardView()->click();
            // the name is the card's caption row: a card shows another column
            QListWidget* list = customize->CustomizeGridColumnsFrame()->clbColumns();
            EXPECT_GT(list->count(), 0);
            // The expectation above does not stop the handler, so this test keeps an empty list
            // from leading to a null item.
            if (list->count() > 0)
                list->item(0)->setCheckState(Qt::Checked);
            customize->OKClicked();
        } else if (auto* columns = dynamic_cast<TCustomizeGridColumnsForm*>(&AForm)) {
            QListWidget* list = columns->Frame()->clbColumns();
            // Leaves one tick only. An empty choice would be refused, and a single column makes
            // the count at the end unambiguous.
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
            columns->OKClicked();
        }
        AResult = AForm.result();
        return true;
    };
    EXPECT_TRUE(FPage->CustomizeCurrView());
    // No message means that OK met no refusal, so the column ticked for the card was enough for
    // the check.
    EXPECT_EQ(Messages, QStringList());
    EXPECT_EQ(FPage->GetViewType(), TGridViewType::gvtCard);
    EXPECT_EQ(FPage->ViewSetting()->GridViewSettingObj()->GridViewType(), TGridViewType::gvtCard);
    // Back to the table, so that the Show Fields dialog is tried on the table's columns after the
    // card view was applied.
    FPage->SetViewType(TGridViewType::gvtTable);
    EXPECT_TRUE(FPage->SetShowFields());
    int shown = 0;
    // Counts the visible columns that a user can choose. Others, such as a fixed icon column, can
    // stay visible without being in the dialog's list.
    for (int i = 0; i < view->ItemCount(); ++i)
        if (view->Items(i)->Visible() && view->Items(i)->VisibleForCustomization())
            ++shown;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(opened,
              QStringList({QStringLiteral("CustomizeInfoViewForm"), QStringLiteral("CustomizeGridColumnsForm")}));
}

TEST_F(ViewCustomizationTest, CancelClosesTheDialogWithoutWritingOrApplying)
{
    // Does not go through Dialog, because Execute creates the form itself. The view still needs
    // the grid's layout so that the sort box has a column at position 1.
    FView = Stored(TViewSettingType::vstAllInfos);
    Grid().Customizer->LoadFromGrid(FView->GridViewSettingObj());
    const QString grid = FView->GridViewSetting();
    const QString general = FView->GeneralViewSetting();
    FAnswerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
        auto& form = dynamic_cast<TCustomizeInfoViewForm&>(AForm);
        // A change to the view type, to the comment and to a sort level, so both setting texts,
        // grid and general, would differ if Cancel wrote anything.
        form.rbCardView()->click();
        form.cbShowComment()->click();
        Choose(form.cbSortByField(0), 1);
        form.btnCancel()->click();
        AResult = form.result();
        return true;
    };
    EXPECT_FALSE(TCustomizeInfoViewForm::Execute(
        FView.get(), Grid().Customizer.get(), [this] { ++Applied; }, nullptr));
    EXPECT_EQ(FView->GridViewSetting(), grid);
    EXPECT_EQ(FView->GeneralViewSetting(), general);
    EXPECT_EQ(Applied, 0);
}
