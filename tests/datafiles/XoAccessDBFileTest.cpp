// The Access data files (formats 1 and 2) read through the Access reader:
// class values and Jet passwords, opening with the current and older password
// forms, the password check record, the revision upgrade applied to rows as
// they are read, refused writes, the repair's opener, and a real Jet file read
// end to end.

#include "JetFileWriter.h"
#include "XoDBFileTestSupport.h"

#include "Format.h"
#include "XoAccessDBFile.h"
#include "XoDBFileUpgrader.h"
#include "XoMultiLang.h"
#include "XoSerializedPasswords.h"
#include "qvADOConnection.h"
#include "qvEncryption.h"
#include "qvMultiLang.h"
#include "qvRichViewUtils.h"
#include "qvSHA1Facade.h"
#include "MemAccessSource.h"

#include <QFileInfo>
#include <QTextDocument>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using ft = TFieldType;

// A format-2 file in memory: the tables the checks and the revision steps read.
std::shared_ptr<TMemAccessSource> Format2File(const QString& AName, const QString& APassword, int ARevision = 8)
{
    auto file = std::make_shared<TMemAccessSource>(AName);
    TXo2AccessDBFile format2;
    // The file is locked with the Jet password derived from the user's password, not with that
    // password itself. Tests that need another form replace it afterwards.
    file->SetDatabasePassword(format2.GetRealPassword(APassword));
    file->AddTable(QStringLiteral("T_Common"), {TFieldDef(QStringLiteral("C_ID"), ft::ftInteger),
                                                TFieldDef(QStringLiteral("C_FileFlag"), ft::ftWideString, 255),
                                                TFieldDef(QStringLiteral("C_MajorVer"), ft::ftInteger),
                                                TFieldDef(QStringLiteral("C_MinorVer"), ft::ftInteger),
                                                TFieldDef(QStringLiteral("C_RevisionVer"), ft::ftInteger),
                                                TFieldDef(QStringLiteral("C_CreateOK"), ft::ftBoolean),
                                                TFieldDef(QStringLiteral("C_CloseOK"), ft::ftBoolean)});
    // The values follow the order of the columns above: key, file flag, version 2.0 with the
    // wanted revision, then both state flags set.
    file->AddRow(QStringLiteral("T_Common"),
                 {1, QString::fromLatin1(TXoAccessDBFile::FileFlagGUID), 2, 0, ARevision, true, true});
    TAccessColumns options = {TFieldDef(QStringLiteral("C_ID"), ft::ftInteger),
                              TFieldDef(QStringLiteral("C_GeneralFileOptions"), ft::ftWideMemo)};
    // These columns exist from revision 2 on. A file of revision 0 or 1 gets neither them nor a
    // password check record, so opening it has to work without one.
    if (ARevision >= 2)
        for (const char* name : {"C_OtherOptions", "C_P1", "C_P2", "C_P3", "C_P4", "C_P5", "C_P6"})
            options << TFieldDef(QString::fromLatin1(name), ft::ftBlob);
    file->AddTable(QStringLiteral("T_FileOptions"), options);
    if (ARevision >= 2)
        file->AddRecord(QStringLiteral("T_FileOptions"),
                        {{"C_ID", 1}, {"C_OtherOptions", TXo2AccessDBFile::MakePasswordCheckRecord(APassword)}});
    else
        file->AddRecord(QStringLiteral("T_FileOptions"), {{"C_ID", 1}});
    file->AddTable(QStringLiteral("T_Folder"), {TFieldDef(QStringLiteral("C_ID"), ft::ftInteger),
                                                TFieldDef(QStringLiteral("C_ParentID"), ft::ftInteger),
                                                TFieldDef(QStringLiteral("C_Name"), ft::ftWideString, 255),
                                                TFieldDef(QStringLiteral("C_IsDefault"), ft::ftBoolean)});
    // Folder 1 is a default folder with child 2, and folder 3 is an ordinary one with child 4. A
    // step that detaches the children of default folders must change folder 2 and leave folder 4
    // alone.
    file->AddRow(QStringLiteral("T_Folder"), {1, QVariant(), QStringLiteral("Calendar"), true});
    file->AddRow(QStringLiteral("T_Folder"), {2, 1, QStringLiteral("Work"), false});
    file->AddRow(QStringLiteral("T_Folder"), {3, QVariant(), QStringLiteral("Own"), false});
    file->AddRow(QStringLiteral("T_Folder"), {4, 3, QStringLiteral("Sub"), false});
    file->AddTable(QStringLiteral("T_Password"), {TFieldDef(QStringLiteral("C_ID"), ft::ftInteger),
                                                  TFieldDef(QStringLiteral("C_Title"), ft::ftWideString, 255),
                                                  TFieldDef(QStringLiteral("C_Password"), ft::ftWideString, 255)});
    // One password with content and one empty: the first can be lost by the upgrade and must then
    // be listed, the second has nothing to lose.
    file->AddRow(QStringLiteral("T_Password"), {7, QStringLiteral("Bank"), QStringLiteral("3F2A91")});
    file->AddRow(QStringLiteral("T_Password"), {8, QStringLiteral("Empty"), QStringLiteral("")});
    file->AddTable(QStringLiteral("T_EmailAccount"),
                   {TFieldDef(QStringLiteral("C_ID"), ft::ftInteger),
                    TFieldDef(QStringLiteral("C_IncomingPassword"), ft::ftWideString, 255),
                    TFieldDef(QStringLiteral("C_OutgoingPassword"), ft::ftWideString, 255)});
    // The outgoing password is null, so only the incoming one can turn up among the unreadable
    // secrets.
    file->AddRow(QStringLiteral("T_EmailAccount"), {3, QStringLiteral("AB12"), QVariant()});
    file->AddTable(QStringLiteral("T_Contact"), {TFieldDef(QStringLiteral("C_ID"), ft::ftInteger),
                                                 TFieldDef(QStringLiteral("C_Birthday"), ft::ftDateTime),
                                                 TFieldDef(QStringLiteral("C_Anniversary"), ft::ftDateTime)});
    // The value -700000 stands for "no date" in the early revisions. Each contact has it in a
    // different column, so both columns are tested together with a real date.
    file->AddRow(QStringLiteral("T_Contact"), {1, -700000.0, 40000.0});
    file->AddRow(QStringLiteral("T_Contact"), {2, 36000.0, -700000.0});
    TAccessColumns diary = {TFieldDef(QStringLiteral("C_ID"), ft::ftInteger),
                            TFieldDef(QStringLiteral("C_Content"), ft::ftBlob)};
    // From revision 3 on the column is already there. The rows below give two values in either
    // case, so it gets no text here.
    if (ARevision >= 3)
        diary << TFieldDef(QStringLiteral("C_ContentPlainText"), ft::ftWideMemo);
    file->AddTable(QStringLiteral("T_Diary"), diary);
    QTextDocument document;
    // The outer spaces show whether the plain text is trimmed when the upgrade takes it from the
    // document.
    document.setPlainText(QStringLiteral("  Dear diary  "));
    file->AddRow(QStringLiteral("T_Diary"), {1, TRichViewUtils::SaveDocument(document)});
    // This content is not in the form that SaveDocument writes, so no plain text is expected from
    // it.
    file->AddRow(QStringLiteral("T_Diary"), {2, QByteArray("{\\rtf1 old}")});
    return file;
}

