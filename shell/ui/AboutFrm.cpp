/*
 * Builds a modal dialog completely in its constructor: labels and buttons first, then the
 * program's real texts, then the layouts. Labels that act as links are registered with FLinks,
 * which handles their colour, font and clicks. AddAgentBlock adds its contact labels only when all
 * their values are present. EndLocalize and FontChanged adjust the translator lines and the fonts
 * afterwards, and the constructor ends with a call to FontChanged so that the first display is
 * right too.
 */
#include "AboutFrm.h"

#include "Affiliate.h"
#include "AppInfo.h"
#include "Local.h"
#include "MobileVersionFrm.h"
#include "qvMultiLang.h"
#include "qvSepLine.h"
#include "qvUIUtils.h"
#include "qvVersionInfo.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

// ---- TAboutForm

QLabel* TAboutForm::NewLabel(const QString& AName, const QString& AText)
{
    // The form is the parent and deletes the label, so the label pointers kept in the members need
    // no delete.
    auto* label = new QLabel(AText, this);
    label->setObjectName(AName);
    return label;
}

TAboutForm::TAboutForm(QWidget* AOwner) : TqvBaseForm(AOwner), FLinks(new TAboutLinks(this))
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    FimgLogo = NewLabel(QStringLiteral("imgLogo"), QString());
    FimgLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FlblProductName = NewLabel(QStringLiteral("lblProductName"), QStringLiteral("Product Name"));
    FlblClassicalModern = NewLabel(QStringLiteral("lblClassicalModern"), QString());
    FlblProductVersion = NewLabel(QStringLiteral("lblProductVersion"), QStringLiteral("Version"));
    FlblCopyright = NewLabel(QStringLiteral("lblCopyright"), QStringLiteral("Copyright"));
    FlblWebsiteTitle = NewLabel(QStringLiteral("lblWebsiteTitle"), QStringLiteral("Website:"));
    FlblWebsite = NewLabel(QStringLiteral("lblWebsite"), QString());
    FlblEmailTitle = NewLabel(QStringLiteral("lblEmailTitle"), QStringLiteral("E-mail:"));
    FlblEmail = NewLabel(QStringLiteral("lblEmail"), QString());
    FslLocalization = new TqvSepLine(this);
    FslLocalization->setObjectName(QStringLiteral("slLocalization"));
    // EndLocalize compares the label with this same text to learn whether a translation has
    // replaced it.
    FlblTranslatorTitle = NewLabel(QStringLiteral("lblTranslatorTitle"), EnglishLocalizationTitle());
    FlblTranslator = NewLabel(QStringLiteral("lblTranslator"), QString());
    FbtnMobileVersion = new QPushButton(QStringLiteral("Android, iPhone and iPad"), this);
    FbtnMobileVersion->setObjectName(QStringLiteral("btnMobileVersion"));
    // An auto-default button becomes the default while it has the focus; switched off, Enter stays
    // with OK.
    FbtnMobileVersion->setAutoDefault(false);
    FbtnOk = new QPushButton(QStringLiteral("OK"), this);
    FbtnOk->setObjectName(QStringLiteral("btnOk"));
    FbtnOk->setDefault(true);
    // The labels may still be empty here, because the address is read from the label at the moment
    // of the click.
    FLinks->AddLink(FlblWebsite, TAboutLinks::TLinkKind::lkWebsite);
    FLinks->AddLink(FlblEmail, TAboutLinks::TLinkKind::lkEmail);

    // the program's names, version and addresses (the design texts stay when
    // the program file carries no version information)
    const TqvVersionInfo versionInfo;
    // Without version information the address labels stay empty, and a click on them opens
    // nothing.
    if (versionInfo.VersionInfoAvailable()) {
        FlblProductName->setText(TAppInfo::ProductName());
        FlblClassicalModern->clear();
        FlblProductVersion->setText(QStringLiteral("Version ") + versionInfo.FormattedFileVersion());
        FlblCopyright->setText(TAppInfo::Copyright());
        FlblWebsite->setText(TLocal::Sole()->ProductWebsiteURL());
        FlblEmail->setText(TLocal::Sole()->SupportEmail());
        QPixmap logo;
        // A logo that cannot be loaded leaves the label without a picture and the rest of the
        // dialog unaffected.
        if (logo.load(LogoFileToLoad()))
            FimgLogo->setPixmap(logo);
    }

    // the labels' columns: values 8 pixels right of the wider title
    auto* productRow = new QHBoxLayout;
    productRow->setSpacing(8);
    // Bottom alignment keeps the neighbouring label level with the product name, whose font
    // FontChanged makes larger.
    productRow->addWidget(FlblProductName, 0, Qt::AlignBottom);
    productRow->addWidget(FlblClassicalModern, 0, Qt::AlignBottom);
    productRow->addStretch(1);
    auto* addresses = new QGridLayout;
    addresses->setHorizontalSpacing(8);
    addresses->addWidget(FlblWebsiteTitle, 0, 0);
    addresses->addWidget(FlblWebsite, 0, 1);
    addresses->addWidget(FlblEmailTitle, 1, 0);
    addresses->addWidget(FlblEmail, 1, 1);
    // The value column takes all spare width, so the titles keep their natural width and the
    // values start right beside them.
    addresses->setColumnStretch(1, 1);
    auto* translatorRow = new QHBoxLayout;
    translatorRow->setSpacing(8);
    translatorRow->addWidget(FlblTranslatorTitle);
    translatorRow->addWidget(FlblTranslator);
    translatorRow->addStretch(1);
    auto* texts = new QVBoxLayout;
    texts->addLayout(productRow);
    texts->addWidget(FlblProductVersion);
    texts->addWidget(FlblCopyright);
    texts->addSpacing(8);
    texts->addLayout(addresses);
    texts->addSpacing(4);
    texts->addWidget(FslLocalization);
    texts->addLayout(translatorRow);
    texts->addStretch(1);
    auto* logoColumn = new QVBoxLayout;
    logoColumn->addWidget(FimgLogo);
    logoColumn->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addLayout(logoColumn);
    top->addLayout(texts, 1);
    // the agent's block below the logo, at the logo's left edge; the dialog
    // grows by its height
    auto* agent = new QVBoxLayout;
    // The layout stays empty when there is no agent. The call must come before FontChanged at the
    // end, which gives the agent's links their font as well.
    AddAgentBlock(agent);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FbtnMobileVersion);
    buttons->addStretch(1);
    buttons->addWidget(FbtnOk);
    // Constructed on the form, this becomes its layout; the nested layouts pass to it as they are
    // added and are freed with it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 20, 12);
    layout->addLayout(top);
    layout->addLayout(agent);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog keeps to its layout's size hint, so the user cannot resize it, and it shrinks
    // when the widgets below are hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // a reseller's copy shows neither the maker's copyright nor its
    // localisation lines nor the mobile edition
    if (TAffiliate::IsReseller()) {
        // The casts give the list elements one common type; a braced list of different pointer
        // types would not compile in this loop.
        for (QWidget* widget : {static_cast<QWidget*>(FlblCopyright), static_cast<QWidget*>(FslLocalization),
                                static_cast<QWidget*>(FlblTranslatorTitle), static_cast<QWidget*>(FlblTranslator),
                                static_cast<QWidget*>(FbtnMobileVersion)})
            widget->setVisible(false);
    }

    TUIUtils::ConnectGuarded(FbtnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    TUIUtils::ConnectGuarded(FbtnMobileVersion, &QPushButton::clicked, this, [this] {
        // An exception from the second dialog goes to HandleException here, and the About dialog
        // stays open.
        try {
            TMobileVersionForm::Execute(this);
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });
    // Runs last, when every label it touches exists. Inside a constructor a virtual call reaches
    // this class's version, not one of a derived class.
    FontChanged();
}

TAboutForm::~TAboutForm() = default;

void TAboutForm::Execute(QWidget* AOwner)
{
    // The pointer frees the form when ShowModal returns and also when it throws.
    std::unique_ptr<TAboutForm> form(TqvBaseForm::Create<TAboutForm>(TUIUtils::GetOwner(AOwner)));
    form->ShowModal();
}

QString TAboutForm::LogoFileToLoad()
{
    const QString logo = TAppInfo::LogoFile();
    const QFileInfo info(logo);
    // completeBaseName drops only the last suffix: "art/My.Logo.ico" becomes "art/My.Logo.png".
    // The original path is returned when no such file exists.
    const QString png = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".png");
    return QFileInfo::exists(png) ? png : logo;
}

