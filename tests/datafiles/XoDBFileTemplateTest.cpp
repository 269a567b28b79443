// New data files copied from the template beside the program: the same file
// as the script makes, a file of its own in every way, and the script's work
// whenever the template cannot be used.

#include "AppInfo.h"
#include "FbTestDb.h"
#include "SchemaDump.h"
#include "XoDBFileTestSupport.h"
#include "XoFirebirdDBFile.h"
#include "qvErrorReport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class XoDBFileTemplateTest : public TXoDBFileTest {
protected:
    void TearDown() override
    {
        TXo5FirebirdDBFile::SetMinorUpgradeProc(nullptr);
        TXoDBFileTest::TearDown();
    }

    // Makes the template beside the program with the installed services.
    static void MakeTemplate()
    {
        TXo5FirebirdDBFile::ClassType()->Create()->MakeTemplateFile(TAppInfo::TemplateFile());
    }
    // Runs statements on a closed file.
    static void ExecOn(const QString& APath, const QStringList& AStatements)
    {
        TFbTestDb::Attach(APath, QStringLiteral("SYSDBA"))->ExecuteAll(AStatements);
    }
    static QVariant ScalarOn(const QString& APath, const QString& ASql)
    {
        return TFbTestDb::Attach(APath, QStringLiteral("SYSDBA"))->Scalar(ASql);
    }
    // When the engine made the database: a copy keeps it.
    static QDateTime CreationDate(const QString& APath)
    {
        return ScalarOn(APath, QStringLiteral("SELECT MON$CREATION_DATE FROM MON$DATABASE")).toDateTime();
    }
    // A new file, closed again.
    QString NewFile(const QString& AName, const QString& APassword)
    {
        const QString path = FilePath(AName);
        DBFile().New(path, APassword);
        DBFile().TempClose();
        return path;
    }
};

// A new file of the script, made without the template.
QString ScriptFileDump(const std::function<QString()>& ANewFile)
{
    const QString hidden = TAppInfo::TemplateFile() + QStringLiteral(".away");
    const bool moved = QFile::rename(TAppInfo::TemplateFile(), hidden);
    const QString dump = DumpDatabaseFile(ANewFile());
    if (moved)
        QFile::rename(hidden, TAppInfo::TemplateFile());
    return dump;
}

} // namespace

TEST_F(XoDBFileTemplateTest, TheTemplateAndTheScriptMakeTheSameFile)
{
    MakeTemplate();
    const QDateTime templateMade = CreationDate(TAppInfo::TemplateFile());
    for (const QString& password : {QString(), QStringLiteral("secret")}) {
        SCOPED_TRACE(password.toStdString());
        const QString copied = NewFile(QStringLiteral("Copied%1.cvqw").arg(password), password);
        EXPECT_EQ(CreationDate(copied), templateMade) << "the file was not copied from the template";
        const QString dump = DumpDatabaseFile(copied);
        EXPECT_EQ(dump, ScriptFileDump([&] { return NewFile(QStringLiteral("Made%1.cvqw").arg(password), password); }));
        EXPECT_TRUE(dump.contains(QStringLiteral("DESCRIPTION NULL"))) << "the copy still carries the fingerprint";
    }
}

// The build step's template is current: the program copies it (its fingerprint
// is the program's own), and the copy is the file the script makes. The
// builder installs the record kinds and calendars of the record model and no
// default grid layouts; the copy takes the installed ones.
TEST_F(XoDBFileTemplateTest, TheBuiltTemplateIsCurrent)
{
    const QString built = QStringLiteral(PIM_BUILT_TEMPLATE_FILE);
    ASSERT_TRUE(QFileInfo::exists(built)) << built.toStdString();
    ASSERT_TRUE(QFile::copy(built, TAppInfo::TemplateFile()));

    const QString copied = NewFile(QStringLiteral("Copied.cvqw"), QString());
    EXPECT_EQ(CreationDate(copied), CreationDate(TAppInfo::TemplateFile()))
        << "the built template was not used: it was not made by this program's creation sequence";
    EXPECT_EQ(DumpDatabaseFile(copied),
              ScriptFileDump([&] { return NewFile(QStringLiteral("Made.cvqw"), QString()); }));
}

