#pragma once

// The contact queries that other records ask.

#include "XoDataGateway.h"

class TContactGateway : public TXoDataGateway {
public:
    // The contacts (C_ID, C_FullName) linked to one record, as the logged-in
    // user may see them (the per-user contact view); contacts in the recycle
    // bin are left out, their links are kept for a restore.
    static IDataSetSourcePtr FindByInfoID(int32_t AInfoTypeID, int32_t AInfoID, TqvDataSetType ADataSetType);
};
