/*
 * Fills the program's shared picture lists and makes the form that holds them reachable through
 * Instance. Each list starts as a table of names and theme icon names in which the position is the
 * picture's index. The constructor builds the lists first and then puts painted pictures over the
 * entries for the diary kinds and the attachment flag. The first form made registers itself in
 * TheForm and withdraws in its destructor, so callers of Instance must expect nullptr before and
 * after its life.
 */
#include "ImagesFrm.h"

#include "AttachmentPicture.h"
#include "DiaryIconPictures.h"
#include "qvImageList.h"

#include <QPointer>

namespace {

// The guarded pointer lives inside a function, so it is initialised on first use whatever the
// order in which other static objects are set up.
QPointer<TImagesForm>& TheForm()
{
    static QPointer<TImagesForm> form;
    return form;
}

// ACount entries named "<prefix><index>" without pictures, then the named ones
// in their places.
QList<TqvImageListEntry> Entries(const QString& APrefix, int ACount,
                                 std::initializer_list<std::pair<int, TqvImageListEntry>> ANamed)
{
    // Every position is filled first so that an unnamed one still holds its place and the indexes
    // after it do not shift. With the prefix SmallMain and a count of 82 the names run from
    // SmallMain0 to SmallMain81, and the entry given for 8 then replaces SmallMain8 with Copy.
    QList<TqvImageListEntry> entries;
    for (int i = 0; i < ACount; ++i)
        entries.append({APrefix + QString::number(i), QString()});
    // An index must lie between 0 and ACount - 1, since this assignment replaces an entry and
    // cannot lengthen the list. If an index is given twice, the later entry stays.
    for (const auto& [index, entry] : ANamed)
        entries[index] = entry;
    return entries;
}

// The numbers are positions that other code uses through the image stores, so an entry must not be
// moved on its own. The weather and mood entries from 53 to 63 have an empty theme name because
// the form's constructor supplies their pictures. Positions not listed here, such as 0 or 22, keep
// their numbered names and have no theme icon.
QList<TqvImageListEntry> SmallMainEntries()
{
    return Entries(QStringLiteral("SmallMain"), 82,
                   {{8, {QStringLiteral("Copy"), QStringLiteral("edit-copy")}},
                    {18, {QStringLiteral("SubFolder"), QStringLiteral("folder")}},
                    {19, {QStringLiteral("SubFolderSelected"), QStringLiteral("folder-open")}},
                    {20, {QStringLiteral("RecycleBin"), QStringLiteral("user-trash")}},
                    {21, {QStringLiteral("Contact"), QStringLiteral("x-office-address-book")}},
                    {24, {QStringLiteral("Calendar"), QStringLiteral("x-office-calendar")}},
                    {25, {QStringLiteral("Diary"), QStringLiteral("accessories-text-editor")}},
                    {26, {QStringLiteral("Event"), QStringLiteral("appointment-new")}},
                    {27, {QStringLiteral("Task"), QStringLiteral("emblem-default")}},
                    {35, {QStringLiteral("Today"), QStringLiteral("go-home")}},
                    {36, {QStringLiteral("Note"), QStringLiteral("text-x-generic")}},
                    {37, {QStringLiteral("Password"), QStringLiteral("dialog-password")}},
                    {39, {QStringLiteral("FavoriteURL"), QStringLiteral("web-browser")}},
                    {43, {QStringLiteral("RootFolder"), QStringLiteral("folder-documents")}},
                    {44, {QStringLiteral("AdvancedFind"), QStringLiteral("edit-find")}},
                    {45, {QStringLiteral("StickyNote"), QStringLiteral("emblem-documents")}},
                    {46, {QStringLiteral("SoftRegCode"), QStringLiteral("application-certificate")}},
                    {47, {QStringLiteral("EmailAccount"), QStringLiteral("internet-mail")}},
                    {48, {QStringLiteral("FTPAccount"), QStringLiteral("network-server")}},
                    {53, {QStringLiteral("PartlyCloudy"), QString()}},
                    {54, {QStringLiteral("Cloudy"), QString()}},
                    {55, {QStringLiteral("Fine"), QString()}},
                    {56, {QStringLiteral("Rain"), QString()}},
                    {57, {QStringLiteral("Snow"), QString()}},
                    {58, {QStringLiteral("Happy"), QString()}},
                    {59, {QStringLiteral("Sad"), QString()}},
                    {60, {QStringLiteral("Doubt"), QString()}},
                    {61, {QStringLiteral("Sigh"), QString()}},
                    {62, {QStringLiteral("Idea"), QString()}},
                    {63, {QStringLiteral("Love"), QString()}},
                    {65, {QStringLiteral("HighPriority"), QStringLiteral("go-up")}},
                    {66, {QStringLiteral("LowPriority"), QStringLiteral("go-down")}},
                    {78, {QStringLiteral("HighestPriority"), QStringLiteral("go-top")}},
                    {79, {QStringLiteral("LowestPriority"), QStringLiteral("go-bottom")}}});
}

// The work pages of the navigation bar, in its order.
QList<TqvImageListEntry> NavBarEntries()
{
    // The large and the small list are both built from this table, so one index means the same
    // page in either size. Today is 0 and RecycleBin is 11; inserting a page in between shifts all
    // that follow.
    return {{QStringLiteral("Today"), QStringLiteral("go-home")},
            {QStringLiteral("Calendar"), QStringLiteral("x-office-calendar")},
            {QStringLiteral("Contacts"), QStringLiteral("x-office-address-book")},
            {QStringLiteral("Events"), QStringLiteral("appointment-new")},
            {QStringLiteral("Tasks"), QStringLiteral("emblem-default")},
            {QStringLiteral("Diaries"), QStringLiteral("accessories-text-editor")},
            {QStringLiteral("Notes"), QStringLiteral("text-x-generic")},
            {QStringLiteral("StickyNotes"), QStringLiteral("emblem-documents")},
            {QStringLiteral("Passwords"), QStringLiteral("dialog-password")},
            {QStringLiteral("FavoriteURLs"), QStringLiteral("web-browser")},
            {QStringLiteral("Search"), QStringLiteral("edit-find")},
            {QStringLiteral("RecycleBin"), QStringLiteral("user-trash")}};
}

} // namespace

