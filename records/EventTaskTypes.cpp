/*
 * Interprets the stored ordinals of task states and label types: whether a state is valid, which
 * key and colour a built-in label has, and what a label type is called. Events and tasks share one
 * colour table, but event types have a text each while task types are numbered through a template.
 * A value outside the known range gets a plain answer (false, an empty label, an empty or numbered
 * name).
 */
#include "EventTaskTypes.h"

#include "Exception.h"
#include "Format.h"
#include "XoMultiLang.h"
#include "qvTypes.h"

#include <array>
#include <cstring>

namespace {

// Indexed by label type, so the order must follow TEventLabelType and TTaskLabelType. The size
// comes from BuiltInLabelCount; an entry left out would silently become colour 0 at the end.
constexpr std::array<TColor, BuiltInLabelCount> BuiltInLabelColors = {NoLabelColor, 0x008496FC, 0x00E49E84, 0x0064DEA4,
                                                                      0x00D4E6E4,   0x0074B6FC, 0x00F4EE84, 0x0084CED4,
                                                                      0x00F4A6C4,   0x00C4CEA4, 0x0074E6FC, 0x00BFFFCC};

TBuiltInLabel BuiltInLabel(int32_t ALabelType)
{
    // Checked before the table is read: type 11 gives key 12 and the last colour, while 12 or
    // UserDefinedLabelType (-1) gives no label.
    if (ALabelType < 0 || ALabelType >= BuiltInLabelCount)
        return {NullID, NoLabelColor};
    return {ALabelType + 1, BuiltInLabelColors[static_cast<size_t>(ALabelType)]};
}

// The English text of a key of the product's texts.
QString DefaultText(const char* AKey)
{
    // Compares whole keys, letter case included; an unknown key gives a null text.
    for (int i = 0; i < TXoRSStore::Count(); ++i)
        if (std::strcmp(TXoRSStore::Entries()[i].Key, AKey) == 0)
            return QString::fromUtf8(TXoRSStore::Entries()[i].Default);
    return QString();
}

} // namespace

bool IsValidTaskState(int32_t AState)
{
    // Only the low byte counts: 260 (0x104) is read as 4 and is valid, 255 is read as -1 and is
    // refused.
    const auto state = static_cast<int8_t>(static_cast<uint8_t>(AState & 0xFF));
    return state >= static_cast<int8_t>(TTaskState::tsNotStarted) &&
           state <= static_cast<int8_t>(TTaskState::tsPostponed);
}

TBuiltInLabel BuiltInEventLabel(int32_t AEventLabelType)
{
    return BuiltInLabel(AEventLabelType);
}

TBuiltInLabel BuiltInTaskLabel(int32_t ATaskLabelType)
{
    return BuiltInLabel(ATaskLabelType);
}

QString EventLabelTypeName(int32_t AEventLabelType)
{
    const TXoRSStore* texts = TXoRSStore::Sole();
    // There is no default case, so a compiler that checks switches can point out a label type
    // added to the enum but not named here.
    switch (static_cast<TEventLabelType>(AEventLabelType)) {
    case TEventLabelType::eltNone:
        return texts->NoneWithoutBracket();
    case TEventLabelType::eltImportant:
        return texts->EventLabelTypeName_Important();
    case TEventLabelType::eltBusiness:
        return texts->EventLabelTypeName_Business();
    case TEventLabelType::eltPersonal:
        return texts->EventLabelTypeName_Personal();
    case TEventLabelType::eltVacation:
        return texts->EventLabelTypeName_Vacation();
    case TEventLabelType::eltMustAttend:
        return texts->EventLabelTypeName_MustAttend();
    case TEventLabelType::eltTravelRequired:
        return texts->EventLabelTypeName_TravelRequired();
    case TEventLabelType::eltNeedsPreparation:
        return texts->EventLabelTypeName_NeedsPreparation();
    case TEventLabelType::eltBirthday:
        return texts->EventLabelTypeName_Birthday();
    case TEventLabelType::eltAnniversary:
        return texts->EventLabelTypeName_Anniversary();
    case TEventLabelType::eltPhoneCall:
        return texts->EventLabelTypeName_PhoneCall();
    case TEventLabelType::eltHoliday:
        return texts->EventLabelTypeName_Holiday();
    }
    return QString();
}

QString TaskLabelTypeName(int32_t ATaskLabelType)
{
    if (ATaskLabelType == static_cast<int32_t>(TTaskLabelType::tltNone))
        return TXoRSStore::Sole()->NoneWithoutBracket();
    // A translation whose template does not take the number keeps the English one.
    try {
        return Format(TXoRSStore::Sole()->EventTaskLabelTypeName_ReservedFmt(), ATaskLabelType);
    } catch (const EConvertError&) {
        return Format(DefaultText("EventTaskLabelTypeName_ReservedFmt"), ATaskLabelType);
    }
}
