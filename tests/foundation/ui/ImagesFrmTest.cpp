/*
 * Checks the picture lists and the index functions that point into them, then the pictures that
 * are painted in code. The index functions return fixed numbers while the lists are filled by the
 * forms, so the first test compares the two by number and by picture name. The others check sizes
 * and counts, and judge painted pictures by counting opaque pixels and comparing images, not
 * against stored samples. Tests that use a list create its form as a local object first, and the
 * list is used only while that form lives.
 */
#include "ImagesFrm.h"

#include "AttachmentPicture.h"
#include "DiaryIconPictures.h"
#include "ProgramPicture.h"
#include "qvImageList.h"
#include "qvImagesFrm.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include <functional>

namespace {

// Every named index of the stores, with the picture it stands for in the
// shared 16 x 16 list.
TEST(ImagesStore, IndexesNameTheirPictures)
{
    TImagesForm form;
    TqvImageList* list = form.ilSmallMain();
    // One row per index function: its name for the failure message, the function itself, and the
    // number and picture name it has to give.
    struct TCase {
        const char* Function;
        std::function<int32_t()> Index;
        int32_t Expected;
        const char* Picture;
    };
    // Several functions share a picture, such as 43 for the root folder and for the options.
    // Normal priority has no picture: its index is -1, and the list must answer an empty name for
    // it.
    const TCase cases[] = {
        {"DefaultImageIndexOfRootFolder", TImagesStore::DefaultImageIndexOfRootFolder, 43, "RootFolder"},
        {"DefaultSelectedIndexOfRootFolder", TImagesStore::DefaultSelectedIndexOfRootFolder, 43, "RootFolder"},
        {"ImageIndexOfOptionsSubType", TImagesStore::ImageIndexOfOptionsSubType, 43, "RootFolder"},
        {"DefaultImageIndexOfSubFolder", TImagesStore::DefaultImageIndexOfSubFolder, 18, "SubFolder"},
        {"DefaultSelectedIndexOfSubFolder", TImagesStore::DefaultSelectedIndexOfSubFolder, 19, "SubFolderSelected"},
        {"DefaultImageIndexOfDeletedInfos", TImagesStore::DefaultImageIndexOfDeletedInfos, 20, "RecycleBin"},
        {"DefaultSelectedIndexOfDeletedInfos", TImagesStore::DefaultSelectedIndexOfDeletedInfos, 20, "RecycleBin"},
        {"ImageIndexOfRecycleBin", TImagesStore::ImageIndexOfRecycleBin, 20, "RecycleBin"},
        {"ImageIndexOfAllContacts", TImagesStore::ImageIndexOfAllContacts, 21, "Contact"},
        {"SelectedIndexOfAllContacts", TImagesStore::SelectedIndexOfAllContacts, 21, "Contact"},
        {"ImageIndexOfContact", TImagesStore::ImageIndexOfContact, 21, "Contact"},
        {"ImageIndexOfCalendar", TImagesStore::ImageIndexOfCalendar, 24, "Calendar"},
        {"ImageIndexOfAllDiaries", TImagesStore::ImageIndexOfAllDiaries, 25, "Diary"},
        {"SelectedIndexOfAllDiaries", TImagesStore::SelectedIndexOfAllDiaries, 25, "Diary"},
        {"ImageIndexOfDiary", TImagesStore::ImageIndexOfDiary, 25, "Diary"},
        {"ImageIndexOfAllEvents", TImagesStore::ImageIndexOfAllEvents, 26, "Event"},
        {"SelectedIndexOfAllEvents", TImagesStore::SelectedIndexOfAllEvents, 26, "Event"},
        {"ImageIndexOfEvent", TImagesStore::ImageIndexOfEvent, 26, "Event"},
        {"ImageIndexOfAllTasks", TImagesStore::ImageIndexOfAllTasks, 27, "Task"},
        {"SelectedIndexOfAllTasks", TImagesStore::SelectedIndexOfAllTasks, 27, "Task"},
        {"ImageIndexOfTask", TImagesStore::ImageIndexOfTask, 27, "Task"},
        {"ImageIndexOfXoToday", TImagesStore::ImageIndexOfXoToday, 35, "Today"},
        {"ImageIndexOfAllNotes", TImagesStore::ImageIndexOfAllNotes, 36, "Note"},
        {"SelectedIndexOfAllNotes", TImagesStore::SelectedIndexOfAllNotes, 36, "Note"},
        {"ImageIndexOfNote", TImagesStore::ImageIndexOfNote, 36, "Note"},
        {"ImageIndexOfAllPasswords", TImagesStore::ImageIndexOfAllPasswords, 37, "Password"},
        {"SelectedIndexOfAllPasswords", TImagesStore::SelectedIndexOfAllPasswords, 37, "Password"},
        {"ImageIndexOfPassword", TImagesStore::ImageIndexOfPassword, 37, "Password"},
        {"ImageIndexOfAllFavoriteURLs", TImagesStore::ImageIndexOfAllFavoriteURLs, 39, "FavoriteURL"},
        {"SelectedIndexOfAllFavoriteURLs", TImagesStore::SelectedIndexOfAllFavoriteURLs, 39, "FavoriteURL"},
        {"ImageIndexOfFavoriteURL", TImagesStore::ImageIndexOfFavoriteURL, 39, "FavoriteURL"},
        {"ImageIndexOfAdvancedFind", TImagesStore::ImageIndexOfAdvancedFind, 44, "AdvancedFind"},
        {"ImageIndexOfAllStickyNotes", TImagesStore::ImageIndexOfAllStickyNotes, 45, "StickyNote"},
        {"SelectedIndexOfAllStickyNotes", TImagesStore::SelectedIndexOfAllStickyNotes, 45, "StickyNote"},
        {"ImageIndexOfStickyNote", TImagesStore::ImageIndexOfStickyNote, 45, "StickyNote"},
        {"ImageIndexOfAllSoftRegCodes", TImagesStore::ImageIndexOfAllSoftRegCodes, 46, "SoftRegCode"},
        {"SelectedIndexOfAllSoftRegCodes", TImagesStore::SelectedIndexOfAllSoftRegCodes, 46, "SoftRegCode"},
        {"ImageIndexOfSoftRegCode", TImagesStore::ImageIndexOfSoftRegCode, 46, "SoftRegCode"},
        {"ImageIndexOfAllEmailAccounts", TImagesStore::ImageIndexOfAllEmailAccounts, 47, "EmailAccount"},
        {"SelectedIndexOfAllEmailAccounts", TImagesStore::SelectedIndexOfAllEmailAccounts, 47, "EmailAccount"},
        {"ImageIndexOfEmailAccount", TImagesStore::ImageIndexOfEmailAccount, 47, "EmailAccount"},
        {"ImageIndexOfAllFTPAccounts", TImagesStore::ImageIndexOfAllFTPAccounts, 48, "FTPAccount"},
        {"SelectedIndexOfAllFTPAccounts", TImagesStore::SelectedIndexOfAllFTPAccounts, 48, "FTPAccount"},
        {"ImageIndexOfFTPAccount", TImagesStore::ImageIndexOfFTPAccount, 48, "FTPAccount"},
        {"ImageIndexOfCopy", TImagesStore::ImageIndexOfCopy, 8, "Copy"},
        {"ImageIndexOfHighPriority", TImagesStore::ImageIndexOfHighPriority, 65, "HighPriority"},
        {"ImageIndexOfLowPriority", TImagesStore::ImageIndexOfLowPriority, 66, "LowPriority"},
        {"ImageIndexOfHighestPriority", TImagesStore::ImageIndexOfHighestPriority, 78, "HighestPriority"},
        {"ImageIndexOfLowestPriority", TImagesStore::ImageIndexOfLowestPriority, 79, "LowestPriority"},
        {"ImageIndexOfNormalPriority", TImagesStore::ImageIndexOfNormalPriority, -1, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Function);
        EXPECT_EQ(c.Index(), c.Expected);
        // The number alone would still match if a picture were inserted into or removed from the
        // list. The name at that position catches such a shift.
        EXPECT_EQ(list->Name(c.Index()), QString::fromLatin1(c.Picture));
    }

    // The numbers do not follow one rule, as cloudy is 54 but partly cloudy 53, so each kind is
    // spelled out. The general kind and the value 40, which stands for an unknown kind, both give
    // -1.
    const std::pair<TDiaryIconKind, int32_t> diary[] = {
        {TDiaryIconKind::dikGeneral, -1},     {TDiaryIconKind::dikCloudy, 54}, {TDiaryIconKind::dikPartlyCloudy, 53},
        {TDiaryIconKind::dikFine, 55},        {TDiaryIconKind::dikRain, 56},   {TDiaryIconKind::dikSnow, 57},
        {TDiaryIconKind::dikHappy, 58},       {TDiaryIconKind::dikSad, 59},    {TDiaryIconKind::dikDoubt, 60},
        {TDiaryIconKind::dikSigh, 61},        {TDiaryIconKind::dikIdea, 62},   {TDiaryIconKind::dikLove, 63},
        {static_cast<TDiaryIconKind>(40), -1}};
    for (const auto& [kind, index] : diary) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_EQ(TImagesStore::ImageIndexOfDiaryIconKind(kind), index);
    }
    EXPECT_EQ(list->Name(TImagesStore::ImageIndexOfDiaryIconKind(TDiaryIconKind::dikRain)), QStringLiteral("Rain"));
    // The scheduler pictures live in a list of their own, so their numbers start at 0 again and
    // must not be used with the 16 x 16 list.
    EXPECT_EQ(TSchedulerImagesStore::ImageIndexOfCalendarAttachmentFlag(), 0);
    EXPECT_EQ(TSchedulerImagesStore::ImageIndexOfCalendarTaskFlag(), 1);
    EXPECT_EQ(form.ilScheduler()->Name(1), QStringLiteral("CalendarTaskFlag"));
}

