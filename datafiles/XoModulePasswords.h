#pragma once

// The module passwords of the open data file: the digests of the passwords
// that lock the diary, notes and password-manager modules, kept as a
// serialized-passwords blob in T_GlobalFileOptions.C_ModuleOptions under the
// file's password. The singleton observes the data files: it loads the blob
// when a file opens and forgets it, and every unlock, when the file closes, so
// every module with a password needs its login again in the next file.
//
// A blob that cannot be read keeps every module locked; the user is told when
// the file opens, module passwords cannot be changed, and a change of the file
// password stops before anything is written.

#include "XoSerializedPasswords.h"

class TXoModulePasswords3X : public TXoModulePasswords, public IXoDBFileObserver {
public:
    // The singleton, made on first use with no connection until a file opens.
    static TXoModulePasswords3X* Sole(bool ACreate = true);
    // Makes the singleton an observer of the data files (until it is freed) and
    // the keeper of the module passwords when the file password changes
    // (TXoDBFileServices).
    static void Register();

    TXoModulePasswords3X();
    ~TXoModulePasswords3X() override;

    // While the blob belongs to the open file, it is written under the open
    // file's password.
    void Save() override;
    using TXoModulePasswords::Save;

    // Takes the new file password as the blob's password and writes the blob
    // on the calling thread's connection of the open file (reading it first
    // when it was not read for that file). Raises
    // EXoSerializedPasswordsUnreadable, writing nothing, while unreadable.
    void ChangeMainPassword(const QString& ANewPassword);

    void DBFileOpened(TXoDBFileBase* ADBFile) override;
    void DBFileClosing(TXoDBFileBase* ADBFile) override;
    TObject* GetObject() override { return this; }

    static constexpr char ModuleOptionsFieldName[] = "C_ModuleOptions";
};
