// The event and task vocabulary, the built-in labels and the label queries on
// a real data file.

#include "EventTaskLabelGatewayBase.h"
#include "EventTaskTypes.h"
#include "RecordsTestSupport.h"
#include "XoDBFileTestSupport.h"
#include "qvMultiLang.h"

#include <gtest/gtest.h>

namespace {

// The state is cut to its low byte, read as signed, and must then lie in 0 to 4. So 128 becomes
// -128 and 255 becomes -1, both invalid, while 260 (0x104) has the low byte 4 and passes.
TEST(EventTaskTypesTest, ATaskStateIsReadAsASignedByte)
{
    const std::pair<int32_t, bool> cases[] = {
        {0, true},
        {4, true},
        {5, false},
        {-1, false},
        {127, false},
        {128, false},
        {255, false},
        // Only the low byte counts.
        {256, true},
        {260, true},
        {261, false},
        {-256, true},
    };
    for (const auto& [state, valid] : cases)
        EXPECT_EQ(IsValidTaskState(state), valid) << state;
}

// These numbers are what data files hold, so a member inserted or moved in an enum would change
// the meaning of existing rows. Checking a late member also catches shifts of those before it.
TEST(EventTaskTypesTest, TheOrdinalsAreTheStoredValues)
{
    EXPECT_EQ(static_cast<int>(TEventOrTaskType::eottTask), 2);
    EXPECT_EQ(static_cast<int>(TTimeUnit::tuYear), 5);
    EXPECT_EQ(static_cast<int>(TReminderRecordsOperationKind::rrokModifyAttendees), 7);
    EXPECT_EQ(static_cast<int>(TRemindType::rtAtSpecialTime), 3);
    EXPECT_EQ(static_cast<int>(TAnniversaryType::atAnniversary), 2);
    EXPECT_EQ(static_cast<int>(TEventLabelType::eltBirthday), 8);
    EXPECT_EQ(static_cast<int>(TEventLabelType::eltHoliday), 11);
    EXPECT_EQ(static_cast<int>(TTaskLabelType::tltReserved11), 11);
    EXPECT_EQ(static_cast<int>(TTaskState::tsPostponed), 4);
}

TEST(EventTaskTypesTest, LabelTypeNames)
{
    // Event types outside 0 to 11 have no name and give an empty text, not an error.
    const std::pair<int32_t, const char*> events[] = {
        {0, "None"},     {1, "Important"},   {2, "Business"},        {3, "Personal"},
        {4, "Vacation"}, {5, "Must Attend"}, {6, "Travel Required"}, {7, "Needs Preparation"},
        {8, "Birthday"}, {9, "Anniversary"}, {10, "Phone Call"},     {11, "Holiday"},
        {12, ""},        {-1, ""},
    };
    for (const auto& [type, name] : events)
        EXPECT_EQ(EventLabelTypeName(type), QString::fromUtf8(name)) << type;
    // Task labels have no names of their own apart from "None": the type number is put into a
    // template. This also works past the built-in types, so 12 gives "Custom 12" although
    // BuiltInTaskLabel(12) has no key.
    const std::pair<int32_t, const char*> tasks[] = {
        {0, "None"}, {1, "Custom 1"}, {11, "Custom 11"}, {12, "Custom 12"}};
    for (const auto& [type, name] : tasks)
        EXPECT_EQ(TaskLabelTypeName(type), QString::fromUtf8(name)) << type;
}

// Types count from 0 and keys from 1, so type 8 (Birthday) has key 9. A type outside the built-in
// range gives a label with NullID as key, which callers can test for.
TEST(EventTaskTypesTest, BuiltInLabelsHaveTheTypePlusOneAsKey)
{
    EXPECT_EQ(BuiltInEventLabel(0).Key, 1);
    EXPECT_EQ(BuiltInEventLabel(0).Color, 0x20000000);
    EXPECT_EQ(BuiltInEventLabel(8).Key, 9);
    EXPECT_EQ(BuiltInEventLabel(11).Color, 0x00BFFFCC);
    EXPECT_EQ(BuiltInTaskLabel(1).Color, 0x008496FC);
    EXPECT_EQ(BuiltInTaskLabel(12).Key, NullID);
    EXPECT_EQ(BuiltInEventLabel(-1).Key, NullID);
}

// A language whose file replaces some label texts.
class LabelTextsTest : public TInstallationTest {
protected:
    // Each call a language file of its own: the engine reads a file once.
    void Use(const QByteArray& AStrings)
    {
        const QString name = QStringLiteral("German%1.lng").arg(++FFiles);
        // The text ends inside the [Strings] section, so the caller passes bare "name=text" lines,
        // each closed with a line break.
        WriteProgramFile(QStringLiteral("Language/") + name,
                         "\xEF\xBB\xBF[General]\r\nLanguageName=German\r\nLangID=07\r\n[Strings]\r\n" + AStrings);
        TqvMultiLang::Sole()->Localize(name, false);
    }
    int FFiles = 0;
};

// A translated template for the task labels has to take exactly one number. If it does not fit,
// the name falls back to the English "Custom %d" and the broken text is not shown.
TEST_F(LabelTextsTest, ATranslationReplacesTheNamesAndAMisfitTemplateKeepsEnglish)
{
    Use("EventLabelTypeName_Holiday=Feiertag\r\nNoneWithoutBracket=Keine\r\n"
        "EventTaskLabelTypeName_ReservedFmt=Eigene %d\r\n");
    EXPECT_EQ(EventLabelTypeName(11), QStringLiteral("Feiertag"));
    EXPECT_EQ(TaskLabelTypeName(0), QStringLiteral("Keine"));
    EXPECT_EQ(TaskLabelTypeName(3), QStringLiteral("Eigene 3"));

    // A placeholder of the wrong kind, one placeholder too many, and one with an index.
    const char* misfits[] = {"Eigene %s", "Eigene %d %d", "Eigene %1:d"};
    for (const char* misfit : misfits) {
        Use(QByteArray("EventTaskLabelTypeName_ReservedFmt=") + misfit + "\r\n");
        EXPECT_EQ(TaskLabelTypeName(3), QStringLiteral("Custom 3")) << misfit;
    }
}

// The label tables of a new data file.
class LabelFileTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        // New replaces the Open of other fixtures: these tests look at what a file contains right
        // after its creation.
        DBFile().New(FilePath(QStringLiteral("Labels.cvqw")), QString());
    }
};