TEST(ImagesStore, TheListsHaveTheirSizesAndCounts)
{
    // Instance() has to return exactly these two local objects, so each form makes itself known
    // when it is constructed.
    TqvImagesForm library;
    TImagesForm form;
    EXPECT_EQ(TImagesForm::Instance(), &form);
    EXPECT_EQ(TqvImagesForm::Instance(), &library);
    // Describes one list: its object name, the size of its pictures and how many it holds.
    struct TCase {
        TqvImageList* List;
        const char* Name;
        QSize Size;
        int Count;
    };
    const TCase cases[] = {{form.ilSmallMain(), "ilSmallMain", {16, 16}, 82},
                           {form.ilNavBarImages(), "ilNavBarImages", {24, 24}, 12},
                           {form.ilNavBarSmallImages(), "ilNavBarSmallImages", {16, 16}, 12},
                           {form.ilScheduler(), "ilScheduler", {17, 17}, 2},
                           {library.ilMain(), "ilMain", {16, 16}, 57},
                           {library.ilFace(), "ilFace", {20, 20}, 85}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.List->objectName(), QString::fromLatin1(c.Name));
        EXPECT_EQ(c.List->ImageSize(), c.Size);
        // An ASSERT, because the next check reads the last picture at Count - 1, for example 81 of
        // 82, and means nothing if the count is wrong.
        ASSERT_EQ(c.List->Count(), c.Count);
        // every picture has the list's size, with or without an icon theme
        EXPECT_EQ(c.List->Image(c.Count - 1).size(), c.Size);
    }
    // no picture at -1
    EXPECT_TRUE(form.ilSmallMain()->Icon(-1).isNull());
}

