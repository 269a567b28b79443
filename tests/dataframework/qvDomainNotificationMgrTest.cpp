/*
 * Saves in-memory test items and checks which registered observers the notification manager calls,
 * in what order, on which thread and with what object. The fixture gives the classes derived from
 * TTestItem a mapper and a table, and its three observers write into one shared log, so a single
 * string list shows both who was called and in which sequence. Reactions chosen per test make an
 * observer throw, change registrations or inspect the object while the pass runs. The manager is
 * reached through Sole and outlives a single test, so registrations must be taken back before the
 * observers go.
 */
#include "DomainTestSupport.h"

#include "qvErrorReport.h"
#include "qvMapperRegistry.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Adds no behaviour to TTestItem. It exists to have a class of its own, because registrations are
// matched by class.
class TChildItem : public TTestItem {
    QV_DOMAIN_CLASS(TChildItem, TTestItem)
public:
    TChildItem() = default;
};

// An object that observes updates of its own class while it lives.
class TObservingItem : public TTestItem {
    QV_DOMAIN_CLASS(TObservingItem, TTestItem)
public:
    TObservingItem() = default;
    int Updates = 0;
    void DomainUpdated(TDomainObject*) override { ++Updates; }

protected:
    void RegisterNotifications(bool ARegister) override
    {
        TTestItem::RegisterNotifications(ARegister);
        // The class listened to is TTestItem, so saves of plain test items raise Updates. Passing
        // ARegister on lets this one override both register and unregister, and the inherited call
        // runs first in both directions.
        TDomainNotificationMgr::Sole()->UpdateNotification(this, TTestItem::ClassType(), ARegister);
    }
};

// An observer whose reaction the test chooses.
class TObserver : public IDomainObserver {
public:
    explicit TObserver(QString AName, QStringList* ALog) : Name(std::move(AName)), Log(ALog) {}
    void DomainInserted(TDomainObject* AObject) override { Hear(QStringLiteral("Inserted"), AObject); }
    void DomainUpdated(TDomainObject* AObject) override { Hear(QStringLiteral("Updated"), AObject); }
    void DomainDeleted(TDomainObject* AObject) override { Hear(QStringLiteral("Deleted"), AObject); }

    QString Name;
    QStringList* Log;
    std::function<void(TDomainObject*)> Reaction;
    TDomainObject* LastObject = nullptr;

private:
    // The log entry is written before the reaction runs, so an observer whose reaction throws
    // still shows up in the log. An empty Reaction is skipped, as calling an empty std::function
    // would itself throw.
    void Hear(const QString& AWhat, TDomainObject* AObject)
    {
        *Log << Name + QLatin1Char(' ') + AWhat;
        LastObject = AObject;
        if (Reaction)
            Reaction(AObject);
    }
};

class TObserverEx : public IDomainObserverEx {
public:
    void DeletedFlagChanged(TDomainClass AClass, const TIntegerDynArray& AKeys, bool AFlag) override
    {
        // The flag is formatted as a number: three keys with the flag set give "TTestItem 3 1".
        Heard << QStringLiteral("%1 %2 %3").arg(AClass->ClassName()).arg(AKeys.size()).arg(AFlag);
    }
    void RecordDeleted(TDomainClass AClass, const TIntegerDynArray& AKeys) override
    {
        // value(0) yields 0 for an empty key list, where an index access would assert or read out
        // of range.
        Heard << QStringLiteral("%1 deleted %2").arg(AClass->ClassName()).arg(AKeys.value(0));
    }
    QStringList Heard;
};

