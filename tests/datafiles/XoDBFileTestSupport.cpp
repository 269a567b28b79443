/*
 * Builds and breaks the data files that the tests work on. The fixture installs fake services and
 * an observer before a test and takes them away afterwards; in between, its helpers create files,
 * run SQL through the connection of DBFile() and read single values back. Other functions turn a
 * current schema back into an earlier one, so that an upgrade has something to do. The rest
 * imitates trouble from outside: a disk of limited size, a restore that died halfway, a table that
 * refuses an update.
 */
#include "XoDBFileTestSupport.h"

#include "GeneralFileOptions.h"

#include "XoDBFileEncryption.h"
#include "XoDataFilesRegistration.h"
#include "XoFirebirdDBFile.h"
#include "XoMinorUpgrade.h"
#include "qvFIBConnection.h"
#include "qvSole.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

#include <sys/mount.h>

// The order counts as well as the content: a template made with the first two swapped is expected
// not to be used. A new file is expected to hold eleven rows in T_InfoType, one for each entry.
QStringList TFakeRecordModel::DefaultGUIDs()
{
    return {QStringLiteral("{110E1CE1-5702-4992-8160-FE3E9D078F36}"),
            QStringLiteral("{F5E19E90-33F6-4115-92E6-075576E1DC86}"),
            QStringLiteral("{47666590-780C-470F-B438-15A3C1AA6DCD}"),
            QStringLiteral("{79217745-85A5-4CE2-8D49-4B258413DF85}"),
            QStringLiteral("{F0E23D57-9C71-416C-ACF2-188CD6A1F961}"),
            QStringLiteral("{47B7F892-2151-4845-91AE-DFC602E2250A}"),
            QStringLiteral("{A1120A99-F390-4D3A-A399-873D53A42E07}"),
            QStringLiteral("{EB6503F3-D358-4BA4-A870-65608EEEDFBB}"),
            QStringLiteral("{522D427E-5C2E-4062-9801-F8527A965D6D}"),
            QStringLiteral("{51D66487-9855-47B3-9A37-F50D1C048641}"),
            QStringLiteral("{B3DF3288-F6F2-40F3-A0A9-6A03386083AB}")};
}

// An empty AOnly takes everything back: the triggers are rewritten, the objects dropped and the
// later triggers moved. With names given, only the objects so named are dropped and the triggers
// keep their text and position.
void StripRecordRights(TqvConnectionBase& AConn, const QStringList& AOnly)
{
    // The record triggers as they were before the guard: without the marks of
    // their own writes.
    if (AOnly.isEmpty()) {
        const QStringList statements = TXo5MinorUpgrade::CurrentSchemaStatements();
        for (const QString& trigger : TXo5MinorUpgrade::RecordRightsChangedTriggers()) {
            QStringList lines = TXo5MinorUpgrade::CreateStatementOf(statements, {QStringLiteral("TRIGGER"), trigger})
                                    .split(QLatin1Char('\n'));
            // Whole lines go, so this relies on the schema script keeping each statement on
            // T_TriggerWrite on lines of its own; a statement broken over several lines would
            // leave a fragment that does not compile.
            lines.removeIf([](const QString& ALine) { return ALine.contains(QLatin1String("T_TriggerWrite")); });
            AConn.ExecuteNonQueryInTrans(
                lines.join(QLatin1Char('\n'))
                    .replace(QStringLiteral("CREATE TRIGGER"), QStringLiteral("CREATE OR ALTER TRIGGER")));
        }
    }
    // The list is in creation order, which is why it is walked backwards: Firebird refuses to drop
    // an object that another one still depends on.
    QList<TXo5MinorUpgrade::TSchemaObject> objects = TXo5MinorUpgrade::RecordRightsObjects();
    // What uses an object goes before it.
    std::reverse(objects.begin(), objects.end());
    for (const TXo5MinorUpgrade::TSchemaObject& object : objects)
        if (AOnly.isEmpty() || AOnly.contains(object.Name))
            AConn.ExecuteNonQueryInTrans(QStringLiteral("DROP %1 %2").arg(object.Kind, object.Name));
    if (AOnly.isEmpty())
        for (const QString& trigger : TXo5MinorUpgrade::RecordRightsLaterTriggers())
            AConn.ExecuteNonQueryInTrans(QStringLiteral("ALTER TRIGGER %1 POSITION 0").arg(trigger));
}