void TAboutForm::AddAgentBlock(QVBoxLayout* ALayout)
{
    const QString company = TAgentInfo::CompanyName();
    const QString website = TAgentInfo::Website();
    const QString email = TAgentInfo::Email();
    const QString phoneTitle = TAgentInfo::PhoneTitle();
    const QString phone = TAgentInfo::Phone();
    // One missing value drops the whole block. Returning before any label is made leaves the agent
    // members null, which is how callers see that the block is absent.
    if (company.isEmpty() || website.isEmpty() || email.isEmpty() || phoneTitle.isEmpty() || phone.isEmpty())
        return;
    FlblAgentCompanyName = NewLabel(QStringLiteral("lblAgentCompanyName"), company);
    auto* websiteTitle = NewLabel(QStringLiteral("lblAgentWebsiteTitle"), QStringLiteral("Website:"));
    FlblAgentWebsite = NewLabel(QStringLiteral("lblAgentWebsite"), website);
    auto* emailTitle = NewLabel(QStringLiteral("lblAgentEmailTitle"), QStringLiteral("E-mail:"));
    FlblAgentEmail = NewLabel(QStringLiteral("lblAgentEmail"), email);
    FlblAgentPhoneTitle = NewLabel(QStringLiteral("lblAgentPhoneTitle"), phoneTitle);
    FlblAgentPhone = NewLabel(QStringLiteral("lblAgentPhone"), phone);
    FLinks->AddLink(FlblAgentWebsite, TAboutLinks::TLinkKind::lkWebsite);
    FLinks->AddLink(FlblAgentEmail, TAboutLinks::TLinkKind::lkEmail);

    // Both titles and values go into one grid, so the three value labels share a left edge set by
    // the widest title.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(websiteTitle, 0, 0);
    grid->addWidget(FlblAgentWebsite, 0, 1);
    grid->addWidget(emailTitle, 1, 0);
    grid->addWidget(FlblAgentEmail, 1, 1);
    grid->addWidget(FlblAgentPhoneTitle, 2, 0);
    grid->addWidget(FlblAgentPhone, 2, 1);
    grid->setColumnStretch(1, 1);
    ALayout->addSpacing(8);
    ALayout->addWidget(FlblAgentCompanyName);
    ALayout->addSpacing(16);
    ALayout->addLayout(grid);
}

void TAboutForm::EndLocalize()
{
    // The base class goes first, so that the checks below see the title as localisation left it.
    TqvBaseForm::EndLocalize();
    TqvMultiLang* lang = TqvMultiLang::Sole();
    // A title that a language file has translated is kept. Only the untouched English one is
    // rebuilt from the language name: for a language named "German" it becomes "German
    // localization:".
    if (!lang->CurrIsEnglishLanguage() &&
        FlblTranslatorTitle->text().compare(EnglishLocalizationTitle(), Qt::CaseInsensitive) == 0)
        FlblTranslatorTitle->setText(lang->CurrLanguageName() + QStringLiteral(" localization:"));
    QString translator = lang->GetTranslatorName();
    // Without a named translator the company stands in, so the line does not end after its title.
    if (translator.isEmpty())
        translator = TAppInfo::CompanyName();
    FlblTranslator->setText(translator);
}

void TAboutForm::FontChanged()
{
    // A copy is enlarged for the product name; the form's own font stays as it is and goes to the
    // links unchanged.
    QFont larger = font();
    TqvMultiLang::Sole()->AssignLargerFontTo(larger, this);
    FlblProductName->setFont(larger);
    FLinks->ApplyFont(font());
}

#include "moc_AboutFrm.cpp"
