#pragma once

// The worker of a pairing component: the task loop over the device list, the
// TCP servers with the server side of their connections, and during
// discovery the receivers and the announcer.
//
// Threads: the manager thread owns the device list (TPairDeviceList) and
// does all device work from its task queue; server connections, receivers,
// proof threads and client threads only push tasks. The claims of the
// servers' connections are kept in TPairClaims, shared with the connection
// threads.

#include "qvPairClaims.h"
#include "qvPairDeviceList.h"
#include "qvPairDeviceTypes.h"
#include "qvPairDiscovery.h"
#include "qvPairProofThread.h"
#include "qvPairTCPServer.h"
#include "qvThread.h"
#include "qvThreadedQueue.h"

#include <QByteArray>
#include <QHostAddress>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QTcpSocket;

class TPairDeviceManagerThread : public TqvThread {
public:
    // Starts at once (MakeThread).
    TPairDeviceManagerThread(const QString& ADeviceGroupId, TPairLoggerPtr ALogger, TWorkerNotifyEvent AOnFatalError,
                             TWorkerMessageEvent AOnMessageReceived,
                             std::function<void(const TqvPairDeviceInfoArray&)> AOnPairDevicesChanged,
                             const QString& AWelcomeMessage, const QString& ADeviceId, const TPairDeviceConfig& AConfig,
                             TWorkerDeliveryEvent AOnDelivery = {});

    void StartDiscover();
    void StopDiscover();
    // AAddress (when given): the message goes to the device only at that
    // address; it is dropped (told as not delivered) when the device's
    // address is another by the time it goes out.
    void SendMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                     const QString& AAddress = QString());
    // The same address rule for the confirmation.
    void ConfirmDelivery(const QString& ADeviceId, const QString& AAddress = QString());
    // Clears the three events (nothing is reported afterwards) and queues
    // Quit as an urgent task.
    void Quit();
    bool Discovering() const { return FDiscovering; }
    // The own TCP server port of an IP version (0 until bound or without a
    // server).
    quint16 TCPPort(int AIPVersion) const;
    // True once the servers are set up and the task loop runs.
    bool Ready() const { return FReady; }
    // The memory the connections hold for what they read (the byte budget's
    // count).
    qint64 BufferedBytes() const { return FBuffers->Used(); }

protected:
    void Execute() override;

private:
    void PushTask(const TPairTask& ATask);
    void StartServers();
    void DoStartDiscover();
    void DoStopDiscover();
    void RunTask(const TPairTask& ATask);
    void DoMessageReceived(const TPairTask& ATask);
    void DoPairDevicesChanged();
    void DoAddOrUpdatePairDevice(const TPairTask& ATask);
    void DoRemovePairDevice(const TPairTask& ATask);
    void DoConfirmDelivery(const TPairTask& ATask);
    void DoProveDevice(const TPairTask& ATask);
    void DoProofResult(const TPairTask& ATask);
    void TearDown();
    // A device taken out of the list (logged as ALogText and its id) is
    // stopped without waiting; its server connection closes.
    void ForgetDevice(TPairDeviceList::TDevicePtr ADevice, const QString& ALogText);
    // Tells the claims the devices' proofs, and carries out what follows.
    void UpdateProvenAddresses();
    void PushFollowUp(const TPairClaims::TFollowUp& AFollowUp);
    void PushProveDevice(const TPairClaims::TClaim& AClaim);
    TCurrentDeviceInfo CurrentDevice() const;
    bool Destroying() const;
    void ReportDelivery(const QString& ADeviceId, bool ADelivered);
    // Server side of a connection and receiving an announcement (their
    // threads). A server connection speaks for the device its welcome
    // introduced and for no other, and is heard only as its claim allows
    // (TPairClaims), checked on every unit.
    struct TServerConnection;
    void ServeConnection(TqvThread& AThread, QTcpSocket& ASocket, int AIPVersion);
    // Handles the next unit of AReader; false when the connection must
    // close. Messages are handed over to the manager thread and left in
    // APending, their memory kept in AReader's count; a unit answered at
    // once settles APending first.
    bool HandleServerUnit(TqvThread& AThread, TServerConnection& AConnection, QTcpSocket& ASocket,
                          TPairFrameReader& AReader, int AIPVersion, TPairAcknowledgements& APending);
    // Acknowledges, in order, the messages the application took of those the
    // connection handed over, and lets their memory go: those answered so
    // far, or (AWait) all of them, waiting for the answers.
    void SettleAcknowledgements(TqvThread& AThread, QTcpSocket& ASocket, TPairFrameReader& AReader,
                                TPairAcknowledgements& APending, bool AWait);
    void AnnouncementReceived(const QByteArray& AData, const QHostAddress& ASender, int AIPVersion, uint32_t AScopeId);
    void RaiseMessageReceived(const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                              const QString& AAddress, const std::shared_ptr<TPairTaskReply>& AReply);
    void RaiseFatalError();

    mutable std::mutex FLock;
    bool FDestroying = false;
    TWorkerNotifyEvent FOnFatalError;
    TWorkerMessageEvent FOnMessageReceived;
    std::function<void(const TqvPairDeviceInfoArray&)> FOnPairDevicesChanged;
    TWorkerDeliveryEvent FOnDelivery;

    TqvThreadedQueue<TPairTask> FTasks;
    const TPairDeviceConfig FConfig;
    TPairLoggerPtr FLogger;
    mutable std::mutex FCurrentDeviceLock;
    TCurrentDeviceInfo FCurrentDevice;
    std::atomic<bool> FDiscovering{false};
    std::atomic<bool> FReady{false};
    TLocalAddressList FAddressList;
    bool FSupportIPv4 = false;
    bool FSupportIPv6 = false;
    TPairDeviceList FDevices;
    TqvPairDeviceInfoArray FLastPairedDevices;
    std::vector<TqvThreadPtr<TPairUDPReceiver>> FUDPReceivers;
    TqvThreadPtr<TPairTCPServer> FIPv4TCPServer;
    TqvThreadPtr<TPairTCPServer> FIPv6TCPServer;
    TqvThreadPtr<TBroadcastDeviceInfoThread> FBroadcastDeviceInfoThread;
    // The searches for devices' servers under way (at most the timings'
    // MaxSearches, one per device id and address, at most
    // MaxDevicesPerAddress at one address), oldest first; the thread that
    // runs them (made when the first is needed), and where they tell their
    // outcome (nowhere once the task loop has ended).
    struct TSearch {
        QString DeviceId;
        QString Address;
    };
    std::vector<TSearch> FSearches;
    TqvThreadPtr<TPairProofThread> FProofThread;
    struct TTaskSink;
    std::shared_ptr<TTaskSink> FProofSink;
    // The claims of the server connections.
    TPairClaims FClaims;
    // The memory all connections hold for what they read, the outgoing ones
    // included.
    const std::shared_ptr<TPairBufferBudget> FBuffers;
};
