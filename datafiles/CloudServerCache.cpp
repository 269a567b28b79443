/*
 * Loads three small tables over a connection and hands out the same row sets on each request, and
 * offers this cache, the user manager and the server lookup to the data file services.
 * RegisterCloudServerUnit installs one factory object, whose methods make a new cache or manager
 * on each call.
 */
#include "CloudServerCache.h"

#include "CloudFirebirdUserManager.h"
#include "CloudServer.h"
#include "qvConnection.h"

#include <algorithm>

namespace {

class TXoCloudServices : public IXoCloudServices {
public:
    std::unique_ptr<IXoCloudServerCache> CreateCloudServerCache(TqvConnectionBase* AConn) override
    {
        return std::make_unique<TCloudServerCache>(AConn);
    }
    std::shared_ptr<IDBUserManager> CreateCloudUserManager(TqvFIBDatabase* ADatabase,
                                                           const QString& ACloudAccountID) override
    {
        return std::make_shared<TCloudFirebirdUserManager>(ADatabase, ACloudAccountID);
    }
    void GetCloudServer(const QString& ACloudAccountID, QString& AServer, QString& ADatabaseFile) override
    {
        const TCloudServer server(ACloudAccountID);
        AServer = server.ActualServer();
        ADatabaseFile = server.ActualFilePathName();
    }
};

} // namespace

// AConn must not be null and is used only during construction. The rows are a snapshot, so later
// changes to the tables do not appear in them.
TCloudServerCache::TCloudServerCache(TqvConnectionBase* AConn)
    : FGlobalFileOptions(
          AConn->ExecuteQuery(QStringLiteral("SELECT * FROM T_GlobalFileOptions"), TqvDataSetType::dstOffline)),
      FEventLabels(
          AConn->ExecuteQuery(QStringLiteral("SELECT * FROM T_EventLabel ORDER BY C_ID"), TqvDataSetType::dstOffline)),
      FTaskLabels(
          AConn->ExecuteQuery(QStringLiteral("SELECT * FROM T_TaskLabel ORDER BY C_ID"), TqvDataSetType::dstOffline))
{
}

// Walks the cursor of the shared row set and leaves it at the end; First() makes the walk
// repeatable.
TLabelInfoDynArray TCloudServerCache::Labels(const IDataSetSourcePtr& ARows)
{
    TLabelInfoDynArray result;
    for (ARows->First(); !ARows->Eof(); ARows->Next()) {
        // Deleted labels are flagged rows; the raw sets still contain them.
        if (ARows->FieldByName(QStringLiteral("C_DeletedFlag")).AsInteger() != 0)
            continue;
        result.append({ARows->FieldByName(QStringLiteral("C_Name")).AsString(),
                       ARows->FieldByName(QStringLiteral("C_ID")).AsInteger(),
                       ARows->FieldByName(QStringLiteral("C_Order")).AsInteger(),
                       ARows->FieldByName(QStringLiteral("C_Color")).AsInteger()});
    }
    // The rows arrive ordered by C_ID, and the stable sort keeps that order among equal values:
    // IDs 3 and 5, both with order 1, stay 3, 5.
    std::stable_sort(result.begin(), result.end(),
                     [](const TLabelInfo& A, const TLabelInfo& B) { return A.Order < B.Order; });
    return result;
}

void RegisterCloudServerUnit()
{
    TXoDBFileServices::SetCloud(std::make_shared<TXoCloudServices>());
}
