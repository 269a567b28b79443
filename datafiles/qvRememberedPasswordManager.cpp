#include "qvRememberedPasswordManager.h"

#include "SettingsIniFiles.h"
#include "qvAESFacade.h"
#include "qvEncryption.h"
#include "qvStrUtils.h"

namespace {

// Starts the stored form of a text the scrambler cannot carry. No code page
// decodes to a noncharacter, so no scrambled text begins with it.
constexpr QChar WholeTextMarker(0xFDD0);

QString ArgumentSection(const QString& ASection)
{
    return ASection + QStringLiteral("-a");
}

QString PasswordSection(const QString& ASection)
{
    return ASection + QStringLiteral("-p");
}

// The position of the stored argument, letter case ignored; -1 when absent.
qsizetype IndexOfArgument(const QStringList& AArguments, const QString& AEncodedArgument)
{
    for (qsizetype i = 0; i < AArguments.size(); ++i)
        if (AArguments.at(i).compare(AEncodedArgument, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

TRememberedPasswordManager::TRememberedPasswordManager(const QString& ARememberedPasswordsFile)
    : FRememberedPasswordsFile(std::make_unique<TPrivateMemIniFile>(ARememberedPasswordsFile))
{
}

TRememberedPasswordManager::~TRememberedPasswordManager() = default;

int32_t TRememberedPasswordManager::GetSeed(const QString& ASection, const QString& AArgument)
{
    int32_t code = 0;
    if (!AArgument.isEmpty())
        code = AArgument.at(0).unicode();
    else if (!ASection.isEmpty())
        code = ASection.at(0).unicode();
    return code == 0 ? 1 : code;
}

QString TRememberedPasswordManager::GetKey(const QString& ASection, const QString& AArgument)
{
    QString source = AArgument;
    if (source.isEmpty())
        source = ASection;
    if (source.isEmpty())
        source = QStringLiteral("0");
    return TStrUtils::ANSIStrToHexStr(source).left(16);
}

QString TRememberedPasswordManager::EncodeText(const QString& ASection, const QString& AArgument, const QString& AText)
{
    const int32_t seed = GetSeed(ASection, AArgument);
    QString plain = TqvEncryption::EncodePrintStr(AText, seed);
    if (TqvEncryption::DecodePrintStr(plain, seed) != AText)
        plain = WholeTextMarker + AText;
    return EncryptString(plain, GetKey(ASection, AArgument), TAESKeySize::ks256, true, true);
}

QString TRememberedPasswordManager::DecodeText(const QString& ASection, const QString& AArgument,
                                               const QString& AEncoded)
{
    const QString plain = DecryptString(AEncoded, GetKey(ASection, AArgument), TAESKeySize::ks256, true, true);
    if (plain.startsWith(WholeTextMarker))
        return plain.mid(1);
    return TqvEncryption::DecodePrintStr(plain, GetSeed(ASection, AArgument));
}

void TRememberedPasswordManager::ReadLists(const QString& ASection, QStringList& AArguments,
                                           QStringList& APasswords) const
{
    AArguments.clear();
    APasswords.clear();
    const QString passwordSection = PasswordSection(ASection);
    for (const QString& line : FRememberedPasswordsFile->ReadSectionValues(ArgumentSection(ASection))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? line : line.left(equals);
        AArguments.append(equals < 0 ? QString() : line.mid(equals + 1));
        APasswords.append(FRememberedPasswordsFile->ReadString(passwordSection, key, QString()));
    }
}

void TRememberedPasswordManager::WriteLists(const QString& ASection, const QStringList& AArguments,
                                            const QStringList& APasswords)
{
    const QString argumentSection = ArgumentSection(ASection);
    const QString passwordSection = PasswordSection(ASection);
    FRememberedPasswordsFile->EraseSection(argumentSection);
    FRememberedPasswordsFile->EraseSection(passwordSection);
    for (qsizetype i = 0; i < AArguments.size(); ++i) {
        const QString key = QString::number(i + 1);
        FRememberedPasswordsFile->WriteString(argumentSection, key, AArguments.at(i));
        FRememberedPasswordsFile->WriteString(passwordSection, key, APasswords.at(i));
    }
}

QString TRememberedPasswordManager::GetPassword(const QString& ASection, const QString& AArgument) const
{
    const QString encodedArgument = EncodeText(ASection, AArgument, AArgument);
    QStringList arguments, passwords;
    ReadLists(ASection, arguments, passwords);
    const qsizetype index = IndexOfArgument(arguments, encodedArgument);
    if (index < 0)
        return QString();
    return DecodeText(ASection, AArgument, passwords.at(index));
}

void TRememberedPasswordManager::SetPassword(const QString& ASection, const QString& AArgument,
                                             const QString& APassword)
{
    const QString encodedArgument = EncodeText(ASection, AArgument, AArgument);
    const QString encodedPassword = EncodeText(ASection, AArgument, APassword);
    QStringList arguments, passwords;
    ReadLists(ASection, arguments, passwords);
    const qsizetype index = IndexOfArgument(arguments, encodedArgument);
    if (index >= 0) {
        if (APassword.isEmpty()) {
            arguments.removeAt(index);
            passwords.removeAt(index);
        } else {
            passwords[index] = encodedPassword;
        }
    } else if (!APassword.isEmpty()) {
        arguments.append(encodedArgument);
        passwords.append(encodedPassword);
    }
    WriteLists(ASection, arguments, passwords);
}

void TRememberedPasswordManager::ClearPassword(const QString& ASection, const QString& AArgument)
{
    SetPassword(ASection, AArgument, QString());
}

void TRememberedPasswordManager::Save()
{
    FRememberedPasswordsFile->UpdateFile();
}
