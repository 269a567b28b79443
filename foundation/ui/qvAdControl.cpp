/*
 * Rotates short link texts in a label and opens the current one's address on a click. The texts,
 * addresses and display times sit in three parallel lists under one index, and ShowAd is the step
 * that changes the index, reloads the countdown and redraws. The timer drives Tick, which picks
 * the next index; hovering recolours the text and holds the change back. Both the label text and
 * the measured widths come from DisplayText, and both the tooltip and the click depend on
 * IsOpenableURL.
 */
#include "qvAdControl.h"

#include "StateKeepers.h"
#include "qvGraphicsUtils.h"
#include "qvShellUtils.h"
#include "qvUIUtils.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// One opener shared by all the controls, created on first use. The second static exists so that
// KeepState is called just once for it.
std::function<bool(const QString&)>& UrlOpener()
{
    static std::function<bool(const QString&)> opener;
    [[maybe_unused]] static const bool kept = KeepState(opener);
    return opener;
}

} // namespace

TqvAdControl::TqvAdControl(QWidget* AOwner) : QLabel(AOwner), FTimer(new QTimer(this))
{
    // Keeps the label from reading as markup any "<" that DisplayText has written out from a
    // character reference.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setIndent(TextIndent);
    setWordWrap(false);
    // The timer is only set up here; SetAds starts it.
    FTimer->setInterval(TimerInterval);
    TUIUtils::ConnectGuarded(FTimer, &QTimer::timeout, this, [this] { Tick(); });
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
    // Starting a running timer begins a new interval, so the first ad gets its full time. With no
    // ads the ticks change nothing, but ads added later rotate without another start.
    FTimer->start();
}

void TqvAdControl::AddAds(const QStringList& AdTexts, const QStringList& AdURLs,
                          const QVector<int32_t>& AdDisplaySecondsArray)
{
    // The index the first new ad will get. With three ads present it is 3: after the queued change
    // to 3 and then 4, the rotation wraps to 0.
    const int first = FTexts.size();
    for (int i = 0; i < AdTexts.size(); ++i) {
        FTexts << AdTexts.at(i);
        // value() gives an empty address or 0 seconds when a list is shorter than the texts, which
        // keeps the three lists equally long.
        FURLs << AdURLs.value(i);
        const int32_t seconds = AdDisplaySecondsArray.value(i);
        FSeconds << (seconds > 0 ? seconds : DefaultDisplaySeconds);
    }
    if (AdTexts.isEmpty())
        return;
    // The label's text decides, not the list: an ad that draws as nothing counts as no ad showing.
    // A later call before the next change replaces the queued index.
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
    // Measures the texts as drawn, so tags and undecoded references add no width.
    const QFontMetrics metrics(AFont);
    int widest = 0;
    for (const QString& text : FTexts)
        widest = std::max(widest, metrics.horizontalAdvance(DisplayText(text)));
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
        // An ad of 60 seconds changes on the sixth tick; one of 15 goes 15, 5, -5 and changes on
        // the second. The countdown also runs under the mouse, so an ad whose time is up changes
        // at the first tick after the mouse has left.
        if (FSecondsLeft > 0)
            FSecondsLeft -= TimerInterval / 1000;
        if (FSecondsLeft > 0 || FHovered || FTexts.isEmpty())
            continue;
        int next = FNextIndex;
        // The queued index serves once; after it the rotation goes on from the ad it showed.
        FNextIndex = -1;
        // From index -1 this gives 0, and a single ad follows itself with its time reloaded.
        if (next < 0 || next >= FTexts.size())
            next = (FIndex + 1) % FTexts.size();
        ShowAd(next);
    }
}

