#pragma once

// Between an import file and the importer: the mapping of the file's columns to
// target fields, proposed by the match rules and then edited by the user, and
// the parser that turns a file's text into the type of a database column.
// Texts are read through the program's format settings, never the process
// locale.

#include "ImportIntf.h"

#include <QHash>
#include <QStringList>

class TImportTableDataFieldMapping : public IImportFieldMapping {
public:
    // Each column, in file order, gets the first target (in list order) the rule
    // matches; none leaves it unmapped. Column names differing only in letter
    // case are one column. Errors of the rule (an invalid expression in a rule
    // file) are passed on.
    TImportTableDataFieldMapping(const QStringList& ASourceFieldNames, IImportFieldMatchRule& AMatchRule,
                                 const TFieldNameDisplayNamePairDynArray& ATargets);

    QString GetTargetFieldName(const QString& ASourceFieldName) const override;
    void SetTargetFieldName(const QString& ASourceFieldName, const QString& ATargetFieldName) override;

    const QStringList& SourceFieldNames() const { return FSourceFieldNames; }

private:
    qsizetype IndexOf(const QString& ASourceFieldName) const;

    QStringList FSourceFieldNames;
    QHash<QString, qsizetype> FIndex; // folded name -> first position
    QStringList FTargetFieldNames;
};

class TImportOriginalDataParser : public IImportOriginalDataParser {
public:
    // ATableName: the table or view of the record kind ("V_Contact").
    explicit TImportOriginalDataParser(const QString& ATableName);

    // The value as text (null gives ""); always true.
    bool AsString(const QString& AFieldName, const QVariant& AValue, QString& AResult) override;
    // A date value, or a text the format settings read as a date and time.
    bool AsDateTime(const QString& AFieldName, const QVariant& AValue, double& AResult) override;
    // A Boolean value, or any text (true for Yes, True, Y, T, the language's
    // Yes or True, or a whole number other than 0).
    bool AsBoolean(const QString& AFieldName, const QVariant& AValue, bool& AResult) override;
    // A decimal whole number; for the enumerated columns also the names of
    // their values (an unknown name giving the column's default); an ordinal value.
    bool AsInteger(const QString& AFieldName, const QVariant& AValue, int32_t& AResult) override;
    bool AsInt64(const QString& AFieldName, const QVariant& AValue, int64_t& AResult) override;
    // A number in the format settings' form, or a numeric value.
    bool AsFloat(const QString& AFieldName, const QVariant& AValue, double& AResult) override;

    // The value an enumerated column's name converter gives; false when the
    // table and column have none.
    static bool ConvertEnumerated(const QString& ATableName, const QString& AFieldName, const QString& AText,
                                  int32_t& AResult);
    // The outgoing authentication of an e-mail account a text names: none for
    // the language's "not required" text or "None"/"No", login otherwise.
    static int32_t StrToEmailAccountOutgoingServerAuthenticationType(const QString& AText);

private:
    QString FTableName;
};
