/*
 * Decides what the user management window allows and shows, working only from a TXoUserInfo and
 * other values passed in. The methods keep no state and do not call each other; message texts come
 * from TXoRSStore and the connection text from TUserConnectInfo.
 */
#include "UserManagerFormRules.h"

#include "Format.h"
#include "User.h"
#include "XoMultiLang.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvUtils.h"

TUserManagerActionStates TUserManagerFormRules::ActionStates(const std::optional<TXoUserInfo>& ASelected)
{
    TUserManagerActionStates states;
    if (!ASelected)
        return states;
    states.Edit = true;
    states.ChangePassword = true;
    states.CopyToClipboard = true;
    // A connected user still leaves Delete on; DeleteRefusal turns that case down.
    states.Delete = !TUser::IsSYSDBA(ASelected->Username);
    return states;
}

QStringList TUserManagerFormRules::LineTexts(const TXoUserInfo& AUser)
{
    return {AUser.Username, AUser.FullName, TqvUtils::BoolToLocalYesNoStr(AUser.Active),
            TqvUtils::BoolToLocalYesNoStr(AUser.Connected)};
}

// Only the connected state is checked here; keeping the administrator from being deleted rests on
// ActionStates.
std::optional<QString> TUserManagerFormRules::DeleteRefusal(const TXoUserInfo& AUser)
{
    if (AUser.Connected)
        return TXoRSStore::Sole()->CannotModifyOrDeleteConnectedUser();
    return std::nullopt;
}

QString TUserManagerFormRules::DeleteQuestion(const TXoUserInfo& AUser)
{
    return Format(TXoRSStore::Sole()->QueryDeleteFmt(), AUser.Username);
}

bool TUserManagerFormRules::ShouldPromptChangeSYSDBAPassword(bool AConnectedToLocalServer,
                                                             const QString& AStoredSYSDBAPassword, bool APromptOption)
{
    return AConnectedToLocalServer && APromptOption &&
           AStoredSYSDBAPassword.compare(TCSOptions::FactorySYSDBAPassword(), Qt::CaseSensitive) == 0;
}

QString TUserManagerFormRules::ConnectText(const std::optional<TXoUserInfo>& ASelected, const QString& ACloudAccountID,
                                           const TOwnServerConnectInfo& AOwnServer)
{
    if (!ASelected)
        return QString();
    // The cloud account decides first, so with an ID given AOwnServer is not read and may stay at
    // its defaults.
    if (!ACloudAccountID.isEmpty())
        return TUserConnectInfo::CloudText(ACloudAccountID, ASelected->Username);
    return TUserConnectInfo::OwnServerText(AOwnServer.ServerID, AOwnServer.HostName, AOwnServer.IPAddress,
                                           AOwnServer.DBPort, AOwnServer.FilePathName, ASelected->Username);
}
