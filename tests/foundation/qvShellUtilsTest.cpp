/*
 * Exercises the shell helpers against the Linux desktop's conventions: launcher entries, MIME
 * packages, mailto links and program starts. Tests that create files first redirect the home and
 * XDG folders to a temporary one, then read the written entries back with a small parser that
 * undoes the escaping in the order a desktop would. Tests that would open something install a
 * recorder in place of the launcher and compare what it was asked to start. The last test uses no
 * recorder and really runs a script.
 */
#include "qvShellUtils.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A home of the test's own: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point into
// a temporary folder while the object lives.
class TPrivateXdgHome {
public:
    TPrivateXdgHome()
    {
        // The old values have to be read before the lines below overwrite them; the destructor
        // puts them back from this list.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            FSaved.append({name, qgetenv(name)});
        qputenv("HOME", FDir.Path().toUtf8());
        qputenv("XDG_CONFIG_HOME", FDir.FilePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", FDir.FilePath("data").toUtf8());
    }
    ~TPrivateXdgHome()
    {
        for (const auto& saved : FSaved)
            qputenv(saved.first, saved.second);
    }
    QString Path(const QString& ASub) const { return FDir.FilePath(ASub); }

private:
    TTestDir FDir;
    QList<QPair<const char*, QByteArray>> FSaved;
};

// The keys of a desktop entry's main group, as written.
QMap<QString, QString> EntryKeys(const QString& AFileName)
{
    QMap<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(ReadWholeFile(AFileName)).split(QLatin1Char('\n'));
    // value(0) gives an empty string for a file that is missing or empty, so the check fails
    // without an index out of range.
    EXPECT_EQ(lines.value(0), QStringLiteral("[Desktop Entry]"));
    for (const QString& line : lines) {
        // Splits at the first equals sign, so a value may contain more of them. Group headers and
        // blank lines have none and are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

// Reads an Exec value back as the desktop does: string escapes first, then
// the quoting of arguments, then "%%".
QStringList ParseExec(const QString& AValue)
{
    // A backslash within a quoted argument passes through both layers: four in the file become two
    // in this pass and one in the next.
    QString unescaped;
    for (qsizetype i = 0; i < AValue.size(); ++i) {
        if (AValue.at(i) == QLatin1Char('\\') && i + 1 < AValue.size()) {
            const QChar next = AValue.at(++i);
            // A character that is no known escape stands for itself, which is how a doubled
            // backslash becomes a single one.
            unescaped += next == QLatin1Char('s')   ? QChar(' ')
                         : next == QLatin1Char('n') ? QChar('\n')
                         : next == QLatin1Char('t') ? QChar('\t')
                         : next == QLatin1Char('r') ? QChar('\r')
                                                    : next;
        } else {
            unescaped += AValue.at(i);
        }
    }
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    // Set once a quote has been opened, so that an argument written as "" is kept as an empty
    // string while a run of spaces adds nothing.
    bool any = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped.at(i);
        if (inQuotes) {
            // Inside quotes a backslash makes the next character literal, so an escaped quote does
            // not end the argument.
            if (c == QLatin1Char('\\') && i + 1 < unescaped.size())
                current += unescaped.at(++i);
            else if (c == QLatin1Char('"'))
                inQuotes = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            any = true;
        } else if (c == QLatin1Char(' ')) {
            if (any || !current.isEmpty())
                arguments.append(current);
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    // No space follows the last argument, so it is added here.
    if (any || !current.isEmpty())
        arguments.append(current);
    // Done last and on whole arguments: "50%%" becomes "50%", while a field code such as %f has a
    // single percent sign and stays.
    for (QString& argument : arguments)
        argument.replace(QLatin1String("%%"), QLatin1String("%"));
    return arguments;
}

struct TLaunch {
    QString Program;
    QStringList Arguments;
    QString WorkingDirectory;
    int Wait = 0;
};

// Records what the shell routines would start.
class TLaunchRecorder {
public:
    TLaunchRecorder()
    {
        // The callback captures this object, so it must not stay installed after the recorder is
        // gone. Returning true reports a successful start although nothing is run.
        TShellUtils::SetLauncher([this](const QString& AProgram, const QStringList& AArguments,
                                        const QString& AWorkingDirectory, int AWait) {
            Launches.append({AProgram, AArguments, AWorkingDirectory, AWait});
            return true;
        });
    }
    // Takes the callback out again, so that later tests do not call into a destroyed recorder and
    // the last one can start a real process.
    ~TLaunchRecorder() { TShellUtils::SetLauncher(nullptr); }
    QList<TLaunch> Launches;
};

// Takes each supported kind through the whole cycle of absent, created, found and deleted. The
// desktop folder hangs off HOME, the other two off the XDG data and config folders.
TEST(TShellUtils, ShellLinksAreDesktopEntriesInTheirFolders)
{
    TPrivateXdgHome home;
    const struct {
        TShellLinkKind Kind;
        const char* Folder;
    } kinds[] = {
        {TShellLinkKind::slkDesktop, "Desktop"},
        {TShellLinkKind::slkStartMenu, "data/applications"},
        {TShellLinkKind::slkStartup, "config/autostart"},
    };
    // Both the folder and the program name contain a space, so an Exec value without quoting would
    // split the target into several arguments.
    const QString target = home.Path("My Programs/corvellan organizer");
    for (const auto& kind : kinds) {
        const QString file = home.Path(QString::fromUtf8(kind.Folder) + QStringLiteral("/Corvellan Organizer.desktop"));
        EXPECT_FALSE(TShellUtils::ShellLinkExists(kind.Kind, "Corvellan Organizer"));
        ASSERT_TRUE(TShellUtils::CreateShellLink(kind.Kind, target, "Corvellan Organizer", "/startup")) << kind.Folder;
        ASSERT_TRUE(QFileInfo(file).isFile()) << kind.Folder;
        EXPECT_TRUE(TShellUtils::ShellLinkExists(kind.Kind, "Corvellan Organizer"));

        const QMap<QString, QString> keys = EntryKeys(file);
        EXPECT_EQ(keys.value("Type"), "Application");
        EXPECT_EQ(keys.value("Name"), "Corvellan Organizer");
        EXPECT_EQ(ParseExec(keys.value("Exec")), QStringList({target, "/startup"}));
        // The working directory of the entry is the folder that holds the target.
        EXPECT_EQ(keys.value("Path"), home.Path("My Programs"));

        EXPECT_TRUE(TShellUtils::DeleteShellLink(kind.Kind, "Corvellan Organizer"));
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_FALSE(TShellUtils::ShellLinkExists(kind.Kind, "Corvellan Organizer"));
        // Deleting a link that is already gone counts as success, so callers need not check for it
        // first.
        EXPECT_TRUE(TShellUtils::DeleteShellLink(kind.Kind, "Corvellan Organizer"));
    }
    // A launcher on the desktop must be executable to start.
    ASSERT_TRUE(TShellUtils::CreateShellLink(TShellLinkKind::slkDesktop, target, "x"));
    EXPECT_TRUE(QFileInfo(home.Path("Desktop/x.desktop")).isExecutable());
}

TEST(TShellUtils, ExecKeyKeepsEveryArgumentWhole)
{
    TPrivateXdgHome home;
    // Holds the characters that need care in an Exec value: double quotes, dollar, apostrophe,
    // backticks, backslash and percent. All of it must come back as one argument.
    const QString target = home.Path("dir with \"quotes\" and $dollar/prog's `x` \\ 100%");
    // Only double quotes group words here: "two words" becomes one argument, while 'single' keeps
    // its apostrophes. $HOME is not expanded and ;rm is ordinary text.
    const QString parameters = QStringLiteral("/startup \"two words\" 50% $HOME back\\slash 'single' ;rm");
    ASSERT_TRUE(TShellUtils::CreateShellLink(TShellLinkKind::slkStartup, target, "odd", parameters));
    const QMap<QString, QString> keys = EntryKeys(home.Path("config/autostart/odd.desktop"));
    EXPECT_EQ(ParseExec(keys.value("Exec")),
              QStringList({target, "/startup", "two words", "50%", "$HOME", "back\\slash", "'single'", ";rm"}));
    EXPECT_FALSE(keys.value("Exec").contains(QLatin1Char('\n')));
}

TEST(TShellUtils, UnsupportedKindsAndUnsafeNamesAreRefused)
{
    TPrivateXdgHome home;
    // For an unsupported kind all three calls return false, even the delete, which returns true
    // for a missing link of a supported kind.
    EXPECT_FALSE(TShellUtils::CreateShellLink(TShellLinkKind::slkQuickLaunch, "/usr/bin/true", "x"));
    EXPECT_FALSE(TShellUtils::ShellLinkExists(TShellLinkKind::slkQuickLaunch, "x"));
    EXPECT_FALSE(TShellUtils::DeleteShellLink(TShellLinkKind::slkQuickLaunch, "x"));
    for (const char* name : {"", ".", "..", "../escape", "a/b", "/abs"})
        EXPECT_FALSE(TShellUtils::CreateShellLink(TShellLinkKind::slkStartup, "/usr/bin/true", name)) << name;
    EXPECT_FALSE(TShellUtils::CreateShellLink(TShellLinkKind::slkStartup, "", "x"));
    // Where "../escape" would have ended up if the name had been joined to the autostart folder
    // unchecked.
    EXPECT_FALSE(QFileInfo::exists(home.Path("config/escape.desktop")));
    // The call with an empty target must not leave an entry behind either.
    EXPECT_FALSE(QFileInfo::exists(home.Path("config/autostart/x.desktop")));

    // A file of the right name that is no application entry is no link.
    QDir().mkpath(home.Path("config/autostart"));
    QFile file(home.Path("config/autostart/junk.desktop"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Link\nURL=http://example.invalid/\n");
    file.close();
    EXPECT_FALSE(TShellUtils::ShellLinkExists(TShellLinkKind::slkStartup, "junk"));
}

// Each extension has a MIME package of its own, named after the program and the extension in lower
// case, while all extensions of a program share one desktop entry that lists their types. The test
// follows both through adding and removing two extensions.
TEST(TShellUtils, FileAssociationsAreMimePackagesAndOneProgramEntry)
{
    TPrivateXdgHome home;
    const QString program = home.Path("bin/CorvellanOrganizer");
    const QString package = home.Path("data/mime/packages/corvellanorganizer-cvqw.xml");
    const QString entry = home.Path("data/applications/CorvellanOrganizerFile.desktop");

    EXPECT_FALSE(TShellUtils::FileAssociationExists(".cvqw", program));
    ASSERT_TRUE(TShellUtils::CreateFileAssociation(".cvqw", program));
    EXPECT_TRUE(TShellUtils::FileAssociationExists(".cvqw", program));
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(package))
                    .contains("<mime-type type=\"application/x-corvellanorganizer-cvqw\">"));
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(package)).contains("<glob pattern=\"*.cvqw\"/>"));
    QMap<QString, QString> keys = EntryKeys(entry);
    // The field code %f is where the desktop puts the opened file; it has to be an argument of its
    // own after the program.
    EXPECT_EQ(ParseExec(keys.value("Exec")), QStringList({program, "%f"}));
    EXPECT_EQ(keys.value("MimeType"), "application/x-corvellanorganizer-cvqw;");

    // The compiled glob list is written by an external tool, so it can only be checked on systems
    // that have it.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(home.Path("data/mime/globs2")))
                        .contains("application/x-corvellanorganizer-cvqw:*.cvqw"));
    }

