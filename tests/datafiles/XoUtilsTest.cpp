// Product utilities, priorities and the product's data schema (no database).

#include "AppInfo.h"
#include "Options.h"
#include "PriorityUtils.h"
#include "XoDBFileTestSupport.h"
#include "XoDataSchema.h"
#include "XoUtils.h"
#include "qvDataSchema.h"

#include <QRegularExpression>

namespace {

class XoUtilsTest : public TXoDBFileTest {};

class TFakeShell : public IXoShell {
public:
    QString GetModuleName(TXoModuleKind AModule) override
    {
        // The number in the name shows which module was asked for, so a test can tell the shell's
        // answer from an empty one.
        return QStringLiteral("module %1").arg(static_cast<int>(AModule));
    }
    bool AppMinimized() override { return Minimized; }
    bool Minimized = false;
};

// One record of a table, as the schema check reads it.
class TRecord : public IRecordGettable {
public:
    TRecord(const QString& ATable, QVariantMap AValues) : FTable(ATable), FValues(std::move(AValues)) {}
    TObject* GetObject() override { return nullptr; }
    QString GetTableName() const override { return FTable; }
    QString GetKeyFieldName() const override { return QStringLiteral("C_ID"); }
    int32_t GetKey() const override { return 1; }
    // A field that was not given comes back as an invalid QVariant. The tests of required fields
    // rely on this: they simply leave the field out.
    QVariant GetFieldValue(const QString& AFieldName) const override { return FValues.value(AFieldName); }

private:
    QString FTable;
    QVariantMap FValues;
};

} // namespace

TEST(XoUtils, MergesAndNarrowsFilters)
{
    // An empty side gives the other one unchanged, without parentheses. Two filled sides are each
    // wrapped, so an OR inside one cannot reach into the other.
    struct TCase {
        const char *A, *B, *Merged;
    } cases[] = {{"", "A", "A"}, {"B", "", "B"}, {"A", "B", "(A) AND (B)"}, {"", "", ""}};
    for (const TCase& c : cases)
        EXPECT_EQ(TXoUtils::MergeFilter(QString::fromLatin1(c.A), QString::fromLatin1(c.B)),
                  QString::fromLatin1(c.Merged));
    EXPECT_EQ(TXoUtils::ApplyNotSubtaskFilter(QString()), QStringLiteral("C_ParentID IS NULL"));
    // AND binds tighter than OR in SQL. Without the parentheses a subtask with C_State=1 would
    // pass the filter.
    EXPECT_EQ(TXoUtils::ApplyNotSubtaskFilter(QStringLiteral("C_State=1 OR C_State=2")),
              QStringLiteral("(C_State=1 OR C_State=2) AND C_ParentID IS NULL"));
    // Without an open file nothing is hidden.
    EXPECT_EQ(TXoUtils::ApplyHideOtherUsersTasksFilter(QStringLiteral("X")), QStringLiteral("X"));
}

TEST(XoUtils, EncryptedPasswordsAreHexTextThatDecryptsBack)
{
    // The lengths lie on both sides of 16 bytes: 1, 9, exactly 16 and 29, and one text with
    // characters outside ASCII, which must survive the way to bytes and back.
    for (const QString& password :
         {QStringLiteral("a"), QStringLiteral("plumtrace"), QStringLiteral("Grüße €"),
          QStringLiteral("exactly sixteen!"), QStringLiteral("a rather longer password text")}) {
        const QString encrypted = TXoUtils::EncryptPassword(password);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(encrypted).hasMatch())
            << encrypted.toStdString();
        // 32 hex digits are 16 bytes, so the result is made of whole 16-byte blocks, however short
        // the password is.
        EXPECT_EQ(encrypted.size() % 32, 0);
        EXPECT_EQ(TXoUtils::DecryptPassword(encrypted), password);
    }
    EXPECT_EQ(TXoUtils::DecryptPassword(QStringLiteral("not hex")), QString());
    // Valid hex, but only two bytes and so no whole block. Like text that is not hex, it gives an
    // empty string and no exception.
    EXPECT_EQ(TXoUtils::DecryptPassword(QStringLiteral("0123")), QString());
    EXPECT_EQ(TXoUtils::EncryptPassword(QString()), QString());
}

