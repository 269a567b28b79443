/*
 * Turns search choices into condition text and fills the pick lists those choices come from. The
 * list fillers store each kind's ordinal, or each field's array index, beside the shown text, and
 * the getters read that number back, so the displayed wording is never parsed. The kind then goes
 * into a text or date condition, which writes one comparison per column and joins them with OR. A
 * composite holds such conditions and asks each for its text when its own is requested. Literals
 * and wildcards are obtained from the connection at that moment, so it must outlive the
 * conditions.
 */
#include "qvFind.h"

#include "Format.h"
#include "qvMultiLang.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace {

// The conditions of several columns: joined by " OR " without parentheses;
// empty parts (none here) are not expected.
QString JoinByOr(const QStringList& AConditions)
{
    // With no parts the result is empty, and with one it is that part unchanged. As several parts
    // come back bare, whoever adds an AND must put parentheses around the whole, since AND binds
    // tighter than OR.
    return AConditions.join(QStringLiteral(" OR "));
}

// Upper case letter by letter (each code point's simple mapping), as the
// database's UPPER does: "ß" stays "ß" where a full mapping writes "SS", and no
// locale's rules apply, so the text compares with what UPPER makes of a column.
QString SimpleUpper(const QString& AText)
{
    QString result;
    result.reserve(AText.size());
    // Going through UCS-4 turns a surrogate pair into one code point, so letters outside the basic
    // plane are mapped too. The temporary array lives until the end of the full statement, long
    // enough for fromUcs4 to copy from it.
    for (const char32_t codePoint : AText.toUcs4())
        result += QString::fromUcs4(std::array<char32_t, 1>{QChar::toUpper(codePoint)}.data(), 1);
    return result;
}

template <class TKind> TKind KindOfObject(const TStringList& AStrings, int AItemIndex, int ACount)
{
    const TStringList::TObjectSlot value = AStrings.Objects(AItemIndex);
    // The range is checked before the cast, because a list filled elsewhere may carry other
    // numbers. With a count of 4, slots 0 to 3 pass, while -1 and 4 raise.
    if (value < 0 || value >= ACount)
        throw EArgumentException(Format(QStringLiteral("The item %d holds no condition kind"), AItemIndex));
    return static_cast<TKind>(value);
}

} // namespace

// ---- Text conditions -----------------------------------------------------------------------------

TFindTextCondition::TFindTextCondition(TqvConnectionBase* AConn, const TStringDynArray& AFieldNames,
                                       TTextConditionKind AConditionKind, const QString& AText)
    : FConn(AConn), FFieldNames(AFieldNames), FConditionKind(AConditionKind), FText(AText)
{
    // Checked here so that a missing connection shows up where the condition is made; Build uses
    // the pointer without a further test.
    if (!AConn)
        throw EArgumentException(QStringLiteral("A search condition needs a connection"));
}

QString TFindTextCondition::Build(TConditionPosition APosition) const
{
    // Leaves before the text or the connection is touched, so the search text is irrelevant for
    // this kind.
    if (FConditionKind == TTextConditionKind::txtckAny)
        return QString();
    const QString upper = APosition == TConditionPosition::cpSQLOfDB ? SimpleUpper(FText) : QLocale().toUpper(FText);
    QString value;
    // Only the equality kind clears this; it selects both the operator and whether an ESCAPE
    // clause can follow.
    bool like = true;
    switch (FConditionKind) {
    case TTextConditionKind::txtckContains: {
        const QString many = FConn->GetWildcardOfZeroOrMoreCharacters();
        // The order matters: the user's text goes through the LIKE conversion first, the wildcards
        // are added after it so that they keep their special meaning, and the finished pattern
        // becomes a literal last.
        value = FConn->StrToSQL(many + FConn->StrToLikeCondition(upper, APosition) + many);
        break;
    }
    case TTextConditionKind::txtckStartsWith:
        value =
            FConn->StrToSQL(FConn->StrToLikeCondition(upper, APosition) + FConn->GetWildcardOfZeroOrMoreCharacters());
        break;
    case TTextConditionKind::txtckEquals:
        // No LIKE conversion here: "=" gives pattern characters no meaning, so an escaped text
        // would be compared with its escape characters included.
        value = FConn->StrToSQL(upper);
        like = false;
        break;
    case TTextConditionKind::txtckAny:
        break;
    }
    QString tail;
    if (like && APosition == TConditionPosition::cpSQLOfDB)
        tail = QStringLiteral(" ESCAPE ") + FConn->StrToSQL(FConn->GetEscapeCharacter());
    QStringList parts;
    // The value and tail are the same for each column. For "ab" as a start in columns A and B,
    // with % as the wildcard and single quotes, the filter text is UPPER(A) LIKE 'AB%' OR UPPER(B)
    // LIKE 'AB%'.
    for (const QString& field : FFieldNames)
        parts << QStringLiteral("UPPER(") + field + (like ? QStringLiteral(") LIKE ") : QStringLiteral(") = ")) +
                     value + tail;
    return JoinByOr(parts);
}

// ---- Date conditions -----------------------------------------------------------------------------

