/*
 * Turns field names and values into one SQL condition and has the data gateway ask whether a row
 * of the table meets it. The rules on Null, literals and excluded keys all sit in BuildCondition,
 * and Exists only passes its text on. The connection supplies column types and literals as well as
 * the query, so it must outlive the finder.
 */
#include "qvRecordFinder.h"

#include "qvDataGatewayBase.h"
#include "qvDomainBase.h"

#include <QStringList>

TRecordFinder::TRecordFinder(TqvConnectionBase* AConn, const QString& ATableName, const QString& AKeyFieldName)
    : FConn(AConn), FTableName(ATableName), FKeyFieldName(AKeyFieldName)
{
}

QString TRecordFinder::BuildCondition(const QString& AFieldNames, const QVariant& AValues, TObject* AObject,
                                      int32_t AKey) const
{
    const QStringList names = AFieldNames.split(QLatin1Char(';'));
    QVariantList values;
    // One name takes AValues whole, even when it is a list.
    if (names.size() == 1)
        values = {AValues};
    else if (AValues.typeId() == QMetaType::QVariantList || AValues.typeId() == QMetaType::QStringList)
        values = AValues.toList(); // (a text would convert to its characters)
    // A single value given for several names leaves the list empty and is reported here as 0
    // values.
    if (values.size() != names.size())
        throw EArgumentException(
            QStringLiteral("%1 values given for the fields %2").arg(values.size()).arg(AFieldNames));

    // For the names A;B, the values 5 and Null and an AKey of 7, the result reads (A=5) AND (B IS
    // NULL) AND (key field<>7).
    QStringList conditions;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QVariant& value = values.at(i);
        // Null is never compared: "= NULL" matches nothing.
        if (value.isNull())
            conditions << QStringLiteral("(") + names.at(i) + QStringLiteral(" IS NULL)");
        else
            // The column's type decides the literal: a date-time value is held
            // as a day count, which the engine would not compare with a timestamp.
            conditions << QStringLiteral("(") + names.at(i) + QStringLiteral("=") +
                              FConn->VarToSQL(value, FConn->GetColumnType(FTableName, names.at(i))) +
                              QStringLiteral(")");
    }
    QString condition = conditions.join(QStringLiteral(" AND "));
    if (AKey != NullID)
        condition += QStringLiteral(" AND (") + FKeyFieldName + QStringLiteral("<>") + FConn->IntToSQL(AKey) +
                     QStringLiteral(")");
    // No object, or one that is not a domain object, excludes no further row. A key equal to AKey
    // would only repeat the test above.
    if (auto* object = dynamic_cast<TDomainObject*>(AObject)) {
        const int32_t objectKey = object->GetKey();
        if (objectKey != AKey)
            condition += QStringLiteral(" AND (") + FKeyFieldName + QStringLiteral("<>") + FConn->IntToSQL(objectKey) +
                         QStringLiteral(")");
    }
    return condition;
}

bool TRecordFinder::Exists(const QString& AFieldNames, const QVariant& AValues, TObject* AObject, int32_t AKey)
{
    return TDataGateway::ExistsByWhere(FConn, FTableName, BuildCondition(AFieldNames, AValues, AObject, AKey),
                                       QStringLiteral("*"));
}
