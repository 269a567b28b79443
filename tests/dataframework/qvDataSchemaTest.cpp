/*
 * Checks the rules of a data schema without a database. The fixture registers a schema for one
 * contact table, and a record with settable values is passed to the sole schema's Check together
 * with a finder that gives a fixed answer. Check raises an exception for a broken rule, and the
 * fixture turns it into a message and a field name that tests can compare. The sole schema and the
 * ANSI code page are shared by the whole process, so they are put back after each test. Prefix
 * handling is tested by calling schema objects directly.
 */
#include "qvDataSchema.h"

#include "AnsiCodePage.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// A record with fixed values.
class TFakeRecord : public IRecordGettable, public TObject {
public:
    TObject* GetObject() override { return this; }
    QString GetTableName() const override { return QStringLiteral("T_Contact"); }
    QString GetKeyFieldName() const override { return QStringLiteral("C_ID"); }
    int32_t GetKey() const override { return Key; }
    // A field that was not set gives an invalid QVariant, which the rules take as null, so tests
    // set only the fields they need.
    QVariant GetFieldValue(const QString& AFieldName) const override { return Values.value(AFieldName); }

    // NullID stands for a record that is not stored yet.
    int32_t Key = NullID;
    QVariantMap Values;
};

// Answers a fixed result and remembers the question.
class TFakeFinder : public IRecordFindable {
public:
    // Keeps the arguments of the last call for comparison. An Answer of true means that another
    // record already has these values.
    bool Exists(const QString& AFieldNames, const QVariant& AValues, TObject* AObject, int32_t AKey) override
    {
        ++Calls;
        FieldNames = AFieldNames;
        Values = AValues;
        Object = AObject;
        Key = AKey;
        return Answer;
    }
    bool Answer = false;
    int Calls = 0;
    QString FieldNames;
    QVariant Values;
    TObject* Object = nullptr;
    int32_t Key = 0;
};

// Builds its definitions in the constructor, so registering the class is enough to get a complete
// schema. Changes that a test makes to the rules end with the instance.
class TContactSchema : public TqvDataSchema {
public:
    TContactSchema()
    {
        SetTableNamePrefix(QStringLiteral("T_"));
        SetFieldNamePrefix(QStringLiteral("C_"));
        auto* table = new TqvTableDef(QStringLiteral("T_Contact"));
        TableDefs().Add(table);
        auto* id = new TqvFieldDef(QStringLiteral("C_ID"), QStringLiteral("ID"), TFieldType::ftInteger, true, 0);
        auto* name = new TqvFieldDef(QStringLiteral("C_Name"), QStringLiteral("Name"), TFieldType::ftString, true, 10);
        auto* nick =
            new TqvFieldDef(QStringLiteral("C_Nick"), QStringLiteral("Nick"), TFieldType::ftWideString, false, 10);
        // The size of 0 means no length limit, unlike the 10 given to C_Name and C_Nick.
        auto* first =
            new TqvFieldDef(QStringLiteral("C_First"), QStringLiteral("First name"), TFieldType::ftString, false, 0);
        auto* last =
            new TqvFieldDef(QStringLiteral("C_Last"), QStringLiteral("Last name"), TFieldType::ftString, false, 0);
        table->FieldDefs().Add(id);
        table->FieldDefs().Add(name);
        table->FieldDefs().Add(nick);
        table->FieldDefs().Add(first);
        table->FieldDefs().Add(last);
        auto* unique = new TqvUniqueDef();
        // The order of adding counts: it gives the list C_First;C_Last and makes C_Last the field
        // named in an error when no other is chosen.
        unique->Add(first);
        unique->Add(last);
        table->UniqueDefs().Add(unique);
    }
};

class DataSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TqvDataSchema::RegisterSoleClass<TContactSchema>();
        // C_Name is required, so it is filled here. Tests start from a record that passes and
        // break one rule at a time.
        Record.Values = {{QStringLiteral("C_Name"), QStringLiteral("Ann")}};
    }
    void TearDown() override
    {
        TqvDataSchema::RegisterSoleClass(nullptr);
        // The size test switches the code page for the whole process, so it is set back here even
        // when that test stops early.
        TAnsiCodePage::SetName("WINDOWS-1252");
    }

    // The message of the field-value exception a check raises; empty when it passes.
    QString CheckMessage(IRecordFindable* AFinder = nullptr, QString* AFieldName = nullptr)
    {
        try {
            // Catches the base type of the rule exceptions, so one helper serves the required,
            // size and duplicate rules. AFieldName is left untouched when the check passes, so a
            // caller that reuses the variable must clear it first.
            TqvDataSchema::Sole()->Check(Record, AFinder);
        } catch (const EqvInvalidFieldValueException& E) {
            if (AFieldName)
                *AFieldName = E.FieldName();
            EXPECT_EQ(E.TableName(), QStringLiteral("T_Contact"));
            return E.Message();
        }
        return QString();
    }

    TFakeRecord Record;
};

