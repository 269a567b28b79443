/*
 * Prepares a data file with three further users and lets tests log in as any of them along the
 * normal server login, while the file is opened locally. SetUp fills the file through an ordinary
 * connection, closes it and only then registers TMultiUserDBFile as the singleton's class. From
 * there LoginAs passes a server name, and the connection made by CreateConn strips it and the
 * password before opening. Attach goes round the singleton and opens plain connections, which
 * AdminExec and AdminScalar use for one call each.
 */
#include "MultiUserTestSupport.h"

#include "XoDBFileSQLProvider.h"
#include "XoFirebirdDBFile.h"
#include "qvDBUtils.h"

namespace {

// Opens the file named by a data source (a server's or a local one) under the
// user's name, without a password.
class TUserNameConnection : public TqvFIBConnection {
public:
    TUserNameConnection() : TqvFIBConnection(true) {}
    void DoOpen(const QString& ADataSource, const QString& AUserName, const QString&, bool AExclusive) override
    {
        QString server;
        QString file;
        TDBUtils::ExtractDataSource(ADataSource, server, file);
        // With a server in the data source only the file part is opened; without one the source is
        // passed on as it is. The password is dropped in both cases.
        TqvFIBConnection::DoOpen(server.isEmpty() ? ADataSource : file, AUserName, QString(), AExclusive);
    }
};

class TMultiUserDBFile : public TXo5FirebirdDBFile {
    XO_DBFILE_CLASS(TMultiUserDBFile)
protected:
    std::unique_ptr<TqvConnectionBase> CreateConn() override
    {
        auto conn = std::make_unique<TUserNameConnection>();
        // This override builds the connection itself, so the key field callback has to be set
        // here.
        conn->SetOnGetKeyFields(&TXoFirebirdDBFile::GetKeyFields);
        return conn;
    }
};

} // namespace

void TMultiUserFileTest::SetUp()
{
    TXoDBFileTest::SetUp();
    FPath = MakeFile(QStringLiteral("Shared.cvqw"));
    DBFile().Open(FPath, QString());
    QStringList users;
    const struct {
        int Key;
        const char* Name;
        bool Super;
    } rows[] = {{2, "ALICE", false}, {3, "BOB", false}, {4, "CAROL", true}};
    // The marker %3 occurs twice and both places get the same value, so CAROL's row becomes (4,
    // 'CAROL', 1, 1, 0, 1, 1, 0, 0).
    for (const auto& row : rows)
        users << QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_Active, C_Super, C_ReadOnly, C_CanEditFolder, "
                                "C_CanEditLabelType, C_Rights, C_Level) VALUES (%1, '%2', 1, %3, 0, 1, %3, 0, 0)")
                     .arg(row.Key)
                     .arg(QLatin1String(row.Name))
                     .arg(int(row.Super));
    Exec(users);
    // A row in T_User gives no rights in the engine; those are granted separately, by the kind of
    // user.
    for (const auto& row : rows) {
        const QString name = QString::fromLatin1(row.Name);
        DBFile().Conn()->ExecuteMultiQuery(row.Super
                                               ? TXoDBFileSQLProvider::GetGrantPrivilegesToSuperUsersSQL(name)
                                               : TXoDBFileSQLProvider::GetGrantPrivilegesToStandardUsersSQL(name));
    }
    DBFile().TempClose();
    TXoDBFileBase::RegisterSoleClass<TMultiUserDBFile>();
}

void TMultiUserFileTest::LoginAs(const QString& AUserName)
{
    // The host is never contacted, because the connection keeps only FPath.
    DBFile().ConnectToServer(QStringLiteral("db.example.com"), FPath, AUserName, QStringLiteral("pw"), QString());
}

std::unique_ptr<TqvFIBConnection> TMultiUserFileTest::Attach(const QString& AUserName) const
{
    auto conn = std::make_unique<TqvFIBConnection>();
    conn->Open(FPath, AUserName, QString(), false);
    return conn;
}

void TMultiUserFileTest::AdminExec(const QStringList& AStatements) const
{
    std::unique_ptr<TqvFIBConnection> admin = Attach(QStringLiteral("SYSDBA"));
    // Other attachments see the statements only after the commit, and then all of them together.
    TqvTransactionScope trans(*admin);
    for (const QString& sql : AStatements)
        admin->ExecuteNonQuery(sql);
    trans.Commit();
}

QVariant TMultiUserFileTest::AdminScalar(const QString& ASQL) const
{
    std::unique_ptr<TqvFIBConnection> admin = Attach(QStringLiteral("SYSDBA"));
    // Declared after the connection and so released before it. A query without rows gives an
    // invalid QVariant.
    IDataSetSourcePtr rows = admin->ExecuteQuery(ASQL, TqvDataSetType::dstReader);
    rows->First();
    return rows->Eof() ? QVariant() : rows->Fields()[0]->Value();
}