// Turns each stored row into one line of text and compares the whole list with lines built from
// the label functions. This checks values, row count and order at once, and a failure prints
// readable rows.
TEST_F(LabelFileTest, ANewFileHasTheBuiltInLabelsAndSpareSlots)
{
    for (const QString& table : {QStringLiteral("T_EventLabel"), QStringLiteral("T_TaskLabel")}) {
        SCOPED_TRACE(table.toStdString());
        IDataSetSourcePtr rows = TDataGateway::FindAll(
            DBFile().Conn(), table, TqvDataSetType::dstReader,
            QStringLiteral("C_ID, C_DeletedFlag, C_Order, C_Name, C_LabelType, C_Color"), QStringLiteral("C_ID"));
        QStringList stored;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            QStringList row;
            for (int i = 0; i < 6; ++i) {
                const TField& field = *rows->DataSet()->Fields()[i];
                // NULL is written as a word so that it differs from an empty text; a label without
                // a name must hold NULL.
                row << (field.IsNull() ? QStringLiteral("NULL") : field.AsString());
            }
            stored << row.join(QLatin1Char(' '));
        }
        QStringList expected;
        for (int32_t key = 1; key <= LastLabelKey; ++key) {
            const bool builtIn = key <= BuiltInLabelCount;
            const int32_t type = builtIn ? key - 1 : UserDefinedLabelType;
            // For a spare slot the result of this lookup is not used: its key is not checked and
            // its colour gives way to NoLabelColor.
            const TBuiltInLabel label =
                table == QLatin1String("T_EventLabel") ? BuiltInEventLabel(type) : BuiltInTaskLabel(type);
            if (builtIn) {
                EXPECT_EQ(label.Key, key);
            }
            // The marker %1 appears twice because the order of a new label equals its key. Event
            // label 5 (Vacation, type 4) starts as "5 0 5 NULL 4", followed by its colour; slot 13
            // starts as "13 1 13 NULL", its flag marking it deleted.
            expected << QStringLiteral("%1 %2 %1 NULL %3 %4")
                            .arg(key)
                            .arg(builtIn ? 0 : 1)
                            .arg(type)
                            .arg(builtIn ? label.Color : NoLabelColor);
        }
        EXPECT_EQ(stored, expected);
    }
}

