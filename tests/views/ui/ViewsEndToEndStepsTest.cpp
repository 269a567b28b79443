// The host window of the end-to-end run's group tree, on the fixture file as
// it is made: the damaged group repaired, the hidden one left out, the delete
// question inside the window with its check box unticked; and the step is
// registered with the run.

#include "EndToEndRun.h"
#include "FolderTreeTestSupport.h"
#include "ViewsEndToEndSteps.h"
#include "qvDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ViewsEndToEndStepsTest : public TFolderTreeFileTest {};

TEST_F(ViewsEndToEndStepsTest, TheGroupTreeHostShowsTheRepairedTreeAndTheQuestion)
{
    std::unique_ptr<QWidget> host(CreateContactGroupTreeHost());
    auto* tree = host->findChild<QTreeWidget*>(QStringLiteral("tvFolders"));
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QStringList groups;
    for (int i = 0; i < tree->topLevelItem(1)->childCount(); ++i)
        groups << tree->topLevelItem(1)->child(i)->text(0);
    EXPECT_EQ(groups, (QStringList{"family", "Lost", "Work", "Default Group"}));
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("family"));

    auto* box = host->findChild<TqvMessageForm*>(QStringLiteral("ConfirmDeleteRecord"));
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isWindow()) << "the question is part of the host's picture";
    EXPECT_EQ(box->Message()->text(), QStringLiteral("Are you sure you want to delete 'family'?"));
    ASSERT_TRUE(box->DontShowAgain());
    EXPECT_FALSE(box->DontShowAgain()->isChecked());
    RegisterViewEndToEndSteps();
    EXPECT_TRUE(TEndToEndRun::StepNames().contains(QStringLiteral("ContactGroupTree")));
}

} // namespace
