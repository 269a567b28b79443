#pragma once

// A fixture for the record-list windows: the shared fixture data file open,
// the record model, the record views and their windows registered, and every
// message box answered (OK, or the next queued answer) and its text recorded.
// A test frees its windows in its own TearDown before calling this one's,
// which closes the file.

#include "FixtureDataFile.h"
#include "RecordsRegistration.h"
#include "StandInInfoViewFrm.h"
#include "ViewsRegistration.h"
#include "ViewsUIRegistration.h"
#include "XoDBFileTestSupport.h"
#include "qvDialogAnswers.h"

#include <QList>
#include <QStringList>

#include <memory>

class TViewsPageFileTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        const QString path = FilePath(QStringLiteral("Fixture.cvqw"));
        MakeFixtureDataFile(path);
        DBFile().Open(path, QString());
        RegisterViewUIUnits();
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = Answers.isEmpty() ? mrOk : Answers.takeFirst();
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
    }
    void TearDown() override
    {
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        FScope.reset();
        UnregisterStandInInfoViewForms();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }

    // The texts of the message boxes shown, and the answers the next ones get.
    QStringList Messages;
    QList<TModalResult> Answers;
    TqvFunctionDialogAnswerer FAnswerer;

private:
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
};
