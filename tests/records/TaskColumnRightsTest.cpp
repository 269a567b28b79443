// Which columns of a task row the logged-in user may change: the creator, the
// last modifier and any other user, with and without the right to assign
// tasks to other users.

#include "EventTaskUtils.h"
#include "MemDataSet.h"
#include "MultiUserTestSupport.h"
#include "UserRightsRecord.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t AliceID = 2, BobID = 3;

// The order is shared by the row's fields, the values appended to it and the digits of the
// expected flags; a column inserted here shifts them together.
const char* const TaskColumns[] = {"C_ID",    "C_Subject",       "C_Creator",          "C_Modifier", "C_CompletionTime",
                               "C_State", "c_completedflag", "C_CompletionPercent"};

// One task row in memory, so the rights can be checked without storing a task. The creator and the
// last modifier are what the cases vary.
std::unique_ptr<TMemDataSet> TaskRow(int32_t ACreator, int32_t AModifier)
{
    auto rows = std::make_unique<TMemDataSet>();
    rows->FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
    rows->FieldDefs().Add(QStringLiteral("C_Subject"), TFieldType::ftString, 100);
    // Starts at 2 because the key and the subject, the one text column, are added above.
    for (int i = 2; i < 8; ++i)
        rows->FieldDefs().Add(QString::fromLatin1(TaskColumns[i]), TFieldType::ftInteger);
    rows->CreateDataSet();
    rows->AppendRecord({7, QStringLiteral("Report"), ACreator, AModifier, 0, 0, 0, 0});
    return rows;
}

// The read-only flags in column order, "1" for read-only.
std::string Flags(const TDataSet& ADataSet)
{
    std::string text;
    for (const char* column : TaskColumns)
        text += ADataSet.FieldByName(QString::fromLatin1(column)).ReadOnly() ? '1' : '0';
    return text;
}

class TaskColumnRightsTest : public TMultiUserFileTest {
protected:
    // Starts from the basic rights and sets the two that matter here. The administrator stores
    // them before Alice logs in, so her session begins with the rights already in the user table.
    void LoginAlice(bool ACanAssignTasks)
    {
        TUserRightsRecord rights(TUserRightsRecord::BasicRightsValue());
        rights.SetCanEditData(true);
        rights.SetCanAssignTaskToOtherUsers(ACanAssignTasks);
        AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID = %2")
                       .arg(static_cast<int32_t>(rights.Value()))
                       .arg(AliceID)});
        LoginAs(QStringLiteral("alice"));
    }
};

TEST_F(TaskColumnRightsTest, CreatorModifierAndOthersByTheAssignRight)
{
    struct TCase {
        const char* Name;
        int32_t Creator;
        int32_t Modifier;
        bool CanAssign;
        const char* Flags; // C_ID, C_Subject, C_Creator, C_Modifier, then the four completion columns
    };
    // In "11110000" the last modifier is kept from key, subject, creator and modifier but may
    // still change the four completion columns. In "00010000" a creator without the assign right
    // loses C_Modifier alone.
    const TCase cases[] = {
        {"creator who may assign", AliceID, BobID, true, "00000000"},
        {"creator who may not assign", AliceID, AliceID, false, "00010000"},
        {"modifier", BobID, AliceID, true, "11110000"},
        {"modifier without the assign right", BobID, AliceID, false, "11110000"},
        {"another user", BobID, BobID, true, "11111111"},
        {"another user without the assign right", BobID, BobID, false, "11111111"},
    };
    // The rights belong to the login, so the cases are run in two groups, with one login for each
    // value of the assign right.
    for (bool canAssign : {true, false}) {
        LoginAlice(canAssign);
        for (const TCase& c : cases) {
            if (c.CanAssign != canAssign)
                continue;
            auto row = TaskRow(c.Creator, c.Modifier);
            // Flags left by an earlier row are replaced.
            for (int i = 0; i < row->FieldCount(); ++i)
                row->Fields()[i]->SetReadOnly(i % 2 == 0);
            // The row comes in as "10101010", so an expected "00000000" proves that flags are
            // cleared and "11111111" that they are set.
            TEventTaskUtils::ConfigTaskDataSetFieldsByUserRights(*row);
            EXPECT_EQ(Flags(*row), c.Flags) << c.Name;
        }
    }
}

} // namespace
