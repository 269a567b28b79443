/*
 * Checks which of five radio buttons a controller offers and checks at the start, and which data
 * set, grid setting and description it gives for the button checked later. The fixture owns the
 * buttons, and Make builds a controller on them from a folder, a current view and a list of
 * selected records. The first fixture test reads the button states back as a short string. The
 * second checks one button after another and reads the range again each time, so the controller
 * must follow the buttons' present state.
 */
#include "InfoRecordRangeSelectionController.h"

#include "Note.h"
#include "ViewSetting.h"
#include "ViewsTestSupport.h"
#include "qvGridViewSetting.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int32_t NoteKind = 5;

// The mark goes before the first "a" of either case, and the title is brought to sentence case:
// "THE DATA" gives "The d&ata". A title with no "a", the empty one included, gets "(&A)" at its
// end, so the access key is A in each case.
TEST(InfoRecordRangeSelectionController, AllRecordsCaptionMarksTheFirstA)
{
    const struct {
        const char* TitleOfAll;
        const char* Caption;
    } cases[] = {
        {"All Contacts", "&All contacts"},
        {"all tasks", "&All tasks"},
        {"THE DATA", "The d&ata"},
        {"Every note", "Every note(&A)"},
        {"", "(&A)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TInfoRecordRangeSelectionController::AllInfoCaption(QString::fromUtf8(c.TitleOfAll)),
                  QString::fromUtf8(c.Caption))
            << c.TitleOfAll;
}

// The five buttons of a dialog, with the notes of the fixture file.
class InfoRecordRangeSelectionControllerTest : public TViewsFileTest {
protected:
    // The controller gets the addresses of the fixture's buttons, so it has to go before the
    // fixture does; the tests keep it in a local variable. Without AGrid it has no current grid
    // setting.
    std::unique_ptr<TInfoRecordRangeSelectionController> Make(int32_t AFolderID, TInfoViewDataSet* ACurrentView,
                                                              const TIntegerDynArray& ASelected,
                                                              TGridViewSetting* AGrid = nullptr)
    {
        return std::make_unique<TInfoRecordRangeSelectionController>(
            &View, &Selected, &Folder, &FolderAndSubs, &All, NoteKind, AFolderID, ACurrentView, AGrid, ASelected);
    }
    // Disabled outranks checked: a button that is checked but disabled gives "-", so "-----" says
    // nothing about which one is checked.
    QString Enabled() const
    {
        QString text;
        for (const QRadioButton* option : {&View, &Selected, &Folder, &FolderAndSubs, &All})
            text +=
                option->isEnabled() ? (option->isChecked() ? QLatin1Char('*') : QLatin1Char('+')) : QLatin1Char('-');
        return text;
    }

    // the dialog's box: its buttons exclude each other
    QWidget Box;
    // Declared after Box so that the buttons are destroyed first and leave their parent. In the
    // other order Box would delete its children, which are members and not heap objects.
    QRadioButton View{QStringLiteral("Current &view"), &Box};
    QRadioButton Selected{QStringLiteral("&Selected records"), &Box};
    QRadioButton Folder{QStringLiteral("Current &group"), &Box};
    QRadioButton FolderAndSubs{QStringLiteral("Group and s&ub-groups"), &Box};
    // Has no text here because the controller writes the caption; for notes the test expects "&All
    // notes".
    QRadioButton All{&Box};
};

// Which buttons are offered and which is checked, by what the page has:
// "*" checked, "+" offered, "-" disabled; in the order current view, selected,
// group, group and sub-groups, all.
TEST_F(InfoRecordRangeSelectionControllerTest, OffersWhatThePageHasAndChecksTheFirstOfViewAndGroup)
{
    TInfoViewDataSetPtr view = TInfoViewDataSet::GetInfoViewDataSetClass(TNote::InfoClass())
                                   ->Create(nullptr, TNote::InfoClass(), NullID, true, false, QString(), false, {});
    const int32_t folder = DefaultNoteFolder();
    // Which note it is doesn't matter; its ID only makes the selection non-empty.
    const int32_t note = NewNote(QStringLiteral("Selected one"));
    // With a folder and a view but no selection, "*-+++" reads: view checked, selected disabled,
    // both group buttons and all records offered. The view wins over the group when both exist.
    const struct {
        int32_t FolderID;
        bool HasView;
        bool HasSelection;
        const char* States;
    } cases[] = {
        {NullID, true, true, "*+--+"},   // all records of the kind shown
        {NullID, true, false, "*---+"},  // nothing selected
        {folder, false, true, "-+*++"},  // no current view: the group
        {NullID, false, false, "----*"}, // neither: all records
        {folder, true, false, "*-+++"},
    };
    for (const auto& c : cases) {
        for (QRadioButton* option : {&View, &Selected, &Folder, &FolderAndSubs, &All}) {
            // Qt won't uncheck the checked button of an exclusive group, so exclusiveness is
            // lifted for a moment. Each case then starts with nothing checked, and the "*" can
            // only come from the new controller.
            option->setAutoExclusive(false);
            option->setChecked(false);
            option->setAutoExclusive(true);
        }
        auto controller = Make(c.FolderID, c.HasView ? view.get() : nullptr,
                               c.HasSelection ? TIntegerDynArray{note} : TIntegerDynArray{});
        EXPECT_EQ(Enabled(), QString::fromLatin1(c.States)) << c.States;
        EXPECT_EQ(All.text(), QStringLiteral("&All notes"));
        controller->DisableAllOptions();
        EXPECT_EQ(Enabled(), QStringLiteral("-----"));
        // Undoes DisableAllOptions, so that a "-" in the next case is the work of its own
        // controller.
        for (QRadioButton* option : {&View, &Selected, &Folder, &FolderAndSubs, &All})
            option->setEnabled(true);
    }
}

// The ranges on the file: recycled records never in the group ranges or all
// records, sub-groups only with their range, the saved view's sort for the
// group, and the current view's data set as it is.
TEST_F(InfoRecordRangeSelectionControllerTest, EachRangeTakesItsRecords)
{
    const int32_t work = NewFolder(QStringLiteral("Work"));
    const int32_t sub = NewFolder(QStringLiteral("Projects"), work);
    const int32_t a = NewNote(QStringLiteral("Alpha"), {work});
    const int32_t b = NewNote(QStringLiteral("Bravo"), {work});
    // Charlie lies only in the sub-group, so it tells the range with sub-groups from the range
    // without.
    NewNote(QStringLiteral("Charlie"), {sub});
    const int32_t recycled = NewNote(QStringLiteral("Delta"), {work});
    DeleteRecord(TNote::InfoClass(), recycled);
    // Echo is put in no group, so only the selection and all records can bring it up.
    const int32_t elsewhere = NewNote(QStringLiteral("Echo"));
    {
        // the user's view of the group sorts by title, descending
        TDomainObjectPtr<TViewSetting> saved =
            TViewSetting::Create(NoteKind, TViewSettingType::vstInfoFolder, work, false);
        // Whatever sort the setting starts with is dropped, leaving the title as the one sort
        // field.
        saved->GridViewSettingObj()->SortInfo()->Clear();
        saved->GridViewSettingObj()->SortInfo()->AddField(QStringLiteral("C_Title"), TSortDirection::sdDescending);
        saved->Save();
    }
    TInfoViewDataSetPtr view = TInfoViewDataSet::GetInfoViewDataSetClass(TNote::InfoClass())
                                   ->Create(nullptr, TNote::InfoClass(), work, false, false, QString(), false, {});
    // Compared by address below, to tell the page's own grid setting from one made for the group.
    TGridViewSetting currentGrid;
    auto controller = Make(work, view.get(), {elsewhere, a}, &currentGrid);

    // No button has been checked by the test yet: the constructor chose the current view because
    // one was passed.
    EXPECT_EQ(controller->GetSelectedRecordRangeDataSet(), view.get());
    EXPECT_EQ(controller->GetGridViewSetting(), &currentGrid);
    EXPECT_EQ(controller->GetSelectedRecordRangeDescription(), QStringLiteral("Current &view"));

    // Checking a button unchecks its sibling in Box, which is how the test changes the range.
    Folder.setChecked(true);
    // Bravo before Alpha is the saved descending order; creation order would give the reverse.
    // Delta was put in this group too but is recycled.
    EXPECT_EQ(Names(*controller->GetSelectedRecordRangeDataSet()), (QStringList{"Bravo", "Alpha"}));
    EXPECT_NE(controller->GetGridViewSetting(), &currentGrid);
    EXPECT_EQ(controller->GetSelectedRecordRangeDescription(), QStringLiteral("Current &group"));

    FolderAndSubs.setChecked(true);
    EXPECT_EQ(Names(*controller->GetSelectedRecordRangeDataSet()), (QStringList{"Charlie", "Bravo", "Alpha"}));

    Selected.setChecked(true);
    QStringList selected = Names(*controller->GetSelectedRecordRangeDataSet());
    // Sorted because the test sets no order for selected records. Echo shows that the selection
    // isn't limited to the view's group.
    selected.sort();
    EXPECT_EQ(selected, (QStringList{"Alpha", "Echo"}));
    EXPECT_EQ(controller->GetGridViewSetting(), &currentGrid);

    All.setChecked(true);
    const QStringList all = Names(*controller->GetSelectedRecordRangeDataSet());
    // Looks for single names instead of comparing the whole list, as the file may hold other notes
    // as well.
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Echo"})
        EXPECT_TRUE(all.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(all.contains(QStringLiteral("Delta")));
    // asked twice, the same data
    EXPECT_EQ(controller->GetSelectedRecordRangeDataSet(), controller->GetSelectedRecordRangeDataSet());
    (void)b;
}

} // namespace
