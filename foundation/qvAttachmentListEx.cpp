/*
 * Keeps the attachments of a record as pairs of a line and a key, and turns them into text and
 * back. The adding methods end in AddEntry, which gives an entry the key for a new file or a link;
 * SetKey later turns it into a stored attachment and cuts its path. Delete remembers the keys of
 * stored attachments, and AsString carries them along with the entries. Open writes a stored
 * attachment to a private temporary file through the attachment options, and the destructor
 * removes those files, so the list must outlive the need for their names.
 */
#include "qvAttachmentListEx.h"

#include "Format.h"
#include "ScopeGuards.h"
#include "StringList.h"
#include "qvAttachmentOptions.h"
#include "qvAttachmentUtils.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvMultiLang.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <exception>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString LineEnd = QStringLiteral("\r\n");
const QString KeysPrefix = QStringLiteral("?Keys=");
const QString DeletedKeysPrefix = QStringLiteral("?DeletedKeys=");
const QString IsCloneMark = QStringLiteral("?IsClone");

// The keys {12,-1,0} give "12,-1,0"; no keys give empty text, which ReadKeys turns back into no
// keys.
QString JoinKeys(const std::vector<int32_t>& AKeys)
{
    QStringList parts;
    for (const int32_t key : AKeys)
        parts.append(QString::number(key));
    return parts.join(QLatin1Char(','));
}

// The keys of a keys line's rest; a part that is no integer reads as -1.
std::vector<int32_t> ReadKeys(const QString& AText)
{
    std::vector<int32_t> keys;
    // Splitting empty text would give one empty part, read as the key -1, and an empty list would
    // then have one key too many.
    if (AText.isEmpty())
        return keys;
    for (const QString& part : AText.split(QLatin1Char(','))) {
        bool ok = false;
        const int32_t key = part.trimmed().toInt(&ok);
        // A bad part still takes its place, so the keys stay in step with the entry lines: "7,x"
        // reads as 7 and -1.
        keys.push_back(ok ? key : -1);
    }
    return keys;
}

QString FileNameOf(const QString& APath)
{
    return APath.mid(APath.lastIndexOf(QLatin1Char('/')) + 1);
}

// Makes AFile as a new empty file only the user may write; false when the name
// is taken.
bool CreateExclusive(const QString& AFile)
{
    // O_EXCL makes the test for the name and its creation one step and also refuses a symbolic
    // link at that name. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(QFile::encodeName(AFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Only a taken name answers false. Open repeats on false, so an error such as a missing
        // folder must raise, or the loop would never end.
        if (errno == EEXIST)
            return false;
        throw EFCreateError::ForFile(AFile, qt_error_string(errno));
    }
    ::close(fd);
    return true;
}

} // namespace

TqvAttachmentListEx::~TqvAttachmentListEx()
{
    // Failures are reported, not raised, because an exception must not leave a destructor. A file
    // that is already gone (ENOENT) counts as removed.
    for (const QString& file : FTempFiles) {
        // Removing a name works while the file is open elsewhere; the viewer
        // keeps its content until it closes it.
        if (::unlink(QFile::encodeName(file).constData()) != 0 && errno != ENOENT)
            ReportHandledError(QStringLiteral("removing a temporary attachment"),
                               std::make_exception_ptr(EInOutError(
                                   Format(QStringLiteral("Cannot remove \"%s\". %s"), file, qt_error_string(errno)))));
    }
}

bool TqvAttachmentListEx::IsExistsAttachmentKey(int32_t AKey)
{
    return AKey != NewAttachmentKey && AKey != LinkKey;
}

int TqvAttachmentListEx::AddEntry(const QString& AFile, int32_t AKey)
{
    // Each entry is one line of the text form, so a line break in a name would shift the lines
    // against their keys.
    TqvAttachmentUtils::CheckFileNameForList(AFile);
    // The key is part of the match: the same path may stand once as a new attachment and once as a
    // link.
    const int index = IndexOf(AFile, AKey);
    if (index >= 0)
        return index;
    FFiles.push_back({AFile, AKey});
    return Count() - 1;
}

int TqvAttachmentListEx::Add(const QString& AFile)
{
    return AddEntry(AFile, NewAttachmentKey);
}

int TqvAttachmentListEx::AddLink(const QString& AFile)
{
    return AddEntry(AFile, LinkKey);
}

