#include "qvAdControl.h"

#include "StateKeepers.h"
#include "qvGraphicsUtils.h"
#include "qvShellUtils.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

std::function<bool(const QString&)>& UrlOpener()
{
    static std::function<bool(const QString&)> opener;
    [[maybe_unused]] static const bool kept = KeepState(opener);
    return opener;
}

} // namespace

TqvAdControl::TqvAdControl(QWidget* AOwner) : QLabel(AOwner), FTimer(new QTimer(this))
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setIndent(TextIndent);
    setWordWrap(false);
    FTimer->setInterval(TimerInterval);
    connect(FTimer, &QTimer::timeout, this, [this] { Tick(); });
    UpdateColor();
    ShowCurrent();
}

TqvAdControl::~TqvAdControl() = default;

void TqvAdControl::SetAds(const QStringList& AdTexts, const QStringList& AdURLs,
                          const QVector<int32_t>& AdDisplaySecondsArray)
{
    FTexts.clear();
    FURLs.clear();
    FSeconds.clear();
    FIndex = -1;
    FNextIndex = -1;
    AddAds(AdTexts, AdURLs, AdDisplaySecondsArray);
    ShowAd(FTexts.isEmpty() ? -1 : 0);
    FTimer->start();
}

void TqvAdControl::AddAds(const QStringList& AdTexts, const QStringList& AdURLs,
                          const QVector<int32_t>& AdDisplaySecondsArray)
{
    const int first = FTexts.size();
    for (int i = 0; i < AdTexts.size(); ++i) {
        FTexts << AdTexts.at(i);
        FURLs << AdURLs.value(i);
        const int32_t seconds = AdDisplaySecondsArray.value(i);
        FSeconds << (seconds > 0 ? seconds : DefaultDisplaySeconds);
    }
    if (AdTexts.isEmpty())
        return;
    if (!text().trimmed().isEmpty())
        FNextIndex = first;
    else
        ShowAd(first);
}

void TqvAdControl::SetSimpleAd(const QString& AText, const QString& AURL)
{
    FTimer->stop();
    FTexts = QStringList{AText};
    FURLs = QStringList{AURL};
    FSeconds = QVector<int32_t>{DefaultDisplaySeconds};
    FNextIndex = -1;
    ShowAd(0);
}

QString TqvAdControl::CurrentText() const
{
    return FIndex >= 0 ? FTexts.at(FIndex) : QString();
}

QString TqvAdControl::CurrentURL() const
{
    return FIndex >= 0 ? FURLs.at(FIndex) : QString();
}

int TqvAdControl::GetBestSize(const QFont& AFont) const
{
    const QFontMetrics metrics(AFont);
    int widest = 0;
    for (const QString& text : FTexts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return FTexts.isEmpty() ? 0 : widest + 24;
}

void TqvAdControl::SetNormalColor(TColor AValue)
{
    FNormalColor = AValue;
    UpdateColor();
}

void TqvAdControl::SetHoverColor(TColor AValue)
{
    FHoverColor = AValue;
    UpdateColor();
}

void TqvAdControl::Tick(int ATicks)
{
    for (int i = 0; i < ATicks; ++i) {
        if (FSecondsLeft > 0)
            FSecondsLeft -= TimerInterval / 1000;
        if (FSecondsLeft > 0 || FHovered || FTexts.isEmpty())
            continue;
        int next = FNextIndex;
        FNextIndex = -1;
        if (next < 0 || next >= FTexts.size())
            next = (FIndex + 1) % FTexts.size();
        ShowAd(next);
    }
}

bool TqvAdControl::IsOpenableURL(const QString& AURL)
{
    const QUrl url(AURL.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool TqvAdControl::OpenCurrentURL()
{
    const QString address = CurrentURL().trimmed();
    if (!IsOpenableURL(address))
        return false;
    const std::function<bool(const QString&)>& opener = UrlOpener();
    return opener ? opener(address) : TShellUtils::OpenURL(address);
}

void TqvAdControl::SetUrlOpener(std::function<bool(const QString&)> AOpener)
{
    UrlOpener() = std::move(AOpener);
}

void TqvAdControl::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()))
        OpenCurrentURL();
    QLabel::mouseReleaseEvent(AEvent);
}

void TqvAdControl::enterEvent(QEnterEvent* AEvent)
{
    FHovered = true;
    UpdateColor();
    QLabel::enterEvent(AEvent);
}

void TqvAdControl::leaveEvent(QEvent* AEvent)
{
    FHovered = false;
    UpdateColor();
    QLabel::leaveEvent(AEvent);
}

void TqvAdControl::ShowAd(int AIndex)
{
    FIndex = AIndex;
    FSecondsLeft = AIndex >= 0 && AIndex < FSeconds.size() ? FSeconds.at(AIndex) : DefaultDisplaySeconds;
    ShowCurrent();
}

void TqvAdControl::ShowCurrent()
{
    const QString shown = CurrentText();
    setText(shown);
    setToolTip(IsOpenableURL(CurrentURL()) ? CurrentURL() : QString());
    setCursor(shown.trimmed().isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void TqvAdControl::UpdateColor()
{
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText,
                    TGraphicsUtils::ColorToQColor(FHovered ? FHoverColor : FNormalColor, colors));
    setPalette(colors);
    QFont linkFont = font();
    linkFont.setUnderline(true);
    setFont(linkFont);
}
