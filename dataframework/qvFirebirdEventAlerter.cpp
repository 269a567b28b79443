#include "qvFirebirdEventAlerter.h"

#include "qvErrorReport.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

// An event parameter block: version 1, then per name its length, the name and
// a little-endian 32-bit count.
QByteArray EventBlock(const QStringList& ANames, const std::vector<uint32_t>& ACounts)
{
    QByteArray block;
    block.append(char(1));
    for (qsizetype i = 0; i < ANames.size(); ++i) {
        const QByteArray bytes = ANames[i].toUtf8().left(255);
        block.append(char(bytes.size()));
        block.append(bytes);
        const uint32_t count = ACounts[static_cast<size_t>(i)];
        for (int b = 0; b < 4; ++b)
            block.append(char((count >> (8 * b)) & 0xFF));
    }
    return block;
}

std::vector<uint32_t> CountsOf(const QByteArray& ABlock, int ANames)
{
    std::vector<uint32_t> counts;
    qsizetype pos = 1;
    for (int i = 0; i < ANames && pos < ABlock.size(); ++i) {
        const int length = static_cast<unsigned char>(ABlock.at(pos));
        pos += 1 + length;
        uint32_t count = 0;
        if (pos + 4 <= ABlock.size()) {
            const auto* p = reinterpret_cast<const unsigned char*>(ABlock.constData() + pos);
            count = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        }
        pos += 4;
        counts.push_back(count);
    }
    return counts;
}

} // namespace

// What the engine's thread may reach: a weak handle on this, checked on the main thread.
struct TFirebirdEventAlerter::TState {
    TFirebirdEventAlerter* Owner = nullptr;
};

// The engine's first answer to a registration, for the thread that registered
// and waits for it.
struct TFirebirdEventAlerter::TFirstAnswer {
    std::mutex Mutex;
    std::condition_variable Arrived;
    bool Done = false;
    QByteArray Events;

    void Tell(const QByteArray& AEvents)
    {
        {
            std::lock_guard<std::mutex> lock(Mutex);
            Done = true;
            Events = AEvents;
        }
        Arrived.notify_all();
    }
    // The answer, or nothing when it did not come by the deadline.
    std::optional<QByteArray> WaitUntil(std::chrono::steady_clock::time_point ADeadline)
    {
        std::unique_lock<std::mutex> lock(Mutex);
        if (!Arrived.wait_until(lock, ADeadline, [this] { return Done; }))
            return std::nullopt;
        return Events;
    }
};

// The one registration with the engine: every name, with its last count.
struct TFirebirdEventAlerter::TRegistration {
    QStringList Names;
    std::vector<uint32_t> Counts;
    // Per name: a count of the engine is known, so a different one is news.
    std::vector<bool> Known;
    TCallback* Callback = nullptr;
    TFbEvents Events;
};

// Runs on the engine's thread: copies the new counts and hands them to the
// main thread, marked with the serial of the registration they answer (the
// callback serves one registration at a time).
class TFirebirdEventAlerter::TCallback : public Firebird::IEventCallbackImpl<TCallback, Firebird::CheckStatusWrapper> {
public:
    explicit TCallback(std::weak_ptr<TState> AState) : FState(std::move(AState)) {}

    void addRef() override { ++FRefCount; }
    int release() override
    {
        const int count = --FRefCount;
        if (count == 0)
            delete this;
        return count;
    }

    // Before each registration: its serial, and who waits for its answer.
    void Prepare(uint64_t ASerial, std::shared_ptr<TFirstAnswer> AFirst)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FSerial = ASerial;
        FFirst = std::move(AFirst);
    }

    void eventCallbackFunction(unsigned ALength, const ISC_UCHAR* AEvents) override
    {
        // A cancelled registration calls back without data.
        if (ALength == 0 || !AEvents)
            return;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        const QByteArray events(reinterpret_cast<const char*>(AEvents), static_cast<qsizetype>(ALength));
        uint64_t serial = 0;
        std::shared_ptr<TFirstAnswer> first;
        {
            std::lock_guard<std::mutex> lock(FMutex);
            serial = FSerial;
            first = std::move(FFirst);
        }
        // The main thread takes it unless the registering thread has taken
        // the answer already (the serial has moved on then).
        std::weak_ptr<TState> state = FState;
        QMetaObject::invokeMethod(
            app,
            [state, serial, events] {
                if (std::shared_ptr<TState> alive = state.lock()) {
                    if (alive->Owner)
                        alive->Owner->Delivered(serial, events);
                }
            },
            Qt::QueuedConnection);
        if (first)
            first->Tell(events);
    }

