#include "qvSole.h"

#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

class TPlainSingleton {
public:
    static TPlainSingleton* Sole(bool ACreate = true) { return Holder().Get(ACreate); }
    static TSoleHolder<TPlainSingleton>& Holder()
    {
        static TSoleHolder<TPlainSingleton> holder;
        return holder;
    }
};

// A base whose concrete class a later unit chooses.
class TBaseService {
public:
    virtual ~TBaseService() { ++Destroyed; }
    virtual QString Kind() const { return QStringLiteral("base"); }
    static TBaseService* Sole(bool ACreate = true) { return Holder().Get(ACreate); }
    static void RegisterSoleClass(std::function<TBaseService*()> AFactory)
    {
        Holder().RegisterClass(std::move(AFactory));
    }
    static TSoleHolder<TBaseService>& Holder()
    {
        static TSoleHolder<TBaseService> holder;
        return holder;
    }
    static inline int Destroyed = 0;
};

class TDerivedService : public TBaseService {
public:
    QString Kind() const override { return QStringLiteral("derived"); }
};

class TSlowSingleton {
public:
    TSlowSingleton()
    {
        ++Created;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    static TSlowSingleton* Sole(bool ACreate = true) { return Holder().GetUnderLock(ACreate); }
    static TSoleHolder<TSlowSingleton>& Holder()
    {
        static TSoleHolder<TSlowSingleton> holder;
        return holder;
    }
    static inline std::atomic<int> Created{0};
};

class TFailingSingleton {
public:
    TFailingSingleton()
    {
        if (FailNext)
            throw std::runtime_error("no");
    }
    static TFailingSingleton* Sole(bool ACreate = true) { return Holder().Get(ACreate); }
    static TSoleHolder<TFailingSingleton>& Holder()
    {
        static TSoleHolder<TFailingSingleton> holder;
        return holder;
    }
    static inline bool FailNext = true;
};

std::vector<int>& FreeOrder()
{
    static std::vector<int> order;
    return order;
}

template <int N> class TOrdered {
public:
    ~TOrdered() { FreeOrder().push_back(N); }
    static TOrdered* Sole(bool ACreate = true) { return Holder().Get(ACreate); }
    static TSoleHolder<TOrdered>& Holder()
    {
        static TSoleHolder<TOrdered> holder;
        return holder;
    }
};

} // namespace

TEST(Sole, NotCreatedWithoutAskingThenAlwaysTheSame)
{
    TPlainSingleton::Holder().Free();
    EXPECT_EQ(TPlainSingleton::Sole(false), nullptr);
    TPlainSingleton* first = TPlainSingleton::Sole(true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TPlainSingleton::Sole(), first);
    EXPECT_EQ(TPlainSingleton::Sole(false), first);
}

TEST(Sole, RegisterSoleClassFreesTheOldInstanceAndMakesTheNewClass)
{
    TBaseService::RegisterSoleClass(nullptr);
    TBaseService* old = TBaseService::Sole();
    EXPECT_EQ(old->Kind(), QStringLiteral("base"));
    int destroyed = TBaseService::Destroyed;
    TBaseService::RegisterSoleClass([] { return new TDerivedService(); });
    EXPECT_EQ(TBaseService::Destroyed, destroyed + 1);
    EXPECT_EQ(TBaseService::Sole(false), nullptr);
    EXPECT_EQ(TBaseService::Sole()->Kind(), QStringLiteral("derived"));
    // Registering the same class again still frees the instance.
    TBaseService::RegisterSoleClass([] { return new TDerivedService(); });
    EXPECT_EQ(TBaseService::Destroyed, destroyed + 2);
}

TEST(Sole, LockedSoleCreatesExactlyOnceUnderTwoThreads)
{
    TSlowSingleton::Holder().Free();
    TSlowSingleton::Created = 0;
    TSlowSingleton* a = nullptr;
    TSlowSingleton* b = nullptr;
    std::thread t1([&] { a = TSlowSingleton::Sole(); });
    std::thread t2([&] { b = TSlowSingleton::Sole(); });
    t1.join();
    t2.join();
    EXPECT_EQ(a, b);
    EXPECT_EQ(TSlowSingleton::Created.load(), 1);
}

TEST(Sole, ConstructorErrorLeavesTheHolderEmptyAndTheNextCallRetries)
{
    TFailingSingleton::FailNext = true;
    EXPECT_THROW(TFailingSingleton::Sole(), std::runtime_error);
    EXPECT_EQ(TFailingSingleton::Sole(false), nullptr);
    TFailingSingleton::FailNext = false;
    EXPECT_NE(TFailingSingleton::Sole(), nullptr);
}

