#pragma once

// A reseller's branding: the file "Links.ini" in the program folder (section
// "General") may name the reseller and the addresses shown to the user. Each
// function reads the file anew and answers its key's value, or an empty text
// when the file or the key is missing.

#include <QString>

class TAffiliate {
public:
    // The file "Links.ini" in the program folder.
    static QString LinksFile();

    static QString ResellerName();
    static QString ProductName();
    static QString CompanyWebsiteURL();
    static QString ProductWebsiteURL();
    static QString SupportEmail();
    static QString NewsInfoURL();
    static QString AdInfoURL();
    static QString OnlineHelpURL();
    // A reseller's copy: "ResellerName" is not empty.
    static bool IsReseller();

private:
    static QString Value(const QString& AKey);
};

// A local agent's contact block for the About dialog: the file "Agent.ini" in
// the program folder (section "General"). Each function reads the file anew
// and answers its key's value, or an empty text when the file or the key is
// missing.
class TAgentInfo {
public:
    // The file "Agent.ini" in the program folder.
    static QString AgentFile();

    static QString CompanyName();
    static QString Website();
    static QString Email();
    // The caption put before the phone number.
    static QString PhoneTitle();
    static QString Phone();

private:
    static QString Value(const QString& AKey);
};
