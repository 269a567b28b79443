#pragma once

// A fresh database file per test, reached through the Firebird connection.

#include "FbClient.h"
#include "TestSupport.h"
#include "qvFIBConnection.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>

// Creates an empty UTF8 database file (dialect 3, embedded, user SYSDBA).
void CreateTestDatabase(const QString& APath);

// The test's own tables: T_Item (a computed column, a text and a binary blob),
// T_Link (a key of two columns), the view V_Item over T_Item, the selectable
// procedure P_Item, the executable procedure P_AddItem, the generator
// G_Item_ID and a trigger posting the event "ItemChanged".
void CreateTestSchema(TqvFIBConnection& AConnection);

// Rows of a query as lists of values (through a reader).
QList<QVariantList> Rows(TqvConnectionBase& AConnection, const QString& ASQL);
// The first column of every row as text.
QStringList Column(TqvConnectionBase& AConnection, const QString& ASQL);

class FbConnectionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A second, independent connection to the same file.
    std::unique_ptr<TqvFIBConnection> OpenSecond();
    void Exec(const QString& ASQL) { FConn->ExecuteNonQueryInTrans(ASQL); }

    TTestDir FDir;
    QString FPath;
    std::unique_ptr<TqvFIBConnection> FConn;
};
