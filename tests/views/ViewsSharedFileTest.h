#pragma once

// The record model and the record views on a file shared by several users
// (TSharedFileFixture), with the information boxes of the data framework
// kept instead of shown.

#include "RecordsRegistration.h"
#include "SharedFileFixture.h"
#include "ViewsRegistration.h"
#include "qvDataChecker.h"

#include <QStringList>

#include <memory>

// The messages another user's deletions give.
inline const QString OneGone = QStringLiteral("This item has been deleted by other user.");
inline const QString SomeGone = QStringLiteral("Some items have been deleted by other user.");

class TViewsSharedFileTest : public TSharedFileFixture {
protected:
    void SetUp() override
    {
        RegisterRecordUnits();
        TSharedFileFixture::SetUp();
        RegisterViewUnits();
        FSavedUI = TqvDataFrameworkUI::Set(FUI);
    }
    void TearDown() override
    {
        TqvDataFrameworkUI::Set(FSavedUI);
        UnregisterViewUnits();
        TSharedFileFixture::TearDown();
        UnregisterRecordUnits();
    }
    // The information boxes shown so far.
    QStringList& Messages() { return FUI->Messages; }

private:
    class TRecordingUI : public IqvDataFrameworkUI {
    public:
        QWidget* FindControlInTree(QWidget*, const QString&, TDataCheckOptions) override { return nullptr; }
        void FocusAndSelectAll(QWidget*) override {}
        void ShowInfo(const QString& AMessage) override { Messages << AMessage; }
        void PostEditValueOfActiveControl() override {}
        QStringList Messages;
    };
    std::shared_ptr<TRecordingUI> FUI = std::make_shared<TRecordingUI>();
    std::shared_ptr<IqvDataFrameworkUI> FSavedUI;
};
