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

private:
    static QString Value(const QString& AKey);
};