// The diary's weather and mood pictures are painted by the program: each one
// shows at its index of the shared list, none is blank, no two are alike, and
// "no icon" has no picture.
TEST(ImagesStore, TheDiaryIconsHaveTheirOwnPictures)
{
    TImagesForm form;
    TqvImageList* list = form.ilSmallMain();
    // Counts the pixels that are more than half opaque, with an alpha of 129 or more, so that
    // faint antialiased edges do not count as part of the picture.
    const auto opaquePixels = [](const QImage& AImage) {
        int count = 0;
        for (int y = 0; y < AImage.height(); ++y)
            for (int x = 0; x < AImage.width(); ++x)
                count += qAlpha(AImage.pixel(x, y)) > 128 ? 1 : 0;
        return count;
    };
    QList<QImage> seen;
    // Walks the enum by number, which relies on the values from dikCloudy to dikLove having no
    // gaps. A pictured kind declared outside this range would not be tested here.
    for (int kind = static_cast<int>(TDiaryIconKind::dikCloudy); kind <= static_cast<int>(TDiaryIconKind::dikLove);
         ++kind) {
        SCOPED_TRACE(kind);
        const int index = TImagesStore::ImageIndexOfDiaryIconKind(static_cast<TDiaryIconKind>(kind));
        // Brought into one pixel format, because QImage treats images of different formats as
        // unequal, and the check that no two are alike would then pass without comparing any
        // pixels.
        const QImage image = list->Image(index).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(16, 16));
        // a picture covers a good part of its square, yet not all of it
        EXPECT_GT(opaquePixels(image), 40);
        // The square has 16 x 16 = 256 pixels, so at least one must stay free.
        EXPECT_LT(opaquePixels(image), 256);
        for (const QImage& other : seen)
            EXPECT_NE(image, other);
        // Added only after the comparison, so a picture never meets itself and each pair is
        // compared once.
        seen << image;
        EXPECT_FALSE(list->Icon(index).isNull());
    }
    // the pictures are drawn at any size; "no icon" and an unknown kind have none
    EXPECT_EQ(DrawDiaryIconPicture(TDiaryIconKind::dikLove, QSize(48, 48)).size(), QSize(48, 48));
    // A null pixmap is the answer for "no picture", not a blank one of the requested size.
    EXPECT_TRUE(DrawDiaryIconPicture(TDiaryIconKind::dikGeneral, QSize(16, 16)).isNull());
    EXPECT_TRUE(DrawDiaryIconPicture(static_cast<TDiaryIconKind>(40), QSize(16, 16)).isNull());
    // the pictures of the other entries around them are left as they were
    EXPECT_EQ(list->Name(52), QStringLiteral("SmallMain52"));
    // Entry 52 lies directly before 53, the lowest diary picture. It must keep its generic name
    // and have no opaque pixel, which would fail if the painted pictures were put in one place too
    // early.
    EXPECT_EQ(opaquePixels(list->Image(52).toImage().convertToFormat(QImage::Format_ARGB32)), 0);
}

