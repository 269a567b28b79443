// Fields of the user's own on a file that several clients use: a client whose
// list is older than the file's stores no nulls and overwrites nothing, and
// the schema changes only while no other user is connected.

#include "Contact.h"
#include "CustomFields.h"
#include "InfoObject.h"
#include "InfoTypes.h"
#include "SharedFileFixture.h"
#include "qvFIBConnection.h"

#include <gtest/gtest.h>

namespace {

// Sets up to three views of the field list against each other: that of this program's manager,
// that of a second manager on another connection, and that of a fresh one that reads the file
// anew.
class SharedFileCustomFieldsTest : public TSharedFileFixture {
protected:
    // The other manager works on a connection that FClients owns and the base TearDown closes, so
    // it has to go first.
    void TearDown() override
    {
        FOtherManager.reset();
        TSharedFileFixture::TearDown();
    }
    // The custom-field manager of another client of the administrator's, on
    // an attachment of its own.
    TCustomFieldManager& OtherManager()
    {
        // Made on first use and then kept, so the moment of the first call decides which fields
        // this client knows from the start.
        if (!FOtherManager)
            FOtherManager = std::make_unique<TCustomFieldManager>(&OtherClient(AdminID));
        return *FOtherManager;
    }
    // The other client leaves.
    void CloseOtherManager()
    {
        // Manager first, then connection: the other way round the manager would be left with a
        // pointer to a closed one.
        FOtherManager.reset();
        CloseOtherClients();
    }
    TCustomFieldManager& Manager() { return *TCustomFieldManager::Sole(); }
    // The stored list as a fresh manager of another attachment reads it:
    // (column, title) of every field in list order.
    QStringList StoredFields()
    {
        // Declared before the reader, so it is destroyed after it and the reader has its
        // connection to the end.
        std::unique_ptr<TqvFIBConnection> admin = Attach(UserName(AdminID));
        TCustomFieldManager reader(admin.get());
        QStringList fields;
        for (const auto& info : reader.FieldInfos()->Fields())
            fields << info->DBFieldName() + QLatin1Char('=') + info->FieldTitle();
        return fields;
    }
    // Same format as StoredFields, for example C_Custom1=Gift, so the two lists can be compared
    // directly. The order counts too.
    static QStringList Fields(TCustomFieldManager& AManager)
    {
        QStringList fields;
        for (const auto& info : AManager.FieldInfos()->Fields())
            fields << info->DBFieldName() + QLatin1Char('=') + info->FieldTitle();
        return fields;
    }
    std::unique_ptr<TCustomFieldManager> FOtherManager;
};

TEST_F(SharedFileCustomFieldsTest, AYesNoFieldNeverMakesANewRecordUnsaveable)
{
    for (int32_t kind : {1, 2, 3, 5}) {
        // The two ways differ in what ALICE's program knows: a field added before her login is in
        // its list, one added after it by another client is not. The new record must be saved in
        // both.
        for (bool whileOpen : {false, true}) {
            SCOPED_TRACE(QStringLiteral("kind %1, added %2")
                             .arg(kind)
                             .arg(whileOpen ? "by another client while the user had the file open"
                                            : "before the user opened the file")
                             .toStdString());
            if (!whileOpen) {
                LoginAs(AdminID);
                ASSERT_TRUE(Manager().Add(kind, QStringLiteral("Done"), TCustomFieldType::ctfBoolean));
                LoginAs(AliceID);
            } else {
                LoginAs(AliceID);
                ASSERT_TRUE(OtherManager().Add(kind, QStringLiteral("Done"), TCustomFieldType::ctfBoolean));
            }
            const int32_t key = SaveNewRecord(kind, QStringLiteral("New with a yes/no field"));
            // The record never sets the field, so the value has to come from the field's default.
            // A stored null would not equal 0.
            EXPECT_EQ(AdminScalar(QStringLiteral("SELECT C_Custom1 FROM %1 WHERE C_ID = %2")
                                      .arg(TCustomFieldManager::GetPhysicalTableName(kind))
                                      .arg(key)),
                      QVariant(0));
            // RestoreFile closes the other clients' connections, so the manager that uses one is
            // dropped before it.
            FOtherManager.reset();
            RestoreFile();
        }
    }
}

// A record the user has in hand (a new one, or one read) while a yes/no field
// is added (by this program or by another client) takes the field's default
// when it is saved.
TEST_F(SharedFileCustomFieldsTest, AYesNoFieldAddedWhileARecordIsInHandNeverMakesItUnsaveable)
{
    for (int32_t kind : {1, 3, 5}) {
        for (bool byOther : {false, true}) {
            for (bool isNew : {true, false}) {
                SCOPED_TRACE(QStringLiteral("kind %1, %2 record, added by %3")
                                 .arg(kind)
                                 .arg(isNew ? "a new" : "a stored")
                                 .arg(byOther ? "another client" : "this program")
                                 .toStdString());
                LoginAs(AdminID);
                TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(kind);
                // With NullID the object starts as a new record, otherwise it is loaded from a row
                // saved before the field existed. Either way it was made without knowing the
                // column.
                const int32_t stored = isNew ? NullID : SaveNewRecord(kind, QStringLiteral("Stored before"));
                TDomainObjectPtr<> object = infoClass->DomainClass()->Create(stored, false);
                auto* record = static_cast<TInfoObject*>(object.get());
                // A contact gets its name through its first name, the other kinds through SetName.
                // The change also gives a stored record something to save.
                if (auto* contact = dynamic_cast<TContact*>(record))
                    contact->SetFirstName(QStringLiteral("In hand"));
                else
                    record->SetName(QStringLiteral("In hand"));
                // The field arrives between the change of the record and its save. That order is
                // the point of the test: a field added earlier would already be known when the
                // record was created.
                ASSERT_TRUE((byOther ? OtherManager() : Manager())
                                .Add(kind, QStringLiteral("Done"), TCustomFieldType::ctfBoolean));
                // The other client is gone before the save, manager before connection. When this
                // program added the field, both calls find nothing to close.
                FOtherManager.reset();
                CloseOtherClients();
                EXPECT_NO_THROW(record->Save());
                EXPECT_EQ(AdminScalar(QStringLiteral("SELECT C_Custom1 FROM %1 WHERE C_ID = %2")
                                          .arg(TCustomFieldManager::GetPhysicalTableName(kind))
                                          .arg(record->Key())),
                          QVariant(0));
                // The record must not outlive the session that RestoreFile closes.
                object.reset();
                RestoreFile();
            }
        }
    }
}

TEST_F(SharedFileCustomFieldsTest, AnOlderListOverwritesNothingAnotherClientStored)
{
    const QString gift = QStringLiteral("C_Custom1=Gift");
    const QString phone = QStringLiteral("C_Custom2=Phone");
    // Each change is made by a manager that knows only Gift, while the file has Gift and Phone.
    // Expected is the change applied to the stored list, so Phone has to survive in every case.
    const struct {
        const char* Name;
        std::function<void(TCustomFieldManager&)> Change;
        QStringList Expected;
    } cases[] = {
        {"a field added",
         [](TCustomFieldManager& M) { EXPECT_TRUE(M.Add(1, QStringLiteral("Email"), TCustomFieldType::cftText)); },
         {gift, phone, QStringLiteral("C_Custom3=Email")}},
        {"a field added beside a column another client left in the table",
         [this](TCustomFieldManager& M) {
             // Adds the column by plain SQL, so the table has it but no list names it. The new
             // field must then take C_Custom8, one past the highest column in the table, and not
             // C_Custom3, which the list alone would suggest.
             OtherClientExec({QStringLiteral("ALTER TABLE T_Contact ADD C_Custom7 VARCHAR(10)")}, AdminID);
             CloseOtherClients();
             EXPECT_TRUE(M.Add(1, QStringLiteral("Email"), TCustomFieldType::cftText));
         },
         {gift, phone, QStringLiteral("C_Custom8=Email")}},
        {"a title changed",
         [](TCustomFieldManager& M) { M.ChangeTitle(1, "C_Custom1", QStringLiteral("Present")); },
         {QStringLiteral("C_Custom1=Present"), phone}},
        {"a field moved", [](TCustomFieldManager& M) { M.MoveDown(1, "C_Custom1"); }, {phone, gift}},
        {"a field deleted", [](TCustomFieldManager& M) { M.Delete(1, "C_Custom1"); }, {phone}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // This program adds a field; another client of the administrator's
        // adds one too and leaves; this program's list does not know it.
        LoginAs(AdminID);
        ASSERT_TRUE(Manager().Add(1, QStringLiteral("Gift"), TCustomFieldType::cftText));
        // The other manager is created by this call, after Gift was stored, so it knows Gift and
        // puts Phone in C_Custom2.
        ASSERT_TRUE(OtherManager().Add(1, QStringLiteral("Phone"), TCustomFieldType::cftText));
        CloseOtherManager();
        // Makes sure the starting point is real: if this program's list already had Phone, the
        // cases below would prove nothing. MoveDown shows it best, since Gift has nothing below it
        // in this list and yet must end up after Phone.
        ASSERT_EQ(Fields(Manager()), QStringList{gift});

        c.Change(Manager());
        EXPECT_EQ(StoredFields(), c.Expected);
        EXPECT_EQ(Fields(Manager()), c.Expected) << "the program's list is the stored one";
        RestoreFile();
    }
}

TEST_F(SharedFileCustomFieldsTest, TheSchemaChangesOnlyWhileNoOtherUserIsConnected)
{
    LoginAs(AdminID);
    // Gives the refused delete below a field to work on, and the list something to lose.
    ASSERT_TRUE(Manager().Add(5, QStringLiteral("Done"), TCustomFieldType::ctfBoolean));
    const QStringList before = StoredFields();
    // The connection stays open in FClients although the result is not used. It is the other user
    // who blocks the schema.
    OtherClient(AliceID);

    const struct {
        const char* Name;
        std::function<void()> Change;
    } refused[] = {
        {"an add", [this] { Manager().Add(5, QStringLiteral("Remark"), TCustomFieldType::cftText); }},
        {"a delete", [this] { Manager().Delete(5, QStringLiteral("C_Custom1")); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Name);
        try {
            c.Change();
            // Reached only if the change went through. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "not refused";
        } catch (const ECustomFieldsInUse& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Cannot set custom fields because other users have connected to "
                                                  "the file. You could do it after other users exit the program."));
        }
        // A refusal must leave no trace: the stored list, the program's list and the table's
        // columns are all as before.
        EXPECT_EQ(StoredFields(), before);
        EXPECT_EQ(Fields(Manager()), before);
        // Asks the system table, where Firebird keeps unquoted names in capitals, hence T_NOTE and
        // C_CUSTOM. One row means that C_Custom1 is still there and no column for Remark was
        // added. AdminKeys serves only to count the rows.
        EXPECT_EQ(AdminKeys(QStringLiteral("SELECT RDB$FIELD_POSITION FROM RDB$RELATION_FIELDS WHERE "
                                           "RDB$RELATION_NAME = 'T_NOTE' AND RDB$FIELD_NAME STARTING WITH 'C_CUSTOM'"))
                      .size(),
                  1);
    }

    // What changes no column may change meanwhile.
    Manager().ChangeTitle(5, QStringLiteral("C_Custom1"), QStringLiteral("Finished"));
    // ALICE is still connected here. A title lives in the list and not in the table, so changing
    // it needs no schema change.
    EXPECT_EQ(StoredFields(), QStringList{QStringLiteral("C_Custom1=Finished")});

    // Once the other user has left, the schema may change again.
    CloseOtherClients();
    // Remark is added while C_Custom1 is still in use, so it gets C_Custom2 and keeps it after the
    // delete.
    EXPECT_TRUE(Manager().Add(5, QStringLiteral("Remark"), TCustomFieldType::cftText));
    Manager().Delete(5, QStringLiteral("C_Custom1"));
    EXPECT_EQ(StoredFields(), QStringList{QStringLiteral("C_Custom2=Remark")});
}

} // namespace
