/*
 * Wraps the Firebird client interfaces in owning C++ objects and converts between Qt values and
 * the engine's message buffers. The usual path is an attachment, a transaction and a prepared
 * statement, then a TFbMessage laid out by the statement's metadata, which is passed to Execute,
 * OpenCursor and FetchNext. Ordinary calls use a per-thread status that turns engine errors into
 * EFirebirdError. The noexcept cleanup methods use a second, quiet status and release the
 * interface themselves when the engine reports an error.
 */
#include "FbClient.h"

#include "AnsiCodePage.h"
#include "DateTimeCore.h"
#include "FbEngineLockFolder.h"
#include "ScopeGuards.h"
#include "Variants.h"

#include <QDateTime>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Firebird;

namespace {

// Days from the engine's day 0 (1858-11-17) to TDateTime's day 0 (1899-12-30).
constexpr int FbDateDelta = 15018;
// The engine's days of 0001-01-01 and 9999-12-31.
constexpr int FbFirstDate = -678575;
constexpr int FbLastDate = 2973483;
constexpr int64_t FbTicksPerDay = int64_t(MSecsPerDay) * 10;
// Columns of this character set hold raw bytes: they are read as QByteArray, neither decoded nor
// trimmed.
constexpr unsigned CharSetOctets = 1;
constexpr unsigned CharSetNone = 0;

QByteArray EncodeText(const QString& AText, TFbTextEncoding AEncoding)
{
    return AEncoding == TFbTextEncoding::Utf8 ? AText.toUtf8() : TAnsiCodePage::Encode(AText);
}

// With the ANSI encoding all text goes through the code page. With UTF-8, a column without
// character set is tested first: a lone byte E9 is not valid UTF-8 and is therefore decoded by the
// code page, while valid UTF-8 is taken as such.
QString DecodeText(const char* AData, qsizetype ASize, TFbTextEncoding AEncoding, unsigned ACharSet)
{
    // The array borrows the caller's memory without copying, which is enough because it does not
    // outlive this call.
    const QByteArray bytes = QByteArray::fromRawData(AData, ASize);
    if (AEncoding == TFbTextEncoding::AnsiCodePage)
        return TAnsiCodePage::Decode(bytes);
    // A column without character set comes back untouched; it may hold legacy text.
    if (ACharSet == CharSetNone && !TAnsiCodePage::IsValidUtf8(bytes))
        return TAnsiCodePage::Decode(bytes);
    return QString::fromUtf8(AData, ASize);
}

// Gives 1 for zero and for negative exponents. The largest power that fits is 10 to the 18th.
int64_t Pow10(int AExponent)
{
    int64_t result = 1;
    for (int i = 0; i < AExponent; ++i)
        result *= 10;
    return result;
}

// Does not return, so callers need no return statement after it. The value's text is cut to 100
// characters to keep the message readable.
[[noreturn]] void RaiseConvert(const QVariant& AValue, const char* ATarget)
{
    throw EConvertError(QStringLiteral("The value '%1' cannot be stored as %2")
                            .arg(AValue.toString().left(100), QLatin1String(ATarget)));
}

double VariantToDouble(const QVariant& AValue, const char* ATarget)
{
    bool ok = false;
    double result = 0;
    // Text is read with the C locale, so "1.5" means the same whatever the user's regional
    // settings are. A value that is neither text nor numeric leaves ok false and is refused below.
    if (AValue.metaType().id() == QMetaType::QString)
        result = QLocale::c().toDouble(AValue.toString().trimmed(), &ok);
    else if (VarIsNumeric(AValue))
        result = AValue.toDouble(&ok);
    if (!ok)
        RaiseConvert(AValue, ATarget);
    return result;
}

// An exact integer from a number or a text; doubles are rounded.
int64_t VariantToInt64(const QVariant& AValue, int AScale, const char* ATarget)
{
    const int id = AValue.metaType().id();
    // Unscaled whole numbers stay in integer arithmetic, since a double cannot hold each integer
    // above 2 to the 53rd exactly. A text such as "12.6" fails the integer parse and goes on to
    // the rounding path, giving 13.
    if (AScale == 0) {
        bool ok = false;
        if (id == QMetaType::Bool)
            return AValue.toBool() ? 1 : 0;
        if (id == QMetaType::QString) {
            const qlonglong value = AValue.toString().trimmed().toLongLong(&ok);
            if (ok)
                return value;
        } else if (id != QMetaType::Double && id != QMetaType::Float && VarIsNumeric(AValue)) {
            const qlonglong value = AValue.toLongLong(&ok);
            if (ok)
                return value;
        }
    }
    // The engine stores a decimal as an integer with a negative scale: 19.99 with scale -2 becomes
    // 1999. Rounding removes the small binary error that the multiplication can leave.
    const double value = VariantToDouble(AValue, ATarget) * double(Pow10(-AScale));
    // The limit is 2 to the 63rd. That value itself does not fit and is refused, while its
    // negative does fit, hence the different comparisons. The check must come before llround,
    // whose result is unspecified outside the range.
    if (!std::isfinite(value) || value >= 9.2233720368547758e18 || value < -9.2233720368547758e18)
        RaiseConvert(AValue, ATarget);
    return std::llround(value);
}

// The result counts days, with the time of day as the fraction. Numbers are taken as such a count
// already, whereas text has to be an ISO date-time like "2024-05-01T13:30:00.250"; a number
// written as text is not accepted.
double VariantToDateTime(const QVariant& AValue)
{
    switch (AValue.metaType().id()) {
    case QMetaType::QDateTime:
        return QDateTimeToDateTime(AValue.toDateTime());
    case QMetaType::QDate:
        return QDateToDateTime(AValue.toDate());
    case QMetaType::QTime:
        return QTimeToDateTime(AValue.toTime());
    case QMetaType::QString: {
        const QDateTime parsed = QDateTime::fromString(AValue.toString().trimmed(), Qt::ISODateWithMs);
        if (!parsed.isValid())
            RaiseConvert(AValue, "a date-time");
        return QDateTimeToDateTime(parsed);
    }
    default:
        return VariantToDouble(AValue, "a date-time");
    }
}

// Byte arrays pass through unchanged, whatever the encoding.
QByteArray VariantToBytes(const QVariant& AValue, TFbTextEncoding AEncoding)
{
    if (AValue.metaType().id() == QMetaType::QByteArray)
        return AValue.toByteArray();
    // The shortest form that reads back to the same double is used, so 0.1 is stored as "0.1"
    // without a tail of digits.
    if (AValue.metaType().id() == QMetaType::Double)
        return QString::number(AValue.toDouble(), 'g', QLocale::FloatingPointShortest).toUtf8();
    // Handled apart because QVariant would write a Boolean as "true" or "false".
    if (AValue.metaType().id() == QMetaType::Bool)
        return AValue.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    return EncodeText(AValue.toString(), AEncoding);
}

// Store and Load copy bytes because the message buffer is a plain byte array; reading it through a
// typed pointer would break the aliasing rules and could hit an unaligned address.
template <class T> void Store(unsigned char* ADest, T AValue)
{
    std::memcpy(ADest, &AValue, sizeof(T));
}

template <class T> T Load(const unsigned char* ASource)
{
    T value;
    std::memcpy(&value, ASource, sizeof(T));
    return value;
}

} // namespace

