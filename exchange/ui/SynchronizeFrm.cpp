/*
 * Runs the dialog that finds other devices on the network and carries one synchronisation with a
 * chosen peer from request to finish. Pairing events and button actions move FSyncStatus from
 * searching through a request, sent or received, into a run, and RefreshForm derives the buttons,
 * list, help and discovery from that state. StartRun builds the run through the installed
 * services, and the run reports back through callbacks that may process events while it is still
 * on the stack. For that reason a run is first retired, then freed from a timer once FBusyDepth is
 * back at zero. Finalize then detaches the run and releases the pairing component, in that order.
 */
#include "SynchronizeFrm.h"

#include "AppInfo.h"
#include "Exception.h"
#include "Format.h"
#include "StateKeepers.h"
#include "XoDBSynchronizer.h"
#include "XoMultiLang.h"
#include "qvErrorReport.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLang.h"
#include "qvPairDeviceProtocol.h"
#include "qvPeerText.h"
#include "qvUIUtils.h"
#include "qvUtils.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The protocol version this program speaks.
constexpr int SyncProtocolVersion = 4;

// The designed client size and margins.
constexpr int DesignedWidth = 481;
constexpr int DesignedHeight = 324;
constexpr int BackgroundMargin = 12;

// RequestSync and AgreeSync carry the sender's device information as JSON in their message.
// RejectSync and CancelSync send the command word again as the message, so VersionOf yields -1 for
// them, and their handling does not look at it.
const QString KRequestSync = QStringLiteral("RequestSync");
const QString KAgreeSync = QStringLiteral("AgreeSync");
const QString KRejectSync = QStringLiteral("RejectSync");
const QString KCancelSync = QStringLiteral("CancelSync");

// An empty factory is a valid state: the constructor then makes a plain TqvPairDeviceManager. The
// static is built on the first call, so it does not depend on the initialisation order of other
// source files.
TSynchronizeForm::TPairDeviceManagerFactory& ManagerFactory()
{
    static TSynchronizeForm::TPairDeviceManagerFactory factory;
    [[maybe_unused]] static const bool kept = KeepState(factory);
    return factory;
}

// Where the peer answered at the last run the dialog completed with it, for
// this program's run: by the device id the run talked to, and by the data
// file (GUID) the peer named for the run.
struct TCompletedRunAddresses {
    QHash<QString, QString> ByDevice;
    QHash<QString, QString> ByFile;
};

TCompletedRunAddresses& CompletedRunAddresses()
{
    static TCompletedRunAddresses addresses;
    [[maybe_unused]] static const bool kept = KeepState(addresses);
    return addresses;
}

QString FileOf(const QString& ADeviceInfo)
{
    // Trimming and upper case make one key of a GUID that devices write differently: " ab12 " and
    // "AB12" both give "AB12". A text without the GUID gives an empty string, which callers must
    // not use as a key.
    return TSynchronizeForm::GetJSONValue(ADeviceInfo, QStringLiteral("Identifier.GUID")).trimmed().toUpper();
}

// A device's name as the dialog shows it: one line of the peer's words, or
// the program's word for a device that sent nothing to show.
QString ShownName(const QString& ADeviceInfo, const QString& APath)
{
    const QString name = TPeerText::OneLine(TSynchronizeForm::GetJSONValue(ADeviceInfo, APath));
    return name.isEmpty() ? TXoRSStore::Sole()->SyncUnnamedDevice() : name;
}

// AFormat with AName in its %s, on one line of AWidth pixels in AMetrics:
// the name is cut (at a character's end, with the cut mark) until the line
// fits.
QString OneLineWithName(const QString& AFormat, const QString& AName, const QFontMetrics& AMetrics, int AWidth)
{
    // The full name is tried first, then one character fewer each time, measuring the whole line
    // with the cut mark. For the name "Anna" the tries are "Anna", "Ann", "An" and "A", the last
    // three followed by the mark.
    QString line = Format(AFormat, AName);
    if (AMetrics.horizontalAdvance(line) <= AWidth)
        return line;
    // Grapheme boundaries keep a surrogate pair or a letter with its combining accents in one
    // piece; cutting by QChar could leave half a character before the mark.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, AName);
    characters.toEnd();
    // Starting from the end, the first boundary found already drops the last character. The loop
    // stops at 0, since no part of the name would be left there.
    for (qsizetype end = characters.toPreviousBoundary(); end > 0; end = characters.toPreviousBoundary()) {
        line = Format(AFormat, AName.left(end) + QChar(TPeerText::CutMark));
        if (AMetrics.horizontalAdvance(line) <= AWidth)
            return line;
    }
    // Not even one character fits, so the mark alone stands for the name. This line is returned
    // unmeasured and can still be wider than AWidth when the format itself is too long.
    return Format(AFormat, QString(QChar(TPeerText::CutMark)));
}

std::shared_ptr<ISynchronizeServices>& InstalledServices()
{
    static std::shared_ptr<ISynchronizeServices> services;
    [[maybe_unused]] static const bool kept = KeepState(services);
    return services;
}

// The value at a dotted path of a JSON text; undefined on any failure.
QJsonValue JSONValueAt(const QString& AJSONString, const QString& APath)
{
    // The root must be an object: a text such as "RejectSync", or a JSON array, gives undefined
    // just as a syntax error does.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(AJSONString.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QJsonValue(QJsonValue::Undefined);
    QJsonValue value = document.object();
    // Each part of the path steps one object deeper: "Identifier.GUID" takes the object
    // "Identifier" and then its "GUID". A missing part gives undefined, which ends the walk at the
    // next isObject test or is returned if it was the last part. A key that itself contains a dot
    // cannot be reached.
    for (const QString& name : APath.split(QLatin1Char('.'))) {
        if (!value.isObject())
            return QJsonValue(QJsonValue::Undefined);
        value = value.toObject().value(name);
    }
    return value;
}

// "Identifier.Version" of a device information text; -1 when it is missing
// or the text is not JSON.
int VersionOf(const QString& ADeviceInfo)
{
    // The version is accepted as a number or as text, so 4 and "4" both give 4. A fraction such as
    // 4.5 falls back to -1, because toInt takes its default for a number that is not whole.
    const QJsonValue value = JSONValueAt(ADeviceInfo, QStringLiteral("Identifier.Version"));
    if (value.isDouble())
        return value.toInt(-1);
    if (value.isString()) {
        bool ok = false;
        const int version = value.toString().toInt(&ok);
        return ok ? version : -1;
    }
    return -1;
}