private:
    std::weak_ptr<TState> FState;
    std::mutex FMutex;
    uint64_t FSerial = 0;
    std::shared_ptr<TFirstAnswer> FFirst;
    std::atomic<int> FRefCount{1};
};

TFirebirdEventAlerter::TFirebirdEventAlerter(TqvFIBDatabase* ADatabase)
    : FDatabase(ADatabase), FEventNames(true, false), FState(std::make_shared<TState>())
{
    FState->Owner = this;
    FDatabase->AddListener(this);
}

TFirebirdEventAlerter::~TFirebirdEventAlerter()
{
    FState->Owner = nullptr;
    CancelAll();
    if (FDatabase)
        FDatabase->RemoveListener(this);
}

QStringList TFirebirdEventAlerter::EventNames() const
{
    return FOrder;
}

void TFirebirdEventAlerter::RegisterEvents(const QStringList& AEventNames, const TMethod& AMethod)
{
    bool changed = false;
    for (const QString& name : AEventNames) {
        auto* methods = static_cast<TMethodList*>(FEventNames.GetObject(name));
        if (!methods) {
            methods = new TMethodList();
            FEventNames.SetObject(name, methods);
            FOrder << name;
            changed = true;
        }
        methods->Add(AMethod);
    }
    if (changed)
        Rebuild();
}

void TFirebirdEventAlerter::UnregisterEvents(const QStringList& AEventNames, const TMethod& AMethod)
{
    bool changed = false;
    for (const QString& name : AEventNames) {
        auto* methods = static_cast<TMethodList*>(FEventNames.GetObject(name));
        if (!methods)
            continue;
        methods->Remove(AMethod);
        if (methods->Count() == 0) {
            FEventNames.Remove(name);
            for (qsizetype i = 0; i < FOrder.size(); ++i) {
                if (FOrder[i].compare(name, Qt::CaseInsensitive) == 0) {
                    FKnownCounts.remove(FOrder[i]);
                    FOrder.removeAt(i);
                    break;
                }
            }
            changed = true;
        }
    }
    if (changed)
        Rebuild();
}

void TFirebirdEventAlerter::EventAlert(const QString& AEventName, int /*ACount*/)
{
    auto* methods = static_cast<TMethodList*>(FEventNames.GetObject(AEventName));
    if (!methods)
        return;
    // A handler may unregister itself or others: call the methods of this moment.
    std::vector<TMethod> calls;
    for (int i = 0; i < methods->Count(); ++i)
        calls.push_back(methods->Get(i));
    for (const TMethod& method : calls) {
        try {
            method.Invoke<void()>();
        } catch (...) {
            // Every subscriber hears of the event, whatever the others do.
            ReportHandledError(QStringLiteral("handling the database event %1").arg(AEventName));
        }
    }
}

void TFirebirdEventAlerter::DatabaseConnected(TqvFIBDatabase* /*ADatabase*/)
{
    // A new attachment is a new session of the engine: the counts of the old
    // one mean nothing to it (an event's count starts again once no session is
    // interested in it, as after a lost connection or a restart of the server),
    // and what was posted while there was no attachment is unknown. So the
    // names are registered as new, and every subscriber hears once that
    // something may have changed meanwhile.
    FKnownCounts.clear();
    Rebuild();
    AlertLater(FOrder);
}

void TFirebirdEventAlerter::AlertLater(const QStringList& AEventNames)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (AEventNames.isEmpty() || !app)
        return;
    std::weak_ptr<TState> state = FState;
    QMetaObject::invokeMethod(
        app,
        [state, AEventNames] {
            if (std::shared_ptr<TState> alive = state.lock()) {
                for (const QString& name : AEventNames)
                    if (alive->Owner)
                        alive->Owner->EventAlert(name, 1);
            }
        },
        Qt::QueuedConnection);
}

void TFirebirdEventAlerter::DatabaseDisconnecting(TqvFIBDatabase* /*ADatabase*/)
{
    CancelAll();
}

