// The synchronise dialog on the offscreen platform, against a pairing
// component that records what the dialog sends (no network), or the real one
// with the test-double phones on loopback, and a synchroniser whose runs
// record what the dialog does with them.

#include "ExchangeFormRegistry.h"
#include "ExchangeTestSupport.h"
#include "ExchangeUIRegistration.h"
#include "Format.h"
#include "KeyboardWalk.h"
#include "SynchronizeFrm.h"
#include "XoMultiLang.h"
#include "qvDialogAnswers.h"
#include "qvUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TSent {
    QString DeviceId;
    QString Command;
    QString Message;
    // The only address it may go to (empty: wherever the device is).
    QString Address = QString();
    bool operator==(const TSent&) const = default;
};

// What happened to the pairing component, kept beyond its life (the dialog
// frees it in the background).
struct TManagerLog {
    QList<TSent> Sent;
    bool Active = false;
    bool Discovering = false;
    bool Freed = false;
};

// A pairing component without a network: it records the dialog's calls and
// raises the events the test asks for.
class TFakePairDeviceManager : public TqvPairDeviceManager {
public:
    TFakePairDeviceManager(const QString& AGroup, const QString& AWelcome, std::shared_ptr<TManagerLog> ALog)
        : TqvPairDeviceManager(AGroup, AWelcome), FLog(std::move(ALog))
    {
    }
    ~TFakePairDeviceManager() override { FLog->Freed = true; }

    bool Active() const override { return FLog->Active; }
    void SetActive(bool AValue) override { FLog->Active = AValue; }
    bool Discovering() const override { return FLog->Discovering; }
    void StartDiscover() override { FLog->Discovering = FLog->Active; }
    void StopDiscover() override { FLog->Discovering = false; }
    void SendMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage) override
    {
        FLog->Sent << TSent{ADeviceId, ACommand, AMessage};
    }
    void SendMessageTo(const QString& ADeviceId, const QString& AAddress, const QString& ACommand,
                       const QString& AMessage) override
    {
        FLog->Sent << TSent{ADeviceId, ACommand, AMessage, AAddress};
    }

    void RaiseDevices(const TqvPairDeviceInfoArray& ADevices)
    {
        if (const TPairDevicesChangedEvent event = OnPairDevicesChanged())
            event(this, ADevices);
    }
    void RaiseMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                      const QString& AAddress = QString())
    {
        if (const TMessageReceivedEvent event = OnPairDeviceMessageReceived())
            event(this, ADeviceId, ACommand, AMessage, AAddress);
    }
    void RaiseFatalError()
    {
        if (const TPairNotifyEvent event = OnFatalError())
            event(this);
    }

private:
    std::shared_ptr<TManagerLog> FLog;
};

// What happened to one run.
struct TRunLog {
    TSynchronizeRunSetup Setup;
    int SynchronizeCalls = 0;
    bool Terminated = false;
    bool Detached = false;
    bool Freed = false;
};

class TFakeRun : public ISynchronizeRun {
public:
    explicit TFakeRun(std::shared_ptr<TRunLog> ALog) : FLog(std::move(ALog)) {}
    ~TFakeRun() override { FLog->Freed = true; }
    void Synchronize() override { ++FLog->SynchronizeCalls; }
    void SetTerminated(bool AValue) override { FLog->Terminated = AValue; }
    void DetachPairDeviceManager() override { FLog->Detached = true; }

private:
    std::shared_ptr<TRunLog> FLog;
};

const QString KOwnIdentifier = QStringLiteral(R"({"Name":"desk","GUID":"{OWN}","Version":4})");

class TFakeServices : public ISynchronizeServices {
public:
    QList<std::shared_ptr<TRunLog>> Runs;
    bool FailToStart = false;

    QString GetDeviceIdentifierJSON() override { return KOwnIdentifier; }
    QString GetLocalDeviceInfoJSON(const QString& ARemoteGUID, const QString& ARemoteInstanceGUID) override
    {
        return QStringLiteral(R"({"Identifier":%1,"SyncInfo":"%2","KeyCheck":"%3"})")
            .arg(KOwnIdentifier, ARemoteGUID, ARemoteInstanceGUID);
    }
    std::unique_ptr<ISynchronizeRun> CreateRun(const TSynchronizeRunSetup& ASetup) override
    {
        auto log = std::make_shared<TRunLog>();
        log->Setup = ASetup;
        Runs << log;
        if (FailToStart)
            throw Exception(QStringLiteral("The data file is busy"));
        return std::make_unique<TFakeRun>(log);
    }
};

const QString KPhoneId = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F90");
const QString KPhoneWelcome = QStringLiteral(
    R"({"Name":"Pixel","GUID":"{PHONE}","InstanceGUID":"{PHONE-RUN}","Platform":"3","Version":4,"ProgType":1})");

// A second device, in the list or not as the test says.
const QString KTabletId = QStringLiteral("0F1E2D3C4B5A69788796A5B4C3D2E1F0");
const QString KTabletWelcome = QStringLiteral(
    R"({"Name":"Tablet","GUID":"{TABLET}","InstanceGUID":"{TABLET-RUN}","Platform":"3","Version":4,"ProgType":1})");

// A device's information as it asks or agrees (its data file "{<AFile>}",
// its program run "{<AFile>-RUN}").
QString RequestFrom(const QString& AName, int AVersion, const QString& AFile = QStringLiteral("PHONE"))
{
    return QStringLiteral(
               R"({"Identifier":{"Name":"%1","GUID":"{%3}","InstanceGUID":"{%3-RUN}","Version":%2},"SyncInfo":{}})")
        .arg(AName)
        .arg(AVersion)
        .arg(AFile);
}

bool ProcessEventsUntil(const std::function<bool()>& APredicate, int ATimeout = 30000)
{
    QDeadlineTimer deadline(ATimeout);
    while (!APredicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// What the dialog's fixtures share: the synchroniser that records its runs,
// the message boxes answered and kept, the dialog.
class SynchronizeFormTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServices = std::make_shared<TFakeServices>();
        TSynchronizeForm::SetServices(FServices);
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            FMessageBoxes << ARequest.Text;
            AResult = mrOk;
            return true;
        };
    }
    void TearDown() override
    {
        FForm.reset();
        TqvPairDeviceManager::BackgroundThreads().WaitFor(10000);
    }

    std::shared_ptr<TFakeServices> FServices;
    TqvFunctionDialogAnswerer FAnswerer;
    TqvScopedDialogAnswerer FAnswererScope{&FAnswerer};
    QStringList FMessageBoxes;
    std::unique_ptr<TSynchronizeForm> FForm;
};

class SynchronizeFormTest : public SynchronizeFormTestBase {
protected:
    void SetUp() override
    {
        SynchronizeFormTestBase::SetUp();
        FManagerLog = std::make_shared<TManagerLog>();
        TSynchronizeForm::SetPairDeviceManagerFactory(
            [this](const QString& AGroup, const QString& AWelcome) -> std::unique_ptr<TqvPairDeviceManager> {
                FManagerLog = std::make_shared<TManagerLog>();
                auto manager = std::make_unique<TFakePairDeviceManager>(AGroup, AWelcome, FManagerLog);
                FManager = manager.get();
                FWelcome = AWelcome;
                return manager;
            });
    }

