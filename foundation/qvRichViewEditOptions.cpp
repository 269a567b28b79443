/*
 * Reads and writes the default paragraph, background and margin settings in one section of an INI
 * file. Numbers, colours and enumerations all pass through ReadInt and WriteInt as integers; the
 * bitmap name is the only text and uses FIniFile directly. No value is cached here, so each getter
 * asks the file object again. While FIniFile is null, the getters answer their defaults and the
 * setters drop the value.
 */
#include "qvRichViewEditOptions.h"

#include "IniFiles.h"
#include "qvMultiLang.h"

#include <QFileInfo>

namespace {

const QString Section = QStringLiteral("RichViewEdit");

TSoleHolder<TqvRichViewEditOptions>& Holder()
{
    static TSoleHolder<TqvRichViewEditOptions> holder;
    return holder;
}

} // namespace

TqvRichViewEditOptions* TqvRichViewEditOptions::Sole(bool ACreate)
{
    return Holder().Get(ACreate);
}

// The default is answered both when there is no file and when the file lacks the key.
int32_t TqvRichViewEditOptions::ReadInt(const char* AKey, int32_t ADefault) const
{
    return FIniFile ? FIniFile->ReadInteger(Section, QString::fromLatin1(AKey), ADefault) : ADefault;
}

void TqvRichViewEditOptions::WriteInt(const char* AKey, int32_t AValue)
{
    if (FIniFile)
        FIniFile->WriteInteger(Section, QString::fromLatin1(AKey), AValue);
}

TRVAlignment TqvRichViewEditOptions::DefaultParaAlignment() const
{
    // The file holds the enumerator's number, so reordering TRVAlignment would change the meaning
    // of settings already saved. The same holds for the line spacing type and the background
    // style.
    return static_cast<TRVAlignment>(ReadInt("DefaultParaAlignment", 0));
}

// The key is written out in both the getter and the setter; the two must match, or a saved value
// would not be read back.
void TqvRichViewEditOptions::SetDefaultParaAlignment(TRVAlignment AValue)
{
    WriteInt("DefaultParaAlignment", static_cast<int32_t>(AValue));
}

int32_t TqvRichViewEditOptions::DefaultParaFirstIndent() const
{
    return ReadInt("DefaultParaFirstIndent", 0);
}

void TqvRichViewEditOptions::SetDefaultParaFirstIndent(int32_t AValue)
{
    WriteInt("DefaultParaFirstIndent", AValue);
}

int32_t TqvRichViewEditOptions::DefaultParaLeftIndent() const
{
    return ReadInt("DefaultParaLeftIndent", 0);
}

void TqvRichViewEditOptions::SetDefaultParaLeftIndent(int32_t AValue)
{
    WriteInt("DefaultParaLeftIndent", AValue);
}

int32_t TqvRichViewEditOptions::DefaultParaRightIndent() const
{
    return ReadInt("DefaultParaRightIndent", 0);
}

void TqvRichViewEditOptions::SetDefaultParaRightIndent(int32_t AValue)
{
    WriteInt("DefaultParaRightIndent", AValue);
}

int32_t TqvRichViewEditOptions::DefaultParaSpaceBefore() const
{
    return ReadInt("DefaultParaSpaceBefore", 0);
}

void TqvRichViewEditOptions::SetDefaultParaSpaceBefore(int32_t AValue)
{
    WriteInt("DefaultParaSpaceBefore", AValue);
}

int32_t TqvRichViewEditOptions::DefaultParaSpaceAfter() const
{
    return ReadInt("DefaultParaSpaceAfter", 0);
}

void TqvRichViewEditOptions::SetDefaultParaSpaceAfter(int32_t AValue)
{
    WriteInt("DefaultParaSpaceAfter", AValue);
}

int32_t TqvRichViewEditOptions::DefaultParaLineSpacing() const
{
    // The fallback is worked out at each read and not stored. Until a line spacing is saved, the
    // answer is 130 under a Chinese language and 100 otherwise, and it follows a language switch;
    // a saved value wins in either case.
    const int32_t fallback = TqvMultiLang::Sole()->CurrIsChineseLanguage() ? 130 : 100;
    return ReadInt("DefaultParaLineSpacing", fallback);
}

