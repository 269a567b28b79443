/*
 * Supplies the column lists a text or date search works on and turns a filled find condition into
 * SQL text. Group lookup starts from a record kind: the connection's column list is reduced to the
 * searchable text columns, and contacts add their fixed groups. ConditionToSQL runs separately on
 * the columns the caller chose, collecting a text part and a date part in one composite that
 * writes the final text. Nothing is kept between calls except a constant list of excluded names,
 * and everything specific to the database is asked of the connection passed in.
 */
#include "XoFindUtils.h"

#include "Contact.h"
#include "PasswordObject.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvConnection.h"

#include <memory>

namespace {

// Compares whole names, ignoring case, so "c_im" is found in a list holding "C_IM", but "C_IM" is
// not found in one holding only "C_IM2".
bool ContainsText(const QStringList& ANames, const QString& AName)
{
    return ANames.contains(AName, Qt::CaseInsensitive);
}

// Keeps the order, the spelling and any duplicates of the names that pass; an empty list gives an
// empty list.
TStringDynArray WithoutNonFindable(const TStringDynArray& ANames)
{
    TStringDynArray result;
    for (const QString& name : ANames) {
        if (TXoFindUtils::IsFindableFieldName(name))
            result << name;
    }
    return result;
}

} // namespace

// ---- TXoFindUtils -----------------------------------------------------------------------------------

bool TXoFindUtils::IsFindableFieldName(const QString& AFieldName)
{
    static const QStringList nonFindable = {
        QStringLiteral("C_GUID"),     QStringLiteral("C_Attachments"), QStringLiteral("C_Folders"),
        QStringLiteral("C_Photos"),   QStringLiteral("C_RemindSound"), QStringLiteral("C_RemindActions"),
        QStringLiteral("C_Settings"), QStringLiteral("C_FormBounds"),
    };
    // Spaces and case are ignored for this test only: " c_guid " is refused just as "C_GUID" is,
    // while callers keep the name as they passed it.
    return !ContainsText(nonFindable, AFieldName.trimmed());
}

TStringDynArray TXoFindUtils::GetFindableTextFieldNames(const TStringDynArray& ANames)
{
    // The count decides before any filtering: {"C_GUID"} comes back unchanged, but {"C_GUID",
    // "C_Title"} becomes {"C_Title"}. A longer list can therefore end up empty.
    if (ANames.size() <= 1)
        return ANames;
    return WithoutNonFindable(ANames);
}

// Has no exception for a single name, unlike the text variant: {"C_GUID"} gives an empty list
// here.
TStringDynArray TXoFindUtils::GetFindableDateFieldNames(const TStringDynArray& ANames)
{
    return WithoutNonFindable(ANames);
}

// ---- TFindFieldGroupInfo ------------------------------------------------------------------------------

TFindFieldInfoDynArray TFindFieldGroupInfo::GetFindFieldGroups(TInfoClass AInfoClass, TFieldDataKind AFieldDataKind)
{
    return GetFindFieldGroups(TXoDBFileBase::Sole()->Conn(), AInfoClass, AFieldDataKind);
}

TStringDynArray TFindFieldGroupInfo::GetAnyTextFieldNames(TqvConnectionBase* AConn, TInfoClass AInfoClass)
{
    if (!AConn || !AInfoClass)
        throw EArgumentException(QStringLiteral("The field groups need a connection and a record kind"));
    // Every text column of the kind's view but the stored lists, and never a
    // secret column of the password-type kinds (they hold encrypted text).
    QStringList excluded = {QStringLiteral("C_Folders"), QStringLiteral("C_Attachments"), QStringLiteral("C_Photos")};
    // The cast gives null for kinds that are not password kinds, and then only the three stored
    // lists are excluded.
    if (const auto* passwordKind = dynamic_cast<const TPasswordObjectInfo*>(AInfoClass))
        excluded << passwordKind->GetPasswordFieldNames();
    // The columns arrive as one comma-separated string, which the loop below splits and trims.
    const QString columns =
        AConn->GetTableColumns(AInfoClass->GetTableName(), TGetTableColumnsKind::gtckAllTextColumns);
    TStringDynArray result;
    for (const QString& column : columns.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = column.trimmed();
        // SkipEmptyParts drops only parts of zero length, so a part of blanks is caught here after
        // trimming: "C_Title, ,C_Photos" yields just C_Title.
        if (!name.isEmpty() && !ContainsText(excluded, name))
            result << name;
    }
    return result;
}

TFindFieldInfoDynArray TFindFieldGroupInfo::GetFindFieldGroups(TqvConnectionBase* AConn, TInfoClass AInfoClass,
                                                               TFieldDataKind AFieldDataKind)
{
    TFindFieldInfoDynArray result;
    // Returns before the connection and the kind are looked at, so a null one raises an error only
    // for text.
    if (AFieldDataKind != TFieldDataKind::fdkText)
        return result;
    // Must run before the contact test: this call throws on a null kind, which the next statement
    // dereferences. It also puts the general group first in the list.
    result.append(TFindFieldInfo{TXoRSStore::Sole()->FieldGroupKind_Any(), GetAnyTextFieldNames(AConn, AInfoClass)});
    if (AInfoClass->DomainClass()->InheritsFrom(TContact::ClassType()))
        result.append(TContactFieldGroupInfo::GetFindFieldGroups(AFieldDataKind));
    return result;
}

// ---- TContactFieldGroupInfo ---------------------------------------------------------------------------