QString Column(TqvConnectionBase* AConn, const QString& ASQL)
{
    // Turns the first column of a result into one text so that a test can compare all rows at
    // once. Null becomes "-" and an empty text stays empty, so the two can be told apart: null, 1
    // and an empty text give "-,1,".
    IDataSetSourcePtr rows = AConn->ExecuteQuery(ASQL, TqvDataSetType::dstReader);
    QStringList values;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // RecNo counts from 1 and RecordValue from 0, hence the subtraction.
        const QVariant value = rows->DataSet()->RecordValue(rows->DataSet()->RecNo() - 1, 0);
        // Null has to be tested first, since toString() would make it an empty text. Doubles are
        // printed with up to 12 digits, so 36000.0 becomes "36000" and -700000.0 does not turn
        // into an exponent form.
        if (IsNullCell(value))
            values << QStringLiteral("-");
        else if (value.typeId() == QMetaType::Double)
            values << QString::number(value.toDouble(), 'g', 12);
        else
            values << value.toString();
    }
    return values.join(QLatin1Char(','));
}

// The files of these tests live in memory. Add makes one known under its name, and from then on
// opening that name reaches it while FOpener is in force.
class XoAccessDBFileTest : public TXoDBFileTest {
protected:
    std::shared_ptr<TMemAccessSource> Add(std::shared_ptr<TMemAccessSource> AFile)
    {
        FFiles.Add(AFile);
        return AFile;
    }
    std::unique_ptr<TXo2AccessDBFile> OpenFormat2(const QString& AName, const QString& APassword)
    {
        // If Open throws, the object is released on the way out and the caller sees just the
        // exception, which is what the EXPECT_THROW checks need.
        auto file = std::make_unique<TXo2AccessDBFile>();
        file->Open(AName, APassword);
        return file;
    }

    // Must stay declared before FOpener, whose initializer calls it. Members are destroyed in
    // reverse order, so the opener is withdrawn before the files go.
    TMemAccessFiles FFiles;
    TAccessSourceOpenerScope FOpener{FFiles.Opener()};
};

