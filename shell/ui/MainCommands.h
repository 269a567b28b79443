#pragma once

// The main window's commands: one QAction per command in the action list
// (alMain), shared by the menus and the toolbar; the File menu and the
// toolbar; and putting the command rules (MainCommandRules) on the actions:
// after every page switch (UpdateActionsForWorkPage), after a file was opened
// (UpdateFileActionsForConnection, ApplyUserRights) and when the program goes
// idle after input or before a menu opens (alMainUpdate). Also the shared
// preparation of reports (PrepareReportSource, FreeReportSource) and the
// routing of Print, Print Preview and Page Setup.
//
// A command whose service lives in a layer that has not registered it (report
// builder, printing, scheduler print, synchronisation) stays disabled.

#include "MainCommandRules.h"
#include "MainCommandServices.h"
#include "qvMultiLang.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QTimer;
class IMainForm;

class TMainCommands : public QObject {
    Q_OBJECT
public:
    explicit TMainCommands(IMainForm* AMainForm);
    ~TMainCommands() override;

    // The command of that name in alMain; nullptr when the window has none.
    QAction* Action(const QString& AName) const;
    // Every command of alMain.
    QList<QAction*> Actions() const;
    QComboBox* cbiLocateOrFilterText() const { return FLocateBox; }
    QMenu* siFilePasswordProtection() const { return FsiFilePasswordProtection; }
    QMenu* actFileSync() const { return FsiFileSync; }
    QMenu* siToolsLanguage() const { return FsiToolsLanguage; }

    // ----- Putting the rules on the actions
    TMainCommandPage PageSnapshot() const;
    TMainCommandConnection ConnectionSnapshot() const;
    void ApplyStates(const TMainCommandStates& AStates);
    void UpdateActionsForWorkPage();
    void ApplyUserRights(bool ACombine);
    void UpdateFileActionsForConnection();
    void alMainUpdate();
    // The shared keys go to their owners on the page shown.
    void UpdateKeyOwners();

    // ----- Reports and printing
    // False when the user cancelled (the command ends without a message).
    bool PrepareReportSource(TReportMode AMode, TReportSource& ASource);
    static void FreeReportSource(TReportSource& ASource);
    void ExecutePrintCommand(TPrintCommand ACommand);
    bool CanExecutePrintCommand(TPrintCommand ACommand) const;

    // ----- The language switch: the toolbar's captions get their "&" marks
    // back before it and lose them after it.
    void BeforeLanguageSwitch();
    void AfterLanguageSwitch();

    // The data file was opened (the Synchronization submenu goes for good).
    void FileOpened();

    // Where the logged-in user's rights come from (tests answer in place of
    // the open file); an empty provider puts TMainCommandRights::Current back.
    using TRightsProvider = std::function<TMainCommandRights()>;
    static TRightsProvider SetRightsProvider(TRightsProvider AProvider);
    static TMainCommandRights CurrentRights();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QAction* MakeAction(const char* AName, const QString& ACaption, std::function<void()> AExecute = {});
    void BuildActions();
    void BuildFileMenu();
    void BuildToolsMenu();
    void BuildHelpMenu();
    void BuildLanguageMenu();
    void UpdateHelpMenu();
    void ExportData();
    void ImportData();
    void ImportHolidays();
    // Asks, empties every kind's bin through the registered emptier, shows a
    // failure, and refreshes a page that lists deleted records.
    void EmptyRecycleBin();
    void PasswordGenerator();
    void CustomFields();
    void ShowHelpContents();
    void SwitchLanguage(int AIndex);
    void BuildToolbar();
    void ScheduleIdleUpdate();
    void UpdateToolbarSeparators();
    void Run(const std::function<void()>& AProc);
    void FilePassword();
    void Synchronize();
    void NewInfo(bool AFromKey);
    void Search();

    IMainForm* FMainForm;
    QWidget* FMainWindow; // FMainForm as a window
    QObject* FalMain;
    QTimer* FIdleTimer = nullptr;
    QComboBox* FLocateBox = nullptr;
    QAction* FLocateBoxAction = nullptr;
    QMenu* FsiFilePasswordProtection = nullptr;
    QMenu* FsiFileSync = nullptr;
    QMenu* FsiToolsLanguage = nullptr;
    TLanguageFileInfoDynArray FLanguageFileInfos;
    // Ctrl+N: runs Insert or New as the page asks.
    QAction* FKeyInsertOrNew = nullptr;
};
