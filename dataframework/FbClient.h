#pragma once

// A thin owning layer over Firebird's C++ interface (firebird/Interface.h).
// Every handle is move-only and gives its engine object back in its destructor
// without raising (a failure there is ignored; the engine cleans up at detach).
// Calls that fail raise EFirebirdError with the engine's text and codes.
// Parameters and columns are bound through the statement's IMessageMetadata
// offsets; values travel as QVariant (see TFbMessage).

#include "Exception.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// An error reported by the engine.
class EFirebirdError : public Exception {
public:
    struct TArg {
        int Type = 0; // isc_arg_gds, isc_arg_number, isc_arg_string, isc_arg_unix, ...
        intptr_t Number = 0;
        QString Text;
    };

    EFirebirdError(const QString& AMessage, std::vector<TArg> AArgs, int ASQLCode);
    // Copies everything out of a status, so the error outlives it.
    static EFirebirdError FromStatus(Firebird::IStatus* AStatus);

    // The engine's codes (isc_...), primary first.
    std::vector<intptr_t> ErrorCodes() const;
    intptr_t ErrorCode() const;
    bool HasErrorCode(intptr_t ACode) const;
    // The SQL code (-902 for most open errors); 0 when unknown.
    int SQLCode() const { return FSQLCode; }
    // The operating-system error number the engine passed on (errno), or 0.
    int OSErrorCode() const;
    // The connection to the database is gone (network failure, shutdown, killed).
    bool IsLostConnection() const;
    const std::vector<TArg>& Args() const { return FArgs; }

private:
    std::vector<TArg> FArgs;
    int FSQLCode;
};

// A status whose failure raises EFirebirdError.
class TFbThrowStatus : public Firebird::BaseStatusWrapper<TFbThrowStatus> {
public:
    explicit TFbThrowStatus(Firebird::IStatus* AStatus) : BaseStatusWrapper(AStatus) {}
    static void checkException(TFbThrowStatus* AStatus);
};

// The process-wide entry points of the client library.
class TFb {
public:
    static Firebird::IMaster* Master();
    static Firebird::IUtil* Util();
    static Firebird::IProvider* Provider();
    // This thread's raising status.
    static TFbThrowStatus& Status();
    // This thread's quiet status, for clean-up that must not raise.
    static Firebird::CheckStatusWrapper& QuietStatus();
};

// A parameter block (DPB, TPB, SPB).
class TFbParamBlock {
public:
    explicit TFbParamBlock(unsigned AKind);
    ~TFbParamBlock();
    TFbParamBlock(const TFbParamBlock&) = delete;
    TFbParamBlock& operator=(const TFbParamBlock&) = delete;
    TFbParamBlock(TFbParamBlock&& AOther) noexcept : FBuilder(AOther.FBuilder) { AOther.FBuilder = nullptr; }

    TFbParamBlock& Tag(unsigned char ATag);
    TFbParamBlock& Byte(unsigned char ATag, unsigned char AValue);
    TFbParamBlock& Int(unsigned char ATag, int AValue);
    TFbParamBlock& String(unsigned char ATag, const QByteArray& AValue);
    TFbParamBlock& String(unsigned char ATag, const QString& AValue) { return String(ATag, AValue.toUtf8()); }
    const unsigned char* Buffer() const;
    unsigned Length() const;

private:
    Firebird::IXpbBuilder* FBuilder;
};

// Column or parameter descriptions of a statement.
class TFbMetadata {
public:
    TFbMetadata() = default;
    // Takes over a reference.
    explicit TFbMetadata(Firebird::IMessageMetadata* AMeta) : FMeta(AMeta) {}
    TFbMetadata(const TFbMetadata& AOther);
    TFbMetadata& operator=(const TFbMetadata& AOther);
    TFbMetadata(TFbMetadata&& AOther) noexcept : FMeta(AOther.FMeta) { AOther.FMeta = nullptr; }
    TFbMetadata& operator=(TFbMetadata&& AOther) noexcept;
    ~TFbMetadata();

    Firebird::IMessageMetadata* Get() const { return FMeta; }
    bool IsNull() const { return FMeta == nullptr; }
    unsigned Count() const;
    unsigned MessageLength() const;
    // Column facts; AIndex from 0.
    QString Field(unsigned AIndex) const;
    QString Relation(unsigned AIndex) const;
    QString Alias(unsigned AIndex) const;
    unsigned Type(unsigned AIndex) const; // SQL_... without the null bit
    int SubType(unsigned AIndex) const;
    unsigned Length(unsigned AIndex) const;
    int Scale(unsigned AIndex) const;
    unsigned CharSet(unsigned AIndex) const;
    bool IsNullable(unsigned AIndex) const;
    unsigned Offset(unsigned AIndex) const;
    unsigned NullOffset(unsigned AIndex) const;

private:
    Firebird::IMessageMetadata* FMeta = nullptr;
};

class TFbAttachment;

