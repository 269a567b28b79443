#include "qvOSUtils.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Puts a stand-in "systemctl" first in PATH that answers for a few units and
// writes its arguments to a log.
class TFakeSystemctl {
public:
    TFakeSystemctl()
    {
        const QString script = FDir.WriteFile(
            "systemctl", QStringLiteral("#!/bin/sh\n"
                                        "echo \"$@\" >> '%1'\n"
                                        "for last; do :; done\n"
                                        "case \"$last\" in\n"
                                        "  fb-running) printf 'LoadState=loaded\\nActiveState=active\\n' ;;\n"
                                        "  fb-reloading) printf 'ActiveState=reloading\\nLoadState=loaded\\n' ;;\n"
                                        "  fb-stopped) printf 'LoadState=loaded\\nActiveState=inactive\\n' ;;\n"
                                        "  fb-failed) printf 'LoadState=loaded\\nActiveState=failed\\n' ;;\n"
                                        "  fb-starting) printf 'LoadState=loaded\\nActiveState=activating\\n' ;;\n"
                                        "  fb-stopping) printf 'LoadState=loaded\\nActiveState=deactivating\\n' ;;\n"
                                        "  missing) printf 'LoadState=not-found\\nActiveState=inactive\\n' ;;\n"
                                        "  *) echo 'System has not been booted with systemd' >&2; exit 1 ;;\n"
                                        "esac\n")
                             .arg(FDir.FilePath("log"))
                             .toUtf8());
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
        FOldPath = qgetenv("PATH");
        qputenv("PATH", FDir.Path().toUtf8() + ':' + FOldPath);
    }
    ~TFakeSystemctl() { qputenv("PATH", FOldPath); }
    QStringList Calls() const
    {
        return QString::fromUtf8(ReadWholeFile(FDir.FilePath("log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    TTestDir FDir;
    QByteArray FOldPath;
};

TEST(TServiceUtils, StatesComeFromSystemd)
{
    TFakeSystemctl systemctl;
    const struct {
        const char* Service;
        bool Running;
        bool Stopped;
        bool Uninstalled;
    } cases[] = {
        {"fb-running", true, false, false}, {"fb-reloading", true, false, false}, {"fb-stopped", false, true, false},
        {"fb-failed", false, true, false},  {"fb-starting", false, false, false}, {"fb-stopping", false, false, false},
        {"missing", false, false, true},    {"no-systemd", false, false, true},
    };
    for (const auto& c : cases) {
        const QString service = QString::fromUtf8(c.Service);
        EXPECT_EQ(TServiceUtils::ServiceRunning("", service), c.Running) << c.Service;
        EXPECT_EQ(TServiceUtils::ServiceStopped("", service), c.Stopped) << c.Service;
        EXPECT_EQ(TServiceUtils::ServiceUninstalled("", service), c.Uninstalled) << c.Service;
    }
    EXPECT_EQ(systemctl.Calls().value(0),
              QStringLiteral("show --property=LoadState --property=ActiveState -- fb-running"));
    EXPECT_TRUE(TServiceUtils::ServiceRunning("localhost", "fb-running"));

    // Starting and stopping need root: only a running service counts as started.
    EXPECT_TRUE(TServiceUtils::StartService("fb-running"));
    EXPECT_FALSE(TServiceUtils::StartService("fb-stopped"));
    EXPECT_FALSE(TServiceUtils::StopService("fb-running"));
}

TEST(TServiceUtils, OtherComputersAndOddNamesAreNotAsked)
{
    TFakeSystemctl systemctl;
    for (const char* service : {"", "-H", "--all", "a b", "fb;reboot", "../x"})
        EXPECT_TRUE(TServiceUtils::ServiceUninstalled("", QString::fromUtf8(service))) << service;
    EXPECT_TRUE(TServiceUtils::ServiceUninstalled("otherhost", "fb-running"));
    EXPECT_FALSE(TServiceUtils::ServiceRunning("otherhost", "fb-running"));
    EXPECT_TRUE(systemctl.Calls().isEmpty());
    // Unit names with instances and escapes are asked.
    EXPECT_TRUE(TServiceUtils::ServiceUninstalled("", "firebird3.0@x\\x2d.service"));
    EXPECT_EQ(systemctl.Calls().size(), 1);
}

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
