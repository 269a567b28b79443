#include "DiaryGateway.h"

#include "Format.h"
#include "qvConnection.h"

#include <cmath>

IDataSetSourcePtr TDiaryGateway::FindByDate(TDateTime ADate, TqvDataSetType ADataSetType)
{
    TqvConnectionBase* conn = GetConn();
    return FindByWhere(TDiary::ClassType()->GetTableName(),
                       Format(QStringLiteral("C_DeletedFlag = %s AND C_Date = %s"), conn->BoolToSQL(false),
                              conn->DateTimeToSQL(std::trunc(ADate))),
                       ADataSetType);
}

TIntegerDynArray TDiaryGateway::GetDiaryIDsOfDate(TDateTime ADate)
{
    TIntegerDynArray result;
    IDataSetSourcePtr rows = FindByDate(ADate, TqvDataSetType::dstReader);
    for (rows->First(); !rows->Eof(); rows->Next())
        result.append(rows->FieldByName(QStringLiteral("C_ID")).AsInteger());
    return result;
}

TYearMonthPairDynArray TDiaryGateway::GetDiaryYearMonthList()
{
    TqvConnectionBase* conn = GetConn();
    IDataSetSourcePtr rows = conn->ExecuteQuery(
        Format(QStringLiteral("SELECT DISTINCT C_Year, C_Month FROM %s WHERE C_DeletedFlag = %s ORDER BY C_Year, "
                              "C_Month"),
               TDiary::ClassType()->GetTableName(), conn->BoolToSQL(false)),
        TqvDataSetType::dstReader);
    TYearMonthPairDynArray result;
    for (rows->First(); !rows->Eof(); rows->Next())
        result.append({rows->FieldByName(QStringLiteral("C_Year")).AsInteger(),
                       rows->FieldByName(QStringLiteral("C_Month")).AsInteger()});
    return result;
}
