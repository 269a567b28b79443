#pragma once

// Search conditions: the user's choice of field, condition kind and value
// turned into a condition text for a WHERE clause of the database (AsSQL) or
// for a data set's filter (AsFilter). Every literal, the wildcards and the LIKE
// escaping come from the connection, so the same conditions serve every
// connection. Conditions combine in composites joined by AND or OR.

#include "Object.h"
#include "StringList.h"
#include "qvConnection.h"
#include "qvObjectList.h"
#include "qvTypes.h"

#include <QString>
#include <QStringList>

enum class TTextConditionKind { txtckAny, txtckContains, txtckStartsWith, txtckEquals };
enum class TDateConditionKind {
    dtckAny,
    dtckEarlierThan,
    dtckEarlierThanOrEquals,
    dtckLaterThan,
    dtckLaterThanOrEquals,
    dtckEquals
};
enum class TConditionCombinationKind { cckAnd, cckOr };
enum class TFieldDataKind { fdkText, fdkDateTime };

// One choice of a field list: the name shown and the columns searched for it.
struct TFindFieldInfo {
    QString DisplayName;
    TStringDynArray FieldNames;
};
using TFindFieldInfoDynArray = QList<TFindFieldInfo>;

class TFindConditionBase : public TObject {
public:
    QString AsSQL() const { return GetAsSQL(); }

protected:
    virtual QString GetAsSQL() const = 0;
};

// A condition given as its text.
class TSimpleFindCondition : public TFindConditionBase {
public:
    explicit TSimpleFindCondition(const QString& AConditionAsSQL) : FConditionAsSQL(AConditionAsSQL) {}

protected:
    QString GetAsSQL() const override { return FConditionAsSQL; }

private:
    QString FConditionAsSQL;
};

// A text compared with one or more text columns, without regard to case (the
// text is upper-cased letter by letter for the database, as its UPPER does, and
// by the user's locale for a data set's filter). The columns' conditions are
// joined by " OR "; the kind "[Any]" gives the empty text.
class TFindTextCondition : public TFindConditionBase {
public:
    TFindTextCondition(TqvConnectionBase* AConn, const TStringDynArray& AFieldNames, TTextConditionKind AConditionKind,
                       const QString& AText);
    // For a data set's filter: the same without the ESCAPE clause (the filter's
    // escape character is the connection's default one).
    QString AsFilter() const { return Build(TConditionPosition::cpFilterOfDataSet); }

protected:
    QString GetAsSQL() const override { return Build(TConditionPosition::cpSQLOfDB); }

private:
    QString Build(TConditionPosition APosition) const;

    TqvConnectionBase* FConn;
    TStringDynArray FFieldNames;
    TTextConditionKind FConditionKind;
    QString FText;
};

// A day compared with one or more date-time columns: every time of a day
// counts as that day. The columns' conditions are joined by " OR "; the kind
// "[Any]" gives the empty text.
class TFindDateCondition : public TFindConditionBase {
public:
    // ADate is a day (a time part is dropped).
    TFindDateCondition(TqvConnectionBase* AConn, const TStringDynArray& AFieldNames, TDateConditionKind AConditionKind,
                       TDateTime ADate);

protected:
    QString GetAsSQL() const override;

private:
    TqvConnectionBase* FConn;
    TStringDynArray FFieldNames;
    TDateConditionKind FConditionKind;
    TDateTime FDate;
};

// Conditions joined by AND or OR; owns them. None give the empty text, one its
// own text; with more, each is put in parentheses and joined.
class TFindConditionComposite : public TFindConditionBase {
public:
    TFindConditionComposite(TqvConnectionBase* AConn, TConditionCombinationKind ACombinationKind);

    void AddCondition(TFindConditionBase* ACondition);
    void AddSimpleCondition(const QString& AConditionAsSQL);
    void AddTextCondition(const TStringDynArray& AFieldNames, TTextConditionKind AConditionKind, const QString& AText);
    void AddDateCondition(const TStringDynArray& AFieldNames, TDateConditionKind AConditionKind, TDateTime ADate);
    void Clear() { FConditions.Clear(); }
    int Count() const { return FConditions.Count(); }

protected:
    QString GetAsSQL() const override;

private:
    TqvConnectionBase* FConn;
    TConditionCombinationKind FCombinationKind;
    TqvObjectList FConditions{true};
};

// The pick lists of find forms (texts with the kind or field index in the
// item's object slot) and the joining of conditions.
class TFindUtils {
public:
    // "(c1) AND (c2)" or "(c1) OR (c2)".
    static QString CombineCondition(TConditionCombinationKind ACombinationKind, const QString& ACondition1,
                                    const QString& ACondition2);
    static QString GetTextConditionKindName(TTextConditionKind AKind);
    static QString GetDateConditionKindName(TDateConditionKind AKind);
    // Each clears the list and adds the kinds in order, each with its ordinal
    // as the item's object, inside one update.
    static void FillTextConditionKindList(TStringList& AStrings);
    static void FillDateConditionKindList(TStringList& AStrings);
    static void FillConditionKindList(TFieldDataKind AFieldDataKind, TStringList& AStrings);
    // Clears the list and adds each entry's display name with its index.
    static void FillFindFieldList(const TFindFieldInfoDynArray& AFindFieldInfos, TStringList& AStrings);
    // The object of the item at AItemIndex.
    static int GetFindFieldInfoIndex(const TStringList& AStrings, int AItemIndex);
    static TTextConditionKind GetTextConditionKind(const TStringList& AStrings, int AItemIndex);
    static TDateConditionKind GetDateConditionKind(const TStringList& AStrings, int AItemIndex);
    // The index of the item whose object is the kind; -1 when none.
    static int IndexOfTextConditionKind(const TStringList& AStrings, TTextConditionKind AKind);
    static int IndexOfDateConditionKind(const TStringList& AStrings, TDateConditionKind AKind);
    // Appends an entry with one field.
    static void AddFindFieldInfoToArray(TFindFieldInfoDynArray& AArray, const QString& ADisplayName,
                                        const QString& AFieldName);
};