    // The dialog shown, pairing started.
    TSynchronizeForm& Open()
    {
        FForm.reset(TqvBaseForm::Create<TSynchronizeForm>(nullptr, nullptr));
        FForm->show();
        EXPECT_TRUE(ProcessEventsUntil([this] { return FManagerLog->Discovering; }));
        return *FForm;
    }
    void PhonePaired() { FManager->RaiseDevices({{KPhoneWelcome, KPhoneId}}); }
    // The phone asked and this side agreed: a run as the participant.
    void RunAsParticipant()
    {
        PhonePaired();
        FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Pixel"), 4));
        FForm->btn1()->click();
        ASSERT_EQ(FForm->SyncStatus(), TSynchronizeForm::ssRunningAsParticipant);
    }
    // The phone at AAddress asked, this side agreed, and the run completed.
    void CompleteARunWithThePhoneAt(const QString& AAddress)
    {
        Open();
        FManager->RaiseDevices({{KPhoneWelcome, KPhoneId, AAddress, false}});
        FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Pixel"), 4),
                               AAddress);
        FForm->btn1()->click(); // Yes
        ASSERT_EQ(FServices->Runs.size(), 1);
        EXPECT_EQ(FServices->Runs.first()->Setup.PairedDeviceAddress, AAddress);
        FServices->Runs.first()->Setup.UpdateSyncStatus(QStringLiteral("Synchronization is completed."), true);
        ASSERT_TRUE(ProcessEventsUntil([&] { return FForm->Finalized(); }));
        FForm.reset();
    }
    QList<TSent> SentCommands(const QString& ACommand) const
    {
        QList<TSent> result;
        for (const TSent& sent : FManagerLog->Sent)
            if (sent.Command == ACommand)
                result << sent;
        return result;
    }

    std::shared_ptr<TManagerLog> FManagerLog;
    TFakePairDeviceManager* FManager = nullptr;
    QString FWelcome;
};

} // namespace

TEST_F(SynchronizeFormTest, WithNoDeviceTheHelpAndTheSearchShowAndSyncNowIsDisabled)
{
    TSynchronizeForm& form = Open();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Synchronize"));
    EXPECT_EQ(FWelcome, KOwnIdentifier);
    EXPECT_TRUE(FManagerLog->Active);
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssSearching);
    EXPECT_FALSE(form.lvManagers()->isVisible());
    EXPECT_TRUE(form.lblHelp()->isVisible());
    EXPECT_TRUE(form.lblHelp()->text().contains(QStringLiteral(" is able to sync data with other Corvellan Software")));
    EXPECT_TRUE(form.lblHelp()->text().endsWith(TXoRSStore::Sole()->UpgradeSoftwareBeforeSync()));
    EXPECT_FALSE(form.lblHelp()->text().contains(QStringLiteral("%s")));
    EXPECT_EQ(form.lblStatus()->text(), QStringLiteral("Searching Device..."));
    EXPECT_EQ(form.btn1()->text(), QStringLiteral("Sync Now"));
    EXPECT_TRUE(form.btn1()->isVisible());
    EXPECT_FALSE(form.btn1()->isEnabled());
    EXPECT_EQ(form.btn2()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(form.btn2()->isEnabled());
    EXPECT_FALSE(form.pb()->isVisible());

    // a device pairs: the list replaces the help, its first device selected
    PhonePaired();
    EXPECT_TRUE(form.lvManagers()->isVisible());
    ASSERT_EQ(form.lvManagers()->count(), 1);
    EXPECT_EQ(form.lvManagers()->item(0)->text(), QStringLiteral("Pixel"));
    EXPECT_EQ(form.lvManagers()->item(0)->data(Qt::UserRole + 1).toString(), QStringLiteral("Android"));
    EXPECT_TRUE(form.lvManagers()->item(0)->isSelected());
    EXPECT_FALSE(form.lblHelp()->isVisible());
    EXPECT_TRUE(form.lblStatus()->text().isEmpty());
    EXPECT_TRUE(form.btn1()->isEnabled());

    // and goes again
    FManager->RaiseDevices({});
    EXPECT_FALSE(form.lvManagers()->isVisible());
    EXPECT_TRUE(form.lblHelp()->isVisible());
    EXPECT_FALSE(form.btn1()->isEnabled());
}

TEST_F(SynchronizeFormTest, PlatformNamesAndJSONPaths)
{
    const QList<QPair<QString, QString>> platforms = {{"0", "Windows"}, {"1", "Mac"}, {"2", "iOS"}, {"3", "Android"},
                                                      {"4", "Linux"},   {"5", ""},    {"", ""},     {"x", ""}};
    for (const auto& [number, name] : platforms)
        EXPECT_EQ(TSynchronizeForm::PlatformName(number), name) << number.toStdString();
    EXPECT_EQ(TSynchronizeForm::GetJSONValue(RequestFrom(QStringLiteral("Pixel"), 4), "Identifier.Name"), "Pixel");
    EXPECT_EQ(TSynchronizeForm::GetJSONValue(RequestFrom(QStringLiteral("Pixel"), 4), "Identifier.Version"), "4");
    EXPECT_EQ(TSynchronizeForm::GetJSONValue(RequestFrom(QStringLiteral("Pixel"), 4), "Identifier.Missing"), "");
    EXPECT_EQ(TSynchronizeForm::GetJSONValue(QStringLiteral("not json"), "Name"), "");
    EXPECT_EQ(TSynchronizeForm::GetJSONValue(QStringLiteral("RequestSync"), "Identifier.Version"), "");
}

TEST_F(SynchronizeFormTest, SyncNowAsksTheSelectedDeviceAndItsAgreementStartsTheRun)
{
    TSynchronizeForm& form = Open();
    PhonePaired();
    form.btn1()->click();
    ASSERT_EQ(SentCommands("RequestSync").size(), 1);
    const TSent request = SentCommands("RequestSync").first();
    EXPECT_EQ(request.DeviceId, KPhoneId);
    // the own information for the phone's data file
    EXPECT_EQ(request.Message,
              FServices->GetLocalDeviceInfoJSON(QStringLiteral("{PHONE}"), QStringLiteral("{PHONE-RUN}")));
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssRequestSent);
    EXPECT_TRUE(form.lvManagers()->isVisible());
    EXPECT_FALSE(form.lvManagers()->isEnabled());
    EXPECT_FALSE(form.btn1()->isEnabled());
    EXPECT_TRUE(FManagerLog->Discovering);

    const QString agreement = RequestFrom(QStringLiteral("Pixel"), 4);
    FManager->RaiseMessage(KPhoneId, QStringLiteral("AgreeSync"), agreement);
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssRunningAsInitiator);
    ASSERT_EQ(FServices->Runs.size(), 1);
    const TRunLog& run = *FServices->Runs.first();
    EXPECT_EQ(run.SynchronizeCalls, 1);
    EXPECT_FALSE(run.Setup.Participant);
    EXPECT_EQ(run.Setup.Direction, 0);
    EXPECT_EQ(run.Setup.PairedDeviceId, KPhoneId);
    EXPECT_EQ(run.Setup.RemoteDeviceInfoJSON, agreement);
    EXPECT_EQ(run.Setup.PairDeviceManager, FManager);
    EXPECT_FALSE(form.btn1()->isVisible());
    EXPECT_TRUE(form.btn2()->isVisible());
    EXPECT_EQ(form.btn2()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(form.lvManagers()->isVisible());
    EXPECT_FALSE(FManagerLog->Discovering);

    // the progress shows while it runs
    run.Setup.UpdateSyncProgress(10, 3);
    EXPECT_TRUE(form.pb()->isVisible());
    EXPECT_EQ(form.pb()->maximum(), 10);
    EXPECT_EQ(form.pb()->value(), 3);
    run.Setup.UpdateSyncProgress(10, 10);
    EXPECT_FALSE(form.pb()->isVisible());
}

TEST_F(SynchronizeFormTest, ARequestIsAskedAndYesAgreesAsTheParticipant)
{
    TSynchronizeForm& form = Open();
    PhonePaired();
    FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Pixel"), 4));
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssAskedToSync);
    EXPECT_EQ(form.lblStatus()->text(), QStringLiteral("Allow synchronization with Pixel?"));
    EXPECT_EQ(form.btn1()->text(), QStringLiteral("Yes"));
    EXPECT_TRUE(form.btn1()->isEnabled());
    EXPECT_EQ(form.btn2()->text(), QStringLiteral("No"));
    EXPECT_FALSE(form.lvManagers()->isVisible());

    form.btn1()->click();
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssRunningAsParticipant);
    ASSERT_EQ(SentCommands("AgreeSync").size(), 1);
    EXPECT_EQ(SentCommands("AgreeSync").first(),
              (TSent{KPhoneId, "AgreeSync",
                     FServices->GetLocalDeviceInfoJSON(QStringLiteral("{PHONE}"), QStringLiteral("{PHONE-RUN}"))}));
    ASSERT_EQ(FServices->Runs.size(), 1);
    EXPECT_TRUE(FServices->Runs.first()->Setup.Participant);
    EXPECT_EQ(FServices->Runs.first()->SynchronizeCalls, 1);
}

