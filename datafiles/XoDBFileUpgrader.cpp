/*
 * Brings an older data file to the current format by walking a chain of formats, one new file per
 * step. Upgrade finds the start position, and RunStep settles each new file's name and lets the
 * target class convert from an opener of the source. The upgraders that the steps return are
 * collected and run together at the end, in the upgrade dialog or one by one without it, so their
 * source files must last until then. The chain's classes are shared state that SetChainClass fills
 * and ChainLink reads; file detection and the dialog filters rest on the same chain.
 */
#include "XoDBFileUpgrader.h"

#include "AppInfo.h"
#include "Format.h"
#include "ScopeGuards.h"
#include "StateKeepers.h"
#include "XoFirebirdDBFile.h"
#include "XoMultiLang.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvMultiLang.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

// The classes installed by SetChainClass, by chain position. The array starts with null entries,
// for which ChainLink looks for a fallback.
std::array<TDBFileClass, TXoDBFileUpgrader::ChainLength>& ChainClasses()
{
    static std::array<TDBFileClass, TXoDBFileUpgrader::ChainLength> classes{};
    [[maybe_unused]] static const bool kept = KeepState(classes);
    return classes;
}

// Runs parallel to ChainClasses: the flag at a position counts only together with the class
// installed at that position.
std::array<bool, TXoDBFileUpgrader::ChainLength>& ChainInMemory()
{
    static std::array<bool, TXoDBFileUpgrader::ChainLength> inMemory{};
    [[maybe_unused]] static const bool kept = KeepState(inMemory);
    return inMemory;
}

// The extensions of the chain's formats without their dot, as the detection
// compares them.
const char* const KDetectedExts[TXoDBFileUpgrader::ChainLength] = {"xof", "cvq", "cvqx", nullptr};
// Used by ChainLink only while a position has no class; otherwise the class names its own
// extension.
const char* const KDefaultExts[TXoDBFileUpgrader::ChainLength] = {".xof", ".cvq", ".cvqx", ".cvqw"};
// The major versions shown in the open dialog's filter: position 2 gives "3.x", position 1 gives
// "1.x".
constexpr int32_t KProductVersions[TXoDBFileUpgrader::ChainLength] = {0, 1, 3, 5};

// Tells the user; without a user interface the text is logged.
void Inform(const QString& AText)
{
    if (IXoDBFileUpgradeUI* ui = TXoDBFileServices::UpgradeUI())
        ui->ShowInformation(AText);
    else
        ReportHandledError(QStringLiteral("upgrading a data file"), std::make_exception_ptr(Exception(AText)));
}

QString FileNameOnly(const QString& AFile)
{
    return QFileInfo(AFile).fileName();
}

// The busy cursor for a scope.
class TBusyScope {
public:
    // Scopes can nest: the opener may start one for a repair while the one in Upgrade is still
    // running, so SetBusy can get true twice before the first false.
    TBusyScope()
    {
        if (IXoDBFileUpgradeUI* ui = TXoDBFileServices::UpgradeUI())
            ui->SetBusy(true);
    }
    ~TBusyScope()
    {
        if (IXoDBFileUpgradeUI* ui = TXoDBFileServices::UpgradeUI())
            ui->SetBusy(false);
    }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;
};

// Runs the upgraders one after the other without a dialog.
class THeadlessReporter : public IDBFileUpgradeProgressReporter {
public:
    void SetItemState(int32_t, const QString&) override {}
    void SetProgress(const QString&, int32_t) override {}
    void UpgradeFinished() override { Finished = true; }
    void UpgradeAborted() override { Aborted = true; }
    // With no dialog nobody can choose the plain Firebird form, so the answer is fixed.
    bool GetIsPureFirebirdFile() override { return false; }
    bool Finished = false;
    bool Aborted = false;
};

