/*
 * Runs one synchronisation of an open data file with a paired device by exchanging named text
 * messages, with every change held in one database transaction. Constructing a synchroniser finds
 * the last moments both files agree on and hooks the channel; Synchronize then opens the
 * transaction, and the side that began the run sends its moments. Change sets go out one kind at a
 * time, each waiting for the peer's NextStep, and incoming messages drive the rest through
 * HandleMessage. Done leads to Finish, which commits only after delivery is confirmed, while Fail
 * tells the peer and rolls back. The pair-device channel wraps the manager's events, keeping the
 * handlers it replaced so that they can be called and later put back.
 */
#include "XoDBSynchronizer.h"

#include "DateTimeCore.h"
#include "Exception.h"
#include "Format.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "XoSyncChangeSets.h"
#include "qvConnection.h"
#include "qvDBUtils.h"
#include "qvErrorReport.h"
#include "qvFIBConnection.h"
#include "qvJsonWriter.h"
#include "qvPairDevice.h"
#include "qvPeerText.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QSysInfo>
#include <QUuid>

#include <openssl/evp.h>

#include <algorithm>
#include <utility>

// ---- TPairDeviceSyncChannel ----------------------------------------------------------------------

struct TPairDeviceSyncChannel::TSaved {
    // The manager's handler from before Hook. CallPrevious passes messages on to it and Unhook
    // puts it back. The Hooked flag is kept separately because the earlier handler may itself be
    // empty.
    TMessageReceivedEvent Previous;
    bool Hooked = false;
    TPairDeliveryEvent PreviousDelivery;
    bool DeliveryHooked = false;
    // Called after the pending confirmations of a device have been answered with false.
    TSyncUndeliveredHandler Undelivered;
    // The confirmations asked, per device, in order.
    QHash<QString, QList<std::function<void(bool)>>> Confirmations;
    // The address the message being handled came from.
    QString Origin;
    // The peer the channel is bound to, and whether it answered from another
    // address since.
    QString BoundDevice;
    // Empty means no binding: messages are then neither filtered by origin nor sent to a fixed
    // address.
    QString BoundAddress;
    // Set at the first report, so that one change of address is told once; BindPeer clears it.
    bool PeerChanged = false;
    TSyncPeerChangedHandler OnPeerChanged;
    TPairDevicesChangedEvent PreviousDevices;
    bool DevicesHooked = false;
};

// The state sits behind a shared_ptr so that the handlers given to the manager can hold it weakly.
// A handler that outlives the channel finds the state gone and returns.
TPairDeviceSyncChannel::TPairDeviceSyncChannel(TqvPairDeviceManager* AManager)
    : FManager(AManager), FSaved(std::make_shared<TSaved>())
{
}

// Without a manager the message is dropped silently. Other devices than the bound one go through
// the manager's plain SendMessage.
void TPairDeviceSyncChannel::SendMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage)
{
    if (!FManager)
        return;
    // A message of the bound peer goes to its address or nowhere.
    if (!FSaved->BoundAddress.isEmpty() && ADeviceId == FSaved->BoundDevice)
        FManager->SendMessageTo(ADeviceId, FSaved->BoundAddress, ACommand, AMessage);
    else
        FManager->SendMessage(ADeviceId, ACommand, AMessage);
}

void TPairDeviceSyncChannel::Hook(TSyncMessageHandler AHandler)
{
    if (!FManager)
        return;
    // The earlier handler is saved only on the first call. A second save would store the channel's
    // own handler as Previous, so passing a message on would lead back into itself and Unhook
    // would restore the wrong one.
    if (!FSaved->Hooked) {
        FSaved->Previous = FManager->OnPairDeviceMessageReceived();
        FSaved->Hooked = true;
    }
    const std::weak_ptr<TSaved> weak = FSaved;
    FManager->SetOnPairDeviceMessageReceived([weak, AHandler](TqvPairDeviceManager* ASender, const QString& ADeviceId,
                                                              const QString& ACommand, const QString& AMessage,
                                                              const QString& AAddress) {
        // The local shared_ptr keeps the state alive for the whole call, so Origin can still be
        // written afterwards even if the handler destroys the channel.
        const std::shared_ptr<TSaved> saved = weak.lock();
        if (!saved)
            return;
        // The bound peer's messages from another address are not the run's
        // (the handler it replaced still hears them).
        if (!saved->BoundAddress.isEmpty() && ADeviceId == saved->BoundDevice && AAddress != saved->BoundAddress) {
            if (saved->Previous)
                saved->Previous(ASender, ADeviceId, ACommand, AMessage, AAddress);
            return;
        }
        // Handling may be nested when a handler causes another message to be delivered. The outer
        // address is put back afterwards, so CallPrevious reports the right origin at each level.
        const QString outer = std::exchange(saved->Origin, AAddress);
        AHandler(ADeviceId, ACommand, AMessage);
        saved->Origin = outer;
    });
}

// Passes on the message being handled, with the address kept in Origin. It therefore belongs
// inside a handler set by Hook; outside one, Origin does not describe the message.
void TPairDeviceSyncChannel::CallPrevious(const QString& ADeviceId, const QString& ACommand, const QString& AMessage)
{
    if (FSaved->Previous)
        FSaved->Previous(FManager, ADeviceId, ACommand, AMessage, FSaved->Origin);
}

// Puts back each manager event that was hooked and clears the flags, so a second call changes
// nothing. The binding to a peer stays, so a SendMessage after it still goes to the bound address.
void TPairDeviceSyncChannel::Unhook()
{
    if (FManager && FSaved->Hooked)
        FManager->SetOnPairDeviceMessageReceived(FSaved->Previous);
    FSaved->Hooked = false;
    FSaved->Previous = nullptr;
    if (FManager && FSaved->DeliveryHooked)
        FManager->SetOnMessageDelivery(FSaved->PreviousDelivery);
    FSaved->DeliveryHooked = false;
    FSaved->PreviousDelivery = nullptr;
    if (FManager && FSaved->DevicesHooked)
        FManager->SetOnPairDevicesChanged(FSaved->PreviousDevices);
    FSaved->DevicesHooked = false;
    FSaved->PreviousDevices = nullptr;
    FSaved->Undelivered = nullptr;
    FSaved->OnPeerChanged = nullptr;
    // Pending confirmations are dropped without being called; whoever asked gets no answer after
    // this.
    FSaved->Confirmations.clear();
}

