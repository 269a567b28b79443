/*
 * Turns ordinary labels into web or mail links. AddLink marks a label with a dynamic property
 * holding its kind and installs this object as its event filter. No list of labels is kept:
 * ApplyFont and eventFilter recognise links by that property. A click passes the label's current
 * text on, so later text changes need no new registration.
 */
#include "AboutLinks.h"

#include "qvShellUtils.h"
#include "qvUIUtils.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

namespace {

const char* const LinkKindProperty = "aboutLinkKind";

} // namespace

// ---- TAboutLinks

TAboutLinks::TAboutLinks(QObject* AParent) : QObject(AParent) {}

void TAboutLinks::AddLink(QLabel* ALabel, TLinkKind AKind)
{
    ALabel->setProperty(LinkKindProperty, static_cast<int>(AKind));
    ALabel->setCursor(Qt::PointingHandCursor);
    // Plain text keeps markup in an address from being interpreted, so what is shown is exactly
    // what a click uses.
    ALabel->setTextFormat(Qt::PlainText);
    SetColor(ALabel, LinkColor());
    ALabel->installEventFilter(this);
}

void TAboutLinks::ApplyFont(const QFont& AFont)
{
    // The links are searched among the parent's descendants at every depth; with a parent that is
    // not a widget nothing happens.
    auto* owner = qobject_cast<QWidget*>(parent());
    if (!owner)
        return;
    for (QLabel* label : owner->findChildren<QLabel*>()) {
        if (!label->property(LinkKindProperty).isValid())
            continue;
        label->setFont(AFont);
        SetColor(label, LinkColor());
    }
}

void TAboutLinks::SetColor(QLabel* ALabel, const QColor& AColor)
{
    // Changes one role in a copy of the palette, so the label's other colours survive.
    QPalette palette = ALabel->palette();
    palette.setColor(QPalette::WindowText, AColor);
    ALabel->setPalette(palette);
}

QColor TAboutLinks::ColorOf(const QLabel* ALabel)
{
    return ALabel->palette().color(QPalette::WindowText);
}

bool TAboutLinks::OpenWebsite(const QString& AURL)
{
    const QString text = AURL.trimmed();
    if (text.isEmpty())
        return false;
    // fromUserInput accepts an address without a scheme and normally assumes http. It also turns a
    // local path into a file URL, which the scheme check below refuses.
    const QUrl url = QUrl::fromUserInput(text);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return TShellUtils::OpenURL(url.toString(QUrl::FullyEncoded));
}

bool TAboutLinks::SendMailTo(const QString& AAddress)
{
    const QString address = AAddress.trimmed();
    if (address.isEmpty())
        return false;
    return TShellUtils::SendMailTo(address, QString(), QString());
}

bool TAboutLinks::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    auto* label = qobject_cast<QLabel*>(AWatched);
    if (!label || !label->property(LinkKindProperty).isValid())
        return QObject::eventFilter(AWatched, AEvent);
    switch (AEvent->type()) {
    case QEvent::Enter:
        SetColor(label, HotLinkColor());
        break;
    case QEvent::Leave:
        SetColor(label, LinkColor());
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
            // Exceptions must not travel through Qt's event delivery, so they are caught here.
            try {
                if (static_cast<TLinkKind>(label->property(LinkKindProperty).toInt()) == TLinkKind::lkWebsite)
                    OpenWebsite(label->text());
                else
                    SendMailTo(label->text());
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
            // Reports the click as handled, so the label does not process it too; hover events do
            // go on to the label.
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(AWatched, AEvent);
}

#include "moc_AboutLinks.cpp"