TEST_F(LabelFileTest, LabelQueries)
{
    const QString events = QStringLiteral("T_EventLabel");
    const QString tasks = QStringLiteral("T_TaskLabel");
    // Makes the two states a user can cause: a built-in event label removed (key 5), and a spare
    // task slot (key 13) turned into a label with a name and colour. The expectations below count
    // on both.
    Exec({QStringLiteral("UPDATE T_EventLabel SET C_DeletedFlag = 1 WHERE C_ID = 5"),
          QStringLiteral("UPDATE T_TaskLabel SET C_DeletedFlag = 0, C_LabelType = -1, C_Name = 'mine', "
                         "C_Color = 255 WHERE C_ID = 13")});

    // A key without a row counts as deleted, just like a row whose flag is set, so callers need
    // not tell the two apart.
    const std::tuple<QString, int32_t, bool> deleted[] = {
        {events, 1, false},                                            // "None"
        {events, 12, false},                                           // Holiday
        {events, 5, true},                                             // removed by the user
        {events, 13, true},                                            // a spare slot
        {events, 999, true},                                           // never created
        {events, NullID, true}, {tasks, 5, false}, {tasks, 13, false}, // a user label in a former spare slot
        {tasks, 14, true},
    };
    for (const auto& [table, key, expected] : deleted)
        EXPECT_EQ(TEventTaskLabelGatewayBase::LabelHasBeenDeleted(table, key), expected) << table.toStdString() << key;

    // The label "None" (key 1) and a missing label give the same answer, NoLabelColor.
    EXPECT_EQ(TEventTaskLabelGatewayBase::GetColorOfLabel(events, 1), NoLabelColor);
    EXPECT_EQ(TEventTaskLabelGatewayBase::GetColorOfLabel(events, 2), 0x008496FC);
    EXPECT_EQ(TEventTaskLabelGatewayBase::GetColorOfLabel(tasks, 13), 255);
    EXPECT_EQ(TEventTaskLabelGatewayBase::GetColorOfLabel(events, 999), NoLabelColor);

    // Collects the keys in the order the query delivers them, so the comparisons also check the
    // sorting.
    auto keys = [](const IDataSetSourcePtr& ARows) {
        QList<int32_t> result;
        for (ARows->First(); !ARows->Eof(); ARows->Next())
            result.append(ARows->DataSet()->FieldByName(QStringLiteral("C_ID")).AsInteger());
        return result;
    };
    EXPECT_EQ(keys(TEventTaskLabelGatewayBase::FindAllExcludeDeleted(events, TqvDataSetType::dstReader,
                                                                     QStringLiteral("*"), QStringLiteral("C_Order"))),
              QList<int32_t>({1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}));
    // A new file has 12 built-in labels and 38 spare slots. The spare slots and the removed key 5
    // make 39, and key 5 comes first because the rows are sorted by C_ID.
    const QList<int32_t> removed = keys(TEventTaskLabelGatewayBase::FindAllDeleted(
        events, TqvDataSetType::dstOffline, QStringLiteral("C_ID"), QStringLiteral("C_ID")));
    EXPECT_EQ(removed.size(), 39);
    EXPECT_EQ(removed.first(), 5);
    // The 12 built-in task labels and the user label in slot 13.
    EXPECT_EQ(keys(TEventTaskLabelGatewayBase::FindAllExcludeDeleted(tasks, TqvDataSetType::dstReader)).size(), 13);

    // Without an open file the question has no answer; the call must throw and not report the
    // label as deleted.
    DBFile().Close({}, false, false);
    EXPECT_THROW(TEventTaskLabelGatewayBase::LabelHasBeenDeleted(events, 1), EInvalidOperation);
}

} // namespace
