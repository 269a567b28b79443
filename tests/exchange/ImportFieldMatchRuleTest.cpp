/*
 * Checks the rules that decide whether a source column name belongs to a target field: the
 * built-in caption comparison, rules read from INI files, and chains of both. A manager builds the
 * chain for one kind of object from up to three folders and offers a storage for names learned
 * from the user. Learned names answer at once from memory, but reach the disk only through an
 * explicit save. Several tests therefore write with one manager and read with a second, so that
 * the answers must come from the file. Temporary folders keep the tests apart.
 */
#include "ImportFieldMatchRule.h"

#include "AnsiCodePage.h"
#include "InfoObject.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// In rule files these targets are keyed by the field name without "C_", such as HomePhone or
// MobilePhone, and not by the caption. The renamable columns further down are keyed by caption
// instead.
const TFieldNameDisplayNamePair HomePhone{QStringLiteral("C_HomePhone"), QStringLiteral("Home Phone")};
const TFieldNameDisplayNamePair Mobile{QStringLiteral("C_MobilePhone"), QStringLiteral("Mobile")};
const TFieldNameDisplayNamePair Email{QStringLiteral("C_Email"), QStringLiteral("E-mail")};

// Three bytes; the save test skips exactly that many before it decodes the text.
QByteArray Utf8Bom()
{
    return QByteArray("\xEF\xBB\xBF");
}

// The type number is looked up by class name, so the tests do not depend on its value. Its rule
// file is Contact.ini.
int ContactID()
{
    return TInfoClassInfo::InfoTypeIDOfClassName(QStringLiteral("TContact"));
}

// Keeps the program's legacy code page as it was.
class TCodePageKeeper {
public:
    // Has to be created before the test switches the code page, since the name to restore is read
    // here.
    TCodePageKeeper() : FOld(TAnsiCodePage::Name()) {}
    ~TCodePageKeeper() { TAnsiCodePage::SetName(FOld); }

private:
    QByteArray FOld;
};

// A rule that answers as told and records the order of the questions.
class TRecordingRule : public IImportFieldMatchRule {
public:
    // The log is held by reference, so that several rules write into one common sequence. The list
    // must outlive the rules.
    TRecordingRule(QStringList& ALog, QString AName, bool AAnswer) : FLog(ALog), FName(std::move(AName)), FAnswer(AAnswer) {}
    bool Match(const QString&, const TFieldNameDisplayNamePair&) override
    {
        // Logged before answering, so a rule that says no still leaves its trace.
        FLog.append(FName);
        return FAnswer;
    }

private:
    QStringList& FLog;
    QString FName;
    bool FAnswer;
};

} // namespace

