#pragma once

// Synchronising the records of a data file with a paired device (the mobile
// app or another copy of the program). The two sides exchange short commands
// with JSON payloads through the pairing component; records are matched by
// their GUID, changes are found through modification times, the sync flag and
// the delete log, and the moment of every completed exchange is kept in
// T_SyncInfo. A run is one transaction on the data file: it commits when the
// run finishes and rolls back when it is cancelled, fails or is freed open.
//
// Secrets: nothing the program sends holds the data file's password or a
// secret in clear. Secret columns of password-type records travel as stored
// (encrypted under the sending file's key), and only when both files prove the
// same key ("KeyCheck", see MakeKeyCheck): otherwise they are sent empty. The
// receiver checks the same, takes secrets over only from a peer of the same
// key, and otherwise keeps its own values (an inserted record gets empty
// secrets) and counts the record.
//
// Everything runs on the main thread: commands arrive there and the run
// advances only inside the command handler.

#include "XoSyncChangeSets.h"
#include "qvPairDeviceTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class TqvPairDeviceManager;
class TqvConnectionBase;
class TXoDBFileBase;

// The order of the dialog's direction choices.
enum class TSynchronizeDirection { Bidirectional, LocalToRemote, RemoteToLocal };

// The kind of program on the other side.
enum class TProgType { VCL = 0, FMX = 1 };

enum class TReconcileResult { AutoDetect, UseLocal, UseRemote, Ignore };

// Callbacks to the dialog (main thread).
using TUpdateSyncStatusProc = std::function<void(const QString& AStatus, bool ASyncDone)>;
using TUpdateSyncProgressProc = std::function<void(int AProgressMax, int AProgressPosition)>;

// A command from a peer: sender's device id, command, payload.
using TSyncMessageHandler =
    std::function<void(const QString& ADeviceId, const QString& ACommand, const QString& AMessage)>;
// A message sent to the device did not reach it.
using TSyncUndeliveredHandler = std::function<void(const QString& ADeviceId)>;
// The device a channel is bound to answers from another address (AAddress).
using TSyncPeerChangedHandler = std::function<void(const QString& ADeviceId, const QString& AAddress)>;

// What the synchroniser sends through and hears from. The pairing manager is
// wrapped by TPairDeviceSyncChannel; tests link two synchronisers in one
// process through an in-process channel.
class ISyncChannel {
public:
    virtual ~ISyncChannel() = default;
    virtual void SendMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage) = 0;
    // Puts AHandler in place of the current message handler and keeps the one
    // it replaced.
    virtual void Hook(TSyncMessageHandler AHandler) = 0;
    // Hands a message to the handler that Hook replaced (nothing when none).
    virtual void CallPrevious(const QString& ADeviceId, const QString& ACommand, const QString& AMessage) = 0;
    // Puts the replaced handler back (and forgets the delivery handler and
    // the confirmations asked).
    virtual void Unhook() = 0;
    // Tells AHandler whenever a message sent to a device did not reach it.
    // A channel that cannot lose messages never calls it.
    virtual void HookUndelivered(TSyncUndeliveredHandler AHandler) { (void)AHandler; }
    // Calls AThen with whether every message sent to the device so far
    // reached it (at once for a channel that cannot lose messages).
    virtual void ConfirmDelivery(const QString& ADeviceId, std::function<void(bool ADelivered)> AThen)
    {
        (void)ADeviceId;
        AThen(true);
    }
    // A run talks to one peer: from now on what is sent to the device goes
    // to it only at AAddress (empty: the address where it is now), and only
    // its messages from there are handed to the handler. A channel whose
    // peers have no addresses ignores it.
    virtual void BindPeer(const QString& ADeviceId, const QString& AAddress)
    {
        (void)ADeviceId;
        (void)AAddress;
    }
    // The address the channel is bound to (empty: none).
    virtual QString PeerAddress() const { return QString(); }
    // Tells AHandler once when the bound device answers from another address.
    virtual void HookPeerChanged(TSyncPeerChangedHandler AHandler) { (void)AHandler; }
};

// The channel over the pairing manager (which the caller keeps).
class TPairDeviceSyncChannel : public ISyncChannel {
public:
    explicit TPairDeviceSyncChannel(TqvPairDeviceManager* AManager);
    void SendMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage) override;
    void Hook(TSyncMessageHandler AHandler) override;
    void CallPrevious(const QString& ADeviceId, const QString& ACommand, const QString& AMessage) override;
    void Unhook() override;
    void HookUndelivered(TSyncUndeliveredHandler AHandler) override;
    void ConfirmDelivery(const QString& ADeviceId, std::function<void(bool ADelivered)> AThen) override;
    void BindPeer(const QString& ADeviceId, const QString& AAddress) override;
    QString PeerAddress() const override;
    void HookPeerChanged(TSyncPeerChangedHandler AHandler) override;
    TqvPairDeviceManager* Manager() const { return FManager; }