TEST_F(XoDBFileTemplateTest, AFileFromTheTemplateIsANewFileInEveryWay)
{
    MakeTemplate();
    // A template whose identity is plainly not a new file's; the fingerprint
    // stays, so it is used.
    ExecOn(
        TAppInfo::TemplateFile(),
        {QStringLiteral("UPDATE T_Common SET C_GUID = '{00000000-0000-0000-0000-000000000001}', C_Timezone = 999"),
         QStringLiteral("UPDATE T_Folder SET C_CreationTime = '2001-01-01', C_LastModificationTime = '2001-01-01'")});
    const QDateTime templateMade = CreationDate(TAppInfo::TemplateFile());
    ASSERT_TRUE(QFile::setPermissions(TAppInfo::TemplateFile(), QFileDevice::ReadOwner));
    const QByteArray templateBytes = ReadWholeFile(TAppInfo::TemplateFile());

    const QString path = FilePath(QStringLiteral("New.cvqw"));
    const TDateTime before = Now();
    DBFile().New(path, QStringLiteral("secret"));
    // The template itself is untouched; the new file is a copy, the user's to write.
    EXPECT_EQ(ReadWholeFile(TAppInfo::TemplateFile()), templateBytes);
    EXPECT_TRUE(QFileInfo(path).isWritable());
    EXPECT_EQ(DBFile().FilePathName(), path);
    EXPECT_EQ(DBFile().Password(), QStringLiteral("secret"));
    EXPECT_EQ(FObserver.Events, QStringList{QStringLiteral("opened:") + path});
    const QString guid = DBFile().GUID();
    EXPECT_NE(guid, QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    EXPECT_EQ(DBFile().Timezone(), TXoDBFileBase::LocalTimezoneOffset());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Folder WHERE C_CreationTime < '2002-01-01' OR "
                                    "C_LastModificationTime < '2002-01-01'"))
                  .toInt(),
              0);
    const TDateTime created =
        DBFile()
            .Conn()
            ->ExecuteQuery(QStringLiteral("SELECT MIN(C_CreationTime) FROM T_Folder"), TqvDataSetType::dstReader)
            ->Fields()[0]
            ->AsDateTime();
    EXPECT_GE(created, before - 1.0 / SecsPerDay);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_User WHERE C_ID = 1 AND C_Name = 'SYSDBA' AND C_Super = 1 "
                                    "AND C_Active = 1 AND C_Password IS NULL"))
                  .toInt(),
              1);
    DBFile().TempClose();
    EXPECT_EQ(CreationDate(path), templateMade);
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("New.cvqw")});
    // Every file from the template has a GUID of its own.
    EXPECT_NE(ScalarOn(NewFile(QStringLiteral("Second.cvqw"), QString()), QStringLiteral("SELECT C_GUID FROM T_Common"))
                  .toString(),
              guid);

    // The password record is the given password's.
    EXPECT_TRUE(DBFile().RequirePassword(path));
    EXPECT_THROW(DBFile().Check(path, QString()), EqvDBInvalidPassword);
    DBFile().Check(path, QStringLiteral("secret"));
    // It changes its password like any file.
    DBFile().Open(path, QStringLiteral("secret"));
    DBFile().ChangePassword(QStringLiteral("secret"), QStringLiteral("new"));
    DBFile().TempClose();
    EXPECT_THROW(DBFile().Check(path, QStringLiteral("secret")), EqvDBInvalidPassword);
    // It is upgraded in place like any file of an older revision.
    ExecOn(path, {QStringLiteral("UPDATE T_Common SET C_RevisionVer = 9")});
    QStringList upgrades;
    TXo5FirebirdDBFile::SetMinorUpgradeProc(
        [&upgrades](TqvConnectionBase*, int32_t AMajor, int32_t AMinor, int32_t ARevision, const QString& APassword) {
            upgrades << QStringLiteral("%1.%2.%3 %4").arg(AMajor).arg(AMinor).arg(ARevision).arg(APassword);
        });
    DBFile().Open(path, QStringLiteral("new"));
    EXPECT_EQ(upgrades, QStringList{QStringLiteral("5.2.9 new")});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_RevisionVer FROM T_Common")).toInt(), 10);
}