// Stops at the first upgrader that does not finish, because a later one may read the file that
// this one was to fill. EAbort counts as a cancel and gives false; other errors pass to the
// handler in Upgrade.
bool RunWithoutDialog(const TDBFileUpgraderDynArray& AUpgraders)
{
    for (IDBFileUpgrader* upgrader : AUpgraders) {
        THeadlessReporter reporter;
        upgrader->SetProgressReporter(&reporter);
        // The reporter lives for one turn of the loop. This guard is declared after it and so is
        // destroyed first, which detaches the upgrader before its pointer would dangle, also when
        // an exception leaves the loop.
        struct TForget {
            IDBFileUpgrader* Upgrader;
            ~TForget() { Upgrader->SetProgressReporter(nullptr); }
        } forget{upgrader};
        try {
            upgrader->StartUpgrade();
        } catch (const EAbort&) {
            return false;
        }
        // A return without an exception is not enough: the upgrader must have reported its end and
        // no abort.
        if (!reporter.Finished || reporter.Aborted)
            return false;
    }
    return true;
}

// The opener of a step's source file: the file's object, opened; nullptr
// (after telling the user why) when it cannot be opened.
TCreateXoDBFileProc SourceOpener(const QString& ASourceFile, TDBFileClass ASourceClass)
{
    // Both values are captured by copy, as an upgrader may call the opener after RunStep has
    // returned.
    return [ASourceFile, ASourceClass]() -> std::unique_ptr<TXoDBFileBase> {
        std::unique_ptr<TXoDBFileBase> file = ASourceClass->Create();
        // The format is checked first, so that nobody is asked for the password of a file this
        // class cannot read.
        if (file->InvalidFileFormat(ASourceFile)) {
            Inform(Format(TXoRSStore::Sole()->InvalidFileFormatFmt(), ASourceFile, TAppInfo::ProductName()));
            return nullptr;
        }
        QString password;
        if (file->RequirePassword(ASourceFile)) {
            IXoDBFileUpgradeUI* ui = TXoDBFileServices::UpgradeUI();
            // A cancelled prompt, or no user interface to ask with, gives nullptr without a
            // message.
            if (!ui || !ui->AskPassword(ASourceFile, file.get(), password))
                return nullptr;
        }
        file->SetExclusive(false);
        try {
            // The inner try allows one repair and one more Open for a file that was not closed
            // properly. Errors of the repair or of the second Open leave the inner handler and
            // land in the outer one, which reports them like a failed first Open.
            try {
                file->Open(ASourceFile, password);
            } catch (const EXoDBFileNotCloseOK&) {
                TBusyScope busy;
                file->Repair(ASourceFile, password, password);
                file->Open(ASourceFile, password);
            }
        } catch (const std::exception&) {
            Inform(Format(TXoRSStore::Sole()->CannotOpenXoDBFileFmt(), ASourceFile,
                          ErrorMessageOf(std::current_exception())));
            return nullptr;
        }
        return file;
    };
}

// The file-type filter entry of one extension.
QString FilterEntry(const QString& ADescription, const QString& AFileExt)
{
    // The extension comes with its dot, so ".cvqx" becomes the mask "*.cvqx".
    return Format(TXoRSStore::Sole()->XoDBFileFilterFmt(), ADescription, QStringLiteral("*") + AFileExt);
}

