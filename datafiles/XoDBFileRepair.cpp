/*
 * Repairs damaged data files, checks whether a backup can be opened, and finds the backups that
 * belong to a file. Repair and check both work on a temporary copy that a guard object deletes on
 * return, and both accept a result only after TrialOpen has opened that copy. The repair writes to
 * the user's file as its very last step; the check never does. Both reach the user through one
 * shared prompts object, which may be absent. The backup search is separate and works on file
 * names and times alone.
 */
#include "XoDBFileRepair.h"

#include "AppInfo.h"
#include "Options.h"
#include "StateKeepers.h"
#include "XoDBFileUpgrader.h"
#include "qvConnection.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvMultiLang.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

std::shared_ptr<IXoDBFileRepairPrompts>& RepairPrompts()
{
    static std::shared_ptr<IXoDBFileRepairPrompts> prompts;
    // The static initialiser makes KeepState run once, on the first call, however often the
    // prompts are fetched.
    [[maybe_unused]] static const bool kept = KeepState(prompts);
    return prompts;
}

void RunBusy(const std::function<void()>& AWork)
{
    if (IXoDBFileRepairPrompts* prompts = TXoDBFileRepair::Prompts())
        prompts->RunBusy(AWork);
    else
        AWork();
}

// A copy of the file beside it under a temporary name; empty when it cannot be made.
QString MakeTempCopy(const QString& AFileName)
{
    const QString temp = TFileUtils::GetUniqueTempFileName(AFileName);
    return TFileUtils::SafeCopyFile(AFileName, temp) ? temp : QString();
}

// Removes the temporary copy on every way out; one that stays is reported. It
// may hold the file decrypted while a password is asked: a program that must
// end from inside that prompt removes it first.
class TTempFileGuard {
public:
    // FPrivateWork is built from the member FFile because AFile has already been moved from at
    // that point.
    explicit TTempFileGuard(QString AFile) : FFile(std::move(AFile)), FPrivateWork(FFile) {}
    ~TTempFileGuard()
    {
        if (FFile.isEmpty() || !QFileInfo::exists(FFile) || QFile::remove(FFile))
            return;
        // Thrown and caught on the spot, so that ReportHandledError runs inside a handler while
        // this error stays within the destructor.
        try {
            throw EInOutError(QStringLiteral("Cannot delete file \"%1\".").arg(FFile));
        } catch (const EInOutError&) {
            ReportHandledError(QStringLiteral("deleting a temporary copy of a data file"));
        }
    }
    TTempFileGuard(const TTempFileGuard&) = delete;
    TTempFileGuard& operator=(const TTempFileGuard&) = delete;

private:
    // Must stay declared before FPrivateWork: members are built in declaration order, and that one
    // reads this one.
    QString FFile;
    const TPrivateWorkPath FPrivateWork;
};

// AName, else its dated form, else its date-and-time form: the first that no file has.
QString FreeDatedName(const QString& AName)
{
    if (!QFileInfo::exists(AName))
        return AName;
    const QString dated = TFileUtils::AppendCurrentDateInfoToFileName(AName);
    if (!QFileInfo::exists(dated))
        return dated;
    return TFileUtils::AppendCurrentDateTimeInfoToFileName(AName);
}

bool ReadsAsInteger(const QString& AText)
{
    // The whole text must be a number that fits an int: 20240131 passes, 2024-131 does not.
    bool ok = false;
    AText.toInt(&ok, 10);
    return ok;
}

bool IsAccessKind(TEncryptedXoDBFileVersion AVersion)
{
    return AVersion == TEncryptedXoDBFileVersion::exofvAccess || AVersion == TEncryptedXoDBFileVersion::exofv1 ||
           AVersion == TEncryptedXoDBFileVersion::exofv2;
}

} // namespace

// ---- TXoDBFileRepair --------------------------------------------------------------------------------

IXoDBFileRepairPrompts* TXoDBFileRepair::Prompts()
{
    return RepairPrompts().get();
}

std::shared_ptr<IXoDBFileRepairPrompts> TXoDBFileRepair::SetPrompts(std::shared_ptr<IXoDBFileRepairPrompts> APrompts)
{
    // Moving out leaves the slot null until the next line fills it. The caller can hand the
    // returned object back to SetPrompts to restore it.
    std::shared_ptr<IXoDBFileRepairPrompts> previous = std::move(RepairPrompts());
    RepairPrompts() = std::move(APrompts);
    return previous;
}

