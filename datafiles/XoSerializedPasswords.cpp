/*
 * Keeps lists of number and password pairs as encrypted blobs, one per field of an options table.
 * Saving writes the pairs as length-prefixed records behind a digest of the main password and
 * encrypts them under that password; loading reverses this and accepts the list only when the
 * digest matches. A failed load sets FUnreadable, and Save then refuses, so data that could not be
 * read is not replaced by an empty list. The module class stores digests in such a list and
 * remembers logins in memory. The manager makes the blobs on demand and drops them when the file
 * closes.
 */
#include "XoSerializedPasswords.h"

#include "AnsiCodePage.h"
#include "XoDBFileBase.h"
#include "XoFirebirdDBFile.h"
#include "XoMultiLang.h"
#include "qvAESFacade.h"
#include "qvConnection.h"
#include "qvEncryption.h"
#include "qvErrorReport.h"
#include "qvSHA1Facade.h"
#include "qvSole.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// The byte order is fixed, so a blob reads the same on machines of either endianness; ReadRecord
// relies on it.
void AppendInt32(QByteArray& AData, int32_t AValue)
{
    char bytes[4];
    qToLittleEndian<qint32>(AValue, bytes);
    AData.append(bytes, 4);
}

// The options row of the blob's table: the hosted account's cached copy of the
// global file options when the connection is the open file's, else the table.
IDataSetSourcePtr OptionsRow(TqvConnectionBase* AConn, const QString& ATableName)
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    if (file && file->CloudServerCache() && AConn == file->Conn() &&
        ATableName.compare(QLatin1String("T_GlobalFileOptions"), Qt::CaseInsensitive) == 0)
        return file->CloudServerCache()->GlobalFileOptions();
    return AConn->ExecuteQuery(QStringLiteral("SELECT * FROM %1").arg(ATableName), TqvDataSetType::dstReader);
}

} // namespace

// ---- TSerializedPasswordsStream -------------------------------------------------------------

void TSerializedPasswordsStream::WriteRecord(int32_t AID, const QString& AText)
{
    // The text is encoded first because the length field counts bytes, not characters, and the two
    // differ in a multi-byte code page. ID 5 with "abc" takes 11 bytes: 05 00 00 00, 03 00 00 00,
    // 61 62 63.
    const QByteArray text = TAnsiCodePage::Encode(AText);
    AppendInt32(FData, AID);
    AppendInt32(FData, static_cast<int32_t>(text.size()));
    FData.append(text);
}

bool TSerializedPasswordsStream::ReadRecord(int32_t& AID, QString& AText)
{
    // No bytes left is the regular end and returns false. One to seven bytes cannot hold the ID
    // and the length, so they count as damage and raise an error.
    const qint64 left = FData.size() - FPosition;
    if (left <= 0)
        return false;
    if (left < 8)
        throw EInOutError(QStringLiteral("Stream read error"));
    AID = qFromLittleEndian<qint32>(FData.constData() + FPosition);
    const int32_t length = qFromLittleEndian<qint32>(FData.constData() + FPosition + 4);
    FPosition += 8;
    // A zero or negative length stands for empty text. FPosition is already behind the eight
    // header bytes, so the next call starts at the following record.
    if (length <= 0) {
        AText.clear();
        return true;
    }
    // A length beyond the remaining data is an error, not a shortened text: with 3 bytes left, a
    // length of 10 throws.
    if (length > FData.size() - FPosition)
        throw EInOutError(QStringLiteral("Stream read error"));
    AText = TAnsiCodePage::Decode(FData.mid(FPosition, length));
    FPosition += length;
    return true;
}

// ---- TXoSerializedPasswords ---------------------------------------------------------------------

TXoSerializedPasswords::TXoSerializedPasswords(TqvConnectionBase* AConn, const QString& ASerializedPasswordsFieldName)
    : FConn(AConn), FSerializedPasswordsFieldName(ASerializedPasswordsFieldName),
      FPasswords(std::make_unique<TIntegerStringMap>())
{
    FPasswords->SetSorted(true);
    // Taken here so that a blob created while a file is open can be decrypted by the Load call
    // that follows construction.
    if (TXoDBFileBase* file = TXoDBFileBase::Sole(false))
        FMainPassword = file->Password();
}

TXoSerializedPasswords::~TXoSerializedPasswords() = default;

QString TXoSerializedPasswords::GetPassword(int32_t AID) const
{
    return FPasswords->GetValueByKey(AID);
}

void TXoSerializedPasswords::SetPassword(int32_t AID, const QString& APassword)
{
    FPasswords->SetValueOfKey(AID, APassword);
}

void TXoSerializedPasswords::DeletePassword(int32_t AID)
{
    FPasswords->DeleteByKey(AID);
}

