/*
 * Maps each kind of login to a section and an argument text, and reads or writes the secret under
 * that pair through a TRememberedPasswordManager on one ini file. Get and Set make a new manager
 * for each call, so nothing is carried from one call to the next. Saving and lookup have to build
 * the argument in the same way, or an entry is not found again. The service class passes the
 * server and cloud lookups on to the data files.
 */
#include "XoRememberedPasswordManager.h"

#include "AppInfo.h"
#include "Options.h"
#include "XoDBFileServices.h"
#include "qvDBUtils.h"
#include "qvRememberedPasswordManager.h"

#include <QStringList>

#include <cctype>
#include <memory>

namespace {

const QString FileSection = QStringLiteral("File");
const QString HistorySection = QStringLiteral("History");
const QString ServerSection = QStringLiteral("Server");
const QString CloudSection = QStringLiteral("Cloud");
const QString CRLF = QStringLiteral("\r\n");

// For "srv" and "db" the result is "srv", CRLF, "db", CRLF, and a letter added by the caller then
// stands after the last CRLF. With an empty addition the result is plain "srv", so the letter
// follows directly, as in "srvu".
QString Join(const QString& AArgument, const QString& AAddition)
{
    return AAddition.isEmpty() ? AArgument : AArgument + CRLF + AAddition + CRLF;
}

QString ServerUserArgument(const QString& AServer, const QString& ADatabaseFile)
{
    return Join(AServer, ADatabaseFile) + QLatin1Char('u');
}

QString ServerPasswordArgument(const QString& AServer, const QString& ADatabaseFile)
{
    return Join(AServer, ADatabaseFile) + QLatin1Char('p');
}

// The server is passed as the addition to an empty argument, so the text starts with CRLF: "srv"
// gives CRLF, "srv", CRLF, "f". This keeps it apart from the user name and password entries, which
// start with the server name.
QString ServerFileArgument(const QString& AServer)
{
    return Join(QString(), AServer) + QLatin1Char('f');
}

QString Get(const QString& ASection, const QString& AArgument)
{
    return TRememberedPasswordManager(TXoRememberedPasswordManager::RememberedPasswordsFile())
        .GetPassword(ASection, AArgument);
}

// SetPassword changes the entry in this local manager only; Save has to follow before the manager
// goes out of scope, or the change is lost.
void Set(const QString& ASection, const QString& AArgument, const QString& APassword)
{
    TRememberedPasswordManager manager(TXoRememberedPasswordManager::RememberedPasswordsFile());
    manager.SetPassword(ASection, AArgument, APassword);
    manager.Save();
}

// What the data files ask of the remembered logins.
class TXoRememberedPasswordsService : public IXoRememberedPasswords {
public:
    QString GetUsernameForConnectServer(const QString& AServer, const QString& ADatabaseFile) override
    {
        return TXoRememberedPasswordManager::GetUsernameForConnectServer(AServer, ADatabaseFile);
    }
    QString GetPasswordForConnectServer(const QString& AServer, const QString& ADatabaseFile) override
    {
        return TXoRememberedPasswordManager::GetPasswordForConnectServer(AServer, ADatabaseFile);
    }
    QString GetUsernameForConnectCloud(const QString& ACloudAccountID) override
    {
        return TXoRememberedPasswordManager::GetUsernameForConnectCloud(ACloudAccountID);
    }
    QString GetPasswordForConnectCloud(const QString& ACloudAccountID) override
    {
        return TXoRememberedPasswordManager::GetPasswordForConnectCloud(ACloudAccountID);
    }
};

} // namespace

QString TXoRememberedPasswordManager::RememberedPasswordsFile()
{
    // The name is appended without a separator, so AppDataPath has to end with one for the file to
    // lie in that folder.
    return TAppInfo::AppDataPath() + QStringLiteral("LoginInfo.ini");
}

QString TXoRememberedPasswordManager::GetPasswordForOpenFile(const QString& AFile)
{
    return Get(FileSection, AFile);
}

void TXoRememberedPasswordManager::SavePasswordForOpenFile(const QString& AFile, const QString& APassword)
{
    Set(FileSection, AFile, APassword);
}

QString TXoRememberedPasswordManager::GetPasswordForHistoryFile(const QString& AFile)
{
    return Get(HistorySection, AFile);
}

void TXoRememberedPasswordManager::SavePasswordForHistoryFile(const QString& AFile, const QString& APassword)
{
    Set(HistorySection, AFile, APassword);
}

QString TXoRememberedPasswordManager::GetUsernameForConnectServer(const QString& AServer, const QString& ADatabaseFile)
{
    return Get(ServerSection, ServerUserArgument(AServer, ADatabaseFile));
}

QString TXoRememberedPasswordManager::GetPasswordForConnectServer(const QString& AServer, const QString& ADatabaseFile)
{
    return Get(ServerSection, ServerPasswordArgument(AServer, ADatabaseFile));
}

void TXoRememberedPasswordManager::SaveUsernameAndPasswordForConnectServer(const QString& AServer,
                                                                           const QString& ADatabaseFile,
                                                                           const QString& AUsername,
                                                                           const QString& APassword)
{
    // Both entries go through one manager and one Save, so the user name and its password reach
    // the file in the same write.
    TRememberedPasswordManager manager(RememberedPasswordsFile());
    manager.SetPassword(ServerSection, ServerUserArgument(AServer, ADatabaseFile), AUsername);
    manager.SetPassword(ServerSection, ServerPasswordArgument(AServer, ADatabaseFile), APassword);
    manager.Save();
}

