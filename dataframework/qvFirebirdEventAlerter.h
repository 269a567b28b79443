#pragma once

// Database events of a Firebird database: subscribers register methods for
// event names; when a committed transaction posts one of the names, every method
// registered for it runs on the main thread (the thread of the application
// object), in registration order.
//
// All names share one registration with the engine (an attachment has at most
// one, see TFbAttachment::QueEvents); a change of the names gives the old
// registration back before the new one is made. The engine answers a
// registration at once with the current counts; for a new name that answer
// only sets the baseline, and registering waits for it, so a name is in force
// when RegisterEvents returns. Each later answer carries the new counts, is
// compared with the last ones, and the registration is renewed with them; a
// registration made with known counts answers at once for anything posted in
// between, so nothing is lost while the names change. After a lost connection
// is re-established, the names are registered as new and every subscriber is
// called once, since what was posted meanwhile is unknown.

#include "qvContnrs.h"
#include "qvDBUserIntf.h"
#include "qvFIBDatabase.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <memory>

class TFirebirdEventAlerter : public IDBEventAlerter, public IqvFIBDatabaseListener {
public:
    explicit TFirebirdEventAlerter(TqvFIBDatabase* ADatabase);
    ~TFirebirdEventAlerter() override;
    TFirebirdEventAlerter(const TFirebirdEventAlerter&) = delete;
    TFirebirdEventAlerter& operator=(const TFirebirdEventAlerter&) = delete;

    void RegisterEvents(const QStringList& AEventNames, const TMethod& AMethod) override;
    void UnregisterEvents(const QStringList& AEventNames, const TMethod& AMethod) override;

    // The names registered with the engine, in registration order.
    QStringList EventNames() const;
    // Calls every method registered for the name (the count is not used).
    void EventAlert(const QString& AEventName, int ACount);

    void DatabaseConnected(TqvFIBDatabase* ADatabase) override;
    void DatabaseDisconnecting(TqvFIBDatabase* ADatabase) override;
    void DatabaseDestroying(TqvFIBDatabase* ADatabase) override;

    // How long a registration of new names waits for the engine's first answer.
    static constexpr int FirstAnswerTimeoutMs = 10000;

private:
    struct TRegistration;
    class TCallback;
    struct TState;
    struct TFirstAnswer;
    friend struct TState;

    void Rebuild();
    void CancelAll() noexcept;
    // An answer of the engine, on the main thread: taken unless it answers a
    // registration that was replaced, or whose answer Rebuild took.
    void Delivered(uint64_t ASerial, const QByteArray& AEvents);
    // Takes the counts of an answer, renews the registration with them and
    // answers the names whose count changed.
    QStringList Take(const QByteArray& AEvents);
    void Queue(TRegistration& ARegistration, const QByteArray& ABlock, std::shared_ptr<TFirstAnswer> AFirst);
    // Calls the methods of the names from the event loop.
    void AlertLater(const QStringList& AEventNames);

    TqvFIBDatabase* FDatabase;
    TqvHashStrObjMap FEventNames;          // name -> TMethodList
    QStringList FOrder;                    // names in registration order
    QHash<QString, uint32_t> FKnownCounts; // the engine's last count of each name
    std::unique_ptr<TRegistration> FRegistration;
    std::shared_ptr<TState> FState;
    // The serial of the latest registration made; answers carry the serial of
    // the registration they answer.
    uint64_t FSerial = 0;
};
