#pragma once

// The module passwords the search and recycle-bin panes ask before they show
// a locked kind: the diary, notes and the password-manager kinds each belong
// to a module that may have a password. The login is hookable so that tests
// answer it without a dialog.

#include "XoTypes.h"

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

class TNavigatorModuleLogin {
public:
    TNavigatorModuleLogin() = delete;
    // The module of a kind: mkDiary, mkNotes, mkPasswordManager for the kinds
    // derived from TPasswordObject; none for the other kinds and the null id.
    static std::optional<TXoModuleKind> ModuleOfInfoType(int32_t AInfoTypeID);
    // True when the kind needs no module password or the module is unlocked
    // now (the login asks only while the module is locked).
    static bool LoginInfoType(int32_t AInfoTypeID, QWidget* AOwner);
    // The module has a password not yet given in this file.
    static bool NeedsLogIn(TXoModuleKind AModule);

    using TLogin = std::function<bool(TXoModuleKind AModule, QWidget* AOwner)>;
    // The login (TLoginModuleForm::Execute by default); answers the previous.
    static TLogin SetLogin(TLogin ALogin);
    using TNeedsLogIn = std::function<bool(TXoModuleKind AModule)>;
    static TNeedsLogIn SetNeedsLogIn(TNeedsLogIn ANeedsLogIn);
};
