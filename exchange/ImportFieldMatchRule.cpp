/*
 * Decides whether a column name of an import file belongs to a target field, and remembers the
 * pairs a user chose. A rule may be the field's caption, an expression or a list of names; the
 * last two are read from ini files and keyed by the text RuleKeyOf gives for the target. The
 * manager joins the built-in rule, the custom file and up to two further files into one composite,
 * which matches as soon as one of them does. Names added later go into the custom rule's items and
 * its ini object together, and reach the disk only with Save or SaveToFile.
 */
#include "ImportFieldMatchRule.h"

#include "AppInfo.h"
#include "InfoObject.h"
#include "IniFiles.h"
#include "Local.h"
#include "qvDataSchema.h"

#include <QFileInfo>

namespace {

// The section names are part of the rule files' format: renaming one would leave the rules in
// existing files unread.
const QString RegExprRuleSection = QStringLiteral("RegExprRule");
const QString GeneralRuleSection = QStringLiteral("GeneralRule");
// The general rules whose key an ini line cannot hold: numbered lines whose
// comma text holds the key first and then the names.
const QString GeneralRuleQuotedSection = QStringLiteral("GeneralRuleQuoted");

bool SameText(const QString& A, const QString& B)
{
    return QString::compare(A, B, Qt::CaseInsensitive) == 0;
}

bool IsBlank(QChar AChar)
{
    // Blanks are the space and the control characters below it, the null character included. A
    // no-break space is not one.
    return AChar.unicode() <= 0x20;
}

// The columns whose captions the user may rename: rules name them by caption.
bool IsRenamableColumn(const QString& AFieldName)
{
    // Names are compared without letter case. For a column missing here the rule key comes from
    // the field name instead of the caption.
    static const char* const names[] = {"C_IM",      "C_IM2",     "C_IM3",     "C_IM4",     "C_Custom1", "C_Custom2",
                                        "C_Custom3", "C_Custom4", "C_Custom5", "C_Custom6", "C_Custom7", "C_Custom8"};
    for (const char* name : names)
        if (SameText(AFieldName, QLatin1String(name)))
            return true;
    return false;
}

bool HasLineBreak(const QString& AText)
{
    return AText.contains(u'\r') || AText.contains(u'\n');
}

// Whether a rule key can be a key of an ini line and come back as it is: not
// empty, no blanks around it, no "=", no "[" or ";" first, no line break.
bool IsPlainIniKey(const QString& AKey)
{
    // An ini line is split at its first "=", so the key "A=B" would come back as "A" with its
    // value beginning "B=".
    return !AKey.isEmpty() && ImportRuleUtils::TrimName(AKey) == AKey && !AKey.contains(u'=') &&
           !AKey.startsWith(u'[') && !AKey.startsWith(u';') && !HasLineBreak(AKey);
}

} // namespace

// ---- Helpers ---------------------------------------------------------------------------------

QString ImportRuleUtils::TrimName(const QString& AName)
{
    // The second loop stops at the position the first one reached, so a text of blanks alone gives
    // the empty text.
    qsizetype first = 0;
    qsizetype last = AName.size();
    while (first < last && IsBlank(AName[first]))
        ++first;
    while (last > first && IsBlank(AName[last - 1]))
        --last;
    return AName.mid(first, last - first);
}

QString ImportRuleUtils::RuleKeyOf(const TFieldNameDisplayNamePair& ATarget)
{
    // The key follows the current caption: after a column is renamed, rules stored under its old
    // caption no longer apply to it.
    if (IsRenamableColumn(ATarget.FieldName))
        return ATarget.DisplayName;
    if (const TqvDataSchema* schema = TqvDataSchema::Sole(false))
        return schema->GetFieldNameExcludePrefix(ATarget.FieldName);
    // No schema loaded: the program's column prefix.
    if (ATarget.FieldName.startsWith(QStringLiteral("C_"), Qt::CaseInsensitive))
        return ATarget.FieldName.mid(2);
    return ATarget.FieldName;
}