void TqvRichViewEditOptions::SetDefaultParaLineSpacing(int32_t AValue)
{
    WriteInt("DefaultParaLineSpacing", AValue);
}

TRVLineSpacingType TqvRichViewEditOptions::DefaultParaLineSpacingType() const
{
    return static_cast<TRVLineSpacingType>(ReadInt("DefaultParaLineSpacingType", 0));
}

void TqvRichViewEditOptions::SetDefaultParaLineSpacingType(TRVLineSpacingType AValue)
{
    WriteInt("DefaultParaLineSpacingType", static_cast<int32_t>(AValue));
}

TColor TqvRichViewEditOptions::DefaultBackgroundColor() const
{
    return ReadInt("DefaultBackgroundColor", clNone);
}

void TqvRichViewEditOptions::SetDefaultBackgroundColor(TColor AValue)
{
    WriteInt("DefaultBackgroundColor", AValue);
}

TBackgroundStyle TqvRichViewEditOptions::DefaultBackgroundStyle() const
{
    return static_cast<TBackgroundStyle>(ReadInt("DefaultBackgroundStyle", 0));
}

void TqvRichViewEditOptions::SetDefaultBackgroundStyle(TBackgroundStyle AValue)
{
    WriteInt("DefaultBackgroundStyle", static_cast<int32_t>(AValue));
}

QString TqvRichViewEditOptions::DefaultBackgroundBitmap() const
{
    if (!FIniFile)
        return QString();
    const QString name = FIniFile->ReadString(Section, QStringLiteral("DefaultBackgroundBitmap"), QString());
    // Without this test an empty name would give the path of the folder itself, which exists and
    // would be answered as the bitmap.
    if (name.isEmpty())
        return QString();
    // The name is taken relative to the folder of the INI file: with /data/app.ini and the name
    // back.png the result is /data/back.png, or the empty text when that file does not exist.
    const QString path = QFileInfo(FIniFile->FileName()).absolutePath() + QLatin1Char('/') + name;
    return QFileInfo::exists(path) ? path : QString();
}

void TqvRichViewEditOptions::SetDefaultBackgroundBitmap(const QString& AValue)
{
    // Only the file name is kept and the folder is dropped. The bitmap is not copied here, so it
    // must lie beside the INI file for the getter to find it. An empty value clears the setting.
    if (FIniFile)
        FIniFile->WriteString(Section, QStringLiteral("DefaultBackgroundBitmap"),
                              AValue.isEmpty() ? QString() : QFileInfo(AValue).fileName());
}

// The four margins default to -1 where the indents default to 0, so a caller can tell a margin
// that was not saved from a saved margin of 0.
int32_t TqvRichViewEditOptions::DefaultLeftMargin() const
{
    return ReadInt("DefaultLeftMargin", -1);
}

void TqvRichViewEditOptions::SetDefaultLeftMargin(int32_t AValue)
{
    WriteInt("DefaultLeftMargin", AValue);
}

int32_t TqvRichViewEditOptions::DefaultRightMargin() const
{
    return ReadInt("DefaultRightMargin", -1);
}

void TqvRichViewEditOptions::SetDefaultRightMargin(int32_t AValue)
{
    WriteInt("DefaultRightMargin", AValue);
}

int32_t TqvRichViewEditOptions::DefaultTopMargin() const
{
    return ReadInt("DefaultTopMargin", -1);
}

void TqvRichViewEditOptions::SetDefaultTopMargin(int32_t AValue)
{
    WriteInt("DefaultTopMargin", AValue);
}

int32_t TqvRichViewEditOptions::DefaultBottomMargin() const
{
    return ReadInt("DefaultBottomMargin", -1);
}

void TqvRichViewEditOptions::SetDefaultBottomMargin(int32_t AValue)
{
    WriteInt("DefaultBottomMargin", AValue);
}
