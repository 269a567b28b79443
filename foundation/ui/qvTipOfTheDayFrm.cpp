/*
 * Shows usage tips one at a time in a modeless window that destroys itself when closed. The
 * current position is held in the options object rather than in the form, so each step is stored
 * at once and the destructor can move it on for the next showing. LoadTips, ShowTip and
 * UpdateActions run in that order at construction and after a language change: the index is first
 * fitted to the new list, then displayed. Execute and GetForm find the existing window through one
 * shared guarded pointer.
 */
#include "qvTipOfTheDayFrm.h"

#include "StateKeepers.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The open window.
QPointer<TTipOfTheDayForm>& OpenForm()
{
    // A QPointer turns null by itself when the form is destroyed, so a window freed by its owner
    // leaves no dangling pointer.
    static QPointer<TTipOfTheDayForm> form;
    // The static initialiser makes KeepState run once, at the first call, however often the
    // function is used.
    [[maybe_unused]] static const bool kept = KeepState(form);
    return form;
}

} // namespace

// ATipsOptions is used without a null check, here and in the destructor, so it must be valid for
// the whole life of the form.
TTipOfTheDayForm::TTipOfTheDayForm(QWidget* AOwner, ITipsOptions* ATipsOptions, TGetTipsFunc AGetTipsFunc)
    : TqvAppWindowBaseForm(AOwner), FTipsOptions(ATipsOptions), FGetTipsFunc(std::move(AGetTipsFunc))
{
    setObjectName(QStringLiteral("TipOfTheDayForm"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    // Replaces the flags as a whole; the maximise button is left out, in line with the fixed-size
    // frame.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Closing deletes the form, which runs the destructor and so advances the tip. No one else has
    // to free it after Execute.
    setAttribute(Qt::WA_DeleteOnClose);

    FpnlTip = new QFrame(this);
    FpnlTip->setObjectName(QStringLiteral("pnlTip"));
    // The #pnlTip selector limits the border to this frame; a rule without it would cascade to the
    // label and the tip text inside.
    FpnlTip->setStyleSheet(
        QStringLiteral("#pnlTip { background: white; border: 1px solid #a0a0a0; border-radius: 6px; }"));
    FlblTitle = new QLabel(QStringLiteral("Did you know?"), FpnlTip);
    FlblTitle->setObjectName(QStringLiteral("lblTitle"));
    auto* separator = new QFrame(FpnlTip);
    separator->setObjectName(QStringLiteral("pnlTitleSeparator"));
    separator->setFixedHeight(2);
    separator->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #000080, stop:1 white);"));
    FmmTip = new QPlainTextEdit(FpnlTip);
    FmmTip->setObjectName(QStringLiteral("mmTip"));
    FmmTip->setReadOnly(true);
    FmmTip->setFrameShape(QFrame::NoFrame);
    FmmTip->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; }"));
    auto* tipLayout = new QVBoxLayout(FpnlTip);
    tipLayout->addWidget(FlblTitle);
    tipLayout->addWidget(separator);
    tipLayout->addWidget(FmmTip, 1);

    auto action = [this](const char* AName, const char* ACaption) {
        auto* result = new QAction(QString::fromLatin1(ACaption), this);
        result->setObjectName(QString::fromLatin1(AName));
        return result;
    };
    FactNextTip = action("actNextTip", "&Next Tip");
    FactPreviousTip = action("actPreviousTip", "&Previous Tip");
    FactClose = action("actClose", "&Close");
    TUIUtils::ConnectGuarded(FactNextTip, &QAction::triggered, this, &TTipOfTheDayForm::NextTip);
    TUIUtils::ConnectGuarded(FactPreviousTip, &QAction::triggered, this, &TTipOfTheDayForm::PreviousTip);
    TUIUtils::ConnectGuarded(FactClose, &QAction::triggered, this, &QWidget::close);

    // a button that runs its action and follows its caption and state
    auto button = [this](const char* AName, QAction* AAction) {
        auto* result = new QPushButton(AAction->text(), this);
        result->setObjectName(QString::fromLatin1(AName));
        result->setAutoDefault(false);
        // The action is the receiver, so triggering the button, a menu or a shortcut ends in the
        // same slot.
        TUIUtils::ConnectGuarded(result, &QPushButton::clicked, AAction, &QAction::trigger);
        // With the button as context, the connection ends when the button is destroyed, and the
        // lambda never uses a dead pointer.
        TUIUtils::ConnectGuarded(AAction, &QAction::changed, result, [result, AAction] {
            result->setText(AAction->text());
            result->setEnabled(AAction->isEnabled());
        });
        return result;
    };
    FbtnNextTip = button("btnNextTip", FactNextTip);
    FbtnPreviousTip = button("btnPreviousTip", FactPreviousTip);
    FbtnClose = button("btnClose", FactClose);
    FcbShowTipsAtStartup = new QCheckBox(QStringLiteral("&Show tips at startup"), this);
    FcbShowTipsAtStartup->setObjectName(QStringLiteral("cbShowTipsAtStartup"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FcbShowTipsAtStartup);
    buttons->addStretch(1);
    buttons->addWidget(FbtnPreviousTip);
    buttons->addWidget(FbtnNextTip);
    buttons->addWidget(FbtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FpnlTip, 1);
    layout->addLayout(buttons);
    resize(420, 243);

    // Comes before ShowTip and UpdateActions, which rely on the list and on an index already
    // fitted to it.
    LoadTips();
    FcbShowTipsAtStartup->setChecked(FTipsOptions->GetShowTipsAtStartup());
    // clicked fires for user actions and not for setChecked, so loading the stored value above
    // does not write it back.
    TUIUtils::ConnectGuarded(FcbShowTipsAtStartup, &QCheckBox::clicked, this,
            [this](bool AChecked) { FTipsOptions->SetShowTipsAtStartup(AChecked); });
    ShowTip();
    UpdateActions();
    OpenForm() = this;
    // Registered last, so a language change meets a fully built form.
    TqvMultiLang::Sole()->RegisterAppLanguageChangedListener(this);
}

// Unregisters first, so no language change reaches a half-destroyed form. It then writes to the
// options, which is why they must outlive the window; with no tips the stored index is left alone.
TTipOfTheDayForm::~TTipOfTheDayForm()
{
    TqvMultiLang::Sole()->UnRegisterAppLanguageChangedListener(this);
    // the next showing starts with a new tip
    if (!FTips.isEmpty())
        FTipsOptions->SetCurrTipIndex(NextTipIndex(FTipsOptions->GetCurrTipIndex(), FTips.size()));
    // Cleared here rather than left to QPointer, so GetForm returns null already while the base
    // destructors run. The test spares the entry of another form that has registered since.
    if (OpenForm() == this)
        OpenForm() = nullptr;
}

// With a window already open, the passed options and tip function are ignored and the form keeps
// its own. A new form is placed before it is shown: at 420 x 243 on a free area of 1920 x 1040 at
// the origin, the centres (959, 519) and (209, 121) give the position (750, 398).
void TTipOfTheDayForm::Execute(ITipsOptions* ATipsOptions, QWidget* AOwner, TGetTipsFunc AGetTipsFunc)
{
    if (TTipOfTheDayForm* form = GetForm()) {
        TUIUtils::ShowForm(form);
        form->raise();
        form->activateWindow();
        return;
    }
    TTipOfTheDayForm* form = TqvBaseForm::Create<TTipOfTheDayForm>(
        TUIUtils::GetOwner(AOwner, TAlternateOwner::aoMainForm), ATipsOptions, std::move(AGetTipsFunc));
    // centred on the screen
    if (QScreen* screen = form->screen())
        form->move(screen->availableGeometry().center() - form->rect().center());
    form->show();
    form->raise();
    form->activateWindow();
}

TTipOfTheDayForm* TTipOfTheDayForm::GetForm()
{
    return OpenForm().data();
}

// Deletes directly, without a close event; the destructor still advances the tip. With no open
// window this deletes null, which does nothing.
void TTipOfTheDayForm::FreeForm()
{
    delete OpenForm().data();
}

// Another language may bring a different number of tips, so the index is fitted again before a tip
// is shown.
void TTipOfTheDayForm::AppLanguageChanged()
{
    LoadTips();
    ShowTip();
    UpdateActions();
}

void TTipOfTheDayForm::FontChanged()
{
    QFont title = font();
    TqvMultiLang::Sole()->AssignLargerFontTo(title, this);
    FlblTitle->setFont(title);
    // Only the text role of a palette copy is changed. The panel's background is fixed to white,
    // so a light text colour from a dark palette would be unreadable on it; the tip text below
    // gets black for the same reason.
    QPalette navy = FlblTitle->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    FlblTitle->setPalette(navy);
    FmmTip->setFont(title);
    QPalette black = FmmTip->palette();
    black.setColor(QPalette::Text, Qt::black);
    FmmTip->setPalette(black);
}

void TTipOfTheDayForm::EndLocalize()
{
    TqvAppWindowBaseForm::EndLocalize();
    // Applied again once the base class has finished localising, so the larger title and tip fonts
    // are set last.
    FontChanged();
}

void TTipOfTheDayForm::LoadTips()
{
    // A missing tip function counts as an empty list.
    FTips = FGetTipsFunc ? FGetTipsFunc() : TStringDynArray();
    const int32_t index = FTipsOptions->GetCurrTipIndex();
    // Written back only when it differs, so an index that is already valid causes no store.
    const int32_t clamped = ClampTipIndex(index, FTips.size());
    if (clamped != index)
        FTipsOptions->SetCurrTipIndex(clamped);
}

void TTipOfTheDayForm::ShowTip()
{
    const int32_t index = FTipsOptions->GetCurrTipIndex();
    // The range test also covers an empty list, where any index fails and the text is cleared.
    FmmTip->setPlainText(index >= 0 && index < FTips.size() ? FTips.at(index) : QString());
}

void TTipOfTheDayForm::UpdateActions()
{
    const bool enabled = CanStepTips(FTips.size());
    FactNextTip->setEnabled(enabled);
    FactPreviousTip->setEnabled(enabled);
    // The buttons also follow their actions through the changed signal; setting them here gives
    // the same state without relying on it.
    FbtnNextTip->setEnabled(enabled);
    FbtnPreviousTip->setEnabled(enabled);
}

void TTipOfTheDayForm::NextTip()
{
    // The new index goes into the options before ShowTip, which reads it from there.
    FTipsOptions->SetCurrTipIndex(NextTipIndex(FTipsOptions->GetCurrTipIndex(), FTips.size()));
    ShowTip();
    UpdateActions();
}

void TTipOfTheDayForm::PreviousTip()
{
    FTipsOptions->SetCurrTipIndex(PreviousTipIndex(FTipsOptions->GetCurrTipIndex(), FTips.size()));
    ShowTip();
    UpdateActions();
}

#include "moc_qvTipOfTheDayFrm.cpp"
