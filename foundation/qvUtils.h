#pragma once

// The library's utilities. Including this header brings every utility class:
// texts, characters and numbers (qvStrUtils.h), dates and calendars
// (qvDateUtils.h), and TqvUtils below.

#include "Method.h"
#include "qvDateUtils.h"
#include "qvStrUtils.h"
#include "qvTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <cstdint>
#include <functional>

class TqvUtils {
public:
    // ---- General ----------------------------------------------------------

    static QVariant iif(bool ACondition, const QVariant& ATrue, const QVariant& AFalse)
    {
        return ACondition ? ATrue : AFalse;
    }
    // The same choice between two objects (connections and the like).
    template <class T> static T* iif(bool ACondition, T* ATrue, T* AFalse) { return ACondition ? ATrue : AFalse; }

    // True for the null key NullID.
    static bool InvalidID(int32_t AID) { return AID == NullID; }

    static bool InDynArray(int32_t AValue, const TIntegerDynArray& AArray);
    // True when any of the values is in the array.
    static bool InDynArray(const TIntegerDynArray& AValues, const TIntegerDynArray& AArray);
    // Case-insensitive (QString::compare, Qt::CaseInsensitive) when AIgnoreCase.
    static bool InDynArray(const QString& AText, const TStringDynArray& AArray, bool AIgnoreCase);
    static TIntegerDynArray ReverseDynArray(const TIntegerDynArray& AArray);
    static TStringDynArray CombineDynArray(const TStringDynArray& AFirst, const TStringDynArray& ASecond);
    // The texts of AArray not in ARemove (case-sensitive), in their order.
    static TStringDynArray RemoveFromDynArray(const TStringDynArray& AArray, const TStringDynArray& ARemove);
    static TStringDynArray ToDynArray(const QStringList& AStrings) { return AStrings; }
    static TStringDynArray MakeStringDynArray(const QStringList& AStrings) { return AStrings; }
    static TIntegerDynArray MakeIntegerDynArray(const TIntegerDynArray& AValues) { return AValues; }
    static TIntegerDynArray DynArrayToArray(const TIntegerDynArray& AValues) { return AValues; }
    // The same values with the same multiplicities, in any order.
    static bool SameSet(const TIntegerDynArray& A, const TIntegerDynArray& B);
    // The values of AFirst not in ASecond, in their order, duplicates kept.
    static TIntegerDynArray InFirstNotInSecond(const TIntegerDynArray& AFirst, const TIntegerDynArray& ASecond);

    // Same size and bytes (stream contents).
    static bool SameValue(const QByteArray& A, const QByteArray& B) { return A == B; }
    // Two dates (QDate, QTime, QDateTime): TDateUtils::SameDateTime; two
    // floating-point numbers: TMathUtils::SameValue; otherwise the plain variant
    // test: two nulls are the same, a null and a value are not, numbers compare
    // as numbers, a text and a number compare after reading the text as a number
    // (EConvertError when it is none), anything else by value.
    static bool SameValue(const QVariant& A, const QVariant& B);
    // The plain variant test, but false for lists and when the test raises.
    static bool SafeVarSameValue(const QVariant& A, const QVariant& B);
    // Same object and same member.
    static bool SameMethod(const TMethod& A, const TMethod& B) { return A == B; }

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case (38 characters).
    static QString GUIDToString(const TGUID& AGUID);
    // The same without braces (36 characters).
    static QString GUIDToStringExcludeBraces(const TGUID& AGUID);
    // Accepts 32 hexadecimal digits, the 36-character form or the braced form;
    // raises EConvertError for anything else.
    static TGUID StringToGUID(const QString& AText);
    // As StringToGUID; false instead of raising, AGUID written only on success.
    static bool TryStringToGUID(const QString& AText, TGUID& AGUID);
    static bool IsValidGUIDString(const QString& AText, bool AMustIncludeBraces);
    static QString GetNewGUIDAsString();
    static QString GetNewGUIDAsStringExcludeBraces();
    // 32 upper-case hexadecimal digits.
    static QString GetNewGUIDAsStringExcludePunctuations();

    // True for the library's "Yes" or "True" text, "Yes", "True", "Y", "T" (case
    // ignored), or an integer other than 0.
    static bool StrToBool(const QString& AText);
    // The library's "Yes" or "No" text.
    static QString BoolToLocalYesNoStr(bool AValue);
    // "4.20 (Build 15)", "4.02.03 (Build 15)", "4.0 (Build 1)".
    static QString FormatVersion(int AMajor, int AMinor, int ARelease, int ABuild);
    static uint16_t LowWord(uint32_t AValue) { return static_cast<uint16_t>(AValue & 0xFFFF); }
    static uint16_t HighWord(uint32_t AValue) { return static_cast<uint16_t>(AValue >> 16); }
    // The application's title: the open file's name and the product's name
    // (the shell sets it); the program file's name until it is set.
    static QString AppTitle();
    static void SetAppTitle(const QString& AValue);
    // The part of the application's title after its last " - " (the whole title
    // when there is none).
    static QString GetProductNameFromAppTitle();
    static QString GetProductNameFromAppTitle(const QString& ATitle);
    // Empties the pointer first, then frees the object.
    template <class T> static void DisposeAndNil(T*& AObject)
    {
        T* object = AObject;
        AObject = nullptr;
        delete object;
    }

    // ---- Network, sound and edition ---------------------------------------
    // (declared here, built in qvUtilsSystem.cpp)

    // True when a file "PortableEdition.ini" lies in the program's folder.
    static bool AppIsPortableEdition();
    // The computer's host name; empty when it has none.
    static QString GetHostName();
    // The address the computer is best reached at on the local network
    // (ChooseLocalIP of GetLocalIPs, qvInternetUtils.h); empty when it has none.
    static QString GetLocalIP();
    // The computer's IPv4 addresses as dotted texts (LocalIPv4Addresses).
    static TStringDynArray GetLocalIPs();
    // True for an IPv4 address the internet can reach (IsPublicIPv4Address).
    static bool IsPublicIPAddress(const QString& AText);
    // True when the user's language is Chinese as written in mainland China.
    static bool IsSimplChineseSystem();
    // Plays a sound file: ".wav" files (any case) through the wave player,
    // waiting for the end unless AAsync; other files only when AAsync, through
    // one media player made on first use. Without an audio device nothing
    // plays, and no error of the players reaches the caller. Sounds play from
    // the main thread; a call from another thread is ignored.
    static void PlaySound(const QString& AFileName, bool AAsync);
    // Stops both players.
    static void StopSound();
    // Whether there is an audio device to play on: the system's list of
    // outputs, unless a check is set (tests set one; kept per test, empty for
    // the system's list).
    static void SetAudioOutputCheck(std::function<bool()> ACheck);
};