class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saving needs both a mapper for the class and a table in the memory store, so they are
        // set up together before any test body creates an object.
        for (TDomainClass cls : {TChildItem::ClassType(), TObservingItem::ClassType()}) {
            TMapperRegistry::RegisterMapperClass(cls, TMemMapper::ClassType());
            TMemStore::Instance().DefineTable(cls->GetActualTableName(), TestItemFieldDefs());
        }
    }
    void TearDown() override
    {
        // The registry matches class names, which other test files use too.
        for (TDomainClass cls : {TChildItem::ClassType(), TObservingItem::ClassType()})
            TMapperRegistry::RegisterMapperClass(cls, nullptr);
        // The observers are members of the fixture and die with it, while the manager keeps plain
        // pointers to them. Removing a pair that was not registered changes nothing, so the loop
        // can cover all combinations without knowing what a test used.
        for (TObserver* observer : {&A, &B, &C})
            for (TDomainClass cls : {TTestItem::ClassType(), TChildItem::ClassType()}) {
                Mgr()->RemoveInsertNotification(observer, cls);
                Mgr()->RemoveUpdateNotification(observer, cls);
            }
    }
    static TDomainNotificationMgr* Mgr() { return TDomainNotificationMgr::Sole(); }
    void RegisterAll(TDomainClass AClass)
    {
        // Observers are called in the order they registered, so this loop is what makes "A, B, C"
        // the expected sequence in the tests below.
        for (TObserver* observer : {&A, &B, &C})
            Mgr()->UpdateNotification(observer, AClass);
    }
    // Saves a stored object of the test class once, as an update.
    void SaveStored()
    {
        // Each call takes a new key, so two calls in one test do not collide on a row. The name
        // goes from "x" to "changed" because Save needs a real change to produce an update.
        auto item = TTestItem::Create(Env.AddItem(NextKey++, QStringLiteral("x")), false);
        item->SetName(QStringLiteral("changed"));
        item->Save();
    }

    TDomainTestEnvironment Env;
    // Declared ahead of the observers, which hold its address, so that it is destroyed after them.
    QStringList Log;
    TObserver A{QStringLiteral("A"), &Log};
    TObserver B{QStringLiteral("B"), &Log};
    TObserver C{QStringLiteral("C"), &Log};
    int32_t NextKey = 1;
};

TEST_F(NotificationTest, AnObserverHearsOfExactlyItsClass)
{
    Mgr()->InsertNotification(&A, TTestItem::ClassType());
    Mgr()->InsertNotification(&B, TChildItem::ClassType());
    // An object created with NullID has no row yet, so Save inserts it. A is registered for the
    // base class and still hears nothing: matching is by exact class and does not follow
    // inheritance.
    TChildItem::Create(NullID, false)->Save();
    EXPECT_EQ(Log, QStringList{QStringLiteral("B Inserted")});
    Log.clear();
    TTestItem::Create(NullID, false)->Save();
    EXPECT_EQ(Log, QStringList{QStringLiteral("A Inserted")});
}

TEST_F(NotificationTest, RegistrationIsOncePerObserverAndUnknownUnregistrationChangesNothing)
{
    Mgr()->RemoveUpdateNotification(&A, TTestItem::ClassType()); // never registered
    Mgr()->UpdateNotification(&A, TTestItem::ClassType());
    Mgr()->UpdateNotification(&A, TTestItem::ClassType());
    SaveStored();
    // Had the second registration been kept as a separate entry, the log would hold "A Updated"
    // twice.
    EXPECT_EQ(Log, QStringList{QStringLiteral("A Updated")});
    Mgr()->RemoveUpdateNotification(&A, TTestItem::ClassType());
    Log.clear();
    SaveStored();
    EXPECT_TRUE(Log.isEmpty());
}