void TXoSerializedPasswords::Clear()
{
    FPasswords->Clear();
}

int32_t TXoSerializedPasswords::RowSecretSeed()
{
    // The older Access files scrambled their secrets under the seed that every
    // data-file format shares.
    return TXoFirebirdDBFile::FileEncryptionSeed;
}

QByteArray TXoSerializedPasswords::EncryptPasswords(const TIntegerStringMap& APasswords, const QString& AMainPassword)
{
    TSerializedPasswordsStream stream;
    stream.WriteRecord(TSerializedPasswordsStream::HeaderID, SHA1HexOfString(AMainPassword));
    // The map is const, so a list of its indexes is sorted instead, and the records go out in
    // ascending key order however the map holds them. Keys 7, 2, 5 at indexes 0, 1, 2 give the
    // order 1, 2, 0.
    std::vector<int> order(size_t(APasswords.Count()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int A, int B) { return APasswords.GetKeyByIndex(A) < APasswords.GetKeyByIndex(B); });
    for (const int index : order)
        stream.WriteRecord(APasswords.GetKeyByIndex(index), APasswords.GetValueByIndex(index));
    QByteArray plain = stream.Data();
    QBuffer source(&plain);
    source.open(QIODevice::ReadOnly);
    QByteArray blob;
    QBuffer dest(&blob);
    dest.open(QIODevice::WriteOnly);
    EncryptStream(source, dest, AMainPassword, true, TAESKeySize::ks256);
    return blob;
}

bool TXoSerializedPasswords::DecryptPasswords(const QByteArray& ABlob, const QString& AMainPassword,
                                              TIntegerStringMap& APasswords)
{
    APasswords.Clear();
    const bool sorted = APasswords.Sorted();
    // Sorting is off while the pairs are added; each return below puts the caller's setting back.
    APasswords.SetSorted(false);
    try {
        QByteArray cipher = ABlob;
        QBuffer source(&cipher);
        source.open(QIODevice::ReadOnly);
        QByteArray plain;
        QBuffer dest(&plain);
        dest.open(QIODevice::ReadWrite);
        DecryptStream(source, dest, AMainPassword, true, TAESKeySize::ks256);
        dest.close();
        TSerializedPasswordsStream stream(plain);
        int32_t id = 0;
        QString text;
        // Decrypting without an exception is not proof of the right password. The first record
        // must exist, carry HeaderID and hold the digest of this same password; otherwise the
        // result is false and the map stays empty.
        if (!stream.ReadRecord(id, text) || id != TSerializedPasswordsStream::HeaderID ||
            text != SHA1HexOfString(AMainPassword)) {
            APasswords.SetSorted(sorted);
            return false;
        }
        while (stream.ReadRecord(id, text))
            APasswords.SetValueOfKey(id, text);
    } catch (const std::exception&) {
        // A blob that does not decrypt or is cut short holds nothing readable:
        // the pairs read before the damage do not count either.
        APasswords.Clear();
        APasswords.SetSorted(sorted);
        return false;
    }
    APasswords.SetSorted(sorted);
    return true;
}

void TXoSerializedPasswords::Load(TqvConnectionBase* AConn, const QString& ASerializedPasswordsFieldName)
{
    // Connection and field are remembered even when nothing can be read, because the parameterless
    // Save writes to them.
    FConn = AConn;
    FSerializedPasswordsFieldName = ASerializedPasswordsFieldName;
    FPasswords->Clear();
    // A missing row, a missing field and a null field leave this false: they mean an empty list,
    // which may be saved. Only a failed read or decryption sets it.
    FUnreadable = false;
    if (!AConn)
        return;
    try {
        IDataSetSourcePtr row = OptionsRow(AConn, FSerializedPasswordsTableName);
        if (!row)
            return;
        row->First();
        if (row->Eof())
            return;
        const TField* field = row->DataSet()->FindField(FSerializedPasswordsFieldName);
        if (!field || field->IsNull())
            return;
        FUnreadable = !DecryptPasswords(field->AsBytes(), FMainPassword, *FPasswords);
    } catch (const std::exception&) {
        // The row could not be read: what it holds is unknown, so it must not
        // be written over with nothing.
        FPasswords->Clear();
        FUnreadable = true;
        ReportHandledError(QStringLiteral("reading the stored passwords of the data file"));
    }
}