// --- errors ---------------------------------------------------------------------

EFirebirdError::EFirebirdError(const QString& AMessage, std::vector<TArg> AArgs, int ASQLCode)
    : Exception(AMessage), FArgs(std::move(AArgs)), FSQLCode(ASQLCode)
{
}

// Copies everything out of the status, because the next call on this thread clears it. The status
// vector is a run of tags, each followed by its value and closed by isc_arg_end.
EFirebirdError EFirebirdError::FromStatus(IStatus* AStatus)
{
    std::vector<TArg> args;
    const intptr_t* vector = AStatus->getErrors();
    for (const intptr_t* p = vector; p && *p != isc_arg_end;) {
        TArg arg;
        arg.Type = static_cast<int>(*p++);
        switch (arg.Type) {
        // This tag is followed by two values, a length and a pointer. Both must be consumed,
        // otherwise the length or the pointer would be read as the next tag.
        case isc_arg_cstring: {
            const intptr_t length = *p++;
            const char* text = reinterpret_cast<const char*>(*p++);
            arg.Text = QString::fromUtf8(text, length);
            break;
        }
        case isc_arg_string:
        case isc_arg_interpreted:
        case isc_arg_sql_state:
            arg.Text = QString::fromUtf8(reinterpret_cast<const char*>(*p++));
            break;
        // Numbers, the engine's error codes among them, are kept as they are.
        default:
            arg.Number = *p++;
            break;
        }
        args.push_back(arg);
    }
    char buffer[2048];
    // The buffer starts as an empty string, so a formatter that writes nothing leads to the
    // fallback message below.
    buffer[0] = 0;
    TFb::Util()->formatStatus(buffer, sizeof(buffer), AStatus);
    QString message = QString::fromUtf8(buffer).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("Unknown database error");
    const int sqlCode = vector ? static_cast<int>(isc_sqlcode(vector)) : 0;
    return EFirebirdError(message, std::move(args), sqlCode);
}

std::vector<intptr_t> EFirebirdError::ErrorCodes() const
{
    std::vector<intptr_t> result;
    for (const TArg& arg : FArgs) {
        if (arg.Type == isc_arg_gds)
            result.push_back(arg.Number);
    }
    return result;
}

// The first engine code in the vector is the leading error; later ones add detail. Zero means that
// the error holds no engine code.
intptr_t EFirebirdError::ErrorCode() const
{
    for (const TArg& arg : FArgs) {
        if (arg.Type == isc_arg_gds)
            return arg.Number;
    }
    return 0;
}

bool EFirebirdError::HasErrorCode(intptr_t ACode) const
{
    for (const TArg& arg : FArgs) {
        if (arg.Type == isc_arg_gds && arg.Number == ACode)
            return true;
    }
    return false;
}

int EFirebirdError::OSErrorCode() const
{
    for (const TArg& arg : FArgs) {
        if (arg.Type == isc_arg_unix)
            return static_cast<int>(arg.Number);
    }
    return 0;
}

// The codes are looked for anywhere in the vector, because a broken connection may be reported
// below a more general leading error.
bool EFirebirdError::IsLostConnection() const
{
    static const intptr_t lost[] = {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                                    isc_conn_lost,     isc_shutdown,     isc_att_shutdown};
    for (intptr_t code : lost) {
        if (HasErrorCode(code))
            return true;
    }
    return false;
}

// The Firebird wrappers call this after each interface call made with this status. The dirty flag
// spares the state query when nothing was reported, and warnings alone do not throw.
void TFbThrowStatus::checkException(TFbThrowStatus* AStatus)
{
    if (AStatus->dirty && (AStatus->getState() & IStatus::STATE_ERRORS))
        throw EFirebirdError::FromStatus(AStatus->status);
}

// --- entry points ---------------------------------------------------------------

IMaster* TFb::Master()
{
    // The lock folder has to be prepared before the first call into the client library. The static
    // makes both steps run once, also when several threads arrive together.
    static IMaster* master = [] {
        TFbEngineLockFolder::Prepare();
        return fb_get_master_interface();
    }();
    return master;
}

IUtil* TFb::Util()
{
    static IUtil* util = Master()->getUtilInterface();
    return util;
}

IProvider* TFb::Provider()
{
    // Kept for the life of the process: the client library shuts itself down at exit.
    static IProvider* provider = Master()->getDispatcher();
    return provider;
}

namespace {

// Two statuses per thread let cleanup code run its own calls without wiping an error held in the
// throwing status. Both are disposed when the thread ends.
struct TThreadStatuses {
    TThreadStatuses() : Throwing(TFb::Master()->getStatus()), Quiet(TFb::Master()->getStatus()) {}
    ~TThreadStatuses()
    {
        Throwing.dispose();
        Quiet.dispose();
    }
    TFbThrowStatus Throwing;
    CheckStatusWrapper Quiet;
};

TThreadStatuses& ThreadStatuses()
{
    thread_local TThreadStatuses statuses;
    return statuses;
}

} // namespace

// Hands out the same object for each call on a thread, cleared. An earlier error is gone after
// this, so a reference to it should not be kept across calls.
TFbThrowStatus& TFb::Status()
{
    TFbThrowStatus& status = ThreadStatuses().Throwing;
    status.clearException();
    return status;
}