private:
    struct TSaved;
    // Whether the device list shows the bound device at another address;
    // tells the handler the first time.
    static void CheckPeer(TSaved& ASaved, const TqvPairDeviceInfoArray& ADevices);

    TqvPairDeviceManager* FManager;
    std::shared_ptr<TSaved> FSaved;
};

// The data file a run works on. OpenFile() describes the open data file (the
// program's case); tests and the benchmark describe files of their own.
struct TSyncDataFile {
    TqvConnectionBase* Conn = nullptr;
    QString GUID;        // braced
    QString Password;    // the file's password: the key of its secret columns (empty: none)
    int Timezone = 0;
    QString FileName;    // without its folder
    int32_t UserID = 1;  // the logged-in user: creator and modifier of inserted records
    QString InstanceGUID; // this program run's (or this test side's) instance GUID
    // Told after a run recorded its moments (the open file reloads its last
    // synchronisation moment); may be empty.
    std::function<void()> AfterSyncRecorded;

    // The open data file (TXoDBFileBase::Sole), with this run's instance GUID.
    static TSyncDataFile OpenFile();
};

class TXoDBSynchronizer : public ISyncRun {
public:
    // The run over the pairing manager (the dialog's case): the manager's
    // message handler is replaced while the synchroniser is attached and put
    // back by Destroy or SetPairDeviceManager(nullptr). The run talks to the
    // device only at APairedDeviceAddress (empty: where the device is when
    // the run is made): every message goes there and is taken only from
    // there, and when the device answers from another address the run fails.
    TXoDBSynchronizer(TqvPairDeviceManager* APairDeviceManager, TUpdateSyncProgressProc AUpdateSyncProgressProc,
                      TUpdateSyncStatusProc AUpdateSyncStatusProc, bool AParticipant,
                      const QString& ARemoteDeviceInfoJSON, TSynchronizeDirection ADirection,
                      const QString& APairedDeviceId, const QString& APairedDeviceAddress = QString());
    // The same over any channel and data file (the caller keeps the channel).
    TXoDBSynchronizer(ISyncChannel* AChannel, const TSyncDataFile& AFile,
                      TUpdateSyncProgressProc AUpdateSyncProgressProc, TUpdateSyncStatusProc AUpdateSyncStatusProc,
                      bool AParticipant, const QString& ARemoteDeviceInfoJSON, TSynchronizeDirection ADirection,
                      const QString& APairedDeviceId, const QString& APairedDeviceAddress = QString());
    // Rolls an open run back and puts the channel's handler back.
    ~TXoDBSynchronizer() override;
    TXoDBSynchronizer(const TXoDBSynchronizer&) = delete;
    TXoDBSynchronizer& operator=(const TXoDBSynchronizer&) = delete;

    // Starts the run: begins the transaction; the initiator sends "SyncTime"
    // and its first change set.
    void Synchronize();
    // When a run is open: rolls the transaction back.
    void Cancel();

    // Once true, incoming commands are ignored and applying stops after the
    // current record (the dialog sets it when it sends "CancelSync").
    bool Terminated() const override { return FTerminated; }
    void SetTerminated(bool AValue) { FTerminated = AValue; }

    // The manager the synchroniser is attached to (nullptr over another
    // channel or after detaching). Setting nullptr detaches: the manager's
    // handler is put back and nothing is sent any more.
    TqvPairDeviceManager* PairDeviceManager() const;
    void SetPairDeviceManager(TqvPairDeviceManager* AValue);

    // A run is open (begun and neither finished nor rolled back).
    bool Synchronizing() const { return FSynchronizing; }
    // The run finished and committed.
    bool Completed() const { return FCompleted; }
    // The run failed (malformed change set, database error, a message that
    // did not reach the peer): it was rolled back, "CancelSync" was sent and
    // the status "Synchronization failed" reported. The dialog's Cancel
    // still works. A run commits only once every message it sent reached
    // the peer. When the peer answers from another address than where the
    // run began, the run fails the same way, but nothing more is sent (the
    // "CancelSync" could reach only the address where the run began) and the
    // status names both addresses.
    bool Failed() const { return FFailed; }
    // The address the run talks to (empty over a channel without addresses).
    QString PeerAddress() const { return FChannel ? FChannel->PeerAddress() : QString(); }
    // Received password-type records whose secrets were kept local because
    // the two files do not prove the same key.
    int SecretsKeptLocalCount() const;
    TSynchronizeDirection Direction() const { return FDirection; }
    bool Participant() const { return FParticipant; }
    TSyncStep CurrStep() const { return FCurrStep; }

