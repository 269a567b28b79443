#include "ShellDialogsEndToEndSteps.h"

#include "AboutFrm.h"
#include "ChangePasswordFrm.h"
#include "EndToEndRun.h"
#include "MainFrm.h"
#include "MobileVersionFrm.h"
#include "InfoTypes.h"
#include "NavigationPaneOptionsFrm.h"
#include "RecentlyVisitedRecordsFrm.h"
#include "ViewSetting.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWindow>

#include <memory>

namespace {

// The buttons' English captions; the main window gives its own to the dialog.
QString NavBarPanelCaption(TNavBarPanelKind APanel)
{
    static const char* const captions[] = {"Today",         "Calendar",         "Contacts",      "Events",
                                           "Tasks",         "Diary",            "Notes",         "Desktop Notes",
                                           "Password Manager", "Favorite URLs", "Search",        "Recycle Bin"};
    return QString::fromLatin1(captions[static_cast<int>(APanel)]);
}

template <class T> void ShowAndCapture(TEndToEndRun& ARun, T* AForm, const QString& AName)
{
    AForm->show();
    QCoreApplication::processEvents();
    ARun.Capture(AForm, AName);
}

} // namespace

void RegisterShellDialogsEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("NavigationPaneOptions"), [](TEndToEndRun& ARun) {
        std::unique_ptr<TNavigationPaneOptionsForm> form(
            TqvBaseForm::Create<TNavigationPaneOptionsForm>(ARun.MainForm(), &NavBarPanelCaption));
        ShowAndCapture(ARun, form.get(), QStringLiteral("NavigationPaneOptions"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("AboutDialog"), [](TEndToEndRun& ARun) {
        std::unique_ptr<TAboutForm> form(TqvBaseForm::Create<TAboutForm>(ARun.MainForm()));
        form->show();
        // the logo laid out at its picture's size, on the shown window
        QLabel* logo = form->imgLogo();
        TEndToEndRun::WaitUntil([&form, logo] {
            return form->windowHandle() && form->windowHandle()->isExposed() && logo->size() == logo->sizeHint();
        });
        ARun.Capture(form.get(), QStringLiteral("AboutDialog"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("MobileVersion"), [](TEndToEndRun& ARun) {
        std::unique_ptr<TMobileVersionForm> form(TqvBaseForm::Create<TMobileVersionForm>(ARun.MainForm()));
        ShowAndCapture(ARun, form.get(), QStringLiteral("MobileVersion"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("FilePasswordDialog"), [](TEndToEndRun& ARun) {
        // File > Password Protection > Password to Open the File, for the
        // fixture file, which has no password
        std::unique_ptr<TChangePasswordForm> form(TqvBaseForm::Create<TChangePasswordForm>(ARun.MainForm(), QString()));
        ShowAndCapture(ARun, form.get(), QStringLiteral("FilePasswordDialog"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("RecentlyVisitedRecords"), [](TEndToEndRun& ARun) {
        // the file's first three contacts by key, visited last to first
        constexpr int32_t ContactKind = 1;
        const TInfoClass contact = TInfoTypeMgr::GetInfoClass(ContactKind);
        TGeneralViewSetting* visited = TRecentlyVisitedRecordIDs::GeneralViewSettingOf(ContactKind);
        if (!contact || !visited)
            return;
        TqvConnectionBase* conn = TXoDBFileBase::Sole()->Conn();
        IDataSetSourcePtr rows = conn->ExecuteReader(
            QStringLiteral("SELECT C_ID FROM %1 WHERE C_DeletedFlag = %2 ORDER BY C_ID")
                .arg(contact->GetTableName(), conn->BoolToSQL(false)));
        TIntegerDynArray ids;
        for (rows->First(); !rows->Eof() && ids.size() < 3; rows->Next())
            ids.prepend(rows->FieldByName(QStringLiteral("C_ID")).AsInteger());
        visited->SetRecentlyVisitedRecordIDArray(ids);
        TRecentlyVisitedRecordsForm* form = TRecentlyVisitedRecordsForm::GetForm(ContactKind);
        if (!form)
            return;
        ShowAndCapture(ARun, form, QStringLiteral("RecentlyVisitedRecords"));
        TRecentlyVisitedRecordsForm::FreeForm();
    });
}
