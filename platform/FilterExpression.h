#pragma once

// Filter texts of data sets: parsed once into a tree, bound to a set's fields
// into an evaluator, then evaluated per row without parsing or allocating.
//
// The language (keywords and field names ignore case):
//   condition  := condition OR condition | condition AND condition | NOT condition
//               | ( condition ) | value op value | value IS [NOT] NULL
//               | value [NOT] LIKE 'pattern' [ESCAPE 'c'] | value [NOT] IN (value, ...)
//               | boolean field | TRUE | FALSE
//   op         := = | <> | != | < | <= | > | >=
//   value      := field | literal | UPPER(value) | ( value )
//   field      := name of letters, digits, "_", "$", "." | [any name] | "any name"
//   literal    := number (12, -3, 1.5, 2e3) | 'text' ('' inside is one quote)
//               | NULL | TRUE | FALSE | DATE 'yyyy-mm-dd'
//               | TIMESTAMP 'yyyy-mm-dd hh:nn:ss' | TIME 'hh:nn:ss'
// NOT binds tighter than AND, AND tighter than OR. Comparisons follow SQL:
// anything compared with Null is unknown, and a row passes only when the whole
// condition is true. A quoted text compared with a date-time field is read as a
// date-time ("yyyy-mm-dd[ hh:nn[:ss[.zzz]]]"), with a number field as a number,
// with a boolean field as true/false/1/0; a text that does not fit is an error
// at bind time. Texts compare case-sensitively unless the set's filter options
// ask otherwise. In a LIKE pattern "%" matches any run of characters and "_"
// one character; the escape character (a backslash unless ESCAPE names another)
// makes the next "%", "_" or escape character literal, so "50\%" matches "50%"
// only. Before any other character the escape character stands for itself.

#include "DataSetStore.h"
#include "DataSetTypes.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class TFilterExpression {
public:
    // A field a filter may name: its name and type, in the order of the row's cells.
    struct TColumn {
        QString Name;
        TFieldType DataType = TFieldType::ftUnknown;
    };

    // Parses AText. Raises EFilterExpressionError with the 1-based position of the
    // fault, also for parentheses, NOT or UPPER nested more than 256 deep. A blank
    // text is the empty filter, which every row passes.
    explicit TFilterExpression(const QString& AText);
    ~TFilterExpression();
    TFilterExpression(const TFilterExpression&) = delete;
    TFilterExpression& operator=(const TFilterExpression&) = delete;

    const QString& Text() const { return FText; }
    bool IsEmpty() const { return !FRoot; }

    // Resolves field names and literals against the columns. Raises
    // EFilterExpressionError naming the position of an unknown field, a literal
    // that does not fit its field, or a value where a condition belongs; a failed
    // bind leaves an earlier binding in place.
    void Bind(const std::vector<TColumn>& AColumns, bool ACaseInsensitive);
    bool IsBound() const { return FBound; }

    // True when the row (its values in column order, Null or values that fit
    // their fields) satisfies the condition. Needs a binding.
    bool Evaluate(const TConstRowCells& ARow) const;
    // The same for a row whose values lie side by side.
    bool Evaluate(const QVariant* ARow) const;
    // The same for a stored row, its cells in column order.
    bool Evaluate(const TRowStore& AStore, int32_t ASlot) const;

    // Keeps, in their order, the stored rows of ASlots that satisfy the
    // condition. The parts of a top-level AND are applied one after another
    // over the whole list, so each part runs as one tight loop and the rows
    // failing an early part never reach the later ones.
    void Select(std::vector<int32_t>& ASlots, const TRowStore& AStore) const;

    // The escape character of patterns when no ESCAPE clause names one.
    static constexpr char16_t DefaultLikeEscape = u'\\';
    // AText as a LIKE pattern that matches exactly AText: "%", "_" and the escape
    // character each get the default escape character before them.
    static QString EscapeLikeText(const QString& AText);

    struct TNode;
    class TCondition;

private:
    void CheckBound() const;

    QString FText;
    std::unique_ptr<TNode> FRoot;
    std::unique_ptr<TCondition> FCondition;
    std::vector<TFieldType> FColumnTypes; // of the bound columns
    bool FBound = false;
};
