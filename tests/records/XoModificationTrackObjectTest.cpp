// Tracked objects and the product gateway base: stamps on save, new GUIDs, the
// link-table SQL, the user questions and the priority range.

#include "RecordKindsTestSupport.h"
#include "RecordsTestSupport.h"
#include "XoDataGateway.h"
#include "XoTypes.h"
#include "qvDBUtils.h"
#include "qvFIBConnection.h"

#include <QRegularExpression>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Fixture that runs each test on a clock it controls: the record code reads the time through a
// function that returns FNow, so a test moves time forward by assigning that field. Times are then
// checked in the object and, through StoredTime, in the row itself.
class XoModificationTrackObjectTest : public TRecordModelFileTest {
protected:
    void SetUp() override
    {
        TRecordModelFileTest::SetUp();
        // The lambda captures this and reads FNow at every call, so a later assignment takes
        // effect without installing the clock again.
        SetClock([this] { return FNow; });
    }
    void TearDown() override
    {
        // The installed lambda points into this fixture, so it has to go before the object does; a
        // clock call made later would read a destroyed FNow.
        SetClock(nullptr);
        TRecordModelFileTest::TearDown();
    }
    // Reads the column with its own SELECT instead of through a record object, so it shows what
    // was really written. AColumn is pasted into the statement as it stands and must be a column
    // name.
    TDateTime StoredTime(const QString& AColumn, int32_t AKey)
    {
        return Scalar(QStringLiteral("SELECT %1 FROM T_Note WHERE C_ID = %2").arg(AColumn).arg(AKey)).toDouble();
    }
    static TDateTime At(int AHour, int AMinute, int ASecond = 0)
    {
        // A TDateTime counts days, so the time of day is added as a fraction: At(12, 0) adds 43200
        // / 86400.0 = 0.5. An integer divisor would make every time within the day 0.
        return EncodeDate(2024, 3, 5) + (AHour * 3600 + AMinute * 60 + ASecond) / 86400.0;
    }

    TDateTime FNow = At(10, 0);
};

// A time to the second, to compare times that went through the database.
long long Seconds(TDateTime ATime)
{
    // Rounds instead of truncating, because a value a hair below a whole second after the division
    // by 86400 would otherwise fall into the second before.
    return std::llround(ATime * 86400.0);
}

TEST_F(XoModificationTrackObjectTest, ANewRecordGetsOneAdjustedStampForBothTimes)
{
    // No synchronisation yet: the clock's time.
    auto note = TTestNote::Create(NullID, false);
    note->SetName(QStringLiteral("first"));
    note->Save();
    EXPECT_EQ(Seconds(note->CreationTime()), Seconds(FNow));
    // Compared without rounding: both fields must hold the very same value, not just the same
    // second.
    EXPECT_EQ(note->CreationTime(), note->LastModificationTime());

    // The clock is behind the last synchronisation: one second after it.
    const TDateTime sync = At(12, 0);
    // FNow is still 10:00, two hours behind this synchronisation, so the stamp expected below is
    // 12:00:01 and not the clock's time.
    TXoDBFileServices::FileOptions()->SetLastSyncTime(sync);
    auto late = TTestNote::Create(NullID, false);
    late->Save();
    EXPECT_EQ(Seconds(late->CreationTime()), Seconds(sync + 1.0 / 86400));
    EXPECT_EQ(late->CreationTime(), late->LastModificationTime());
    EXPECT_EQ(Seconds(StoredTime(QStringLiteral("C_CreationTime"), late->Key())), Seconds(sync + 1.0 / 86400));
}