// One step from the source file ASource of class ASourceClass to a new file
// of ATargetClass proposed as AProposedName: answers the new name (empty when
// the user cancelled the save dialog) and the upgrader, if the class made one.
QString RunStep(const QString& AOriginalFile, const QString& ASource, TDBFileClass ASourceClass,
                TDBFileClass ATargetClass, const QString& AProposedName, const QString& ADisplayName,
                std::unique_ptr<IDBFileUpgrader>& AUpgrader)
{
    const TCreateXoDBFileProc opener = SourceOpener(ASource, ASourceClass);
    const QString targetExt = ATargetClass->Prototype().GetDefaultFileExt();
    QString newName = AProposedName;
    // New files are not made on remote drives; the proposal moves to the documents folder under
    // the same file name. The existence check below then applies to the moved name.
    if (!newName.isEmpty() && TFileUtils::FileInRemoteDrive(newName))
        newName = QDir(TFileUtils::GetMyDocumentsPath()).filePath(FileNameOnly(newName));
    // A free name is taken without asking. The user is asked only when there is no proposal or the
    // proposed file exists, and is then offered a numbered name that is free.
    if (newName.isEmpty() || QFileInfo::exists(newName)) {
        IXoDBFileUpgradeUI* ui = TXoDBFileServices::UpgradeUI();
        const QString filter = FilterEntry(TAppInfo::ProductName(), targetExt);
        const QString proposed = TXoDBFileUpgrader::NumberedFileName(AOriginalFile, targetExt);
        for (;;) {
            // Without a user interface the name stays empty, which ends the step just like a
            // cancelled dialog.
            newName = ui ? ui->AskNewFileName(filter, proposed) : QString();
            if (newName.isEmpty())
                return QString();
            if (!TFileUtils::FileInRemoteDrive(newName))
                break;
            Inform(TqvRSStore::Sole()->CannotOpenRemoteFile());
        }
    }
    // A file the user agreed to replace stays until the new one is complete:
    // a failed step deletes only what it made.
    const bool existedBefore = QFileInfo::exists(newName);
    // The guard captures newName by reference and is set up once the name is final, so the file it
    // checks is the one handed to the conversion.
    const TUndoOnError removed(
        [&] {
            if (!existedBefore && QFileInfo::exists(newName))
                QFile::remove(newName);
        },
        "removing the new file of a failed upgrade step");
    try {
        // The class may do the whole conversion here and return no upgrader, or return one that
        // does the work when Upgrade runs it. Upgrade treats the source file differently in the
        // two cases.
        AUpgrader = ATargetClass->Prototype().UpgradeFromFileOfPreviousVer(opener, ADisplayName, newName);
    } catch (const EAbort&) {
        throw; // cancelled: nothing to tell
    } catch (const std::exception&) {
        // The user hears which step failed; the error passes on.
        Inform(Format(TXoRSStore::Sole()->UpgradeFileFailFmt(), FileNameOnly(ADisplayName), FileNameOnly(newName),
                      ErrorMessageOf(std::current_exception())));
        throw;
    }
    return newName;
}

// The report of what the upgraders could not carry over; empty when nothing.
QString LostDataReport(const std::vector<std::unique_ptr<IDBFileUpgrader>>& AUpgraders, const QString& ADisplayName,
                       const QString& ANewFile)
{
    QStringList lines;
    for (const auto& upgrader : AUpgraders)
        lines << upgrader->GetLostData();
    if (lines.isEmpty())
        return QString();
    // Keeps the message box to a readable size. Were the limit 20, a list of 23 lines would show
    // the first 20 and one more line giving the count 3.
    const int shown = std::min<int>(static_cast<int>(lines.size()), TXoDBFileUpgrader::MaxLostDataLines);
    QStringList text = lines.mid(0, shown);
    if (lines.size() > shown)
        text << Format(TXoRSStore::Sole()->UpgradeMoreLostItemsFmt(), static_cast<int>(lines.size()) - shown);
    return Format(TXoRSStore::Sole()->UpgradeLostDataFmt(), FileNameOnly(ADisplayName), FileNameOnly(ANewFile),
                  text.join(QStringLiteral("\r\n")));
}

} // namespace

// ---- The chain -------------------------------------------------------------------------------------------

TXoDBFileUpgrader::TChainLink TXoDBFileUpgrader::ChainLink(int APosition)
{
    if (APosition < 0 || APosition >= ChainLength)
        throw EArgumentException(QStringLiteral("No position %1 in the upgrade chain").arg(APosition));
    // An installed class comes first. Only position 2 and the current position have built-in
    // fallbacks; at the other positions Class stays null until SetChainClass is called, and
    // callers must check for that.
    TChainLink link;
    link.Class = ChainClasses()[APosition];
    if (!link.Class && APosition == 2)
        link.Class = TXoFirebirdDBFile::ClassType();
    if (!link.Class && APosition == CurrentPosition)
        link.Class = TXoDBFileBase::SoleClass() ? TXoDBFileBase::SoleClass() : TXo5FirebirdDBFile::ClassType();
    link.FileExt =
        link.Class ? link.Class->Prototype().GetDefaultFileExt() : QString::fromLatin1(KDefaultExts[APosition]);
    link.ProductVersion = KProductVersions[APosition];
    // The flag holds only for the class it was installed with: a fallback class is never read in
    // memory.
    link.ReadInMemory = link.Class && ChainClasses()[APosition] == link.Class && ChainInMemory()[APosition];
    return link;
}

