/*
 * Opens files and addresses through the desktop, and keeps shell links and file associations as
 * desktop entries and MIME packages. The opening calls end in Launch, which uses the launcher
 * given to SetLauncher or else starts the program detached. Creating, testing and deleting a link
 * share LinkFile, whose empty result means the kind or name cannot be used. The association calls
 * share MakeAssociation in the same way, so they agree on the file names. One entry file serves
 * all extensions of a program, so its MIME type list is read, changed and written back.
 */
#include "qvShellUtils.h"

#include "StateKeepers.h"
#include "qvFileUtils.h"
#include "qvRunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The launcher is a function-local static, built on first use and passed to KeepState once.
// SetLauncher assigns through the returned reference.
TShellUtils::TLauncher& Launcher()
{
    static TShellUtils::TLauncher launcher;
    [[maybe_unused]] static const bool kept = KeepState(launcher);
    return launcher;
}

bool Launch(const QString& AProgram, const QStringList& AArguments, const QString& AWorkingDirectory, int AWaitMs)
{
    // An empty launcher tests false, and then the program is really started. A set one gets the
    // same four arguments and its result is passed on.
    if (const TShellUtils::TLauncher& launcher = Launcher())
        return launcher(AProgram, AArguments, AWorkingDirectory, AWaitMs);
    return StartProgramDetached(AProgram, AArguments, AWorkingDirectory, AWaitMs);
}

const QString DesktopOpener = QStringLiteral("xdg-open");
const QString DesktopEntryGroup = QStringLiteral("[Desktop Entry]");
// The limit for each cache tool, 30 seconds; RunProgramAndWait kills one that takes longer.
constexpr int ToolTimeoutMs = 30000;

// ---- Desktop entries ----------------------------------------------------

// A value of the string kind: backslash, line breaks and tabs escaped, and a
// leading blank kept as "\s".
QString EscapeValue(const QString& AValue)
{
    QString result;
    result.reserve(AValue.size());
    // Only a blank at index 0 is escaped, since readers strip blanks after the "=": " a b" becomes
    // "\sa b".
    for (qsizetype i = 0; i < AValue.size(); ++i) {
        const QChar c = AValue.at(i);
        if (c == QLatin1Char('\\'))
            result += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            result += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            result += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            result += QLatin1String("\\t");
        else if (i == 0 && c == QLatin1Char(' '))
            result += QLatin1String("\\s");
        else
            result += c;
    }
    return result;
}

// One argument of an Exec key: "%" doubled; quoted when it holds a reserved
// character, with '"', '`', '$' and '\' escaped inside the quotes.
QString QuoteExecArgument(const QString& AArgument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString text = AArgument;
    // A single "%" would begin a field code in an Exec key, so "50% off" comes out as "50%% off"
    // inside quotes.
    text.replace(QLatin1Char('%'), QLatin1String("%%"));
    // Without quotes an empty argument would vanish from the line and the ones after it would move
    // up.
    bool quote = text.isEmpty();
    for (QChar c : text)
        if (reserved.contains(c))
            quote = true;
    if (!quote)
        return text;
    QString result = QStringLiteral("\"");
    for (QChar c : text) {
        // The text a$b becomes "a\$b" here. EscapeValue later doubles that backslash when the
        // whole line is stored as a value.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            result += QLatin1Char('\\');
        result += c;
    }
    result += QLatin1Char('"');
    return result;
}

QString ExecLine(const QString& AProgram, const QStringList& AArguments, const QString& AFieldCode = QString())
{
    QStringList parts{QuoteExecArgument(AProgram)};
    for (const QString& argument : AArguments)
        parts.append(QuoteExecArgument(argument));
    // The field code is added as it is: QuoteExecArgument would double its "%" and make it plain
    // text.
    if (!AFieldCode.isEmpty())
        parts.append(AFieldCode);
    return parts.join(QLatin1Char(' '));
}

// The keys of the file's "Desktop Entry" group, values as written; empty when
// the file cannot be read or has no such group.
QMap<QString, QString> ReadDesktopEntry(const QString& AFileName)
{
    QMap<QString, QString> keys;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inGroup = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        // Trimming also drops the carriage return of files with CR LF line ends.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Every group header sets the flag anew, so keys of other groups, such as those for extra
        // actions, are passed over.
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == DesktopEntryGroup;
            continue;
        }
        // The first "=" divides the line, so a value may hold more of them. A line without one, or
        // with nothing before it, is skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inGroup && eq > 0) {
            const QString key = line.left(eq).trimmed();
            // When a key is repeated, the first value stays.
            if (!keys.contains(key))
                keys.insert(key, line.mid(eq + 1).trimmed());
        }
    }
    return keys;
}