TEST_F(XoAccessDBFileTest, ClassValuesAndJetPasswords)
{
    TXoAccessDBFile format1;
    TXo2AccessDBFile format2;
    EXPECT_EQ(format1.GetFileFlag(), QStringLiteral("{D85CE90D-9877-452E-B617-37E49A7371E3}"));
    EXPECT_EQ(format2.GetFileFlag(), format1.GetFileFlag());
    EXPECT_EQ(QStringLiteral("%1.%2.%3 %4")
                  .arg(format1.GetMajorVer())
                  .arg(format1.GetMinorVer())
                  .arg(format1.GetRevisionVer())
                  .arg(format1.GetDefaultFileExt()),
              QStringLiteral("1.0.0 .xof"));
    EXPECT_EQ(QStringLiteral("%1.%2.%3 %4")
                  .arg(format2.GetMajorVer())
                  .arg(format2.GetMinorVer())
                  .arg(format2.GetRevisionVer())
                  .arg(format2.GetDefaultFileExt()),
              QStringLiteral("2.0.8 .cvq"));
    // Both formats leave room for 16 characters of the user's password beside their fixed part;
    // the longest password tried below has exactly that length.
    EXPECT_EQ(format1.GetMaxRealPasswordLen() - format1.GetFixedPasswordPart().size(), 16);
    EXPECT_EQ(format2.GetMaxRealPasswordLen() - format2.GetFixedPasswordPart().size(), 16);
    EXPECT_EQ(format2.GetEncryptionSeed(), format1.GetEncryptionSeed());

    // An empty password, two that differ in case only, one equal to the text that is appended
    // before hashing, one outside ASCII, and one of the full 16 characters.
    const char* passwords[] = {"", "secret", "Secret", "k#w^", "日本語", "1234567890123456"};
    for (const char* text : passwords) {
        const QString password = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        EXPECT_EQ(format1.GetRealPassword(password), QStringLiteral("vqmr") + password);
        // Three Jet passwords come from one user password: the first 10 characters of this hash
        // are the current form, all 20 are the older one, and the format-1 form with its fixed
        // prefix is the oldest.
        const QString hash = SHA1ShortOfString(password + QStringLiteral("k#w^"));
        EXPECT_EQ(hash.size(), 20);
        EXPECT_EQ(format2.GetRealPassword(password), hash.left(10));
        // The order matters to the callers: the newer of the two older forms comes first.
        EXPECT_EQ(format2.GetOlderRealPasswords(password), QStringList({hash, QStringLiteral("vqmr") + password}));
    }
    // A file without a user password still has a Jet password.
    EXPECT_EQ(format1.GetRealPassword(QString()), QStringLiteral("vqmr"));
    EXPECT_EQ(format2.GetRealPassword(QString()).size(), 10);
    // Case counts, so "Secret" does not open a file that belongs to "secret".
    EXPECT_NE(format2.GetRealPassword(QStringLiteral("secret")), format2.GetRealPassword(QStringLiteral("Secret")));
}

TEST_F(XoAccessDBFileTest, OpensWithTheCurrentOrAnOlderJetPassword)
{
    TXo2AccessDBFile format2;
    struct TCase {
        const char* Name;
        QString JetPassword;
    } cases[] = {
        {"current.cvq", format2.GetRealPassword(QStringLiteral("pw"))},
        {"older.cvq", format2.GetOlderRealPasswords(QStringLiteral("pw"))[0]},
        {"oldest.cvq", QStringLiteral("vqmrpw")},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        auto source = Add(Format2File(FilePath(QString::fromLatin1(test.Name)), QStringLiteral("pw")));
        // Format2File has already set the current form; each case replaces it with the form under
        // test. The password check record inside stays the one for "pw".
        source->SetDatabasePassword(test.JetPassword);
        std::unique_ptr<TXo2AccessDBFile> file = OpenFormat2(source->FileName(), QStringLiteral("pw"));
        // Tells which of the forms opened the file, so a match by another form than the intended
        // one would be noticed.
        EXPECT_EQ(file->OpenedRealPassword(), test.JetPassword);
        EXPECT_EQ(file->StoredRevisionVer(), 8);
        EXPECT_EQ(Column(file->Conn(), QStringLiteral("SELECT C_Name FROM T_Folder ORDER BY C_ID")),
                  QStringLiteral("Calendar,Work,Own,Sub"));
        file->TempClose();
        // Reading wrote nothing: the file still has its old Jet password.
        EXPECT_EQ(source->DatabasePassword(), test.JetPassword);
        // A password in the wrong case is refused for all three forms, so trying the older ones
        // does not loosen the check.
        EXPECT_THROW(OpenFormat2(source->FileName(), QStringLiteral("PW")), EqvDBInvalidPassword);
    }
}