class TFbTransaction {
public:
    TFbTransaction() = default;
    explicit TFbTransaction(Firebird::ITransaction* ATransaction) : FTransaction(ATransaction) {}
    TFbTransaction(TFbTransaction&& AOther) noexcept : FTransaction(AOther.FTransaction)
    {
        AOther.FTransaction = nullptr;
    }
    TFbTransaction& operator=(TFbTransaction&& AOther) noexcept;
    ~TFbTransaction() { RollbackQuietly(); }

    Firebird::ITransaction* Get() const { return FTransaction; }
    bool Active() const { return FTransaction != nullptr; }
    void Commit();
    void Rollback();
    void CommitRetaining();
    // Rolls back and lets go of the transaction without raising.
    void RollbackQuietly() noexcept;

private:
    Firebird::ITransaction* FTransaction = nullptr;
};

class TFbResultSet {
public:
    TFbResultSet() = default;
    explicit TFbResultSet(Firebird::IResultSet* AResultSet) : FResultSet(AResultSet) {}
    TFbResultSet(TFbResultSet&& AOther) noexcept : FResultSet(AOther.FResultSet) { AOther.FResultSet = nullptr; }
    TFbResultSet& operator=(TFbResultSet&& AOther) noexcept;
    ~TFbResultSet() { CloseQuietly(); }

    bool Active() const { return FResultSet != nullptr; }
    // Fills the buffer with the next row; false after the last one.
    bool FetchNext(void* ABuffer);
    void Close();
    void CloseQuietly() noexcept;

private:
    Firebird::IResultSet* FResultSet = nullptr;
};

class TFbStatement {
public:
    TFbStatement() = default;
    explicit TFbStatement(Firebird::IStatement* AStatement);
    TFbStatement(TFbStatement&& AOther) noexcept;
    TFbStatement& operator=(TFbStatement&& AOther) noexcept;
    ~TFbStatement() { FreeQuietly(); }

    bool Active() const { return FStatement != nullptr; }
    Firebird::IStatement* Get() const { return FStatement; }
    const TFbMetadata& InputMetadata() const { return FInput; }
    const TFbMetadata& OutputMetadata() const { return FOutput; }
    // isc_info_sql_stmt_select, _insert, _update, _delete, _ddl, _exec_procedure, ...
    unsigned StatementType() const;
    bool IsSelect() const;

    // Runs a statement that returns at most one row (into AOutput when given).
    void Execute(Firebird::ITransaction* ATransaction, const void* AInput, void* AOutput = nullptr);
    TFbResultSet OpenCursor(Firebird::ITransaction* ATransaction, const void* AInput);
    // Rows inserted, updated or deleted by the last execution.
    uint64_t AffectedRecords() const;
    void Free();
    void FreeQuietly() noexcept;

private:
    Firebird::IStatement* FStatement = nullptr;
    TFbMetadata FInput;
    TFbMetadata FOutput;
};

// A registration for database events (TFbAttachment::QueEvents). Giving the
// handle back (cancelling or forgetting it) ends the attachment's one
// registration, so the next one may be made.
class TFbEvents {
public:
    TFbEvents() = default;
    TFbEvents(Firebird::IEvents* AEvents, std::shared_ptr<std::atomic<int>> ARegistrations)
        : FEvents(AEvents), FRegistrations(std::move(ARegistrations))
    {
    }
    TFbEvents(TFbEvents&& AOther) noexcept : FEvents(AOther.FEvents), FRegistrations(std::move(AOther.FRegistrations))
    {
        AOther.FEvents = nullptr;
    }
    TFbEvents& operator=(TFbEvents&& AOther) noexcept;
    ~TFbEvents() { CancelQuietly(); }

    bool Active() const { return FEvents != nullptr; }
    void CancelQuietly() noexcept;
    // Gives the handle back without cancelling: after the registration
    // answered (the answer ended it), or after its attachment was lost.
    void Forget() noexcept;

private:
    void Ended() noexcept;

    Firebird::IEvents* FEvents = nullptr;
    std::shared_ptr<std::atomic<int>> FRegistrations;
};

class TFbAttachment {
public:
    TFbAttachment() = default;
    explicit TFbAttachment(Firebird::IAttachment* AAttachment) : FAttachment(AAttachment) {}
    TFbAttachment(TFbAttachment&& AOther) noexcept
        : FAttachment(AOther.FAttachment), FEventRegistrations(std::move(AOther.FEventRegistrations))
    {
        AOther.FAttachment = nullptr;
    }
    TFbAttachment& operator=(TFbAttachment&& AOther) noexcept;
    ~TFbAttachment() { DetachQuietly(); }

    static TFbAttachment Attach(const QString& ADatabase, const TFbParamBlock& ADpb);
    static TFbAttachment Create(const QString& ADatabase, const TFbParamBlock& ADpb);

    Firebird::IAttachment* Get() const { return FAttachment; }
    bool Active() const { return FAttachment != nullptr; }
    void Detach();
    void DetachQuietly() noexcept;
    void DropDatabase();

