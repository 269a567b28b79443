/*
 * Keeps one shared set of module passwords in step with the open data file. Register ties the
 * singleton to the file events and to the password-change service. From then on an opened file
 * supplies the main password and the connection for the load, and a closing file takes both the
 * list and the connection away. A change of the file password arrives through the service class,
 * which just forwards to the singleton.
 */
#include "XoModulePasswords.h"

#include "ScopeGuards.h"
#include "XoMultiLang.h"
#include "qvErrorReport.h"
#include "qvSole.h"

namespace {

TSoleHolder<TXoModulePasswords3X>& Holder()
{
    static TSoleHolder<TXoModulePasswords3X> holder;
    return holder;
}

// The data files' keeper of the module passwords: the singleton.
class TModulePasswordsService : public IXoModulePasswords {
public:
    void ChangeMainPassword(const QString& ANewPassword) override
    {
        TXoModulePasswords3X::Sole()->ChangeMainPassword(ANewPassword);
    }
};

} // namespace

TXoModulePasswords3X* TXoModulePasswords3X::Sole(bool ACreate)
{
    return Holder().Get(ACreate);
}

void TXoModulePasswords3X::Register()
{
    TXoDBFileBase::RegisterObserver(Sole());
    TXoDBFileServices::SetModulePasswords(std::make_shared<TModulePasswordsService>());
}

TXoModulePasswords3X::TXoModulePasswords3X() : TXoModulePasswords(nullptr, QString())
{
    // Load and Save get the field name as an argument but read the table name from this member, so
    // it has to be set before a file opens.
    FSerializedPasswordsTableName = QStringLiteral("T_GlobalFileOptions");
    FSerializedPasswordsFieldName = QString::fromLatin1(ModuleOptionsFieldName);
}

TXoModulePasswords3X::~TXoModulePasswords3X()
{
    TXoDBFileBase::UnregisterObserver(this);
}

void TXoModulePasswords3X::Save()
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    if (file && file->Active() && FConn && FConn == file->Conn())
        FMainPassword = file->Password();
    TXoModulePasswords::Save();
}

void TXoModulePasswords3X::ChangeMainPassword(const QString& ANewPassword)
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    TqvConnectionBase* conn = file && file->Active() ? file->Conn() : nullptr;
    // A blob that was not read for the open file is read first: writing the
    // empty list over it would lose the passwords.
    if (conn && !FConn) {
        // The stored blob is still encrypted under the file's current password, so that one must
        // be in place before Load decrypts.
        FMainPassword = file->Password();
        Load(conn, FSerializedPasswordsFieldName);
    }
    // Checked before the new password is taken over, so a refused change does not leave it in
    // FMainPassword.
    CheckReadable(TXoRSStore::Sole()->ModulePasswordsUnreadable());
    const QString oldPassword = FMainPassword;
    FMainPassword = ANewPassword;
    if (!conn)
        return;
    // The blob in the file stays under the old password.
    const TUndoOnError restored([this, &oldPassword] { FMainPassword = oldPassword; },
                                "keeping the old main password of the module passwords");
    TXoModulePasswords::Save(conn, FSerializedPasswordsFieldName);
}

void TXoModulePasswords3X::DBFileOpened(TXoDBFileBase* ADBFile)
{
    if (!ADBFile || ADBFile != TXoDBFileBase::Sole(false))
        return;
    FMainPassword = ADBFile->Password();
    Load(ADBFile->Conn(), QString::fromLatin1(ModuleOptionsFieldName));
    if (FUnreadable)
        ReportHandledError(
            QStringLiteral("opening the module passwords"),
            std::make_exception_ptr(EXoSerializedPasswordsUnreadable(TXoRSStore::Sole()->ModulePasswordsUnreadable())));
}

void TXoModulePasswords3X::DBFileClosing(TXoDBFileBase* ADBFile)
{
    if (!ADBFile || ADBFile != TXoDBFileBase::Sole(false))
        return;
    Clear();
    // With FConn null a parameterless Save does nothing, and ChangeMainPassword can tell that the
    // next file's blob still has to be read.
    FConn = nullptr;
    ClearLastLoginPasswords();
    ResetUnreadable();
}
