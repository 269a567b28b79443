/*
 * Maps a kind of record to the module whose password covers it and asks for that module's login.
 * LoginInfoType takes the kind's id through ModuleOfInfoType; a kind without a module passes at
 * once, otherwise the login hook answers, or the login form while the hook is empty. Both hooks
 * are shared by the whole process, so a replacement stays in force until it is set back.
 */
#include "NavigatorModuleLogin.h"

#include "InfoTypes.h"
#include "LoginFrm.h"
#include "PasswordObject.h"
#include "StateKeepers.h"
#include "XoModulePasswords.h"

namespace {

constexpr int32_t DiaryKindID = 4;
constexpr int32_t NoteKindID = 5;

TNavigatorModuleLogin::TLogin& Login()
{
    static TNavigatorModuleLogin::TLogin login;
    [[maybe_unused]] static const bool kept = KeepState(login);
    return login;
}

TNavigatorModuleLogin::TNeedsLogIn& NeedsLogInHook()
{
    static TNavigatorModuleLogin::TNeedsLogIn hook;
    [[maybe_unused]] static const bool kept = KeepState(hook);
    return hook;
}

} // namespace

std::optional<TXoModuleKind> TNavigatorModuleLogin::ModuleOfInfoType(int32_t AInfoTypeID)
{
    if (AInfoTypeID == DiaryKindID)
        return TXoModuleKind::mkDiary;
    if (AInfoTypeID == NoteKindID)
        return TXoModuleKind::mkNotes;
    // The null id is not looked up, and an id that has no class ends, like it, as a kind without a
    // module.
    TInfoClass infoClass = AInfoTypeID == NullID ? nullptr : TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    if (infoClass && infoClass->DomainClass()->InheritsFrom(TPasswordObject::ClassType()))
        return TXoModuleKind::mkPasswordManager;
    return std::nullopt;
}

bool TNavigatorModuleLogin::LoginInfoType(int32_t AInfoTypeID, QWidget* AOwner)
{
    const std::optional<TXoModuleKind> module = ModuleOfInfoType(AInfoTypeID);
    if (!module)
        return true;
    if (Login())
        return Login()(*module, AOwner);
    return TLoginModuleForm::Execute(*module, AOwner);
}

bool TNavigatorModuleLogin::NeedsLogIn(TXoModuleKind AModule)
{
    if (NeedsLogInHook())
        return NeedsLogInHook()(AModule);
    TXoModulePasswords3X* passwords = TXoModulePasswords3X::Sole(false);
    return passwords && passwords->NeedsLogIn(AModule);
}

// Setting an empty function brings the login form back, since LoginInfoType tests the hook before
// calling it.
TNavigatorModuleLogin::TLogin TNavigatorModuleLogin::SetLogin(TLogin ALogin)
{
    TLogin previous = std::move(Login());
    Login() = std::move(ALogin);
    return previous;
}

TNavigatorModuleLogin::TNeedsLogIn TNavigatorModuleLogin::SetNeedsLogIn(TNeedsLogIn ANeedsLogIn)
{
    TNeedsLogIn previous = std::move(NeedsLogInHook());
    NeedsLogInHook() = std::move(ANeedsLogIn);
    return previous;
}
