// Fields of the user's own: the schema changes on every record kind, the
// stored list, its repairs on load, the order of a kind's fields, and the
// failures that must leave file and list as they were.

#include "CustomFields.h"
#include "FbTestDb.h"
#include "InfoTypes.h"
#include "RecordKindsTestSupport.h"
#include "RecordsTestSupport.h"
#include "StringList.h"
#include "XoMultiLang.h"
#include "qvFIBConnection.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A file shared by the administrator (the program's connection) and the
// ordinary users ALICE and BOB (attachments of their own).
class CustomFieldsTest : public TRecordModelSharedFileTest {
protected:
    // Each test of this fixture starts with the file already open in the program, because the
    // manager's list belongs to the open file and is empty once that file is closed.
    void SetUp() override
    {
        TRecordModelSharedFileTest::SetUp();
        DBFile().Open(FPath, QString());
    }
    TCustomFieldManager& Manager() { return *TCustomFieldManager::Sole(); }
    // Closing empties the manager's list and opening loads it again from the file. What a test
    // sees after this call was therefore stored, not merely left in memory.
    void Reopen()
    {
        DBFile().Close({}, false, false);
        DBFile().Open(FPath, QString());
    }
    // The custom columns (upper case) of a table, view or the desktop-note
    // procedure, in their order.
    QStringList CustomColumns(const QString& ARelation)
    {
        // The prefix test is case-sensitive and runs on the name as passed. P_StickyNote is looked
        // up among procedure parameters, while T_ and V_ names go to the relation fields.
        const bool proc = ARelation.startsWith(QStringLiteral("P_"));
        // Parameter type 1 selects the output parameters, so the result holds the columns the
        // procedure returns. TRIM removes the padding of the system tables' fixed-length names,
        // which would otherwise spoil the comparison of the lists.
        const QString sql =
            proc ? QStringLiteral("SELECT TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS WHERE "
                                  "RDB$PROCEDURE_NAME = '%1' AND RDB$PARAMETER_TYPE = 1 AND RDB$PARAMETER_NAME "
                                  "STARTING WITH 'C_CUSTOM' ORDER BY RDB$PARAMETER_NUMBER")
                 : QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                  "'%1' AND RDB$FIELD_NAME STARTING WITH 'C_CUSTOM' ORDER BY RDB$FIELD_POSITION");
        QStringList names;
        // Firebird stores unquoted names in upper case, so T_Note has to be looked up as T_NOTE.
        // The names returned are upper case too, and callers compare them with toUpper() of the
        // field names.
        for (const TFbRow& row : Admin().Query(sql.arg(ARelation.toUpper())))
            names << row.at(0).toString();
        return names;
    }
    // Attaches on first use and then keeps the same attachment, which is separate from the
    // program's connection. After FAdmin.reset() the next call attaches anew, so a test can let go
    // of the file and go on using Admin() later.
    TFbTestDb& Admin()
    {
        if (!FAdmin)
            FAdmin = TFbTestDb::Attach(FPath, QStringLiteral("SYSDBA"));
        return *FAdmin;
    }
    // Reads the list's XML straight from the options row, bypassing the manager, so that a test
    // can tell what was saved from what the manager holds in memory.
    QString StoredList()
    {
        return Scalar(QStringLiteral("SELECT C_CustomFields FROM T_GlobalFileOptions WHERE C_ID = 1")).toString();
    }
    // The administrator's extra attachment is released before the base class cleans up, so this
    // fixture holds no attachment of its own to the file by then.
    void TearDown() override
    {
        FAdmin.reset();
        TRecordModelSharedFileTest::TearDown();
    }
    std::unique_ptr<TFbTestDb> FAdmin;
    // Key of the note saved through the mapper, needed again after the reopening. The other kinds
    // are inserted with the fixed key 500, but a note gets its key from the program.
    int32_t FNoteKey = NullID;
};

// Keeps the order of the given list, so comparing the result checks the order of the fields as
// well as their presence.
QStringList Names(const QList<TCustomFieldInfo*>& AFields)
{
    QStringList names;
    for (TCustomFieldInfo* field : AFields)
        names << field->DBFieldName();
    return names;
}

QStringList Titles(const QList<TCustomFieldInfo*>& AFields)
{
    QStringList titles;
    for (TCustomFieldInfo* field : AFields)
        titles << field->FieldTitle();
    return titles;
}

