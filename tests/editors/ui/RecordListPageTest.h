#pragma once

// The fixture data file with the record views registered: a test shows one
// record page at a time, as the main window shows it, and the page goes when
// the test ends (with every editor, closed first).

#include "EditorsFileTest.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "StandInInfoViewFrm.h"
#include "ViewsUIRegistration.h"
#include "WorkPageFormIntf.h"

#include <QApplication>
#include <QSize>

#include <gtest/gtest.h>

#include <memory>

class TRecordListPageTest : public TEditorsFileTest {
protected:
    void SetUp() override
    {
        TEditorsFileTest::SetUp();
        RegisterViewUIUnits();
    }
    void TearDown() override
    {
        CloseEditors();
        FPage.reset();
        UnregisterStandInInfoViewForms();
        TEditorsFileTest::TearDown();
    }
    // The page of the record kind AKind on its default group, shown at ASize.
    TInfoViewBaseForm& Page(int32_t AKind, QSize ASize = QSize(1100, 600))
    {
        FPage.reset();
        IWorkPageForm* form = CreateInfoWorkPage(AKind, TInfoTypeMgr::Sole()->GetDefaultFolderID(AKind));
        EXPECT_NE(form, nullptr);
        FPage.reset(form->WorkPageWidget());
        FPage->resize(ASize);
        FPage->show();
        QApplication::processEvents();
        return *dynamic_cast<TInfoViewBaseForm*>(FPage.get());
    }

    std::unique_ptr<QWidget> FPage;
};