TEST(Sole, FreeAllFreesInReverseOrderOfCreation)
{
    TSoleRegistry::FreeAll();
    FreeOrder().clear();
    TOrdered<1>::Sole();
    TOrdered<2>::Sole();
    TOrdered<3>::Sole();
    TSoleRegistry::FreeAll();
    EXPECT_EQ(FreeOrder(), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(TOrdered<2>::Sole(false), nullptr);
}

TEST(Sole, PuttingASaveBackFreesTheInstancesMadeSinceAndReturnsTheClass)
{
    TBaseService::RegisterSoleClass(nullptr);
    TPlainSingleton* plain = TPlainSingleton::Sole();
    TStateKeepers::Save();
    TBaseService::RegisterSoleClass([] { return new TDerivedService(); });
    EXPECT_EQ(TBaseService::Sole()->Kind(), QStringLiteral("derived"));
    FreeOrder().clear();
    TOrdered<4>::Sole();
    TOrdered<5>::Sole();
    TStateKeepers::Restore();

    EXPECT_EQ(FreeOrder(), (std::vector<int>{5, 4}));
    EXPECT_EQ(TPlainSingleton::Sole(false), plain) << "made before the save: kept";
    EXPECT_EQ(TBaseService::Sole(false), nullptr);
    EXPECT_EQ(TBaseService::Sole()->Kind(), QStringLiteral("base"));

    // One that replaces an instance freed since the save stays in its place.
    TStateKeepers::Save();
    TPlainSingleton::Holder().Free();
    TPlainSingleton* replacement = TPlainSingleton::Sole();
    TStateKeepers::Restore();
    EXPECT_EQ(TPlainSingleton::Sole(false), replacement);
}

namespace {

// An object of the program that lives in a static of its own, and whether it
// is still there: the flag is plain static storage, readable after the
// object's end.
bool GLaterObjectAlive = false;
struct TLaterObject {
    TLaterObject() { GLaterObjectAlive = true; }
    ~TLaterObject() { GLaterObjectAlive = false; }
};

// A singleton whose end calls into that object (as the data file's close
// reads the installed file options).
class TUserOfLaterObject {
public:
    ~TUserOfLaterObject()
    {
        if (!GLaterObjectAlive)
            std::_Exit(3); // called into an object already gone
    }
    static TUserOfLaterObject* Sole(bool ACreate = true) { return Holder().Get(ACreate); }
    static TSoleHolder<TUserOfLaterObject>& Holder()
    {
        static TSoleHolder<TUserOfLaterObject> holder;
        return holder;
    }
};

} // namespace

// A process that ends through exit() before its singletons were freed (a
// library that gives up, as Qt does when the display goes away): the statics
// made after the registry end first, and the registry's own end must not then
// free singletons whose ends call into them.
TEST(SoleDeathTest, AnExitWithLiveSingletonsCallsIntoNothingAlreadyGone)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, not a fork of this busy one
    EXPECT_EXIT(
        {
            TPlainSingleton::Sole(); // the registry exists before the object below
            static TLaterObject later;
            TUserOfLaterObject::Sole();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(SoleLock, IsReentrantAndReleasedWhenTheProcedureRaises)
{
    int depth = 0;
    RunUnderSoleLock([&] { RunUnderSoleLock([&] { depth = 2; }); });
    EXPECT_EQ(depth, 2);
    EXPECT_THROW(RunUnderSoleLock([] { throw std::runtime_error("x"); }), std::runtime_error);
    // Another thread can take the lock afterwards.
    bool ran = false;
    std::thread t([&] { RunUnderSoleLock([&] { ran = true; }); });
    t.join();
    EXPECT_TRUE(ran);
}

namespace {
class IGreeter {
public:
    virtual ~IGreeter() = default;
    virtual QString Greet() const = 0;
};
class IUnrelated {
public:
    virtual ~IUnrelated() = default;
};
class TGreeter : public TNoRefInterfacedObject, public IGreeter {
public:
    QString Greet() const override { return QStringLiteral("hi"); }
};
} // namespace

TEST(NoRefInterfacedObject, AnswersOnlyItsOwnInterfaces)
{
    TGreeter greeter;
    IGreeter* g = greeter.QueryInterface<IGreeter>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Greet(), QStringLiteral("hi"));
    EXPECT_EQ(greeter.QueryInterface<IUnrelated>(), nullptr);
    EXPECT_TRUE(greeter.Supports<IGreeter>());
}
