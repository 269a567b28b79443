/*
 * Carries the file handling shared by the attachment lists. For a file being added, the name is
 * checked, the file is copied into the attachment folder if the options ask for it, and the path
 * is shortened for saving; GetAttachFileLocation undoes the shortening. For a stored attachment
 * being opened, the name is reduced to a plain file name and a private temporary folder is
 * provided. OpenFile asks before it starts a program, and AddChosenFiles runs the file dialog for
 * the lists. Both use the installed user interface, and without one they answer no.
 */
#include "qvAttachmentUtils.h"

#include "Format.h"
#include "StateKeepers.h"
#include "qvAttachmentOptions.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvMultiLang.h"
#include "qvShellUtils.h"
#include "qvVersionInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QtDebug>

#include <cerrno>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32_t AutoCopyMinLimitMB = 500;
constexpr int64_t BytesPerMB = 1048576;

// Returns a reference so that SetAttachmentListUI can write through it. The object is not owned:
// whoever installs it must keep it alive until it is replaced.
IqvAttachmentListUI*& InstalledUI()
{
    static IqvAttachmentListUI* ui = nullptr;
    [[maybe_unused]] static const bool kept = KeepState(ui);
    return ui;
}

QString WithSlash(const QString& APath)
{
    // Empty text stays empty, so a missing folder does not turn into the root folder "/".
    if (APath.isEmpty() || APath.endsWith(QLatin1Char('/')))
        return APath;
    return APath + QLatin1Char('/');
}

// The folder part of a file, ending with "/"; empty for a bare name.
QString FolderOf(const QString& AFile)
{
    const qsizetype slash = AFile.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : AFile.left(slash + 1);
}

QString NameOf(const QString& AFile)
{
    return AFile.mid(AFile.lastIndexOf(QLatin1Char('/')) + 1);
}

bool SameFolder(const QString& AFolder1, const QString& AFolder2)
{
    // Both sides get their closing slash first, so "/data/att" equals "/data/att/". Only the texts
    // are compared; links are not resolved.
    return WithSlash(AFolder1).compare(WithSlash(AFolder2), Qt::CaseInsensitive) == 0;
}

QString OptionsFolder()
{
    IqvAttachmentOptions* options = GetAttachmentOptions();
    QString folder;
    if (options)
        options->GetAttachFilePath(folder);
    return folder;
}

} // namespace

QString TqvAttachmentUtils::AutoCopyAttachFileIfRequirement(const QString& AOriginalFile,
                                                            const QString& AAttachFilePath)
{
    IqvAttachmentOptions* options = GetAttachmentOptions();
    if (!options)
        return AOriginalFile;
    // A folder given by the caller wins; the one from the options is used only when it is empty.
    QString folder = AAttachFilePath;
    if (folder.isEmpty())
        options->GetAttachFilePath(folder);
    // A file already in the folder must stay as it is: its own name would count as taken or as an
    // earlier copy.
    if (folder.isEmpty() || !options->GetAutoCopyAttachFiles() || SameFolder(FolderOf(AOriginalFile), folder))
        return AOriginalFile;
    const QFileInfo original(AOriginalFile);
    if (options->GetAutoCopyAttachFilesBaseOnSize()) {
        // The option can raise the limit but not lower it below 500: a setting of 20 works as 500.
        // The division drops the fraction, so a file of 499.9 MB counts as 499 and is copied,
        // while one of 500 MB stays where it is.
        const int32_t limit = qMax(options->GetNotAutoCopyAttachFileWhenGreaterThanMB(), AutoCopyMinLimitMB);
        if (original.size() / BytesPerMB >= limit)
            return AOriginalFile;
    }
    QString target = WithSlash(folder) + original.fileName();
    const QFileInfo existing(target);
    // A file of the same name, size and time is taken for the earlier copy and used again;
    // contents are not compared. Any other holder of the name is left alone, and the new copy gets
    // a unique name.
    if (existing.exists()) {
        if (existing.isFile() && existing.size() == original.size() &&
            existing.lastModified() == original.lastModified())
            return target;
        target = TFileUtils::GetUniqueFileName(target);
    }
    // The copy goes through a temporary file and a rename, so a failed copy
    // leaves no partial file under the target's name.
    if (!TFileUtils::SafeCopyFile(AOriginalFile, target))
        return AOriginalFile;
    // The copy keeps the original's time, so the next add of the same file
    // finds it.
    QFile copy(target);
    // The copy is complete by now, so a failure here is only reported. The cost is that a later
    // add of the same file does not recognise the copy and makes another.
    if (!copy.open(QIODevice::ReadWrite) ||
        !copy.setFileTime(original.lastModified(), QFileDevice::FileModificationTime))
        ReportHandledError(QStringLiteral("copying an attachment"),
                           std::make_exception_ptr(EInOutError(Format(
                               QStringLiteral("Cannot set the time of \"%s\". %s"), target, copy.errorString()))));
    return target;
}

