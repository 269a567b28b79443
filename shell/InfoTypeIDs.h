#pragma once

#include <cstdint>

// The record kinds by their key in the table of kinds.
inline constexpr int32_t FirstInfoTypeID = 1;
inline constexpr int32_t ContactInfoTypeID = 1;
inline constexpr int32_t EventInfoTypeID = 2;
inline constexpr int32_t TaskInfoTypeID = 3;
inline constexpr int32_t DiaryInfoTypeID = 4;
inline constexpr int32_t NoteInfoTypeID = 5;
inline constexpr int32_t StickyNoteInfoTypeID = 6;
inline constexpr int32_t PasswordInfoTypeID = 7;
inline constexpr int32_t LastInfoTypeID = 11;