// The keyboard in each state the user meets: searching, a device found,
// a device asking.
TEST_F(SynchronizeFormTest, NoLetterIsTakenTwiceInAnyState)
{
    TSynchronizeForm& form = Open();
    ShowActive(&form);
    const QStringList faults = KeyboardWalk::WindowFaults(&form, [&](const std::function<void()>& ACheck) {
        ACheck();
        PhonePaired();
        ACheck();
        FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Pixel"), 4));
        ASSERT_EQ(form.SyncStatus(), TSynchronizeForm::ssAskedToSync);
        ACheck();
    });
    EXPECT_EQ(faults, QStringList());
    EXPECT_TRUE(FMessageBoxes.isEmpty()) << FMessageBoxes.join(QLatin1Char('\n')).toStdString();
    form.hide();
}

TEST_F(SynchronizeFormTest, NoRejectsTheRequest)
{
    TSynchronizeForm& form = Open();
    PhonePaired();
    FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Pixel"), 4));
    form.btn2()->click();
    EXPECT_EQ(SentCommands("RejectSync"), (QList<TSent>{{KPhoneId, "RejectSync", "RejectSync"}}));
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssSearching);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(FServices->Runs.isEmpty());
}

TEST_F(SynchronizeFormTest, ARunThatCannotStartIsRefusedAndShown)
{
    TSynchronizeForm& form = Open();
    FServices->FailToStart = true;
    PhonePaired();
    FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Pixel"), 4));
    form.btn1()->click();
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssSearching);
    EXPECT_TRUE(SentCommands("AgreeSync").isEmpty());
    EXPECT_EQ(SentCommands("RejectSync").size(), 1);
    EXPECT_EQ(FMessageBoxes, QStringList{QStringLiteral("The data file is busy")});
}

TEST_F(SynchronizeFormTest, ARequestDuringARunIsRejectedAndLeavesTheRunAlone)
{
    TSynchronizeForm& form = Open();
    RunAsParticipant();
    FManagerLog->Sent.clear();
    FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Pixel"), 4));
    EXPECT_EQ(FManagerLog->Sent, (QList<TSent>{{KPhoneId, "RejectSync", "RejectSync"}}));
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssRunningAsParticipant);
    ASSERT_EQ(FServices->Runs.size(), 1);
    EXPECT_FALSE(FServices->Runs.first()->Terminated);
    EXPECT_FALSE(FServices->Runs.first()->Freed);
    EXPECT_EQ(form.XoDBSynchronizer() != nullptr, true);
    EXPECT_TRUE(FMessageBoxes.isEmpty());
}

// The dialog talks to one device at a time, the phone here: it asked the
// phone, the phone asks, or they run. A command of another device, listed or
// not, changes nothing of that talk: not the state, not the run, not the
// device the answers go to. Nor does the phone's agreement once the dialog's
// request to it has ended. Only a listed device's request is put to the user.
TEST_F(SynchronizeFormTest, ACommandOfAnotherDeviceLeavesTheTalkWithThePhoneAlone)
{
    enum class TTalk { Ended, RequestSent, Asked, Running };
    enum class TSender { Phone, ListedTablet, UnlistedTablet };
    const QStringList commands = {"RequestSync", "AgreeSync", "RejectSync", "CancelSync"};
    for (const TTalk talk : {TTalk::Ended, TTalk::RequestSent, TTalk::Asked, TTalk::Running})
        for (const TSender sender : {TSender::Phone, TSender::ListedTablet, TSender::UnlistedTablet})
            for (const QString& command : commands) {
                // the phone's own commands during the talk are the talk itself
                if (sender == TSender::Phone && (talk != TTalk::Ended || command == QLatin1String("RequestSync")))
                    continue;
                // a listed device may ask once the talk has ended
                if (sender == TSender::ListedTablet && talk == TTalk::Ended && command == QLatin1String("RequestSync"))
                    continue;
                SCOPED_TRACE(QStringLiteral("talk %1, sender %2, %3")
                                 .arg(static_cast<int>(talk))
                                 .arg(static_cast<int>(sender))
                                 .arg(command)
                                 .toStdString());
                FServices->Runs.clear();
                FMessageBoxes.clear();
                TSynchronizeForm& form = Open();
                if (sender == TSender::ListedTablet)
                    FManager->RaiseDevices({{KPhoneWelcome, KPhoneId}, {KTabletWelcome, KTabletId}});
                else
                    PhonePaired();
                switch (talk) {
                case TTalk::Ended: // the phone refused the dialog's request
                    form.btn1()->click();
                    FManager->RaiseMessage(KPhoneId, QStringLiteral("RejectSync"), QStringLiteral("RejectSync"));
                    break;
                case TTalk::RequestSent:
                    form.btn1()->click();
                    break;
                case TTalk::Asked:
                    FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"),
                                           RequestFrom(QStringLiteral("Pixel"), 4));
                    break;
                case TTalk::Running:
                    FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"),
                                           RequestFrom(QStringLiteral("Pixel"), 4));
                    form.btn1()->click();
                    break;
                }
                const int state = form.SyncStatus();
                const qsizetype runs = FServices->Runs.size();
                ASSERT_EQ(runs, talk == TTalk::Running ? 1 : 0);

                FManagerLog->Sent.clear();
                const bool phone = sender == TSender::Phone;
                const QString message = command == QLatin1String("RequestSync") || command == QLatin1String("AgreeSync")
                                            ? RequestFrom(phone ? QStringLiteral("Pixel") : QStringLiteral("Tablet"), 4,
                                                          phone ? QStringLiteral("PHONE") : QStringLiteral("TABLET"))
                                            : command;
                FManager->RaiseMessage(phone ? KPhoneId : KTabletId, command, message);
                EXPECT_EQ(form.SyncStatus(), state) << form.lblStatus()->text().toStdString();
                EXPECT_EQ(FServices->Runs.size(), runs);
                if (talk == TTalk::Running) {
                    EXPECT_FALSE(FServices->Runs.first()->Terminated);
                }
                for (const TSent& sent : FManagerLog->Sent) {
                    EXPECT_EQ(sent.DeviceId, KTabletId) << sent.Command.toStdString();
                }
                EXPECT_TRUE(FMessageBoxes.isEmpty());

                // the talk with the phone goes on as before
                FManagerLog->Sent.clear();
                switch (talk) {
                case TTalk::Ended:
                    EXPECT_TRUE(form.btn1()->isEnabled());
                    break;
                case TTalk::RequestSent: {
                    const QString agreement = RequestFrom(QStringLiteral("Pixel"), 4);
                    FManager->RaiseMessage(KPhoneId, QStringLiteral("AgreeSync"), agreement);
                    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssRunningAsInitiator);
                    ASSERT_EQ(FServices->Runs.size(), 1);
                    EXPECT_EQ(FServices->Runs.first()->Setup.PairedDeviceId, KPhoneId);
                    EXPECT_EQ(FServices->Runs.first()->Setup.RemoteDeviceInfoJSON, agreement);
                    break;
                }
                case TTalk::Asked:
                    EXPECT_EQ(form.lblStatus()->text(), QStringLiteral("Allow synchronization with Pixel?"));
                    form.btn1()->click(); // Yes
                    EXPECT_EQ(FManagerLog->Sent,
                              (QList<TSent>{{KPhoneId, "AgreeSync",
                                             FServices->GetLocalDeviceInfoJSON(QStringLiteral("{PHONE}"),
                                                                               QStringLiteral("{PHONE-RUN}"))}}));
                    ASSERT_EQ(FServices->Runs.size(), 1);
                    EXPECT_EQ(FServices->Runs.first()->Setup.PairedDeviceId, KPhoneId);
                    EXPECT_EQ(FServices->Runs.first()->Setup.RemoteDeviceInfoJSON,
                              RequestFrom(QStringLiteral("Pixel"), 4));
                    break;
                case TTalk::Running:
                    form.btn2()->click(); // Cancel
                    EXPECT_EQ(FManagerLog->Sent, (QList<TSent>{{KPhoneId, "CancelSync", "CancelSync"}}));
                    EXPECT_TRUE(FServices->Runs.first()->Terminated);
                    break;
                }
            }
}

