/*
 * Carries out account administration as SQL text on the database's own attachment. Each public
 * method builds one statement; changes go through Execute and reads through Query, and both run in
 * a transaction of their own that ends before the method returns. Names and passwords enter the
 * text only through UserIdentifier and Literal, which quote them. The manager listens to its
 * database, so every request first passes Database(), which raises once the database has gone.
 */
#include "qvFirebirdUserManager.h"

#include "qvFIBDatabase.h"

namespace {

// Doubles each apostrophe before adding the outer ones, so the text cannot end the literal early:
// O'Neil becomes 'O''Neil'. An empty text gives an empty literal.
QString Literal(const QString& AText)
{
    QString result = AText;
    result.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + result + QLatin1Char('\'');
}

QString UserIdentifier(const QString& AUserName)
{
    // Trimmed before the test, so a name of blanks alone is refused too; " bob " goes on as BOB.
    const QString name = AUserName.trimmed().toUpper();
    if (name.isEmpty())
        throw EArgumentException(QStringLiteral("A user name is needed"));
    return FbQuoteIdentifier(name);
}

QString UserSelect()
{
    // UserOf reads these columns by position, so their order must stay in step with it.
    return QStringLiteral("SELECT SEC$USER_NAME, SEC$FIRST_NAME, SEC$MIDDLE_NAME, SEC$LAST_NAME FROM SEC$USERS");
}

TDBUserInfo UserOf(const QVariantList& ARow)
{
    // A column missing from the row gives an empty text, since value() answers an invalid QVariant
    // outside the list.
    return TDBUserInfo{ARow.value(0).toString().trimmed(), ARow.value(1).toString(), ARow.value(2).toString(),
                       ARow.value(3).toString()};
}

} // namespace

TFirebirdUserManager::TFirebirdUserManager(TqvFIBDatabase* ADatabase) : FDatabase(ADatabase)
{
    FDatabase->AddListener(this);
}

TFirebirdUserManager::~TFirebirdUserManager()
{
    // FDatabase is null once the database has announced its destruction; there is no listener list
    // left to leave.
    if (FDatabase)
        FDatabase->RemoveListener(this);
}

TqvFIBDatabase& TFirebirdUserManager::Database() const
{
    if (!FDatabase)
        throw EInvalidOperation(QStringLiteral("The database of the user manager no longer exists"));
    return *FDatabase;
}

void TFirebirdUserManager::Execute(const QString& ASQL)
{
    // An exception from the statement skips the commit. The commit is part of the request: without
    // it the account change would not take effect.
    TFbAttachment& attachment = Database().Attachment();
    TFbTransaction transaction = attachment.StartTransaction();
    attachment.ExecuteImmediate(transaction.Get(), ASQL);
    transaction.Commit();
}

QList<QVariantList> TFirebirdUserManager::Query(const QString& ASQL)
{
    TFbAttachment& attachment = Database().Attachment();
    TFbTransaction transaction = attachment.StartTransaction();
    QList<QVariantList> rows;
    {
        // The inner block ends the cursor, the row buffer and the statement before the transaction
        // commits.
        TFbStatement statement = attachment.Prepare(transaction.Get(), ASQL);
        TFbMessage row(statement.OutputMetadata());
        TFbResultSet cursor = statement.OpenCursor(transaction.Get(), nullptr);
        // Each fetch overwrites the same buffer, so the values are taken out of it before the next
        // one.
        while (cursor.FetchNext(row.Data())) {
            QVariantList values;
            for (unsigned i = 0; i < row.Count(); ++i)
                values << row.Value(i, Database().TextEncoding(), attachment.Get(), transaction.Get());
            rows << values;
        }
        cursor.Close();
    }
    transaction.Commit();
    return rows;
}

