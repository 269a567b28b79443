/*
 * Stateless helpers through which editors and lists treat secrets, authentication types and port
 * input alike. The type texts are fetched from TXoRSStore at each call, so a filled list keeps its
 * old language until it is filled again.
 */
#include "PasswordUtils.h"

#include "PasswordKinds.h"
#include "XoMultiLang.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

void TPasswordUtils::ConfigPasswordCtrl(QLineEdit* AEditCtrl, bool AHidePassword)
{
    if (AEditCtrl)
        AEditCtrl->setEchoMode(AHidePassword ? QLineEdit::Password : QLineEdit::Normal);
}

QString TPasswordUtils::ConvertToPasswordString(const QString& ASource)
{
    // Counts UTF-16 units: "abc" gives three stars, a character outside the basic plane two, an
    // empty text none.
    return QString(ASource.size(), QLatin1Char('*'));
}

void TPasswordUtils::FillEmailAccountOutgoingServerAuthenticationTypeList(TXoImageComboItems& AItems)
{
    // Cleared first, so that refilling the same list does not double its entries.
    AItems.Items.clear();
    for (const TAuthenticationType type : {TAuthenticationType::atNone, TAuthenticationType::atLogin}) {
        TXoImageComboItem item;
        item.Description = GetDescriptionOfEmailAccountOutgoingServerAuthenticationType(static_cast<int>(type));
        item.Value = static_cast<int>(type);
        AItems.Items.append(item);
    }
}

QString TPasswordUtils::GetDescriptionOfEmailAccountOutgoingServerAuthenticationType(int AAuthenticationType)
{
    switch (AAuthenticationType) {
    case static_cast<int>(TAuthenticationType::atNone):
        return TXoRSStore::Sole()->OutgoingServerAuthenticationType_None();
    case static_cast<int>(TAuthenticationType::atLogin):
        return TXoRSStore::Sole()->OutgoingServerAuthenticationType_Login();
    default:
        return QString();
    }
}

TAuthenticationType TPasswordUtils::StrToEmailAccountOutgoingServerAuthenticationType(const QString& AStr)
{
    // The first test follows the current language and ignores case; the second is case-sensitive.
    if (AStr.compare(TXoRSStore::Sole()->OutgoingServerAuthenticationType_Login(), Qt::CaseInsensitive) == 0 ||
        AStr.contains(QStringLiteral("Login")))
        return TAuthenticationType::atLogin;
    return TAuthenticationType::atNone;
}

QValidator* TPasswordUtils::CreatePortValidator(QObject* AParent)
{
    // Nine digits stay within a 32-bit int (999999999 is below 2147483647); an empty field passes
    // too.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), AParent);
}