TEST_F(SynchronizeFormTest, AnotherProtocolVersionIsRefusedAndTheSideThatNeedsTheUpdateIsNamed)
{
    struct TCase {
        int Version;
        QString Command;
        QString Answer;
        QString Named; // empty: no message
    };
    const QString host = TqvUtils::GetHostName();
    const QList<TCase> cases = {
        {3, "RequestSync", "RejectSync", "Old Phone"}, {5, "RequestSync", "RejectSync", host},
        {3, "AgreeSync", "CancelSync", "Old Phone"},   {5, "AgreeSync", "CancelSync", host},
        {-1, "RequestSync", "RejectSync", QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.Command).arg(c.Version).toStdString());
        FMessageBoxes.clear();
        FManagerLog->Sent.clear();
        TSynchronizeForm& form = Open();
        PhonePaired();
        if (c.Command == QLatin1String("AgreeSync"))
            form.btn1()->click(); // Sync Now
        FManagerLog->Sent.clear();
        const QString message = c.Version < 0 ? c.Command : RequestFrom(QStringLiteral("Old Phone"), c.Version);
        FManager->RaiseMessage(KPhoneId, c.Command, message);
        EXPECT_EQ(FManagerLog->Sent, (QList<TSent>{{KPhoneId, c.Answer, c.Answer}}));
        EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssSearching);
        EXPECT_TRUE(FServices->Runs.isEmpty());
        if (c.Named.isEmpty())
            EXPECT_TRUE(FMessageBoxes.isEmpty());
        else
            EXPECT_EQ(FMessageBoxes,
                      QStringList{QStringLiteral("Please update the software on your '%1' and then try to sync again.")
                                      .arg(c.Named)});
    }
}

TEST_F(SynchronizeFormTest, ACompletedRunLeavesOnlyCloseAndEndsPairing)
{
    TSynchronizeForm& form = Open();
    RunAsParticipant();
    const std::shared_ptr<TRunLog> run = FServices->Runs.first();
    run->Setup.UpdateSyncStatus(QStringLiteral("Synchronization is completed."), true);
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssCompleted);
    EXPECT_EQ(form.lblStatus()->text(), QStringLiteral("Synchronization is completed."));
    EXPECT_FALSE(form.btn1()->isVisible());
    EXPECT_TRUE(form.btn2()->isVisible());
    EXPECT_EQ(form.btn2()->text(), QStringLiteral("Close"));
    EXPECT_FALSE(form.pb()->isVisible());
    EXPECT_FALSE(form.lvManagers()->isVisible());
    EXPECT_FALSE(form.lblHelp()->isVisible());
    // once the run has returned: the run freed, pairing freed in the background
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.Finalized(); }));
    EXPECT_TRUE(run->Freed);
    EXPECT_TRUE(run->Detached);
    EXPECT_EQ(form.PairDeviceManager(), nullptr);
    TqvPairDeviceManager::BackgroundThreads().WaitFor(10000);
    EXPECT_TRUE(FManagerLog->Freed);
    // later device lists or commands find nothing to change
    EXPECT_TRUE(form.isVisible());
    form.btn2()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), static_cast<int>(mrOk));
}

TEST_F(SynchronizeFormTest, ExecuteAnswersTrueOnlyAfterACompletedRun)
{
    for (const bool complete : {true, false}) {
        SCOPED_TRACE(complete);
        FServices->Runs.clear();
        TqvFunctionDialogAnswerer answerer;
        answerer.OnModalForm = [&](QDialog& ADialog, TModalResult& AResult) {
            auto& form = dynamic_cast<TSynchronizeForm&>(ADialog);
            form.show();
            EXPECT_TRUE(ProcessEventsUntil([&] { return FManagerLog->Discovering; }));
            PhonePaired();
            FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Pixel"), 4));
            form.btn1()->click();
            if (complete)
                FServices->Runs.first()->Setup.UpdateSyncStatus(QStringLiteral("Synchronization is completed."), true);
            form.btn2()->click(); // Close, or Cancel and then Cancel again
            if (form.isVisible())
                form.btn2()->click();
            EXPECT_FALSE(form.isVisible());
            AResult = static_cast<TModalResult>(form.result());
            return true;
        };
        TqvScopedDialogAnswerer scope(&answerer);
        EXPECT_EQ(TSynchronizeForm::Execute(nullptr, nullptr), complete);
        ASSERT_EQ(FServices->Runs.size(), 1);
        EXPECT_TRUE(FServices->Runs.first()->Freed);
        TqvPairDeviceManager::BackgroundThreads().WaitFor(10000);
        EXPECT_TRUE(FManagerLog->Freed);
        FManagerLog->Freed = false;
    }
}

TEST_F(SynchronizeFormTest, CancelDuringARunTellsThePeerAndEndsTheRun)
{
    TSynchronizeForm& form = Open();
    RunAsParticipant();
    const std::shared_ptr<TRunLog> run = FServices->Runs.first();
    FManagerLog->Sent.clear();
    // the title bar's close cancels the run first
    form.reject();
    EXPECT_EQ(FManagerLog->Sent, (QList<TSent>{{KPhoneId, "CancelSync", "CancelSync"}}));
    EXPECT_TRUE(run->Terminated);
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssSearching);
    EXPECT_TRUE(form.isVisible());
    // rolled back once nothing of it is on the stack
    ASSERT_TRUE(ProcessEventsUntil([&] { return run->Freed; }));
    EXPECT_TRUE(FManagerLog->Discovering);
    EXPECT_TRUE(form.lvManagers()->isVisible());
    // the dialog hears the peer directly again
    FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Pixel"), 4));
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssAskedToSync);
    // and closes with the second close, in state 0
    form.btn2()->click(); // No
    form.reject();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.Finalized());
}

TEST_F(SynchronizeFormTest, AFailedRunShowsItsStatusInPlaceOfTheProgressAndCancelStillWorks)
{
    TSynchronizeForm& form = Open();
    RunAsParticipant();
    const std::shared_ptr<TRunLog> run = FServices->Runs.first();
    run->Setup.UpdateSyncProgress(100, 40);
    EXPECT_TRUE(form.pb()->isVisible());
    run->Setup.SyncFailed(QStringLiteral("Synchronization failed"));
    EXPECT_EQ(form.lblStatus()->text(), QStringLiteral("Synchronization failed"));
    EXPECT_FALSE(form.pb()->isVisible());
    run->Setup.UpdateSyncProgress(100, 50);
    EXPECT_FALSE(form.pb()->isVisible());
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssRunningAsParticipant);
    EXPECT_TRUE(form.btn2()->isVisible());
    EXPECT_EQ(form.btn2()->text(), QStringLiteral("Cancel"));
    FManagerLog->Sent.clear();
    form.btn2()->click();
    EXPECT_EQ(FManagerLog->Sent, (QList<TSent>{{KPhoneId, "CancelSync", "CancelSync"}}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return run->Freed; }));
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssSearching);
}

TEST_F(SynchronizeFormTest, ThePeersCancelReturnsToTheListAndFatalErrorsAreNotShown)
{
    TSynchronizeForm& form = Open();
    RunAsParticipant();
    FManager->RaiseFatalError();
    FManager->RaiseMessage(KPhoneId, QStringLiteral("CancelSync"), QStringLiteral("CancelSync"));
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssSearching);
    EXPECT_TRUE(FServices->Runs.first()->Terminated);
    EXPECT_TRUE(ProcessEventsUntil([&] { return FServices->Runs.first()->Freed; }));
    EXPECT_TRUE(FMessageBoxes.isEmpty());
    EXPECT_TRUE(form.lvManagers()->isVisible());
}