// The default grid layouts come from the windows of the program that copies
// the template, not from the one that made it.
TEST_F(XoDBFileTemplateTest, ACopyOfTheTemplateStoresTheInstalledGridLayouts)
{
    TXoDBFileServices::SetViewDefaults(nullptr);
    MakeTemplate();
    const QDateTime templateMade = CreationDate(TAppInfo::TemplateFile());
    const auto layouts = [](const QString& APath) {
        return ScalarOn(APath, QStringLiteral("SELECT C_CalendarTaskPaneGVSetting || '|' || "
                                              "C_GlobalSearchResultGVSetting FROM T_FileOptions"))
            .toString();
    };
    TXoDBFileServices::SetViewDefaults(std::make_shared<TFakeViewDefaults>());
    const QString copied = NewFile(QStringLiteral("Copied.cvqw"), QString());
    EXPECT_EQ(CreationDate(copied), templateMade) << "the template was used";
    EXPECT_EQ(layouts(copied), QStringLiteral("<TaskPane/>|<SearchResult/>"));
    EXPECT_EQ(DumpDatabaseFile(copied),
              ScriptFileDump([&] { return NewFile(QStringLiteral("Made.cvqw"), QString()); }));
    // without installed layouts the copy keeps none
    TXoDBFileServices::SetViewDefaults(nullptr);
    const QString bare = NewFile(QStringLiteral("Bare.cvqw"), QString());
    EXPECT_EQ(CreationDate(bare), templateMade);
    EXPECT_TRUE(ScalarOn(bare, QStringLiteral("SELECT C_CalendarTaskPaneGVSetting FROM T_FileOptions")).isNull());
}

// A template that is missing, unreadable or made by another creation sequence
// leaves the new file to the script, which makes it whole; what could not be
// read is reported, a template of another sequence is skipped quietly.
TEST_F(XoDBFileTemplateTest, AnUnusableTemplateLeavesTheWorkToTheScript)
{
    QStringList reported;
    const THandledErrorShower previous =
        SetHandledErrorShower([&reported](const QString& AWhere, const QString&) { reported << AWhere; });
    const struct {
        const char* Name;
        std::function<void()> Make;
        bool Reported;
    } cases[] = {
        {"a template of other scripts",
         [] {
             MakeTemplate();
             ExecOn(TAppInfo::TemplateFile(), {QStringLiteral("COMMENT ON DATABASE IS 'made from other scripts'")});
         },
         false},
        {"a data file without a fingerprint",
         [this] {
             ASSERT_TRUE(QFile::copy(NewFile(QStringLiteral("Plain.cvqw"), QString()), TAppInfo::TemplateFile()));
             QFile::remove(FilePath(QStringLiteral("Plain.cvqw")));
         },
         false},
        {"a template made for other record kinds",
         [this] {
             FRecordModel->GUIDs.swapItemsAt(0, 1);
             MakeTemplate();
             FRecordModel->GUIDs = TFakeRecordModel::DefaultGUIDs();
         },
         false},
        {"a template that fails the checks of its kind",
         [] {
             MakeTemplate();
             ExecOn(TAppInfo::TemplateFile(), {QStringLiteral("ALTER TABLE T_Task DROP CONSTRAINT FK_Task_ParentID")});
         },
         true},
        {"bytes that are no database",
         [this] { WriteProgramFile(QStringLiteral("Template.dat"), QByteArray(65536, 'x')); }, true},
        {"a folder in place of the template", [] { ASSERT_TRUE(QDir().mkpath(TAppInfo::TemplateFile())); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        reported.clear();
        c.Make();
        ASSERT_TRUE(QFileInfo::exists(TAppInfo::TemplateFile()));
        const QString path = FilePath(QStringLiteral("New.cvqw"));
        DBFile().New(path, QStringLiteral("pw"));
        EXPECT_EQ(DBFile().Password(), QStringLiteral("pw"));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_InfoType")).toInt(), 11);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT C_CalendarTaskPaneGVSetting FROM T_FileOptions")).toString(),
                  QStringLiteral("<TaskPane/>"));
        DBFile().TempClose();
        if (!c.Reported) {
            EXPECT_NE(CreationDate(path), CreationDate(TAppInfo::TemplateFile()));
        }
        EXPECT_EQ(reported.size(), c.Reported ? 1 : 0) << reported.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("New.cvqw")});
        DBFile().Check(path, QStringLiteral("pw"));
        QFile::remove(path);
        QDir(TAppInfo::TemplateFile()).removeRecursively();
        QFile::remove(TAppInfo::TemplateFile());
    }
    SetHandledErrorShower(previous);
}

