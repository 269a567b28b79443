/*
 * Shows news entries in a single non-modal window and ties the news centre to the main form and
 * the saved options. RegisterNewsCenterUI gives the main form closures that count a start and
 * start or stop the centre, and installs the shower that opens the windows. The centre gets its
 * listener when it is started, and the listener reads the settings anew at each call.
 * UnregisterNewsCenterUI takes the closures and the shower away again.
 */
#include "NewsFrm.h"

#include "IniFiles.h"
#include "Local.h"
#include "MainFrm.h"
#include "Options.h"
#include "qvAds.h"
#include "qvAppUsedInfo.h"
#include "qvApplicationEvents.h"
#include "qvInstStatManager.h"
#include "qvMultiLang.h"
#include "qvOnlineAddress.h"
#include "qvTypes.h"
#include "qvUIUtils.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The program's starts counted for the news and the ads.
constexpr int MaxCountedStarts = 3;

} // namespace

// The window deletes itself on close, which sets this pointer to null; the next Execute then makes
// a new one.
QPointer<TNewsForm> TNewsForm::FInstance;

// ---- TNewsForm

TNewsForm::TNewsForm(QWidget* AOwner) : TqvAppWindowBaseForm(AOwner)
{
    setObjectName(QStringLiteral("NewsForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    FmmoContent = new QPlainTextEdit(this);
    FmmoContent->setObjectName(QStringLiteral("mmoContent"));
    FmmoContent->setReadOnly(true);
    FmmoContent->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FmmoContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FlblLink = new TqvPromptLinkLabel(QString(), this);
    FlblLink->setObjectName(QStringLiteral("lblLink"));
    FlblLink->setAlignment(Qt::AlignCenter);
    // The entry is read at the click, not captured here, so the link follows whatever SetNewsEntry
    // stored last. Without an entry the click just closes the window.
    TUIUtils::ConnectGuarded(FlblLink, &TqvPromptLinkLabel::Clicked, this, [this] {
        if (FNews)
            TOnlineAddress::OpenLink(FNews->URL());
        close();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(FmmoContent, 1);
    layout->addWidget(FlblLink);
    resize(480, 320);
    // Has to come after both controls exist, since FontChanged sets their fonts.
    FontChanged();
}

TNewsForm* TNewsForm::Instance()
{
    return FInstance.data();
}

TNewsForm* TNewsForm::Execute(const TqvNewsEntryPtr& ANews, QWidget* AOwner, const TqvInlineNewsManager* AStore)
{
    TNewsForm* form = FInstance.data();
    // AOwner matters just for a new window; an existing one keeps its parent and gets the new
    // entry.
    if (!form) {
        form = TqvBaseForm::Create<TNewsForm>(AOwner ? AOwner : TUIUtils::MainForm());
        FInstance = form;
    }
    form->SetNewsEntry(ANews, AStore);
    TUIUtils::ShowForm(form);
    form->raise();
    form->activateWindow();
    return form;
}

void TNewsForm::SetNewsEntry(const TqvNewsEntryPtr& ANews, const TqvInlineNewsManager* AStore)
{
    FNews = ANews;
    setWindowTitle(ANews ? ANews->Title() : QString());
    FmmoContent->setPlainText(ANews ? ANews->Content() : QString());
    FlblLink->setText(ANews ? ANews->URLTitle() : QString());
    // An entry without link text hides the label, so no empty clickable line is left. A null entry
    // clears the whole window.
    FlblLink->setVisible(ANews && !ANews->URLTitle().isEmpty());
    if (ANews && AStore)
        AStore->MarkNewsAsReaded(ANews->ID());
}

void TNewsForm::FontChanged()
{
    QFont larger = font();
    TqvMultiLang::Sole()->AssignLargerFontTo(larger, this);
    FmmoContent->setFont(larger);
    // The content box already has its copy of the font, so the underline reaches just the link.
    larger.setUnderline(true);
    FlblLink->setFont(larger);
}

// ---- TXoNewsListener

bool TXoNewsListener::CanShowNewsNow()
{
    // Two checks, because a dialog may be known to Qt or to the program's own monitor. A missing
    // monitor counts as no dialog open.
    if (QApplication::activeModalWidget())
        return false;
    TModalFormMonitor* monitor = TModalFormMonitor::Sole(false);
    return !monitor || !monitor->HasCurrDialogWindow();
}

QString TXoNewsListener::GetNewsInfoURL()
{
    return TLocal::Sole()->NewsInfoURL();
}

QString TXoNewsListener::GetLatestVerInfoFileURL()
{
    return TLocal::Sole()->LatestVerInfoFileURL();
}

bool TXoNewsListener::CheckForUpdatesAtStartup()
{
    TOptions* options = TOptions::Sole();
    if (!options->CheckForUpdatesAtStartup())
        return false;
    const TDateTime next = options->CheckForUpdatesNextDate();
    // Whole days are compared, so the time of day does not delay the check: with a next date of
    // 45000.75 it is due from day 45000 on. No date stored means due now.
    return next == NullDateTime || std::floor(Date()) >= std::floor(next);
}

void TXoNewsListener::SetCheckForUpdatesNextDate(TDateTime AValue)
{
    TOptions::Sole()->SetCheckForUpdatesNextDate(AValue);
    // Saved right after the change, so the new date does not depend on a later save of the
    // options.
    TOptions::Sole()->Save();
}

bool TXoNewsListener::CheckForNewsAtStartup()
{
    const TDateTime next = TOptions::Sole()->CheckForNewsNextDate();
    return next == NullDateTime || std::floor(Date()) >= std::floor(next);
}

void TXoNewsListener::SetCheckForNewsNextDate(TDateTime AValue)
{
    TOptions::Sole()->SetCheckForNewsNextDate(AValue);
    TOptions::Sole()->Save();
}

QString TXoNewsListener::GetInstStatURLFileName()
{
    return TInstStatManager::GetInstStatURLFileName();
}

QString TXoNewsListener::GetInstStatURL()
{
    return TInstStatManager::GetInstStatURL();
}

void TXoNewsListener::MarkInstStatSuccess()
{
    TInstStatManager::MarkInstStatSuccess();
}

// ---- registration

void RegisterNewsCenterUI()
{
    // Counted once per registration, that is once per run of the program.
    auto counted = std::make_shared<bool>(false);
    TMainForm::TOnlineServices services;
    // The flag is held by a shared_ptr so that copies of this closure share it and the start is
    // counted once among them.
    services.CountStart = [counted] {
        if (*counted)
            return;
        *counted = true;
        TIniFile news(TqvInlineNewsManager(TqvInlineNewsManager::DefaultNewsPath()).NewsIniFile());
        TqvAppUsedInfo::UpdateAppUsedInfo(news, MaxCountedStarts);
        // With no ad centre, or one of another type, the cast gives null and the general ad path
        // is used.
        const auto* ads = dynamic_cast<const TqvOnlineAdCenter*>(TqvAdCenter::Sole(false));
        TqvAdUtils::CountProgramUse(ads ? ads->AdPath() : TqvAdUtils::GetAdPath());
    };
    services.NewsCenterStarted = [] { return TqvNewsCenter::Sole()->HasStarted(); };
    services.StartNewsCenter = [] {
        TqvNewsCenter* center = TqvNewsCenter::Sole();
        if (center->HasStarted())
            return;
        // Init must precede Start, so that the centre has its listener when it begins to work. The
        // test above makes a repeated call do nothing.
        center->Init(std::make_shared<TXoNewsListener>());
        center->Start();
    };
    services.Stop = [] { TqvNewsCenter::FreeSole(); };
    TMainForm::SetOnlineServices(std::move(services));
    // One call may bring both a new version and a news entry; the version prompt then comes first.
    // The store is used during the call and not kept by the window.
    TqvNewsCenter::SetShower(
        [](const TLatestSoftVerInfoPtr& AInfo, const TqvNewsEntryPtr& ANews, const TqvInlineNewsManager& AStore) {
            if (AInfo)
                THasNewSoftVersionPromptForm::Execute(AInfo);
            if (ANews)
                TNewsForm::Execute(ANews, nullptr, &AStore);
        });
}

void UnregisterNewsCenterUI()
{
    // The closures go first, so the main form can no longer start the centre through them once it
    // is freed.
    TMainForm::SetOnlineServices({});
    TqvNewsCenter::FreeSole();
    TqvNewsCenter::SetShower({});
}

#include "moc_NewsFrm.cpp"
