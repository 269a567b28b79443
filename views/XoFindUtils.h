#pragma once

// Searching in records: which columns of a record kind can be searched and how
// they are offered (named field groups: "[Any]" for every text column, and the
// contact groups), the find condition the advanced find panel hands to its
// host, the interfaces the host implements (the field lists it offers and the
// search it runs), and the builder that turns a find condition into the text
// of a WHERE condition. The builder adds, for the abbreviation columns of a
// kind, a clause that matches one ";"-separated entry.

#include "InfoObject.h"
#include "qvFind.h"
#include "qvTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

class TqvConnectionBase;

// What the user asked for: a text condition on some columns and a date
// condition on others, joined by AND or OR.
struct TFindCondition {
    TStringDynArray TextFieldNames;
    TTextConditionKind TextConditionKind = TTextConditionKind::txtckAny;
    QString TextConditionValue;
    TStringDynArray DateFieldNames;
    TDateConditionKind DateConditionKind = TDateConditionKind::dtckAny;
    // NullDateTime: no date.
    TDateTime DateConditionValue = NullDateTime;
    TConditionCombinationKind ConditionCombinationKind = TConditionCombinationKind::cckAnd;
};

// Turns a find condition into the text of a WHERE condition.
using TFindConditionToSQLFunc = std::function<QString(const TFindCondition& ACondition)>;

// The field lists a search offers (the host of the find panel answers).
class IFindFieldInfoProvider {
public:
    virtual ~IFindFieldInfoProvider() = default;
    virtual void GetFindFieldInfos(TFieldDataKind AFieldDataKind, TFindFieldInfoDynArray& AFindFieldInfos) = 0;
};

// Runs searches and shows their results (the host of the find panel).
class IFindExecutor {
public:
    virtual ~IFindExecutor() = default;
    // Runs the search of ACondition (the text of AFindCondition as
    // AConditionBuilder makes it; the builder lets the executor make it again,
    // e.g. for another record kind); answers the number of records found.
    virtual int ExecuteFind(const QString& ACondition, const TFindCondition& AFindCondition,
                            const TFindConditionToSQLFunc& AConditionBuilder) = 0;
    // Clears the results (a new search).
    virtual void ClearFindResult() = 0;
};

class TXoFindUtils {
public:
    TXoFindUtils() = delete;

    // The columns no search looks into (bookkeeping and stored settings).
    static bool IsFindableFieldName(const QString& AFieldName);
    // With more than one name: the names without the columns no search looks
    // into; with none or one: the names unchanged (one chosen column is
    // searched as chosen).
    static TStringDynArray GetFindableTextFieldNames(const TStringDynArray& ANames);
    // The names without the columns no search looks into, always.
    static TStringDynArray GetFindableDateFieldNames(const TStringDynArray& ANames);
};

class TFindFieldGroupInfo {
public:
    TFindFieldGroupInfo() = delete;

    // The field groups of a kind for a data kind, on the open data file's
    // connection: for text first "[Any]" (every text column of the kind's view
    // but the folder, attachment and photo lists and, for the password-type
    // kinds, the secret columns), then for contacts the contact groups; for
    // dates none.
    static TFindFieldInfoDynArray GetFindFieldGroups(TInfoClass AInfoClass, TFieldDataKind AFieldDataKind);
    // The same on a given connection.
    static TFindFieldInfoDynArray GetFindFieldGroups(TqvConnectionBase* AConn, TInfoClass AInfoClass,
                                                     TFieldDataKind AFieldDataKind);
    // The columns of "[Any]": the text columns of the kind's view as above.
    static TStringDynArray GetAnyTextFieldNames(TqvConnectionBase* AConn, TInfoClass AInfoClass);
};

class TContactFieldGroupInfo {
public:
    TContactFieldGroupInfo() = delete;

    // The seven contact groups for text (names, company, addresses, phones,
    // e-mail, web pages, IM addresses); none for dates.
    static TFindFieldInfoDynArray GetFindFieldGroups(TFieldDataKind AFieldDataKind);
};

// Builds the WHERE condition of a find condition on a connection (its
// literals, wildcards and LIKE escaping):
// - the text part when the text kind is not "[Any]" and the text is not
//   empty: the text condition on the text columns, OR, for "Starts with" and
//   "Equals", on each of the kind's abbreviation columns among them
//   (case-insensitive names) "<column> LIKE '%;<text>%'" (";<text>;" for
//   "Equals"), which matches one ";"-separated entry, case-sensitively;
// - the date part when the date kind is not "[Any]" and there is a date;
// - both joined by the combination; neither gives the empty text, and a part
//   without columns is left out.
// The column lists are used as given (the panel reduces them before).
class TFindConditionBuilder {
public:
    TFindConditionBuilder() = delete;

    static QString ConditionToSQL(TqvConnectionBase* AConn, const QStringList& AAbbrFieldNames,
                                  const TFindCondition& ACondition);
    // The clause of one abbreviation column.
    static QString AbbrCondition(TqvConnectionBase* AConn, const QString& AFieldName, TTextConditionKind AConditionKind,
                                 const QString& AText);
};
