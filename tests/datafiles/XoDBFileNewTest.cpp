// New data files: what a new file holds, where it is built, and what a failed
// or broken creation leaves behind.

#include "AppInfo.h"
#include "XoDBFileTestSupport.h"
#include "XoFirebirdDBFile.h"
#include "qvFIBConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

class XoDBFileNewTest : public TXoDBFileTest {};

int64_t Count(TqvConnectionBase* AConn, const QString& AFromWhere)
{
    IDataSetSourcePtr rows =
        AConn->ExecuteQuery(QStringLiteral("SELECT COUNT(*) FROM ") + AFromWhere, TqvDataSetType::dstReader);
    rows->First();
    return rows->Fields()[0]->AsLargeInt();
}

} // namespace

TEST_F(XoDBFileNewTest, ANewFileHoldsTheSchemaAndExactlyTheFirstRows)
{
    const QString path = FilePath(QStringLiteral("New.cvqw"));
    DBFile().New(path, QString());
    ASSERT_TRUE(DBFile().Active());
    EXPECT_EQ(DBFile().FilePathName(), path);
    EXPECT_EQ(FObserver.Events, QStringList{QStringLiteral("opened:") + path});
    TqvConnectionBase* c = DBFile().Conn();
    auto count = [&](const char* AFromWhere) { return Count(c, QString::fromLatin1(AFromWhere)); };

    // The objects of the schema (system objects and constraint indexes and triggers left out).
    EXPECT_EQ(count("RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"), 32);
    EXPECT_EQ(count("RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NOT NULL"), 16);
    EXPECT_EQ(count("RDB$INDICES i WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS (SELECT 1 FROM "
                    "RDB$RELATION_CONSTRAINTS rc WHERE rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME)"),
              2);
    EXPECT_EQ(count("RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"), 23);
    EXPECT_EQ(count("RDB$TRIGGERS t WHERE COALESCE(t.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS (SELECT 1 FROM "
                    "RDB$CHECK_CONSTRAINTS cc WHERE cc.RDB$TRIGGER_NAME = t.RDB$TRIGGER_NAME)"),
              23);
    EXPECT_EQ(count("RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"), 2);
    // The database itself: 8192-byte pages, dialect 3, UTF8.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")).toInt(), 8192);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT MON$SQL_DIALECT FROM MON$DATABASE")).toInt(), 3);
    // Built without waiting for the disk, then switched to synchronous writes.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE")).toString().trimmed(),
              QStringLiteral("UTF8"));

    // T_Common: one row, the class's flag and versions, created completely.
    EXPECT_EQ(count("T_Common"), 1);
    IDataSetSourcePtr common = c->ExecuteQuery(QStringLiteral("SELECT * FROM T_Common"), TqvDataSetType::dstReader);
    common->First();
    EXPECT_EQ(common->FieldByName(QStringLiteral("C_ID")).AsInteger(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$"))
                    .match(common->FieldByName(QStringLiteral("C_GUID")).AsString())
                    .hasMatch());
    EXPECT_EQ(common->FieldByName(QStringLiteral("C_Timezone")).AsInteger(), TXoDBFileBase::LocalTimezoneOffset());
    EXPECT_EQ(common->FieldByName(QStringLiteral("C_FileFlag")).AsString(),
              QString::fromLatin1(TXoFirebirdDBFile::FileFlag));
    EXPECT_EQ(common->FieldByName(QStringLiteral("C_MajorVer")).AsInteger(), 5);
    EXPECT_EQ(common->FieldByName(QStringLiteral("C_MinorVer")).AsInteger(), 2);
    EXPECT_EQ(common->FieldByName(QStringLiteral("C_RevisionVer")).AsInteger(), 10);
    EXPECT_EQ(common->FieldByName(QStringLiteral("C_CreateOK")).AsInteger(), 1);
    EXPECT_FALSE(DBFile().GUID().isEmpty());

    // The administrator's row keeps no password.
    EXPECT_EQ(count("T_User"), 1);
    EXPECT_EQ(count("T_User WHERE C_ID = 1 AND C_Name = 'SYSDBA' AND C_Password IS NULL AND C_Active = 1 AND "
                    "C_Super = 1 AND C_ReadOnly = 0 AND C_CanEditFolder = 1 AND C_CanEditLabelType = 1 AND "
                    "C_Rights = 0 AND C_Level = 0"),
              1);
    // One options row of the file, with the password record; one of the administrator.
    EXPECT_EQ(count("T_GlobalFileOptions WHERE C_ID = 1 AND C_OtherOptions IS NOT NULL AND C_GeneralFileOptions "
                    "IS NULL"),
              1);
    EXPECT_EQ(count("T_GlobalFileOptions"), 1);
    EXPECT_EQ(count("T_FileOptions WHERE C_ID = 1 AND C_UserID = 1 AND C_CalendarTaskPaneGVSetting = '<TaskPane/>' "
                    "AND C_GlobalSearchResultGVSetting = '<SearchResult/>'"),
              1);
    EXPECT_EQ(count("T_FileOptions"), 1);
    // The calendars in registry order.
    EXPECT_EQ(count("T_Calendar"), 2);
    EXPECT_EQ(count("T_Calendar WHERE C_ID = 1 AND C_IsGregorianCalendar = 1 AND "
                    "C_CalendarGUID = '{18BDB340-2564-4BF5-8C92-B18201693949}'"),
              1);
    // The eleven record kinds, each with its default root folder.
    EXPECT_EQ(count("T_InfoType"), 11);
    EXPECT_EQ(count("T_Folder"), 11);
    const QStringList guids = TFakeRecordModel::DefaultGUIDs();
    for (int n = 1; n <= 11; ++n) {
        const QString guid = guids.at(n - 1);
        EXPECT_EQ(Count(c, QStringLiteral("T_InfoType WHERE C_ID = %1 AND C_InfoTypeGUID = '%2'").arg(n).arg(guid)), 1);
        EXPECT_EQ(Count(c, QStringLiteral("T_Folder WHERE C_ID = %1 AND C_InfoTypeID = %1 AND C_Order = %1 AND "
                                          "C_GUID = '%2' AND C_ParentID IS NULL AND C_Name IS NULL AND C_IsDefault = 1 "
                                          "AND C_Visible = 1 AND C_Creator = 1 AND C_Modifier = 1")
                               .arg(n)
                               .arg(guid)),
                  1)
            << "kind " << n;
    }
    // 50 labels of each kind: twelve live default labels, 38 deleted slots.
    for (const char* table : {"T_EventLabel", "T_TaskLabel"}) {
        const QString t = QString::fromLatin1(table);
        EXPECT_EQ(Count(c, t), 50);
        EXPECT_EQ(Count(c, t + QStringLiteral(" WHERE C_ID <= 12 AND C_DeletedFlag = 0 AND C_Order = C_ID AND "
                                              "C_LabelType = C_ID - 1 AND C_Name IS NULL")),
                  12);
        EXPECT_EQ(Count(c, t + QStringLiteral(" WHERE C_ID > 12 AND C_DeletedFlag = 1 AND C_LabelType = -1 AND "
                                              "C_Color = 536870912")),
                  38);
        EXPECT_EQ(Count(c, t + QStringLiteral(" WHERE C_ID = 2 AND C_Color = 8689404")), 1);   // 8496FC
        EXPECT_EQ(Count(c, t + QStringLiteral(" WHERE C_ID = 12 AND C_Color = 12582860")), 1); // BFFFCC
    }
    // Every other table is empty.
    for (const char* table :
         {"T_SyncInfo", "T_DeleteLog", "T_ViewSetting", "T_InfoFolder", "T_Attachment", "T_Sound", "T_Contact",
          "T_Event", "T_Task", "T_Reminder", "T_Diary", "T_StickyNote", "T_UserStickyNote", "T_Note", "T_Password"})
        EXPECT_EQ(Count(c, QString::fromLatin1(table)), 0) << table;

    // The generators continue after the first rows.
    EXPECT_EQ(DBFile().GetNextID(c, QStringLiteral("T_User")), 2);
    EXPECT_EQ(DBFile().GetNextID(c, QStringLiteral("T_FileOptions")), 2);
    EXPECT_EQ(DBFile().GetNextID(c, QStringLiteral("T_Calendar")), 3);
    EXPECT_EQ(DBFile().GetNextID(c, QStringLiteral("T_InfoType")), 12);
    EXPECT_EQ(DBFile().GetNextID(c, QStringLiteral("T_Folder")), 12);
    EXPECT_EQ(DBFile().GetNextID(c, QStringLiteral("T_Contact")), 1);

    // Nothing is left beside the file; it opens again without a password.
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("New.cvqw")});
    DBFile().TempClose();
    EXPECT_FALSE(DBFile().RequirePassword(path));
    DBFile().Open(path, QString());
    EXPECT_TRUE(DBFile().Active());
    EXPECT_EQ(FRemembered->History.last(), path + QStringLiteral("|"));
}

