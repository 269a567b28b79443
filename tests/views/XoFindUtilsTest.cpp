// Searching in records: the findable columns, the field groups of the kinds,
// the WHERE conditions the find builder writes, and what they find among
// contacts on Firebird.

#include "Contact.h"
#include "ContactTestSupport.h"
#include "Diary.h"
#include "Event.h"
#include "Note.h"
#include "PasswordKinds.h"
#include "StickyNote.h"
#include "Task.h"
#include "XoFindUtils.h"
#include "XoMultiLang.h"
#include "qvConnection.h"
#include "qvFIBConnection.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Columns that hold a list of entries, each between semicolons, such as ;zs;. The builder is told
// of them so that it can add a clause that searches for a single entry.
const QStringList ContactAbbrs = {QStringLiteral("C_FullNameAbbr"), QStringLiteral("C_TitleAbbr")};

// The date part keeps its default values, which add nothing to the SQL, so the text part can be
// tested alone.
TFindCondition TextCondition(const QStringList& AFields, TTextConditionKind AKind, const QString& AText)
{
    TFindCondition result;
    result.TextFieldNames = AFields;
    result.TextConditionKind = AKind;
    result.TextConditionValue = AText;
    return result;
}

// The counterpart of TextCondition: here the text part stays at its defaults and writes nothing.
TFindCondition DateCondition(const QStringList& AFields, TDateConditionKind AKind, TDateTime ADate)
{
    TFindCondition result;
    result.DateFieldNames = AFields;
    result.DateConditionKind = AKind;
    result.DateConditionValue = ADate;
    return result;
}

} // namespace

TEST(XoFindUtilsTest, FindableColumnsLeaveOutTheStoredListsButNotASingleChosenColumn)
{
    struct TCase {
        QStringList Names;
        QStringList Text;
        QStringList Date;
    };
    // Names are compared without regard to case, so c_guid and C_ATTACHMENTS are left out too. A
    // list of one column comes back as it is, even C_Photos, which is dropped from a longer list.
    // A list of several can end up empty, as the last case does.
    const QList<TCase> cases = {
        {{}, {}, {}},
        {{"C_Photos"}, {"C_Photos"}, {}},
        {{"C_Name"}, {"C_Name"}, {"C_Name"}},
        {{"C_Name", "c_guid", "C_ATTACHMENTS", "C_Folders", "C_Photos", "C_RemindSound", "C_RemindActions",
          "C_Settings", "C_FormBounds", "C_Company"},
         {"C_Name", "C_Company"},
         {"C_Name", "C_Company"}},
        {{"C_GUID", "C_Settings"}, {}, {}},
    };
    for (const TCase& c : cases) {
        // The text and date functions are checked apart, although they give the same result for
        // each of these lists: neither looks at what type a column has.
        EXPECT_EQ(TXoFindUtils::GetFindableTextFieldNames(c.Names), c.Text) << c.Names.join(',').toStdString();
        EXPECT_EQ(TXoFindUtils::GetFindableDateFieldNames(c.Names), c.Date) << c.Names.join(',').toStdString();
    }
}

TEST(XoFindUtilsTest, ContactGroupsAreTheSevenGroupsForTextOnly)
{
    const TFindFieldInfoDynArray groups = TContactFieldGroupInfo::GetFindFieldGroups(TFieldDataKind::fdkText);
    QStringList names;
    QList<int> sizes;
    for (const TFindFieldInfo& group : groups) {
        names << group.DisplayName;
        sizes << group.FieldNames.size();
    }
    EXPECT_EQ(names, (QStringList{"Name Fields", "Company Fields", "Address Fields", "Phone Fields", "E-mail Fields",
                                  "Web Page Fields", "IM Address Fields"}));
    // The sizes stand in the order of the names above, so a column that moves from one group to
    // another changes two of them. Only the first group's columns are spelled out below.
    EXPECT_EQ(sizes, (QList<int>{4, 6, 10, 14, 4, 2, 4}));
    EXPECT_EQ(groups.at(0).FieldNames, (QStringList{"C_Title", "C_TitleAbbr", "C_FullName", "C_FullNameAbbr"}));
    EXPECT_TRUE(TContactFieldGroupInfo::GetFindFieldGroups(TFieldDataKind::fdkDateTime).isEmpty());
}

