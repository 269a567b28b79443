// The shared main of every test program: prepares the environment, makes the
// application object (for widget tests the program's own, which stops any
// error that reaches the event loop, on the offscreen platform), runs the
// tests and frees the singletons before the application ends.
// After each test the process-wide state is put back as the test found it.

#include "TestSupport.h"

#include "StateKeepers.h"
#include "qvSole.h"

#include <gtest/gtest.h>

#include <iostream>

#ifdef PIM_TEST_GUI
#include "qvApplication.h"
#else
#include <QCoreApplication>
#endif

// A test program may fill the registries that its units need; the default does nothing.
__attribute__((weak)) void PimTestRegisterUnits() {}

namespace {

// Saves the kept state (registries, hooks, singletons: StateKeepers.h) before
// each test and puts it back after it, so a test leaves nothing behind for the
// next one, in whatever order the tests run.
class TStateRestorer : public ::testing::EmptyTestEventListener {
public:
    bool Failed() const { return FFailed; }

private:
    void OnTestStart(const ::testing::TestInfo& /*ATest*/) override { TStateKeepers::Save(); }
    void OnTestEnd(const ::testing::TestInfo& ATest) override
    {
        try {
            TStateKeepers::Restore();
        } catch (const std::exception& e) {
            FFailed = true;
            std::cerr << "Putting the state back after " << ATest.test_suite_name() << "." << ATest.name()
                      << " failed: " << e.what() << std::endl;
        }
    }

    bool FFailed = false;
};

} // namespace

int main(int argc, char** argv)
{
    PrepareTestEnvironment();
#ifdef PIM_TEST_GUI
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TqvApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    PimTestRegisterUnits();
    auto* restorer = new TStateRestorer();
    ::testing::UnitTest::GetInstance()->listeners().Append(restorer); // owned by gtest
    int result = RUN_ALL_TESTS();
    if (restorer->Failed())
        result = 1;
    TSoleRegistry::FreeAll();
    return result;
}