// Errors stay in this status without an exception, which the noexcept methods depend on; they test
// its state after the call.
CheckStatusWrapper& TFb::QuietStatus()
{
    CheckStatusWrapper& status = ThreadStatuses().Quiet;
    status.clearException();
    return status;
}

// --- parameter blocks -----------------------------------------------------------

TFbParamBlock::TFbParamBlock(unsigned AKind) : FBuilder(TFb::Util()->getXpbBuilder(&TFb::Status(), AKind, nullptr, 0))
{
}

TFbParamBlock::~TFbParamBlock()
{
    if (FBuilder)
        FBuilder->dispose();
}

// Returns the block itself so that tags can be chained. The engine reads the entries in the order
// in which they were added.
TFbParamBlock& TFbParamBlock::Tag(unsigned char ATag)
{
    FBuilder->insertTag(&TFb::Status(), ATag);
    return *this;
}

TFbParamBlock& TFbParamBlock::Byte(unsigned char ATag, unsigned char AValue)
{
    FBuilder->insertBytes(&TFb::Status(), ATag, &AValue, 1);
    return *this;
}

TFbParamBlock& TFbParamBlock::Int(unsigned char ATag, int AValue)
{
    FBuilder->insertInt(&TFb::Status(), ATag, AValue);
    return *this;
}

// The length is passed explicitly, so the value needs no terminator and may contain zero bytes.
TFbParamBlock& TFbParamBlock::String(unsigned char ATag, const QByteArray& AValue)
{
    FBuilder->insertBytes(&TFb::Status(), ATag, AValue.constData(), static_cast<unsigned>(AValue.size()));
    return *this;
}

// The memory belongs to the builder: the pointer is good until the block is changed or destroyed.
const unsigned char* TFbParamBlock::Buffer() const
{
    return FBuilder->getBuffer(&TFb::Status());
}

unsigned TFbParamBlock::Length() const
{
    return FBuilder->getBufferLength(&TFb::Status());
}

// --- metadata -------------------------------------------------------------------

TFbMetadata::TFbMetadata(const TFbMetadata& AOther) : FMeta(AOther.FMeta)
{
    // Copies share one reference-counted interface, and each copy holds a reference of its own
    // that its destructor gives back.
    if (FMeta)
        FMeta->addRef();
}

TFbMetadata& TFbMetadata::operator=(const TFbMetadata& AOther)
{
    if (this != &AOther) {
        // The new reference is taken before the old one is given up, so an interface held by both
        // objects keeps its count above zero throughout.
        if (AOther.FMeta)
            AOther.FMeta->addRef();
        if (FMeta)
            FMeta->release();
        FMeta = AOther.FMeta;
    }
    return *this;
}

TFbMetadata& TFbMetadata::operator=(TFbMetadata&& AOther) noexcept
{
    if (this != &AOther) {
        if (FMeta)
            FMeta->release();
        // The reference moves over without a change of its count. The source is set to null so
        // that its destructor does not release it a second time.
        FMeta = AOther.FMeta;
        AOther.FMeta = nullptr;
    }
    return *this;
}

TFbMetadata::~TFbMetadata()
{
    if (FMeta)
        FMeta->release();
}

unsigned TFbMetadata::Count() const
{
    // Count and MessageLength accept an object without metadata and give 0; the accessors that
    // take an index need real metadata.
    return FMeta ? FMeta->getCount(&TFb::Status()) : 0;
}

unsigned TFbMetadata::MessageLength() const
{
    return FMeta ? FMeta->getMessageLength(&TFb::Status()) : 0;
}

QString TFbMetadata::Field(unsigned AIndex) const
{
    return QString::fromUtf8(FMeta->getField(&TFb::Status(), AIndex));
}

QString TFbMetadata::Relation(unsigned AIndex) const
{
    return QString::fromUtf8(FMeta->getRelation(&TFb::Status(), AIndex));
}

QString TFbMetadata::Alias(unsigned AIndex) const
{
    return QString::fromUtf8(FMeta->getAlias(&TFb::Status(), AIndex));
}

unsigned TFbMetadata::Type(unsigned AIndex) const
{
    // The lowest bit of an engine type tells that the column may be null. It is cleared so that
    // types can be compared with the SQL_ constants: 449 becomes 448, which is SQL_VARYING.
    return FMeta->getType(&TFb::Status(), AIndex) & ~1u;
}

int TFbMetadata::SubType(unsigned AIndex) const
{
    return FMeta->getSubType(&TFb::Status(), AIndex);
}

unsigned TFbMetadata::Length(unsigned AIndex) const
{
    return FMeta->getLength(&TFb::Status(), AIndex);
}

int TFbMetadata::Scale(unsigned AIndex) const
{
    // Negative for decimals: a NUMERIC(9,2) column has scale -2.
    return FMeta->getScale(&TFb::Status(), AIndex);
}

unsigned TFbMetadata::CharSet(unsigned AIndex) const
{
    return FMeta->getCharSet(&TFb::Status(), AIndex);
}

bool TFbMetadata::IsNullable(unsigned AIndex) const
{
    return FMeta->isNullable(&TFb::Status(), AIndex);
}

unsigned TFbMetadata::Offset(unsigned AIndex) const
{
    return FMeta->getOffset(&TFb::Status(), AIndex);
}

unsigned TFbMetadata::NullOffset(unsigned AIndex) const
{
    return FMeta->getNullOffset(&TFb::Status(), AIndex);
}

// --- transactions, result sets, statements, events ------------------------------

TFbTransaction& TFbTransaction::operator=(TFbTransaction&& AOther) noexcept
{
    if (this != &AOther) {
        // Work still open in the target is rolled back before the other transaction is taken over.
        RollbackQuietly();
        FTransaction = AOther.FTransaction;
        AOther.FTransaction = nullptr;
    }
    return *this;
}

void TFbTransaction::Commit()
{
    if (!FTransaction)
        return;
    // A failed commit throws here and the pointer stays set, so the caller can still roll back.
    FTransaction->commit(&TFb::Status());
    FTransaction = nullptr; // a successful commit releases the interface
}

void TFbTransaction::Rollback()
{
    if (!FTransaction)
        return;
    FTransaction->rollback(&TFb::Status());
    FTransaction = nullptr;
}

