#pragma once

// The claims of device ids by the connections of a pairing component's
// servers, and which connection holds each id. The manager thread and the
// servers' connection threads share one registry; every method may be called
// from any thread.
//
// A server connection speaks for one device: the one its welcome names. That
// welcome is the connection's claim of the device id. The rules:
//
// - A proof: the device's own server answered a connection of the component
//   at an address with the device's welcome of the own group (on the
//   component's outgoing connection to it, or when the component looked for
//   it there). A device's proof is the last address where it did so; the
//   device keeps it (TqvPairDevice::ProvenAddress) and this registry is told
//   after every change (SetProofs), with the devices whose proof started
//   afresh: it moved to another address, or the device proved itself again
//   after it was away (returned). The protocol carries no secret: a proof
//   shows that the device's server answers at the address, nothing more.
// - Who holds an id: one connection at a time, the one bound to it, until
//   the connection closes or its claim is closed. The component's own id is
//   refused.
// - Heard: a claim is heard (what its connection sends is taken) while it
//   holds the id and comes from the address of the device's proof, or while
//   the device never proved itself anywhere (then from any address).
// - A claim from the address of the device's proof, or of a device never
//   proved, is heard at once when the id is free; it takes the id from a
//   claim that is not heard; while a heard claim holds the id, it waits the
//   rebind time for that connection to close and is refused after it (a
//   second connection from the same place speaks for the device only once
//   the first one is gone).
// - A claim from another address is never refused for the id being held:
//   it waits unheard (Proving) while the component looks for the device's
//   server at its address, holding the id only when the id was free. When
//   the device is not found there, the claim closes (ProofFailed). When the
//   device is found there, that address becomes the device's proof.
// - The searches: every claim that waits is looked into at once, one search
//   per device id and address (a second claim there waits for the same
//   search), at most MaxDevicesPerAddress at one address and
//   TPairTimings::MaxSearches in all (as many as the servers of both IP
//   versions take connections); when that many run, a search that no claim
//   waits for any more (Waiting) gives way, and a claim beyond the caps
//   closes. There is no share of the searches by device id: a stranger may
//   claim a paired device's id from any number of addresses, and the
//   device's own claim from its new address looks just like those. Its
//   share is its connection's: the claims that wait are bounded by the
//   servers' connection slots, where a connection that has had its pairing
//   grace and speaks for no paired device gives its slot to a newcomer, and
//   every claim that holds a slot is searched at once, so a stranger's
//   claims of the id cannot keep the device's own from being looked into;
//   only the device's own server answering there proves it.
// - What a proof changes: when it starts afresh, every claim of the device
//   from another address is closed, whichever held the id and however it
//   was heard before: a proof at a second address never lets an earlier
//   claim that has not been proved since keep the id. A claim closed so that
//   was heard at the device's earlier proof (the device's connection was
//   live there) makes the device disputed (TFollowUp::Disputed): another
//   address answered for it while it was connected, which the application
//   is told with the device. The claims waiting at
//   the proof's address are heard, the one that holds the id first; another
//   one is closed while a heard connection from there holds the id. A claim
//   heard before the device ever proved itself, from an address that is not
//   its first proof, is held unheard while the component looks for the
//   device there.
// - A claim ends with its connection (Release), or when its device is
//   removed or forgotten (ReleaseDevice): the connection closes the next time
//   it asks for its state.
// - The byte budget: a connection speaks for a paired device (State's
//   APaired) while it is heard for a device with a proof, that is from the
//   proof's address; the component's own connection to a device does once
//   the device's welcome came on it (that welcome is the proof). Every other
//   connection is a stranger's, whatever id it claims: a claim of a paired
//   device's id from another address waits unheard, a stranger's, until the
//   device is found there. Strangers hold at most TPairTimings::
//   MaxStrangerBytes of the budget together and MaxStrangerUnitSize each (a
//   longer unit closes the connection); the rest, room for a unit of the
//   largest size, stays for the paired devices, so a stranger that claims
//   the phone's id cannot take the phone's share. A message counts in its
//   connection's share until the application took it, and is acknowledged
//   only then. What this does not cover: a peer at the proof's address is
//   taken for the device (as everywhere), and a peer that proves an id at
//   its own address (its server answers with it) counts as a paired device
//   and shares the paired devices' part with them.

#include "qvPairDeviceTypes.h"
#include "qvThread.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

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
    struct TClaim : TPairSearchTarget {
        TPairTask Update;
    };
    // What the component does after a change: take the news of devices
    // (claims now heard), and look for devices' servers at claims' addresses.
    // Disputed: the devices whose proof moved while a connection of theirs
    // was heard at the earlier one (closed now).
    struct TFollowUp {
        QList<TPairTask> Updates;
        QList<TClaim> ToProve;
        QSet<QString> Disputed;
    };

    TPairClaims(const QString& AOwnDeviceId, const TPairTimings& ATimings, TPairLoggerPtr ALogger);

    // A connection the servers took in from AAddress, served on AThread: its
    // token.
    quint64 Open(const QString& AAddress, const TqvThread* AThread);
    // The connection closed: its claim ends. True when it was heard for its
    // device (the device may be listed no more, see Heard).
    bool Release(quint64 AToken);
    // The connection's welcome claims AClaim.DeviceId; while another
    // connection holds the id, a claim from the proof's address waits a
    // moment for it to close (AStop ends the wait early). False when the
    // claim is refused; else AFollowUp says what follows (the news to take,
    // or where to look).
    bool Claim(quint64 AToken, const TClaim& AClaim, const std::function<bool()>& AStop, TFollowUp& AFollowUp);
    // Whether the connection's claim is heard now (AHeard), and whether it
    // still stands at all (the result; false: the connection must close);
    // APaired: it is heard for a paired device (one with a proof). A
    // connection that claimed nothing yet stands and is not heard.
    bool State(quint64 AToken, bool& AHeard, bool& APaired) const;
    // The device is removed or forgotten: its claims close.
    void ReleaseDevice(const QString& ADeviceId);
    // The devices' proofs (of those that have one) and the devices whose
    // proof started afresh since the last call.
    TFollowUp SetProofs(const QHash<QString, QString>& AProofs, const QSet<QString>& AFresh);
    // The device was not found at the address: the claims waiting there close.
    void ProofFailed(const QString& ADeviceId, const QString& AAddress);
    // Whether a connection of the device holds its id and is heard.
    bool Heard(const QString& ADeviceId) const;
    // Whether a claim of the device waits at the address (for the search of
    // the device's server there).
    bool Waiting(const QString& ADeviceId, const QString& AAddress) const;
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
    void CloseLocked(TEntry& AEntry, const QString& ALogText);
    // Binds the id to the waiting claim, which is heard from now on.
    void TakeLocked(quint64 AToken, TEntry& AEntry, TFollowUp& AFollowUp);

    const QString FOwnDeviceId;
    const TPairTimings FTimings;
    TPairLoggerPtr FLogger;
    mutable std::mutex FLock;
    // The connections by token with what they claim, the connection each
    // device id is bound to, and the proof of each paired device.
    QHash<quint64, TEntry> FEntries;
    QHash<QString, quint64> FBindings;
    QHash<QString, QString> FProofs;
    std::atomic<quint64> FNextToken{0};
};
