// The shared main of every test program: prepares the environment, makes the
// application object (a QApplication on the offscreen platform for widget
// tests), runs the tests and frees the singletons before the application ends.

#include "TestSupport.h"

#include "qvSole.h"

#include <gtest/gtest.h>

#ifdef PIM_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

// A test program may fill the registries that its units need; the default does nothing.
__attribute__((weak)) void PimTestRegisterUnits() {}

int main(int argc, char** argv)
{
    PrepareTestEnvironment();
#ifdef PIM_TEST_GUI
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    PimTestRegisterUnits();
    int result = RUN_ALL_TESTS();
    TSoleRegistry::FreeAll();
    return result;
}