void TFbTransaction::CommitRetaining()
{
    // The transaction goes on after this, so the pointer is kept.
    if (FTransaction)
        FTransaction->commitRetaining(&TFb::Status());
}

// For destructors and moves, where nothing may be thrown. The engine frees the interface when the
// rollback succeeds; after a failure the reference is still ours and is released here.
void TFbTransaction::RollbackQuietly() noexcept
{
    if (!FTransaction)
        return;
    CheckStatusWrapper& status = TFb::QuietStatus();
    FTransaction->rollback(&status);
    if (status.getState() & IStatus::STATE_ERRORS)
        FTransaction->release();
    FTransaction = nullptr;
}

TFbResultSet& TFbResultSet::operator=(TFbResultSet&& AOther) noexcept
{
    if (this != &AOther) {
        CloseQuietly();
        FResultSet = AOther.FResultSet;
        AOther.FResultSet = nullptr;
    }
    return *this;
}

// False means the end of the rows or a closed result set, while engine errors are thrown. ABuffer
// must have the layout of the statement's output metadata, as the buffer of a TFbMessage made from
// it has.
bool TFbResultSet::FetchNext(void* ABuffer)
{
    return FResultSet && FResultSet->fetchNext(&TFb::Status(), ABuffer) == IStatus::RESULT_OK;
}

void TFbResultSet::Close()
{
    if (!FResultSet)
        return;
    FResultSet->close(&TFb::Status());
    FResultSet = nullptr;
}

void TFbResultSet::CloseQuietly() noexcept
{
    if (!FResultSet)
        return;
    // The same pattern as in RollbackQuietly: success gives the interface back, failure leaves it
    // to be released here.
    CheckStatusWrapper& status = TFb::QuietStatus();
    FResultSet->close(&status);
    if (status.getState() & IStatus::STATE_ERRORS)
        FResultSet->release();
    FResultSet = nullptr;
}

TFbStatement::TFbStatement(IStatement* AStatement) : FStatement(AStatement)
{
    if (!FStatement)
        return;
    // If reading the columns throws, the constructor does not complete and the destructor will not
    // run. This guard then frees the statement, which would otherwise leak.
    const TUndoOnError freed([this] { FreeQuietly(); }, "freeing a statement whose columns could not be read");
    FInput = TFbMetadata(FStatement->getInputMetadata(&TFb::Status()));
    FOutput = TFbMetadata(FStatement->getOutputMetadata(&TFb::Status()));
}

TFbStatement::TFbStatement(TFbStatement&& AOther) noexcept
    : FStatement(AOther.FStatement), FInput(std::move(AOther.FInput)), FOutput(std::move(AOther.FOutput))
{
    AOther.FStatement = nullptr;
}

TFbStatement& TFbStatement::operator=(TFbStatement&& AOther) noexcept
{
    if (this != &AOther) {
        FreeQuietly();
        FStatement = AOther.FStatement;
        FInput = std::move(AOther.FInput);
        FOutput = std::move(AOther.FOutput);
        AOther.FStatement = nullptr;
    }
    return *this;
}

unsigned TFbStatement::StatementType() const
{
    return FStatement->getType(&TFb::Status());
}

