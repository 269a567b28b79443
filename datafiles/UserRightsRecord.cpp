/*
 * Chooses a user's rights: a common user's stored 6 has bit 0 clear, so 0x3127 applies.
 */
#include "UserRightsRecord.h"

uint32_t TUserRightsRecord::RightsOfUser(uint32_t AStoredRights, bool ASuper, bool ASYSDBA)
{
    if (ASYSDBA)
        return DefaultSYSDBARights();
    if (IsValidUserRightsValue(AStoredRights))
        return AStoredRights;
    return ASuper ? DefaultSuperUserRights() : DefaultCommonUserRights();
}