// The exact texts the builder writes (the literals of the Firebird connection).
TEST(FindConditionBuilderTest, WritesTheExactConditionOfEveryKind)
{
    // The connection is never opened here; the builder needs it only for the way it writes
    // literals.
    TqvFIBConnection conn;
    const QStringList one = {"C_Company"};
    const QStringList two = {"C_Company", "C_Email"};
    const QStringList names = {"C_Title", "C_FullNameAbbr"};
    // Noon, so that the tests show the time being dropped: the conditions use the midnight of this
    // day or of the next one.
    const TDateTime day = EncodeDate(2024, 3, 10) + 0.5;
    const QString d = "'2024-03-10 00:00:00'";
    // A day is the span from its midnight up to, but not including, the next. So "earlier than or
    // equals" asks for less than 11 March and "later than" for 11 March or more; a record of 10
    // March at 23:30 counts as equal to the day.
    const QString d1 = "'2024-03-11 00:00:00'";
    struct TCase {
        TFindCondition Condition;
        QString Expected;
    };
    const QList<TCase> cases = {
        // text kinds, one and several columns
        {TextCondition(one, TTextConditionKind::txtckContains, "ab"), "UPPER(C_Company) LIKE '%AB%' ESCAPE '\\'"},
        {TextCondition(two, TTextConditionKind::txtckContains, "a%b_c\\"),
         "UPPER(C_Company) LIKE '%A\\%B\\_C\\\\%' ESCAPE '\\' OR UPPER(C_Email) LIKE '%A\\%B\\_C\\\\%' ESCAPE '\\'"},
        {TextCondition(one, TTextConditionKind::txtckStartsWith, "it's"), "UPPER(C_Company) LIKE 'IT''S%' ESCAPE '\\'"},
        {TextCondition(two, TTextConditionKind::txtckEquals, "x"), "UPPER(C_Company) = 'X' OR UPPER(C_Email) = 'X'"},
        {TextCondition(one, TTextConditionKind::txtckAny, "x"), ""},
        {TextCondition(one, TTextConditionKind::txtckContains, ""), ""},
        // abbreviation columns: "Starts with" and "Equals" add the entry clause, "Contains" does not
        {TextCondition(names, TTextConditionKind::txtckContains, "zs"),
         "UPPER(C_Title) LIKE '%ZS%' ESCAPE '\\' OR UPPER(C_FullNameAbbr) LIKE '%ZS%' ESCAPE '\\'"},
        {TextCondition(names, TTextConditionKind::txtckStartsWith, "zs"),
         "(UPPER(C_Title) LIKE 'ZS%' ESCAPE '\\' OR UPPER(C_FullNameAbbr) LIKE 'ZS%' ESCAPE '\\') OR "
         "(C_FullNameAbbr LIKE '%;zs%' ESCAPE '\\')"},
        {TextCondition({"c_fullnameabbr"}, TTextConditionKind::txtckEquals, "z's"),
         "(UPPER(c_fullnameabbr) = 'Z''S') OR (c_fullnameabbr LIKE '%;z''s;%' ESCAPE '\\')"},
        // the escape character itself is escaped in the entry clause too
        {TextCondition({"C_TitleAbbr"}, TTextConditionKind::txtckStartsWith, "a\\%_"),
         "(UPPER(C_TitleAbbr) LIKE 'A\\\\\\%\\_%' ESCAPE '\\') OR (C_TitleAbbr LIKE '%;a\\\\\\%\\_%' ESCAPE '\\')"},
        // date kinds, one and several columns
        {DateCondition(one, TDateConditionKind::dtckEarlierThan, day), "C_Company < " + d},
        {DateCondition(one, TDateConditionKind::dtckEarlierThanOrEquals, day), "C_Company < " + d1},
        {DateCondition(one, TDateConditionKind::dtckLaterThan, day), "C_Company >= " + d1},
        {DateCondition(one, TDateConditionKind::dtckLaterThanOrEquals, day), "C_Company >= " + d},
        {DateCondition(two, TDateConditionKind::dtckEquals, day),
         "(C_Company >= " + d + ") AND (C_Company < " + d1 + ") OR (C_Email >= " + d + ") AND (C_Email < " + d1 + ")"},
        {DateCondition(two, TDateConditionKind::dtckLaterThan, day), "C_Company >= " + d1 + " OR C_Email >= " + d1},
        {DateCondition(one, TDateConditionKind::dtckAny, day), ""},
        {DateCondition(one, TDateConditionKind::dtckEquals, NullDateTime), ""},
        // parts without columns are left out
        {DateCondition({}, TDateConditionKind::dtckEquals, day), ""},
    };
    // Both abbreviation columns are passed in each case, but only those the condition itself names
    // get an entry clause. C_TitleAbbr does not appear in the cases that search C_Title and
    // C_FullNameAbbr.
    for (const TCase& c : cases)
        EXPECT_EQ(TFindConditionBuilder::ConditionToSQL(&conn, ContactAbbrs, c.Condition), c.Expected)
            << c.Expected.toStdString();
}