// One delivery event serves both purposes: a success answers the oldest confirmation asked for
// that device, a loss fails all of them and then calls AHandler. The replaced handler hears each
// event first.
void TPairDeviceSyncChannel::HookUndelivered(TSyncUndeliveredHandler AHandler)
{
    if (!FManager)
        return;
    if (!FSaved->DeliveryHooked) {
        FSaved->PreviousDelivery = FManager->OnMessageDelivery();
        FSaved->DeliveryHooked = true;
    }
    FSaved->Undelivered = std::move(AHandler);
    const std::weak_ptr<TSaved> weak = FSaved;
    TqvPairDeviceManager* manager = FManager;
    FManager->SetOnMessageDelivery(
        [weak, manager](TqvPairDeviceManager* ASender, const QString& ADeviceId, bool ADelivered) {
            const std::shared_ptr<TSaved> saved = weak.lock();
            if (!saved)
                return;
            if (saved->PreviousDelivery)
                saved->PreviousDelivery(ASender, ADeviceId, ADelivered);
            // The event carries no identity of the message, only the device, so answers are
            // matched by order. A success with nothing waiting is ignored.
            QList<std::function<void(bool)>>& waiting = saved->Confirmations[ADeviceId];
            if (ADelivered) {
                // The answer to the oldest confirmation asked.
                if (!waiting.isEmpty())
                    waiting.takeFirst()(true);
                return;
            }
            // A message was lost: no confirmation asked can hold. When the
            // peer answers from elsewhere by now, that is told first.
            CheckPeer(*saved, manager->PairedDevices());
            const std::shared_ptr<TSaved> still = weak.lock();
            if (!still)
                return;
            // The list is moved out and the handler copied before any callback runs, because a
            // callback may end in Unhook, which clears both. In a failing run the first
            // then(false) ends it, and the handler called after it finds FSynchronizing false and
            // does not fail it twice.
            const QList<std::function<void(bool)>> failed = std::exchange(still->Confirmations[ADeviceId], {});
            const TSyncUndeliveredHandler undelivered = still->Undelivered;
            for (const auto& then : failed)
                then(false);
            if (undelivered)
                undelivered(ADeviceId);
        });
}

// AThen is answered later from the handler set by HookUndelivered. When that handler is not in
// place no answer could come, so AThen gets false at once, before this call returns.
void TPairDeviceSyncChannel::ConfirmDelivery(const QString& ADeviceId, std::function<void(bool ADelivered)> AThen)
{
    if (!FManager || !FSaved->DeliveryHooked) {
        AThen(false);
        return;
    }
    // Queued before the manager is asked, so that an answer given inside the call already finds
    // it.
    FSaved->Confirmations[ADeviceId].append(std::move(AThen));
    if (!FSaved->BoundAddress.isEmpty() && ADeviceId == FSaved->BoundDevice)
        FManager->ConfirmDeliveryTo(ADeviceId, FSaved->BoundAddress);
    else
        FManager->ConfirmDelivery(ADeviceId);
}

// Fixes the device and address the channel talks to. This affects three things: where SendMessage
// and ConfirmDelivery go, which incoming messages Hook lets through, and what CheckPeer compares
// with.
void TPairDeviceSyncChannel::BindPeer(const QString& ADeviceId, const QString& AAddress)
{
    if (!FManager)
        return;
    FSaved->BoundDevice = ADeviceId;
    FSaved->BoundAddress = AAddress;
    FSaved->PeerChanged = false;
    const TqvPairDeviceInfoArray devices = FManager->PairedDevices();
    // Without a given address the one in the paired device list is taken, the last entry if the
    // device appears more than once. If the device is not listed the address stays empty and the
    // channel works unbound.
    if (FSaved->BoundAddress.isEmpty())
        for (const TqvPairDeviceInfo& device : devices)
            if (device.FDeviceId == ADeviceId)
                FSaved->BoundAddress = device.FAddress;
    if (!FSaved->DevicesHooked) {
        FSaved->PreviousDevices = FManager->OnPairDevicesChanged();
        FSaved->DevicesHooked = true;
    }
    const std::weak_ptr<TSaved> weak = FSaved;
    FManager->SetOnPairDevicesChanged(
        [weak](TqvPairDeviceManager* ASender, const TqvPairDeviceInfoArray& ADevices) {
            const std::shared_ptr<TSaved> saved = weak.lock();
            if (!saved)
                return;
            // The replaced handler is told before the peer is checked, since that check may end
            // the run.
            if (saved->PreviousDevices)
                saved->PreviousDevices(ASender, ADevices);
            if (weak.lock())
                CheckPeer(*saved, ADevices);
        });
}

QString TPairDeviceSyncChannel::PeerAddress() const
{
    return FSaved->BoundAddress;
}

void TPairDeviceSyncChannel::HookPeerChanged(TSyncPeerChangedHandler AHandler)
{
    FSaved->OnPeerChanged = std::move(AHandler);
}

// Looks for the bound device under another, non-empty address and reports the first one found. An
// entry without an address says nothing about a move and is skipped. It is reached from the device
// list event and from a lost message, whichever comes first.
void TPairDeviceSyncChannel::CheckPeer(TSaved& ASaved, const TqvPairDeviceInfoArray& ADevices)
{
    if (ASaved.BoundAddress.isEmpty() || ASaved.PeerChanged)
        return;
    for (const TqvPairDeviceInfo& device : ADevices) {
        if (device.FDeviceId != ASaved.BoundDevice || device.FAddress.isEmpty() ||
            device.FAddress == ASaved.BoundAddress)
            continue;
        // Set before the handler is called, so that a further list change raised from within it is
        // not reported again.
        ASaved.PeerChanged = true;
        // Called through a copy, because the handler may lead to Unhook, which empties the stored
        // one.
        if (const TSyncPeerChangedHandler handler = ASaved.OnPeerChanged)
            handler(device.FDeviceId, device.FAddress);
        return;
    }
}