bool IsApplicationEntry(const QMap<QString, QString>& AKeys)
{
    return AKeys.value(QStringLiteral("Type")) == QLatin1String("Application") &&
           !AKeys.value(QStringLiteral("Exec")).isEmpty();
}

bool WriteTextAtomically(const QString& AFileName, const QByteArray& AContent)
{
    // QSaveFile does not create folders, so the path is made first; mkpath also succeeds when it
    // is already there.
    if (!QDir().mkpath(QFileInfo(AFileName).path()))
        return false;
    // The bytes go to a temporary file that replaces the target only in commit. When opening,
    // writing or committing fails, an existing file keeps its old content.
    QSaveFile file(AFileName);
    return file.open(QIODevice::WriteOnly) && file.write(AContent) == AContent.size() && file.commit();
}

// Writes the keys in list order and the values unchanged. Callers must escape them first, because
// a raw line break in a value would start a new key.
QString DesktopEntryText(const QList<QPair<QString, QString>>& AKeys)
{
    QString text = DesktopEntryGroup + QLatin1Char('\n');
    for (const auto& key : AKeys)
        text += key.first + QLatin1Char('=') + key.second + QLatin1Char('\n');
    return text;
}

// A link name names one file in the link folder and nothing else.
bool IsPlainFileName(const QString& AName)
{
    // A slash or ".." would lead out of the folder, and a null character would end the name early
    // in system calls.
    return !AName.isEmpty() && AName != QLatin1String(".") && AName != QLatin1String("..") &&
           !AName.contains(QLatin1Char('/')) && !AName.contains(QChar(0));
}

QString LinkFolder(TShellLinkKind AKind)
{
    switch (AKind) {
    case TShellLinkKind::slkDesktop:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case TShellLinkKind::slkStartMenu:
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    case TShellLinkKind::slkQuickLaunch:
        // No quick-launch bar on the Linux desktops: not supported.
        return QString();
    case TShellLinkKind::slkStartup:
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    }
    return QString();
}

QString LinkFile(TShellLinkKind AKind, const QString& ALinkName)
{
    // A kind without a folder and an unusable name both give an empty path, which the three link
    // methods report as false.
    const QString folder = LinkFolder(AKind);
    if (folder.isEmpty() || !IsPlainFileName(ALinkName))
        return QString();
    return folder + QLatin1Char('/') + ALinkName + QStringLiteral(".desktop");
}

// ---- File associations --------------------------------------------------

struct TAssociation {
    // One type for each pair of program and extension.
    QString MimeType;
    // The XML file that defines MimeType; like the type, it belongs to one pair.
    QString PackageFile;
    // Named after the program alone, so all its extensions share this entry.
    QString EntryFile;
    QString ProgramFile;
    QString ProgramName;
};

// Letters, digits, "-", "_" and "." stay; everything else becomes "-".
QString IdentifierOf(const QString& AText)
{
    QString result = AText;
    // Letters outside ASCII are replaced too, so "Zoë" becomes "Zo-".
    for (QChar& c : result)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_') &&
            c != QLatin1Char('.'))
            c = QLatin1Char('-');
    return result;
}

bool MakeAssociation(const QString& AExtension, const QString& AProgramFile, TAssociation& AAssociation)
{
    // One dot, then ASCII letters, digits, "_", "+" or "-": "txt" and ".tar.gz" are refused. The
    // extension becomes part of a file name and a MIME type below.
    static const QRegularExpression extension(QStringLiteral("^\\.[A-Za-z0-9_+-]+$"));
    if (!extension.match(AExtension).hasMatch() || AProgramFile.isEmpty())
        return false;
    const QString program = TFileUtils::ExtractFileNameOnly(AProgramFile);
    if (program.isEmpty())
        return false;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (dataHome.isEmpty() || applications.isEmpty())
        return false;
    // Program name "My App" with ".Abc" gives the id "my-app-abc", the type
    // "application/x-my-app-abc" and the entry file "My-AppFile.desktop". The id is lower case,
    // while the entry file's name keeps its capitals.
    const QString id = IdentifierOf(program).toLower() + QLatin1Char('-') + AExtension.mid(1).toLower();
    AAssociation.MimeType = QStringLiteral("application/x-") + id;
    AAssociation.PackageFile = dataHome + QStringLiteral("/mime/packages/") + id + QStringLiteral(".xml");
    AAssociation.EntryFile =
        applications + QLatin1Char('/') + IdentifierOf(program + QStringLiteral("File")) + QStringLiteral(".desktop");
    AAssociation.ProgramFile = TFileUtils::GetFullPathFileName(AProgramFile);
    AAssociation.ProgramName = program;
    return true;
}

