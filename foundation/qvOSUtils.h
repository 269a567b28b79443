#pragma once

// The operating system, the registry and system services.
//
// Several of these have no counterpart on Linux: Windows versions, ending the
// session, the machine-wide Run key of the registry and registering ActiveX
// libraries. They answer False and change nothing, so the code that relies on
// them keeps its non-Windows path.

#include <QString>

enum class TExitWindowsKind { ewkLogOff, ewkPowerOff, ewkReboot };

class TOSUtils {
public:
    // Windows versions: always False here.
    static bool IsWinXP();
    static bool IsWinVista();
    static bool IsWin7();
    // True only for a 32-bit process on 64-bit Windows: always False here.
    static bool IsWin64();
    // The login name of the user the program runs as, or ADefault when the
    // system gives none.
    static QString GetUserName(const QString& ADefault);
    // Ending the desktop session or the machine is left to the desktop: False.
    static bool ExitWindows(TExitWindowsKind AKind);
};

// The start with the system is an autostart desktop entry (TShellUtils,
// slkStartup); there is no machine-wide Run key holding a value of an older
// version, so these answer False and change nothing.
class TRegistryUtils {
public:
    static bool GetRunOnWindowsStartup(const QString& AProgramFile);
    static bool SetRunOnWindowsStartup(const QString& AProgramFile, bool ARun);
    static bool CanSetRunOnWindowsStartup(const QString& AProgramFile);
    // ActiveX libraries do not exist here.
    static bool RegisterActiveXServer(const QString& ALibraryFile);
    static bool UnregisterActiveXServer(const QString& ALibraryFile);
};

// System services are systemd units, asked through "systemctl show" (its
// states: 4 running, 1 stopped, 2 starting, 3 stopping). Only this computer
// can be asked: a service on another computer counts as one whose state cannot
// be read, and a state that cannot be read counts as 0.
class TServiceUtils {
public:
    // AComputer empty (or this computer's name) means this computer.
    static bool ServiceRunning(const QString& AComputer, const QString& AService);
    static bool ServiceStopped(const QString& AComputer, const QString& AService);
    // True when no state could be read (no such unit, no systemd).
    static bool ServiceUninstalled(const QString& AComputer, const QString& AService);
    // Starting and stopping a system service needs root, which this program
    // never has: StartService answers True only when the service is running
    // already, StopService always False.
    static bool StartService(const QString& AService);
    static bool StopService(const QString& AService);
};