    // A second extension joins the same entry; removing one keeps the other.
    ASSERT_TRUE(TShellUtils::CreateFileAssociation(".cvqx", program));
    // The same call again must succeed and leave the type listed once, as the exact comparison
    // below shows.
    ASSERT_TRUE(TShellUtils::CreateFileAssociation(".cvqx", program));
    EXPECT_EQ(EntryKeys(entry).value("MimeType"),
              "application/x-corvellanorganizer-cvqw;application/x-corvellanorganizer-cvqx;");
    EXPECT_TRUE(TShellUtils::DeleteFileAssociation(".cvqw", program));
    EXPECT_FALSE(TShellUtils::FileAssociationExists(".cvqw", program));
    EXPECT_TRUE(TShellUtils::FileAssociationExists(".cvqx", program));
    // The package goes with its own extension, although the shared entry stays for .cvqx.
    EXPECT_FALSE(QFileInfo::exists(package));
    EXPECT_TRUE(TShellUtils::DeleteFileAssociation(".cvqx", program));
    // With the last extension removed the entry has no types left and is deleted as well.
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(TShellUtils::FileAssociationExists(".cvqx", program));
}

TEST(TShellUtils, FileAssociationRefusesBadExtensions)
{
    TPrivateXdgHome home;
    // An extension needs a leading dot with something after it, and no slash or space, since it
    // becomes part of a file name and a glob pattern.
    for (const char* extension : {"cvqw", ".", "./x", ".a/b", "../..", ".a b", ""})
        EXPECT_FALSE(TShellUtils::CreateFileAssociation(extension, "/opt/x/prog")) << extension;
    EXPECT_FALSE(TShellUtils::CreateFileAssociation(".cvqw", ""));
    EXPECT_FALSE(TShellUtils::CreateFileAssociation(".cvqw", "/opt/x/.hidden"));
    // Refusal has to come before any folder is created, not just before the files are written.
    EXPECT_FALSE(QFileInfo::exists(home.Path("data/mime")));
    EXPECT_FALSE(QFileInfo::exists(home.Path("data/applications")));
}

