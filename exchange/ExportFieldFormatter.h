#pragma once

// How an exported value becomes text: Booleans as the language's Yes or No,
// the numbers of enumerations (priority, gender, task state, diary icons) as
// their names, the creator and modifier of every kind as the user's name as
// the record lists show it, dates in the short date format and times in the
// short time format. The formatter keeps its own copy of the date and
// time formats, so an export that writes months as numbers changes nothing
// that other windows see.

#include "ExportIntf.h"

#include "FormatSettings.h"

#include <functional>

class TExportFieldFormatter : public IExportFieldFormatter {
public:
    // The name of a user by key; empty when there is none (the key is then
    // written as it is).
    using TUserNameLookup = std::function<QString(int32_t AUserID)>;

    // ATableName: the kind's table ("T_Task"; a view name such as "V_Task"
    // matches it too). The formats are a copy of ASettings.
    explicit TExportFieldFormatter(const QString& ATableName, const TFormatSettings& ASettings = FormatSettings());

    QString FormatValue(const QString& AFieldName, const QVariant& AValue) override;
    void SetMonthsAsNumbers(bool AValue) override;

    const TFormatSettings& Settings() const { return FSettings; }
    QString TableName() const { return FTableName; }
    // Replaces the user lookup (default: the names the record lists show, read
    // once from the open data file: an active user's full name, else the user
    // name).
    void SetUserNameLookup(TUserNameLookup ALookup) { FUserName = std::move(ALookup); }

    // The short date format with every "mmmm", then every "mmm" (letter case
    // ignored) made "mm".
    static QString NumericMonthDateFormat(const QString& AShortDateFormat);
    // The two table names agree from their second character on (letter case
    // ignored), or either is empty.
    static bool SameTable(const QString& ATableName1, const QString& ATableName2);

private:
    bool NameOfInteger(const QString& AFieldName, qint64 AValue, QString& AText) const;
    bool TextOfDate(const QString& AFieldName, double AValue, QString& AText) const;

    QString FTableName;
    TFormatSettings FOriginal;
    TFormatSettings FSettings;
    TUserNameLookup FUserName;
};