TFileRepairResult TXoDBFileRepair::Repair(const QString& AFileName, QString& APassword, bool APromptPassword)
{
    // A new object for each call, so no file name or result carries over from an earlier repair.
    TXoDBFileRepair repair;
    return repair.DoRepair(AFileName, APassword, APromptPassword);
}

TFileRepairResult TXoDBFileRepair::RunRepairer(const QString& APassword)
{
    // Starts as a failure, so the answer counts as success only when the repairer itself reported
    // it.
    TFileRepairResult result = TFileRepairResult::frrFailure;
    RunBusy([&] { result = TXoDBFileRepairerFacade::Repair(FToBeRepairedXoDBFileName, APassword); });
    return result;
}

TFileRepairResult TXoDBFileRepair::DoRepair(const QString& AFileName, QString& APassword, bool APromptPassword)
{
    // The repairer gets this copy and not AFileName, so a failed attempt leaves the user's file as
    // it was.
    FToBeRepairedXoDBFileName = MakeTempCopy(AFileName);
    if (FToBeRepairedXoDBFileName.isEmpty())
        return TFileRepairResult::frrFailure;
    TTempFileGuard guard(FToBeRepairedXoDBFileName);
    FXoDBFileRepairResult = RunRepairer(APassword);
    IXoDBFileRepairPrompts* prompts = Prompts();
    if (FXoDBFileRepairResult == TFileRepairResult::frrInvalidPassword && APromptPassword && prompts) {
        QString password;
        // Holds the outcome of the latest attempt made from inside the prompt, so the repair need
        // not run again after the dialog closes.
        TFileRepairResult tried = FXoDBFileRepairResult;
        const bool confirmed = prompts->AskPassword(
            FToBeRepairedXoDBFileName, AFileName,
            [&](const QString& APassword) {
                tried = RunRepairer(APassword);
                // Any outcome but a wrong password accepts the entry. A repair that fails for
                // another reason therefore also ends the prompt, and tried carries that failure
                // out.
                return tried != TFileRepairResult::frrInvalidPassword;
            },
            password);
        if (confirmed) {
            // Reached only on confirmation. After a cancel the result is still frrInvalidPassword
            // and APassword keeps the caller's value.
            FXoDBFileRepairResult = tried;
            APassword = password;
        }
    }
    if (FXoDBFileRepairResult != TFileRepairResult::frrSuccess)
        return FXoDBFileRepairResult;
    try {
        // The original name goes along because its extension helps to choose the class for a
        // Firebird file.
        TrialOpen(FToBeRepairedXoDBFileName, AFileName, APassword);
    } catch (const std::exception&) {
        // The repaired copy does not open: the repair failed, the file stays as it is.
        ReportHandledError(QStringLiteral("opening the repaired data file"));
        return TFileRepairResult::frrFailure;
    }
    // The order matters: the damaged file is overwritten only once both backup copies exist. If
    // either copy fails, the short circuit leaves the file untouched.
    if (!BackupInvalidFile(AFileName) || !TFileUtils::SafeCopyFile(FToBeRepairedXoDBFileName, AFileName))
        return TFileRepairResult::frrFailure;
    return TFileRepairResult::frrSuccess;
}

QString TXoDBFileRepair::InvalidFileName(const QString& AFileName)
{
    // The suffix follows the full name, so data.abc gives data.abc.invalid. The answer depends on
    // what is on the disk: once that file exists, the next call gives a dated name.
    return FreeDatedName(AFileName + QStringLiteral(".invalid"));
}

QString TXoDBFileRepair::InvalidFilesFolderFileName(const QString& AFileName)
{
    return FreeDatedName(TAppInfo::DefaultAutoBackupInvalidFilesPath() + QFileInfo(AFileName).fileName());
}

bool TXoDBFileRepair::BackupInvalidFile(const QString& AFileName)
{
    // If a later step fails, the copy made here stays beside the file although the method answers
    // False.
    if (!TFileUtils::SafeCopyFile(AFileName, InvalidFileName(AFileName)))
        return false;
    if (!QDir().mkpath(TAppInfo::DefaultAutoBackupInvalidFilesPath()))
        return false;
    return TFileUtils::SafeCopyFile(AFileName, InvalidFilesFolderFileName(AFileName));
}

