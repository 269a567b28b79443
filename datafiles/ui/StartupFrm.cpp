/*
 * Offers the ways to get a data file open and records the pick in a few strings and a flag that
 * the caller reads after mrOk. Each click handler gets its answer from a file dialog, a connect
 * dialog or a recent entry, fills those fields and calls done; when a dialog is cancelled the form
 * simply stays open. showEvent can start one of the connect handlers by itself, using two flags
 * that work once. Exceptions from the handlers end in HandleException, so a failed attempt leaves
 * the form usable for another choice.
 */
#include "StartupFrm.h"

#include "AppInfo.h"
#include "ConnectDialogRules.h"
#include "ConnectToServerFrm.h"
#include "Format.h"
#include "XoMultiLang.h"
#include "XoUtils.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TStartupForm::TStartupForm(QWidget* AOwner, TStartupFileDialogs AFileDialogs, bool AConnectToServer,
                           bool AConnectToCloud)
    : TqvBaseForm(AOwner), FFileDialogs(std::move(AFileDialogs)), FConnectToServer(AConnectToServer),
      FConnectToCloud(AConnectToCloud)
{
    setObjectName(QStringLiteral("StartupForm"));
    setWindowTitle(TAppInfo::ProductName());

    FPrompt = new QLabel(this);
    FPrompt->setObjectName(QStringLiteral("lblPrompt"));
    FPrompt->setWordWrap(true);
    FPrompt->setTextFormat(Qt::PlainText);
    FPrompt->setMinimumWidth(360);
    FOpenFile = new QToolButton(this);
    FOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
    FOpenFile->setText(QStringLiteral("&Open File..."));
    FOpenFile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto button = [this](const char* AName, const char* ACaption) {
        auto* result = new QPushButton(QString::fromLatin1(ACaption), this);
        result->setObjectName(QString::fromLatin1(AName));
        return result;
    };
    FNewFile = button("btnNewFile", "&New File...");
    FExit = button("btnExit", "E&xit");
    FConnectToServerButton = button("btnConnectToServer", "&Connect to Server...");
    FConnectToCloudButton = button("btnConnectToCloud", "Connect to C&loud Server...");

    // Without entries no menu is made: the pointer stays nullptr and the button remains a plain
    // one.
    const QStringList entries = TStartupFormRules::RecentFileEntries();
    if (!entries.isEmpty()) {
        FRecentFilesPopupMenu = new QMenu(this);
        FRecentFilesPopupMenu->setObjectName(QStringLiteral("RecentFilesPopupMenu"));
        for (const QString& entry : entries) {
            QAction* action = FRecentFilesPopupMenu->addAction(entry);
            // The entry is captured by value because the list is gone by the time the action is
            // triggered.
            TUIUtils::ConnectGuarded(action, &QAction::triggered, this, [this, entry] {
                try {
                    RecentFileClick(entry);
                } catch (...) {
                    TUIUtils::HandleException(std::current_exception());
                }
            });
        }
        FOpenFile->setMenu(FRecentFilesPopupMenu);
        // In this mode only the arrow part opens the menu; the main part still emits clicked and
        // leads to OpenFileClick.
        FOpenFile->setPopupMode(QToolButton::MenuButtonPopup);
    }

    auto* files = new QHBoxLayout;
    files->addWidget(FOpenFile);
    files->addWidget(FNewFile);
    auto* servers = new QHBoxLayout;
    servers->addWidget(FConnectToServerButton);
    servers->addWidget(FConnectToCloudButton);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(FExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FPrompt);
    layout->addLayout(files);
    layout->addLayout(servers);
    layout->addLayout(bottom);

    TUIUtils::ConnectGuarded(FOpenFile, &QToolButton::clicked, this, [this] { Guarded(&TStartupForm::OpenFileClick); });
    TUIUtils::ConnectGuarded(FNewFile, &QPushButton::clicked, this, [this] { Guarded(&TStartupForm::NewFileClick); });
    TUIUtils::ConnectGuarded(FConnectToServerButton, &QPushButton::clicked, this,
            [this] { Guarded(&TStartupForm::ConnectToServerClick); });
    TUIUtils::ConnectGuarded(FConnectToCloudButton, &QPushButton::clicked, this,
            [this] { Guarded(&TStartupForm::ConnectToCloudClick); });
    TUIUtils::ConnectGuarded(FExit, &QPushButton::clicked, this, [this] { done(mrCancel); });
    UpdatePrompt();
}