TEST_F(XoDBFileNewTest, AFailedCreationLeavesTheExistingFileAndTheOpenFileAsTheyWere)
{
    const QString open = MakeFile(QStringLiteral("Open.cvqw"));
    DBFile().Open(open, QString());
    const QString target = FilePath(QStringLiteral("Target.cvqw"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's old file");
    }
    // The record model names too few kinds: the first rows cannot be written.
    FRecordModel->GUIDs.removeLast();
    EXPECT_THROW(DBFile().New(target, QStringLiteral("pw")), EInvalidOperation);
    EXPECT_EQ(ReadWholeFile(target), QByteArray("the user's old file"));
    EXPECT_EQ(FolderFiles(), (QStringList{QStringLiteral("Open.cvqw"), QStringLiteral("Target.cvqw")}));
    EXPECT_TRUE(DBFile().Active());
    EXPECT_EQ(DBFile().FilePathName(), open);

    // Once the creation can succeed, the complete new file replaces the old one.
    FRecordModel->GUIDs = TFakeRecordModel::DefaultGUIDs();
    DBFile().New(target, QStringLiteral("pw"));
    EXPECT_EQ(DBFile().FilePathName(), target);
    EXPECT_EQ(DBFile().Password(), QStringLiteral("pw"));
    EXPECT_EQ(FolderFiles(), (QStringList{QStringLiteral("Open.cvqw"), QStringLiteral("Target.cvqw")}));
    DBFile().TempClose();
    EXPECT_TRUE(DBFile().RequirePassword(target));
    EXPECT_THROW(DBFile().Check(target, QStringLiteral("other")), EqvDBInvalidPassword);
    DBFile().Check(target, QStringLiteral("pw"));
}

TEST_F(XoDBFileNewTest, TheOpenFileCannotBeReplacedByANewOne)
{
    const QString path = MakeFile(QStringLiteral("Open.cvqw"));
    DBFile().Open(path, QString());
    EXPECT_THROW(DBFile().New(path, QString()), EXoDBFileException);
    EXPECT_TRUE(DBFile().Active());
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("Open.cvqw")});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_InfoType")).toInt(), 11);
}

