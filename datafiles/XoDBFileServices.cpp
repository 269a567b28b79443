/*
 * Holds the one set of installed services through which the data-file code reaches other units.
 * The setters generated by XO_SERVICE store a shared pointer in the TServices object behind
 * Services(), and the getters hand out the plain pointer from the same field. A getter answers
 * null until its setter has run, and again after Clear.
 */
#include "XoDBFileServices.h"

#include "StateKeepers.h"

namespace {

struct TServices {
    std::shared_ptr<IXoRecordModel> RecordModel;
    std::shared_ptr<IXoViewDefaults> ViewDefaults;
    std::shared_ptr<IXoShell> Shell;
    std::shared_ptr<IXoDBFileEncryption> Encryption;
    std::shared_ptr<IXoAutoBackup> AutoBackup;
    std::shared_ptr<IAppStatusShower> StatusShower;
    std::shared_ptr<IXoAppTimer> AppTimer;
    std::shared_ptr<IXoRememberedPasswords> RememberedPasswords;
    std::shared_ptr<IXoFileOptions> FileOptions;
    std::shared_ptr<IXoUsers> Users;
    std::shared_ptr<IXoUserManager> UserManager;
    std::shared_ptr<IXoCloudServices> Cloud;
    std::shared_ptr<IXoModulePasswords> ModulePasswords;
    std::shared_ptr<IXoDBFilePrompts> Prompts;
    std::shared_ptr<IXoCalendarArithmetic> CalendarArithmetic;
    std::shared_ptr<IXoCustomFields> CustomFields;
    std::shared_ptr<IXoDBFileUpgradeUI> UpgradeUI;
};

TServices& Services()
{
    // A function-local static is built on the first call, so a service can be installed from
    // another unit's static initialiser whatever the order of initialisation. The initialiser of
    // kept likewise runs once, so KeepState gets the object a single time.
    static TServices services;
    [[maybe_unused]] static const bool kept = KeepState(services);
    return services;
}

} // namespace

// AName must be both the method name and the field name in TServices: XO_SERVICE(Shell, IXoShell)
// defines Shell() and SetShell() over Services().Shell. The getter's pointer shares no ownership,
// so it must not be kept beyond the next setter call or Clear.
#define XO_SERVICE(AName, AInterface)                                                                                  \
    AInterface* TXoDBFileServices::AName()                                                                             \
    {                                                                                                                  \
        return Services().AName.get();                                                                                 \
    }                                                                                                                  \
    void TXoDBFileServices::Set##AName(std::shared_ptr<AInterface> AValue)                                             \
    {                                                                                                                  \
        Services().AName = std::move(AValue);                                                                          \
    }

XO_SERVICE(RecordModel, IXoRecordModel)
XO_SERVICE(ViewDefaults, IXoViewDefaults)
XO_SERVICE(Shell, IXoShell)
XO_SERVICE(Encryption, IXoDBFileEncryption)
XO_SERVICE(AutoBackup, IXoAutoBackup)
XO_SERVICE(StatusShower, IAppStatusShower)
XO_SERVICE(AppTimer, IXoAppTimer)
XO_SERVICE(RememberedPasswords, IXoRememberedPasswords)
XO_SERVICE(FileOptions, IXoFileOptions)
XO_SERVICE(Users, IXoUsers)
XO_SERVICE(UserManager, IXoUserManager)
XO_SERVICE(Cloud, IXoCloudServices)
XO_SERVICE(ModulePasswords, IXoModulePasswords)
XO_SERVICE(Prompts, IXoDBFilePrompts)
XO_SERVICE(CalendarArithmetic, IXoCalendarArithmetic)
XO_SERVICE(CustomFields, IXoCustomFields)
XO_SERVICE(UpgradeUI, IXoDBFileUpgradeUI)

#undef XO_SERVICE

void TXoDBFileServices::Clear()
{
    // Assigning a fresh object drops this unit's share of each service; one that nobody else holds
    // is destroyed here.
    Services() = TServices();
}