TStartupForm::~TStartupForm() = default;

void TStartupForm::UpdatePrompt()
{
    FPrompt->setText(Format(TXoRSStore::Sole()->OpenOrNewXoDBFilePromptFmt(), TAppInfo::ProductName()));
}

// The prompt holds the product name inserted at run time, so it is composed again once the base
// class is done.
void TStartupForm::EndLocalize()
{
    TqvBaseForm::EndLocalize();
    UpdatePrompt();
}

void TStartupForm::Guarded(void (TStartupForm::*AHandler)())
{
    try {
        (this->*AHandler)();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

// The connect call is queued rather than made here, so the show event finishes before a nested
// modal dialog opens over this form.
void TStartupForm::showEvent(QShowEvent* AEvent)
{
    TqvBaseForm::showEvent(AEvent);
    // Each flag goes once its call is queued, so the connect starts once; the
    // hosted account is asked only when no server is.
    if (FConnectToServer) {
        // With both flags true the server connect is queued and both are cleared, so a later show
        // event starts nothing, not even the cloud connect.
        FConnectToServer = false;
        FConnectToCloud = false;
        QMetaObject::invokeMethod(
            this, TUIUtils::Guarded([this] { Guarded(&TStartupForm::ConnectToServerClick); }), Qt::QueuedConnection);
    } else if (FConnectToCloud) {
        FConnectToCloud = false;
        QMetaObject::invokeMethod(
            this, TUIUtils::Guarded([this] { Guarded(&TStartupForm::ConnectToCloudClick); }), Qt::QueuedConnection);
    }
}

void TStartupForm::OpenFileClick()
{
    FFilePathName.clear();
    // An unset function, a cancelled dialog and a confirmed but empty name are treated alike: the
    // form stays open. The test for an unset function must come first, since calling an empty
    // std::function throws.
    if (!FFileDialogs.ExecuteOpenDialog || !FFileDialogs.ExecuteOpenDialog(FFilePathName) || FFilePathName.isEmpty())
        return;
    // An empty server and account mark the result as a local file, even if an earlier choice had
    // filled them.
    FServer.clear();
    FCloudAccountID.clear();
    FCreateNewFile = false;
    done(mrOk);
}

void TStartupForm::NewFileClick()
{
    FFilePathName.clear();
    if (!FFileDialogs.ExecuteNewDialog || !FFileDialogs.ExecuteNewDialog(FFilePathName) || FFilePathName.isEmpty())
        return;
    FServer.clear();
    FCloudAccountID.clear();
    // Only this handler sets the flag; the others reset it, so the caller can tell a file to
    // create from one to open.
    FCreateNewFile = true;
    done(mrOk);
}

// The entry is split straight into the result fields, which decide whether it was a local file, a
// server or an account. No further dialog is shown.
void TStartupForm::RecentFileClick(const QString& AEntry)
{
    TXoUtils::ExtractDataSource(AEntry, FServer, FFilePathName, FUsername, FUserPassword, FCloudAccountID);
    FCreateNewFile = false;
    done(mrOk);
}

void TStartupForm::ConnectToServerClick()
{
    // Locals take the dialog's output, so a cancelled connect leaves the result fields as they
    // were.
    QString server;
    QString filePathName;
    QString username;
    QString password;
    if (!TConnectToServerForm::Execute(server, filePathName, username, password, this))
        return;
    FServer = server;
    FFilePathName = filePathName;
    FUsername = username;
    FUserPassword = password;
    // Cleared so that this result is not taken for a connection through a hosted account.
    FCloudAccountID.clear();
    FCreateNewFile = false;
    done(mrOk);
}

void TStartupForm::ConnectToCloudClick()
{
    QString accountID;
    QString server;
    QString filePathName;
    QString username;
    QString password;
    if (!TConnectToCloudForm::Execute(accountID, server, filePathName, username, password, this))
        return;
    // Unlike a plain server connection, the account ID is kept beside the server, path and login
    // that the dialog returned.
    FCloudAccountID = accountID;
    FServer = server;
    FFilePathName = filePathName;
    FUsername = username;
    FUserPassword = password;
    FCreateNewFile = false;
    done(mrOk);
}

#include "moc_StartupFrm.cpp"
