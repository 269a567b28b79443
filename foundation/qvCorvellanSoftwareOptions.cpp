/*
 * Keeps settings as named values in the sections of an ini store, which is either the shared file
 * or a text held in memory, as the constructor chooses. A property is a getter and setter pair
 * over the private read and write helpers, so both halves must agree on section, key and encoding.
 * Text is stored plain, as hex digits or, for the administrator password, encrypted. The write
 * helpers first see to it that the file exists with private permissions, then hand the value to
 * the ini class.
 */
#include "qvCorvellanSoftwareOptions.h"

#include "Exception.h"
#include "IniFiles.h"
#include "qvAESFacade.h"
#include "qvFileUtils.h"
#include "qvSole.h"
#include "qvTypes.h"

#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString SGeneral = QStringLiteral("General");
const QString SCSServer = QStringLiteral("CSServer");
const QString SNatMapping = QStringLiteral("NatMapping");

// The holder is built on the first call rather than at program start, so it does not depend on the
// order in which static objects of other units are constructed.
TSoleHolder<TCSOptions>& Holder()
{
    static TSoleHolder<TCSOptions> holder;
    return holder;
}

// Accepts ASCII digits and letters only; QChar's own digit test would also take digits of other
// scripts. Empty text answers true, so DecodeHexValue tests for it separately.
bool IsHexText(const QString& AText)
{
    for (QChar c : AText) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f')))
            return false;
    }
    return true;
}

} // namespace

TCSOptions::TCSOptions()
    : FIniFile(std::make_unique<TIniFile>(TFileUtils::GetCorvellanSoftwareOptionsFile())), FOnFile(true)
{
}