TEST_F(DataSchemaTest, SoleIsNilUntilAClassIsRegisteredAndRegisteringAgainMakesANewInstance)
{
    // Undoes the registration made by SetUp, as the test needs to start with no class at all.
    TqvDataSchema::RegisterSoleClass(nullptr);
    EXPECT_EQ(TqvDataSchema::Sole(true), nullptr);

    TqvDataSchema::RegisterSoleClass<TContactSchema>();
    // Registering does not create the instance. Sole(false) only reports one that exists,
    // Sole(true) creates it, and from then on both return the same object.
    EXPECT_EQ(TqvDataSchema::Sole(false), nullptr);
    TqvDataSchema* first = TqvDataSchema::Sole(true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TqvDataSchema::Sole(false), first);
    EXPECT_EQ(first->TableNamePrefix(), QStringLiteral("T_"));
}

TEST_F(DataSchemaTest, ARecordOfATableWithoutDefinitionPasses)
{
    // This record has no values at all, so the required C_Name would fail in T_Contact. That it
    // passes shows that no rules are applied to an unknown table.
    class TOther : public TFakeRecord {
    public:
        QString GetTableName() const override { return QStringLiteral("T_Unknown"); }
    } other;
    EXPECT_NO_THROW(TqvDataSchema::Sole()->Check(other, nullptr));
    // The table is found whatever the letter case.
    class TLower : public TFakeRecord {
    public:
        QString GetTableName() const override { return QStringLiteral("t_contact"); }
    } lower;
    EXPECT_THROW(TqvDataSchema::Sole()->Check(lower, nullptr), EqvFieldCannotBeNullException);
}

TEST_F(DataSchemaTest, RequiredRule)
{
    // The key is required but never reported empty, also while a new record's key is null.
    EXPECT_EQ(CheckMessage(), QString());

    // Qt tells a null QString from an empty one, and an invalid QVariant is a third case. The rule
    // treats the three alike as empty.
    QString field;
    struct TCase {
        QVariant Value;
        bool Fails;
    };
    const QList<TCase> cases = {
        {QStringLiteral(" "), false},                     // a text of blanks is not empty
        {QStringLiteral("x"), false}, {QString(), true},  // the empty text
        {QStringLiteral(""), true},   {QVariant(), true}, // Null
    };
    for (const TCase& c : cases) {
        Record.Values[QStringLiteral("C_Name")] = c.Value;
        // Cleared for each case, or the name left by an earlier failure could satisfy the
        // comparison.
        field.clear();
        QString message = CheckMessage(nullptr, &field);
        if (c.Fails) {
            EXPECT_EQ(message, QStringLiteral("Name cannot be empty!")) << c.Value.toString().toStdString();
            EXPECT_EQ(field, QStringLiteral("C_Name"));
        } else {
            EXPECT_EQ(message, QString()) << c.Value.toString().toStdString();
        }
    }

    // A message of the definition's own replaces the library's.
    TqvDataSchema::Sole()
        ->TableDefs()
        .Find(QStringLiteral("T_Contact"))
        ->FieldDefs()
        .Find(QStringLiteral("c_name"))
        ->SetCannotBeNullErrMsg(QStringLiteral("Please give %0:s."));
    // The record still holds the null of the last case, so the rule fails again, now with the new
    // text. The placeholder %0:s is filled with the caption, Name, and not with the column name.
    EXPECT_EQ(CheckMessage(), QStringLiteral("Please give Name."));
}