// The program's synchroniser as one run of the dialog.
class TXoDBSynchronizerRun : public ISynchronizeRun {
public:
    explicit TXoDBSynchronizerRun(const TSynchronizeRunSetup& ASetup)
    {
        // The callbacks are copied because the closure below outlives ASetup, which is only a
        // reference for the length of this constructor.
        const auto status = ASetup.UpdateSyncStatus;
        const auto failed = ASetup.SyncFailed;
        // The closure tests FRun because a status may come while the synchroniser is still being
        // constructed and FRun is not yet assigned; such a status counts as an ordinary one. It
        // also captures this, so the object has to stay at one address for as long as the
        // synchroniser lives.
        FRun = std::make_unique<TXoDBSynchronizer>(
            ASetup.PairDeviceManager, ASetup.UpdateSyncProgress,
            [this, status, failed](const QString& AStatus, bool ASyncDone) {
                // a failed run's status takes the place of the progress
                if (!ASyncDone && FRun && FRun->Failed() && failed)
                    failed(AStatus);
                else if (status)
                    status(AStatus, ASyncDone);
            },
            ASetup.Participant, ASetup.RemoteDeviceInfoJSON, static_cast<TSynchronizeDirection>(ASetup.Direction),
            ASetup.PairedDeviceId, ASetup.PairedDeviceAddress);
    }
    void Synchronize() override { FRun->Synchronize(); }
    void SetTerminated(bool AValue) override { FRun->SetTerminated(AValue); }
    // After this the synchroniser no longer holds the pairing component, so the component can be
    // freed while a retired run still waits for its disposal.
    void DetachPairDeviceManager() override { FRun->SetPairDeviceManager(nullptr); }

private:
    std::unique_ptr<TXoDBSynchronizer> FRun;
};

class TXoDBSynchronizerServices : public ISynchronizeServices {
public:
    QString GetDeviceIdentifierJSON() override { return TXoDBSynchronizer::GetDeviceIdentifierJSON(); }
    QString GetLocalDeviceInfoJSON(const QString& ARemoteGUID, const QString& ARemoteInstanceGUID) override
    {
        return TXoDBSynchronizer::GetLocalDeviceInfoJSON(ARemoteGUID, ARemoteInstanceGUID);
    }
    std::unique_ptr<ISynchronizeRun> CreateRun(const TSynchronizeRunSetup& ASetup) override
    {
        return std::make_unique<TXoDBSynchronizerRun>(ASetup);
    }
};

} // namespace

// Counts the calls during which the run may be on the stack: the pairing
// events (the run passes them on to the dialog), the run's callbacks and the
// dialog's own calls into the run. The run is freed only outside them.
class TSynchronizeForm::TBusyScope {
public:
    // The depth is a count and not a flag because the scopes nest: a pairing event can start a run
    // whose callback opens another scope, and the inner one must not mark the dialog idle when it
    // ends.
    explicit TBusyScope(TSynchronizeForm& AForm) : FForm(AForm) { ++FForm.FBusyDepth; }
    ~TBusyScope() { --FForm.FBusyDepth; }
    // A copy would lower the depth a second time without having raised it, so copying is ruled
    // out.
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    TSynchronizeForm& FForm;
};

TSynchronizeForm::TSynchronizeForm(QWidget* AOwner, TXoDBFileMgr* AXoDBFileMgr)
    : TqvBaseForm(AOwner), FXoDBFileMgr(AXoDBFileMgr), FServices(Services())
{
    setObjectName(QStringLiteral("SynchronizeForm"));
    setWindowTitle(QStringLiteral("Synchronize"));
    // Checked before anything is built, because the welcome text and every later run come from the
    // services.
    if (!FServices)
        throw EInvalidOperation(QStringLiteral("The synchronisation is not available"));
    // The controls come before the pairing component, as its handlers and RefreshForm work on them
    // directly.
    BuildControls();

    const QString welcome = FServices->GetDeviceIdentifierJSON();
    const TPairDeviceManagerFactory factory = ManagerFactory();
    FPairDeviceManager = factory ? factory(TPairDeviceIds::ProductGroupId(), welcome)
                                 : std::make_unique<TqvPairDeviceManager>(TPairDeviceIds::ProductGroupId(), welcome);
    if (!FPairDeviceManager)
        throw EInvalidOperation(QStringLiteral("No pairing component was made"));
    // The handlers call members: the closure itself may be replaced (by the
    // run) while a member runs.
    QPointer<TSynchronizeForm> self(this);
    // The component passes its events through closures that hold a QPointer, so an event arriving
    // after the form has gone finds null and does nothing. RetireRun installs this same message
    // handler again, so a change here has to be repeated there.
    FPairDeviceManager->SetOnPairDeviceMessageReceived([self](TqvPairDeviceManager*, const QString& ADeviceId,
                                                              const QString& ACommand, const QString& AMessage,
                                                              const QString& AAddress) {
        if (self)
            self->PairDeviceMessageReceived(ADeviceId, ACommand, AMessage, AAddress);
    });
    FPairDeviceManager->SetOnPairDevicesChanged([self](TqvPairDeviceManager*, const TqvPairDeviceInfoArray& ADevices) {
        if (self)
            self->PairDevicesChanged(ADevices);
    });
    // the pairing component's fatal errors are not shown
    FPairDeviceManager->SetOnFatalError([](TqvPairDeviceManager*) {});
    // The state has to be set before the first RefreshForm, which chooses the buttons and texts
    // from it. Discovery itself is switched on later, by StartPairing, after the dialog has been
    // shown.
    FSyncStatus = ssSearching;
    FlblHelp->setText(Format(FHelpCaption, TAppInfo::ProductName()));
    RefreshForm();
}

TSynchronizeForm::~TSynchronizeForm()
{
    // With the depth at zero, Finalize frees the retired runs before it releases the pairing
    // component. The separate call after it covers the case where Finalize already ran earlier and
    // returns at once, leaving runs retired since then.
    FBusyDepth = 0;
    Finalize();
    DisposeRetiredRuns();
}

bool TSynchronizeForm::Execute(TXoDBFileMgr* AXoDBFileMgr, QWidget* AOwner)
{
    // The result comes from the state and not from the dialog's result code: a dialog dismissed in
    // any state other than ssCompleted gives false. The form is freed on return, which also ends a
    // run that is still open.
    std::unique_ptr<TSynchronizeForm> form(
        TqvBaseForm::Create<TSynchronizeForm>(TUIUtils::GetOwner(AOwner), AXoDBFileMgr));
    form->ShowModal();
    return form->SyncStatus() == ssCompleted;
}

// ----- Settings

void TSynchronizeForm::SetPairDeviceManagerFactory(TPairDeviceManagerFactory AFactory)
{
    // Takes effect for dialogs constructed afterwards; an open dialog keeps the pairing component
    // it was made with.
    ManagerFactory() = std::move(AFactory);
}

void TSynchronizeForm::SetServices(std::shared_ptr<ISynchronizeServices> AServices)
{
    InstalledServices() = std::move(AServices);
}

std::shared_ptr<ISynchronizeServices> TSynchronizeForm::Services()
{
    // Installed services take precedence. Setting a null pointer through SetServices brings back
    // the program's own, which are made once on first need and then shared.
    if (const std::shared_ptr<ISynchronizeServices>& installed = InstalledServices())
        return installed;
    static const std::shared_ptr<ISynchronizeServices> program = std::make_shared<TXoDBSynchronizerServices>();
    return program;
}