TEST(FindConditionBuilderTest, JoinsTextAndDateByTheCombination)
{
    TqvFIBConnection conn;
    TFindCondition condition = TextCondition({"C_Title"}, TTextConditionKind::txtckStartsWith, "zs");
    condition.DateFieldNames = {"C_Birthday"};
    condition.DateConditionKind = TDateConditionKind::dtckLaterThanOrEquals;
    condition.DateConditionValue = EncodeDate(2000, 1, 2);
    const QString date = "C_Birthday >= '2000-01-02 00:00:00'";
    struct TCase {
        TConditionCombinationKind Combination;
        QStringList Abbrs;
        QString Expected;
    };
    // Each part is put in parentheses before the two are joined, because AND binds tighter than
    // OR. In the last case the text part is itself an OR of two clauses and gets one more pair
    // around it.
    const QList<TCase> cases = {
        {TConditionCombinationKind::cckAnd, {}, "(UPPER(C_Title) LIKE 'ZS%' ESCAPE '\\') AND (" + date + ")"},
        {TConditionCombinationKind::cckOr, {}, "(UPPER(C_Title) LIKE 'ZS%' ESCAPE '\\') OR (" + date + ")"},
        {TConditionCombinationKind::cckOr,
         {"C_Title"},
         "((UPPER(C_Title) LIKE 'ZS%' ESCAPE '\\') OR (C_Title LIKE '%;zs%' ESCAPE '\\')) OR (" + date + ")"},
    };
    for (const TCase& c : cases) {
        // The one condition is reused and only its combination changes between the cases, so what
        // was set above still holds below the loop.
        condition.ConditionCombinationKind = c.Combination;
        EXPECT_EQ(TFindConditionBuilder::ConditionToSQL(&conn, c.Abbrs, condition), c.Expected);
    }
    // Either part alone stands without parentheses; neither gives nothing.
    condition.TextConditionKind = TTextConditionKind::txtckAny;
    EXPECT_EQ(TFindConditionBuilder::ConditionToSQL(&conn, {}, condition), date);
    // From here on neither part writes anything: first through the two "any" kinds, then with a
    // text kind that has no text to look for.
    condition.DateConditionKind = TDateConditionKind::dtckAny;
    EXPECT_EQ(TFindConditionBuilder::ConditionToSQL(&conn, {}, condition), "");
    condition.TextConditionKind = TTextConditionKind::txtckContains;
    condition.TextConditionValue.clear();
    EXPECT_EQ(TFindConditionBuilder::ConditionToSQL(&conn, {}, condition), "");
    // The connection is checked even if there is nothing to write: the condition is empty at this
    // point and the call still throws.
    EXPECT_THROW(TFindConditionBuilder::ConditionToSQL(nullptr, {}, condition), EArgumentException);
}