bool TFbStatement::IsSelect() const
{
    const unsigned type = StatementType();
    // SELECT ... FOR UPDATE has a type of its own and also returns rows through a cursor.
    return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

void TFbStatement::Execute(ITransaction* ATransaction, const void* AInput, void* AOutput)
{
    // AInput has to follow the layout of FInput. The output layout goes along when there is a
    // buffer for it, as with a procedure that returns one row. The cast is needed because the
    // interface takes a non-const pointer, although the data is input.
    FStatement->execute(&TFb::Status(), ATransaction, FInput.Get(), const_cast<void*>(AInput),
                        AOutput ? FOutput.Get() : nullptr, AOutput);
}

TFbResultSet TFbStatement::OpenCursor(ITransaction* ATransaction, const void* AInput)
{
    // The cursor delivers rows in FOutput's layout. Flags of 0 make it forward-only, which fits
    // FetchNext as the way to read it.
    return TFbResultSet(FStatement->openCursor(&TFb::Status(), ATransaction, FInput.Get(), const_cast<void*>(AInput),
                                               FOutput.Get(), 0));
}

uint64_t TFbStatement::AffectedRecords() const
{
    return FStatement->getAffectedRecords(&TFb::Status());
}

void TFbStatement::Free()
{
    if (!FStatement)
        return;
    FInput = TFbMetadata();
    FOutput = TFbMetadata();
    FStatement->free(&TFb::Status());
    FStatement = nullptr;
}

void TFbStatement::FreeQuietly() noexcept
{
    // The column descriptions are dropped first, also when no statement is held, so the object
    // ends up empty in both cases.
    FInput = TFbMetadata();
    FOutput = TFbMetadata();
    if (!FStatement)
        return;
    CheckStatusWrapper& status = TFb::QuietStatus();
    FStatement->free(&status);
    if (status.getState() & IStatus::STATE_ERRORS)
        FStatement->release();
    FStatement = nullptr;
}

TFbEvents& TFbEvents::operator=(TFbEvents&& AOther) noexcept
{
    if (this != &AOther) {
        CancelQuietly();
        FEvents = AOther.FEvents;
        FRegistrations = std::move(AOther.FRegistrations);
        AOther.FEvents = nullptr;
    }
    return *this;
}

// Lowers the counter shared with the attachment, which allows the next QueEvents. The reset makes
// a second call harmless, because the same registration is then not counted down twice.
void TFbEvents::Ended() noexcept
{
    FEvents = nullptr;
    if (FRegistrations)
        --*FRegistrations;
    FRegistrations.reset();
}

void TFbEvents::CancelQuietly() noexcept
{
    if (!FEvents)
        return;
    CheckStatusWrapper& status = TFb::QuietStatus();
    FEvents->cancel(&status);
    // The registration counts as ended even when the cancel fails, so the attachment does not stay
    // blocked.
    if (status.getState() & IStatus::STATE_ERRORS)
        FEvents->release();
    Ended();
}

// Drops the registration without asking the engine to cancel it, and frees the attachment's slot
// like a cancel does.
void TFbEvents::Forget() noexcept
{
    if (!FEvents)
        return;
    FEvents->release();
    Ended();
}

// --- attachments and services ---------------------------------------------------

TFbAttachment& TFbAttachment::operator=(TFbAttachment&& AOther) noexcept
{
    if (this != &AOther) {
        DetachQuietly();
        FAttachment = AOther.FAttachment;
        // The counter moves with the attachment, so a registration made before the move still
        // blocks a second one after it.
        FEventRegistrations = std::move(AOther.FEventRegistrations);
        AOther.FAttachment = nullptr;
    }
    return *this;
}

TFbAttachment TFbAttachment::Attach(const QString& ADatabase, const TFbParamBlock& ADpb)
{
    const QByteArray name = ADatabase.toUtf8();
    // Length() and Buffer() use the same thread status as the attach call. That works because
    // arguments are evaluated before the call starts, and each has checked its own errors by then.
    return TFbAttachment(
        TFb::Provider()->attachDatabase(&TFb::Status(), name.constData(), ADpb.Length(), ADpb.Buffer()));
}

TFbAttachment TFbAttachment::Create(const QString& ADatabase, const TFbParamBlock& ADpb)
{
    const QByteArray name = ADatabase.toUtf8();
    return TFbAttachment(
        TFb::Provider()->createDatabase(&TFb::Status(), name.constData(), ADpb.Length(), ADpb.Buffer()));
}

void TFbAttachment::Detach()
{
    if (!FAttachment)
        return;
    FAttachment->detach(&TFb::Status());
    FAttachment = nullptr;
    // Event objects hold a share of the counter themselves and can still lower it after the
    // attachment has let go.
    FEventRegistrations.reset();
}

void TFbAttachment::DetachQuietly() noexcept
{
    if (!FAttachment)
        return;
    CheckStatusWrapper& status = TFb::QuietStatus();
    FAttachment->detach(&status);
    if (status.getState() & IStatus::STATE_ERRORS)
        FAttachment->release();
    FAttachment = nullptr;
    FEventRegistrations.reset();
}

void TFbAttachment::DropDatabase()
{
    if (!FAttachment)
        return;
    // A successful drop ends the attachment too, so there is nothing left to detach. After a
    // failure the exception leaves the attachment in place.
    FAttachment->dropDatabase(&TFb::Status());
    FAttachment = nullptr;
    FEventRegistrations.reset();
}

TFbTransaction TFbAttachment::StartTransaction(const TFbParamBlock* ATpb)
{
    // Without a parameter block the engine starts a transaction with its default settings.
    return TFbTransaction(
        FAttachment->startTransaction(&TFb::Status(), ATpb ? ATpb->Length() : 0, ATpb ? ATpb->Buffer() : nullptr));
}

void TFbAttachment::ExecuteImmediate(ITransaction* ATransaction, const QString& ASQL)
{
    const QByteArray sql = ASQL.toUtf8();
    FAttachment->execute(&TFb::Status(), ATransaction, static_cast<unsigned>(sql.size()), sql.constData(), 3, nullptr,
                         nullptr, nullptr, nullptr);
}

TFbStatement TFbAttachment::Prepare(ITransaction* ATransaction, const QString& ASQL)
{
    const QByteArray sql = ASQL.toUtf8();
    // Prefetching brings the column descriptions along with the prepare, so the TFbStatement
    // constructor can read them without further round trips to a server.
    return TFbStatement(FAttachment->prepare(&TFb::Status(), ATransaction, static_cast<unsigned>(sql.size()),
                                             sql.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA));
}

TFbEvents TFbAttachment::QueEvents(IEventCallback* ACallback, const QByteArray& AEventBlock)
{
    // The counter is made at the first registration; attachments that use no events do without it.
    if (!FEventRegistrations)
        FEventRegistrations = std::make_shared<std::atomic<int>>(0);
    if (*FEventRegistrations > 0)
        throw EInvalidOperation(
            QStringLiteral("An attachment registers for database events once at a time: the earlier registration "
                           "must be given back first"));
    IEvents* events = FAttachment->queEvents(&TFb::Status(), ACallback, static_cast<unsigned>(AEventBlock.size()),
                                             reinterpret_cast<const unsigned char*>(AEventBlock.constData()));
    // Counted after the engine has accepted the registration: if queEvents throws, the count stays
    // at 0 and another attempt is possible.
    ++*FEventRegistrations;
    return TFbEvents(events, FEventRegistrations);
}

QByteArray TFbAttachment::GetInfo(const QByteArray& AItems, unsigned ABufferLength)
{
    // The buffer is returned in full length. Bytes that the engine does not fill remain zero, so
    // the caller must find the end from the item tags and not from the size.
    QByteArray buffer(ABufferLength, 0);
    FAttachment->getInfo(&TFb::Status(), static_cast<unsigned>(AItems.size()),
                         reinterpret_cast<const unsigned char*>(AItems.constData()), ABufferLength,
                         reinterpret_cast<unsigned char*>(buffer.data()));
    return buffer;
}

void TFbAttachment::Ping()
{
    FAttachment->ping(&TFb::Status());
}

TFbService& TFbService::operator=(TFbService&& AOther) noexcept
{
    if (this != &AOther) {
        DetachQuietly();
        FService = AOther.FService;
        AOther.FService = nullptr;
    }
    return *this;
}

TFbService TFbService::Attach(const QString& AName, const TFbParamBlock& ASpb)
{
    const QByteArray name = AName.toUtf8();
    return TFbService(
        TFb::Provider()->attachServiceManager(&TFb::Status(), name.constData(), ASpb.Length(), ASpb.Buffer()));
}

void TFbService::Start(const TFbParamBlock& ASpb)
{
    FService->start(&TFb::Status(), ASpb.Length(), ASpb.Buffer());
}

QByteArray TFbService::Query(const QByteArray& ASend, const QByteArray& AReceive, unsigned ABufferLength)
{
    // As in GetInfo, the result has the requested length with zeros after the answer.
    QByteArray buffer(ABufferLength, 0);
    FService->query(&TFb::Status(), static_cast<unsigned>(ASend.size()),
                    reinterpret_cast<const unsigned char*>(ASend.constData()), static_cast<unsigned>(AReceive.size()),
                    reinterpret_cast<const unsigned char*>(AReceive.constData()), ABufferLength,
                    reinterpret_cast<unsigned char*>(buffer.data()));
    return buffer;
}

void TFbService::Detach()
{
    if (!FService)
        return;
    FService->detach(&TFb::Status());
    FService = nullptr;
}

void TFbService::DetachQuietly() noexcept
{
    if (!FService)
        return;
    CheckStatusWrapper& status = TFb::QuietStatus();
    FService->detach(&status);
    if (status.getState() & IStatus::STATE_ERRORS)
        FService->release();
    FService = nullptr;
}

// --- blobs ----------------------------------------------------------------------

namespace {

// Gives up a blob that failed; a blob the engine cannot cancel is released.
void CancelBlobQuietly(IBlob* ABlob) noexcept
{
    CheckStatusWrapper& status = TFb::QuietStatus();
    ABlob->cancel(&status);
    if (status.getState() & IStatus::STATE_ERRORS)
        ABlob->release();
}

} // namespace

QByteArray TFbBlob::Read(IAttachment* AAttachment, ITransaction* ATransaction, const ISC_QUAD& AId)
{
    // The interface wants a non-const pointer, so a copy of the id is passed.
    ISC_QUAD id = AId;
    IBlob* blob = AAttachment->openBlob(&TFb::Status(), ATransaction, &id, 0, nullptr);
    // Covers the reads and the close below. A successful close gives the interface back, and a
    // throw at any step leads to the cancel.
    const TUndoOnError cancelled([blob] { CancelBlobQuietly(blob); }, "cancelling a blob that failed to read");
    QByteArray result;
    char segment[32768];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&TFb::Status(), sizeof(segment), segment, &got);
        // RESULT_SEGMENT means that the segment is longer than the buffer and the rest follows:
        // 40000 bytes arrive as 32768 and then 7232. Any other result than these two ends the
        // reading.
        if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT)
            break;
        result.append(segment, got);
    }
    blob->close(&TFb::Status());
    return result;
}

