/*
 * Gives each picture position a name through static functions that return constants, so callers
 * need neither an object nor the picture lists themselves. Several names may return the same
 * number, and a changed picture at that position then shows in all of those places. All but one of
 * the functions are inline; the diary icons need a switch, which is compiled separately. The two
 * classes number two different lists, so an index from one means nothing in the other.
 */
#pragma once

// The fixed positions of the shared pictures in the lists of the picture form
// (ui/ImagesFrm.h): no other code writes an index. Plain numbers, so that code
// without widgets (the table of work pages) names them too.

#include "DiaryTypes.h"

#include <cstdint>

// Indexes into ilSmallMain ("selected" indexes are the pictures of a selected
// tree node); -1 is no picture.
class TImagesStore {
public:
    // The class has static members only; deleting the constructor stops anyone from making an
    // object of it.
    TImagesStore() = delete;

    // Position 43 serves the root folder in both states and the options subtype as well.
    static int32_t DefaultImageIndexOfRootFolder() { return 43; }
    static int32_t DefaultSelectedIndexOfRootFolder() { return 43; }
    static int32_t ImageIndexOfOptionsSubType() { return 43; }
    // Sub folders are the only entry here whose selected picture differs from the normal one: 18
    // becomes 19.
    static int32_t DefaultImageIndexOfSubFolder() { return 18; }
    static int32_t DefaultSelectedIndexOfSubFolder() { return 19; }
    static int32_t DefaultImageIndexOfDeletedInfos() { return 20; }
    static int32_t DefaultSelectedIndexOfDeletedInfos() { return 20; }
    // Shares position 20 with the deleted infos, so both change together.
    static int32_t ImageIndexOfRecycleBin() { return 20; }
    // For the record kinds, the group node, its selected state and the single record share one
    // number, here 21.
    static int32_t ImageIndexOfAllContacts() { return 21; }
    static int32_t SelectedIndexOfAllContacts() { return 21; }
    static int32_t ImageIndexOfContact() { return 21; }
    static int32_t ImageIndexOfCalendar() { return 24; }
    static int32_t ImageIndexOfAllDiaries() { return 25; }
    static int32_t SelectedIndexOfAllDiaries() { return 25; }
    static int32_t ImageIndexOfDiary() { return 25; }
    static int32_t ImageIndexOfAllEvents() { return 26; }
    static int32_t SelectedIndexOfAllEvents() { return 26; }
    static int32_t ImageIndexOfEvent() { return 26; }
    static int32_t ImageIndexOfAllTasks() { return 27; }
    static int32_t SelectedIndexOfAllTasks() { return 27; }
    static int32_t ImageIndexOfTask() { return 27; }
    // The Today page.
    static int32_t ImageIndexOfXoToday() { return 35; }
    static int32_t ImageIndexOfAllNotes() { return 36; }
    static int32_t SelectedIndexOfAllNotes() { return 36; }
    static int32_t ImageIndexOfNote() { return 36; }
    static int32_t ImageIndexOfAllPasswords() { return 37; }
    static int32_t SelectedIndexOfAllPasswords() { return 37; }
    static int32_t ImageIndexOfPassword() { return 37; }
    static int32_t ImageIndexOfAllFavoriteURLs() { return 39; }
    static int32_t SelectedIndexOfAllFavoriteURLs() { return 39; }
    static int32_t ImageIndexOfFavoriteURL() { return 39; }
    static int32_t ImageIndexOfAdvancedFind() { return 44; }
    static int32_t ImageIndexOfAllStickyNotes() { return 45; }
    static int32_t SelectedIndexOfAllStickyNotes() { return 45; }
    static int32_t ImageIndexOfStickyNote() { return 45; }
    // Software registration codes.
    static int32_t ImageIndexOfAllSoftRegCodes() { return 46; }
    static int32_t SelectedIndexOfAllSoftRegCodes() { return 46; }
    static int32_t ImageIndexOfSoftRegCode() { return 46; }
    static int32_t ImageIndexOfAllEmailAccounts() { return 47; }
    static int32_t SelectedIndexOfAllEmailAccounts() { return 47; }
    static int32_t ImageIndexOfEmailAccount() { return 47; }
    static int32_t ImageIndexOfAllFTPAccounts() { return 48; }
    static int32_t SelectedIndexOfAllFTPAccounts() { return 48; }
    static int32_t ImageIndexOfFTPAccount() { return 48; }
    static int32_t ImageIndexOfCopy() { return 8; }
    // The priority numbers follow no scale (highest 78, high 65, low 66, lowest 79), so they
    // cannot be computed from a priority's rank.
    static int32_t ImageIndexOfHighPriority() { return 65; }
    static int32_t ImageIndexOfLowPriority() { return 66; }
    static int32_t ImageIndexOfHighestPriority() { return 78; }
    static int32_t ImageIndexOfLowestPriority() { return 79; }
    // Normal priority has no picture; callers must be ready for -1 before they use the result as a
    // position.
    static int32_t ImageIndexOfNormalPriority() { return -1; }
    // The weather and mood pictures; -1 for dikGeneral.
    static int32_t ImageIndexOfDiaryIconKind(TDiaryIconKind AKind);
};

// Indexes into ilScheduler.
class TSchedulerImagesStore {
public:
    TSchedulerImagesStore() = delete;
    // Zero is a real picture in this list, so a test for "no picture" must compare with -1.
    static int32_t ImageIndexOfCalendarAttachmentFlag() { return 0; }
    static int32_t ImageIndexOfCalendarTaskFlag() { return 1; }
};
