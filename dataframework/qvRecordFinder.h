#pragma once

// Answers the data schema whether a row other than the record under test already
// holds given values (the uniqueness rules).

#include "qvConnection.h"
#include "qvTypes.h"

#include <QString>

class TRecordFinder : public IRecordFindable {
public:
    TRecordFinder(TqvConnectionBase* AConn, const QString& ATableName, const QString& AKeyFieldName);

    // The names separated by ";"; with several, AValues is a QVariantList of one
    // value per name. A Null value matches only Null. The row of AKey, and that
    // of AObject when it is a domain object with another key, do not count.
    bool Exists(const QString& AFieldNames, const QVariant& AValues, TObject* AObject, int32_t AKey) override;

    // The condition Exists asks for.
    QString BuildCondition(const QString& AFieldNames, const QVariant& AValues, TObject* AObject, int32_t AKey) const;

private:
    TqvConnectionBase* FConn;
    QString FTableName;
    QString FKeyFieldName;
};
