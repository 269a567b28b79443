#pragma once

// The fixture data file as "Shared.cvqw", served by a Firebird server that the
// test starts (FServed), with the record model and the record views
// registered. The program has not opened the file yet; the served-file scope
// adds users and logs in. When the test ends the file is closed, the options
// put back and the server stopped before the registrations go.

#include "FixtureDataFile.h"
#include "RecordsRegistration.h"
#include "ServedFileScope.h"
#include "ViewsRegistration.h"
#include "XoDBFileTestSupport.h"

#include <memory>

class TServedFixtureFileTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        FPath = FilePath(QStringLiteral("Shared.cvqw"));
        MakeFixtureDataFile(FPath);
        FServed = std::make_unique<TServedFileScope>(FPath);
        ASSERT_NO_FATAL_FAILURE(FServed->Start(FDir.FilePath(QStringLiteral("fbserver"))));
    }
    void TearDown() override
    {
        FServed.reset();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }

    QString FPath;
    std::unique_ptr<TServedFileScope> FServed;
};
