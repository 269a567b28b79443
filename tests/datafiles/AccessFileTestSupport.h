#pragma once

// Access-shaped files for the repair tests: the signature at offset 4 and pages
// rich in zero bytes, written plain or the way earlier versions encrypted them
// (built from the file layouts, not from the unit under test; Firebird files
// too, in the older sub-schemes of scheme 3), an opener of
// Access files that accepts exactly the expected content, and scripted
// password prompts.

#include "XoDBFileEncryption.h"
#include "XoDBFileRepair.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// An Access database as the detection and the repair see one.
QByteArray AccessBytes(qsizetype ASize, quint32 ARandomSeed = 7);
// AES-128-ECB of whole blocks under a password's Latin-1 bytes.
QByteArray BareAES(const QByteArray& AData, const QByteArray& APassword, bool AEncrypt);
// Scrambles (or unscrambles) [AFrom, ATo) by the formulas, positions counted from AFrom.
QByteArray RefScramble(QByteArray AData, qint64 AFrom, qint64 ATo, uint8_t ASeed, TFileContentEncryptionKind AKind,
                       bool AScramble = true);
// The 1024-byte information record of scheme 1 from its layout.
QByteArray SchemeOneRecord(const QByteArray& AHeader16, const QString& APassword, uint8_t AContentSeed,
                           TFileContentEncryptionKind AKind, uint8_t ARecordSeed);
// Scheme 1 (block at 16 under the password, content scrambled, record appended,
// header last) and scheme 2.
QByteArray WriteSchemeOne(const QByteArray& AAccess, const QString& APassword, uint8_t AContentSeed,
                          TFileContentEncryptionKind AKind, uint8_t ARecordSeed);
QByteArray WriteSchemeTwo(const QByteArray& AAccess, const QString& APassword, uint8_t AContentSeed,
                          TFileContentEncryptionKind AKind);
// Scheme 3 sub-schemes 0 and 1 of a Firebird file as earlier versions wrote
// them: the blocks under the user's password, the second at the page size.
QByteArray WriteOldSchemeThree(const QByteArray& AFirebird, int ASubScheme, const QString& APassword);

// Opens a file as the Access reader would: a wrong password raises
// EqvDBInvalidPassword, content other than Expected EqvDBInvalidFileFormat.
class TFakeAccessOpener : public IXoAccessDBFileOpener {
public:
    void OpenAndClose(const QString& AFile, const QString& APassword, bool ARepairMode) override;

    QByteArray Expected;
    QString Password;
    // Every open: "<bytes>|repair" or "<bytes>|normal", the size of what was opened.
    QStringList Opens;
};

// Installs a fake opener for the test's life.
class TAccessOpenerScope {
public:
    explicit TAccessOpenerScope(std::shared_ptr<IXoAccessDBFileOpener> AOpener)
        : FPrevious(TXoDBFileRepairer::SetAccessDBFileOpener(std::move(AOpener)))
    {
    }
    ~TAccessOpenerScope() { TXoDBFileRepairer::SetAccessDBFileOpener(std::move(FPrevious)); }

private:
    std::shared_ptr<IXoAccessDBFileOpener> FPrevious;
};

// Answers password questions from a list: each typed password goes through the
// check; the dialog ends when one is accepted (true) or the list runs out
// (cancelled).
class TScriptedRepairPrompts : public IXoDBFileRepairPrompts {
public:
    bool AskPassword(const QString& AFile, const QString& ADisplayFile,
                     const std::function<bool(const QString&)>& ACheck, QString& APassword) override;
    void RunBusy(const std::function<void()>& AWork) override;

    QStringList Typed;
    // Each question: the shown file name.
    QStringList Questions;
    // The files asked for (the temporary copies).
    QStringList AskedFiles;
    int BusyRuns = 0;
};

class TRepairPromptsScope {
public:
    explicit TRepairPromptsScope(std::shared_ptr<IXoDBFileRepairPrompts> APrompts)
        : FPrevious(TXoDBFileRepair::SetPrompts(std::move(APrompts)))
    {
    }
    ~TRepairPromptsScope() { TXoDBFileRepair::SetPrompts(std::move(FPrevious)); }

private:
    std::shared_ptr<IXoDBFileRepairPrompts> FPrevious;
};
