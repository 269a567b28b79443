#pragma once

// Device pairing on the local network: the pairing component the application
// uses (TqvPairDeviceManager). What goes over the wire is in
// qvPairDeviceProtocol.h; the component's parts are units of their own:
//   qvPairDeviceTypes    the tasks, the device information, the events
//   qvPairClientThread   the outgoing connection to one peer's server
//   qvPairedDevice       one peer: its addresses, its proof, its connection
//   qvPairTCPServer      the TCP servers and their connection caps
//   qvPairDiscovery      the UDP receivers and the announcer
//   qvPairProofThread    looking for a device's server at an address
//   qvPairClaims         which server connection speaks for which device id
//   qvPairDeviceList     the devices kept, within their caps
//   qvPairManagerThread  the worker with the task loop
//
// Threads: the application calls the manager on its main thread and hears its
// three events there, always through queued calls (no worker blocks on the
// main thread; a peer's message is acknowledged once the application's
// handler got it, and its connection reads on meanwhile within its share of
// the byte budget). The manager thread owns the device list and does all
// device work from its task queue; server connections, receivers and client
// threads only push tasks.

#include "qvPairManagerThread.h"
#include "qvThread.h"

#include <QString>

#include <functional>
#include <memory>

// The pairing component of the application (main thread). The operations
// that reach the network are virtual, so that the windows built on pairing
// can be tested against a component that records them instead.
class TqvPairDeviceManager {
public:
    TqvPairDeviceManager(const QString& ADeviceGroupId, const QString& AWelcomeMessage,
                         const TPairDeviceConfig& AConfig = TPairDeviceConfig());
    TqvPairDeviceManager(const TqvPairDeviceManager&) = delete;
    TqvPairDeviceManager& operator=(const TqvPairDeviceManager&) = delete;
    virtual ~TqvPairDeviceManager();

    virtual bool Active() const { return static_cast<bool>(FManagerThread); }
    // True creates and starts the worker; false makes it send the shutdown
    // command to every peer and end, waiting for it at most the configured
    // stop time (a worker still busy after that ends on its own).
    virtual void SetActive(bool AValue);
    virtual bool Discovering() const;
    virtual void StartDiscover();
    virtual void StopDiscover();
    virtual void SendMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage);
    // The same, to the device only at AAddress: once the device's address is
    // another (it moved, or something else took its id), the message is
    // dropped and told as not delivered (OnMessageDelivery false).
    virtual void SendMessageTo(const QString& ADeviceId, const QString& AAddress, const QString& ACommand,
                               const QString& AMessage);
    // Asks whether every message sent to the device so far reached it: the
    // answer comes through OnMessageDelivery (false at once when inactive).
    virtual void ConfirmDelivery(const QString& ADeviceId);
    // The same, false when the device's address is no longer AAddress.
    virtual void ConfirmDeliveryTo(const QString& ADeviceId, const QString& AAddress);
    // The last list of paired devices OnPairDevicesChanged told (main
    // thread; empty before the first).
    TqvPairDeviceInfoArray PairedDevices() const;

    QString GetDebugLog() const;
    void SetDebugLogOn();
    void SetDebugLogOff();

    // This run's device id.
    QString DeviceId() const { return FDeviceId; }
    // The own TCP server port of an IP version while active (0 otherwise).
    quint16 TCPPort(int AIPVersion) const;
    // The memory the connections hold for what they read, by the
    // component's own count (0 while inactive).
    qint64 BufferedBytes() const;

    TMessageReceivedEvent OnPairDeviceMessageReceived() const;
    void SetOnPairDeviceMessageReceived(TMessageReceivedEvent AEvent);
    TPairDevicesChangedEvent OnPairDevicesChanged() const;
    void SetOnPairDevicesChanged(TPairDevicesChangedEvent AEvent);
    TPairNotifyEvent OnFatalError() const;
    void SetOnFatalError(TPairNotifyEvent AEvent);
    TPairDeliveryEvent OnMessageDelivery() const;
    void SetOnMessageDelivery(TPairDeliveryEvent AEvent);

    // Takes the object out of the variable and frees it on a background
    // thread of the program-wide thread list.
    template <class T> static void FreeObjectInThread(std::unique_ptr<T>& AObject)
    {
        if (!AObject)
            return;
        std::shared_ptr<T> object(AObject.release());
        RunInBackground([object]() mutable { object.reset(); });
    }
    // The same for a manager, so that closing a window does not wait for the
    // connections to wind down.
    static void FreePairDeviceManager(std::unique_ptr<TqvPairDeviceManager>& APairDeviceManager)
    {
        FreeObjectInThread(APairDeviceManager);
    }
    // The program-wide list of background freeing threads (a singleton).
    static TqvThreadObjList& BackgroundThreads();

    // The events as the queued hand-overs find them (internal).
    struct TEvents;

private:
    static void RunInBackground(std::function<void()> AProc);

    const QString FDeviceGroupId;
    const QString FWelcomeMessage;
    const QString FDeviceId;
    const TPairDeviceConfig FConfig;
    TPairLoggerPtr FLogger;
    std::shared_ptr<TEvents> FEvents;
    TqvThreadPtr<TPairDeviceManagerThread> FManagerThread;
};
