/*
 * Cleans typed user names, checks the dialog's input and turns ticked rights into the number that
 * is saved. The functions keep no state; only the rights list reaches outside its arguments, for
 * its captions. That list leaves out the bits 1 and 2, because RightsNumber sets them itself.
 */
#include "EditUserRules.h"

#include "XoMultiLang.h"

QString TEditUserRules::FilterUserNameInput(const QString& AText)
{
    QString result;
    for (const QChar c : AText) {
        // Unwanted characters are dropped, not replaced: "jo e" becomes "JOE".
        if (c == QLatin1Char(' ') || c.unicode() > 127)
            continue;
        result += (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? c.toUpper() : c;
    }
    return result;
}

QString TEditUserRules::UserNameOf(const QString& AText)
{
    return AText.trimmed().toUpper();
}

bool TEditUserRules::CanAccept(const QString& AUserName, bool AAdding, const QString& APassword,
                               const QString& AConfirm)
{
    if (UserNameOf(AUserName).isEmpty())
        return false;
    // When editing, neither password argument is looked at.
    return !AAdding || (!APassword.isEmpty() && APassword == AConfirm);
}

QList<TUserRightItem> TEditUserRules::RightItems(bool ASuper)
{
    TXoRSStore* texts = TXoRSStore::Sole();
    QList<TUserRightItem> items = {
        {texts->UserRights_EditPublicData(), 4, false},
        {texts->UserRights_EditOtherUsersData(), 8, true},
        {texts->UserRights_AssignTaskToOtherUsers(), 16, false},
        {texts->UserRights_EditTaskAssignedByOtherUser(), 8192, false},
        {texts->UserRights_EditGroup(), 32, false},
        {texts->UserRights_EditCategory(), 4096, false},
        {texts->UserRights_EditEventLabel(), 64, false},
        {texts->UserRights_EditTaskLabel(), 128, false},
        {texts->UserRights_ImportData(), 256, false},
        {texts->UserRights_ExportData(), 512, false},
        {texts->UserRights_PrintData(), 1024, false},
        {texts->UserRights_DeleteRecycleBinData(), 2048, false},
    };
    if (!ASuper)
        items.removeIf([](const TUserRightItem& AItem) { return AItem.SuperOnly; });
    return items;
}

uint32_t TEditUserRules::RightsNumber(const QList<uint32_t>& ATickedBits, bool AReadOnly)
{
    // OR makes a repeated bit harmless. The bits 4 and 256 give 1 + 4 + 256 + 2 = 263, or 261 when
    // read only.
    uint32_t result = 1;
    for (uint32_t bit : ATickedBits)
        result |= bit;
    if (!AReadOnly)
        result |= 2;
    return result;
}