TEST(TShellUtils, SendMailToEscapesSubjectAndBody)
{
    // An empty subject or body is left out, and whichever part comes first takes the question
    // mark. Reserved characters are escaped so that they cannot end a value early: & becomes %26,
    // # becomes %23 and % becomes %25. A CRLF pair turns into a single %0A, and spaces stay as
    // they are.
    const struct {
        const char* Subject;
        const char* Body;
        const char* Url;
    } cases[] = {
        {"a&b", "", "mailto:me@example.com?subject=a%26b"},
        {"", "line 1\r\nline 2 <50%>?", "mailto:me@example.com?body=line 1%0Aline 2 %3C50%25%3E%3F"},
        {"s", "b", "mailto:me@example.com?subject=s&body=b"},
        {"", "", "mailto:me@example.com"},
        {"Issue #5", "", "mailto:me@example.com?subject=Issue %235"},
    };
    for (const auto& c : cases) {
        // A new recorder for each case keeps the count at one and the launch at index 0.
        TLaunchRecorder recorder;
        ASSERT_TRUE(TShellUtils::SendMailTo("me@example.com", QString::fromUtf8(c.Subject), QString::fromUtf8(c.Body)));
        ASSERT_EQ(recorder.Launches.size(), 1);
        EXPECT_EQ(recorder.Launches.at(0).Program, "xdg-open");
        EXPECT_EQ(recorder.Launches.at(0).Arguments, QStringList({QString::fromUtf8(c.Url)})) << c.Subject;
    }
}

