#pragma once

// A data file shared by several users, as on a database server: the users log
// in through the data-file singleton by name, and the connection opens the file
// with the embedded engine under that name (the engine trusts any name), so the
// users' rights on the file are the real ones. Further attachments under any
// name stand for other clients of the file.

#include "XoDBFileTestSupport.h"

#include "qvFIBConnection.h"

#include <memory>

class TMultiUserFileTest : public TXoDBFileTest {
protected:
    // The users of the file, with their T_User keys: SYSDBA (1), ALICE (2) and
    // BOB (3) ordinary users, CAROL (4) a super user, each with the privileges
    // of the kind and rights 0 (the default of the kind).
    void SetUp() override;

    // Logs the user in through the data-file singleton (as to a server).
    void LoginAs(const QString& AUserName);
    // Another attachment to the file under a user name (another client).
    std::unique_ptr<TqvFIBConnection> Attach(const QString& AUserName) const;
    // Runs statements as the administrator in another attachment.
    void AdminExec(const QStringList& AStatements) const;
    QVariant AdminScalar(const QString& ASQL) const;

    QString FPath;
};
