/*
 * Builds a new fixture data file for a test, opens it and lets the test put rows straight into
 * T_Folder by SQL. SetUp registers the record units before the file is opened, and TearDown closes
 * the file before it unregisters them. The foreign key goes last in SetUp, because the ALTER TABLE
 * needs the open file.
 */
#include "FolderTreeTestSupport.h"

#include "FixtureDataFile.h"
#include "InfoTypes.h"
#include "RecordsRegistration.h"
#include "qvUtils.h"

void TFolderTreeFileTest::SetUp()
{
    TXoDBFileTest::SetUp();
    RegisterRecordUnits();
    const QString path = FilePath(QStringLiteral("Fixture.cvqw"));
    MakeFixtureDataFile(path);
    DBFile().Open(path, QString());
    Exec({QStringLiteral("ALTER TABLE T_Folder DROP CONSTRAINT FK_Folder_ParentID")});
}

void TFolderTreeFileTest::TearDown()
{
    DBFile().Close({}, false, false);
    UnregisterRecordUnits();
    TXoDBFileTest::TearDown();
}

void TFolderTreeFileTest::InsertFolder(int32_t AID, const QString& AName, int32_t AParentID, bool AVisible,
                                       int32_t AInfoTypeID)
{
    // AID fills both C_ID and C_Order through the repeated %1, so folders sort by their ids. The
    // name goes between the quotes unescaped and must hold no apostrophe.
    Exec({QStringLiteral("INSERT INTO T_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, C_ParentID, "
                         "C_InfoTypeID, C_Order, C_Name, C_IsDefault, C_Visible) VALUES (%1, '2020-01-01', "
                         "'2020-01-01', '%2', %3, %4, %1, '%5', 0, %6)")
              .arg(AID)
              .arg(TqvUtils::GetNewGUIDAsString())
              .arg(AParentID == NullID ? QStringLiteral("NULL") : QString::number(AParentID))
              .arg(AInfoTypeID)
              .arg(AName)
              .arg(AVisible ? 1 : 0)});
}

void TFolderTreeFileTest::DropFixtureGroups()
{
    Exec({QStringLiteral("DELETE FROM T_Folder WHERE C_IsDefault = 0")});
}

int32_t TFolderTreeFileTest::StoredParent(int32_t AID)
{
    const QVariant parent = Scalar(QStringLiteral("SELECT C_ParentID FROM T_Folder WHERE C_ID = %1").arg(AID));
    return parent.isNull() ? NullID : parent.toInt();
}

int32_t TFolderTreeFileTest::DefaultContactFolder()
{
    return TInfoTypeMgr::Sole()->GetDefaultFolderID(ContactKind);
}