TEST_F(DataSchemaTest, SizeRuleCountsCodePageBytesForStringsAndCharactersForWideStrings)
{
    // Ten characters that need two bytes each in a double-byte code page.
    TAnsiCodePage::SetName("GBK");
    const QString chinese = QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad"
                                              "\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87");
    // The premise of the test: 10 characters but 20 bytes, so the two ways of counting fall on
    // different sides of the limit of 10.
    ASSERT_EQ(chinese.size(), 10);
    ASSERT_EQ(TAnsiCodePage::Encode(chinese).size(), 20);

    QString field;
    Record.Values[QStringLiteral("C_Name")] = chinese;
    EXPECT_EQ(CheckMessage(nullptr, &field), QStringLiteral("Name cannot be more than 10 characters in size!"));
    EXPECT_EQ(field, QStringLiteral("C_Name"));
    // CheckMessage accepts any rule exception, so the exact type is checked separately here.
    // Another type would escape and fail the test.
    try {
        TqvDataSchema::Sole()->Check(Record, nullptr);
        ADD_FAILURE();
    } catch (const EqvFieldSizeTooLongException&) {
    }

    // The name goes back to a short text, as it would fail again otherwise. The same Chinese text
    // now sits in a wide string field, where its 10 characters just fit.
    Record.Values[QStringLiteral("C_Name")] = QStringLiteral("Ann");
    Record.Values[QStringLiteral("C_Nick")] = chinese;
    EXPECT_EQ(CheckMessage(), QString());

    // Characters, not UTF-16 units: ten emoji fit, eleven do not.
    QString emoji;
    for (int i = 0; i < 10; ++i)
        emoji += QString::fromUtf8("\xf0\x9f\x98\x80");
    Record.Values[QStringLiteral("C_Nick")] = emoji;
    EXPECT_EQ(CheckMessage(), QString());
    Record.Values[QStringLiteral("C_Nick")] = emoji + QStringLiteral("x");
    EXPECT_EQ(CheckMessage(nullptr, &field), QStringLiteral("Nick cannot be more than 10 characters in size!"));
    EXPECT_EQ(field, QStringLiteral("C_Nick"));

    // Exactly the size passes; in a single-byte code page a string counts its characters.
    TAnsiCodePage::SetName("WINDOWS-1252");
    // The nick still holds eleven characters and would fail, so it is emptied. Ten accented
    // letters are 10 bytes in this code page, though they would be 20 in UTF-8.
    Record.Values[QStringLiteral("C_Nick")] = QVariant();
    Record.Values[QStringLiteral("C_Name")] = QString::fromUtf8("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                                                                "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
    EXPECT_EQ(CheckMessage(), QString());
}

TEST_F(DataSchemaTest, UniquePairAsksTheFinderAndNamesTheFocusedField)
{
    Record.Key = 7;
    Record.Values[QStringLiteral("C_First")] = QStringLiteral("Ann");
    Record.Values[QStringLiteral("C_Last")] = QVariant();
    TFakeFinder finder;

    // The finder answers false, so the check passes. One call means that the pair is asked for as
    // a whole and not field by field.
    EXPECT_EQ(CheckMessage(&finder), QString());
    EXPECT_EQ(finder.Calls, 1);
    EXPECT_EQ(finder.FieldNames, QStringLiteral("C_First;C_Last"));
    // The values stand in the same order as the names. The null last name keeps its place in the
    // list, so the finder can still pair them.
    EXPECT_EQ(finder.Values.toList(), (QVariantList{QStringLiteral("Ann"), QVariant()}));
    // The record and its key are passed on so that the finder can leave out the record's own row.
    EXPECT_EQ(finder.Object, &Record);
    EXPECT_EQ(finder.Key, 7);

    finder.Answer = true;
    QString field;
    EXPECT_EQ(CheckMessage(&finder, &field), QStringLiteral("First name+Last name cannot be duplicated!"));
    EXPECT_EQ(field, QStringLiteral("C_Last")); // no focused field given: the last one
    try {
        TqvDataSchema::Sole()->Check(Record, &finder);
        ADD_FAILURE();
    } catch (const EqvDupFieldValueException& E) {
        EXPECT_EQ(E.UniqueFields(), QStringLiteral("C_First;C_Last"));
    }

    // Changes the rule of the sole instance in place. The next test's SetUp registers the class
    // again, so the change does not last.
    TqvUniqueDef* rule = TqvDataSchema::Sole()->TableDefs().GetTableDef(0)->UniqueDefs().GetUniqueDef(0);
    rule->SetFocusedFieldName(QStringLiteral("C_First"));
    rule->SetErrMsg(QStringLiteral("%0:s exists."));
    EXPECT_EQ(CheckMessage(&finder, &field), QStringLiteral("First name+Last name exists."));
    EXPECT_EQ(field, QStringLiteral("C_First"));

    // Without a finder the uniqueness rules are not checked.
    EXPECT_EQ(CheckMessage(nullptr), QString());
    // The field rules come first.
    Record.Values[QStringLiteral("C_Name")] = QVariant();
    EXPECT_EQ(CheckMessage(&finder), QStringLiteral("Name cannot be empty!"));
}