void TXoDBFileRepair::TrialOpen(const QString& AFile, const QString& AOriginalName, const QString& APassword)
{
    TEncryptedXoDBFileVersion version = TEncryptedXoDBFileVersion::exofvUnknown;
    {
        // The inner scope destroys the detector before the same file is opened again below.
        TToBeOpenedXoDBFile detected(AFile);
        version = detected.Version();
    }
    if (IsAccessKind(version)) {
        TXoDBFileRepairer::OpenAccessDBFile(AFile, APassword, false);
        return;
    }
    if (version != TEncryptedXoDBFileVersion::exofvFirebird)
        throw EqvDBInvalidFileFormat(TqvRSStore::Sole()->InvalidFileFormat());
    TDBFileClass fileClass = TXoDBFileUpgrader::AutoDetectFileType(AOriginalName);
    // No class for the extension, or one below position 2 in the upgrade chain, gives way to the
    // class at CurrentPosition.
    if (!fileClass || TXoDBFileUpgrader::ChainPosition(fileClass) < 2)
        fileClass = TXoDBFileUpgrader::ChainLink(TXoDBFileUpgrader::CurrentPosition).Class;
    if (!fileClass)
        throw EqvDBInvalidFileFormat(TqvRSStore::Sole()->InvalidFileFormat());
    std::unique_ptr<TXoDBFileBase> file = fileClass->Create();
    // An error from Open passes to the caller, and the unique_ptr still destroys the object.
    file->Open(AFile, APassword);
    file->TempClose();
}

// ---- TXoDBFileChecker -----------------------------------------------------------------------------

TFileRepairResult TXoDBFileChecker::Check(const QString& AFileName, QString& APassword)
{
    const QString copy = MakeTempCopy(AFileName);
    if (copy.isEmpty())
        return TFileRepairResult::frrFailure;
    // Declared before the checker so that it is destroyed after it: the checker lets go of its
    // TToBeOpenedXoDBFile first, and then the copy is deleted.
    TTempFileGuard guard(copy);
    TXoDBFileChecker checker;
    return checker.DoCheck(AFileName, copy, APassword);
}

TFileRepairResult TXoDBFileChecker::DoCheck(const QString& AFileName, const QString& ACopy, QString& APassword)
{
    FToBeOpenedXoDBFile = std::make_unique<TToBeOpenedXoDBFile>(ACopy);
    if (FToBeOpenedXoDBFile->RequireRepair())
        return TFileRepairResult::frrFailure;
    // All attempts use this local value. APassword is written only at the end, so a failed check
    // leaves the caller's password unchanged.
    QString password = APassword;
    const bool encrypted = FToBeOpenedXoDBFile->IsEncryptedFile();
    if (encrypted) {
        if (!FToBeOpenedXoDBFile->IsValidPassword(password)) {
            // The rejected password is not passed on to the prompt as its starting value.
            password.clear();
            IXoDBFileRepairPrompts* prompts = TXoDBFileRepair::Prompts();
            if (!prompts ||
                !prompts->AskPassword(
                    ACopy, AFileName,
                    [this](const QString& APassword) { return FToBeOpenedXoDBFile->IsValidPassword(APassword); },
                    password))
                return TFileRepairResult::frrInvalidPassword;
        }
        if (!FToBeOpenedXoDBFile->Decrypt(password))
            return TFileRepairResult::frrFailure;
    }
    // Read after the decryption, so for an encrypted backup it is not the state before Decrypt
    // that counts.
    const TEncryptedXoDBFileVersion version = FToBeOpenedXoDBFile->Version();
    // A backup of a file without password is a plain Firebird file: it can be
    // restored as well.
    if (!encrypted && version != TEncryptedXoDBFileVersion::exofvAccess &&
        version != TEncryptedXoDBFileVersion::exofvFirebird)
        return TFileRepairResult::frrFailure;
    // Released before TrialOpen, which builds its own detector on the same copy.
    FToBeOpenedXoDBFile.reset();
    // Only a wrong password is handled here. Any other error of TrialOpen leaves through Check, so
    // callers must expect exceptions as well as results.
    try {
        TXoDBFileRepair::TrialOpen(ACopy, AFileName, password);
    } catch (const EqvDBInvalidPassword&) {
        // The file's own password record refuses it (a backup made under another
        // password): ask for the one that opens it.
        IXoDBFileRepairPrompts* prompts = TXoDBFileRepair::Prompts();
        QString asked;
        // Turns the wrong-password error into a plain refusal, which lets the prompt ask again.
        // Other errors are not turned into an answer.
        const auto opens = [&](const QString& APassword) {
            try {
                TXoDBFileRepair::TrialOpen(ACopy, AFileName, APassword);
            } catch (const EqvDBInvalidPassword&) {
                return false;
            }
            return true;
        };
        if (!prompts || !prompts->AskPassword(ACopy, AFileName, opens, asked))
            return TFileRepairResult::frrInvalidPassword;
        // From here on the password that opened the copy replaces the one used to decrypt it.
        password = asked;
    }
    APassword = password;
    return TFileRepairResult::frrSuccess;
}