int TqvAttachmentListEx::AddChosenFile(const QString& AFile)
{
    // Only files chosen in the dialog as attachments pass through this wait and the size rules;
    // Add with a file name and both forms of AddLink skip them.
    if (!TFileUtils::WaitForReadFile(AFile))
        return -1;
    IqvAttachmentListUI* ui = TqvAttachmentUtils::AttachmentListUI();
    IqvAttachmentOptions* options = GetAttachmentOptions();
    const int64_t size = QFileInfo(AFile).size();
    // This limit lies below the one for asking, so a hosted data file never gets to the question:
    // a file of 7 MB is refused here, but with a local data file it is added without asking.
    if (options && options->GetCloudMode() && size > CloudAttachFileMaxSize) {
        const QString message = Format(TqvRSStore::Sole()->CannotSaveLargeAttachFileToCloudFmt(), FileNameOf(AFile),
                                       CloudAttachFileMaxSizeMBytes);
        if (ui)
            ui->ShowWarning(message);
        else
            qWarning().noquote() << message;
        return -1;
    }
    // A file of exactly 10485760 bytes is still added without asking.
    if (size <= LargeAttachFileMinSize)
        return Add(AFile);
    // A large file is better linked; without anyone to ask it is linked.
    bool insertAsAttach = false;
    if (ui && !ui->PromptLargeFile(AFile, LargeAttachFileMinSizeMBytes, insertAsAttach))
        return -1;
    return insertAsAttach ? Add(AFile) : AddLink(AFile);
}

int TqvAttachmentListEx::Add()
{
    return TqvAttachmentUtils::AddChosenFiles([this](const QString& AFile) { return AddChosenFile(AFile); });
}

int TqvAttachmentListEx::AddLink()
{
    return TqvAttachmentUtils::AddChosenFiles([this](const QString& AFile) { return AddLink(AFile); });
}

