// The product's mappers: found by domain class name, working on the open file,
// and in cloud mode on the local companion file for record kinds and calendars.

#include "XoDBFileTestSupport.h"
#include "XoDataMapper.h"

#include <QFile>

namespace {

// Stand-ins of the record model's classes, known to the mappers by name only.
class TCalendar : public TDomainObject {
    QV_DOMAIN_CLASS(TCalendar, TDomainObject)
public:
    TCalendar() = default;
    // Descendants keep their rows in the calendar table.
    static QString ClassGetTableNameWithoutPrefix(TDomainClass) { return QStringLiteral("Calendar"); }
    void SetCalendarGUID(const QString& AValue) { FieldByName(QStringLiteral("C_CalendarGUID")).SetAsString(AValue); }

protected:
    void InitNewObject() override { FieldByName(QStringLiteral("C_IsGregorianCalendar")).SetAsInteger(0); }
};

class TLunarCalendarRow : public TCalendar {
    QV_DOMAIN_CLASS(TLunarCalendarRow, TCalendar)
public:
    TLunarCalendarRow() = default;
};

class TSound : public TDomainObject {
    QV_DOMAIN_CLASS(TSound, TDomainObject)
public:
    TSound() = default;
    void SetFileName(const QString& AValue) { FieldByName(QStringLiteral("C_FileName")).SetAsString(AValue); }
};

class XoDataMapperTest : public TXoDBFileTest {
protected:
    int CountOn(TqvConnectionBase* AConn, const QString& AFromWhere)
    {
        IDataSetSourcePtr rows =
            AConn->ExecuteQuery(QStringLiteral("SELECT COUNT(*) FROM ") + AFromWhere, TqvDataSetType::dstReader);
        rows->First();
        return rows->Fields()[0]->AsInteger();
    }
};

} // namespace

TEST_F(XoDataMapperTest, MappersAreFoundByTheDomainClassName)
{
    EXPECT_EQ(TMapperRegistry::GetMapperClass(TCalendar::ClassType()), TCalendarMapper::ClassType());
    EXPECT_EQ(TMapperRegistry::GetMapperClass(TSound::ClassType()), TXoDataMapper::ClassType());
    // Parents are not searched: a descendant gets the default mapper...
    EXPECT_EQ(TMapperRegistry::GetMapperClass(TLunarCalendarRow::ClassType()), TXoDataMapper::ClassType());
    // ...which still keeps it with the calendars in cloud mode.
    EXPECT_TRUE(TXoDataMapper::IsCloudLocalClass(TCalendar::ClassType()));
    EXPECT_TRUE(TXoDataMapper::IsCloudLocalClass(TLunarCalendarRow::ClassType()));
    EXPECT_FALSE(TXoDataMapper::IsCloudLocalClass(TSound::ClassType()));
    EXPECT_FALSE(TXoDataMapper::IsCloudLocalClass(nullptr));
}

TEST_F(XoDataMapperTest, CalendarRowsOfAHostedAccountAreSavedInTheCompanionFile)
{
    DBFile().New(FilePath(QStringLiteral("Mapped.cvqw")), QString());
    TqvConnectionBase* main = DBFile().Conn();

    // A local file: everything in the file, keys from its generators.
    auto sound = TSound::Create(NullID, false);
    sound->SetFileName(QStringLiteral("ring.wav"));
    sound->Save();
    EXPECT_EQ(sound->Key(), 1);
    auto calendar = TCalendar::Create(NullID, false);
    calendar->SetCalendarGUID(QStringLiteral("{00000000-0000-0000-0000-0000000000C3}"));
    calendar->Save();
    EXPECT_EQ(CountOn(main, QStringLiteral("T_Calendar")), 3);

    // A hosted account: calendars in the companion file, the rest on the server's file.
    DBFile().SetCloudAccountID(QStringLiteral("ACME"));
    TqvConnectionBase* companion = DBFile().CloudLocalConn();
    ASSERT_NE(companion, nullptr);
    auto lunar = TLunarCalendarRow::Create(NullID, false);
    lunar->SetCalendarGUID(QStringLiteral("{00000000-0000-0000-0000-0000000000C4}"));
    lunar->Save();
    auto hostedSound = TSound::Create(NullID, false);
    hostedSound->SetFileName(QStringLiteral("chime.wav"));
    hostedSound->Save();
    EXPECT_EQ(CountOn(companion, QStringLiteral("T_Calendar WHERE C_CalendarGUID = "
                                                "'{00000000-0000-0000-0000-0000000000C4}'")),
              1);
    EXPECT_EQ(CountOn(main, QStringLiteral("T_Calendar WHERE C_CalendarGUID = "
                                           "'{00000000-0000-0000-0000-0000000000C4}'")),
              0);
    EXPECT_EQ(CountOn(main, QStringLiteral("T_Sound")), 2);
    EXPECT_EQ(CountOn(companion, QStringLiteral("T_Sound")), 0);
}