// The paperclip of a record's attachments is painted by the program (no
// icon theme nor font need have one): a wire of the picture's colour across
// the square's middle, its corners free, at any size; the calendar's
// attachment flag shows it too.
TEST(ImagesStore, TheAttachmentPictureIsTheProgramsOwnPaperclip)
{
    // Counts the opaque pixels inside one rectangle. The loops include bottom() and right()
    // because QRect returns the last row and column inside the area: for 16 x 16 at the origin
    // both are 15.
    const auto opaque = [](const QPixmap& APicture, QRect AArea) {
        const QImage image = APicture.toImage().convertToFormat(QImage::Format_ARGB32);
        int count = 0;
        for (int y = AArea.top(); y <= AArea.bottom(); ++y)
            for (int x = AArea.left(); x <= AArea.right(); ++x)
                count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        return count;
    };
    // The odd size 17 is that of the scheduler list, where this picture is used as well.
    for (const int size : {16, 17, 32}) {
        SCOPED_TRACE(size);
        const QPixmap picture = DrawAttachmentPicture(QSize(size, size));
        ASSERT_EQ(picture.size(), QSize(size, size));
        const QRect all(0, 0, size, size);
        // The limits grow with the area and use whole-number division. At size 16 more than 25 and
        // fewer than 128 of the 256 pixels must be opaque, at size 17 more than 28 and fewer than
        // 144 of 289.
        EXPECT_GT(opaque(picture, all), size * size / 10) << "a wire one can see";
        EXPECT_LT(opaque(picture, all), size * size / 2) << "a clip, not a blot";
        // The middle is a square of half the size, set in by a quarter: at size 16 it covers
        // pixels 4 to 11 in both directions.
        EXPECT_GT(opaque(picture, QRect(size / 4, size / 4, size / 2, size / 2)), 0) << "across the middle";
        for (const QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
            EXPECT_EQ(opaque(picture, QRect(corner, QSize(1, 1))), 0);
    }
    // A default QSize is invalid, with -1 for width and height, and must give a null pixmap.
    EXPECT_TRUE(DrawAttachmentPicture(QSize()).isNull());
    const QIcon icon = AttachmentIcon();
    ASSERT_FALSE(icon.isNull());
    // The icon must hand out the picture as drawn for this size, pixel for pixel, and not a scaled
    // one.
    EXPECT_EQ(icon.pixmap(QSize(16, 16)).toImage(), DrawAttachmentPicture(QSize(16, 16)).toImage());

    TImagesForm form;
    const int flag = TSchedulerImagesStore::ImageIndexOfCalendarAttachmentFlag();
    EXPECT_EQ(form.ilScheduler()->Name(flag), QStringLiteral("CalendarAttachmentFlag"));
    // Compared with a drawing at 17 x 17, so a 16 x 16 picture stretched to the list's size would
    // not pass.
    EXPECT_EQ(form.ilScheduler()->Image(flag).toImage(), DrawAttachmentPicture(QSize(17, 17)).toImage());
}

// The program's picture is painted by the program (it ships no picture file
// and no icon theme has it): a solid shape with free, rounded corners at
// every size a desktop asks for, the same in the icon as drawn.
TEST(ImagesStore, TheProgramsPictureIsItsOwnAtEverySize)
{
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QPixmap picture = DrawProgramPicture(QSize(size, size));
        ASSERT_EQ(picture.size(), QSize(size, size));
        const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        // Collects the distinct colours of the opaque pixels, to tell a real drawing from a shape
        // filled with one colour.
        QSet<QRgb> colours;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (qAlpha(image.pixel(x, y)) > 128) {
                    ++opaque;
                    // Alpha is forced to full before the colour is stored, so one colour at two
                    // degrees of opacity counts once and soft edges cannot raise the number.
                    colours.insert(image.pixel(x, y) | 0xFF000000u);
                }
        // Unlike the paperclip this picture must be solid: at size 16 more than 128 of the 256
        // pixels have to be opaque.
        EXPECT_GT(opaque, size * size / 2) << "a picture one can see in a title bar";
        EXPECT_GE(colours.size(), 3) << "more than a blot";
        // The corner pixels need only be less than half opaque, which leaves room for the soft
        // edge of a rounded corner at small sizes.
        for (const QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
            EXPECT_LT(qAlpha(image.pixel(corner)), 128);
    }
    EXPECT_TRUE(DrawProgramPicture(QSize()).isNull());
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    // A smallest, a middle and the largest of the sizes above stand for the rest; at each of them
    // the icon must return exactly what the drawing function paints.
    for (const int size : {16, 32, 256})
        EXPECT_EQ(icon.pixmap(QSize(size, size)).toImage(), DrawProgramPicture(QSize(size, size)).toImage());
}

} // namespace