// ---- TAutoBackupFiles ------------------------------------------------------------------------------

bool TAutoBackupFiles::IsAutoBackupFileOf(const QString& ABackupFile, const QString& AFile)
{
    const QFileInfo backup(ABackupFile);
    const QFileInfo file(AFile);
    // Gives the extension with its dot, or empty text for a name without one, so its length can be
    // cut straight off the name below.
    const auto extOf = [](const QFileInfo& AInfo) {
        const QString name = AInfo.fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return dot < 0 ? QString() : name.mid(dot);
    };
    const QString backupExt = extOf(backup);
    const QString fileExt = extOf(file);
    if (backupExt.compare(fileExt, Qt::CaseInsensitive) != 0)
        return false;
    const QString backupName = backup.fileName().left(backup.fileName().size() - backupExt.size());
    const QString fileName = file.fileName().left(file.fileName().size() - fileExt.size());
    if (!backupName.startsWith(fileName, Qt::CaseInsensitive))
        return false;
    // The prefix test alone is too loose: for Data.abc, the file Database.abc leaves "base", which
    // fits none of the accepted lengths and is refused.
    QString rest = backupName.mid(fileName.size());
    if (rest.startsWith(QLatin1Char('-')))
        rest.remove(0, 1);
    if (rest.isEmpty())
        return true;
    if (rest.size() == 6)
        return ReadsAsInteger(rest);
    // For Data-20240131-0930.abc the rest is 20240131-0930: the first eight characters and the
    // four from index 9 must be numbers, while the separator at index 8 may be anything.
    if (rest.size() == 13)
        return ReadsAsInteger(rest.left(8)) && ReadsAsInteger(rest.mid(9, 4));
    return false;
}

QStringList TAutoBackupFiles::Folders()
{
    const auto clean = [](const QString& APath) { return QDir::cleanPath(APath); };
    const QString configured = TOptions::Sole()->AutoBackupPath();
    QStringList folders{configured};
    // The slash is added only when missing, because the folder name is appended directly below.
    QString documents = TFileUtils::GetMyDocumentsPath();
    if (!documents.isEmpty() && !documents.endsWith(QLatin1Char('/')))
        documents += QLatin1Char('/');
    for (const QString& earlier :
         {TAppInfo::ExePath() + QStringLiteral("AutoBackup/"),
          documents.isEmpty() ? QString() : documents + QStringLiteral("Corvellan Organizer AutoBackup/")}) {
        // Compared in cleaned form, so a trailing slash or a ".." does not make the same folder
        // look different. The two earlier places are not compared with each other; List drops
        // repeated files anyway.
        if (!earlier.isEmpty() && clean(earlier) != clean(configured))
            folders << earlier;
    }
    return folders;
}

QList<TAutoBackupFileInfo> TAutoBackupFiles::List(const QString& AFile)
{
    QList<TAutoBackupFileInfo> files;
    QStringList seen;
    for (const QString& folder : Folders()) {
        for (const QString& path : TFileUtils::FindFiles(folder, QStringLiteral("*"))) {
            const QFileInfo info(path);
            // Looks at the text after the last dot only, so data.abc.invalid is skipped whatever
            // comes before.
            if (info.suffix().compare(QStringLiteral("invalid"), Qt::CaseInsensitive) == 0)
                continue;
            const QString clean = QDir::cleanPath(info.absoluteFilePath());
            // A file reached through two of the folders is listed once, with the path found first.
            if (seen.contains(clean))
                continue;
            seen << clean;
            TAutoBackupFileInfo item;
            item.FileName = info.fileName();
            item.FilePath = path;
            item.LastWriteTime = QDateTimeToDateTime(info.lastModified());
            item.OfDamagedFile = IsAutoBackupFileOf(path, AFile);
            files << item;
        }
    }
    // The sort is stable, so files of one group with equal times keep the order in which the
    // folders were searched.
    std::stable_sort(files.begin(), files.end(), [](const TAutoBackupFileInfo& A, const TAutoBackupFileInfo& B) {
        // Belonging to the damaged file outranks age: its backup from last year comes before
        // another file's backup from today.
        if (A.OfDamagedFile != B.OfDamagedFile)
            return A.OfDamagedFile;
        return A.LastWriteTime > B.LastWriteTime;
    });
    return files;
}
