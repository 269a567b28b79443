// The recently used list shown as menu items.

#include "XoDBFileMgrUI.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

QStringList Captions(const QMenu& AMenu)
{
    QStringList captions;
    for (QAction* action : AMenu.actions())
        captions << action->text();
    return captions;
}

TEST(XoRecentFilesMenuTest, TheMenuFollowsTheListAndOpensTheChosenEntry)
{
    TXoRecentFiles list;
    QMenu menu;
    QStringList chosen;
    // Made while the list is empty, so the menu starts without actions and disabled; later changes
    // of the list must reach it by themselves.
    new TXoRecentFilesMenu(&list, &menu, [&chosen](const QString& AEntry) { chosen << AEntry; });
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_FALSE(menu.isEnabled());

    list.SetItems({QStringLiteral("/data/Notes.cvqw"), QStringLiteral("db.example.com:/srv/R&D.cvqw")});
    // A single ampersand marks the shortcut key, so one inside an entry is doubled: R&D is shown
    // as R&&D.
    EXPECT_EQ(Captions(menu), QStringList({"&1 /data/Notes.cvqw", "&2 db.example.com:/srv/R&&D.cvqw"}));
    EXPECT_TRUE(menu.isEnabled());

    list.Add(QStringLiteral("Cloud|12-ab|:"));
    ASSERT_EQ(menu.actions().size(), 3);
    // The added entry went to the top, so index 2 is now the db.example.com entry and index 0 the
    // new one. The callback gets the plain entry, with R&D undoubled.
    menu.actions().at(2)->trigger();
    menu.actions().at(0)->trigger();
    EXPECT_EQ(chosen, QStringList({"db.example.com:/srv/R&D.cvqw", "Cloud|12-ab|:"}));
}

} // namespace