TFindDateCondition::TFindDateCondition(TqvConnectionBase* AConn, const TStringDynArray& AFieldNames,
                                       TDateConditionKind AConditionKind, TDateTime ADate)
    : FConn(AConn), FFieldNames(AFieldNames), FConditionKind(AConditionKind), FDate(std::trunc(ADate))
{
    if (!AConn)
        throw EArgumentException(QStringLiteral("A search condition needs a connection"));
}

QString TFindDateCondition::GetAsSQL() const
{
    if (FConditionKind == TDateConditionKind::dtckAny)
        return QString();
    const QString day = FConn->DateTimeToSQL(FDate);
    // The comparisons use the half-open span from day to nextDay, so no last moment of a day has
    // to be named. For day 45000 the span starts at 45000 and ends before 45001; a column value of
    // 45000.75 is therefore not later than the day, but does equal it.
    const QString nextDay = FConn->DateTimeToSQL(FDate + 1);
    QStringList parts;
    for (const QString& field : FFieldNames) {
        switch (FConditionKind) {
        case TDateConditionKind::dtckEarlierThan:
            parts << field + QStringLiteral(" < ") + day;
            break;
        case TDateConditionKind::dtckEarlierThanOrEquals:
            // Comparing with "<= day" would lose every time after midnight on the day itself.
            parts << field + QStringLiteral(" < ") + nextDay;
            break;
        case TDateConditionKind::dtckLaterThan:
            // Starting at the next midnight keeps the later hours of the chosen day out.
            parts << field + QStringLiteral(" >= ") + nextDay;
            break;
        case TDateConditionKind::dtckLaterThanOrEquals:
            parts << field + QStringLiteral(" >= ") + day;
            break;
        case TDateConditionKind::dtckEquals:
            // Both bounds are needed for a column with a time part. Each is parenthesised, and the
            // AND pair still holds together when further columns follow with OR, because AND binds
            // tighter.
            parts << TFindUtils::CombineCondition(TConditionCombinationKind::cckAnd,
                                                  field + QStringLiteral(" >= ") + day,
                                                  field + QStringLiteral(" < ") + nextDay);
            break;
        case TDateConditionKind::dtckAny:
            break;
        }
    }
    return JoinByOr(parts);
}

// ---- Composites ----------------------------------------------------------------------------------

TFindConditionComposite::TFindConditionComposite(TqvConnectionBase* AConn, TConditionCombinationKind ACombinationKind)
    : FConn(AConn), FCombinationKind(ACombinationKind)
{
}

// The composite takes ownership, so pass a heap object that nothing else deletes. A null is
// ignored and does not change the count.
void TFindConditionComposite::AddCondition(TFindConditionBase* ACondition)
{
    if (ACondition)
        FConditions.Add(ACondition);
}

void TFindConditionComposite::AddSimpleCondition(const QString& AConditionAsSQL)
{
    AddCondition(new TSimpleFindCondition(AConditionAsSQL));
}

void TFindConditionComposite::AddTextCondition(const TStringDynArray& AFieldNames, TTextConditionKind AConditionKind,
                                               const QString& AText)
{
    // The constructor raises on a null connection before anything is added, so the composite is
    // then left as it was.
    AddCondition(new TFindTextCondition(FConn, AFieldNames, AConditionKind, AText));
}

void TFindConditionComposite::AddDateCondition(const TStringDynArray& AFieldNames, TDateConditionKind AConditionKind,
                                               TDateTime ADate)
{
    AddCondition(new TFindDateCondition(FConn, AFieldNames, AConditionKind, ADate));
}

QString TFindConditionComposite::GetAsSQL() const
{
    if (FConditions.Count() == 0)
        return QString();
    // The downcast holds because AddCondition is the only way into the list and accepts nothing
    // but conditions.
    auto textOf = [this](int AIndex) { return static_cast<TFindConditionBase*>(FConditions.GetItem(AIndex))->AsSQL(); };
    // A single condition keeps its own form without parentheses, which may be a bare OR chain.
    if (FConditions.Count() == 1)
        return textOf(0);
    const QString joint =
        FCombinationKind == TConditionCombinationKind::cckAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    // The parentheses keep a child's inner OR from mixing with the joint. Children "a OR b" and
    // "c" under AND give "(a OR b) AND (c)".
    QString result = QStringLiteral("(") + textOf(0) + QStringLiteral(")");
    for (int i = 1; i < FConditions.Count(); ++i)
        result += joint + QStringLiteral("(") + textOf(i) + QStringLiteral(")");
    return result;
}

// ---- Pick lists ------------------------------------------------------------------------------------

QString TFindUtils::CombineCondition(TConditionCombinationKind ACombinationKind, const QString& ACondition1,
                                     const QString& ACondition2)
{
    const QString format = ACombinationKind == TConditionCombinationKind::cckAnd ? QStringLiteral("(%s) AND (%s)")
                                                                                 : QStringLiteral("(%s) OR (%s)");
    return Format(format, ACondition1, ACondition2);
}