// ---- TSyncDataFile -------------------------------------------------------------------------------

TSyncDataFile TSyncDataFile::OpenFile()
{
    // Takes the details of the open data file at this moment. With no file open the result goes
    // back without a connection, and the users of it test Conn to find that out.
    TSyncDataFile result;
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    if (!file)
        return result;
    result.Conn = file->Conn();
    result.GUID = file->GUID();
    result.Password = file->Password();
    result.Timezone = file->Timezone();
    result.FileName = QFileInfo(file->FilePathName()).fileName();
    result.UserID = file->UserID();
    result.InstanceGUID = TXoDBSynchronizer::InstanceGUID();
    // Looks the open file up again when called instead of keeping the pointer, so a file closed
    // during the run is skipped.
    result.AfterSyncRecorded = [] {
        if (TXoDBFileBase* open = TXoDBFileBase::Sole(false))
            open->UpdateLastSyncTime();
    };
    return result;
}

// ---- TXoDBSynchronizer ---------------------------------------------------------------------------

namespace {

// Stands for "no moment", as for a direction that does not run. It travels to the peer as an
// ordinary number in SyncTime and is recognised there by IsNullMoment.
constexpr double KSyncNullDateTime = 3000000.0;
// Sent to the peer in the identifier and stored with each new T_SyncInfo row.
constexpr int SyncVersion = 4;

bool IsNullMoment(double AValue)
{
    return TDBUtils::IsNullDateTime(AValue);
}

// Both set and equal in year, month, day, hour, minute and second.
bool SameToTheSecond(double A, double B)
{
    // Two null moments do not count as equal: a pair of files that was not synchronised yet has
    // nothing to agree on.
    if (IsNullMoment(A) || IsNullMoment(B))
        return false;
    int y1, m1, d1, h1, n1, s1, ms1, y2, m2, d2, h2, n2, s2, ms2;
    // Compares decoded parts rather than the doubles, which can differ slightly after passing
    // through text. 10:15:30.200 and 10:15:30.900 agree, while 10:15:30.900 and 10:15:31.000 do
    // not, although they are closer.
    DecodeDateTime(A, y1, m1, d1, h1, n1, s1, ms1);
    DecodeDateTime(B, y2, m2, d2, h2, n2, s2, ms2);
    return y1 == y2 && m1 == m2 && d1 == d2 && h1 == h2 && n1 == n2 && s1 == s2;
}

// Text that cannot be parsed, or whose top level is not an object, gives an empty object. AOk
// tells that apart from a valid but empty one.
QJsonObject ParseObject(const QString& AText, bool* AOk = nullptr)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(AText.toUtf8(), &error);
    const bool ok = error.error == QJsonParseError::NoError && document.isObject();
    if (AOk)
        *AOk = ok;
    return ok ? document.object() : QJsonObject();
}

// The rows of a "SyncInfo" row set as (from, to, moment).
struct TSyncInfoRow {
    QString From;
    QString To;
    double Moment = KSyncNullDateTime;
};

QList<TSyncInfoRow> SyncInfoRows(const QJsonObject& ARowSet)
{
    QList<TSyncInfoRow> result;
    const TJSONDataSetFields fields(ARowSet.value(QStringLiteral("Fields")).toArray());
    // With one of the three columns absent no row can be used, and the empty list makes the
    // agreement end without a common moment.
    if (fields.GetFieldIndex(QStringLiteral("C_From")) < 0 || fields.GetFieldIndex(QStringLiteral("C_To")) < 0 ||
        fields.GetFieldIndex(QStringLiteral("C_LastSyncTime")) < 0)
        return result;
    for (const QJsonValue& value : ARowSet.value(QStringLiteral("Data")).toArray()) {
        if (!value.isArray())
            continue;
        const QJsonArray row = value.toArray();
        result.append({fields.GetStrValue(row, QStringLiteral("C_From")), fields.GetStrValue(row, QStringLiteral("C_To")),
                       fields.GetDateTimeValue(row, QStringLiteral("C_LastSyncTime"))});
    }
    return result;
}

