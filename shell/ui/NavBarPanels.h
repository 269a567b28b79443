#pragma once

// The groups of the main window's navigation pane, one per area of the
// program, in resource order: each group's name, caption, place and the kind
// of navigator it holds (made by TNavigatorFactory through the page registry).

#include "InfoObject.h"

#include <QList>
#include <QString>

#include <cstdint>

// How a group's navigator is made.
enum class TCreateNavigatorKind {
    cnkNone,
    cnkSingleInfoType,
    cnkMultiInfoTypes,
    cnkCalendars,
    cnkToday,
    cnkDiary,
    cnkAdvancedFind,
    cnkRecycleBin
};

// One group of the navigation pane.
struct TNavBarPanelInfo {
    QString PanelName;
    TCreateNavigatorKind CreateNavigatorKind = TCreateNavigatorKind::cnkNone;
    // The record kind of a single-kind group (its id; NullID for none): the
    // class is the registered class of that kind (InfoClass).
    int32_t InfoTypeID = NullID;
    // The record classes of a group of several kinds, joined by ",".
    QString InfoClassNames;
    // The group's caption and its place in TNavBarPanelKind.
    QString Caption;
    int Tag = 0;

    TInfoClass InfoClass() const;
    // The ids of the classes in InfoClassNames.
    QList<int32_t> InfoTypeIDs() const;
};

// The twelve groups in resource order.
const QList<TNavBarPanelInfo>& NavBarPanelInfos();
// The row of a group by name (letter case ignored); nullptr when none.
const TNavBarPanelInfo* FindNavBarPanelInfo(const QString& APanelName);
