#pragma once

// The desktop shell: opening files, addresses and mail, shortcuts and file
// associations.
//
// Shortcuts are XDG desktop entries ("<name>.desktop"): on the desktop, in the
// applications menu ($XDG_DATA_HOME/applications) and in the session's
// autostart folder ($XDG_CONFIG_HOME/autostart). There is no quick-launch bar:
// that kind is not supported and every operation on it answers False.
//
// A file association is a shared-mime-info package that gives the extension a
// MIME type of the program's own, "application/x-<program>-<extension>"
// ($XDG_DATA_HOME/mime/packages/<program>-<extension>.xml), and a desktop entry
// named after the program followed by "File" that lists the type in its
// MimeType key and opens such files with the program. The MIME and desktop
// caches are brought up to date when their tools are installed.

#include <QString>
#include <QStringList>

#include <functional>

enum class TShellLinkKind { slkDesktop, slkStartMenu, slkQuickLaunch, slkStartup };

class TShellUtils {
public:
    // Opens the file as the desktop does (its default application) when no
    // parameters and no wait are given. With parameters, or a wait above 0,
    // the file is started as a program with the parameters (split like a
    // command line, never given to a shell), in the file's folder; a wait
    // above 0 waits at most that many milliseconds for it to end (the program
    // is not stopped when the wait ends). False when nothing could be started.
    static bool OpenFile(const QString& AFileName, const QString& AParameters = QString(), int AWaitMilliseconds = 0);
    // Opens a web address or a document with the desktop's default application.
    static bool OpenURL(const QString& AURL);
    // Opens the mail program with "mailto:" and the address, followed, when
    // subject or body is not empty, by "?", "subject=" and the subject, "&" when
    // both are given, and "body=" and the body. "%", "<", ">", "?", "&" and "#"
    // are escaped, and every CR LF of the body is written as "%0A".
    static bool SendMailTo(const QString& AAddress, const QString& ASubject, const QString& ABody);

    // Makes the desktop entry "<ALinkName>.desktop" in the folder of the kind,
    // starting ATarget with the parameters in the target's folder. The link
    // name must be a plain file name (no "/"). True on success.
    static bool CreateShellLink(TShellLinkKind AKind, const QString& ATarget, const QString& ALinkName,
                                const QString& AParameters = QString());
    // True when that desktop entry exists and is a valid application entry.
    static bool ShellLinkExists(TShellLinkKind AKind, const QString& ALinkName);
    // Deletes that desktop entry; True when none is left.
    static bool DeleteShellLink(TShellLinkKind AKind, const QString& ALinkName);

    // Associates the extension (".cvqw") with the program file; errors are
    // swallowed and answered False.
    static bool CreateFileAssociation(const QString& AExtension, const QString& AProgramFile);
    // Removes the extension's MIME package and its type from the program's
    // entry; the entry goes when it lists no type any more.
    static bool DeleteFileAssociation(const QString& AExtension, const QString& AProgramFile);
    // True when the extension's package exists and the program's entry lists
    // its type.
    static bool FileAssociationExists(const QString& AExtension, const QString& AProgramFile);

    // How programs are started on the desktop's behalf; tests replace it to see
    // what would run. The default starts the program detached and waits for it
    // when AWaitMilliseconds is above 0.
    using TLauncher = std::function<bool(const QString& AProgram, const QStringList& AArguments,
                                         const QString& AWorkingDirectory, int AWaitMilliseconds)>;
    static void SetLauncher(TLauncher ALauncher);
};