QString TFindUtils::GetTextConditionKindName(TTextConditionKind AKind)
{
    const TqvRSStore* texts = TqvRSStore::Sole();
    switch (AKind) {
    case TTextConditionKind::txtckAny:
        return texts->ConditionName_Any();
    case TTextConditionKind::txtckContains:
        return texts->ConditionName_Contains();
    case TTextConditionKind::txtckStartsWith:
        return texts->ConditionName_StartsWith();
    case TTextConditionKind::txtckEquals:
        return texts->ConditionName_Equals();
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return QString();
}

QString TFindUtils::GetDateConditionKindName(TDateConditionKind AKind)
{
    const TqvRSStore* texts = TqvRSStore::Sole();
    switch (AKind) {
    case TDateConditionKind::dtckAny:
        return texts->ConditionName_Any();
    case TDateConditionKind::dtckEarlierThan:
        return texts->ConditionName_EarlierThan();
    case TDateConditionKind::dtckEarlierThanOrEquals:
        return texts->ConditionName_EarlierThanOrEquals();
    case TDateConditionKind::dtckLaterThan:
        return texts->ConditionName_LaterThan();
    case TDateConditionKind::dtckLaterThanOrEquals:
        return texts->ConditionName_LaterThanOrEquals();
    case TDateConditionKind::dtckEquals:
        return texts->ConditionName_EqualTo();
    }
    return QString();
}

namespace {

// Derived from the last enumerator, giving 4 text kinds and 6 date kinds. A new kind must go
// before the last one or these lines must change, otherwise the lists omit it and the getters
// refuse it.
constexpr int TextKindCount = static_cast<int>(TTextConditionKind::txtckEquals) + 1;
constexpr int DateKindCount = static_cast<int>(TDateConditionKind::dtckEquals) + 1;

// Runs AFill between BeginUpdate and EndUpdate.
template <class F> void InUpdate(TStringList& AStrings, F&& AFill)
{
    // The guard needs a name: an unnamed temporary would end the update before AFill runs. As a
    // local it also ends the update when AFill raises.
    const TStringListUpdate update(AStrings);
    AFill();
}

} // namespace

void TFindUtils::FillTextConditionKindList(TStringList& AStrings)
{
    InUpdate(AStrings, [&] {
        AStrings.Clear();
        for (int i = 0; i < TextKindCount; ++i)
            AStrings.AddObject(GetTextConditionKindName(static_cast<TTextConditionKind>(i)), i);
    });
}

void TFindUtils::FillDateConditionKindList(TStringList& AStrings)
{
    InUpdate(AStrings, [&] {
        AStrings.Clear();
        for (int i = 0; i < DateKindCount; ++i)
            AStrings.AddObject(GetDateConditionKindName(static_cast<TDateConditionKind>(i)), i);
    });
}

void TFindUtils::FillConditionKindList(TFieldDataKind AFieldDataKind, TStringList& AStrings)
{
    // Every data kind other than text gets the date list, so a new data kind would land there too.
    if (AFieldDataKind == TFieldDataKind::fdkText)
        FillTextConditionKindList(AStrings);
    else
        FillDateConditionKindList(AStrings);
}

void TFindUtils::FillFindFieldList(const TFindFieldInfoDynArray& AFindFieldInfos, TStringList& AStrings)
{
    InUpdate(AStrings, [&] {
        AStrings.Clear();
        // The stored index refers to the array as it is now; inserting or removing entries
        // afterwards makes it point elsewhere until the list is filled again.
        for (int i = 0; i < AFindFieldInfos.size(); ++i)
            AStrings.AddObject(AFindFieldInfos.at(i).DisplayName, i);
    });
}

int TFindUtils::GetFindFieldInfoIndex(const TStringList& AStrings, int AItemIndex)
{
    // Unlike the kind getters, this has no array to check against, so the caller must test the
    // index before using it.
    return static_cast<int>(AStrings.Objects(AItemIndex));
}

TTextConditionKind TFindUtils::GetTextConditionKind(const TStringList& AStrings, int AItemIndex)
{
    return KindOfObject<TTextConditionKind>(AStrings, AItemIndex, TextKindCount);
}

TDateConditionKind TFindUtils::GetDateConditionKind(const TStringList& AStrings, int AItemIndex)
{
    return KindOfObject<TDateConditionKind>(AStrings, AItemIndex, DateKindCount);
}

int TFindUtils::IndexOfTextConditionKind(const TStringList& AStrings, TTextConditionKind AKind)
{
    // Searches by stored ordinal, not by position or text, so it also works for a list in another
    // order.
    return AStrings.IndexOfObject(static_cast<TStringList::TObjectSlot>(AKind));
}

int TFindUtils::IndexOfDateConditionKind(const TStringList& AStrings, TDateConditionKind AKind)
{
    return AStrings.IndexOfObject(static_cast<TStringList::TObjectSlot>(AKind));
}

void TFindUtils::AddFindFieldInfoToArray(TFindFieldInfoDynArray& AArray, const QString& ADisplayName,
                                         const QString& AFieldName)
{
    // Entries are appended without a check for duplicates. An entry that searches several columns
    // has to be built directly.
    AArray.append(TFindFieldInfo{ADisplayName, TStringDynArray{AFieldName}});
}