    // ---- Class functions
    // The device identifier of the open data file (the pairing welcome).
    static QString GetDeviceIdentifierJSON();
    static QString GetDeviceIdentifierJSON(const TSyncDataFile& AFile);
    // {"Identifier", "SyncInfo", "KeyCheck"} for the peer whose file GUID and
    // instance GUID are given (KeyCheck is left out without a password or
    // without the peer's instance GUID).
    static QString GetLocalDeviceInfoJSON(const QString& ARemoteGUID, const QString& ARemoteInstanceGUID = QString());
    static QString GetLocalDeviceInfoJSON(const TSyncDataFile& AFile, const QString& ARemoteGUID,
                                          const QString& ARemoteInstanceGUID);
    // The row set of the T_SyncInfo rows from or to ARemoteGUID.
    static QString GetSyncInfoJSON(const QString& ARemoteGUID);
    static QString GetSyncInfoJSON(TqvConnectionBase& AConn, const QString& ARemoteGUID);
    static QString GetDeviceName();
    // This program run's instance GUID (braced, made once).
    static QString InstanceGUID();
    // The string at a dotted path of a JSON text; empty on any failure.
    static QString GetJSONValue(const QString& AJSONString, const QString& APath);
    // The proof that a file holds a key: HMAC-SHA256 over the two instance
    // GUIDs (trimmed, upper case, sorted, joined by "|") keyed by the key of
    // the file's secret columns stretched with PBKDF2-HMAC-SHA256
    // (KeyCheckIterations rounds, salt "KeyCheck|" and the joined GUIDs,
    // 32 bytes), as lower-case hex; empty without a password or an instance
    // GUID. Each run has its own instance GUID, so the salt is new each run.
    static QString MakeKeyCheck(const QString& APassword, const QString& AInstanceGUID1,
                                const QString& AInstanceGUID2);
    // About 50 ms of one core for the stretching.
    static constexpr int KeyCheckIterations = 200000;
    // The status text of a failed run.
    static QString SyncFailedStatus();

private:
    // ---- What the change sets ask of the run
    TqvConnectionBase* RunConnection() const override { return FFile.Conn; }
    bool FileHasPassword() const override { return !FFile.Password.isEmpty(); }
    int32_t RunUserID() const override { return FFile.UserID; }
    double LastSyncLocalToRemoteTime() const override { return FLastSyncLocalToRemoteTime; }
    double CreationTimeOfNewRecord() const override { return FCreationTimeOfNewRecord; }
    bool KeyCheckAgrees() const override { return FKeyCheckAgrees; }
    bool PeerIsMobile() const override { return FRemoteDeviceProgType == TProgType::FMX; }
    void TableModified(const QString& ATable) override;

    void Init(const QString& ARemoteDeviceInfoJSON, const QString& APairedDeviceAddress);
    void HandleMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage);
    void Send(const QString& ACommand, const QString& AMessage);
    void TakeNextStep();
    void Finish();
    void RecordSyncTimes();
    void AgreeLastSyncTimes(const QString& ARemoteDeviceInfoJSON);
    // AStatus: what the user is told (empty: "Synchronization failed").
    void Fail(const QString& AReason, const QString& AStatus = QString());
    void ReportStatus(const QString& AStatus, bool ASyncDone) override;
    void ReportProgress(int AMax, int APosition) override;

    std::unique_ptr<ISyncChannel> FOwnedChannel;
    ISyncChannel* FChannel = nullptr;
    TSyncDataFile FFile;
    std::unique_ptr<TXoDBSyncChangeSets> FChangeSets;
    QString FPairedDeviceId;
    TSynchronizeDirection FDirection = TSynchronizeDirection::Bidirectional;
    bool FParticipant = false;
    QString FRemoteGUID;
    QString FRemoteInstanceGUID;
    TProgType FRemoteDeviceProgType = TProgType::VCL;
    bool FKeyCheckAgrees = false;
    double FLastSyncLocalToRemoteTime;
    double FLastSyncRemoteToLocalTime;
    double FCurrSyncLocalToRemoteTime;
    double FCurrSyncRemoteToLocalTime;
    double FCreationTimeOfNewRecord;
    TSyncStep FCurrStep = TSyncStep::Folder;
    bool FSynchronizing = false;
    bool FTerminated = false;
    bool FCompleted = false;
    bool FFailed = false;
    // Finishing waits for the peer to have every message of the run.
    bool FAwaitingDelivery = false;
    bool FDeliveryConfirmed = false;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    int FTransLevel = -1;
    QStringList FTableModifiedFlag;
    TUpdateSyncStatusProc FUpdateSyncStatusProc;
    TUpdateSyncProgressProc FUpdateSyncProgressProc;
};
