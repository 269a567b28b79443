// The attachment lists' questions answered from the open data file and the
// user's file options.

#include "FileOptions.h"
#include "XoAttachmentOptions.h"
#include "XoDBFileTestSupport.h"
#include "qvCompressedField.h"

#include <QDir>

namespace {

class XoAttachmentOptionsTest : public TXoDBFileTest {
protected:
    // Stores an attachment row whose content is kept compressed.
    void StoreAttachment(int32_t AKey, const QByteArray& AContent)
    {
        TqvConnectionBase* conn = DBFile().Conn();
        TqvTransactionScope trans(*conn);
        IDataSetSourcePtr rows =
            conn->ExecuteQuery(QStringLiteral("SELECT * FROM T_Attachment WHERE C_ID = -1"), TqvDataSetType::dstOnline);
        rows->Insert();
        rows->FieldByName(QStringLiteral("C_ID")).SetAsInteger(AKey);
        rows->FieldByName(QStringLiteral("C_InfoTypeID")).SetAsInteger(1);
        rows->FieldByName(QStringLiteral("C_InfoID")).SetAsInteger(1);
        rows->FieldByName(QStringLiteral("C_DataIsCompressed")).SetAsInteger(1);
        TCompressedField::LoadFromBytes(rows->FieldByName(QStringLiteral("C_Data")), AContent);
        rows->Post();
        trans.Commit();
    }
};

} // namespace

TEST_F(XoAttachmentOptionsTest, AnswersFollowTheOpenFileAndTheUsersOptions)
{
    IqvAttachmentOptions* options = GetAttachmentOptions();
    ASSERT_NE(options, nullptr) << "the data files install the provider";
    QString path = QStringLiteral("stale");
    options->GetAttachFilePath(path);
    EXPECT_EQ(path, QString());

    const QString file = MakeFile(QStringLiteral("Attach.cvqw"));
    DBFile().Open(file, QString());
    options->GetAttachFilePath(path);
    EXPECT_EQ(path, file + QStringLiteral(".attach/"));
    EXPECT_TRUE(QDir(path).exists());
    EXPECT_TRUE(options->GetAutoCopyAttachFiles());
    EXPECT_TRUE(options->GetAutoCopyAttachFilesBaseOnSize());
    EXPECT_EQ(options->GetNotAutoCopyAttachFileWhenGreaterThanMB(), 20);
    TFileOptions::Sole()->GeneralFileOptionsObj()->SetNotAutoCopyAttachFileWhenGreaterThanMB(5);
    EXPECT_EQ(options->GetNotAutoCopyAttachFileWhenGreaterThanMB(), 5);
    EXPECT_FALSE(options->GetCloudMode());
    DBFile().SetCloudAccountID(QStringLiteral("7F3A-B21C"));
    EXPECT_TRUE(GetAttachmentOptions()->GetCloudMode());
    DBFile().SetCloudAccountID(QString());

    // One list changes the view style; the next list that asks sees it, and it
    // is stored with the user's file options.
    options->SetAttachmentViewStyle(TViewStyle::vsReport);
    EXPECT_EQ(GetAttachmentOptions()->GetAttachmentViewStyle(), TViewStyle::vsReport);
    DBFile().Close({}, true, false);
    DBFile().Open(file, QString());
    EXPECT_EQ(GetAttachmentOptions()->GetAttachmentViewStyle(), TViewStyle::vsReport);

    // Without a provider the lists ask nobody.
    const TAttachmentOptionsProvider provider = SetAttachmentOptionsProvider({});
    EXPECT_EQ(GetAttachmentOptions(), nullptr);
    SetAttachmentOptionsProvider(provider);
    EXPECT_EQ(GetAttachmentOptions(), options);
}

TEST_F(XoAttachmentOptionsTest, AStoredAttachmentIsWrittenToAFileAsItsPlainContent)
{
    DBFile().Open(MakeFile(QStringLiteral("Stored.cvqw")), QString());
    QByteArray content;
    for (int i = 0; i < 5000; ++i)
        content += "line " + QByteArray::number(i) + '\n';
    StoreAttachment(3, content);

    const QString target = FilePath(QStringLiteral("copy.txt"));
    GetAttachmentOptions()->SaveAttachmentToFile(3, target);
    EXPECT_EQ(ReadWholeFile(target), content);

    // A key without a row raises and leaves the file as it was.
    const QString kept = FDir.WriteFile(QStringLiteral("kept.txt"), "mine");
    EXPECT_THROW(GetAttachmentOptions()->SaveAttachmentToFile(4, kept), Exception);
    EXPECT_EQ(ReadWholeFile(kept), QByteArray("mine"));
    DBFile().Close({}, true, false);
    EXPECT_THROW(GetAttachmentOptions()->SaveAttachmentToFile(3, kept), Exception);
}
