// The record-list page on a hosted data file: the fixture data file on a real
// Firebird server that the test starts, reached as a hosted ("cloud") file.
// Hosted files show no tree lists by default: a task page stored as a tree
// opens as a table of top-level tasks, and switching to the tree brings the
// subtasks back.

#include "ServedFileScope.h"
#include "FixtureDataFile.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "RecordsRegistration.h"
#include "StandInInfoViewFrm.h"
#include "Task.h"
#include "ViewSetting.h"
#include "ViewsRegistration.h"
#include "ViewsUIRegistration.h"
#include "XoDBFileTestSupport.h"
#include "qvCorvellanSoftwareOptions.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class InfoViewPageHostedTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        FPath = FilePath(QStringLiteral("Hosted.cvqw"));
        MakeFixtureDataFile(FPath);
        // a subtask below the first task
        DBFile().Open(FPath, QString());
        FParentID = Scalar(QStringLiteral("SELECT MIN(C_ID) FROM T_Task")).toInt();
        {
            TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
            auto* task = static_cast<TInfoObject*>(object.get());
            task->EnsureEditMode();
            task->FieldByName(QStringLiteral("C_Subject")).SetAsString(QStringLiteral("Subtask"));
            task->SetParentID(FParentID);
            task->Save();
        }
        DBFile().Close({}, false, false);

        FServed = std::make_unique<TServedFileScope>(FPath);
        ASSERT_NO_FATAL_FAILURE(FServed->Start(FDir.FilePath(QStringLiteral("fbserver"))));
        ASSERT_NO_FATAL_FAILURE(FServed->OpenHosted());
        RegisterViewUIUnits();
    }
    void TearDown() override
    {
        FPage.reset();
        FServed.reset();
        UnregisterStandInInfoViewForms();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }

    QString FPath;
    int32_t FParentID = NullID;
    std::unique_ptr<TServedFileScope> FServed;
    std::unique_ptr<TInfoViewBaseForm> FPage;
};

TEST_F(InfoViewPageHostedTest, AllTasksStoredAsATreeOpenAsATableOfTopLevelTasks)
{
    const int32_t kind = TTask::InfoClass()->InfoTypeID();
    {
        TDomainObjectPtr<TViewSetting> view =
            TViewSetting::Create(kind, TViewSettingType::vstAllInfos, NullID, false);
        view->EnsureEditMode();
        view->GridViewSettingObj()->SetGridViewType(TGridViewType::gvtTree);
        view->PrepareForSave();
        view->Save();
    }
    FPage.reset(static_cast<TInfoViewBaseForm*>(CreateInfoWorkPage(kind, NullID)));
    TInfoViewBaseForm& page = *FPage;
    page.resize(800, 600);
    page.show();
    QApplication::processEvents();
    page.ShowAllInfos();
    ASSERT_TRUE(page.GetTreeList());
    EXPECT_EQ(page.GetViewType(), TGridViewType::gvtTable);
    EXPECT_EQ(page.grdListMainView()->DataController()->rowCount(), 2) << "top-level tasks only";

    page.SetViewType(TGridViewType::gvtTree);
    EXPECT_EQ(page.GetViewType(), TGridViewType::gvtTree);
    EXPECT_EQ(page.TreeNodes().size(), 3) << "the subtask is back";
    page.SetViewType(TGridViewType::gvtTable);
    EXPECT_EQ(page.grdListMainView()->DataController()->rowCount(), 2);
}

} // namespace