// ---- On a data file ---------------------------------------------------------------------------------

namespace {

// Runs the built conditions against a real Firebird file, where the tests above only compare the
// SQL as text.
class FindContactsTest : public TContactFileTest {
protected:
    // The company is set only if one is given. Saving also fills the abbreviation columns, which
    // the tests on abbreviations build on.
    int32_t AddContact(const QString& AFullName, const QString& ACompany = QString())
    {
        auto contact = NewContact();
        contact->SetFullName(AFullName);
        if (!ACompany.isEmpty())
            contact->SetCompany(ACompany);
        contact->Save();
        return contact->Key();
    }
    // The names of the contacts a condition finds.
    QSet<QString> Found(const TFindCondition& ACondition)
    {
        // The condition must write something: an empty result would leave the SELECT below with a
        // bare WHERE, which is not valid SQL.
        const QString where = TFindConditionBuilder::ConditionToSQL(
            DBFile().Conn(), TContact::InfoClass()->GetAbbrFieldNames(), ACondition);
        // A set, so the order of the rows does not matter, and two contacts with the same full
        // name would count as one.
        QSet<QString> names;
        IDataSetSourcePtr rows =
            DBFile().Conn()->ExecuteOffline(QStringLiteral("SELECT C_FullName FROM V_Contact WHERE ") + where);
        for (rows->First(); !rows->Eof(); rows->Next())
            names << rows->FieldByName(QStringLiteral("C_FullName")).AsString();
        return names;
    }
    TFindFieldInfo Group(const QString& ADisplayName)
    {
        for (const TFindFieldInfo& group :
             TFindFieldGroupInfo::GetFindFieldGroups(TContact::InfoClass(), TFieldDataKind::fdkText)) {
            if (group.DisplayName == ADisplayName)
                return group;
        }
        // ADD_FAILURE marks the test as failed and goes on; an ASSERT macro cannot stand in a
        // function that returns a value. The caller then gets a group without columns.
        ADD_FAILURE() << "no group " << ADisplayName.toStdString();
        return {};
    }
};

} // namespace

