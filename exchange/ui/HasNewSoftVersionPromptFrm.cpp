/*
 * Shows the details of a newer release in a single modeless window and opens its addresses on a
 * click. Execute either makes the window or reuses the one held in FInstance, then hands the
 * record to SetLatestSoftVerInfo, which has Fill copy it into the controls. The links read their
 * address from the edit boxes at click time, so they follow the record shown last. The startup box
 * is loaded from the shared update options in Fill and written back when the user clicks it.
 */
#include "HasNewSoftVersionPromptFrm.h"

#include "FormatDateTime.h"
#include "qvCheckForSoftUpdates.h"
#include "qvDxSkins.h"
#include "qvGraphicsUtils.h"
#include "qvMultiLang.h"
#include "qvOnlineAddress.h"
#include "qvTypes.h"
#include "qvUIUtils.h"
#include "qvVersionInfo.h"
#include "qvWindowMessages.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so after the prompt closes Execute
// finds no form and makes a new one.
QPointer<THasNewSoftVersionPromptForm> THasNewSoftVersionPromptForm::FInstance;

namespace {

// Fixes the format to plain text, because a QLabel otherwise detects markup by itself and would
// render tags found in a record's text.
QLabel* PlainLabel(const QString& AName, const QString& AText, QWidget* AParent)
{
    auto* label = new QLabel(AText, AParent);
    label->setObjectName(AName);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Read-only and without a frame, the box looks like a label, yet its address can still be selected
// and copied.
QLineEdit* AddressEdit(const QString& AName, QWidget* AParent)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(AName);
    edit->setReadOnly(true);
    edit->setFrame(false);
    return edit;
}

} // namespace

// ---- TqvPromptLinkLabel

TqvPromptLinkLabel::TqvPromptLinkLabel(const QString& ACaption, QWidget* AParent) : QLabel(ACaption, AParent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    ApplyColor();
}

void TqvPromptLinkLabel::enterEvent(QEnterEvent* AEvent)
{
    // The flag must change before ApplyColor, which picks the colour from it.
    FHot = true;
    ApplyColor();
    QLabel::enterEvent(AEvent);
}

void TqvPromptLinkLabel::leaveEvent(QEvent* AEvent)
{
    FHot = false;
    ApplyColor();
    QLabel::leaveEvent(AEvent);
}

void TqvPromptLinkLabel::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QLabel::mouseReleaseEvent(AEvent);
    // Counts as a click only when the left button is let go inside the label. Qt keeps sending
    // mouse events to the pressed widget, so a release can arrive from outside: on a label 200
    // pixels wide, one at x = 230 emits nothing.
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()))
        emit Clicked();
}

void TqvPromptLinkLabel::ApplyColor()
{
    // Works on a copy of the palette and changes just the text role, so the other colours stay as
    // they are.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, FHot ? QColor(Qt::red) : QColor(Qt::blue));
    setPalette(p);
}

// ---- THasNewSoftVersionPromptForm

