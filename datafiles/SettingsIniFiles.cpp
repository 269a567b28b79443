/*
 * Keeps settings files private to their user and reads the values in them leniently. The file
 * helpers create a file with its restricted mode before any content goes in, and both ini classes
 * build on that. TPrivateIniFile normally works on the file itself, but while a hold is active its
 * reads come from a copy in memory, guarded by FLock and reloaded after each change made through
 * the object. TSettingsValues tries the fixed text forms first, then the locale's forms, and its
 * Read methods fall back to the caller's default when the text cannot be parsed.
 */
#include "SettingsIniFiles.h"

#include "Exception.h"
#include "FormatDateTime.h"
#include "FormatSettings.h"
#include "qvStrUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

// O_EXCL makes the existence check and the creation one step, so an existing file is never opened
// or truncated here. The mode is given to open itself, which leaves no moment at which the new
// file has wider access.
bool CreatePrivateFile(const QString& AFileName)
{
    if (AFileName.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(AFileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // An existing regular file counts as success; a directory of that name does not. errno is
    // tested first, before the QFileInfo call can change it.
    return errno == EEXIST && QFileInfo(AFileName).isFile();
}

void WritePrivateFile(const QString& AFileName, const QByteArray& AContent)
{
    // Asked before saving, because only a new file gets the private mode; a replaced file keeps
    // the permissions it had.
    const bool existed = QFileInfo::exists(AFileName);
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError::ForFile(AFileName, file.errorString());
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(AContent) != AContent.size()) {
        // The reason is taken before cancelWriting, so that the exception reports the failed
        // write. Cancelling discards the temporary file and leaves the old one untouched.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw EFCreateError::ForFile(AFileName, reason);
    }
    if (!file.commit())
        throw EFCreateError::ForFile(AFileName, file.errorString());
}

// ---------------------------------------------------------------------------

TPrivateIniFile::~TPrivateIniFile() = default;

QString TPrivateIniFile::ReadString(const QString& ASection, const QString& AIdent, const QString& ADefault) const
{
    {
        // The lock covers only the lookup in the held copy; its scope ends before the file is
        // read. The other read methods follow the same pattern.
        QMutexLocker lock(&FLock);
        if (const TMemIniFile* held = Held())
            return held->ReadString(ASection, AIdent, ADefault);
    }
    return TIniFile::ReadString(ASection, AIdent, ADefault);
}

QStringList TPrivateIniFile::ReadSection(const QString& ASection) const
{
    {
        QMutexLocker lock(&FLock);
        if (const TMemIniFile* held = Held())
            return held->ReadSection(ASection);
    }
    return TIniFile::ReadSection(ASection);
}

QStringList TPrivateIniFile::ReadSections() const
{
    {
        QMutexLocker lock(&FLock);
        if (const TMemIniFile* held = Held())
            return held->ReadSections();
    }
    return TIniFile::ReadSections();
}

QStringList TPrivateIniFile::ReadSectionValues(const QString& ASection) const
{
    {
        QMutexLocker lock(&FLock);
        if (const TMemIniFile* held = Held())
            return held->ReadSectionValues(ASection);
    }
    return TIniFile::ReadSectionValues(ASection);
}

void TPrivateIniFile::WriteString(const QString& ASection, const QString& AIdent, const QString& AValue)
{
    CheckWritable(ASection, AIdent, AValue);
    // A sentinel that no stored value can equal (values hold no line breaks).
    // The file itself is asked, not the held content: another program may
    // have changed it.
    static const QString absent = QStringLiteral("\n");
    if (TIniFile::ReadString(ASection, AIdent, absent) == AValue)
        return;
    // The file is made private before its first content is written; the
    // temporary file that then replaces it takes over its mode.
    CreatePrivateFile(FileName());
    TIniFile::WriteString(ASection, AIdent, AValue);
    RereadHeldContent();
}

void TPrivateIniFile::EraseSection(const QString& ASection)
{
    TIniFile::EraseSection(ASection);
    RereadHeldContent();
}

void TPrivateIniFile::DeleteKey(const QString& ASection, const QString& AIdent)
{
    TIniFile::DeleteKey(ASection, AIdent);
    RereadHeldContent();
}

// Runs after the base class has changed the file, so that reads during a hold see the new value.
// It takes FLock itself and must not be called with the lock held.
void TPrivateIniFile::RereadHeldContent()
{
    QMutexLocker lock(&FLock);
    if (FHolds > 0)
        ReadHeldContent();
}

void TPrivateIniFile::HoldContent()
{
    QMutexLocker lock(&FLock);
    // Only the outermost hold reads the file; nested ones just raise the count and share the same
    // copy.
    if (FHolds++ == 0)
        ReadHeldContent();
}

void TPrivateIniFile::ReleaseContent()
{
    QMutexLocker lock(&FLock);
    // A release without a matching hold is ignored, which keeps the count from going below zero.
    if (FHolds == 0)
        return;
    if (--FHolds == 0)
        FHeld.reset();
}

bool TPrivateIniFile::ContentHeld() const
{
    QMutexLocker lock(&FLock);
    return FHolds > 0;
}

void TPrivateIniFile::ReadHeldContent()
{
    // Loaded into a local object and moved in at the end, so FHeld is replaced as a whole. The
    // caller already has FLock; QMutex is not recursive, so locking again here would deadlock.
    auto held = std::make_unique<TMemIniFile>();
    try {
        held->LoadFromFile(FileName());
    } catch (const Exception&) {
        held->Clear();
    }
    FHeld = std::move(held);
}

void TPrivateMemIniFile::UpdateFile()
{
    // Has to come before the base class writes, so that a new file already has mode 0600 when it
    // receives its content.
    CreatePrivateFile(FileName());
    TMemIniFile::UpdateFile();
}

QString TPrivateMemIniFile::Text() const
{
    return GetStrings().join(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------------------

bool TSettingsValues::TryTextToFloat(const QString& AText, double& AValue)
{
    if (TCustomIniFile::TryTextToFloat(AText, AValue))
        return true;
    // Older versions wrote the user's decimal separator.
    return TStrUtils::TryStrToFloat(AText.trimmed(), AValue);
}

double TSettingsValues::ReadFloat(const TCustomIniFile& AIni, const QString& ASection, const QString& AKey,
                                  double ADefault)
{
    double value = 0;
    return TryTextToFloat(AIni.ReadString(ASection, AKey, QString()), value) ? value : ADefault;
}

namespace {

// Hours and minutes, optional seconds, with ":" or "." between them, and an
// optional 12-hour marker before or after: the forms of the common locales.
bool TryLooseTime(const QString& AText, TDateTime& AValue)
{
    // Group 1 is text before the time, groups 2 to 4 are hour, minute and optional second, and
    // group 5 is text after it. Both ends are anchored and a separator is required, so a bare "17"
    // does not match.
    static const QRegularExpression form(
        QStringLiteral("^(\\D*?)\\s*(\\d{1,2})\\s*[:.]\\s*(\\d{1,2})(?:\\s*[:.]\\s*(\\d{1,2}))?\\s*(\\D*)$"));
    const QRegularExpressionMatch match = form.match(AText.trimmed());
    if (!match.hasMatch())
        return false;
    const QString before = match.captured(1).trimmed();
    const QString after = match.captured(5).trimmed();
    if (!before.isEmpty() && !after.isEmpty())
        return false;
    // Dots and letter case are dropped, so "P.M." and "pm" compare equal. The locale's own marker
    // is normalised in the same way.
    const QString marker = (before.isEmpty() ? after : before).toCaseFolded().remove(QLatin1Char('.'));
    int hour = match.captured(2).toInt();
    const int minute = match.captured(3).toInt();
    const int second = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt();
    if (!marker.isEmpty()) {
        const TFormatSettings& settings = FormatSettings();
        auto is = [&](const QString& AName, const QString& ALocal) {
            return marker == AName || (!ALocal.isEmpty() && marker == ALocal.toCaseFolded().remove(QLatin1Char('.')));
        };
        const bool pm = is(QStringLiteral("pm"), settings.TimePMString) || marker == QStringLiteral("p");
        const bool am = is(QStringLiteral("am"), settings.TimeAMString) || marker == QStringLiteral("a");
        if ((!am && !pm) || hour < 1 || hour > 12)
            return false;
        // Taking the hour modulo 12 handles twelve o'clock: "5:00 PM" gives 5 + 12 = 17, "12:30
        // PM" gives 0 + 12 = 12, and "12:30 AM" gives 0.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    return TryEncodeTime(hour, minute, second, 0, AValue);
}

} // namespace

bool TSettingsValues::TryTextToTime(const QString& AText, TDateTime& AValue)
{
    static const QRegularExpression fixedForm(QStringLiteral("^\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d{1,3})?)?$"));
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return false;
    // Text in the fixed shape is decided here for good: if its numbers are out of range, it is not
    // tried again as a locale form.
    if (fixedForm.match(text).hasMatch())
        return TCustomIniFile::TryTextToDateTime(text, AValue);
    TDateTime value = 0;
    if (TryStrToTime(text, value) || TryLooseTime(text, value)) {
        AValue = value;
        return true;
    }
    return false;
}

TDateTime TSettingsValues::ReadTime(const TCustomIniFile& AIni, const QString& ASection, const QString& AKey,
                                    TDateTime ADefault)
{
    TDateTime value = 0;
    return TryTextToTime(AIni.ReadString(ASection, AKey, QString()), value) ? value : ADefault;
}

bool TSettingsValues::TryTextToInt64(const QString& AText, int64_t& AValue)
{
    bool ok = false;
    // toLongLong also fails on an empty text, on trailing characters such as in "12px" and on a
    // number beyond 64 bits, so ReadInt64 answers the default for these.
    const qlonglong value = AText.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return false;
    AValue = value;
    return true;
}

int64_t TSettingsValues::ReadInt64(const TCustomIniFile& AIni, const QString& ASection, const QString& AKey,
                                   int64_t ADefault)
{
    int64_t value = 0;
    return TryTextToInt64(AIni.ReadString(ASection, AKey, QString()), value) ? value : ADefault;
}

void TSettingsValues::WriteInt64(TCustomIniFile& AIni, const QString& ASection, const QString& AKey, int64_t AValue)
{
    AIni.WriteString(ASection, AKey, QString::number(static_cast<qlonglong>(AValue)));
}
