#pragma once

// A user's rights: one 32-bit number stored in the user's row (T_User.C_Rights),
// read and written bit by bit, and the default rights of each kind of user.
//
//   bit  0  marks the number as valid (every stored rights number has it)
//   bit  1  CanEditData (off: a read-only user)     bit  8  CanImportData
//   bit  2  CanEditPublicData                       bit  9  CanExportData
//   bit  3  CanEditOtherUsersData                   bit 10  CanPrintData
//   bit  4  CanAssignTaskToOtherUsers               bit 11  CanDeleteRecycleBinData
//   bit  5  CanEditGroup                            bit 12  CanEditCategory
//   bit  6  CanEditEventLabel                       bit 13  CanEditTaskAssignedByOtherUser
//   bit  7  CanEditTaskLabel                        bits 14 to 31 have no meaning

#include "Object.h"

#include <cstdint>

class TUserRightsRecord : public TObject {
public:
    explicit TUserRightsRecord(uint32_t AValue = 0) : FValue(AValue) {}

    // Bit 0 alone.
    static constexpr uint32_t BasicRightsValue() { return 1; }
    // Bit 0 is set.
    static constexpr bool IsValidUserRightsValue(uint32_t AValue) { return (AValue & 1) != 0; }
    // Edit data and public data, folders, import, categories, tasks of other users.
    static constexpr uint32_t DefaultCommonUserRights() { return 0x3127; }
    // Every right but deleting from the recycle bin.
    static constexpr uint32_t DefaultSuperUserRights() { return 0x37FF; }
    static constexpr uint32_t DefaultSYSDBARights() { return 0xFFFFFFFF; }

    uint32_t Value() const { return FValue; }
    void SetValue(uint32_t AValue) { FValue = AValue; }

    bool CanEditData() const { return Bit(1); }
    void SetCanEditData(bool AValue) { SetBit(1, AValue); }
    bool CanEditPublicData() const { return Bit(2); }
    void SetCanEditPublicData(bool AValue) { SetBit(2, AValue); }
    bool CanEditOtherUsersData() const { return Bit(3); }
    void SetCanEditOtherUsersData(bool AValue) { SetBit(3, AValue); }
    bool CanAssignTaskToOtherUsers() const { return Bit(4); }
    void SetCanAssignTaskToOtherUsers(bool AValue) { SetBit(4, AValue); }
    bool CanEditGroup() const { return Bit(5); }
    void SetCanEditGroup(bool AValue) { SetBit(5, AValue); }
    bool CanEditEventLabel() const { return Bit(6); }
    void SetCanEditEventLabel(bool AValue) { SetBit(6, AValue); }
    bool CanEditTaskLabel() const { return Bit(7); }
    void SetCanEditTaskLabel(bool AValue) { SetBit(7, AValue); }
    bool CanImportData() const { return Bit(8); }
    void SetCanImportData(bool AValue) { SetBit(8, AValue); }
    bool CanExportData() const { return Bit(9); }
    void SetCanExportData(bool AValue) { SetBit(9, AValue); }
    bool CanPrintData() const { return Bit(10); }
    void SetCanPrintData(bool AValue) { SetBit(10, AValue); }
    bool CanDeleteRecycleBinData() const { return Bit(11); }
    void SetCanDeleteRecycleBinData(bool AValue) { SetBit(11, AValue); }
    bool CanEditCategory() const { return Bit(12); }
    void SetCanEditCategory(bool AValue) { SetBit(12, AValue); }
    bool CanEditTaskAssignedByOtherUser() const { return Bit(13); }
    void SetCanEditTaskAssignedByOtherUser(bool AValue) { SetBit(13, AValue); }

    // The rights a user has: the administrator always every right; otherwise
    // the stored number, or, when it is not valid (bit 0 clear, as in a new or
    // an older row), the default of the user's kind.
    static uint32_t RightsOfUser(uint32_t AStoredRights, bool ASuper, bool ASYSDBA);

private:
    bool Bit(int ABit) const { return (FValue & (uint32_t(1) << ABit)) != 0; }
    void SetBit(int ABit, bool AValue)
    {
        if (AValue)
            FValue |= uint32_t(1) << ABit;
        else
            FValue &= ~(uint32_t(1) << ABit);
    }

    uint32_t FValue;
};