TEST(CustomFieldTypesTest, NamesColumnTypesAndTheStoredForm)
{
    // The rows stand in the order of the enum's values, which the loop relies on. Only the yes/no
    // type differs between table and procedure: the column adds a default and NOT NULL, the
    // parameter is the bare domain.
    const struct {
        TCustomFieldType Type;
        const char* Name;
        const char* Column;
        const char* Proc;
    } rows[] = {
        {TCustomFieldType::cftText, "Text", "VARCHAR(128) CHARACTER SET UTF8", "VARCHAR(128) CHARACTER SET UTF8"},
        {TCustomFieldType::cftNumber, "Number", "NUMERIC(18,4)", "NUMERIC(18,4)"},
        {TCustomFieldType::ctfDate, "Date", "TIMESTAMP", "TIMESTAMP"},
        {TCustomFieldType::ctfDateTime, "Date & Time", "TIMESTAMP", "TIMESTAMP"},
        {TCustomFieldType::ctfBoolean, "Yes / No", "D_BOOLEAN DEFAULT 0 NOT NULL", "D_BOOLEAN"},
    };
    TStringList names;
    TCustomFieldManager::FillFieldTypeList(names);
    ASSERT_EQ(names.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        // The numeric value of a type is what the stored list contains, as FieldType="4" for a
        // yes/no field below shows. Reordering the enum would change the meaning of lists already
        // saved.
        EXPECT_EQ(static_cast<int>(rows[i].Type), i);
        EXPECT_EQ(TCustomFieldManager::GetFieldTypeName(rows[i].Type), QString::fromUtf8(rows[i].Name));
        EXPECT_EQ(names[i], QString::fromUtf8(rows[i].Name));
        EXPECT_EQ(TCustomFieldManager::GetColumnType(rows[i].Type), QLatin1String(rows[i].Column));
        EXPECT_EQ(TCustomFieldManager::GetProcColumnType(rows[i].Type), QLatin1String(rows[i].Proc));
    }

    TCustomFieldInfos infos;
    infos.SetMaxID(7);
    infos.SetStickyNoteFieldsAreValid(true);
    auto* info = static_cast<TCustomFieldInfo*>(infos.AddItem());
    info->SetInfoTypeID(6);
    // The title holds angle brackets, an ampersand and quotes, characters with a meaning in XML.
    // It must come back unchanged from the round trip, which needs escaping on writing and
    // unescaping on loading.
    info->SetFieldTitle(QStringLiteral("Due <soon> & \"now\""));
    info->SetDBFieldName(QStringLiteral("C_Custom7"));
    info->SetFieldType(TCustomFieldType::ctfBoolean);
    const QString xml = infos.AsXml();
    // The three attributes are matched as one piece of text, so their order and the 1/0 form of
    // the marks are fixed here as well. InvalidFieldsAreDeleted was not set above and must come
    // out as 0.
    EXPECT_TRUE(
        xml.contains(QStringLiteral("MaxID=\"7\" StickyNoteFieldsAreValid=\"1\" InvalidFieldsAreDeleted=\"0\"")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("InfoTypeID=\"6\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("FieldType=\"4\"")));

    TCustomFieldInfos loaded;
    loaded.LoadFromXml(xml);
    EXPECT_EQ(loaded.MaxID(), 7);
    EXPECT_TRUE(loaded.StickyNoteFieldsAreValid());
    EXPECT_FALSE(loaded.InvalidFieldsAreDeleted());
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.Fields()[0]->FieldTitle(), info->FieldTitle());
    EXPECT_EQ(loaded.Fields()[0]->FieldType(), TCustomFieldType::ctfBoolean);
    // This lookup ignores case but compares whole names: c_custom7 finds C_Custom7, while
    // C_Custom70 must not match merely because it begins the same way. The manager's GetField, in
    // contrast, is case-sensitive.
    EXPECT_EQ(loaded.GetCustomFieldInfo(QStringLiteral("c_custom7")), loaded.Fields()[0].get());
    EXPECT_EQ(loaded.GetCustomFieldInfo(QStringLiteral("C_Custom70")), nullptr);
    EXPECT_TRUE(TCustomFieldInfos::IsCustomDBFieldName(QStringLiteral("c_CUSTOM12")));
    EXPECT_FALSE(TCustomFieldInfos::IsCustomDBFieldName(QStringLiteral("C_Note")));

    // Text that is not a list leaves the list empty.
    TCustomFieldInfos broken;
    // The tag is cut off before its end. MaxID must stay 0 although the readable part says 3, so
    // nothing is taken over from text that does not parse.
    broken.LoadFromXml(QStringLiteral("<TCustomFieldInfos MaxID=\"3\""));
    EXPECT_EQ(broken.Count(), 0);
    EXPECT_EQ(broken.MaxID(), 0);
}