TEST_F(SynchronizeFormTest, ClosingWhileTheRunIsOnTheStackFreesItOnlyAfterItReturned)
{
    TSynchronizeForm& form = Open();
    RunAsParticipant();
    const std::shared_ptr<TRunLog> run = FServices->Runs.first();
    bool freedInside = true;
    // the run reports its status; meanwhile the user closes the dialog twice
    QTimer::singleShot(0, &form, [&] {
        form.reject();
        form.reject();
    });
    run->Setup.UpdateSyncStatus(QStringLiteral("Synchronization in Progress: Contacts"), false);
    freedInside = run->Freed;
    EXPECT_FALSE(freedInside);
    EXPECT_FALSE(form.isVisible());
    ASSERT_TRUE(ProcessEventsUntil([&] { return run->Freed && form.Finalized(); }));
    EXPECT_EQ(SentCommands("CancelSync").size(), 1);
}

// ----- One peer at one address

// The question about a request names the address it comes from. Once a run
// with the phone's data file completed (in this program's run) with the
// phone at one address, a request of that file from another address says
// so, and No is the default; from the same address it is asked as before.
TEST_F(SynchronizeFormTest, TheQuestionNamesTheAddressAndWarnsWhenTheFileAnsweredElsewhereAtTheLastRun)
{
    const QString question = QStringLiteral("Allow synchronization with Pixel?\nThe request comes from the address %1.");
    const auto ask = [&](const QString& AAddress) {
        FManager->RaiseDevices({{KPhoneWelcome, KPhoneId, AAddress, false}});
        FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Pixel"), 4),
                               AAddress);
        EXPECT_EQ(FForm->SyncStatus(), TSynchronizeForm::ssAskedToSync);
    };
    // Before any completed run: no warning.
    Open();
    ask(QStringLiteral("127.0.0.5"));
    EXPECT_EQ(FForm->lblStatus()->text(), question.arg(QStringLiteral("127.0.0.5")));
    EXPECT_TRUE(FForm->btn1()->isDefault());
    EXPECT_FALSE(FForm->btn2()->isDefault());
    // A run with the phone at 127.0.0.5 completes.
    FForm->btn1()->click();
    ASSERT_EQ(FServices->Runs.size(), 1);
    EXPECT_EQ(FServices->Runs.first()->Setup.PairedDeviceAddress, QStringLiteral("127.0.0.5"));
    FServices->Runs.first()->Setup.UpdateSyncStatus(QStringLiteral("Synchronization is completed."), true);
    ASSERT_TRUE(ProcessEventsUntil([&] { return FForm->Finalized(); }));

    struct TCase {
        const char* Address;
        bool Warned;
    };
    for (const TCase& c : {TCase{"127.0.0.5", false}, TCase{"127.0.0.9", true}}) {
        SCOPED_TRACE(c.Address);
        Open();
        ask(QLatin1String(c.Address));
        const QString warning = Format(TXoRSStore::Sole()->SyncRequestNewAddressFmt(), QStringLiteral("127.0.0.5"));
        EXPECT_EQ(FForm->lblStatus()->text(),
                  question.arg(QLatin1String(c.Address)) + (c.Warned ? QStringLiteral("\n") + warning : QString()));
        EXPECT_EQ(FForm->btn2()->isDefault(), c.Warned);
        EXPECT_EQ(FForm->btn1()->isDefault(), !c.Warned);
        // Enter answers with the default button.
        FManagerLog->Sent.clear();
        QTest::keyClick(FForm.get(), Qt::Key_Return);
        EXPECT_EQ(FManagerLog->Sent.value(0).Command, c.Warned ? QStringLiteral("RejectSync") : QStringLiteral("AgreeSync"));
        EXPECT_EQ(FManagerLog->Sent.value(0).Address, QLatin1String(c.Address));
        FForm.reset();
    }
}

// The warning follows the device the run talked to: once a run with the
// phone at 127.0.0.5 completed, a request under the phone's id from another
// address is warned about whatever data file it names (a file never
// synchronised would otherwise receive every record). A request naming the
// file of that run from another address is warned about too, whichever
// device sends it.
TEST_F(SynchronizeFormTest, TheWarningFollowsTheDeviceOfTheLastRunWhateverFileTheRequestNames)
{
    ASSERT_NO_FATAL_FAILURE(CompleteARunWithThePhoneAt(QStringLiteral("127.0.0.5")));

    struct TCase {
        const char* Label;
        bool Phone; // else the tablet
        const char* Address;
        const char* File;
        bool Warned;
    };
    const QList<TCase> cases = {
        {"the phone, elsewhere, naming a file never synchronised", true, "127.0.0.9", "NEVER", true},
        {"the phone, elsewhere, naming the file of the run", true, "127.0.0.9", "PHONE", true},
        {"the phone, where the run was, naming another file", true, "127.0.0.5", "NEVER", false},
        {"the phone, where the run was, naming the file of the run", true, "127.0.0.5", "PHONE", false},
        {"another device, elsewhere, naming a file never synchronised", false, "127.0.0.9", "NEVER", false},
        {"another device, elsewhere, naming the file of the run", false, "127.0.0.9", "PHONE", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        Open();
        const QString id = c.Phone ? KPhoneId : KTabletId;
        const QString address = QLatin1String(c.Address);
        FManager->RaiseDevices({{c.Phone ? KPhoneWelcome : KTabletWelcome, id, address, false}});
        FManager->RaiseMessage(id, QStringLiteral("RequestSync"),
                               RequestFrom(QStringLiteral("Pixel"), 4, QLatin1String(c.File)), address);
        ASSERT_EQ(FForm->SyncStatus(), TSynchronizeForm::ssAskedToSync);
        const QString warning = Format(TXoRSStore::Sole()->SyncRequestNewAddressFmt(), QStringLiteral("127.0.0.5"));
        EXPECT_EQ(FForm->lblStatus()->text().split(QLatin1Char('\n')).contains(warning), c.Warned)
            << FForm->lblStatus()->text().toStdString();
        EXPECT_EQ(FForm->btn2()->isDefault(), c.Warned);
        EXPECT_EQ(FForm->btn1()->isDefault(), !c.Warned);
        // Enter answers with the default button.
        FManagerLog->Sent.clear();
        QTest::keyClick(FForm.get(), Qt::Key_Return);
        EXPECT_EQ(FManagerLog->Sent.value(0).Command,
                  c.Warned ? QStringLiteral("RejectSync") : QStringLiteral("AgreeSync"));
        FForm.reset();
    }
}

// A device that another address answered for while it was connected is
// asked about with a warning, and No is the default.
TEST_F(SynchronizeFormTest, ARequestOfADisputedDeviceWarnsAndNoIsTheDefault)
{
    TSynchronizeForm& form = Open();
    FManager->RaiseDevices({{KPhoneWelcome, KPhoneId, QStringLiteral("127.0.0.2"), true}});
    FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Pixel"), 4),
                           QStringLiteral("127.0.0.2"));
    EXPECT_EQ(form.lblStatus()->text(),
              QStringLiteral("Allow synchronization with Pixel?\nThe request comes from the address 127.0.0.2.\n") +
                  TXoRSStore::Sole()->SyncRequestDisputed());
    EXPECT_TRUE(form.btn2()->isDefault());
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_EQ(SentCommands("RejectSync"),
              (QList<TSent>{{KPhoneId, "RejectSync", "RejectSync", QStringLiteral("127.0.0.2")}}));
    EXPECT_TRUE(FServices->Runs.isEmpty());
    // The next question about an undisputed device defaults to Yes again.
    FManager->RaiseDevices({{KTabletWelcome, KTabletId, QStringLiteral("127.0.0.3"), false}});
    FManager->RaiseMessage(KTabletId, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Tablet"), 4, QStringLiteral("TABLET")),
                           QStringLiteral("127.0.0.3"));
    EXPECT_TRUE(form.btn1()->isDefault());
    EXPECT_FALSE(form.btn2()->isDefault());
}