TEST(ImportFieldMatchRule, BuiltInRuleComparesTheCaption)
{
    // The comparison trims both ends of the source name and ignores case, but the inner blank
    // counts, extra text such as " 2" is not tolerated, and the field name is no substitute for
    // the caption.
    TImportFieldBaseMatchRule rule;
    struct TCase {
        QString Source;
        bool Expected;
    } cases[] = {
        {QStringLiteral("Home Phone"), true},
        {QStringLiteral("  home PHONE\t"), true},
        {QStringLiteral("HomePhone"), false},
        {QStringLiteral("C_HomePhone"), false},
        {QStringLiteral("Home Phone 2"), false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(rule.Match(c.Source, HomePhone), c.Expected) << c.Source.toStdString();
}

TEST(ImportFieldMatchRule, RuleFileSections)
{
    TTestDir dir;
    // In an expression, text in single quotes is literal and the rest is a pattern, so the dot and
    // brackets of 'Tel. (privat)' stand for themselves. In a general rule, blanks and commas
    // separate names unless double quotes enclose them, and a doubled quote stands for one. The
    // HomePhone line thus holds four names: Privat, Heim, Phone (home) and say "home".
    const QString file = dir.WriteFile(
        QStringLiteral("Contact.ini"),
        Utf8Bom() +
            "[RegExprRule]\r\n"
            "HomePhone='Home'\\s?'Phone'|'Tel. (privat)'\r\n"
            "Shoe size=\\d+'-'Size\r\n"
            "[GeneralRule]\r\n"
            "HomePhone=Privat Heim,\"Phone (home)\",\"say \"\"home\"\"\"\r\n"
            "MobilePhone=Handy\r\n"
            " =Mobile\r\n");
    TImportFieldFileDefinedMatchRule rule(file);
    // Keyed by the caption "Shoe size", this target gets the expression that accepts "42-Size".
    // The next one has the caption "Custom 2", for which the file has no key, so the same name is
    // refused.
    const TFieldNameDisplayNamePair custom1{QStringLiteral("C_Custom1"), QStringLiteral("Shoe size")};
    const TFieldNameDisplayNamePair custom2{QStringLiteral("C_Custom2"), QStringLiteral("Custom 2")};
    struct TCase {
        QString Source;
        TFieldNameDisplayNamePair Target;
        bool Expected;
    } cases[] = {
        // Expressions: the whole name, letter case counting, literals quoted.
        {QStringLiteral("Home Phone"), HomePhone, true},
        {QStringLiteral(" HomePhone "), HomePhone, true},
        {QStringLiteral("My Home Phone"), HomePhone, false},
        {QStringLiteral("home phone"), HomePhone, false},
        {QStringLiteral("Tel. (privat)"), HomePhone, true},
        {QStringLiteral("TelX (privat)"), HomePhone, false},
        // General rules: each item a name of its own; quoted items whole.
        {QStringLiteral("Privat"), HomePhone, true},
        {QStringLiteral("heim"), HomePhone, true},
        {QStringLiteral("Privat Heim"), HomePhone, false},
        {QStringLiteral("phone (HOME)"), HomePhone, true},
        {QStringLiteral("say \"home\""), HomePhone, true},
        {QStringLiteral("Handy"), Mobile, true},
        {QStringLiteral("Handy"), HomePhone, false},
        // Renamable columns are keyed by their caption.
        {QStringLiteral("42-Size"), custom1, true},
        {QStringLiteral("42-size"), custom1, false},
        {QStringLiteral("42-Size"), custom2, false},
        // A key that is blank applies to nothing.
        {QStringLiteral("Mobile2"), Mobile, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(rule.Match(c.Source, c.Target), c.Expected)
            << c.Source.toStdString() << " -> " << c.Target.FieldName.toStdString();
}

TEST(ImportFieldMatchRule, BadExpressionsRaiseWhenAsked)
{
    // Two ways to be malformed: a group that is never closed and a literal whose quote is never
    // closed.
    for (const char* expression : {"(abc", "'open"}) {
        TTestDir dir;
        const QString file =
            dir.WriteFile(QStringLiteral("Contact.ini"), QByteArray("[RegExprRule]\nHomePhone=") + expression + "\n");
        // Loading does not raise. An expression is judged when its own target is asked for, so
        // Mobile, which has no rule here, still gets a plain no.
        TImportFieldFileDefinedMatchRule rule(file);
        EXPECT_FALSE(rule.Match(QStringLiteral("x"), Mobile)) << expression;
        try {
            rule.Match(QStringLiteral("x"), HomePhone);
            // Reached only if Match returns; without it, a missing exception would pass unnoticed.
            ADD_FAILURE() << "no error for " << expression;
        } catch (const EImportRuleException& e) {
            // The message has to name the key, so that the faulty entry can be found in the rule
            // file.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("HomePhone"))) << e.what();
        }
    }
}

TEST(ImportFieldMatchRule, CompositeAsksInOrderAndStopsAtTheFirstYes)
{
    QStringList log;
    // The null entry stands between two real rules to show that the chain steps over it instead of
    // ending or crashing there.
    TImportFieldCompositeMatchRule rule({std::make_shared<TRecordingRule>(log, QStringLiteral("a"), false), nullptr,
                                         std::make_shared<TRecordingRule>(log, QStringLiteral("b"), true),
                                         std::make_shared<TRecordingRule>(log, QStringLiteral("c"), true)});
    // "a" says no, the null is passed over, "b" says yes, and "c" is never asked. The log is
    // therefore a, b.
    EXPECT_TRUE(rule.Match(QStringLiteral("x"), HomePhone));
    EXPECT_EQ(log, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // When no rule agrees, the composite answers no.
    TImportFieldCompositeMatchRule none({std::make_shared<TRecordingRule>(log, QStringLiteral("d"), false)});
    EXPECT_FALSE(none.Match(QStringLiteral("x"), HomePhone));
}

TEST(ImportFieldMatchRule, ManagerChainOrderAndMissingFiles)
{
    TTestDir dir;
    const QString custom = dir.Path() + QStringLiteral("/custom/");
    const QString program = dir.Path() + QStringLiteral("/program/");
    const QString language = dir.Path() + QStringLiteral("/language/");
    for (const QString& path : {custom, program, language})
        ASSERT_TRUE(QDir().mkpath(path));
    dir.WriteFile(QStringLiteral("program/Contact.ini"), "[GeneralRule]\nHomePhone=FromProgram\n");
    // An expression the engine refuses: reached only when the earlier rules say no.
    dir.WriteFile(QStringLiteral("language/Contact.ini"), "[RegExprRule]\nHomePhone=(\n");

    TImportFieldMatchRuleManager manager(ContactID(), custom, program, language);
    const auto& rule = manager.MatchRule();
    // The caption rule comes before the language file; otherwise the broken expression there would
    // raise for this name as well.
    EXPECT_TRUE(rule->Match(QStringLiteral("Home Phone"), HomePhone));
    // The program file also comes before the language file, so its yes ends the search in time.
    EXPECT_TRUE(rule->Match(QStringLiteral("FromProgram"), HomePhone));
    // No earlier rule knows "Other", so the question reaches the broken expression and the error
    // comes out through the whole chain.
    EXPECT_THROW(rule->Match(QStringLiteral("Other"), HomePhone), EImportRuleException);
    // Building the manager and asking it must not create a file in the custom folder; writing is
    // left to Save.
    EXPECT_FALSE(QFile::exists(custom + QStringLiteral("Contact.ini")));

    // Folders without the kind's file leave them out of the chain.
    TImportFieldMatchRuleManager bare(ContactID(), custom, dir.Path() + QStringLiteral("/none/"), QString());
    // Without the program file this name is unknown, while the caption rule below still works and
    // needs no file.
    EXPECT_FALSE(bare.MatchRule()->Match(QStringLiteral("FromProgram"), HomePhone));
    EXPECT_TRUE(bare.MatchRule()->Match(QStringLiteral("mobile"), Mobile));

    EXPECT_EQ(TImportFieldMatchRuleManager::RuleFileName(ContactID()), QStringLiteral("Contact.ini"));
    // An unsupported type number is refused in the constructor, so no manager without a rule file
    // name can come about.
    EXPECT_THROW(TImportFieldMatchRuleManager(99, custom, program, language), EArgumentException);
}

TEST(ImportFieldMatchRule, LearningTakesEffectAtOnceAndIsWrittenOnlyBySave)
{
    TTestDir dir;
    const QString custom = dir.Path() + QStringLiteral("/");
    // Kept as raw bytes, so that the comparison at the end would notice even a changed line end or
    // an added byte order mark.
    const QByteArray before = "[GeneralRule]\r\nMobilePhone=Handy\r\n";
    const QString file = dir.WriteFile(QStringLiteral("Contact.ini"), before);
    {
        TImportFieldMatchRuleManager manager(ContactID(), custom, QString(), QString());
        manager.CustomMatchRuleStorage()->AddMatchedFieldName(QStringLiteral("Mobil Nummer"), Mobile);
        // Asked of the same manager without saving: the chain sees the storage's new entry
        // directly, and ignores case.
        EXPECT_TRUE(manager.MatchRule()->Match(QStringLiteral("mobil nummer"), Mobile));
        // A learned name is kept as one item even with a blank inside; it is not split into
        // "Mobil" and "Nummer" as unquoted text in the file would be.
        EXPECT_FALSE(manager.MatchRule()->Match(QStringLiteral("Mobil"), Mobile));
        // Freed without Save, as after a cancelled import.
    }
    EXPECT_EQ(ReadWholeFile(file), before);
}

TEST(ImportFieldMatchRule, SaveWritesUtf8AndTheNamesComeBackWhole)
{
    // Declared before the switch below, so that the destructor brings back the former code page
    // and not WINDOWS-1252.
    TCodePageKeeper keeper;
    // A code page without Chinese, where a legacy-encoded file would lose the names.
    TAnsiCodePage::SetName("WINDOWS-1252");
    TTestDir dir;
    const QString custom = dir.Path() + QStringLiteral("/");
    const QString file = dir.WriteFile(QStringLiteral("Contact.ini"), "[GeneralRule]\r\nMobilePhone=Handy\r\n");
    // The blank in the middle matters: the name has to be quoted in the file, or it would come
    // back as two names.
    const QString chinese = QStringLiteral("\u624B\u673A \u53F7\u7801");
    {
        TImportFieldMatchRuleManager manager(ContactID(), custom, QString(), QString());
        const auto& storage = manager.CustomMatchRuleStorage();
        storage->AddMatchedFieldName(chinese, Mobile);
        // Upper case does not alter these characters, so this is the same name again.
        storage->AddMatchedFieldName(chinese.toUpper(), Mobile); // listed already
        storage->AddMatchedFieldName(QStringLiteral("T\u00E9l, \"fixe\""), HomePhone);
        storage->AddMatchedFieldName(QStringLiteral(" mobile "), Mobile); // the caption: nothing to learn
        // A target without a field name is ignored silently, and its name must not turn up in the
        // file.
        storage->AddMatchedFieldName(QStringLiteral("Whatever"), {QString(), QStringLiteral("Nothing")});
        storage->Save();
    }
    const QByteArray bytes = ReadWholeFile(file);
    EXPECT_TRUE(bytes.startsWith(Utf8Bom()));
    const QString text = QString::fromUtf8(bytes.mid(3));
    // The existing name stays in front and the new one is appended to the same key.
    EXPECT_TRUE(text.contains(QStringLiteral("MobilePhone=Handy,\"") + chinese + u'"')) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("HomePhone=\"T\u00E9l, \"\"fixe\"\"\""))) << text.toStdString();
    // Case has to count here: the key MobilePhone is in the text, and only the ignored lower-case
    // "mobile" would break the check.
    EXPECT_FALSE(text.contains(QStringLiteral("mobile"), Qt::CaseSensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Whatever")));

    // A fresh manager has nothing in memory, so its answers show what the file really kept.
    TImportFieldMatchRuleManager again(ContactID(), custom, QString(), QString());
    EXPECT_TRUE(again.MatchRule()->Match(chinese, Mobile));
    // The first half alone must not match, which it would if the quotes had been lost.
    EXPECT_FALSE(again.MatchRule()->Match(QStringLiteral("\u624B\u673A"), Mobile));
    EXPECT_TRUE(again.MatchRule()->Match(QStringLiteral("T\u00E9l, \"fixe\""), HomePhone));
    EXPECT_TRUE(again.MatchRule()->Match(QStringLiteral("Handy"), Mobile));
}

TEST(ImportFieldMatchRule, LearningTheCaptionWritesNoRule)
{
    TTestDir dir;
    const QString custom = dir.Path() + QStringLiteral("/");
    TImportFieldMatchRuleManager manager(ContactID(), custom, QString(), QString());
    // Apart from case and the trailing blank this is the caption "E-mail", which the built-in rule
    // matches anyway.
    manager.CustomMatchRuleStorage()->AddMatchedFieldName(QStringLiteral("E-MAIL "), Email);
    manager.CustomMatchRuleStorage()->Save();
    // A rule for this target would be written under the key Email; the caption itself has a hyphen
    // and cannot be mistaken for it.
    EXPECT_FALSE(QString::fromUtf8(ReadWholeFile(custom + QStringLiteral("Contact.ini"))).contains(QStringLiteral("Email")));
}

TEST(ImportFieldMatchRule, SaveFailureRaisesAndKeepsTheLearnedRule)
{
    TTestDir dir;
    const QString custom = dir.Path() + QStringLiteral("/rules/");
    ASSERT_TRUE(QDir().mkpath(custom));
    // Created and taught while the folder still exists, so that the failure falls on Save alone.
    TImportFieldMatchRuleManager manager(ContactID(), custom, QString(), QString());
    manager.CustomMatchRuleStorage()->AddMatchedFieldName(QStringLiteral("Handy"), Mobile);
    // The rule folder is gone and a file stands in its place.
    ASSERT_TRUE(QDir(custom).removeRecursively());
    dir.WriteFile(QStringLiteral("rules"), "not a folder");
    // The error must reach the caller, and the file in the folder's place must stay untouched.
    EXPECT_THROW(manager.CustomMatchRuleStorage()->Save(), EFCreateError);
    EXPECT_EQ(ReadWholeFile(dir.FilePath(QStringLiteral("rules"))), QByteArray("not a folder"));
    // The failed save does not roll back memory: the rule still answers, and the same storage can
    // be written to another path below.
    EXPECT_TRUE(manager.MatchRule()->Match(QStringLiteral("Handy"), Mobile));
    const QString other = dir.FilePath(QStringLiteral("copy.ini"));
    manager.CustomMatchRuleStorage()->SaveToFile(other);
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(other)).contains(QStringLiteral("MobilePhone=Handy")));
}

TEST(ImportFieldMatchRule, CommaTextRoundTrip)
{
    // One item for each case: plain, with a blank, with a comma and with a quote. Only the first
    // needs no quoting.
    const QStringList items{QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("d,e"), QStringLiteral("f\"g")};
    const QString text = ImportRuleUtils::ListToCommaText(items);
    EXPECT_EQ(text, QStringLiteral("a,\"b c\",\"d,e\",\"f\"\"g\""));
    EXPECT_EQ(ImportRuleUtils::CommaTextToList(text), items);
    // Blanks and tabs at the ends or next to a comma produce no empty items; the comma and tab
    // before "z" count as one separator.
    EXPECT_EQ(ImportRuleUtils::CommaTextToList(QStringLiteral("  x  y,\tz ")),
              QStringList({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
}

// In INI syntax a line starting with "[" opens a section, one starting with ";" is a comment, and
// the first "=" ends the key, while blank or padded keys do not survive trimming. Captions like
// these cannot be written as plain keys, yet they must be learned, saved and found again.
TEST(ImportFieldMatchRule, CaptionsNoIniKeyCanHoldAreLearnedKeptAndFoundAgain)
{
    TTestDir dir;
    const QString custom = dir.Path() + QStringLiteral("/");
    // An older file: plain keys, and a name kept with a blank in front.
    const QString file = dir.WriteFile(QStringLiteral("Contact.ini"),
                                       "[GeneralRule]\r\nMobilePhone=Handy,\" Portable\"\r\nCustom Field=Old\r\n");
    // Renamed captions of the renamable columns are the rule keys.
    const QList<QPair<TFieldNameDisplayNamePair, QString>> learned{
        {{QStringLiteral("C_Custom1"), QStringLiteral("[Work]")}, QStringLiteral("Dept")},
        {{QStringLiteral("C_Custom2"), QStringLiteral(";Note")}, QStringLiteral("Remark")},
        {{QStringLiteral("C_Custom3"), QStringLiteral("a=b")}, QStringLiteral("Key col")},
        {{QStringLiteral("C_Custom4"), QStringLiteral("   ")}, QStringLiteral("Blank")},
        {{QStringLiteral("C_Custom5"), QStringLiteral(" Padded ")}, QStringLiteral("Pad")},
        {{QStringLiteral("C_IM"), QString()}, QStringLiteral("Empty")},
        {{QStringLiteral("C_Custom6"), QStringLiteral("Custom Field")}, QStringLiteral("New")},
        {Mobile, QStringLiteral("Cell")},
    };
    {
        TImportFieldMatchRuleManager manager(ContactID(), custom, QString(), QString());
        // Everything is learned before anything is asked, so an entry that replaced an earlier one
        // would be noticed in the next loop.
        for (const auto& [target, name] : learned)
            EXPECT_NO_THROW(manager.CustomMatchRuleStorage()->AddMatchedFieldName(name, target))
                << qPrintable(target.DisplayName);
        for (const auto& [target, name] : learned)
            EXPECT_TRUE(manager.MatchRule()->Match(name, target)) << qPrintable(target.DisplayName);
        EXPECT_NO_THROW(manager.CustomMatchRuleStorage()->Save());
    }
    TImportFieldMatchRuleManager again(ContactID(), custom, QString(), QString());
    for (const auto& [target, name] : learned) {
        // Now answered from the file alone, which shows that the unusual captions survived being
        // written and read.
        EXPECT_TRUE(again.MatchRule()->Match(name, target)) << qPrintable(target.DisplayName);
        // Each rule keeps to its own key.
        for (const auto& [other, otherName] : learned)
            if (other.FieldName != target.FieldName) {
                // Each name is put to the seven other targets as well. Two captions that fell onto
                // the same key, for instance the empty and the blank one, would give a yes here.
                EXPECT_FALSE(again.MatchRule()->Match(name, other))
                    << qPrintable(name) << " " << qPrintable(other.DisplayName);
            }
    }
    EXPECT_TRUE(again.MatchRule()->Match(QStringLiteral("Handy"), Mobile));
    // The file holds " Portable" with a blank in front. Stored names are compared without outer
    // blanks, so older entries of this form keep working.
    EXPECT_TRUE(again.MatchRule()->Match(QStringLiteral("Portable"), Mobile));
    EXPECT_TRUE(again.MatchRule()->Match(QStringLiteral("Old"), {QStringLiteral("C_Custom6"), QStringLiteral("Custom Field")}));
    // The plain keys stay as they were written.
    const QString text = QString::fromUtf8(ReadWholeFile(file));
    // New names are added at the end and the old text is kept, including the quoted blank. "Cell"
    // has nothing that calls for quotes.
    EXPECT_TRUE(text.contains(QStringLiteral("MobilePhone=Handy,\" Portable\",Cell"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Custom Field=Old,New"))) << qPrintable(text);
}

TEST(ImportFieldMatchRule, NamesWithBlanksAroundAreKeptAsTheyAreCompared)
{
    TTestDir dir;
    const QString custom = dir.Path() + QStringLiteral("/");
    // The quoted name has blanks on both sides and must still match the column "Phone" below.
    dir.WriteFile(QStringLiteral("Contact.ini"), "[GeneralRule]\r\nHomePhone=\" Phone \"\r\n");
    // The header "Name, Tel" names its second column " Tel".
    {
        TImportFieldMatchRuleManager manager(ContactID(), custom, QString(), QString());
        // Stored without its outer blank, so the second spelling below adds nothing.
        manager.CustomMatchRuleStorage()->AddMatchedFieldName(QStringLiteral(" Tel"), Mobile);
        manager.CustomMatchRuleStorage()->AddMatchedFieldName(QStringLiteral("Tel "), Mobile); // the same name
        manager.CustomMatchRuleStorage()->Save();
    }
    TImportFieldMatchRuleManager again(ContactID(), custom, QString(), QString());
    // Blanks on either side and letter case make no difference after reading back.
    for (const char* column : {" Tel", "Tel", "TEL  "})
        EXPECT_TRUE(again.MatchRule()->Match(QString::fromLatin1(column), Mobile)) << column;
    EXPECT_TRUE(again.MatchRule()->Match(QStringLiteral("Phone"), HomePhone));
    // The line end directly after Tel proves both points: no quoted blank was kept and no second
    // entry follows.
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(custom + QStringLiteral("Contact.ini")))
                    .contains(QStringLiteral("MobilePhone=Tel\r\n")));
}
