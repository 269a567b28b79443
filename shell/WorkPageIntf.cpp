/*
 * Pages reach the main window through three replaceable slots kept here: the shower, the navigator
 * and the getter of the search text. Readers get what a slot holds at that moment, so they must
 * expect null pointers and an empty text. The table of work pages is not kept but built anew on
 * each call, from the text store, the image store and the registered record kinds.
 */
#include "WorkPageIntf.h"

#include "Diary.h"
#include "ImagesStore.h"
#include "InfoTypeIDs.h"
#include "InfoTypes.h"
#include "StateKeepers.h"
#include "XoMultiLang.h"

namespace {

// A borrowed pointer: replacing it deletes nothing, so whoever installs an object must clear the
// slot before that object is destroyed. The navigator below follows the same rule.
IWorkPageShower* GShower = nullptr;
[[maybe_unused]] const bool GShowerKept = KeepState(GShower);
IInfoRecordNavigator* GNavigator = nullptr;
[[maybe_unused]] const bool GNavigatorKept = KeepState(GNavigator);

// Leaves InfoClass at its default nullptr; the loop over the record kinds sets it afterwards.
TWorkPageKindInfo Entry(TWorkPageKind AKind, const QString& ACaption, int32_t AImageIndex, const QString& AShortCut)
{
    TWorkPageKindInfo info;
    info.WorkPageKind = AKind;
    info.WorkPageCaption = ACaption;
    info.ImageIndex = AImageIndex;
    info.GotoShortCut = AShortCut;
    return info;
}

} // namespace

IWorkPageShower* GetWorkPageShower()
{
    return GShower;
}

void SetWorkPageShower(IWorkPageShower* AShower)
{
    GShower = AShower;
}

IInfoRecordNavigator* GetInfoRecordNavigator()
{
    return GNavigator;
}

void SetInfoRecordNavigator(IInfoRecordNavigator* ANavigator)
{
    GNavigator = ANavigator;
}

void FillWorkPageKindInfos(TWorkPageKindInfoDynArray& AWorkPageKindInfos)
{
    TXoRSStore* texts = TXoRSStore::Sole();
    AWorkPageKindInfos.clear();
    AWorkPageKindInfos << Entry(TWorkPageKind::wpkToday, texts->XoToday(), TImagesStore::ImageIndexOfXoToday(),
                                QStringLiteral("Ctrl+1"));
    AWorkPageKindInfos << Entry(TWorkPageKind::wpkCalendar, texts->Calendar(), TImagesStore::ImageIndexOfCalendar(),
                                QStringLiteral("Ctrl+2"));
    // Both ends are included. Ids without a class leave no gap in the array, so an entry's
    // position can't be computed from its id; look it up by InfoClass instead.
    for (int32_t id = FirstInfoTypeID; id <= LastInfoTypeID; ++id) {
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(id);
        if (!infoClass)
            continue;
        // The diary's page is named after its module, not after its records.
        const QString caption =
            infoClass == TDiary::InfoClass() ? texts->DiaryModuleName() : infoClass->InfoTypePluralName();
        TWorkPageKindInfo info =
            Entry(TWorkPageKind::wpkInfo, caption, infoClass->ImageIndex(), infoClass->GotoShortCut());
        info.InfoClass = infoClass;
        AWorkPageKindInfos << info;
    }
    TWorkPageKindInfo find;
    // The shared function doesn't touch the shortcut, so it is added here and belongs to the table
    // only.
    GetAdvancedFindWorkPageKindInfo(find);
    find.GotoShortCut = QStringLiteral("Shift+Ctrl+F");
    AWorkPageKindInfos << find;
    TWorkPageKindInfo recycleBin;
    GetRecycleBinWorkPageKindInfo(recycleBin);
    recycleBin.GotoShortCut = QStringLiteral("Shift+Ctrl+R");
    AWorkPageKindInfos << recycleBin;
}

void GetAdvancedFindWorkPageKindInfo(TWorkPageKindInfo& AInfo)
{
    AInfo.WorkPageKind = TWorkPageKind::wpkAdvancedFind;
    // Reset explicitly, because a caller may pass an entry that described a record list before.
    AInfo.InfoClass = nullptr;
    AInfo.WorkPageCaption = TXoRSStore::Sole()->AdvancedFind();
    AInfo.ImageIndex = TImagesStore::ImageIndexOfAdvancedFind();
}

void GetRecycleBinWorkPageKindInfo(TWorkPageKindInfo& AInfo)
{
    AInfo.WorkPageKind = TWorkPageKind::wpkRecycleBin;
    AInfo.InfoClass = nullptr;
    AInfo.WorkPageCaption = TXoRSStore::Sole()->RecycleBin();
    AInfo.ImageIndex = TImagesStore::ImageIndexOfRecycleBin();
}

namespace {

// A std::function is built at run time, so it sits inside a function and is ready at the first
// call, even one made during static initialisation.
TMainSearchTextGetter& MainSearchTextGetter()
{
    static TMainSearchTextGetter getter;
    [[maybe_unused]] static const bool kept = KeepState(getter);
    return getter;
}

} // namespace

QString GetMainSearchText()
{
    // The second pair of parentheses calls the getter itself. The test before it is needed because
    // calling an empty std::function throws.
    return MainSearchTextGetter() ? MainSearchTextGetter()() : QString();
}

void SetMainSearchTextGetter(TMainSearchTextGetter AGetter)
{
    MainSearchTextGetter() = std::move(AGetter);
}