// Makes the schema of a step between none and all of the record rights: a few named objects are
// dropped, while P_CheckRecordWrite and BIUDO_InfoContact stay but get older bodies.
void StripSharedListRights(TqvConnectionBase& AConn)
{
    StripRecordRights(AConn, {QStringLiteral("P_CheckUserRight"), QStringLiteral("BIUDO_Folder"),
                              QStringLiteral("BIUDO_EventLabel"), QStringLiteral("BIUDO_TaskLabel"),
                              QStringLiteral("BIUDO_GlobalFileOptions"), QStringLiteral("TCC_InfoContact")});
    const QStringList statements = TXo5MinorUpgrade::CurrentSchemaStatements();
    // The name is cut out of a list in the procedure's text together with its leading comma. If
    // the schema script spells that list differently, nothing is replaced and the procedure is
    // recreated as it is.
    AConn.ExecuteNonQueryInTrans(
        TXo5MinorUpgrade::CreateStatementOf(statements,
                                            {QStringLiteral("PROCEDURE"), QStringLiteral("P_CheckRecordWrite")})
            .replace(QStringLiteral(", 'CONTACT_LINK_CUT'"), QString())
            .replace(QStringLiteral("CREATE PROCEDURE"), QStringLiteral("CREATE OR ALTER PROCEDURE")));
    // On a delete, a contact that is gone leaves the flag NULL, and IS DISTINCT FROM 0 treats that
    // like a deleted contact. Then the right to the contact is tried first, and the right to the
    // linked record only if that one is refused.
    AConn.ExecuteNonQueryInTrans(QStringLiteral(
        "CREATE OR ALTER TRIGGER BIUDO_InfoContact FOR T_InfoContact ACTIVE BEFORE INSERT OR UPDATE OR DELETE "
        "POSITION 0\n"
        "AS\n"
        "  DECLARE VARIABLE ContactDeletedFlag D_BOOLEAN;\n"
        "BEGIN\n"
        "  IF (INSERTING OR UPDATING) THEN\n"
        "    EXECUTE PROCEDURE P_CheckInfoWrite NEW.C_InfoTypeID, NEW.C_InfoID;\n"
        "  IF (UPDATING AND (NEW.C_InfoTypeID IS DISTINCT FROM OLD.C_InfoTypeID OR NEW.C_InfoID IS DISTINCT FROM "
        "OLD.C_InfoID)) THEN\n"
        "    EXECUTE PROCEDURE P_CheckInfoWrite OLD.C_InfoTypeID, OLD.C_InfoID;\n"
        "  IF (DELETING) THEN\n"
        "  BEGIN\n"
        "    SELECT C_DeletedFlag FROM T_Contact WHERE C_ID = OLD.C_ContactID INTO :ContactDeletedFlag;\n"
        "    IF (ContactDeletedFlag IS DISTINCT FROM 0) THEN\n"
        "    BEGIN\n"
        "      EXECUTE PROCEDURE P_CheckInfoWrite 1, OLD.C_ContactID;\n"
        "      WHEN EXCEPTION E_RecordRights DO\n"
        "        EXECUTE PROCEDURE P_CheckInfoWrite OLD.C_InfoTypeID, OLD.C_InfoID;\n"
        "    END\n"
        "    ELSE\n"
        "      EXECUTE PROCEDURE P_CheckInfoWrite OLD.C_InfoTypeID, OLD.C_InfoID;\n"
        "  END\n"
        "END"));
    // CREATE OR ALTER keeps the grants a trigger already has, so the ones its older body does not
    // need are taken away separately.
    AConn.ExecuteNonQueryInTrans(
        QStringLiteral("REVOKE EXECUTE ON PROCEDURE P_CheckRecordWrite FROM TRIGGER BIUDO_InfoContact"));
    AConn.ExecuteNonQueryInTrans(QStringLiteral("REVOKE INSERT ON T_TriggerWrite FROM TRIGGER BIUDO_InfoContact"));
}

