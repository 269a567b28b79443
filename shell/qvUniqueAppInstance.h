#pragma once

// One running instance per user: the first instance holds a lock file named by
// the instance key and listens on a local socket named by the key and the
// user's id, both in the user's runtime folder (mode 0700). A later instance
// finds the lock taken, sends the running one its word ("activate": come to
// the front; "quit": end through the normal close path) and ends.
//
// The listening side reads at most a few bytes per connection under a time
// limit and acts only on the exact words, so stray input changes nothing. A
// socket left behind by an instance that died is removed only after
// connecting to it failed.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

class TUniqueAppInstance : public QObject {
    Q_OBJECT
public:
    // The words a later instance sends.
    static constexpr const char* ActivateWord = "activate";
    static constexpr const char* QuitWord = "quit";
    // How long a sender waits for the running instance, and how long the
    // running instance waits for a connection's word.
    static constexpr int SendTimeoutMs = 1000;
    static constexpr int DefaultReadTimeoutMs = 2000;
    // The longest input read from one connection ("activate" and a line end).
    static constexpr int MaxWordBytes = 16;

    // What the running instance does with a word: AQuitApp false for
    // "activate", true for "quit". Runs as a queued call on the main thread.
    using TMessageHandler = std::function<void(bool AQuitApp)>;

    // Makes the one instance object with these arguments (kept until
    // FreeInstance) and answers whether another instance already ran.
    static bool Existed(const QString& AUniqueAppStr, bool ACheckOnly, bool AQuitApp);
    // The object Existed made; nullptr before it or after FreeInstance.
    static TUniqueAppInstance* Instance();
    // Frees the object: the lock and the socket go (program end).
    static void FreeInstance();
    // Installs the running instance's handler of words (the program does, once
    // its main window exists); an empty handler: "quit" ends the event loop,
    // "activate" does nothing.
    static void SetMessageHandler(TMessageHandler AHandler);
    // How long a connection may take to send its word (tests shorten it).
    static int ReadTimeoutMs();
    static void SetReadTimeoutMs(int AValue);

    // AExisted: another instance holds the lock. Unless ACheckOnly it is then
    // sent AQuitApp's word. Otherwise this instance takes the lock and listens;
    // a failure to listen is ignored (this instance runs, later ones cannot
    // reach it).
    TUniqueAppInstance(const QString& AUniqueAppStr, bool& AExisted, bool ACheckOnly, bool AQuitApp);
    // Lets go of the lock and stops listening.
    ~TUniqueAppInstance() override;

    // Sends the running instance "quit" (AQuitApp) or "activate"; waits at
    // most SendTimeoutMs and never for an answer. False when it could not be
    // delivered.
    bool BroadcastFocusMessage(bool AQuitApp);

    const QString& UniqueAppStr() const { return FUniqueAppStr; }
    // This instance holds the lock and listens.
    bool Listening() const;

    // The user's runtime folder (XDG_RUNTIME_DIR, else Qt's private fallback).
    static QString RuntimeFolder();
    // The lock file and the socket of a key in the runtime folder.
    static QString LockFileName(const QString& AUniqueAppStr);
    static QString ServerName(const QString& AUniqueAppStr);

private:
    void Listen();
    void NewConnection();

    QString FUniqueAppStr;
    std::unique_ptr<QLockFile> FMutex;
    QLocalServer* FServer = nullptr;
    int FOpenConnections = 0;
};
