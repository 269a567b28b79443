/*
 * Holds the fixed table that ties each navigation group to the navigator it needs, and finds rows
 * in it by name. A row gives its record kinds as one id, as a list of class names, or not at all.
 * InfoClass and InfoTypeIDs turn these into registered types when called, not when the table is
 * built. TNavigatorFactory looks a row up by the group's object name, so the names here must match
 * those of the groups.
 */
#include "NavBarPanels.h"

#include "InfoTypes.h"
#include "XoTypes.h"

// ----- The groups

TInfoClass TNavBarPanelInfo::InfoClass() const
{
    // Groups without a single record kind, such as pnlToday and pnlPassword, give nullptr, so
    // callers must check.
    return InfoTypeID == NullID ? nullptr : TInfoTypeMgr::GetInfoClass(InfoTypeID);
}

QList<int32_t> TNavBarPanelInfo::InfoTypeIDs() const
{
    QList<int32_t> ids;
    for (const QString& name : InfoClassNames.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int32_t id = TInfoClassInfo::InfoTypeIDOfClassName(name.trimmed());
        // Names without a positive id are left out, so the result can be shorter than the list of
        // names; the order of the names is kept.
        if (id > 0)
            ids << id;
    }
    return ids;
}

const QList<TNavBarPanelInfo>& NavBarPanelInfos()
{
    using K = TCreateNavigatorKind;
    auto tag = [](TNavBarPanelKind AKind) { return static_cast<int>(AKind); };
    // Built once, on the first call. The values are set by position, in the order of the fields in
    // TNavBarPanelInfo, so a field added or moved there must be matched in each row. pnlDiary
    // carries a record id although it has its own navigator kind, and the factory passes that id
    // on.
    static const QList<TNavBarPanelInfo> infos = {
        {QStringLiteral("pnlToday"),
         K::cnkToday,
         NullID,
         {},
         QStringLiteral("Today"),
         tag(TNavBarPanelKind::nbpkToday)},
        {QStringLiteral("pnlCalendars"),
         K::cnkCalendars,
         NullID,
         {},
         QStringLiteral("Calendar"),
         tag(TNavBarPanelKind::nbpkCalendar)},
        {QStringLiteral("pnlContact"),
         K::cnkSingleInfoType,
         1,
         {},
         QStringLiteral("Contacts"),
         tag(TNavBarPanelKind::nbpkContacts)},
        {QStringLiteral("pnlEvent"),
         K::cnkSingleInfoType,
         2,
         {},
         QStringLiteral("Events"),
         tag(TNavBarPanelKind::nbpkEvents)},
        {QStringLiteral("pnlTask"),
         K::cnkSingleInfoType,
         3,
         {},
         QStringLiteral("Tasks"),
         tag(TNavBarPanelKind::nbpkTasks)},
        {QStringLiteral("pnlDiary"), K::cnkDiary, 4, {}, QStringLiteral("Diary"), tag(TNavBarPanelKind::nbpkDiary)},
        {QStringLiteral("pnlNote"),
         K::cnkSingleInfoType,
         5,
         {},
         QStringLiteral("Notes"),
         tag(TNavBarPanelKind::nbpkNotes)},
        {QStringLiteral("pnlStickyNote"),
         K::cnkSingleInfoType,
         6,
         {},
         QStringLiteral("Desktop Notes"),
         tag(TNavBarPanelKind::nbpkStickyNotes)},
        {QStringLiteral("pnlPassword"), K::cnkMultiInfoTypes, NullID,
         QStringLiteral("TPassword,TSoftRegCode,TEmailAccount,TFTPAccount"), QStringLiteral("Password Manager"),
         tag(TNavBarPanelKind::nbpkPasswordManager)},
        {QStringLiteral("pnlFavorite"),
         K::cnkSingleInfoType,
         11,
         {},
         QStringLiteral("Favorite URLs"),
         tag(TNavBarPanelKind::nbpkFavoriteURLs)},
        {QStringLiteral("pnlAdvancedFind"),
         K::cnkAdvancedFind,
         NullID,
         {},
         QStringLiteral("Search"),
         tag(TNavBarPanelKind::nbpkSearch)},
        {QStringLiteral("pnlRecycleBin"),
         K::cnkRecycleBin,
         NullID,
         {},
         QStringLiteral("Recycle Bin"),
         tag(TNavBarPanelKind::nbpkRecycleBin)},
    };
    return infos;
}

const TNavBarPanelInfo* FindNavBarPanelInfo(const QString& APanelName)
{
    // The pointer returned leads into the static table, so the caller does not own it.
    for (const TNavBarPanelInfo& info : NavBarPanelInfos())
        if (info.PanelName.compare(APanelName, Qt::CaseInsensitive) == 0)
            return &info;
    return nullptr;
}