TFindFieldInfoDynArray TContactFieldGroupInfo::GetFindFieldGroups(TFieldDataKind AFieldDataKind)
{
    if (AFieldDataKind != TFieldDataKind::fdkText)
        return {};
    const TXoRSStore* texts = TXoRSStore::Sole();
    // The column names are fixed here and not checked against the database, so a renamed contact
    // column has to be changed in this list too.
    return {
        {texts->ContactFieldGroupKind_Name(), {"C_Title", "C_TitleAbbr", "C_FullName", "C_FullNameAbbr"}},
        {texts->ContactFieldGroupKind_Company(),
         {"C_Company", "C_JobTitle", "C_Department", "C_Office", "C_Supervisor", "C_Assistant"}},
        {texts->ContactFieldGroupKind_Address(),
         {"C_HomeStreet", "C_HomeCity", "C_HomeState", "C_HomeZipcode", "C_HomeCountry", "C_BusinessStreet",
          "C_BusinessCity", "C_BusinessState", "C_BusinessZipcode", "C_BusinessCountry"}},
        {texts->ContactFieldGroupKind_PhoneOrMobile(),
         {"C_HomePhone", "C_HomePhone2", "C_HomePhone3", "C_HomePhone4", "C_HomeFax", "C_BusinessPhone",
          "C_BusinessPhone2", "C_BusinessPhone3", "C_BusinessPhone4", "C_BusinessFax", "C_Mobile", "C_Mobile2",
          "C_Mobile3", "C_Mobile4"}},
        {texts->ContactFieldGroupKind_Email(), {"C_Email", "C_Email2", "C_Email3", "C_Email4"}},
        {texts->ContactFieldGroupKind_Webpage(), {"C_PersonalWebPage", "C_BusinessWebPage"}},
        {texts->ContactFieldGroupKind_IM(), {"C_IM", "C_IM2", "C_IM3", "C_IM4"}},
    };
}

// ---- TFindConditionBuilder ----------------------------------------------------------------------------

QString TFindConditionBuilder::AbbrCondition(TqvConnectionBase* AConn, const QString& AFieldName,
                                             TTextConditionKind AConditionKind, const QString& AText)
{
    // The text is escaped for LIKE by the connection, the escape character
    // included, so no character of it acts as a wildcard.
    const QString many = AConn->GetWildcardOfZeroOrMoreCharacters();
    // The semicolon and the wildcards stay outside the escaped text, so they keep their meaning.
    // For "ab" the pattern becomes "%;ab%", or "%;ab;%" for Equals. An entry is found only where a
    // semicolon stands before it, and for Equals also after it.
    QString pattern = many + QLatin1Char(';') + AConn->StrToLikeCondition(AText, TConditionPosition::cpSQLOfDB);
    if (AConditionKind == TTextConditionKind::txtckEquals)
        pattern += QLatin1Char(';');
    pattern += many;
    // The ESCAPE clause has to name the same character the connection used to escape the text, or
    // the escaped wildcards would be read wrongly. The pattern is quoted as a whole, once it is
    // complete.
    return AFieldName + QStringLiteral(" LIKE ") + AConn->StrToSQL(pattern) + QStringLiteral(" ESCAPE ") +
           AConn->StrToSQL(AConn->GetEscapeCharacter());
}

QString TFindConditionBuilder::ConditionToSQL(TqvConnectionBase* AConn, const QStringList& AAbbrFieldNames,
                                              const TFindCondition& ACondition)
{
    if (!AConn)
        throw EArgumentException(QStringLiteral("A find condition needs a connection"));
    TFindConditionComposite composite(AConn, ACondition.ConditionCombinationKind);
    // A part without columns gives no text and is left out, so that the other
    // part stands alone instead of beside an empty "()".
    if (ACondition.TextConditionKind != TTextConditionKind::txtckAny && !ACondition.TextConditionValue.isEmpty()) {
        // Inside the text part the conditions are joined by OR whatever the outer combination is,
        // so the abbreviation clauses can only widen the match. With AND outside, a record still
        // has to meet the date part.
        auto textPart = std::make_unique<TFindConditionComposite>(AConn, TConditionCombinationKind::cckOr);
        textPart->AddTextCondition(ACondition.TextFieldNames, ACondition.TextConditionKind,
                                   ACondition.TextConditionValue);
        // An ordinary comparison sees the column's text as a whole: in ";ab;cd;" it would not find
        // "cd" as a start or as an equal value. The extra clause finds it as an entry; other
        // condition kinds get no such clause.
        if (ACondition.TextConditionKind == TTextConditionKind::txtckStartsWith ||
            ACondition.TextConditionKind == TTextConditionKind::txtckEquals) {
            for (const QString& field : ACondition.TextFieldNames) {
                if (ContainsText(AAbbrFieldNames, field))
                    textPart->AddSimpleCondition(
                        AbbrCondition(AConn, field, ACondition.TextConditionKind, ACondition.TextConditionValue));
            }
        }
        // The text is tested while the pointer still owns the part, so an empty part is destroyed
        // here. Otherwise release gives up ownership and the composite takes the part over.
        if (!textPart->AsSQL().isEmpty())
            composite.AddCondition(textPart.release());
    }
    if (ACondition.DateConditionKind != TDateConditionKind::dtckAny && ACondition.DateConditionValue != NullDateTime) {
        auto datePart = std::make_unique<TFindDateCondition>(
            AConn, ACondition.DateFieldNames, ACondition.DateConditionKind, ACondition.DateConditionValue);
        if (!datePart->AsSQL().isEmpty())
            composite.AddCondition(datePart.release());
    }
    return composite.AsSQL();
}
