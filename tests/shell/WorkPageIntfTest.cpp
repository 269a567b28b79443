// The table of work pages: its entries, their order and what each shows.

#include "Diary.h"
#include "ImagesStore.h"
#include "WorkPageIntf.h"

#include <QStringList>

#include <gtest/gtest.h>

// The order is fixed by index: 0 is Today, 1 the calendar, 2 to 12 the eleven record kinds, 13 the
// search and 14 the recycle bin. A page added or moved shifts the indexes used below.
TEST(TWorkPageKindInfosTest, TheTableHasTheFifteenPagesInOrder)
{
    TWorkPageKindInfoDynArray infos;
    // With this entry kept, the table would have 16 entries and the size check would fail.
    infos << TWorkPageKindInfo(); // cleared first
    FillWorkPageKindInfos(infos);
    // A fatal check, because the lines below index up to 14 and would read past the end of a
    // shorter table.
    ASSERT_EQ(infos.size(), 15);
    EXPECT_EQ(infos[0].WorkPageKind, TWorkPageKind::wpkToday);
    EXPECT_EQ(infos[0].WorkPageCaption, QStringLiteral("Today"));
    EXPECT_EQ(infos[0].ImageIndex, TImagesStore::ImageIndexOfXoToday());
    EXPECT_EQ(infos[0].GotoShortCut, QStringLiteral("Ctrl+1"));
    EXPECT_EQ(infos[1].WorkPageKind, TWorkPageKind::wpkCalendar);
    EXPECT_EQ(infos[1].GotoShortCut, QStringLiteral("Ctrl+2"));
    const QStringList classes = {"TContact",      "TEvent",      "TTask",       "TDiary",
                                 "TNote",         "TStickyNote", "TPassword",   "TSoftRegCode",
                                 "TEmailAccount", "TFTPAccount", "TFavoriteURL"};
    for (int i = 0; i < classes.size(); ++i) {
        // The record pages follow Today and the calendar, hence the offset of 2: TDiary, at
        // position 3 in the names, is entry 5.
        const TWorkPageKindInfo& info = infos[2 + i];
        SCOPED_TRACE(classes[i].toStdString());
        EXPECT_EQ(info.WorkPageKind, TWorkPageKind::wpkInfo);
        // Fatal as well, since the checks after it dereference the class.
        ASSERT_NE(info.InfoClass, nullptr);
        EXPECT_EQ(info.InfoClass->ClassName(), classes[i]);
        EXPECT_EQ(info.ImageIndex, info.InfoClass->ImageIndex());
        EXPECT_EQ(info.GotoShortCut, info.InfoClass->GotoShortCut());
        // The diary is left out here because its caption is not the plural name of its records;
        // entry 5 is checked on its own after the loop.
        if (info.InfoClass != TDiary::InfoClass()) {
            EXPECT_EQ(info.WorkPageCaption, info.InfoClass->InfoTypePluralName());
        }
    }
    // the diary's page is named after its module
    EXPECT_EQ(infos[5].WorkPageCaption, QStringLiteral("Diary"));
    // Shows that the exception in the loop is needed: the two names really differ.
    EXPECT_NE(TDiary::InfoClass()->InfoTypePluralName(), QStringLiteral("Diary"));
    EXPECT_EQ(infos[13].WorkPageKind, TWorkPageKind::wpkAdvancedFind);
    EXPECT_EQ(infos[13].WorkPageCaption, QStringLiteral("Search"));
    EXPECT_EQ(infos[13].GotoShortCut, QStringLiteral("Shift+Ctrl+F"));
    EXPECT_EQ(infos[14].WorkPageKind, TWorkPageKind::wpkRecycleBin);
    EXPECT_EQ(infos[14].WorkPageCaption, QStringLiteral("Recycle Bin"));
    EXPECT_EQ(infos[14].ImageIndex, TImagesStore::ImageIndexOfRecycleBin());
    EXPECT_EQ(infos[14].GotoShortCut, QStringLiteral("Shift+Ctrl+R"));

    // a single entry keeps the shortcut it had
    TWorkPageKindInfo find;
    // Filled in beforehand to show what the call overwrites: the class must come back null, while
    // F3 stays and is not replaced by the Shift+Ctrl+F that the table shows for this page.
    find.InfoClass = TDiary::InfoClass();
    find.GotoShortCut = QStringLiteral("F3");
    GetAdvancedFindWorkPageKindInfo(find);
    EXPECT_EQ(find.WorkPageKind, TWorkPageKind::wpkAdvancedFind);
    EXPECT_EQ(find.InfoClass, nullptr);
    EXPECT_EQ(find.ImageIndex, TImagesStore::ImageIndexOfAdvancedFind());
    EXPECT_EQ(find.GotoShortCut, QStringLiteral("F3"));
}
