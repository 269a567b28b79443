#pragma once

// A data file shared by an administrator and two standard users, filled the
// way their programs fill it: for every record kind a public and a private
// record of each standard user, tasks whose parents and subtasks belong to
// different users, and a repeating event with changed occurrences, a deleted
// occurrence and reminders. Besides the program (the data-file singleton,
// logged in as any user) a second client attaches to the same file under a
// user's own name, with that user's real privileges.
//
// The file is built once per test program and copied for every test, so each
// test starts from the same file and may change it at will.

#include "DateTimeCore.h"
#include "MultiUserTestSupport.h"
#include "qvTypes.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class TqvFIBConnection;

class TSharedFileFixture : public TMultiUserFileTest {
public:
    // The users: the administrator SYSDBA and the standard users ALICE and
    // BOB. (The file also knows CAROL, a super user, key 4.) The standard
    // users have the default rights of their kind plus removing records from
    // the recycle bin.
    static constexpr int32_t AdminID = 1;
    static constexpr int32_t AliceID = 2;
    static constexpr int32_t BobID = 3;
    static QString UserName(int32_t AUserID);
    static uint32_t StandardUserRights();

    // The task tree, each task made by its owner: ALICE's public parent with
    // BOB's private subtask (which has a public subtask of BOB's) and ALICE's
    // public subtask; BOB's private parent with ALICE's public subtask (made
    // while the parent was still public).
    struct TTaskTree {
        int32_t AliceParent = NullID;
        int32_t BobPrivateChild = NullID;
        int32_t BobGrandchild = NullID;
        int32_t AliceChild = NullID;
        int32_t BobPrivateParent = NullID;
        int32_t AliceChildOfBob = NullID;
    };

    // ALICE's public weekly event "Review", Mondays 09:00-10:00 from
    // 7 January 2030, ten times, reminding 15 minutes before: the second
    // occurrence moved to 11:00 with its own subject, the third with its
    // reminder switched off, the fourth deleted. The program's clock stands at
    // 1 January 2030 12:00 while the file is built, and during each test.
    struct TSeries {
        int32_t Key = NullID;
        QList<TDateTime> Occurrences; // the ten scheduled times
        TDateTime Moved = 0;          // the second occurrence's scheduled time
        TDateTime Silent = 0;         // the third's
        TDateTime Deleted = 0;        // the fourth's
        QString MovedSubject;
    };
    static TDateTime Clock();

protected:
    void SetUp() override;
    void TearDown() override;

    // The key of the record of the kind (info type id 1 to 11) that the user
    // made, public or private.
    int32_t RecordKey(int32_t AInfoTypeID, int32_t AOwnerID, bool APrivate) const;
    // Its name: "Alice private Notes" (the kind's plural name).
    static QString RecordName(int32_t AInfoTypeID, int32_t AOwnerID, bool APrivate);
    const TTaskTree& Tasks() const;
    const TSeries& Series() const;

    // A new record of the kind (1 to 11) with the name, stored by the
    // program's logged-in user; answers its key.
    static int32_t SaveNewRecord(int32_t AInfoTypeID, const QString& AName, bool APrivate = false,
                                 int32_t AParentID = NullID);

    // The program logged in as the user (as to a server).
    void LoginAs(int32_t AUserID);
    using TMultiUserFileTest::LoginAs;
    // The program's file closed (nothing happens when it is closed).
    void Logout();

    // The file as it was built again, for the next case of a table: the
    // program logged out, the second clients closed.
    void RestoreFile();

    // The second client: a connection of its own to the file under the user's
    // name, opened on first use and closed when the test ends.
    TqvFIBConnection& OtherClient(int32_t AUserID = BobID);
    void CloseOtherClients();
    // Statements of the second client in one transaction.
    void OtherClientExec(const QStringList& AStatements, int32_t AUserID = BobID);

    // What the administrator sees, on an attachment of its own.
    QList<int32_t> AdminKeys(const QString& ASQL) const;
    int AdminCount(const QString& AFromWhere) const;

public:
    // What the built file holds, kept for the tests after the first.
    struct TContent;

private:
    static void Build(TSharedFileFixture& AFixture, TContent& AContent);
    static const TContent& Content();
    std::map<int32_t, std::unique_ptr<TqvFIBConnection>> FClients;
};