QString TSynchronizeForm::PlatformName(const QString& APlatform)
{
    // toInt gives 0 both for "0" and for text that is no number, so case 0 needs the flag: "0" is
    // Windows, while "" and "abc" give an empty name. The other cases cannot come from a failed
    // conversion.
    bool ok = false;
    switch (APlatform.toInt(&ok)) {
    case 0:
        return ok ? QStringLiteral("Windows") : QString();
    case 1:
        return QStringLiteral("Mac");
    case 2:
        return QStringLiteral("iOS");
    case 3:
        return QStringLiteral("Android");
    case 4:
        return QStringLiteral("Linux");
    default:
        return QString();
    }
}

QString TSynchronizeForm::GetJSONValue(const QString& AJSONString, const QString& APath)
{
    // Numbers are turned into text so that callers can treat a platform sent as 3 and one sent as
    // "3" alike. Booleans, objects, arrays, null and missing values all give an empty string.
    const QJsonValue value = JSONValueAt(AJSONString, APath);
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    return QString();
}

// ----- Building

void TSynchronizeForm::BuildControls()
{
    resize(DesignedWidth, DesignedHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    FpnlBackground = new QFrame(this);
    FpnlBackground->setObjectName(QStringLiteral("pnlBackground"));
    outer->addWidget(FpnlBackground);
    auto* layout = new QVBoxLayout(FpnlBackground);
    layout->setContentsMargins(BackgroundMargin, BackgroundMargin, BackgroundMargin, BackgroundMargin);

    FalMain = new QObject(this);
    FalMain->setObjectName(QStringLiteral("alMain"));
    auto makeAction = [this](const char* AName, const QString& ACaption, void (TSynchronizeForm::*AExecute)()) {
        auto* action = new QAction(ACaption, FalMain);
        action->setObjectName(QLatin1String(AName));
        // The action's method runs inside a try block because exceptions must not travel out
        // through Qt's signal delivery. An error in a command is shown, and the dialog stays in
        // the state it had when the exception was thrown.
        TUIUtils::ConnectGuarded(action, &QAction::triggered, this, [this, AExecute] {
            try {
                (this->*AExecute)();
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        });
        // The buttons are plain push buttons that copy the text and enabled state of their action,
        // so each change of an action, such as a translated caption, has to be copied again. The
        // test for null covers changes made before the buttons are built.
        TUIUtils::ConnectGuarded(action, &QAction::changed, this, [this] {
            if (!Fbtn1 || !Fbtn2)
                return;
            SetButtonAction(Fbtn1, FBtn1Action, FBtn1Action);
            SetButtonAction(Fbtn2, FBtn2Action, FBtn2Action);
        });
        return action;
    };
    FactStart = makeAction("actStart", QStringLiteral("Sync Now"), &TSynchronizeForm::actStartExecute);
    FactCancel = makeAction("actCancel", QStringLiteral("Cancel"), &TSynchronizeForm::actCancelExecute);
    FactAgree = makeAction("actAgree", QStringLiteral("Yes"), &TSynchronizeForm::actAgreeExecute);
    FactReject = makeAction("actReject", QStringLiteral("No"), &TSynchronizeForm::actRejectExecute);
    FactClose = makeAction("actClose", QStringLiteral("Close"), &TSynchronizeForm::actCloseExecute);

    FlvManagers = new QListWidget(FpnlBackground);
    FlvManagers->setObjectName(QStringLiteral("lvManagers"));
    FlvManagers->setSelectionMode(QAbstractItemView::SingleSelection);
    FlvManagers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FlvManagers->setIconSize(QSize(16, 16));
    // The enabled state of the start action depends on the selection, so each change of selection
    // runs the refresh. PairDevicesChanged blocks this signal while it rebuilds the list.
    TUIUtils::ConnectGuarded(FlvManagers, &QListWidget::itemSelectionChanged, this, [this] { RefreshForm(); });
    layout->addWidget(FlvManagers, 1);

    FrgDirection = new QGroupBox(QStringLiteral("Direction"), FpnlBackground);
    FrgDirection->setObjectName(QStringLiteral("rgDirection"));
    auto* directions = new QVBoxLayout(FrgDirection);
    const QStringList items = {QStringLiteral("This device <-> Other device"),
                               QStringLiteral("This device -> Other device"),
                               QStringLiteral("Other device -> This device")};
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i], FrgDirection);
        // The last digit of the object name is the direction's number: StartRun reads it back with
        // right(1), so "rgDirectionItem2" means 2. Renaming the items, or having more than ten,
        // would break that.
        item->setObjectName(QStringLiteral("rgDirectionItem%1").arg(i));
        // Item 0 is checked from the start, and with the group hidden the user cannot change it,
        // so StartRun finds direction 0.
        item->setChecked(i == 0);
        directions->addWidget(item);
    }
    // every run the dialog starts goes both ways
    FrgDirection->setVisible(false);
    layout->addWidget(FrgDirection);

    FHelpCaption = QStringLiteral("%s is able to sync data with other Corvellan Software in a LAN. ") +
                   QStringLiteral("\r") +
                   QStringLiteral("Now please turn on Sync interface of another device (Android phones/tablets, "
                                  "iPhone, iPad, PC, etc).");
    FlblHelp = new QLabel(FpnlBackground);
    FlblHelp->setObjectName(QStringLiteral("lblHelp"));
    FlblHelp->setAlignment(Qt::AlignCenter);
    FlblHelp->setWordWrap(true);
    FlblHelp->setTextFormat(Qt::PlainText);
    FlblHelp->setVisible(false);
    layout->addWidget(FlblHelp);

    FlblStatus = new QLabel(FpnlBackground);
    FlblStatus->setObjectName(QStringLiteral("lblStatus"));
    FlblStatus->setAlignment(Qt::AlignCenter);
    FlblStatus->setWordWrap(true);
    // The label shows words sent by a peer, such as its device name. As plain text, markup in them
    // appears as typed and is not rendered.
    FlblStatus->setTextFormat(Qt::PlainText);
    layout->addWidget(FlblStatus, 1);

    Fpb = new QProgressBar(FpnlBackground);
    Fpb->setObjectName(QStringLiteral("pb"));
    Fpb->setTextVisible(false);
    Fpb->setVisible(false);
    layout->addWidget(Fpb);

    FpnlButtons = new QFrame(FpnlBackground);
    FpnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto* buttons = new QHBoxLayout(FpnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    Fbtn1 = new QPushButton(FpnlButtons);
    Fbtn1->setObjectName(QStringLiteral("btn1"));
    Fbtn1->setDefault(true);
    Fbtn1->setAutoDefault(true);
    Fbtn2 = new QPushButton(FpnlButtons);
    Fbtn2->setObjectName(QStringLiteral("btn2"));
    Fbtn2->setAutoDefault(false);
    buttons->addWidget(Fbtn1);
    buttons->addWidget(Fbtn2);
    layout->addWidget(FpnlButtons);
    // The button looks up its current action at the time of the click, so RefreshForm can give the
    // same button another meaning without reconnecting anything.
    TUIUtils::ConnectGuarded(Fbtn1, &QPushButton::clicked, this, [this] {
        if (FBtn1Action && FBtn1Action->isEnabled())
            FBtn1Action->trigger();
    });
    TUIUtils::ConnectGuarded(Fbtn2, &QPushButton::clicked, this, [this] {
        if (FBtn2Action && FBtn2Action->isEnabled())
            FBtn2Action->trigger();
    });
    // Both buttons need an action before the first refresh, because changes of an action copy from
    // these fields.
    SetButtonAction(Fbtn1, FBtn1Action, FactStart);
    SetButtonAction(Fbtn2, FBtn2Action, FactCancel);
}