TEST_F(XoAccessDBFileTest, FilesOfAnotherKindOrStateAreRefused)
{
    // Each file begins as a complete format-2 file without a user password. The tests then replace
    // or drop T_Common, so that this table is the reason for the refusal.
    auto base = [this](const char* AName) { return Add(Format2File(FilePath(QString::fromLatin1(AName)), QString())); };
    auto flag = base("flag.cvq");
    flag->DropTable(QStringLiteral("T_Common"));
    flag->AddTable(QStringLiteral("T_Common"), {TFieldDef(QStringLiteral("C_FileFlag"), ft::ftWideString, 255),
                                                TFieldDef(QStringLiteral("C_MajorVer"), ft::ftInteger),
                                                TFieldDef(QStringLiteral("C_CreateOK"), ft::ftBoolean)});
    // The version and the state are right here and the flag is not. The missing revision columns
    // are no ground for refusal, as the format-1 file further down opens with the same three
    // columns.
    flag->AddRow(QStringLiteral("T_Common"), {QStringLiteral("{00000000-0000-0000-0000-000000000000}"), 2, true});
    auto uncreated = base("uncreated.cvq");
    uncreated->DropTable(QStringLiteral("T_Common"));
    uncreated->AddTable(QStringLiteral("T_Common"), {TFieldDef(QStringLiteral("C_FileFlag"), ft::ftWideString, 255),
                                                     TFieldDef(QStringLiteral("C_MajorVer"), ft::ftInteger),
                                                     TFieldDef(QStringLiteral("C_CreateOK"), ft::ftBoolean)});
    // The flag is right, but C_CreateOK is false: the creation of this file was never completed.
    uncreated->AddRow(QStringLiteral("T_Common"), {QString::fromLatin1(TXoAccessDBFile::FileFlagGUID), 2, false});
    auto tableless = base("tableless.cvq");
    tableless->DropTable(QStringLiteral("T_Common"));
    auto newer = base("newer.cvq");
    newer->DropTable(QStringLiteral("T_Common"));
    newer->AddTable(QStringLiteral("T_Common"), {TFieldDef(QStringLiteral("C_FileFlag"), ft::ftWideString, 255),
                                                 TFieldDef(QStringLiteral("C_MajorVer"), ft::ftInteger),
                                                 TFieldDef(QStringLiteral("C_MinorVer"), ft::ftInteger),
                                                 TFieldDef(QStringLiteral("C_CreateOK"), ft::ftBoolean)});
    // The major version is the expected 2, but minor version 1 is above the 0 that this class
    // knows.
    newer->AddRow(QStringLiteral("T_Common"), {QString::fromLatin1(TXoAccessDBFile::FileFlagGUID), 2, 1, true});
    // No file was added under the name unknown.cvq, so a name that cannot be opened at all leads
    // to the same exception.
    for (const char* name : {"flag.cvq", "uncreated.cvq", "tableless.cvq", "newer.cvq", "unknown.cvq"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(OpenFormat2(FilePath(QString::fromLatin1(name)), QString()), EqvDBInvalidFileFormat);
    }
    // A format-1 file is not read as format 2, but by its own class.
    auto older = base("older.xof");
    older->DropTable(QStringLiteral("T_Common"));
    older->AddTable(QStringLiteral("T_Common"), {TFieldDef(QStringLiteral("C_FileFlag"), ft::ftWideString, 255),
                                                 TFieldDef(QStringLiteral("C_MajorVer"), ft::ftInteger),
                                                 TFieldDef(QStringLiteral("C_CreateOK"), ft::ftBoolean)});
    older->AddRow(QStringLiteral("T_Common"), {QString::fromLatin1(TXoAccessDBFile::FileFlagGUID), 1, true});
    // This is the Jet password of format 1 for an empty user password. Format 2 tries it as its
    // oldest form, so it gets into the file, sees major version 1 and asks for an upgrade instead
    // of complaining about the password.
    older->SetDatabasePassword(QStringLiteral("vqmr"));
    EXPECT_THROW(OpenFormat2(older->FileName(), QString()), EXoDBFileNeedUpgrade);
    TXoAccessDBFile format1;
    format1.Open(older->FileName(), QString());
    EXPECT_EQ(format1.StoredMajorVer(), 1);
    format1.TempClose();
}

TEST_F(XoAccessDBFileTest, ThePasswordCheckRecord)
{
    // A record of another password refuses the file even though the Jet
    // password matched; one this program cannot read does not.
    auto other = Add(Format2File(FilePath(QStringLiteral("other.cvq")), QStringLiteral("pw")));
    // The table is made anew with a record for another password, while the Jet password still fits
    // "pw". The refusal can therefore come from the record alone.
    other->DropTable(QStringLiteral("T_FileOptions"));
    other->AddTable(QStringLiteral("T_FileOptions"), {TFieldDef(QStringLiteral("C_ID"), ft::ftInteger),
                                                      TFieldDef(QStringLiteral("C_OtherOptions"), ft::ftBlob)});
    other->AddRow(QStringLiteral("T_FileOptions"),
                  {1, TXo2AccessDBFile::MakePasswordCheckRecord(QStringLiteral("else"))});
    EXPECT_THROW(OpenFormat2(other->FileName(), QStringLiteral("pw")), EqvDBInvalidPassword);

    auto unreadable = Add(Format2File(FilePath(QStringLiteral("unreadable.cvq")), QStringLiteral("pw")));
    unreadable->DropTable(QStringLiteral("T_FileOptions"));
    unreadable->AddTable(QStringLiteral("T_FileOptions"), {TFieldDef(QStringLiteral("C_ID"), ft::ftInteger),
                                                           TFieldDef(QStringLiteral("C_OtherOptions"), ft::ftBlob)});
    unreadable->AddRow(QStringLiteral("T_FileOptions"), {1, QByteArray("\x13\x77\x01\x99 scrambled elsewhere", 24)});
    std::unique_ptr<TXo2AccessDBFile> file = OpenFormat2(unreadable->FileName(), QStringLiteral("pw"));
    // The file opened, yet the check answers false: the method says whether the record confirms
    // the password, and an unreadable record confirms nothing without being a reason to refuse.
    EXPECT_FALSE(file->CheckPasswordRecord(file->Conn(), QStringLiteral("pw")));
    file->TempClose();

    // No record: refused, except for the repair's check.
    auto missing = Add(Format2File(FilePath(QStringLiteral("missing.cvq")), QStringLiteral("pw")));
    missing->DropTable(QStringLiteral("T_FileOptions"));
    missing->AddTable(QStringLiteral("T_FileOptions"), {TFieldDef(QStringLiteral("C_ID"), ft::ftInteger),
                                                        TFieldDef(QStringLiteral("C_OtherOptions"), ft::ftBlob)});
    EXPECT_THROW(OpenFormat2(missing->FileName(), QStringLiteral("pw")), EqvDBInvalidPassword);
    TXo2AccessDBFile repair;
    // Has to be set before Open, which is where a missing record would otherwise be refused.
    repair.SetRepairMode(true);
    repair.Open(missing->FileName(), QStringLiteral("pw"));
    // Even in repair mode the missing record is not taken for a match; it just no longer stops the
    // opening.
    EXPECT_FALSE(repair.CheckPasswordRecord(repair.Conn(), QStringLiteral("pw")));
    repair.TempClose();

    // The four outcomes side by side: the right password, a wrong one, a record cut short and none
    // at all. Opening refuses a wrong password and a missing record, and lets an unreadable one
    // pass.
    const QByteArray record = TXo2AccessDBFile::MakePasswordCheckRecord(QStringLiteral("pw"));
    EXPECT_EQ(TXo2AccessDBFile::ReadPasswordCheckRecord(record, QStringLiteral("pw")),
              TXo2AccessDBFile::TPasswordCheck::pcMatches);
    EXPECT_EQ(TXo2AccessDBFile::ReadPasswordCheckRecord(record, QStringLiteral("PW")),
              TXo2AccessDBFile::TPasswordCheck::pcDiffers);
    // A damaged record must count as unreadable and not as belonging to another password, or the
    // owner would be locked out despite the right password.
    EXPECT_EQ(TXo2AccessDBFile::ReadPasswordCheckRecord(record.left(20), QStringLiteral("pw")),
              TXo2AccessDBFile::TPasswordCheck::pcUnreadable);
    EXPECT_EQ(TXo2AccessDBFile::ReadPasswordCheckRecord(QVariant(), QStringLiteral("pw")),
              TXo2AccessDBFile::TPasswordCheck::pcMissing);
    // The record is the scrambled stream of the header ID and the digest.
    QByteArray plain = record;
    // Decode works in place. The call to data() gives plain its own copy of the bytes first, so
    // record keeps its scrambled content.
    TqvEncryption::Decode(plain.data(), plain.size(), TXoAccessDBFileSettings::PasswordCheckRecordSeed());
    TSerializedPasswordsStream stream(plain);
    int32_t id = 0;
    QString digest;
    // An ASSERT, because id and digest mean nothing when the record cannot be read.
    ASSERT_TRUE(stream.ReadRecord(id, digest));
    EXPECT_EQ(id, TSerializedPasswordsStream::HeaderID);
    // The digest is made from the user's password itself and not from the Jet password derived
    // from it.
    EXPECT_EQ(digest, SHA1HexOfString(QStringLiteral("pw")));
}

TEST_F(XoAccessDBFileTest, EarlierRevisionsAreUpgradedAsTheyAreRead)
{
    // Revision 0 is the lowest, so all upgrade steps apply to this file. It has no C_OtherOptions
    // column and no check record.
    auto source = Add(Format2File(FilePath(QStringLiteral("r0.cvq")), QStringLiteral("pw"), 0));
    std::unique_ptr<TXo2AccessDBFile> file = OpenFormat2(source->FileName(), QStringLiteral("pw"));
    TqvConnectionBase* conn = file->Conn();
    EXPECT_EQ(file->StoredRevisionVer(), 0);

    // Default folders get a GUID as name and lose their children.
    IDataSetSourcePtr folders =
        conn->ExecuteQuery(QStringLiteral("SELECT * FROM T_Folder ORDER BY C_ID"), TqvDataSetType::dstOffline);
    EXPECT_TRUE(QUuid(folders->FieldByName(QStringLiteral("C_Name")).AsString()).isNull() == false);
    // The dataset stands on its first row, folder 1, because of the sort by key. A GUID with its
    // braces and hyphens is 38 characters long.
    EXPECT_EQ(folders->FieldByName(QStringLiteral("C_Name")).AsString().size(), 38);
    // Folder 2 lost its parent 1, a default folder. Folder 4 keeps parent 3, which is not one.
    EXPECT_EQ(Column(conn, QStringLiteral("SELECT C_ParentID FROM T_Folder ORDER BY C_ID")), QStringLiteral("-,-,-,3"));
    EXPECT_EQ(Column(conn, QStringLiteral("SELECT C_Name FROM T_Folder WHERE C_ID > 1 ORDER BY C_ID")),
              QStringLiteral("Work,Own,Sub"));
    // The name is made once, not at every read.
    EXPECT_EQ(Column(conn, QStringLiteral("SELECT C_Name FROM T_Folder WHERE C_ID = 1")),
              folders->FieldByName(QStringLiteral("C_Name")).AsString());

    // Added columns read as null; the check record of the password is in place.
    EXPECT_EQ(Column(conn, QStringLiteral("SELECT C_P7 FROM T_FileOptions")), QStringLiteral("-"));
    // Neither this column nor C_P7 exists in the file made above. Queries may name them all the
    // same, since the upgrade adds them to what is read.
    EXPECT_EQ(Column(conn, QStringLiteral("SELECT C_GlobalSearchResultGridViewSetting FROM T_FileOptions")),
              QStringLiteral("-"));
    // The stored file has no record, so the one found here was made from the password used to open
    // it.
    EXPECT_TRUE(file->CheckPasswordRecord(conn, QStringLiteral("pw")));
    EXPECT_TRUE(conn->TableFieldExists(QStringLiteral("T_Diary"), QStringLiteral("C_ContentPlainText")));

    // Secrets of these revisions cannot be read back: null, and listed.
    EXPECT_EQ(Column(conn, QStringLiteral("SELECT C_Password FROM T_Password ORDER BY C_ID")), QStringLiteral("-,-"));
    EXPECT_EQ(Column(conn, QStringLiteral("SELECT C_IncomingPassword FROM T_EmailAccount")), QStringLiteral("-"));
    // Only secrets with content are listed: the empty password of record 8 and the null outgoing
    // password were never there to lose, although all of them read as null.
    const QList<TXo2AccessDBFile::TUnreadableSecret> expected = {
        {QStringLiteral("T_Password"), 7, QStringLiteral("C_Password")},
        {QStringLiteral("T_EmailAccount"), 3, QStringLiteral("C_IncomingPassword")}};
    // The list is compared as a whole, so an additional entry or another order fails as well.
    EXPECT_EQ(file->UnreadableSecrets(), expected);

    // The editor's null date reads as null; documents give their plain text.
    EXPECT_EQ(Column(conn, QStringLiteral("SELECT C_Birthday FROM T_Contact ORDER BY C_ID")),
              QStringLiteral("-,36000"));
    // Contact 1 has a real anniversary and contact 2 has none, the reverse of the birthdays, so
    // the step must look at each column by itself.
    EXPECT_EQ(Column(conn, QStringLiteral("SELECT C_Anniversary FROM T_Contact ORDER BY C_ID")),
              QStringLiteral("40000,-"));
    EXPECT_EQ(Column(conn, QStringLiteral("SELECT C_ContentPlainText FROM T_Diary ORDER BY C_ID")),
              QStringLiteral("Dear diary,-"));
    file->TempClose();

    // The stored rows are as they were.
    EXPECT_EQ(source->ReadTable(QStringLiteral("T_Folder"))->FieldByName(QStringLiteral("C_Name")).AsString(),
              QStringLiteral("Calendar"));
}

TEST_F(XoAccessDBFileTest, EachRevisionGetsTheStepsAboveIt)
{
    // Each row gives what must be read from the same data at another revision. A step applies to
    // files below its revision: the folder step to 0, the secrets to 0 and 1, the dates to 0
    // through 3.
    struct TCase {
        int Revision;
        const char* Folders;  // C_ParentID by C_ID
        // The "-" changes to "-700000" at revision 4: from there on the value is handed out as it
        // is stored.
        const char* Birthday; // of contact 1
        // A secret can be read from revision 2 on; below that it is null.
        const char* Secret;   // of T_Password 7
    } cases[] = {
        {0, "-,-,-,3", "-", "-"},
        {1, "-,1,-,3", "-", "-"},
        {2, "-,1,-,3", "-", "3F2A91"},
        {3, "-,1,-,3", "-", "3F2A91"},
        {4, "-,1,-,3", "-700000", "3F2A91"},
        {8, "-,1,-,3", "-700000", "3F2A91"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Revision);
        // Each revision gets a file of its own name, as the files stay registered until the test
        // ends.
        auto source =
            Add(Format2File(FilePath(QStringLiteral("rev%1.cvq").arg(test.Revision)), QString(), test.Revision));
        std::unique_ptr<TXo2AccessDBFile> file = OpenFormat2(source->FileName(), QString());
        EXPECT_EQ(Column(file->Conn(), QStringLiteral("SELECT C_ParentID FROM T_Folder ORDER BY C_ID")),
                  QString::fromLatin1(test.Folders));
        EXPECT_EQ(Column(file->Conn(), QStringLiteral("SELECT C_Birthday FROM T_Contact WHERE C_ID = 1")),
                  QString::fromLatin1(test.Birthday));
        EXPECT_EQ(Column(file->Conn(), QStringLiteral("SELECT C_Password FROM T_Password WHERE C_ID = 7")),
                  QString::fromLatin1(test.Secret));
        file->TempClose();
    }

    // No default folder: nothing changes (and no statement with an empty key list).
    auto plain = Add(Format2File(FilePath(QStringLiteral("nodefault.cvq")), QString(), 0));
    plain->DropTable(QStringLiteral("T_Folder"));
    plain->AddTable(QStringLiteral("T_Folder"), {TFieldDef(QStringLiteral("C_ID"), ft::ftInteger),
                                                 TFieldDef(QStringLiteral("C_ParentID"), ft::ftInteger),
                                                 TFieldDef(QStringLiteral("C_Name"), ft::ftWideString, 255),
                                                 TFieldDef(QStringLiteral("C_IsDefault"), ft::ftBoolean)});
    // Neither folder is a default one, although the revision asks for the folder step. Its list of
    // default folders is therefore empty.
    plain->AddRow(QStringLiteral("T_Folder"), {1, QVariant(), QStringLiteral("A"), false});
    plain->AddRow(QStringLiteral("T_Folder"), {2, 1, QStringLiteral("B"), false});
    std::unique_ptr<TXo2AccessDBFile> file = OpenFormat2(plain->FileName(), QString());
    EXPECT_EQ(Column(file->Conn(), QStringLiteral("SELECT C_Name FROM T_Folder ORDER BY C_ID")), QStringLiteral("A,B"));
    // Folder 2 keeps its parent, because folder 1 is not a default folder.
    EXPECT_EQ(Column(file->Conn(), QStringLiteral("SELECT C_ParentID FROM T_Folder ORDER BY C_ID")),
              QStringLiteral("-,1"));
    file->TempClose();

    // An outgoing password kept as the scrambled incoming one becomes the incoming one.
    auto mail = Add(Format2File(FilePath(QStringLiteral("mail.cvq")), QString(), 1));
    mail->DropTable(QStringLiteral("T_EmailAccount"));
    mail->AddTable(QStringLiteral("T_EmailAccount"),
                   {TFieldDef(QStringLiteral("C_ID"), ft::ftInteger),
                    TFieldDef(QStringLiteral("C_IncomingPassword"), ft::ftWideString, 255),
                    TFieldDef(QStringLiteral("C_OutgoingPassword"), ft::ftWideString, 255)});
    // Needed just for its seed, with which the outgoing password below is scrambled.
    TXo2AccessDBFile format2;
    // Account 5 stores its incoming password a second time in scrambled form, written in lower
    // case, so a comparison has to ignore the case. Account 6 has an outgoing password of its own.
    mail->AddRow(
        QStringLiteral("T_EmailAccount"),
        {5, QStringLiteral("in"), TqvEncryption::Encode(QStringLiteral("in"), format2.GetEncryptionSeed()).toLower()});
    mail->AddRow(QStringLiteral("T_EmailAccount"), {6, QStringLiteral("in"), QStringLiteral("other")});
    file = OpenFormat2(mail->FileName(), QString());
    // The order is that of the steps and not that of the rows: the incoming passwords of both
    // accounts come before the outgoing ones. T_Password 7 comes from Format2File. The outgoing
    // secrets are listed for both accounts, also where the value repeats the incoming one.
    const QList<TXo2AccessDBFile::TUnreadableSecret> expected = {
        {QStringLiteral("T_Password"), 7, QStringLiteral("C_Password")},
        {QStringLiteral("T_EmailAccount"), 5, QStringLiteral("C_IncomingPassword")},
        {QStringLiteral("T_EmailAccount"), 6, QStringLiteral("C_IncomingPassword")},
        {QStringLiteral("T_EmailAccount"), 5, QStringLiteral("C_OutgoingPassword")},
        {QStringLiteral("T_EmailAccount"), 6, QStringLiteral("C_OutgoingPassword")}};
    EXPECT_EQ(file->UnreadableSecrets(), expected);
    file->TempClose();
}

TEST_F(XoAccessDBFileTest, AFileNotClosedCleanlyIsReadAsItIs)
{
    auto source = Add(Format2File(FilePath(QStringLiteral("unclean.cvq")), QString()));
    source->DropTable(QStringLiteral("T_Common"));
    source->AddTable(QStringLiteral("T_Common"), {TFieldDef(QStringLiteral("C_FileFlag"), ft::ftWideString, 255),
                                                  TFieldDef(QStringLiteral("C_MajorVer"), ft::ftInteger),
                                                  TFieldDef(QStringLiteral("C_RevisionVer"), ft::ftInteger),
                                                  TFieldDef(QStringLiteral("C_CreateOK"), ft::ftBoolean),
                                                  TFieldDef(QStringLiteral("C_CloseOK"), ft::ftBoolean)});
    // The flag, version and C_CreateOK are right and C_CloseOK is false, so the file is complete
    // but was not closed properly.
    source->AddRow(QStringLiteral("T_Common"), {QString::fromLatin1(TXoAccessDBFile::FileFlagGUID), 2, 8, true, false});
    std::unique_ptr<TXo2AccessDBFile> file = OpenFormat2(source->FileName(), QString());
    // The state is reported to the caller and does not prevent the opening.
    EXPECT_TRUE(file->NotClosedCleanly());
    file->TempClose();
    auto clean = Add(Format2File(FilePath(QStringLiteral("clean.cvq")), QString()));
    file = OpenFormat2(clean->FileName(), QString());
    EXPECT_FALSE(file->NotClosedCleanly());
    file->TempClose();
}

TEST_F(XoAccessDBFileTest, WritingAJetFileIsRefusedWithAMessage)
{
    auto source = Add(Format2File(FilePath(QStringLiteral("w.cvq")), QStringLiteral("pw")));
    TXo2AccessDBFile file;
    // None of the four actions has an open file to work on; each must refuse before it changes or
    // creates anything.
    for (const auto& action : std::vector<std::function<void()>>{
             [&] { file.Compact(source->FileName(), QStringLiteral("pw"), QStringLiteral("pw")); },
             [&] { file.ChangePassword(source->FileName(), QStringLiteral("pw"), QStringLiteral("new")); },
             [&] { file.Repair(source->FileName(), QStringLiteral("pw"), QStringLiteral("pw")); },
             [&] { file.New(FilePath(QStringLiteral("new.cvq")), QString()); }}) {
        // A try block instead of EXPECT_THROW, because the text of the message is compared as
        // well. Without ADD_FAILURE an action that simply returned would go unnoticed.
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const EXoDBFileException& e) {
            EXPECT_EQ(e.Message(), TXoRSStore::Sole()->AccessDBFilesReadOnly());
        }
    }
    // ChangePassword was among the actions, so the Jet password must still be the one derived from
    // "pw".
    EXPECT_EQ(source->DatabasePassword(), file.GetRealPassword(QStringLiteral("pw")));
    EXPECT_FALSE(QFileInfo::exists(FilePath(QStringLiteral("new.cvq"))));
    // An open file refuses statements that would write.
    std::unique_ptr<TXo2AccessDBFile> open = OpenFormat2(source->FileName(), QStringLiteral("pw"));
    // Here the connection itself refuses, with its own exception type, and not the file class with
    // the message checked above.
    EXPECT_THROW(open->Conn()->ExecuteNonQuery(QStringLiteral("DELETE FROM T_Folder")), EqvAccessReadOnly);
    open->TempClose();
}

