#pragma once

// A small app-tethering framework on Qt Network, as this system has none of
// its own: a manager with adapters and profiles, managers found by
// UDP broadcast on the local network, and strings sent to a remote profile
// over length-framed TCP streams (the framing of device pairing), each unit
// acknowledged. Adapters and profiles are made through registries by name
// ("Network", "APPLICATION"), so the program can register its own classes.
//
// Wire forms (JSON texts): a discovery query {"TetheringQuery", "ReplyPort"}
// sent to every port of the discovery range at each IPv4 broadcast address;
// the reply {"TetheringManager", "Text", "Port", "Profiles"} sent back to the
// query's reply port; on a stream the opening unit {"From", "FromProfile",
// "To"} and then one unit {"Description", "String"} per string, each answered
// by the acknowledgement of device pairing (200, or 404 for an unknown
// profile).

#include "Exception.h"
#include "qvIdUtils.h"
#include "qvPairDeviceProtocol.h"
#include "qvThread.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QTcpSocket;
class TTetheringManager;
class TTetheringAppProfile;
class TPairTCPServer;
class TPairUDPReceiver;

class ETetheringException : public Exception {
public:
    using Exception::Exception;
};

// A protocol over an adapter, as a profile allows it ("TCP" over "Network").
struct TTetheringAllowedConnection {
    QString ProtocolType;
    QString AdapterType;
    bool operator==(const TTetheringAllowedConnection&) const = default;
};
using TTetheringAllowedConnections = QList<TTetheringAllowedConnection>;

// A profile as other managers see it.
struct TTetheringProfileInfo {
    QString ManagerIdentifier;
    QString ProfileIdentifier;
    QString ProfileText;
    QString ProfileGroup;
    QString ProfileType;
    int ProfileVersion = 0;
    TTetheringAllowedConnections AllowedConnections;
    bool operator==(const TTetheringProfileInfo&) const = default;
};
using TTetheringProfileInfoList = QList<TTetheringProfileInfo>;

// The ports and times of the network adapter; the address list as in device
// pairing (injectable).
struct TTetheringConfig {
    TPairPortRange DiscoveryPorts{2020, 2039};
    TPairPortRange StreamPorts{2040, 2059};
    uint32_t ConnectTimeout = 2000;
    uint32_t AckTimeout = 5000;
    uint32_t PollStep = 100;
    qint64 MaxUnitSize = 64ll * 1024 * 1024;
    TIdUtils::TAddressProvider AddressList;
};

// A thread that calls its procedure every Interval ms until it is stopped
// (once when not repeating).
class TTetheringThreadTimer : public TqvThread {
public:
    TTetheringThreadTimer(uint32_t AInterval, bool ARepeat, std::function<void()> AOnTimer);

protected:
    void Execute() override;
    void BeforeDestroy() override { Terminate(); }

private:
    const uint32_t FInterval;
    const bool FRepeat;
    std::function<void()> FOnTimer;
};

class TTetheringAdapter {
public:
    explicit TTetheringAdapter(const QString& AAdapterType) : FAdapterType(AAdapterType) {}
    TTetheringAdapter(const TTetheringAdapter&) = delete;
    TTetheringAdapter& operator=(const TTetheringAdapter&) = delete;
    virtual ~TTetheringAdapter() = default;

    QString AdapterType() const { return FAdapterType; }
    TTetheringManager* Manager() const { return FManager; }
    void SetManager(TTetheringManager* AManager) { FManager = AManager; }

    virtual void StartAdapter() = 0;
    virtual void StopAdapter() = 0;
    // Looks for other managers in the background; the remote profiles grow as
    // they answer, and OnEndManagersDiscovery runs after ATimeout ms.
    virtual void DiscoverManagers(uint32_t ATimeout) = 0;
    virtual TTetheringProfileInfoList RemoteProfiles() const = 0;

private:
    const QString FAdapterType;
    TTetheringManager* FManager = nullptr;
};

class TTetheringNetworkAdapter;

