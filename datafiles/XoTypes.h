#pragma once

// Small types of the product layer shared by the data files and the pickers.

#include <QList>
#include <QString>

#include <cstdint>

// Stored as 0 to 4.
enum class TXoPriority { xopLowest, xopLow, xopNormal, xopHigh, xopHighest };

// The modules that can be locked with a password of their own.
enum class TXoModuleKind { mkDiary, mkNotes, mkPasswordManager };

// One entry of a picker that shows a picture before its text (an image combo
// box): the text, the value it stands for and the picture's index in the shared
// image lists (-1 for none). The widgets fill themselves from such lists.
struct TXoImageComboItem {
    QString Description;
    int32_t Value = 0;
    int ImageIndex = -1;
    friend bool operator==(const TXoImageComboItem&, const TXoImageComboItem&) = default;
};

struct TXoImageComboItems {
    QList<TXoImageComboItem> Items;
    // The most rows the drop-down shows at once; 0 for the widget's default.
    int DropDownRows = 0;
};