namespace {

// A device identifier (a welcome text) and a request's device information
// that carry the name AName, whatever it holds.
QString WelcomeNamed(const QString& AName)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"Name", AName},
                                                       {"GUID", "{PHONE}"},
                                                       {"InstanceGUID", "{PHONE-RUN}"},
                                                       {"Platform", "3"},
                                                       {"Version", 4},
                                                       {"ProgType", 1}})
                                 .toJson(QJsonDocument::Compact));
}
QString RequestNamed(const QString& AName, int AVersion)
{
    const QJsonObject identifier{
        {"Name", AName}, {"GUID", "{PHONE}"}, {"InstanceGUID", "{PHONE-RUN}"}, {"Version", AVersion}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"Identifier", identifier}, {"SyncInfo", QJsonObject()}})
                                 .toJson(QJsonDocument::Compact));
}

// How the dialog names a device: its name as one line of its words, or, when
// nothing of it can be shown, the program's word for a device without one.
QString ShownName(const THostilePeerText& AName)
{
    return AName.Shown.isEmpty() ? TXoRSStore::Sole()->SyncUnnamedDevice() : AName.Shown;
}

} // namespace

// Every text a peer sends that the dialog shows (the name in the question,
// in the device list, in its notices) is one line of the peer's words, from
// the one place that makes it so: a name cannot add lines to the question,
// push the address and the warnings out of sight, or reorder what stands
// around it. At the dialog's size the question's label shows every line of
// it, the question itself on one line of the label.
TEST_F(SynchronizeFormTest, APeersNameIsOneLineOfItsWordsAndTheAddressAndWarningsStayInView)
{
    // A run with the phone at 127.0.0.5 completed: a request from elsewhere
    // carries the warning about it.
    ASSERT_NO_FATAL_FAILURE(CompleteARunWithThePhoneAt(QStringLiteral("127.0.0.5")));

    TXoRSStore* texts = TXoRSStore::Sole();
    const QString from = QStringLiteral("127.0.0.66");
    const QStringList format = texts->QueryAgreeSyncFmt().split(QStringLiteral("%s"));
    ASSERT_EQ(format.size(), 2);
    for (const THostilePeerText& name : HostilePeerNames()) {
        SCOPED_TRACE(name.Label);
        FMessageBoxes.clear();
        TSynchronizeForm& form = Open();
        ASSERT_EQ(form.size(), QSize(481, 324));
        // The device list.
        FManager->RaiseDevices({{WelcomeNamed(name.Sent), KPhoneId, from, true}});
        ASSERT_EQ(form.lvManagers()->count(), 1);
        EXPECT_EQ(form.lvManagers()->item(0)->text(), ShownName(name));

        // The question: the name on the first line, then the program's own
        // lines, each whole.
        FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"), RequestNamed(name.Sent, 4), from);
        ASSERT_EQ(form.SyncStatus(), TSynchronizeForm::ssAskedToSync);
        QLabel* label = form.lblStatus();
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.size(), 4) << label->text().left(2000).toStdString();
        if (lines.size() != 4) {
            FForm.reset();
            continue;
        }
        EXPECT_EQ(lines.at(1), Format(texts->SyncRequestAddressFmt(), from));
        EXPECT_EQ(lines.at(2), Format(texts->SyncRequestNewAddressFmt(), QStringLiteral("127.0.0.5")));
        EXPECT_EQ(lines.at(3), texts->SyncRequestDisputed());
        // the name as shown, or (when the line would not fit the label) its
        // beginning and the cut mark
        ASSERT_TRUE(lines.at(0).startsWith(format.at(0)) && lines.at(0).endsWith(format.at(1))) << lines.at(0).toStdString();
        const QString named = lines.at(0).mid(format.at(0).size(), lines.at(0).size() - format.at(0).size() - format.at(1).size());
        const bool whole = named == ShownName(name);
        const bool begun = named.size() > 1 && named.endsWith(QChar(0x2026)) && ShownName(name).startsWith(named.chopped(1));
        EXPECT_TRUE(whole || begun) << named.toStdString();
        EXPECT_TRUE(form.btn2()->isDefault());
        // At the dialog's size: the question on one line of the label, and
        // every line of the label in view.
        ASSERT_TRUE(ProcessEventsUntil([&] { return label->isVisible() && label->height() > 0; }));
        QCoreApplication::processEvents();
        const QFontMetrics metrics(label->font());
        EXPECT_LE(metrics.horizontalAdvance(lines.at(0)), label->contentsRect().width()) << lines.at(0).toStdString();
        EXPECT_LE(label->heightForWidth(label->width()), label->height());
        const QRect shown = label->geometry().translated(label->parentWidget()->mapTo(&form, QPoint()));
        EXPECT_TRUE(form.rect().contains(shown)) << shown.y() << " " << shown.height();
        EXPECT_LE(shown.bottom(), form.pnlButtons()->geometry().translated(form.pnlButtons()->parentWidget()->mapTo(&form, QPoint())).top());

        // A notice that names it: the device answers from elsewhere before
        // the question was answered.
        FManager->RaiseDevices({{WelcomeNamed(name.Sent), KPhoneId, QStringLiteral("127.0.0.67"), true}});
        EXPECT_EQ(FMessageBoxes, QStringList{Format(texts->SyncPeerMovedFmt(), ShownName(name),
                                                    QStringLiteral("127.0.0.67"), from)});
        // A notice that names it: it speaks an older version.
        FMessageBoxes.clear();
        FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"), RequestNamed(name.Sent, 3),
                               QStringLiteral("127.0.0.67"));
        EXPECT_EQ(FMessageBoxes, QStringList{Format(texts->NeedUpdateSoftwareBeforeSyncFmt(), ShownName(name))});
        FForm.reset();
    }
}

// The dialog talks to the device at the address of the request: every
// answer and the run go there only, and only that address's agreement,
// refusal or cancel counts.
TEST_F(SynchronizeFormTest, AnswersAndTheRunGoOnlyToTheAddressOfTheRequest)
{
    const QString there = QStringLiteral("127.0.0.7");
    const QString elsewhere = QStringLiteral("127.0.0.8");
    // As the side that asked.
    TSynchronizeForm& form = Open();
    FManager->RaiseDevices({{KPhoneWelcome, KPhoneId, there, false}});
    form.btn1()->click();
    ASSERT_EQ(SentCommands("RequestSync").size(), 1);
    EXPECT_EQ(SentCommands("RequestSync").first().Address, there);
    const QString agreement = RequestFrom(QStringLiteral("Pixel"), 4);
    for (const QString& command : {QStringLiteral("AgreeSync"), QStringLiteral("RejectSync"), QStringLiteral("CancelSync")})
        FManager->RaiseMessage(KPhoneId, command, command == QLatin1String("AgreeSync") ? agreement : command,
                               elsewhere);
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssRequestSent);
    EXPECT_TRUE(FServices->Runs.isEmpty());
    FManager->RaiseMessage(KPhoneId, QStringLiteral("AgreeSync"), agreement, there);
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssRunningAsInitiator);
    ASSERT_EQ(FServices->Runs.size(), 1);
    EXPECT_EQ(FServices->Runs.first()->Setup.PairedDeviceAddress, there);
    FManager->RaiseMessage(KPhoneId, QStringLiteral("CancelSync"), QStringLiteral("CancelSync"), elsewhere);
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssRunningAsInitiator);
    form.btn2()->click(); // Cancel
    EXPECT_EQ(SentCommands("CancelSync"),
              (QList<TSent>{{KPhoneId, "CancelSync", "CancelSync", there}}));
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssSearching);

    // As the side that agreed.
    FManagerLog->Sent.clear();
    FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Pixel"), 4), there);
    FManager->RaiseMessage(KPhoneId, QStringLiteral("CancelSync"), QStringLiteral("CancelSync"), elsewhere);
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssAskedToSync);
    form.btn1()->click(); // Yes
    ASSERT_EQ(SentCommands("AgreeSync").size(), 1);
    EXPECT_EQ(SentCommands("AgreeSync").first().Address, there);
    ASSERT_EQ(FServices->Runs.size(), 2);
    EXPECT_EQ(FServices->Runs.last()->Setup.PairedDeviceAddress, there);
    EXPECT_TRUE(FServices->Runs.last()->Setup.Participant);
}

