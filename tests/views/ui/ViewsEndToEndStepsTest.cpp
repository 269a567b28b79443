// The host window of the end-to-end run's group tree, on the fixture file as
// it is made: the damaged group repaired, the hidden one left out, the delete
// question inside the window with its check box unticked; and the step is
// registered with the run; the find host's searches, its results and panes.

#include "EndToEndRun.h"
#include "FolderTreeTestSupport.h"
#include "ViewsEndToEndSteps.h"
#include "AdvancedFindFrm.h"
#include "AppInfo.h"
#include "FixtureDataFile.h"
#include "QvPanel.h"
#include "qvDBRichViewEdit.h"
#include "qvDialogs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Adds nothing to TFolderTreeFileTest. It gives these tests a suite of their own, and the base's
// set-up and tear-down run around each of them.
class ViewsEndToEndStepsTest : public TFolderTreeFileTest {};

// Puts the stored recent find texts back as they were (the panel adds the
// texts searched when it goes).
class TFindTextsKeeper {
public:
    // Has to run before the find host is made, so that it reads the file as it stood before the
    // test. FExisted stays false when the file can't be opened, and the destructor then leaves no
    // file behind.
    TFindTextsKeeper() : FPath(TAppInfo::MRUItemsPath() + QStringLiteral("FindTexts.txt"))
    {
        QFile file(FPath);
        FExisted = file.open(QIODevice::ReadOnly);
        if (FExisted)
            FContent = file.readAll();
    }
    // The file is removed in both cases. If there was none at the start, that alone restores the
    // old state; otherwise the kept bytes go into a new file.
    ~TFindTextsKeeper()
    {
        QFile::remove(FPath);
        if (!FExisted)
            return;
        QFile file(FPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(FContent);
    }

private:
    QString FPath;
    bool FExisted = false;
    QByteArray FContent;
};

TEST_F(ViewsEndToEndStepsTest, TheGroupTreeHostShowsTheRepairedTreeAndTheQuestion)
{
    std::unique_ptr<QWidget> host(CreateContactGroupTreeHost());
    auto* tree = host->findChild<QTreeWidget*>(QStringLiteral("tvFolders"));
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QStringList groups;
    for (int i = 0; i < tree->topLevelItem(1)->childCount(); ++i)
        groups << tree->topLevelItem(1)->child(i)->text(0);
    // The whole list is compared in order, so an extra group, a missing one or a changed sequence
    // fails alike.
    EXPECT_EQ(groups, (QStringList{"family", "Lost", "Work", "Default Group"}));
    // The current group is the one the question below names, so the two checks belong together.
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("family"));

    auto* box = host->findChild<TqvMessageForm*>(QStringLiteral("ConfirmDeleteRecord"));
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isWindow()) << "the question is part of the host's picture";
    EXPECT_EQ(box->Message()->text(), QStringLiteral("Are you sure you want to delete 'family'?"));
    // Asserted rather than expected, because the next line dereferences the check box.
    ASSERT_TRUE(box->DontShowAgain());
    EXPECT_FALSE(box->DontShowAgain()->isChecked());
    RegisterViewEndToEndSteps();
    EXPECT_TRUE(TEndToEndRun::StepNames().contains(QStringLiteral("ContactGroupTree")));
}

TEST_F(ViewsEndToEndStepsTest, TheFindHostShowsTheResultsAndTheFirstContactsPanes)
{
    // Declared before the host, so it is destroyed after it: the panel writes its texts as it
    // goes, and the keeper then puts the old file back. In the other order the searched texts
    // would stay in the file.
    TFindTextsKeeper keeper;
    std::unique_ptr<QWidget> host(CreateContactFindHost());
    auto* form = host->findChild<TAdvancedFindForm*>();
    auto* list = host->findChild<QAbstractItemView*>(QStringLiteral("tvListWidget"));
    auto* details = host->findChild<QTreeView*>(QStringLiteral("grdAllFields"));
    auto* comment = host->findChild<TqvDBRichViewEdit*>(QStringLiteral("edtComment"));
    ASSERT_TRUE(form && list && details && comment);
    EXPECT_FALSE(form->isWindow()) << "the panel is docked in the host";
    EXPECT_EQ(form->FindState(), TFindState::fsNewSearch);

    const QString comment2 = QString::fromUtf8(FixtureContactComment);
    struct TCase {
        const char* Text;
        int Count;
        QString Prompt;
        QString Comment;
    };
    // The cases run one after another on the same host, so each must replace what the last one
    // left. The second finds two records and expects an empty comment where comment2 stood before;
    // "nobody" empties the list and the panes, and the last case has to fill them again.
    const TCase cases[] = {
        {"Sample Contact 2", 1, QStringLiteral(" Search is complete. 1 records were found."), comment2},
        {"Sample Contact", 2, QStringLiteral(" Search is complete. 2 records were found."), QString()},
        {"nobody", 0, QStringLiteral(" Search is complete. No records were found matching your query."), QString()},
        {"Contact 2", 1, QStringLiteral(" Search is complete. 1 records were found."), comment2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        RunContactFind(host.get(), QString::fromUtf8(c.Text));
        EXPECT_EQ(form->FindResultRecordCount(), c.Count);
        EXPECT_EQ(list->model()->rowCount(), c.Count);
        EXPECT_EQ(form->pnlPrompt()->Caption(), c.Prompt);
        EXPECT_EQ(comment->toPlainText(), c.Comment);
        // The second column of the first row under the first top-level row, which must match the
        // first result in the list. With no results the expected text is empty, which is also what
        // an invalid index gives.
        const QModelIndex name = details->model()->index(0, 1, details->model()->index(0, 0));
        EXPECT_EQ(name.data().toString(), c.Count ? list->model()->index(0, 0).data().toString() : QString());
    }
    // a new search clears the results and the panes
    form->NewSearch();
    // The last case left one row and comment2 on show, so both checks see a real change.
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(comment->toPlainText(), QString());

    RegisterViewEndToEndSteps();
    EXPECT_TRUE(TEndToEndRun::StepNames().contains(QStringLiteral("ContactFind")));
}

} // namespace