TEST(CustomFieldTypesTest, TheDesktopNoteProcedureTakesTheCustomColumnsInEachList)
{
    // The names and types are passed in as pairs, so the script can be checked without a database.
    // The yes/no field uses the parameter type D_BOOLEAN, without the default of the table column.
    const QString script = TCustomFieldManager::StickyNoteProcScript(
        {{QStringLiteral("C_Custom2"), QStringLiteral("D_BOOLEAN")}, {QStringLiteral("C_Custom5"), "TIMESTAMP"}});
    // SET TERM makes ^ the end of a statement, so that the semicolons inside the procedure's body
    // do not cut it short. The last line of the script switches back to the semicolon.
    EXPECT_TRUE(script.startsWith(QStringLiteral("SET TERM ^ ; \r\nAlter Procedure P_StickyNote \r\n")));
    EXPECT_TRUE(script.endsWith(QStringLiteral("End^ \r\nSET TERM ; ^ \r\n")));
    EXPECT_TRUE(script.contains(QStringLiteral(
        "C_FormBounds blob sub_type TEXT CHARACTER SET UTF8 ,C_Custom2 D_BOOLEAN,C_Custom5 TIMESTAMP)")));
    // The selected columns and the variables that receive them are matched by position. C_Custom2
    // and C_Custom5 must therefore stand at the same place and in the same order in both lists, or
    // values would land in the wrong parameters.
    EXPECT_TRUE(script.contains(QStringLiteral("SN.C_FormBounds ,SN.C_Custom2,SN.C_Custom5, USN.C_ShowOnDesktop")));
    EXPECT_TRUE(script.contains(QStringLiteral(":C_FormBounds ,:C_Custom2,:C_Custom5,:ShowOnDesktop")));
    EXPECT_TRUE(script.contains(QStringLiteral("\r\n    C_Settings = Settings; \r\n")));
}

TEST_F(CustomFieldsTest, ANewFileHasNoFields)
{
    for (int32_t kind = 1; kind <= 11; ++kind) {
        EXPECT_FALSE(Manager().Exists(kind));
        EXPECT_TRUE(Manager().GetFields(kind).isEmpty());
    }
    EXPECT_EQ(Manager().GetLastAddedField(), nullptr);
    // No kind has the id 12: nothing is added and no number used up.
    EXPECT_FALSE(Manager().Add(12, QStringLiteral("X"), TCustomFieldType::cftText));
    // The refused kind must be noticed before a number is taken. With MaxID still at 0, the first
    // real field of this file becomes C_Custom1.
    EXPECT_EQ(Manager().FieldInfos()->MaxID(), 0);
}

TEST_F(CustomFieldsTest, AFileWithoutItsOptionsRowRefusesTheSaveAndTheListStaysAsItWas)
{
    ASSERT_TRUE(Manager().Add(1, QStringLiteral("A"), TCustomFieldType::cftText));
    ASSERT_TRUE(Manager().Add(1, QStringLiteral("B"), TCustomFieldType::cftText));
    // The list is stored in this one row, so once it is gone a save has no place to write to. The
    // two fields are added before that, while saving still works.
    Exec({QStringLiteral("DELETE FROM T_GlobalFileOptions")});
    // The exception is caught by hand because its message is compared too, not just its type.
    // ADD_FAILURE reports the case in which nothing is thrown.
    try {
        Manager().ChangeTitle(1, QStringLiteral("C_Custom1"), QStringLiteral("renamed"));
        ADD_FAILURE() << "the save did not raise";
    } catch (const EqvDBException& e) {
        EXPECT_EQ(e.Message(), TXoRSStore::Sole()->CannotSaveCustomFields());
    }
    EXPECT_ANY_THROW(Manager().MoveDown(1, QStringLiteral("C_Custom1")));
    // Both changes must be undone in memory after the failed save. A lasting rename would give
    // "renamed", B and a lasting move would give B, A.
    EXPECT_EQ(Titles(Manager().GetFields(1)), (QStringList{"A", "B"}));
}