// A creation cut short between its two transactions (the program dies after
// the schema was committed) leaves a file whose creation is not complete.
TEST_F(XoDBFileNewTest, ACreationBrokenBetweenItsTransactionsIsRefused)
{
    const QString target = FilePath(QStringLiteral("Broken.cvqw"));
    const QString crashed = FilePath(QStringLiteral("Crashed.cvqw"));
    auto crash = [&](TqvConnectionBase* AConn, const QString&) {
        // What the disk holds at this moment is what a crash leaves.
        auto* fib = dynamic_cast<TqvFIBConnection*>(AConn);
        ASSERT_NE(fib, nullptr);
        ASSERT_TRUE(QFile::copy(fib->Database()->DatabaseFile(), crashed));
        throw Exception(QStringLiteral("the program died"));
    };
    std::unique_ptr<TXoDBFileBase> maker = TXo5FirebirdDBFile::ClassType()->Create();
    EXPECT_THROW(maker->NewForPrevVer(target, QString(), crash), Exception);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("Crashed.cvqw")});
    EXPECT_THROW(DBFile().Check(crashed, QString()), EqvDBInvalidFileFormat);
    EXPECT_TRUE(DBFile().InvalidFileFormat(crashed));
    EXPECT_FALSE(DBFile().RequirePassword(crashed));

    // The same file with its first rows but C_CreateOK still false.
    const QString unfinished = MakeFile(QStringLiteral("Unfinished.cvqw"));
    DBFile().Open(unfinished, QString());
    Exec({QStringLiteral("UPDATE T_Common SET C_CreateOK = 0")});
    DBFile().TempClose();
    EXPECT_THROW(DBFile().Open(unfinished, QString()), EqvDBInvalidFileFormat);
    EXPECT_FALSE(DBFile().Active());
}