TEST_F(XoModificationTrackObjectTest, AnUpdateKeepsTheCreationTimeAndStampsTheChangeUnlessTheClassKeepsIt)
{
    auto note = TTestNote::Create(NullID, false);
    note->Save();
    const TDateTime created = note->CreationTime();

    // The clock moves from 10:00 to 11:30, so a kept creation time and a fresh modification time
    // can be told apart.
    FNow = At(11, 30);
    // A second object is loaded by key, so the creation time it writes back has to come from the
    // row and not from the object that created it.
    auto loaded = TTestNote::Create(note->Key(), false);
    loaded->SetName(QStringLiteral("changed"));
    loaded->Save();
    EXPECT_EQ(Seconds(StoredTime(QStringLiteral("C_CreationTime"), note->Key())), Seconds(created));
    EXPECT_EQ(Seconds(StoredTime(QStringLiteral("C_LastModificationTime"), note->Key())), Seconds(FNow));

    // A class that keeps its modification time keeps it while it is set.
    FNow = At(15, 0);
    // Opens the same row through the other class. The clock says 15:00, yet the 11:30 left by the
    // save above must stay.
    auto still = TStillNote::Create(note->Key(), false);
    still->SetName(QStringLiteral("still"));
    still->Save();
    EXPECT_EQ(Seconds(StoredTime(QStringLiteral("C_LastModificationTime"), note->Key())), Seconds(At(11, 30)));
}