TEST_F(XoAccessDBFileTest, TheChainAndTheRepairOpenAccessFilesWithTheseClasses)
{
    // Link 0 of the chain is format 1 and link 1 is format 2, so the index is one below the format
    // number.
    EXPECT_EQ(TXoDBFileUpgrader::ChainLink(0).Class, TXoAccessDBFile::ClassType());
    EXPECT_EQ(TXoDBFileUpgrader::ChainLink(1).Class, TXo2AccessDBFile::ClassType());
    // No file of this name was added, so the answer does not come from any content.
    EXPECT_EQ(TXoDBFileUpgrader::AutoDetectFileType(QStringLiteral("old.cvq")), TXo2AccessDBFile::ClassType());

    auto format2 = Add(Format2File(FilePath(QStringLiteral("repair.cvq")), QStringLiteral("pw")));
    // The check is that this call throws nothing; a wrong password must throw, as the next line
    // shows.
    TXoDBFileRepairer::OpenAccessDBFile(format2->FileName(), QStringLiteral("pw"), false);
    EXPECT_THROW(TXoDBFileRepairer::OpenAccessDBFile(format2->FileName(), QStringLiteral("no"), false),
                 EqvDBInvalidPassword);
    // A format-1 file opens too (with its own Jet password).
    auto format1 = Add(Format2File(FilePath(QStringLiteral("repair.xof")), QStringLiteral("pw")));
    format1->DropTable(QStringLiteral("T_Common"));
    format1->AddTable(QStringLiteral("T_Common"), {TFieldDef(QStringLiteral("C_FileFlag"), ft::ftWideString, 255),
                                                   TFieldDef(QStringLiteral("C_MajorVer"), ft::ftInteger),
                                                   TFieldDef(QStringLiteral("C_CreateOK"), ft::ftBoolean)});
    format1->AddRow(QStringLiteral("T_Common"), {QString::fromLatin1(TXoAccessDBFile::FileFlagGUID), 1, true});
    // The Jet password follows the rule of format 1, the fixed prefix and the user's password, to
    // go with major version 1 in T_Common.
    format1->SetDatabasePassword(QStringLiteral("vqmrpw"));
    TXoDBFileRepairer::OpenAccessDBFile(format1->FileName(), QStringLiteral("pw"), true);
    // A file that does not exist is reported as a wrong format and not as a wrong password.
    EXPECT_THROW(TXoDBFileRepairer::OpenAccessDBFile(FilePath(QStringLiteral("none.cvq")), QStringLiteral("pw"), false),
                 EqvDBInvalidFileFormat);
}