void TFirebirdEventAlerter::DatabaseDestroying(TqvFIBDatabase* /*ADatabase*/)
{
    CancelAll();
    FDatabase = nullptr;
}

void TFirebirdEventAlerter::CancelAll() noexcept
{
    if (FRegistration) {
        FRegistration->Events.CancelQuietly();
        FRegistration.reset();
    }
}

void TFirebirdEventAlerter::Queue(TRegistration& ARegistration, const QByteArray& ABlock,
                                  std::shared_ptr<TFirstAnswer> AFirst)
{
    // The answered registration's handle goes back before the next one is made.
    ARegistration.Events.Forget();
    ARegistration.Callback->Prepare(++FSerial, std::move(AFirst));
    ARegistration.Events = FDatabase->Attachment().QueEvents(ARegistration.Callback, ABlock);
}

void TFirebirdEventAlerter::Rebuild()
{
    // The registration in force is given back first: the attachment has one at
    // a time. Names whose count is known are registered with it, so whatever
    // was posted meanwhile makes the engine answer at once with the news; an
    // answer of the old registration that is still on its way is dropped (its
    // serial is an old one), which loses nothing for the same reason.
    //
    // For a name whose count is not known yet, the engine's first answer (which
    // comes at once) carries the counts it has when it answers, not when the
    // registration was made: a post committed in between would be taken for the
    // baseline and lost. So the answer is awaited and taken here, and a name is
    // in force with its count when the registration returns.
    CancelAll();
    ++FSerial;
    if (!FDatabase || !FDatabase->Connected() || FOrder.isEmpty())
        return;
    auto registration = std::make_unique<TRegistration>();
    registration->Names = FOrder;
    for (const QString& name : registration->Names) {
        auto known = FKnownCounts.constFind(name);
        registration->Known.push_back(known != FKnownCounts.constEnd());
        registration->Counts.push_back(known != FKnownCounts.constEnd() ? known.value() : 0);
    }
    std::shared_ptr<TFirstAnswer> first;
    if (std::find(registration->Known.begin(), registration->Known.end(), false) != registration->Known.end())
        first = std::make_shared<TFirstAnswer>();
    // The engine may call back until the attachment is gone, so the database
    // keeps the callback alive until then.
    auto* callback = new TCallback(FState);
    FDatabase->KeepUntilDetached(
        std::shared_ptr<void>(callback, [](void* ACallback) { static_cast<TCallback*>(ACallback)->release(); }));
    registration->Callback = callback;
    const QByteArray block = EventBlock(registration->Names, registration->Counts);
    FRegistration = std::move(registration);
    Queue(*FRegistration, block, first);
    if (!first)
        return;
    const std::optional<QByteArray> answer =
        first->WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(FirstAnswerTimeoutMs));
    if (!answer) {
        // Taken by the main thread whenever it comes.
        qWarning("The database did not answer the registration of its events within %d ms", FirstAnswerTimeoutMs);
        return;
    }
    // News of names known before is told from the event loop, not from inside
    // the registration.
    AlertLater(Take(*answer));
}

void TFirebirdEventAlerter::Delivered(uint64_t ASerial, const QByteArray& AEvents)
{
    if (ASerial != FSerial || !FRegistration)
        return; // an answer to a registration that was replaced or already taken
    for (const QString& name : Take(AEvents))
        EventAlert(name, 1);
}

QStringList TFirebirdEventAlerter::Take(const QByteArray& AEvents)
{
    TRegistration& registration = *FRegistration;
    const std::vector<uint32_t> counts = CountsOf(AEvents, static_cast<int>(registration.Names.size()));
    QStringList fired;
    for (size_t i = 0; i < counts.size() && i < registration.Counts.size(); ++i) {
        const QString& name = registration.Names[static_cast<qsizetype>(i)];
        // The first answer for a new name only tells the engine's count.
        if (registration.Known[i] && counts[i] != registration.Counts[i])
            fired << name;
        registration.Known[i] = true;
        registration.Counts[i] = counts[i];
        FKnownCounts.insert(name, counts[i]);
    }
    // Renew the registration with the counts just seen, so nothing posted
    // meanwhile is lost, before any handler runs.
    try {
        if (FDatabase && FDatabase->Connected())
            Queue(registration, AEvents, nullptr);
    } catch (...) {
        ReportHandledError(QStringLiteral("registering for database events again"));
    }
    return fired;
}
