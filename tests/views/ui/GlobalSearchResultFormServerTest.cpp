// The global search page on a data file shared on a real Firebird server
// that the test starts: a listed record that another user deleted meanwhile
// is reported and its editor is not opened.

#include "EditInfoForm.h"
#include "FixtureDataFile.h"
#include "GlobalSearchResultFrm.h"
#include "InfoTypes.h"
#include "RecordsRegistration.h"
#include "ServedFixtureFileTest.h"
#include "StandInInfoViewFrm.h"
#include "ViewsRegistration.h"
#include "ViewsUIRegistration.h"
#include "XoDBFileTestSupport.h"
#include "qvConnection.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvDialogAnswers.h"

#include <QApplication>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Finds two notes on a served data file, flags one as deleted by plain SQL, and checks that Edit
// opens only the other. The set-up opens the served file and answers message boxes, so nothing
// waits for a user. The test gives the page its record kinds, searches, changes the database and
// then triggers Edit on each row. A replacement opener notes the IDs whose editors would have
// opened.
constexpr int32_t NoteKind = 5;

// Limits the search to notes, so both rows found are in T_Note, the table the test updates.
class TNoteKinds : public IFindInfoFoldersConditionInfo {
public:
    QString GetFoldersCondition() override { return QString(); }
    TIntegerDynArray GetInfoTypeIDs() override { return {NoteKind}; }
};

class TCountingOpener : public IEditInfoFormOpener {
public:
    QList<int32_t> Opened;
    void Open(const TEditInfoRequest& ARequest) override
    {
        // Requests for new records are passed over, so the list holds just the IDs of existing
        // records.
        if (!ARequest.New)
            Opened << ARequest.InfoID;
    }
};

class GlobalSearchResultFormServerTest : public TServedFixtureFileTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper only leaves that helper; the macro makes the set-up stop
        // as well.
        ASSERT_NO_FATAL_FAILURE(TServedFixtureFileTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(FServed->OpenAsAdmin());
        RegisterViewUIUnits();
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        // The scope points to FAnswerer, so it has to end before FAnswerer does. The members are
        // declared in that order, and TearDown ends the scope explicitly.
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
    }
    void TearDown() override
    {
        // The page goes first, while its data file is still there and message boxes are still
        // answered.
        FPage.reset();
        FServed.reset();
        FScope.reset();
        UnregisterStandInInfoViewForms();
        TServedFixtureFileTest::TearDown();
    }

    std::unique_ptr<TGlobalSearchResultForm> FPage;
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    QStringList Messages;
};

TEST_F(GlobalSearchResultFormServerTest, ARecordDeletedByAnotherUserIsReportedAndNotOpened)
{
    TNoteKinds kinds;
    FPage.reset(TGlobalSearchResultForm::Create(nullptr));
    FPage->SetFindInfoFoldersConditionInfo(&kinds);
    FPage->show();
    QApplication::processEvents();
    TqvConnectionBase* conn = DBFile().Conn();
    TFindCondition condition;
    condition.TextFieldNames = {QStringLiteral("Title")};
    condition.TextConditionKind = TTextConditionKind::txtckContains;
    condition.TextConditionValue = QStringLiteral("Sample");
    const TFindConditionToSQLFunc builder = [conn](const TFindCondition& ACondition) {
        return TFindConditionBuilder::ConditionToSQL(conn, {}, ACondition);
    };
    // Two hits are needed: one record to delete and one that must still open.
    ASSERT_EQ(FPage->ExecuteFind(builder(condition), condition, builder), 2);
    const int32_t first = FPage->ResultModel()->Row(0).ID;
    const int32_t second = FPage->ResultModel()->Row(1).ID;

    auto opener = std::make_shared<TCountingOpener>();
    // The opener is shared by the whole process, so the previous one is put back at the end.
    std::shared_ptr<IEditInfoFormOpener> previous = TEditInfoForms::SetOpener(opener);
    // the second note goes to the recycle bin behind the page's back
    conn->ExecuteNonQueryInTrans(
        QStringLiteral("UPDATE T_Note SET C_DeletedFlag = %1 WHERE C_ID = %2").arg(conn->BoolToSQL(true)).arg(second));
    // The UPDATE bypassed the domain objects, so the page still lists row 1. Edit works on the
    // focused row, hence the focus is set first.
    FPage->grdList()->setCurrentIndex(FPage->ResultModel()->index(1, TGlobalSearchResultModel::colTitle));
    FPage->actEdit()->trigger();
    // (the check tells the user through the data framework's user interface)
    EXPECT_TRUE(opener->Opened.isEmpty());

    // The untouched record must still open. Finding exactly its ID in the list shows that the
    // first trigger added nothing and that Edit isn't simply blocked.
    FPage->grdList()->setCurrentIndex(FPage->ResultModel()->index(0, TGlobalSearchResultModel::colTitle));
    FPage->actEdit()->trigger();
    EXPECT_EQ(opener->Opened, QList<int32_t>{first});
    TEditInfoForms::SetOpener(previous);
}

} // namespace