TEST(PriorityUtils, NamesPicturesAndTheWordsOfPriorities)
{
    // Case is ignored and the word may stand inside other text. "Highest" contains "High" and
    // "Lowest" contains "Low", so the longer word has to win. Text without a known word counts as
    // Normal.
    struct TCase {
        const char* Text;
        TXoPriority Priority;
    } cases[] = {
        {"Normal", TXoPriority::xopNormal},   {"Low", TXoPriority::xopLow},
        {"Lowest", TXoPriority::xopLowest},   {"High", TXoPriority::xopHigh},
        {"Highest", TXoPriority::xopHighest}, {"lowest", TXoPriority::xopLowest},
        {"HIGH", TXoPriority::xopHigh},       {"Very Highest!", TXoPriority::xopHighest},
        {"", TXoPriority::xopNormal},         {"urgent", TXoPriority::xopNormal},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TPriorityUtils::StrToPriority(QString::fromLatin1(c.Text)), c.Priority) << c.Text;
    EXPECT_EQ(TPriorityUtils::GetPriorityName(4), QStringLiteral("Highest"));
    // Priorities run from 0 to 4. A number outside gives an empty name, and -1 as its picture.
    EXPECT_EQ(TPriorityUtils::GetPriorityName(5), QString());
    EXPECT_EQ(TPriorityUtils::GetPriorityImageIndex(2), -1);
    EXPECT_EQ(TPriorityUtils::GetPriorityImageIndex(-1), -1);
    TXoImageComboItems items;
    // The list must be replaced, not added to: with this entry left in, the size would be 6 and
    // not 5.
    items.Items.append({QStringLiteral("stale"), 9, 9});
    TPriorityUtils::FillPriorityList(items);
    ASSERT_EQ(items.Items.size(), 5);
    EXPECT_EQ(items.Items[0],
              (TXoImageComboItem{QStringLiteral("Lowest"), 0, TPriorityUtils::GetPriorityImageIndex(0)}));
    EXPECT_EQ(items.Items[4].Value, 4);
    // The two conditions must differ, so a picture is missing exactly for value 2, Normal. For
    // value 3 the left side has to be false, as the right one is true.
    for (const TXoImageComboItem& item : items.Items)
        EXPECT_NE(item.ImageIndex == -1, item.Value != 2);
}

TEST_F(XoUtilsTest, TheFormatsExtensionsAndVersionAreThoseOfTheCurrentClass)
{
    const TXoDBFileFormatInfo format = TAppInfo::XoDBFileFormat();
    EXPECT_EQ(format.DefaultFileExt, QStringLiteral(".cvqw"));
    EXPECT_EQ(format.MajorVer, 5);
    EXPECT_EQ(format.MinorVer, 2);
    EXPECT_EQ(format.RevisionVer, 10);
    EXPECT_TRUE(TAppInfo::CloudLocalFile().endsWith(QStringLiteral("CloudLocalFile5_2_10.dat")));
    EXPECT_EQ(TXoUtils::GetDefaultBackupFileExt(), QStringLiteral(".cvqwbak"));
    EXPECT_EQ(TXoUtils::GetDefaultBackupFileExtWithoutDot(), QStringLiteral("cvqwbak"));
    EXPECT_EQ(DBFile().GetDefaultFileExtWithoutDot(), QStringLiteral("cvqw"));
    // Only the extension at the end of the name counts, in upper or lower case. A bare "xof" has
    // no dot, the dot in "dir.xof/file" belongs to the directory, and the current extension .cvqw
    // is not among the matches.
    struct TCase {
        const char* Name;
        bool Matches;
    } cases[] = {{"/data/Old.xof", true}, {"Old.CVQ", true}, {"x.cvn", true},        {"x.cvqw", false},
                 {"x.txt", false},        {"xof", false},    {"dir.xof/file", false}};
    for (const TCase& c : cases)
        EXPECT_EQ(TXoUtils::XoDBFileExtMatches(QString::fromLatin1(c.Name)), c.Matches) << c.Name;
}

