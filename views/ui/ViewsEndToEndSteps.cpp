/*
 * Builds a window with a folder tree and a delete question, and registers a step that shows and
 * captures it. The builder hands over a bare pointer, which the step takes into a unique_ptr at
 * once, so the window is destroyed when the step ends.
 */
#include "ViewsEndToEndSteps.h"

#include "EndToEndRun.h"
#include "FolderUtils.h"
#include "XoMultiLang.h"
#include "XoOpPromptsUI.h"
#include "qvDialogs.h"

#include <QCoreApplication>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

constexpr int32_t ContactKind = 1;

} // namespace

QWidget* CreateContactGroupTreeHost()
{
    // Owned here until release, so an exception while the tree is filled frees the window and its
    // children.
    auto host = std::make_unique<QWidget>(nullptr, Qt::Window);
    host->setObjectName(QStringLiteral("ContactGroupTreeHost"));
    host->setWindowTitle(TXoRSStore::Sole()->Folders());
    auto* layout = new QVBoxLayout(host.get());
    auto* tree = new QTreeWidget(host.get());
    tree->setObjectName(QStringLiteral("tvFolders"));
    tree->setHeaderHidden(true);
    layout->addWidget(tree);
    TFolderUtils::FillFolderList(ContactKind, tree, true, true, true);
    tree->expandAll();
    // Sized before the box is placed, as its position is worked out from this: a box 150 high
    // stands at 400 - 150 - 24 = 226.
    host->resize(480, 400);
    // the first group is the one to delete
    QTreeWidgetItem* groups = tree->topLevelItemCount() > 1 ? tree->topLevelItem(1) : nullptr;
    QTreeWidgetItem* group = groups && groups->childCount() > 0 ? groups->child(0) : nullptr;
    if (group) {
        tree->setCurrentItem(group);
        // the question presented inside the window, over the tree
        TqvMessageForm* box =
            TMsgBoxWithDontShowAgainOptionUI::CreatePromptBox(host.get(), TXoOpPrompt::opDeleteRecord, group->text(0));
        // As a plain child widget the box is drawn inside the host and appears in its picture.
        // Changing the flags hides a widget, so show has to follow.
        box->setWindowFlags(Qt::Widget);
        box->setAutoFillBackground(true);
        box->adjustSize();
        // below the nodes, so that the picture shows them all
        box->move((host->width() - box->width()) / 2, host->height() - box->height() - 24);
        box->show();
        box->raise();
    }
    return host.release();
}

void RegisterViewEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("ContactGroupTree"), [](TEndToEndRun& ARun) {
        std::unique_ptr<QWidget> host(CreateContactGroupTreeHost());
        host->show();
        // Lets pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        ARun.Capture(host.get(), QStringLiteral("ContactGroupTree"));
    });
}