// The network adapter's listener: the stream server and the discovery
// receiver, for as long as the adapter runs.
class TTetheringNetworkManagerCommunicationThread : public TqvThread {
public:
    explicit TTetheringNetworkManagerCommunicationThread(TTetheringNetworkAdapter* AAdapter);
    // Starts the thread and waits until it listens; false when no port of a
    // range was free.
    bool StartListening();
    quint16 StreamPort() const { return FStreamPort; }
    quint16 DiscoveryPort() const { return FDiscoveryPort; }

protected:
    void Execute() override;
    void BeforeDestroy() override { Terminate(); }

private:
    TTetheringNetworkAdapter* const FAdapter;
    std::mutex FSetupLock;
    std::condition_variable FSetupDone;
    bool FSetupFinished = false;
    std::atomic<quint16> FStreamPort{0};
    std::atomic<quint16> FDiscoveryPort{0};
};

class TTetheringNetworkAdapter : public TTetheringAdapter {
public:
    explicit TTetheringNetworkAdapter(const TTetheringConfig& AConfig = TTetheringConfig());
    ~TTetheringNetworkAdapter() override;

    const TTetheringConfig& Config() const { return FConfig; }
    void SetConfig(const TTetheringConfig& AConfig) { FConfig = AConfig; }

    // Listens for streams and discovery queries; raises ETetheringException
    // when no port is free.
    void StartAdapter() override;
    void StopAdapter() override;
    bool Running() const;
    void DiscoverManagers(uint32_t ATimeout) override;
    // Discovers, then connects every local profile to the remote profiles of
    // its group.
    void AutoConnect(uint32_t ATimeout);
    TTetheringProfileInfoList RemoteProfiles() const override;
    // A manager known by its address (or found by discovery).
    void AddRemoteManager(const QString& AIdentifier, const QString& AHost, quint16 APort,
                          const TTetheringProfileInfoList& AProfiles = {});
    bool FindRemoteManager(const QString& AIdentifier, QString& AHost, quint16& APort) const;
    quint16 StreamPort() const;

    std::function<void(const TTetheringProfileInfoList&)> OnEndManagersDiscovery;

    // The communication thread's work (its threads).
    void ServeStream(TqvThread& AThread, QTcpSocket& ASocket);
    void DiscoveryDatagram(const QByteArray& AData, const QHostAddress& ASender);

protected:
    virtual TqvThreadPtr<TTetheringNetworkManagerCommunicationThread> CreateCommunicationThread();
    virtual TqvThreadPtr<TqvThread> CreateThreadTimer(uint32_t AInterval, std::function<void()> AOnTimer);
    // Runs discovery and connect work in the background; the base keeps
    // those threads until it is destroyed.
    virtual void RunInBackground(std::function<void()> AProc);
    // Frees the communication thread (stopping it).
    void FreeCommunicationThread();
    void StopDiscoveryTimer();

private:
    struct TRemoteManager {
        QString Host;
        quint16 Port = 0;
        TTetheringProfileInfoList Profiles;
    };
    void SendDiscoveryQueries();
    void ConnectProfiles();

    TTetheringConfig FConfig;
    std::atomic<bool> FAutoConnectPending{false};
    std::unique_ptr<TqvThreadObjList> FBackgroundThreads;
    mutable std::mutex FLock;
    QMap<QString, TRemoteManager> FRemoteManagers;
    TqvThreadPtr<TTetheringNetworkManagerCommunicationThread> FCommunicationThread;
    TqvThreadPtr<TqvThread> FDiscoveryTimer;
};

class TTetheringProfile {
public:
    explicit TTetheringProfile(const QString& AProfileType);
    TTetheringProfile(const TTetheringProfile&) = delete;
    TTetheringProfile& operator=(const TTetheringProfile&) = delete;
    virtual ~TTetheringProfile();