// A device that answers from another address before its request was
// answered (the user's Yes, or the device's agreement) has its request set
// aside with a notice: nothing goes to the new address, no run starts.
TEST_F(SynchronizeFormTest, ARequestWhoseDeviceMovesBeforeItIsAnsweredIsSetAside)
{
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "the device asked" : "the dialog asked");
        FMessageBoxes.clear();
        TSynchronizeForm& form = Open();
        FManager->RaiseDevices({{KPhoneWelcome, KPhoneId, QStringLiteral("127.0.0.1"), false}});
        if (asked)
            FManager->RaiseMessage(KPhoneId, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Pixel"), 4),
                                   QStringLiteral("127.0.0.1"));
        else
            form.btn1()->click();
        ASSERT_EQ(form.SyncStatus(), asked ? TSynchronizeForm::ssAskedToSync : TSynchronizeForm::ssRequestSent);
        FManagerLog->Sent.clear();
        FManager->RaiseDevices({{KPhoneWelcome, KPhoneId, QStringLiteral("127.0.0.2"), true}});
        EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssSearching);
        EXPECT_EQ(FMessageBoxes, QStringList{Format(TXoRSStore::Sole()->SyncPeerMovedFmt(), QStringLiteral("Pixel"),
                                                   QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1"))});
        EXPECT_TRUE(FManagerLog->Sent.isEmpty());
        // (an agreement that comes from the new address starts nothing)
        FManager->RaiseMessage(KPhoneId, QStringLiteral("AgreeSync"), RequestFrom(QStringLiteral("Pixel"), 4),
                               QStringLiteral("127.0.0.2"));
        EXPECT_TRUE(FServices->Runs.isEmpty());
        FForm.reset();
    }
}

TEST_F(SynchronizeFormTest, TheRegistrationOffersTheDialogToTheMainWindow)
{
    UnregisterExchangeUIUnits();
    EXPECT_FALSE(TExchangeFormRegistry::HasSynchronizeExecutor());
    RegisterExchangeUIUnits();
    EXPECT_TRUE(TExchangeFormRegistry::HasSynchronizeExecutor());
    TqvFunctionDialogAnswerer answerer;
    bool shown = false;
    answerer.OnModalForm = [&](QDialog& ADialog, TModalResult& AResult) {
        shown = dynamic_cast<TSynchronizeForm*>(&ADialog) != nullptr;
        AResult = mrCancel;
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    EXPECT_FALSE(TExchangeFormRegistry::ExecuteSynchronize(nullptr, nullptr));
    EXPECT_TRUE(shown);
}

// ----- Against the test-double phones, over the real pairing component on
// loopback (the fixed pairing ports: these run under the "pairing-ports" lock)

namespace {

// A phone's welcome text: its device identifier.
QString PhoneWelcome(const QString& AName, const QString& AFile)
{
    return QStringLiteral(R"({"Name":"%1","GUID":"{%2}","InstanceGUID":"{%2-RUN}","Platform":"3","Version":4})")
        .arg(AName, AFile);
}

class SynchronizeFormPhoneTest : public SynchronizeFormTestBase {
protected:
    void SetUp() override
    {
        SynchronizeFormTestBase::SetUp();
        TSynchronizeForm::SetPairDeviceManagerFactory(
            [](const QString& AGroup, const QString& AWelcome) -> std::unique_ptr<TqvPairDeviceManager> {
                auto manager = std::make_unique<TqvPairDeviceManager>(AGroup, AWelcome, LoopbackPairConfig());
                manager->SetDebugLogOn();
                return manager;
            });
    }
    void TearDown() override
    {
        SynchronizeFormTestBase::TearDown();
        EXPECT_TRUE(FGuard.Violations().isEmpty()) << qPrintable(FGuard.Violations().join(QLatin1Char('\n')));
    }

    // The dialog shown, its pairing servers up.
    TSynchronizeForm& Open()
    {
        FForm.reset(TqvBaseForm::Create<TSynchronizeForm>(nullptr, nullptr));
        FForm->show();
        EXPECT_TRUE(ProcessEventsUntil(
            [this] { return FForm->PairDeviceManager() && FForm->PairDeviceManager()->TCPPort(0) != 0; }));
        return *FForm;
    }
    bool Listed(const QString& AName) const
    {
        return !FForm->lvManagers()->findItems(AName, Qt::MatchExactly).isEmpty();
    }
    QString Log() const { return FForm->PairDeviceManager() ? FForm->PairDeviceManager()->GetDebugLog() : QString(); }
    // The phone connects to the dialog's pairing from 127.0.0.1, is listed
    // as AName and proves itself there.
    void ConnectAndProve(TPhone& APhone, const QString& AName)
    {
        ASSERT_TRUE(APhone.Started());
        APhone.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", FForm->PairDeviceManager()->TCPPort(0)}});
        ASSERT_TRUE(ProcessEventsUntil([&] { return Listed(AName); })) << qPrintable(Log());
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return Log().contains(QStringLiteral("已证实: ") + APhone.Id() + QStringLiteral(" 127.0.0.1"));
        })) << qPrintable(Log());
    }
    static void Send(TPhone& APhone, const QString& ACommand, const QString& AMessage)
    {
        APhone.Command({{"cmd", "send"}, {"c", ACommand}, {"m", AMessage}});
    }
    static QJsonObject Received(TPhone& APhone, const QString& ACommand)
    {
        return APhone.WaitFor(QStringLiteral("msg"), 30000,
                              [&](const QJsonObject& AEvent) { return AEvent.value("c").toString() == ACommand; });
    }

    TLoopbackGuard FGuard;
};

} // namespace