TImagesForm::TImagesForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("ImagesForm"));
    // This list must exist before the loop below, which writes into it and asks it for the picture
    // size.
    FilSmallMain = new TqvImageList(this, QStringLiteral("ilSmallMain"), QSize(16, 16), SmallMainEntries());
    // the diary's weather and mood pictures are the program's own
    for (int kind = static_cast<int>(TDiaryIconKind::dikCloudy); kind <= static_cast<int>(TDiaryIconKind::dikLove);
         ++kind) {
        // The loop counts through the enumeration's integer values with both ends included, so the
        // kinds from dikCloudy to dikLove have to stay consecutive. The store translates a kind
        // into its list position; the kind's own number is not used as an index.
        const auto iconKind = static_cast<TDiaryIconKind>(kind);
        FilSmallMain->SetImage(TImagesStore::ImageIndexOfDiaryIconKind(iconKind),
                               DrawDiaryIconPicture(iconKind, FilSmallMain->ImageSize()));
    }
    FilNavBarImages = new TqvImageList(this, QStringLiteral("ilNavBarImages"), QSize(24, 24), NavBarEntries());
    FilNavBarSmallImages =
        new TqvImageList(this, QStringLiteral("ilNavBarSmallImages"), QSize(16, 16), NavBarEntries());
    // The attachment entry's theme icon is replaced just below, while the task flag keeps the one
    // from the desktop theme.
    FilScheduler = new TqvImageList(this, QStringLiteral("ilScheduler"), QSize(17, 17),
                                    {{QStringLiteral("CalendarAttachmentFlag"), QStringLiteral("mail-attachment")},
                                     {QStringLiteral("CalendarTaskFlag"), QStringLiteral("emblem-default")}});
    // the attachment flag is the program's own picture, as in the lists
    FilScheduler->SetImage(TSchedulerImagesStore::ImageIndexOfCalendarAttachmentFlag(),
                           DrawAttachmentPicture(FilScheduler->ImageSize()));
    // A further form made while the first is alive still gets its own lists, but Instance goes on
    // answering with the first.
    if (!TheForm())
        TheForm() = this;
}

TImagesForm::~TImagesForm()
{
    // The comparison keeps the end of such a further form from clearing the registration of the
    // first. Clearing here, before the base classes are torn down, means Instance never hands out
    // a form that is partly destroyed.
    if (TheForm() == this)
        TheForm() = nullptr;
}

TImagesForm* TImagesForm::Instance()
{
    return TheForm();
}

#include "moc_ImagesFrm.cpp"