TEST_F(XoAccessDBFileTest, ARealJetFileOpensWithTheDerivedPassword)
{
    // Sets a null opener over the one of the fixture, so the in-memory files are out of play and
    // the file written below is read from disk.
    TAccessSourceOpenerScope libmdb(nullptr);
    TXo2AccessDBFile format2;
    // The same columns and values as in Format2File, now as a table description for the writer;
    // each row lists its values in column order.
    TJetTestTable common{QStringLiteral("T_Common"),
                         {{QStringLiteral("C_ID"), jtLong},
                          {QStringLiteral("C_FileFlag"), jtText, 255},
                          {QStringLiteral("C_MajorVer"), jtLong},
                          {QStringLiteral("C_MinorVer"), jtLong},
                          {QStringLiteral("C_RevisionVer"), jtLong},
                          {QStringLiteral("C_CreateOK"), jtBool},
                          {QStringLiteral("C_CloseOK"), jtBool}},
                         {{1, QString::fromLatin1(TXoAccessDBFile::FileFlagGUID), 2, 0, 8, true, true}}};
    // The check record belongs to the user's password, while the file as a whole is locked with
    // the Jet password derived from it. Both must fit for the opening to succeed.
    TJetTestTable options{
        QStringLiteral("T_FileOptions"),
        {{QStringLiteral("C_ID"), jtLong}, {QStringLiteral("C_OtherOptions"), jtOle}, {QStringLiteral("C_P1"), jtOle}},
        {{1, TXo2AccessDBFile::MakePasswordCheckRecord(QStringLiteral("Geheim")), QVariant()}}};
    // The names are stored against the alphabet, and one has a letter outside ASCII, so the query
    // below tests the sorting and the text decoding together.
    TJetTestTable folders{QStringLiteral("T_Folder"),
                          {{QStringLiteral("C_ID"), jtLong}, {QStringLiteral("C_Name"), jtText, 255}},
                          {{1, QStringLiteral("Kalender")}, {2, QStringLiteral("Büro")}}};
    const QString path =
        FDir.WriteFile(QStringLiteral("real.cvq"),
                       MakeJet4File({common, options, folders}, format2.GetRealPassword(QStringLiteral("Geheim"))));
    // Taken before the first attempt to open, so the comparison at the end covers the refused
    // opening as well as the successful one.
    const QByteArray before = ReadWholeFile(path);
    // Differs from the right password in the first letter's case only.
    EXPECT_THROW(OpenFormat2(path, QStringLiteral("geheim")), EqvDBInvalidPassword);
    std::unique_ptr<TXo2AccessDBFile> file = OpenFormat2(path, QStringLiteral("Geheim"));
    EXPECT_EQ(Column(file->Conn(), QStringLiteral("SELECT C_Name FROM T_Folder ORDER BY C_Name")),
              QStringLiteral("Büro,Kalender"));
    file->TempClose();
    // Opening, querying and closing must leave the file byte for byte as it was.
    EXPECT_EQ(ReadWholeFile(path), before);
    // A file that is no Jet database.
    EXPECT_THROW(OpenFormat2(FDir.WriteFile(QStringLiteral("junk.cvq"), QByteArray(8192, 'x')), QString()),
                 EqvDBInvalidFileFormat);
}

} // namespace