// For every kind: a text and a yes/no field become columns of the table and
// the view (and the desktop notes' procedure); a row keeps their values over
// a reopening; deleting them takes the columns away, and the view keeps its
// privacy rule for an ordinary user.
TEST_F(CustomFieldsTest, EveryKindTakesAndLosesATextAndAYesNoField)
{
    std::unique_ptr<TFbTestDb> alice = TFbTestDb::Attach(FPath, QStringLiteral("ALICE"));
    QMap<int32_t, QStringList> columns;
    for (int32_t kind = 1; kind <= 11; ++kind) {
        const QString table = TCustomFieldManager::GetPhysicalTableName(kind);
        const QString view = TCustomFieldManager::GetViewName(kind);
        SCOPED_TRACE(table.toStdString());
        ASSERT_TRUE(Manager().Add(kind, QStringLiteral("Remark"), TCustomFieldType::cftText));
        ASSERT_TRUE(Manager().Add(kind, QStringLiteral("Done"), TCustomFieldType::ctfBoolean));
        const QStringList names = Names(Manager().GetFields(kind));
        ASSERT_EQ(names.size(), 2);
        // Numbers run on across the kinds and each kind takes two. Kind 1 gets C_Custom1 and
        // C_Custom2, kind 5 gets 9 and 10, kind 11 gets 21 and 22.
        EXPECT_EQ(names[0], QStringLiteral("C_Custom%1").arg(2 * kind - 1));
        EXPECT_EQ(Manager().GetLastAddedField()->DBFieldName(), names[1]);
        columns[kind] = names;
        const QStringList upper{names[0].toUpper(), names[1].toUpper()};
        EXPECT_EQ(CustomColumns(table), upper);
        EXPECT_EQ(CustomColumns(view), upper);

        // The column types.
        const std::vector<TFbRow> text = Admin().Query(
            QStringLiteral("SELECT F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, TRIM(CS.RDB$CHARACTER_SET_NAME) FROM "
                           "RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE JOIN "
                           "RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID WHERE "
                           "RF.RDB$RELATION_NAME = '%1' AND RF.RDB$FIELD_NAME = '%2'")
                .arg(table.toUpper(), upper[0]));
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0][0].toInt(), 37); // VARCHAR
        EXPECT_EQ(text[0][1].toInt(), 128);
        EXPECT_EQ(text[0][2].toString(), QStringLiteral("UTF8"));
        // The field source is the name of the domain, which shows that the column really uses
        // D_BOOLEAN and not a plain type of its own. The null flag 1 means NOT NULL, and the
        // default is read from the column itself.
        const std::vector<TFbRow> flag =
            Admin().Query(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_SOURCE), RF.RDB$NULL_FLAG, RF.RDB$DEFAULT_SOURCE "
                                         "FROM RDB$RELATION_FIELDS RF WHERE RF.RDB$RELATION_NAME = '%1' AND "
                                         "RF.RDB$FIELD_NAME = '%2'")
                              .arg(table.toUpper(), upper[1]));
        ASSERT_EQ(flag.size(), 1u);
        EXPECT_EQ(flag[0][0].toString(), QStringLiteral("D_BOOLEAN"));
        EXPECT_EQ(flag[0][1].toInt(), 1);
        EXPECT_EQ(flag[0][2].toString().trimmed(), QStringLiteral("DEFAULT 0"));

        // A row written through the view by an ordinary user (the note kind
        // through its mapper, whose new records set yes/no fields to No).
        if (kind == 5) {
            auto note = TTestNote::Create(NullID, false);
            EXPECT_FALSE(note->FieldByName(names[1]).IsNull());
            EXPECT_FALSE(note->FieldByName(names[1]).AsBoolean());
            note->SetName(QStringLiteral("Note with fields"));
            note->FieldByName(names[0]).SetAsString(QStringLiteral("via mapper"));
            note->Save();
            // Reads the table, not the record object, to show that the untouched yes/no field was
            // stored as 0.
            EXPECT_EQ(
                Scalar(QStringLiteral("SELECT %1 FROM T_Note WHERE C_ID = %2").arg(names[1]).arg(note->Key())).toInt(),
                0);
            // Sets the flag to 1 afterwards, so that the check after the reopening can expect 1
            // for notes just as for the rows inserted by ALICE.
            FIB().ExecuteNonQueryInTrans(
                QStringLiteral("UPDATE V_Note SET %1 = 1 WHERE C_ID = %2").arg(names[1]).arg(note->Key()));
            FNoteKey = note->Key();
        } else {
            // The values go into the statement as SQL literals, which is why the text carries its
            // own quotes. Creator 2 stands for ALICE: further down she sees a private row with
            // creator 2 but not one with creator 3.
            alice->InsertRow(view,
                             {{QStringLiteral("C_ID"), QStringLiteral("500")},
                              {QStringLiteral("C_Private"), QStringLiteral("0")},
                              {QStringLiteral("C_Creator"), QStringLiteral("2")},
                              {QStringLiteral("C_Modifier"), QStringLiteral("2")},
                              {names[0], QStringLiteral("'from %1'").arg(kind)},
                              {names[1], QStringLiteral("1")}},
                             table);
        }
        // This kind is also read through a procedure, so its new columns have to appear there too,
        // and a row written through the view must come back with both values.
        if (kind == TCustomFieldManager::StickyNoteInfoTypeID) {
            EXPECT_EQ(CustomColumns(QStringLiteral("P_StickyNote")), upper);
            const std::vector<TFbRow> rows =
                alice->Query(QStringLiteral("SELECT %1, %2 FROM P_StickyNote").arg(names[0], names[1]));
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0][0].toString(), QStringLiteral("from 6"));
            EXPECT_EQ(rows[0][1].toInt(), 1);
        }
    }

    alice.reset();
    Reopen();
    alice = TFbTestDb::Attach(FPath, QStringLiteral("ALICE"));
    for (int32_t kind = 1; kind <= 11; ++kind) {
        const QString view = TCustomFieldManager::GetViewName(kind);
        SCOPED_TRACE(view.toStdString());
        EXPECT_EQ(Names(Manager().GetFields(kind)), columns[kind]);
        EXPECT_EQ(Titles(Manager().GetFields(kind)), (QStringList{QStringLiteral("Remark"), QStringLiteral("Done")}));
        const int32_t key = kind == 5 ? FNoteKey : 500;
        // The first arg call fills %1 to %3 in one go and the second then fills %4 with the key.
        const std::vector<TFbRow> rows = alice->Query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE C_ID = %4")
                                                          .arg(columns[kind][0], columns[kind][1], view)
                                                          .arg(key));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].toString(),
                  kind == 5 ? QStringLiteral("via mapper") : QStringLiteral("from %1").arg(kind));
        EXPECT_EQ(rows[0][1].toInt(), 1);
    }

    for (int32_t kind = 1; kind <= 11; ++kind) {
        const QString table = TCustomFieldManager::GetPhysicalTableName(kind);
        const QString view = TCustomFieldManager::GetViewName(kind);
        SCOPED_TRACE(table.toStdString());
        Manager().Delete(kind, columns[kind][1]);
        Manager().Delete(kind, columns[kind][0]);
        // Schema changes are made while no other user is connected; she
        // comes back afterwards.
        alice = TFbTestDb::Attach(FPath, QStringLiteral("ALICE"));
        FAdmin.reset();
        EXPECT_FALSE(Manager().Exists(kind));
        EXPECT_TRUE(CustomColumns(table).isEmpty());
        EXPECT_TRUE(CustomColumns(view).isEmpty());
        if (kind == TCustomFieldManager::StickyNoteInfoTypeID) {
            EXPECT_TRUE(CustomColumns(QStringLiteral("P_StickyNote")).isEmpty());
            // The procedure must still run after losing its custom columns and return the one
            // desktop note inserted above.
            EXPECT_EQ(alice->Count(QStringLiteral("P_StickyNote")), 1);
        }
        // The ordinary user still writes and reads through the view; another
        // user's private row stays hidden from her.
        alice->InsertRow(view,
                         {{QStringLiteral("C_ID"), QStringLiteral("501")},
                          {QStringLiteral("C_Private"), QStringLiteral("1")},
                          {QStringLiteral("C_Creator"), QStringLiteral("2")},
                          {QStringLiteral("C_Modifier"), QStringLiteral("2")}},
                         table);
        // Written by the administrator straight into the table, since this row belongs to another
        // user and is there to test what the view hides from ALICE.
        Admin().InsertRow(table, {{QStringLiteral("C_ID"), QStringLiteral("502")},
                                  {QStringLiteral("C_Private"), QStringLiteral("1")},
                                  {QStringLiteral("C_Creator"), QStringLiteral("3")},
                                  {QStringLiteral("C_Modifier"), QStringLiteral("3")}});
        // ALICE sees her rows 500 and 501 but not the private 502, which makes 2. For notes there
        // is no row 500, because the mapper chose the key, so only 501 is left. The administrator
        // sees one row more in both cases.
        EXPECT_EQ(alice->Count(view + QStringLiteral(" WHERE C_ID IN (500, 501, 502)")), kind == 5 ? 1 : 2);
        EXPECT_EQ(Admin().Count(view + QStringLiteral(" WHERE C_ID IN (500, 501, 502)")), kind == 5 ? 2 : 3);
    }
    // Eleven kinds with two fields each make 22, and deleting all of them does not lower the
    // number.
    EXPECT_EQ(Manager().FieldInfos()->MaxID(), 22);
}