THasNewSoftVersionPromptForm::THasNewSoftVersionPromptForm(QWidget* AOwner) : TqvAppWindowBaseForm(AOwner)
{
    setObjectName(QStringLiteral("HasNewSoftVersionPromptForm"));
    setWindowTitle(QStringLiteral("New Version Available"));
    // single fixed border, system menu and minimise only
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Closing deletes the form, which also clears FInstance; a pointer returned by Execute or
    // Instance must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    FlblTitle = PlainLabel(QStringLiteral("lblTitle"), QStringLiteral("New version available!"), this);
    FlblLatestVerTitle =
        PlainLabel(QStringLiteral("lblLatestVerTitle"), QStringLiteral("Latest version number:"), this);
    FlblLatestVer = PlainLabel(QStringLiteral("lblLatestVer"), QString(), this);
    FlblReleaseDateTitle = PlainLabel(QStringLiteral("lblReleaseDateTitle"), QStringLiteral("Release date:"), this);
    FlblReleaseDate = PlainLabel(QStringLiteral("lblReleaseDate"), QString(), this);
    FlblCurrVerTitle =
        PlainLabel(QStringLiteral("lblCurrVerTitle"), QStringLiteral("The current version number:"), this);
    FlblCurrVer = PlainLabel(QStringLiteral("lblCurrVer"), TqvVersionInfo().FormattedFileVersion(), this);
    FlblReleaseNotes = PlainLabel(QStringLiteral("lblReleaseNotes"), QStringLiteral("&Release notes:"), this);
    FlblReleaseNotes->setTextFormat(Qt::PlainText);
    FmmoReleaseNotes = new QPlainTextEdit(this);
    FmmoReleaseNotes->setObjectName(QStringLiteral("mmoReleaseNotes"));
    FmmoReleaseNotes->setReadOnly(true);
    FmmoReleaseNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FmmoReleaseNotes->setMinimumHeight(120);
    // The buddy makes the "&R" in the label a shortcut: Alt+R moves the focus to the notes.
    FlblReleaseNotes->setBuddy(FmmoReleaseNotes);
    FlblDownload = new TqvPromptLinkLabel(QStringLiteral("Click here to download the latest version..."), this);
    FlblDownload->setObjectName(QStringLiteral("lblDownload"));
    FedtFileURL = AddressEdit(QStringLiteral("edtFileURL"), this);
    FlblMoreInfo =
        new TqvPromptLinkLabel(QStringLiteral("Click here to get more information about software update..."), this);
    FlblMoreInfo->setObjectName(QStringLiteral("lblMoreInfo"));
    FedtNewsURL = AddressEdit(QStringLiteral("edtNewsURL"), this);
    FlblTip = PlainLabel(QStringLiteral("lblTip"),
                         QStringLiteral("Tip: After you download the installation package of the latest version, "
                                        "please first exit the program, and then run the installation to "
                                        "update/upgrade this software."),
                         this);
    FlblTip->setWordWrap(true);
    FchkCheckAtStartup = new QCheckBox(QStringLiteral("Check for &updates at startup"), this);
    FchkCheckAtStartup->setObjectName(QStringLiteral("chkCheckAtStartup"));
    // A starting value, which Fill replaces when update options are available.
    FchkCheckAtStartup->setChecked(true);
    FbtnClose = new QPushButton(QStringLiteral("&Close"), this);
    FbtnClose->setObjectName(QStringLiteral("btnClose"));
    FbtnClose->setDefault(true);

    // Escape rejects the dialog, which closes (and frees) it.
    TUIUtils::ConnectGuarded(FbtnClose, &QPushButton::clicked, this, &QDialog::close);
    // The address is read when the link is clicked, not captured here, so a later record needs no
    // new connection.
    TUIUtils::ConnectGuarded(FlblDownload, &TqvPromptLinkLabel::Clicked, this,
            [this] { TOnlineAddress::OpenLink(FedtFileURL->text()); });
    TUIUtils::ConnectGuarded(FlblMoreInfo, &TqvPromptLinkLabel::Clicked, this,
            [this] { TOnlineAddress::OpenLink(FedtNewsURL->text()); });
    // Uses clicked, which setChecked does not emit, so loading the option in Fill does not write
    // it back. Without an options object the click changes just the box.
    TUIUtils::ConnectGuarded(FchkCheckAtStartup, &QCheckBox::clicked, this, [](bool AChecked) {
        if (ICheckForUpdatesOptions* options = CheckForUpdatesOptions())
            options->SetCheckForUpdatesAtStartup(AChecked);
    });

    auto* versions = new QHBoxLayout;
    versions->setSpacing(4);
    versions->addWidget(FlblLatestVerTitle);
    versions->addWidget(FlblLatestVer);
    versions->addSpacing(8);
    versions->addStretch(1);
    versions->addWidget(FlblReleaseDateTitle);
    versions->addWidget(FlblReleaseDate);
    versions->addStretch(1);
    auto* current = new QHBoxLayout;
    current->setSpacing(4);
    current->addWidget(FlblCurrVerTitle);
    current->addWidget(FlblCurrVer);
    current->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FchkCheckAtStartup);
    buttons->addStretch(1);
    buttons->addWidget(FbtnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(FlblTitle);
    layout->addSpacing(6);
    layout->addLayout(versions);
    layout->addLayout(current);
    layout->addSpacing(6);
    layout->addWidget(FlblReleaseNotes);
    // The notes have the only stretch in this column, so they take the height the other rows leave
    // over.
    layout->addWidget(FmmoReleaseNotes, 1);
    layout->addSpacing(6);
    layout->addWidget(FlblDownload);
    layout->addWidget(FedtFileURL);
    layout->addWidget(FlblMoreInfo);
    layout->addWidget(FedtNewsURL);
    layout->addSpacing(6);
    layout->addWidget(FlblTip);
    layout->addLayout(buttons);
    setFixedSize(520, 460);

    // Both calls use controls made above, so they must stay after them. FontChanged is virtual,
    // but inside a constructor the version of this class runs.
    FontChanged();
    ApplySkinColors();
}