QString TXoRememberedPasswordManager::GetPasswordForUser(const QString& AServer, const QString& ADatabaseFile,
                                                         const QString& AUsername)
{
    // The colon keeps the addition from being empty, so Join uses its long form even without a
    // database file: "srv", "" and "ann" give "srv", CRLF, ":ann", CRLF, "p". SavePasswordForUser
    // must build exactly the same text.
    return Get(ServerSection, Join(AServer, ADatabaseFile + QLatin1Char(':') + AUsername) + QLatin1Char('p'));
}

void TXoRememberedPasswordManager::SavePasswordForUser(const QString& AServer, const QString& ADatabaseFile,
                                                       const QString& AUsername, const QString& APassword)
{
    Set(ServerSection, Join(AServer, ADatabaseFile + QLatin1Char(':') + AUsername) + QLatin1Char('p'), APassword);
}

QString TXoRememberedPasswordManager::GetDatabaseFileForConnectServer(const QString& AServer)
{
    // An entry that is malformed comes back from HexToDatabaseFile as empty text, just like an
    // empty one, so both cases fall through to the recently used list.
    const QString databaseFile = HexToDatabaseFile(Get(ServerSection, ServerFileArgument(AServer)));
    if (!databaseFile.isEmpty())
        return databaseFile;
    QStringList recentFiles;
    TOptions::Sole()->LoadRecentFiles(recentFiles);
    // The first match ends the search, so the result is the most recent file only as long as the
    // list comes with the newest entry first.
    for (const QString& dataSource : recentFiles) {
        if (TDBUtils::IsCloudDataSource(dataSource))
            continue;
        QString server, file;
        TDBUtils::ExtractDataSource(dataSource, server, file);
        // Without this check an entry that names only the server would end the search with an
        // empty result, although a later entry may name a file.
        if (file.isEmpty())
            continue;
        if (server.compare(AServer, Qt::CaseInsensitive) == 0)
            return file;
    }
    return QString();
}

void TXoRememberedPasswordManager::SaveDatabaseFileForConnectServer(const QString& AServer,
                                                                    const QString& ADatabaseFile)
{
    Set(ServerSection, ServerFileArgument(AServer), DatabaseFileToHex(ADatabaseFile));
}

QString TXoRememberedPasswordManager::GetUsernameForConnectCloud(const QString& ACloudAccountID)
{
    // The letter is put straight behind the account: "acct" gives "acctu" here and "acctp" for the
    // password.
    return Get(CloudSection, ACloudAccountID + QLatin1Char('u'));
}

QString TXoRememberedPasswordManager::GetPasswordForConnectCloud(const QString& ACloudAccountID)
{
    return Get(CloudSection, ACloudAccountID + QLatin1Char('p'));
}

void TXoRememberedPasswordManager::SaveUsernameAndPasswordForConnectCloud(const QString& ACloudAccountID,
                                                                          const QString& AUsername,
                                                                          const QString& APassword)
{
    TRememberedPasswordManager manager(RememberedPasswordsFile());
    manager.SetPassword(CloudSection, ACloudAccountID + QLatin1Char('u'), AUsername);
    manager.SetPassword(CloudSection, ACloudAccountID + QLatin1Char('p'), APassword);
    manager.Save();
}

QString TXoRememberedPasswordManager::GetPasswordForCloudUser(const QString& ACloudAccountID, const QString& AUsername)
{
    // A user's password has a longer argument than the account's own: "acct" and "ann" give
    // "acct", CRLF, "ann", CRLF, "p". With an empty user name Join returns the account alone, and
    // the lookup reads "acctp", the same entry as GetPasswordForConnectCloud.
    return Get(CloudSection, Join(ACloudAccountID, AUsername) + QLatin1Char('p'));
}

void TXoRememberedPasswordManager::SavePasswordForCloudUser(const QString& ACloudAccountID, const QString& AUsername,
                                                            const QString& APassword)
{
    Set(CloudSection, Join(ACloudAccountID, AUsername) + QLatin1Char('p'), APassword);
}

QString TXoRememberedPasswordManager::DatabaseFileToHex(const QString& ADatabaseFile)
{
    QString result;
    result.reserve(ADatabaseFile.size() * 4);
    // Each code unit is padded to four digits, so the text can be cut up again without separators:
    // "a\" becomes "0061005C". A character outside the basic plane is two units and takes eight
    // digits.
    for (const QChar unit : ADatabaseFile)
        result += QStringLiteral("%1").arg(unit.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return result;
}

QString TXoRememberedPasswordManager::HexToDatabaseFile(const QString& AHex)
{
    // A length that is not a multiple of four cannot come from DatabaseFileToHex. Empty input
    // passes this test, skips the loop and gives empty text as well.
    if (AHex.size() % 4 != 0)
        return QString();
    QString result;
    result.reserve(AHex.size() / 4);
    for (qsizetype i = 0; i < AHex.size(); i += 4) {
        const QString digits = AHex.mid(i, 4);
        // The digits are checked one by one because toUInt alone is more lenient: it would also
        // take "0x61" or a group with leading blanks. The range test comes first since isxdigit is
        // defined only for values that fit an unsigned char.
        for (const QChar digit : digits)
            if (digit.unicode() > 0x7F || !std::isxdigit(digit.unicode()))
                return QString();
        bool ok = false;
        const uint value = digits.toUInt(&ok, 16);
        if (!ok)
            return QString();
        result += QChar(static_cast<char16_t>(value));
    }
    return result;
}

void TXoRememberedPasswordManager::Register()
{
    // The service object holds no data of its own; its methods end in the static functions above.
    TXoDBFileServices::SetRememberedPasswords(std::make_shared<TXoRememberedPasswordsService>());
}