// The device pictures: 0 a computer (Windows and Linux), 1 an iOS device,
// 2 an Android device.
QIcon TSynchronizeForm::DeviceIcon(int AIndex)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (AIndex == 0) {
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
        painter.setBrush(QColor(0x3c, 0x8c, 0xdc));
        painter.drawRect(QRectF(1.5, 2.5, 13, 9));
        painter.setBrush(QColor(0x30, 0x30, 0x30));
        painter.drawRect(QRectF(6, 12, 4, 1.5));
        painter.drawRect(QRectF(4, 13.5, 8, 1.5));
    } else {
        const QColor body = AIndex == 1 ? QColor(0x60, 0x60, 0x60) : QColor(0x3d, 0xa5, 0x3d);
        painter.setPen(QPen(body.darker(150), 1));
        painter.setBrush(body);
        QPainterPath path;
        path.addRoundedRect(QRectF(4.5, 1.5, 7, 13), 1.5, 1.5);
        painter.drawPath(path);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        painter.drawRect(QRectF(5.5, 3, 5, 9));
    }
    // Painting has to end before the pixmap is handed to the icon, since the painter is still
    // active on it until then.
    painter.end();
    return QIcon(picture);
}

// ----- Localisation

void TSynchronizeForm::BeginLocalize()
{
    // The help text is put back to its untranslated form each time. EndLocalize appends the
    // upgrade note to whatever the label holds, so without this a second change of language would
    // append the note twice.
    TqvBaseForm::BeginLocalize();
    if (FlblHelp)
        FlblHelp->setText(Format(FHelpCaption, TAppInfo::ProductName()));
}