TEST_F(NotificationTest, ObserversThatRaiseDoNotStopThePassNorFailTheSave)
{
    RegisterAll(TTestItem::ClassType());
    // One observer throws the framework's own Exception and the next a standard one, to show that
    // both kinds are caught per observer and that C is still reached.
    A.Reaction = [](TDomainObject*) { throw Exception(QStringLiteral("A failed")); };
    B.Reaction = [](TDomainObject*) { throw std::runtime_error("B failed"); };
    auto item = TTestItem::Create(Env.AddItem(9, QStringLiteral("nine")), false);
    item->SetName(QStringLiteral("saved"));
    EXPECT_NO_THROW(item->Save());
    EXPECT_EQ(Log,
              (QStringList{QStringLiteral("A Updated"), QStringLiteral("B Updated"), QStringLiteral("C Updated")}));
    EXPECT_EQ(Env.Errors, (QStringList{QStringLiteral("A failed"), QStringLiteral("B failed")}));
    EXPECT_EQ(TMemStore::Instance().Value(QStringLiteral("T_TestItem"), 9, QStringLiteral("C_Name")),
              QVariant(QStringLiteral("saved")));
    // The object counts as unmodified only if the save ran to its end, past the failing observers.
    EXPECT_FALSE(item->Modified());

    // The silent abort is not reported.
    Env.Errors.clear();
    A.Reaction = [](TDomainObject*) { Abort(); };
    B.Reaction = nullptr;
    SaveStored();
    EXPECT_TRUE(Env.Errors.isEmpty());

    // Without a handler, and when the handler fails itself, the errors go to
    // the reporting of handled errors.
    QStringList reported;
    // The handler is process-wide, so the previous one is kept and put back before the expectation
    // is checked.
    const THandledErrorShower before =
        SetHandledErrorShower([&](const QString&, const QString& AMessage) { reported << AMessage; });
    A.Reaction = [](TDomainObject*) { throw Exception(QStringLiteral("A failed")); };
    TDomainNotificationMgr::SetObserverErrorHandler(nullptr);
    SaveStored();
    // When the handler throws, its own error is what gets reported, not the observer's. That is
    // why the expected list reads "A failed" from the first save and "handler failed" from the
    // second.
    TDomainNotificationMgr::SetObserverErrorHandler(
        [](const QStringList&) { throw Exception(QStringLiteral("handler failed")); });
    SaveStored();
    SetHandledErrorShower(before);
    EXPECT_EQ(reported, (QStringList{QStringLiteral("A failed"), QStringLiteral("handler failed")}));
}

TEST_F(NotificationTest, ObserversThatUnregisterDuringThePass)
{
    RegisterAll(TTestItem::ClassType());
    // The first unregisters itself: the second is still called.
    A.Reaction = [this](TDomainObject*) { Mgr()->RemoveUpdateNotification(&A, TTestItem::ClassType()); };
    SaveStored();
    EXPECT_EQ(Log,
              (QStringList{QStringLiteral("A Updated"), QStringLiteral("B Updated"), QStringLiteral("C Updated")}));

    // An observer unregistered by an earlier one is not called; one registered
    // during the pass is called from the next pass on.
    Log.clear();
    B.Reaction = [this](TDomainObject*) {
        // The first pass left B and C registered. B now drops C before its turn comes and adds A,
        // so this pass logs B alone; the next one logs B and then A, because A was appended at the
        // end.
        Mgr()->RemoveUpdateNotification(&C, TTestItem::ClassType());
        Mgr()->UpdateNotification(&A, TTestItem::ClassType());
    };
    SaveStored();
    EXPECT_EQ(Log, QStringList{QStringLiteral("B Updated")});
    Log.clear();
    A.Reaction = nullptr;
    B.Reaction = nullptr;
    SaveStored();
    EXPECT_EQ(Log, (QStringList{QStringLiteral("B Updated"), QStringLiteral("A Updated")}));
}

TEST_F(NotificationTest, AViewOntoAGridRowIsSentAsAStandaloneCopy)
{
    Env.AddItem(1, QStringLiteral("one"));
    Env.AddItem(2, QStringLiteral("two"));
    RegisterAll(TTestItem::ClassType());
    IDataSetSourcePtr grid = MakeGridHolder({{1, QStringLiteral("one")}, {2, QStringLiteral("two")}});
    // Moves the grid to its second row, so the view is bound to key 2 and a later First really
    // changes what the grid shows.
    grid->Next();
    auto view = TTestItem::Create(grid, false, false, true, false);
    view->EnsureEditMode();
    view->SetName(QStringLiteral("second"));

    bool copyFreed = false;
    // Receives the copy's free notification. The flag is still readable after the copy is gone
    // because it lives in the test body.
    struct TFreed {
        bool* Flag;
        void Freed(TDomainObject*) { *Flag = true; }
    } freed{&copyFreed};
    QString seenName;
    A.Reaction = [&](TDomainObject* AObject) {
        EXPECT_NE(AObject, view.get());
        EXPECT_TRUE(AObject->OwnsDataHolder() || AObject->DataHolder() != grid);
        seenName = AObject->Name();
        EXPECT_EQ(AObject->Key(), 2);
        grid->First(); // the grid moves: the copy does not
        EXPECT_EQ(AObject->Name(), QStringLiteral("second"));
        AObject->FreeNotification(TMethod(&freed, &TFreed::Freed));
    };
    view->Save();
    EXPECT_EQ(seenName, QStringLiteral("second"));
    // The copy was destroyed by the time Save returned, so an observer must not keep the pointer
    // it was given.
    EXPECT_TRUE(copyFreed);
    EXPECT_EQ(Log.size(), 3);
}