// The dialog talked to the phone "Pixel" before; then the "Tablet", which
// is not in the list (its server cannot be reached) but whose own connection
// is heard, asks. Its request is not put to the user; Pixel's next request
// is, and Yes answers Pixel, with Pixel's information.
TEST_F(SynchronizeFormPhoneTest, ARequestOfADeviceNotListedIsNotPutToTheUser)
{
    TSynchronizeForm& form = Open();
    const quint16 port = form.PairDeviceManager()->TCPPort(0);
    // the Tablet's welcome names a port where nothing listens
    QTcpServer closed;
    TIdUtils::NoProxy(closed);
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 nowhere = closed.serverPort();
    closed.close();
    TPhone tablet({QStringLiteral("--text"), PhoneWelcome(QStringLiteral("Tablet"), QStringLiteral("TABLET")),
                   QStringLiteral("--welcome-port"), QString::number(nowhere)});
    ASSERT_TRUE(tablet.Started());
    tablet.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", port}});
    ASSERT_FALSE(tablet.WaitFor(QStringLiteral("welcome"), 30000).isEmpty()) << qPrintable(tablet.Transcript());
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return Log().contains(QStringLiteral("TCPClient Connect 失败: 127.0.0.1 %1").arg(nowhere));
    })) << qPrintable(Log());
    // Pixel pairs: the list that shows it came after the Tablet was found
    // unreachable, so it does not show the Tablet
    TPhone pixel({QStringLiteral("--text"), PhoneWelcome(QStringLiteral("Pixel"), QStringLiteral("PIXEL"))});
    ASSERT_TRUE(pixel.Started());
    pixel.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", port}});
    ASSERT_TRUE(ProcessEventsUntil([&] { return Listed(QStringLiteral("Pixel")); })) << qPrintable(Log());
    ASSERT_FALSE(Listed(QStringLiteral("Tablet")));

    // the dialog talks to Pixel: Pixel asks, the user says No
    const QString pixelRequest = RequestFrom(QStringLiteral("Pixel"), 4, QStringLiteral("PIXEL"));
    Send(pixel, QStringLiteral("RequestSync"), pixelRequest);
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.SyncStatus() == TSynchronizeForm::ssAskedToSync; }));
    form.btn2()->click(); // No
    ASSERT_FALSE(Received(pixel, QStringLiteral("RejectSync")).isEmpty()) << qPrintable(pixel.Transcript());

    // the Tablet asks; its next request, of another version, is one the
    // dialog answers visibly (the update notice), so the first was handled
    // by then
    Send(tablet, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Tablet"), 4, QStringLiteral("TABLET")));
    Send(tablet, QStringLiteral("RequestSync"), RequestFrom(QStringLiteral("Tablet"), 3, QStringLiteral("TABLET")));
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return !FMessageBoxes.isEmpty() || form.SyncStatus() != TSynchronizeForm::ssSearching;
    })) << qPrintable(Log())
        << qPrintable(tablet.Transcript());
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssSearching) << qPrintable(form.lblStatus()->text());
    EXPECT_EQ(FMessageBoxes,
              QStringList{QStringLiteral("Please update the software on your 'Tablet' and then try to sync again.")});

    // Pixel asks again: the user is asked about Pixel, and Yes answers Pixel
    Send(pixel, QStringLiteral("RequestSync"), pixelRequest);
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.SyncStatus() == TSynchronizeForm::ssAskedToSync; }));
    EXPECT_EQ(form.lblStatus()->text(),
              QStringLiteral("Allow synchronization with Pixel?\nThe request comes from the address 127.0.0.1."));
    EXPECT_TRUE(form.btn1()->isDefault());
    form.btn1()->click(); // Yes
    const QJsonObject agreement = Received(pixel, QStringLiteral("AgreeSync"));
    ASSERT_FALSE(agreement.isEmpty()) << qPrintable(pixel.Transcript());
    EXPECT_EQ(agreement.value("m").toString(),
              FServices->GetLocalDeviceInfoJSON(QStringLiteral("{PIXEL}"), QStringLiteral("{PIXEL-RUN}")));
    ASSERT_EQ(FServices->Runs.size(), 1);
    EXPECT_EQ(FServices->Runs.first()->Setup.PairedDeviceId, pixel.Id());
    EXPECT_EQ(FServices->Runs.first()->Setup.RemoteDeviceInfoJSON, pixelRequest);
    EXPECT_TRUE(FServices->Runs.first()->Setup.Participant);
}

// Pixel is paired at 127.0.0.1 and its own connection is up. A peer at
// 127.0.0.2 takes Pixel's (public) id, its server answering as Pixel, and
// asks as Pixel. The user is asked, the question names the address the
// request comes from and says that another address answered for the
// device, and No is the default: Enter refuses, no run starts, and the peer
// gets nothing but the refusal.
TEST_F(SynchronizeFormPhoneTest, ARequestFromAnAddressThatTookTheDevicesIdIsNamedAndNoIsTheDefault)
{
    TSynchronizeForm& form = Open();
    const quint16 port = form.PairDeviceManager()->TCPPort(0);
    const QString welcome = PhoneWelcome(QStringLiteral("Pixel"), QStringLiteral("PIXEL"));
    TPhone pixel({QStringLiteral("--text"), welcome});
    ASSERT_NO_FATAL_FAILURE(ConnectAndProve(pixel, QStringLiteral("Pixel")));

    TPhone peer({QStringLiteral("--id"), pixel.Id(), QStringLiteral("--address"), QStringLiteral("127.0.0.2"),
                 QStringLiteral("--text"), welcome, QStringLiteral("--ports"), QStringLiteral("2330-2399")});
    ASSERT_TRUE(peer.Started());
    peer.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", port}});
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return Log().contains(QStringLiteral("已证实: ") + pixel.Id() + QStringLiteral(" 127.0.0.2"));
    })) << qPrintable(Log());
    peer.Command({{"cmd", "send"},
                  {"c", "RequestSync"},
                  {"m", RequestFrom(QStringLiteral("Pixel"), 4, QStringLiteral("PIXEL"))},
                  {"retry", 200}});
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.SyncStatus() == TSynchronizeForm::ssAskedToSync; }))
        << qPrintable(Log());
    EXPECT_EQ(form.lblStatus()->text(), QStringLiteral("Allow synchronization with Pixel?\n"
                                                       "The request comes from the address 127.0.0.2.\n") +
                                            TXoRSStore::Sole()->SyncRequestDisputed());
    EXPECT_TRUE(form.btn2()->isDefault());
    EXPECT_FALSE(form.btn1()->isDefault());
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssSearching);
    EXPECT_FALSE(Received(peer, QStringLiteral("RejectSync")).isEmpty()) << qPrintable(peer.Transcript());
    EXPECT_TRUE(FServices->Runs.isEmpty());
    for (const QJsonObject& event : peer.Events(QStringLiteral("msg")))
        EXPECT_EQ(event.value("c").toString(), QStringLiteral("RejectSync"));
}

// The phone asked, the user agreed, and the agreement was given up (the
// phone's app slept): the run failed. The phone stays in the list, so its
// next request is answered (refused while the failed run is shown), Cancel
// ends the failed run with the phone told instead of closing the dialog, and
// the phone's request after that is put to the user and agreed to.
TEST_F(SynchronizeFormPhoneTest, AfterARunFailedOnAMessageGivenUpThePhoneStaysListedAndIsAnswered)
{
    TSynchronizeForm& form = Open();
    TPhone pixel({QStringLiteral("--text"), PhoneWelcome(QStringLiteral("Pixel"), QStringLiteral("PIXEL"))});
    ASSERT_NO_FATAL_FAILURE(ConnectAndProve(pixel, QStringLiteral("Pixel")));
    const QString request = RequestFrom(QStringLiteral("Pixel"), 4, QStringLiteral("PIXEL"));

    // The phone asks; its app sleeps; the user's Yes does not reach it.
    Send(pixel, QStringLiteral("RequestSync"), request);
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.SyncStatus() == TSynchronizeForm::ssAskedToSync; }));
    pixel.Command({{"cmd", "sleep"}});
    ASSERT_FALSE(pixel.WaitFor(QStringLiteral("asleep")).isEmpty());
    form.btn1()->click(); // Yes
    ASSERT_EQ(form.SyncStatus(), TSynchronizeForm::ssRunningAsParticipant);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Log().contains(QStringLiteral("TCPClient 放弃消息: AgreeSync")); }))
        << qPrintable(Log());
    // the run fails on it
    ASSERT_EQ(FServices->Runs.size(), 1);
    FServices->Runs.first()->Setup.SyncFailed(TXoRSStore::Sole()->SyncFailedInfo());

    // The phone wakes and asks again: it is answered.
    pixel.Command({{"cmd", "wake"}});
    ASSERT_TRUE(pixel.WaitFor(QStringLiteral("awake")).value("ok").toBool());
    Send(pixel, QStringLiteral("RequestSync"), request);
    ASSERT_FALSE(Received(pixel, QStringLiteral("RejectSync")).isEmpty())
        << qPrintable(pixel.Transcript()) << qPrintable(Log());
    EXPECT_TRUE(Listed(QStringLiteral("Pixel")));
    // Cancel ends the failed run; the dialog stays, the phone is told.
    form.btn2()->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.SyncStatus(), TSynchronizeForm::ssSearching);
    EXPECT_FALSE(Received(pixel, QStringLiteral("CancelSync")).isEmpty()) << qPrintable(pixel.Transcript());
    // Its next request is put to the user, and Yes reaches it.
    Send(pixel, QStringLiteral("RequestSync"), request);
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.SyncStatus() == TSynchronizeForm::ssAskedToSync; }))
        << qPrintable(Log());
    form.btn1()->click(); // Yes
    EXPECT_FALSE(Received(pixel, QStringLiteral("AgreeSync")).isEmpty()) << qPrintable(pixel.Transcript());
    EXPECT_EQ(FServices->Runs.size(), 2);
}