void TXoDBFileUpgrader::SetChainClass(int APosition, TDBFileClass AClass, bool AReadInMemory)
{
    if (APosition < 0 || APosition >= ChainLength)
        throw EArgumentException(QStringLiteral("No position %1 in the upgrade chain").arg(APosition));
    // A null class empties the position, so ChainLink uses its fallback again; the flag is cleared
    // with it.
    ChainClasses()[APosition] = AClass;
    ChainInMemory()[APosition] = AClass && AReadInMemory;
}

int TXoDBFileUpgrader::ChainPosition(TDBFileClass AClass)
{
    // Positions without a class hold null too, so a null argument would otherwise match one of
    // them.
    if (!AClass)
        return -1;
    // Goes from the newest format down, so a class found at two positions counts as the newer one.
    for (int i = ChainLength - 1; i >= 0; --i)
        if (ChainLink(i).Class == AClass)
            return i;
    return -1;
}

// ---- Types, names and filters ---------------------------------------------------------------------------

int TXoDBFileUpgrader::DetectChainPosition(const QString& AFile)
{
    QString ext = QFileInfo(AFile).suffix();
    // Backup names carry "bak" directly after the extension: "a.cvqbak" has the suffix "cvqbak",
    // which becomes "cvq" and gives position 1. For "a.cvq.bak" the suffix is only "bak", nothing
    // is left, and the file counts as the current format.
    if (ext.endsWith(QLatin1String("bak"), Qt::CaseInsensitive))
        ext.chop(3);
    for (int position : {2, 1, 0})
        if (ext.compare(QLatin1String(KDetectedExts[position]), Qt::CaseInsensitive) == 0)
            return position;
    // Any other extension, or none, is taken for the current format; the file's content is not
    // looked at.
    return CurrentPosition;
}

TDBFileClass TXoDBFileUpgrader::AutoDetectFileType(const QString& AFile)
{
    // The answer can be null when the detected position has neither an installed class nor a
    // fallback.
    return ChainLink(DetectChainPosition(AFile)).Class;
}

QString TXoDBFileUpgrader::AdjustNewFileName(const QString& AFileName)
{
    // An existing file keeps its name, since it has to be opened or upgraded as it is. Only a name
    // for a file still to be made gets the current extension, so "Data.cvq" loses its four last
    // characters and takes the current format's extension.
    if (QFileInfo::exists(AFileName))
        return AFileName;
    const QString ext = QStringLiteral(".") + QFileInfo(AFileName).suffix();
    for (int position : {0, 1, 2}) {
        if (ext.compare(ChainLink(position).FileExt, Qt::CaseInsensitive) == 0)
            return AFileName.left(AFileName.size() - ext.size()) + ChainLink(CurrentPosition).FileExt;
    }
    return AFileName;
}

QString TXoDBFileUpgrader::GetXoDBFileExt()
{
    return QStringLiteral("*") + ChainLink(CurrentPosition).FileExt;
}

QString TXoDBFileUpgrader::GetXoDBFileExts()
{
    QStringList patterns;
    // Position 0 is left out. With the default extensions the result is "*.cvqw;*.cvqx;*.cvq".
    for (int position : {3, 2, 1})
        patterns << QStringLiteral("*") + ChainLink(position).FileExt;
    return patterns.join(QLatin1Char(';'));
}

