/*
 * Reads Access data files of two formats and never writes to them: creating, compacting, repairing
 * or changing the password ends in an exception. Opening runs through OpenConn, which finds the
 * form of the password the file accepts, and then CheckDBFile, which tests flag and version, wraps
 * the connection's source if the revision is old, and checks the password record last. The
 * wrapping source corrects tables in memory, once each on first use, so later queries see the
 * shape of the newest revision while the file stays as it was. Secrets that cannot be carried over
 * are collected during that shaping and handed to the file object. The registration at the end
 * puts both classes into the upgrade chain and installs the opener used for repairs.
 */
#include "XoAccessDBFile.h"

#include "StateKeepers.h"
#include "XoDBFileUpgrader.h"
#include "XoFirebirdDBFile.h"
#include "XoMultiLang.h"
#include "XoSerializedPasswords.h"
#include "qvADOConnection.h"
#include "qvEncryption.h"
#include "qvErrorReport.h"
#include "qvMultiLang.h"
#include "qvRichViewUtils.h"
#include "qvSHA1Facade.h"

#include <QRegularExpression>
#include <QUuid>

namespace {

// The factory lives in a function-local static, so it is built on first use and does not depend on
// the initialisation order of other units. The second static exists to run KeepState exactly once.
TXo2AccessDBFile::TUpgraderFactory& Format1UpgraderFactory()
{
    static TXo2AccessDBFile::TUpgraderFactory factory;
    [[maybe_unused]] static const bool kept = KeepState(factory);
    return factory;
}

// The null date of the date editor, which earlier revisions stored for "no date".
constexpr double KEditorNullDate = -700000.0;

// Gives -1 for a column the table lacks, and callers must test for that before indexing a row. The
// result indexes the cells of a row as well, because columns and cells are kept in the same order.
int ColumnIndex(const TAccessColumns& AColumns, const char* AName)
{
    for (int i = 0; i < AColumns.size(); ++i)
        if (AColumns[i].Name().compare(QLatin1String(AName), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Wider than IsNullCell: an empty string counts too. It decides whether a secret is worth listing
// as lost, since an empty one loses nothing.
bool IsBlank(const QVariant& AValue)
{
    return IsNullCell(AValue) || AValue.toString().isEmpty();
}

// The columns that revisions after 2.0.0 added, with their types.
struct TAddedColumn {
    const char* TableName;
    const char* FieldName;
    TFieldType DataType;
};

// Shape looks for each of these by name and not by revision, so a column that is already there is
// left alone. Missing ones are appended in the order of this list.
const QList<TAddedColumn>& AddedColumns()
{
    static const QList<TAddedColumn> columns = {
        {"T_FileOptions", "C_OtherOptions", TFieldType::ftBlob},
        {"T_FileOptions", "C_P1", TFieldType::ftBlob},
        {"T_FileOptions", "C_P2", TFieldType::ftBlob},
        {"T_FileOptions", "C_P3", TFieldType::ftBlob},
        {"T_FileOptions", "C_P4", TFieldType::ftBlob},
        {"T_FileOptions", "C_P5", TFieldType::ftBlob},
        {"T_FileOptions", "C_P6", TFieldType::ftBlob},
        {"T_FileOptions", "C_P7", TFieldType::ftBlob},
        {"T_FileOptions", "C_GlobalSearchResultGridViewSetting", TFieldType::ftWideMemo},
        {"T_Diary", "C_ContentPlainText", TFieldType::ftWideMemo},
        {"T_Note", "C_ContentPlainText", TFieldType::ftWideMemo},
        {"T_Task", "C_RecurrenceRemindType", TFieldType::ftSmallint},
        {"T_Event", "C_LastDismissedScheduledTime", TFieldType::ftDateTime},
    };
    return columns;
}

} // namespace

// ---- TXoAccessDBFileSettings ------------------------------------------------------------------

QString TXoAccessDBFileSettings::Format1PasswordPrefix()
{
    return QStringLiteral("vqmr");
}

QString TXoAccessDBFileSettings::Format2PasswordSalt()
{
    return QStringLiteral("k#w^");
}

// Writing and reading the check record must use the same seed; with another value, records already
// stored in files no longer decode.
int32_t TXoAccessDBFileSettings::PasswordCheckRecordSeed()
{
    return 4801;
}

// ---- TXoAccessDBFile --------------------------------------------------------------------------

QString TXoAccessDBFile::GetFileFlag() const
{
    return QString::fromLatin1(FileFlagGUID);
}

QString TXoAccessDBFile::GetFixedPasswordPart() const
{
    return TXoAccessDBFileSettings::Format1PasswordPrefix();
}

// Here the fixed part goes before the password, while the format 2 class appends its own and
// hashes the result. That class still calls this method for the last of its fallback forms.
QString TXoAccessDBFile::GetRealPassword(const QString& APassword) const
{
    return TXoAccessDBFileSettings::Format1PasswordPrefix() + APassword;
}

int32_t TXoAccessDBFile::GetEncryptionSeed() const
{
    return TXoFirebirdDBFile::FileEncryptionSeed;
}

std::unique_ptr<TqvConnectionBase> TXoAccessDBFile::CreateConn()
{
    return std::make_unique<TqvAccessConnection>();
}

// Always throws, so the overrides that call it never return normally.
void TXoAccessDBFile::RaiseReadOnly()
{
    throw EXoDBFileException(TXoRSStore::Sole()->AccessDBFilesReadOnly());
}

void TXoAccessDBFile::CreateDBFile(const QString& /*AFilePathName*/, const QString& /*APassword*/)
{
    RaiseReadOnly();
}

void TXoAccessDBFile::CreateTables(TqvConnectionBase* /*AConn*/)
{
    RaiseReadOnly();
}

void TXoAccessDBFile::DoChangeFilePassword(const QString&, const QString&, const QString&, const QString&,
                                           const QString&)
{
    RaiseReadOnly();
}

void TXoAccessDBFile::DoCompact(const QString&, const QString&, const QString&, const QString&, const QString&)
{
    RaiseReadOnly();
}

void TXoAccessDBFile::DoRepair(const QString&, const QString&, const QString&, const QString&, const QString&)
{
    RaiseReadOnly();
}

// Format 1 has no corrections between revisions. The format 2 class overrides this with the real
// work.
void TXoAccessDBFile::ApplyMinorUpgrade(TqvADOConnection* /*AConn*/, int32_t /*AMajor*/, int32_t /*AMinor*/,
                                        int32_t /*ARevision*/, const QString& /*APassword*/)
{
}

// The order matters: format and version first, then the minor upgrade, then the password. For a
// revision below 2 it is the minor upgrade that supplies the check record CheckPassword looks for,
// so checking earlier would find none and refuse the file.
void TXoAccessDBFile::CheckDBFile(TqvConnectionBase* AConn, const QString& APassword, const QString& /*AUsername*/,
                                  const QString& /*AServer*/, const QString& ACloudAccountID)
{
    // Cleared first so that a failed check does not leave the values of a file opened before.
    FStoredMajorVer = FStoredMinorVer = FStoredRevisionVer = 0;
    FNotClosedCleanly = false;
    try {
        // The minor upgrade swaps the connection's source, which needs this connection type. Any
        // other connection, or a null one, is reported as an invalid format.
        auto* conn = dynamic_cast<TqvADOConnection*>(AConn);
        if (!conn)
            throw EqvDBInvalidFileFormat(TqvRSStore::Sole()->InvalidFileFormat());
        const TCommon common(AConn->ExecuteQuery(QStringLiteral("SELECT * FROM T_Common"), TqvDataSetType::dstReader));
        const int32_t major = common.MajorVer();
        const int32_t minor = common.MinorVer();
        // The major number decides and the minor one counts only when the majors are equal. For a
        // class at 2.0, a file of 2.1 or 3.0 is newer and is refused, while 1.9 is older and asks
        // for an upgrade. The revision plays no part here.
        const bool newer = major > GetMajorVer() || (major == GetMajorVer() && minor > GetMinorVer());
        if (!common.HasRow() || common.FileFlag() != GetFileFlag() || !common.CreateOK() || newer)
            throw EqvDBInvalidFileFormat(TqvRSStore::Sole()->InvalidFileFormat());
        // An older format is never read as this one: the upgrade chain opens it
        // with its own class.
        if (major < GetMajorVer() || (major == GetMajorVer() && minor < GetMinorVer()))
            throw EXoDBFileNeedUpgrade();
        FStoredMajorVer = major;
        FStoredMinorVer = minor;
        FStoredRevisionVer = common.RevisionVer();
        // Works on the source behind the connection, so the queries of CheckPassword below already
        // see the corrected tables.
        if (CanMinorUpgrade(major, minor, FStoredRevisionVer))
            ApplyMinorUpgrade(conn, major, minor, FStoredRevisionVer, APassword);
        CheckPassword(AConn, APassword, ACloudAccountID);
        // Set last, so a file that fails the password check is not reported as left open.
        FNotClosedCleanly = !common.CloseOK();
    } catch (const std::exception&) {
        // Whatever is thrown above passes through here, including the request for an upgrade.
        // OpenAndClose catches EXoDBFileNeedUpgrade by type, so that type has to survive this
        // call.
        RaiseCheckError();
    }
}

// ---- TXo2AccessDBFile -------------------------------------------------------------------------

void TXo2AccessDBFile::SetUpgraderFactory(TUpgraderFactory AFactory)
{
    Format1UpgraderFactory() = std::move(AFactory);
}

// Returns null when no factory has been set, so the caller must be ready for that.
std::unique_ptr<IDBFileUpgrader>
TXo2AccessDBFile::UpgradeFromFileOfPreviousVer(const TCreateXoDBFileProc& AOriginalDBFile, const QString& AOriginalFile,
                                               const QString& ATargetFile) const
{
    // A local copy keeps the callable alive even if the factory is replaced while it runs.
    const TUpgraderFactory factory = Format1UpgraderFactory();
    return factory ? factory(AOriginalDBFile, AOriginalFile, ATargetFile) : nullptr;
}

// One entry per column, so a table with two secrets appears twice. Shape clears the columns named
// here in files of a revision below 2, and ApplyMinorUpgrade uses the list to decide which tables
// to read at once.
const QList<TXo2AccessDBFile::TSecretColumn>& TXo2AccessDBFile::SecretColumns()
{
    static const QList<TSecretColumn> columns = {
        {"T_Password", "C_Password", "C_P1"},
        {"T_SoftRegCode", "C_RegCode", "C_P2"},
        {"T_EmailAccount", "C_IncomingPassword", "C_P3"},
        {"T_EmailAccount", "C_OutgoingPassword", "C_P4"},
        {"T_FTPAccount", "C_Password", "C_P5"},
        {"T_FavoriteURL", "C_Password", "C_P6"},
    };
    return columns;
}

QString TXo2AccessDBFile::GetFixedPasswordPart() const
{
    return TXoAccessDBFileSettings::Format2PasswordSalt();
}

// The salt follows the password, and the text of the hash is cut to its first ten characters. The
// uncut text is tried as an older form.
QString TXo2AccessDBFile::GetRealPassword(const QString& APassword) const
{
    return SHA1ShortOfString(APassword + TXoAccessDBFileSettings::Format2PasswordSalt()).left(10);
}

// The order is the order of trial in OpenConn: the uncut hash, then the prefixed password of
// format 1.
QStringList TXo2AccessDBFile::GetOlderRealPasswords(const QString& APassword) const
{
    return {SHA1ShortOfString(APassword + TXoAccessDBFileSettings::Format2PasswordSalt()),
            TXoAccessDBFile::GetRealPassword(APassword)};
}

// Tries up to three forms: the cut hash, the whole hash and the prefixed password. Only a refused
// password leads to the next form; any other failure, such as a file that cannot be opened, leaves
// at once.
void TXo2AccessDBFile::OpenConn(const QString& ADataSource, const QString& APassword, TqvConnectionBase* AConn)
{
    QStringList forms{GetRealPassword(APassword)};
    forms << GetOlderRealPasswords(APassword);
    for (qsizetype i = 0; i < forms.size(); ++i) {
        try {
            AConn->Open(ADataSource, QString(), forms[i], Exclusive());
            // Remembered only after success, so it holds the form this file really accepted.
            FOpenedRealPassword = forms[i];
            return;
        } catch (const EqvDBInvalidPassword&) {
            // After the last form the connection's own exception goes on to the caller, so a wrong
            // password surfaces as EqvDBInvalidPassword.
            if (i + 1 == forms.size())
                throw;
        }
    }
}

// Builds a single record with the header's ID and the hex SHA-1 of the password, then encodes the
// bytes in place. ReadPasswordCheckRecord undoes these steps in reverse, so the two must change
// together.
QByteArray TXo2AccessDBFile::MakePasswordCheckRecord(const QString& APassword)
{
    TSerializedPasswordsStream stream;
    stream.WriteRecord(TSerializedPasswordsStream::HeaderID, SHA1HexOfString(APassword));
    QByteArray data = stream.Data();
    TqvEncryption::Encode(data.data(), data.size(), TXoAccessDBFileSettings::PasswordCheckRecordSeed());
    return data;
}

// Tells apart four outcomes, because a missing or undecodable record is not the same as a wrong
// password. Only a record that decodes into a well-formed digest can give pcMatches or pcDiffers.
TXo2AccessDBFile::TPasswordCheck TXo2AccessDBFile::ReadPasswordCheckRecord(const QVariant& AStored,
                                                                           const QString& APassword)
{
    if (IsNullCell(AStored))
        return TPasswordCheck::pcMissing;
    QByteArray data = AStored.toByteArray();
    TqvEncryption::Decode(data.data(), data.size(), TXoAccessDBFileSettings::PasswordCheckRecordSeed());
    TSerializedPasswordsStream stream(data);
    int32_t id = 0;
    QString digest;
    try {
        if (!stream.ReadRecord(id, digest))
            return TPasswordCheck::pcUnreadable;
    } catch (const std::exception&) {
        // Cut short or scrambled with another seed: a record this program cannot read.
        return TPasswordCheck::pcUnreadable;
    }
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{40}$"));
    // Decoding with the wrong seed can still yield something that parses as a record. Requiring
    // the header's ID and exactly 40 hex digits keeps such bytes from being taken for the digest
    // of another password.
    if (id != TSerializedPasswordsStream::HeaderID || !hex.match(digest).hasMatch())
        return TPasswordCheck::pcUnreadable;
    return digest == SHA1HexOfString(APassword) ? TPasswordCheck::pcMatches : TPasswordCheck::pcDiffers;
}

// A plain yes or no that does not throw for a failed query: the error is reported and counts as
// no. Only pcMatches gives true.
bool TXo2AccessDBFile::CheckPasswordRecord(TqvConnectionBase* AConn, const QString& APassword)
{
    try {
        IDataSetSourcePtr rows =
            AConn->ExecuteQuery(QStringLiteral("SELECT * FROM T_FileOptions"), TqvDataSetType::dstReader);
        rows->First();
        if (rows->Eof())
            return false;
        const TField* field = rows->DataSet()->FindField(QStringLiteral("C_OtherOptions"));
        return field && ReadPasswordCheckRecord(field->Value(), APassword) == TPasswordCheck::pcMatches;
    } catch (const std::exception&) {
        ReportHandledError(QStringLiteral("reading the password check of an Access data file"));
        return false;
    }
}

void TXo2AccessDBFile::CheckPassword(TqvConnectionBase* AConn, const QString& APassword,
                                     const QString& /*ACloudAccountID*/)
{
    IDataSetSourcePtr rows =
        AConn->ExecuteQuery(QStringLiteral("SELECT * FROM T_FileOptions"), TqvDataSetType::dstReader);
    rows->First();
    // A table without rows and a table without the column both stay at pcMissing, which is refused
    // below unless the file is open for repair.
    TPasswordCheck check = TPasswordCheck::pcMissing;
    if (!rows->Eof())
        if (const TField* field = rows->DataSet()->FindField(QStringLiteral("C_OtherOptions")))
            check = ReadPasswordCheckRecord(field->Value(), APassword);
    switch (check) {
    case TPasswordCheck::pcMatches:
    case TPasswordCheck::pcUnreadable:
        return;
    case TPasswordCheck::pcDiffers:
    case TPasswordCheck::pcMissing:
        // In repair mode the record would be written anew; reading the file
        // for the repair's check needs no record.
        if (!RepairMode())
            throw EqvDBInvalidPassword(TqvRSStore::Sole()->InvalidPassword());
        return;
    }
}

void TXo2AccessDBFile::ApplyMinorUpgrade(TqvADOConnection* AConn, int32_t /*AMajor*/, int32_t /*AMinor*/,
                                         int32_t ARevision, const QString& APassword)
{
    // The present source is taken before SetSource replaces it, so the wrapper reads from the file
    // and not from itself.
    auto source =
        std::make_shared<TXo2AccessUpgradedSource>(AConn->Source(), ARevision, APassword, GetEncryptionSeed());
    AConn->SetSource(source);
    // The secret columns are shaped now, so the list is whole once the file is open.
    for (const TSecretColumn& column : SecretColumns())
        if (source->HasTable(QString::fromLatin1(column.TableName)))
            source->ReadTable(QString::fromLatin1(column.TableName));
    // Taken after the loop because the list grows as tables are shaped. T_EmailAccount is read
    // twice there, but the second read comes from the cache and adds no entries.
    FUnreadableSecrets = source->UnreadableSecrets();
}

// ---- TXo2AccessUpgradedSource -----------------------------------------------------------------

TXo2AccessUpgradedSource::TXo2AccessUpgradedSource(IAccessSourcePtr ASource, int32_t ARevision,
                                                   const QString& APassword, int32_t AEncryptionSeed)
    : FSource(std::move(ASource)), FRevision(ARevision), FPassword(APassword), FEncryptionSeed(AEncryptionSeed)
{
}

QList<TXo2AccessDBFile::TUnreadableSecret> TXo2AccessUpgradedSource::UnreadableSecrets()
{
    return FUnreadableSecrets;
}

// Goes through the shaped table so that the columns agree with the rows ReadTable gives, added
// ones included. The first call for a table therefore reads all of it.
TAccessColumns TXo2AccessUpgradedSource::Columns(const QString& ATableName)
{
    return Shaped(ATableName).Columns;
}

std::unique_ptr<TAccessRowSet> TXo2AccessUpgradedSource::ReadTable(const QString& ATableName)
{
    const TTable& table = Shaped(ATableName);
    return std::make_unique<TAccessRowSet>(table.Columns, table.Rows);
}

// Each table is read and shaped once, then kept under its upper-case name, so "t_note" and
// "T_Note" share one entry. Shaping twice would give default folders other names and list lost
// secrets again. The map holds pointers, so a returned reference stays valid when more tables are
// added.
TXo2AccessUpgradedSource::TTable& TXo2AccessUpgradedSource::Shaped(const QString& ATableName)
{
    const QString key = ATableName.toUpper();
    auto it = FTables.find(key);
    if (it != FTables.end())
        return *it.value();
    auto table = std::make_shared<TTable>(FSource->ReadTableValues(ATableName));
    Shape(table->Name, *table);
    // Stored only after shaping has succeeded; if that throws, the next request starts again from
    // the source.
    FTables.insert(key, table);
    return *table;
}

// The steps add up by revision: a file of revision 0 passes through every block, one of revision 2
// only through the added columns and the last block. Added columns come first because later blocks
// fill some of them, such as C_OtherOptions and C_ContentPlainText.
void TXo2AccessUpgradedSource::Shape(const QString& ATableName, TTable& ATable)
{
    auto is = [&ATableName](const char* AName) {
        return ATableName.compare(QLatin1String(AName), Qt::CaseInsensitive) == 0;
    };

    // Columns a later revision added read as null.
    for (const TAddedColumn& added : AddedColumns()) {
        if (!is(added.TableName) || ColumnIndex(ATable.Columns, added.FieldName) >= 0)
            continue;
        // The column and one null cell per row are appended together; otherwise the indexes from
        // ColumnIndex would run past the end of the rows.
        ATable.Columns << TFieldDef(QString::fromLatin1(added.FieldName), added.DataType);
        for (QVariantList& row : ATable.Rows)
            row << QVariant();
    }

    if (FRevision < 1 && is("T_Folder")) {
        // Default folders get a unique name and no children.
        const int id = ColumnIndex(ATable.Columns, "C_ID");
        const int isDefault = ColumnIndex(ATable.Columns, "C_IsDefault");
        const int name = ColumnIndex(ATable.Columns, "C_Name");
        const int parent = ColumnIndex(ATable.Columns, "C_ParentID");
        QList<int> keys;
        if (id >= 0 && isDefault >= 0 && name >= 0)
            for (QVariantList& row : ATable.Rows)
                if (!IsNullCell(row[isDefault]) && row[isDefault].toBool()) {
                    row[name] = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
                    // Keys are collected in a first pass and the children handled in a second,
                    // since a child may stand before its parent. With default folder 7, a folder
                    // 12 whose parent is 7 ends up with a null parent and so at the top level.
                    keys << row[id].toInt();
                }
        // No default folder, no change (the statement would have an empty key list).
        if (!keys.isEmpty() && parent >= 0)
            for (QVariantList& row : ATable.Rows)
                if (!IsNullCell(row[parent]) && keys.contains(row[parent].toInt()))
                    row[parent] = QVariant();
    }

    if (FRevision < 2) {
        if (is("T_EmailAccount")) {
            const int incoming = ColumnIndex(ATable.Columns, "C_IncomingPassword");
            const int outgoing = ColumnIndex(ATable.Columns, "C_OutgoingPassword");
            if (incoming >= 0 && outgoing >= 0)
                for (QVariantList& row : ATable.Rows)
                    if (!IsNullCell(row[outgoing]) &&
                        row[outgoing].toString().compare(
                            TqvEncryption::Encode(row[incoming].toString(), FEncryptionSeed), Qt::CaseInsensitive) == 0)
                        row[outgoing] = row[incoming];
        }
        if (is("T_FileOptions")) {
            const int other = ColumnIndex(ATable.Columns, "C_OtherOptions");
            // Only the first row gets a record, which is the row CheckPassword reads. It is made
            // from the password given on opening, so the check that follows finds a match.
            if (other >= 0 && !ATable.Rows.empty())
                ATable.Rows.front()[other] = TXo2AccessDBFile::MakePasswordCheckRecord(FPassword);
        }
        // The secrets of these files were scrambled in a form that cannot be
        // read back: never carried over as text, listed instead.
        for (const TXo2AccessDBFile::TSecretColumn& secret : TXo2AccessDBFile::SecretColumns()) {
            if (!is(secret.TableName))
                continue;
            const int id = ColumnIndex(ATable.Columns, "C_ID");
            const int column = ColumnIndex(ATable.Columns, secret.FieldName);
            if (column < 0)
                continue;
            for (QVariantList& row : ATable.Rows) {
                // Listed before the cell is cleared, as the text is gone afterwards. Key 0 stands
                // in when the table has no C_ID column.
                if (!IsBlank(row[column]))
                    FUnreadableSecrets << TXo2AccessDBFile::TUnreadableSecret{ATableName, id >= 0 ? row[id].toInt() : 0,
                                                                              QString::fromLatin1(secret.FieldName)};
                // Blank cells are cleared too, so the whole column reads as null.
                row[column] = QVariant();
            }
        }
    }

    if (FRevision < 4) {
        if (is("T_Contact"))
            for (const char* field : {"C_Birthday", "C_Anniversary"}) {
                // A cell equal to -700000 becomes null and other dates stay. The value is a whole
                // number that a double holds exactly, so comparing with == is sound.
                const int column = ColumnIndex(ATable.Columns, field);
                if (column >= 0)
                    for (QVariantList& row : ATable.Rows)
                        if (!IsNullCell(row[column]) && row[column].toDouble() == KEditorNullDate)
                            row[column] = QVariant();
            }
        if (is("T_Diary") || is("T_Note")) {
            const int plain = ColumnIndex(ATable.Columns, "C_ContentPlainText");
            const int content = ColumnIndex(ATable.Columns, "C_Content");
            if (plain >= 0 && content >= 0)
                for (QVariantList& row : ATable.Rows) {
                    // Plain text that is already stored is kept, and a row without content has
                    // nothing to derive it from. If the column was only just added, every row with
                    // content is worked on.
                    if (!IsNullCell(row[plain]) || IsNullCell(row[content]))
                        continue;
                    // Documents this program cannot read keep no plain text
                    // rather than an invented empty one.
                    const QString text = TRichViewUtils::GetPlainText(row[content].toByteArray(), true);
                    if (!text.isEmpty())
                        row[plain] = text;
                }
        }
    }
}

// ---- TXoAccessDBFileOpener --------------------------------------------------------------------

void TXoAccessDBFileOpener::OpenAndClose(const QString& AFile, const QString& APassword, bool ARepairMode)
{
    // Repair mode and sharing must be set before Open, because OpenConn and CheckPassword consult
    // them while opening. The file object is destroyed at the end of each call.
    auto open = [&](TDBFileClass AClass) {
        std::unique_ptr<TXoDBFileBase> file = AClass->Create();
        file->SetRepairMode(ARepairMode);
        file->SetExclusive(false);
        file->Open(AFile, APassword);
        file->TempClose();
    };
    // Format 2 is tried first, and only its request for an upgrade leads to format 1. Other
    // failures, a wrong password among them, reach the caller, as does any failure of the second
    // attempt.
    try {
        open(TXo2AccessDBFile::ClassType());
    } catch (const EXoDBFileNeedUpgrade&) {
        open(TXoAccessDBFile::ClassType());
    }
}

// The chain positions follow the age of the formats, with format 1 at 0 and format 2 at 1. Setting
// the opener returns the one it replaced; if there was one, it is put straight back.
void RegisterXoAccessDBFileUnit()
{
    TXoDBFileUpgrader::SetChainClass(0, TXoAccessDBFile::ClassType());
    TXoDBFileUpgrader::SetChainClass(1, TXo2AccessDBFile::ClassType());
    // An opener installed before (a test's) stays.
    if (std::shared_ptr<IXoAccessDBFileOpener> previous =
            TXoDBFileRepairer::SetAccessDBFileOpener(std::make_shared<TXoAccessDBFileOpener>()))
        TXoDBFileRepairer::SetAccessDBFileOpener(std::move(previous));
}