TEST_F(XoModificationTrackObjectTest, NewObjectsGetABracedGUIDAndACopyANewOneWithTheSameCreationTime)
{
    // Upper-case hex in groups of 8-4-4-4-12 within braces; the anchors refuse any text around it.
    const QRegularExpression braced(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    auto note = TTestNote::Create(NullID, false);
    // Checked before the first Save: the GUID is there as soon as the object is created.
    EXPECT_TRUE(braced.match(note->GUID()).hasMatch()) << note->GUID().toStdString();
    EXPECT_EQ(note->FieldByName(QStringLiteral("C_SyncFlag")).AsInteger(), 0);
    note->Save();
    const QString guid = note->GUID();
    const TDateTime created = note->CreationTime();

    // With the clock at 18:00, a creation time stamped again on the second save would differ from
    // the first one, taken at 10:00.
    FNow = At(18, 0);
    // Turns the saved object into a new record, so the next Save inserts a second row instead of
    // updating the first; hence the count of 2 below.
    note->SetAsNew();
    EXPECT_TRUE(note->IsNew());
    EXPECT_NE(note->GUID(), guid);
    EXPECT_TRUE(braced.match(note->GUID()).hasMatch());
    note->Save();
    EXPECT_EQ(note->CreationTime(), created);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Note")).toInt(), 2);
}

TEST(AssociatedInfoTypeUtilsTest, TheLinkTableStatements)
{
    using U = TAssociatedInfoTypeUtils;
    const auto contact = TAssociatedInfoType::iaitContact;
    const auto folder = TAssociatedInfoType::iaitFolder;
    // The functions only build text, so no database is needed. The cases cover both link kinds,
    // and deletion by one ID (an equality) as well as by an array (an IN list).
    const struct {
        QString Got;
        const char* Expected;
    } cases[] = {
        {U::GetFindAssociatedInfosSQL(contact, QStringLiteral("C_FullName"), 5, 12),
         "SELECT C_ID, C_FullName FROM V_Contact WHERE EXISTS (SELECT C_InfoID FROM V_InfoContact WHERE C_InfoTypeID "
         "= 5 AND C_InfoID = 12 AND C_ContactID = C_ID)"},
        {U::GetFindAssociatedInfosSQL(folder, QStringLiteral("C_Name"), 3, 7),
         "SELECT C_ID, C_Name FROM T_Folder WHERE EXISTS (SELECT C_InfoID FROM V_InfoFolder WHERE C_InfoTypeID = 3 "
         "AND C_InfoID = 7 AND C_FolderID = C_ID)"},
        {U::GetDeleteAssociatedInfosSQL(folder, 5, 12),
         "DELETE FROM V_InfoFolder WHERE C_InfoTypeID = 5 AND C_InfoID = 12"},
        {U::GetDeleteAssociatedInfosSQL(contact, 3, TIntegerDynArray{4, 9, 11}),
         "DELETE FROM V_InfoContact WHERE C_InfoTypeID = 3 AND C_InfoID IN (4,9,11)"},
        {U::GetInsertAssociatedInfoSQL(contact, 5, 12, 40),
         "INSERT INTO V_InfoContact (C_InfoTypeID, C_InfoID, C_ContactID) VALUES (5, 12, 40)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Got, QLatin1String(c.Expected));
}

TEST_F(XoModificationTrackObjectTest, TheUserQuestionsReadTUser)
{
    // Alice is active but not super, Bob is super but not active, so a question that read the
    // wrong flag would give a wrong answer for both.
    Exec({QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_FullName, C_Active, C_Super, C_ReadOnly, "
                         "C_CanEditFolder, C_CanEditLabelType, C_Rights, C_Level) VALUES (2, 'ALICE', 'ALICE SMITH', "
                         "1, 0, 0, 1, 0, 0, 0)"),
          QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_Active, C_Super, C_ReadOnly, C_CanEditFolder, "
                         "C_CanEditLabelType, C_Rights, C_Level) VALUES (3, 'BOB', 0, 1, 0, 1, 1, 0, 0)")});
    // The names are stored in upper case and asked for in lower or mixed case; the lookup has to
    // match them all the same.
    EXPECT_EQ(TUserGateway::GetUserIDByName(QStringLiteral("alice")), 2);
    EXPECT_EQ(TUserGateway::GetUserIDByFullName(QStringLiteral("Alice Smith")), 2);
    EXPECT_EQ(TUserGateway::GetUserIDByName(QStringLiteral("carol")), NullID);
    // A quote in the name stays inside the literal.
    EXPECT_EQ(TUserGateway::GetUserIDByName(QStringLiteral("x' OR 1=1 --")), NullID);
    EXPECT_TRUE(TUserGateway::IsSuperUser(QStringLiteral("sysdba")));
    // Bob is inactive and still counts as a super user: C_Active plays no part in this answer.
    EXPECT_TRUE(TUserGateway::IsSuperUser(QStringLiteral("bob")));
    EXPECT_FALSE(TUserGateway::IsSuperUser(QStringLiteral("alice")));
    EXPECT_FALSE(TUserGateway::IsSuperUser(QStringLiteral("nobody")));
    // The two users inserted above and SYSDBA, which the file already holds; inactive users are
    // counted too.
    EXPECT_EQ(TUserGateway::UserCount(), 3);

    IDataSetSourcePtr active =
        TUserGateway::FindActiveUsers(TqvDataSetType::dstReader, QStringLiteral("C_Name"), QStringLiteral("C_Name"));
    QStringList names;
    for (active->First(); !active->Eof(); active->Next())
        names << active->Fields()[0]->AsString();
    // Bob is left out because his C_Active is 0.
    EXPECT_EQ(names, QStringList({QStringLiteral("ALICE"), QStringLiteral("SYSDBA")}));
}

TEST_F(XoModificationTrackObjectTest, ContainsDomainObjectReadsThePerUserView)
{
    InsertNote(50, QStringLiteral("mine"));
    EXPECT_TRUE(TXoDataGateway::ContainsDomainObject(TTestNote::ClassType(), 50));
    EXPECT_FALSE(TXoDataGateway::ContainsDomainObject(TTestNote::ClassType(), 51));
    EXPECT_EQ(TXoDataGateway::GetConn(), DBFile().Conn());
}

TEST(XoTypesTest, APriorityIsZeroToFour)
{
    // The int8_t limits and the neighbours of the valid range. The loop variable is an int so that
    // a failure prints a number and not a character.
    for (int value : {-128, -1, 5, 127})
        EXPECT_FALSE(IsValidPriority(static_cast<int8_t>(value))) << value;
    for (int value = 0; value <= 4; ++value)
        EXPECT_TRUE(IsValidPriority(static_cast<int8_t>(value))) << value;
}

} // namespace
