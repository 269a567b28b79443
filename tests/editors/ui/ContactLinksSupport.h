#pragma once

// Many records linked to one contact, written in bulk: a model record is
// copied by the database itself in one EXECUTE BLOCK, each copy with its own
// key from the kind's generator, its own GUID, a numbered title and its link
// to the contact.

#include "DataSet.h"
#include "InfoObject.h"
#include "qvConnection.h"

#include <QStringList>

inline void CopyLinkedRecords(TqvConnectionBase& AConn, TInfoClass AInfoClass, int32_t AModelKey, int32_t AContactID,
                              int ACount)
{
    const QString table = AInfoClass->GetActualTableName();
    const QString nameField = AInfoClass->GetNameFieldName();
    IDataSetSourcePtr model = AConn.ExecuteQuery(
        QStringLiteral("SELECT * FROM %1 WHERE C_ID = %2").arg(table).arg(AModelKey), TqvDataSetType::dstReader);
    TDataSet* row = model->DataSet();
    row->First();
    QStringList columns;
    QStringList values;
    for (int i = 0; i < row->FieldCount(); ++i) {
        const QString name = row->Fields()[i]->FieldName();
        QString value = name;
        if (name.compare(QLatin1String("C_ID"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral(":id");
        else if (name.compare(QLatin1String("C_GUID"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("'{' || UUID_TO_CHAR(GEN_UUID()) || '}'");
        else if (name.compare(nameField, Qt::CaseInsensitive) == 0)
            value = QStringLiteral("%1 || ' ' || CAST(:i AS VARCHAR(12))").arg(name);
        columns << name;
        values << value;
    }
    // The generator of a table "T_X" is "G_X_ID".
    const QString generator = QStringLiteral("G_%1_ID").arg(AInfoClass->GetActualTableName().mid(2));
    TqvTransactionScope trans(AConn);
    AConn.ExecuteNonQuery(
        QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE id INTEGER; BEGIN WHILE (i <= %1) DO BEGIN "
                       "id = GEN_ID(%2, 1); "
                       "INSERT INTO %3 (%4) SELECT %5 FROM %3 WHERE C_ID = %6; "
                       "INSERT INTO T_InfoContact (C_InfoTypeID, C_InfoID, C_ContactID) VALUES (%7, :id, %8); "
                       "i = i + 1; END END")
            .arg(ACount)
            .arg(generator, table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
            .arg(AModelKey)
            .arg(AInfoClass->InfoTypeID())
            .arg(AContactID));
    trans.Commit();
}
