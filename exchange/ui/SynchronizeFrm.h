#pragma once

// The synchronise dialog: the modal window in which the user synchronises the
// open data file with a device on the local network. It makes a pairing
// component for as long as it is open, lists the paired devices, lets the two
// users agree on a run (one asks with "Sync Now", the other answers "Yes" or
// "No"), runs the synchronisation with its status and progress, and shuts
// pairing down when it closes: the component is freed in the background so
// that closing does not wait for the connections to wind down.
//
// States (SyncStatus):
//   0 searching / idle: the device list; "Sync Now" (a device selected) and "Cancel"
//   1 a request sent, waiting for the answer: the list disabled, "Cancel"
//   2 a device asks to synchronise: "Yes" and "No"
//   3 running as the side that asked: "Cancel" and the progress
//   4 running as the side that agreed: "Cancel" and the progress
//   5 the run completed: "Close" only
// Discovery runs in states 0 to 2. Only devices of the same protocol version
// (4) are answered; an older or newer one is refused, and the user is told
// which side needs an update.
// The dialog talks to one device at a time (PairedDeviceID: the device it
// asked, that asks, or that it runs with) at one address (PeerAddress: where
// it asked the device, or where the request came from): only that device's
// agreement (to a standing request), refusal or cancel from there counts,
// only a device of the list is asked about and answered, every answer and
// the run go to that address only, and when the device answers from another
// address before the user or the device answered, the request is set aside
// with a notice. A request of a device that is not in the list is not put
// to the user. The question about a request names the address it comes
// from, and says so when the device (or the data file the request names)
// answered from another address at the last synchronisation completed with
// it in this program's run, or another address answered for its id while it
// was connected; No is then the default.
// A peer's name (in the question, the list, the notices) is one line of its
// words (TPeerText), or "(no name)"; the question stands on the first line
// of its label, the name cut to fit, so that the address and the warnings
// below it stay in view whatever the peer sent.
//
// The run itself is reached through ISynchronizeServices (the program's
// synchroniser unless another one is installed), and the pairing component
// through a factory, so that the dialog can be tried without a network or a
// data file.

#include "qvBaseFrm.h"
#include "qvPairDevice.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QFrame;
class QGroupBox;
class QIcon;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QWidget;
class TXoDBFileMgr;

// One synchronisation run as the dialog drives it.
class ISynchronizeRun {
public:
    virtual ~ISynchronizeRun() = default;
    // Starts the run: the side that asked sends its first step, the side that
    // agreed waits for the peer's commands.
    virtual void Synchronize() = 0;
    // Once set, the run ignores every further command.
    virtual void SetTerminated(bool AValue) = 0;
    // The run forgets the pairing component without touching it (its own
    // message handler is not put back when it is freed).
    virtual void DetachPairDeviceManager() = 0;
};

// What the dialog hands to a new run.
struct TSynchronizeRunSetup {
    TqvPairDeviceManager* PairDeviceManager = nullptr;
    std::function<void(int AProgressMax, int AProgressPosition)> UpdateSyncProgress;
    std::function<void(const QString& AStatus, bool ASyncDone)> UpdateSyncStatus;
    // The run failed and was rolled back; AStatus says so. Cancel still
    // tells the peer.
    std::function<void(const QString& AStatus)> SyncFailed;
    // False for the side that asked, true for the side that agreed.
    bool Participant = false;
    QString RemoteDeviceInfoJSON;
    // 0 both ways, 1 this device to the other, 2 the other to this one.
    int Direction = 0;
    QString PairedDeviceId;
    // The address the run talks to (empty: where the device is now).
    QString PairedDeviceAddress;
};

// The synchroniser as the dialog uses it.
class ISynchronizeServices {
public:
    virtual ~ISynchronizeServices() = default;
    // The own device identifier: the pairing component's welcome message.
    virtual QString GetDeviceIdentifierJSON() = 0;
    // The own device information for a peer: its data file's GUID and its
    // program run's instance GUID (from its device identifier).
    virtual QString GetLocalDeviceInfoJSON(const QString& ARemoteGUID, const QString& ARemoteInstanceGUID) = 0;
    virtual std::unique_ptr<ISynchronizeRun> CreateRun(const TSynchronizeRunSetup& ASetup) = 0;
};

class TSynchronizeForm : public TqvBaseForm {
    Q_OBJECT
public:
    // The state values.
    enum : int {
        ssSearching = 0,
        ssRequestSent = 1,
        ssAskedToSync = 2,
        ssRunningAsInitiator = 3,
        ssRunningAsParticipant = 4,
        ssCompleted = 5
    };

    TSynchronizeForm(QWidget* AOwner, TXoDBFileMgr* AXoDBFileMgr);
    ~TSynchronizeForm() override;

    // Shows the dialog modally (owner: AOwner, else the active form) and
    // answers true when it closed after a completed run.
    static bool Execute(TXoDBFileMgr* AXoDBFileMgr, QWidget* AOwner = nullptr);

    // ----- What the dialog is built on (kept state; tests install their own)
    using TPairDeviceManagerFactory = std::function<std::unique_ptr<TqvPairDeviceManager>(
        const QString& ADeviceGroupId, const QString& AWelcomeMessage)>;
    // An empty factory makes the real component with the standard settings.
    static void SetPairDeviceManagerFactory(TPairDeviceManagerFactory AFactory);
    // nullptr puts the program's synchroniser back.
    static void SetServices(std::shared_ptr<ISynchronizeServices> AServices);
    // The installed services, else the program's synchroniser.
    static std::shared_ptr<ISynchronizeServices> Services();
    // The platform name of a device identifier's "Platform" number ("0"
    // Windows, "1" Mac, "2" iOS, "3" Android, "4" Linux; otherwise empty).
    static QString PlatformName(const QString& APlatform);
    // The text at a dotted path of a JSON text; empty on any failure.
    static QString GetJSONValue(const QString& AJSONString, const QString& APath);

