#pragma once

// The queries of desktop notes.

#include "InfoObjectGateway.h"

class TStickyNoteGateway : public TInfoObjectGateway {
public:
    // The notes the logged-in user shows on the desktop, all columns, with
    // the user's own desktop values: those out of the recycle bin that are
    // public or the user's own.
    static IDataSetSourcePtr FindShowOnDesktop(TqvDataSetType ADataSetType);
};