TEST_F(DataSchemaTest, SingleFieldRuleAndEmptyRule)
{
    TqvTableDef* table = TqvDataSchema::Sole()->TableDefs().GetTableDef(0);
    // Drops the pair rule from the constructor, so that only the two rules added here are checked.
    table->UniqueDefs().Clear();
    table->UniqueDefs().Add(new TqvUniqueDef()); // no fields: passes without asking
    auto* single = new TqvUniqueDef();
    single->Add(table->FieldDefs().Find(QStringLiteral("C_Name")));
    table->UniqueDefs().Add(single);
    TFakeFinder finder;
    EXPECT_EQ(CheckMessage(&finder), QString());
    // Two rules but one call: the empty one was skipped.
    EXPECT_EQ(finder.Calls, 1);
    EXPECT_EQ(finder.FieldNames, QStringLiteral("C_Name"));
    EXPECT_EQ(finder.Values, QVariant(QStringLiteral("Ann"))); // one field: the value itself
    // A rule without fields has no last field and gives an empty name instead of failing.
    EXPECT_EQ(TqvUniqueDef().LastFieldName(), QString());
}

TEST_F(DataSchemaTest, PrefixOperations)
{
    const TqvDataSchema* schema = TqvDataSchema::Sole();
    EXPECT_EQ(schema->GetTableNameIncludePrefix(QStringLiteral("Contact")), QStringLiteral("T_Contact"));
    // The prefix is recognised whatever its case and the name is kept as written, so it does not
    // become T_t_Contact.
    EXPECT_EQ(schema->GetTableNameIncludePrefix(QStringLiteral("t_Contact")), QStringLiteral("t_Contact"));
    EXPECT_EQ(schema->GetTableNameExcludePrefix(QStringLiteral("t_Contact")), QStringLiteral("Contact"));
    // V_ is not the schema's prefix, so nothing is cut off.
    EXPECT_EQ(schema->GetTableNameExcludePrefix(QStringLiteral("V_Contact")), QStringLiteral("V_Contact"));
    EXPECT_EQ(schema->GetFieldNameIncludePrefix(QStringLiteral("Name")), QStringLiteral("C_Name"));
    EXPECT_EQ(schema->GetFieldNameExcludePrefix(QStringLiteral("c_Name")), QStringLiteral("Name"));
    EXPECT_EQ(schema->GetFieldNameExcludePrefix(QStringLiteral("Name")), QStringLiteral("Name"));

    // A schema without prefixes returns names unchanged in both directions.
    TqvDataSchema bare;
    EXPECT_EQ(bare.GetTableNameIncludePrefix(QStringLiteral("Contact")), QStringLiteral("Contact"));
    EXPECT_EQ(bare.GetFieldNameExcludePrefix(QStringLiteral("C_Name")), QStringLiteral("C_Name"));
}

} // namespace

TEST_F(DataSchemaTest, KeyAndNameFieldNamesFollowThePrefixAndEarlierCopiesStay)
{
    TContactSchema schema;
    // Both names are copied before the prefix changes. The last two lines check that these copies
    // keep the old text.
    const QString key = schema.KeyFieldName();
    const QString name = schema.NameFieldName();
    schema.SetFieldNamePrefix(QStringLiteral("X_"));
    EXPECT_EQ(schema.KeyFieldName(), QStringLiteral("X_ID"));
    EXPECT_EQ(schema.NameFieldName(), QStringLiteral("X_Name"));
    // With an empty prefix only the bare names ID and Name remain.
    schema.SetFieldNamePrefix(QString());
    EXPECT_EQ(schema.KeyFieldName(), QStringLiteral("ID"));
    EXPECT_EQ(schema.NameFieldName(), QStringLiteral("Name"));
    EXPECT_EQ(key, QStringLiteral("C_ID"));
    EXPECT_EQ(name, QStringLiteral("C_Name"));
}