    TFbTransaction StartTransaction(const TFbParamBlock* ATpb = nullptr);
    // Runs a statement without parameters or result.
    void ExecuteImmediate(Firebird::ITransaction* ATransaction, const QString& ASQL);
    TFbStatement Prepare(Firebird::ITransaction* ATransaction, const QString& ASQL);
    // Registers for the events of the block. An attachment has at most one
    // registration at a time: the previous one's handle must have been given
    // back first, else EInvalidOperation. The reason is the remote client: a
    // registration that has answered leaves its place to the next one made on
    // the attachment, and cancelling or releasing the old handle after that
    // cancels the new registration, whose answer then never comes.
    TFbEvents QueEvents(Firebird::IEventCallback* ACallback, const QByteArray& AEventBlock);
    QByteArray GetInfo(const QByteArray& AItems, unsigned ABufferLength = 1024);
    void Ping();

private:
    Firebird::IAttachment* FAttachment = nullptr;
    // Registrations for events whose handle is still held (0 or 1).
    std::shared_ptr<std::atomic<int>> FEventRegistrations;
};

class TFbService {
public:
    TFbService() = default;
    explicit TFbService(Firebird::IService* AService) : FService(AService) {}
    TFbService(TFbService&& AOther) noexcept : FService(AOther.FService) { AOther.FService = nullptr; }
    TFbService& operator=(TFbService&& AOther) noexcept;
    ~TFbService() { DetachQuietly(); }

    // AName: "service_mgr" for the embedded engine, "server:service_mgr" for a server.
    static TFbService Attach(const QString& AName, const TFbParamBlock& ASpb);
    bool Active() const { return FService != nullptr; }
    void Start(const TFbParamBlock& ASpb);
    QByteArray Query(const QByteArray& ASend, const QByteArray& AReceive, unsigned ABufferLength = 16384);
    void Detach();
    void DetachQuietly() noexcept;

private:
    Firebird::IService* FService = nullptr;
};

// How text travels: UTF-8 for a UTF8 attachment, else the legacy code page.
enum class TFbTextEncoding { Utf8, AnsiCodePage };

// Reads and writes blobs.
class TFbBlob {
public:
    static QByteArray Read(Firebird::IAttachment* AAttachment, Firebird::ITransaction* ATransaction,
                           const ISC_QUAD& AId);
    static ISC_QUAD Write(Firebird::IAttachment* AAttachment, Firebird::ITransaction* ATransaction,
                          const QByteArray& AData);
};

// One message (a row of parameters or columns) in a buffer laid out by its metadata.
//
// Values as QVariant: integers as int or qint64 (scaled numbers as double),
// floats as double, timestamps, dates and times as TDateTime (double), text as
// QString (OCTETS text as QByteArray; CHAR values without their trailing
// blanks), text blobs as QString, other blobs as QByteArray, BOOLEAN as bool.
class TFbMessage {
public:
    TFbMessage() = default;
    explicit TFbMessage(TFbMetadata AMeta);

    const TFbMetadata& Metadata() const { return FMeta; }
    unsigned Count() const { return FMeta.IsNull() ? 0 : FCount; }
    unsigned char* Data() { return FBuffer.data(); }
    const unsigned char* Data() const { return FBuffer.data(); }

    bool IsNull(unsigned AIndex) const;
    void SetNull(unsigned AIndex);
    // Blobs are read through the attachment and transaction.
    QVariant Value(unsigned AIndex, TFbTextEncoding AEncoding, Firebird::IAttachment* AAttachment = nullptr,
                   Firebird::ITransaction* ATransaction = nullptr) const;
    // Converts the value to the type the engine described; a null QVariant makes
    // the parameter NULL. Raises EConvertError for a value that does not fit.
    void SetValue(unsigned AIndex, const QVariant& AValue, TFbTextEncoding AEncoding,
                  Firebird::IAttachment* AAttachment = nullptr, Firebird::ITransaction* ATransaction = nullptr);

    // Typed access without a QVariant, for the hot paths.
    int64_t IntegerAt(unsigned AIndex) const;
    QString TextAt(unsigned AIndex, TFbTextEncoding AEncoding) const;

private:
    struct TSlot {
        unsigned Type;
        int SubType;
        unsigned Length;
        int Scale;
        unsigned CharSet;
        unsigned Offset;
        unsigned NullOffset;
    };
    TFbMetadata FMeta;
    std::vector<TSlot> FSlots;
    unsigned FCount = 0;
    std::vector<unsigned char> FBuffer;
};

// TDateTime and the engine's date and time parts. Raise EConvertError outside
// the engine's range (years 1 to 9999).
void DateTimeToFbTimestamp(double ADateTime, ISC_DATE& ADate, ISC_TIME& ATime);
double FbTimestampToDateTime(ISC_DATE ADate, ISC_TIME ATime);

// Quotes an identifier for SQL ("name" with inner quotes doubled).
QString FbQuoteIdentifier(const QString& AName);