TEST_F(XoDBFileNewTest, ANewFileFromTheTemplateGetsItsOwnIdentityAndPassword)
{
    // A template with a record of its own beside the program.
    const QString source = MakeFile(QStringLiteral("Source.cvqw"));
    DBFile().Open(source, QString());
    Exec({QStringLiteral("UPDATE T_Common SET C_GUID = '{00000000-0000-0000-0000-000000000001}', C_Timezone = 999"),
          QStringLiteral("INSERT INTO T_Sound (C_ID, C_FileName) VALUES (1, 'ring.wav')")});
    DBFile().TempClose();
    ASSERT_TRUE(QFile::copy(source, TAppInfo::TemplateFile()));
    QFile::setPermissions(TAppInfo::TemplateFile(), QFileDevice::ReadOwner);
    const QByteArray templateBytes = ReadWholeFile(TAppInfo::TemplateFile());

    const QString path = FilePath(QStringLiteral("FromTemplate.cvqw"));
    DBFile().New(path, QStringLiteral("secret"));
    EXPECT_EQ(DBFile().FilePathName(), path);
    EXPECT_EQ(DBFile().Password(), QStringLiteral("secret"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_FileName FROM T_Sound")).toString(), QStringLiteral("ring.wav"));
    EXPECT_NE(DBFile().GUID(), QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    EXPECT_EQ(DBFile().Timezone(), TXoDBFileBase::LocalTimezoneOffset());
    EXPECT_EQ(FObserver.Events.last(), QStringLiteral("opened:") + path);
    DBFile().TempClose();
    EXPECT_TRUE(DBFile().RequirePassword(path));
    DBFile().Check(path, QStringLiteral("secret"));
    // The template itself is untouched; the new file is the user's to write.
    EXPECT_EQ(ReadWholeFile(TAppInfo::TemplateFile()), templateBytes);
    EXPECT_TRUE(QFileInfo(path).isWritable());
}

TEST_F(XoDBFileNewTest, AFormat3FileGetsItsOwnFirstRows)
{
    std::unique_ptr<TXoDBFileBase> dbFile = TXoFirebirdDBFile::ClassType()->Create();
    auto* format3 = static_cast<TXoFirebirdDBFile*>(dbFile.get());
    const QString path = FilePath(QStringLiteral("Old.cvqx"));
    format3->NewForPrevVer(path, QStringLiteral("pw"), [format3](TqvConnectionBase* AConn, const QString& APassword) {
        format3->InitFormat3Records(AConn, APassword);
    });
    TqvConnectionBase* c = format3->Conn();
    ASSERT_TRUE(format3->Active());
    EXPECT_EQ(Count(c, QStringLiteral("T_Common WHERE C_MajorVer = 3 AND C_MinorVer = 0 AND C_CreateOK = 1")), 1);
    EXPECT_EQ(Count(c, QStringLiteral("T_User WHERE C_ID = 1 AND C_Name = 'SYSDBA' AND C_Super = 1")), 1);
    EXPECT_EQ(Count(c, QStringLiteral("T_FileOptions WHERE C_ID = 1 AND C_UserID = 1")), 1);
    EXPECT_EQ(Count(c, QStringLiteral("T_Calendar")), 2);
    EXPECT_EQ(Count(c, QStringLiteral("T_InfoType")), 11);
    EXPECT_EQ(Count(c, QStringLiteral("T_Folder WHERE C_InfoTypeID = C_ID AND C_IsDefault = 1")), 11);
    EXPECT_EQ(Count(c, QStringLiteral("T_EventLabel")), 50);
    EXPECT_EQ(format3->GetNextID(c, QStringLiteral("T_Folder")), 12);
    EXPECT_FALSE(format3->IsValidPassword(c, QString()));
    EXPECT_TRUE(format3->IsValidPassword(c, QStringLiteral("pw")));
    // The copied rows of an upgrade move the generators on.
    format3->Conn()->ExecuteNonQueryInTrans(
        QStringLiteral("INSERT INTO T_Folder VALUES (40, 1, 1, '2024-01-01', '2024-01-01', NULL, 1, 40, 'x', 0)"));
    format3->ResetGenerators();
    EXPECT_EQ(format3->GetNextID(c, QStringLiteral("T_Folder")), 41);
    EXPECT_EQ(format3->GetNextID(c, QStringLiteral("T_Event")), 1);
    format3->TempClose();
    // A local file of the older format is upgraded into a new file, never opened.
    EXPECT_THROW(DBFile().Check(path, QStringLiteral("pw")), EXoDBFileCannotUpgrade);
    EXPECT_EQ(format3->GetMaxPasswordLen(), 16);
    EXPECT_EQ(DBFile().GetMaxPasswordLen(), 20);
}