TEST_F(CustomFieldsTest, NumbersAreNeverUsedTwice)
{
    ASSERT_TRUE(Manager().Add(5, QStringLiteral("A"), TCustomFieldType::cftText));
    EXPECT_EQ(Manager().GetLastAddedField()->DBFieldName(), QStringLiteral("C_Custom1"));
    Manager().Delete(5, QStringLiteral("C_Custom1"));
    // The deleted field was the last one added, and here no other field is left to take its place,
    // so the result is null.
    EXPECT_EQ(Manager().GetLastAddedField(), nullptr);
    ASSERT_TRUE(Manager().Add(5, QStringLiteral("A"), TCustomFieldType::cftNumber));
    EXPECT_EQ(Manager().GetLastAddedField()->DBFieldName(), QStringLiteral("C_Custom2"));
    Manager().Delete(5, QStringLiteral("C_Custom2"));

    Reopen();
    // The highest number outlives both the deletion of its field and the reopening. The next field
    // becomes C_Custom3 even though it belongs to another kind, because the kinds share one count.
    EXPECT_EQ(Manager().FieldInfos()->MaxID(), 2);
    ASSERT_TRUE(Manager().Add(3, QStringLiteral("B"), TCustomFieldType::ctfDate));
    EXPECT_EQ(Manager().GetLastAddedField()->DBFieldName(), QStringLiteral("C_Custom3"));
    EXPECT_TRUE(StoredList().contains(QStringLiteral("MaxID=\"3\"")));
}

