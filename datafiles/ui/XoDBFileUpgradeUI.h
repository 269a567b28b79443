#pragma once

// What the upgrades of data files show and ask, with the program's windows:
// information boxes, the save dialog for a new file's name, the upgrade
// dialog (TUpgradeDBFileForm), the busy cursor and the busy window. The
// password of an older file is asked through the asker (SetPasswordAsker;
// Register sets the login dialog); without one the question counts as
// cancelled. Installed by RegisterXoDataFileUIUnits.

#include "XoDBFileServices.h"

#include <functional>

class TXoDBFileUpgradeUI : public IXoDBFileUpgradeUI {
public:
    // Asks the password of a file for its upgrade, checked with ADBFile (the
    // file's object of its own class); false when the user cancelled.
    using TPasswordAsker = std::function<bool(const QString& AFileName, TXoDBFileBase* ADBFile, QString& APassword)>;

    void ShowInformation(const QString& AText) override;
    QString AskNewFileName(const QString& AFilter, const QString& AProposedFileName) override;
    bool AskPassword(const QString& AFileName, TXoDBFileBase* ADBFile, QString& APassword) override;
    bool ExecuteUpgradeForm(const std::vector<IDBFileUpgrader*>& AUpgraders,
                            bool AShowIsPureFirebirdFileOption) override;
    void SetBusy(bool ABusy) override;
    void RunBusy(const QString& AInfo, const std::function<void(const TXoProgressProc&)>& AWork) override;

    // Answers the asker set before.
    static TPasswordAsker SetPasswordAsker(TPasswordAsker AAsker);
    // Installs an instance as the data files' upgrade windows, with the login
    // dialog as the password asker.
    static void Register();
};
