// The label kinds: their class functions, names, mappers and the label-list
// operations on a real data file.

#include "EventLabel.h"
#include "EventTaskLabelGatewayBase.h"
#include "RecordKindsTestSupport.h"
#include "RecordsTestSupport.h"
#include "TaskLabel.h"
#include "XoDBFileTestSupport.h"
#include "qvMapperRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(EventTaskLabelTest, WhichLabelTypesMayBeRemoved)
{
    const std::pair<int32_t, bool> events[] = {{8, false}, {9, false}, {11, false}, {0, true},
                                               {7, true},  {10, true}, {-1, true}};
    for (const auto& [type, canDelete] : events) {
        EXPECT_EQ(TEventLabel::CanDeleteLabelType(type), canDelete) << type;
        EXPECT_EQ(TEventLabel::LabelClass()->CanDeleteLabelType(type), canDelete) << type;
        EXPECT_TRUE(TTaskLabel::LabelClass()->CanDeleteLabelType(type)) << type;
    }
}

TEST(EventTaskLabelTest, ClassFunctionsOfTheTwoKinds)
{
    const TEventTaskLabelBaseClass events = TEventLabel::LabelClass();
    const TEventTaskLabelBaseClass tasks = TTaskLabel::LabelClass();
    // Written through their views (no file open: a new file has them).
    EXPECT_EQ(events->GetTableName(), QStringLiteral("V_EventLabel"));
    EXPECT_EQ(tasks->GetTableName(), QStringLiteral("V_TaskLabel"));
    EXPECT_EQ(events->DomainClass()->GetPhysicalTableName(), QStringLiteral("T_EventLabel"));
    EXPECT_EQ(tasks->DomainClass()->GetPhysicalTableName(), QStringLiteral("T_TaskLabel"));
    EXPECT_EQ(events->GetLabelManagerCaption(), QStringLiteral("Event Labels"));
    EXPECT_EQ(tasks->GetLabelManagerCaption(), QStringLiteral("Task Labels"));
    for (TEventTaskLabelBaseClass kind : {events, tasks}) {
        EXPECT_EQ(kind->GetDefaultLabelType(), 0);
        EXPECT_EQ(kind->GetUserDefinedLabelType(), -1);
    }
    EXPECT_EQ(events->GetLabelTypeName(10), QStringLiteral("Phone Call"));
    EXPECT_EQ(tasks->GetLabelTypeName(10), QStringLiteral("Custom 10"));
    EXPECT_EQ(TEventLabel::GetEventLabelTypeName(TEventLabelType::eltHoliday), QStringLiteral("Holiday"));
    EXPECT_EQ(TTaskLabel::GetTaskLabelTypeName(TTaskLabelType::tltNone), QStringLiteral("None"));
    EXPECT_EQ(events->GetBuiltInLabel(11).Key, 12);
    EXPECT_EQ(tasks->GetBuiltInLabel(12).Key, NullID);
    EXPECT_EQ(TMapperRegistry::GetMapperClass(TEventLabel::ClassType()), TEventLabelMapper::ClassType());
    EXPECT_EQ(TMapperRegistry::GetMapperClass(TTaskLabel::ClassType()), TTaskLabelMapper::ClassType());
    EXPECT_EQ(TDomainClassRegistry::FindClass(QStringLiteral("TEventLabel")), TEventLabel::ClassType());
}

// The label tables of a new data file.
class EventTaskLabelFileTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        DBFile().Open(MakeFile(QStringLiteral("Labels.cvqw")), QString());
    }
    void TearDown() override
    {
        DBFile().Close({}, false, false);
        TXoDBFileTest::TearDown();
    }
    QString Row(const QString& ATable, int32_t AKey)
    {
        return Scalar(QStringLiteral("SELECT C_DeletedFlag || ' ' || C_Order || ' ' || COALESCE(C_Name, 'NULL') || "
                                     "' ' || C_LabelType || ' ' || C_Color FROM %1 WHERE C_ID = %2")
                          .arg(ATable)
                          .arg(AKey))
            .toString();
    }
};

TEST_F(EventTaskLabelFileTest, ABuiltInLabelWithoutANameShowsItsTypeNameAUserLabelNothing)
{
    auto birthday = TEventLabel::Create(9, false);
    EXPECT_EQ(birthday->EventLabelType(), TEventLabelType::eltBirthday);
    EXPECT_EQ(birthday->Name(), QStringLiteral("Birthday"));
    EXPECT_FALSE(birthday->DeletedFlag());
    EXPECT_EQ(birthday->Order(), 9);
    EXPECT_EQ(birthday->Color(), 0x00F4A6C4);

    birthday->SetName(QStringLiteral("Birthdays"));
    birthday->Save();
    EXPECT_EQ(TEventLabel::Create(9, false)->Name(), QStringLiteral("Birthdays"));
    birthday->SetName(QString());
    birthday->Save();
    EXPECT_EQ(TEventLabel::Create(9, false)->Name(), QStringLiteral("Birthday"));

    auto custom = TTaskLabel::Create(4, false);
    EXPECT_EQ(custom->TaskLabelType(), TTaskLabelType::tltReserved3);
    EXPECT_EQ(custom->Name(), QStringLiteral("Custom 3"));

    Exec({QStringLiteral("UPDATE T_EventLabel SET C_DeletedFlag = 0 WHERE C_ID = 13")});
    auto mine = TEventLabel::Create(13, false);
    EXPECT_EQ(mine->LabelType(), UserDefinedLabelType);
    EXPECT_EQ(mine->Name(), QString());
}