// A manager whose schema statements of one kind fail.
class TRefusingManager : public TCustomFieldManager {
public:
    TRefusingManager(TqvConnectionBase* AConn, const QString& ARefusedPrefix)
        : TCustomFieldManager(AConn), FRefusedPrefix(ARefusedPrefix)
    {
    }

protected:
    // Throws before the matching statement reaches the database and passes the others on to the
    // real implementation. Steps that come before the refused one thus really take effect and have
    // to be undone. The prefix is compared with case, so it must match the statement's spelling
    // exactly.
    void ExecuteSchemaSQL(TqvFIBConnection* AConn, const QString& ASQL) override
    {
        if (ASQL.startsWith(FRefusedPrefix))
            throw EqvDBException(QStringLiteral("refused"));
        TCustomFieldManager::ExecuteSchemaSQL(AConn, ASQL);
    }

private:
    QString FRefusedPrefix;
};

TEST_F(CustomFieldsTest, AFailedSchemaStepLeavesNoColumnAndAFailedDeleteKeepsTheField)
{
    // The view of notes, then the procedure of desktop notes refuses.
    const struct {
        int32_t Kind;
        const char* Refused;
        const char* Table;
        const char* View;
    } rows[] = {{5, "ALTER VIEW", "T_Note", "V_Note"}, {6, "SET TERM", "T_StickyNote", "V_StickyNote"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Table);
        // Each round builds a new manager on the program's connection. It has to start from the
        // stored list: the first failure uses up number 1 and the second number 2, which gives the
        // MaxID of 2 expected after the loop.
        TRefusingManager manager(DBFile().Conn(), QLatin1String(row.Refused));
        EXPECT_FALSE(manager.Add(row.Kind, QStringLiteral("Lost"), TCustomFieldType::cftText));
        EXPECT_FALSE(manager.Exists(row.Kind));
        EXPECT_TRUE(CustomColumns(QLatin1String(row.Table)).isEmpty());
        EXPECT_TRUE(CustomColumns(QLatin1String(row.View)).isEmpty());
        // The procedure is checked in both rounds. In the second one its own change is refused,
        // after which neither the table nor the view may keep the new column.
        EXPECT_TRUE(CustomColumns(QStringLiteral("P_StickyNote")).isEmpty());
    }
    // The numbers are used up and stored.
    EXPECT_TRUE(StoredList().contains(QStringLiteral("MaxID=\"2\"")));

    // An ordinary user may not change the schema: nothing is added.
    DBFile().Close({}, false, false);
    LoginAs(QStringLiteral("alice"));
    EXPECT_FALSE(Manager().Add(5, QStringLiteral("Mine"), TCustomFieldType::cftText));
    EXPECT_TRUE(CustomColumns(QStringLiteral("T_Note")).isEmpty());
    DBFile().Close({}, false, false);
    DBFile().Open(FPath, QString());

    // A column another object depends on cannot be dropped: the delete
    // raises, and view and list are as before, also after reopening.
    ASSERT_TRUE(Manager().Add(5, QStringLiteral("Kept"), TCustomFieldType::cftText));
    const QString column = Manager().GetLastAddedField()->DBFieldName();
    // The two refused fields used up 1 and 2, and the attempt as ALICE left no number behind in
    // the file, so this field is number 3.
    EXPECT_EQ(column, QStringLiteral("C_Custom3"));
    // The extra view reads the custom column from T_Note, and Firebird refuses to drop a column
    // that a view depends on. This makes the delete fail in the database itself, without the
    // refusing manager.
    Admin().Execute(QStringLiteral("CREATE VIEW V_Holder AS SELECT C_ID, %1 FROM T_Note").arg(column));
    EXPECT_ANY_THROW(Manager().Delete(5, column));
    EXPECT_NE(Manager().GetField(5, column), nullptr);
    // V_Note must show the column again after the failed delete, whatever had been done to the
    // view by then.
    EXPECT_EQ(CustomColumns(QStringLiteral("V_Note")), QStringList{column.toUpper()});
    FAdmin.reset();
    Reopen();
    EXPECT_NE(Manager().GetField(5, column), nullptr);
    EXPECT_EQ(CustomColumns(QStringLiteral("V_Note")), QStringList{column.toUpper()});

    // With the dependent view gone the same delete succeeds, which shows that the earlier failure
    // left the field in a state that can still be deleted.
    Admin().Execute(QStringLiteral("DROP VIEW V_Holder"));
    FAdmin.reset();
    Manager().Delete(5, column);
    EXPECT_FALSE(Manager().Exists(5));
    EXPECT_TRUE(CustomColumns(QStringLiteral("T_Note")).isEmpty());
}

