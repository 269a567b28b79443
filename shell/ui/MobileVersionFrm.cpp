/*
 * Shows a modal dialog of fixed size and keeps its description text cut to fit a label that cannot
 * grow. The constructor puts the raw English text into the label. EndLocalize later reads the
 * label back, takes the full text from it, and ShowDescription writes a fitted copy in its place.
 * The full text and the shown copy are kept apart, so a font change fits from the full text again
 * and not from one already cut.
 */
#include "MobileVersionFrm.h"

#include "AboutLinks.h"
#include "AppInfo.h"
#include "Local.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int QRCodeSize = 200;
// The box the description must fit: FitText wraps at this width and drops words that run past the
// height.
constexpr int DescWidth = 360;
constexpr int DescHeight = 150;

} // namespace

TMobileVersionForm::TMobileVersionForm(QWidget* AOwner) : TqvBaseForm(AOwner), FLinks(new TAboutLinks(this))
{
    setObjectName(QStringLiteral("MobileVersionForm"));
    setWindowTitle(QStringLiteral("Mobile Version"));
    FimgQRCode = new QLabel(this);
    FimgQRCode->setObjectName(QStringLiteral("imgQRCode"));
    FimgQRCode->setScaledContents(true);
    FimgQRCode->setFixedSize(QRCodeSize, QRCodeSize);
    FlblQRCode = new QLabel(QStringLiteral("Scan the QR code to install Palvorin APP"), this);
    FlblQRCode->setObjectName(QStringLiteral("lblQRCode"));
    FlblQRCode->setAlignment(Qt::AlignCenter);
    FlblWebsite = new QLabel(this);
    FlblWebsite->setObjectName(QStringLiteral("lblWebsite"));
    FlblWebsite->setAlignment(Qt::AlignCenter);
    FlblDesc = new QLabel(DefaultDescription(), this);
    FlblDesc->setObjectName(QStringLiteral("lblDesc"));
    FlblDesc->setWordWrap(true);
    FlblDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FlblDesc->setFixedSize(DescWidth, DescHeight);
    FLinks->AddLink(FlblWebsite, TAboutLinks::TLinkKind::lkWebsite);

    FlblWebsite->setText(TLocal::Sole()->ProductWebsiteURL());
    QPixmap picture;
    // If the picture does not load, the label stays blank but keeps its size, so the layout is the
    // same.
    if (picture.load(TAppInfo::InstallAppImageFile()))
        FimgQRCode->setPixmap(picture);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(FimgQRCode, 0, Qt::AlignHCenter);
    layout->addWidget(FlblQRCode);
    layout->addWidget(FlblWebsite);
    layout->addSpacing(8);
    layout->addWidget(FlblDesc, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FontChanged();
}

TMobileVersionForm::~TMobileVersionForm() = default;

void TMobileVersionForm::Execute(QWidget* AOwner)
{
    std::unique_ptr<TMobileVersionForm> form(TqvBaseForm::Create<TMobileVersionForm>(TUIUtils::GetOwner(AOwner)));
    form->ShowModal();
}

QString TMobileVersionForm::DefaultDescription()
{
    return QStringLiteral(
        "Palvorin for Android, iPhone and iPad keeps your contacts, calendar, tasks, notes and passwords with "
        "you.{CrLf}Synchronise it with this program over your local network: changes made on either side reach "
        "the other, and nothing passes through a server of ours.{CrLf}Reminders, recurring events, groups and "
        "private records work as they do here.");
}

QString TMobileVersionForm::FitText(const QString& AText, const QFont& AFont, const QSize& ASize)
{
    const QFontMetrics metrics(AFont);
    // The rectangle is far taller than needed, so the wrapped height is measured freely and then
    // compared with the real one.
    const auto fits = [&](const QString& AValue) {
        return metrics.boundingRect(QRect(0, 0, ASize.width(), 100000), Qt::TextWordWrap, AValue).height() <=
               ASize.height();
    };
    if (fits(AText))
        return AText;
    const QString ellipsis = QStringLiteral("...");
    QString text = AText;
    // Each pass drops the last word and then trailing spaces and punctuation: "one two, three" is
    // cut to "one two," and tried as "one two...".
    while (!text.isEmpty()) {
        qsizetype cut = text.lastIndexOf(QRegularExpression(QStringLiteral("\\s")));
        // Without a space after the first character the text becomes empty, which ends the loop
        // after one last try.
        text = cut > 0 ? text.left(cut) : QString();
        while (!text.isEmpty() && (text.back().isSpace() || text.back().isPunct()))
            text.chop(1);
        if (fits(text + ellipsis))
            return text + ellipsis;
    }
    return ellipsis;
}

void TMobileVersionForm::EndLocalize()
{
    TqvBaseForm::EndLocalize();
    // the label shows the text fitted into it; a text it did not show came
    // from the language file
    const QString text = FlblDesc->text();
    // If the label still holds our own fitted copy, FDescription stays, since reading the cut text
    // back would lose its tail.
    if (FDescription.isEmpty() || text != FShownDescription)
        FDescription = TqvMultiLang::UnFormat(text);
    ShowDescription();
}

void TMobileVersionForm::FontChanged()
{
    FLinks->ApplyFont(font());
    // Before the first EndLocalize there is no full text, and showing the empty one would wipe the
    // label that EndLocalize has yet to read.
    if (!FDescription.isEmpty())
        ShowDescription();
}

void TMobileVersionForm::ShowDescription()
{
    FShownDescription = FitText(FDescription, FlblDesc->font(), FlblDesc->size());
    FlblDesc->setText(FShownDescription);
}

#include "moc_MobileVersionFrm.cpp"
