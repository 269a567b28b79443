// What the users of a shared file share besides records, worked through the
// program's own code on a real Firebird server, as each kind of user: groups
// are made, renamed, moved, hidden, ordered and deleted with the right to
// edit groups, event and task labels with the label rights, the category list
// with the category right; a contact is removed from the recycle bin with the
// links of other users' private records to it by a user who may empty the
// bin, and put there and back by any user who may edit it, its links kept.
// What the database refuses, the user is told; nothing of it is written.

#include "Contact.h"
#include "EventLabel.h"
#include "EventTaskLabelMapperBase.h"
#include "EventTaskTestSupport.h"
#include "FileOptions.h"
#include "Folder.h"
#include "HandledErrors.h"
#include "InfoObjectMapper.h"
#include "ServedFileScope.h"
#include "TaskLabel.h"
#include "UserRightsRecord.h"
#include "qvErrorReport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The users: each a standard user of the server with these rights.
struct TUserKind {
    const char* Name;
    int32_t Key;
    uint32_t Rights;
    bool MayEditGroups;
    bool MayEditLabels;
    bool MayEditCategories;
};

uint32_t Rights(const std::function<void(TUserRightsRecord&)>& AChange)
{
    TUserRightsRecord rights(TUserRightsRecord::DefaultCommonUserRights());
    AChange(rights);
    return rights.Value();
}

const TUserKind& User(int AIndex)
{
    static const TUserKind users[] = {
        {"BOB", 3, 0, true, false, true}, // the default rights of a standard user
        {"RITA", 4, Rights([](TUserRightsRecord& R) { R.SetCanEditData(false); }), false, false, false},
        {"GREG", 5, Rights([](TUserRightsRecord& R) {
             R.SetCanEditGroup(false);
             R.SetCanEditCategory(false);
         }),
         false, false, false},
        {"LINA", 6, Rights([](TUserRightsRecord& R) {
             R.SetCanEditData(false);
             R.SetCanEditEventLabel(true);
             R.SetCanEditTaskLabel(true);
         }),
         false, true, false},
    };
    return users[AIndex];
}
constexpr int UserCount = 4;
constexpr int32_t AliceKey = 2;
constexpr int32_t TomKey = 7; // may empty the recycle bin

class SharedListsServerTest : public TTaskFileTest {
protected:
    void SetUp() override
    {
        TTaskFileTest::SetUp();
        // Two groups of notes, one with the other's default order, a contact.
        InsertFolder(20, QStringLiteral("Work"), NullID, 20);
        InsertFolder(21, QStringLiteral("Home"), NullID, 21);
        InsertContact(30, QStringLiteral("Carl Client"));
        const QString path = DBFile().FilePathName();
        DBFile().Close({}, false, false);
        FServed = std::make_unique<TServedFileScope>(path);
        ASSERT_NO_FATAL_FAILURE(FServed->Start(FDir.FilePath(QStringLiteral("fbserver"))));
        FServed->AdminExec([](TqvFIBConnection& AAdmin) {
            TServedFileScope::AddStandardUser(AAdmin, AliceKey, QStringLiteral("ALICE"));
            for (int i = 0; i < UserCount; ++i)
                TServedFileScope::AddStandardUser(AAdmin, User(i).Key, QLatin1String(User(i).Name), User(i).Rights);
            TUserRightsRecord tom(TUserRightsRecord::DefaultCommonUserRights());
            tom.SetCanDeleteRecycleBinData(true);
            TServedFileScope::AddStandardUser(AAdmin, TomKey, QStringLiteral("TOM"), tom.Value());
            // ALICE's private note in the group Work, linked to the contact.
            AAdmin.ExecuteNonQueryInTrans(NoteInsertSQL(40, QStringLiteral("Alice private"), false, true, AliceKey));
            AAdmin.ExecuteNonQueryInTrans(
                QStringLiteral("INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) VALUES (5, 40, 20)"));
            AAdmin.ExecuteNonQueryInTrans(
                QStringLiteral("INSERT INTO T_InfoContact (C_InfoTypeID, C_InfoID, C_ContactID) VALUES (5, 40, 30)"));
        });
    }
    void TearDown() override
    {
        FServed.reset();
        TTaskFileTest::TearDown();
    }