    // ----- State and parts
    int SyncStatus() const { return FSyncStatus; }
    bool Finalized() const { return FFinalized; }
    TqvPairDeviceManager* PairDeviceManager() const { return FPairDeviceManager.get(); }
    QString PairedDeviceID() const { return FPairedDeviceID; }
    QString PeerAddress() const { return FPeerAddress; }
    ISynchronizeRun* XoDBSynchronizer() const { return FXoDBSynchronizer.get(); }
    QListWidget* lvManagers() const { return FlvManagers; }
    QGroupBox* rgDirection() const { return FrgDirection; }
    QLabel* lblHelp() const { return FlblHelp; }
    QLabel* lblStatus() const { return FlblStatus; }
    QProgressBar* pb() const { return Fpb; }
    QFrame* pnlButtons() const { return FpnlButtons; }
    QPushButton* btn1() const { return Fbtn1; }
    QPushButton* btn2() const { return Fbtn2; }
    QAction* actStart() const { return FactStart; }
    QAction* actCancel() const { return FactCancel; }
    QAction* actAgree() const { return FactAgree; }
    QAction* actReject() const { return FactReject; }
    QAction* actClose() const { return FactClose; }

    // ----- Localisation
    void BeginLocalize() override;
    void EndLocalize() override;

public slots:
    // Escape and the title bar's close: the action of btn2 when it shows one
    // (so closing during a run cancels it first), else the dialog closes.
    void reject() override;
    void done(int AResult) override;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    // Guards the calls that the run may be below on the stack.
    class TBusyScope;

    void BuildControls();
    static QIcon DeviceIcon(int AIndex);
    // "message 4009": pairing starts once the dialog shows.
    void StartPairing();
    void RefreshForm();
    void SetButtonAction(QPushButton* AButton, QAction*& AButtonAction, QAction* AAction);
    bool IsListed(const QString& ADeviceId) const;
    QString WelcomeMessageOf(const QString& ADeviceId) const;
    const TqvPairDeviceInfo* ListedDevice(const QString& ADeviceId) const;
    // Sends to the device at AAddress only (anywhere when it is empty).
    void SendTo(const QString& ADeviceId, const QString& AAddress, const QString& ACommand, const QString& AMessage);
    // The question about a request of the listed device from AAddress; sets
    // FDoubtfulRequest.
    QString RequestQuestion(const QString& ADeviceId, const QString& AAddress, const QString& AMessage);
    // The manager's events.
    void PairDevicesChanged(const TqvPairDeviceInfoArray& ADevices);
    void PairDeviceMessageReceived(const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                                   const QString& AAddress);
    void RefuseOtherVersion(const QString& ADeviceId, const QString& AAddress, const QString& AAnswer, int AVersion,
                            const QString& AMessage);
    // The actions.
    void actStartExecute();
    void actCancelExecute();
    void actAgreeExecute();
    void actRejectExecute();
    void actCloseExecute();
    // The run's callbacks.
    void UpdateSyncStatus(const QString& AStatus, bool ASyncDone);
    void UpdateSyncProgress(int AProgressMax, int AProgressPosition);
    void SyncFailed(const QString& AStatus);
    // Makes and starts a run; false (nothing running, the error shown) when
    // it could not start.
    bool StartRun(bool AParticipant, const QString& ADeviceId);
    // Takes the run out of play: terminated, detached from the pairing
    // component and freed (rolled back when open) as soon as nothing of it is
    // on the stack.
    void RetireRun();
    void DisposeRetiredRuns();
    void ScheduleDisposal();
    // Once, on closing or after a completed run: pairing shut down and freed
    // in the background, the run freed.
    void Finalize();
    void CloseDialog(int AResult);
    void ProcessMessages();

    TXoDBFileMgr* FXoDBFileMgr;
    std::shared_ptr<ISynchronizeServices> FServices;
    std::unique_ptr<TqvPairDeviceManager> FPairDeviceManager;
    TqvPairDeviceInfoArray FPairedDevices;
    QString FPairedDeviceID;
    QString FPeerAddress;
    // The request standing is doubtful: its question warns, No is the default.
    bool FDoubtfulRequest = false;
    QString FRemoteDeviceInfoJSON;
    std::unique_ptr<ISynchronizeRun> FXoDBSynchronizer;
    std::vector<std::unique_ptr<ISynchronizeRun>> FRetiredRuns;
    int FSyncStatus = ssSearching;
    bool FConnecting = false;
    bool FFinalized = false;
    bool FRunFailed = false;
    bool FDisposalScheduled = false;
    bool FFinalizeRequested = false;
    bool FClosing = false;
    int FBusyDepth = 0;
    QString FHelpCaption;

    QFrame* FpnlBackground = nullptr;
    QListWidget* FlvManagers = nullptr;
    QGroupBox* FrgDirection = nullptr;
    QLabel* FlblHelp = nullptr;
    QLabel* FlblStatus = nullptr;
    QProgressBar* Fpb = nullptr;
    QFrame* FpnlButtons = nullptr;
    QPushButton* Fbtn1 = nullptr;
    QPushButton* Fbtn2 = nullptr;
    QAction* FBtn1Action = nullptr;
    QAction* FBtn2Action = nullptr;
    QObject* FalMain = nullptr;
    QAction* FactStart = nullptr;
    QAction* FactCancel = nullptr;
    QAction* FactAgree = nullptr;
    QAction* FactReject = nullptr;
    QAction* FactClose = nullptr;
};
