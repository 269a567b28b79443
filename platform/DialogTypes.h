/*
 * Gives message dialogs a shared vocabulary: a set of buttons to offer, held as bits in one
 * integer, and the integer that stands for the answer. Button ordinals and modal results are
 * numbered separately, so code that has a button and needs a result goes through ModalResultOf
 * instead of casting. The set's operations and that conversion are constexpr, so the ready-made
 * sets are built at compile time.
 */
#pragma once

#include <cstdint>
#include <initializer_list>

// The kinds, buttons and results of message dialogs. The ordinals are the
// design's; a button set keeps button n in bit n.

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// An enumerator's position is also its bit number, so inserting one in the middle moves the bit of
// each button after it.
enum class TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    // Not explicit, so a braced list can be passed where a set is wanted. The order of the list
    // and duplicates in it leave no trace in the set.
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> AButtons)
    {
        for (TMsgDlgBtn button : AButtons)
            FBits |= Bit(button);
    }

    constexpr bool Contains(TMsgDlgBtn AButton) const { return (FBits & Bit(AButton)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr void Include(TMsgDlgBtn AButton) { FBits |= Bit(AButton); }
    constexpr void Exclude(TMsgDlgBtn AButton) { FBits &= ~Bit(AButton); }
    constexpr uint32_t Bits() const { return FBits; }

    constexpr TMsgDlgButtons operator|(TMsgDlgButtons AOther) const { return FromBits(FBits | AOther.FBits); }
    constexpr TMsgDlgButtons operator|(TMsgDlgBtn AButton) const { return FromBits(FBits | Bit(AButton)); }
    constexpr bool operator==(const TMsgDlgButtons&) const = default;

private:
    // mbCancel has ordinal 3 and gives 1 << 3 = 8. The 32-bit field has room for ordinals 0 to 31.
    static constexpr uint32_t Bit(TMsgDlgBtn AButton) { return 1u << static_cast<int>(AButton); }
    static constexpr TMsgDlgButtons FromBits(uint32_t ABits)
    {
        TMsgDlgButtons result;
        result.FBits = ABits;
        return result;
    }

    uint32_t FBits = 0;
};

// The usual button sets.
inline constexpr TMsgDlgButtons mbYesNo{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
// Bits 0, 1 and 3 are set, so Bits() returns 1 + 2 + 8 = 11.
inline constexpr TMsgDlgButtons mbYesNoCancel{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbYesToAll, TMsgDlgBtn::mbNo,
                                                    TMsgDlgBtn::mbNoToAll, TMsgDlgBtn::mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore};
inline constexpr TMsgDlgButtons mbAbortIgnore{TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbIgnore};

// The result of a modal form or dialog.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrHelp = 9;
inline constexpr TModalResult mrTryAgain = 10;
inline constexpr TModalResult mrContinue = 11;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

// The modal result of a message-dialog button (mrNone for Help and Close, which
// do not close the dialog with a result).
constexpr TModalResult ModalResultOf(TMsgDlgBtn AButton)
{
    // There is no default case, so a compiler that checks enum switches can point out a button
    // added without a result.
    switch (AButton) {
    case TMsgDlgBtn::mbYes:
        return mrYes;
    case TMsgDlgBtn::mbNo:
        return mrNo;
    case TMsgDlgBtn::mbOK:
        return mrOk;
    case TMsgDlgBtn::mbCancel:
        return mrCancel;
    case TMsgDlgBtn::mbAbort:
        return mrAbort;
    case TMsgDlgBtn::mbRetry:
        return mrRetry;
    case TMsgDlgBtn::mbIgnore:
        return mrIgnore;
    case TMsgDlgBtn::mbAll:
        return mrAll;
    case TMsgDlgBtn::mbNoToAll:
        return mrNoToAll;
    case TMsgDlgBtn::mbYesToAll:
        return mrYesToAll;
    case TMsgDlgBtn::mbHelp:
    case TMsgDlgBtn::mbClose:
        return mrNone;
    }
    // Reached only by a value cast from outside the enumerators.
    return mrNone;
}