// An existing file is replaced only by a whole new file: the copy is finished
// under a temporary name first; when the template fails late and then the
// script fails too, the old file stays as it was.
TEST_F(XoDBFileTemplateTest, AnExistingFileIsReplacedOnlyByAWholeNewFile)
{
    MakeTemplate();
    const QDateTime templateMade = CreationDate(TAppInfo::TemplateFile());
    const QString path = FDir.WriteFile(QStringLiteral("Old.cvqw"), "the user's old file");
    DBFile().New(path, QStringLiteral("pw"));
    EXPECT_EQ(DBFile().FilePathName(), path);
    DBFile().TempClose();
    EXPECT_EQ(CreationDate(path), templateMade);
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("Old.cvqw")});
    DBFile().Check(path, QStringLiteral("pw"));

    // The record kinds are named once, for the fingerprint; the script's first
    // rows then find one missing.
    class TFailingRecordModel : public TFakeRecordModel {
    public:
        QStringList InfoTypeGUIDs() override { return ++FCalls == 1 ? GUIDs : GUIDs.mid(1); }
        int FCalls = 0;
    };
    TXoDBFileServices::SetRecordModel(std::make_shared<TFailingRecordModel>());
    ExecOn(TAppInfo::TemplateFile(), {QStringLiteral("ALTER TABLE T_Task DROP CONSTRAINT FK_Task_ParentID")});
    FDir.WriteFile(QStringLiteral("Old.cvqw"), "the user's old file");
    EXPECT_THROW(DBFile().New(path, QStringLiteral("pw")), EInvalidOperation);
    EXPECT_FALSE(DBFile().Active());
    EXPECT_EQ(ReadWholeFile(path), QByteArray("the user's old file"));
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("Old.cvqw")});
}

// A creation cut short after the copy took the target's name leaves a file
// that is refused, not a file without the password that was asked for.
TEST_F(XoDBFileTemplateTest, ACopyThatWasNotMadeAFileOfItsOwnIsRefused)
{
    MakeTemplate();
    const QString path = FilePath(QStringLiteral("Cut.cvqw"));
    ASSERT_TRUE(QFile::copy(TAppInfo::TemplateFile(), path));
    EXPECT_THROW(DBFile().Open(path, QString()), EqvDBInvalidFileFormat);
    EXPECT_TRUE(DBFile().InvalidFileFormat(path));
    EXPECT_FALSE(DBFile().Active());
}

// The fingerprint covers the schema script and the services' data of the
// first rows, so a template made of other ones is never copied.
TEST_F(XoDBFileTemplateTest, TheFingerprintFollowsTheScriptAndTheFirstRowsData)
{
    class TOtherScriptDBFile : public TXo5FirebirdDBFile {
    protected:
        QString SchemaScript() const override { return TXo5FirebirdDBFile::SchemaScript() + QStringLiteral("\r\n"); }
    };
    const QString current = TXo5FirebirdDBFile().NewFileFingerprint();
    EXPECT_EQ(current, TXo5FirebirdDBFile().NewFileFingerprint());
    EXPECT_NE(TOtherScriptDBFile().NewFileFingerprint(), current);
    EXPECT_NE(TXoFirebirdDBFile().NewFileFingerprint(), current);
    FRecordModel->Calendars.removeLast();
    EXPECT_NE(TXo5FirebirdDBFile().NewFileFingerprint(), current);
}
