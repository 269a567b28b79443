#pragma once

// Every record kind that has an editor of its own, by name: the cases of the
// tests that open each kind's editor in turn.

#include "Contact.h"
#include "Diary.h"
#include "Event.h"
#include "InfoTypes.h"
#include "Note.h"
#include "PasswordKinds.h"
#include "StickyNote.h"
#include "Task.h"

#include <ostream>

struct TKindCase {
    const char* Name;
    TInfoClass (*Class)();
};

// A case prints as its kind's name in the tests' messages.
inline void PrintTo(const TKindCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

inline const TKindCase KindCases[] = {
    {"Contact", [] { return TContact::InfoClass(); }},
    {"Event", [] { return TEvent::InfoClass(); }},
    {"Task", [] { return TTask::InfoClass(); }},
    {"Note", [] { return TNote::InfoClass(); }},
    {"Diary", [] { return TDiary::InfoClass(); }},
    {"StickyNote", [] { return TStickyNote::InfoClass(); }},
    {"Password", [] { return TPassword::InfoClass(); }},
    {"SoftRegCode", [] { return TSoftRegCode::InfoClass(); }},
    {"EmailAccount", [] { return TEmailAccount::InfoClass(); }},
    {"FTPAccount", [] { return TFTPAccount::InfoClass(); }},
    {"FavoriteURL", [] { return TFavoriteURL::InfoClass(); }},
};