ISC_QUAD TFbBlob::Write(IAttachment* AAttachment, ITransaction* ATransaction, const QByteArray& AData)
{
    ISC_QUAD id{};
    // The engine fills in the id here. Until the id is stored in a record, the blob belongs to
    // this transaction.
    IBlob* blob = AAttachment->createBlob(&TFb::Status(), ATransaction, &id, 0, nullptr);
    const TUndoOnError cancelled([blob] { CancelBlobQuietly(blob); }, "cancelling a blob that failed to write");
    constexpr qsizetype segmentSize = 32768;
    // Data is sent in pieces, as a segment must stay below 64 KB: 70000 bytes go out as 32768,
    // 32768 and 4464. Empty data sends no piece and gives an empty blob, which is different from
    // null.
    for (qsizetype pos = 0; pos < AData.size(); pos += segmentSize) {
        const unsigned length = static_cast<unsigned>(std::min(segmentSize, AData.size() - pos));
        blob->putSegment(&TFb::Status(), length, AData.constData() + pos);
    }
    blob->close(&TFb::Status());
    return id;
}

// --- dates ----------------------------------------------------------------------

void DateTimeToFbTimestamp(double ADateTime, ISC_DATE& ADate, ISC_TIME& ATime)
{
    // NaN has to be caught by isfinite, because comparisons with it are false. The limit also
    // keeps the conversion of the day to an integer within range; the exact calendar limits follow
    // below.
    if (!std::isfinite(ADateTime) || std::fabs(ADateTime) > 3.0e6)
        throw EConvertError(QStringLiteral("The date-time %1 is out of range").arg(ADateTime));
    // The integer part is the day (also before day 0); the fraction counts
    // forward from midnight in absolute value.
    double day = std::trunc(ADateTime);
    // For -1.25 the day is -1 and the fraction 0.25, that is 06:00 on 1899-12-29: 21600000
    // milliseconds, engine day 15017 and 216000000 ticks.
    int64_t msecs = std::llround(std::fabs(ADateTime - day) * MSecsPerDay);
    // Rounding can reach a full day: 2.9999999999 gives 86400000 milliseconds, which would be no
    // valid time. It becomes midnight of day 3.
    if (msecs >= MSecsPerDay) {
        msecs -= MSecsPerDay;
        day += 1;
    }
    const int64_t fbDay = static_cast<int64_t>(day) + FbDateDelta;
    if (fbDay < FbFirstDate || fbDay > FbLastDate)
        throw EConvertError(QStringLiteral("The date-time %1 is out of range").arg(ADateTime));
    ADate = static_cast<ISC_DATE>(fbDay);
    // The engine counts time in ten-thousandths of a second, ten to a millisecond.
    ATime = static_cast<ISC_TIME>(msecs * 10);
}

double FbTimestampToDateTime(ISC_DATE ADate, ISC_TIME ATime)
{
    const double day = static_cast<double>(ADate) - FbDateDelta;
    // Adding 5 before the division rounds the ticks to the nearest millisecond.
    const int64_t msecs = (static_cast<int64_t>(ATime) + 5) / 10;
    const double fraction = static_cast<double>(msecs) / MSecsPerDay;
    // Before day 0 the fraction is subtracted, the reverse of DateTimeToFbTimestamp: engine day
    // 15017 with 216000000 ticks gives -1 - 0.25 = -1.25.
    return day >= 0 ? day + fraction : day - fraction;
}

