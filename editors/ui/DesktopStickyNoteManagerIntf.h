#pragma once

// What a desktop note's window asks of the sticky-note manager. The manager
// makes the windows, so it sits above them: it implements this and is reached
// here while it exists.

#include <cstdint>

class IDesktopStickyNoteManager {
public:
    virtual ~IDesktopStickyNoteManager() = default;
    // Loads the note of that key and deletes it through the record model; the
    // delete notice that follows closes its window.
    virtual void DeleteDesktopStickyNote(int32_t AKey) = 0;

    // The manager; nullptr when none exists.
    static IDesktopStickyNoteManager* Sole() { return FSole; }

protected:
    // The manager sets itself here while it lives.
    static inline IDesktopStickyNoteManager* FSole = nullptr;
};