QString TqvAdControl::DisplayText(const QString& AText)
{
    // a tag starts with a letter, "/" or "!" right after "<": "a < b" is text
    static const QRegularExpression tag(QStringLiteral("<(/?[A-Za-z][^<>]*|![^<>]*)>"));
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression reference(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z]+);"));
    if (!AText.contains(QLatin1Char('<')) && !AText.contains(QLatin1Char('&')))
        return AText;
    QString text = AText;
    // Line breaks go before the other tags, or the words on both sides would run together:
    // "one<br>two" becomes "one two". References are decoded after the tags are gone, so
    // "&lt;b&gt;" ends as the visible text "<b>".
    text.replace(lineBreak, QStringLiteral(" "));
    text.remove(tag);
    QString result;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        char32_t code = 0;
        if (name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive))
            code = name.mid(2).toUInt(nullptr, 16);
        else if (name.startsWith(QLatin1Char('#')))
            code = name.mid(1).toUInt();
        else if (name == QLatin1String("amp"))
            code = U'&';
        else if (name == QLatin1String("lt"))
            code = U'<';
        else if (name == QLatin1String("gt"))
            code = U'>';
        else if (name == QLatin1String("quot"))
            code = U'"';
        else if (name == QLatin1String("apos"))
            code = U'\'';
        else if (name == QLatin1String("nbsp"))
            code = U' ';
        // an unknown name or a code that is no character stays as it is
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            continue;
        // Copies the text since the last decoded reference. A skipped reference leaves done where
        // it was, so it is copied unchanged with the next piece. The single pass turns "&amp;lt;"
        // into "&lt;" and no further.
        result += QStringView(text).mid(done, match.capturedStart() - done);
        result += QString::fromUcs4(&code, 1);
        done = match.capturedEnd();
    }
    result += QStringView(text).mid(done);
    return result.simplified();
}

bool TqvAdControl::IsOpenableURL(const QString& AURL)
{
    // Strict mode rejects a malformed address instead of repairing it.
    const QUrl url(AURL.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool TqvAdControl::OpenCurrentURL()
{
    // Without a current ad the address is empty and fails the check.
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
    // Letting go of the button outside the label opens nothing.
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()))
        OpenCurrentURL();
    QLabel::mouseReleaseEvent(AEvent);
}

void TqvAdControl::enterEvent(QEnterEvent* AEvent)
{
    // Set before the recolouring, which reads it; Tick reads it too.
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
    // An index of -1 is allowed and blanks the control.
    FIndex = AIndex;
    FSecondsLeft = AIndex >= 0 && AIndex < FSeconds.size() ? FSeconds.at(AIndex) : DefaultDisplaySeconds;
    ShowCurrent();
}

void TqvAdControl::ShowCurrent()
{
    const QString shown = DisplayText(CurrentText());
    // The text is set before UpdateWidth, which measures what the label holds.
    setText(shown);
    setToolTip(IsOpenableURL(CurrentURL()) ? CurrentURL() : QString());
    UpdateWidth();
}

void TqvAdControl::UpdateWidth()
{
    // the control shrinks to its text: nothing without one
    const QString shown = text();
    const bool empty = shown.trimmed().isEmpty();
    setCursor(empty ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // A text 100 pixels wide gives 109: the 8 of the indent and one to spare.
    const int width = empty ? 0 : fontMetrics().horizontalAdvance(shown) + TextWidthMargin;
    setMaximumWidth(width);
    resize(width, height());
    updateGeometry();
}

QSize TqvAdControl::sizeHint() const
{
    // The maximum width doubles as the store for the width UpdateWidth worked out, so the hint is
    // right only after that has run.
    return QSize(maximumWidth(), QLabel::sizeHint().height());
}

void TqvAdControl::UpdateColor()
{
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText,
                    TGraphicsUtils::ColorToQColor(FHovered ? FHoverColor : FNormalColor, colors));
    setPalette(colors);
    // the screen's menu font, underlined
    QFont linkFont = QApplication::font("QMenu");
    linkFont.setUnderline(true);
    // Setting the font only when it differs avoids needless layout work on every hover; a new font
    // changes the text's width, so that is measured again.
    if (linkFont != font()) {
        setFont(linkFont);
        UpdateWidth();
    }
}

#include "moc_qvAdControl.cpp"
