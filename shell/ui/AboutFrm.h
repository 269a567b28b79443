#pragma once

// The About dialog: the product, its version, copyright, web and mail
// addresses, the translator of the current language and, when "Agent.ini"
// names all five of its values, a local agent's contact block. A reseller's
// copy ("Links.ini" names a reseller) hides the copyright, the localisation
// lines and the mobile-version button.

#include "AboutLinks.h"
#include "qvBaseFrm.h"

class QLabel;
class QPushButton;
class TqvSepLine;

class TAboutForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* AOwner);
    ~TAboutForm() override;

    // Shows the dialog modally over the owner (or the active form).
    static void Execute(QWidget* AOwner);

    // The title the language file leaves untranslated.
    static QString EnglishLocalizationTitle() { return QStringLiteral("English localization:"); }
    // The logo to show: "Logo.png" beside the program's logo file when it
    // exists, else the logo file itself.
    static QString LogoFileToLoad();

    TAboutLinks* Links() const { return FLinks; }
    QLabel* imgLogo() const { return FimgLogo; }
    QLabel* lblProductName() const { return FlblProductName; }
    QLabel* lblClassicalModern() const { return FlblClassicalModern; }
    QLabel* lblProductVersion() const { return FlblProductVersion; }
    QLabel* lblCopyright() const { return FlblCopyright; }
    QLabel* lblWebsiteTitle() const { return FlblWebsiteTitle; }
    QLabel* lblWebsite() const { return FlblWebsite; }
    QLabel* lblEmailTitle() const { return FlblEmailTitle; }
    QLabel* lblEmail() const { return FlblEmail; }
    TqvSepLine* slLocalization() const { return FslLocalization; }
    QLabel* lblTranslatorTitle() const { return FlblTranslatorTitle; }
    QLabel* lblTranslator() const { return FlblTranslator; }
    QPushButton* btnMobileVersion() const { return FbtnMobileVersion; }
    QPushButton* btnOk() const { return FbtnOk; }
    // The agent block's labels; nullptr when the block is not shown.
    QLabel* lblAgentCompanyName() const { return FlblAgentCompanyName; }
    QLabel* lblAgentWebsite() const { return FlblAgentWebsite; }
    QLabel* lblAgentEmail() const { return FlblAgentEmail; }
    QLabel* lblAgentPhoneTitle() const { return FlblAgentPhoneTitle; }
    QLabel* lblAgentPhone() const { return FlblAgentPhone; }

protected:
    void EndLocalize() override;
    void FontChanged() override;

private:
    void AddAgentBlock(class QVBoxLayout* ALayout);
    QLabel* NewLabel(const QString& AName, const QString& AText);

    TAboutLinks* FLinks;
    QLabel* FimgLogo;
    QLabel* FlblProductName;
    QLabel* FlblClassicalModern;
    QLabel* FlblProductVersion;
    QLabel* FlblCopyright;
    QLabel* FlblWebsiteTitle;
    QLabel* FlblWebsite;
    QLabel* FlblEmailTitle;
    QLabel* FlblEmail;
    TqvSepLine* FslLocalization;
    QLabel* FlblTranslatorTitle;
    QLabel* FlblTranslator;
    QPushButton* FbtnMobileVersion;
    QPushButton* FbtnOk;
    QLabel* FlblAgentCompanyName = nullptr;
    QLabel* FlblAgentWebsite = nullptr;
    QLabel* FlblAgentEmail = nullptr;
    QLabel* FlblAgentPhoneTitle = nullptr;
    QLabel* FlblAgentPhone = nullptr;
};