THasNewSoftVersionPromptForm::~THasNewSoftVersionPromptForm() = default;

THasNewSoftVersionPromptForm* THasNewSoftVersionPromptForm::Instance()
{
    return FInstance.data();
}

// Keeps to one prompt by looking at FInstance first. A new form is registered and filled before it
// is shown, so it appears with its texts in place; an open one gets the record and is then brought
// to the front.
THasNewSoftVersionPromptForm* THasNewSoftVersionPromptForm::Execute(const TLatestSoftVerInfoPtr& AInfo, QWidget* AOwner)
{
    THasNewSoftVersionPromptForm* form = FInstance.data();
    if (!form) {
        form = TqvBaseForm::Create<THasNewSoftVersionPromptForm>(AOwner ? AOwner : TUIUtils::MainForm());
        FInstance = form;
        form->SetLatestSoftVerInfo(AInfo);
        form->show();
        return form;
    }
    form->SetLatestSoftVerInfo(AInfo);
    TUIUtils::ShowForm(form);
    form->raise();
    form->activateWindow();
    return form;
}

void THasNewSoftVersionPromptForm::SetLatestSoftVerInfo(const TLatestSoftVerInfoPtr& AInfo)
{
    // An equal record leaves all controls alone, so the startup box is not read again from the
    // options either.
    if (AInfo == FInfo)
        return;
    FInfo = AInfo;
    Fill();
}

void THasNewSoftVersionPromptForm::Fill()
{
    // A date counts only when there is a record and its date is not NullDateTime. Otherwise the
    // caption and the value are hidden together, so no lone "Release date:" remains.
    const bool hasDate = FInfo && FInfo->ReleaseDate() != NullDateTime;
    FlblLatestVer->setText(FInfo ? FInfo->FormattedVersion() : QString());
    FlblReleaseDate->setText(hasDate ? DateToStr(FInfo->ReleaseDate()) : QString());
    FlblReleaseDateTitle->setVisible(hasDate);
    FlblReleaseDate->setVisible(hasDate);
    FmmoReleaseNotes->setPlainText(FInfo ? FInfo->ReleaseNotes() : QString());
    FedtFileURL->setText(FInfo ? FInfo->FileURL().trimmed() : QString());
    // setText leaves the cursor at the end, which would scroll a long address out to its tail;
    // moving it to 0 shows the start.
    FedtFileURL->setCursorPosition(0);
    FedtNewsURL->setText(FInfo ? FInfo->NewsURL().trimmed() : QString());
    FedtNewsURL->setCursorPosition(0);
    // Without an options object the box keeps its present state.
    if (ICheckForUpdatesOptions* options = CheckForUpdatesOptions())
        FchkCheckAtStartup->setChecked(options->GetCheckForUpdatesAtStartup());
}

bool THasNewSoftVersionPromptForm::event(QEvent* AEvent)
{
    // The colours are renewed here, and the event still goes on to the base class, as every other
    // event does.
    if (AEvent->type() == qvWindowMessages::SkinChanged)
        ApplySkinColors();
    return TqvAppWindowBaseForm::event(AEvent);
}

void THasNewSoftVersionPromptForm::FontChanged()
{
    // Starts from a copy of the form's font, so the form itself is not enlarged. The title gets
    // the larger bold version in red, while both links take the plain form font.
    QFont larger = font();
    TqvMultiLang::Sole()->AssignLargerFontTo(larger, this);
    larger.setBold(true);
    FlblTitle->setFont(larger);
    QPalette p = FlblTitle->palette();
    p.setColor(QPalette::WindowText, QColor(Qt::red));
    FlblTitle->setPalette(p);
    FlblDownload->setFont(font());
    FlblMoreInfo->setFont(font());
}

// Paints the background of both address boxes in the skin's form colour so that they blend into
// the window. Base is the role a line edit fills its background with. It runs once at construction
// and again on each SkinChanged event.
void THasNewSoftVersionPromptForm::ApplySkinColors()
{
    const QColor color = TGraphicsUtils::ColorToQColor(TQvDxSkins::GetSkinInfo().FormContentColor(), palette());
    for (QLineEdit* edit : {FedtFileURL, FedtNewsURL}) {
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, color);
        edit->setPalette(p);
    }
}

#include "moc_HasNewSoftVersionPromptFrm.cpp"