QString TqvAttachmentUtils::FormatAttachFileNameForSave(const QString& AFile)
{
    if (!GetAttachmentOptions())
        return AFile;
    return FormatAttachFileNameForSave(AFile, OptionsFolder());
}

QString TqvAttachmentUtils::FormatAttachFileNameForSave(const QString& AFile, const QString& AAttachFilePath)
{
    // Only the direct folder counts: with "/data/att", the file "/data/att/a.txt" becomes "a.txt",
    // but "/data/att/sub/a.txt" keeps its full path.
    if (!AAttachFilePath.isEmpty() && SameFolder(FolderOf(AFile), AAttachFilePath))
        return NameOf(AFile);
    return AFile;
}

QString TqvAttachmentUtils::GetAttachFileLocation(const QString& AFile)
{
    // A slash means the path was saved whole. A bare name gets the current folder in front, so
    // "a.txt" with "/data/att" gives "/data/att/a.txt".
    if (AFile.contains(QLatin1Char('/')) || !GetAttachmentOptions())
        return AFile;
    const QString folder = OptionsFolder();
    return folder.isEmpty() ? AFile : WithSlash(folder) + AFile;
}

IqvAttachmentListUI* TqvAttachmentUtils::SetAttachmentListUI(IqvAttachmentListUI* AUI)
{
    IqvAttachmentListUI* previous = InstalledUI();
    InstalledUI() = AUI;
    return previous;
}

IqvAttachmentListUI* TqvAttachmentUtils::AttachmentListUI()
{
    return InstalledUI();
}

void TqvAttachmentUtils::CheckFileNameForList(const QString& AFile)
{
    // The message shows the name through simplified(), which turns the line breaks into spaces.
    if (AFile.contains(QLatin1Char('\r')) || AFile.contains(QLatin1Char('\n')))
        throw EqvAttachmentError(Format(TqvRSStore::Sole()->AttachFileNameHasLineBreakFmt(), AFile.simplified()));
}

QString TqvAttachmentUtils::SafeStoredFileName(const QString& AName)
{
    // Both separators count, as the name may have been stored on Windows: "C:\docs\a.txt" gives
    // "a.txt". With neither present, cut is -1 and the whole name stays.
    const qsizetype cut = qMax(AName.lastIndexOf(QLatin1Char('/')), AName.lastIndexOf(QLatin1Char('\\')));
    const QString name = AName.mid(cut + 1);
    bool control = false;
    for (const QChar c : name)
        control = control || c.category() == QChar::Other_Control;
    // The first three names would point to a folder instead of a file; "docs/", for example,
    // leaves an empty name.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || control)
        throw EqvAttachmentError(Format(TqvRSStore::Sole()->InvalidAttachFileNameFmt(), AName.simplified()));
    return name;
}