void TFirebirdUserManager::AddUser(const QString& AUserName, const QString& APassword, const QVariant& /*AExtraInfo*/,
                                   const QString& AFirstName, const QString& AMiddleName, const QString& ALastName)
{
    if (APassword.isEmpty())
        throw EArgumentException(QStringLiteral("A new user needs a password"));
    // Both arguments are replaced in one pass, so a "%2" inside the user name stays text; chained
    // arg() calls would fill it with the password.
    QString sql = QStringLiteral("CREATE USER %1 PASSWORD %2").arg(UserIdentifier(AUserName), Literal(APassword));
    if (!AFirstName.isEmpty())
        sql += QStringLiteral(" FIRSTNAME ") + Literal(AFirstName);
    if (!AMiddleName.isEmpty())
        sql += QStringLiteral(" MIDDLENAME ") + Literal(AMiddleName);
    if (!ALastName.isEmpty())
        sql += QStringLiteral(" LASTNAME ") + Literal(ALastName);
    Execute(sql);
}

void TFirebirdUserManager::ModifyUser(const QString& AUserName, const QString& AFirstName, const QString& AMiddleName,
                                      const QString& ALastName, const QVariant& /*AExtraInfo*/)
{
    // All three names are written each time: an empty argument clears the stored name, so the
    // caller passes unchanged names as well.
    Execute(QStringLiteral("ALTER USER %1 FIRSTNAME %2 MIDDLENAME %3 LASTNAME %4")
                .arg(UserIdentifier(AUserName), Literal(AFirstName), Literal(AMiddleName), Literal(ALastName)));
}

void TFirebirdUserManager::ChangeUserPassword(const QString& AUserName, const QString& APassword)
{
    if (APassword.isEmpty())
        throw EArgumentException(QStringLiteral("A password is needed"));
    // The server comes first: if it refuses, the exception leaves the stored password as it was.
    Execute(QStringLiteral("ALTER USER %1 PASSWORD %2").arg(UserIdentifier(AUserName), Literal(APassword)));
    TqvFIBDatabase& database = Database();
    // A connection without a user name counts as one of SYSDBA, so changing the password of
    // "sysdba" then updates the stored one as well.
    const QString connectUser =
        database.ConnectUserName().isEmpty() ? QStringLiteral("SYSDBA") : database.ConnectUserName();
    if (AUserName.trimmed().compare(connectUser, Qt::CaseInsensitive) == 0) {
        database.Password = APassword;
        database.SetConnectPassword(APassword);
    }
}

void TFirebirdUserManager::DeleteUser(const QString& AUserName)
{
    Execute(QStringLiteral("DROP USER %1").arg(UserIdentifier(AUserName)));
}

TDBUserInfo TFirebirdUserManager::GetUser(const QString& AUserName)
{
    // Reads all accounts and compares here, ignoring letter case and outer blanks; an unknown name
    // gives a default TDBUserInfo, not an error.
    for (const QVariantList& row : Query(UserSelect())) {
        TDBUserInfo user = UserOf(row);
        if (user.Username.compare(AUserName.trimmed(), Qt::CaseInsensitive) == 0) {
            user.Username = AUserName.trimmed().toUpper();
            return user;
        }
    }
    return TDBUserInfo();
}

TDBUserInfoDynArray TFirebirdUserManager::GetUsers()
{
    TDBUserInfoDynArray result;
    for (const QVariantList& row : Query(UserSelect()))
        result << UserOf(row);
    return result;
}

bool TFirebirdUserManager::UserExists(const QString& AUserName)
{
    // A failing request raises: a server that cannot be asked is no answer.
    for (const QVariantList& row : Query(UserSelect())) {
        if (row.value(0).toString().trimmed().compare(AUserName.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList TFirebirdUserManager::GetConnectedUserNames()
{
    // One entry for each attachment, in order of attachment id: a user connected twice is listed
    // twice.
    QStringList result;
    for (const QVariantList& row : Query(QStringLiteral(
             "SELECT MON$USER FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 ORDER BY MON$ATTACHMENT_ID")))
        result << row.value(0).toString().trimmed();
    return result;
}
