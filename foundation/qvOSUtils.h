#pragma once

// The operating system and the registry.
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