// Mounting needs the privilege to do so. A failure does not throw: FMounted stays false and FError
// holds the reason, so a caller has to look before relying on the limit.
TSmallDisk::TSmallDisk(const QString& AFolder, qint64 ABytes) : FFolder(AFolder)
{
    QDir().mkpath(AFolder);
    const QByteArray options = "size=" + QByteArray::number(ABytes) + ",mode=0700";
    FMounted = ::mount("tmpfs", QFile::encodeName(AFolder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       options.constData()) == 0;
    if (!FMounted)
        FError = QStringLiteral("cannot mount a small file system on %1: %2").arg(AFolder, qt_error_string(errno));
}

TSmallDisk::~TSmallDisk()
{
    // MNT_DETACH takes the mount out of the tree at once even if a file on it is still open; a
    // plain unmount would fail as busy.
    if (FMounted)
        ::umount2(QFile::encodeName(FFolder).constData(), MNT_DETACH);
}

// Tells the kind by the first byte alone. A file that cannot be opened is "missing", even if it
// exists; an empty one is "other", since no byte is read.
QString StoredFileKind(const QString& APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("missing");
    const QByteArray first = file.read(1);
    if (first == QByteArray(1, '\x01'))
        return QStringLiteral("firebird");
    if (first == QByteArray(1, char(TXoDBFileEncryption3::SubSchemeMarkers[2])))
        return QStringLiteral("encrypted");
    if (first == QByteArray(1, char(TXoDBFileEncryption3::SubSchemeMarkers[3])))
        return QStringLiteral("scrambled");
    return QStringLiteral("other");
}

void TXoDBFileTest::SetUp()
{
    TInstallationTest::SetUp();
    // A failed assertion leaves SetUp here, before any service is installed.
    ASSERT_TRUE(FDir.IsValid());
    RegisterXoDataFileUnits();
    TXoDBFileServices::SetRecordModel(FRecordModel);
    TXoDBFileServices::SetViewDefaults(std::make_shared<TFakeViewDefaults>());
    TXoDBFileServices::SetAutoBackup(FBackup);
    TXoDBFileServices::SetAppTimer(FTimer);
    TXoDBFileServices::SetRememberedPasswords(FRemembered);
    TXoDBFileServices::SetModulePasswords(FModulePasswords);
    TXoDBFileServices::SetPrompts(FPrompts);
    TXoDBFileServices::SetCloud(std::make_shared<TFakeCloudServices>());
    TXoDBFileBase::RegisterObserver(&FObserver);
}

void TXoDBFileTest::TearDown()
{
    // The observer is a member registered by its address, so it has to be taken off before the
    // fixture goes away.
    TXoDBFileBase::UnregisterObserver(&FObserver);
    TInstallationTest::TearDown();
    TXoDBFileServices::Clear();
}

QString TXoDBFileTest::MakeFile(const QString& AName, const QString& APassword)
{
    const QString path = FilePath(AName);
    DBFile().New(path, APassword);
    DBFile().TempClose();
    return path;
}

QString TXoDBFileTest::MakeFileWithRows(const QString& AName, const QString& APassword, int ARows)
{
    const QString path = FilePath(AName);
    DBFile().New(path, APassword);
    // The table is created in a transaction of its own, because Firebird lets rows be inserted
    // only after the creation is committed.
    Exec({QStringLiteral("CREATE TABLE T_Rows (C_ID INTEGER NOT NULL, C_Text VARCHAR(200))")});
    QStringList inserts;
    // Each text is one letter repeated 150 times, the letter following the row number: row 0 gets
    // a, row 25 gets z, row 26 gets a again.
    for (int i = 0; i < ARows; ++i)
        inserts << QStringLiteral("INSERT INTO T_Rows VALUES (%1, '%2')").arg(i).arg(QString(150, QChar('a' + i % 26)));
    if (!inserts.isEmpty())
        Exec(inserts);
    DBFile().TempClose();
    return path;
}

// Works on a file object of its own, not on DBFile(), and the callback fills in the first records
// of the older format.
QString TXoDBFileTest::MakeFormat3File(const QString& AName, const QString& APassword)
{
    const QString path = FilePath(AName);
    std::unique_ptr<TXoDBFileBase> file = TXoFirebirdDBFile::ClassType()->Create();
    auto* format3 = static_cast<TXoFirebirdDBFile*>(file.get());
    format3->NewForPrevVer(path, APassword, [format3](TqvConnectionBase* AConn, const QString& APassword) {
        format3->InitFormat3Records(AConn, APassword);
    });
    file->TempClose();
    return path;
}

TqvFIBConnection& TXoDBFileTest::FIB()
{
    auto* conn = dynamic_cast<TqvFIBConnection*>(DBFile().Conn());
    if (!conn)
        throw Exception(QStringLiteral("no Firebird connection is open"));
    return *conn;
}

// Runs all statements in one transaction; an exception in any of them skips the commit.
void TXoDBFileTest::Exec(const QStringList& AStatements)
{
    TqvConnectionBase* conn = DBFile().Conn();
    TqvTransactionScope trans(*conn);
    for (const QString& sql : AStatements)
        conn->ExecuteNonQuery(sql);
    trans.Commit();
}

// Without a row the result is an invalid QVariant, which toInt() turns into 0, so a missing row
// can look like a stored zero.
QVariant TXoDBFileTest::Scalar(const QString& ASQL)
{
    IDataSetSourcePtr rows = DBFile().Conn()->ExecuteQuery(ASQL, TqvDataSetType::dstReader);
    rows->First();
    if (rows->Eof())
        return QVariant();
    return rows->Fields()[0]->Value();
}

QStringList TXoDBFileTest::FolderFiles() const
{
    return QDir(FDir.Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Moves the file away, so APath no longer exists afterwards. For Old.cvqw the result is
// Old.cvqw[1].fbktmp/previous.cvqw, or [2] if the first folder is already there.
QString TXoDBFileTest::LeaveSetAsideByARestoreCutShort(const QString& APath)
{
    const QFileInfo info(APath);
    QString folder;
    for (int n = 1; folder.isEmpty() || QFileInfo::exists(folder); ++n)
        folder = info.absoluteFilePath() + QStringLiteral("[%1].fbktmp").arg(n);
    EXPECT_TRUE(QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The lock file of the work that died: nobody holds it.
    QFile lock(folder + QStringLiteral("/work.lock"));
    EXPECT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    const QString aside = folder + QStringLiteral("/previous.") + info.suffix();
    EXPECT_TRUE(QFile::rename(APath, aside));
    return aside;
}

void TXoDBFileTest::StoreOldFilePassword()
{
    TGlobalGeneralFileOptions shared;
    shared.SetT(QStringLiteral("3F2A"));
    shared.SetP(QStringLiteral("9C41"));
    Exec({QStringLiteral("UPDATE T_GlobalFileOptions SET C_GeneralFileOptions = '%1'").arg(shared.AsString())});
}

// Joins both values with a bar so that one comparison covers them.
QString TXoDBFileTest::StoredOldFilePassword()
{
    const TGlobalGeneralFileOptions shared(
        Scalar(QStringLiteral("SELECT C_GeneralFileOptions FROM T_GlobalFileOptions")).toString());
    return shared.T() + QLatin1Char('|') + shared.P();
}

void TXoDBFileTest::RefuseSharedOptions()
{
    // Created and committed first, because the trigger names it; AcceptSharedOptions drops the two
    // in the opposite order.
    Exec({QStringLiteral("CREATE EXCEPTION E_Refused 'the options cannot be written'")});
    Exec({QStringLiteral("CREATE TRIGGER T_RefuseOptions FOR T_GlobalFileOptions BEFORE UPDATE AS BEGIN IF "
                         "(NEW.C_GeneralFileOptions IS DISTINCT FROM OLD.C_GeneralFileOptions) THEN EXCEPTION "
                         "E_Refused; END")});
}

void TXoDBFileTest::AcceptSharedOptions()
{
    Exec({QStringLiteral("DROP TRIGGER T_RefuseOptions")});
    Exec({QStringLiteral("DROP EXCEPTION E_Refused")});
}

void TFakeCustomFields::AddContactCustomFields(TqvConnectionBase* AConn, const QStringList& ATitles)
{
    AddedTitles = ATitles;
    TqvTransactionScope trans(*AConn);
    // Columns count from 1: two titles add C_Custom1 and C_Custom2.
    for (int i = 1; i <= ATitles.size(); ++i)
        AConn->ExecuteNonQuery(
            QStringLiteral("ALTER TABLE T_Contact ADD C_Custom%1 VARCHAR(256) CHARACTER SET UTF8").arg(i));
    AConn->ExecuteNonQuery(QStringLiteral("UPDATE T_GlobalFileOptions SET C_CustomFields = %1")
                               .arg(AConn->StrToSQL(ContactCustomFieldsText(ATitles))));
    trans.Commit();
}

// Compares calendar years only, in either order: 31 December 2001 and 1 January 2002 are 1 year
// apart. The lunar calendar gives one more, here 2, so a test can tell which calendar was passed.
int32_t TFakeCalendarArithmetic::YearsBetween(TXoCalendarSystem ACalendar, TDateTime ADate1, TDateTime ADate2)
{
    ++Calls;
    int y1 = 0, y2 = 0, m = 0, d = 0;
    DecodeDate(ADate1, y1, m, d);
    DecodeDate(ADate2, y2, m, d);
    const int years = std::abs(y1 - y2);
    return ACalendar == TXoCalendarSystem::csLunar ? years + 1 : years;
}
