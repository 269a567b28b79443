#include "qvDxSkins.h"

#include "Exception.h"
#include "IniFiles.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvGraphicsUtils.h"
#include "qvIniFiles.h"
#include "qvUtils.h"
#include "qvVersionInfo.h"
#include "qvWindowMessages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <optional>

namespace {

QString GSkinsPath;
QString GCurrentSkin;

const QString GeneralSection = QStringLiteral("General");

QPalette PlainPalette()
{
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    const QPalette palette = fusion ? fusion->standardPalette() : QPalette();
    delete fusion;
    return palette;
}

// A colour text of a skin file.
QColor ParseColor(const QString& AText, const QString& AKey)
{
    const QString text = AText.trimmed();
    if (text.startsWith(QLatin1Char('#'))) {
        const QColor color = QColor::fromString(text);
        if (color.isValid())
            return color;
    } else {
        try {
            const TColor color = StringToColor(text);
            const QColor qcolor = TGraphicsUtils::ColorToQColor(color);
            if (qcolor.isValid())
                return qcolor;
        } catch (const EConvertError&) {
            // no colour name either: the error below names the key and the text
        }
    }
    throw EConvertError(QStringLiteral("The skin colour %1=\"%2\" is not a colour.").arg(AKey, AText));
}

struct TColorKey {
    const char* Key;
    TColor TqvPainterColors::*Field;
};

constexpr TColorKey ColorKeys[] = {
    {"Header", &TqvPainterColors::HeaderColor},           {"HeaderTo", &TqvPainterColors::HeaderColorTo},
    {"HeaderText", &TqvPainterColors::HeaderTextColor},   {"Content", &TqvPainterColors::ContentColor},
    {"ContentTo", &TqvPainterColors::ContentColorTo},     {"ContentText", &TqvPainterColors::ContentTextColor},
    {"ContentEven", &TqvPainterColors::ContentEvenColor}, {"ContentOdd", &TqvPainterColors::ContentOddColor},
    {"Border", &TqvPainterColors::BorderColor},           {"Separator", &TqvPainterColors::SeparatorColor},
    {"SeparatorTo", &TqvPainterColors::SeparatorColorTo}, {"SizeGripArea", &TqvPainterColors::SizeGripAreaColor},
    {"FormContent", &TqvPainterColors::FormContentColor}, {"FormContentText", &TqvPainterColors::FormContentTextColor},
    {"FooterText", &TqvPainterColors::FooterTextColor},
};

void SendSkinChanged(QWidget* AWidget)
{
    QEvent event(qvWindowMessages::SkinChanged);
    QCoreApplication::sendEvent(AWidget, &event);
    for (QObject* child : AWidget->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            SendSkinChanged(widget);
}

} // namespace

// ---------------------------------------------------------------------------

TqvSkin TqvSkin::LoadFromFile(const QString& AFileName)
{
    if (!QFileInfo(AFileName).isFile())
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". The file does not exist.")
                              .arg(QDir::toNativeSeparators(AFileName)));
    TUTF8IniFile ini(AFileName);
    TqvSkin skin;
    skin.Name = QFileInfo(AFileName).completeBaseName();

    skin.Palette = PlainPalette();
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (const QString& key : ini.ReadSection(QStringLiteral("Palette"))) {
        bool known = false;
        const int role = roles.keyToValue(key.toLatin1().constData(), &known);
        if (!known || role >= QPalette::NColorRoles)
            throw EConvertError(
                QStringLiteral("The skin \"%1\" names an unknown palette role \"%2\".").arg(skin.Name, key));
        const QColor color = ParseColor(ini.ReadString(QStringLiteral("Palette"), key, QString()), key);
        skin.Palette.setColor(QPalette::All, static_cast<QPalette::ColorRole>(role), color);
        // disabled texts stay dimmed
        if (role == QPalette::Text || role == QPalette::WindowText || role == QPalette::ButtonText) {
            QColor dimmed = color;
            dimmed.setAlphaF(0.45f);
            skin.Palette.setColor(QPalette::Disabled, static_cast<QPalette::ColorRole>(role), dimmed);
        }
    }

    skin.Colors = TqvPainterColors::FromPalette(skin.Palette);
    const QString colors = QStringLiteral("Colors");
    for (const TColorKey& entry : ColorKeys) {
        const QString key = QString::fromLatin1(entry.Key);
        if (ini.ValueExists(colors, key))
            skin.Colors.*entry.Field =
                TGraphicsUtils::QColorToColor(ParseColor(ini.ReadString(colors, key, QString()), key));
    }
    auto optionalColor = [&](const char* AKey) -> std::optional<TColor> {
        const QString key = QString::fromLatin1(AKey);
        if (!ini.ValueExists(colors, key))
            return std::nullopt;
        return TGraphicsUtils::QColorToColor(ParseColor(ini.ReadString(colors, key, QString()), key));
    };
    skin.Colors.NavPaneHeaderColor = optionalColor("NavPaneHeader");
    skin.Colors.NavPaneHeaderColorTo = optionalColor("NavPaneHeaderTo");
    skin.Colors.NavPaneHeaderTextColor = optionalColor("NavPaneHeaderText");

    const QDir folder = QFileInfo(AFileName).absoluteDir();
    QString styleFile = ini.ReadString(GeneralSection, QStringLiteral("StyleSheet"), QString());
    if (styleFile.isEmpty() && folder.exists(skin.Name + QStringLiteral(".qss")))
        styleFile = skin.Name + QStringLiteral(".qss");
    if (!styleFile.isEmpty()) {
        QFile file(folder.absoluteFilePath(styleFile));
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                                  .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        skin.StyleSheet = QString::fromUtf8(file.readAll());
    }
    return skin;
}

