#pragma once

// What the password-type record kinds share in editors and lists: masking of
// secrets, the outgoing-server authentication types of e-mail accounts and
// the check of port numbers.

#include "XoTypes.h"

#include <QString>

class QLineEdit;
class QValidator;
class QObject;
enum class TAuthenticationType;

class TPasswordUtils {
public:
    TPasswordUtils() = delete;

    // "*" echo while hiding, plain echo otherwise.
    static void ConfigPasswordCtrl(QLineEdit* AEditCtrl, bool AHidePassword);
    // As many "*" as the text has characters.
    static QString ConvertToPasswordString(const QString& ASource);
    // "Not Require Authentication" (0) and "Require Authentication" (1).
    static void FillEmailAccountOutgoingServerAuthenticationTypeList(TXoImageComboItems& AItems);
    // The type's text; empty for a value that is no type.
    static QString GetDescriptionOfEmailAccountOutgoingServerAuthenticationType(int AAuthenticationType);
    // Login when the text equals the login text (ignoring case) or contains
    // "Login"; none otherwise.
    static TAuthenticationType StrToEmailAccountOutgoingServerAuthenticationType(const QString& AStr);
    // Accepts up to nine digits and nothing else.
    static QValidator* CreatePortValidator(QObject* AParent);
};
