#pragma once

// The claims of device ids by the connections of a pairing component's
// servers, and which connection holds each id. The manager thread and the
// servers' connection threads share one registry; every method may be called
// from any thread.
//
// A server connection speaks for one device: the one its welcome names. That
// welcome is the connection's claim of the device id. The rules:
//
// - Who holds an id: one connection at a time, the one bound to it, until the
//   connection closes or its claim is closed. The component's own id is
//   refused.
// - Heard: a claim is heard (what its connection sends is taken) while it
//   holds the id and comes from an address where the device proved itself,
//   or while the device never proved itself anywhere (then from any
//   address).
// - A proof: the device's own server answered a connection of the component
//   at an address with the device's welcome of the own group (on the
//   component's outgoing connection to it, or when the component looked for
//   it there). The device list keeps each device's proved addresses
//   (TqvPairDevice) and tells this registry after every change (SetProofs),
//   with the devices that proved themselves afresh after they were away
//   (returned).
// - A claim from an address of the device's proof, or of a device never
//   proved, is heard at once when the id is free; it takes the id from a
//   claim that is not heard; while a heard claim holds the id, it waits the
//   rebind time for that connection to close and is refused after it.
// - A claim from another address holds the id unheard while the component
//   looks for the device's server there (Proving), when the id is free or
//   becomes free within the rebind time; otherwise it is refused. It is heard
//   once the device proves itself at its address, and closed when the device
//   is not found there (ProofFailed).
// - What a proof changes: the claims waiting at a proved address are heard,
//   and their news of the device is taken; for a device that returned, every
//   claim from an address outside its proof is closed; a heard claim from an
//   address the device no longer has in its proof is held unheard again
//   while the component looks for the device there.
// - A claim ends with its connection (Release), or when its device is
//   removed or forgotten (ReleaseDevice): the connection closes the next time
//   it asks for its state.

#include "qvPairDeviceTypes.h"
#include "qvThread.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class TPairClaims {
public:
    // One claim: the device id a connection's welcome names, the address the
    // connection comes from, where the device's server would be looked for
    // there (the port the welcome names, the connection's IP version and
    // scope id), and the news of the device the welcome brings (an
    // AddOrUpdatePairDevice task), taken once the claim is heard.
    struct TClaim {
        QString DeviceId;
        QString Address;
        quint16 Port = 0;
        int IPVersion = 0;
        uint32_t ScopeId = 0;
        TPairTask Update;
    };
    // What the component does after a change: take the news of devices
    // (claims now heard), and look for devices' servers at claims' addresses.
    struct TFollowUp {
        QList<TPairTask> Updates;
        QList<TClaim> ToProve;
    };

    TPairClaims(const QString& AOwnDeviceId, const TPairTimings& ATimings, TPairLoggerPtr ALogger);

    // A connection the servers took in from AAddress, served on AThread: its
    // token.
    quint64 Open(const QString& AAddress, const TqvThread* AThread);
    // The connection closed: its claim ends.
    void Release(quint64 AToken);
    // The connection's welcome claims AClaim.DeviceId; while another
    // connection holds the id, the claim waits a moment for it to close
    // (AStop ends the wait early). False when the claim is refused; else
    // AFollowUp says what follows (the news to take, or where to look).
    bool Claim(quint64 AToken, const TClaim& AClaim, const std::function<bool()>& AStop, TFollowUp& AFollowUp);
    // Whether the connection's claim is heard now (AHeard), and whether it
    // still stands at all (the result; false: the connection must close);
    // APaired: it is heard for a paired device (one with a proof). A
    // connection that claimed nothing yet stands and is not heard.
    bool State(quint64 AToken, bool& AHeard, bool& APaired) const;
    // The device is removed or forgotten: its claims close.
    void ReleaseDevice(const QString& ADeviceId);
    // The devices' proved addresses (of those that have any) and the devices
    // that returned since the last call.
    TFollowUp SetProofs(const QHash<QString, QStringList>& AProofs, const QSet<QString>& AReturned);
    // The device was not found at the address: the claims waiting there close.
    void ProofFailed(const QString& ADeviceId, const QString& AAddress);
    // Whether a paired device proved itself at the address.
    bool IsPairedAddress(const QString& AAddress) const;
    // Whether the connection served on the thread is heard for a paired
    // device.
    bool IsPairedConnection(const TqvThread* AThread) const;

private:
    enum class TState { Open, Proving, Trusted, Closed };
    struct TEntry {
        const TqvThread* Thread = nullptr;
        TState State = TState::Open;
        TClaim Claim;
    };
    bool HeardLocked(const TEntry& AEntry) const;

    const QString FOwnDeviceId;
    const TPairTimings FTimings;
    TPairLoggerPtr FLogger;
    mutable std::mutex FLock;
    // The connections by token with what they claim, the connection each
    // device id is bound to, and the addresses that prove each paired device.
    QHash<quint64, TEntry> FEntries;
    QHash<QString, quint64> FBindings;
    QHash<QString, QStringList> FProofs;
    std::atomic<quint64> FNextToken{0};
};