// FOnFile keeps its initial false here, which makes EnsurePrivateFile return before it touches the
// disk.
TCSOptions::TCSOptions(const QString& AContent) : FIniFile(std::make_unique<TMemIniFile>())
{
    // The cast is valid because the member was made as a TMemIniFile just above. In the pattern
    // "\r\n" must stand first: "a\r\nb" then splits into "a" and "b", while a single "\r" tried
    // first would put an empty line between them.
    static_cast<TMemIniFile*>(FIniFile.get())
        ->SetStrings(AContent.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
}

// Defined here and not in the header, where TCustomIniFile is only declared: the unique_ptr needs
// the complete type to delete it.
TCSOptions::~TCSOptions() = default;

TCSOptions* TCSOptions::Sole(bool ACreate)
{
    return Holder().Get(ACreate);
}

QString TCSOptions::FactorySYSDBAPassword()
{
    return QStringLiteral("plumtrace");
}

QString TCSOptions::SYSDBAPasswordKeyText()
{
    return QStringLiteral("{C3D9A2E1-6B4F-4E8D-B1A7-2F9E0C5D8B36}");
}

// For example, "4142" is four hex digits and gives the bytes 41 and 42, "AB". "abc" has an odd
// length and "host" holds letters beyond F, so both come back unchanged.
QString TCSOptions::DecodeHexValue(const QString& AStored)
{
    if (AStored.isEmpty() || AStored.size() % 2 != 0 || !IsHexText(AStored))
        return AStored;
    return HexToString(AStored);
}

void TCSOptions::EnsurePrivateFile()
{
    if (!FOnFile)
        return;
    // The encoded name needs a variable of its own, because open gets a pointer into its bytes.
    const QByteArray path = QFile::encodeName(FIniFile->FileName());
    // Made with owner-only permissions before anything is written into it; the ini
    // class keeps a file's permissions when it replaces it.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // A negative result is the normal case once the file exists: O_EXCL makes open fail then, so
    // its contents and permissions stay untouched. The descriptor serves only to create the file
    // and is closed at once.
    if (fd >= 0)
        ::close(fd);
}

QString TCSOptions::ReadString(const QString& ASection, const QString& AKey) const
{
    // An absent key and a key with an empty value both read as empty text; ID and the password
    // methods take that to mean "not stored".
    return FIniFile->ReadString(ASection, AKey, QString());
}

void TCSOptions::WriteString(const QString& ASection, const QString& AKey, const QString& AValue)
{
    // Must come before the write. If the ini class created the file first, O_EXCL would fail
    // afterwards and the owner-only mode would never be applied.
    EnsurePrivateFile();
    FIniFile->WriteString(ASection, AKey, AValue);
}

QString TCSOptions::ReadHex(const QString& ASection, const QString& AKey) const
{
    return DecodeHexValue(ReadString(ASection, AKey));
}

// Goes through WriteString and so gets the private file from there. Hex digits also keep line
// breaks and outer spaces of the value out of the ini line.
void TCSOptions::WriteHex(const QString& ASection, const QString& AKey, const QString& AValue)
{
    WriteString(ASection, AKey, StringToHex(AValue));
}

int32_t TCSOptions::ReadInteger(const QString& ASection, const QString& AKey, int32_t ADefault) const
{
    return FIniFile->ReadInteger(ASection, AKey, ADefault);
}

void TCSOptions::WriteInteger(const QString& ASection, const QString& AKey, int32_t AValue)
{
    // This helper calls the ini class directly, not through WriteString, so it has to prepare the
    // file itself; a new write helper must do the same.
    EnsurePrivateFile();
    FIniFile->WriteInteger(ASection, AKey, AValue);
}

bool TCSOptions::ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const
{
    return FIniFile->ReadBool(ASection, AKey, ADefault);
}

void TCSOptions::WriteBool(const QString& ASection, const QString& AKey, bool AValue)
{
    EnsurePrivateFile();
    FIniFile->WriteBool(ASection, AKey, AValue);
}

// ---- General ----

QString TCSOptions::ID()
{
    QString id = ReadString(SGeneral, QStringLiteral("ID"));
    if (id.isEmpty()) {
        // Id128 is the form without braces and dashes, which gives the 32 digits.
        id = QUuid::createUuid().toString(QUuid::Id128).toLower();
        // Storing the new ID at once makes later calls answer the same one; this write is why the
        // getter is not const. Over a memory text the ID lasts only as long as the object.
        SetID(id);
    }
    return id;
}

void TCSOptions::SetID(const QString& AValue)
{
    WriteString(SGeneral, QStringLiteral("ID"), AValue);
}

QString TCSOptions::Email() const
{
    return ReadHex(SGeneral, QStringLiteral("Email"));
}

void TCSOptions::SetEmail(const QString& AValue)
{
    WriteHex(SGeneral, QStringLiteral("Email"), AValue);
}

QString TCSOptions::IP() const
{
    return ReadString(SGeneral, QStringLiteral("IP"));
}

void TCSOptions::SetIP(const QString& AValue)
{
    WriteString(SGeneral, QStringLiteral("IP"), AValue);
}

QString TCSOptions::LocalIP() const
{
    return ReadString(SGeneral, QStringLiteral("LocalIP"));
}

void TCSOptions::SetLocalIP(const QString& AValue)
{
    WriteString(SGeneral, QStringLiteral("LocalIP"), AValue);
}

QString TCSOptions::HostName() const
{
    return ReadHex(SGeneral, QStringLiteral("HostName"));
}

void TCSOptions::SetHostName(const QString& AValue)
{
    WriteHex(SGeneral, QStringLiteral("HostName"), AValue);
}

int32_t TCSOptions::DBPort() const
{
    return ReadInteger(SGeneral, QStringLiteral("DBPort"), DefaultDBPort);
}

void TCSOptions::SetDBPort(int32_t AValue)
{
    WriteInteger(SGeneral, QStringLiteral("DBPort"), AValue);
}

int32_t TCSOptions::DBAuxPort() const
{
    // The default follows the stored main port: with neither key present it is 3050 + 1 = 3051,
    // with DBPort stored as 4000 it is 4001. Once stored, the value no longer moves with DBPort.
    return ReadInteger(SGeneral, QStringLiteral("DBAuxPort"), DBPort() + 1);
}

void TCSOptions::SetDBAuxPort(int32_t AValue)
{
    WriteInteger(SGeneral, QStringLiteral("DBAuxPort"), AValue);
}

QString TCSOptions::DBFile() const
{
    return ReadHex(SGeneral, QStringLiteral("DBFile"));
}

void TCSOptions::SetDBFile(const QString& AValue)
{
    WriteHex(SGeneral, QStringLiteral("DBFile"), AValue);
}

// Tests presence only and decrypts nothing, so it is also true for a value that
// StoredSYSDBAPassword cannot read.
bool TCSOptions::HasStoredSYSDBAPassword() const
{
    return !ReadString(SGeneral, QStringLiteral("SDP")).isEmpty();
}

std::optional<QString> TCSOptions::StoredSYSDBAPassword() const
{
    const QString stored = ReadString(SGeneral, QStringLiteral("SDP"));
    if (stored.isEmpty())
        return std::nullopt;
    // Key text, key size and both flags must equal those in SetSYSDBAPassword; a change on one
    // side alone makes stored passwords unreadable.
    return TryDecryptString(stored, SYSDBAPasswordKeyText(), TAESKeySize::ks128, true, true);
}

// Presence is tested first to keep two cases apart that StoredSYSDBAPassword answers alike with no
// value: nothing stored gives the factory default, an unreadable value gives empty text.
QString TCSOptions::SYSDBAPassword() const
{
    if (!HasStoredSYSDBAPassword())
        return FactorySYSDBAPassword();
    return StoredSYSDBAPassword().value_or(QString());
}

void TCSOptions::SetSYSDBAPassword(const QString& AValue)
{
    WriteString(SGeneral, QStringLiteral("SDP"),
                EncryptString(AValue, SYSDBAPasswordKeyText(), TAESKeySize::ks128, true, true));
}

bool TCSOptions::FB21UpgradedToFB25Done() const
{
    return ReadBool(SGeneral, QStringLiteral("FB21UpgradedToFB25Done"), false);
}

void TCSOptions::SetFB21UpgradedToFB25Done(bool AValue)
{
    WriteBool(SGeneral, QStringLiteral("FB21UpgradedToFB25Done"), AValue);
}

// ---- CSServer ----

QString TCSOptions::CSServerEmail() const
{
    // This section reuses key names of "General", such as Email, IP and DBPort, so the section
    // constant alone keeps the two sets of values apart.
    return ReadHex(SCSServer, QStringLiteral("Email"));
}

void TCSOptions::SetCSServerEmail(const QString& AValue)
{
    WriteHex(SCSServer, QStringLiteral("Email"), AValue);
}

QString TCSOptions::CSServerIP() const
{
    return ReadString(SCSServer, QStringLiteral("IP"));
}

void TCSOptions::SetCSServerIP(const QString& AValue)
{
    WriteString(SCSServer, QStringLiteral("IP"), AValue);
}

QString TCSOptions::CSServerLocalIP() const
{
    return ReadString(SCSServer, QStringLiteral("LocalIP"));
}

void TCSOptions::SetCSServerLocalIP(const QString& AValue)
{
    WriteString(SCSServer, QStringLiteral("LocalIP"), AValue);
}

QString TCSOptions::CSServerHostName() const
{
    return ReadHex(SCSServer, QStringLiteral("HostName"));
}

void TCSOptions::SetCSServerHostName(const QString& AValue)
{
    WriteHex(SCSServer, QStringLiteral("HostName"), AValue);
}

int32_t TCSOptions::CSServerDBPort() const
{
    // Falls back to the constant, not to DBPort of "General": the two ports are independent.
    return ReadInteger(SCSServer, QStringLiteral("DBPort"), DefaultDBPort);
}

void TCSOptions::SetCSServerDBPort(int32_t AValue)
{
    WriteInteger(SCSServer, QStringLiteral("DBPort"), AValue);
}

QString TCSOptions::CSServerDBFile() const
{
    return ReadHex(SCSServer, QStringLiteral("DBFile"));
}

void TCSOptions::SetCSServerDBFile(const QString& AValue)
{
    WriteHex(SCSServer, QStringLiteral("DBFile"), AValue);
}

TDateTime TCSOptions::LastSyncIPDate() const
{
    // The date is kept as a whole number of days, so the null date is turned into an integer too
    // when it serves as the default.
    return ReadInteger(SCSServer, QStringLiteral("LastSyncIPDate"), int32_t(NullDateTime));
}

void TCSOptions::SetLastSyncIPDate(TDateTime AValue)
{
    // Cuts the time of day off toward zero: 45000.75 becomes 45000.
    const double day = std::trunc(AValue);
    // The range is checked before the cast, since converting a double that does not fit into
    // int32_t is undefined. Written as a negated "inside" test, it also catches NaN, for which
    // both comparisons are false.
    if (!(day >= std::numeric_limits<int32_t>::min() && day <= std::numeric_limits<int32_t>::max()))
        throw EArgumentOutOfRangeException(QStringLiteral("The date %1 cannot be stored").arg(AValue));
    WriteInteger(SCSServer, QStringLiteral("LastSyncIPDate"), int32_t(day));
}

bool TCSOptions::AllowRemoteAccess() const
{
    // An absent key counts as allowed; only a stored false turns it off.
    return ReadBool(SCSServer, QStringLiteral("AllowRemoteAccess"), true);
}

void TCSOptions::SetAllowRemoteAccess(bool AValue)
{
    WriteBool(SCSServer, QStringLiteral("AllowRemoteAccess"), AValue);
}

// ---- NatMapping ----

#define CS_NAT_BOOL(AName, AKey, ADefault)                                                                             \
    bool TCSOptions::AName() const                                                                                     \
    {                                                                                                                  \
        return ReadBool(SNatMapping, QStringLiteral(AKey), ADefault);                                                  \
    }                                                                                                                  \
    void TCSOptions::Set##AName(bool AValue)                                                                           \
    {                                                                                                                  \
        WriteBool(SNatMapping, QStringLiteral(AKey), AValue);                                                          \
    }
// These integers read as -1 when not stored, so no default port is assumed for a mapping.
#define CS_NAT_INT(AName, AKey)                                                                                        \
    int32_t TCSOptions::AName() const                                                                                  \
    {                                                                                                                  \
        return ReadInteger(SNatMapping, QStringLiteral(AKey), -1);                                                     \
    }                                                                                                                  \
    void TCSOptions::Set##AName(int32_t AValue)                                                                        \
    {                                                                                                                  \
        WriteInteger(SNatMapping, QStringLiteral(AKey), AValue);                                                       \
    }
#define CS_NAT_TEXT(AName, AKey)                                                                                       \
    QString TCSOptions::AName() const                                                                                  \
    {                                                                                                                  \
        return ReadString(SNatMapping, QStringLiteral(AKey));                                                          \
    }                                                                                                                  \
    void TCSOptions::Set##AName(const QString& AValue)                                                                 \
    {                                                                                                                  \
        WriteString(SNatMapping, QStringLiteral(AKey), AValue);                                                        \
    }

// Each line expands to a getter and a setter: this one gives NatMappingSuccess and
// SetNatMappingSuccess over the key "Success". The key must be a string literal because
// QStringLiteral needs one, and the names must match the header's declarations.
CS_NAT_BOOL(NatMappingSuccess, "Success", false)
CS_NAT_BOOL(DeleteNatMappingSuccess, "DeleteSuccess", false)
CS_NAT_TEXT(NatMappingLocalIP, "LocalIP")
CS_NAT_INT(NatMappingDBPort, "DBPort")
CS_NAT_INT(NatMappingDBAuxPort, "DBAuxPort")
CS_NAT_TEXT(NatMappingRouterName, "RouterName")
CS_NAT_TEXT(NatMappingRouterLocation, "RouterLocation")
CS_NAT_TEXT(NatMappingRouterUSN, "RouterUSN")
CS_NAT_TEXT(NatMappingRouterIP, "RouterIP")
CS_NAT_INT(NatMappingRouterPort, "RouterPort")
CS_NAT_TEXT(NatMappingRouterURL, "RouterURL")
CS_NAT_TEXT(NatMappingURLBase, "URLBase")
CS_NAT_TEXT(NatMappingControlURL, "ControlURL")
CS_NAT_TEXT(NatMappingServiceType, "ServiceType")

#undef CS_NAT_BOOL
#undef CS_NAT_INT
#undef CS_NAT_TEXT