TEST(TShellUtils, OpenFileUsesTheDesktopForDocumentsAndStartsProgramsWithArguments)
{
    TLaunchRecorder recorder;
    EXPECT_FALSE(TShellUtils::OpenFile(""));
    EXPECT_FALSE(TShellUtils::OpenURL(""));
    EXPECT_TRUE(recorder.Launches.isEmpty());

    ASSERT_TRUE(TShellUtils::OpenFile("/tmp/docs/report one.pdf"));
    ASSERT_TRUE(TShellUtils::OpenFile("/opt/app/tool", "-a \"b c\"; rm -rf x"));
    // No arguments but a wait: this too starts the program itself, so either one is enough to
    // bypass xdg-open.
    ASSERT_TRUE(TShellUtils::OpenFile("/opt/app/tool", QString(), 2000));
    ASSERT_TRUE(TShellUtils::OpenURL("https://example.com/a?b=c&d"));
    // Stops the test here if a launch is missing, because the checks below index the list.
    ASSERT_EQ(recorder.Launches.size(), 4);

    EXPECT_EQ(recorder.Launches[0].Program, "xdg-open");
    EXPECT_EQ(recorder.Launches[0].Arguments, QStringList({"/tmp/docs/report one.pdf"}));
    EXPECT_EQ(recorder.Launches[0].WorkingDirectory, "/tmp/docs");
    EXPECT_EQ(recorder.Launches[1].Program, "/opt/app/tool");
    // No shell is involved, so the semicolon separates nothing. It touches the closing quote and
    // therefore joins that argument, giving "b c;", and rm is passed on as a plain word.
    EXPECT_EQ(recorder.Launches[1].Arguments, QStringList({"-a", "b c;", "rm", "-rf", "x"}));
    EXPECT_EQ(recorder.Launches[1].WorkingDirectory, "/opt/app");
    EXPECT_EQ(recorder.Launches[2].Program, "/opt/app/tool");
    EXPECT_EQ(recorder.Launches[2].Wait, 2000);
    // The address reaches xdg-open as one argument, with its & intact.
    EXPECT_EQ(recorder.Launches[3].Arguments, QStringList({"https://example.com/a?b=c&d"}));
}

TEST(TShellUtils, OpenFileWithAWaitRunsTheProgramToItsEnd)
{
    TTestDir dir;
    // The script writes its first argument, without a newline, to the file named by its second.
    const QString script = dir.WriteFile("write marker", "#!/bin/sh\nprintf '%s' \"$1\" > \"$2\"\n");
    // The script is started directly, which needs the execute permission.
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    const QString marker = dir.FilePath("the marker.txt");
    // Both arguments contain spaces and are quoted to stay whole. The marker is read right after
    // the call, so OpenFile must not return before the script has ended.
    ASSERT_TRUE(TShellUtils::OpenFile(script, QStringLiteral("\"hello world\" \"%1\"").arg(marker), 60000));
    EXPECT_EQ(ReadWholeFile(marker), "hello world");
    // A program that cannot be started gives false.
    EXPECT_FALSE(TShellUtils::OpenFile(dir.FilePath("missing"), "x", 1000));
}

} // namespace