// A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
// Quoted names are case-sensitive in the engine.
QString FbQuoteIdentifier(const QString& AName)
{
    QString result = AName;
    result.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

// --- messages -------------------------------------------------------------------

TFbMessage::TFbMessage(TFbMetadata AMeta) : FMeta(std::move(AMeta))
{
    if (FMeta.IsNull())
        return;
    FCount = FMeta.Count();
    // The layout is read once and kept, so later access to a value needs no interface calls for
    // it.
    FSlots.reserve(FCount);
    for (unsigned i = 0; i < FCount; ++i) {
        FSlots.push_back(TSlot{FMeta.Type(i), FMeta.SubType(i), FMeta.Length(i), FMeta.Scale(i), FMeta.CharSet(i),
                               FMeta.Offset(i), FMeta.NullOffset(i)});
    }
    FBuffer.assign(FMeta.MessageLength(), 0);
    // Each field starts as null, so a parameter that is not set is sent as NULL and not as zero.
    for (unsigned i = 0; i < FCount; ++i)
        Store<short>(FBuffer.data() + FSlots[i].NullOffset, -1);
}

bool TFbMessage::IsNull(unsigned AIndex) const
{
    // Any value other than 0 counts as null. The at() call throws std::out_of_range for an index
    // beyond the columns.
    return Load<short>(FBuffer.data() + FSlots.at(AIndex).NullOffset) != 0;
}

void TFbMessage::SetNull(unsigned AIndex)
{
    Store<short>(FBuffer.data() + FSlots.at(AIndex).NullOffset, -1);
}

// Gives the stored integer without applying the scale: 12.34 in a NUMERIC(9,2) column is read as
// 1234. The integer types are read without a look at the null flag, so callers should ask IsNull
// first where null matters.
int64_t TFbMessage::IntegerAt(unsigned AIndex) const
{
    const TSlot& slot = FSlots.at(AIndex);
    const unsigned char* data = FBuffer.data() + slot.Offset;
    switch (slot.Type) {
    case SQL_SHORT:
        return Load<int16_t>(data);
    case SQL_LONG:
        return Load<int32_t>(data);
    case SQL_INT64:
        return Load<int64_t>(data);
    default:
        return Value(AIndex, TFbTextEncoding::Utf8).toLongLong();
    }
}

QString TFbMessage::TextAt(unsigned AIndex, TFbTextEncoding AEncoding) const
{
    const TSlot& slot = FSlots.at(AIndex);
    const unsigned char* data = FBuffer.data() + slot.Offset;
    // The usual text type is read directly, without a QVariant in between; its two-byte length
    // comes before the characters. Like IntegerAt, this branch does not test for null.
    if (slot.Type == SQL_VARYING) {
        const uint16_t length = Load<uint16_t>(data);
        return DecodeText(reinterpret_cast<const char*>(data + 2), length, AEncoding, slot.CharSet);
    }
    return Value(AIndex, AEncoding).toString();
}

QVariant TFbMessage::Value(unsigned AIndex, TFbTextEncoding AEncoding, IAttachment* AAttachment,
                           ITransaction* ATransaction) const
{
    const TSlot& slot = FSlots.at(AIndex);
    // Tested before the data is looked at, because the data bytes of a null field have no meaning.
    if (Load<short>(FBuffer.data() + slot.NullOffset) != 0)
        return QVariant();
    const unsigned char* data = FBuffer.data() + slot.Offset;
    auto scaled = [&slot](int64_t AValue) -> QVariant {
        if (slot.Scale >= 0)
            return QVariant();
        // With scale -2 a stored 1234 gives 1234 / 100 = 12.34, as a double.
        return QVariant(static_cast<double>(AValue) / static_cast<double>(Pow10(-slot.Scale)));
    };
    switch (slot.Type) {
    case SQL_VARYING: {
        const uint16_t length = Load<uint16_t>(data);
        const char* text = reinterpret_cast<const char*>(data + 2);
        if (slot.CharSet == CharSetOctets)
            return QByteArray(text, length);
        return DecodeText(text, length, AEncoding, slot.CharSet);
    }
    case SQL_TEXT: {
        const char* text = reinterpret_cast<const char*>(data);
        if (slot.CharSet == CharSetOctets)
            return QByteArray(text, slot.Length);
        qsizetype length = slot.Length;
        // CHAR columns are filled up with blanks to their full length, so trailing blanks are
        // removed: "AB   " gives "AB". Blanks that were typed at the end cannot be told apart and
        // go as well.
        while (length > 0 && text[length - 1] == ' ')
            --length;
        return DecodeText(text, length, AEncoding, slot.CharSet);
    }
    case SQL_SHORT: {
        const int16_t value = Load<int16_t>(data);
        return slot.Scale < 0 ? scaled(value) : QVariant(int(value));
    }
    case SQL_LONG: {
        const int32_t value = Load<int32_t>(data);
        return slot.Scale < 0 ? scaled(value) : QVariant(int(value));
    }
    case SQL_INT64: {
        const int64_t value = Load<int64_t>(data);
        return slot.Scale < 0 ? scaled(value) : QVariant(qint64(value));
    }
    case SQL_FLOAT:
        return QVariant(double(Load<float>(data)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QVariant(Load<double>(data));
    // Dates and times are given as TDateTime doubles and not as Qt date types; SetValue accepts
    // the same form back.
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP ts = Load<ISC_TIMESTAMP>(data);
        return QVariant(FbTimestampToDateTime(ts.timestamp_date, ts.timestamp_time));
    }
    case SQL_TYPE_DATE:
        return QVariant(FbTimestampToDateTime(Load<ISC_DATE>(data), 0));
    case SQL_TYPE_TIME:
        // The time is placed on day 0, so just the fraction remains: noon gives 0.5.
        return QVariant(FbTimestampToDateTime(FbDateDelta, Load<ISC_TIME>(data)));
    case SQL_BOOLEAN:
        return QVariant(Load<FB_BOOLEAN>(data) != 0);
    case SQL_BLOB: {
        // The buffer holds the blob's id and not its contents, so reading it needs a live
        // attachment and transaction.
        if (!AAttachment || !ATransaction)
            throw EInvalidOperation(QStringLiteral("A blob is read through a transaction"));
        const QByteArray bytes = TFbBlob::Read(AAttachment, ATransaction, Load<ISC_QUAD>(data));
        // Subtype 1 marks text blobs; other blobs are returned as bytes.
        if (slot.SubType == 1 && slot.CharSet != CharSetOctets)
            return DecodeText(bytes.constData(), bytes.size(), AEncoding, slot.CharSet);
        return bytes;
    }
    default:
        throw EConvertError(QStringLiteral("Columns of engine type %1 are not supported").arg(slot.Type));
    }
}

void TFbMessage::SetValue(unsigned AIndex, const QVariant& AValue, TFbTextEncoding AEncoding, IAttachment* AAttachment,
                          ITransaction* ATransaction)
{
    const TSlot& slot = FSlots.at(AIndex);
    // A typed null and an empty QVariant both end up as NULL.
    if (AValue.isNull() || !AValue.isValid()) {
        SetNull(AIndex);
        return;
    }
    unsigned char* data = FBuffer.data() + slot.Offset;
    // The common cases first: values already of the column's kind.
    const int typeId = AValue.metaType().id();
    // Scaled columns need the multiplication in VariantToInt64, so they must not take this direct
    // path.
    if (slot.Scale == 0) {
        if (slot.Type == SQL_LONG && typeId == QMetaType::Int) {
            // The type check above makes the cast valid, and the value is copied without a
            // conversion.
            Store<int32_t>(data, *static_cast<const int*>(AValue.constData()));
            Store<short>(FBuffer.data() + slot.NullOffset, 0);
            return;
        }
        if (slot.Type == SQL_INT64 && typeId == QMetaType::LongLong) {
            Store<int64_t>(data, *static_cast<const qlonglong*>(AValue.constData()));
            Store<short>(FBuffer.data() + slot.NullOffset, 0);
            return;
        }
    }
    if (slot.Type == SQL_DOUBLE && typeId == QMetaType::Double) {
        Store<double>(data, *static_cast<const double*>(AValue.constData()));
        Store<short>(FBuffer.data() + slot.NullOffset, 0);
        return;
    }
    if (slot.Type == SQL_TIMESTAMP && typeId == QMetaType::Double) {
        ISC_TIMESTAMP ts;
        DateTimeToFbTimestamp(*static_cast<const double*>(AValue.constData()), ts.timestamp_date, ts.timestamp_time);
        Store<ISC_TIMESTAMP>(data, ts);
        Store<short>(FBuffer.data() + slot.NullOffset, 0);
        return;
    }
    // The remaining kinds are converted. The conversions and range checks come before the data is
    // written, so a refused value leaves the field with its former contents and null flag.
    switch (slot.Type) {
    case SQL_VARYING: {
        const QByteArray bytes = VariantToBytes(AValue, AEncoding);
        // The limit counts encoded bytes, not characters: in UTF-8 an accented letter takes two or
        // more. A longer text is refused and not cut.
        if (static_cast<unsigned>(bytes.size()) > slot.Length)
            throw EConvertError(QStringLiteral("The text is longer than the column allows (%1 bytes): %2")
                                    .arg(slot.Length)
                                    .arg(AValue.toString().left(60)));
        Store<uint16_t>(data, static_cast<uint16_t>(bytes.size()));
        std::memcpy(data + 2, bytes.constData(), bytes.size());
        break;
    }
    case SQL_TEXT: {
        const QByteArray bytes = VariantToBytes(AValue, AEncoding);
        if (static_cast<unsigned>(bytes.size()) > slot.Length)
            throw EConvertError(QStringLiteral("The text is longer than the column allows (%1 bytes): %2")
                                    .arg(slot.Length)
                                    .arg(AValue.toString().left(60)));
        // The field has a fixed length, so the part after the value is filled first: blanks for
        // text, zeros for raw bytes.
        std::memset(data, slot.CharSet == CharSetOctets ? 0 : ' ', slot.Length);
        std::memcpy(data, bytes.constData(), bytes.size());
        break;
    }
    case SQL_SHORT: {
        const int64_t value = VariantToInt64(AValue, slot.Scale, "a small integer");
        // The scaled number is what has to fit: 400.00 in a column with scale -2 becomes 40000 and
        // is refused, since the limit is 32767.
        if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
            RaiseConvert(AValue, "a small integer");
        Store<int16_t>(data, static_cast<int16_t>(value));
        break;
    }
    case SQL_LONG: {
        const int64_t value = VariantToInt64(AValue, slot.Scale, "an integer");
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
            RaiseConvert(AValue, "an integer");
        Store<int32_t>(data, static_cast<int32_t>(value));
        break;
    }
    case SQL_INT64:
        Store<int64_t>(data, VariantToInt64(AValue, slot.Scale, "a big integer"));
        break;
    case SQL_FLOAT:
        Store<float>(data, static_cast<float>(VariantToDouble(AValue, "a float")));
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        Store<double>(data, VariantToDouble(AValue, "a float"));
        break;
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        DateTimeToFbTimestamp(VariantToDateTime(AValue), ts.timestamp_date, ts.timestamp_time);
        Store<ISC_TIMESTAMP>(data, ts);
        break;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE date;
        ISC_TIME time;
        // The time is cut off before the conversion, so a moment just before midnight cannot round
        // up to the next day: 2.9999999999 is stored as day 2.
        DateTimeToFbTimestamp(std::trunc(VariantToDateTime(AValue)), date, time);
        Store<ISC_DATE>(data, date);
        break;
    }
    case SQL_TYPE_TIME: {
        ISC_DATE date;
        ISC_TIME time;
        const double value = VariantToDateTime(AValue);
        // Just the fraction counts, without its sign: -1.25 is stored as 06:00. A fraction that
        // rounds to a full day gives 00:00, and the day carried over is dropped with the unused
        // date.
        DateTimeToFbTimestamp(std::fabs(value - std::trunc(value)), date, time);
        Store<ISC_TIME>(data, time);
        break;
    }
    case SQL_BOOLEAN: {
        bool value = false;
        if (AValue.metaType().id() == QMetaType::QString) {
            const QString text = AValue.toString().trimmed();
            // Text must be "true" or "false" in any case, or "1" or "0"; other text is refused and
            // not read as false.
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
                value = true;
            else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
                value = false;
            else
                RaiseConvert(AValue, "a Boolean");
        } else {
            value = VariantToDouble(AValue, "a Boolean") != 0;
        }
        Store<FB_BOOLEAN>(data, value ? FB_TRUE : FB_FALSE);
        break;
    }
    case SQL_BLOB: {
        if (!AAttachment || !ATransaction)
            throw EInvalidOperation(QStringLiteral("A blob is written through a transaction"));
        // Byte arrays are stored as they are, and other values as encoded text.
        const QByteArray bytes = AValue.metaType().id() == QMetaType::QByteArray
                                     ? AValue.toByteArray()
                                     : EncodeText(AValue.toString(), AEncoding);
        // The contents go to the engine now, and the field receives the new blob's id.
        Store<ISC_QUAD>(data, TFbBlob::Write(AAttachment, ATransaction, bytes));
        break;
    }
    // A parameter of this type, as in "? IS NULL", has no data; the null flag below is all it
    // carries.
    case SQL_NULL:
        break;
    default:
        throw EConvertError(QStringLiteral("Parameters of engine type %1 are not supported").arg(slot.Type));
    }
    // The flag is cleared last, after the value is in place; until then the field keeps its
    // earlier state.
    Store<short>(FBuffer.data() + slot.NullOffset, 0);
}