QString TXoDBFileUpgrader::GetXoDBFileFilter(bool AOnlyLatestVersion)
{
    const QString product = TAppInfo::ProductName();
    const QString current = GetXoDBFileExt();
    QString filter = FilterEntry(product, ChainLink(CurrentPosition).FileExt);
    if (!AOnlyLatestVersion) {
        // Widens the first entry by the current mask without its last letter: "*.cvqw" becomes
        // "*.cvqw;*.cvq". The replacement works on the whole entry, so a mask shown in its
        // description changes as well.
        filter.replace(current, current + QStringLiteral(";") + current.left(current.size() - 1));
        for (int position : {2, 1}) {
            const TChainLink link = ChainLink(position);
            filter +=
                QStringLiteral("|") + FilterEntry(Format(TXoRSStore::Sole()->ProductNameWithVerFmt(), product,
                                                         QString::number(link.ProductVersion) + QStringLiteral(".x")),
                                                  link.FileExt);
        }
    }
    return filter + QStringLiteral("|") + TqvRSStore::Sole()->OpenAllFilesDialogFilter();
}

QString TXoDBFileUpgrader::NumberedFileName(const QString& AOriginalFile, const QString& AFileExt)
{
    const QFileInfo info(AOriginalFile);
    const QDir folder(TFileUtils::FileInRemoteDrive(AOriginalFile) ? TFileUtils::GetMyDocumentsPath()
                                                                   : info.absolutePath());
    // Takes the first free number from 1 up. The complete base name keeps inner dots:
    // "My.File.cvq" with ".cvqx" gives "My.File1.cvqx", or "My.File2.cvqx" if that exists. No file
    // is created, so the name is free only as of this check.
    for (int n = 1;; ++n) {
        const QString name = folder.filePath(info.completeBaseName() + QString::number(n) + AFileExt);
        if (!QFileInfo::exists(name))
            return name;
    }
}

// ---- Upgrading --------------------------------------------------------------------------------------------