TEST_F(NotificationTest, ASaveOnAWorkerThreadNotifiesOnTheMainThreadBeforeSaveReturns)
{
    RegisterAll(TTestItem::ClassType());
    Env.AddItem(3, QStringLiteral("three"));
    std::atomic<bool> saveReturned{false};
    QThread* heardOn = nullptr;
    // Starts as true so that the final check fails if the observer is not called at all.
    bool returnedBeforeHeard = true;
    A.Reaction = [&](TDomainObject*) {
        heardOn = QThread::currentThread();
        returnedBeforeHeard = saveReturned.load();
    };
    QString workerError;
    QThread* worker = QThread::create([&] {
        // An exception leaving a thread function would end the process, so its text is carried out
        // and compared on the main thread.
        try {
            auto item = TTestItem::Create(3, false);
            item->SetName(QStringLiteral("from the worker"));
            item->Save();
        } catch (const std::exception& E) {
            workerError = QString::fromUtf8(E.what());
        }
        saveReturned = true;
    });
    // The worker's Save waits for the main thread to run the observers. Blocking here in wait()
    // without an event loop would leave both threads waiting for each other. The connection is
    // made before start so that the finished signal cannot be missed.
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // Joins the worker before it is deleted and before the locals it wrote are read.
    worker->wait();
    delete worker;

    EXPECT_EQ(workerError, QString());
    EXPECT_EQ(heardOn, QCoreApplication::instance()->thread());
    EXPECT_FALSE(returnedBeforeHeard);
    EXPECT_EQ(Log.size(), 3);
}

TEST_F(NotificationTest, DomainObjectsObserveWhileTheyLive)
{
    auto watcher = TObservingItem::Create(NullID, false);
    SaveStored();
    EXPECT_EQ(watcher->Updates, 1);
    watcher.reset(); // unregisters in BeforeDestruction
    SaveStored();

    // An object freed without BeforeDestruction is removed all the same.
    auto raw = TObservingItem::Create(NullID, false);
    delete raw.release();
    // A registration left behind would make this pass call into freed memory.
    EXPECT_NO_THROW(SaveStored());
}

TEST_F(NotificationTest, DeletedFlagAndRecordDeletedNotifications)
{
    TObserverEx ex;
    TObserverEx other;
    Mgr()->DeletedFlagChangedNotification(&ex, TTestItem::ClassType());
    Mgr()->RecordDeletedNotification(&ex, TTestItem::ClassType());
    Mgr()->RecordDeletedNotification(&other, TChildItem::ClassType());
    Mgr()->DeletedFlagChanged(TTestItem::ClassType(), {1, 2, 3}, true);
    Mgr()->RecordDeleted(TTestItem::ClassType(), {7});
    // The keys are sent straight through the manager here, without any saved object; only the
    // class decides who hears them.
    Mgr()->RecordDeleted(TObservingItem::ClassType(), {8}); // never registered: nobody
    EXPECT_EQ(ex.Heard, (QStringList{QStringLiteral("TTestItem 3 1"), QStringLiteral("TTestItem deleted 7")}));
    EXPECT_TRUE(other.Heard.isEmpty());
    // The observers are locals, so they are unregistered before they go out of scope. The call
    // after that leaves the count at 2.
    Mgr()->RemoveDeletedFlagChangedNotification(&ex, TTestItem::ClassType());
    Mgr()->RemoveRecordDeletedNotification(&ex, TTestItem::ClassType());
    Mgr()->RemoveRecordDeletedNotification(&other, TChildItem::ClassType());
    Mgr()->DeletedFlagChanged(TTestItem::ClassType(), {1}, false);
    EXPECT_EQ(ex.Heard.size(), 2);
}

} // namespace
