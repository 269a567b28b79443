#pragma once

// The rules of the add and edit user dialog that need no screen: what the
// user-name field accepts, when OK is enabled, the rights list and the rights
// number that is saved.

#include <QList>
#include <QString>

#include <cstdint>

struct TUserRightItem {
    QString Caption;
    uint32_t Bit = 0;
    // Shown only for users with access to all users' data.
    bool SuperOnly = false;
};

class TEditUserRules {
public:
    TEditUserRules() = delete;

    // The text typed into the name field as the field keeps it: no blank, no
    // character above code 127, the letters a to z in capitals.
    static QString FilterUserNameInput(const QString& AText);
    // The name used: the field's text trimmed and in capitals.
    static QString UserNameOf(const QString& AText);
    // Name not empty; when adding, a password equal to its confirmation.
    static bool CanAccept(const QString& AUserName, bool AAdding, const QString& APassword, const QString& AConfirm);
    // The checkable rights in the list's order, with their captions.
    static QList<TUserRightItem> RightItems(bool ASuper);
    // 1, the ticked bits, and 2 unless read only.
    static uint32_t RightsNumber(const QList<uint32_t>& ATickedBits, bool AReadOnly);
    // The bits of the list ticked for a rights number.
    static bool IsTicked(uint32_t ARights, uint32_t ABit) { return (ARights & ABit) != 0; }
};