// Fills the list from a table that holds one scrambled secret per row. FConn and the blob's field
// name are left alone, so a parameterless Save still goes to the blob chosen earlier.
void TXoSerializedPasswords::Load(TqvConnectionBase* AConn, const QString& APasswordTableName,
                                  const QString& APasswordFieldName)
{
    FPasswords->Clear();
    FUnreadable = false;
    if (!AConn)
        return;
    FPasswords->SetSorted(false);
    try {
        IDataSetSourcePtr rows =
            AConn->ExecuteQuery(QStringLiteral("SELECT C_ID, %1 FROM %2").arg(APasswordFieldName, APasswordTableName),
                                TqvDataSetType::dstReader);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const QString stored = rows->FieldByName(APasswordFieldName).AsString();
            const QString secret = TqvEncryption::Decode(stored, RowSecretSeed());
            // A stored value that does not unscramble would be lost if it were
            // carried over as empty text.
            if (secret.isEmpty() && !stored.isEmpty()) {
                FPasswords->Clear();
                FUnreadable = true;
                break;
            }
            FPasswords->SetValueOfKey(rows->FieldByName(QStringLiteral("C_ID")).AsInteger(), secret);
        }
    } catch (const std::exception&) {
        FPasswords->Clear();
        FUnreadable = true;
        ReportHandledError(QStringLiteral("reading the stored passwords of the data file"));
    }
    // Reached after a full read, after the break and after an exception alike. The early return
    // for a null connection comes before sorting is switched off.
    FPasswords->SetSorted(true);
}

void TXoSerializedPasswords::CheckReadable(const QString& AMessage) const
{
    if (FUnreadable)
        throw EXoSerializedPasswordsUnreadable(AMessage);
}

void TXoSerializedPasswords::Save(TqvConnectionBase* AConn, const QString& ASerializedPasswordsFieldName)
{
    // Comes before the transaction and the edit, so a refused save leaves the row untouched.
    CheckReadable(TXoRSStore::Sole()->SerializedPasswordsUnreadable());
    if (!AConn)
        return;
    TqvTransactionScope trans(*AConn);
    // The write goes to the table itself, not to the cached row that OptionsRow can hand to Load.
    IDataSetSourcePtr row = AConn->ExecuteQuery(QStringLiteral("SELECT * FROM %1").arg(FSerializedPasswordsTableName),
                                                TqvDataSetType::dstOnline);
    row->First();
    // No row is inserted when the table is empty; the function returns without a commit and
    // without an error.
    if (row->Eof())
        return;
    row->Edit();
    row->FieldByName(ASerializedPasswordsFieldName).SetAsBytes(EncryptPasswords(*FPasswords, FMainPassword));
    row->Post();
    trans.Commit();
}

void TXoSerializedPasswords::Save()
{
    if (FConn)
        Save(FConn, FSerializedPasswordsFieldName);
}

// ---- TXoModulePasswords -------------------------------------------------------------------------

bool TXoModulePasswords::HasPassword(TXoModuleKind AModule) const
{
    // A module has a password when empty input is not accepted. While the blob is unreadable
    // IsValidPassword refuses everything, so this returns true and the module counts as locked.
    return !IsValidPassword(AModule, QString());
}

bool TXoModulePasswords::IsValidPassword(TXoModuleKind AModule, const QString& APassword) const
{
    if (FUnreadable)
        return false;
    const QString stored = GetPassword(static_cast<int32_t>(AModule));
    // Without a stored digest only empty input is valid; any other text is refused.
    if (stored.isEmpty())
        return APassword.isEmpty();
    return stored == SHA1HexOfString(APassword);
}

void TXoModulePasswords::ChangePassword(TXoModuleKind AModule, const QString& ANewPassword)
{
    CheckReadable(TXoRSStore::Sole()->ModulePasswordsUnreadable());
    // Only the digest goes into the list, and only in memory: a Save has to follow for the change
    // to reach the file.
    SetPassword(static_cast<int32_t>(AModule), SHA1HexOfString(ANewPassword));
}

void TXoModulePasswords::SetLastLoginPassword(TXoModuleKind AModule, const QString& APassword)
{
    // Nothing is checked here. A wrong password is stored as well, but its digest does not match
    // in AlreadyLoggedIn, so the module stays locked.
    FLastLoginPasswords[static_cast<size_t>(AModule)] = SHA1HexOfString(APassword);
}

bool TXoModulePasswords::AlreadyLoggedIn(TXoModuleKind AModule) const
{
    if (FUnreadable)
        return false;
    // The remembered digest is compared with the one in the list now, so changing a module's
    // password ends the earlier login until the new password is passed to SetLastLoginPassword.
    return FLastLoginPasswords[static_cast<size_t>(AModule)] == GetPassword(static_cast<int32_t>(AModule));
}

bool TXoModulePasswords::NeedsLogIn(TXoModuleKind AModule) const
{
    return HasPassword(AModule) && !AlreadyLoggedIn(AModule);
}

void TXoModulePasswords::ClearLastLoginPasswords()
{
    for (QString& digest : FLastLoginPasswords)
        digest.clear();
}

// ---- TXoSerializedPasswordsManager ------------------------------------------------------------------