TEST_F(XoUtilsTest, DataSourcesCarryTheRememberedLogin)
{
    // A local path has neither server nor login. In "dbhost/3051:/data/My.cvqw" the part before
    // the first colon is the server; the remembered user goes with the whole data source, the
    // password with the server alone. Between the bars of a Cloud source stands the account, from
    // which server, file and login follow. An account without a user keeps its password, and an
    // empty account leaves everything empty.
    struct TCase {
        const char* DataSource;
        const char *Server, *File, *User, *Password, *Account;
    } cases[] = {
        {"/home/me/My.cvqw", "", "/home/me/My.cvqw", "", "", ""},
        {"dbhost/3051:/data/My.cvqw", "dbhost/3051", "/data/My.cvqw", "user of dbhost/3051:/data/My.cvqw",
         "password of dbhost/3051", ""},
        {"Cloud|7F3A-B21C|:", "cloud.example.com/3051", "/data/7F3A-B21C.cvqw", "U7F3A_JANE",
         "cloud password of 7F3A-B21C", "7F3A-B21C"},
        {"Cloud|NOUSER|:", "cloud.example.com/3051", "/data/NOUSER.cvqw", "", "cloud password of NOUSER", "NOUSER"},
        {"Cloud||:", "", "", "", "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.DataSource);
        // Server and user start with old text because the local and the empty Cloud source must
        // clear them, not just leave them alone.
        QString server = QStringLiteral("stale"), file, user = QStringLiteral("stale"), password, account;
        TXoUtils::ExtractDataSource(QString::fromLatin1(c.DataSource), server, file, user, password, account);
        EXPECT_EQ(server, QString::fromLatin1(c.Server));
        EXPECT_EQ(file, QString::fromLatin1(c.File));
        EXPECT_EQ(user, QString::fromLatin1(c.User));
        EXPECT_EQ(password, QString::fromLatin1(c.Password));
        EXPECT_EQ(account, QString::fromLatin1(c.Account));
    }
}

TEST_F(XoUtilsTest, TheShellAnswersModuleNamesAndTheLockedState)
{
    // The test keeps its own pointer, so it can change Minimized after the shell has been handed
    // over.
    auto shell = std::make_shared<TFakeShell>();
    EXPECT_EQ(TXoUtils::GetModuleName(TXoModuleKind::mkNotes), QString());
    EXPECT_FALSE(TXoUtils::AppLocked());
    TXoDBFileServices::SetShell(shell);
    EXPECT_EQ(TXoUtils::GetModuleName(TXoModuleKind::mkNotes), QStringLiteral("module 1"));
    // The fake would answer "module 7", so the empty name shows that a number outside the known
    // modules does not get the shell's answer.
    EXPECT_EQ(TXoUtils::GetModuleName(static_cast<TXoModuleKind>(7)), QString());
    TOptions* options = TOptions::Sole();
    options->SetMinimizeToSystemTray(true);
    options->SetRequireLoginFromMinimum(true);
    shell->Minimized = true;
    EXPECT_FALSE(TXoUtils::AppLocked()); // no file open
    DBFile().New(FilePath(QStringLiteral("Locked.cvqw")), QStringLiteral("pw"));
    // Locked takes an open file, a minimized window and the login option together. The steps below
    // take away the window state and then the option, and each alone unlocks.
    EXPECT_TRUE(TXoUtils::AppLocked());
    shell->Minimized = false;
    EXPECT_FALSE(TXoUtils::AppLocked());
    shell->Minimized = true;
    options->SetRequireLoginFromMinimum(false);
    EXPECT_FALSE(TXoUtils::AppLocked());
}

TEST_F(XoUtilsTest, TheSchemaChecksSecretsAndRequiredFields)
{
    TqvDataSchema* schema = TqvDataSchema::Sole();
    ASSERT_NE(dynamic_cast<TXoDataSchema*>(schema), nullptr);
    EXPECT_EQ(schema->TableNamePrefix(), QStringLiteral("T_"));
    EXPECT_EQ(schema->FieldNamePrefix(), QStringLiteral("C_"));
    EXPECT_EQ(schema->TableDefs().Count(), 10);

    // 127 characters is the longest secret that passes; the next record has one more and must
    // fail.
    TRecord fits(QStringLiteral("V_Password"), {{QStringLiteral("C_Password"), QString(127, QLatin1Char('x'))}});
    schema->Check(fits, nullptr);
    TRecord tooLong(QStringLiteral("V_Password"), {{QStringLiteral("C_Password"), QString(128, QLatin1Char('x'))}});
    try {
        schema->Check(tooLong, nullptr);
        // FAIL leaves the test at once. The loop over the folder tables uses ADD_FAILURE instead,
        // so the second name is still checked when the first one fails.
        FAIL() << "a secret of 128 characters passed";
    } catch (const EqvFieldSizeTooLongException& e) {
        EXPECT_EQ(e.FieldName(), QStringLiteral("C_Password"));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Password")));
    }
    TRecord mail(QStringLiteral("V_EmailAccount"),
                 {{QStringLiteral("C_OutgoingPassword"), QString(200, QLatin1Char('y'))}});
    EXPECT_THROW(schema->Check(mail, nullptr), EqvFieldSizeTooLongException);
    // A group by its view, and by its table in a file without it.
    for (const char* table : {"V_Folder", "T_Folder"}) {
        // C_Name is left out, so the check reads an invalid value for it and must name that field
        // in the exception.
        TRecord folder(QLatin1String(table), {{QStringLiteral("C_InfoTypeID"), 1}});
        try {
            schema->Check(folder, nullptr);
            ADD_FAILURE() << "a folder without a name passed: " << table;
        } catch (const EqvFieldCannotBeNullException& e) {
            EXPECT_EQ(e.FieldName(), QStringLiteral("C_Name"));
        }
    }
    TRecord event(QStringLiteral("V_Event"), {{QStringLiteral("C_StartTime"), 45000.0}});
    EXPECT_THROW(schema->Check(event, nullptr), EqvFieldCannotBeNullException);
    // A changed occurrence by its view, and by its table in a file without it.
    for (const char* table : {"V_EventItem", "T_EventItem"}) {
        TRecord occurrence(QLatin1String(table), {{QStringLiteral("C_EndTime"), 45000.0}});
        EXPECT_THROW(schema->Check(occurrence, nullptr), EqvFieldCannotBeNullException) << table;
    }

    // A language change builds the definitions again, not twice.
    static_cast<TXoDataSchema*>(schema)->AppLanguageChanged();
    // The count stays at 10 only if the old definitions are dropped before the new ones are added;
    // otherwise it would grow with each change of language.
    EXPECT_EQ(schema->TableDefs().Count(), 10);
}