QString TXoDBFileUpgrader::Upgrade(const QString& AOriginalFile, TDBFileClass AOriginalFileType,
                                   const QString& AOriginalFileDisplayName, bool AShowSuccessInfo)
{
    const QString displayName = AOriginalFileDisplayName.isEmpty() ? AOriginalFile : AOriginalFileDisplayName;
    QString result = AOriginalFile;
    std::vector<std::unique_ptr<IDBFileUpgrader>> upgraders;
    QStringList intermediateFiles;
    std::exception_ptr error;
    QString lostData;
    {
        // The enclosing block ends the busy cursor before the error is passed on and before the
        // closing messages appear.
        TBusyScope busy;
        try {
            // A class given by the caller overrides detection, which matters for files whose
            // extension says nothing of their format. A class outside the chain gives -1 and is
            // refused.
            const int start = AOriginalFileType ? ChainPosition(AOriginalFileType) : DetectChainPosition(AOriginalFile);
            if (start < 0)
                throw EArgumentException(QStringLiteral("The data-file class is not in the upgrade chain"));
            const TDBFileClass originalType = ChainLink(start).Class;
            // The class of the file the next step reads (the result so far).
            TDBFileClass sourceClass = originalType;
            // A file already in the current format skips the loop and keeps its own name as the
            // result. From position 1 with position 2 written to disk there are two steps; if
            // position 2 is read in memory, sourceClass stays at position 1 and a single step
            // leads straight to the current format.
            for (int position = start + 1; position <= CurrentPosition && start < CurrentPosition; ++position) {
                const TChainLink target = ChainLink(position);
                if (!sourceClass || !target.Class)
                    throw EXoDBFileException(
                        Format(TXoRSStore::Sole()->InvalidFileFormatFmt(), displayName, TAppInfo::ProductName()));
                // No file of this format is written: the next step reads the
                // source as it is, through the format's conversion.
                if (position < CurrentPosition && target.ReadInMemory)
                    continue;
                // An intermediate file gets a free numbered name, the last one the original's own
                // base name. With the default extensions "a.cvq" goes through "a1.cvqx" to
                // "a.cvqw", all beside the original unless RunStep changes a name.
                const QString proposed = position < CurrentPosition
                                             ? NumberedFileName(AOriginalFile, target.FileExt)
                                             : QFileInfo(AOriginalFile).absolutePath() + QLatin1Char('/') +
                                                   QFileInfo(AOriginalFile).completeBaseName() + target.FileExt;
                std::unique_ptr<IDBFileUpgrader> upgrader;
                // A copy, because result is overwritten with the new name before the source is
                // dealt with.
                const QString source = result;
                // A source made by an earlier step is an intermediate file; it
                // goes at the end also when this step is cancelled or fails.
                const bool intermediateSource = sourceClass != originalType && source != AOriginalFile;
                QString newName;
                {
                    const TUndoOnError kept(
                        [&] {
                            if (intermediateSource)
                                intermediateFiles << source;
                        },
                        "keeping an intermediate file of an upgrade for the end");
                    newName =
                        RunStep(AOriginalFile, source, sourceClass, target.Class, proposed, displayName, upgrader);
                }
                // A cancel gives up the whole upgrade: the empty result also keeps the upgraders
                // of earlier steps from being run.
                if (newName.isEmpty()) {
                    if (intermediateSource)
                        intermediateFiles << source;
                    result.clear();
                    break;
                }
                // With an upgrader the source is still to be read, so its deletion waits until the
                // end. Without one the conversion is complete and the source can go at once.
                if (intermediateSource) {
                    if (upgrader)
                        intermediateFiles << source;
                    else
                        QFile::remove(source);
                }
                // Appended in step order, the order in which they must run: each step's target is
                // the next one's source.
                if (upgrader)
                    upgraders.push_back(std::move(upgrader));
                result = newName;
                sourceClass = target.Class;
            }
            if (!result.isEmpty() && !upgraders.empty()) {
                TDBFileUpgraderDynArray list;
                bool showPureFirebird = false;
                // The list only borrows the pointers; upgraders keeps ownership. The plain
                // Firebird option is offered as soon as one upgrader can apply it.
                for (const auto& upgrader : upgraders) {
                    list.push_back(upgrader.get());
                    showPureFirebird = showPureFirebird || upgrader->CanSetIsPureFirebirdFile();
                }
                IXoDBFileUpgradeUI* ui = TXoDBFileServices::UpgradeUI();
                const bool finished = ui ? ui->ExecuteUpgradeForm(list, showPureFirebird) : RunWithoutDialog(list);
                // The reporter belongs to the run that has just ended, so no upgrader may keep a
                // pointer to it.
                for (IDBFileUpgrader* upgrader : list)
                    upgrader->SetProgressReporter(nullptr);
                // The report is built here because the upgraders that hold the lost items are
                // destroyed below.
                if (finished)
                    lostData = LostDataReport(upgraders, displayName, result);
                else
                    result.clear();
            }
        } catch (...) {
            // The error is held back instead of leaving at once, so that the clean-up below runs
            // on success, cancel and failure alike.
            result.clear();
            error = std::current_exception();
        }
        // The upgraders go before the files: one that still holds its source open could keep the
        // file from being deleted.
        upgraders.clear();
        // A file that cannot be deleted is only reported, so a leftover does not turn a finished
        // upgrade into a failure.
        for (const QString& file : intermediateFiles)
            if (QFileInfo::exists(file) && !QFile::remove(file))
                ReportHandledError(QStringLiteral("deleting an intermediate file of an upgrade"),
                                   std::make_exception_ptr(EInOutError(file)));
    }
    if (error)
        std::rethrow_exception(error);
    if (!lostData.isEmpty())
        Inform(lostData);
    // No success message for a file that needed no upgrade, where the result is still the original
    // name, nor after a cancel, where it is empty.
    if (!result.isEmpty() && result != AOriginalFile && AShowSuccessInfo)
        Inform(Format(TXoRSStore::Sole()->UpgradeFileSuccessFmt(), FileNameOnly(displayName), FileNameOnly(result)));
    return result;
}
