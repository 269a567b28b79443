#pragma once

// The event and task file on a real Firebird server that the test starts, for
// the tests of what users of a shared file tell each other through database
// events.

#include "EventTaskTestSupport.h"
#include "FirebirdTestServer.h"
#include "ServerOptionsScope.h"
#include "qvFIBConnection.h"

#include <QString>

#include <functional>
#include <memory>

// Counts the events it hears.
class TEventCounter {
public:
    void Heard() { ++Count; }
    int Count = 0;
};

// Runs the event loop until the condition holds (true) or the limit passed
// (false).
bool ProcessEventsUntil(const std::function<bool()>& ACondition, int ALimitMs = 10000);

// A new file on the server with the users ALICE (2) and BOB (3), whose
// passwords are their names followed by "-pw", made through a plain attachment
// of the administrator. The fixture's data file object is closed; the options'
// database port points at the server until the test ends.
class TEventTaskServerFileTest : public TEventTaskFileTest {
protected:
    void SetUp() override;
    // Drops FBob, closes the data file, puts the options back and stops the
    // server.
    void TearDown() override;

    // A plain attachment of a user (by name) to the file.
    std::unique_ptr<TqvFIBConnection> Attach(const QString& AUser);

    static const QString AdminPassword;
    std::unique_ptr<TFirebirdTestServer> FServer;
    // Bob's program, when the test attaches it.
    std::unique_ptr<TqvFIBConnection> FBob;
    QString FPath;

private:
    std::unique_ptr<TServerOptionsScope> FServerOptions;
};
