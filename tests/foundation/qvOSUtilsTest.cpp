/*
 * Calls the Windows-only queries and actions with Unix-style paths and expects false from each,
 * including the power-off request, the startup entry and the ActiveX registration. The user name
 * is the exception: it must come back non-empty.
 */
#include "qvOSUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(TOSUtils, WindowsOnlyItemsAnswerFalse)
{
    EXPECT_FALSE(TOSUtils::IsWinXP());
    EXPECT_FALSE(TOSUtils::IsWinVista());
    EXPECT_FALSE(TOSUtils::IsWin7());
    EXPECT_FALSE(TOSUtils::IsWin64());
    EXPECT_FALSE(TOSUtils::ExitWindows(TExitWindowsKind::ewkPowerOff));
    EXPECT_FALSE(TRegistryUtils::GetRunOnWindowsStartup("/opt/x/prog"));
    EXPECT_FALSE(TRegistryUtils::SetRunOnWindowsStartup("/opt/x/prog", true));
    EXPECT_FALSE(TRegistryUtils::CanSetRunOnWindowsStartup("/opt/x/prog"));
    EXPECT_FALSE(TRegistryUtils::RegisterActiveXServer("/opt/x/lib.so"));
    EXPECT_FALSE(TRegistryUtils::UnregisterActiveXServer("/opt/x/lib.so"));
    EXPECT_FALSE(TOSUtils::GetUserName("default").isEmpty());
}

} // namespace