// Ignores letter case and surrounding spaces. Two empty texts count as equal.
bool SameGUID(const QString& A, const QString& B)
{
    return A.trimmed().compare(B.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

// Works on the file open now and on a channel of its own. FChannel is initialised from
// FOwnedChannel, so the class has to declare FOwnedChannel first.
TXoDBSynchronizer::TXoDBSynchronizer(TqvPairDeviceManager* APairDeviceManager,
                                     TUpdateSyncProgressProc AUpdateSyncProgressProc,
                                     TUpdateSyncStatusProc AUpdateSyncStatusProc, bool AParticipant,
                                     const QString& ARemoteDeviceInfoJSON, TSynchronizeDirection ADirection,
                                     const QString& APairedDeviceId, const QString& APairedDeviceAddress)
    : FOwnedChannel(std::make_unique<TPairDeviceSyncChannel>(APairDeviceManager)), FChannel(FOwnedChannel.get()),
      FFile(TSyncDataFile::OpenFile()), FPairedDeviceId(APairedDeviceId), FDirection(ADirection),
      FParticipant(AParticipant), FUpdateSyncStatusProc(std::move(AUpdateSyncStatusProc)),
      FUpdateSyncProgressProc(std::move(AUpdateSyncProgressProc))
{
    Init(ARemoteDeviceInfoJSON, APairedDeviceAddress);
}

// The channel is borrowed: it is not deleted here and has to outlive the synchroniser, whose
// destructor unhooks it. It may be null, in which case messages are dropped and a run cannot be
// completed.
TXoDBSynchronizer::TXoDBSynchronizer(ISyncChannel* AChannel, const TSyncDataFile& AFile,
                                     TUpdateSyncProgressProc AUpdateSyncProgressProc,
                                     TUpdateSyncStatusProc AUpdateSyncStatusProc, bool AParticipant,
                                     const QString& ARemoteDeviceInfoJSON, TSynchronizeDirection ADirection,
                                     const QString& APairedDeviceId, const QString& APairedDeviceAddress)
    : FChannel(AChannel), FFile(AFile), FPairedDeviceId(APairedDeviceId), FDirection(ADirection),
      FParticipant(AParticipant), FUpdateSyncStatusProc(std::move(AUpdateSyncStatusProc)),
      FUpdateSyncProgressProc(std::move(AUpdateSyncProgressProc))
{
    Init(ARemoteDeviceInfoJSON, APairedDeviceAddress);
}

// Shared by both constructors. The connection and program type checks and the agreement on
// moments, which can throw, come before the channel is hooked: a constructor that throws runs no
// destructor, so nothing would take the handlers away again.
void TXoDBSynchronizer::Init(const QString& ARemoteDeviceInfoJSON, const QString& APairedDeviceAddress)
{
    FLastSyncLocalToRemoteTime = KSyncNullDateTime;
    FLastSyncRemoteToLocalTime = KSyncNullDateTime;
    FCurrSyncLocalToRemoteTime = KSyncNullDateTime;
    FCurrSyncRemoteToLocalTime = KSyncNullDateTime;
    FCreationTimeOfNewRecord = KSyncNullDateTime;
    if (!FFile.Conn)
        throw EInvalidOperation(QStringLiteral("No data file is open"));
    const QJsonObject info = ParseObject(ARemoteDeviceInfoJSON);
    const QJsonObject identifier = info.value(QStringLiteral("Identifier")).toObject();
    if (!identifier.contains(QStringLiteral("ProgType")))
        throw EArgumentException(QStringLiteral("The device information names no program type"));
    // Any value other than 1, including one that is not a number, counts as VCL.
    FRemoteDeviceProgType = identifier.value(QStringLiteral("ProgType")).toInt() == 1 ? TProgType::FMX : TProgType::VCL;
    FRemoteGUID = identifier.value(QStringLiteral("GUID")).toString();
    FRemoteInstanceGUID = identifier.value(QStringLiteral("InstanceGUID")).toString();
    // The peer's secrets are taken over only when both files prove the same key.
    const QString own = MakeKeyCheck(FFile.Password, FFile.InstanceGUID, FRemoteInstanceGUID);
    const QString remote = info.value(QStringLiteral("KeyCheck")).toString();
    // An empty check proves nothing, so two files without a password do not count as agreeing.
    FKeyCheckAgrees = !own.isEmpty() && !remote.isEmpty() && own == remote;
    // Needs FRemoteGUID, read above.
    AgreeLastSyncTimes(ARemoteDeviceInfoJSON);
    FCurrStep = TSyncStep::Folder;
    FTableModifiedFlag.clear();
    FChangeSets = std::make_unique<TXoDBSyncChangeSets>(*this);
    if (FChannel) {
        FChannel->Hook([this](const QString& ADeviceId, const QString& ACommand, const QString& AMessage) {
            HandleMessage(ADeviceId, ACommand, AMessage);
        });
        FChannel->HookUndelivered([this](const QString& ADeviceId) {
            // Fail ends the run through Cancel, so several losses in a row lead to one failure.
            if (ADeviceId == FPairedDeviceId && FSynchronizing)
                Fail(QStringLiteral("a message did not reach the peer"));
        });
        // The run talks to one peer: the device at the address where the
        // run begins. Once another address answers for it, the run fails
        // and sends nothing more (what it would send could reach only the
        // address where it began).
        FChannel->BindPeer(FPairedDeviceId, APairedDeviceAddress);
        FChannel->HookPeerChanged([this](const QString& ADeviceId, const QString& AAddress) {
            if (ADeviceId != FPairedDeviceId || !FSynchronizing)
                return;
            const QString began = FChannel ? FChannel->PeerAddress() : QString();
            Fail(QStringLiteral("the peer answers from %1, not from %2 where the run began").arg(AAddress, began),
                 Format(TXoRSStore::Sole()->SyncPeerChangedFmt(), AAddress, began));
        });
    }
}

// The order matters: FAlive silences a delivery answer still to come, unhooking stops messages
// from reaching an object being destroyed, and only then is an open transaction rolled back.
// Errors are reported and not passed on, because a destructor must not throw.
TXoDBSynchronizer::~TXoDBSynchronizer()
{
    *FAlive = false;
    if (FChannel)
        FChannel->Unhook();
    FChannel = nullptr;
    try {
        Cancel();
    } catch (...) {
        ReportHandledError(QStringLiteral("rolling back a synchronisation run"));
    }
}

// A moment is used only if both files hold it for the same pair and direction. If the own row A to
// B says 10:15:30 and the peer's says the same, that becomes the last local-to-remote time; if the
// peer's says 10:20:00, the time stays null, as before a first run.
void TXoDBSynchronizer::AgreeLastSyncTimes(const QString& ARemoteDeviceInfoJSON)
{
    // A = own file, B = the peer's file. The own (A->B) row is matched with
    // the peer's (A->B) row, and the same for (B->A): both files record the
    // same pair after a run, whichever direction it ran.
    const QString a = FFile.GUID;
    const QString b = FRemoteGUID;
    FLastSyncLocalToRemoteTime = KSyncNullDateTime;
    FLastSyncRemoteToLocalTime = KSyncNullDateTime;
    // The own rows go through the same JSON as the peer's, so both moments have passed through the
    // same conversion before they are compared. The empty instance GUID leaves out the key check,
    // which is not needed here.
    const QJsonObject own =
        ParseObject(GetLocalDeviceInfoJSON(FFile, b, QString())).value(QStringLiteral("SyncInfo")).toObject();
    const QJsonObject peer = ParseObject(ARemoteDeviceInfoJSON).value(QStringLiteral("SyncInfo")).toObject();
    const QList<TSyncInfoRow> ownRows = SyncInfoRows(own);
    const QList<TSyncInfoRow> peerRows = SyncInfoRows(peer);
    auto matches = [&](const TSyncInfoRow& ARow, const QString& AFrom, const QString& ATo) {
        if (!SameGUID(ARow.From, AFrom) || !SameGUID(ARow.To, ATo))
            return false;
        for (const TSyncInfoRow& s : peerRows)
            if (SameGUID(s.From, AFrom) && SameGUID(s.To, ATo) && SameToTheSecond(s.Moment, ARow.Moment))
                return true;
        return false;
    };
    for (const TSyncInfoRow& r : ownRows) {
        // The first matching row in each direction wins; later ones do not replace it.
        if (IsNullMoment(FLastSyncLocalToRemoteTime) && matches(r, a, b))
            FLastSyncLocalToRemoteTime = r.Moment;
        else if (IsNullMoment(FLastSyncRemoteToLocalTime) && matches(r, b, a))
            FLastSyncRemoteToLocalTime = r.Moment;
        else if (!IsNullMoment(FLastSyncLocalToRemoteTime) && !IsNullMoment(FLastSyncRemoteToLocalTime))
            break;
    }
}

// Both sides call this. HandleMessage ignores the run's messages until it has been called, so the
// participant must be started before the first of them arrives.
void TXoDBSynchronizer::Synchronize()
{
    if (FSynchronizing)
        return;
    // Opened before any message is sent or applied, so that Cancel can undo everything the run
    // changes.
    FTransLevel = FFile.Conn->BeginTrans();
    FSynchronizing = true;
    FTerminated = false;
    FCompleted = false;
    FFailed = false;
    FAwaitingDelivery = false;
    FDeliveryConfirmed = false;
    double now = Now();
    int y, m, d, h, n, sec, ms;
    DecodeDateTime(now, y, m, d, h, n, sec, ms);
    // The time is cut to whole seconds and the run's moment lies one second later. At 12:00:05.700
    // new records get 12:00:05 and the run is recorded as 12:00:06, so a record stamped by the run
    // is older than the recorded moment.
    FCreationTimeOfNewRecord = EncodeDateTime(y, m, d, h, n, sec, 0);
    const double t1 = FCreationTimeOfNewRecord + 1.0 / 86400.0;
    // The participant takes its moments from the peer's SyncTime message and sends nothing until
    // asked.
    if (FParticipant)
        return;
    if (FDirection != TSynchronizeDirection::RemoteToLocal)
        FCurrSyncLocalToRemoteTime = t1;
    if (FDirection != TSynchronizeDirection::LocalToRemote)
        FCurrSyncRemoteToLocalTime = t1;
    // 17 significant digits carry a double through text unchanged. A direction that does not run
    // is sent as the null moment, because the receiver insists on two numbers.
    Send(QStringLiteral("SyncTime"),
         QStringLiteral("{\"LocalToRemote\":%1,\"RemoteToLocal\":%2}")
             .arg(QString::number(FCurrSyncLocalToRemoteTime, 'g', 17),
                  QString::number(FCurrSyncRemoteToLocalTime, 'g', 17)));
    // Nothing is to be sent in this direction. Starting at Done makes TakeNextStep send NextStep
    // right away, which asks the peer to begin with its own change sets.
    if (FDirection == TSynchronizeDirection::RemoteToLocal)
        FCurrStep = TSyncStep::Done;
    TakeNextStep();
}

// Tells neither the peer nor the user; Fail does that around it. Without a run it does nothing.
void TXoDBSynchronizer::Cancel()
{
    if (!FSynchronizing)
        return;
    // Cleared before the rollback, so that a rollback that throws is not tried again by the
    // destructor.
    FSynchronizing = false;
    FFile.Conn->RollbackTrans();
}

// Null when the channel is of another kind or has been detached.
TqvPairDeviceManager* TXoDBSynchronizer::PairDeviceManager() const
{
    auto* channel = dynamic_cast<TPairDeviceSyncChannel*>(FChannel);
    return channel ? channel->Manager() : nullptr;
}

// Accepts only null, which detaches the synchroniser: its handlers are taken out of the channel
// and later messages are dropped.
void TXoDBSynchronizer::SetPairDeviceManager(TqvPairDeviceManager* AValue)
{
    if (AValue)
        throw EInvalidOperation(QStringLiteral("A synchroniser is attached to its manager only when it is made"));
    if (FChannel)
        FChannel->Unhook();
    FChannel = nullptr;
}

int TXoDBSynchronizer::SecretsKeptLocalCount() const
{
    return FChangeSets ? FChangeSets->SecretsKeptLocal() : 0;
}

void TXoDBSynchronizer::Send(const QString& ACommand, const QString& AMessage)
{
    if (FChannel)
        FChannel->SendMessage(FPairedDeviceId, ACommand, AMessage);
}

// Keeps each table once. Finish resets C_SyncFlag only in the tables listed here.
void TXoDBSynchronizer::TableModified(const QString& ATable)
{
    if (!FTableModifiedFlag.contains(ATable))
        FTableModifiedFlag.append(ATable);
}

void TXoDBSynchronizer::ReportStatus(const QString& AStatus, bool ASyncDone)
{
    if (FUpdateSyncStatusProc)
        FUpdateSyncStatusProc(AStatus, ASyncDone);
}

void TXoDBSynchronizer::ReportProgress(int AMax, int APosition)
{
    if (FUpdateSyncProgressProc)
        FUpdateSyncProgressProc(AMax, APosition);
}

void TXoDBSynchronizer::Fail(const QString& AReason, const QString& AStatus)
{
    // Nothing of the run stays: the peer is told (at the address where the
    // run began, the only one it talks to), the transaction rolled back.
    // The error may quote what the peer sent (a value a database error
    // names): the user and the log see it as one line of the peer's words.
    const std::exception_ptr error = std::current_exception();
    ReportHandledError(
        QStringLiteral("synchronisation run failed: %1").arg(TPeerText::OneLine(AReason, TPeerText::MessageLength)),
        error ? std::make_exception_ptr(Exception(TPeerText::OneLine(ErrorMessageOf(error), TPeerText::MessageLength)))
              : std::exception_ptr());
    FFailed = true;
    // Set before the peer is told, so that whatever it still sends is ignored by HandleMessage.
    FTerminated = true;
    Send(QStringLiteral("CancelSync"), QStringLiteral("CancelSync"));
    try {
        Cancel();
    } catch (...) {
        ReportHandledError(QStringLiteral("rolling back a failed synchronisation run"));
    }
    // The flag is false here as it is for progress texts; only Finish reports true.
    ReportStatus(AStatus.isEmpty() ? SyncFailedStatus() : AStatus, false);
}

// Sends at most one change set and returns; the next call comes with the peer's NextStep. Kinds
// without changes are passed over in the loop: if the first is empty and the second is not, the
// second goes out in the same call.
void TXoDBSynchronizer::TakeNextStep()
{
    while (FSynchronizing && !FTerminated) {
        if (FCurrStep == TSyncStep::Other) {
            FCurrStep = TSyncStep::Done;
            continue;
        }
        if (FCurrStep == TSyncStep::Done) {
            // The side that began has sent its part and the other direction is still due, so it
            // hands the turn over with NextStep. Otherwise this side is the last to send: it
            // announces Done and finishes. In a run in both directions that is the participant.
            if (!FParticipant && FDirection != TSynchronizeDirection::LocalToRemote) {
                Send(QStringLiteral("NextStep"), QStringLiteral("NextStep"));
                return;
            }
            Send(QStringLiteral("Done"), QStringLiteral("Done"));
            Finish();
            return;
        }
        ReportStatus(TXoRSStore::Sole()->FormatText(QStringLiteral("DoingSyncToRemoteFmt"),
                                                    {TXoDBSyncChangeSets::KindPluralName(FCurrStep)}),
                     false);
        QString changeSet;
        try {
            changeSet = FChangeSets->BuildChangeSet(FCurrStep);
        } catch (const std::exception& e) {
            Fail(QString::fromUtf8(e.what()));
            return;
        }
        const TSyncStep step = FCurrStep;
        // Advanced before sending, so that a NextStep arriving while Send is still working goes on
        // with the following kind and does not repeat this one.
        FCurrStep = static_cast<TSyncStep>(static_cast<int>(FCurrStep) + 1);
        if (changeSet.isEmpty())
            continue;
        Send(TXoDBSyncChangeSets::KindTableName(step), changeSet);
        return;
    }
}

// The replaced handler hears every message first, also those of other devices. What remains is
// filtered in order: ended runs and other devices, the messages that arrange a run, cancelling,
// and then the messages valid only while a run is open.
void TXoDBSynchronizer::HandleMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage)
{
    if (FChannel)
        FChannel->CallPrevious(ADeviceId, ACommand, AMessage);
    if (FTerminated || ADeviceId != FPairedDeviceId)
        return;
    // These belong to the arranging of a run. Left through during one, they would reach the last
    // line and be answered with NextStep, moving the peer on by one step too many.
    if (ACommand == QLatin1String("RequestSync") || ACommand == QLatin1String("AgreeSync") ||
        ACommand == QLatin1String("RejectSync"))
        return;
    if (ACommand == QLatin1String("CancelSync")) {
        // Only stops further handling. The transaction stays open until Cancel is called or the
        // synchroniser is destroyed.
        FTerminated = true;
        return;
    }
    if (!FSynchronizing)
        return;
    // A change set is sent under its table name as the command; a negative step means some other
    // command.
    const int step = TXoDBSyncChangeSets::StepOfTableName(ACommand);
    if (step >= 0) {
        bool ok = false;
        try {
            ok = FChangeSets->ApplyChangeSet(static_cast<TSyncStep>(step), AMessage);
        } catch (const std::exception& e) {
            Fail(QString::fromUtf8(e.what()));
            return;
        }
        if (!ok) {
            Fail(QStringLiteral("the change set of %1 cannot be read").arg(ACommand));
            return;
        }
        // The run may have been ended while the changes were applied; the peer must then not be
        // asked for more.
        if (FTerminated)
            return;
        // Serves both as acknowledgement and as request for the next kind.
        Send(QStringLiteral("NextStep"), QStringLiteral("NextStep"));
        return;
    }
    if (ACommand == QLatin1String("SyncTime")) {
        bool ok = false;
        const QJsonObject payload = ParseObject(AMessage, &ok);
        const QJsonValue l2r = payload.value(QStringLiteral("LocalToRemote"));
        const QJsonValue r2l = payload.value(QStringLiteral("RemoteToLocal"));
        if (!ok || !l2r.isDouble() || !r2l.isDouble()) {
            Fail(QStringLiteral("the run's moments cannot be read"));
            return;
        }
        // The directions are swapped, since the peer's local side is the remote one here. If it
        // sends 12:00:06 for LocalToRemote and null for RemoteToLocal, the own remote-to-local
        // moment becomes 12:00:06 and the other stays null.
        FCurrSyncLocalToRemoteTime = r2l.toDouble();
        FCurrSyncRemoteToLocalTime = l2r.toDouble();
        const double moment =
            !IsNullMoment(FCurrSyncLocalToRemoteTime) ? FCurrSyncLocalToRemoteTime : FCurrSyncRemoteToLocalTime;
        // Undoes the second added in Synchronize, so both sides stamp new records with the same
        // time: 12:00:06 gives 12:00:05.
        if (!IsNullMoment(moment))
            FCreationTimeOfNewRecord = moment - 1.0 / 86400.0;
        // No answer is sent: the peer follows SyncTime with a message of its own, and a NextStep
        // for it would make the peer take a step too early.
        return;
    }
    if (ACommand == QLatin1String("NextStep")) {
        TakeNextStep();
        return;
    }
    if (ACommand == QLatin1String("Done")) {
        Finish();
        return;
    }
    // An unknown command is answered too, because the peer waits for NextStep before it goes on.
    Send(QStringLiteral("NextStep"), QStringLiteral("NextStep"));
}

// Runs twice in a normal run. The first pass asks the channel to confirm delivery and returns; the
// answer calls it again with FDeliveryConfirmed set, and that pass commits.
void TXoDBSynchronizer::Finish()
{
    // Nothing is committed before the peer has every message of the run: a
    // run whose messages did not reach it fails.
    if (FSynchronizing && !FDeliveryConfirmed) {
        // A further call while the answer is pending must not ask a second time.
        if (FAwaitingDelivery)
            return;
        if (!FChannel) {
            Fail(QStringLiteral("the peer cannot be reached"));
            return;
        }
        // Set before asking, because the answer may come inside the call. Set afterwards, it would
        // overwrite the reset done by the callback.
        FAwaitingDelivery = true;
        // The callback may be called after the synchroniser is gone, so it holds its own share of
        // the flag and tests that before touching any member.
        const std::shared_ptr<bool> alive = FAlive;
        FChannel->ConfirmDelivery(FPairedDeviceId, [this, alive](bool ADelivered) {
            if (!*alive)
                return;
            FAwaitingDelivery = false;
            // The run may have been cancelled or failed while the answer was on its way; then
            // there is nothing left to commit.
            if (!FSynchronizing || FTerminated)
                return;
            if (!ADelivered) {
                Fail(QStringLiteral("a message did not reach the peer"));
                return;
            }
            FDeliveryConfirmed = true;
            Finish();
        });
        return;
    }
    if (FSynchronizing) {
        try {
            TqvConnectionBase& conn = *FFile.Conn;
            // The kinds before Other are the ones with a table. The flags are reset in the run's
            // transaction, so a rollback brings them back along with the data.
            for (int i = 0; i < static_cast<int>(TSyncStep::Other); ++i) {
                const QString table = TXoDBSyncChangeSets::KindTableName(static_cast<TSyncStep>(i));
                if (FTableModifiedFlag.contains(table))
                    conn.ExecuteNonQuery(QStringLiteral("UPDATE %1 SET C_SyncFlag = 0 WHERE C_SyncFlag <> 0").arg(table));
            }
            // Part of the same transaction as the data: a moment is recorded exactly when the
            // changes it stands for are kept.
            RecordSyncTimes();
            FFile.Conn->CommitTrans();
        } catch (const std::exception& e) {
            Fail(QString::fromUtf8(e.what()));
            return;
        }
        // Cleared only after the commit. If the commit throws, Fail still finds the run open and
        // rolls it back.
        FSynchronizing = false;
        FCompleted = true;
        if (FFile.AfterSyncRecorded)
            FFile.AfterSyncRecorded();
    }
    QString status = TXoRSStore::Sole()->SyncSuccessInfo();
    const int kept = SecretsKeptLocalCount();
    if (kept > 0)
        status += QLatin1Char('\n') +
                  TXoRSStore::Sole()->FormatText(QStringLiteral("SyncSecretsKeptLocalFmt"), {kept});
    ReportStatus(status, true);
}

// Writes the run's moments for the directions that ran. The row both files agreed on is updated;
// where there was no agreement a new row is added, and an older row that did not match is left
// alone.
void TXoDBSynchronizer::RecordSyncTimes()
{
    auto* conn = dynamic_cast<TqvFIBConnection*>(FFile.Conn);
    if (!conn)
        throw EInvalidOperation(QStringLiteral("Synchronising needs a Firebird data file"));
    const QString a = FFile.GUID;
    const QString b = FRemoteGUID;
    struct TRow {
        int32_t ID;
        QString From, To;
        double Moment;
    };
    // The rows are collected first, so that no update runs while the query is still being read.
    QList<TRow> rows;
    conn->ExecuteBound(QStringLiteral("SELECT C_ID, C_From, C_To, C_LastSyncTime FROM T_SyncInfo WHERE C_From=? OR C_To=?"),
                       {b, b}, [&](const QVariantList& ARow) {
                           rows.append({ARow[0].toInt(), ARow[1].toString(), ARow[2].toString(), ARow[3].toDouble()});
                       });
    // A direction without a moment did not run and counts as done, so nothing is written for it.
    bool l2rDone = IsNullMoment(FCurrSyncLocalToRemoteTime);
    bool r2lDone = IsNullMoment(FCurrSyncRemoteToLocalTime);
    const QString update = QStringLiteral("UPDATE T_SyncInfo SET C_LastSyncTime = ? WHERE C_ID = ?");
    for (const TRow& row : rows) {
        if (l2rDone && r2lDone)
            break;
        if (!l2rDone && SameGUID(row.From, a) && SameGUID(row.To, b) &&
            SameToTheSecond(row.Moment, FLastSyncLocalToRemoteTime)) {
            conn->ExecuteBound(update, {FCurrSyncLocalToRemoteTime, row.ID});
            l2rDone = true;
        } else if (!r2lDone && SameGUID(row.From, b) && SameGUID(row.To, a) &&
                   SameToTheSecond(row.Moment, FLastSyncRemoteToLocalTime)) {
            conn->ExecuteBound(update, {FCurrSyncRemoteToLocalTime, row.ID});
            r2lDone = true;
        }
    }
    // A new row takes the run's moment, which the peer records too: the next
    // agreement matches it.
    const QString insert = QStringLiteral("INSERT INTO T_SyncInfo (C_ID, C_From, C_To, C_LastSyncTime, C_SyncVersion, "
                                          "C_SyncInfo) VALUES (?, ?, ?, ?, ?, NULL)");
    // After a first run in both directions at 12:00:06 there are two rows, own to peer and peer to
    // own. The peer has both its moments and its GUIDs the other way round and so stores the same
    // two pairs.
    if (!l2rDone)
        conn->ExecuteBound(insert, {static_cast<int>(conn->Gen_ID(QStringLiteral("G_SyncInfo_ID"))), a, b,
                                    FCurrSyncLocalToRemoteTime, SyncVersion});
    if (!r2lDone)
        conn->ExecuteBound(insert, {static_cast<int>(conn->Gen_ID(QStringLiteral("G_SyncInfo_ID"))), b, a,
                                    FCurrSyncRemoteToLocalTime, SyncVersion});
}

// ---- Class functions

QString TXoDBSynchronizer::InstanceGUID()
{
    // Made once per start of the program and kept until it ends. Key checks are bound to it, so a
    // check from an earlier start does not match a later one.
    static const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    return guid;
}

QString TXoDBSynchronizer::GetDeviceName()
{
    return QSysInfo::machineHostName();
}

QString TXoDBSynchronizer::GetDeviceIdentifierJSON()
{
    return GetDeviceIdentifierJSON(TSyncDataFile::OpenFile());
}

QString TXoDBSynchronizer::GetDeviceIdentifierJSON(const TSyncDataFile& AFile)
{
    // No "Id": the file's password never leaves the program.
    TqvJsonObjectWriter writer(true);
    // The peer's Init refuses device information without ProgType and reads the 0 sent here as
    // VCL.
    writer.Add(QStringLiteral("Name"), GetDeviceName())
        .Add(QStringLiteral("GUID"), AFile.GUID)
        .Add(QStringLiteral("InstanceGUID"), AFile.InstanceGUID)
        .Add(QStringLiteral("Timezone"), static_cast<int64_t>(AFile.Timezone))
        .Add(QStringLiteral("OS"), "Linux")
        .Add(QStringLiteral("Platform"), "4")
        .Add(QStringLiteral("Version"), static_cast<int64_t>(SyncVersion))
        .Add(QStringLiteral("ProgType"), static_cast<int64_t>(0))
        .Add(QStringLiteral("FileName"), AFile.FileName);
    return QString::fromUtf8(writer.Text());
}

QString TXoDBSynchronizer::GetLocalDeviceInfoJSON(const QString& ARemoteGUID, const QString& ARemoteInstanceGUID)
{
    return GetLocalDeviceInfoJSON(TSyncDataFile::OpenFile(), ARemoteGUID, ARemoteInstanceGUID);
}

QString TXoDBSynchronizer::GetLocalDeviceInfoJSON(const TSyncDataFile& AFile, const QString& ARemoteGUID,
                                                  const QString& ARemoteInstanceGUID)
{
    if (!AFile.Conn)
        throw EInvalidOperation(QStringLiteral("No data file is open"));
    // The parts are already JSON and are joined as text. SyncInfo holds the rows naming the remote
    // GUID on either side, so both directions are included.
    QString result = QStringLiteral("{\"Identifier\":") + GetDeviceIdentifierJSON(AFile) +
                     QStringLiteral(",\"SyncInfo\":") + GetSyncInfoJSON(*AFile.Conn, ARemoteGUID);
    const QString keyCheck = MakeKeyCheck(AFile.Password, AFile.InstanceGUID, ARemoteInstanceGUID);
    // Left out when there is no password or an instance GUID is missing, which the peer treats as
    // keys that do not agree. The check is hexadecimal and needs no escaping.
    if (!keyCheck.isEmpty())
        result += QStringLiteral(",\"KeyCheck\":\"") + keyCheck + QLatin1Char('"');
    return result + QLatin1Char('}');
}

QString TXoDBSynchronizer::GetSyncInfoJSON(const QString& ARemoteGUID)
{
    const TSyncDataFile file = TSyncDataFile::OpenFile();
    if (!file.Conn)
        throw EInvalidOperation(QStringLiteral("No data file is open"));
    return GetSyncInfoJSON(*file.Conn, ARemoteGUID);
}

QString TXoDBSynchronizer::GetSyncInfoJSON(TqvConnectionBase& AConn, const QString& ARemoteGUID)
{
    return QString::fromUtf8(TXoDBSyncChangeSets::RowSetJSON(
        AConn, QStringLiteral("SELECT * FROM T_SyncInfo WHERE C_From=? OR C_To=?"), {ARemoteGUID, ARemoteGUID}));
}

// Follows a path of names separated by dots, such as Identifier.GUID. A missing name, null, an
// object or an array gives an empty text, so these cannot be told from an empty string value.
QString TXoDBSynchronizer::GetJSONValue(const QString& AJSONString, const QString& APath)
{
    bool ok = false;
    QJsonValue value = ParseObject(AJSONString, &ok);
    if (!ok)
        return QString();
    for (const QString& part : APath.split(QLatin1Char('.'))) {
        if (!value.isObject())
            return QString();
        value = value.toObject().value(part);
    }
    if (value.isString())
        return value.toString();
    // Whole numbers come out plain, so 4 gives 4, while 0.1 gives 0.10000000000000001.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// Both devices compute this from their own password and compare the results, so the password
// itself is not sent. Everything that enters it must be the same on both sides, including
// KeyCheckIterations.
QString TXoDBSynchronizer::MakeKeyCheck(const QString& APassword, const QString& AInstanceGUID1,
                                        const QString& AInstanceGUID2)
{
    if (APassword.isEmpty() || AInstanceGUID1.isEmpty() || AInstanceGUID2.isEmpty())
        return QString();
    // The key of the secret columns: the password's UTF-8 bytes cut or
    // zero-filled to 16.
    QByteArray key = APassword.toUtf8().left(16);
    // The key has at most 16 bytes here, so the fill length is not negative. The cut counts bytes
    // and not characters: a password of 5 ASCII letters gets 11 zero bytes.
    key.append(QByteArray(16 - key.size(), '\0'));
    QStringList guids{AInstanceGUID1.trimmed().toUpper(), AInstanceGUID2.trimmed().toUpper()};
    // Each side names its own GUID first, so they are sorted to give the same text on both.
    // Trimming and upper case remove differences in spelling.
    guids.sort();
    const QByteArray joined = guids.join(QLatin1Char('|')).toUtf8();
    // Stretched, so that guessing the password from a check costs what
    // opening the file costs; the two runs' GUIDs are the salt.
    const QByteArray salt = "KeyCheck|" + joined;
    QByteArray derived(32, '\0');
    if (PKCS5_PBKDF2_HMAC(key.constData(), static_cast<int>(key.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          KeyCheckIterations, EVP_sha256(), static_cast<int>(derived.size()),
                          reinterpret_cast<unsigned char*>(derived.data())) != 1)
        return QString();
    // The derived key signs the joined GUIDs, giving 64 hexadecimal characters.
    return QString::fromLatin1(QMessageAuthenticationCode::hash(joined, derived, QCryptographicHash::Sha256).toHex());
}

QString TXoDBSynchronizer::SyncFailedStatus()
{
    return TXoRSStore::Sole()->SyncFailedInfo();
}