// ---------------------------------------------------------------------------

TColor TqvSkinInfo::ContentEvenColor() const
{
    return TqvLookAndFeel::Painter().ContentEvenColor;
}

TColor TqvSkinInfo::ContentOddColor() const
{
    return TqvLookAndFeel::Painter().ContentOddColor;
}

TColor TqvSkinInfo::FormContentColor() const
{
    return TqvLookAndFeel::Painter().FormContentColor;
}

TColor TqvSkinInfo::FormContentTextColor() const
{
    return TqvLookAndFeel::Painter().FormContentTextColor;
}

TColor TqvSkinInfo::FormStatusBarTextColor() const
{
    return TqvLookAndFeel::Painter().FooterTextColor;
}

// ---------------------------------------------------------------------------

QString TQvDxSkins::SkinsPath()
{
    QString path =
        GSkinsPath.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/Skins") : GSkinsPath;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

void TQvDxSkins::SetSkinsPath(const QString& APath)
{
    GSkinsPath = APath;
}

QString TQvDxSkins::SkinChoiceFileName()
{
    const QString appData = TFileUtils::GetApplicationDataPath();
    if (TqvUtils::AppIsPortableEdition() || appData.isEmpty())
        return SkinsPath() + QStringLiteral("Skins.ini");
    const QString folder = QDir(appData).filePath(
        TqvVersionInfo::GetProductName(QCoreApplication::applicationFilePath()) + QStringLiteral("/Skins/"));
    QDir().mkpath(folder);
    return folder + QStringLiteral("Skins.ini");
}

QStringList TQvDxSkins::GetSkinNames()
{
    QStringList names;
    const QDir dir(SkinsPath());
    for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.skn")}, QDir::Files, QDir::Name))
        names << file.completeBaseName();
    return names;
}

QString TQvDxSkins::GetActiveSkinName()
{
    auto exists = [](const QString& AName) {
        return !AName.isEmpty() && QFileInfo(SkinsPath() + AName + QStringLiteral(".skn")).isFile();
    };
    const QString chosen = TIniFile(SkinChoiceFileName()).ReadString(GeneralSection, QStringLiteral("Skin"), QString());
    if (exists(chosen))
        return chosen;
    const QString defaultSkin = TIniFile(SkinsPath() + QStringLiteral("Skins.ini"))
                                    .ReadString(GeneralSection, QStringLiteral("DefaultSkin"), QString());
    if (exists(defaultSkin))
        return defaultSkin;
    return GetSkinNames().value(0);
}

void TQvDxSkins::SetActiveSkin(const QString& ASkinName)
{
    const TqvSkin skin = TqvSkin::LoadFromFile(SkinsPath() + ASkinName + QStringLiteral(".skn"));
    Apply(&skin);
    TIniFile(SkinChoiceFileName()).WriteString(GeneralSection, QStringLiteral("Skin"), ASkinName);
}

QString TQvDxSkins::CurrentSkinName()
{
    return GCurrentSkin;
}

void TQvDxSkins::Initialize()
{
    if (QDir(SkinsPath()).exists()) {
        const QString name = GetActiveSkinName();
        if (!name.isEmpty()) {
            try {
                SetActiveSkin(name);
                return;
            } catch (const Exception&) {
                // a damaged skin does not stop the program: it starts plain
                ReportHandledError(QStringLiteral("applying the skin \"%1\"").arg(name));
            }
        }
    }
    UsePlainLook();
}

void TQvDxSkins::UsePlainLook()
{
    Apply(nullptr);
}

void TQvDxSkins::Apply(const TqvSkin* ASkin)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app) {
        if (QString::fromLatin1(app->style()->metaObject()->className()) != QLatin1String("QFusionStyle"))
            QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(ASkin ? ASkin->Palette : PlainPalette());
        app->setStyleSheet(ASkin ? ASkin->StyleSheet : QString());
    }
    if (ASkin)
        TqvLookAndFeel::SetSkinPainter(ASkin->Colors);
    else
        TqvLookAndFeel::SetSkinPainter(std::nullopt);
    GCurrentSkin = ASkin ? ASkin->Name : QString();
    NotifySkinChanged();
}

void TQvDxSkins::NotifySkinChanged()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    for (QWidget* window : QApplication::topLevelWidgets())
        SendSkinChanged(window);
}

TqvSkinInfo& TQvDxSkins::GetSkinInfo()
{
    static TqvSkinInfo info;
    return info;
}