    // What the administrator reads.
    QString AdminText(const QString& ASQL) const
    {
        QString value;
        FServed->AdminExec([&](TqvFIBConnection& AAdmin) {
            IDataSetSourcePtr rows = AAdmin.ExecuteQuery(ASQL, TqvDataSetType::dstReader);
            rows->First();
            value = rows->Eof() ? QStringLiteral("(none)") : rows->Fields()[0]->AsString();
        });
        return value;
    }
    // Runs the work; answers the message of what it raised (empty: nothing).
    static QString Refusal(const std::function<void()>& AWork)
    {
        try {
            AWork();
        } catch (...) {
            return ErrorMessageOf(std::current_exception());
        }
        return QString();
    }
    // The refusal of a user's write: the user may not change data at all, or
    // lacks the right named.
    static void ExpectRefused(const QString& AMessage, const TUserKind& AUser, const char* ARight)
    {
        TUserRightsRecord rights(AUser.Rights == 0 ? TUserRightsRecord::DefaultCommonUserRights() : AUser.Rights);
        EXPECT_TRUE(AMessage.contains(QLatin1String(ARight)) ||
                    (!rights.CanEditData() && AMessage.contains(QLatin1String("rights to change data"))))
            << AMessage.toStdString();
    }

    std::unique_ptr<TServedFileScope> FServed;
};

} // namespace

TEST_F(SharedListsServerTest, GroupsAreMadeChangedAndDeletedByTheUsersWhoMayEditGroups)
{
    const QString groups = QStringLiteral(
        "SELECT LIST(C_ID || ':' || COALESCE(C_Name, '') || ':' || COALESCE(C_ParentID, 0) || ':' || C_Visible || "
        "':' || C_Order, ' ') FROM (SELECT * FROM T_Folder WHERE C_ID >= 20 ORDER BY C_ID)");
    const QString untouched = QStringLiteral("20:Work:0:1:20 21:Home:0:1:21");
    for (int i = 0; i < UserCount; ++i) {
        const TUserKind& user = User(i);
        SCOPED_TRACE(user.Name);
        ASSERT_NO_FATAL_FAILURE(FServed->LoginAs(QLatin1String(user.Name)));
        ASSERT_EQ(AdminText(groups), untouched);
        const struct {
            const char* Name;
            std::function<void()> Work;
        } commands[] = {
            {"make",
             [] {
                 TDomainObjectPtr<TFolder> folder = TFolder::Create(NullID, false);
                 folder->SetInfoTypeID(5);
                 folder->SetName(QStringLiteral("New"));
                 folder->Save();
             }},
            {"rename",
             [] {
                 TDomainObjectPtr<TFolder> folder = TFolder::Create(21, false);
                 folder->EnsureEditMode();
                 folder->SetName(QStringLiteral("House"));
                 folder->Save();
             }},
            {"move",
             [] {
                 TDomainObjectPtr<TFolder> folder = TFolder::Create(21, false);
                 folder->EnsureEditMode();
                 folder->SetParentID(20);
                 folder->Save();
             }},
            {"hide",
             [] {
                 TDomainObjectPtr<TFolder> folder = TFolder::Create(21, false);
                 folder->EnsureEditMode();
                 folder->SetVisible(false);
                 folder->Save();
             }},
            {"order", [] { TFolderMapper::ExchangeOrder(20, 21); }},
            // The group that holds ALICE's private note.
            {"delete", [] { TFolder::Create(20, false)->Delete(); }},
        };
        for (const auto& command : commands) {
            SCOPED_TRACE(command.Name);
            const QString refusal = Refusal(command.Work);
            if (user.MayEditGroups)
                EXPECT_EQ(refusal, QString());
            else
                ExpectRefused(refusal, user, "rights to edit groups");
        }
        if (user.MayEditGroups) {
            EXPECT_EQ(AdminText(groups), QStringLiteral("21:House:0:0:20"));
            EXPECT_EQ(AdminText(QStringLiteral("SELECT COUNT(*) FROM T_Folder WHERE C_Name = 'New'")),
                      QStringLiteral("1"));
            EXPECT_EQ(AdminText(QStringLiteral("SELECT COUNT(*) FROM T_InfoFolder WHERE C_InfoID = 40")),
                      QStringLiteral("0"));
        } else {
            EXPECT_EQ(AdminText(groups), untouched);
            EXPECT_EQ(AdminText(QStringLiteral("SELECT COUNT(*) FROM T_Folder WHERE C_Name = 'New'")),
                      QStringLiteral("0"));
            EXPECT_EQ(AdminText(QStringLiteral("SELECT COUNT(*) FROM T_InfoFolder WHERE C_InfoID = 40")),
                      QStringLiteral("1"));
        }
        // The groups as they were, for the next user.
        FServed->AdminExec([](TqvFIBConnection& AAdmin) {
            AAdmin.ExecuteNonQueryInTrans(QStringLiteral("DELETE FROM T_Folder WHERE C_IsDefault = 0"));
            AAdmin.ExecuteNonQueryInTrans(QStringLiteral(
                "INSERT INTO T_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, C_InfoTypeID, C_Order, "
                "C_Name, C_IsDefault) VALUES (20, '2020-01-01', '2020-01-01', '{A}', 5, 20, 'Work', 0)"));
            AAdmin.ExecuteNonQueryInTrans(QStringLiteral(
                "INSERT INTO T_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, C_InfoTypeID, C_Order, "
                "C_Name, C_IsDefault) VALUES (21, '2020-01-01', '2020-01-01', '{B}', 5, 21, 'Home', 0)"));
            AAdmin.ExecuteNonQueryInTrans(
                QStringLiteral("INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) VALUES (5, 40, 20)"));
        });
    }
}