QStringList EntryMimeTypes(const QString& AEntryFile)
{
    // The stored list ends with ";", which would otherwise yield an empty last item. A missing
    // file or key gives an empty list.
    return ReadDesktopEntry(AEntryFile).value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool WriteAssociationEntry(const TAssociation& AAssociation, const QStringList& AMimeTypes)
{
    // Exec is quoted as a command line first and escaped as a string second, because a reader
    // undoes the two in the opposite order. "%f" is where the desktop puts the opened file, and
    // NoDisplay keeps the entry out of the menus.
    const QString text = DesktopEntryText({
        {QStringLiteral("Type"), QStringLiteral("Application")},
        {QStringLiteral("Name"), EscapeValue(AAssociation.ProgramName)},
        {QStringLiteral("Exec"), EscapeValue(ExecLine(AAssociation.ProgramFile, {}, QStringLiteral("%f")))},
        {QStringLiteral("MimeType"), AMimeTypes.join(QLatin1Char(';')) + QLatin1Char(';')},
        {QStringLiteral("NoDisplay"), QStringLiteral("true")},
        {QStringLiteral("Terminal"), QStringLiteral("false")},
    });
    return WriteTextAtomically(AAssociation.EntryFile, text.toUtf8());
}

QString XmlEscaped(const QString& AText)
{
    return AText.toHtmlEscaped();
}

// Brings the desktop's MIME and application caches up to date; missing tools
// are no error (the desktop then reads the files themselves).
void RefreshDesktopCaches(const TAssociation& AAssociation)
{
    // Two steps up from the package file: "mime/packages/x.xml" leads to "mime", the folder the
    // tool expects. The results of both tools are ignored.
    const QString mimeDir = QFileInfo(QFileInfo(AAssociation.PackageFile).path()).path();
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        RunProgramAndWait(QStringLiteral("update-mime-database"), {mimeDir}, ToolTimeoutMs);
    if (!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty())
        RunProgramAndWait(QStringLiteral("update-desktop-database"), {QFileInfo(AAssociation.EntryFile).path()},
                          ToolTimeoutMs);
}

} // namespace

bool TShellUtils::OpenFile(const QString& AFileName, const QString& AParameters, int AWaitMilliseconds)
{
    if (AFileName.isEmpty())
        return false;
    const QString file = TFileUtils::GetFullPathFileName(AFileName);
    const QString folder = QFileInfo(file).path();
    // The plain case leaves the choice of program to the desktop. With parameters or a wait the
    // file itself is started as a program, since the opener takes no parameters for it and may end
    // long before the program it opened.
    if (AParameters.isEmpty() && AWaitMilliseconds <= 0)
        return Launch(DesktopOpener, {file}, folder, 0);
    return Launch(file, QProcess::splitCommand(AParameters), folder, qMax(0, AWaitMilliseconds));
}

bool TShellUtils::OpenURL(const QString& AURL)
{
    if (AURL.isEmpty())
        return false;
    return Launch(DesktopOpener, {AURL}, QString(), 0);
}

bool TShellUtils::SendMailTo(const QString& AAddress, const QString& ASubject, const QString& ABody)
{
    const auto escape = [](QString AText) {
        // The percent sign must be replaced first. Done later, it would also change the codes made
        // here, and "<" would end as "%253C" instead of "%3C".
        AText.replace(QLatin1String("%"), QLatin1String("%25"));
        AText.replace(QLatin1String("<"), QLatin1String("%3C"));
        AText.replace(QLatin1String(">"), QLatin1String("%3E"));
        AText.replace(QLatin1String("?"), QLatin1String("%3F"));
        AText.replace(QLatin1String("&"), QLatin1String("%26"));
        // A "#" would end the address's query part and cut the text short.
        AText.replace(QLatin1String("#"), QLatin1String("%23"));
        return AText;
    };
    QString url = QStringLiteral("mailto:") + AAddress;
    if (!ASubject.isEmpty() || !ABody.isEmpty()) {
        // Subject "A&B" with body "x" gives "?subject=A%26B&body=x". The "&" between the fields is
        // added only when both are there.
        url += QLatin1Char('?');
        if (!ASubject.isEmpty())
            url += QStringLiteral("subject=") + escape(ASubject);
        if (!ASubject.isEmpty() && !ABody.isEmpty())
            url += QLatin1Char('&');
        // Line breaks are replaced after escaping, which would otherwise turn "%0A" into "%250A".
        if (!ABody.isEmpty())
            url += QStringLiteral("body=") + escape(ABody).replace(QLatin1String("\r\n"), QLatin1String("%0A"));
    }
    return Launch(DesktopOpener, {url}, QString(), 0);
}