namespace {

TSoleHolder<TXoSerializedPasswordsManager>& ManagerHolder()
{
    static TSoleHolder<TXoSerializedPasswordsManager> holder;
    return holder;
}

} // namespace

TXoSerializedPasswordsManager* TXoSerializedPasswordsManager::Sole(bool ACreate)
{
    return ManagerHolder().Get(ACreate);
}

void TXoSerializedPasswordsManager::Register()
{
    TXoDBFileBase::RegisterObserver(Sole());
}

TXoSerializedPasswordsManager::~TXoSerializedPasswordsManager()
{
    // The observer was registered as a plain pointer, so it has to be withdrawn before the object
    // is gone.
    TXoDBFileBase::UnregisterObserver(this);
}

template <class T> T* TXoSerializedPasswordsManager::Get(std::unique_ptr<T>& ABlob, const char* AFieldName)
{
    if (!ABlob) {
        TXoDBFileBase* file = TXoDBFileBase::Sole(false);
        TqvConnectionBase* conn = file && file->Active() ? file->Conn() : nullptr;
        const QString field = QString::fromLatin1(AFieldName);
        // The blob is built and loaded in a local pointer and moved into the member last. If Load
        // throws, the member stays empty and the next call tries again. With no active file the
        // connection is null, which gives an empty list.
        auto blob = std::make_unique<T>(conn, field);
        blob->Load(conn, field);
        ABlob = std::move(blob);
    }
    return ABlob.get();
}

TXoSerializedPasswords* TXoSerializedPasswordsManager::GetPasswordSerializedPasswords()
{
    // Each getter pairs its own member with its own field; two members on one field would
    // overwrite each other's list.
    return Get(FPasswordSerializedPasswords, "C_P1");
}

TXoSerializedPasswords* TXoSerializedPasswordsManager::GetSoftRegSerializedRegCodes()
{
    return Get(FSoftRegSerializedRegCodes, "C_P2");
}

TXoSerializedPasswords* TXoSerializedPasswordsManager::GetEmailAccountSerializedIncomingPasswords()
{
    return Get(FEmailAccountSerializedIncomingPasswords, "C_P3");
}

TXoSerializedPasswords* TXoSerializedPasswordsManager::GetEmailAccountSerializedOutgoingPasswords()
{
    return Get(FEmailAccountSerializedOutgoingPasswords, "C_P4");
}

TXoSerializedPasswords* TXoSerializedPasswordsManager::GetFTPAccountSerializedPasswords()
{
    return Get(FFTPAccountSerializedPasswords, "C_P5");
}

TXoSerializedPasswords* TXoSerializedPasswordsManager::GetFavoriteURLSerializedPasswords()
{
    return Get(FFavoriteURLSerializedPasswords, "C_P6");
}

TXoModulePasswords* TXoSerializedPasswordsManager::GetModulePasswords()
{
    return Get(FModulePasswords, "C_P7");
}

// Hands the new password to the blobs that exist already; their next Save encrypts under it. A
// blob not yet requested needs nothing here, since its constructor takes the password from the
// file.
void TXoSerializedPasswordsManager::DBFilePasswordChanged(const QString& ANewPassword)
{
    for (TXoSerializedPasswords* blob :
         {static_cast<TXoSerializedPasswords*>(FPasswordSerializedPasswords.get()), FSoftRegSerializedRegCodes.get(),
          FEmailAccountSerializedIncomingPasswords.get(), FEmailAccountSerializedOutgoingPasswords.get(),
          FFTPAccountSerializedPasswords.get(), FFavoriteURLSerializedPasswords.get(),
          static_cast<TXoSerializedPasswords*>(FModulePasswords.get())})
        if (blob)
            blob->SetMainPassword(ANewPassword);
}

// Nothing to do on opening, because Get loads each blob when it is first asked for.
void TXoSerializedPasswordsManager::DBFileOpened(TXoDBFileBase* /*ADBFile*/) {}

void TXoSerializedPasswordsManager::DBFileClosing(TXoDBFileBase* ADBFile)
{
    // The blobs hold the connection of the current file, so they must go when that file closes;
    // the closing of another file leaves them in place.
    if (ADBFile == TXoDBFileBase::Sole(false))
        FreeAll();
}

// The getters return plain pointers to these objects, so a caller must not keep one past this
// call. The next request builds and loads a new blob.
void TXoSerializedPasswordsManager::FreeAll()
{
    FPasswordSerializedPasswords.reset();
    FSoftRegSerializedRegCodes.reset();
    FEmailAccountSerializedIncomingPasswords.reset();
    FEmailAccountSerializedOutgoingPasswords.reset();
    FFTPAccountSerializedPasswords.reset();
    FFavoriteURLSerializedPasswords.reset();
    FModulePasswords.reset();
}
