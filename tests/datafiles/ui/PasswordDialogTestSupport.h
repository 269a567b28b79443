#pragma once

// Works the password dialogs instead of the user: each attempt fills the
// password boxes and presses OK; the messages, errors and dialog states of each
// attempt are recorded; a dialog still open after the last attempt is
// cancelled. Also a data-file class whose server logins open a local file, so
// that the server dialogs run without a server.

#include "Exception.h"
#include "XoDBFileTestSupport.h"
#include "XoFirebirdDBFile.h"
#include "qvDialogAnswers.h"
#include "qvErrorReport.h"
#include "qvUIUtils.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <map>
#include <vector>

// The texts to type into the boxes (by object name) for one press of OK.
using TDialogInput = std::map<QString, QString>;

struct TDialogAttempt {
    QStringList Messages; // message boxes shown
    QStringList Errors;   // errors shown by the program's handler
    bool Closed = false;  // the dialog closed with OK
    QString SelectedBox;  // the box whose whole text was selected, if any
};

class TDialogScript {
public:
    TDialogScript()
    {
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Current().Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        FAnswerer.OnModalForm = [this](QDialog& AForm, TModalResult& AResult) {
            ++Shown;
            if (BeforeAttempts)
                BeforeAttempts(AForm);
            for (const TDialogInput& input : Inputs) {
                FAttempts.push_back({});
                for (const auto& [name, text] : input)
                    AForm.findChild<QLineEdit*>(name)->setText(text);
                AForm.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
                if (AForm.result() == mrOk) {
                    Current().Closed = true;
                    AResult = mrOk;
                    return true;
                }
                for (QLineEdit* edit : AForm.findChildren<QLineEdit*>())
                    if (!edit->text().isEmpty() && edit->selectedText() == edit->text())
                        Current().SelectedBox = edit->objectName();
            }
            AForm.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
            AResult = AForm.result();
            return true;
        };
        // As the program's handler: the silent abort shows nothing.
        TUIUtils::SetExceptionHandler([this](std::exception_ptr AError) {
            try {
                std::rethrow_exception(AError);
            } catch (const EAbort&) {
                ++SilentAborts;
            } catch (...) {
                Current().Errors << ErrorMessageOf(AError);
            }
        });
    }
    ~TDialogScript() { TUIUtils::SetExceptionHandler({}); }

    const std::vector<TDialogAttempt>& Attempts() const { return FAttempts; }

    std::vector<TDialogInput> Inputs;
    std::function<void(QDialog&)> BeforeAttempts;
    int Shown = 0;
    int SilentAborts = 0;

private:
    TDialogAttempt& Current()
    {
        if (FAttempts.empty())
            FAttempts.push_back({});
        return FAttempts.back();
    }

    TqvFunctionDialogAnswerer FAnswerer;
    TqvScopedDialogAnswerer FScope{&FAnswerer};
    std::vector<TDialogAttempt> FAttempts;
};

// The current format, but a login to a server opens a local file instead (or
// raises what the test asks for).
class TLocalServerDBFile : public TXo5FirebirdDBFile {
    XO_DBFILE_CLASS(TLocalServerDBFile)
public:
    // The file a server login opens.
    static QString& LocalFile()
    {
        static QString file;
        return file;
    }
    // Raised by a server login instead, when set.
    static std::function<void()>& Failure()
    {
        static std::function<void()> failure;
        return failure;
    }

protected:
    void TryConnectToServer(TqvConnectionBase* AConn, const QString&, const QString& AServer, const QString&,
                            const QString& AUsername, QString&, QString& AActualServer) override
    {
        if (Failure())
            Failure()();
        AConn->Open(LocalFile(), AUsername, QString(), false);
        AActualServer = AServer;
    }
};

// The data-file test fixture with the local-server class as the singleton's
// class; the current format is put back afterwards.
class TLocalServerDBFileTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        TXoDBFileBase::RegisterSoleClass<TLocalServerDBFile>();
    }
    void TearDown() override
    {
        TXoDBFileBase::RegisterSoleClass<TXo5FirebirdDBFile>();
        TLocalServerDBFile::LocalFile().clear();
        TLocalServerDBFile::Failure() = {};
        TXoDBFileTest::TearDown();
    }
};