bool TShellUtils::CreateShellLink(TShellLinkKind AKind, const QString& ATarget, const QString& ALinkName,
                                  const QString& AParameters)
{
    const QString file = LinkFile(AKind, ALinkName);
    if (file.isEmpty() || ATarget.isEmpty())
        return false;
    // The full path keeps the link working from any current folder. The target need not exist, and
    // a link of the same name is overwritten.
    const QString target = TFileUtils::GetFullPathFileName(ATarget);
    const QString text = DesktopEntryText({
        {QStringLiteral("Type"), QStringLiteral("Application")},
        {QStringLiteral("Name"), EscapeValue(ALinkName)},
        {QStringLiteral("Exec"), EscapeValue(ExecLine(target, QProcess::splitCommand(AParameters)))},
        {QStringLiteral("Path"), EscapeValue(QFileInfo(target).path())},
        {QStringLiteral("Terminal"), QStringLiteral("false")},
    });
    if (!WriteTextAtomically(file, text.toUtf8()))
        return false;
    // Desktops start launchers on the desktop only when they are executable.
    if (AKind == TShellLinkKind::slkDesktop)
        QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner | QFile::ExeUser);
    return true;
}

bool TShellUtils::ShellLinkExists(TShellLinkKind AKind, const QString& ALinkName)
{
    const QString file = LinkFile(AKind, ALinkName);
    // Having the right name is not enough: the file must also be an application entry with a
    // command to run.
    return !file.isEmpty() && QFileInfo(file).isFile() && IsApplicationEntry(ReadDesktopEntry(file));
}

bool TShellUtils::DeleteShellLink(TShellLinkKind AKind, const QString& ALinkName)
{
    const QString file = LinkFile(AKind, ALinkName);
    if (file.isEmpty())
        return false;
    // A link that is not there counts as deleted. Something else under that name, such as a
    // folder, is left alone and gives false.
    if (!QFileInfo(file).isFile())
        return !QFileInfo::exists(file);
    return QFile::remove(file);
}

bool TShellUtils::CreateFileAssociation(const QString& AExtension, const QString& AProgramFile)
{
    TAssociation association;
    if (!MakeAssociation(AExtension, AProgramFile, association))
        return false;
    // The three texts are filled in by one arg call, so a "%2" or "%3" inside a program name is
    // not taken for a placeholder.
    const QString package =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <glob pattern=\"*%3\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(association.MimeType, XmlEscaped(association.ProgramName + QStringLiteral("File")),
                 XmlEscaped(AExtension));
    if (!WriteTextAtomically(association.PackageFile, package.toUtf8()))
        return false;
    // Types the program already has from other extensions are kept, and creating the same
    // association twice adds no duplicate.
    QStringList types = EntryMimeTypes(association.EntryFile);
    if (!types.contains(association.MimeType))
        types.append(association.MimeType);
    const bool written = WriteAssociationEntry(association, types);
    // Runs even when the entry could not be written, since the new package is already in place.
    RefreshDesktopCaches(association);
    return written;
}

bool TShellUtils::DeleteFileAssociation(const QString& AExtension, const QString& AProgramFile)
{
    TAssociation association;
    if (!MakeAssociation(AExtension, AProgramFile, association))
        return false;
    // A package that is already gone counts as removed, so deleting twice succeeds.
    bool ok = !QFileInfo::exists(association.PackageFile) || QFile::remove(association.PackageFile);
    if (QFileInfo::exists(association.EntryFile)) {
        QStringList types = EntryMimeTypes(association.EntryFile);
        types.removeAll(association.MimeType);
        // The entry goes with its last type; while other extensions remain it is rewritten without
        // this one. "ok" stands last in each condition so that the work is done even when removing
        // the package failed.
        if (types.isEmpty())
            ok = QFile::remove(association.EntryFile) && ok;
        else
            ok = WriteAssociationEntry(association, types) && ok;
    }
    RefreshDesktopCaches(association);
    return ok;
}

bool TShellUtils::FileAssociationExists(const QString& AExtension, const QString& AProgramFile)
{
    TAssociation association;
    if (!MakeAssociation(AExtension, AProgramFile, association))
        return false;
    // Both halves are needed: the package ties the extension to the type, and the entry ties the
    // type to the program.
    return QFileInfo(association.PackageFile).isFile() &&
           EntryMimeTypes(association.EntryFile).contains(association.MimeType);
}

void TShellUtils::SetLauncher(TLauncher ALauncher)
{
    // Replaces the launcher for all later calls; an empty one brings back the real start.
    Launcher() = std::move(ALauncher);
}