// Splits at commas and at blanks, unless they stand in double quotes: a b,"c,d" gives the three
// items a, b and c,d. ListToCommaText writes the form read here.
QStringList ImportRuleUtils::CommaTextToList(const QString& AText)
{
    QStringList result;
    const qsizetype n = AText.size();
    qsizetype i = 0;
    // A leading null character is not skipped here, so it ends an empty first item; the later
    // skips treat it as a blank.
    while (i < n && IsBlank(AText[i]) && AText[i] != QChar(0))
        ++i;
    while (i < n) {
        QString item;
        if (AText[i] == u'"') {
            ++i;
            while (i < n) {
                if (AText[i] == u'"') {
                    // Two double quotes within a quoted item stand for one and do not end it.
                    if (i + 1 < n && AText[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    // Steps over the closing quote. If there is none, the item runs to the end of
                    // the text without an error.
                    ++i;
                    break;
                }
                item += AText[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && !IsBlank(AText[i]) && AText[i] != u',')
                ++i;
            item = AText.mid(start, i - start);
        }
        result.append(item);
        while (i < n && IsBlank(AText[i]))
            ++i;
        if (i < n && AText[i] == u',') {
            // A comma as the last character is followed by one more, empty item: "a," gives "a"
            // and "". The main loop would end before adding it.
            if (i + 1 == n)
                result.append(QString());
            ++i;
            while (i < n && IsBlank(AText[i]))
                ++i;
        }
    }
    return result;
}

QString ImportRuleUtils::ListToCommaText(const QStringList& AItems)
{
    // Without the quotes the text would be empty and read back as a list of no items.
    if (AItems.size() == 1 && AItems.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    for (const QString& item : AItems) {
        // An empty item among others is quoted, so that it keeps its place: an empty item and then
        // a give "",a.
        bool quote = item.isEmpty() && AItems.size() > 1;
        for (const QChar c : item)
            if (IsBlank(c) || c == u',' || c == u'"') {
                quote = true;
                break;
            }
        if (quote) {
            QString quoted = item;
            // Quotes are doubled before the outer pair is added, matching how CommaTextToList
            // reads them.
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            parts.append(u'"' + quoted + u'"');
        } else {
            parts.append(item);
        }
    }
    return parts.join(u',');
}

// Copies the rule as it is, except for literals in single quotes, whose special characters are
// escaped: 'Tel.'\d? becomes (?:Tel\.)\d? and so matches "Tel." and "Tel.1", but not "Telx".
QString ImportRuleUtils::RuleExpressionToPattern(const QString& ARule)
{
    QString pattern;
    bool inSet = false;
    const qsizetype n = ARule.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = ARule[i];
        // A backslash and the character after it are copied as a pair, so that \' opens no
        // literal, \[ opens no set and \] closes none.
        if (c == u'\\') {
            pattern += c;
            if (i + 1 < n)
                pattern += ARule[++i];
            continue;
        }
        // Within a character set a single quote is an ordinary character, so ['"] passes through
        // unchanged.
        if (inSet) {
            if (c == u']')
                inSet = false;
            pattern += c;
            continue;
        }
        if (c == u'[') {
            inSet = true;
            pattern += c;
            continue;
        }
        if (c == u'\'') {
            // A literal in single quotes; two single quotes in it stand for one.
            QString literal;
            bool closed = false;
            for (++i; i < n; ++i) {
                if (ARule[i] == u'\'') {
                    if (i + 1 < n && ARule[i + 1] == u'\'') {
                        literal += u'\'';
                        ++i;
                        continue;
                    }
                    closed = true;
                    break;
                }
                literal += ARule[i];
            }
            if (!closed)
                throw EImportRuleException(
                    QStringLiteral("The expression \"%1\" has a literal without its closing quote.").arg(ARule));
            // The group lets a quantifier after the literal apply to the whole of it: 'ab'+
            // repeats "ab", not just "b".
            pattern += QStringLiteral("(?:") + QRegularExpression::escape(literal) + u')';
            continue;
        }
        pattern += c;
    }
    return pattern;
}

// ---- Built-in rule ---------------------------------------------------------------------------

bool TImportFieldBaseMatchRule::Match(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget)
{
    // Only the column's name is trimmed; the caption is compared as it stands.
    return SameText(ImportRuleUtils::TrimName(ASourceFieldName), ATarget.DisplayName);
}

// ---- Rule items ------------------------------------------------------------------------------

TMatchRuleItem::TMatchRuleItem(const QString& ATargetFieldName, const QString& ARule)
    : FTargetFieldName(ATargetFieldName), FRule(ARule)
{
}

TMatchRuleItem::~TMatchRuleItem() = default;

// The target's key is worked out anew on each call, so a changed caption takes effect without
// reloading the rules.
bool TMatchRuleItem::AppliesTo(const TFieldNameDisplayNamePair& ATarget) const
{
    return SameText(ImportRuleUtils::RuleKeyOf(ATarget), FTargetFieldName);
}

TRegExprRuleItem::TRegExprRuleItem(const QString& ATargetFieldName, const QString& ARule)
    : TMatchRuleItem(ATargetFieldName, ARule)
{
}

// The expression is converted at the first column tested against its own target. A faulty rule
// therefore raises its exception during matching, not while the rule file is loaded.
bool TRegExprRuleItem::Match(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget)
{
    if (!AppliesTo(ATarget))
        return false;
    // An empty pattern means "not converted yet". The anchored pattern set below is never empty,
    // even for an empty rule, so the conversion is done once.
    if (FExpression.pattern().isEmpty()) {
        QString pattern;
        try {
            pattern = ImportRuleUtils::RuleExpressionToPattern(FRule);
        } catch (const EImportRuleException& e) {
            // Raised again with the target's name, which the conversion does not know.
            throw EImportRuleException(
                QStringLiteral("The import rule of \"%1\" is not valid: %2").arg(FTargetFieldName, e.Message()));
        }
        // The whole name has to match: the rule "Mail" does not accept "E-Mail".
        FExpression.setPattern(QRegularExpression::anchoredPattern(pattern));
    }
    if (!FExpression.isValid())
        throw EImportRuleException(QStringLiteral("The import rule of \"%1\" is not valid: \"%2\" (%3).")
                                       .arg(FTargetFieldName, FRule, FExpression.errorString()));
    return FExpression.match(ImportRuleUtils::TrimName(ASourceFieldName)).hasMatch();
}

TGeneralRuleItem::TGeneralRuleItem(const QString& ATargetFieldName, const QString& ARule)
    : TMatchRuleItem(ATargetFieldName, ARule), FMatchedFieldNames(ImportRuleUtils::CommaTextToList(ARule))
{
}

bool TGeneralRuleItem::Match(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget)
{
    if (!AppliesTo(ATarget))
        return false;
    // Both names trimmed: a listed name with blanks around it (an older file)
    // still matches.
    const QString name = ImportRuleUtils::TrimName(ASourceFieldName);
    for (const QString& matched : FMatchedFieldNames)
        if (SameText(name, ImportRuleUtils::TrimName(matched)))
            return true;
    return false;
}

void TGeneralRuleItem::AddMatchedFieldName(const QString& AFieldName)
{
    // Kept as it is compared: trimmed.
    const QString name = ImportRuleUtils::TrimName(AFieldName);
    // A name already listed leaves both the list and the rule text as they are.
    for (const QString& matched : std::as_const(FMatchedFieldNames))
        if (SameText(name, ImportRuleUtils::TrimName(matched)))
            return;
    FMatchedFieldNames.append(name);
    // The rule text is what gets written to the ini file, so it must be rebuilt whenever the list
    // grows.
    FRule = ImportRuleUtils::ListToCommaText(FMatchedFieldNames);
}

// ---- Item list -------------------------------------------------------------------------------

void TMatchRuleItems::Add(std::unique_ptr<TMatchRuleItem> AItem)
{
    FItems.push_back(std::move(AItem));
}

// Finds the item by its address and destroys it, so the caller's pointer is no longer usable
// afterwards. A pointer that is not in the list changes nothing.
void TMatchRuleItems::Remove(TMatchRuleItem* AItem)
{
    std::erase_if(FItems, [AItem](const std::unique_ptr<TMatchRuleItem>& AOwned) { return AOwned.get() == AItem; });
}

// The list keeps ownership. The pointer returned holds until the item is removed or replaced;
// adding further items does not affect it.
TMatchRuleItem* TMatchRuleItems::Find(const TFieldNameDisplayNamePair& ATarget) const
{
    const QString key = ImportRuleUtils::RuleKeyOf(ATarget);
    for (const auto& item : FItems)
        if (SameText(item->TargetFieldName(), key))
            return item.get();
    return nullptr;
}

bool TMatchRuleItems::Match(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget) const
{
    // Items are tried in the order they were added, and the first match ends the search. An
    // exception from a faulty expression ends it too, before the later items are tried.
    for (const auto& item : FItems)
        if (item->Match(ASourceFieldName, ATarget))
            return true;
    return false;
}

void TMatchRuleItems::SetItems(int AIndex, std::unique_ptr<TMatchRuleItem> AItem)
{
    // Destroys the item that was there. An index out of range raises std::out_of_range, and so
    // does a negative one, which the cast turns into a very large number.
    FItems.at(static_cast<size_t>(AIndex)) = std::move(AItem);
}

// ---- File-defined rule -----------------------------------------------------------------------

TImportFieldFileDefinedMatchRule::TImportFieldFileDefinedMatchRule(const QString& ARuleFile)
    : FRuleFile(ARuleFile), FIniFile(std::make_unique<TMemIniFile>(ARuleFile))
{
    // The general section must be loaded before the quoted one, which skips the keys it finds
    // already present.
    LoadSection(RegExprRuleSection, true);
    LoadSection(GeneralRuleSection, false);
    LoadQuotedSection();
}

TImportFieldFileDefinedMatchRule::~TImportFieldFileDefinedMatchRule() = default;

void TImportFieldFileDefinedMatchRule::LoadSection(const QString& ASection, bool ARegExpr)
{
    // Keys in file order; a key that occurs twice counts once, with its first value.
    QStringList seen;
    for (const QString& line : FIniFile->ReadSectionValues(ASection)) {
        const qsizetype eq = line.indexOf(u'=');
        // A line without "=" counts as a key of its own.
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        if (ImportRuleUtils::TrimName(key).isEmpty() || seen.contains(key, Qt::CaseInsensitive))
            continue;
        seen.append(key);
        const QString value = FIniFile->ReadString(ASection, key, QString());
        if (ARegExpr)
            FRegExprRuleItems.Add(std::make_unique<TRegExprRuleItem>(key, value));
        else
            FGeneralRuleItems.Add(std::make_unique<TGeneralRuleItem>(key, value));
    }
}

void TImportFieldFileDefinedMatchRule::LoadQuotedSection()
{
    for (const QString& line : FIniFile->ReadSectionValues(GeneralRuleQuotedSection)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        QStringList items = ImportRuleUtils::CommaTextToList(line.mid(eq + 1).trimmed());
        if (items.isEmpty())
            continue;
        const QString key = items.takeFirst();
        bool known = false;
        // A key from the general section, or from an earlier quoted line, keeps its names; the
        // later line is dropped, not merged.
        for (int i = 0; i < FGeneralRuleItems.Count() && !known; ++i)
            known = SameText(FGeneralRuleItems.Items(i)->TargetFieldName(), key);
        if (!known)
            FGeneralRuleItems.Add(std::make_unique<TGeneralRuleItem>(key, ImportRuleUtils::ListToCommaText(items)));
    }
}

void TImportFieldFileDefinedMatchRule::WriteQuotedSection()
{
    // The section is written anew from the items, numbered from 1, so no line of an earlier state
    // can remain.
    FIniFile->EraseSection(GeneralRuleQuotedSection);
    int number = 0;
    for (int i = 0; i < FGeneralRuleItems.Count(); ++i) {
        // The cast relies on this list holding general rule items and nothing else; whatever adds
        // to it must keep to that.
        const auto* item = static_cast<const TGeneralRuleItem*>(FGeneralRuleItems.Items(i));
        if (IsPlainIniKey(item->TargetFieldName()))
            continue;
        FIniFile->WriteString(GeneralRuleQuotedSection, QString::number(++number),
                              ImportRuleUtils::ListToCommaText(QStringList{item->TargetFieldName()} +
                                                               item->MatchedFieldNames()));
    }
}

bool TImportFieldFileDefinedMatchRule::Match(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget)
{
    // The expressions are asked first, so a faulty one for this target raises its exception even
    // where a listed name would have matched.
    return FRegExprRuleItems.Match(ASourceFieldName, ATarget) || FGeneralRuleItems.Match(ASourceFieldName, ATarget);
}

// Remembers that the column belongs to the target, so that a later Match finds the pair. The item
// and the ini object change together; the file itself waits for Save.
void TImportFieldFileDefinedMatchRule::AddMatchedFieldName(const QString& ASourceFieldName,
                                                           const TFieldNameDisplayNamePair& ATarget)
{
    // There is nothing to remember without a target, or when the column carries the target's
    // caption, which the built-in rule matches by the same comparison.
    if (ATarget.FieldName.isEmpty() || SameText(ImportRuleUtils::TrimName(ASourceFieldName), ATarget.DisplayName))
        return;
    // A line break cannot be kept in a rule file (nor come from a file's header).
    if (HasLineBreak(ASourceFieldName) || HasLineBreak(ImportRuleUtils::RuleKeyOf(ATarget)))
        return;
    auto* item = static_cast<TGeneralRuleItem*>(FGeneralRuleItems.Find(ATarget));
    if (!item) {
        auto added = std::make_unique<TGeneralRuleItem>(ImportRuleUtils::RuleKeyOf(ATarget), QString());
        // Taken before the move below, which leaves "added" empty; the item itself stays at the
        // same address.
        item = added.get();
        FGeneralRuleItems.Add(std::move(added));
    }
    item->AddMatchedFieldName(ASourceFieldName);
    // A plain key needs just its own line rewritten. Any other key has the whole quoted section
    // written again, because its lines are numbered and not found by key.
    if (IsPlainIniKey(item->TargetFieldName()))
        FIniFile->WriteString(GeneralRuleSection, item->TargetFieldName(), item->Rule());
    else
        WriteQuotedSection();
}

void TImportFieldFileDefinedMatchRule::Save()
{
    FIniFile->SaveToFile(FRuleFile);
}

void TImportFieldFileDefinedMatchRule::SaveToFile(const QString& AFileName)
{
    // FRuleFile stays as it is, so a later Save still writes to the file the rules were loaded
    // from.
    FIniFile->SaveToFile(AFileName);
}

// ---- Composite -------------------------------------------------------------------------------

TImportFieldCompositeMatchRule::TImportFieldCompositeMatchRule(QList<IImportFieldMatchRulePtr> AMatchRules)
    : FMatchRules(std::move(AMatchRules))
{
}

bool TImportFieldCompositeMatchRule::Match(const QString& ASourceFieldName, const TFieldNameDisplayNamePair& ATarget)
{
    // Empty pointers are passed over. The answer is the same in any order of the rules, but the
    // rules after the first match are not asked.
    for (const IImportFieldMatchRulePtr& rule : FMatchRules)
        if (rule && rule->Match(ASourceFieldName, ATarget))
            return true;
    return false;
}

// ---- Manager ---------------------------------------------------------------------------------

QString TImportFieldMatchRuleManager::RuleFileName(int32_t AInfoTypeID)
{
    // The file is named after the record class without its leading "T": a class "TContact" gives
    // "Contact.ini". A kind without a class name raises an exception, so no file called just
    // ".ini" is ever looked for.
    const QString className = TInfoClassInfo::ClassNameOfInfoTypeID(AInfoTypeID);
    if (className.isEmpty())
        throw EArgumentException(QStringLiteral("There is no record kind %1 to import.").arg(AInfoTypeID));
    return (className.startsWith(u'T') ? className.mid(1) : className) + QStringLiteral(".ini");
}

TImportFieldMatchRuleManager::TImportFieldMatchRuleManager(int32_t AInfoTypeID)
    : TImportFieldMatchRuleManager(AInfoTypeID, TAppInfo::CustomImportRulePath(), TAppInfo::DefaultImportRulePath(),
                                   TLocal::GetDefaultImportRulePath())
{
}

TImportFieldMatchRuleManager::TImportFieldMatchRuleManager(int32_t AInfoTypeID, const QString& ACustomRulePath,
                                                           const QString& ADefaultRulePath,
                                                           const QString& ALanguageRulePath)
{
    const QString fileName = RuleFileName(AInfoTypeID);
    QList<IImportFieldMatchRulePtr> rules;
    rules.append(std::make_shared<TImportFieldBaseMatchRule>());
    // Created whether or not its file exists, because it also takes the names added later. Path
    // and file name are joined without a separator, so the paths passed in must end with one.
    auto custom = std::make_shared<TImportFieldFileDefinedMatchRule>(ACustomRulePath + fileName);
    rules.append(custom);
    // The same object serves as storage and as part of the composite, so a name added through the
    // storage is matched at once, without a reload.
    FCustomMatchRuleStorage = custom;
    // These two files are optional: an empty path or a missing file simply adds no rule.
    for (const QString& path : {ADefaultRulePath, ALanguageRulePath})
        if (!path.isEmpty() && QFileInfo(path + fileName).isFile())
            rules.append(std::make_shared<TImportFieldFileDefinedMatchRule>(path + fileName));
    FMatchRule = std::make_shared<TImportFieldCompositeMatchRule>(std::move(rules));
}