TEST_F(EventTaskLabelFileTest, ANewLabelTakesOverTheLowestRemovedRowAndSortsLast)
{
    EXPECT_EQ(TEventTaskLabelMapperBase::GetNewLabelID(TEventLabel::LabelClass()), 13);
    EXPECT_EQ(Row(QStringLiteral("T_EventLabel"), 13), QStringLiteral("0 50 Untitled -1 536870912"));
    // The label that was last gives its place to the new one.
    EXPECT_EQ(Row(QStringLiteral("T_EventLabel"), 50), QStringLiteral("1 13 NULL -1 536870912"));
    EXPECT_FALSE(TEventTaskLabelGatewayBase::LabelHasBeenDeleted(QStringLiteral("T_EventLabel"), 13));

    // The task labels are a list of their own.
    EXPECT_EQ(TEventTaskLabelMapperBase::GetNewLabelID(TTaskLabel::LabelClass()), 13);
    EXPECT_EQ(TEventTaskLabelMapperBase::GetNewLabelID(TTaskLabel::LabelClass()), 14);
    EXPECT_EQ(Row(QStringLiteral("T_TaskLabel"), 14), QStringLiteral("0 50 Untitled -1 536870912"));
    EXPECT_EQ(Row(QStringLiteral("T_TaskLabel"), 13), QStringLiteral("0 14 Untitled -1 536870912"));
}

TEST_F(EventTaskLabelFileTest, WithNoRemovedRowLeftANewLabelGoesAfterTheHighestKey)
{
    Exec({QStringLiteral("UPDATE T_EventLabel SET C_DeletedFlag = 0, C_Order = 100 - C_ID")});
    EXPECT_EQ(TEventTaskLabelMapperBase::GetNewLabelID(TEventLabel::LabelClass()), 51);
    EXPECT_EQ(Row(QStringLiteral("T_EventLabel"), 51), QStringLiteral("0 100 Untitled -1 536870912"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(DISTINCT C_Order) FROM T_EventLabel")).toInt(), 51);
}

TEST_F(EventTaskLabelFileTest, AFailedNewLabelGivesItsRowBack)
{
    Exec({QStringLiteral("CREATE EXCEPTION E_NoNewLabel 'no new labels'")});
    Exec({QStringLiteral("CREATE TRIGGER TR_NoNewLabel FOR T_EventLabel BEFORE UPDATE AS BEGIN "
                         "IF (NEW.C_Name IS NOT NULL) THEN EXCEPTION E_NoNewLabel; END")});
    EXPECT_ANY_THROW(TEventTaskLabelMapperBase::GetNewLabelID(TEventLabel::LabelClass()));
    EXPECT_EQ(Row(QStringLiteral("T_EventLabel"), 13), QStringLiteral("1 13 NULL -1 536870912"));
    EXPECT_EQ(Row(QStringLiteral("T_EventLabel"), 50), QStringLiteral("1 50 NULL -1 536870912"));
}

TEST_F(EventTaskLabelFileTest, ARemovedLabelLeavesItsRecordsWithLabelOneAndTheLists)
{
    Exec({TaskInsertSQL(7, 1.0), QStringLiteral("UPDATE T_Task SET C_LabelID = 5 WHERE C_ID = 7")});
    auto label = TTaskLabel::Create(5, false);
    label->SetDeletedFlag(true);
    label->Save();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_LabelID FROM T_Task WHERE C_ID = 7")).toInt(), 1);
    EXPECT_TRUE(TEventTaskLabelGatewayBase::LabelHasBeenDeleted(QStringLiteral("T_TaskLabel"), 5));
    IDataSetSourcePtr rows = TEventTaskLabelGatewayBase::FindAllExcludeDeleted(
        QStringLiteral("T_TaskLabel"), TqvDataSetType::dstReader, QStringLiteral("*"), QStringLiteral("C_Order"));
    for (rows->First(); !rows->Eof(); rows->Next())
        EXPECT_NE(rows->FieldByName(QStringLiteral("C_ID")).AsInteger(), 5);
}

TEST_F(EventTaskLabelFileTest, ExchangeOrderSwapsTwoLabelsOrChangesNothing)
{
    TEventTaskLabelMapperBase::ExchangeOrder(TTaskLabel::LabelClass(), 2, 5);
    EXPECT_EQ(TTaskLabel::Create(2, false)->Order(), 5);
    EXPECT_EQ(TTaskLabel::Create(5, false)->Order(), 2);
    EXPECT_EQ(TEventLabel::Create(2, false)->Order(), 2);

    EXPECT_THROW(TEventTaskLabelMapperBase::ExchangeOrder(TTaskLabel::LabelClass(), 3, 999), EInvalidOperation);
    EXPECT_EQ(TTaskLabel::Create(3, false)->Order(), 3);
}

} // namespace