TEST_F(SharedListsServerTest, LabelsAreMadeChangedAndRemovedByTheUsersWhoMayEditLabels)
{
    const QString labels = QStringLiteral(
        "SELECT LIST(C_ID || ':' || COALESCE(C_Name, '') || ':' || C_Order || ':' || C_DeletedFlag, ' ') FROM "
        "(SELECT * FROM %1 WHERE C_ID BETWEEN 2 AND 4 OR C_DeletedFlag = 0 AND C_LabelType = -1 ORDER BY C_ID)");
    const QString untouched = QStringLiteral("2::2:0 3::3:0 4::4:0");
    for (const TEventTaskLabelBaseClass kind : {TEventLabel::LabelClass(), TTaskLabel::LabelClass()}) {
        const QString table = kind->DomainClass()->GetPhysicalTableName();
        for (int i = 0; i < UserCount; ++i) {
            const TUserKind& user = User(i);
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(user.Name), table).toStdString());
            ASSERT_NO_FATAL_FAILURE(FServed->LoginAs(QLatin1String(user.Name)));
            ASSERT_EQ(AdminText(labels.arg(table)), untouched);
            auto label = [kind](int32_t AKey) {
                TDomainObjectPtr<> object = kind->DomainClass()->Create(AKey, false);
                return TDomainObjectPtr<TEventTaskLabelBase>(static_cast<TEventTaskLabelBase*>(object.release()));
            };
            const struct {
                const char* Name;
                std::function<void()> Work;
            } commands[] = {
                {"make", [kind] { TEventTaskLabelMapperBase::GetNewLabelID(kind); }},
                {"rename",
                 [&] {
                     TDomainObjectPtr<TEventTaskLabelBase> renamed = label(2);
                     renamed->EnsureEditMode();
                     renamed->SetName(QStringLiteral("Renamed"));
                     renamed->Save();
                 }},
                {"order", [kind] { TEventTaskLabelMapperBase::ExchangeOrder(kind, 2, 3); }},
                {"remove",
                 [&] {
                     TDomainObjectPtr<TEventTaskLabelBase> removed = label(4);
                     removed->EnsureEditMode();
                     removed->SetDeletedFlag(true);
                     removed->Save();
                 }},
            };
            for (const auto& command : commands) {
                SCOPED_TRACE(command.Name);
                const QString refusal = Refusal(command.Work);
                if (user.MayEditLabels)
                    EXPECT_EQ(refusal, QString());
                else
                    ExpectRefused(refusal, user,
                                  table == QLatin1String("T_EventLabel") ? "rights to edit event labels"
                                                                         : "rights to edit task labels");
            }
            if (user.MayEditLabels) {
                // The new label takes the first removed row, and the last place
                // from the row that had it.
                EXPECT_EQ(AdminText(labels.arg(table)), QStringLiteral("2:Renamed:3:0 3::2:0 4::4:1 13:Untitled:50:0"));
                // The labels as they were, for the next user.
                FServed->AdminExec([&](TqvFIBConnection& AAdmin) {
                    AAdmin.ExecuteNonQueryInTrans(
                        QStringLiteral("UPDATE %1 SET C_Name = NULL, C_Order = C_ID, C_DeletedFlag = 0 WHERE C_ID "
                                       "BETWEEN 2 AND 4")
                            .arg(table));
                    AAdmin.ExecuteNonQueryInTrans(QStringLiteral("UPDATE %1 SET C_DeletedFlag = 1, C_Name = NULL, "
                                                                 "C_LabelType = -1, C_Order = C_ID WHERE C_ID >= 13")
                                                      .arg(table));
                });
            } else {
                EXPECT_EQ(AdminText(labels.arg(table)), untouched);
            }
        }
    }
}