void TSynchronizeForm::EndLocalize()
{
    TqvBaseForm::EndLocalize();
    if (!FlblHelp)
        return;
    // The pair "\r\n" is replaced before the lone "\r". The separator "\r\n\r\n" thus becomes two
    // line feeds; in the other order each pair would turn into two, giving four.
    FlblHelp->setText(TqvMultiLang::UnFormat(FlblHelp->text() + QStringLiteral("\r\n\r\n") +
                                             TXoRSStore::Sole()->UpgradeSoftwareBeforeSync())
                          .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                          .replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // The actions' captions may have been translated in between, so both buttons copy them again
    // while keeping their present actions.
    SetButtonAction(Fbtn1, FBtn1Action, FBtn1Action);
    SetButtonAction(Fbtn2, FBtn2Action, FBtn2Action);
    RefreshForm();
}

// ----- Showing, closing

void TSynchronizeForm::showEvent(QShowEvent* AEvent)
{
    TqvBaseForm::showEvent(AEvent);
    // FConnecting is set only when StartPairing runs, which is after the queued call is delivered.
    // The property covers the time between, so a second show event does not queue another start.
    if (!FConnecting && !property("pairingPosted").toBool()) {
        setProperty("pairingPosted", true);
        // the dialog paints first, then pairing starts
        QMetaObject::invokeMethod(this, TUIUtils::Guarded([this] { StartPairing(); }), Qt::QueuedConnection);
    }
    RefreshForm();
}

void TSynchronizeForm::StartPairing()
{
    // The call was queued, so the dialog may already have been closed and finalised by now, in
    // which case there is no component to start.
    if (FConnecting || FFinalized || !FPairDeviceManager)
        return;
    // The flag is set before the attempt and stays set when it fails, so a failed start is
    // reported once and not repeated at the next show event.
    FConnecting = true;
    repaint();
    try {
        FPairDeviceManager->SetActive(true);
        FPairDeviceManager->StartDiscover();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

void TSynchronizeForm::reject()
{
    // A dismissal, such as Escape, acts as the second button: it closes while searching, answers
    // No to a request and cancels a run. When that button's action is disabled the dismissal is
    // swallowed. FClosing lets a real close pass through.
    if (!FClosing && Fbtn2->isVisible() && FBtn2Action) {
        if (FBtn2Action->isEnabled())
            FBtn2Action->trigger();
        return;
    }
    CloseDialog(mrCancel);
}

void TSynchronizeForm::done(int AResult)
{
    // while the run is below on the stack, pairing ends once it has returned
    // (or when the dialog is freed)
    if (FBusyDepth == 0) {
        // At depth zero no run can be on the stack, so pairing can end before the dialog's modal
        // loop does.
        Finalize();
    } else {
        FFinalizeRequested = true;
        ScheduleDisposal();
    }
    TqvBaseForm::done(AResult);
}

void TSynchronizeForm::CloseDialog(int AResult)
{
    // While this is set, a reject that arrives during closing is not turned into another press of
    // the second button.
    FClosing = true;
    done(AResult);
    FClosing = false;
}

// ----- Refresh

void TSynchronizeForm::SetButtonAction(QPushButton* AButton, QAction*& AButtonAction, QAction* AAction)
{
    // The field is updated even for a null action, so a click on the button finds nothing to
    // trigger. Text and enabled state then stay as they were, and RefreshForm hides the button.
    AButtonAction = AAction;
    if (!AAction)
        return;
    AButton->setText(AAction->text());
    AButton->setEnabled(AAction->isEnabled());
}

void TSynchronizeForm::RefreshForm()
{
    // Refreshes may be asked for before BuildControls has made the list; there is nothing to
    // update yet.
    if (!FlvManagers)
        return;
    // With no device left in the list, a sent or received request has lost its peer and falls back
    // to searching. A run or a completed run keeps its state, because discovery is stopped then
    // and the list may empty without meaning anything.
    const int state = FSyncStatus;
    if (FlvManagers->count() == 0 && state != ssRunningAsInitiator && state != ssRunningAsParticipant &&
        state != ssCompleted)
        FSyncStatus = ssSearching;
    if (FSyncStatus == ssSearching)
        FlblStatus->clear();
    // 2. the table of states
    QAction* first = nullptr;
    QAction* second = nullptr;
    bool listShown = false;
    bool listEnabled = false;
    // Start stays visible but disabled while a request is out, a running state offers only Cancel,
    // and the default branch, which includes ssCompleted, offers only Close.
    switch (FSyncStatus) {
    case ssSearching:
        first = FactStart;
        second = FactCancel;
        listShown = listEnabled = true;
        break;
    case ssRequestSent:
        first = FactStart;
        second = FactCancel;
        listShown = true;
        break;
    case ssAskedToSync:
        first = FactAgree;
        second = FactReject;
        break;
    case ssRunningAsInitiator:
    case ssRunningAsParticipant:
        second = FactCancel;
        break;
    default:
        second = FactClose;
        break;
    }
    // The enabled state is set before the buttons take their actions, because SetButtonAction
    // copies it at that moment.
    FactStart->setEnabled(FSyncStatus == ssSearching && !FlvManagers->selectedItems().isEmpty());
    SetButtonAction(Fbtn1, FBtn1Action, first);
    SetButtonAction(Fbtn2, FBtn2Action, second);
    Fbtn1->setVisible(first != nullptr);
    Fbtn2->setVisible(second != nullptr);
    // A doubtful request's question defaults to No.
    const bool doubtful = FSyncStatus == ssAskedToSync && FDoubtfulRequest;
    // Default and auto-default move together, so that Enter on a doubtful request answers No. Both
    // are set on every refresh, which also returns the default to the first button once the doubt
    // is gone.
    Fbtn1->setAutoDefault(!doubtful);
    Fbtn1->setDefault(!doubtful);
    Fbtn2->setAutoDefault(doubtful);
    Fbtn2->setDefault(doubtful);
    // Focus follows the same choice: the first button when it is shown, enabled and the request is
    // not doubtful, otherwise the second. This keeps the focus off a button that has just been
    // hidden or disabled.
    if (isVisible()) {
        if (Fbtn1->isVisibleTo(this) && Fbtn1->isEnabled() && !doubtful)
            Fbtn1->setFocus();
        else
            Fbtn2->setFocus();
    }
    FlvManagers->setVisible(listShown && FlvManagers->count() > 0);
    FlvManagers->setEnabled(listEnabled);
    FrgDirection->setEnabled(listEnabled);
    // The help takes the list's place while no device is found, at half the panel's height: a
    // panel 324 pixels high gives 162. The lower limit of 1 covers a panel without a height.
    if (FSyncStatus != ssSearching || FlvManagers->isVisibleTo(this)) {
        FlblHelp->setVisible(false);
    } else {
        FlblHelp->setVisible(true);
        FlblHelp->setFixedHeight(std::max(1, FpnlBackground->height() / 2));
        FlblStatus->setText(TXoRSStore::Sole()->SearchingDevice());
    }
    if ((FSyncStatus != ssRunningAsInitiator && FSyncStatus != ssRunningAsParticipant) || FRunFailed)
        Fpb->setVisible(false);
    // Discovery goes on while searching or while a request stands, and stops for a run and after
    // it. The comparison relies on the declared order of the states, so a new state has to be
    // placed with that in mind.
    if (FPairDeviceManager && !FFinalized) {
        if (FSyncStatus <= ssAskedToSync)
            FPairDeviceManager->StartDiscover();
        else
            FPairDeviceManager->StopDiscover();
    }
}

// ----- Devices

bool TSynchronizeForm::IsListed(const QString& ADeviceId) const
{
    // An empty id is refused here, so a device entry without an id cannot match a dialog that has
    // not chosen a peer yet.
    if (ADeviceId.isEmpty())
        return false;
    for (const TqvPairDeviceInfo& device : FPairedDevices)
        if (device.FDeviceId == ADeviceId)
            return true;
    return false;
}

QString TSynchronizeForm::WelcomeMessageOf(const QString& ADeviceId) const
{
    const TqvPairDeviceInfo* device = ListedDevice(ADeviceId);
    return device ? device->FWelcomeMessage : QString();
}

// The pointer leads into FPairedDevices and is good only until PairDevicesChanged replaces that
// array. Copy what is needed before anything that may process events.
const TqvPairDeviceInfo* TSynchronizeForm::ListedDevice(const QString& ADeviceId) const
{
    for (const TqvPairDeviceInfo& device : FPairedDevices)
        if (device.FDeviceId == ADeviceId)
            return &device;
    return nullptr;
}

void TSynchronizeForm::SendTo(const QString& ADeviceId, const QString& AAddress, const QString& ACommand,
                              const QString& AMessage)
{
    // Without a known address the component is given the device id alone; otherwise the message
    // goes to the address the exchange began with.
    if (AAddress.isEmpty())
        FPairDeviceManager->SendMessage(ADeviceId, ACommand, AMessage);
    else
        FPairDeviceManager->SendMessageTo(ADeviceId, AAddress, ACommand, AMessage);
}

QString TSynchronizeForm::RequestQuestion(const QString& ADeviceId, const QString& AAddress, const QString& AMessage)
{
    TXoRSStore* texts = TXoRSStore::Sole();
    // The question stands on the first line of the label, the peer's name
    // as one line of its words, cut to fit: it cannot begin a line of its
    // own, and the program's lines below it stay in view.
    const int width = FlblStatus->isVisible() ? FlblStatus->contentsRect().width() : 0;
    // The label's width counts only while it is visible. Otherwise the designed width is used: 481
    // less two margins of 12 is 457, and less 2 pixels of slack the line may take 455.
    QStringList lines{OneLineWithName(texts->QueryAgreeSyncFmt(),
                                      ShownName(AMessage, QStringLiteral("Identifier.Name")),
                                      QFontMetrics(FlblStatus->font()),
                                      (width > 0 ? width : DesignedWidth - 2 * BackgroundMargin) - 2)};
    if (!AAddress.isEmpty())
        lines << Format(texts->SyncRequestAddressFmt(), AAddress);
    // Where the device answered at the last completed run with it (or with
    // the data file the request names), and whether another address
    // answered for the device while it was connected. The device is the one
    // the run talked to, whatever file it names now.
    const TCompletedRunAddresses& completed = CompletedRunAddresses();
    // The address kept for the device is consulted first, and the one kept for its data file only
    // if the first is missing or agrees. So a device asking from its usual address still raises
    // the doubt when the file it names last completed a run at another one.
    const QString file = FileOf(AMessage);
    QString before = completed.ByDevice.value(ADeviceId);
    if (before.isEmpty() || before == AAddress)
        before = file.isEmpty() ? QString() : completed.ByFile.value(file);
    const TqvPairDeviceInfo* device = ListedDevice(ADeviceId);
    // Besides returning the text, this method sets FDoubtfulRequest afresh for the request. It
    // must therefore run before the RefreshForm that turns the flag into the default button.
    FDoubtfulRequest = false;
    // With no earlier run to compare with, nothing is doubted on this ground. A request that came
    // without an address does count as different from a remembered one.
    if (!before.isEmpty() && before != AAddress) {
        lines << Format(texts->SyncRequestNewAddressFmt(), before);
        FDoubtfulRequest = true;
    }
    if (device && device->FDisputed) {
        lines << texts->SyncRequestDisputed();
        FDoubtfulRequest = true;
    }
    return lines.join(QLatin1Char('\n'));
}

void TSynchronizeForm::PairDevicesChanged(const TqvPairDeviceInfoArray& ADevices)
{
    if (FFinalized)
        return;
    TBusyScope busy(*this);
    // The rows are rebuilt from nothing, so the selection is remembered by device id and not by
    // row, as the order may differ.
    QString selectedId;
    if (QListWidgetItem* selected = FlvManagers->currentItem(); selected && selected->isSelected())
        selectedId = selected->data(Qt::UserRole).toString();
    FPairedDevices = ADevices;
    {
        // Clearing and filling the list would otherwise run RefreshForm on a half-built list, and
        // a refresh that finds no rows puts a standing request back to searching.
        const QSignalBlocker blocker(FlvManagers);
        FlvManagers->clear();
        for (const TqvPairDeviceInfo& device : FPairedDevices) {
            // The welcome text holds the identifier's fields at its top level, so the path is
            // "Name" here, while requests and answers nest them and need "Identifier.Name".
            const QString name = ShownName(device.FWelcomeMessage, QStringLiteral("Name"));
            const QString platform = GetJSONValue(device.FWelcomeMessage, QStringLiteral("Platform"));
            const QString platformName = PlatformName(platform);
            auto* item = new QListWidgetItem(name, FlvManagers);
            item->setData(Qt::UserRole, device.FDeviceId);
            item->setData(Qt::UserRole + 1, platformName);
            item->setToolTip(platformName);
            // A platform with no picture of its own, such as a Mac or an unknown number, keeps -1
            // and its row gets no icon.
            int image = -1;
            if (platformName == QLatin1String("Windows") || platformName == QLatin1String("Linux"))
                image = 0;
            else if (platformName == QLatin1String("iOS"))
                image = 1;
            else if (platformName == QLatin1String("Android"))
                image = 2;
            if (image >= 0)
                item->setIcon(DeviceIcon(image));
        }
        for (int i = 0; i < FlvManagers->count() && !selectedId.isEmpty(); ++i)
            if (FlvManagers->item(i)->data(Qt::UserRole).toString() == selectedId) {
                FlvManagers->setCurrentRow(i);
                break;
            }
        // If the earlier selection has vanished, or there was none, the first device is selected
        // so that the start action can be used at once.
        if (FlvManagers->selectedItems().isEmpty() && FlvManagers->count() > 0)
            FlvManagers->setCurrentRow(0);
    }
    // A request standing with a device that answers from another address
    // now is set aside (a run in progress fails on its own).
    const TqvPairDeviceInfo* device = ListedDevice(FPairedDeviceID);
    if ((FSyncStatus == ssRequestSent || FSyncStatus == ssAskedToSync) && device && !FPeerAddress.isEmpty() &&
        !device->FAddress.isEmpty() && device->FAddress != FPeerAddress) {
        // The old address is copied and the state put back before the message is shown, so
        // anything that arrives while it is open finds the dialog searching and no request
        // standing.
        const QString name = ShownName(device->FWelcomeMessage, QStringLiteral("Name"));
        const QString was = FPeerAddress;
        FSyncStatus = ssSearching;
        FDoubtfulRequest = false;
        RefreshForm();
        TMsgBoxUtils::ShowInfo(Format(TXoRSStore::Sole()->SyncPeerMovedFmt(), name, device->FAddress, was), this);
    }
    RefreshForm();
}

// ----- Commands from devices

void TSynchronizeForm::PairDeviceMessageReceived(const QString& ADeviceId, const QString& ACommand,
                                                 const QString& AMessage, const QString& AAddress)
{
    // A message is judged by who sent it and by the present state. The sender counts as the peer
    // when the ids match and the addresses agree, and an address missing on either side counts as
    // agreeing, since some messages or devices may come without one.
    if (FFinalized)
        return;
    TBusyScope busy(*this);
    try {
        const int version = VersionOf(AMessage);
        const bool listed = IsListed(ADeviceId);
        // The device the dialog talks to, at the address it talks to it.
        const bool fromPeer =
            ADeviceId == FPairedDeviceID && (FPeerAddress.isEmpty() || AAddress.isEmpty() || AAddress == FPeerAddress);
        if (ACommand == KRequestSync) {
            if (FSyncStatus != ssSearching) {
                // busy: a run or another request is under way
                if (listed)
                    SendTo(ADeviceId, AAddress, KRejectSync, KRejectSync);
            } else if (version == SyncProtocolVersion) {
                // Only a device of the list is put to the user: the answer and
                // the run go to the device that asked, at the address it asked
                // from, and a device that is not paired starts none.
                if (!listed)
                    return;
                // Peer, address and device information are stored together before the question is
                // put, because agreeing or refusing later works from these fields and not from the
                // message.
                FPairedDeviceID = ADeviceId;
                FPeerAddress = AAddress;
                FRemoteDeviceInfoJSON = AMessage;
                FSyncStatus = ssAskedToSync;
                // The question is composed first because that sets the doubt RefreshForm reads.
                // The text goes into the label last, after the refresh has settled the state.
                const QString question = RequestQuestion(ADeviceId, AAddress, AMessage);
                RefreshForm();
                FlblStatus->setText(question);
            } else {
                RefuseOtherVersion(listed ? ADeviceId : QString(), AAddress, KRejectSync, version, AMessage);
            }
        } else if (ACommand == KAgreeSync) {
            // only the answer of the device asked, from where it was asked,
            // while the request stands
            if (FSyncStatus != ssRequestSent || !fromPeer)
                return;
            if (version == SyncProtocolVersion) {
                FRemoteDeviceInfoJSON = AMessage;
                // The device may have left the list since it was asked; then no run starts and the
                // dialog searches again. If the request went out without an address, the one the
                // answer came from is adopted for the run.
                if (listed) {
                    if (FPeerAddress.isEmpty())
                        FPeerAddress = AAddress;
                    // The state changes before the run starts, because progress reported from
                    // within StartRun is shown only in a running state. If the start fails, the
                    // peer, which has already agreed, is told to cancel.
                    FSyncStatus = ssRunningAsInitiator;
                    FRunFailed = false;
                    RefreshForm();
                    if (!StartRun(false, ADeviceId)) {
                        SendTo(ADeviceId, FPeerAddress, KCancelSync, KCancelSync);
                        FSyncStatus = ssSearching;
                    }
                } else {
                    FSyncStatus = ssSearching;
                }
            } else {
                RefuseOtherVersion(listed ? ADeviceId : QString(), AAddress, KCancelSync, version, AMessage);
                FSyncStatus = ssSearching;
            }
        } else if (ACommand == KRejectSync || ACommand == KCancelSync) {
            // only the device of the current request or run ends it
            if (!fromPeer)
                return;
            // For a standing request it is enough to change the state; a run also has to be
            // stopped, and RetireRun does that without freeing it, since this very event may have
            // come through the run.
            if (FSyncStatus == ssRunningAsInitiator || FSyncStatus == ssRunningAsParticipant)
                RetireRun();
            FSyncStatus = ssSearching;
        } else {
            // An unknown command leaves state and controls untouched.
            return;
        }
        RefreshForm();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

void TSynchronizeForm::RefuseOtherVersion(const QString& ADeviceId, const QString& AAddress, const QString& AAnswer,
                                          int AVersion, const QString& AMessage)
{
    // Callers pass an empty id for a device that is not listed, so it gets no answer, though the
    // user may still see the message below.
    if (!ADeviceId.isEmpty())
        SendTo(ADeviceId, AAddress, AAnswer, AAnswer);
    // A missing or unreadable version comes as -1 and gives no message. With 4 spoken here, a peer
    // at 5 makes the text name this computer, and a peer at 3 makes it name the peer.
    if (AVersion <= 0)
        return;
    // a newer peer: this program needs the update; an older one: the peer
    const QString device = AVersion > SyncProtocolVersion ? TqvUtils::GetHostName()
                                                          : ShownName(AMessage, QStringLiteral("Identifier.Name"));
    TMsgBoxUtils::ShowInfo(Format(TXoRSStore::Sole()->NeedUpdateSoftwareBeforeSyncFmt(), device), this);
}

// ----- Actions

void TSynchronizeForm::actStartExecute()
{
    QListWidgetItem* item = FlvManagers->currentItem();
    if (FSyncStatus != ssSearching || !item || !item->isSelected())
        return;
    FPairedDeviceID = item->data(Qt::UserRole).toString();
    // The address is fixed at the moment of asking; a later answer that brings a different one is
    // ignored, and a change of address in the list sets the request aside.
    const TqvPairDeviceInfo* device = ListedDevice(FPairedDeviceID);
    FPeerAddress = device ? device->FAddress : QString();
    FDoubtfulRequest = false;
    const QString welcome = WelcomeMessageOf(FPairedDeviceID);
    SendTo(FPairedDeviceID, FPeerAddress, KRequestSync,
           FServices->GetLocalDeviceInfoJSON(GetJSONValue(welcome, QStringLiteral("GUID")),
                                             GetJSONValue(welcome, QStringLiteral("InstanceGUID"))));
    // The state changes only after the message has been sent. If sending throws, the dialog is
    // still searching and the user can try again.
    FSyncStatus = ssRequestSent;
    RefreshForm();
}

void TSynchronizeForm::actCancelExecute()
{
    // While searching there is no peer to tell, and a peer that has left the list cannot be told,
    // so both cases close the dialog. Otherwise the peer is told and the dialog goes back to
    // searching.
    if (FSyncStatus == ssSearching) {
        CloseDialog(mrCancel);
        return;
    }
    if (!IsListed(FPairedDeviceID)) {
        CloseDialog(mrCancel);
        return;
    }
    SendTo(FPairedDeviceID, FPeerAddress, KCancelSync, KCancelSync);
    // the run stops and its transaction is rolled back
    RetireRun();
    FSyncStatus = ssSearching;
    RefreshForm();
}

void TSynchronizeForm::actAgreeExecute()
{
    if (FSyncStatus != ssAskedToSync)
        return;
    TBusyScope busy(*this);
    // The id is copied so that the run, the answer on failure and the agreement all go to the same
    // device, even if events handled during the start change the member.
    const QString requester = FPairedDeviceID;
    // Set before StartRun for the same reason as on the initiator's side: early progress is shown
    // only in a running state.
    FSyncStatus = ssRunningAsParticipant;
    FRunFailed = false;
    FDoubtfulRequest = false;
    // The participant's run is started before the agreement is sent, because the other side starts
    // its own run as soon as it receives AgreeSync, and this side has to be ready by then. A
    // failed start answers with a rejection instead.
    if (!StartRun(true, requester)) {
        if (IsListed(requester))
            SendTo(requester, FPeerAddress, KRejectSync, KRejectSync);
        FSyncStatus = ssSearching;
        RefreshForm();
        return;
    }
    const QString remoteGUID = GetJSONValue(FRemoteDeviceInfoJSON, QStringLiteral("Identifier.GUID"));
    const QString remoteInstance = GetJSONValue(FRemoteDeviceInfoJSON, QStringLiteral("Identifier.InstanceGUID"));
    SendTo(requester, FPeerAddress, KAgreeSync, FServices->GetLocalDeviceInfoJSON(remoteGUID, remoteInstance));
    RefreshForm();
}

void TSynchronizeForm::actRejectExecute()
{
    // A requester that has left the list gets no answer, but the question is withdrawn all the
    // same.
    if (IsListed(FPairedDeviceID))
        SendTo(FPairedDeviceID, FPeerAddress, KRejectSync, KRejectSync);
    FSyncStatus = ssSearching;
    FDoubtfulRequest = false;
    RefreshForm();
}

void TSynchronizeForm::actCloseExecute()
{
    CloseDialog(FSyncStatus == ssCompleted ? mrOk : mrCancel);
}

// ----- The run

bool TSynchronizeForm::StartRun(bool AParticipant, const QString& ADeviceId)
{
    // Holds off the disposal of runs until this call returns, including the earlier run retired
    // just below.
    TBusyScope busy(*this);
    // an earlier run goes first (its handler leaves the pairing component)
    RetireRun();
    TSynchronizeRunSetup setup;
    setup.PairDeviceManager = FPairDeviceManager.get();
    QPointer<TSynchronizeForm> self(this);
    setup.UpdateSyncProgress = [self](int AMax, int APosition) {
        if (self)
            self->UpdateSyncProgress(AMax, APosition);
    };
    setup.UpdateSyncStatus = [self](const QString& AStatus, bool ASyncDone) {
        if (self)
            self->UpdateSyncStatus(AStatus, ASyncDone);
    };
    setup.SyncFailed = [self](const QString& AStatus) {
        if (self)
            self->SyncFailed(AStatus);
    };
    setup.Participant = AParticipant;
    // The peer's information has to be in the member before this call; both callers rely on it
    // having been stored when the request or the answer arrived.
    setup.RemoteDeviceInfoJSON = FRemoteDeviceInfoJSON;
    setup.Direction = 0;
    // The direction is read from the checked item's name: "rgDirectionItem1" gives 1. With no item
    // checked it stays 0.
    for (QObject* child : FrgDirection->children())
        if (auto* item = qobject_cast<QRadioButton*>(child); item && item->isChecked())
            setup.Direction = item->objectName().right(1).toInt();
    setup.PairedDeviceId = ADeviceId;
    setup.PairedDeviceAddress = FPeerAddress;
    try {
        // The run is stored in the member before it starts, so a cancel that arrives while
        // Synchronize is processing events can find it and retire it.
        FXoDBSynchronizer = FServices->CreateRun(setup);
        if (!FXoDBSynchronizer)
            throw EInvalidOperation(QStringLiteral("No synchronisation run was made"));
        // If the run is retired during this call, the object moves to FRetiredRuns but stays
        // alive, because the scope above keeps the depth over zero. The method then still returns
        // true, as the start itself did not fail.
        FXoDBSynchronizer->Synchronize();
    } catch (...) {
        RetireRun();
        TUIUtils::HandleException(std::current_exception());
        return false;
    }
    return true;
}

void TSynchronizeForm::RetireRun()
{
    if (!FXoDBSynchronizer)
        return;
    // The member is emptied first, so a call that comes back here while the run is being stopped
    // finds nothing to do.
    std::unique_ptr<ISynchronizeRun> run = std::move(FXoDBSynchronizer);
    run->SetTerminated(true);
    run->DetachPairDeviceManager();
    // Once finalised, the component's handlers have been cleared and must stay so; this test keeps
    // them from being installed again.
    if (FPairDeviceManager && !FFinalized) {
        // the dialog hears the pairing component directly again
        QPointer<TSynchronizeForm> self(this);
        FPairDeviceManager->SetOnPairDeviceMessageReceived([self](TqvPairDeviceManager*, const QString& ADeviceId,
                                                                  const QString& ACommand, const QString& AMessage,
                                                                  const QString& AAddress) {
            if (self)
                self->PairDeviceMessageReceived(ADeviceId, ACommand, AMessage, AAddress);
        });
    }
    // The run may be the caller of this method, further down the stack, so it is kept here and
    // freed later by the timer.
    FRetiredRuns.push_back(std::move(run));
    ScheduleDisposal();
}

void TSynchronizeForm::ScheduleDisposal()
{
    // One pending timer is enough, because when it fires it handles every run retired up to then.
    if (FDisposalScheduled)
        return;
    FDisposalScheduled = true;
    // a timer, so that a nested event loop below a callback does not run it
    // again and again
    QTimer::singleShot(0, this, TUIUtils::Guarded([this] {
        // Cleared before the depth is tested; otherwise the renewed call below would return at
        // once and the disposal would be lost.
        FDisposalScheduled = false;
        if (FBusyDepth > 0) {
            ScheduleDisposal();
            return;
        }
        DisposeRetiredRuns();
        // Completion and a close asked for during a run both end the pairing here, now that the
        // run has returned.
        if ((FSyncStatus == ssCompleted || FFinalizeRequested) && !FFinalized)
            Finalize();
    }));
}

void TSynchronizeForm::DisposeRetiredRuns()
{
    while (!FRetiredRuns.empty()) {
        // Each run leaves the list before it is destroyed, so a nested call during its destruction
        // does not meet it a second time.
        std::unique_ptr<ISynchronizeRun> run = std::move(FRetiredRuns.back());
        FRetiredRuns.pop_back();
        try {
            run.reset(); // an open run is rolled back
        } catch (...) {
            ReportHandledError(QStringLiteral("ending a synchronisation run"));
        }
    }
}

void TSynchronizeForm::UpdateSyncStatus(const QString& AStatus, bool ASyncDone)
{
    TBusyScope busy(*this);
    FlblStatus->setText(AStatus);
    if (ASyncDone) {
        // Where the device the run talked to, and the data file it named,
        // answered at this completed run.
        if (!FPeerAddress.isEmpty()) {
            // A later run with the same device replaces the address. RequestQuestion compares the
            // next request with these entries, so they are written only for completed runs and
            // only when the address is known.
            CompletedRunAddresses().ByDevice.insert(FPairedDeviceID, FPeerAddress);
            if (const QString file = FileOf(FRemoteDeviceInfoJSON); !file.isEmpty())
                CompletedRunAddresses().ByFile.insert(file, FPeerAddress);
        }
        // The state is set before the disposal is scheduled, as the timer finalises the dialog
        // only when it finds the run completed or a close requested.
        FSyncStatus = ssCompleted;
        RefreshForm();
        // finalised once the run has returned
        ScheduleDisposal();
    }
    ProcessMessages();
}

void TSynchronizeForm::UpdateSyncProgress(int AProgressMax, int AProgressPosition)
{
    TBusyScope busy(*this);
    const bool running = FSyncStatus == ssRunningAsInitiator || FSyncStatus == ssRunningAsParticipant;
    // The bar is shown for an unfinished step only: 3 of 10 shows it, 10 of 10 hides it, and a
    // maximum of 0 hides it as well.
    const bool show = AProgressMax > 0 && AProgressPosition < AProgressMax && running && !FRunFailed;
    if (show) {
        // The maximum goes first because QProgressBar ignores a value outside its range: going
        // from 4 of 10 to 50 of 100, the 50 would be dropped while the maximum was still 10.
        Fpb->setMaximum(AProgressMax);
        Fpb->setValue(std::max(0, AProgressPosition));
    }
    Fpb->setVisible(show);
    ProcessMessages();
}

void TSynchronizeForm::SyncFailed(const QString& AStatus)
{
    TBusyScope busy(*this);
    // the status in place of the progress; Cancel stays and tells the peer
    FRunFailed = true;
    Fpb->setVisible(false);
    FlblStatus->setText(AStatus);
    // The state is left as running, so the refresh keeps the Cancel button and does not clear the
    // failure text. FRunFailed keeps the progress bar hidden, also against progress that is
    // reported later.
    RefreshForm();
    ProcessMessages();
}

void TSynchronizeForm::ProcessMessages()
{
    // The run works on the dialog's own thread, so this is what lets it repaint and take clicks
    // meanwhile. A click handled here can cancel the run or close the dialog beneath the callback,
    // which is why the callers hold a TBusyScope.
    QCoreApplication::processEvents();
}

void TSynchronizeForm::Finalize()
{
    if (FFinalized)
        return;
    // Set first, because RetireRun below tests it before it would install a message handler again,
    // and RefreshForm tests it before it touches discovery.
    FFinalized = true;
    if (FPairDeviceManager) {
        // The handlers are removed before discovery stops, so that stopping it cannot call back
        // into the dialog.
        FPairDeviceManager->SetOnPairDeviceMessageReceived({});
        FPairDeviceManager->SetOnPairDevicesChanged({});
        FPairDeviceManager->SetOnFatalError({});
        try {
            FPairDeviceManager->StopDiscover();
        } catch (...) {
            ReportHandledError(QStringLiteral("stopping the search for devices"));
        }
    }
    // The run lets go of the pairing component here, before the component is freed at the end; the
    // order must not be turned round.
    RetireRun();
    if (FBusyDepth == 0)
        DisposeRetiredRuns();
    TqvPairDeviceManager::FreePairDeviceManager(FPairDeviceManager);
}

#include "moc_SynchronizeFrm.cpp"
