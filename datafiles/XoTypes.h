#pragma once

// Small types of the product layer shared by the data files and the pickers.

#include "FileOptionTypes.h"
#include "Graphics.h"

#include <QList>
#include <QString>

#include <cstdint>

// Stored as 0 to 4.
enum class TXoPriority { xopLowest, xopLow, xopNormal, xopHigh, xopHighest };

// True when the value (as a signed byte) is a priority, 0 to 4.
inline bool IsValidPriority(int8_t AValue)
{
    return AValue >= 0 && AValue <= 4;
}

// The modules that can be locked with a password of their own.
enum class TXoModuleKind { mkDiary, mkNotes, mkPasswordManager };

// The panels of the navigation pane.
enum class TNavBarPanelKind {
    nbpkToday,
    nbpkCalendar,
    nbpkContacts,
    nbpkEvents,
    nbpkTasks,
    nbpkDiary,
    nbpkNotes,
    nbpkStickyNotes,
    nbpkPasswordManager,
    nbpkFavoriteURLs,
    nbpkSearch,
    nbpkRecycleBin
};

// What typing in a record list does: move to the first match or filter.
enum class TLocateOrFilterType { loftLocate, loftFilter };

// The default layout of a record kind's list page.
struct TGeneralViewSettingRec {
    bool AllowToggleShowDetails = true;
    bool ShowDetails = false;
    bool ShowDetailsAtLeft = true;
    bool AllowToggleShowComment = true;
    bool ShowComment = false;
    double DetailsCommentHeightPercent = 25.0;
    double CommentWidthPercent = 50.0;
    bool AllowSetShowDetailsFieldRange = true;
    int32_t ShowDetailsFieldRange = 0;
    bool AllowLocateOrFilter = false;
    TLocateOrFilterType LocateOrFilterType = TLocateOrFilterType::loftLocate;
    bool ShowRecordsOfSubFolders = true;
    friend bool operator==(const TGeneralViewSettingRec&, const TGeneralViewSettingRec&) = default;
};

// One entry of a picker that shows a picture before its text (an image combo
// box): the text, the value it stands for (64 bits wide, so that a festival
// with its calendar key fits), the picture's index in the shared image lists
// (-1 for none) and the colour of a swatch drawn before the text (clNone for
// none; label pickers show the label's colour). The widgets fill themselves
// from such lists.
struct TXoImageComboItem {
    QString Description;
    int64_t Value = 0;
    int ImageIndex = -1;
    TColor Color = clNone;
    friend bool operator==(const TXoImageComboItem&, const TXoImageComboItem&) = default;
};

struct TXoImageComboItems {
    QList<TXoImageComboItem> Items;
    // The most rows the drop-down shows at once; 0 for the widget's default.
    int DropDownRows = 0;
};
