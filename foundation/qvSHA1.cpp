/*
 * Computes SHA-1 through libcrypto's EVP interface, behind a context whose libcrypto part is
 * created by the first SHA1Init. The order is init, updates, final; the Started flag guards it, so
 * adding data or finishing outside a started digest raises EInvalidOperation. A failure in
 * libcrypto raises Exception.
 */
#include "qvSHA1.h"

#include "Exception.h"

#include <openssl/evp.h>

struct TSHA1Context::TImpl {
    TImpl() : Ctx(EVP_MD_CTX_new()) {}
    ~TImpl() { EVP_MD_CTX_free(Ctx); }
    TImpl(const TImpl&) = delete;
    TImpl& operator=(const TImpl&) = delete;

    EVP_MD_CTX* Ctx;
    bool Started = false;
};

// Defaulted here and not in the header, because unique_ptr can delete TImpl only where the type is
// complete.
TSHA1Context::TSHA1Context() = default;
TSHA1Context::~TSHA1Context() = default;
TSHA1Context::TSHA1Context(TSHA1Context&&) noexcept = default;
TSHA1Context& TSHA1Context::operator=(TSHA1Context&&) noexcept = default;

namespace {

[[noreturn]] void RaiseDigestError()
{
    throw Exception(QStringLiteral("The SHA-1 digest could not be computed"));
}

} // namespace

void SHA1Init(TSHA1Context& AContext)
{
    // Also true for a context that was moved from; otherwise the libcrypto context is reused.
    if (!AContext.FImpl)
        AContext.FImpl = std::make_unique<TSHA1Context::TImpl>();
    if (!AContext.FImpl->Ctx || EVP_DigestInit_ex(AContext.FImpl->Ctx, EVP_sha1(), nullptr) != 1)
        RaiseDigestError();
    AContext.FImpl->Started = true;
    AContext.LengthHigh = 0;
    AContext.LengthLow = 0;
}

void SHA1Update(TSHA1Context& AContext, const void* AData, qsizetype ACount)
{
    // Tested before the state, so empty input is accepted even without SHA1Init.
    if (ACount <= 0)
        return;
    if (!AContext.FImpl || !AContext.FImpl->Started)
        throw EInvalidOperation(QStringLiteral("SHA1Init must run before SHA1Update"));
    if (EVP_DigestUpdate(AContext.FImpl->Ctx, AData, size_t(ACount)) != 1)
        RaiseDigestError();
    // The words are joined so that the carry is kept: LengthLow 0xFFFFFFF8 plus one byte gives
    // LengthHigh 1 and LengthLow 0.
    const uint64_t bits = (uint64_t(AContext.LengthHigh) << 32 | AContext.LengthLow) + uint64_t(ACount) * 8;
    AContext.LengthHigh = uint32_t(bits >> 32);
    AContext.LengthLow = uint32_t(bits);
}

void SHA1Final(TSHA1Context& AContext, TSHA1Digest& ADigest)
{
    if (!AContext.FImpl || !AContext.FImpl->Started)
        throw EInvalidOperation(QStringLiteral("SHA1Init must run before SHA1Final"));
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(AContext.FImpl->Ctx, ADigest.data(), &length) != 1 || length != ADigest.size())
        RaiseDigestError();
    EVP_MD_CTX_reset(AContext.FImpl->Ctx);
    AContext.FImpl->Started = false;
    AContext.LengthHigh = 0;
    AContext.LengthLow = 0;
}

TSHA1Digest SHA1OfBytes(const QByteArray& ABytes)
{
    TSHA1Context context;
    SHA1Init(context);
    SHA1Update(context, ABytes.constData(), ABytes.size());
    TSHA1Digest digest{};
    SHA1Final(context, digest);
    return digest;
}
