#pragma once

// The mapper of desktop notes: besides the note row, a save of a stored note
// writes the logged-in user's own desktop values (shown on the desktop, look,
// place) into their V_UserStickyNote row, inserting it when the user has none.

#include "InfoObjectMapper.h"

class TStickyNote;

class TStickyNoteMapper : public TInfoObjectMapper {
    QV_DATA_MAPPER_CLASS(TStickyNoteMapper)
public:
    // Stores only the window's place for the logged-in user, in a transaction
    // of its own (a moved window is no change of the record). A failure rolls
    // back and is reported as handled; the answer tells whether it was stored.
    // Once stored, a size given by hand is kept when the text changes.
    bool SaveFormBounds(TStickyNote* AStickyNote);
    // SaveFormBounds through the mapper registered for desktop notes.
    static bool ExecuteSaveFormBounds(TStickyNote* AStickyNote);

protected:
    // The record's update, then the user's row.
    void DoUpdate(TDomainObject* AObject) override;

private:
    // Inserts the user's row with the note's three values.
    void InsertUserRow(TStickyNote* AStickyNote, int32_t AUserID);
    TqvConnectionBase& Connection();
    static int32_t LoginUserID();
};