TEST_F(CustomFieldsTest, MovingAFieldPassesOnlyFieldsOfItsKind)
{
    // The note field N is added between the contact fields A and B, so that a move within kind 1
    // has a field of another kind to pass over.
    for (const auto& [kind, title] : {std::pair{1, "A"}, {5, "N"}, {1, "B"}, {1, "C"}})
        ASSERT_TRUE(Manager().Add(kind, QLatin1String(title), TCustomFieldType::cftText));
    // C_Custom1 A (contact), C_Custom2 N (note), C_Custom3 B, C_Custom4 C.
    // The row's version tells whether anything was written to it.
    const QString version = QStringLiteral("SELECT RDB$RECORD_VERSION FROM T_GlobalFileOptions WHERE C_ID = 1");
    // RDB$RECORD_VERSION changes with an update even if the new value equals the old one, so an
    // unnecessary save of the same list would be noticed too.
    const QVariant untouched = Scalar(version);
    // Four moves that must not write: the first field up, the last one down, a name that does not
    // exist, and a field asked for under the wrong kind.
    Manager().MoveUp(1, QStringLiteral("C_Custom1"));
    Manager().MoveDown(1, QStringLiteral("C_Custom4"));
    Manager().MoveUp(1, QStringLiteral("C_Custom9"));
    Manager().MoveUp(5, QStringLiteral("C_Custom1"));
    EXPECT_EQ(Scalar(version), untouched);

    // The list is A, N, B, C. B changes places with A, the nearest earlier field of its kind, and
    // N keeps its position in the middle, which gives B, N, A, C.
    Manager().MoveUp(1, QStringLiteral("C_Custom3"));
    EXPECT_NE(Scalar(version), untouched);
    TCustomFieldInfos stored;
    stored.LoadFromXml(StoredList());
    QStringList order;
    for (const auto& field : stored.Fields())
        order << field->FieldTitle();
    EXPECT_EQ(order, (QStringList{"B", "N", "A", "C"}));
    Manager().MoveDown(1, QStringLiteral("C_Custom3"));
    EXPECT_EQ(Titles(Manager().GetFields(1)), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(Titles(Manager().GetFields(5)), QStringList{"N"});

    EXPECT_TRUE(Manager().TitleExists(1, QStringLiteral("B")));
    // Titles are compared with case, and only within one kind: b is free for contacts although B
    // is taken, and B is free for notes.
    EXPECT_FALSE(Manager().TitleExists(1, QStringLiteral("b")));
    EXPECT_FALSE(Manager().TitleExists(5, QStringLiteral("B")));
    EXPECT_EQ(Manager().GetField(1, QStringLiteral("c_custom3")), nullptr);

    Manager().ChangeTitle(1, QStringLiteral("C_Custom3"), QStringLiteral("Shoe size"));
    // C_Custom3 belongs to kind 1, so asking for it under kind 5 must change nothing and raise
    // nothing. The titles read after the reopening confirm both.
    Manager().ChangeTitle(5, QStringLiteral("C_Custom3"), QStringLiteral("not a note field"));
    Reopen();
    EXPECT_EQ(Titles(Manager().GetFields(1)), (QStringList{"A", "Shoe size", "C"}));
    EXPECT_EQ(Titles(Manager().GetFields(5)), QStringList{"N"});
}

TEST_F(CustomFieldsTest, AStoredListIsRepairedOnceAndFollowsTheOpenFile)
{
    // Both fields are added for real, so the columns C_Custom1 and C_Custom2 exist. The list
    // written over them below also names C_Custom5, which has no column.
    ASSERT_TRUE(Manager().Add(1, QStringLiteral("Kept"), TCustomFieldType::cftText));
    ASSERT_TRUE(Manager().Add(6, QStringLiteral("Desk"), TCustomFieldType::cftText));
    // A list of an earlier version: no marks, a desktop-note field and a
    // field whose column is gone.
    const QString old = QStringLiteral(
        "<TCustomFieldInfos MaxID=\"5\">"
        "<TCustomFieldInfo IsListItem=\"true\" InfoTypeID=\"1\" FieldTitle=\"Kept\" DBFieldName=\"C_Custom1\" "
        "FieldType=\"0\"/>"
        "<TCustomFieldInfo IsListItem=\"true\" InfoTypeID=\"6\" FieldTitle=\"Desk\" DBFieldName=\"C_Custom2\" "
        "FieldType=\"0\"/>"
        "<TCustomFieldInfo IsListItem=\"true\" InfoTypeID=\"5\" FieldTitle=\"Gone\" DBFieldName=\"C_Custom5\" "
        "FieldType=\"0\"/></TCustomFieldInfos>");
    Exec({QStringLiteral("UPDATE T_GlobalFileOptions SET C_CustomFields = '%1'").arg(old)});
    Reopen();
    // The contact field survives because its column exists, while the note field goes because its
    // column does not. The desktop-note field goes despite its column, since the list lacks the
    // mark that such fields are valid. MaxID stays 5, so no number is handed out again.
    EXPECT_EQ(Names(Manager().GetFields(1)), QStringList{"C_Custom1"});
    EXPECT_FALSE(Manager().Exists(5));
    EXPECT_FALSE(Manager().Exists(6));
    EXPECT_EQ(Manager().FieldInfos()->MaxID(), 5);
    // Only the next save writes the repaired list, with both marks.
    EXPECT_EQ(StoredList(), old);
    Manager().SaveToDB();
    EXPECT_TRUE(StoredList().contains(QStringLiteral("StickyNoteFieldsAreValid=\"1\" InvalidFieldsAreDeleted=\"1\"")));
    EXPECT_FALSE(StoredList().contains(QStringLiteral("Gone")));
    // The desktop-note column stays in its table.
    EXPECT_EQ(CustomColumns(QStringLiteral("T_StickyNote")), QStringList{"C_CUSTOM2"});

    // Closing empties the list; another file brings its own.
    DBFile().Close({}, false, false);
    // Without an open file the manager must hold nothing, not even the highest number, or the next
    // file would continue the count of this one.
    EXPECT_EQ(Manager().GetLastAddedField(), nullptr);
    EXPECT_EQ(Manager().FieldInfos()->MaxID(), 0);
    const QString other = MakeFile(QStringLiteral("Other.cvqw"));
    DBFile().Open(other, QString());
    EXPECT_EQ(Manager().GetLastAddedField(), nullptr);
    // The other file counts from its own start, so C_Custom1 is a field of kind 2 here and a field
    // of kind 1 in the first file. Going back must show only the first file's fields.
    ASSERT_TRUE(Manager().Add(2, QStringLiteral("Room"), TCustomFieldType::cftText));
    EXPECT_EQ(Manager().GetLastAddedField()->DBFieldName(), QStringLiteral("C_Custom1"));
    DBFile().Close({}, false, false);
    DBFile().Open(FPath, QString());
    EXPECT_EQ(Names(Manager().GetFields(1)), QStringList{"C_Custom1"});
    EXPECT_FALSE(Manager().Exists(2));
}

TEST_F(CustomFieldsTest, TheKindListShowsTheRegisteredKindsInIdOrder)
{
    // The test task kind has no picture; without it tasks are not listed.
    struct TTaskKindAway {
        // The registry is shared by the whole test program. The destructor puts the kind back at
        // the end of the scope, also when an ASSERT leaves the test early, so later tests still
        // find it.
        TTaskKindAway() { TInfoTypeRegistry::UnregisterInfoType(TTestTask::InfoClass()); }
        ~TTaskKindAway() { TInfoTypeRegistry::RegisterInfoType(TTestTask::InfoClass()); }
    } away;
    TXoImageComboItems items;
    TCustomFieldManager::FillInfoTypeList(items);
    QList<int32_t> ids;
    for (const TXoImageComboItem& item : items.Items) {
        ids << item.Value;
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(item.Value);
        // ASSERT, not EXPECT, because the following lines use the pointer.
        ASSERT_NE(infoClass, nullptr);
        EXPECT_EQ(item.Description, infoClass->InfoTypePluralName());
        EXPECT_EQ(item.ImageIndex, infoClass->ImageIndex());
    }
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_TRUE(ids.contains(5));
    // 3 is the id of the kind taken out above, so the list follows the registry as it is at the
    // moment of the call and not a fixed set of kinds.
    EXPECT_FALSE(ids.contains(3));
    const TXoImageComboItem note = items.Items.at(ids.indexOf(5));
    EXPECT_EQ(note.Description, QStringLiteral("Notes"));
    EXPECT_EQ(note.ImageIndex, 40);
}

} // namespace