int TqvAttachmentListEx::IndexOf(const QString& AFile, int32_t AKey) const
{
    for (int i = 0; i < Count(); ++i)
        if (FFiles[i].Key == AKey && FFiles[i].Line.compare(AFile, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TqvAttachmentListEx::CheckIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw EArgumentOutOfRangeException::ForIndex(AIndex, Count());
}

void TqvAttachmentListEx::Delete(int AIndex)
{
    CheckIndex(AIndex);
    // New attachments and links have no stored row, so removing them leaves nothing to remember.
    if (IsExistsAttachmentKey(FFiles[AIndex].Key))
        FDeletedAttachmentKeys.push_back(FFiles[AIndex].Key);
    FFiles.erase(FFiles.begin() + AIndex);
}

void TqvAttachmentListEx::MoveUp(int AIndex)
{
    CheckIndex(AIndex);
    if (AIndex > 0)
        std::swap(FFiles[AIndex], FFiles[AIndex - 1]);
}

void TqvAttachmentListEx::MoveDown(int AIndex)
{
    CheckIndex(AIndex);
    if (AIndex < Count() - 1)
        std::swap(FFiles[AIndex], FFiles[AIndex + 1]);
}

QString TqvAttachmentListEx::GetAttachments(int AIndex) const
{
    CheckIndex(AIndex);
    return FFiles[AIndex].Line;
}

int32_t TqvAttachmentListEx::GetKey(int AIndex) const
{
    CheckIndex(AIndex);
    return FFiles[AIndex].Key;
}

void TqvAttachmentListEx::SetKey(int AIndex, int32_t AValue)
{
    CheckIndex(AIndex);
    FFiles[AIndex].Key = AValue;
    // Once stored, the entry no longer depends on its source path: "/home/u/a.txt" given the key
    // 12 becomes "a.txt". Open relies on this, as it treats a line with a slash as a path. Setting
    // another key later does not bring the path back.
    if (IsExistsAttachmentKey(AValue))
        FFiles[AIndex].Line = FileNameOf(FFiles[AIndex].Line);
}

std::vector<int32_t> TqvAttachmentListEx::ExistsAttachmentKeys() const
{
    std::vector<int32_t> keys;
    for (const TEntry& entry : FFiles)
        if (IsExistsAttachmentKey(entry.Key))
            keys.push_back(entry.Key);
    return keys;
}

QString TqvAttachmentListEx::AsDBString() const
{
    QString text;
    std::vector<int32_t> keys;
    // Lines and keys are gathered in the same pass, so the n-th key belongs to the n-th line: one
    // stored file gives "a.txt" and then "?Keys=12".
    for (const TEntry& entry : FFiles) {
        text += entry.Line + LineEnd;
        keys.push_back(entry.Key);
    }
    return text + KeysPrefix + JoinKeys(keys) + LineEnd;
}

QString TqvAttachmentListEx::AsString() const
{
    // SetAsString takes the special lines off from the end, so their order here is fixed: keys,
    // deleted keys, clone mark.
    QString text = AsDBString() + DeletedKeysPrefix + JoinKeys(FDeletedAttachmentKeys) + LineEnd;
    if (FIsClone)
        text += IsCloneMark + LineEnd;
    return text;
}

void TqvAttachmentListEx::SetAsString(const QString& AValue)
{
    TStringList lines;
    lines.SetText(AValue);
    // Only the last line is tested at each step, and it is deleted before the next test. The clone
    // mark and the deleted keys may be missing, so the shorter text of AsDBString is read by the
    // same steps.
    if (lines.Count() > 0 && lines.Strings(lines.Count() - 1).startsWith(IsCloneMark, Qt::CaseInsensitive)) {
        FIsClone = true;
        lines.Delete(lines.Count() - 1);
    }
    if (lines.Count() > 0 && lines.Strings(lines.Count() - 1).startsWith(DeletedKeysPrefix)) {
        FDeletedAttachmentKeys = ReadKeys(lines.Strings(lines.Count() - 1).mid(DeletedKeysPrefix.size()));
        lines.Delete(lines.Count() - 1);
    }
    FFiles.clear();
    if (lines.Count() == 0 || !lines.Strings(lines.Count() - 1).startsWith(KeysPrefix))
        return;
    const std::vector<int32_t> keys = ReadKeys(lines.Strings(lines.Count() - 1).mid(KeysPrefix.size()));
    lines.Delete(lines.Count() - 1);
    // With differing counts there is no telling which key belongs to which line, so no entry is
    // taken.
    if (static_cast<int>(keys.size()) != lines.Count())
        return;
    for (int i = 0; i < lines.Count(); ++i) {
        // The entry goes in as a new attachment first, and SetKey then gives the real key and cuts
        // the line of a stored one. The list was cleared above, so i is also the entry's index.
        FFiles.push_back({lines.Strings(i), NewAttachmentKey});
        SetKey(i, keys[i]);
    }
}

bool TqvAttachmentListEx::Open(int AIndex)
{
    CheckIndex(AIndex);
    const TEntry& entry = FFiles[AIndex];
    // New attachments and links are opened where they lie, without a copy.
    if (!IsExistsAttachmentKey(entry.Key) || entry.Line.contains(QLatin1Char('/')))
        return TqvAttachmentUtils::OpenFile(entry.Line);
    IqvAttachmentOptions* options = GetAttachmentOptions();
    if (!options)
        return false;
    // The name comes from the data file, written by anyone who shares it: only
    // its plain file name is used, in a folder no other user can enter, in a
    // file made new here.
    QString file = TqvAttachmentUtils::PrivateTempPath() + TqvAttachmentUtils::SafeStoredFileName(entry.Line);
    // Another process may take the unique name before it is created here, so this repeats until
    // the exclusive creation succeeds.
    while (!CreateExclusive(file))
        file = TFileUtils::GetUniqueFileName(file);
    {
        // Covers both steps below: if the writing or the change of permissions raises, no partial
        // copy stays behind.
        const TUndoOnError removed([&file] { QFile::remove(file); }, "removing the copy of an attachment");
        options->SaveAttachmentToFile(entry.Key, file);
        if (!QFile::setPermissions(file, QFile::ReadOwner))
            throw EInOutError(Format(QStringLiteral("Cannot make \"%s\" read-only."), file));
    }
    // Recorded before opening, so the destructor removes the copy even when the user declines or
    // the opening fails.
    FTempFiles.append(file);
    return TqvAttachmentUtils::OpenFile(file);
}

void TqvAttachmentListEx::SaveAs(int AIndex, const QString& ADestFile)
{
    CheckIndex(AIndex);
    IqvAttachmentOptions* options = GetAttachmentOptions();
    // Only a stored attachment has content to fetch by key; for a new attachment or a link nothing
    // is written.
    if (options && IsExistsAttachmentKey(FFiles[AIndex].Key))
        options->SaveAttachmentToFile(FFiles[AIndex].Key, ADestFile);
}

QString TqvAttachmentListEx::Clone() const
{
    // The copy is made through the text form. Entries keep their keys, so the clone still names
    // the stored attachments of the original, while the removed keys concern only the original
    // record and are dropped.
    TqvAttachmentListEx clone;
    clone.SetAsString(AsString());
    clone.FDeletedAttachmentKeys.clear();
    clone.FIsClone = true;
    return clone.AsString();
}