    QString Identifier() const { return FIdentifier; }
    QString Text() const { return FText; }
    void SetText(const QString& AValue) { FText = AValue; }
    QString Group() const { return FGroup; }
    void SetGroup(const QString& AValue) { FGroup = AValue; }
    int Version() const { return FVersion; }
    QString ProfileType() const { return FProfileType; }
    TTetheringManager* Manager() const { return FManager; }
    // Joins a manager's profiles (none leaves the current one).
    virtual void SetManager(TTetheringManager* AManager);
    TTetheringProfileInfo Info() const;

private:
    const QString FIdentifier;
    const QString FProfileType;
    QString FText;
    QString FGroup;
    int FVersion = 1;
    TTetheringManager* FManager = nullptr;
};

// A profile that sends and receives strings.
class TTetheringAppProfile : public TTetheringProfile {
public:
    TTetheringAppProfile();
    ~TTetheringAppProfile() override;

    // Opens a stream to the remote profile through the network adapter of
    // the manager; false when that fails.
    virtual bool Connect(const TTetheringProfileInfo& AProfile);
    void Disconnect(const TTetheringProfileInfo& AProfile);
    // The remote profiles with an open stream.
    TTetheringProfileInfoList ConnectedProfiles() const;
    bool IsConnected(const TTetheringProfileInfo& AProfile) const;
    // Sends one unit and waits for its acknowledgement; false on failure.
    bool SendStream(const TTetheringProfileInfo& AProfile, const QString& ADescription, const QByteArray& AStream);

    // A string arrived (on a stream thread).
    std::function<void(TTetheringAppProfile* ASender, const QString& ADescription, const QString& AString)>
        OnStringReceived;
    void StringReceived(const QString& ADescription, const QString& AString);

private:
    struct TConnection;
    TConnection* FindConnection(const TTetheringProfileInfo& AProfile) const;

    mutable std::mutex FLock;
    std::vector<std::shared_ptr<TConnection>> FConnections;
};

class TTetheringManager {
public:
    explicit TTetheringManager(const QString& AText = QString());
    TTetheringManager(const TTetheringManager&) = delete;
    TTetheringManager& operator=(const TTetheringManager&) = delete;
    ~TTetheringManager();

    QString Identifier() const { return FIdentifier; }
    QString Text() const { return FText; }
    // Makes the adapters of these types through the registry; an adapter
    // that this system lacks raises ETetheringException.
    void SetAllowedAdapters(const QStringList& AAdapterTypes);
    TTetheringAdapter* Adapter(const QString& AAdapterType) const;
    void StartAdapters();
    void DiscoverManagers(uint32_t ATimeout);
    TTetheringProfileInfoList RemoteProfiles() const;

    QList<TTetheringProfile*> Profiles() const;
    TTetheringProfile* FindProfile(const QString& AIdentifier) const;
    void AddProfile(TTetheringProfile* AProfile);
    void RemoveProfile(TTetheringProfile* AProfile);

private:
    const QString FIdentifier;
    const QString FText;
    mutable std::recursive_mutex FLock;
    std::vector<std::unique_ptr<TTetheringAdapter>> FAdapters;
    QList<TTetheringProfile*> FProfiles;
};

// The classes that make adapters and profiles, by name.
class TTetheringAdapters {
public:
    using TFactory = std::function<TTetheringAdapter*()>;
    static void RegisterAdapter(const QString& AAdapterType, TFactory AFactory);
    // An adapter type this system lacks ("Bluetooth").
    static void RegisterUnavailableAdapter(const QString& AAdapterType);
    static void UnregisterAdapter(const QString& AAdapterType);
    // Raises ETetheringException for an unknown or unavailable type.
    static std::unique_ptr<TTetheringAdapter> CreateAdapter(const QString& AAdapterType);
    static bool IsRegistered(const QString& AAdapterType);
};

class TTetheringProfiles {
public:
    using TFactory = std::function<TTetheringProfile*()>;
    static void RegisterProfile(const QString& AProfileType, TFactory AFactory,
                                const TTetheringAllowedConnections& AConnections);
    static void UnregisterProfile(const QString& AProfileType);
    static std::unique_ptr<TTetheringProfile> CreateProfile(const QString& AProfileType);
    static TTetheringAllowedConnections AllowedConnections(const QString& AProfileType);
    static bool IsRegistered(const QString& AProfileType);
};