TEST_F(SharedListsServerTest, TheCategoryListIsChangedByTheUsersWhoMayEditIt)
{
    // A refused list stays in the program's memory, and is refused again when
    // the file closes.
    THandledErrors errors;
    for (int i = 0; i < UserCount; ++i) {
        const TUserKind& user = User(i);
        SCOPED_TRACE(user.Name);
        ASSERT_NO_FATAL_FAILURE(FServed->LoginAs(QLatin1String(user.Name)));
        const qsizetype before = errors.List.size();
        const QString category = QStringLiteral("Of ") + QLatin1String(user.Name);
        // As the category list's window saves it.
        TGlobalFileOptions* options = TGlobalFileOptions::Sole();
        options->ModifyCategories({category}, {});
        options->Save(false);
        const QStringList reported = errors.List.mid(before);
        const QString stored = AdminText(QStringLiteral("SELECT COALESCE(C_Categories, '') FROM T_GlobalFileOptions"));
        if (user.MayEditCategories) {
            EXPECT_TRUE(reported.isEmpty()) << reported.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(stored.split(QLatin1Char(',')).contains(category)) << stored.toStdString();
        } else {
            ASSERT_EQ(reported.size(), 1);
            ExpectRefused(reported.first(), user, "rights to edit the category list");
            EXPECT_FALSE(stored.contains(category)) << stored.toStdString();
        }
    }
    DBFile().Close({}, false, false);
}

// ALICE's private note is linked to a public contact. A user who may not
// empty the recycle bin puts the contact there and restores it: the link
// stays. A user who may removes it from there for good: it goes with the
// contact.
TEST_F(SharedListsServerTest, AContactGoesFromTheBinWithTheLinksOfOtherUsersPrivateRecords)
{
    const QString link = QStringLiteral("SELECT COUNT(*) FROM T_InfoContact WHERE C_ContactID = 30");
    ASSERT_NO_FATAL_FAILURE(FServed->LoginAs(QStringLiteral("BOB")));
    {
        TDomainObjectPtr<TContact> contact = TContact::Create(30, false);
        contact->Delete();
        EXPECT_EQ(AdminText(QStringLiteral("SELECT C_DeletedFlag FROM T_Contact WHERE C_ID = 30")),
                  QStringLiteral("1"));
        TInfoObjectMapper::ExecuteUnDelete(contact.get());
    }
    EXPECT_EQ(AdminText(QStringLiteral("SELECT C_DeletedFlag FROM T_Contact WHERE C_ID = 30")), QStringLiteral("0"));
    EXPECT_EQ(AdminText(link), QStringLiteral("1"));

    ASSERT_NO_FATAL_FAILURE(FServed->LoginAs(QStringLiteral("TOM")));
    TDomainObjectPtr<TContact> contact = TContact::Create(30, false);
    contact->Delete();
    contact = TContact::Create(30, false);
    ASSERT_TRUE(contact->DeletedFlag());
    EXPECT_EQ(Refusal([&] { contact->Delete(); }), QString());
    EXPECT_EQ(AdminText(QStringLiteral("SELECT COUNT(*) FROM T_Contact WHERE C_ID = 30")), QStringLiteral("0"));
    EXPECT_EQ(AdminText(link), QStringLiteral("0"));
    EXPECT_EQ(AdminText(QStringLiteral("SELECT COUNT(*) FROM T_Note WHERE C_ID = 40")), QStringLiteral("1"));
}