QString TqvAttachmentUtils::PrivateTempPath()
{
    // The user id keeps the folders of several users apart where they share one temporary folder.
    const QString folder =
        TFileUtils::GetTempPath() + TqvVersionInfo().ProductName() + QLatin1Char('-') + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(folder);
    // EEXIST is the normal case from the second call on. It says nothing about what exists there,
    // which is why the checks below follow in either case.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw EInOutError(
            Format(QStringLiteral("Cannot create the folder \"%s\". %s"), folder, qt_error_string(errno)));
    // lstat describes a link itself, not its target, so a link fails the folder test. The mask 077
    // covers the rights of group and others: mode 0700 passes, 0750 raises.
    struct stat info {};
    // The folder must be the user's own real folder that nobody else can
    // enter: a folder or link planted by someone else is not used.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0)
        throw EInOutError(Format(QStringLiteral("The folder \"%s\" is not a private folder of the user."), folder));
    return folder + QLatin1Char('/');
}

bool TqvAttachmentUtils::IsProgramFile(const QString& AFile)
{
    static const QStringList ProgramExtensions = {
        QStringLiteral("desktop"),  QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("csh"),
        QStringLiteral("ksh"),      QStringLiteral("zsh"), QStringLiteral("py"),   QStringLiteral("pl"),
        QStringLiteral("rb"),       QStringLiteral("php"), QStringLiteral("run"),  QStringLiteral("bin"),
        QStringLiteral("appimage"), QStringLiteral("jar"), QStringLiteral("exe"),  QStringLiteral("com"),
        QStringLiteral("bat"),      QStringLiteral("cmd"), QStringLiteral("msi"),  QStringLiteral("scr"),
        QStringLiteral("vbs"),      QStringLiteral("ps1"), QStringLiteral("so"),   QStringLiteral("deb")};
    static const QStringList ProgramTypes = {
        QStringLiteral("application/x-executable"),        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"),       QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"), QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-java-archive")};
    const QFileInfo info(AFile);
    // Only the part after the last dot counts, so "notes.txt.sh" is a program. This test needs no
    // existing file.
    if (ProgramExtensions.contains(info.suffix(), Qt::CaseInsensitive))
        return true;
    // Folders carry execute bits too, where they mean the right to enter, so the bits count only
    // for regular files.
    if (info.isFile() && (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)))
        return true;
    // Catches programs with neither a telling extension nor execute bits; inherits also accepts
    // types derived from the listed ones.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    for (const QString& program : ProgramTypes)
        if (type.inherits(program))
            return true;
    return false;
}

bool TqvAttachmentUtils::OpenFile(const QString& AFile)
{
    if (IsProgramFile(AFile)) {
        IqvAttachmentListUI* ui = AttachmentListUI();
        const QString question = Format(TqvRSStore::Sole()->ConfirmOpenProgramFileFmt(), QFileInfo(AFile).fileName());
        // With nobody to ask, the answer is no and the program is not started.
        if (!ui || !ui->Confirm(question))
            return false;
    }
    return TShellUtils::OpenFile(AFile);
}

int TqvAttachmentUtils::AddChosenFiles(const std::function<int(const QString& AFile)>& AAdd)
{
    IqvAttachmentListUI* ui = AttachmentListUI();
    QStringList files;
    // Past this point ui is set, which the warning in the loop relies on.
    if (!ui || !ui->ChooseFiles(files))
        return -1;
    int result = -1;
    for (const QString& file : files) {
        // The try stands inside the loop, so a refused name costs only that file and the rest are
        // still added. Other exceptions end the loop, and files added before stay in the list.
        try {
            const int index = AAdd(file);
            // A file that was not added leaves the earlier index in place: answers of 3 and then
            // -1 give 3.
            if (index >= 0)
                result = index;
        } catch (const EqvAttachmentError& e) {
            ui->ShowWarning(e.Message());
        }
    }
    return result;
}
