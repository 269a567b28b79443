#pragma once

// A private Firebird server for tests: its own root folder (configuration,
// security database, character-set module, lock folder) inside a test
// folder, listening on a free port of the loopback address, with an
// administrator password of the test's choosing. Stopped when destroyed.

#include <QProcess>
#include <QString>

class TFirebirdTestServer {
public:
    // Starts the server; Error() tells why when Started() is false.
    TFirebirdTestServer(const QString& ARoot, const QString& ASYSDBAPassword);
    ~TFirebirdTestServer();
    TFirebirdTestServer(const TFirebirdTestServer&) = delete;
    TFirebirdTestServer& operator=(const TFirebirdTestServer&) = delete;

    bool Started() const { return FStarted; }
    const QString& Error() const { return FError; }
    quint16 Port() const { return FPort; }
    // The server text of a data source: "127.0.0.1/<port>".
    QString Server() const;

private:
    bool Start(const QString& ASYSDBAPassword);
    bool Fail(const QString& AError);

    QString FRoot;
    quint16 FPort = 0;
    QProcess FProcess;
    bool FStarted = false;
    QString FError;
};
