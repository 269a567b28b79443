#pragma once

// The fixture data file open with the record views and the editors
// registered. Message boxes are answered with MessageAnswer and their texts
// kept in Messages (a test may set other answers on FAnswerer); every editor
// is closed when the test ends.

#include "EditInfoBaseFrm.h"
#include "EditorsUIRegistration.h"
#include "ViewsTestSupport.h"
#include "qvDialogAnswers.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

class TEditorsFileTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterEditorsUIUnits();
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = MessageAnswer;
            return true;
        };
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
    }
    void TearDown() override
    {
        CloseEditors();
        UnregisterEditorsUIUnits();
        FScoped.reset();
        TViewsFileTest::TearDown();
    }
    static void CloseEditors()
    {
        TEditInfoFormsCreatorThread::Sole()->Reset();
        TEditInfoFormRegistry::Sole()->CloseAll();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TModalResult MessageAnswer = mrOk;
    QStringList Messages;
    TqvFunctionDialogAnswerer FAnswerer;

private:
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
};
