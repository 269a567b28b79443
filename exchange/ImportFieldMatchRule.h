#pragma once

// The rules that propose which field of a record kind a file column is.
//
// The chain, asked in this order, the first yes deciding:
// 1. the built-in rule: the column name, trimmed, equals the field's caption
//    (letter case ignored);
// 2. the user's rule file in the "CustomImportRule" data folder (always
//    present; it is the one that learns);
// 3. the program's rule file in its "DefaultImportRule" folder, when it exists;
// 4. the current language's rule file in its "DefaultImportRule" folder, when
//    it exists.
// A rule file is an ini file named after the record class without its leading
// "T" ("Contact.ini"). Its keys are rule keys: the field name without the
// schema's column prefix ("HomePhone"), or the caption for the renamable
// columns (C_IM.., C_Custom..). Section "RegExprRule" holds per key a
// regular expression the whole column name must match (letter case counts;
// text in single quotes is literal); section "GeneralRule" holds per key a
// comma text of column names (items separated by commas or blanks; an item in
// double quotes may hold both, two double quotes in it standing for one).
// A key that an ini line cannot hold as it is (empty, with blanks around it,
// with "=", or starting with "[" or ";": a renamed caption) goes to section
// "GeneralRuleQuoted" instead, as numbered lines whose comma text holds the key
// first and then the names. Names are kept and compared trimmed.
// Keys are read in file order. Files are read by their byte-order mark, as
// UTF-8 when valid, else in the legacy code page, and written as UTF-8 with a
// mark, so every name comes back.

#include "Exception.h"
#include "ImportIntf.h"

#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <vector>

class TMemIniFile;

// A rule file holds an expression that cannot be used; raised when a match
// needs it.
class EImportRuleException : public Exception {
public:
    using Exception::Exception;
};

namespace ImportRuleUtils {
// Trims every character from U+0000 to U+0020 at both ends.
QString TrimName(const QString& AName);
// The key a rule file uses for a target (see above).
QString RuleKeyOf(const TFieldNameDisplayNamePair& ATarget);
// The items of a comma text; and the comma text of items.
QStringList CommaTextToList(const QString& AText);
QString ListToCommaText(const QStringList& AItems);
// A pattern of the rule files' expression syntax as a QRegularExpression
// pattern (not yet anchored).
QString RuleExpressionToPattern(const QString& ARule);
} // namespace ImportRuleUtils

// The built-in rule: the column name is the field's caption.
class TImportFieldBaseMatchRule : public IImportFieldMatchRule {
public:
    bool Match(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget) override;
};

// One rule line of a rule file.
class TMatchRuleItem {
public:
    TMatchRuleItem(const QString& ATargetFieldName, const QString& ARule);
    virtual ~TMatchRuleItem();
    virtual bool Match(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget) = 0;
    const QString& TargetFieldName() const { return FTargetFieldName; }
    const QString& Rule() const { return FRule; }

protected:
    bool AppliesTo(const TFieldNameDisplayNamePair& ATarget) const;

    QString FTargetFieldName;
    QString FRule;
};

class TRegExprRuleItem : public TMatchRuleItem {
public:
    TRegExprRuleItem(const QString& ATargetFieldName, const QString& ARule);
    // Raises EImportRuleException when the expression cannot be compiled.
    bool Match(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget) override;

private:
    QRegularExpression FExpression;
};

class TGeneralRuleItem : public TMatchRuleItem {
public:
    TGeneralRuleItem(const QString& ATargetFieldName, const QString& ARule);
    bool Match(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget) override;
    // Appends the name unless it is listed (letter case ignored) and renews the rule text.
    void AddMatchedFieldName(const QString& AFieldName);
    const QStringList& MatchedFieldNames() const { return FMatchedFieldNames; }

private:
    QStringList FMatchedFieldNames;
};

// A list that owns its rule items.
class TMatchRuleItems {
public:
    void Add(std::unique_ptr<TMatchRuleItem> AItem);
    void Remove(TMatchRuleItem* AItem);
    // The item for the target's rule key; nullptr when none.
    TMatchRuleItem* Find(const TFieldNameDisplayNamePair& ATarget) const;
    bool Match(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    TMatchRuleItem* Items(int AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).get(); }
    void SetItems(int AIndex, std::unique_ptr<TMatchRuleItem> AItem);

private:
    std::vector<std::unique_ptr<TMatchRuleItem>> FItems;
};

// The rules of one rule file; also what learns and writes them back.
class TImportFieldFileDefinedMatchRule : public IImportFieldMatchRule, public IImportFieldMatchRuleStorage {
public:
    // Reads the file (a missing file is an empty rule); EFOpenError when it
    // exists but cannot be read.
    explicit TImportFieldFileDefinedMatchRule(const QString& ARuleFile);
    ~TImportFieldFileDefinedMatchRule() override;

    bool Match(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget) override;
    void AddMatchedFieldName(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget) override;
    void Save() override;
    void SaveToFile(const QString& AFileName) override;

    const QString& RuleFile() const { return FRuleFile; }

private:
    void LoadSection(const QString& ASection, bool ARegExpr);
    void LoadQuotedSection();
    // Writes every general rule whose key is no plain ini key anew.
    void WriteQuotedSection();

    QString FRuleFile;
    std::unique_ptr<TMemIniFile> FIniFile;
    TMatchRuleItems FRegExprRuleItems;
    TMatchRuleItems FGeneralRuleItems;
};

// Rules asked in order; the first yes decides.
class TImportFieldCompositeMatchRule : public IImportFieldMatchRule {
public:
    explicit TImportFieldCompositeMatchRule(QList<IImportFieldMatchRulePtr> AMatchRules);
    bool Match(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget) override;

private:
    QList<IImportFieldMatchRulePtr> FMatchRules;
};

// The rule chain of one record kind.
class TImportFieldMatchRuleManager {
public:
    // The chain of the kind (info type id 1 to 11) from the program's folders;
    // EArgumentException for another id.
    explicit TImportFieldMatchRuleManager(int32_t AInfoTypeID);
    // The chain from the given folders (each ending in "/"; an empty one is
    // left out, as is a missing default file).
    TImportFieldMatchRuleManager(int32_t AInfoTypeID, const QString& ACustomRulePath, const QString& ADefaultRulePath,
                                 const QString& ALanguageRulePath);

    const IImportFieldMatchRulePtr& MatchRule() const { return FMatchRule; }
    const IImportFieldMatchRuleStoragePtr& CustomMatchRuleStorage() const { return FCustomMatchRuleStorage; }
    // "Contact.ini" for contacts; EArgumentException for an unknown id.
    static QString RuleFileName(int32_t AInfoTypeID);

private:
    IImportFieldMatchRulePtr FMatchRule;
    IImportFieldMatchRuleStoragePtr FCustomMatchRuleStorage;
};