TEST_F(FindContactsTest, SpecialCharactersAndOtherScriptsFindExactlyTheMatchingContacts)
{
    // Names in pairs show whether wildcards are escaped: as a wildcard, the _ in "under_" would
    // also match the s of Underscore Ulla, and "hundred%" would also find Hundred Hank.
    for (const char* name : {"O'Brien Ann", "Back\\Slash Bob", "Hundred% Hal", "Under_Score Uma", "Underscore Ulla",
                             "Hundred Hank", "Ünal Öz", "Grüß Gott", "Anna Plain"})
        AddContact(QString::fromUtf8(name));
    // Searches every findable text column, so an expected name also means that no other column of
    // the other contacts matches.
    const QStringList any = TXoFindUtils::GetFindableTextFieldNames(Group(QStringLiteral("[Any]")).FieldNames);
    struct TCase {
        TTextConditionKind Kind;
        QString Text;
        QSet<QString> Expected;
    };
    // Contains and "Starts with" ignore case, also for letters like Ü, as both sides are in upper
    // case. "Equals" compares with =, so the % in "anna plai%" is an ordinary character and does
    // not stand for the missing letter.
    const QList<TCase> cases = {
        {TTextConditionKind::txtckContains, "'", {"O'Brien Ann"}},
        {TTextConditionKind::txtckContains, "\\", {"Back\\Slash Bob"}},
        {TTextConditionKind::txtckContains, "k\\s", {"Back\\Slash Bob"}},
        {TTextConditionKind::txtckContains, "%", {"Hundred% Hal"}},
        {TTextConditionKind::txtckContains, "_", {"Under_Score Uma"}},
        {TTextConditionKind::txtckStartsWith, "under_", {"Under_Score Uma"}},
        {TTextConditionKind::txtckStartsWith, "hundred%", {"Hundred% Hal"}},
        {TTextConditionKind::txtckContains, "ünal", {"Ünal Öz"}},
        // the database upper-cases letter by letter: "ß" stays one letter
        {TTextConditionKind::txtckContains, "GRÜSS", {}},
        {TTextConditionKind::txtckContains, "üß g", {"Grüß Gott"}},
        {TTextConditionKind::txtckStartsWith, "grüß", {"Grüß Gott"}},
        {TTextConditionKind::txtckEquals, "o'brien ann", {"O'Brien Ann"}},
        {TTextConditionKind::txtckEquals, "anna plai%", {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Found(TextCondition(any, c.Kind, c.Text)), c.Expected) << c.Text.toStdString();
}

TEST_F(FindContactsTest, StartsWithOnNameFieldsFindsAContactByItsAbbreviation)
{
    AddContact(QStringLiteral("张三"));
    AddContact(QStringLiteral("Zsolt Nagy"));
    const QStringList names = Group(QStringLiteral("Name Fields")).FieldNames;
    // The cases below rest on this value: the abbreviation is stored in lower case with a
    // semicolon on each side. If it were missing, their failures would say little, so the test
    // stops here.
    ASSERT_EQ(Scalar("SELECT C_FullNameAbbr FROM V_Contact WHERE C_FullName = '张三'").toString(), ";zs;");
    struct TCase {
        TTextConditionKind Kind;
        QString Text;
        QSet<QString> Expected;
    };
    // "Starts with" z looks for ;z and finds it in ;zs;, while "Equals" z looks for ;z; and does
    // not. Zsolt Nagy is found through the full name, so it does not appear for "Equals" zs. The
    // plain clause cannot match the abbreviation, because the stored value begins with a
    // semicolon; that leaves ZS with the full name only.
    const QList<TCase> cases = {
        {TTextConditionKind::txtckStartsWith, "zs", {"张三", "Zsolt Nagy"}},
        {TTextConditionKind::txtckStartsWith, "z", {"张三", "Zsolt Nagy"}},
        {TTextConditionKind::txtckEquals, "zs", {"张三"}},
        {TTextConditionKind::txtckEquals, "z", {}},
        // the abbreviation entries compare case-sensitively
        {TTextConditionKind::txtckStartsWith, "ZS", {"Zsolt Nagy"}},
        {TTextConditionKind::txtckStartsWith, "张", {"张三"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Found(TextCondition(names, c.Kind, c.Text)), c.Expected) << c.Text.toStdString();
}

TEST_F(FindContactsTest, AbbreviationEntriesWithWildcardsAndEscapesMatchOnlyThemselves)
{
    const int32_t a = AddContact(QStringLiteral("Entry A"));
    const int32_t b = AddContact(QStringLiteral("Entry B"));
    const int32_t c = AddContact(QStringLiteral("Entry C"));
    // Written by SQL after the save, since saving fills this column from the name. Entry A holds
    // two entries, x\y and q%r. Entry B is the near miss: with % as a wildcard, q%r would also
    // match its qqr.
    Exec({QStringLiteral("UPDATE T_Contact SET C_FullNameAbbr = ';x\\y;q%r;' WHERE C_ID = %1").arg(a),
          QStringLiteral("UPDATE T_Contact SET C_FullNameAbbr = ';xzy;qqr;' WHERE C_ID = %1").arg(b),
          QStringLiteral("UPDATE T_Contact SET C_FullNameAbbr = ';u_v;' WHERE C_ID = %1").arg(c)});
    // Only the abbreviation column is searched, so a hit cannot come from the full name.
    const QStringList abbr = {QStringLiteral("C_FullNameAbbr")};
    struct TCase {
        TTextConditionKind Kind;
        QString Text;
        QSet<QString> Expected;
    };
    // The entry q%r stands second in its list and is still found, as each entry has a semicolon
    // before it. In the last case the stored u_v is data and not a pattern, so searching for uxv
    // does not match it.
    const QList<TCase> cases = {
        {TTextConditionKind::txtckStartsWith, "x\\", {"Entry A"}},
        {TTextConditionKind::txtckEquals, "x\\y", {"Entry A"}},
        {TTextConditionKind::txtckStartsWith, "q%", {"Entry A"}},
        {TTextConditionKind::txtckEquals, "q%r", {"Entry A"}},
        {TTextConditionKind::txtckEquals, "u_v", {"Entry C"}},
        {TTextConditionKind::txtckStartsWith, "u_", {"Entry C"}},
        {TTextConditionKind::txtckEquals, "uxv", {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Found(TextCondition(abbr, c.Kind, c.Text)), c.Expected) << c.Text.toStdString();
}

TEST_F(FindContactsTest, TheAnyGroupHoldsNoStoredListNorSecretColumn)
{
    const TInfoClassDynArray kinds = {TContact::InfoClass(),    TNote::InfoClass(),        TDiary::InfoClass(),
                                      TEvent::InfoClass(),      TTask::InfoClass(),        TStickyNote::InfoClass(),
                                      TPassword::InfoClass(),   TSoftRegCode::InfoClass(), TEmailAccount::InfoClass(),
                                      TFTPAccount::InfoClass(), TFavoriteURL::InfoClass()};
    TqvConnectionBase* conn = DBFile().Conn();
    for (TInfoClass kind : kinds) {
        const TFindFieldInfoDynArray groups = TFindFieldGroupInfo::GetFindFieldGroups(kind, TFieldDataKind::fdkText);
        ASSERT_FALSE(groups.isEmpty());
        EXPECT_EQ(groups.at(0).DisplayName, "[Any]");
        const QStringList any = groups.at(0).FieldNames;
        // The expected list is worked out from the text columns the database reports, not written
        // down here. A text column added to one of these tables must therefore show up in the
        // "[Any]" group or be left out by the rule below.
        const QStringList all =
            conn->GetTableColumns(kind->GetTableName(), TGetTableColumnsKind::gtckAllTextColumns).split(',');
        QStringList left = {"C_Folders", "C_Attachments", "C_Photos"};
        // The cast gives null for the kinds without password fields, so only the others add
        // columns to leave out.
        if (const auto* passwordKind = dynamic_cast<const TPasswordObjectInfo*>(kind))
            left << passwordKind->GetPasswordFieldNames();
        QStringList expected;
        // Keeps the order of the database, because the lists are compared position by position.
        // Names are matched without regard to case.
        for (const QString& column : all) {
            if (!left.contains(column, Qt::CaseInsensitive))
                expected << column;
        }
        EXPECT_EQ(any, expected) << kind->ClassName().toStdString();
        // Makes sure that something was left out for each kind: were none of the names in the
        // table, the comparison above would pass without testing the rule.
        EXPECT_LT(any.size(), all.size()) << kind->ClassName().toStdString();
        EXPECT_TRUE(TFindFieldGroupInfo::GetFindFieldGroups(kind, TFieldDataKind::fdkDateTime).isEmpty());
        // Only contacts add their groups.
        EXPECT_EQ(groups.size(), kind == TContact::InfoClass() ? 8 : 1) << kind->ClassName().toStdString();
    }
    // The secret columns are text columns of their views: leaving them out is what keeps them out.
    EXPECT_TRUE(conn->GetTableColumns(QStringLiteral("V_EmailAccount"), TGetTableColumnsKind::gtckAllTextColumns)
                    .split(',')
                    .contains(QStringLiteral("C_IncomingPassword"), Qt::CaseInsensitive));
}
